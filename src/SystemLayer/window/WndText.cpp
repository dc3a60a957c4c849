// Window text: items, the '#' markup and its 22 commands, composing a
// window's text into the one buffer, parsing it into glyph nodes, line layout
// and automatic size.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/window/WndWork.h"

namespace {

// Bits of the text state's lineFlags. This one is set by newLine and cleared once parse has placed
// a character other than a space.
constexpr std::uint32_t kLineStart = 0x8;
// Set when the current line needs no further rule, which keeps a ruled window to one automatic
// rule per line.
constexpr std::uint32_t kLineHasRule = 0x10;
// The only text flags a glyph node copies. They share the node's flags field with the kWndGlyph
// bits, so other text bits are masked out.
constexpr std::uint32_t kNodeTextFlags = kWndTextKerning | kWndTextShadow | kWndTextEdging | kWndTextClip;
constexpr float kTickerWait = 60.0f;

// ---- characters --------------------------------------------------------------------

bool continuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// Bytes of the character at p as the parser sees it: UTF-8 sequences are
// one character in either mode; otherwise Shift-JIS pairs, or in the
// two-byte mode any high byte with the next. Never past the terminator.
int characterLength(const char* text)
{
    // Unsigned bytes are needed for the range tests below, since a plain char may be negative from
    // 0x80 on.
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    std::uint8_t b = p[0];
    if (b < 0x80)
        return 1;
    // A UTF-8 lead byte and the continuation bytes it announces; each byte
    // is read only after the one before it was a continuation (so never the
    // terminator).
    const int utf8Length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4 : 0;
    int read = 1;
    // For the bytes E3 81 82 the lead announces three, read climbs from 1 to 3, and the character
    // is taken as UTF-8. A sequence that breaks off falls through to the two-byte rules.
    while (read < utf8Length && continuation(p[read]))
        ++read;
    if (utf8Length != 0 && read == utf8Length)
        return utf8Length;
    WndSystemWork* work = wndWork();
    if (work != nullptr && work->twoByteMode == 0) {
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        // The test of the second byte also stops at the terminator, as 0 is below 0x40. A byte
        // such as 0xB1 is no lead byte and counts as one character.
        return lead && p[1] >= 0x40 && p[1] <= 0xFC ? 2 : 1;
    }
    // Also used when there is no work block yet.
    return p[1] != 0 ? 2 : 1;
}

// ---- compose buffer ------------------------------------------------------------------

// Appends to the compose buffer without ever passing its end: a text that
// does not fit is cut after its last whole character and reported.
class Composer {
public:
    // The buffer is shared by all windows and emptied here, so one text must be composed and
    // parsed before the next Composer is made.
    Composer(WndSystemWork* work, Wnd* window) : buffer_(work->compose.text), window_(window)
    {
        buffer_[0] = '\0';
        length_ = 0;
    }

    void append(const char* text)
    {
        if (text == nullptr)
            return;
        // One byte is held back for the terminator.
        std::size_t room = kWndComposeSize - 1 - length_;
        std::size_t size = std::strlen(text);
        if (size > room) {
            size = wholeCharacters(text, room);
            report();
        }
        std::memcpy(buffer_ + length_, text, size);
        length_ += size;
        buffer_[length_] = '\0';
    }

    __attribute__((format(printf, 2, 3))) void appendf(const char* format, ...)
    {
        // Meant for short command strings: a result over 95 bytes is cut here, so item texts go
        // through append.
        char piece[96];
        va_list args;
        va_start(args, format);
        std::vsnprintf(piece, sizeof piece, format, args);
        va_end(args);
        append(piece);
    }

    // After a procedure has had the buffer (message 9): it may have added
    // text; keep it terminated inside the buffer.
    void resync()
    {
        // strnlen stops at the buffer's end; a result equal to the buffer size means that the
        // procedure left no terminator inside it.
        std::size_t length = strnlen(buffer_, kWndComposeSize);
        if (length >= kWndComposeSize) {
            length = wholeCharacters(buffer_, kWndComposeSize - 1);
            buffer_[length] = '\0';
            report();
        }
        // Later appends then go behind whatever the procedure added, or follow a text it
        // shortened.
        length_ = length;
    }

    char* text() { return buffer_; }

private:
    // Steps by whole characters as the parser would. With lengths 1, 3, 2 and a limit of 5 it
    // stops at 4, because the last character would end at 6.
    static std::size_t wholeCharacters(const char* text, std::size_t limit)
    {
        std::size_t at = 0;
        while (text[at] != '\0') {
            std::size_t next = at + static_cast<std::size_t>(characterLength(text + at));
            if (next > limit)
                break;
            at = next;
        }
        return at;
    }

    void report()
    {
        // Reported once per Composer, so a long list that overflows on many rows prints a single
        // line.
        if (!reported_)
            diagPrint("window \"%s\": composed text cut at %zu bytes\n", window_->name, kWndComposeSize - 1);
        reported_ = true;
    }

    char* buffer_;
    Wnd* window_;
    std::size_t length_;
    bool reported_ = false;
};

// ---- text state ----------------------------------------------------------------------

std::int32_t clampPalette(std::int32_t index) { return std::clamp(index, 0, kWndFontPaletteSize - 1); }

// The index is used unchecked: resetState clamps it and cmdColor tests it first. Colours are
// packed here, so later palette changes do not reach text already parsed.
void setPaletteColors(WndTextState& t, std::int32_t index)
{
    WndSystemWork* work = wndWork();
    t.faceColor = wndPackColor(work->fontFace[index]);
    t.secondColor = wndPackColor(work->fontEdge[index]);
}

void pushColors(WndTextState& t)
{
    // Four colours can be saved. A deeper colour command still changes the colour but saves
    // nothing.
    if (t.colorDepth >= 4)
        return;
    t.savedFace[t.colorDepth] = t.faceColor;
    t.savedSecond[t.colorDepth] = t.secondColor;
    ++t.colorDepth;
}

// Has to run between composing and parse. Font slot, glyph size, spacing, text flags, fade speed
// and letter speed are not reset and carry over from before.
void resetState(Wnd* window, float penX, float penY)
{
    WndTextState& t = window->text;
    t.tickerWait = kTickerWait;
    t.line = 0;
    t.delaySum = 0;
    t.tickerOffset = 0.0f;
    t.scrollLimit = 0.0f;
    t.viewOffset = 0.0f;
    t.scale = window->mainItem.scale;
    setPaletteColors(t, clampPalette(window->mainItem.colorIndex));
    t.colorDepth = 0;
    // The line start is kept besides the pen because newLine and wrapLine return to it.
    // composePlain and composeList pass 0, 0, as their text carries its own #FontPos commands.
    t.lineStartX = t.penX = penX;
    t.lineStartY = t.penY = penY;
    t.extentX = 0.0f;
    t.extentY = 0.0f;
    t.contentWidth = wndGetContentWidth(window);
    t.contentHeight = wndGetContentHeight(window);
    // The window's old nodes go back before the new text is parsed, so parse can use them again.
    wndReturnGlyphs(window);
}

void appendNode(WndTextState& t, GlyphNode* node)
{
    node->previous = t.glyphTail;
    node->next = nullptr;
    if (t.glyphTail)
        t.glyphTail->next = node;
    else
        t.glyphHead = node;
    t.glyphTail = node;
}

// before must already be in this window's list. The tail needs no update, since before still
// follows the new node.
void insertNodeBefore(WndTextState& t, GlyphNode* node, GlyphNode* before)
{
    node->next = before;
    node->previous = before->previous;
    if (before->previous)
        before->previous->next = node;
    else
        t.glyphHead = node;
    before->previous = node;
}

void unlinkNode(WndTextState& t, GlyphNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        t.glyphHead = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        t.glyphTail = node->previous;
    node->previous = node->next = nullptr;
}

// Overwrites the node's next with the free list's link, so a loop over the text must fetch the
// next node before calling this.
void removeNode(WndTextState& t, GlyphNode* node)
{
    unlinkNode(t, node);
    WndSystemWork* work = wndWork();
    node->next = work->freeGlyphs;
    work->freeGlyphs = node;
    ++work->freeGlyphCount;
}

// Lowers the scroll limit when the pen has gone below the content area.
void lowerLimit(WndTextState& t)
{
    if (t.penY > t.contentHeight)
        t.scrollLimit -= wndLineHeight(t);
}

// An explicit break: it counts up t.line, which nodes record, and clears the rule flag so that the
// new line can get its own rule.
void newLine(WndTextState& t)
{
    ++t.line;
    t.penX = t.lineStartX;
    t.penY += wndLineHeight(t);
    lowerLimit(t);
    t.extentY = std::max(t.extentY, t.penY + wndLineHeight(t));
    t.lineFlags = (t.lineFlags & ~kLineHasRule) | kLineStart;
}

// Leaves t.line alone, so all pieces of a wrapped line share one number. wndLayoutLines relies on
// this to tell explicit breaks from wraps.
void wrapLine(WndTextState& t)
{
    t.penX = t.lineStartX;
    t.penY += wndLineHeight(t);
    lowerLimit(t);
}

// The extents are the furthest pen position and line bottom reached; wndAutoSize turns them into
// the window's size.
void growExtents(WndTextState& t)
{
    t.extentX = std::max(t.extentX, t.penX);
    t.extentY = std::max(t.extentY, t.penY + wndLineHeight(t));
}

// A character's advance before scaling, as kerning and the font give it.
float kernedAdvance(const WndTextState& t, std::int32_t nativeWidth, bool oneByte)
{
    const FontSlot* font = wndTextFont(t);
    // One-byte characters are measured against the widest half-width glyph, others against the
    // full cell. A native width of 12 with a divisor of 24 and a glyph width of 32 gives 16.
    std::int32_t divisor = oneByte ? fontGetMaxHalfWidth(font) : fontGetCellWidth(font);
    // Also avoids dividing by zero when the font reports no width.
    if (divisor <= 0 || nativeWidth <= 0)
        return 0.0f;
    return static_cast<float>(nativeWidth) / static_cast<float>(divisor) * t.glyphWidth;
}

// The defaults stand for a character that could not be decoded: code 0 and no cell.
struct CharacterGlyph {
    std::uint32_t code = 0;
    std::int32_t cell = kFontCellMissing;
    std::int32_t width = 0;
};

CharacterGlyph lookUp(const WndTextState& t, const char* bytes)
{
    CharacterGlyph glyph;
    FontSlot* font = wndTextFont(t);
    FontChar decoded;
    // Without a font file nothing is decoded and the lookup goes on with code 0.
    if (font->file != nullptr && fontDecodeChar(font, bytes, &decoded) == 0)
        glyph.code = decoded.code;
    fontGetGlyph(font, glyph.code, &glyph.cell, &glyph.width);
    return glyph;
}

// A character node at the pen (the pen does not move).
GlyphNode* makeCharacterNode(Wnd* window, WndTextState& t, const char* text, int length)
{
    // An empty pool drops the character; callers must expect null.
    GlyphNode* node = wndTakeGlyph();
    if (node == nullptr)
        return nullptr;
    // Room for the longest character, four bytes, and a terminator.
    char bytes[5] = {};
    std::memcpy(bytes, text, static_cast<std::size_t>(length));
    CharacterGlyph glyph = lookUp(t, bytes);
    bool oneByte = length == 1;
    std::int32_t cellWidth = fontGetCellWidth(wndTextFont(t));
    *node = GlyphNode{};
    // delaySum grows by letterSpeed with every character, so later characters get a longer delay.
    node->delay = static_cast<float>(t.delaySum);
    node->fontSlot = t.fontSlot;
    node->code = static_cast<std::int32_t>(glyph.code);
    node->cell = glyph.cell;
    node->sizeScale = cellWidth > 0 ? t.glyphWidth / static_cast<float>(cellWidth) : 0.0f;
    node->flags = (t.textFlags & kNodeTextFlags) | kWndGlyphCharacter;
    std::memcpy(node->character, bytes, 4);
    node->line = t.line;
    node->x = t.penX;
    node->y = t.penY;
    node->height = t.glyphHeight * t.scale;
    node->nativeWidth = glyph.width;
    // Without kerning a one-byte character takes half the glyph width: at width 32 and scale 1.5
    // that is 24, against 48 for a longer one.
    float advance = (t.textFlags & kWndTextKerning) ? kernedAdvance(t, glyph.width, oneByte)
                                                    : (oneByte ? t.glyphWidth * 0.5f : t.glyphWidth);
    node->advance = advance * t.scale;
    node->fade = 0.0f;
    node->fadeSpeed = t.fadeSpeed;
    node->faceColor = t.faceColor;
    node->secondColor = t.secondColor;
    // A space or the Shift-JIS full-width space (81 40) still takes up a node and its advance but
    // is marked blank.
    if ((oneByte && bytes[0] == ' ') ||
        (length == 2 && static_cast<std::uint8_t>(bytes[0]) == 0x81 && static_cast<std::uint8_t>(bytes[1]) == 0x40))
        node->flags |= kWndGlyphBlank;
    node->window = window;
    node->draw = wndDrawCharacterNode;
    appendNode(t, node);
    return node;
}

void putCharacter(Wnd* window, WndTextState& t, const char* text, int length)
{
    t.delaySum += t.letterSpeed;
    float advance = t.glyphWidth;
    if (t.textFlags & kWndTextKerning) {
        char bytes[5] = {};
        std::memcpy(bytes, text, static_cast<std::size_t>(length));
        advance = kernedAdvance(t, lookUp(t, bytes).width, length == 1);
    }
    // The wrap is decided before the node is made, because the node takes its position from the
    // pen.
    if ((window->style & kWndStyleWrap) && t.penX + t.letterSpacing + advance >= t.contentWidth)
        wrapLine(t);
    GlyphNode* node = makeCharacterNode(window, t, text, length);
    // With the pool used up the pen stays where it is, so the dropped character leaves no gap.
    if (node == nullptr)
        return;
    t.penX += t.letterSpacing + node->advance;
    growExtents(t);
}

// Puts in a node drawn by the given function. A positive advance makes it behave like a letter,
// with delay and wrapping; an advance of 0, as used for rules, leaves pen, delay and extents
// alone.
GlyphNode* putCustom(Wnd* window, WndTextState& t, float advance, GlyphDrawFunc draw, std::int32_t value)
{
    if (advance > 0.0f) {
        t.delaySum += t.letterSpeed;
        if ((window->style & kWndStyleWrap) && t.penX + advance >= t.contentWidth)
            wrapLine(t);
    }
    GlyphNode* node = wndTakeGlyph();
    if (node == nullptr)
        return nullptr;
    *node = GlyphNode{};
    node->fontSlot = 0;
    node->delay = static_cast<float>(t.delaySum);
    node->nativeWidth = static_cast<std::int32_t>(advance);
    node->flags = (t.textFlags & kNodeTextFlags) | kWndGlyphCustom;
    node->line = t.line;
    node->window = window;
    // The shared draw entry is the same for all custom nodes; the specific function goes into
    // customDraw, where isRule looks for it.
    node->draw = wndDrawCustomNode;
    node->customDraw = draw;
    node->value = value;
    node->x = t.penX;
    node->y = t.penY;
    node->advance = t.glyphWidth * t.scale;
    node->height = t.glyphHeight * t.scale;
    node->fade = 0.0f;
    node->fadeSpeed = t.fadeSpeed;
    node->faceColor = t.faceColor;
    node->secondColor = t.secondColor;
    appendNode(t, node);
    if (advance != 0.0f) {
        t.penX += t.letterSpacing + advance;
        growExtents(t);
    }
    return node;
}

GlyphNode* addRule(Wnd* window, WndTextState& t)
{
    GlyphNode* node = putCustom(window, t, 0.0f, wndDrawRuleNode, 0);
    if (node != nullptr) {
        node->height = 1.0f;
        // Centres the one pixel high rule in the gap below the line. With a scaled glyph height of
        // 24 and a line spacing of 8 it lies at 27.5 to 28.5 below the pen, around the middle at
        // 28.
        node->y = t.penY + t.glyphHeight * t.scale + t.lineSpacing * 0.5f - 0.5f;
    }
    return node;
}

// Rules have no flag of their own; their draw function identifies them.
bool isRule(const GlyphNode* node) { return (node->flags & kWndGlyphCustom) && node->customDraw == wndDrawRuleNode; }

// ---- command arguments ---------------------------------------------------------------

struct Argument {
    float value = 0.0f;
    bool keep = false;   // '@' in place of the number
    bool scaled = false; // '@' followed by a number (FontScale)
};

const char* readNumber(const char* p, Argument& out)
{
    if (*p == '@') {
        // A lone '@' means "keep the present value". With a number after it, as in '@1.5', the
        // number is read and scaled is set instead.
        ++p;
        out.keep = true;
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+'))
            return p;
        out.keep = false;
        out.scaled = true;
    }
    double sign = 1.0;
    if (*p == '-' || *p == '+') {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    // Digits are gathered by hand, so no digits at all give 0 and reading stops at the first other
    // character. "-2.5" becomes sign -1, then 2, then 2 + 5 * 0.1.
    double value = 0.0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.') {
        ++p;
        double place = 0.1;
        while (*p >= '0' && *p <= '9') {
            value += (*p - '0') * place;
            place *= 0.1;
            ++p;
        }
    }
    // The limits fit a 32-bit integer, so the number can later be converted to one without
    // overflow.
    out.value = static_cast<float>(std::clamp(sign * value, -1.0e9, 1.0e9));
    return p;
}

const char* endOfText(const char* p) { return p + std::strlen(p); }

// Reads "[a,b,...]" right after a command's name into count arguments.
// Returns where the text goes on and whether the argument was complete: a
// command without '[' goes on right after its name; one whose ',' or ']' is
// missing runs to the end of the text.
bool readArguments(const char*& text, int count, Argument* args)
{
    const char* p = text;
    if (*p != '[')
        return false;
    ++p;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Anything between a number and the next comma is skipped: "[1x,2]" still reads 1 and
            // 2.
            const char* comma = std::strchr(p, ',');
            if (comma == nullptr) {
                text = endOfText(p);
                return false;
            }
            p = comma + 1;
        }
        p = readNumber(p, args[i]);
    }
    const char* close = std::strchr(p, ']');
    if (close == nullptr) {
        text = endOfText(p);
        return false;
    }
    // text is moved only on the way out, so a command without '[' leaves it right after the name.
    text = close + 1;
    return true;
}

std::int32_t toInt(float v) { return wndTruncPixels(v); }

// ---- commands ------------------------------------------------------------------------

const char* cmdNewLine(const char* text, Wnd*, WndTextState* t)
{
    newLine(*t);
    return text;
}

const char* cmdColorDirect(const char* text, Wnd*, WndTextState* t)
{
    Argument args[3];
    // Arguments that are missing or cut short leave the state unchanged; the other commands with
    // arguments do the same, apart from Num.
    if (!readArguments(text, 3, args))
        return text;
    float current[4];
    wndUnpackColor(t->faceColor, current);
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // '@' keeps a channel of the present face colour. The result is used for both face and edge,
    // with alpha 1.
    for (int i = 0; i < 3; ++i)
        rgba[i] = args[i].keep ? current[i] : std::clamp(args[i].value, 0.0f, 1.0f);
    pushColors(*t);
    t->faceColor = t->secondColor = wndPackColor(rgba);
    return text;
}

const char* cmdColorBack(const char* text, Wnd*, WndTextState* t)
{
    // Restores the most recently saved pair of colours; without one the command is ignored.
    if (t->colorDepth > 0) {
        --t->colorDepth;
        t->faceColor = t->savedFace[t->colorDepth];
        t->secondColor = t->savedSecond[t->colorDepth];
    }
    return text;
}

const char* cmdColor(const char* text, Wnd*, WndTextState* t)
{
    Argument arg;
    if (!readArguments(text, 1, &arg) || arg.keep)
        return text;
    std::int32_t index = toInt(arg.value);
    // Tested before pushColors, so a bad index does not use up one of the four places.
    if (index < 0 || index >= kWndFontPaletteSize)
        return text;
    pushColors(*t);
    setPaletteColors(*t, index);
    return text;
}

const char* cmdPos(const char* text, Wnd*, WndTextState* t)
{
    Argument args[2];
    if (!readArguments(text, 2, args))
        return text;
    // Moves the line start as well, so following lines begin at the same x. '@' leaves that axis
    // alone.
    if (!args[0].keep)
        t->lineStartX = t->penX = args[0].value;
    if (!args[1].keep)
        t->lineStartY = t->penY = args[1].value;
    return text;
}

const char* cmdMove(const char* text, Wnd*, WndTextState* t)
{
    Argument args[2];
    if (!readArguments(text, 2, args))
        return text;
    if (!args[0].keep) {
        // Relative to the pen, and later lines start from the moved position.
        t->penX += args[0].value;
        t->lineStartX = t->penX;
    }
    if (!args[1].keep) {
        t->penY += args[1].value;
        t->lineStartY = t->penY;
    }
    return text;
}

const char* cmdSize(const char* text, Wnd*, WndTextState* t)
{
    Argument args[2];
    if (!readArguments(text, 2, args))
        return text;
    const FontSlot* font = wndTextFont(*t);
    // Here '@' stands for the font's own cell size, not for the size in use.
    t->glyphWidth = args[0].keep ? static_cast<float>(fontGetCellWidth(font)) : args[0].value;
    t->glyphHeight = args[1].keep ? static_cast<float>(fontGetCellHeight(font)) : args[1].value;
    return text;
}

const char* cmdScale(const char* text, Wnd*, WndTextState* t)
{
    Argument arg;
    if (!readArguments(text, 1, &arg) || arg.keep)
        return text;
    // At scale 1.5, "[@2]" multiplies to 3, while "[2]" sets 2.
    t->scale = arg.scaled ? t->scale * arg.value : arg.value;
    return text;
}

const char* cmdFade(const char* text, Wnd*, WndTextState* t)
{
    Argument arg;
    if (readArguments(text, 1, &arg) && !arg.keep)
        t->fadeSpeed = arg.value;
    return text;
}

const char* cmdFontType(const char* text, Wnd*, WndTextState* t)
{
    Argument arg;
    if (!readArguments(text, 1, &arg) || arg.keep)
        return text;
    std::int32_t slot = toInt(arg.value);
    // A slot without a font file is ignored and the present font stays. The glyph size is not
    // adapted to the new font.
    if (slot >= 0 && slot < kFontSlotCount && wndWork()->fonts[slot].file != nullptr)
        t->fontSlot = slot;
    return text;
}

const char* cmdLetterSpeed(const char* text, Wnd*, WndTextState* t)
{
    Argument arg;
    // Clamped to the range of the 16-bit field, so a negative speed becomes 0.
    if (readArguments(text, 1, &arg) && !arg.keep)
        t->letterSpeed = static_cast<std::uint16_t>(std::clamp(toInt(arg.value), 0, 0xFFFF));
    return text;
}

// One handler body serves all six on and off commands. It reads no argument, so a '[' after such a
// command is drawn as text.
template <std::uint32_t Flag, bool On>
const char* cmdFlag(const char* text, Wnd*, WndTextState* t)
{
    t->textFlags = On ? t->textFlags | Flag : t->textFlags & ~Flag;
    return text;
}

const char* cmdRule(const char* text, Wnd* window, WndTextState* t)
{
    addRule(window, *t);
    return text;
}

const char* cmdIcon(const char* text, Wnd* window, WndTextState* t)
{
    Argument arg;
    if (!readArguments(text, 1, &arg) || arg.keep)
        return text;
    std::int32_t id = toInt(arg.value);
    // Icon 0 cannot be reached from markup, although wndSkinSetIcon accepts it.
    if (id < 1 || id >= kWndIconCount)
        return text;
    const WndIcon* icon = wndFindIcon(id);
    // An icon without a texture gets width 0: its node is made but takes no space in the line.
    float width = icon != nullptr && icon->texture != nullptr ? icon->width : 0.0f;
    putCustom(window, *t, width, wndDrawIconNode, id);
    return text;
}

const char* cmdNum(const char* text, Wnd* window, WndTextState* t)
{
    // Without '[' the number is 0; an argument that is cut or '@' draws nothing.
    bool bracket = *text == '[';
    Argument arg;
    bool complete = readArguments(text, 1, &arg);
    if (bracket && (!complete || arg.keep))
        return text;
    std::int64_t n = complete ? static_cast<std::int64_t>(arg.value) : 0;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    std::uint32_t flags = t->textFlags;
    float penX = t->penX, penY = t->penY;
    // Kerning off gives each digit the same width, so numbers line up whatever their digits are.
    t->textFlags &= ~kWndTextKerning;
    // Digits are set from the last to the first, ending at the pen. With 123, a glyph width of 20,
    // scale 1 and the pen at 200, '3' goes to 190, '2' to 180 and '1' to 170.
    for (int i = static_cast<int>(std::strlen(digits)) - 1; i >= 0; --i) {
        t->penX -= t->glyphWidth * 0.5f * t->scale;
        makeCharacterNode(window, *t, &digits[i], 1);
    }
    t->textFlags = flags;
    // The pen returns to where it was, so following text starts right after the number's last
    // digit.
    t->penX = penX;
    t->penY = penY;
    return text;
}

const char* cmdSpace(const char* text, Wnd* window, WndTextState* t)
{
    Argument arg;
    if (!readArguments(text, 1, &arg) || arg.keep)
        return text;
    // More spaces than the glyph pool holds would add nothing but time.
    std::int32_t count = std::clamp(toInt(arg.value), 0, kWndGlyphPoolSize);
    // Goes through putCharacter, so these spaces wrap, delay and space out like typed ones.
    for (std::int32_t i = 0; i < count; ++i)
        putCharacter(window, *t, " ", 1);
    return text;
}

// Order matters, because findCommand takes the first name that is a prefix of the text. FontColorD
// and FontColorB stand before FontColor, which would otherwise match them and leave the last
// letter behind. The number must equal the length of the name.
const TextCommand kCommands[] = {
    {"n", 1, cmdNewLine},
    {"FontColorD", 10, cmdColorDirect},
    {"FontColorB", 10, cmdColorBack},
    {"FontColor", 9, cmdColor},
    {"FontPos", 7, cmdPos},
    {"FontMove", 8, cmdMove},
    {"FontSize", 8, cmdSize},
    {"FontScale", 9, cmdScale},
    {"FontFade", 8, cmdFade},
    {"FontType", 8, cmdFontType},
    {"LetterSpeed", 11, cmdLetterSpeed},
    {"KerningOn", 9, cmdFlag<kWndTextKerning, true>},
    {"KerningOff", 10, cmdFlag<kWndTextKerning, false>},
    {"ShadowOn", 8, cmdFlag<kWndTextShadow, true>},
    {"ShadowOff", 9, cmdFlag<kWndTextShadow, false>},
    {"EdgingOn", 8, cmdFlag<kWndTextEdging, true>},
    {"EdgingOff", 9, cmdFlag<kWndTextEdging, false>},
    {"-", 1, cmdRule},
    {"Icon", 4, cmdIcon},
    {"Num", 3, cmdNum},
    {"FC", 2, cmdColor},
    {"Space", 5, cmdSpace},
};

const TextCommand* findCommand(const char* text)
{
    for (const TextCommand& command : wndWork()->commands) {
        // The first null name ends the table; wndRegisterTextCommands clears the unused places for
        // this.
        if (command.name == nullptr)
            break;
        if (std::strncmp(text, command.name, command.length) == 0)
            return &command;
    }
    return nullptr;
}

// ---- parse ---------------------------------------------------------------------------

void parse(Wnd* window, const char* text)
{
    WndTextState& t = window->text;
    t.lineFlags &= ~kLineStart;
    // A list starts with the flag set, since composeList writes its own "#-" for each row and
    // parse should not add another.
    if (window->style & kWndStyleList)
        t.lineFlags |= kLineHasRule;
    else
        t.lineFlags &= ~kLineHasRule;
    const char* p = text;
    while (*p != '\0') {
        char c = *p;
        if (c == ' ') {
            // A space is placed like any character but neither ends the line start nor brings in a
            // rule, so a line of spaces stays without one.
            putCharacter(window, t, p, 1);
            ++p;
        } else if (c == '\n') {
            newLine(t);
            ++p;
        } else if (c == '\t') {
            ++p;
        } else if (c == '#') {
            // Commands are tried before '##'. The handler gets the text right after the name and
            // returns where parsing goes on.
            if (const TextCommand* command = findCommand(p + 1)) {
                p = command->handler(p + 1 + command->length, window, &t);
            } else if (p[1] == '#') {
                // '##' draws a single '#'.
                putCharacter(window, t, p, 1);
                p += 2;
            } else {
                // Only the '#' of an unknown command is dropped; what follows is read as ordinary
                // text.
                ++p;
            }
        } else {
            int length = characterLength(p);
            putCharacter(window, t, p, length);
            t.lineFlags &= ~kLineStart;
            // The rule is added after the first visible character has been placed, when a possible
            // wrap has already settled the line's height.
            if ((t.lineFlags & kLineHasRule) == 0) {
                if (window->style & kWndStyleRuled)
                    addRule(window, t);
                t.lineFlags |= kLineHasRule;
            }
            p += length;
        }
    }
}

// ---- compose ---------------------------------------------------------------------------

WndItem* wndTextExtraItem(Wnd* window, std::int32_t n)
{
    // Extra items count from 1, behind the main item; a number past the end gives null.
    WndItem* item = window->mainItem.next;
    for (std::int32_t i = 1; item != nullptr && i < n; ++i)
        item = item->next;
    return n >= 1 ? item : nullptr;
}

void composed(Wnd* window, Composer& composer, const WndListRow& row)
{
    WndSystemWork* work = wndWork();
    // The row is stored before the message goes out, so the window's procedure can read which row
    // the text belongs to.
    work->compose.row = row;
    wndSend(window, kWndMsgComposed, 0, reinterpret_cast<std::intptr_t>(composer.text()));
    // The procedure may write into the buffer directly, so the Composer's length has to be read
    // again.
    composer.resync();
}

void composePlain(Wnd* window)
{
    Composer composer(wndWork(), window);
    std::int32_t previousColor = 0;
    bool first = true;
    for (WndItem* item = &window->mainItem; item != nullptr; item = item->next) {
        composer.appendf("#FontPos[%d,%d]", toInt(item->x), toInt(item->y));
        // The colour command is written only for the first item and when the colour differs from
        // the item before.
        if (first || item->colorIndex != previousColor)
            composer.appendf("#FontColor[%d]", item->colorIndex);
        first = false;
        previousColor = item->colorIndex;
        composer.append(item->text);
    }
    composed(window, composer, WndListRow{});
    resetState(window, 0.0f, 0.0f);
    // The positions and colours written above take effect only here, as the markup is run.
    parse(window, composer.text());
}

void composePaged(Wnd* window)
{
    Composer composer(wndWork(), window);
    // Pages count from 1. A page beyond the last shows the last, and page 0 is treated as 1.
    std::int32_t page = std::min(window->page, window->pageCount);
    if (window->page == 0)
        page = 1;
    WndItem* item = wndTextExtraItem(window, page);
    // With no such item the text starts empty, but the procedure still gets its message and can
    // fill it.
    if (item != nullptr)
        composer.append(item->text);
    WndListRow row{};
    row.item = item;
    composed(window, composer, row);
    resetState(window, window->mainItem.x, window->mainItem.y);
    parse(window, composer.text());
}

void appendRowNumber(Wnd* window, Composer& composer, std::int32_t number)
{
    // The number is padded on the left to this width: 7 at width 3 becomes two spaces and "7:".
    std::int32_t width = std::clamp(window->list.numberWidth, 1, 4);
    // Kerning is off while the number is drawn so that digits and padding have equal widths. The
    // colour is put back at the end, and kerning is turned on again only if it was on.
    composer.appendf("#KerningOff#FontColor[%d]%*d:#FontColorB", window->mainItem.colorIndex, width, number);
    if (window->text.textFlags & kWndTextKerning)
        composer.append("#KerningOn");
}

void composeList(Wnd* window)
{
    WndTextState& t = window->text;
    WndListState& list = window->list;
    // List text has no letter delay; all rows appear together.
    t.letterSpeed = 0;
    Composer composer(wndWork(), window);
    const WndItem& main = window->mainItem;
    bool fixed = (window->style & kWndStyleFixedRows) != 0;
    // At least 1, because the row height is used as a divisor below.
    std::int32_t rh = std::max(list.rowHeight, 1);
    std::int32_t visible = list.visibleRows;
    float firstY = main.y;
    // topRow counts from 0, row numbers from 1.
    std::int32_t firstRow = list.topRow + 1;
    std::int32_t rows = visible;
    if (window->style & kWndStyleSmoothScroll) {
        // m is how far the smooth position lies past the top row. With rows 30 high, topRow 4 and
        // a position of 135, m is 15: the rows start 15 higher and one more is needed to fill the
        // bottom.
        float m = list.smoothPosition - static_cast<float>(rh) * static_cast<float>(list.topRow);
        std::int32_t remainder = toInt(m) % rh;
        if (m < 0.0f) {
            // While the position is still short of the top row the remainder is negative. At
            // position 105 it is -15, so the first row starts 30 - 15 = 15 above main.y, and two
            // extra rows cover both ends.
            firstY = main.y - static_cast<float>(rh) - static_cast<float>(remainder);
            rows = visible + 2;
        } else {
            firstY = main.y - static_cast<float>(remainder);
            rows = visible + 1;
        }
        firstRow = toInt(list.smoothPosition / static_cast<float>(rh)) + 1;
    }
    // Half the line spacing goes above the text, so it sits in the middle of its row.
    float y0 = firstY + t.lineSpacing * 0.5f;

    // An empty list shows the main item as its single row, and the procedure is told row number 0.
    if (list.rowCount <= 0) {
        composer.appendf("#FontPos[%d,%d]", toInt(main.x), toInt(y0));
        if (window->style & kWndStyleNumbered)
            appendRowNumber(window, composer, 1);
        composer.appendf("#FontColor[%d]", main.colorIndex);
        if (window->style & kWndStyleRuled)
            composer.append("#-");
        if (!fixed)
            composer.append(main.text);
        composed(window, composer, WndListRow{main.x, y0, 0, 0, &window->mainItem});
    } else {
        for (std::int32_t i = 0; i < rows; ++i) {
            std::int32_t r = firstRow + i;
            float y = y0 + static_cast<float>(rh) * static_cast<float>(i);
            // Rows outside the list are skipped, but i still counts, so the others keep their
            // heights. This happens at both ends during smooth scrolling.
            if (r < 1 || r > list.rowCount)
                continue;
            // Fixed rows have no items. Apart from a number and a rule they show what the
            // procedure adds when it gets the composed message.
            WndItem* item = fixed ? nullptr : wndTextExtraItem(window, r);
            if (!fixed && item == nullptr)
                continue;
            composer.appendf("#FontPos[%d,%d]", toInt(main.x), toInt(y));
            if (window->style & kWndStyleNumbered)
                appendRowNumber(window, composer, r);
            composer.appendf("#FontColor[%d]", fixed ? main.colorIndex : item->colorIndex);
            if (window->style & kWndStyleRuled)
                composer.append("#-");
            if (item != nullptr)
                composer.append(item->text);
            // One message per row, with its position, its number from 1 and its place in the view
            // from 0: row 6 with topRow 4 is place 1.
            composed(window, composer, WndListRow{main.x, y, r, r - list.topRow - 1, item});
        }
    }
    resetState(window, 0.0f, 0.0f);
    parse(window, composer.text());
}

} // namespace

// ---- shared helpers --------------------------------------------------------------------

std::uint32_t wndPackColor(const float* rgba)
{
    std::uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        // Clamped first so that a channel cannot spill into its neighbour, then cut: 0.5 becomes
        // 127. Red is the lowest byte, so opaque red packs to 0xFF0000FF.
        float channel = std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f;
        packed |= static_cast<std::uint32_t>(channel) << (8 * i);
    }
    return packed;
}

void wndUnpackColor(std::uint32_t packed, float* rgba)
{
    // Needs the started system, as the table is filled in wndInit.
    const float* table = wndWork()->byteToFloat;
    for (int i = 0; i < 4; ++i)
        rgba[i] = table[(packed >> (8 * i)) & 0xFF];
}

FontSlot* wndTextFont(const WndTextState& state)
{
    // Clamping means the result is never null, even with a bad slot number; the slot may still
    // hold no font file.
    return &wndWork()->fonts[std::clamp(state.fontSlot, 0, kFontSlotCount - 1)];
}

// The scale applies to the glyph height but not to the spacing: 24 at scale 1.5 with a spacing of
// 8 gives 44.
float wndLineHeight(const WndTextState& state) { return state.glyphHeight * state.scale + state.lineSpacing; }

GlyphNode* wndTakeGlyph()
{
    WndSystemWork* work = wndWork();
    GlyphNode* node = work->freeGlyphs;
    if (node == nullptr)
        return nullptr;
    work->freeGlyphs = node->next;
    --work->freeGlyphCount;
    // Only the links are cleared. The other fields still hold the node's former use, so the
    // functions that take a node overwrite it whole.
    node->next = node->previous = nullptr;
    return node;
}

void wndReturnGlyphs(Wnd* window)
{
    WndSystemWork* work = wndWork();
    WndTextState& t = window->text;
    if (t.glyphHead != nullptr) {
        std::int32_t count = 0;
        // The walk only counts; the whole list is then hooked onto the free list in one step
        // through its tail.
        for (GlyphNode* node = t.glyphHead; node != nullptr; node = node->next)
            ++count;
        t.glyphTail->next = work->freeGlyphs;
        work->freeGlyphs = t.glyphHead;
        work->freeGlyphCount += count;
    }
    // Without this the window would still point at free nodes. It also makes a second call do
    // nothing.
    t.glyphHead = t.glyphTail = nullptr;
}

void wndRegisterTextCommands(WndSystemWork* work)
{
    // Reminds whoever adds a command to check the room in work->commands, which the copy below
    // relies on.
    static_assert(sizeof kCommands / sizeof kCommands[0] == 22);
    // The cleared places after the last command give findCommand its end mark.
    std::memset(work->commands, 0, sizeof work->commands);
    std::copy(std::begin(kCommands), std::end(kCommands), work->commands);
}

void wndGlyphPoolStats(std::int32_t* free, std::int32_t* used, std::int32_t* total)
{
    // Before the start the whole pool counts as free.
    std::int32_t available = wndWork() ? wndWork()->freeGlyphCount : kWndGlyphPoolSize;
    if (free)
        *free = available;
    if (used)
        *used = kWndGlyphPoolSize - available;
    if (total)
        *total = kWndGlyphPoolSize;
}

// ---- rebuild, size and line layout -------------------------------------------------------

void wndRebuildText(Wnd* window)
{
    WndListState& list = window->list;
    if ((window->style & kWndStyleList) && (window->style & kWndStyleSmoothScroll)) {
        float target = static_cast<float>(list.rowHeight) * static_cast<float>(list.topRow);
        // Moves a quarter of the remaining distance per call at step 1: towards 120 from 0 it goes
        // to 30, then 52.5.
        list.smoothPosition += (target - list.smoothPosition) * 0.25f * wndWork()->step;
        // Row positions depend on the moving offset, so a smoothly scrolling list is composed anew
        // on every call.
        window->runtime |= kWndContentDirty;
    }
    if ((window->runtime & kWndContentDirty) == 0)
        return;
    // Sent before composing, so changes the procedure makes to the items are part of this text.
    wndSend(window, kWndMsgRebuild);
    // Paged is tested first and wins when a window has both styles.
    if (window->style & kWndStylePaged)
        composePaged(window);
    else if (window->style & kWndStyleList)
        composeList(window);
    else
        composePlain(window);
    window->runtime |= kWndLayoutDirty;
}

void wndAutoSize(Wnd* window)
{
    WndTextState& t = window->text;
    WndFrameRecord& frame = window->frame;
    const float* m = wndKindMargins(frame.frameKind);
    if (window->style & kWndStyleAutoWidth) {
        float w = m[0] + m[2] + t.extentX + 2.0f;
        // Room for the scroll marks is added only when a list has more rows than it shows.
        bool listMarks = (window->style & (kWndStyleList | kWndStyleScrollMarks)) ==
                             (kWndStyleList | kWndStyleScrollMarks) &&
                         window->list.visibleRows < window->list.rowCount;
        // A paged window needs the room only with a fixed height, since an automatic height leaves
        // nothing to scroll.
        bool pagedMarks = (window->style & kWndStylePaged) && (window->style & kWndStyleScrollMarks) &&
                          (window->style & kWndStyleAutoHeight) == 0 && t.scrollLimit < 0.0f;
        if (listMarks || pagedMarks)
            w += wndGetKindScrollWidth(frame.frameKind);
        if (window->style & kWndStyleCentreX)
            frame.x += (frame.w - w) / 2;
        frame.w = w;
    }
    // Lists are left out; their height does not follow the text.
    if ((window->style & kWndStyleAutoHeight) && (window->style & kWndStyleList) == 0) {
        float h = m[1] + m[3] + t.extentY + 2.0f;
        if (window->style & kWndStyleCentreY)
            frame.y += (frame.h - h) / 2;
        frame.h = h;
        // The height now covers the whole text, so there is nothing left to scroll.
        t.scrollLimit = 0.0f;
    }
}

void wndLayoutLines(Wnd* window)
{
    // composeList has already given each row its position.
    if (window->style & kWndStyleList)
        return;
    WndTextState& t = window->text;
    // The content width may have changed since parse, so wrapping is done again from the node list
    // without composing the text anew.
    if (window->style & kWndStyleWrap) {
        t.lineFlags = 0;
        t.line = 0;
        t.scrollLimit = 0.0f;
        t.lineStartX = t.lineStartY = t.penX = t.penY = 0.0f;
        t.contentWidth = wndGetContentWidth(window);
        t.contentHeight = wndGetContentHeight(window);
        // Old rules belong to line breaks that may move, so they are taken out first and made
        // again below. The next node is fetched beforehand because removeNode changes the link.
        for (GlyphNode* node = t.glyphHead; node != nullptr;) {
            GlyphNode* next = node->next;
            if (isRule(node))
                removeNode(t, node);
            node = next;
        }
        bool any = false;
        for (GlyphNode* node = t.glyphHead; node != nullptr; node = node->next) {
            any = true;
            while (static_cast<std::int32_t>(t.line) < node->line)
                newLine(t);
            if (t.penX + node->advance >= t.contentWidth) {
                // A wrapped piece is a line of its own on screen and needs its own rule.
                t.lineFlags &= ~kLineHasRule;
                wrapLine(t);
            }
            if ((window->style & kWndStyleRuled) && (t.lineFlags & kLineHasRule) == 0) {
                if (GlyphNode* rule = addRule(window, t)) {
                    // Keep the rule before the node being placed.
                    unlinkNode(t, rule);
                    // addRule puts the rule at the tail, where this loop would reach it later and
                    // place it like a letter; in front of the current node it has already been
                    // passed.
                    insertNodeBefore(t, rule, node);
                }
                t.lineFlags |= kLineHasRule;
            }
            node->x = t.penX;
            node->y = t.penY;
            t.penX += t.letterSpacing + node->advance;
        }
        if (any)
            t.scrollLimit -= wndLineHeight(t);
        // The scroll limit may have changed with the new breaks, so the view is brought back
        // between it and 0.
        t.viewOffset = std::clamp(t.viewOffset, t.scrollLimit, 0.0f);
        return;
    }
    if ((window->style & kWndStyleCentreLines) == 0)
        return;
    // The width of now: an automatic width was only just set from the text.
    t.contentWidth = wndGetContentWidth(window);
    // Text that scrolls leaves room for the scroll marks, so it is centred in what remains.
    float scrollBar = t.scrollLimit < 0.0f ? wndGetKindScrollWidth(window->frame.frameKind) : 0.0f;
    for (GlyphNode* first = t.glyphHead; first != nullptr;) {
        float width = 0.0f;
        GlyphNode* end = first;
        // Nodes of one line lie next to each other in the list, so a change of line number ends
        // the group.
        for (; end != nullptr && end->line == first->line; end = end->next)
            width += end->advance;
        float x = (t.contentWidth - width - scrollBar) * 0.5f;
        for (GlyphNode* node = first; node != end; node = node->next) {
            node->x = x;
            x += node->advance;
        }
        first = end;
    }
}

// ---- items and text setters --------------------------------------------------------------

void wndSetText(Wnd* window, const char* text)
{
    // Only the pointer is kept, so the text must stay alive and in place for as long as the window
    // may compose from it.
    window->mainItem.text = text;
    window->runtime |= kWndContentDirty | kWndLayoutDirty;
    window->text.tickerOffset = 0.0f;
    window->text.tickerWait = kTickerWait;
}

void wndSetTextEx(Wnd* window, const char* text, float x, float y, std::int32_t value)
{
    // Keeps the pointer like wndSetText, but does not restart the ticker.
    window->mainItem.text = text;
    window->mainItem.x = x;
    window->mainItem.y = y;
    window->mainItem.value = value;
    window->runtime |= kWndContentDirty | kWndLayoutDirty;
}

void wndSetTextPos(Wnd* window, float x, float y)
{
    window->mainItem.x = x;
    window->mainItem.y = y;
    window->runtime |= kWndContentDirty;
}

void wndSetTextColor(Wnd* window, std::int32_t colorIndex)
{
    // Stored as given; resetState clamps it to the palette for the starting colour.
    window->mainItem.colorIndex = colorIndex;
    window->runtime |= kWndContentDirty;
}

void wndSetLetterSpeed(Wnd* window, std::int32_t frames)
{
    window->text.letterSpeed = static_cast<std::uint16_t>(std::clamp(frames, 0, 0xFFFF));
    window->runtime |= kWndContentDirty;
}

namespace {
std::int32_t installedSlotOr0(std::int32_t slot)
{
    WndSystemWork* work = wndWork();
    // Falls back to slot 0 without checking whether that slot holds a font.
    if (slot < 0 || slot >= kFontSlotCount || work->fonts[slot].file == nullptr)
        return 0;
    return slot;
}
} // namespace

void wndSetFont(Wnd* window, std::int32_t slot, float w, float h)
{
    WndTextState& t = window->text;
    t.fontSlot = installedSlotOr0(slot);
    const FontSlot* font = wndTextFont(t);
    // Only when both are 0 is the font's own cell size used; a single 0 is taken literally.
    if (w == 0.0f && h == 0.0f) {
        w = static_cast<float>(fontGetCellWidth(font));
        h = static_cast<float>(fontGetCellHeight(font));
    }
    t.glyphWidth = w;
    t.glyphHeight = h;
}

void wndSetFontHeight(Wnd* window, std::int32_t slot, float h)
{
    WndTextState& t = window->text;
    t.fontSlot = installedSlotOr0(slot);
    const FontSlot* font = wndTextFont(t);
    float cellWidth = static_cast<float>(fontGetCellWidth(font));
    float cellHeight = static_cast<float>(fontGetCellHeight(font));
    if (h == 0.0f) {
        t.glyphWidth = cellWidth;
        t.glyphHeight = cellHeight;
    } else {
        // Keeps the cell's proportions: a height of 48 with a cell of 24 x 32 gives a width of 36.
        // Without a cell height the glyph is made square.
        t.glyphWidth = cellHeight > 0.0f ? h / cellHeight * cellWidth : h;
        t.glyphHeight = h;
    }
}

void wndSetSpacing(Wnd* window, float letter, float line)
{
    if (window == nullptr)
        return;
    window->text.letterSpacing = letter;
    window->text.lineSpacing = line;
}

static void setTextFlag(Wnd* window, std::uint32_t flag, bool on)
{
    // No dirty bit is set, so nodes that exist keep their copy of the flags until the text is next
    // rebuilt.
    window->text.textFlags = on ? window->text.textFlags | flag : window->text.textFlags & ~flag;
}

void wndSetShadow(Wnd* window, bool on) { setTextFlag(window, kWndTextShadow, on); }
void wndSetEdging(Wnd* window, bool on) { setTextFlag(window, kWndTextEdging, on); }
void wndSetClip(Wnd* window, bool on) { setTextFlag(window, kWndTextClip, on); }
void wndKerningOn(Wnd* window) { setTextFlag(window, kWndTextKerning, true); }
void wndKerningOff(Wnd* window) { setTextFlag(window, kWndTextKerning, false); }

// Overwrites the links too, so the item must not be in a window's list at this time.
WndItem* wndItemInit(WndItem* item, float x, float y, const char* text, std::int32_t colorIndex, std::int32_t value)
{
    *item = WndItem{x, y, colorIndex, 1.0f, value, text, nullptr, nullptr};
    return item;
}

bool wndAddItem(Wnd* window, WndItem* item)
{
    // A set previous link means the item is in a list already. The main item has no previous link,
    // so it needs its own test.
    if (item == nullptr || item->previous != nullptr || item == &window->mainItem)
        return false;
    // The procedure can refuse the item by returning non-zero; the list is untouched at that
    // point.
    if (window->proc != nullptr && window->proc(window, kWndMsgAddItem, 0, reinterpret_cast<std::intptr_t>(item)) != 0)
        return false;
    WndItem* last = &window->mainItem;
    // Adding at the end makes an item's number, and so its row or page, follow the order of the
    // calls.
    while (last->next != nullptr)
        last = last->next;
    last->next = item;
    item->previous = last;
    item->next = nullptr;
    // A changed list also takes back an earlier decision.
    window->runtime = (window->runtime | kWndContentDirty | kWndLayoutDirty) & ~kWndDecided;
    return true;
}

bool wndAddTextItem(Wnd* window, WndItem* item, float x, float y, const char* text, std::int16_t colorIndex,
                    std::int32_t value)
{
    // This resets the item before wndAddItem can look at its links, so pass only an item that is
    // in no list.
    wndItemInit(item, x, y, text, colorIndex, value);
    return wndAddItem(window, item);
}

// Knows nothing of the window and sets no dirty bit; wndRemoveItems does that for its own calls.
void wndItemUnlink(WndItem* item)
{
    if (item == nullptr)
        return;
    if (item->previous)
        item->previous->next = item->next;
    if (item->next)
        item->next->previous = item->previous;
    item->previous = item->next = nullptr;
}

void wndRemoveItems(Wnd* window)
{
    while (WndItem* item = window->mainItem.next) {
        // Unlinked before the message goes out, so the list no longer refers to the item when the
        // procedure hears of it. The loop then starts again from the list's new first item.
        wndItemUnlink(item);
        wndSend(window, kWndMsgRemoveItem, 0, reinterpret_cast<std::intptr_t>(item));
    }
    window->runtime |= kWndContentDirty | kWndLayoutDirty;
}

WndItem* wndGetItem(Wnd* window, std::int32_t n)
{
    if (n < 0)
        return nullptr;
    // Number 0 is the main item, 1 and up the extra ones.
    return n == 0 ? &window->mainItem : wndTextExtraItem(window, n);
}

std::int32_t wndGetItemValue(Wnd* window, std::int32_t n)
{
    const WndItem* item = wndGetItem(window, n);
    return item ? item->value : 0;
}

std::int32_t wndItemGetValue(const WndItem* item) { return item ? item->value : 0; }
float wndItemGetX(const WndItem* item) { return item ? item->x : 0.0f; }
float wndItemGetY(const WndItem* item) { return item ? item->y : 0.0f; }

std::int32_t wndForEachItem(Wnd* window, std::int32_t (*fn)(WndItem* item, std::int32_t n))
{
    std::int32_t visited = 0;
    for (WndItem* item = window->mainItem.next; item != nullptr;) {
        // Read before the call, so the function may unlink the item it is given.
        WndItem* next = item->next;
        ++visited;
        // Returning 0 stops the walk, and that item is counted too: stopping at the third gives 3.
        // With a null function the items are simply counted.
        if (fn != nullptr && fn(item, visited) == 0)
            break;
        item = next;
    }
    return visited;
}

// Adds up advances by the same rules as the parser but without the scale. Markup and line breaks
// are measured as ordinary characters, so pass plain text of one line.
float wndMeasureText(Wnd* window, const char* text)
{
    if (text == nullptr)
        return 0.0f;
    const WndTextState& t = window->text;
    float width = 0.0f;
    for (const char* p = text; *p != '\0';) {
        int length = characterLength(p);
        float advance;
        if (t.textFlags & kWndTextKerning) {
            char bytes[5] = {};
            std::memcpy(bytes, p, static_cast<std::size_t>(length));
            advance = kernedAdvance(t, lookUp(t, bytes).width, length == 1);
        } else {
            advance = length == 1 ? t.glyphWidth * 0.5f : t.glyphWidth;
        }
        width += t.letterSpacing + advance;
        p += length;
    }
    return width;
}
