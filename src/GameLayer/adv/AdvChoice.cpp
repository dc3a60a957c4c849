/*
 * Runs the choice prompt of the event scripts, with all its state in one AdvSelectWork. Script
 * commands fill the option slots and the question, then command 100 opens the windows and is
 * called again until the list has closed. The list window carries the work block: its layout
 * messages note where the rows lie, and its frame message opens, moves or closes a bar window per
 * row to match. Meanwhile advChoiceInput moves the cursor and, on a decision, stores the row and
 * its value and closes the windows, after which command 100 hands the value to the script.
 */
#include "GameLayer/adv/AdvChoice.h"

#include <algorithm>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvParts.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr float kHalfWidth = 960.0f, kHalfHeight = 540.0f;
constexpr float kRowHeight = 66.0f;
constexpr int kMostRows = 10;
constexpr float kOptionPad = 64.0f;
constexpr float kContentHeight = 64.0f;
constexpr float kCursorShift = 20.0f;
constexpr float kGlyphWidth = 26.0f;
constexpr float kQuestionGap = 16.0f;
constexpr std::int32_t kColourCursor = 34, kColourOther = 36;
constexpr std::uint32_t kPadUp = 1, kPadDown = 2;
constexpr std::int32_t kSeCursor = 2, kSeDecide = 1;
constexpr std::int32_t kWndSoundDecide = 1;
constexpr std::uint32_t kListStyle = 0x10089A;
constexpr std::uint32_t kQuestionStyle = 0xE0;

bool noAnimation(Wnd*, std::int32_t) { return true; }

AdvSelectWork* workOf(Wnd* window) { return window != nullptr ? static_cast<AdvSelectWork*>(wndGetWork(window)) : nullptr; }

// The items are embedded in the options, so an item's address alone tells its slot.
AdvSelectOption* optionOfItem(AdvSelectWork& work, const WndItem* item)
{
    for (AdvSelectOption& option : work.options)
        if (&option.item == item)
            return &option;
    return nullptr;
}

// The list row (0-based) whose item is the option's, or -1.
int rowOf(Wnd* list, const AdvSelectOption& option)
{
    // Items count from 1 and a null item ends the walk, while selections count from 0, so item 3
    // is row 2.
    for (std::int32_t n = 1; WndItem* item = wndGetItem(list, n); ++n)
        if (item == &option.item)
            return n - 1;
    return -1;
}

bool isCursorRow(const AdvSelectWork& work, Wnd* list, const AdvSelectOption& option)
{
    return work.chosenIndex != -1 && rowOf(list, option) == wndListGetSelection(list);
}

// 64 plus the text's advance in the window's font, '#' commands left out.
float optionWidth(Wnd* window, const char* text)
{
    if (text[0] == '\0')
        return kOptionPad;
    char plain[kAdvChoiceTextSize];
    std::size_t n = 0;
    for (const char* p = text; *p != '\0' && n + 1 < sizeof plain; ++p) {
        if (*p == '#') {
            // A command runs from '#' to the next ']', and the loop's own step passes the bracket:
            // "#a[1]Yes" is measured as "Yes". Without a closing bracket the rest of the text is
            // left out.
            while (*p != '\0' && *p != ']')
                ++p;
            if (*p == '\0')
                break;
            continue;
        }
        plain[n++] = *p;
    }
    plain[n] = '\0';
    return kOptionPad + wndMeasureText(window, plain);
}

// ---- the content windows (a bar under each row's text) -------------------------------------------

void drawBar(Wnd* window)
{
    // The bar is a left cap 102 wide, a stretched middle and a right cap 130 wide. It starts 102
    // left of the frame and ends at its right edge: a frame at x 300, 400 wide, gets caps at 198
    // and 570 with a middle of 270 between them. Narrower than 130, it has no middle and the caps
    // meet.
    if (advPartsTexture() == nullptr)
        return;
    const WndFrameRecord& frame = *wndGetFrameRecord(window);
    const bool cursor = wndGetValue(window) == 1;
    const float h = cursor ? 68.0f : 61.0f;
    const float row = cursor ? 284.0f : 16.0f;
    const float alpha = frame.alpha;
    const float x = frame.x - 102.0f;
    const float y = frame.y + 13.0f - h / 2.0f;
    const float middle = frame.w + 102.0f - 232.0f;
    wndGraphics().setScreenSpace(kHalfWidth, kHalfHeight);
    advDrawParts(x, y, 102.0f, h, 2072.0f, row, 408.0f, 4.0f * h, alpha);
    const float right = x + 102.0f + std::max(middle, 0.0f);
    if (middle > 0.0f)
        advDrawParts(x + 102.0f, y, middle, h, 2520.0f, row, 24.0f, 4.0f * h, alpha);
    advDrawParts(right, y, 130.0f, h, 2840.0f, row, 520.0f, 4.0f * h, alpha);
}

std::int32_t contentProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        drawBar(window);
    return 0;
}

Wnd* makeContent(const AdvSelectOption& option, float width)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndSelectContent";
    desc.style = kWndStyleCentreLines;
    desc.frameKind = 0;
    desc.x = option.rowX;
    desc.y = option.rowY;
    desc.w = width;
    desc.h = kContentHeight;
    desc.proc = contentProc;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    wndSetFont(window, 0, kGlyphWidth, kGlyphWidth);
    wndSetSpacing(window, -3.0f, 0.0f);
    wndKerningOn(window);
    wndSetClip(window, false);
    wndSetEdging(window, false);
    wndSetShadow(window, false);
    wndSetTextEx(window, option.text, 0.0f, 0.0f, 0);
    wndSetSize(window, width, kContentHeight);
    wndSetAlpha(window, 0.0f);
    return window;
}

// The content windows follow the list: alpha, cursor colour, easing towards their rows.
void updateContents(AdvSelectWork& work, Wnd* list)
{
    const float alpha = wndGetAlpha(list);
    for (AdvSelectOption& option : work.options) {
        if (!wndIsOpen(option.content))
            continue;
        Wnd* content = option.content;
        wndSetAlpha(content, alpha);
        const bool cursor = isCursorRow(work, list, option);
        // Centres the text, then shifts it 8 to the left: 8 bytes are 4 glyphs or 104 wide, so in
        // a list 400 wide the text starts at (400 - 104) / 2 - 8 = 140.
        const float textX =
            // NOLINTNEXTLINE(bugprone-integer-division): whole glyphs: two bytes each
            (wndGetContentWidth(list) - static_cast<float>(std::strlen(option.text) / 2) * kGlyphWidth) * 0.5f - 8.0f;
        wndSetTextPos(content, textX, 0.0f);
        wndSetTextColor(content, cursor ? kColourCursor : kColourOther);
        wndSetValue(content, cursor ? 1 : 0);
        float x = 0.0f, y = 0.0f;
        wndGetPos(content, &x, &y);
        const float targetX = option.rowX - (cursor ? kCursorShift : 0.0f);
        // Each call covers a quarter of the way left: from 100 towards a cursor row's 80, x goes
        // to 95, then 91.25. y is not eased.
        wndSetPos(content, x + (targetX - x) * 0.25f, option.rowY, false);
    }
}

void perFrame(AdvSelectWork& work, Wnd* list)
{
    const std::int32_t rows = list->list.rowCount;
    for (std::int32_t n = 1; n <= rows; ++n) {
        AdvSelectOption* option = optionOfItem(work, wndGetItem(list, n));
        if (option == nullptr)
            continue;
        // show is the handshake with the layout: kWndMsgRow sets it, this pass uses it and clears
        // it below. A row not laid out again before the next frame message loses its window.
        if (option->show != 0 && !wndIsOpen(option->content)) {
            option->content = makeContent(*option, wndGetContentWidth(list));
        } else if (option->show == 0 && option->content != nullptr) {
            wndClose(option->content);
            option->content = nullptr;
        }
        option->show = 0;
    }
    updateContents(work, list);
}

std::int32_t listProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t b)
{
    // Handled before the work is looked up, since openWindow attaches the work only after
    // wndCreate has returned.
    if (message == kWndMsgCreated) {
        wndKerningOn(window);
        wndSetClip(window, false);
        wndSetFontHeight(window, 0, 64.0f);
        wndSetSpacing(window, -3.0f, 0.0f);
        return 0;
    }
    AdvSelectWork* work = workOf(window);
    if (work == nullptr)
        return 0;
    switch (message) {
    case kWndMsgLayoutBegin: {
        std::int32_t items = 0;
        for (const WndItem* item = window->mainItem.next; item != nullptr; item = item->next)
            ++items;
        window->list.rowCount = items;
        break;
    }
    case kWndMsgRow: {
        // Fixed rows come without their item: the row's number names it.
        const auto* row = reinterpret_cast<const WndListRow*>(b);
        if (row == nullptr || row->rowNumber <= 0)
            break;
        const WndItem* item = row->item != nullptr ? row->item : wndGetItem(window, row->rowNumber);
        if (AdvSelectOption* option = optionOfItem(*work, item)) {
            option->rowX = row->x + wndGetContentX(window);
            option->rowY = row->y + wndGetContentY(window);
            option->show = 1;
        }
        break;
    }
    case kWndMsgRemoveItem:
        // For this message b is the item itself, not a row. The bar is a separate window and has
        // to be closed with its item, as closeWindows leaves the bars alone.
        if (AdvSelectOption* option = optionOfItem(*work, reinterpret_cast<const WndItem*>(b)); option != nullptr) {
            if (option->content != nullptr)
                wndClose(option->content);
            option->content = nullptr;
        }
        break;
    case kWndMsgEveryFrame:
        perFrame(*work, window);
        break;
    default:
        break;
    }
    return 0;
}

// ---- the question --------------------------------------------------------------------------------

std::int32_t questionProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // The window's value is 0 until it has been placed, so the placing happens once. A 300 x 80
    // question lands at x 480 - 150 = 330 and y 270 - 80 - 16 = 174.
    if (message != kWndMsgEveryFrame || wndGetValue(window) != 0)
        return 0;
    float marginX = 0.0f, marginY = 0.0f;
    wndGetFrameMargins(window, &marginX, &marginY);
    float w = 0.0f, h = 0.0f;
    wndGetSize(window, &w, &h);
    // No wider than its margins means the text has not been laid out yet; the window stays at
    // alpha 0 and is tried again next frame.
    if (w <= marginX)
        return 0;
    // Once laid out: centred across, its bottom 16 above the centre.
    wndSetPos(window, kHalfWidth / 2.0f - w / 2.0f, kHalfHeight / 2.0f - h - kQuestionGap, false);
    wndSetAlpha(window, 1.0f);
    wndSetValue(window, 1);
    return 0;
}

Wnd* makeQuestion(const char* text)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndSelectMsg";
    desc.style = kQuestionStyle;
    desc.frameKind = 4;
    desc.x = 0.0f;
    desc.y = 0.0f;
    desc.w = 0.0f;
    desc.h = 0.0f;
    desc.proc = questionProc;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    wndSetAlpha(window, 0.0f);
    wndSetValue(window, 0);
    wndSetTextColor(window, kColourCursor);
    wndKerningOn(window);
    wndSetClip(window, false);
    wndSetEdging(window, false);
    wndSetShadow(window, false);
    wndSetText(window, text);
    return window;
}

void openWindow(AdvSelectWork& work)
{
    if (work.questionText[0] != '\0')
        work.question = makeQuestion(work.questionText);
    advSetSkip(false);
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndSelect";
    // Without a question the list is centred vertically; with one it is placed at y 272, just
    // below the middle at 270, while the question ends above it at 254.
    desc.style = kListStyle | (work.questionText[0] == '\0' ? kWndStyleCentreY : 0u);
    desc.frameKind = 0;
    desc.x = kHalfWidth / 2.0f;
    desc.y = 272.0f;
    desc.w = 200.0f;
    desc.h = 100.0f;
    desc.proc = listProc;
    desc.anim = noAnimation;
    desc.halfResolution = 1;
    work.list = wndCreate(&desc);
    if (work.list == nullptr)
        return;
    wndSetWork(work.list, &work);
    float widest = 0.0f;
    int count = 0;
    for (AdvSelectOption& option : work.options) {
        option.show = 0;
        widest = std::max(widest, optionWidth(work.list, option.text));
        // Free slots get no row, so row and slot numbers can differ: slots 0 and 3 make two
        // adjacent rows. The item therefore carries the option's value.
        if (option.text[0] == '\0')
            continue;
        wndAddTextItem(work.list, &option.item, 0.0f, 0.0f, option.text, 0, option.value);
        ++count;
    }
    float marginX = 0.0f, marginY = 0.0f;
    wndGetFrameMargins(work.list, &marginX, &marginY);
    wndSetSize(work.list, widest, static_cast<float>(std::min(count, kMostRows)) * kRowHeight + marginY);
    wndRefresh(work.list);
    // The list opens with no active cursor; up, down or the pointer wakes it in advChoiceInput,
    // and a decide press before that picks nothing.
    wndDisableInput(work.list);
    work.chosenIndex = -1;
}

void closeWindows(AdvSelectWork& work)
{
    if (work.question != nullptr)
        wndClose(work.question);
    work.question = nullptr;
    // The list pointer stays set: command 100 still watches the window through it and clears it
    // once closed.
    if (work.list != nullptr)
        wndClose(work.list);
}

bool triggered(std::uint32_t mask) { return VxPad_IsTriggered(VxPad_Get(0), mask) != 0; }

} // namespace

void advChoiceInit(AdvSelectWork& work)
{
    // Overwrites the pointers without closing anything, so this must not run on a block whose
    // windows are still open.
    work.list = nullptr;
    work.question = nullptr;
    work.questionText[0] = '\0';
    for (int i = 0; i < kAdvChoiceSlots; ++i) {
        AdvSelectOption& option = work.options[i];
        option = AdvSelectOption{};
        option.value = i;
    }
    work.chosenIndex = -1;
    work.chosenValue = 0;
}

void advChoiceRelease(AdvSelectWork& work)
{
    for (AdvSelectOption& option : work.options) {
        if (option.content != nullptr)
            wndDestroy(option.content);
        option.content = nullptr;
        option.text[0] = '\0';
    }
    if (work.question != nullptr)
        wndDestroy(work.question);
    work.question = nullptr;
    if (work.list != nullptr) {
        // Detached first: listProc leaves the block alone without its work, so messages sent while
        // the list is destroyed cannot reach it.
        wndSetWork(work.list, nullptr);
        wndDestroy(work.list);
    }
    work.list = nullptr;
}

int advChoiceCommand(AdvSelectWork& work, std::int32_t command, std::int32_t slot, const char* text,
                     std::int32_t value, std::uint32_t& step, std::int32_t* chosen)
{
    switch (command) {
    case 0:
        // Frees the slots but leaves the question, which stays until command 20 replaces or
        // empties it or the block is initialised again.
        for (int i = 0; i < kAdvChoiceSlots; ++i) {
            work.options[i].text[0] = '\0';
            work.options[i].value = i;
        }
        return 1;
    case 10: {
        // A negative slot asks for a random free one: each free slot draws a number and the
        // highest wins, the lower slot on a tie. If slots 1 and 3 draw 400 and 730, slot 3 is
        // taken. With no free slot the option is dropped.
        if (slot < 0) {
            std::int32_t best = 0;
            slot = -1;
            for (int i = 0; i < kAdvChoiceSlots; ++i) {
                if (work.options[i].text[0] != '\0')
                    continue;
                const std::int32_t r = mgsRandInt(1, 1000);
                if (r > best) {
                    best = r;
                    slot = i;
                }
            }
            if (slot < 0)
                return 1;
        }
        if (slot >= kAdvChoiceSlots)
            return 1;
        AdvSelectOption& option = work.options[slot];
        textCopyBounded(option.text, sizeof option.text, text != nullptr ? text : "");
        option.value = value;
        return 1;
    }
    case 20:
        textCopyBounded(work.questionText, sizeof work.questionText, text != nullptr ? text : "");
        return 1;
    case 100:
        // The first call opens the windows, later ones poll. step is left at 1, so another show
        // needs it back at 0.
        if (step == 0) {
            openWindow(work);
            step = 1;
            return 0;
        }
        if (wndIsOpen(work.list))
            return 0;
        if (work.list != nullptr) {
            wndSetWork(work.list, nullptr);
            work.list = nullptr;
        }
        if (chosen != nullptr)
            *chosen = work.chosenValue;
        return 1;
    default:
        return 1;
    }
}

int advChoiceInput(AdvSelectWork& work)
{
    Wnd* list = work.list;
    // A closing list counts as not open, so a decision is reported once and later presses are
    // ignored.
    if (!wndIsOpen(list) || (list->runtime & kWndClosing) != 0)
        return -1;
    // The first up or down only wakes the cursor; returning here keeps the same press from also
    // moving it.
    if (work.chosenIndex == -1 && triggered(kPadUp | kPadDown)) {
        // 0 only marks the cursor as active; the list holds the real selection until the decision
        // below.
        work.chosenIndex = 0;
        wndEnableInput(list);
        return 0;
    }
    // The pointer over a row's bar (in 1920 x 1080 units) moves the cursor; a press decides.
    bool decided = false;
    updateContents(work, list);
    const MouseState& mouse = mouseStateGet();
    const bool pressed = mouse.pressed[0] != 0;
    const bool moved = mouse.moved != 0;
    for (AdvSelectOption& option : work.options) {
        // A resting pointer is ignored, otherwise it would pull the cursor back from wherever the
        // pad moved it.
        if (!wndIsOpen(option.content) || (!moved && !pressed))
            continue;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        wndGetPos(option.content, &x, &y);
        wndGetSize(option.content, &w, &h);
        // The hit area starts 40 above the doubled window position and is 100 high: a bar at 300,
        // 200 and 400 wide takes x from 600 up to 1400 and y from 360 up to 460, upper ends
        // excluded.
        const float left = x * 2.0f, top = y * 2.0f - 40.0f;
        if (mouse.x < left || mouse.x >= left + w * 2.0f || mouse.y < top || mouse.y >= top + 100.0f)
            continue;
        wndEnableInput(list);
        if (work.chosenIndex == -1)
            work.chosenIndex = 0;
        const int row = rowOf(list, option);
        if (row != wndListGetSelection(list)) {
            sndPlaySe(kSeCursor);
            wndSetListCursor(list, row);
        }
        if (pressed) {
            sndPlaySe(kSeDecide);
            decided = true;
        }
        break;
    }
    // Comes after the pointer and before the selection is read, so a pad move in this frame counts
    // for the decision.
    wndProcessInput(list, nullptr);
    if (work.chosenIndex != -1 && triggered(vxPadDecideMask))
        decided = true;
    if (!decided)
        return 0;
    // From here chosenIndex holds the real row. Row and value are read before closeWindows takes
    // the list down; row 2 is item 3.
    work.chosenIndex = wndListGetSelection(list);
    work.chosenValue = wndGetItemValue(list, work.chosenIndex + 1);
    wndPlaySound(kWndSoundDecide);
    closeWindows(work);
    return 1;
}

void advChoiceSetAlpha(AdvSelectWork& work, float alpha)
{
    // An unplaced question is skipped, since its alpha of 0 hides it until questionProc has
    // centred it. The bars take the list's alpha in updateContents.
    if (work.question != nullptr && wndGetValue(work.question) != 0)
        wndSetAlpha(work.question, alpha);
    if (work.list != nullptr)
        wndSetAlpha(work.list, alpha);
}
