/*
 * Connects the window system to the game's pad, sounds, font colours and skin.
 * gameWindowHooksSetup installs the input and sound callbacks and loads the palette; gameSkinSetup
 * describes the skin kinds and icon cells and registers skinFrameDraw as their bar function. After
 * that the work happens in the callbacks, which translate pad state into window input bits, sound
 * kinds into sound calls, and a rectangle into textured strips. The tables are constant and the
 * code keeps no state of its own.
 */
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"

#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/SystemSound.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Pad buttons.
constexpr std::uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kStart = 0x10;
constexpr std::uint32_t kLeftShoulder = 0x100, kRightShoulder = 0x200;
constexpr std::uint32_t kDecide = 0x1000, kCancel = 0x2000;

// Colour components run from 0 to 1. Entry 29 appears twice in the table with the same white, so
// setting it again changes nothing.
struct PaletteEntry {
    int entry;
    float face[3];
    float edge[3];
};
constexpr float c(int v) { return static_cast<float>(v) / 255.0f; }
// A macro because an array member cannot be initialised from a function's return value; c(186)
// gives about 0.729.
#define RGB255(r, g, b) {c(r), c(g), c(b)}
// In the order they are set: 18 to 22, 29, 23 to 28, then 29 to 44.
constexpr PaletteEntry kPalette[] = {
    {18, RGB255(186, 172, 197), RGB255(186, 172, 197)}, {19, RGB255(255, 230, 203), RGB255(221, 155, 255)},
    {20, RGB255(229, 166, 255), RGB255(229, 166, 255)}, {21, RGB255(0, 210, 255), RGB255(0, 210, 255)},
    {22, RGB255(193, 155, 255), RGB255(193, 155, 255)}, {29, RGB255(255, 255, 255), RGB255(255, 255, 255)},
    {23, RGB255(255, 255, 255), {0.8f, 0.8f, 0.8f}},     {24, RGB255(255, 255, 255), {0.8f, 0.8f, 0.8f}},
    {25, RGB255(255, 255, 255), {0.8f, 0.8f, 0.8f}},     {26, RGB255(255, 255, 255), {0.8f, 0.8f, 0.8f}},
    {27, {0.75f, 1.0f, 1.0f}, {0.6f, 0.8f, 0.8f}},       {28, {1.0f, 0.5f, 0.0f}, {0.8f, 0.4f, 0.0f}},
    {29, RGB255(255, 255, 255), RGB255(255, 255, 255)}, {30, RGB255(62, 40, 34), RGB255(62, 40, 34)},
    {31, RGB255(255, 49, 239), RGB255(255, 49, 239)},   {32, RGB255(255, 149, 24), RGB255(255, 149, 24)},
    {33, RGB255(125, 255, 62), RGB255(125, 255, 62)},   {34, RGB255(255, 246, 0), RGB255(255, 246, 0)},
    {35, RGB255(255, 29, 29), RGB255(255, 29, 29)},     {36, RGB255(130, 127, 147), RGB255(130, 127, 147)},
    {37, RGB255(255, 230, 203), RGB255(221, 155, 255)}, {38, RGB255(229, 166, 255), RGB255(229, 166, 255)},
    {39, RGB255(0, 210, 255), RGB255(0, 210, 255)},     {40, RGB255(193, 155, 255), RGB255(193, 155, 255)},
    {41, RGB255(76, 76, 255), RGB255(76, 76, 255)},     {42, RGB255(0, 0, 0), RGB255(0, 0, 0)},
    {43, RGB255(45, 26, 10), RGB255(45, 26, 10)},       {44, RGB255(255, 255, 255), RGB255(255, 255, 255)},
};
#undef RGB255

// Icon cells of skin texture 1: a run of ids whose cells step u by 32 (or by
// -32 for a descending run), all w x h.
struct IconRun {
    // Both ends are included. The run 209 to 213 starts at u 480 with a step of -32, so icon 213
    // lies at 480 - 4 * 32 = 352.
    int firstId;
    int lastId;
    int u;
    int v;
    int w = 32;
    int h = 32;
    int step = 32;
};
// Ids may share a cell: 2 and 3 both lie at (0, 0). Ids in no run, 20 to 43 and 184 to 185, are
// not set by gameSkinSetup.
constexpr IconRun kIcons[] = {
    {1, 1, 32, 0},       {2, 2, 0, 0},        {3, 10, 0, 0},       {11, 18, 0, 32},    {19, 19, 0, 64},
    {44, 46, 64, 64},    {47, 49, 288, 64},   {50, 58, 0, 64},     {59, 60, 448, 64},  {61, 76, 0, 96},
    {77, 92, 0, 160},    {93, 108, 0, 192},   {109, 124, 0, 224},  {125, 125, 0, 256}, {126, 130, 0, 288},
    {131, 144, 0, 320},  {145, 158, 0, 352},  {159, 162, 0, 384},  {163, 163, 128, 384, 64, 32},
    {164, 166, 192, 384}, {167, 167, 416, 384}, {168, 168, 288, 384, 64, 32}, {169, 169, 352, 384, 64, 32},
    {170, 170, 192, 480, 128, 32}, {171, 171, 448, 384, 64, 32}, {172, 174, 288, 128}, {175, 183, 0, 128},
    {186, 195, 0, 416},  {196, 196, 384, 416}, {197, 197, 320, 416}, {198, 199, 0, 448}, {200, 200, 96, 448},
    {201, 201, 64, 448}, {202, 202, 128, 448}, {203, 208, 0, 480}, {209, 213, 480, 288, 32, 32, -32},
    {214, 223, 160, 448},
};

void setUpSkinKind(std::int32_t kind)
{
    wndSkinSetKindMargins(kind, 10, 10, 10, 10);
    wndSkinSetKindColor(kind, 1.0f, 1.0f, 1.0f, 0.4f);
    wndSkinSetKindPattern(kind, 0, 0);
    wndSkinSetKindTint(kind, 0);
    wndSkinSetKindTexture(kind, 0, "CommonLayOut1");
    wndSkinSetKindCellSizes(kind, 33, 33, 33, 33);
    // Clockwise from the top left, in texels. The left cells end at 2 + 33 = 35 and the right ones
    // start at 68, which leaves a gap of 33, the size of one more cell.
    const float corners[4][2] = {{2, 241}, {68, 241}, {68, 307}, {2, 307}};
    for (int corner = 0; corner < 4; ++corner)
        wndSkinSetKindCorner(kind, corner, corners[corner][0], corners[corner][1], 33, 33);
    wndSkinDeriveEdges(kind);
    wndSkinDeriveBody(kind);
    wndSkinSetKindBorderOrder(kind, 0);
    wndSkinSetScrollTexture(kind, -1, 0);
    wndSkinSetScrollUpCell(kind, 0, 1, 193, 15, 11);
    wndSkinSetScrollUpCell(kind, 1, 18, 193, 15, 11);
    wndSkinSetScrollDownCell(kind, 0, 1, 236, 15, 11);
    wndSkinSetScrollDownCell(kind, 1, 18, 236, 15, 11);
    wndSkinSetScrollBarCell(kind, 0, 1, 204, 15, 32);
    wndSkinSetScrollBarCell(kind, 1, 34, 193, 15, 34);
    wndSkinSetScrollUpSize(kind, 15, 11);
    wndSkinSetScrollDownSize(kind, 15, 11);
    wndSkinSetScrollBarSize(kind, 25, 0);
    wndSkinSetScrollWidth(kind, 0);
    wndSkinSetBarFunc(kind, skinFrameDraw);
}

} // namespace

// Mixes three views of the pad: held for state, triggered for single presses and repeat for cursor
// steps. Up held on a frame that is both its press and a repeat gives 0x8 + 0x100 + 0x4000 =
// 0x4108; a later repeat frame gives 0x108. A null pad reads as no input.
std::uint32_t gameWindowInputBits(const VxPadState* pad)
{
    if (pad == nullptr)
        return 0;
    std::uint32_t held = VxPad_IsHeld(pad, 0xFFFFFFFFu);
    std::uint32_t pressed = VxPad_IsTriggered(pad, 0xFFFFFFFFu);
    std::uint32_t repeat = VxPad_IsRepeat(pad, 0xFFFFFFFFu);
    std::uint32_t bits = 0;
    if ((held & kStart) != 0)
        bits |= 0x2;
    // Taken from the press, not from held, so keeping the button down does not decide again in the
    // next window. It sets three bits at once: 0x1, 0x4 and 0x10000.
    if ((pressed & kDecide) != 0)
        bits |= 0x10005;
    if ((held & kUp) != 0)
        bits |= 0x8;
    if ((held & kDown) != 0)
        bits |= 0x10;
    if ((pressed & kCancel) != 0)
        bits |= 0x20000;
    if ((repeat & kUp) != 0)
        bits |= 0x100;
    // Needs press and repeat on the same frame, which separates the first step from the later
    // automatic ones.
    if ((pressed & repeat & kUp) != 0)
        bits |= 0x4000;
    if ((repeat & kLeftShoulder) != 0)
        bits |= 0x1000;
    if ((repeat & kDown) != 0)
        bits |= 0x200;
    if ((pressed & repeat & kDown) != 0)
        bits |= 0x8000;
    if ((repeat & kRightShoulder) != 0)
        bits |= 0x2000;
    if ((repeat & kLeft) != 0)
        bits |= 0x400;
    if ((repeat & kRight) != 0)
        bits |= 0x800;
    return bits;
}

// The window argument is ignored: whichever window asks, the answer comes from pad 0.
std::uint32_t wndInput(Wnd*) { return gameWindowInputBits(VxPad_Get(0)); }

// Maps a window sound kind to a sound number. Kinds 3 to 5 go through mmPlaySE and take the
// current effect volume at each call; the other known kinds use the system sound call. Unknown
// kinds are silent.
void gameUiSoundFunc(std::int32_t kind, std::int32_t)
{
    switch (kind) {
    case 0:
    case 1: mmPlaySystemSE(1, 1); break;
    case 2: mmPlaySystemSE(1, 3); break;
    case 3: mmPlaySE(1, 2, sndGetSeVolume()); break;
    case 4: mmPlaySE(1, 138, sndGetSeVolume()); break;
    case 5: mmPlaySE(1, 5, sndGetSeVolume()); break;
    case 6: mmPlaySystemSE(1, 6); break;
    case 7: mmPlaySystemSE(1, 211); break;
    default: break;
    }
}

// Unlike gameUiSoundFunc, this takes a sound number and passes it on unchanged.
void gamePlaySystemSound(std::int32_t sound) { mmPlaySystemSE(1, sound); }

void gameSetupFontPalette()
{
    for (const PaletteEntry& p : kPalette) {
        wndSetFontColor(p.entry, p.face[0], p.face[1], p.face[2]);
        wndSetFontEdgeColor(p.entry, p.edge[0], p.edge[1], p.edge[2]);
    }
}

void gameWindowHooksSetup()
{
    wndSetInputFunc(wndInput);
    wndSetSoundFunc(gameUiSoundFunc);
    // Two separate hooks take the same function; leaving one out would leave its callers without
    // this sound path.
    systemSoundSetFunc(gamePlaySystemSound);
    uiSetSystemSoundFunc(gamePlaySystemSound); // menu cursors and pointer lists
    gameSetupFontPalette();
}

void gameSkinSetup()
{
    setUpSkinKind(0);
    setUpSkinKind(1);
    // Icons are cut from skin texture 1, while the frame in skinFrameDraw uses texture 0.
    for (const IconRun& run : kIcons)
        for (int id = run.firstId; id <= run.lastId; ++id)
            wndSkinSetIcon(id, 1, static_cast<float>(run.u + (id - run.firstId) * run.step), static_cast<float>(run.v),
                           static_cast<float>(run.w), static_cast<float>(run.h));
}

bool skinFrameDraw(Wnd* window, float x, float y, float z, float width, float height, float alpha)
{
    GptTexture* texture = wndGetSkinTexture(0);
    // Besides a missing texture this rejects a zero size, because the coordinates below divide by
    // width and height.
    if (texture == nullptr || texture->low.width == 0 || texture->low.height == 0)
        return false;
    gptSetPrimShader(0);
    auto tw = static_cast<float>(texture->low.width);
    auto th = static_cast<float>(texture->low.height);
    // The outer columns are 7 texels wide and the outer rows 5 high, and they are drawn at that
    // size; only the middle stretches. With x 100 and width 200 the columns lie at 100, 107, 293
    // and 300. They keep their order from a width of 14 and a height of 10.
    const float us[4] = {100 / tw, 107 / tw, 116 / tw, 123 / tw};
    const float vs[4] = {67 / th, 72 / th, 88 / th, 93 / th};
    const float xs[4] = {x, x + 7, x + width - 7, x + width};
    const float ys[4] = {y, y + 5, y + height - 5, y + height};
    // A window for which wndInputDone answers false gets its frame at half strength: alpha 0.8
    // becomes 0.4.
    float a = wndInputDone(window) ? alpha : alpha * 0.5f;
    // Three strips of the nine-slice: top, middle and bottom rows.
    for (int row = 0; row < 3; ++row) {
        // Top and bottom vertices alternate across four columns, so the 8 vertices form 6
        // triangles, the count given to gptDrawPrim.
        GptVertex strip[8];
        for (int column = 0; column < 4; ++column) {
            strip[column * 2] = {xs[column], ys[row], z, 1.0f, 1.0f, 1.0f, 1.0f, a, us[column], vs[row]};
            strip[column * 2 + 1] = {xs[column], ys[row + 1], z, 1.0f, 1.0f, 1.0f, 1.0f, a, us[column], vs[row + 1]};
        }
        gptDrawPrim(1, strip, 6, texture);
    }
    return true;
}
