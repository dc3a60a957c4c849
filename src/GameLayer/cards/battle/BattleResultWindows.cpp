// The battle's result windows (title, rank, money, points, the reward list,
// the ring information and the message) and the rule windows (the rule
// choice with its comment and buttons, and the chosen rules side by side).
#include "GameLayer/cards/battle/BattleResultWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/RingInfo.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattleResult.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/SysScrollList.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr float kLayoutWidth = 960.0f;
constexpr float kLayoutHeight = 544.0f;
constexpr float kListX = 102.0f;
constexpr float kListY = 208.0f;
constexpr float kListW = 520.0f;
constexpr float kListH = 252.0f;
constexpr float kRowH = 36.0f;
// Six rows fill the list exactly: 6 x 42 = 252, with 6 units of gap after each 36-unit row.
constexpr float kRowPitch = 42.0f;
constexpr int kRuleButtons = 3;

// ---- result and rule blocks ------------------------------------------------------------------------

struct RewardRow {
    Wnd* window;
    char text[kBattleRewardTextSize];
};

// The state of the result screen. A null window pointer means that window is not open, and the row
// at index i shows the reward at index i, so rows past the reward count stay null.
struct ResultBlock {
    Wnd* title;
    Wnd* rankTitle;
    Wnd* rank;
    Wnd* money;
    Wnd* points;
    RewardRow rows[kBattleRewardSlots];
    Wnd* listBack;
    SysScrollList list;
    RingInfo ring;
    Wnd* message;
};

// One panel of chosen rules. The record itself is handed to its window as the work pointer, so it
// has to outlive the window; both records live in g_rule.
struct RuleResult {
    Wnd* window;
    char text[1024];
    const BattleRule* rule;
};

// The rule choice and the chosen-rule panels. Only the first count entries of buttons and captions
// are in use, and selected indexes those same entries.
struct RuleBlock {
    Wnd* comment;
    RuleResult results[2];
    SysBtnWin buttons[kRuleButtons];
    char captions[kRuleButtons][128];
    std::uint32_t count;
    std::uint32_t selected;
    std::int32_t colour; // the comment's panel colour
};

// Zero initialisation leaves the window pointers null, so the close functions can run before
// anything was opened; the open functions rely on this, since they close first.
ResultBlock g_result{};
RuleBlock g_rule{};

// The caller's pointer is overwritten with what wndClose returns, so the old handle is not kept
// after the call.
void closeWindow(Wnd*& window)
{
    if (window != nullptr)
        window = wndClose(window);
}

float animTime(Wnd* window) { return static_cast<float>(wndGetAnimTime(window)); }

// ---- animations ------------------------------------------------------------------------------------

// An eased slide over N frames: in from side In, out to side Out, optionally fading.
template <int N, int In, int Out, bool Fade>
bool easedSlide(Wnd* window, std::int32_t phase)
{
    const float t = animTime(window);
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    // The animation functions share one protocol: phases 0 and 1 ask whether the opening or the
    // closing has finished, phases 2 and 3 draw a frame of the opening or the closing. Any other
    // phase is answered with false.
    switch (phase) {
    case 0:
    case 1: return t >= static_cast<float>(N);
    case 2:
    case 3: {
        const float n = static_cast<float>(N);
        // g is the distance still to go when opening and the distance covered when closing. The
        // clamp keeps a late frame from overshooting the resting place.
        const float g = std::clamp(phase == 2 ? 1.0f - t / n : t / n, 0.0f, 1.0f);
        // NOLINTNEXTLINE(bugprone-branch-clone): In and Out are parameters; some windows slide in and out from the same side
        const int side = phase == 2 ? In : Out;
        // Squaring g slows the window down as it nears its place: with N = 16, frame 4 of the
        // opening stands 0.75 x 0.75 = 0.5625 widths away, frame 8 a quarter width and frame 16
        // none. A side of -1 is left, 1 is right.
        vxDrawWindowShifted(window, static_cast<float>(side) * g * g * w, 0.0f, Fade ? 1.0f - g : 1.0f);
        return true;
    }
    default: return false;
    }
}

// Reward rows: nothing for 24 frames, then shown; closing at once.
bool rowAppear(Wnd* window, std::int32_t phase)
{
    // The wait equals the 24-frame slide of the list's backing panel, so the rows appear when the
    // panel has arrived. The drawing phases return true without drawing anything.
    switch (phase) {
    case 0: return animTime(window) >= 24.0f;
    case 1:
    case 2:
    case 3: return true;
    default: return false;
    }
}

// Vertical eased slide with fade over 8 frames: down into place, down out of it.
bool messageSlide(Wnd* window, std::int32_t phase)
{
    const float t = animTime(window);
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    switch (phase) {
    case 0:
    case 1: return t >= 8.0f;
    case 2: {
        const float g = std::clamp(1.0f - t / 8.0f, 0.0f, 1.0f);
        // Halfway in, at frame 4, g is 0.5: the window stands a quarter of its height above its
        // place at half opacity.
        vxDrawWindowShifted(window, 0.0f, -g * g * h, 1.0f - g);
        return true;
    }
    case 3: {
        const float g = std::clamp(t / 8.0f, 0.0f, 1.0f);
        vxDrawWindowShifted(window, 0.0f, g * g * h, 1.0f - g);
        return true;
    }
    default: return false;
    }
}

// A colour panel that comes down from half its height with a fade over N
// frames and closes by shrinking about its centre line.
template <int N>
bool panelDropShrink(Wnd* window, std::int32_t phase)
{
    const float t = animTime(window);
    const float n = static_cast<float>(N);
    WndRect r;
    wndGetContentRect(window, &r);
    const float h = r.bottom - r.top;
    switch (phase) {
    case 0:
    case 1: return t >= n;
    case 2: {
        const float g = std::clamp(1.0f - t / n, 0.0f, 1.0f);
        // The window's value is the panel colour, as in colourPanelProc, so the panel does not
        // change colour when the animation hands over. For a height of 200 at half time the panel
        // is 200 x 0.5 x 0.25 = 25 units too high.
        sysDrawPanel(r.left, r.top - h * 0.5f * g * g, 0.0f, r.right - r.left, h, 1.0f, 1.0f - g, wndGetValue(window));
        return true;
    }
    case 3: {
        const float g = std::clamp(t / n, 0.0f, 1.0f);
        // Half of the lost height is added to the top edge, which keeps the centre line still: at
        // g = 0.5 a height of 200 shrinks to 150 and the top moves down by 25.
        const float shrunk = (1.0f - g * g) * h;
        sysDrawPanel(r.left, r.top + (h - shrunk) * 0.5f, 0.0f, r.right - r.left, shrunk, 1.0f, 1.0f,
                     wndGetValue(window));
        return true;
    }
    default: return false;
    }
}

// The rule buttons arrive after 6, 12 and 18 frames (the window's value),
// sliding in from the left and out to the right, fading.
bool ruleButtonSlide(Wnd* window, std::int32_t phase)
{
    const float t = animTime(window);
    // The value is the divisor below, so it is held at 1 or more.
    const float n = static_cast<float>(std::max<std::int32_t>(wndGetValue(window), 1));
    auto* button = static_cast<SysBtnWin*>(wndGetWork(window));
    switch (phase) {
    case 0:
    case 1: return t >= n;
    case 2:
    case 3: {
        // Without its button there is no face to draw, but the phase still counts as handled.
        if (button == nullptr)
            return true;
        const float g = std::clamp(phase == 2 ? 1.0f - t / n : t / n, 0.0f, 1.0f);
        WndRect r;
        wndGetContentRect(window, &r);
        const float w = r.right - r.left;
        const float dx = (phase == 2 ? -1.0f : 1.0f) * g * g * w;
        // The face is drawn by hand here, at the shifted place and faded, so it needs its own
        // begin and end around it; the two must stay paired.
        vxLayoutDrawBegin();
        sysBtnWinDrawFace(r.left + dx, r.top, wndGetDrawZ(), w, r.bottom - r.top, 1.0f - g, button, false, false);
        vxLayoutDrawEnd();
        return true;
    }
    default: return false;
    }
}

// ---- window procedures -----------------------------------------------------------------------------

void sheetTexels(Wnd* window, float u0, float v0, float u1, float v1)
{
    // Does nothing while the battle sheet is not available. The texels are stretched over the
    // window's content rectangle and take the window's alpha, so a window of the same size as its
    // texel area shows them one to one, as the title does with 384 x 64.
    GptTexture* sheet = batGetBattleSheet();
    if (sheet == nullptr)
        return;
    WndRect r;
    wndGetContentRect(window, &r);
    sysDrawTexels(sheet, r.left, r.top, r.right, r.bottom, u0, v0, u1, v1, 0.0f, 1, 1, 1, wndGetAlpha(window));
}

std::int32_t titleProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        sheetTexels(window, 0, 512, 384, 576);
    return 0;
}

std::int32_t rankTitleProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        sheetTexels(window, 620, 516, 708, 554);
    return 0;
}

std::int32_t rankProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrameDrawn)
        return 0;
    // The ranks stand on the sheet from right to left, 102 texels apart and 100 wide: rank 0
    // starts at 920 and rank 4 at 920 - 408 = 512. The value must stay within 0 to 4, which
    // batOpenResultRankWindows ensures by clamping the rank.
    const float u = 920.0f - 102.0f * static_cast<float>(wndGetValue(window));
    sheetTexels(window, u, 556, u + 100.0f, 620);
    return 0;
}

// The result's digits: 24 x 32 texels at (512, 624) of the battle sheet, right-aligned, spaced 0.85.
SysNumText resultDigits(float x, float y, float alpha)
{
    // Each call builds a fresh label, so no position or alpha carries over from the figure drawn
    // before. With right alignment x is the right edge of the number, and longer figures grow to
    // the left.
    SysNumText label;
    sysNumTextInit(&label, batGetBattleSheet());
    sysNumTextSetCell(&label, 512, 624, 24, 32);
    sysNumTextSetSpacing(&label, 0.85f);
    sysNumTextSetAlign(&label, kSysNumTextRight);
    sysNumTextSetPos(&label, x, y, 0.0f);
    sysNumTextSetAlpha(&label, alpha);
    return label;
}

std::int32_t earningProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // The record getters return null only when there is no result data, so this test also covers
    // the dereference of the record further down.
    if (batGetResultData() == nullptr || batGetBattleSheet() == nullptr)
        return 0;
    // One procedure serves both windows: value 0 is the money line, value 1 the points line.
    // batOpenResultWindows sets these values.
    const bool money = wndGetValue(window) == 0;
    // The plate behind, the figures over it.
    if (message == kWndMsgFrame) {
        sheetTexels(window, 4, money ? 708.0f : 764.0f, 680, money ? 760.0f : 816.0f);
        return 0;
    }
    if (message != kWndMsgFrameDrawn)
        return 0;
    const BattleRewardRecord& record = *(money ? batGetMoneyRecord() : batGetPointsRecord());
    WndRect r;
    wndGetContentRect(window, &r);
    const float a = wndGetAlpha(window);
    // The three columns are base, factor and amount, with their right edges 300, 431 and 657 units
    // from the left of the plate.
    SysNumText label = resultDigits(r.left + 300.0f, r.top + 10.0f, a);
    sysNumTextDrawInt(&label, static_cast<std::int32_t>(record.base));
    label = resultDigits(r.left + 431.0f, r.top + 10.0f, a);
    sysNumTextDrawFloat(&label, record.factor);
    label = resultDigits(r.left + 657.0f, r.top + 10.0f, a);
    sysNumTextDrawInt(&label, static_cast<std::int32_t>(record.amount));
    return 0;
}

std::int32_t listBackProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrameDrawn)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    sysDrawPanel(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, 1.0f, wndGetAlpha(window), 4);
    float size = 1.0f, position = 0.0f;
    // The bar is drawn only when the list reports metrics for it. It stands outside the panel, 20
    // units to the right of its edge and 8 wide.
    if (sysScrollListBarMetrics(&g_result.list, &size, &position))
        uiGaugeDraw(r.right + 20.0f, r.top, 0.0f, 8.0f, r.bottom - r.top, size, position, 6);
    return 0;
}

std::int32_t rowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // The window's value is the reward's index, so the row reads the live result record for its
    // count; only the name is stored as text.
    const BattleReward* reward = batGetReward(wndGetValue(window));
    if (reward == nullptr)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    if (message == kWndMsgDrawBegin) {
        // Rows are opened with clipping off, so this alpha is what makes a row fade as it scrolls
        // out of the list. The count and the small picture beside it use the same alpha and vanish
        // with the row.
        wndSetAlpha(window, sysScrollListVisibleFraction(&g_result.list, r.left, r.top, r.right - r.left,
                                                         r.bottom - r.top));
        return 0;
    }
    if (message != kWndMsgFrame)
        return 0;
    const float a = wndGetAlpha(window);
    SysNumText label = resultDigits(r.right - 16.0f, r.top, a);
    sysNumTextDrawInt(&label, static_cast<std::int32_t>(reward->count));
    // The picture beside the count needs the main work and its third texture; without either the
    // count stands alone.
    if (VxMainWork* main = VxMainGetWork(); main != nullptr && main->textures[2] != nullptr)
        sysDrawTexels(main->textures[2], r.right - 80.0f, r.top + 10.0f, r.right - 64.0f, r.top + 28.0f, 544, 436,
                      569, 464, 0.0f, 1, 1, 1, a);
    return 0;
}

std::int32_t messageProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    WndRect r;
    wndGetContentRect(window, &r);
    // The value is the stone to show, and -1 means none. The panel and the stone are drawn on
    // different messages.
    if (message == kWndMsgFrameDrawn)
        sysDrawPanel(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, 1.0f, wndGetAlpha(window), 1);
    else if (message == kWndMsgFrame && wndGetValue(window) != -1)
        ringStoneDraw(r.left, r.top, wndGetAlpha(window), wndGetValue(window));
    return 0;
}

std::int32_t colourPanelProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrameDrawn)
        return 0;
    WndRect r;
    wndGetContentRect(window, &r);
    sysDrawPanel(r.left, r.top, 0.0f, r.right - r.left, r.bottom - r.top, 1.0f, wndGetAlpha(window),
                 wndGetValue(window));
    return 0;
}

Wnd* textWindow(const char* name, std::uint32_t style, float x, float y, float w, float h, WndProc proc,
                WndAnimFunc anim, std::int32_t value, void* work, std::int32_t fontSlot)
{
    // A failed open is passed on as null, so callers test the result before setting text.
    Wnd* window = batOpenWindow(name, style, x, y, w, h, proc, anim, value, work);
    if (window != nullptr) {
        wndKerningOn(window);
        wndSetFontHeight(window, fontSlot, 38.0f);
    }
    return window;
}

// ---- reward rows -----------------------------------------------------------------------------------

const char* rewardName(const BattleReward& reward)
{
    // The numbers are kRewardItem, kRewardPack and kRewardCard. An unknown kind gives null, which
    // batFormatRewardText turns into an empty row text.
    switch (reward.kind) {
    case 3: return dbGetItemRootName(dbGetItemRootById(reward.id));
    case 4: return dbGetRecordText(kDbCardPacRoot, dbGetCardPacRootData(reward.id), 4);
    case 5: return dbGetCardRootName(dbGetCardRootById(reward.id));
    default: return nullptr;
    }
}

void placeRows()
{
    // The list's smoothed position is added to each row's resting place: at -42, row 1 stands at
    // 208 + 42 - 42 = 208, where row 0 rests when unscrolled.
    const float drawn = sysScrollListSmoothPos(&g_result.list);
    for (std::int32_t i = 0; i < kBattleRewardSlots; ++i)
        if (g_result.rows[i].window != nullptr)
            wndSetPos(g_result.rows[i].window, kListX, kListY + kRowPitch * static_cast<float>(i) + drawn, false);
}

// ---- rule choice -----------------------------------------------------------------------------------

void highlight(int i, bool on)
{
    // Indices out of range and buttons without a window are ignored, so callers can pass a
    // selection without checking it.
    if (i >= 0 && i < kRuleButtons && g_rule.buttons[i].window != nullptr)
        sysBtnWinSetFocus(&g_rule.buttons[i], on);
}

void select(std::uint32_t i)
{
    // Choosing the current button again is silent, which is what happens when a single button
    // wraps round to itself.
    if (i == g_rule.selected || i >= g_rule.count)
        return;
    // The old button loses its focus before selected is overwritten; afterwards its index would be
    // gone.
    highlight(static_cast<int>(g_rule.selected), false);
    g_rule.selected = i;
    highlight(static_cast<int>(i), true);
    wndPlaySound(3);
}

} // namespace

// ---- text bounds -------------------------------------------------------------------------------------------

void batFormatRewardText(char* out, std::size_t size, const char* name, const char* suffix)
{
    if (out == nullptr || size == 0)
        return;
    out[0] = '\0';
    if (name == nullptr)
        return;
    std::size_t n = 0;
    const char* rest = nullptr; // the first byte that did not fit
    // Name and suffix are copied as one string into the same buffer. Once a byte does not fit,
    // rest ends both loops, so a cut name is never followed by a suffix.
    for (const char* part : {name, suffix != nullptr ? suffix : ""}) {
        for (const char* c = part; *c != '\0' && rest == nullptr; ++c) {
            // One byte is held back for the terminator: with size 4, \"abcdef\" becomes \"abc\".
            if (n + 1 < size)
                out[n++] = *c;
            else
                rest = c;
        }
    }
    // A cut inside a character takes the whole character off.
    if (rest != nullptr && (static_cast<unsigned char>(*rest) & 0xC0) == 0x80) {
        // In UTF-8 the bytes 0x80 to 0xBF continue a character, and 0xC0 or above begins a longer
        // one. With size 3, the bytes 61 C3 A9 are cut before A9; C3 is a lead byte without its
        // rest and goes too, leaving 61. A cut between two characters removes nothing.
        while (n > 0 && (static_cast<unsigned char>(out[n - 1]) & 0xC0) == 0x80)
            --n;
        if (n > 0 && static_cast<unsigned char>(out[n - 1]) >= 0xC0)
            --n;
    }
    out[n] = '\0';
}

// ---- result ------------------------------------------------------------------------------------------------

void batOpenResultWindows()
{
    BattleResultData* result = batGetResultData();
    if (result == nullptr || batGetScreenData() == nullptr)
        return;
    // Closing first keeps a second call from losing the handles of open windows. It also closes
    // the OK button and clears the backdrop flag, so a caller that wants either has to set it up
    // after this call, as batProcResultScreen does.
    batCloseResultWindows();
    // The count is capped at the size of the row array, which the loop below indexes directly.
    const std::int32_t count = std::min<std::int32_t>(static_cast<std::int32_t>(result->rewardCount), kBattleRewardSlots);
    SysScrollList& list = g_result.list;
    sysScrollListInit(&list);
    sysScrollListSetRect(&list, static_cast<std::int32_t>(kListX), static_cast<std::int32_t>(kListY),
                         static_cast<std::int32_t>(kListX + kListW), static_cast<std::int32_t>(kListY + kListH));
    sysScrollListSetItemSize(&list, static_cast<std::int32_t>(kRowH), static_cast<std::int32_t>(kRowPitch));
    sysScrollListSetCount(&list, 0, count);
    // The scroll range is calculated last, once the rectangle, the row size and the count are all
    // set.
    sysScrollListCalcRange(&list, false);
    const std::uint32_t kind = batGetBattleKind();
    if (kind >= kBattleKindMapEvent && kind <= kBattleKindTry) {
        if (count > 0) {
            // The backing panel exists only when there are rewards. batResultListTouch and
            // batResultListPage test it, so an empty list takes no input.
            g_result.listBack = batOpenWindow("bat_result_listback", 0, kListX, kListY, kListW, kListH, listBackProc,
                                              easedSlide<24, -1, 1, true>, 0, nullptr);
            for (std::int32_t i = 0; i < count; ++i) {
                RewardRow& row = g_result.rows[i];
                // The dereference holds because the result exists and i stays below the capped
                // count.
                const BattleReward& reward = *batGetReward(i);
                const char* suffix = reward.kind == 4 ? dbGetStrBattle(36) : reward.kind == 5 ? dbGetStrBattle(35) : "";
                batFormatRewardText(row.text, sizeof row.text, rewardName(reward), suffix);
                row.window = batOpenWindow("bat_result_list", 0, kListX, kListY + kRowPitch * static_cast<float>(i),
                                           kListW, kRowH, rowProc, rowAppear, i, nullptr);
                // A row that fails to open is left out; placeRows skips its null window and the
                // rows after it keep their own places.
                if (row.window == nullptr)
                    continue;
                wndSetClip(row.window, false);
                wndKerningOn(row.window);
                wndSetFontHeight(row.window, 0, 36.0f);
                wndSetTextEx(row.window, row.text, 16.0f, 0.0f, 0);
            }
        }
    } else if (kind == kBattleKindNetwork4 || kind == kBattleKindNetwork5) {
        batOpenResultRingInfo();
    }
    // The slide lengths of 16, 20 and 24 frames bring in the money, the points and the list one
    // after the other.
    g_result.money = batOpenWindow("bat_result_money", 0, 24, 80, 676, 52, earningProc, easedSlide<16, -1, 1, false>,
                                   0, nullptr);
    g_result.points = batOpenWindow("bat_result_point", 0, 24, 136, 676, 52, earningProc,
                                    easedSlide<20, -1, 1, false>, 1, nullptr);
    g_result.title = batOpenWindow("bat_result_title", 0, 0, 0, 384, 64, titleProc, easedSlide<16, -1, -1, false>, 0,
                                   nullptr);
    batOpenResultRankWindows();
}

void batOpenResultRankWindows()
{
    if (batGetResultData() == nullptr || batGetScreenData() == nullptr)
        return;
    // Only the rank pair is closed and reopened here, so the rank can be refreshed without
    // touching the other result windows.
    closeWindow(g_result.rankTitle);
    closeWindow(g_result.rank);
    g_result.rankTitle = batOpenWindow("bat_result_rank_title", 0, 872, 0, 88, 38, rankTitleProc,
                                       easedSlide<16, 1, 1, false>, 0, nullptr);
    g_result.rank = batOpenWindow("bat_result_rank_param", 0, 860, 38, 100, 64, rankProc, easedSlide<16, 1, 1, false>,
                                  static_cast<std::int32_t>(std::min<std::uint32_t>(batGetRank(), 4)), nullptr);
}

void batOpenResultRingInfo()
{
    if (batGetResultData() == nullptr || batGetScreenData() == nullptr)
        return;
    batCloseResultRingInfo();
    ringInfoInit(&g_result.ring, 1);
    ringInfoSetPos(&g_result.ring, 362, 224);
    // The mask is set after ringInfoInit, which prepares the whole structure, and before the
    // window opens on it.
    g_result.ring.stoneMask = dbGetPrizeBits();
    // The cast keeps the low byte, so a slot holding -1 is passed on as 255.
    auto stone = [](int slot) { return static_cast<std::uint8_t>(batGetPrizeSlot(slot)); };
    ringInfoSetStones(&g_result.ring, stone(1), stone(2), stone(0));
    ringInfoWindowOpen(&g_result.ring, nullptr, nullptr, 0);
}

void batCloseResultRingInfo() { ringInfoWindowClose(&g_result.ring); }

void batShowResultMessage(const char* text, std::int32_t stone)
{
    if (batGetScreenData() == nullptr)
        return;
    batCloseResultMessage();
    g_result.message = textWindow("bat_result_title", 0x4001E0, 362, 224, 0, 64, messageProc, messageSlide, stone,
                                  nullptr, 1);
    // With a stone the text starts 64 units in, leaving room for the stone that messageProc draws
    // at the left edge.
    if (g_result.message != nullptr)
        wndSetTextEx(g_result.message, text != nullptr ? text : "", stone != -1 ? 64.0f : 0.0f, 16.0f, 0);
}

void batCloseResultMessage() { closeWindow(g_result.message); }

void batCloseResultWindows()
{
    batCloseOkButton();
    closeWindow(g_result.money);
    closeWindow(g_result.points);
    closeWindow(g_result.title);
    closeWindow(g_result.rankTitle);
    closeWindow(g_result.rank);
    for (RewardRow& row : g_result.rows)
        closeWindow(row.window);
    closeWindow(g_result.listBack);
    batCloseResultRingInfo();
    batCloseResultMessage();
    if (BattleFieldView* view = batGetFieldView())
        view->flags &= ~kFieldViewResultBackdrop;
}

void batUpdateResultList() { placeRows(); }

bool batShowCaptureBackdrop()
{
    batFieldSetFlag1();
    return true;
}

// batProcResultWait asks this before it looks at the pad, so a touch that scrolls the list keeps
// the result screen open for that frame.
bool batResultListTouch() { return g_result.listBack != nullptr && sysScrollListTouch(&g_result.list) == 1; }

void batResultListPage()
{
    if (g_result.listBack != nullptr)
        sysScrollListPageByPad(&g_result.list, VxPad_Get(0));
}

const BattleResultWindowsView* batGetResultWindows()
{
    static BattleResultWindowsView view;
    // The view is one static object refilled on each call: window handles are a snapshot of this
    // moment, and a later call overwrites what an earlier caller still points to. The row texts
    // and the list are pointers into g_result.
    view = BattleResultWindowsView{g_result.title, g_result.rankTitle, g_result.rank, g_result.money, g_result.points,
                                   g_result.listBack, g_result.message, {}, &g_result.list, {}};
    for (int i = 0; i < kBattleRewardSlots; ++i) {
        view.rows[i] = g_result.rows[i].window;
        view.rowTexts[i] = g_result.rows[i].text;
    }
    return &view;
}

// ---- rule choice -------------------------------------------------------------------------------------------

void batOpenRuleChoice(const char* text, const EnemyRuleChoice* choice, int used, int selection)
{
    if (batGetScreenData() == nullptr || choice == nullptr)
        return;
    batCloseRuleChoice();
    // This is the upper limit for now; the number of buttons actually made replaces it after the
    // loop.
    g_rule.count = static_cast<std::uint32_t>(std::clamp(used, 0, kRuleButtons));
    g_rule.selected = static_cast<std::uint32_t>(std::clamp(selection, 0, std::max(used - 1, 0)));
    g_rule.colour = choice->kind == 1 ? 3 : choice->kind == 2 ? 0 : 2;
    const std::uint8_t* item = dbGetRuleItemData(choice->ruleItem);
    // The buttons name the used choices in order.
    std::uint32_t i = 0;
    // Button numbers count used choices, not slots. With values {5, -1, 7} and used = 2, slot 0
    // becomes button 0 at y 280 and slot 2 becomes button 1 at y 360, so the index
    // batRuleChoiceInput returns for slot 2 is 1.
    for (int slot = 0; slot < 3 && i < g_rule.count; ++slot) {
        if (choice->values[slot] == -1)
            continue;
        SysBtnWin& button = g_rule.buttons[i];
        char* caption = g_rule.captions[i];
        const bool formatted = dbRuleBonusText(item, choice->values[slot], choice->bonuses[slot], caption, 128);
        // A caption that could not be formatted is emptied and the button opens without text, but
        // it still takes its place and can be chosen.
        if (!formatted)
            caption[0] = '\0';
        sysBtnWinPreset(&button, 1);
        sysBtnWinSetNoFocusFrame(&button, false); // the selected rule stands out
        sysBtnWinSetSize(&button, 680, 38);
        sysBtnWinSetPos(&button, static_cast<std::int32_t>(kLayoutWidth / 2), 280 + 80 * static_cast<std::int32_t>(i));
        sysBtnWinSetTextStyle(&button, 1, 38, 0.0f, 4.0f);
        // The first argument reaches ruleButtonSlide as the window's value: 6, 12 and 18 frames
        // for the three buttons.
        sysBtnWinCreate(&button, 6 * static_cast<std::int32_t>(i + 1), ruleButtonSlide,
                        formatted ? kWndStyleCentreLines | kWndStyleCentreX : 0, formatted ? caption : nullptr);
        // Focus is set after the button is created, because highlight ignores a button that has no
        // window.
        highlight(static_cast<int>(i), i == g_rule.selected);
        ++i;
    }
    // Fewer slots may be filled than used announced; the input code must see only buttons that
    // were made.
    g_rule.count = i;
    g_rule.comment = textWindow("bat_rule_select_comment", kWndStyleCentreX | kWndStyleAutoHeight, kLayoutWidth / 2,
                                180, 680, 0, colourPanelProc, panelDropShrink<8>, g_rule.colour, nullptr, 1);
    if (g_rule.comment != nullptr)
        wndSetTextEx(g_rule.comment, text != nullptr ? text : "", 0.0f, 4.0f, 0);
}

int batRuleChoiceInput()
{
    // Returns the index of the decided button, or -1 while nothing is decided.
    if (g_rule.comment == nullptr && g_rule.count == 0)
        return -1;
    keyGuideRequest(0);
    keyGuideRequest(30);
    bool touched = false;
    for (std::uint32_t i = 0; i < g_rule.count; ++i) {
        const std::int32_t hit = sysBtnWinHitTest(&g_rule.buttons[i]);
        // A click decides at once, while a press only moves the focus and plays no sound.
        if (hit == kSysBtnClicked) {
            highlight(static_cast<int>(g_rule.selected), false);
            g_rule.selected = i;
            highlight(static_cast<int>(i), true);
            wndPlaySound(0);
            return static_cast<int>(i);
        }
        if (hit == kSysBtnPressed) {
            touched = true;
            if (i != g_rule.selected) {
                highlight(static_cast<int>(g_rule.selected), false);
                g_rule.selected = i;
                highlight(static_cast<int>(i), true);
            }
        }
    }
    // A press on a button shuts out the pad for this frame. The test for zero buttons also
    // protects the remainders below from a division by zero.
    if (touched || g_rule.count == 0)
        return -1;
    const VxPadState* pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
        wndPlaySound(0);
        return static_cast<int>(g_rule.selected);
    }
    const std::uint32_t n = g_rule.count, s = g_rule.selected;
    // Adding n first keeps the unsigned value from going below zero: from 0 of 3, (0 + 3 - 1) % 3
    // = 2. A fresh press wraps round, whereas a held key stops at the first or last button, so
    // holding it does not cycle.
    if (VxPad_IsTriggered(pad, 0x1) != 0)
        select((s + n - 1) % n);
    else if (VxPad_IsRepeat(pad, 0x1) != 0 && s > 0)
        select(s - 1);
    else if (VxPad_IsTriggered(pad, 0x2) != 0)
        select((s + 1) % n);
    else if (VxPad_IsRepeat(pad, 0x2) != 0 && s + 1 < n)
        select(s + 1);
    return -1;
}

void batCloseRuleChoice()
{
    closeWindow(g_rule.comment);
    for (SysBtnWin& button : g_rule.buttons)
        sysBtnWinClose(&button);
    // With no buttons counted, batRuleChoiceInput has none to test or choose.
    g_rule.count = 0;
}

void batOpenRuleResult(int p, int side)
{
    const BattleRule* rule = p == 0 ? batGetRule0() : p == 1 ? batGetRule1() : nullptr;
    if (rule == nullptr || batGetScreenData() == nullptr || side < 0 || side > 2)
        return;
    // Left (0) and centre (1) share the first record and right (2) has the second, so left and
    // right can stand side by side while a centre panel takes the place of the left one.
    RuleResult& record = g_rule.results[side == 2 ? 1 : 0];
    // If the record is taken, both panels close, not just this one: opening left, right and then
    // left again leaves only the new left panel.
    if (record.window != nullptr)
        batCloseRuleResults();
    record.rule = rule;
    // The panels stand at x 240, 480 or 720.
    const float x = side == 0 ? kLayoutWidth / 4 : side == 1 ? kLayoutWidth / 2 : kLayoutWidth * 3 / 4;
    const std::int32_t colour = side == 0 ? 3 : side == 1 ? 2 : 0;
    record.window = batOpenWindow("bat_rule_result", 0x8001C0, x, kLayoutHeight / 2, 400, 400, colourPanelProc,
                                  panelDropShrink<16>, colour, &record);
    if (record.window == nullptr)
        return;
    wndKerningOn(record.window);
    wndSetFontHeight(record.window, 0, 38.0f);
    // If the rule text cannot be made, the panel stays open without text.
    if (dbRuleText(record.text, 0, rule, sizeof record.text))
        wndSetTextEx(record.window, record.text, 0.0f, 0.0f, 0);
}

void batCloseRuleResults()
{
    for (RuleResult& record : g_rule.results) {
        closeWindow(record.window);
        record.rule = nullptr;
    }
}

const BattleRuleWindowsView* batGetRuleWindows()
{
    static BattleRuleWindowsView view;
    // As with the result view, a static snapshot that the next call overwrites; the button entries
    // point at the live buttons in g_rule, including those past count.
    view = BattleRuleWindowsView{g_rule.comment, {}, {}, {}, g_rule.count, g_rule.selected};
    for (int i = 0; i < kRuleButtons; ++i)
        view.buttons[i] = &g_rule.buttons[i];
    for (int i = 0; i < 2; ++i) {
        view.results[i] = g_rule.results[i].window;
        view.resultRules[i] = g_rule.results[i].rule;
    }
    return &view;
}
