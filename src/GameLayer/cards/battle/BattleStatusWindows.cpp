/*
 * Opens, draws and closes the battle screen's 2D furniture: status numbers, side panels, icons,
 * timer, buttons, ability names and name plates. Window pointers and button records live in the
 * shared screen data, and a null window there means closed, which is what most openers test before
 * creating. Procedures and animations get what they need from the value and work pointer attached
 * to their window, and read counts and times anew at each drawing, so the numbers follow the
 * battle without being pushed. batReleaseStatusWindows closes the whole set.
 */
#include "GameLayer/cards/battle/BattleStatusWindows.h"

#include <algorithm>
#include <cstdio>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// The mana numbers' layout x of both players; the effect takes layout
// coordinates about the screen's centre.
constexpr float kManaNumberX[2] = {88.0f, 874.0f};
constexpr float kManaNumberY = 18.0f;
constexpr float kLayoutCentreX = 480.0f;
constexpr float kManaEffectY = -241.0f;
constexpr float kLifeX[2] = {30.0f, 930.0f};
constexpr float kLifeY = 14.0f;
constexpr std::uint32_t kStyleTopmost = 0x400000;
constexpr std::uint32_t kStyleCentreLines = 0x800000;
constexpr std::int32_t kTextColour = 22;
// Indexed by the place given to batMoveTimeWindow; entry 0 is also the height at which the window
// opens.
constexpr float kTimeWindowY[3] = {352.0f, 468.0f, 32.0f};
constexpr std::uint32_t kSystemFlagDetailToggle = 212;

// ---- animations -----------------------------------------------------------------------------------

// In from its side over frames 9-16 (nothing before), out over 8.
template <int Side>
bool lateSideSlide(Wnd* window, std::int32_t phase)
{
    // Side is -1 for a window at the left edge and 1 for one at the right, which gives the shift
    // its direction.
    const float t = static_cast<float>(wndGetAnimTime(window));
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    // Phases 0 and 1 answer whether the way in and the way out are over; phases 2 and 3 draw them.
    // Phase 2 returns true even in the early frames that draw nothing.
    switch (phase) {
    case 0: return t >= 16.0f;
    case 1: return t >= 8.0f;
    case 2:
        // At frame 12 half the way is left, so a window 106 wide on the right is drawn 53 to the
        // right of its place, and one on the left 53 to the left.
        if (t > 8.0f)
            vxDrawWindowShifted(window, Side * (1.0f - (t - 8.0f) / 8.0f) * w, 0.0f, 1.0f);
        return true;
    case 3: vxDrawWindowShifted(window, Side * std::min(t / 8.0f, 1.0f) * w, 0.0f, 1.0f); return true;
    default: return false;
    }
}

// In from its side over 8 frames, out after standing 8.
template <int Side>
bool earlySideSlide(Wnd* window, std::int32_t phase)
{
    // The timing mirrors lateSideSlide. Opened together, these windows arrive in the first 8
    // frames and the late ones in the next 8; closed together, the late ones leave first and these
    // follow.
    const float t = static_cast<float>(wndGetAnimTime(window));
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    switch (phase) {
    case 0: return t >= 8.0f;
    case 1: return t >= 16.0f;
    case 2: vxDrawWindowShifted(window, Side * std::max(1.0f - t / 8.0f, 0.0f) * w, 0.0f, 1.0f); return true;
    case 3:
        // The clamp holds the window in its place for the first 8 frames; at frame 12 it is half
        // its width out.
        vxDrawWindowShifted(window, Side * std::clamp((t - 8.0f) / 8.0f, 0.0f, 1.0f) * w, 0.0f, 1.0f);
        return true;
    default: return false;
    }
}

// In and out over 8 frames each, eased, fading.
template <int Side>
bool easedPanelSlide(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    switch (phase) {
    case 0:
    case 1: return t >= 8.0f;
    case 2:
    case 3: {
        // g is the part of the way still out, and squaring it eases the motion. At frame 4 of
        // either direction g is 0.5, so the window is a quarter of its width out at half strength.
        const float g = std::clamp(phase == 2 ? 1.0f - t / 8.0f : t / 8.0f, 0.0f, 1.0f);
        vxDrawWindowShifted(window, Side * g * g * w, 0.0f, 1.0f - g);
        return true;
    }
    default: return false;
    }
}

} // namespace

// Creates a window in layout coordinates with the battle's common text settings. Value and work
// are free for the caller: the window's procedure and animation read them back with wndGetValue
// and wndGetWork. Returns null when creation fails, which callers must expect.
Wnd* batOpenWindow(const char* name, std::uint32_t style, float x, float y, float w, float h, WndProc proc,
                   WndAnimFunc anim, std::int32_t value, void* work)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = 0;
    desc.x = x;
    desc.y = y;
    desc.w = w;
    desc.h = h;
    desc.proc = proc;
    desc.anim = anim;
    desc.layoutSpace = kWndSpaceLayout;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    // These need the finished window, so a procedure must not count on its value or work while
    // wndCreate is still running.
    wndSetValue(window, value);
    wndSetWork(window, work);
    wndSetTextColor(window, kTextColour);
    wndSetLetterSpeed(window, 0);
    wndSetShadow(window, true);
    wndSetClip(window, true);
    return window;
}

namespace {

Wnd* openWindow(const char* name, std::uint32_t style, float x, float y, float w, float h, WndProc proc,
                WndAnimFunc anim, std::int32_t value, void* work)
{
    return batOpenWindow(name, style, x, y, w, h, proc, anim, value, work);
}

// Takes the pointer by reference so that the owner's slot receives wndClose's result; the openers'
// null tests depend on that. An empty slot is left alone.
void battleStatusWindowsCloseWindow(Wnd*& window)
{
    if (window != nullptr)
        window = wndClose(window);
}

// Null means there is no screen data, while a slot that is found may itself hold null, so users
// have to test both levels. The index is not checked and must be one of the kBatWnd numbers.
Wnd** slot(int i)
{
    BattleScreenData* screen = batGetScreenData();
    return screen != nullptr ? &screen->windows[i] : nullptr;
}

void sheetNumber(std::int32_t n, float x, float y, float scale, float grey, float alpha, std::uint32_t align)
{
    batDrawSheetNumber(n, x, y, 0.0f, scale, grey, grey, grey, alpha, align);
}

// ---- window procedures -----------------------------------------------------------------------------

void drawPlayerInfo(int p, float alpha)
{
    // Used for both players by the one info window; p indexes the two-entry position tables, so it
    // must be 0 or 1.
    BattleStatus* status = batGetStatusOf(p);
    GptTexture* sheet = batGetBattleSheet();
    if (status == nullptr)
        return;
    if (sheet != nullptr) {
        if (p == 0)
            sysDrawTexels(sheet, 0, 0, 206, 58, 258, 6, 464, 64, 0.0f, 1, 1, 1, alpha);
        else
            sysDrawTexels(sheet, 753, 0, 960, 58, 256, 70, 463, 128, 0.0f, 1, 1, 1, alpha);
    }
    batDrawSmallNumber(status->mana, kManaNumberX[p], kManaNumberY, 0.0f, 0.75f, 1, 1, 1, alpha, kSysNumTextCentre);
    if ((status->manaShowFlag & 0x1) != 0 && status->manaShowHold == 0) {
        // Counted down by drawing, one step for each drawn frame while no hold is set, so the
        // display lasts 16 draws.
        --status->manaShowFrames;
        // After the first countdown 15 frames remain and e is 1/64; at the last, 0 remain and e is
        // 0.25. The number thus grows from about 0.77 to full scale and drifts 2.5 to the left.
        const float e = (16.0f - static_cast<float>(status->manaShowFrames)) / 64.0f;
        batDrawSheetNumber(status->manaShowAmount, kManaNumberX[p] - 10.0f * e, kManaNumberY, 0.0f, 0.75f + e, 0.5f,
                           1.0f, 0.5f, alpha, kSysNumTextCentre);
        // Cleared after the drawing, so the frame that reaches 0 is still shown.
        if (status->manaShowFrames <= 0)
            status->manaShowFlag &= ~0x1;
    }
    sheetNumber(status->life, kLifeX[p], kLifeY, 1.0f, 1.0f, alpha, kSysNumTextCentre);
    // Both start at 1 for a real chain; 0 or less in either means there is no aura picture to
    // draw.
    const int aura = status->lastAura, chain = status->auraChain;
    if (sheet == nullptr || aura <= 0 || chain <= 0)
        return;
    // Each aura has its own row of 48 texels, counted from 1: aura 3 starts at row 96.
    const float v = 48.0f * static_cast<float>(aura - 1);
    // A chain of exactly 1 uses the 48 wide picture, a longer one the 80 wide picture from the
    // next column.
    if (chain == 1) {
        const float x = p == 0 ? 128.0f : 789.0f;
        sysDrawTexels(sheet, x, 4, x + 48.0f, 52, 624, v, 672, v + 48.0f, 0.0f, 1, 1, 1, alpha);
    } else {
        const float x = p == 0 ? 112.0f : 773.0f;
        sysDrawTexels(sheet, x, 4, x + 80.0f, 52, 672, v, 752, v + 48.0f, 0.0f, 1, 1, 1, alpha);
    }
}

// One window spanning the layout serves both players, and its alpha fades their numbers together.
std::int32_t battleStatusWindowsInfoProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        for (int p = 0; p < 2; ++p)
            drawPlayerInfo(p, wndGetAlpha(window));
    return 0;
}

std::int32_t infobaseProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    GptTexture* sheet = batGetBattleSheet();
    if (message != kWndMsgFrameDrawn || sheet == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    const bool left = wndGetValue(window) == 0;
    // The value picks the art: 0 for the left panel, otherwise the right.
    const float u0 = left ? 738.0f : 737.0f, u1 = u0 + 126.0f;
    const float v[4] = {left ? 448.0f : 384.0f, left ? 470.0f : 406.0f, left ? 489.0f : 425.0f, left ? 512.0f : 448.0f};
    const float a = wndGetAlpha(window);
    const float mid = left ? 490.0f : 426.0f; // the bottom cap's first row
    // Drawn as three strips: both caps keep their height of 22 and the middle one stretches. In a
    // content area 286 high the middle covers 242.
    sysDrawTexels(sheet, r.left, r.top, r.right, r.top + 22.0f, u0, v[0], u1, v[1], 0.0f, 1, 1, 1, a);
    sysDrawTexels(sheet, r.left, r.top + 22.0f, r.right, r.bottom - 22.0f, u0, v[1], u1, v[2], 0.0f, 1, 1, 1, a);
    sysDrawTexels(sheet, r.left, r.bottom - 22.0f, r.right, r.bottom, u0, mid, u1, v[3], 0.0f, 1, 1, 1, a);
    return 0;
}

std::int32_t deckIconProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    GptTexture* sheet = batGetBattleSheet();
    if (message != kWndMsgFrameDrawn || sheet == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    const float v = wndGetValue(window) == 0 ? 432.0f : 352.0f;
    const float a = wndGetAlpha(window);
    sysDrawTexels(sheet, r.left, r.top, r.right, r.bottom, 627, v, 734, v + 80.0f, 0.0f, 1, 1, 1, a);
    // The list was attached by batOpenDeckIconWindows. Its cards are counted at each drawing, so a
    // draw from the deck shows without reopening the window.
    const auto* deck = static_cast<const BattleCardList*>(wndGetWork(window));
    sheetNumber(batGetCardCount(deck), r.left + 53.0f, r.top + 40.0f, 1.0f, 1.0f, a, kSysNumTextCentre);
    return 0;
}

std::int32_t handIconProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    GptTexture* sheet = batGetBattleSheet();
    if (message != kWndMsgFrameDrawn || sheet == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    const float a = wndGetAlpha(window);
    sysDrawTexels(sheet, r.left, r.top, r.right, r.bottom, 627, 288, 734, 352, 0.0f, 1, 1, 1, a);
    // The hand is fetched here, so this window needs no work pointer.
    sheetNumber(batGetCardCount(batGetHand1()), r.left + 53.0f, r.top + 32.0f, 1.0f, 1.0f, a, kSysNumTextCentre);
    return 0;
}

std::int32_t timeProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    GptTexture* sheet = batGetBattleSheet();
    if (message != kWndMsgFrameDrawn || sheet == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    const float a = wndGetAlpha(window);
    sysDrawTexels(sheet, r.left, r.top, r.right, r.bottom, 470, 0, 624, 72, 0.0f, 1, 1, 1, a);
    // The number is tinted by what it counts: red is full for the turn's time and halved for a
    // choice's time.
    batDrawSheetNumber(batTimeWindowSeconds(window), r.right - 32.0f, r.top + 32.0f, 0.0f, 1.0f,
                       wndGetValue(window) == 0 ? 1.0f : 0.5f, 1.0f, 0.5f, a,
                       kSysNumTextRight);
    return 0;
}

// Draws the frame on kWndMsgFrame, where the picture windows use kWndMsgFrameDrawn. The window's
// value is handed to sysDrawFrame to choose the frame.
std::int32_t nameProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrame)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    sysDrawFrame(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, wndGetAlpha(window), wndGetValue(window));
    return 0;
}

// ---- buttons ---------------------------------------------------------------------------------------

void discardCaption(float x, float y, float, float, float, float shade, void* user, GptTexture*)
{
    // The pointer carries the player number itself, not an address, and must not be dereferenced.
    const int p = static_cast<int>(reinterpret_cast<std::intptr_t>(user));
    sheetNumber(batGetCardCount(batGetDiscardOf(p)), x + 64.0f, y + 64.0f, 1.0f, shade, 1.0f, kSysNumTextCentre);
}

void itemCaption(float x, float y, float, float, float, float shade, void*, GptTexture*)
{
    // Counted again at each drawing, so the number follows the item set while the button stays
    // open.
    sheetNumber(batGetUsableItemCount(), x + 80.0f, y + 64.0f, 1.0f, shade, 1.0f, kSysNumTextCentre);
}

// A picture button of the battle sheet: place, faces, flag 0x20, the face animation.
void openPictureButton(SysBtnWin* button, int x, int y, int w, int h, int u, int v, int pu, int pv,
                       std::uint32_t style, SysBtnDrawFn caption, void* user, const char* text)
{
    BattlePictureCache* cache = batGetPictureCache();
    // A button that is already open is left as it is, so openers can be called repeatedly. The
    // picture cache must exist because the faces come from its sheet.
    if (button->window != nullptr || cache == nullptr)
        return;
    // Everything set on the button before this call is subject to the reset, so shading and toggle
    // state are applied by the callers afterwards.
    sysBtnWinReset(button);
    sysBtnWinSetPos(button, x, y);
    sysBtnWinSetSize(button, w, h);
    sysBtnWinSetImage(button, cache->battleSheet, u, v);
    sysBtnWinSetPressedImage(button, pu, pv);
    sysBtnWinSetNoFocusFrame(button, true);
    sysBtnWinSetFlag80(button, false);
    if (caption != nullptr)
        sysBtnWinSetDrawFn(button, caption, user);
    sysBtnWinCreate(button, 0, batButtonFaceDraw, style, text);
}

// The side windows: slot, name, place, procedure, animation and value.
struct SideWindow {
    int slot;
    const char* name;
    float x, y, w, h;
    WndProc proc;
    WndAnimFunc anim;
    // Chooses the left or right art in the infobase and deck procedures; handIconProc does not
    // read it.
    std::int32_t value;
};
// The openers pick entries by index: 0 and 1 are the infobases, 2 and 3 the decks, 4 the hand.
// Reordering the table means changing them too.
const SideWindow kSideWindows[5] = {
    {kBatWndInfobaseLeft, "bat_infobase_win", 0, 50, 126, 286, infobaseProc, earlySideSlide<-1>, 0},
    {kBatWndInfobaseRight, "bat_infobase_win", 834, 50, 126, 286, infobaseProc, earlySideSlide<1>, 1},
    {kBatWndDeckLeft, "bat_deck_icon_win", 0, 144, 106, 80, deckIconProc, lateSideSlide<-1>, 0},
    {kBatWndDeckRight, "bat_deck_icon_win", 854, 144, 106, 80, deckIconProc, lateSideSlide<1>, 1},
    {kBatWndHandIcon, "bat_hand_icon_win", 854, 72, 106, 64, handIconProc, lateSideSlide<1>, 0},
};

void openSlot(const SideWindow& side, void* work)
{
    Wnd** window = slot(side.slot);
    // An open window keeps the work pointer it was created with; to show another list it has to be
    // closed first.
    if (window != nullptr && *window == nullptr)
        *window = openWindow(side.name, 0, side.x, side.y, side.w, side.h, side.proc, side.anim, side.value, work);
}

void closeSlot(int i)
{
    if (Wnd** window = slot(i))
        battleStatusWindowsCloseWindow(*window);
}

} // namespace

// ---- shared ------------------------------------------------------------------------------------------

bool batEasedPanelSlideLeft(Wnd* window, std::int32_t phase) { return easedPanelSlide<-1>(window, phase); }

// Button animation that grows the face from its centre over frames 8 to 16 and shrinks it away
// over 8. It expects the window's work pointer to be the SysBtnWin whose face it draws.
bool batButtonFaceDraw(Wnd* window, std::int32_t phase)
{
    const float t = static_cast<float>(wndGetAnimTime(window));
    auto* button = static_cast<SysBtnWin*>(wndGetWork(window));
    float scale = 0.0f;
    switch (phase) {
    case 0: return t > 15.0f;
    case 1: return t >= 8.0f;
    case 2:
        if (t <= 8.0f)
            return true;
        scale = std::min((t - 8.0f) / 8.0f, 1.0f);
        break;
    case 3: scale = std::max(1.0f - t / 8.0f, 0.0f); break;
    default: return false;
    }
    // With no button or no size there is nothing to draw, but the phase still counts as handled.
    if (button == nullptr || scale <= 0.0f)
        return true;
    WndRect r;
    wndGetContentRect(window, &r);
    const float w = (r.right - r.left) * scale, h = (r.bottom - r.top) * scale;
    // Keeps the centre fixed: at scale 0.5 a face of 160 by 112 is drawn 80 by 56, starting 40 in
    // and 28 down.
    const float x = (r.left + r.right - w) * 0.5f, y = (r.top + r.bottom - h) * 0.5f;
    vxLayoutDrawBegin();
    sysBtnWinDrawFace(x, y, wndGetDrawZ(), w, h, wndGetAlpha(window), button, false, false);
    vxLayoutDrawEnd();
    return true;
}

std::int32_t batPanelWindowDraw(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrame)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    // The panel is 8 shorter than the content area at the top and at the bottom.
    sysDrawPanel(r.left, r.top + 8.0f, 0.0f, r.right - r.left, r.bottom - r.top - 16.0f, 1.0f, wndGetAlpha(window),
                 wndGetValue(window));
    return 0;
}

// Serves both uses of the time window. Value 0 shows the turn's remaining seconds; any other value
// counts a choice down from 10 using the attached AbilityWork.
std::int32_t batTimeWindowSeconds(const Wnd* window)
{
    if (window == nullptr)
        return 0;
    if (wndGetValue(window) == 0)
        return static_cast<std::int32_t>(batGetTurnSecondsLeft());
    const auto* work = static_cast<const AbilityWork*>(wndGetWork(window));
    const float frames = work != nullptr ? work->choiceTime : 0.0f;
    // choiceTime is taken as frames at 60 a second: 150 frames are 2 whole seconds and leave 8.
    // From 600 on the result stays 0, and without a work record it is 10.
    return std::max(10 - static_cast<std::int32_t>(frames / 60.0f), 0);
}

std::int32_t batGetUsableItemCount()
{
    const ItemSet* set = dbGetItemSet();
    if (set == nullptr)
        return 0;
    std::int32_t n = 0;
    // The set may allow more entries than the battle lists, so the smaller bound is used.
    const std::int32_t limit = std::min<std::int32_t>(static_cast<std::int32_t>(dbItemSetLimit(set)), kBattleItemRows);
    // Entries whose id has no item record are passed over, so gaps in the set do not count.
    for (std::int32_t i = 0; i < limit; ++i)
        if (dbGetItemRootById(dbItemSetGet(set, i)) != nullptr)
            ++n;
    return n;
}

// ---- mana, info, infobase, deck and hand icons ---------------------------------------------------------

void batShowManaChange(int p, int change)
{
    BattleStatus* status = batGetStatusOf(p);
    if (status == nullptr)
        return;
    // Starts the display that drawPlayerInfo counts down. A second change during a running display
    // replaces the amount and starts the 16 frames over.
    status->manaShowFlag |= 0x1;
    status->manaShowHold = 0;
    status->manaShowFrames = 16;
    // Stored in 8 bits, so the change should lie between -128 and 127.
    status->manaShowAmount = static_cast<std::int8_t>(change);
    // Turns the number's x into an offset from the centre: 88 becomes -392 for player 0, and 874
    // becomes 394 for player 1.
    batStartEffect(kEffectManaGain, kManaNumberX[p] - kLayoutCentreX, kManaEffectY, 0.0f);
}

void batOpenInfoWindow()
{
    Wnd** window = slot(kBatWndInfo);
    if (window == nullptr)
        return;
    // Unlike the other openers, this one replaces a window that is already open.
    battleStatusWindowsCloseWindow(*window);
    *window = openWindow("bat_info_win", kStyleTopmost, 0, 0, 960, 544, battleStatusWindowsInfoProc, sysWndAnimNone, 0, nullptr);
}

void batCloseInfoWindow()
{
    if (Wnd** window = slot(kBatWndInfo))
        battleStatusWindowsCloseWindow(*window);
}

void batOpenInfobaseWindows()
{
    openSlot(kSideWindows[0], nullptr);
    openSlot(kSideWindows[1], nullptr);
}

void batCloseInfobaseWindows()
{
    closeSlot(kBatWndInfobaseLeft);
    closeSlot(kBatWndInfobaseRight);
}

void batOpenDeckIconWindows()
{
    // The deck lists become the windows' work pointers and must stay valid for as long as the
    // windows are open.
    openSlot(kSideWindows[2], batGetDeck0());
    openSlot(kSideWindows[3], batGetDeck1());
}

void batCloseDeckIconWindows()
{
    closeSlot(kBatWndDeckLeft);
    closeSlot(kBatWndDeckRight);
}

void batOpenHandIconWindow() { openSlot(kSideWindows[4], nullptr); }
void batCloseHandIconWindow() { closeSlot(kBatWndHandIcon); }

// ---- time window ------------------------------------------------------------------------------------

void batOpenTimeWindow()
{
    Wnd** window = slot(kBatWndTime);
    const BattleRule* rule = batGetRule0();
    // The turn clock and the choice clock share one slot, so an open choice clock has to be closed
    // before this one can appear. Without a time limit in the rule no window opens.
    if (window == nullptr || *window != nullptr || rule == nullptr || (rule->flags & 0x1) == 0)
        return;
    *window = openWindow("bat_time_win", kStyleTopmost, 0, kTimeWindowY[0], 154, 72, timeProc, lateSideSlide<-1>, 0,
                         nullptr);
}

// Opens the shared time window with value 1, which makes batTimeWindowSeconds read the given work.
// The record is read at every drawing, so it must outlive the window; it is only read, the const
// being cast away just to fit the work pointer.
void batOpenChoiceTimeWindow(const AbilityWork* work)
{
    Wnd** window = slot(kBatWndTime);
    if (window == nullptr || *window != nullptr)
        return;
    *window = openWindow("bat_time_win", kStyleTopmost, 0, kTimeWindowY[0], 154, 72, timeProc, lateSideSlide<-1>, 1,
                         const_cast<AbilityWork*>(work));
}

void batCloseTimeWindow()
{
    if (Wnd** window = slot(kBatWndTime))
        battleStatusWindowsCloseWindow(*window);
}

void batMoveTimeWindow(int place)
{
    Wnd** window = slot(kBatWndTime);
    if (window == nullptr || *window == nullptr)
        return;
    // Any place other than 1 or 2 goes to the opening height: 1 gives 468, 2 gives 32, and 5 gives
    // 352.
    wndSetPos(*window, 0.0f, kTimeWindowY[place == 1 || place == 2 ? place : 0], false);
}

// ---- buttons -------------------------------------------------------------------------------------------

void batOpenDiscardButtons()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    // The player number is packed into the user pointer, which discardCaption unpacks again.
    openPictureButton(&screen->discardButtons[0], -8, 216, 128, 112, 0, 0, 128, 0, 0, discardCaption,
                      reinterpret_cast<void*>(std::intptr_t{0}), nullptr);
    openPictureButton(&screen->discardButtons[1], 840, 216, 128, 112, 0, 112, 128, 112, 0, discardCaption,
                      reinterpret_cast<void*>(std::intptr_t{1}), nullptr);
}

void batCloseDiscardButtons()
{
    if (BattleScreenData* screen = batGetScreenData())
        for (SysBtnWin& button : screen->discardButtons)
            sysBtnWinClose(&button);
}

void batOpenTurnEndButton()
{
    if (BattleScreenData* screen = batGetScreenData())
        openPictureButton(&screen->turnEndButton, 0, 54, 96, 96, 256, 128, 352, 128, 0, nullptr, nullptr, nullptr);
}

void batCloseTurnEndButton()
{
    if (BattleScreenData* screen = batGetScreenData())
        sysBtnWinClose(&screen->turnEndButton);
}

void batOpenItemButton()
{
    BattleScreenData* screen = batGetScreenData();
    // Flag 5 of player 0's rule keeps the item button off the screen.
    if (screen == nullptr || batRuleFlag5(0))
        return;
    SysBtnWin& button = screen->items.button;
    openPictureButton(&button, -8, 420, 160, 112, 0, 288, 160, 288, 0, itemCaption, nullptr, nullptr);
    // The lit state is held apart from the button, so a button closed and opened again comes back
    // shaded if it was lit.
    sysBtnWinSetShaded(&button, screen->items.lit != 0);
}

void batCloseItemButton()
{
    if (BattleScreenData* screen = batGetScreenData())
        sysBtnWinClose(&screen->items.button);
}

bool batIsItemButtonLit()
{
    const BattleScreenData* screen = batGetScreenData();
    return screen != nullptr && screen->items.lit != 0;
}

void batLightItemButton()
{
    if (BattleScreenData* screen = batGetScreenData()) {
        // Recorded as well as shown, so that it also holds for a button opened later.
        screen->items.lit = 1;
        sysBtnWinSetShaded(&screen->items.button, true);
    }
}

void batClearItemButtonUsed()
{
    if (BattleScreenData* screen = batGetScreenData()) {
        screen->items.lit = 0;
        sysBtnWinSetShaded(&screen->items.button, false);
    }
}

void batOpenSortButton()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->sortButton.window != nullptr)
        return;
    // Each real opening goes back to the saved order; when the button is already open the early
    // return keeps the current one.
    screen->handSortOrder = screen->handSortOrderSaved;
    SysBtnWin& button = screen->sortButton;
    sysBtnWinReset(&button);
    sysBtnWinSetTextStyle(&button, 0, 28, 0.0f, 67.2f);
    const char* caption = dbGetStrSystemFrom104(screen->handSortKey);
    openPictureButton(&button, 808, 420, 160, 112, 0, 400, 160, 400, kStyleCentreLines, nullptr, nullptr,
                      caption != nullptr ? caption : "");
    // Creation can fail or be skipped for want of the picture cache, so the window is tested
    // before its text settings are changed.
    if (button.window != nullptr) {
        wndSetShadow(button.window, false);
        wndSetClip(button.window, false);
    }
}

void batCloseSortButton()
{
    if (BattleScreenData* screen = batGetScreenData())
        sysBtnWinClose(&screen->sortButton);
}

// Changes the shown text alone. The stored sort key stays as it was, and batOpenSortButton takes
// its caption from that key.
void batSetSortCaption(std::int32_t n)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->sortButton.window == nullptr)
        return;
    const char* caption = dbGetStrSystemFrom104(n);
    wndSetTextEx(screen->sortButton.window, caption != nullptr ? caption : "", 0.0f, 67.2f, 0);
}

void batOpenDetailToggle()
{
    BattleScreenData* screen = batGetScreenData();
    // Two conditions must agree: the system flag has to be set, and flag 6 of player 0's rule must
    // be clear.
    if (screen == nullptr || !dbGetSystemFlag(kSystemFlagDetailToggle) || batRuleFlag6(0))
        return;
    SysBtnWin& button = screen->detailButton;
    if (button.window != nullptr)
        return;
    openPictureButton(&button, 808, 352, 160, 64, 0, 224, 160, 224, 0, nullptr, nullptr, nullptr);
    sysBtnWinSetToggle(&button, true);
    // detailOn outlives the button, so a reopened toggle shows the stored choice.
    sysBtnWinSetToggled(&button, screen->detailOn != 0);
}

void batCloseDetailToggle()
{
    if (BattleScreenData* screen = batGetScreenData())
        sysBtnWinClose(&screen->detailButton);
}

// Shares its button record with batOpenNextButton. Whichever opens first stays, and batOkButtonHit
// and batCloseOkButton serve both.
void batOpenOkButton()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->okButton.window != nullptr)
        return;
    sysBtnWinPreset(&screen->okButton, 3);
    sysBtnWinCreate(&screen->okButton, 0, nullptr, 0, nullptr);
}

void batOpenNextButton()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->okButton.window != nullptr)
        return;
    // Only the preset differs from the OK button; an open OK button has to be closed before this
    // one can take its place.
    sysBtnWinPreset(&screen->okButton, 1);
    sysBtnWinCreate(&screen->okButton, 0, nullptr, 0, nullptr);
}

void batCloseOkButton()
{
    if (BattleScreenData* screen = batGetScreenData())
        sysBtnWinClose(&screen->okButton);
}

bool batOkButtonHit()
{
    BattleScreenData* screen = batGetScreenData();
    return screen != nullptr && screen->okButton.window != nullptr &&
           sysBtnWinHitTest(&screen->okButton) == kSysBtnClicked;
}

// ---- ability names, name plates ----------------------------------------------------------------------

void batOpenAbilityName(const std::uint8_t* ability, int side)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || ability == nullptr)
        return;
    // The slots are filled anew below, so the earlier pair is closed first or its windows would be
    // lost. A null ability returns before this and leaves the earlier pair standing.
    batCloseAbilityName();
    // The style is passed as the window's value, which batPanelWindowDraw hands on to
    // sysDrawPanel.
    const std::int32_t style = side == 1 ? 3 : 1;
    const char* texts[2] = {dbGetAbilityName(ability), dbGetAbilityText(ability)};
    const float ys[2] = {72.0f, 460.0f};
    const float heights[2] = {38.0f, 28.0f};
    for (int i = 0; i < 2; ++i) {
        // Width and height are 0 because the auto styles size the window; the x given is the
        // layout's centre, to suit the centring style.
        Wnd* window = openWindow("ability_name", kWndStyleCentreX | kWndStyleAutoWidth | kWndStyleAutoHeight,
                                 kLayoutCentreX, ys[i], 0.0f, 0.0f, batPanelWindowDraw, nullptr, style, nullptr);
        // One window failing does not stop the other, so either slot can stay empty.
        if (window == nullptr)
            continue;
        wndSetClip(window, false);
        wndKerningOn(window);
        wndSetFontHeight(window, 0, heights[i]);
        wndSetTextEx(window, texts[i] != nullptr ? texts[i] : "", 0.0f, 0.0f, 0);
        screen->abilityName[i] = window;
    }
}

void batCloseAbilityName()
{
    if (BattleScreenData* screen = batGetScreenData())
        for (Wnd*& window : screen->abilityName)
            battleStatusWindowsCloseWindow(window);
}

void batMoveAbilityName(int upper)
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr || screen->abilityName[1] == nullptr)
        return;
    // Only the second window, the ability's text, moves. Its x is read back and passed on
    // unchanged; y becomes 160 for upper 1 and otherwise the opening height of 460.
    float x = 0.0f, y = 0.0f;
    wndGetPos(screen->abilityName[1], &x, &y);
    wndSetPos(screen->abilityName[1], x, upper == 1 ? 160.0f : 460.0f, false);
}

void batSetNamePlatesEnabled(bool on)
{
    BattleScreenData* screen = batGetScreenData();
    // Outside a network battle the flag is left unchanged, whichever way it is being set.
    if (screen == nullptr || !batIsNetworkBattle())
        return;
    // Sets permission only: plates already open stay open, and batOpenNamePlates does not look at
    // this bit, so callers have to ask batAreNamePlatesEnabled.
    screen->nameFlags = on ? (screen->nameFlags | 0x1) : (screen->nameFlags & ~0x1u);
}

bool batAreNamePlatesEnabled()
{
    const BattleScreenData* screen = batGetScreenData();
    return screen != nullptr && (screen->nameFlags & 0x1) != 0;
}

void batOpenNamePlates()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    const float xs[2] = {0.0f, 640.0f};
    // Frame choice for each player, stored as the window's value for nameProc.
    const std::int32_t colours[2] = {3, 0};
    for (int p = 0; p < 2; ++p) {
        // Each plate is tested alone, so a call can add the missing one beside one that is already
        // open.
        if (screen->nameWindows[p] != nullptr)
            continue;
        Wnd* window = openWindow("bat_name_1P", kWndStyleCentreY, xs[p], 22.0f, 320.0f, 20.0f, nameProc,
                                 p == 0 ? easedPanelSlide<-1> : easedPanelSlide<1>, colours[p], nullptr);
        if (window == nullptr)
            continue;
        wndSetClip(window, false);
        wndKerningOff(window);
        wndSetFontHeight(window, 0, 28.0f);
        const char* name = batGetPlayerName(batGetPlayerData(p));
        wndSetTextEx(window, name != nullptr ? name : "", 0.0f, -4.0f, 0);
        screen->nameWindows[p] = window;
    }
}

void batCloseNamePlates()
{
    if (BattleScreenData* screen = batGetScreenData())
        for (Wnd*& window : screen->nameWindows)
            battleStatusWindowsCloseWindow(window);
}

void batReleaseStatusWindows()
{
    BattleScreenData* screen = batGetScreenData();
    if (screen == nullptr)
        return;
    // Covers the windows held in numbered slots, the info and time windows among them. Buttons,
    // ability names and name plates are kept in fields of their own and need the closers below, so
    // a new field of that sort needs its closer added here.
    for (Wnd*& window : screen->windows)
        battleStatusWindowsCloseWindow(window);
    batCloseDiscardButtons();
    batCloseTurnEndButton();
    batCloseItemButton();
    batCloseSortButton();
    batCloseDetailToggle();
    batCloseOkButton();
    batCloseAbilityName();
    batCloseNamePlates();
}
