/*
 * Runs the CG picture gallery as a small state machine driven by its layout's callback: the
 * after-draw event draws the viewer's picture, then runs one step, whose answer becomes the next
 * state. One work block, reached through g_gallery, holds page, slot and viewer progress; the node
 * callbacks read it to fill in the layout's parts. The slots in it are a copy of the unlock flags
 * for one page, so they must be rebuilt whenever the page changes, before a step reads the
 * selection. The steps treat frames 0 as their entry and do their setup there. The cg functions at
 * the end hold the table arithmetic and unlock rules and work without an open gallery.
 */
#include "GameLayer/LibraryRoom/EventCgGallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/LibraryRoom/LibraryScreens.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/MenuCursor.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr const char* kEventCgGalleryLayout = "eventCG.CL3";
constexpr const char* kEventCgGalleryPictureFolder = "/EVENT/STILL/PICT/";
constexpr const char* kGuidePath = "/vorlanth/Texture/common02.tid";
// This one file is drawn at one texel per screen unit instead of two, and counts as scrollable
// whatever its texture width.
constexpr const char* kFullWidthPicture = "000701.tid";
// With this game-mode bit set, every variant the table lists counts as unlocked, whatever its own
// flag says.
constexpr std::int32_t kEventCgGalleryEverythingOpenBit = 27;
constexpr std::int32_t kHelpText = 752;
constexpr std::int32_t kSceneMusic = 2;
constexpr std::uint32_t kMaskUp = 1, kMaskDown = 2, kMaskLeft = 4, kMaskRight = 8;
constexpr std::uint32_t kMaskPageLeft = 0x100, kMaskPageRight = 0x200, kMaskReplay = 0x8000;
constexpr std::int32_t kSoundDecide = 1, kSoundCursor = 2, kSoundCancel = 3, kSoundRefused = 6;
// With 15 slots to a page this gives three rows, which the wrap in cgMoveSlot relies on.
constexpr std::int32_t kColumns = 5;
// Both are screen units: one frame of scrolling moves 10, so crossing from 0 to 980 takes 98
// frames.
constexpr float kScrollStep = 10.0f, kScrollMax = 980.0f;
constexpr float kScreenWidth = 1920.0f, kScreenHeight = 1080.0f;
constexpr std::int32_t kViewerFadeFrames = 10;
// How far (screen units) the pointer may move between press and release for a click.
constexpr float kClickSlack = 8.0f;
// The fade slot the screen fade uses.
constexpr std::int32_t kScreenFadeSlot = 6;
// The guide texture is the resident sheet "common02.tid" (resident texture 2).
constexpr std::int32_t kGuideResidentTexture = 2;

// Scenes by table index; record 58's is offered only under the rule of
// cgReplayEventOf.
constexpr std::int16_t kReplayEvents[kCgReplayEvents] = {
    0,    0,    0,    6,    0,    0,    5,    0,    1142, 8,    0,    19,   44,   0,    0,    546,
    200,  203,  558,  1130, 1144, 240,  242,  559,  1131, 1143, 278,  280,  560,  1137, 1145, 142,
    145,  561,  1132, 1146, 104,  106,  562,  1133, 1147, 317,  318,  563,  1134, 1148, 356,  564,
    1135, 1149, 392,  565,  1136, 1150, 430,  566,  1138, 1151, 1139, 1140, 1141};
// Record 58 replays event 1139, but cgReplayEventOf answers 0 for it until variant 0 of record 29
// is unlocked.
constexpr std::int32_t kConditionalReplay = 58, kConditionRecord = 29;

// The one open gallery, null when there is none. It makes a second open refuse and lets the node
// callbacks, which do not use their user argument, find the work.
CgGalleryWork* g_gallery = nullptr;
// The viewer's picture is kept outside the work, so it has to be released separately when the
// viewer or the gallery ends.
GptTexture* g_eventCgGalleryPicture = nullptr;
// Loaded once at open for the viewer's scroll hints, and kept until the gallery ends.
GptTexture* g_guide = nullptr;
// Set by pointerOverThumbnails and taken by stepThumbnails in the same frame, where it counts as a
// decide press.
bool g_clicked = false;
// Where the pointer was on the viewer's last frame, for the drag's direction.
float g_pointerX = -1.0f;

// The clamp covers both ends: with 61 records page 0 holds 15, page 4 holds 61 - 60 = 1, and page
// 5 gives -14, which becomes 0.
std::int32_t filledOn(std::int32_t page) { return std::clamp(cgCount() - page * kCgPageSlots, 0, kCgPageSlots); }
// The table index of the selection: page 2, slot 3 is record 33.
std::int32_t recordOf(const CgGalleryWork* work) { return work->page * kCgPageSlots + work->slot; }
bool lastPage(const CgGalleryWork* work) { return work->page >= work->pageCount - 1; }

// Null for a slot outside the page's array, so callers must test the answer before reading it.
const CgSlot* selectedSlot(const CgGalleryWork* work)
{
    return work->slot >= 0 && work->slot < kCgPageSlots ? &work->slots[work->slot] : nullptr;
}

// Goes by the slot copy made at the last buildPage, where one unlocked variant of the record is
// enough. The viewer and the replay are both offered under this test.
bool slotUnlocked(const CgGalleryWork* work)
{
    const CgSlot* slot = selectedSlot(work);
    return slot != nullptr && slot->unlocked != 0 && recordOf(work) < cgCount();
}

// True on the press and again on each repeat, so a held key keeps stepping. Scrolling in the
// viewer uses VxPad_IsHeld instead, to move on every frame.
bool keyDown(const VxPadState* pad, std::uint32_t mask)
{
    return VxPad_IsTriggered(pad, mask) != 0 || VxPad_IsRepeat(pad, mask) != 0;
}

// Refreshes the slot copy and the totals behind the percentage together. Call it after any change
// of page, since selectedSlot reads the copy and not the table.
void buildPage(CgGalleryWork* work)
{
    cgBuildPage(work->page, work->slots);
    cgCountTotals(&work->unlockedTotal, &work->variantTotal);
}

// ---- the viewer's picture ----------------------------------------------------------------------------

// Starts loading variant `variant` of the selected record behind a screen
// faded to black at once.
void loadVariant(CgGalleryWork* work, std::int32_t variant)
{
    const CgRecord* record = cgRecord(recordOf(work));
    // A missing record or a variant out of range gives an empty name, so viewedFile and the path
    // are still well-formed strings.
    const char* file = record != nullptr && variant >= 0 && variant < kCgVariants ? record->files[variant] : "";
    std::snprintf(work->viewedFile, sizeof work->viewedFile, "%s", file);
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", kEventCgGalleryPictureFolder, file);
    libraryLoadPicture(&g_eventCgGalleryPicture, path);
    work->loadFrames = 0;
    // A negative position means there is no earlier frame to compare with, so a button still held
    // from before cannot scroll the new picture at once.
    g_pointerX = -1.0f;
    fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
    // Puts stepViewer back into its waiting part until the new picture can be drawn. The scroll
    // position is left alone here, so it carries over from one variant to the next.
    work->fadedIn = 0;
}

// Begins a CG from its first variant and the left edge. The slots must already belong to the
// current page, because the number of variants to step through is taken from them.
void startViewing(CgGalleryWork* work)
{
    work->viewIndex = 0;
    const CgSlot* slot = selectedSlot(work);
    work->viewCount = slot != nullptr ? slot->unlockedVariants : 0;
    work->scrollX = 0.0f;
    loadVariant(work, 0);
}

bool fullWidthPicture(const CgGalleryWork* work) { return std::strcmp(work->viewedFile, kFullWidthPicture) == 0; }

// The picture over the whole screen from scrollX: u runs over 1920 of W
// units, W half the texel width (the full width for the full-width
// picture), v over 1080 of H the same way.
void drawViewer(const CgGalleryWork* work)
{
    if (!gptTextureIsDrawable(g_eventCgGalleryPicture) || work->fadedIn == 0)
        return;
    // At two texels per unit a scrollX of 100 shows u from 200 to 4040; for the full-width picture
    // it shows 100 to 2020.
    const float texelsPerUnit = fullWidthPicture(work) ? 1.0f : 2.0f;
    drawTexturedRectF(0.0f, 0.0f, kScreenWidth, kScreenHeight, work->scrollX * texelsPerUnit, 0.0f,
                      (work->scrollX + kScreenWidth) * texelsPerUnit, kScreenHeight * texelsPerUnit, 1.0f, 1.0f, 1.0f,
                      1.0f, g_eventCgGalleryPicture);
    if (work->guide == 0 || !gptTextureIsDrawable(g_guide))
        return;
    // The scroll hints: an arrow at either side of the screen (the right one
    // mirrored) with the drag sign beneath it.
    drawTexturedRectF(40.0f, 510.0f, 100.0f, 570.0f, 1522.0f, 14.0f, 1582.0f, 74.0f, 1.0f, 1.0f, 1.0f, 1.0f, g_guide);
    // The mirroring comes from swapping the u ends, 1582 to 1522, over the same cell as the left
    // arrow.
    drawTexturedRectF(1820.0f, 510.0f, 1880.0f, 570.0f, 1582.0f, 14.0f, 1522.0f, 74.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                      g_guide);
    drawTexturedRectF(28.0f, 580.0f, 112.0f, 632.0f, 1030.0f, 1100.0f, 1114.0f, 1152.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                      g_guide);
    drawTexturedRectF(1808.0f, 580.0f, 1892.0f, 632.0f, 1030.0f, 1100.0f, 1114.0f, 1152.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                      g_guide);
}

// ---- the step ---------------------------------------------------------------------------------------

void changePage(CgGalleryWork* work, std::int32_t direction)
{
    // Adding pageCount before the remainder keeps it from going negative: from page 0 of 5, a step
    // of -1 gives (0 - 1 + 5) % 5 = 4. The divisor is not 0 because cgPageCount answers at least
    // 1.
    work->page = static_cast<std::int16_t>((work->page + direction + work->pageCount) % work->pageCount);
    // The new page may hold fewer CGs, so slot 9 becomes slot 0 on a page with one. An empty page
    // also gives 0.
    work->slot = std::min(work->slot, std::max(filledOn(work->page) - 1, 0));
    buildPage(work);
}

// The pointer over a thumbnail selects it; a click there sets the latch.
// On the last page only its first thumbnail is shown.
void pointerOverThumbnails(CgGalleryWork* work)
{
    const MouseState& mouse = mouseStateGet();
    const std::int32_t shown = lastPage(work) ? 1 : kCgPageSlots;
    for (std::int32_t n = 0; n < std::min(shown, filledOn(work->page)); ++n) {
        // Cells are 295 by 210 at a pitch of 323 by 236, so the gaps between them select nothing.
        // Slot 7 is column 2, row 1, with its corner at 804, 480.
        if (!mouseInRect(158 + 323 * (n % kColumns), 244 + 236 * (n / kColumns), 295, 210))
            continue;
        // Hovering selects only while the mouse moves; otherwise a pointer at rest on a thumbnail
        // would undo each move made with the keys.
        if (mouse.moved != 0 && work->slot != n) {
            work->slot = n;
            systemSoundPlay(kSoundCursor);
        }
        if (mouse.clicked[0] != 0) {
            work->slot = n;
            g_clicked = true;
        }
        return;
    }
}

// Handles one action a frame in a fixed order: slot move, page change, decide, cancel, replay.
// Each branch returns, so a lower one pressed in the same frame has no effect.
std::uint32_t stepThumbnails(CgGalleryWork* work)
{
    // Entry from the viewer or a replay also passes here, so flags set in the meantime show in the
    // slots and the percentage.
    if (work->frames == 0)
        buildPage(work);
    const VxPadState* pad = VxPad_Get(0);
    MouseState& mouse = mouseStateGet();
    pointerOverThumbnails(work);
    const bool clicked = g_clicked;
    // The latch is cleared before any branch can return, so a click that loses to a direction key
    // is dropped rather than acting a frame later.
    g_clicked = false;
    const std::int32_t filled = filledOn(work->page);
    CgMove move{};
    bool moved = true;
    if (keyDown(pad, kMaskUp))
        move = CgMove::Up;
    else if (keyDown(pad, kMaskDown))
        move = CgMove::Down;
    else if (keyDown(pad, kMaskLeft))
        move = CgMove::Left;
    else if (keyDown(pad, kMaskRight))
        move = CgMove::Right;
    else
        moved = false;
    if (moved) {
        work->slot = cgMoveSlot(work->slot, filled, move);
        systemSoundPlay(kSoundCursor);
        return kCgThumbnails;
    }
    const bool pageLeft = keyDown(pad, kMaskPageLeft) || mouse.wheel < 0;
    const bool pageRight = !pageLeft && (keyDown(pad, kMaskPageRight) || mouse.wheel > 0);
    if (pageLeft || pageRight) {
        // The wheel value belongs to the shared mouse state; clearing it uses up the turn, so it
        // cannot change the page a second time.
        mouse.wheel = 0;
        changePage(work, pageLeft ? -1 : 1);
        systemSoundPlay(kSoundCursor);
        return kCgThumbnails;
    }
    if (menuCursorDecidePressed(pad, false) || clicked) {
        if (!slotUnlocked(work)) {
            systemSoundPlay(kSoundRefused);
            return kCgThumbnails;
        }
        systemSoundPlay(kSoundDecide);
        return kCgViewer;
    }
    if (menuCursorCancelPressed(pad, 0, false) || mouse.clicked[1] != 0) {
        systemSoundPlay(kSoundCancel);
        return kCgClose;
    }
    if (VxPad_IsTriggered(pad, kMaskReplay) != 0 || mouse.clicked[2] != 0) {
        // A locked CG is treated like one without a scene: both give 0 and the refusal sound.
        const std::int32_t event = slotUnlocked(work) ? cgReplayEventOf(recordOf(work)) : 0;
        if (event == 0) {
            systemSoundPlay(kSoundRefused);
            return kCgThumbnails;
        }
        systemSoundPlay(kSoundDecide);
        // Must be stored before the state changes, since stepReplay starts whatever event it finds
        // here.
        work->replay = static_cast<std::int16_t>(event);
        return kCgReplay;
    }
    return kCgThumbnails;
}

// Back to the thumbnails with the picture released.
std::uint32_t leaveViewer()
{
    libraryLoadPicture(&g_eventCgGalleryPicture, nullptr);
    return kCgThumbnails;
}

// Works in two parts. While fadedIn is 0 it waits for the picture behind the black screen; after
// that it waits for the fade to end and then takes input. Loading another variant or CG returns it
// to the first part.
std::uint32_t stepViewer(CgGalleryWork* work)
{
    if (work->frames == 0)
        startViewing(work);
    // The frame count goes up only while the picture exists and has not failed, because the tests
    // before it end the condition early. The message uses that count to tell a timeout from a
    // failed load.
    if (work->fadedIn == 0) {
        // A picture that cannot be shown must not leave the screen black.
        if (gptTextureIsFailed(g_eventCgGalleryPicture) || g_eventCgGalleryPicture == nullptr || ++work->loadFrames > kWaitLimitFrames) {
            diagPrint("event CG gallery: %s%s %s; back to the thumbnails\n", kEventCgGalleryPictureFolder, work->viewedFile,
                      work->loadFrames > kWaitLimitFrames ? "not loaded in time" : "failed to load");
            // loadVariant left the screen black, so this way out has to undo the fade itself
            // before it returns to the thumbnails.
            fadeInScreen(kViewerFadeFrames, 0.0f, 0.0f, 0.0f);
            systemSoundPlay(kSoundRefused);
            return leaveViewer();
        }
        if (!gptTextureIsDrawable(g_eventCgGalleryPicture))
            return kCgViewer;
        fadeInScreen(kViewerFadeFrames, 0.0f, 0.0f, 0.0f);
        work->fadedIn = 1;
        // One screen at two texels per unit is 3840 texels, which fits in a width of 4096; a wider
        // texture has more to show at the side.
        const bool wide = g_eventCgGalleryPicture->low.width > 4096 || fullWidthPicture(work);
        work->scrollable = wide ? 1 : 0;
        work->guide = wide ? 1 : 0;
    }
    // Input waits until the fade is over, so a press during it neither skips a variant nor leaves
    // the viewer.
    if (!fadeIsIdle(kScreenFadeSlot))
        return kCgViewer;
    const VxPadState* pad = VxPad_Get(0);
    MouseState& mouse = mouseStateGet();
    if (menuCursorCancelPressed(pad, 0, false) || mouse.clicked[1] != 0) {
        systemSoundPlay(kSoundCancel);
        return leaveViewer();
    }
    // A click decides; the release that ends a drag across the picture does not.
    const bool click = mouse.clicked[0] != 0 && std::abs(mouse.x - mouse.pressX[0]) <= kClickSlack &&
                       std::abs(mouse.y - mouse.pressY[0]) <= kClickSlack;
    if (menuCursorDecidePressed(pad, false) || click) {
        // With three unlocked variants the index goes 0, 1, 2 and the next decide leaves. A count
        // of 0 or 1 leaves on the first decide.
        if (work->viewIndex + 1 >= work->viewCount)
            return leaveViewer();
        systemSoundPlay(kSoundDecide);
        ++work->viewIndex;
        loadVariant(work, work->viewIndex);
        return kCgViewer;
    }
    const bool previous = keyDown(pad, kMaskPageLeft) || mouse.wheel < 0;
    const bool next = !previous && (keyDown(pad, kMaskPageRight) || mouse.wheel > 0);
    if (previous || next) {
        mouse.wheel = 0;
        systemSoundPlay(kSoundDecide);
        // Copies are passed because page is 16 bits wide in the work while the search takes 32-bit
        // pointers. They are stored back only when an unlocked CG was found.
        std::int32_t page = work->page, slot = work->slot;
        if (cgFindUnlocked(&page, &slot, next ? 1 : -1)) {
            work->page = static_cast<std::int16_t>(page);
            work->slot = slot;
            // Needed before startViewing, which would otherwise take the variant count from the
            // slots of the page just left.
            buildPage(work);
        }
        // Runs even when the search ends on the same CG, which then starts again from its first
        // variant.
        startViewing(work);
        return kCgViewer;
    }
    // A drag needs a position from an earlier frame. Only its direction counts: however far the
    // pointer moved, the view shifts by one kScrollStep, towards the side the pointer moves to.
    const bool dragging = mouse.held[0] != 0 && mouse.dragging != 0 && g_pointerX >= 0.0f;
    const bool scrollLeft = VxPad_IsHeld(pad, kMaskLeft) != 0 || (dragging && mouse.x < g_pointerX);
    const bool scrollRight = VxPad_IsHeld(pad, kMaskRight) != 0 || (dragging && mouse.x > g_pointerX);
    // Updated without a drag as well, so that the first frame of a drag is compared with the frame
    // just before it.
    g_pointerX = mouse.x;
    if (work->scrollable != 0 && (scrollLeft || scrollRight)) {
        // Left wins when both directions are asked for. The limits hold scrollX between 0 and 980.
        work->scrollX = scrollLeft ? std::max(work->scrollX - kScrollStep, 0.0f)
                                   : std::min(work->scrollX + kScrollStep, kScrollMax);
        // The hints go away at the first scroll and come back when the next wide picture has faded
        // in.
        work->guide = 0;
    }
    return kCgViewer;
}

// Starts the stored event on its first frame and stays in this state while the event part is
// active. The thumbnails return only after it has ended.
std::uint32_t stepReplay(CgGalleryWork* work)
{
    if (work->frames == 0) {
        reqEveSetFlag(0);
        advStartEvent(work->replay);
    }
    if (advIsActive())
        return kCgReplay;
    // Music that is still playing is left to run; the scene's music is started only when nothing
    // plays.
    if (sndGetBgmPlayingCount() == 0)
        sndPlayBgm(sndGetSceneBgm(kSceneMusic));
    work->replay = 0;
    return kCgThumbnails;
}

// Runs the step of the current state and stores its answer. False means the gallery is to close,
// either because a step just asked for it or because the state is already the closing one.
bool eventCgGalleryStep(CgGalleryWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kCgThumbnails: next = stepThumbnails(work); break;
    case kCgViewer: next = stepViewer(work); break;
    case kCgReplay: next = stepReplay(work); break;
    case kCgClose:
    default: return false;
    }
    screenStepStore(work->state, work->frames, next);
    return next != kCgClose;
}

// ---- node callbacks ----------------------------------------------------------------------------------

bool eventCgGalleryUpdating(TiPart* part, std::int32_t message)
{
    return message == kTiMsgUpdate && g_gallery != nullptr && tiIsPartHidden(part) == 0;
}

std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (eventCgGalleryUpdating(part, message))
        screenSetSystemText(tiFindPart(part, "text"), kHelpText);
    return 0;
}

std::int32_t percentCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (eventCgGalleryUpdating(part, message))
        layoutSetNumber(part, cgPercent(g_gallery->unlockedTotal, g_gallery->variantTotal));
    return 0;
}

std::int32_t pageCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (!eventCgGalleryUpdating(part, message))
        return 0;
    layoutSetNumber(tiFindPart(part, "left"), g_gallery->page + 1);
    layoutSetNumber(tiFindPart(part, "right"), g_gallery->pageCount);
    return 0;
}

std::int32_t thumbnailListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                   std::int32_t)
{
    if (!eventCgGalleryUpdating(part, message))
        return 0;
    const bool last = lastPage(g_gallery);
    for (std::int32_t n = 1; n <= kCgPageSlots; ++n) {
        TiPart* thumbnail = layoutFindNumbered(part, "%d", n);
        if (thumbnail == nullptr)
            continue;
        // Parts are numbered from 1 but records and slots from 0: on page 2, part 3 shows record
        // 32 from slots[2].
        const std::int32_t record = g_gallery->page * kCgPageSlots + n - 1;
        const bool shown = (!last || n == 1) && record < cgCount();
        tiShowPartIf(thumbnail, shown);
        if (!shown)
            continue;
        const CgSlot& slot = g_gallery->slots[n - 1];
        // The list shows a CG's picture and counts by its first variant, whereas slotUnlocked
        // accepts any variant.
        const bool first = cgVariantUnlocked(record, 0);
        // Pattern 0 stands for a locked CG, and page p uses pattern p + 1, so each part needs one
        // pattern for every page.
        layoutSelectPattern(tiFindPart(thumbnail, "thumbnail"), first ? g_gallery->page + 1 : 0);
        tiShowPartIf(tiFindPart(thumbnail, "cursol"), n - 1 == g_gallery->slot);
        TiPart* sabun = tiFindPart(thumbnail, "sabun");
        const bool variants = first && slot.variants >= 2;
        tiShowPartIf(sabun, variants);
        if (variants) {
            // The first variant is left out of both numbers: with 4 variants and 2 unlocked the
            // part reads 1 and 3. The left number cannot fall below 0, as the first variant is one
            // of the unlocked.
            layoutSetNumber(tiFindPart(sabun, "left"), slot.unlockedVariants - 1);
            layoutSetNumber(tiFindPart(sabun, "right"), slot.variants - 1);
        }
    }
    return 0;
}

std::int32_t titleCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (!eventCgGalleryUpdating(part, message))
        return 0;
    const std::int32_t record = recordOf(g_gallery);
    const CgRecord* cg = cgRecord(record);
    tiSetPartText(part, cg != nullptr && cgVariantUnlocked(record, 0) ? cg->title : libraryUnknownText(), 0);
    return 0;
}

// Draws the replay hint under the same conditions as the replay button in stepThumbnails, so it
// appears only where the button would start a scene. Unlike the other callbacks it acts on
// kTiMsgUpdated.
std::int32_t guideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdated || g_gallery == nullptr || tiIsPartHidden(part) != 0 || !slotUnlocked(g_gallery) ||
        cgReplayEventOf(recordOf(g_gallery)) == 0)
        return 0;
    TiPart* at = tiFindPart(part, "guid1");
    float position[3];
    // Without a "guid1" part the position of the part itself serves as the anchor.
    tiGetPartWorldPosition(at != nullptr ? at : part, position);
    drawResidentSprite(kGuideResidentTexture, 1522.0f, 14.0f, 60.0f, 60.0f, position[0] - 124.0f, position[1] + 1.0f,
                       60.0f, 60.0f);
    drawResidentSprite(kGuideResidentTexture, 1030.0f, 1100.0f, 84.0f, 52.0f, position[0] - 64.0f, position[1] + 4.0f,
                       84.0f, 52.0f);
    return 0;
}

// ---- the layout ---------------------------------------------------------------------------------------

void eventCgGalleryEnd(CgGalleryWork* work)
{
    if (g_gallery == work)
        g_gallery = nullptr;
    mgsMemFree(work);
    libraryLoadPicture(&g_eventCgGalleryPicture, nullptr);
    libraryLoadPicture(&g_guide, nullptr);
}

void eventCgGalleryOnBuilt(TiLayout* layout, CgGalleryWork* work)
{
    work->layout = layout;
    tiSetPartCallbackByName(layout, "help", helpCallback);
    tiSetPartCallbackByName(layout, "%", percentCallback);
    tiSetPartCallbackByName(layout, "page", pageCallback);
    tiSetPartCallbackByName(layout, "thumbnail_list", thumbnailListCallback);
    tiSetPartCallbackByName(layout, "CGtitle", titleCallback);
    tiSetPartCallbackByName(layout, "guid", guideCallback);
    // The part callbacks read the slots and totals, so these are filled again once the layout
    // exists.
    buildPage(work);
    work->anim = PopupAnim{};
}

std::int32_t eventCgGalleryLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    // The work travels as the layout's user value, so it is this layout's own work even if
    // g_gallery has changed.
    auto* work = reinterpret_cast<CgGalleryWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kEventCgGalleryLayout, work, eventCgGalleryEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: eventCgGalleryOnBuilt(layout, work); break;
    case kTiEventAfterDraw:
        // The drawing comes before the step, which may release or replace the picture. Being in
        // the after-draw event, it also covers the thumbnails beneath.
        if (work->state == kCgViewer)
            drawViewer(work);
        screenRunStep(layout, work, eventCgGalleryStep);
        break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, eventCgGalleryEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

bool cgVariantUnlocked(std::int32_t record, std::int32_t variant)
{
    const CgRecord* cg = cgRecord(record);
    // The variant range is tested before the flag array is read, and it also keeps bit 27 from
    // opening variants the record does not have.
    if (cg == nullptr || variant < 0 || variant >= cg->variants)
        return false;
    return gameModeTestBit(kEventCgGalleryEverythingOpenBit) || progTestFlag(cg->flags[variant]) != 0;
}

bool cgIsUnlocked(std::int32_t record)
{
    // Running to kCgVariants is fine for shorter or unknown records, since cgVariantUnlocked
    // answers false past a record's count.
    for (std::int32_t v = 0; v < kCgVariants; ++v)
        if (cgVariantUnlocked(record, v))
            return true;
    return false;
}

// Rounds up: 60 records give 74 / 15 = 4 pages and 61 give 75 / 15 = 5. An empty table gives 0,
// raised to 1.
std::int32_t cgPageCount() { return std::max((cgCount() + kCgPageSlots - 1) / kCgPageSlots, 1); }

std::int32_t cgBuildPage(std::int32_t page, CgSlot slots[kCgPageSlots])
{
    std::memset(slots, 0, sizeof(CgSlot) * kCgPageSlots);
    // The test for a negative page is needed because filledOn would count such a page as filled:
    // 61 records and page -1 give 76, clamped to 15.
    const std::int32_t filled = page >= 0 ? filledOn(page) : 0;
    for (std::int32_t n = 0; n < filled; ++n) {
        const std::int32_t record = page * kCgPageSlots + n;
        const CgRecord* cg = cgRecord(record);
        std::int16_t unlocked = 0;
        for (std::int32_t v = 0; v < cg->variants; ++v)
            unlocked = static_cast<std::int16_t>(unlocked + (cgVariantUnlocked(record, v) ? 1 : 0));
        slots[n] = {static_cast<std::uint8_t>(unlocked > 0 ? 1 : 0), static_cast<std::int16_t>(n),
                    static_cast<std::int16_t>(cg->variants), unlocked};
    }
    return filled;
}

void cgCountTotals(std::int16_t* unlocked, std::int16_t* variants)
{
    // The sums are kept in 32 bits and narrowed to 16 only when they are handed out.
    std::int32_t open = 0, all = 0;
    for (std::int32_t i = 0; i < cgCount(); ++i) {
        const CgRecord* cg = cgRecord(i);
        all += cg->variants;
        for (std::int32_t v = 0; v < cg->variants; ++v)
            open += cgVariantUnlocked(i, v) ? 1 : 0;
    }
    *unlocked = static_cast<std::int16_t>(open);
    *variants = static_cast<std::int16_t>(all);
}

std::int32_t cgPercent(std::int32_t unlocked, std::int32_t variants)
{
    // The division rounds down, so 299 of 300 reads 99 and 100 appears only when everything is
    // unlocked.
    return variants > 0 ? unlocked * 100 / variants : 0;
}

std::int32_t cgReplayEventOf(std::int32_t record)
{
    if (record < 0 || record >= kCgReplayEvents)
        return 0;
    if (record == kConditionalReplay && !cgVariantUnlocked(kConditionRecord, 0))
        return 0;
    return kReplayEvents[record];
}

// Up and Down keep the column and wrap over three rows; Left and Right run through the page in
// order. The result is then clamped to the filled slots, so with 7 filled, Up from slot 2 aims at
// 12 and lands on 6, as does Down from 3, which aims at 8.
std::int32_t cgMoveSlot(std::int32_t slot, std::int32_t filled, CgMove move)
{
    const std::int32_t last = std::max(filled - 1, 0);
    std::int32_t next = slot;
    switch (move) {
    case CgMove::Up:
        next = slot - kColumns;
        if (next < 0)
            next = slot + 2 * kColumns;
        break;
    case CgMove::Down:
        next = slot + kColumns;
        if (next >= kCgPageSlots)
            next = slot - 2 * kColumns;
        break;
    case CgMove::Left:
        next = slot - 1;
        // Left from slot 0 aims at slot 14, which the clamp turns into the last filled slot.
        if (next < 0)
            next = kCgPageSlots - 1;
        break;
    case CgMove::Right:
        next = slot + 1;
        // Right wraps at the last filled slot as well; without that test the clamp would hold it
        // there.
        if (next >= kCgPageSlots || next >= filled)
            next = 0;
        break;
    }
    return std::clamp(next, 0, last);
}

bool cgFindUnlocked(std::int32_t* page, std::int32_t* slot, std::int32_t direction)
{
    const std::int32_t count = cgCount();
    if (count == 0)
        return false;
    // Table order is page order: the search walks the records round from
    // the current one.
    const std::int32_t from = std::clamp(*page * kCgPageSlots + *slot, 0, count - 1);
    // Running up to count brings the search back to the starting record last, so a lone unlocked
    // CG finds itself.
    for (std::int32_t step = 1; step <= count; ++step) {
        // The second remainder deals with negative values: from record 0 of 61 going back, -1
        // becomes 60, which is page 4, slot 0.
        const std::int32_t record = ((from + direction * step) % count + count) % count;
        if (cgIsUnlocked(record)) {
            *page = record / kCgPageSlots;
            *slot = record % kCgPageSlots;
            return true;
        }
    }
    return false;
}

// Prepares everything but the layout. It refuses while a gallery is open, and sets g_gallery only
// after the work is filled in.
CgGalleryWork* imageStillDictionaryCreateWork(ScreenLink* link)
{
    if (g_gallery != nullptr)
        return nullptr;
    auto* work = static_cast<CgGalleryWork*>(
        screenEntryAllocate(link, sizeof(CgGalleryWork), "LibraryRoom/imageStillDictionary"));
    if (work == nullptr)
        return nullptr;
    screenLinkHold(work->link, link);
    libraryLoadPicture(&g_eventCgGalleryPicture, nullptr);
    work->page = 0;
    work->slot = 0;
    work->scrollX = 0.0f;
    work->pageCount = cgPageCount();
    // The latch outlives a gallery, so it is cleared here lest an old click decide on the first
    // frame.
    g_clicked = false;
    libraryLoadPicture(&g_guide, kGuidePath);
    buildPage(work);
    g_gallery = work;
    return work;
}

bool imageStillDictionaryOpen(ScreenLink* link)
{
    CgGalleryWork* work = imageStillDictionaryCreateWork(link);
    if (work == nullptr)
        return false;
    // On failure the steps of the open are taken back: were g_gallery left set, each later open
    // would be refused.
    if (screenLoadLayout(kEventCgGalleryLayout, kScreenPriorityFull, eventCgGalleryLayoutCallback, work) == nullptr) {
        g_gallery = nullptr;
        libraryLoadPicture(&g_guide, nullptr);
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

// Gives callers that build the layout themselves access to the callback, which is local to this
// source.
std::int32_t imageStillDictionaryLayoutCallback(TiLayout* layout, std::int32_t event, void* argument,
                                                std::intptr_t user, TiPart* part)
{
    return eventCgGalleryLayoutCallback(layout, event, argument, user, part);
}

CgGalleryWork* imageStillDictionaryGetWork() { return g_gallery; }

GptTexture* imageStillDictionaryGetPicture() { return g_eventCgGalleryPicture; }

GptTexture* imageStillDictionaryGetGuide() { return g_guide; }
