// The window skin sheet "OnMemory/CommonLayout1.tid": the frames of every
// window of both games, drawn as simple panels of our own colours on one
// 2048 x 2048 sheet, each piece at the texels its drawer takes it from:
// - the skinned windows (question boxes, the save list, the event scene's
//   choices and notes): a night-blue panel with a gold line and rounded
//   corners, cut in nine cells at four times the texels the frame kinds name
//   (8, 964)-(404, 1360); their list's selection bar, a pale blue bar at
//   (100, 67)-(123, 93);
// - the card layer's panels (message and select boxes, the duel's windows)
//   in four colours from (5, 245), its focus frames in four colours from
//   (0, 480), its plate at (0, 576), its scroll gauge at (2, 167) with its fill
//   at (26, 167), the preset buttons' faces with their words, the deck in
//   use's mark, the range diagram's pieces and the count's multiplication mark;
// - the save mark: a gold disc and the word "Saving" of the sample font, at
//   (832, 944)-(1024, 1024) for the card layer's first notice and, twice the
//   size, at the same share of the sheet (1664, 1888)-(2048, 2048) where the
//   screen transition's save indicator takes it.
// The sheet is twice the 1024 texels the card layer's pieces lie in, because
// the skinned windows' cells reach down to 1360. The ring stones of the
// network duels' result (0, 960)-(384, 1024) lie under the skinned windows'
// top cells; the sample has no network duel.
#include "SampleContent.h"

#include <cstdint>
#include <string>
#include <vector>

#include "support/PixelCanvas.h"
#include "support/TextureText.h"

namespace sampledata {

namespace {

constexpr int kSide = 2048;

// Colours, 0xAABBGGRR.
constexpr std::uint32_t kClear = 0x00000000u;
constexpr std::uint32_t kShade = 0xFF1C100Cu;     // the dark outer edge of every panel
constexpr std::uint32_t kGold = 0xFF70C8E8u;
constexpr std::uint32_t kCream = 0xFFD8F0F8u;
constexpr std::uint32_t kNight = 0xE844261Cu;     // the skinned windows' body, a little see-through
constexpr std::uint32_t kBarFill = 0xA0D09060u;   // the selection bar
constexpr std::uint32_t kBarEdge = 0xFFFFE0A8u;
constexpr std::uint32_t kSlate = 0xFF48342Au;      // plates and buttons
constexpr std::uint32_t kGroove = 0xFF2A1C14u;     // the gauge's track
constexpr std::uint32_t kFill = 0xFFF0D890u;       // the gauge's fill

struct Style {
    std::uint32_t body, line;
};
// The card layer's panel styles 0 to 3: night blue, forest, plum and sea,
// each with a light line of its own.
constexpr Style kPanelStyles[4] = {
    {0xF044261Cu, kGold}, {0xF0283A1Cu, 0xFFA0E0A0u}, {0xF0301C3Au, 0xFFC8A0F0u}, {0xF03C3416u, 0xFFF0E090u}};
// The focus frames' colours, styles 0 to 3: gold, silver, red and cyan.
constexpr std::uint32_t kFrameStyles[4] = {kGold, 0xFFE0E0E0u, 0xFF5050F0u, 0xFFF0E070u};

using testsupport::Canvas;

// A rounded panel with the shade edge.
void panel(Canvas& c, int left, int top, int right, int bottom, int radius, int edge, int line,
           std::uint32_t lineColour, std::uint32_t body)
{
    c.roundedPanel(left, top, right, bottom, radius, edge, line, kShade, lineColour, body);
}

// The skinned windows: one panel of 396 x 396 texels that the frame kinds cut
// in nine cells of 132 (drawn 33 units wide: a quarter of their texels).
void skinnedWindow(Canvas& sheet)
{
    panel(sheet, 8, 964, 404, 1360, 48, 4, 10, kGold, kNight);
    // The list selection bar: a nine-slice of 7 x 5 corners over 23 x 26.
    sheet.rect(98, 65, 126, 96, kBarFill);
    sheet.frame(100, 67, 123, 93, 1, kBarEdge);
}

// The card layer's pieces.
void cardLayerPieces(Canvas& sheet, const testsupport::FfuFont& face)
{
    // Panels: 94 x 93 nine-slices with 22-texel corners drawn outside the
    // panel's rectangle, at (5, 245), (104, 257), (209, 258) and (321, 257).
    const int panelAt[4][2] = {{5, 245}, {104, 257}, {209, 258}, {321, 257}};
    for (int s = 0; s < 4; ++s)
        panel(sheet, panelAt[s][0], panelAt[s][1], panelAt[s][0] + 94, panelAt[s][1] + 93, 16, 3, 4,
              kPanelStyles[s].line, kPanelStyles[s].body);
    // Focus frames: 72 x 72 rings whose middle lies 16 texels in (the frame's
    // rectangle), style s at (72 s, 480).
    for (int s = 0; s < 4; ++s)
        panel(sheet, 72 * s + 6, 486, 72 * s + 66, 546, 14, 2, 6, kFrameStyles[s], kClear);
    // The plate: 160 x 64, its ends 20 wide and its middle cut from 64 to 128.
    panel(sheet, 0, 576, 160, 640, 18, 2, 3, kGold, kSlate);
    // The scroll gauge: a rounded groove (caps at 167 and 215, track at 196)
    // and its fill in the strip 26-30.
    panel(sheet, 2, 167, 18, 239, 8, 1, 2, kGold, kGroove);
    sheet.rect(26, 167, 30, 239, kFill);
    // The preset buttons' faces, 160 x 64 each, with their words: kinds 1
    // (accept) and 3 at the right, 2 (refuse) and 4 to 6.
    struct Button {
        int u, v;
        const char* words;
    };
    for (const Button& b : {Button{856, 8, "OK"}, Button{856, 80, "Cancel"}, Button{856, 152, "OK"},
                            Button{856, 224, "Back"}, Button{501, 51, "Yes"}, Button{0, 101, "No"}}) {
        panel(sheet, b.u, b.v, b.u + 160, b.v + 64, 18, 2, 3, kGold, kSlate);
        sheet.words(face, b.words, b.u, b.v, b.u + 160, b.v + 64, kCream);
    }
    // The deck in use's mark: a gold disc with a light middle.
    sheet.disc(470, 224, 14, kGold);
    sheet.disc(470, 224, 6, kCream);
    // The range diagram: its four cell kinds (red, gold, green, blue
    // squares), the unit's mark, the row and column lines and the two extra
    // marks; the count's multiplication mark.
    const std::uint32_t cells[4] = {0xFF4040D0u, kGold, 0xFF60B050u, 0xFFD08040u};
    const int cellAt[4] = {454, 489, 707, 672};
    for (int k = 0; k < 4; ++k)
        panel(sheet, cellAt[k], 168, cellAt[k] + 32, 200, 4, 2, 0, kShade, cells[k]);
    sheet.disc(539, 184, 14, kCream);
    sheet.rect(560, 181, 670, 187, kCream);
    sheet.rect(621, 210, 627, 320, kCream);
    panel(sheet, 492, 212, 536, 240, 6, 2, 2, kGold, kSlate);
    panel(sheet, 544, 211, 611, 240, 6, 2, 2, kGold, kSlate);
    for (int d = 0; d < 20; ++d) {
        sheet.rect(547 + d, 440 + d, 551 + d, 441 + d, kCream);
        sheet.rect(563 - d, 440 + d, 567 - d, 441 + d, kCream);
    }
}

// The save mark, 192 x 80: a plate with a gold disc and the word.
std::vector<std::uint32_t> saveMark(const testsupport::FfuFont& face)
{
    Canvas mark(192, 80, kClear);
    panel(mark, 0, 0, 192, 80, 18, 2, 3, kGold, kSlate);
    mark.disc(40, 40, 22, kGold);
    mark.disc(40, 40, 14, kShade);
    mark.disc(40, 40, 7, kCream);
    mark.words(face, "Saving", 68, 0, 180, 80, kCream);
    return mark.pixels;
}

void placeSaveMark(Canvas& sheet, const std::vector<std::uint32_t>& mark, int left, int top, int scale)
{
    for (int y = 0; y < 80 * scale; ++y)
        for (int x = 0; x < 192 * scale; ++x)
            sheet.pixels[static_cast<std::size_t>(top + y) * sheet.width + left + x] =
                mark[static_cast<std::size_t>(y / scale) * 192 + x / scale];
}

} // namespace

void addWindowSkin(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    Canvas sheet(kSide, kSide, kClear);
    skinnedWindow(sheet);
    cardLayerPieces(sheet, face);
    const std::vector<std::uint32_t> mark = saveMark(face);
    placeSaveMark(sheet, mark, 832, 944, 1);
    placeSaveMark(sheet, mark, 1664, 1888, 2);
    game["OnMemory/CommonLayout1.tid"] = sheet.tid("CommonLayOut1", true); // linear: the skinned windows' cells are drawn at a quarter
}

} // namespace sampledata
