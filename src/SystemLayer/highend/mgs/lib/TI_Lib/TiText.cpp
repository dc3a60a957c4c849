/*
 * Turns marked-up text into positioned glyph quads and draws them with a timed reveal, a fit to a
 * box and an optional marquee. tiTextSetText runs the Layout walker twice over the same text,
 * first to count glyphs and then to fill one block holding the glyphs and a copy of the text,
 * after which it measures the bounds and derives the fit scales. tiTextDraw reads that result on
 * each call and advances the window's clock, so reveal and marquee are timed in draw calls. Fonts
 * and icons come from a shared TiTextSystem that glyphs refer to by number. The text part handler
 * ties windows to layout parts: it creates them on init, sizes and draws one per update and frees
 * them on destroy.
 */
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiFontAccess.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"

namespace {

constexpr const char* kGlyphLabel = "FontOneS";
constexpr float kTiTextDrawnAlpha = 0.05f;
// Length of a glyph's fade-in, counted in draws, because the window's time grows by 1 per
// tiTextDraw.
constexpr float kRevealFade = 10.0f;
// Draws for which a marquee rests after a full pass before its offset returns to 0.
constexpr int kMarqueeWait = 120;

// Alignments 3 to 5 run top to bottom with columns going right to left. By closeLine and the
// anchors in tiTextDraw, 0 is left, 1 right and 2 centre, while 3 is top, 4 bottom and 5 middle.
bool vertical(std::int32_t alignment) { return alignment >= 3 && alignment <= 5; }

// One pass over a text: counting (glyphs null) or laying out.
class Layout {
public:
    // Copies the setup values that markup can change, so commands in the text alter this pass and
    // leave the window's setup as it was. A Layout serves one pass: pen, counts and reveal time
    // carry on from call to call, so counting and filling each need a fresh object.
    Layout(TiTextWindow* window, TiGlyph* glyphs) : w_(window), glyphs_(glyphs)
    {
        const TiTextSetup& s = window->setup;
        scaleX_ = s.scaleX;
        scaleY_ = s.scaleY;
        colour_ = s.colour;
        alignment_ = s.alignment;
        speed_ = s.revealSpeed;
        selectFont(s.font);
    }

    // The final closeLine aligns and counts a last line that no line break ended. Returns the
    // number of glyphs, which must come out the same in both passes because the first result sizes
    // the array that the second one writes.
    std::int32_t run(const char* text)
    {
        walk(text, Stop::End);
        closeLine();
        return count_;
    }
    std::int32_t lines() const { return lines_; }

private:
    // End runs to the terminator, Comma ends the base of a ruby and Bracket ends its ruby text, in
    // which a comma is an ordinary character.
    enum class Stop { End, Comma, Bracket };

    // Switches the font and all metrics derived from it. A number out of range falls back to font
    // 0, and a font that is not ready becomes null.
    void selectFont(std::int32_t n)
    {
        if (n < 0 || n >= kTiTextFonts)
            n = 0;
        fontIndex_ = n;
        font_ = w_->system && tiFontReady(w_->system->fonts[n].font) ? w_->system->fonts[n].font : nullptr;
        const float cellHeight = static_cast<float>(tiFontCellHeight(font_));
        // Scale from cell size to the requested size: a font size of 20 with a cell height of 40
        // gives 0.5. A height of zero or less gives 1 and so avoids the division.
        factor_ = (w_->setup.flags & kTiTextNoScale) || cellHeight <= 0.0f
                      ? 1.0f
                      : static_cast<float>(w_->setup.fontSize) / cellHeight;
        cellWidth_ = static_cast<float>(tiFontCellWidth(font_));
        cellHeight_ = cellHeight;
        bandTop_ = static_cast<float>(tiFontBandTop(font_));
        const float band = static_cast<float>(tiFontBandBottom(font_) - tiFontBandTop(font_));
        // The band height is the glyph step in vertical text; an empty band would stack the
        // glyphs, so the cell width stands in for it.
        band_ = band != 0.0f ? band : cellWidth_;
    }

    bool isVertical() const { return vertical(alignment_); }
    // In line mode 1 the pitch is the whole distance between lines. In other modes it is a gap
    // added to the cell height, so pitch 4 with a 40 high cell gives 44.
    float linePitch() const
    {
        const float pitch = static_cast<float>(w_->setup.linePitch);
        return w_->setup.lineMode == 1 ? pitch : pitch + cellHeight_;
    }

    // Lines start lazily, when something is placed or a line break needs an empty line. The step
    // to the next line is therefore made here and not in closeLine, and text that ends in a line
    // break gets no extra line.
    void startLine()
    {
        const TiTextSetup& s = w_->setup;
        if (!isVertical()) {
            penX_ = lineStartX_;
            if (!firstLine_)
                penY_ += 2.0f * factor_ * scaleY_ * linePitch();
        } else {
            penY_ = lineStartY_;
            // The first line after the start or after a position command stays exactly at its
            // start position; later columns step to the left.
            if (!firstLine_) {
                const float pitch = static_cast<float>(s.columnPitch);
                penX_ -= factor_ * scaleX_ * (s.lineMode == 1 ? pitch : pitch + cellWidth_);
            }
        }
        // Space for the ruby is reserved on every line, the first included, whether or not the
        // line has a ruby, so line spacing stays even.
        if (s.flags & kTiTextRubyRoom) {
            if (!isVertical())
                penY_ += s.rubyScale * scaleY_ * factor_ * cellHeight_;
            else
                penX_ -= s.rubyScale * scaleX_ * factor_ * cellWidth_;
        }
        firstLine_ = false;
        lineStarted_ = true;
        lineFirstGlyph_ = count_;
        lineLength_ = 0.0f;
    }

    // Shifts the finished line by its length for the alignment, which can be done only now that
    // the length is known. The alignment in force at this moment applies to the whole line.
    // Calling it with no open line does nothing, so moveTo and run can call it freely.
    void closeLine()
    {
        if (!lineStarted_)
            return;
        if (glyphs_) {
            float dx = 0.0f;
            float dy = 0.0f;
            // Relative to the anchor the drawing adds (the box's right edge,
            // bottom or middle), as for horizontal lines: adding the box's
            // size here as well would put vertical text a whole box away.
            switch (alignment_) {
            case 1: dx = -lineLength_; break;
            case 2: dx = -lineLength_ / 2; break;
            case 4: dy = -lineLength_; break;
            case 5: dy = -lineLength_ / 2; break;
            default: break;
            }
            for (std::int32_t i = lineFirstGlyph_; i < count_; ++i) {
                glyphs_[i].centreX += dx;
                glyphs_[i].centreY += dy;
            }
        }
        ++lines_;
        lineStarted_ = false;
    }

    // Places a glyph of width gw and height gh at the pen and advances it.
    void place(bool icon, std::uint32_t code, std::int32_t length, std::int32_t iconNumber, float gw, float gh)
    {
        if (!lineStarted_)
            startLine();
        if (glyphs_) {
            TiGlyph& g = glyphs_[count_];
            g.icon = icon;
            // A speed of zero or less gives start time 0, which tiTextDraw shows at full strength
            // from its first draw.
            g.revealStart = speed_ > 0.0f ? revealTime_ : 0.0f;
            g.font = fontIndex_;
            g.x0 = -gw / 2;
            g.y0 = -gh / 2;
            g.x1 = gw / 2;
            g.y1 = gh / 2;
            g.sizeX = 2.0f * factor_ * scaleX_;
            g.sizeY = 2.0f * factor_ * scaleY_;
            // The quad is 2 x w x factor x scale wide (corners +-w/2 times the
            // size factor): its centre lies half that right of the pen, so the
            // glyph starts at the pen and ends about where the pen moves to.
            g.centreX = penX_ + scaleX_ * gw * factor_;
            g.centreY = penY_ - bandTop_ + 15.0f + scaleY_ * gh * factor_ * 0.5f;
            // Colour numbers outside 0 to 63 fall back to colour 0.
            g.colour = colour_ >= 0 && colour_ < 64 ? colour_ : 0;
            g.iconNumber = iconNumber;
            g.code = code;
            g.length = length;
        }
        // Counted in both passes; everything that decides whether a glyph gets here must not
        // depend on glyphs_.
        ++count_;
        // Ruby glyphs do not advance the reveal clock, so they all share the time reached at the
        // end of their base and do not delay the text that follows.
        if (!inRubyText_ && speed_ > 0.0f)
            revealTime_ += w_->speedFactor * speed_;
        float advance;
        if (!isVertical()) {
            advance = cellHeight_ > 0.0f ? 49.5f * static_cast<float>(static_cast<std::int32_t>(gw)) / cellHeight_ : 0.0f;
            penX_ += advance;
        } else {
            const float pitch = static_cast<float>(w_->setup.linePitch);
            advance = scaleY_ * factor_ * (w_->setup.lineMode == 1 ? pitch : pitch + band_);
            penY_ += advance;
        }
        // Ruby text sits beside its base, so its advance is gathered apart from the line length
        // that closeLine aligns by.
        if (inRubyText_)
            rubyLength_ += advance;
        else
            lineLength_ += advance;
    }

    // A character for which the font reports no glyph is dropped without taking up space. The
    // decoded code and not the cell is kept in the glyph, since tiTextDraw looks the cell up
    // again.
    void character(const TiFontChar& c)
    {
        std::int32_t cell = 0;
        std::int32_t width = 0;
        if (tiFontGetGlyph(font_, c.code, &cell, &width) != 0)
            return;
        place(false, c.code, c.length, 0, static_cast<float>(width), cellHeight_);
    }

    void icon(std::int32_t n)
    {
        // Numbers out of range and icons with no texture leave no gap. This test also guarantees
        // that an icon glyph exists only in a window that had a system when it was laid out.
        if (n < 0 || n >= kTiTextIcons || !w_->system || !w_->system->icons[n].texture)
            return;
        const TiTextIcon& i = w_->system->icons[n];
        place(true, 0, 0, n, i.width, i.height);
    }

    // A line break on an unopened line opens and closes an empty one, so "a", two breaks and "b"
    // give three lines with the middle one blank.
    void newLine()
    {
        if (!lineStarted_)
            startLine();
        closeLine();
    }

    // Ends the current line before moving, so that it is aligned by its own length. The new point
    // also becomes the start for later lines, and firstLine_ keeps the line pitch from being added
    // to it.
    void moveTo(float x, float y)
    {
        closeLine();
        penX_ = lineStartX_ = x;
        penY_ = lineStartY_ = y;
        firstLine_ = true;
    }

    // The command whose keyword starts at p (just behind '#'); returns where
    // the text goes on, or null when p starts no command.
    const char* command(const char* p)
    {
        struct Keyword {
            const char* text;
            int id;
        };
        static const Keyword keywords[] = {
            {"ScaleX[", 1}, {"ScaleY[", 2}, {"Scale[", 3},     {"PosX[", 4},   {"PosY[", 5}, {"Pos[", 6},
            {"FontType[", 7}, {"Type[", 7}, {"Effect[", 8},   {"Speed[", 9},  {"FontColor[", 10},
            {"Color[", 10},   {"FC[", 10},  {"Align[", 11},   {"Ruby[", 12},  {"Icon[", 13},
        };
        // The opening bracket is part of each keyword, so "Scale[" cannot match "ScaleX[" and the
        // order of the table does not matter. Several spellings share one number.
        for (const Keyword& k : keywords) {
            const std::size_t n = std::strlen(k.text);
            if (std::strncmp(p, k.text, n) != 0)
                continue;
            const char* argument = p + n;
            // A ruby holds text to be laid out and finds its own closing bracket, so it must not
            // reach the search for the next ']' below.
            if (k.id == 12)
                return ruby(argument);
            run(k.id, argument);
            // The command ends at the next ']', or where the text ends.
            const char* end = std::strchr(argument, ']');
            return end ? end + 1 : argument + std::strlen(argument);
        }
        return nullptr;
    }

    void run(int id, const char* argument)
    {
        const bool noScale = (w_->setup.flags & kTiTextNoScale) != 0;
        switch (id) {
        // atof stops at the ']' by itself and yields 0 for text that is not a number. A window
        // without scaling ignores the argument and keeps 1.
        case 1: scaleX_ = noScale ? 1.0f : static_cast<float>(std::atof(argument)); break;
        case 2: scaleY_ = noScale ? 1.0f : static_cast<float>(std::atof(argument)); break;
        case 3: scaleX_ = scaleY_ = noScale ? 1.0f : static_cast<float>(std::atof(argument)); break;
        // Setting one coordinate takes the other from the line start and not from the pen, so
        // after several lines "#PosX[" goes back to the height of the last set start.
        case 4: moveTo(static_cast<float>(std::atof(argument)), lineStartY_); break;
        case 5: moveTo(lineStartX_, static_cast<float>(std::atof(argument))); break;
        case 6: {
            const float x = static_cast<float>(std::atof(argument));
            // Looking for ',' or ']' keeps a comma in later text from being taken as the
            // separator: "#Pos[10]a,5" gives x 10 and y 0.
            const char* comma = std::strpbrk(argument, ",]");
            const float y = comma && *comma == ',' ? static_cast<float>(std::atof(comma + 1)) : 0.0f;
            moveTo(x, y);
            break;
        }
        case 7: selectFont(std::atoi(argument)); break;
        case 8: effect_ = std::atoi(argument); break;
        case 9: speed_ = static_cast<float>(std::atof(argument)); break;
        case 10: {
            const std::int32_t n = std::atoi(argument);
            // Values above 98 restore the colour of the setup, so "#Color[99]" ends a coloured
            // stretch. Alignment below follows the same rule.
            colour_ = n > 98 ? w_->setup.colour : n;
            break;
        }
        case 11: {
            const std::int32_t n = std::atoi(argument);
            alignment_ = n > 98 ? w_->setup.alignment : n;
            break;
        }
        case 13: icon(std::atoi(argument)); break;
        default: break;
        }
    }

    // "#Ruby[base,ruby]": the ruby text centred one row above its base.
    const char* ruby(const char* p)
    {
        const bool vert = isVertical();
        // The line must be open before the pen is saved, because startLine moves the pen and the
        // ruby is centred from the saved point.
        if (!lineStarted_)
            startLine();
        const float startX = penX_;
        const float startY = penY_;
        // The base is laid out as normal text of the line, including any commands in it, which
        // consume their own brackets and commas.
        p = walk(p, Stop::Comma);
        if (*p != ',')
            return p; // the text ended inside the base
        ++p;
        const float endX = penX_;
        const float endY = penY_;
        // Saved after the base, so a scale command inside the base stays in force, while one
        // inside the ruby text ends with the ruby.
        const float baseScaleX = scaleX_;
        const float baseScaleY = scaleY_;
        const float baseLength = lineLength_;
        // The ruby starts at the middle of the base and is moved back by half its own length once
        // that is known. A base from 0 to 40 with a ruby 20 long starts it at 20 and shifts it by
        // 10, so it covers 10 to 30.
        if (!vert)
            penX_ = startX + (penX_ - startX) / 2;
        else
            penY_ = startY + (penY_ - startY) / 2;
        scaleX_ *= w_->setup.rubyScale;
        scaleY_ *= w_->setup.rubyScale;
        const std::int32_t first = count_;
        inRubyText_ = true;
        rubyLength_ = 0.0f;
        p = walk(p, Stop::Bracket);
        inRubyText_ = false;
        if (glyphs_)
            for (std::int32_t i = first; i < count_; ++i) {
                TiGlyph& g = glyphs_[i];
                if (!vert) {
                    g.centreX -= rubyLength_ / 2;
                    g.centreY -= cellHeight_ * scaleY_ * factor_;
                } else {
                    g.centreY -= rubyLength_ / 2;
                    // In vertical text the ruby stands to the right of its base by one cell width
                    // at the base's scale.
                    g.centreX += cellWidth_ * baseScaleX * factor_;
                }
            }
        // Puts the pen and line length back to the end of the base, so following text continues as
        // if there had been no ruby.
        penX_ = endX;
        penY_ = endY;
        scaleX_ = baseScaleX;
        scaleY_ = baseScaleY;
        lineLength_ = baseLength;
        return *p == ']' ? p + 1 : p;
    }

    // Lays out from p until the stop (',' or ']' inside a ruby) or the end;
    // returns where it stopped.
    const char* walk(const char* p, Stop stop)
    {
        const bool markup = !(w_->setup.flags & kTiTextNoMarkup);
        while (*p) {
            TiFontChar c{};
            const int decoded = tiFontDecodeChar(font_, p, &c);
            // The decoder reports 1 for the end of the text and a negative value for bytes it
            // cannot read; those are skipped one at a time until decoding works again.
            if (decoded == 1)
                break;
            if (decoded < 0) {
                ++p;
                continue;
            }
            // Multi-byte characters are taken whole, so a byte inside one that equals '#' or ']'
            // is not read as markup. With markup off every character goes this way, line break
            // bytes included, and these then break no line.
            if (c.length > 1 || !markup) {
                character(c);
                p += c.length;
                continue;
            }
            const char ch = *p;
            // Tested before the commands, so a ruby ends at its own delimiter. In plain text, with
            // Stop::End, commas and brackets are drawn.
            if ((stop == Stop::Comma && ch == ',') || (stop != Stop::End && ch == ']'))
                return p;
            if (ch == '#') {
                // A doubled '#' draws one, which lets text show a '#' in front of a keyword.
                if (p[1] == '#') {
                    character({'#', 1});
                    p += 2;
                    continue;
                }
                if (p[1] == 'n') {
                    newLine();
                    p += 2;
                    continue;
                }
                if (const char* next = command(p + 1)) {
                    p = next;
                    continue;
                }
                // A '#' that starts no known command is drawn as it is, and the characters behind
                // it follow as normal text.
                character(c);
                ++p;
                continue;
            }
            // Accepts a backslash followed by the letter n as two characters in the text, besides
            // real line break bytes.
            if (ch == '\\' && p[1] == 'n') {
                newLine();
                p += 2;
                continue;
            }
            if (ch == '\r' || ch == '\n') {
                newLine();
                // A carriage return with a line feed behind it counts as one break.
                p += (ch == '\r' && p[1] == '\n') ? 2 : 1;
                continue;
            }
            character(c);
            ++p;
        }
        return p;
    }

    TiTextWindow* w_;
    TiGlyph* glyphs_;
    std::int32_t count_ = 0;
    std::int32_t lines_ = 0;
    FontSlot* font_ = nullptr;
    std::int32_t fontIndex_ = 0;
    float factor_ = 1.0f;
    float cellWidth_ = 0.0f, cellHeight_ = 0.0f, bandTop_ = 0.0f, band_ = 0.0f;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    std::int32_t colour_ = 0;
    std::int32_t alignment_ = 0;
    std::int32_t effect_ = 0;
    float speed_ = 0.0f;
    float revealTime_ = 0.0f;
    float penX_ = 0.0f, penY_ = 0.0f;
    float lineStartX_ = 0.0f, lineStartY_ = 0.0f;
    bool firstLine_ = true;
    bool lineStarted_ = false;
    std::int32_t lineFirstGlyph_ = 0;
    float lineLength_ = 0.0f;
    bool inRubyText_ = false;
    float rubyLength_ = 0.0f;
};

// Returns box / text when the flag for that direction is set, else 1. A text 200 wide in a box of
// 100 gives 0.5 with the shrink flag; one 50 wide gives 2 with the grow flag.
float fitScale(float box, float text, std::uint32_t flags, std::uint32_t shrink, std::uint32_t grow)
{
    if (text <= 0.0f)
        return 1.0f; // an empty extent keeps its scale
    const float scale = box / text;
    if ((scale > 1.0f && (flags & grow)) || (scale < 1.0f && (flags & shrink)))
        return scale;
    return 1.0f;
}

// Corners run clockwise from the top left, as the fan needs, and uv holds left, top, right,
// bottom. The first two corners take the top colour and the others the bottom one, which gives a
// vertical gradient.
void drawGlyphQuad(GptTexture* texture, const float corners[8], const float uv[4], const float top[4],
                   const float bottom[4], const float* matrix)
{
    GptVertex v[4];
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int c = 0; c < 4; ++c) {
        float x = corners[2 * c];
        float y = corners[2 * c + 1];
        float z = 0.0f;
        // Column-major matrix with the translation in elements 12 to 14; the input z is 0, so its
        // third column is not needed.
        if (matrix) {
            const float tx = matrix[0] * x + matrix[4] * y + matrix[12];
            const float ty = matrix[1] * x + matrix[5] * y + matrix[13];
            z = matrix[2] * x + matrix[6] * y + matrix[14];
            x = tx;
            y = ty;
        }
        const float* colour = c < 2 ? top : bottom;
        v[c] = {x, y, z, 1.0f, colour[0], colour[1], colour[2], colour[3], us[c], vs[c]};
    }
    gptSetPrimShader(kGptBlendMix);
    if (texture)
        gptSetTextureFilter(&texture->low, 1, 1);
    if (vxRotatedView)
        gptSetWorldMatrix(getScreenRotate90Matrix());
    gptDrawPrim(kGptTriangleFan, v, 2, texture);
    if (vxRotatedView)
        gptResetWorldMatrix();
}

} // namespace

// Reads consecutive 4-byte words. A field that does not fit wholly in size keeps its default, so a
// short block is valid: 24 bytes fill the six fields up to linePitch and leave scaleX onwards
// alone. Null bytes give all defaults.
TiTextSetup tiTextReadSetup(const std::uint8_t* bytes, std::size_t size)
{
    TiTextSetup s;
    auto word = [&](std::size_t at, auto& field) {
        if (bytes && at + 4 <= size) {
            if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, float>)
                field = ti::f32(bytes, at);
            else
                field = static_cast<std::remove_reference_t<decltype(field)>>(ti::u32(bytes, at));
        }
    };
    word(0, s.flags);
    word(4, s.font);
    word(8, s.colour);
    word(12, s.lineMode);
    word(16, s.columnPitch);
    word(20, s.linePitch);
    word(24, s.scaleX);
    word(28, s.scaleY);
    word(32, s.effect);
    word(36, s.alignment);
    word(40, s.revealSpeed);
    word(44, s.rubyScale);
    word(48, s.fontSize);
    return s;
}

// Binds every font number to the font slot of the same number and then registers the system. This
// has to come before text parts are initialised, as their init creates no windows when it finds no
// system.
void tiTextSystemInit(TiTextSystem* system)
{
    if (!system)
        return;
    std::memset(system, 0, sizeof *system);
    for (std::int32_t n = 0; n < kTiTextFonts; ++n)
        system->fonts[n] = {5, tiFontSlot(n), n, {nullptr, nullptr}};
    for (std::int32_t n = 0; n < 512; ++n) {
        TiIconInfo info{};
        // Icons store an origin and an extent, so the far texture corner is converted here;
        // tiTextDraw adds the two again.
        if (n < kTiTextIcons && tiFontIconInfo(n, &info))
            system->icons[n] = {info.texture, info.u0, info.v0, info.u1 - info.u0, info.v1 - info.v0, info.width,
                                info.height};
    }
    tiSetTextSystem(system);
}

void tiTextSystemTerm(TiTextSystem* system)
{
    if (!system)
        return;
    for (TiTextFont& font : system->fonts) {
        // Entries of kind 5 refer to a font slot held elsewhere and are just reset; for other
        // kinds the data blocks are freed here.
        if (font.kind != 5)
            for (void*& data : font.data) {
                hookFree(data);
                data = nullptr;
            }
        font = TiTextFont{};
    }
}

// Glyphs already laid out keep their font number, so they draw from the new font at positions
// measured with the old one until their text is laid out again.
std::int32_t tiTextSetFont(TiTextSystem* system, std::int32_t n, FontSlot* font)
{
    if (!system || n < 0 || n >= kTiTextFonts)
        return -1;
    system->fonts[n] = {5, font, n, {nullptr, nullptr}};
    return 1;
}

std::int32_t tiTextSetIcon(TiTextSystem* system, std::int32_t n, GptTexture* texture, float u0, float v0,
                           float uExtent, float vExtent, float width, float height)
{
    if (!system || n < 0 || n >= kTiTextIcons || !texture)
        return -1;
    system->icons[n] = {texture, u0, v0, uExtent, vExtent, width, height};
    return 1;
}

// Copies the setup but keeps the system and label as pointers, so both must outlive the window.
// Returns null when memory runs out; release with tiTextFreeWindow.
TiTextWindow* tiTextCreateWindow(TiTextSystem* system, const TiTextSetup* setup, const char* label)
{
    auto* window = static_cast<TiTextWindow*>(hookAlloc(sizeof(TiTextWindow), label ? label : "TiTextWindow"));
    if (!window)
        return nullptr;
    // hookAlloc returns raw memory, so the window is constructed in place; tiTextFreeWindow has
    // the matching explicit destructor call.
    new (window) TiTextWindow{};
    window->system = system;
    window->setup = setup ? *setup : TiTextSetup{};
    window->speedFactor = 1.0f;
    window->fitX = window->fitY = 1.0f;
    window->label = label;
    return window;
}

void tiTextClear(TiTextWindow* window)
{
    if (!window)
        return;
    // Glyphs and text copy share this one block, so one free releases both and both pointers must
    // be cleared together.
    hookFree(window->glyphs);
    window->glyphs = nullptr;
    window->text = nullptr;
    window->glyphCount = 0;
    window->lineCount = 0;
    // Resetting the time makes the next text reveal from its beginning.
    window->time = 0.0f;
    window->minX = window->minY = window->maxX = window->maxY = 0.0f;
}

void tiTextFreeWindow(TiTextWindow* window)
{
    if (!window)
        return;
    tiTextClear(window);
    window->~TiTextWindow();
    hookFree(window);
}

// Moves the anchors from the next draw on. The fit scales are worked out in tiTextSetText, so the
// box should be set before the text.
void tiTextSetBox(TiTextWindow* window, float width, float height)
{
    if (window) {
        window->boxWidth = width;
        window->boxHeight = height;
    }
}

// Adds bits to those already set; it cannot clear one.
void tiTextSetFlags(TiTextWindow* window, std::uint32_t bits)
{
    if (window)
        window->setup.flags |= bits;
}

// Returns 1 on success, also for null or glyphless text, and -1 without a window or memory. The
// text is copied, but it must not point into the window's own copy, which is freed before the new
// text is read.
std::int32_t tiTextSetText(TiTextWindow* window, const char* text)
{
    if (!window)
        return -1;
    if (!text) {
        tiTextClear(window);
        return 1;
    }
    // Compared before the clear, which would free the old text. Returning here keeps the reveal
    // running when the same text is set again and again.
    if ((window->setup.flags & kTiTextKeepSame) && window->text && std::strcmp(window->text, text) == 0)
        return 1;
    tiTextClear(window);
    TiTextSetup& s = window->setup;
    // Mode 3 is stored back as mode 2 with no gaps, so lines and columns step by exactly one cell.
    if (s.lineMode == 3) {
        s.lineMode = 2;
        s.columnPitch = 0;
        s.linePitch = 0;
    }
    if (s.flags & kTiTextNoScale)
        s.scaleX = s.scaleY = 1.0f;

    const std::int32_t count = Layout(window, nullptr).run(text);
    // Nothing to draw, as with an empty text or one made of line breaks; the window stays cleared.
    if (count == 0)
        return 1;
    const std::size_t length = std::strlen(text);
    const std::size_t bytes = sizeof(TiGlyph) * static_cast<std::size_t>(count) + length + 2;
    auto* memory = static_cast<std::uint8_t*>(hookAlloc(bytes, kGlyphLabel));
    if (!memory)
        return -1;
    std::memset(memory, 0, bytes);
    // The glyph array comes first so that it gets the alignment of the block, and the characters,
    // which need none, follow it.
    window->glyphs = reinterpret_cast<TiGlyph*>(memory);
    window->text = reinterpret_cast<char*>(memory + sizeof(TiGlyph) * static_cast<std::size_t>(count));
    std::memcpy(window->text, text, length + 1);
    Layout layout(window, window->glyphs);
    window->glyphCount = layout.run(window->text);
    window->lineCount = layout.lines();

    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::int32_t i = 0; i < window->glyphCount; ++i) {
        const TiGlyph& g = window->glyphs[i];
        const float x0 = g.centreX + g.x0 * g.sizeX, x1 = g.centreX + g.x1 * g.sizeX;
        const float y0 = g.centreY + g.y0 * g.sizeY, y1 = g.centreY + g.y1 * g.sizeY;
        // The first glyph seeds the bounds; starting from 0 would stretch them to the origin for
        // text placed elsewhere.
        if (i == 0) {
            minX = x0, maxX = x1, minY = y0, maxY = y1;
        } else {
            minX = std::min(minX, x0), maxX = std::max(maxX, x1);
            minY = std::min(minY, y0), maxY = std::max(maxY, y1);
        }
    }
    window->minX = minX, window->minY = minY, window->maxX = maxX, window->maxY = maxY;
    window->fitX = fitScale(window->boxWidth, maxX - minX, s.flags, kTiTextShrinkWidth, kTiTextGrowWidth);
    window->fitY = fitScale(window->boxHeight, maxY - minY, s.flags, kTiTextShrinkHeight, kTiTextGrowHeight);
    return 1;
}

std::int32_t tiTextDraw(TiTextWindow* window, float r, float g, float b, float a, std::int32_t priority,
                        const float* matrix)
{
    if (!window || window->glyphCount == 0 || !window->glyphs || !tiFontReady(tiFontSlot(0)))
        return -1;
    // Limits the tint from above only; values below zero pass through.
    r = std::min(r, 1.0f), g = std::min(g, 1.0f), b = std::min(b, 1.0f), a = std::min(a, 1.0f);
    float anchorX = 0.0f;
    float anchorY = 0.0f;
    // The anchor follows the setup's alignment, and closeLine has already shifted the lines
    // relative to it. Vertical text hangs from the right edge because its columns grow to the
    // left.
    switch (window->setup.alignment) {
    case 1:
    case 3: anchorX = window->boxWidth; break;
    case 2: anchorX = window->boxWidth / 2; break;
    case 4: anchorX = window->boxWidth, anchorY = window->boxHeight; break;
    case 5: anchorX = window->boxWidth, anchorY = window->boxHeight / 2; break;
    default: break;
    }

    const float textWidth = window->maxX - window->minX;
    if (window->setup.flags & kTiTextMarquee) {
        if (textWidth > window->boxWidth) {
            // Moves one unit per draw until the offset has passed the text width: for a width of
            // 300 it runs from -1 to -301, then rests there for the waiting time.
            if (window->marquee >= -textWidth) {
                window->marquee -= 1.0f;
            } else if (++window->marqueeWait >= kMarqueeWait) {
                window->marquee = 0.0f;
                window->marqueeWait = 0;
            }
        } else {
            window->marquee = 0.0f;
        }
    }

    for (std::int32_t i = 0; i < window->glyphCount; ++i) {
        const TiGlyph& glyph = window->glyphs[i];
        // Fading starts kRevealFade draws before revealStart and ends at it. A glyph with start 20
        // is clear at time 10, half visible at 15 and full from 20 on.
        const float shown = window->time - (glyph.revealStart - kRevealFade);
        if (shown < 0.0f)
            continue;
        const float alpha = a * std::min(1.0f, shown / kRevealFade);
        float centreX = glyph.centreX;
        if (window->setup.flags & kTiTextMarquee) {
            centreX += window->marquee;
            // A glyph whose centre has passed the left origin comes back one text width further
            // right, so the line runs as a loop.
            if (centreX < 0.0f)
                centreX += textWidth;
        }
        // The fit is applied before the anchor is added, so text shrinks or grows around its
        // anchor and not around the box corner.
        const float gx0 = (centreX + glyph.x0 * glyph.sizeX) * window->fitX + anchorX;
        const float gx1 = (centreX + glyph.x1 * glyph.sizeX) * window->fitX + anchorX;
        const float gy0 = (glyph.centreY + glyph.y0 * glyph.sizeY) * window->fitY + anchorY;
        const float gy1 = (glyph.centreY + glyph.y1 * glyph.sizeY) * window->fitY + anchorY;
        const float corners[8] = {gx0, gy0, gx1, gy0, gx1, gy1, gx0, gy1};
        if (glyph.icon) {
            const TiTextIcon& icon = window->system->icons[glyph.iconNumber];
            // Icons keep their own colours and take over just the alpha; r, g and b tint font
            // glyphs alone.
            const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
            const float uv[4] = {icon.u0, icon.v0, icon.u0 + icon.uExtent, icon.v0 + icon.vExtent};
            drawGlyphQuad(icon.texture, corners, uv, white, white, matrix);
            continue;
        }
        FontSlot* font = window->system ? window->system->fonts[glyph.font].font : nullptr;
        if (!tiFontReady(font))
            continue;
        std::int32_t cell = 0;
        std::int32_t width = 0;
        TiGlyphQuad quad{};
        if (tiFontGetGlyph(font, glyph.code, &cell, &width) != 0 || !tiFontGetGlyphQuad(font, glyph.code, cell, &quad))
            continue;
        float face[4];
        float edge[4];
        tiFontFaceColor(glyph.colour, face);
        tiFontEdgeColor(glyph.colour, edge);
        // The font's face colour goes to the top corners and its edge colour to the bottom ones,
        // both multiplied by the caller's tint.
        const float top[4] = {face[0] * r, face[1] * g, face[2] * b, face[3] * alpha};
        const float bottom[4] = {edge[0] * r, edge[1] * g, edge[2] * b, edge[3] * alpha};
        const float uv[4] = {quad.u0, quad.v0, quad.u1, quad.v1};
        drawGlyphQuad(quad.page, corners, uv, top, bottom, matrix);
    }

    window->time += 1.0f;
    // Wraps to a high value, 100000 becoming 10001, because going back to 0 would play the reveal
    // again.
    if (window->time > 99999.0f)
        window->time -= 89999.0f;
    if (window->system)
        for (TiTextFont& font : window->system->fonts)
            if (tiFontReady(font.font))
                tiFontUploadDirtyPages(font.font);
    return 1;
}

// ---- text parts (kind 1) ---------------------------------------------------------------------

namespace {

// Header with a trailing pointer table: windows has one entry built in and the allocation adds
// count - 1 more. With 8-byte pointers, 3 windows take 16 + 16 = 32 bytes.
struct TextWork {
    std::uint32_t count;
    TiTextWindow* windows[1]; // count of them
};

} // namespace

// Null for a number out of range, for a part with no work block or for a window whose creation
// failed. The part must be a text part, since kindWork is cast without a test.
TiTextWindow* tiPartTextWindow(TiPart* part, std::int32_t n)
{
    auto* work = static_cast<TextWork*>(part->kindWork);
    if (!work || n < 0 || static_cast<std::uint32_t>(n) >= work->count)
        return nullptr;
    return work->windows[n];
}

std::int32_t tiKindText(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t* own,
                        std::uint8_t*, std::int32_t row, const TiDrawContext*)
{
    switch (message) {
    case kTiMsgInit: {
        TiTextSystem* system = tiGetTextSystem();
        // A part that already has its windows keeps them when init arrives again.
        if (!system || part->kindWork)
            return 0;
        const std::uint32_t count = std::max<std::uint32_t>(part->textWindowCount, 1);
        // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers: one pointer's size per entry
        const std::size_t size = sizeof(TextWork) + sizeof(TiTextWindow*) * (count - 1);
        auto* work = static_cast<TextWork*>(hookAlloc(size, kTiBlockFunctionLabel));
        if (!work)
            return 0;
        std::memset(work, 0, size);
        work->count = count;
        part->kindWork = work;
        const std::uint32_t paramsSize = tiDefParamsSize(tiPartDefinition(part));
        // The parameter block begins with the initial text, and the setup follows at
        // kTiTextSetupOffset. A block too short to reach it gives the default setup, and one that
        // ends inside it gives a partial read.
        const TiTextSetup setup =
            own && paramsSize > kTiTextSetupOffset
                ? tiTextReadSetup(own + kTiTextSetupOffset, std::min<std::size_t>(paramsSize - kTiTextSetupOffset, kTiTextSetupSize))
                : TiTextSetup{};
        for (std::uint32_t i = 0; i < count; ++i) {
            TiTextWindow* window = tiTextCreateWindow(system, &setup, "TestTxtWin");
            work->windows[i] = window;
            // The box goes first because tiTextSetText computes the fit from it. Both calls accept
            // a null window, so a failed creation leaves an empty entry and the loop goes on.
            tiTextSetBox(window, part->evaluated.size[0], part->evaluated.size[1]);
            if (own && own[0] != 0)
                tiTextSetText(window, reinterpret_cast<const char*>(own));
        }
        return 0;
    }
    case kTiMsgUpdate: {
        // The row picks the window, so a part drawn once per list row can show a different text in
        // each.
        TiTextWindow* window = tiPartTextWindow(part, row);
        if (!window)
            return 0;
        if (part->evaluated.alpha > kTiTextDrawnAlpha)
            tiTextSetBox(window, part->evaluated.size[0], part->evaluated.size[1]);
        // Drawing depends on the hidden state and not on alpha, so the reveal of a faded-out part
        // keeps advancing.
        if (!tiPartHidden(part))
            tiTextDraw(window, part->finalColor[0], part->finalColor[1], part->finalColor[2], part->finalColor[3],
                       part->finalPriority, part->matrix);
        return 0;
    }
    case kTiMsgDestroy:
        if (auto* work = static_cast<TextWork*>(part->kindWork)) {
            for (std::uint32_t i = 0; i < work->count; ++i)
                tiTextFreeWindow(work->windows[i]);
            hookFree(work);
            // Cleared so that later messages find no windows and a new init can build them again.
            part->kindWork = nullptr;
        }
        return 0;
    default:
        return 0;
    }
}

void tiSetPartText(TiPart* part, const char* text, std::int32_t window)
{
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindText)
        return;
    TiTextWindow* target = tiPartTextWindow(part, window);
    if (!target)
        return;
    // Set before the text, so that callers may pass the same string every frame without a new
    // layout or a restarted reveal. The flag stays on the window afterwards.
    tiTextSetFlags(target, kTiTextKeepSame);
    tiTextSetText(target, text);
}

// Formats into window 0 of a text part. Unlike tiSetPartText it does not set the keep-same flag,
// so an equal text is laid out and revealed anew unless the window already has that flag.
void tiPrintPartText(TiPart* part, const char* format, ...)
{
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindText || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so the first pass runs on a copy and leaves args for the
    // real one.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length means the format failed, and the window then keeps its old text.
    if (length >= 0) {
        auto* buffer = static_cast<char*>(hookAlloc(static_cast<std::size_t>(length) + 1, kTiControlLabel));
        if (buffer) {
            std::vsnprintf(buffer, static_cast<std::size_t>(length) + 1, format, args);
            if (TiTextWindow* window = tiPartTextWindow(part, 0))
                tiTextSetText(window, buffer);
            // The window has its own copy by now, so the buffer can go at once.
            hookFree(buffer);
        }
    }
    va_end(args);
}
