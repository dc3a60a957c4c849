// The world map part: set-up, the frame, the states, the draw tasks and the
// ending. The event handlers are in VxWorldmapEvents.cpp, touch and mouse in
// VxWorldmapInput.cpp.
#include "GameLayer/cards/VxWorldmap.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/VxWorldMapZoom.h"
#include "GameLayer/cards/facility/VxEventList.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxWorldmapArchive = 2;
constexpr const char* kSheetPath = "/Map/worldmap_sheet00.tid";
constexpr const char* kMenuSheetPath = "/SysMenu/system_menu00.tid";
constexpr std::int32_t kMapMusic = 19;
constexpr std::int32_t kSoundDecide = 0, kSoundBack = 2, kSoundCursor = 3;
constexpr std::int32_t kBaseMapSystemSound = 17;
constexpr std::int32_t kPartBaseMap = 34, kPartDeckChoose = 18, kPartConfiguration = 47, kPartSave = 48,
                       kPartLoad = 49;
constexpr std::int32_t kButtonBaseMap = 0, kButtonDeck = 1, kButtonBack = 2;
constexpr std::uint32_t kDeckButtonFlag = 206, kMenuFlag = 219;
constexpr std::uint32_t kPadZoomOut = 0x200, kPadBaseMap = 0x8000, kPadDeck = 0x4000, kPadMenu = 0x10;
// Frames between showing an event's marker above the walker and starting the event. It is skipped
// when the map is coming back from an event.
constexpr std::int32_t kEventStartWait = 60;
constexpr std::int32_t kAutoScrollFrames = 8;
constexpr float kWalkerLift = 32.0f;
constexpr float kVxWorldmapScreenWidth = 1920.0f, kVxWorldmapScreenHeight = 1080.0f;

// The system menu's entries: the flag that lists it (0 always), its row on the sheet.
struct MenuEntry {
    std::uint32_t flag;
    float texelTop;
};
// The position in this table is the entry number behind kEntrySave to kEntryQuit and the index
// into menuIds, so all three must change together. Entry 3 has flag 0 and is therefore always
// listed.
constexpr MenuEntry kMenuEntries[kVxWorldmapMenuEntries] = {{220, 0}, {221, 48}, {222, 96}, {0, 144}, {230, 192}};
constexpr std::int32_t kEntrySave = 0, kEntryLoad = 1, kEntryTutorials = 2, kEntryConfiguration = 3, kEntryQuit = 4;

// Set while the task is being created and freed when it is destroyed. It stays null if the
// allocation fails, which the first frame checks.
VxWorldmapWork* g_work = nullptr;
Task* g_task = nullptr;
// Kept outside the work block, so it outlasts one run of the map. While it is set, the marker, the
// camera glide and the event wait are skipped; stateArrive clears it once no event is waiting.
bool g_returning = false;

void vxWorldmapReleaseTexture(GptTexture*& texture)
{
    if (texture != nullptr)
        wndGraphics().releaseTexture(texture);
    texture = nullptr;
}

// A picture asked for that has not ended its load. A failed one has ended:
// it draws as nothing and the map goes on without it.
bool loading(const GptTexture* texture)
{
    return texture != nullptr && !wndGraphics().textureReady(texture) && !wndGraphics().textureFailed(texture);
}

// The title is null when its path couldn't be built, and a null picture doesn't count as loading,
// so the map doesn't wait for it.
bool everythingLoaded(const VxWorldmapWork* work)
{
    return !loading(work->sheet) && !loading(work->menuSheet) && !loading(work->title) && work->table.IsReady();
}

void killTask(Task*& task)
{
    // The manager may already be gone. The pointer is cleared either way, so a second call does
    // nothing.
    if (task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(task);
    task = nullptr;
}

void setPanelShown(VxWorldmapWork* work, bool on)
{
    work->panel.SetVisible(on);
    work->panel.SetTouchEnabled(on);
}

// Visibility and touch are switched together, so a hidden button doesn't react to touches.
void showButton(VxWorldmapWork* work, std::int32_t button, bool on)
{
    work->panel.SetSlotShown(button, on);
    work->panel.SetSlotTouchable(button, on);
}

void setCursorShown(VxWorldmapWork* work, bool on)
{
    work->cursor.visible = on ? 1 : 0;
    work->cursor.shown = on ? 1 : 0;
}

void walkerTarget(const VxWorldmapWork* work, float* x, float* y)
{
    work->walker.GetPosition(x, y);
    *y -= kWalkerLift / work->camera.GetViewFactor();
}

// ---- states ---------------------------------------------------------------------------------

void stateEventCheck(VxWorldmapWork* work);
void stateEnter(VxWorldmapWork* work);
void statePlaceEvent(VxWorldmapWork* work);
void stateArrive(VxWorldmapWork* work);
void stateReveal(VxWorldmapWork* work);
void stateRoam(VxWorldmapWork* work);
void stateEventStart(VxWorldmapWork* work);
void stateMenu(VxWorldmapWork* work);
void stateQuitConfirm(VxWorldmapWork* work);
void stateTutorial(VxWorldmapWork* work);
void stateLeave(VxWorldmapWork* work);
void stateEnd(VxWorldmapWork* work);

// This only notes which end of the fade is awaited: 1 for covered, 0 for clear. worldmapFrame
// clears fadePending when the effect gets there, and stateLeave waits for that.
void requestFade(VxWorldmapWork* work, bool cover)
{
    work->fadePending = 1;
    work->fadeDirection = cover ? 1 : 0;
}

// The first state of the part. Without events the path is stateEnter, statePlaceEvent,
// stateArrive, stateReveal and stateRoam; the map stays undrawn until stateEnter brings it up.
void stateEventCheck(VxWorldmapWork* work)
{
    if (!VxWorldmapTryEvent(work, 1, stateEventCheck))
        VxWorldmapSetState(work, stateEnter);
}

// Covers the screen, switches the table, walker and title on behind the cover, then lifts it. Each
// step is left through VxWorldmapSetStep, so it runs in a later frame than the one before.
void stateEnter(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        partShiftEffectStartNoCapture(kPartShiftBlack);
        VxWorldmapSetStep(work, 5, 0);
        return;
    case 5:
        work->table.visible = 1;
        work->walker.SetVisible(true);
        work->titleShown = 1;
        requestFade(work, false);
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10:
        // VxWorldmapShowStep needs several frames and is called again each frame until it answers
        // true.
        if (VxWorldmapShowStep(work))
            VxWorldmapSetState(work, statePlaceEvent);
        return;
    default: return;
    }
}

void statePlaceEvent(VxWorldmapWork* work)
{
    // Events found with 2 are handled before arrival: stateArrive is entered only when none is
    // left.
    const std::uint8_t* event = VxWorldmapEventAt(work, 2);
    if (event == nullptr) {
        VxWorldmapSetState(work, stateArrive);
        return;
    }
    if (!g_returning)
        work->walker.ShowEventMarker(event);
    VxWorldmapStartEvent(work, event, statePlaceEvent);
}

// The event at the walker's point waits: the camera on it, its marker
// above the walker, and Event start.
void meetPointEvent(VxWorldmapWork* work, const std::uint8_t* event, bool pan)
{
    // stateEventStart takes the event from this field, so it must be set before the state changes.
    work->pointEvent = event;
    if (!g_returning) {
        if (pan)
            work->camera.GlideTo(work->table.GetCurrentX(), work->table.GetCurrentY(), 4);
        // The walker shows the event's marker instead, so the point's own marker is hidden to
        // avoid showing it twice. RefreshMarkers in stateReveal runs before the player can roam
        // again.
        work->table.HideMarker(work->walker.current);
        work->walker.ShowEventMarker(event);
    }
    VxWorldmapSetState(work, stateEventStart);
}

void stateArrive(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
    case 10: {
        // An event waiting at the walker's point comes before the map's music and the reveal.
        const std::uint8_t* event = VxWorldmapEventAt(work, 8);
        if (event != nullptr) {
            meetPointEvent(work, event, true);
            return;
        }
        // Music starts only once no event is waiting, so it doesn't begin just to be cut off by
        // one.
        gamePlayBGM(kMapMusic);
        // The return from an event ends here; later events get their marker and wait again.
        g_returning = false;
        work->titleShown = 1;
        VxWorldmapSetStep(work, 20, 0);
        return;
    }
    case 20:
        // If the map is already on screen with no cover, this passes at once. After an event that
        // hid the map it fades the map back in.
        if (VxWorldmapShowStep(work))
            VxWorldmapSetState(work, stateReveal);
        return;
    default: return;
    }
}

// Gives control back to the player. The cursor is put on the walker's point, so name plate and
// decide start from there.
void enableRoam(VxWorldmapWork* work)
{
    showButton(work, kButtonBaseMap, true);
    showButton(work, kButtonDeck, dbGetSystemFlag(kDeckButtonFlag));
    showButton(work, kButtonBack, false);
    setPanelShown(work, true);
    work->cursor.SnapTo(work->walker.current);
    setCursorShown(work, true);
    work->plateEnabled = 1;
    work->inputEnabled = 1;
}

// Runs on arrival and after each walk that meets no event. It starts the reveal and waits for
// worldmapFrame, which advances it through UpdateReveal, before control returns.
void stateReveal(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
    case 10:
        work->table.StartReveal();
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20:
        if (work->table.revealActive != 0)
            return;
        // Following stops here, so the player can scroll away from the walker.
        work->follow = 0;
        work->table.RefreshMarkers();
        enableRoam(work);
        VxWorldmapSetState(work, stateRoam);
        return;
    default: return;
    }
}

// ---- Roam -----------------------------------------------------------------------------------

void openMenu(VxWorldmapWork* work)
{
    work->menu.Clear();
    // An id of -1 marks an entry that isn't listed, so stateMenu can't match it with a pressed
    // slot.
    std::fill(std::begin(work->menuIds), std::end(work->menuIds), -1);
    std::int32_t added = 0;
    for (std::int32_t i = 0; i < kVxWorldmapMenuEntries; ++i) {
        if (kMenuEntries[i].flag != 0 && !dbGetSystemFlag(kMenuEntries[i].flag))
            continue;
        // The menu puts its entries on the shared panel, so the id kept here is later compared
        // with work->pressed.
        work->menuIds[i] = work->menu.Add(0, kMenuEntries[i].texelTop, 224, 48, work->menuSheet);
        ++added;
    }
    // At most four rows show at once: all five entries give four rows and scrolling, two entries
    // give two.
    work->menu.SetVisibleRows(std::max<std::int32_t>(1, std::min<std::int32_t>(added, 4)));
    work->menu.SetCursor(0, 0);
    work->menu.Open();
    VxWorldmapSetState(work, stateMenu);
}

// The next shown point in table order from the cursor's point (or the
// walker's when the cursor is free), wrapping; -1 when no other is shown.
std::int32_t nextShownPoint(const VxWorldmapWork* work, std::int32_t direction)
{
    const std::int32_t count = work->table.GetCount();
    std::int32_t from = work->cursor.GetSnapped();
    if (from < 0)
        from = work->walker.current;
    if (count <= 0 || from < 0)
        return -1;
    for (std::int32_t n = 1; n < count; ++n) {
        // The remainder is taken twice because it can be negative in C++: with 5 points, going
        // back from 0 gives -1, then 4. n stays below count, so the starting point is never
        // returned.
        const std::int32_t i = ((from + direction * n) % count + count) % count;
        if (work->table.IsShown(i))
            return i;
    }
    return -1;
}

// The sticks: the first zooms about the cursor's map spot; at rest, the
// second brings back a cursor that left the view, or moves it.
void stickInput(VxWorldmapWork* work)
{
    const float zx = VxPad_GetStick(nullptr, 0, 0), zy = VxPad_GetStick(nullptr, 0, 1);
    if (zx != 0.0f || zy != 0.0f) {
        float mx = 0.0f, my = 0.0f;
        // The map spot under the cursor is read before the zoom and the cursor is put back on it
        // afterwards, because the zoom changes how screen positions map to the world.
        VxWorldmapCursorSpot(work, &mx, &my);
        work->camera.ZoomBy(0.1f * (zx - zy));
        VxWorldmapKeepCursorSpot(work, mx, my);
        return;
    }
    const bool pushed = VxPad_GetStick(nullptr, 1, 0) != 0.0f || VxPad_GetStick(nullptr, 1, 1) != 0.0f;
    const float cx = work->cursor.GetX(), cy = work->cursor.GetY();
    // Positions on the edge, such as exactly 1920, still count as inside.
    const bool away = cx < 0.0f || cx > kVxWorldmapScreenWidth || cy < 0.0f || cy > kVxWorldmapScreenHeight;
    if (pushed && away) {
        float mx = 0.0f, my = 0.0f;
        VxWorldmapCursorSpot(work, &mx, &my);
        // The cursor isn't moved here. The camera glides to its map spot, and input stays off
        // until stateRoam sees the glide end.
        VxWorldmapAutoScroll(work, mx, my);
        return;
    }
    work->cursor.Update();
}

// Used for walks, events and leaving alike. The zoom and drag flags are cleared too, so a gesture
// in progress doesn't carry on when input returns.
void hideForWalk(VxWorldmapWork* work)
{
    setPanelShown(work, false);
    setCursorShown(work, false);
    work->inputEnabled = 0;
    work->zoomActive = 0;
    work->dragActive = 0;
}

// The pad's decide button itself: a click that the window system turns
// into a decide (over a plate's window) is the map's own mouse path's.
bool decidePressed(const VxPadState* pad) { return pad != nullptr && (pad->triggered & vxPadDecideMask) != 0; }

// Handles one pad action per frame. The order of the tests sets the priority: decide, cancel,
// zoom, base map, deck, menu, arrows, then touch, mouse and sticks.
void roamPad(VxWorldmapWork* work)
{
    const VxPadState* pad = VxPad_Get(0);
    const bool walking = work->walking != 0;
    if (decidePressed(pad)) {
        const std::int32_t target = work->cursor.GetSnapped();
        // A free cursor isn't on any point, so decide has no target and makes no sound.
        if (target < 0)
            return;
        const std::uint8_t* event = VxWorldmapEventAt(work, 8);
        // Deciding on the walker's own point starts the event waiting there. In every other case
        // the target becomes the walk's goal, also during a walk.
        if (target == work->walker.current && event != nullptr && !walking) {
            hideForWalk(work);
            work->pointEvent = event;
            float x = work->table.GetX(target), y = work->table.GetY(target);
            y -= kWalkerLift / work->camera.GetViewFactor();
            work->camera.GlideTo(x, y, 4);
            work->table.HideMarker(target);
            work->walker.ShowEventMarker(event);
            VxWorldmapSetState(work, stateEventStart);
        } else {
            VxWorldmapWalkTo(work, target);
        }
        wndPlaySound(kSoundDecide);
        return;
    }
    if (VxPad_IsTriggered(pad, vxPadCancelMask)) {
        if (!walking) {
            // Cancel brings the view and the cursor back to the walker's point. It does nothing
            // during a walk.
            work->camera.SetCentre(work->table.GetCurrentX(), work->table.GetCurrentY());
            work->cursor.SnapTo(work->walker.current);
            wndPlaySound(kSoundCursor);
        }
        return;
    }
    if (VxPad_IsTriggered(pad, kPadZoomOut)) {
        float mx = 0.0f, my = 0.0f;
        VxWorldmapCursorSpot(work, &mx, &my);
        // Jumps to the default zoom of 0.64 about the cursor, in the same way as the stick zoom.
        work->camera.SetZoom(kVxWorldMapDefaultZoom);
        VxWorldmapKeepCursorSpot(work, mx, my);
        return;
    }
    if (VxPad_IsTriggered(pad, kPadBaseMap)) {
        // The key presses the panel's button instead of leaving directly, so stateRoam handles key
        // and touch in one place through work->pressed.
        if (!walking)
            work->panel.Press(kButtonBaseMap);
        return;
    }
    if (VxPad_IsTriggered(pad, kPadDeck)) {
        // The flag is tested here as well, because a key reaches this point whether or not the
        // button is shown.
        if (!walking && dbGetSystemFlag(kDeckButtonFlag))
            work->panel.Press(kButtonDeck);
        return;
    }
    if (VxPad_IsTriggered(pad, kPadMenu)) {
        if (!walking && dbGetSystemFlag(kMenuFlag)) {
            // Panel and cursor are hidden until the menu has opened; stateMenu then shows the
            // panel with only the back button.
            setPanelShown(work, false);
            setCursorShown(work, false);
            work->inputEnabled = 0;
            wndPlaySound(kSoundDecide);
            openMenu(work);
        }
        return;
    }
    const std::uint32_t arrows = 0x1 | 0x2 | 0x4 | 0x8;
    const std::uint32_t moved = (VxPad_IsTriggered(pad, arrows) | VxPad_IsRepeat(pad, arrows)) & arrows;
    if (moved != 0) {
        if (walking)
            return;
        // The arrow bits 0x1 and 0x4 step forward in table order and 0x2 and 0x8 step back. If
        // both kinds arrive together, forward wins.
        const std::int32_t direction = (moved & (0x1 | 0x4)) != 0 ? 1 : -1;
        const std::int32_t next = nextShownPoint(work, direction);
        if (next < 0)
            return;
        work->cursor.SnapTo(next);
        // The camera glides to the new point, which turns input off for the length of the glide
        // and keeps a held arrow from racing ahead of the view.
        VxWorldmapAutoScroll(work, work->table.GetX(next), work->table.GetY(next));
        wndPlaySound(kSoundCursor);
        return;
    }
    if (!VxWorldmapTouchInput(work))
        stickInput(work);
    if (!VxWorldmapMouseInput(work))
        stickInput(work);
}

// Three modes share this state, tested in this order: a walk in progress, a camera glide in
// progress, and free input. A pressed button comes before all of them.
void stateRoam(VxWorldmapWork* work)
{
    // Key guide entries are asked for every frame, so the guide follows the flags.
    keyGuideRequest(12);
    keyGuideRequest(43);
    keyGuideRequest(47);
    if (dbGetSystemFlag(kDeckButtonFlag))
        keyGuideRequest(23);
    if (dbGetSystemFlag(kMenuFlag)) {
        keyGuideRequest(17);
        keyGuideRequest(48);
    }
    // work->pressed was read from the panel earlier in the same frame. Both buttons leave the map,
    // and controls go off first so nothing else can be started during the fade.
    if (work->pressed == kButtonBaseMap || work->pressed == kButtonDeck) {
        hideForWalk(work);
        if (work->pressed == kButtonBaseMap) {
            systemSoundPlay(kBaseMapSystemSound);
            VxWorldmapLeave(work, kPartBaseMap);
        } else {
            wndPlaySound(kSoundDecide);
            VxWorldmapLeave(work, kPartDeckChoose);
        }
        return;
    }
    if (work->walking != 0) {
        // The camera stays still while the walker is in view and starts following, over 15 frames,
        // once its target point passes an edge. The rectangle holds left, top, right and bottom.
        if (work->follow == 0) {
            float x = 0.0f, y = 0.0f;
            walkerTarget(work, &x, &y);
            const float* view = work->camera.GetViewRect();
            if (x < view[0] || x > view[2] || y < view[1] || y > view[3])
                VxWorldmapFollowWalker(work, 15);
        }
        // The walk is over only when the walker neither walks nor moves; until then the rest of
        // the frame's input is skipped.
        if (work->walker.IsWalking() || work->walker.IsMoving())
            return;
        work->walking = 0;
        const std::uint8_t* event = VxWorldmapEventAt(work, 8);
        if (event != nullptr) {
            work->pointEvent = event;
            // For an event the camera is brought to the walker even if it never left the view.
            if (work->follow == 0)
                VxWorldmapFollowWalker(work, 8);
            work->table.HideMarker(work->walker.current);
            work->walker.ShowEventMarker(event);
            VxWorldmapSetState(work, stateEventStart);
        } else {
            // stateReveal gives the controls back, so a walk without an event must pass through
            // it.
            VxWorldmapSetState(work, stateReveal);
        }
        return;
    }
    // VxWorldmapAutoScroll turned panel and input off. They come back when the glide ends, and the
    // pad is read again from the next frame.
    if (work->autoScroll != 0) {
        if (work->camera.IsGliding())
            return;
        work->autoScroll = 0;
        setPanelShown(work, true);
        work->inputEnabled = 1;
        return;
    }
    roamPad(work);
}

void stateEventStart(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        keyGuideHide();
        // The wait is counted down by worldmapFrame, which doesn't call the state meanwhile: 60
        // frames pass before step 10 runs, or none when returning from an event.
        VxWorldmapSetStep(work, 10, g_returning ? 0 : kEventStartWait);
        return;
    case 10: {
        // The event is taken out of the field before it starts, so it can't be started twice from
        // there. A null one leads back to stateArrive.
        const std::uint8_t* event = work->pointEvent;
        work->pointEvent = nullptr;
        if (event == nullptr) {
            VxWorldmapSetState(work, stateArrive);
            return;
        }
        VxWorldmapStartEvent(work, event, stateArrive);
        return;
    }
    default: return;
    }
}

// ---- system menu, quit, tutorial ------------------------------------------------------------

void menuBackToRoam(VxWorldmapWork* work)
{
    showButton(work, kButtonBaseMap, true);
    showButton(work, kButtonDeck, dbGetSystemFlag(kDeckButtonFlag));
    showButton(work, kButtonBack, false);
    setPanelShown(work, true);
    setCursorShown(work, true);
    work->inputEnabled = 1;
    VxWorldmapSetState(work, stateRoam);
}

// Waits for the menu to open, then for a press on an entry or the back button. Leaving by the back
// button waits in step 20 until the menu has closed.
void stateMenu(VxWorldmapWork* work)
{
    keyGuideRequest(0);
    keyGuideRequest(9);
    keyGuideRequest(30);
    switch (work->step) {
    case 0:
        if (!work->menu.IsOpen())
            return;
        // The map's two buttons share the panel with the menu, so they are hidden here to keep
        // them from being pressed behind it.
        showButton(work, kButtonBaseMap, false);
        showButton(work, kButtonDeck, false);
        showButton(work, kButtonBack, true);
        setPanelShown(work, true);
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10: {
        if (VxPad_IsTriggered(VxPad_Get(0), vxPadCancelMask))
            work->panel.Press(kButtonBack);
        // worldmapFrame read this before calling the state, so the press made just above is seen
        // in a later frame.
        const std::int32_t pressed = work->pressed;
        if (pressed < 0)
            return;
        // Turns the slot id into a table index. It stays -1 for the back button, which the switch
        // then handles in its default branch; other slots are ignored.
        std::int32_t entry = -1;
        for (std::int32_t i = 0; i < kVxWorldmapMenuEntries; ++i)
            if (work->menuIds[i] >= 0 && work->menuIds[i] == pressed)
                entry = i;
        if (pressed != kButtonBack && entry < 0)
            return;
        work->menu.Close();
        setPanelShown(work, false);
        switch (entry) {
        case kEntrySave: VxWorldmapLeave(work, kPartSave); return;
        case kEntryLoad: VxWorldmapLeave(work, kPartLoad); return;
        case kEntryConfiguration: VxWorldmapLeave(work, kPartConfiguration); return;
        case kEntryTutorials:
            wndPlaySound(kSoundDecide);
            // The list window opens while the menu is still closing.
            work->tutorial.Start();
            VxWorldmapSetState(work, stateTutorial);
            return;
        case kEntryQuit:
            wndPlaySound(kSoundDecide);
            VxWorldmapSetState(work, stateQuitConfirm);
            return;
        default:
            wndPlaySound(kSoundBack);
            VxWorldmapSetStep(work, 20, 0);
            return;
        }
    }
    case 20:
        if (work->menu.IsClosed())
            menuBackToRoam(work);
        return;
    default: return;
    }
}

void stateQuitConfirm(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        // The question waits until the menu has closed, so the two aren't on screen together.
        if (!work->menu.IsClosed())
            return;
        // The text goes in as an argument of "%s", so a percent sign in it isn't read as a format.
        VxMessageBoxOpenEx(kVxMessageBoxYesNo, 0, 0, 0, 0, 0, 0, "%s", dbGetStrWorld(12));
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10: {
        // Any answer other than yes or no means the box is still open, and the state waits. No
        // opens the menu afresh.
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxYes)
            VxWorldmapLeave(work, kPartVersionupReport);
        else if (answer == kVxMessageBoxNo)
            openMenu(work);
        return;
    }
    default: return;
    }
}

// Step 0 runs the list window, 5 fades the map out, 10 waits for the script and starts it, 20
// waits for its end, and 30 brings the map back before the list opens again.
void stateTutorial(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0: {
        const std::int32_t result = work->tutorial.Poll();
        if (result == kVxTutorialSelectCancelled) {
            work->tutorial.Reset();
            openMenu(work);
        } else if (result == kVxTutorialSelectChosen) {
            const std::uint8_t* chosen = work->tutorial.GetChosen();
            // The script id is the little-endian word at offset 12 of the record. If there is no
            // record or the scene is refused, the list simply opens again.
            if (chosen == nullptr || !scrSetAdvScene(static_cast<std::int32_t>(bytes::load_le32(chosen + 12)))) {
                diagPrint("VxExecWorldmap : Tutorial Refused !!\n");
                work->tutorial.Start();
                return;
            }
            VxWorldmapSetStep(work, 5, 0);
        }
        return;
    }
    case 5:
        if (!VxWorldmapHideStep(work))
            return;
        // The limit counts from here, so frames from an earlier event or tutorial don't shorten
        // it.
        work->eventWaitFrames = 0;
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10:
        // A tutorial whose script never becomes ready or never starts is
        // over at once: the map comes back as after its end.
        if (!scrCheckScriptReady()) {
            // Only the frames spent waiting are counted; at kWaitLimitFrames the wait is given up.
            if (++work->eventWaitFrames < kWaitLimitFrames)
                return;
            diagPrint("VxExecWorldmap : Tutorial Wait Limit !!\n");
        } else if (!scrStartMain()) {
            diagPrint("VxExecWorldmap : Tutorial Start Error !!\n");
        }
        VxWorldmapSetStep(work, 20, 0);
        return;
    case 20:
        if (scrIsRunning())
            return;
        // This also runs for a script that never started, because both failures above go through
        // step 20.
        scrRelease();
        gamePlayBGM(kMapMusic);
        VxWorldmapSetStep(work, 30, 0);
        return;
    case 30:
        if (!VxWorldmapShowStep(work))
            return;
        work->tutorial.Start();
        // Back at step 0, Poll serves the list just opened, so the player can pick another
        // tutorial.
        VxWorldmapSetStep(work, 0, 0);
        return;
    default: return;
    }
}

// Common way out for every next part. The screen is covered first, and only then does drawing
// stop, so the map isn't seen to vanish.
void stateLeave(VxWorldmapWork* work)
{
    switch (work->step) {
    case 0:
        partShiftEffectStart(kPartShiftBlack);
        requestFade(work, true);
        gameStopBGM(true);
        VxWorldmapSetStep(work, 10, 0);
        return;
    case 10:
        // worldmapFrame clears this once the cover is complete.
        if (work->fadePending != 0)
            return;
        work->screenShown = 0;
        work->plateEnabled = 0;
        VxWorldmapSetState(work, stateEnd);
        return;
    default: return;
    }
}

// worldmapFrame returns this to the task procedure, which ends the task; its destroy phase then
// starts nextPart.
void stateEnd(VxWorldmapWork* work) { work->done = 1; }

// ---- the frame --------------------------------------------------------------------------------

void frameNamePlate(VxWorldmapWork* work)
{
    const std::int32_t snapped = work->cursor.GetSnapped();
    if (snapped >= 0 && work->plateEnabled != 0) {
        if (snapped != work->hovered) {
            work->plate.Close();
            work->plate.Open(work->table.GetX(snapped), work->table.GetY(snapped), work->table.GetName(snapped));
            work->hovered = snapped;
        }
    } else if (work->hovered >= 0 || work->plate.state == kVxPlateShown || work->plate.state == kVxPlateOpening) {
        work->plate.Close();
        // Forgetting the point lets its plate open again when the cursor comes back to it.
        work->hovered = -1;
    }
    work->plate.Update(work->camera.GetViewRect(), work->camera.GetViewFactor());
}

void frameFollow(VxWorldmapWork* work)
{
    if (work->follow == 0)
        return;
    float x = 0.0f, y = 0.0f;
    walkerTarget(work, &x, &y);
    // The walker moves, so the glide is aimed anew each frame with one frame fewer: 15, 14, down
    // to 1. After that the camera is set right onto it.
    if (work->followFrames > 0) {
        work->camera.GlideTo(x, y, work->followFrames);
        --work->followFrames;
    } else {
        work->camera.SetCentre(x, y);
    }
}

// One frame; 1 once the part is done.
std::int32_t worldmapFrame(VxWorldmapWork* work)
{
    // Nothing advances until the pictures and the table are ready; loads that failed count as
    // ended.
    if (!everythingLoaded(work))
        return 0;
    if (work->fadePending != 0) {
        const bool reached = work->fadeDirection == 1 ? partShiftEffectIsHolding() : partShiftEffectIsOff();
        if (reached)
            work->fadePending = 0;
    }
    work->menu.Update();
    // The panel is polled once per frame, before the state runs, and every state reads the answer
    // from work->pressed.
    work->pressed = work->panel.Poll();

    // The camera's animations move the view under the cursor: the cursor
    // keeps its map spot (also through a zoom, which leaves the centre).
    float before[4];
    std::copy(work->camera.view, work->camera.view + 4, before);
    float spotX = 0.0f, spotY = 0.0f;
    VxWorldmapCursorSpot(work, &spotX, &spotY);
    work->camera.Update();
    // The cursor is refreshed only if the view really changed.
    if (!std::equal(before, before + 4, work->camera.view))
        VxWorldmapKeepCursorSpot(work, spotX, spotY);

    work->cardView.Update();
    work->pack.Update();
    work->walker.Update();
    work->table.UpdateReveal();
    frameFollow(work);
    frameNamePlate(work);
    work->slide.Step();

    if (work->wait > 0)
        --work->wait;
    else if (work->state != nullptr)
        work->state(work);

    // The gestures age after the state has had its chance to read them.
    work->gestures.Age();
    return work->done;
}

// ---- drawing ----------------------------------------------------------------------------------

std::int32_t backgroundTaskProc(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase != kTaskPhaseExecute || task == nullptr)
        return kTaskResultContinue;
    // The task's data is the work block itself, so both draw tasks must be killed before that
    // block is freed; worldmapRelease does this.
    auto* work = static_cast<VxWorldmapWork*>(task->data);
    if (work == nullptr || work->screenShown == 0)
        return kTaskResultContinue;
    vxDraw2dState();
    const float* view = work->camera.GetViewRect();
    const float scale = work->camera.GetViewFactor();
    work->table.DrawMapImage(view, 1.0f);
    work->table.DrawRoutes(view, scale, 1.0f, nullptr);
    // The cursor comes after the routes and before the points, and the walker after the markers,
    // each only once the sheet is ready. The map itself doesn't depend on the sheet.
    if (sysTextureReady(work->sheet, false))
        work->cursor.Draw(work->sheet, 1.0f);
    work->table.DrawPoints(view, scale, 1.0f, nullptr);
    work->table.DrawMarkers(view, scale, 1.0f);
    if (sysTextureReady(work->sheet, false))
        work->walker.Draw(1.0f);
    if (work->plateEnabled != 0) {
        // The plate is placed again here from the view used for this draw, so it stays with its
        // point while the camera moves.
        work->plate.Reposition(view, scale);
        work->plate.Draw(view, scale, 0.0f);
    }
    work->slide.Draw(0.0f);
    work->cardView.Draw(0.0f);
    work->pack.Draw(0.0f);
    return kTaskResultContinue;
}

std::int32_t screenTaskProc(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase != kTaskPhaseExecute || task == nullptr)
        return kTaskResultContinue;
    auto* work = static_cast<VxWorldmapWork*>(task->data);
    if (work == nullptr || work->screenShown == 0)
        return kTaskResultContinue;
    vxDraw2dState();
    if (work->titleShown != 0 && sysTextureReady(work->title, false)) {
        std::uint32_t w = 0, h = 0;
        wndGraphics().textureSize(work->title, &w, &h);
        vxLayoutDrawBegin();
        // The title is drawn at one layout unit per texel from the top left corner, whatever its
        // size.
        sysDrawTexels(work->title, 0, 0, static_cast<float>(w), static_cast<float>(h), 0, 0, static_cast<float>(w),
                      static_cast<float>(h), 0, 1, 1, 1, 1);
        // The layout matrix is taken off again before the menu and the panel draw.
        vxLayoutDrawEnd();
    }
    work->menu.Draw();
    work->panel.Draw();
    return kTaskResultContinue;
}

// ---- set-up and release -------------------------------------------------------------------------

void worldmapSetup(VxWorldmapWork* work)
{
    // The block was zero-filled, but 0 is a real value in these fields: a pressed value of 0 would
    // mean the base map button. -1 stands for none.
    work->pressed = -1;
    work->nextPart = -1;
    work->hovered = -1;
    work->effectKind = -1;
    work->tapRecord = work->pinchRecord = work->dragRecord = work->pressRecord = -1;
    work->pointerX = work->pointerY = -1.0f;
    std::fill(std::begin(work->menuIds), std::end(work->menuIds), -1);

    work->sheet = wndGraphics().loadTexture(kVxWorldmapArchive, kSheetPath);
    work->menuSheet = wndGraphics().loadTexture(kVxWorldmapArchive, kMenuSheetPath);

    work->camera.Reset();
    work->camera.SetZoom(1.0f);
    // The middle of the 960 x 544 layout. It only holds until the centre is set on the current
    // point below, once the table is known.
    work->camera.SetCentre(480.0f, 272.0f);
    work->camera.SetZoom(VxGetWorldMapZoom());

    // The table must be set up before its world, map size and current point are used below.
    work->table.Setup();
    work->table.SetCamera(&work->camera);
    char path[128];
    const char* worldName = work->table.world != nullptr ? dbGetWorldRootName(work->table.world) : nullptr;
    // Without a world name or a path the title stays null, and the screen task skips it.
    if (worldName != nullptr && dbPathGetWorldMapTitle(work->table.world, path, sizeof path))
        work->title = wndGraphics().loadTexture(kVxWorldmapArchive, path);

    work->camera.SetBounds(static_cast<float>(work->table.mapWidth), static_cast<float>(work->table.mapHeight));
    work->walker.Init(work->sheet, &work->table, &work->camera);
    work->camera.SetCentre(work->table.GetCurrentX(), work->table.GetCurrentY());

    work->gestures.Init();
    work->cursor.Init(&work->table, &work->camera);

    // The draw tasks exist from here on, but they return early while screenShown is 0, so they
    // draw nothing until VxWorldmapShowStep sets it.
    work->backgroundTask = gameCreateDrawSolidBGTask("WORLDMAP_BG_DRAW_TASK", 0, backgroundTaskProc, work);
    work->screenTask = gameCreateDrawScreenTask("WORLDMAP_UI_DRAW_TASK", 0, screenTaskProc, work);

    work->panel.Init();
    const struct {
        // The order is that of kButtonBaseMap, kButtonDeck and kButtonBack. Those constants are
        // used as slot ids, so these slots must be the first ones added to the panel.
        float sx, sy, x, y;
    } buttons[3] = {{0, 320, 880, 512}, {0, 384, 880, 432}, {160, 384, 80, 512}};
    for (const auto& b : buttons) {
        const std::int32_t slot = work->panel.AddSlot(b.sx, b.sy, 160, 64, work->sheet);
        work->panel.SetSlotCentre(slot, b.x, b.y, 0.0f);
        work->panel.SetSlotShown(slot, true);
        work->panel.SetSlotTouchable(slot, true);
    }
    // The menu gets the same panel, so its entries are reported by the same Poll as the map's
    // buttons.
    work->menu.Init(kVxWorldmapArchive, &work->panel);
    work->menu.SetPosition(704.0f, 48.0f, -0.5f);
    work->menu.SetWidth(240);

    work->plate.Init("map_basename_text", work->sheet, 320.0f, 320.0f);
    work->text.Init(work->sheet);
    work->cardView.Reset();
    work->pack.Init();
    // Init wipes the whole struct, so Load and SetArrow have to come after it. The arrow's texture
    // belongs to the command list.
    work->tutorial.Init();
    work->tutorial.Load();
    work->tutorial.SetArrow(VxCommandList::GetSheet(), 72, 0, 48, 48);
    work->talk.Init();
    work->talk.LoadTexture();
    work->slide.Reset();

    work->titleShown = 0;
    work->plateEnabled = 0;
    work->screenShown = 0;
    work->state = stateEventCheck;

    // The list is rebuilt before the table reads its events.
    VxRebuildEventList();
    work->table.ReadEvents();
    work->inputEnabled = 0;
    work->zoomActive = 0;
    work->dragActive = 0;
    // The screen is covered from the start, so the loading frames aren't seen.
    partShiftEffectStartNoCapture(kPartShiftBlack);
    keyGuideHide();
}

void worldmapRelease(VxWorldmapWork* work)
{
    VxClearEventPlaces();
    VxWorldmapEffectRelease(work);
    work->talk.Release();
    work->slide.Release();
    work->tutorial.Release();
    work->cardView.Release();
    work->pack.Release();
    work->text.Release();
    work->plate.Release();
    work->gestures.Release();
    work->walker.Release();
    work->table.Release();
    work->menu.Release();
    work->panel.Release();
    // The tasks are killed before the pictures below are released and before the caller frees the
    // work block they point to.
    killTask(work->backgroundTask);
    killTask(work->screenTask);
    vxWorldmapReleaseTexture(work->sheet);
    vxWorldmapReleaseTexture(work->menuSheet);
    vxWorldmapReleaseTexture(work->title);
}

std::int32_t worldmapTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    switch (phase) {
    case kTaskPhaseCreate: {
        auto* work = static_cast<VxWorldmapWork*>(GameMemory::allocInterface(sizeof(VxWorldmapWork),
                                                                             "mem_worldmap_work"));
        if (work == nullptr)
            return kTaskResultContinue; // reported by the first frame
        // Everything starts at zero, and worldmapSetup then sets only the fields that need another
        // value.
        std::memset(static_cast<void*>(work), 0, sizeof(VxWorldmapWork));
        g_work = work;
        worldmapSetup(work);
        return kTaskResultContinue;
    }
    case kTaskPhaseDestroy: {
        VxWorldmapWork* work = g_work;
        g_task = nullptr;
        partShiftEffectReset();
        std::int32_t next = -1;
        if (work != nullptr) {
            // The next part is copied out before the work block is released. It is -1 when there
            // was no block or no part was chosen, which means going back.
            next = work->nextPart;
            worldmapRelease(work);
            g_work = nullptr;
            GameMemory::freeInterface(work);
        }
        // A part that refused and is still the current one leaves nothing
        // running: back instead. One whose entry went back itself (the
        // battle part without a battle) is not gone back from twice.
        if (next < 0 || (!partShift(next, 0, nullptr) && partGetCurrent() == next)) {
            if (next >= 0)
                diagPrint("VxExecWorldmap : Part %d Refused !!\n", static_cast<int>(next));
            partReturn();
        }
        return kTaskResultContinue;
    }
    default: break;
    }
    if (g_work == nullptr) {
        // No work: nothing would ever run on the covered screen. Go back.
        diagPrint("VxExecWorldmap : Memory Error !!\n");
        return kTaskResultEnd;
    }
    if (worldmapFrame(g_work) == 0)
        return kTaskResultContinue;
    // The zoom is stored while the work block still exists, because the destroy phase frees it.
    VxSetWorldMapZoom(g_work->camera.zoom);
    return kTaskResultEnd;
}

bool worldmapEntry(std::int32_t arg, void* object) { return VxExecWorldmap(arg, object); }

} // namespace

// ---- the part ---------------------------------------------------------------------------------

bool VxExecWorldmap(std::int32_t, void*)
{
    if (TaskRoots::manager == nullptr)
        return false;
    g_task = TaskRoots::manager->createTask(TaskRoots::work, 0, "VxExecWorldmap", 0, 0, worldmapTaskProc, nullptr);
    return g_task != nullptr;
}

void vxWorldmapRegister() { partRegisterEntry(kPartWorldMap, worldmapEntry); }

VxWorldmapWork* vxWorldmapGetWork() { return g_work; }

bool vxWorldmapReturningFromEvent() { return g_returning; }
void vxWorldmapSetReturningFromEvent(bool on) { g_returning = on; }

// Every state starts at step 0 without a wait. The new function runs from the next frame, and the
// caller carries on after this call, so it should return.
void VxWorldmapSetState(VxWorldmapWork* work, VxWorldmapStateFn state)
{
    work->state = state;
    work->step = 0;
    work->wait = 0;
}

// The step runs after the given number of idle frames; with 0 it runs in the next frame.
void VxWorldmapSetStep(VxWorldmapWork* work, std::int32_t step, std::int32_t wait)
{
    work->step = step;
    work->wait = wait;
}

// Call it once a frame until it answers true. Screen off: it covers the screen, then sets
// screenShown behind the full cover, then lifts the cover, and answers true when the effect is
// steady and no longer holding.
bool VxWorldmapShowStep(VxWorldmapWork* work)
{
    // Nothing is decided while the cover is still moving.
    if (!partShiftEffectIsSteady())
        return false;
    if (work->screenShown == 0) {
        if (partShiftEffectIsHolding())
            work->screenShown = 1;
        else
            partShiftEffectStartNoCapture(kPartShiftBlack);
        return false;
    }
    if (partShiftEffectIsHolding()) {
        partShiftEffectEnd();
        return false;
    }
    work->fadePending = 0;
    return true;
}

// The mirror of VxWorldmapShowStep: cover, stop drawing behind the cover, remove the cover, then
// true. At the end the map is undrawn and the screen uncovered, ready for an event or script.
bool VxWorldmapHideStep(VxWorldmapWork* work)
{
    if (!partShiftEffectIsSteady())
        return false;
    if (work->screenShown != 0) {
        if (partShiftEffectIsHolding()) {
            work->screenShown = 0;
            work->plateEnabled = 0;
        } else {
            partShiftEffectStart(kPartShiftBlack);
        }
        return false;
    }
    if (partShiftEffectIsHolding()) {
        partShiftEffectReset();
        return false;
    }
    return true;
}

// Moves the view with input off. stateRoam watches autoScroll and restores the panel and input
// once the camera has stopped.
void VxWorldmapAutoScroll(VxWorldmapWork* work, float mapX, float mapY)
{
    work->autoScroll = 1;
    work->camera.GlideTo(mapX, mapY, kAutoScrollFrames);
    setPanelShown(work, false);
    work->inputEnabled = 0;
}

void VxWorldmapFollowWalker(VxWorldmapWork* work, std::int32_t frames)
{
    // The follow lasts until stateReveal clears it.
    work->follow = 1;
    work->followFrames = frames;
}

void VxWorldmapLeave(VxWorldmapWork* work, std::int32_t nextPart)
{
    // Only noted here; the shift itself happens in the task's destroy phase, after the fade and
    // the release.
    work->nextPart = nextPart;
    VxWorldmapSetState(work, stateLeave);
}

bool VxWorldmapWalkTo(VxWorldmapWork* work, std::int32_t index)
{
    // A goal the walker refuses changes nothing, so the controls stay on.
    if (!work->walker.SetGoal(index))
        return false;
    work->walking = 1;
    hideForWalk(work);
    work->plateEnabled = 0;
    return true;
}

void VxWorldmapCursorSpot(const VxWorldmapWork* work, float* mapX, float* mapY)
{
    // The factor is map units per screen unit: with the view's left at 100, factor 0.5 and cursor
    // x 960, the map x is 580.
    const float scale = work->camera.GetViewFactor();
    *mapX = work->camera.GetViewLeft() + scale * work->cursor.GetX();
    *mapY = work->camera.GetViewTop() + scale * work->cursor.GetY();
}

void VxWorldmapKeepCursorSpot(VxWorldmapWork* work, float mapX, float mapY)
{
    const float scale = work->camera.GetViewFactor();
    // The inverse of VxWorldmapCursorSpot with the current view: map x 580, left 340 and factor
    // 0.25 give screen x 960.
    work->cursor.Refresh((mapX - work->camera.GetViewLeft()) / scale, (mapY - work->camera.GetViewTop()) / scale);
}

// ---- the effect slot ---------------------------------------------------------------------------

namespace {
constexpr const char* kEffectFiles[6] = {"/Effect/0601.CL3", "/Effect/0603.CL3", "/Effect/0604.CL3",
                                         "/Effect/0605.CL3", "/Effect/0606.CL3", "/Effect/0607.CL3"};
} // namespace

void VxWorldmapEffectLoad(VxWorldmapWork* work, std::int32_t kind)
{
    // The file table has six entries, 0 to 5. For other kinds the number is noted and no file is
    // loaded.
    if (kind < 0 || kind > 5) {
        work->effectKind = kind;
        return;
    }
    // An effect that is already loaded is kept. After a failed load effectLoaded is 0, so asking
    // for the same kind tries again.
    if (work->effectLoaded != 0 && work->effectKind == kind)
        return;
    // Release sets effectKind to -1, so the new kind must be stored after it.
    VxWorldmapEffectRelease(work);
    work->effectKind = kind;
    work->effectLoaded = sysEffectLoad(&work->effect, kVxWorldmapArchive, kEffectFiles[kind]) ? 1 : 0;
}

void VxWorldmapEffectStart(VxWorldmapWork* work)
{
    if (work->effectLoaded != 0)
        sysEffectStart(&work->effect, 0.0f, 0.0f, 0.0f);
}

bool VxWorldmapEffectIsLoaded(VxWorldmapWork* work)
{
    // Both must hold: the load was accepted, and the effect system reports it as loaded.
    return work->effectLoaded != 0 && sysEffectIsLoaded(&work->effect);
}

bool VxWorldmapEffectIsPlaying(VxWorldmapWork* work)
{
    // The flags are needed only for the call; just its return value is used.
    std::int32_t flags[4];
    return work->effectLoaded != 0 && sysEffectGetControlFlags(&work->effect, flags);
}

// Calling it again has no further effect, because effectLoaded is cleared.
void VxWorldmapEffectRelease(VxWorldmapWork* work)
{
    if (work->effectLoaded != 0)
        sysEffectRelease(&work->effect);
    work->effectLoaded = 0;
    work->effectKind = -1;
}
