// Part 33 of the card layer, the world map: the player's piece stands on a
// point of the current world; newly opened points are revealed; the player
// moves a cursor over the points (pad, sticks, mouse or touch), walks to a
// chosen point along the shortest route, meets the story event waiting
// there, pans and zooms the map, and leaves through its two buttons (the
// base map, part 18) or its system menu (save, load, tutorials,
// configuration, quit).
//
// The part is the task "VxExecWorldmap" with one work record; it runs one
// state function a frame (step number and wait frames as the facility
// frame's) and, once a state has set `done`, shifts to the chosen next part
// or returns. The story events it meets are run by the map event runner
// (VxWorldmapEvents.cpp) on the same work record.
//
// Units: the map layers, the walker, the cursor and the name plate are in
// the 1920 x 1080 screen; the buttons, the system menu and the map title
// are in the card layer's layout units. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxCardView.h"
#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxMapWalker.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/cards/VxTalkWindow.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "GameLayer/cards/VxTutorialSelect.h"
#include "GameLayer/system/SysEffect.h"

struct GptTexture;
struct Task;
struct VxPadMessageEntry;
struct VxWorldmapWork;

using VxWorldmapStateFn = void (*)(VxWorldmapWork* work);

// ---- gestures ---------------------------------------------------------------------------------

inline constexpr std::uint32_t kVxGesturePress = 0x2;
inline constexpr std::uint32_t kVxGestureTap = 0x4;
inline constexpr std::uint32_t kVxGestureDrag = 0x10;
inline constexpr std::uint32_t kVxGesturePinch = 0x20;
inline constexpr std::int32_t kVxGestureSlots = 8;
inline constexpr std::uint8_t kVxByTouch = 1, kVxByMouse = 2;

// What the pad layer's touch messages left for the map, one touch a record:
// the kinds of gesture it made this frame and the last, where, and whether
// the record is in its first frame (fresh).
struct VxGestureRecord {
    std::int32_t id;              // touch id, -1 free
    std::uint32_t flags;          // this frame's gestures
    std::uint32_t previousFlags;
    std::uint8_t aged;
    std::uint8_t fresh[4];        // press, tap, drag, pinch
    float x, y;                   // press or tap position
    float dragStartX, dragStartY;
    float dragX, dragY;
    float dragDx, dragDy;
    float dragRaw[2];
    float pinchX, pinchY;
    float pinchScale;
    float pinchRatio;
};

struct VxGesturePoint {
    std::int32_t id;              // -1 free
    std::int32_t updates;
    std::uint8_t aged;
    float x, y, previousX, previousY;
};

struct VxGestureTracker {
    VxPadMessageEntry* entry;
    VxGesturePoint points[kVxGestureSlots];
    VxGestureRecord records[kVxGestureSlots];

    void Init();
    void Release();
    // Once a frame after the state ran: what was not refreshed is forgotten.
    void Age();
    // The pad message function's work: a touch point (message 5, a
    // TouchReportRecord) or a gesture (message 7, kind in `a`, the
    // platform's gesture record).
    void Message(int message, std::uintptr_t a, std::uintptr_t record);
};

inline constexpr int kVxPadMessageTouchPoint = 5;

// ---- the work ---------------------------------------------------------------------------------

inline constexpr std::int32_t kVxWorldmapMenuEntries = 5;

struct VxWorldmapWork {
    std::int32_t done;
    std::int32_t pressed;         // the panel slot tapped this frame, -1 none
    std::int32_t nextPart;        // -1: back to the previous part
    std::uint8_t screenShown;
    std::uint8_t titleShown;
    std::uint8_t plateEnabled;
    std::uint8_t autoScroll;
    std::uint8_t walking;
    std::uint8_t follow;
    std::int32_t followFrames;
    std::int32_t menuIds[kVxWorldmapMenuEntries]; // save, load, tutorials, configuration, quit
    Task* backgroundTask;
    Task* screenTask;
    GptTexture* sheet;            // "/Map/worldmap_sheet00.tid"
    GptTexture* menuSheet;        // "/SysMenu/system_menu00.tid"
    GptTexture* title;            // "/WorldMap/map%03u/map_title.tid"
    VxWorldmapStateFn state;
    std::int32_t step;
    std::int32_t wait;
    VxCommandList menu;
    VxTouchPanel panel;           // buttons 0-2, then the menu's rows
    VxMapWalker walker;
    VxMapCamera camera;
    VxMapCursor cursor;
    VxMapBaseData table;
    VxNamePlate plate;
    std::int32_t hovered;
    VxTextWindow text;
    VxGestureTracker gestures;
    std::int32_t tapRecord, pinchRecord, dragRecord, pressRecord; // cached, -1 none
    std::uint8_t inputEnabled;
    // Who started the zoom and the drag: 0 none, kVxByTouch or kVxByMouse.
    // Each handler ends only its own, so that the one run second in a frame
    // does not end what the other device is doing.
    std::uint8_t zoomActive;
    std::uint8_t dragActive;
    float pointerX, pointerY;     // the mouse pointer last frame, -1 absent
    std::uint8_t fadePending;
    std::int32_t fadeDirection;   // 1 cover, 0 uncover
    // The map event runner's.
    const std::uint8_t* event;
    std::uint32_t eventKind;
    std::int32_t eventArgs[3];
    VxWorldmapStateFn continuation;
    const std::uint8_t* eventResult;
    const std::uint8_t* pointEvent; // the event remembered for Event start
    std::int32_t eventWaitFrames;
    char message[128];
    VxCardView cardView;
    VxPackPicture pack;
    VxTutorialSelect tutorial;
    VxMapTalkWindow talk;
    VxSlidePlate slide;
    SysEffect effect;
    std::int32_t effectKind;      // -1 none
    std::uint8_t effectLoaded;
};

// Creates the task; false when it cannot be.
bool VxExecWorldmap(std::int32_t arg, void* object);
void vxWorldmapRegister();
// The running world map's work, null when none (tests).
VxWorldmapWork* vxWorldmapGetWork();

// The step machine.
void VxWorldmapSetState(VxWorldmapWork* work, VxWorldmapStateFn state);
void VxWorldmapSetStep(VxWorldmapWork* work, std::int32_t step, std::int32_t wait);

// The process-wide flag of an event just played: set when the runner starts
// an event, cleared when the map finds none at its point.
bool vxWorldmapReturningFromEvent();
void vxWorldmapSetReturningFromEvent(bool on);

// The map's screen steps (only while the part-shift effect is steady):
// shown uncovers the map, hidden covers it away; true once done.
bool VxWorldmapShowStep(VxWorldmapWork* work);
bool VxWorldmapHideStep(VxWorldmapWork* work);

// The camera pans to the map spot over 8 frames; panel hidden, input off
// until it arrives.
void VxWorldmapAutoScroll(VxWorldmapWork* work, float mapX, float mapY);
// The camera follows the walker from now on, reaching it over `frames`.
void VxWorldmapFollowWalker(VxWorldmapWork* work, std::int32_t frames);
// Ends the part through the Leave state.
void VxWorldmapLeave(VxWorldmapWork* work, std::int32_t nextPart);

// The effect slot: kinds 0-5 are 0601, 0603-0607; loading another kind
// first releases the loaded one; any other kind only sets the flag.
void VxWorldmapEffectLoad(VxWorldmapWork* work, std::int32_t kind);
void VxWorldmapEffectStart(VxWorldmapWork* work);
bool VxWorldmapEffectIsLoaded(VxWorldmapWork* work);
bool VxWorldmapEffectIsPlaying(VxWorldmapWork* work);
void VxWorldmapEffectRelease(VxWorldmapWork* work);

// ---- the map event runner (VxWorldmapEvents.cpp) ------------------------------------------------

// Starts the event's handler; when it ends the closing step runs its
// actions, saves and goes on with `continuation` (or leaves the map).
void VxWorldmapStartEvent(VxWorldmapWork* work, const std::uint8_t* event, VxWorldmapStateFn continuation);
// Places 1 and 2: the event list's; 8 and 9: the walker's point's; else none.
const std::uint8_t* VxWorldmapEventAt(VxWorldmapWork* work, std::int32_t place);
bool VxWorldmapTryEvent(VxWorldmapWork* work, std::int32_t place, VxWorldmapStateFn continuation);
// Events passed over (a script that never started, a battle without an
// opponent) are met again (a new game; tests).
void vxWorldmapForgetPassedOver();

// ---- touch and mouse (VxWorldmapInput.cpp) -------------------------------------------------------

// The cached record of the first live record with that gesture; -1 none.
std::int32_t VxWorldmapFindTap(VxWorldmapWork* work);
std::int32_t VxWorldmapFindPinch(VxWorldmapWork* work);
std::int32_t VxWorldmapFindDrag(VxWorldmapWork* work);
std::int32_t VxWorldmapFindPress(VxWorldmapWork* work);
// True when touch or mouse input was handled this frame.
bool VxWorldmapTouchInput(VxWorldmapWork* work);
bool VxWorldmapMouseInput(VxWorldmapWork* work);
// Before a zoom or pan: the cursor's map spot; after it: the cursor back on it.
void VxWorldmapCursorSpot(const VxWorldmapWork* work, float* mapX, float* mapY);
void VxWorldmapKeepCursorSpot(VxWorldmapWork* work, float mapX, float mapY);
// Sends the walker to a point (touch, click or decide on another point).
bool VxWorldmapWalkTo(VxWorldmapWork* work, std::int32_t index);
