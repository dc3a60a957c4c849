// Window records, their lifecycle, the draw list and the three per-frame passes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndWork.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// At 60 frames a second 72 steps make a full turn, so the cursor pulse repeats every 1.2 seconds;
// wndUpdateAll scales the step for other frame rates.
constexpr float kPulseStep = 0.0872665f; // 5 degrees a frame
constexpr float kPatternPeriod = 20.0f;  // seconds
// Largest offset of a frame in the default animation, reached when progress is 0.
constexpr float kAnimSlide = 10.0f;

// Style bits a descriptor may set. The top bit and kWndStyleInputOff are masked out, so a window
// cannot be created with its input off; wndDisableInput sets that afterwards.
constexpr std::uint32_t kDescriptorStyles = 0x7FFFFFFF & ~static_cast<std::uint32_t>(kWndStyleInputOff);

// Stands in when a descriptor names no proc, so a created window has a callable proc and messages
// to it do nothing.
std::int32_t silentProc(Wnd*, std::int32_t, std::intptr_t, std::intptr_t) { return 0; }

// Inserts a window that is not in the list behind other, or at the head when other is null. The
// old links of the window are overwritten, so a linked window must go through takeOut first. List
// order is draw order: the head is drawn first and the last window ends up on top.
void linkAfter(Wnd* window, Wnd* other)
{
    WndSystemWork* work = wndWork();
    if (other == nullptr) {
        window->previous = nullptr;
        window->next = work->head;
        if (work->head)
            work->head->previous = window;
        work->head = window;
    } else {
        window->previous = other;
        window->next = other->next;
        if (other->next)
            other->next->previous = window;
        other->next = window;
    }
    window->runtime |= kWndLinked;
}

// Walks the whole list, as the work record keeps no tail pointer. Null means the list is empty,
// which linkAfter takes as "insert at the head".
Wnd* lastWindow()
{
    Wnd* last = wndWork()->head;
    while (last && last->next)
        last = last->next;
    return last;
}

// Requires a linked window: with no previous window it is taken for the head, and work->head is
// overwritten. Clearing kWndLinked also gives a pool record back, since that flag is what
// wndCreate tests to find a free one.
void takeOut(Wnd* window)
{
    WndSystemWork* work = wndWork();
    if (window->previous)
        window->previous->next = window->next;
    else
        work->head = window->next;
    if (window->next)
        window->next->previous = window->previous;
    window->previous = window->next = nullptr;
    window->runtime &= ~kWndLinked;
}

// Empties the item chain behind mainItem, which is part of the window record itself and stays. The
// loop reads mainItem.next afresh each time and ends because wndItemUnlink takes the item off the
// chain. The proc hears of an item after it has been unlinked, so it can no longer reach it
// through the window.
void removeExtraItems(Wnd* window)
{
    while (WndItem* item = window->mainItem.next) {
        wndItemUnlink(item);
        window->runtime |= kWndContentDirty | kWndLayoutDirty;
        wndSend(window, kWndMsgRemoveItem, 0, reinterpret_cast<std::intptr_t>(item));
    }
}

// The window after the one remembered before a step; the head when there was
// none, or when that window has left the list meanwhile.
Wnd* followOn(Wnd* before)
{
    // The caller keeps the predecessor and not the window itself, because the step may have moved
    // or unlinked the window. Starting again from the head costs only a walk, since windows
    // already updated are skipped.
    if (before == nullptr || (before->runtime & kWndLinked) == 0)
        return wndWork()->head;
    return before->next;
}

// One window's update: take over the pending flags, ask the animation whether it has ended, then
// rebuild layout and text as the dirty flags demand. kWndUpdated is set before any callback runs,
// so wndUpdateAll does not update the window again when its walk meets it a second time.
void updateOne(Wnd* window, float frameRate)
{
    window->runtime |= window->pending;
    window->pending = 0;
    window->runtime |= kWndUpdated;

    // NOLINTNEXTLINE(bugprone-branch-clone): no animation and one that has ended both clear the flag; the closing check must come between
    if (window->anim == nullptr) {
        window->style &= ~kWndStyleAnimating;
    } else if (window->runtime & kWndClosing) {
        // Phase 1 asks whether the closing animation is over. When it is, the window is unlinked
        // here and must not be touched again in this update.
        if (window->anim(window, 1)) {
            wndUnlink(window);
            return;
        }
        // While this style is on, wndDrawAll draws the window through its anim callback instead of
        // wndDrawWindow.
        window->style |= kWndStyleAnimating;
    } else if (window->anim(window, 0)) {
        window->style &= ~kWndStyleAnimating;
    } else {
        window->style |= kWndStyleAnimating;
    }
    // The anim callback may have closed or destroyed the window itself; the layout and text steps
    // below are meant for a linked window.
    if ((window->runtime & kWndLinked) == 0)
        return;

    // Rows and pages are laid out before the text is rebuilt; automatic size and line layout
    // follow after it, because they work on the finished text.
    if (window->runtime & kWndLayoutDirty) {
        wndSend(window, kWndMsgLayoutBegin);
        wndListLayout(window);
        wndCountPages(window);
    }
    wndRebuildText(window);
    wndRefreshGlyphs(window);
    // The flag is read again instead of remembered, so a layout request raised during the text
    // rebuild is still met in this frame.
    if (window->runtime & kWndLayoutDirty) {
        wndAutoSize(window);
        wndLayoutLines(window);
        wndSend(window, kWndMsgLayoutEnd);
    }
    wndTextTick(window, frameRate);
}

} // namespace

// Drops the message when there is no window or no proc, and discards the proc's answer.
// wndSendUserMessage is the variant that returns it.
void wndSend(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b)
{
    if (window != nullptr && window->proc != nullptr)
        window->proc(window, message, a, b);
}

// Length of a frame in sixtieths of a second: 30 frames a second give 2, 120 give 0.5. A rate of
// zero or less counts as 60 and gives 1.
float wndStepOf(float frameRate) { return frameRate > 0.0f ? 60.0f / frameRate : 1.0f; }

// ---- creation and ending -------------------------------------------------------------

WndDesc* wndDescInit(WndDesc* desc)
{
    // x, y, w and h are not touched here; the caller has to fill them in before wndCreate reads
    // them.
    desc->name = nullptr;
    desc->style = 0;
    desc->frameKind = 1;
    desc->colorIndex = 0;
    desc->window = nullptr;
    desc->proc = nullptr;
    desc->anim = nullptr;
    desc->halfResolution = 0;
    desc->layoutSpace = 0;
    return desc;
}

// Builds a window in the caller's record, or in a free pool record when the descriptor has none,
// and appends it to the draw list, so it starts on top. Returns null without a work record or
// descriptor, with a full pool, or when the caller's record is still linked.
Wnd* wndCreate(const WndDesc* desc)
{
    WndSystemWork* work = wndWork();
    if (work == nullptr || desc == nullptr)
        return nullptr;
    Wnd* window = desc->window;
    bool pooled = false;
    if (window == nullptr) {
        for (Wnd& record : work->windows) {
            if ((record.runtime & kWndLinked) == 0) {
                window = &record;
                pooled = true;
                break;
            }
        }
        if (window == nullptr)
            return nullptr;
    } else if (window->runtime & kWndLinked) {
        // The flag is read before the record is cleared, so a caller's own record must have a
        // defined runtime field, such as zero, before its first use.
        return nullptr;
    }

    // Everything the record held is lost here, including the work pointer and value, so callers
    // set those after creation or in the answer to kWndMsgCreated.
    std::memset(static_cast<void*>(window), 0, sizeof(Wnd));
    window->runtime = kWndInputHeld | kWndLayoutDirty;
    window->style = (desc->style & kDescriptorStyles) | (pooled ? std::uint32_t{kWndStylePool} : 0u);
    window->halfResolution = desc->halfResolution;
    window->layoutSpace = desc->layoutSpace;
    // The name is copied into the record and cut to its size, so the descriptor's string need not
    // outlive this call.
    std::snprintf(window->name, sizeof window->name, "%s", desc->name != nullptr ? desc->name : "unknown");

    WndFrameRecord& frame = window->frame;
    frame.frameKind = desc->frameKind;
    // With a centre style the descriptor gives the middle, while the record stores the left and
    // top edge: x 960 and w 400 are stored as 760. wndGetPos turns this back into 960.
    frame.x = (window->style & kWndStyleCentreX) ? desc->x - desc->w / 2 : desc->x;
    frame.y = (window->style & kWndStyleCentreY) ? desc->y - desc->h / 2 : desc->y;
    frame.w = desc->w;
    frame.h = desc->h;
    frame.requestedHeight = desc->h;
    // A colour index outside the palette takes its nearest end, so the copies below stay inside
    // the tables.
    std::int32_t color = std::clamp(desc->colorIndex, 0, kWndPaletteSize - 1);
    std::memcpy(frame.colorA, work->paletteA[color], sizeof frame.colorA);
    std::memcpy(frame.colorB, work->paletteB[color], sizeof frame.colorB);
    frame.alpha = 1.0f;
    window->proc = desc->proc != nullptr ? desc->proc : silentProc;
    window->anim = desc->anim != nullptr ? desc->anim : wndDefaultAnim;

    window->mainItem.scale = 1.0f;
    window->mainItem.colorIndex = desc->frameKind >= 4 ? 18 : 0;
    window->list.rowsToShow = -1;
    window->text.fadeSpeed = 1.0f;
    window->text.lineSpacing = (window->style & kWndStyleRuled) ? 1.0f : 0.0f;
    window->text.scale = 1.0f;
    window->caretIndex = -1;

    // The last window is looked up while the new one is still outside the list, so it cannot be
    // linked behind itself.
    Wnd* last = lastWindow();
    linkAfter(window, last);
    wndKerningOn(window);
    wndSetFont(window, 3, 22.0f, 22.0f);
    // Sent once the window is linked and has its font and defaults, so the proc can already work
    // with it. The dirty flags and pointerInput are set after the answer and override what the
    // proc did to them.
    wndSend(window, kWndMsgCreated);
    window->runtime |= kWndContentDirty | kWndLayoutDirty;
    window->pending |= kWndContentDirty | kWndLayoutDirty;
    window->pointerInput = 1;
    return window;
}

// A pool window with an animation only begins to close: it stays linked and drawn until updateOne
// finds the animation over. Other windows, among them those in a caller's own record, are unlinked
// before this returns. The result is null on every path, so a caller can assign it to its window
// pointer.
Wnd* wndClose(Wnd* window)
{
    WndSystemWork* work = wndWork();
    if (window == nullptr || work == nullptr || (window->runtime & kWndClosing) ||
        (window->runtime & kWndLinked) == 0)
        return nullptr;
    if ((window->style & kWndStylePool) && window->anim != nullptr) {
        window->runtime |= kWndClosing;
        // The timer has been running since the window opened; the closing animation measures from
        // zero.
        window->animTimer = 0.0f;
        window->style |= kWndStyleAnimating;
        wndSend(window, kWndMsgClosing);
        removeExtraItems(window);
        // removeExtraItems may just have raised these flags. Clearing them keeps the removal from
        // causing a new layout of a window that is on its way out.
        window->runtime &= ~(kWndContentDirty | kWndLayoutDirty);
    } else {
        wndSend(window, kWndMsgClosing);
        wndUnlink(window);
    }
    return nullptr;
}

// Ends a window at once, without a closing animation. A window already closing has had
// kWndMsgClosing from wndClose, so it is not sent a second time.
Wnd* wndDestroy(Wnd* window)
{
    if (window == nullptr || wndWork() == nullptr || (window->runtime & kWndLinked) == 0)
        return nullptr;
    if ((window->runtime & kWndClosing) == 0)
        wndSend(window, kWndMsgClosing);
    wndUnlink(window);
    return nullptr;
}

// Final step of both ways to end a window. The window leaves the list first, so wndIsOpen is
// already false when the proc receives the item messages and kWndMsgUnlinked, which comes last.
void wndUnlink(Wnd* window)
{
    if (window->runtime & kWndLinked)
        takeOut(window);
    removeExtraItems(window);
    wndReturnGlyphs(window);
    wndSend(window, kWndMsgUnlinked);
}

bool wndIsOpen(const Wnd* window) { return window != nullptr && (window->runtime & kWndLinked) != 0; }

// ---- draw list ---------------------------------------------------------------------

void wndBringToFront(Wnd* window)
{
    if (window == nullptr || (window->runtime & kWndLinked) == 0)
        return;
    // Taken out first, so lastWindow cannot return this very window. If it was the only one,
    // lastWindow gives null and it goes back in as the head.
    takeOut(window);
    linkAfter(window, lastWindow());
}

// Puts the window directly behind other in draw order, so it is drawn just after it. A null other
// sends it to the head, below the rest. Nothing changes if either window is not linked.
void wndMoveAfter(Wnd* window, Wnd* other)
{
    if (window == nullptr || window == other || (window->runtime & kWndLinked) == 0)
        return;
    if (other != nullptr && (other->runtime & kWndLinked) == 0)
        return;
    takeOut(window);
    linkAfter(window, other);
}

// ---- passes --------------------------------------------------------------------------

void wndSendFrameMessage()
{
    WndSystemWork* work = wndWork();
    if (work == nullptr)
        return;
    for (Wnd* window = work->head; window != nullptr;) {
        // Saved before the message, because unlinking in the answer clears the window's own next
        // pointer.
        Wnd* next = window->next;
        if ((window->runtime & kWndFrameMessageSent) == 0) {
            // Marked before sending, so a window that moves further back in its answer is passed
            // over when the walk meets it again.
            window->runtime |= kWndFrameMessageSent;
            wndSend(window, kWndMsgEveryFrame);
            // A window that moved or closed in its answer: go on from where
            // the list now stands (sent windows are passed over).
            if (window->runtime & kWndLinked)
                next = window->next;
        }
        window = next;
    }
}

// Advances the shared timers, then updates the linked windows in list order. Callbacks may move,
// close or create windows on the way, so the walk goes on from the remembered predecessor, and the
// runtime flags tell it which windows are done.
void wndUpdateAll(float frameRate)
{
    WndSystemWork* work = wndWork();
    if (work == nullptr)
        return;
    float step = wndStepOf(frameRate);
    work->step = step;
    work->cursorPhase += step * kPulseStep;
    while (work->cursorPhase >= 2.0f * kPi)
        work->cursorPhase -= 2.0f * kPi;
    // Maps the sine from -1..1 to 0..1 and then to 0.3..1.0, so the cursor dims but does not
    // vanish.
    work->cursorPulse = (std::sin(work->cursorPhase) + 1.0f) * 0.5f * 0.7f + 0.3f;
    // Counts seconds, unlike the cursor phase, which counts in steps of a sixtieth.
    work->patternTimer += frameRate > 0.0f ? 1.0f / frameRate : 1.0f / 60.0f;
    if (work->patternTimer > kPatternPeriod)
        work->patternTimer -= kPatternPeriod;

    Wnd* window = work->head;
    while (window != nullptr) {
        if ((window->style & kWndStyleTopmost) && (window->runtime & kWndMovedToFront) == 0) {
            // Set before the move, so each topmost window is moved once and the walk does not
            // chase it to the end again and again. Several topmost windows keep their order among
            // themselves.
            window->runtime |= kWndMovedToFront;
            Wnd* before = window->previous;
            wndBringToFront(window);
            window = followOn(before);
            continue;
        }
        if (window->runtime & kWndUpdated) {
            window = window->next;
            continue;
        }
        Wnd* before = window->previous;
        updateOne(window, frameRate);
        // When the window has stayed in place this returns the same window; it now carries
        // kWndUpdated, and the next round steps past it.
        window = followOn(before);
    }
}

void wndDrawAll(float frameRate)
{
    WndSystemWork* work = wndWork();
    if (work == nullptr)
        return;
    float step = wndStepOf(frameRate);
    work->step = step;
    WndGraphics& graphics = wndGraphics();
    graphics.setPrimShader(0);
    graphics.setCullMode(0);
    graphics.setDepthMode(4, true);
    // Glyphs drawn into the font pages since the last upload must reach the textures before a
    // window uses them.
    for (FontSlot& slot : work->fonts)
        if (slot.file != nullptr)
            fontUploadDirtyPages(&slot);

    // Once a half-resolution window has been drawn, the 960 x 540 space
    // stays for the rest of the frame: dialogs drawn after it rely on that.
    bool halfSpace = false;
    for (Wnd* window = work->head; window != nullptr;) {
        Wnd* next = window->next;
        if (window->halfResolution && !halfSpace) {
            graphics.setScreenSpace(960.0f, 540.0f);
            halfSpace = true;
        }
        // A layout-space window draws through the layout mapping and a
        // double-space window in the 3840 x 2160 space; then the space of the
        // windows around it comes back.
        const bool layout = window->layoutSpace == kWndSpaceLayout || window->layoutSpace == kWndSpaceDouble;
        if (window->layoutSpace == kWndSpaceLayout)
            graphics.setWorldMatrix(kLayoutSpaceMatrix);
        else if (window->layoutSpace == kWndSpaceDouble)
            graphics.setScreenSpace(kWndDoubleSpaceWidth, kWndDoubleSpaceHeight);
        // Phases 2 and 3 draw the opening and the closing. The timer moves on after the draw, so
        // the first frame is drawn at 0: with an openLength of 10 and a step of 1 the default
        // animation draws at 0 to 9, and the update that finds 10 ends it.
        if (window->style & kWndStyleAnimating) {
            if (window->anim != nullptr)
                window->anim(window, (window->runtime & kWndClosing) ? 3 : 2);
            window->animTimer += step;
        } else {
            wndDrawWindow(window, frameRate);
        }
        if (layout)
            graphics.setScreenSpace(halfSpace ? 960.0f : 1920.0f, halfSpace ? 540.0f : 1080.0f);
        window->runtime &= ~kWndClearedAfterDraw;
        // If the window was unlinked while drawing, its next pointer is gone and the one saved
        // above is used.
        if (window->runtime & kWndLinked)
            next = window->next;
        window = next;
    }
    for (FontSlot& slot : work->fonts)
        if (slot.file != nullptr)
            fontCacheTick(&slot);
}

// ---- setters -----------------------------------------------------------------------

std::int32_t wndSetValue(Wnd* window, std::int32_t value)
{
    std::int32_t old = window->value;
    window->value = value;
    if (old != value)
        wndSend(window, kWndMsgValue, value, 0);
    return old;
}

void* wndSetWork(Wnd* window, void* work)
{
    if (window == nullptr)
        return nullptr;
    void* old = window->work;
    window->work = work;
    if (old != work)
        wndSend(window, kWndMsgWork, 0, reinterpret_cast<std::intptr_t>(work));
    return old;
}

// A relative move adds to the stored edge without regard to the centre styles, since edge and
// centre shift by the same amount. An absolute position means the centre on each axis that has its
// centre style.
void wndSetPos(Wnd* window, float x, float y, bool relative)
{
    if (window == nullptr)
        return;
    WndFrameRecord& frame = window->frame;
    if (relative) {
        frame.x += x;
        frame.y += y;
        return;
    }
    frame.x = (window->style & kWndStyleCentreX) ? x - frame.w / 2 : x;
    frame.y = (window->style & kWndStyleCentreY) ? y - frame.h / 2 : y;
}

// The size is kept at least as large as the two margins of each axis, so the content area cannot
// become negative. On a centred axis the middle stays put: going from w 400 to 300 moves x from
// 760 to 810, and the centre remains 960.
void wndSetSize(Wnd* window, float w, float h)
{
    if (window == nullptr)
        return;
    WndFrameRecord& frame = window->frame;
    const float* m = wndKindMargins(frame.frameKind);
    w = std::max(w, m[0] + m[2]);
    h = std::max(h, m[1] + m[3]);
    if (window->style & kWndStyleCentreX)
        frame.x += (frame.w - w) / 2;
    if (window->style & kWndStyleCentreY)
        frame.y += (frame.h - h) / 2;
    frame.w = w;
    frame.h = h;
    window->runtime |= kWndLayoutDirty;
}

void wndSetAlpha(Wnd* window, float alpha) { window->frame.alpha = alpha; }

// Hands the window back, null included, so the calls below can be nested.
static Wnd* setStyle(Wnd* window, std::uint32_t bit, bool on)
{
    if (window != nullptr)
        window->style = on ? window->style | bit : window->style & ~bit;
    return window;
}

Wnd* wndDim(Wnd* window) { return setStyle(window, kWndStyleDimmed, true); }
Wnd* wndUndim(Wnd* window) { return setStyle(window, kWndStyleDimmed, false); }
Wnd* wndHideCursor(Wnd* window) { return setStyle(window, kWndStyleCursorHidden, true); }
Wnd* wndShowCursor(Wnd* window) { return setStyle(window, kWndStyleCursorHidden, false); }
Wnd* wndDisableInput(Wnd* window) { return setStyle(window, kWndStyleInputOff, true); }
Wnd* wndEnableInput(Wnd* window) { return setStyle(window, kWndStyleInputOff, false); }

void wndSetDecided(Wnd* window)
{
    if (window != nullptr)
        window->runtime |= kWndDecided;
}

// Marks both flag sets: runtime serves an update still to come in this frame, while pending is
// merged in at the start of the window's next update and so survives runtime flags being cleared
// in between.
void wndRefresh(Wnd* window)
{
    window->runtime |= kWndContentDirty | kWndLayoutDirty;
    window->pending |= kWndContentDirty | kWndLayoutDirty;
}

std::int32_t wndSetRowCount(Wnd* window, std::int32_t count)
{
    std::int32_t old = window->list.rowCount;
    if (old != count) {
        window->list.rowCount = count;
        window->runtime |= kWndLayoutDirty;
    }
    // The result is how many rows were lost: going from 10 to 7 returns 3, from 7 to 10 returns
    // -3.
    return old - count;
}

std::int32_t wndSendUserMessage(Wnd* window, std::intptr_t a, std::intptr_t b)
{
    // Minus one stands for "nobody to ask", but a proc may return the same number itself.
    if (window == nullptr || window->proc == nullptr)
        return -1;
    return window->proc(window, kWndMsgUser, a, b);
}

// ---- getters -----------------------------------------------------------------------

std::int32_t wndGetValue(const Wnd* window) { return window->value; }
void* wndGetWork(const Wnd* window) { return window->work; }
const char* wndGetName(const Wnd* window) { return window->name; }
float wndGetAlpha(const Wnd* window) { return window->frame.alpha; }
std::int32_t wndGetFrameKind(const Wnd* window) { return window ? window->frame.frameKind : 0; }
WndFrameRecord* wndGetFrameRecord(Wnd* window) { return &window->frame; }

bool wndGetPos(const Wnd* window, float* x, float* y)
{
    if (window == nullptr)
        return false;
    const WndFrameRecord& frame = window->frame;
    if (x)
        *x = (window->style & kWndStyleCentreX) ? frame.x + frame.w / 2 : frame.x;
    if (y)
        *y = (window->style & kWndStyleCentreY) ? frame.y + frame.h / 2 : frame.y;
    return true;
}

bool wndGetSize(const Wnd* window, float* w, float* h)
{
    if (window == nullptr)
        return false;
    if (w)
        *w = window->frame.w;
    if (h)
        *h = window->frame.h;
    return true;
}

// Sixtieths of a second, cut to a whole number: 2.9 gives 2.
std::int32_t wndGetAnimTime(const Wnd* window) { return static_cast<std::int32_t>(window->animTimer); }

// Opening phases (0 and 2) run from 0 to 1, closing phases (1 and 3) from 1 to 0: with a
// closeLength of 8 and a timer of 2 the result is 0.75. Other phases give 0.
float wndAnimProgress(const Wnd* window, std::int32_t phase)
{
    WndSystemWork* work = wndWork();
    if (window == nullptr || work == nullptr)
        return 0.0f;
    if (phase == 0 || phase == 2)
        return std::min(window->animTimer / work->openLength, 1.0f);
    if (phase == 1 || phase == 3)
        return std::max(1.0f - window->animTimer / work->closeLength, 0.0f);
    return 0.0f;
}

bool wndAnimDone(const Wnd* window, std::int32_t phase)
{
    WndSystemWork* work = wndWork();
    if (window == nullptr || work == nullptr)
        return false;
    if (phase == 0 || phase == 2)
        return window->animTimer >= work->openLength;
    if (phase == 1 || phase == 3)
        return window->animTimer >= work->closeLength;
    return false;
}

// Gives the sum of both margins on each axis, which is what separates a window's size from its
// content size, and not the offset of the content.
bool wndGetKindMargins(std::int32_t frameKind, float* x, float* y)
{
    const float* m = wndKindMargins(frameKind);
    if (x)
        *x = m[0] + m[2];
    if (y)
        *y = m[1] + m[3];
    return true;
}

bool wndGetFrameMargins(const Wnd* window, float* x, float* y)
{
    if (window == nullptr)
        return false;
    return wndGetKindMargins(window->frame.frameKind, x, y);
}

float wndGetContentX(const Wnd* window) { return window->frame.x + wndKindMargins(window->frame.frameKind)[0]; }
float wndGetContentY(const Wnd* window) { return window->frame.y + wndKindMargins(window->frame.frameKind)[1]; }

float wndGetContentWidth(const Wnd* window)
{
    const float* m = wndKindMargins(window->frame.frameKind);
    return window->frame.w - m[0] - m[2];
}

float wndGetContentHeight(const Wnd* window)
{
    const float* m = wndKindMargins(window->frame.frameKind);
    return window->frame.h - m[1] - m[3];
}

void wndGetContentRect(const Wnd* window, WndRect* rect)
{
    rect->left = wndGetContentX(window);
    rect->top = wndGetContentY(window);
    rect->right = rect->left + wndGetContentWidth(window);
    rect->bottom = rect->top + wndGetContentHeight(window);
}

float wndGetDrawZ() { return 0.0f; }
float wndGetCursorPulse() { return wndWork() ? wndWork()->cursorPulse : 1.0f; }
bool wndInputDone(const Wnd* window) { return window != nullptr && (window->runtime & kWndInputRan) != 0; }
bool wndIsDecided(const Wnd* window) { return (window->runtime & kWndDecided) != 0; }
bool wndCursorMoved(const Wnd* window) { return window != nullptr && (window->runtime & kWndCursorMoved) != 0; }
bool wndIsSkipping(const Wnd* window) { return (window->runtime & kWndSkipping) != 0; }

// Counts pool records alone, so windows in a caller's own record do not show up. A window that is
// still playing its closing animation counts as used.
void wndPoolStats(std::int32_t* free, std::int32_t* used, std::int32_t* total)
{
    std::int32_t inUse = 0;
    if (WndSystemWork* work = wndWork())
        for (const Wnd& record : work->windows)
            inUse += (record.runtime & kWndLinked) ? 1 : 0;
    if (free)
        *free = kWndPoolSize - inUse;
    if (used)
        *used = inUse;
    if (total)
        *total = kWndPoolSize;
}

// ---- default animation ---------------------------------------------------------------

bool wndDefaultAnim(Wnd* window, std::int32_t phase)
{
    if (phase == 0 || phase == 1)
        return wndAnimDone(window, phase);
    if (phase != 2 && phase != 3)
        return false;
    // d is the distance from the fully open state: 1 to 0 while opening, 0 to 1 while closing.
    float d = 1.0f - wndAnimProgress(window, phase);
    // Drawn from a copy, so the window's real position and alpha stay as they are.
    WndFrameRecord copy = window->frame;
    copy.alpha *= 1.0f - d;
    std::int32_t kind = copy.frameKind;
    if (kind >= 1 && kind <= 3) {
        // Kinds 1 to 3 are widened on both sides evenly: at d 0.5 x moves 5 to the left and w
        // grows by 10.
        copy.x -= kAnimSlide * d;
        copy.w += 2.0f * kAnimSlide * d;
        wndDrawFrameOnly(window, &copy, false);
    } else if (kind >= 4) {
        // Skin kinds slide diagonally, coming in from the upper left and leaving towards the lower
        // right.
        float shift = (phase == 2 ? -kAnimSlide : kAnimSlide) * d;
        copy.x += shift;
        copy.y += shift;
        wndDrawFrameOnly(window, &copy, true);
    }
    return true;
}
