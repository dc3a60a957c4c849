// The card screens' picture buttons and the two touch tables beside them.
//
// A VxTouchPanel is 16 slots, each a rectangle cut from a texture, drawn in
// slot order and tapped with the pointer: a tap is reported by Poll on the
// frame button 0 is let go, when the press began inside a slot that is in
// use, touchable and shown. A program press (Press) goes the same way, so a
// pad button and a tap on the slot reach the same code. A panel's slots are
// in the card layer's layout units (LayoutSpace.h) unless its owner draws in
// the 1920 x 1080 screen; the pointer is mapped into the panel's units for
// every hit test.
//
// The touch point table (one for the program, kept while a panel is
// initialised) records the platform's touch points and ended touches; a drag
// table records drags (its owner registers VxDragTableMessage with the table
// as context and ages it once a frame). Both keep 1920 x 1080 positions. The
// desktop posts no touch messages: the mouse's button 0 is fed into a drag
// table as touch 0 (VxDragTable::FeedPointer). Main thread only.
#pragma once

#include <cstdint>

struct GptTexture;
struct MouseState;
struct VxPadMessageEntry;

inline constexpr std::int32_t kVxTouchSlotCount = 16;

struct VxTouchSlot {
    std::uint8_t inUse;
    std::uint8_t touchable;
    std::uint8_t shown;      // drawn; a slot must also be shown to be hit
    float left, top;         // the rectangle's top-left corner
    float depth;
    float texelLeft, texelTop;
    float width, height;     // texels, also the size drawn
    float alpha;
    GptTexture* texture;
};

struct VxTouchPanel {
    std::uint8_t touchEnabled;
    std::uint8_t visible;
    VxTouchSlot slots[kVxTouchSlotCount];
    std::uint8_t pressed;       // the tracked press is still valid; its slot is drawn darkened
    std::uint8_t pressPending;  // a program press waits for the next Poll
    std::int32_t pressSerial;   // the pointer's press serial of the tracked press, -1 none
    std::int32_t trackedSlot;   // -1 none
    std::uint8_t layoutSpace;   // slots in layout units (Init), else in 1920 x 1080 units

    // Takes a use of the touch point hook (registering it for the first),
    // then clears the panel: flags, slots, press state. Layout units.
    void Init();
    // Drops the use; the last one removes the hook. The slots stay.
    void Release();
    void Clear();
    void CancelPress();
    // The lowest free slot, in use with alpha 1, neither touchable nor shown,
    // not placed; -1 when all 16 are taken.
    std::int32_t AddSlot(float texelLeft, float texelTop, float width, float height, GptTexture* texture);
    // Slot operations ignore an index outside 0-15.
    void RemoveSlot(std::int32_t slot);
    void SetSlotCentre(std::int32_t slot, float x, float y, float depth);
    void SetSlotAlpha(std::int32_t slot, float alpha);
    float GetSlotAlpha(std::int32_t slot) const; // 0 outside 0-15
    void SetSlotTouchable(std::int32_t slot, bool flag);
    void SetSlotShown(std::int32_t slot, bool flag);
    void SetTouchEnabled(bool flag);
    void SetVisible(bool flag);
    // Layout units (true) or the 1920 x 1080 screen.
    void SetLayoutSpace(bool flag);
    // A program press of an enabled panel's slot in use, reported by the next Poll.
    void Press(std::int32_t slot);
    // The tracked slot while its press is valid, else -1.
    std::int32_t GetPressedSlot() const;
    // (x, y) in the panel's units lies on a hittable slot.
    bool HitTest(std::int32_t slot, float x, float y) const;
    // Once per frame: the slot whose tap completed this frame, else -1.
    std::int32_t Poll();
    // The shown slots of a visible panel, in slot order; the pressed one at
    // half brightness. Leaves the world matrix at identity.
    void Draw() const;
};

// ---- touch point table ------------------------------------------------------------------

inline constexpr std::int32_t kVxTouchPointCount = 8;

enum VxTouchPhase : std::int16_t {
    kVxTouchPhaseNone = -1,
    kVxTouchPhaseSeen = 0,
    kVxTouchPhaseBegan = 1,
    kVxTouchPhaseMoved = 2,
    kVxTouchPhaseEnded = 3,
    kVxTouchPhaseDragged = 4,
};

struct VxTouchPoint {
    std::int16_t id;    // -1 free
    std::int16_t phase; // VxTouchPhase
    float x, y;         // 1920 x 1080 units
};

struct VxTouchPointTable {
    VxTouchPoint points[kVxTouchPointCount];
    std::int32_t useCount; // initialised panels
    VxPadMessageEntry* hook;
};

VxTouchPointTable& vxTouchPointTable();
// The hook: message 5 (a touch point) and 7 with sub-kind 1 (a touch ended).
int VxTouchPanelMessage(int kind, std::uintptr_t context, std::uintptr_t subKind, std::uintptr_t record);
// Once a frame: a point seen in a message becomes seen; a point seen before is freed.
void VxTouchPointAge();

// ---- drag tables ---------------------------------------------------------------------------

inline constexpr std::int32_t kVxDragEntryCount = 8;

struct VxDragEntry {
    std::int16_t id;              // -1 free
    std::int16_t phase;           // -1 free, 4 dragged since the last ageing, 0 seen
    float x, y;                   // current position, 1920 x 1080 units
    float startX, startY;         // where the drag began
    float dx, dy;                 // movement since the previous record of this id (0 for the first)
    float velocityX, velocityY;   // as the message gave them
};
static_assert(sizeof(VxDragEntry) == 36);

struct VxDragTable {
    VxDragEntry entries[kVxDragEntryCount];
    // The pointer sample fed last: press serial and frames held.
    std::int32_t pointerPress;
    std::int32_t pointerFrames;

    // Every entry free.
    void Clear();
    // The entry of the id, else the first free one, else null.
    VxDragEntry* Lookup(std::int32_t id);
    // A drag record: position, start and velocity (1920 x 1080 units).
    void Record(std::int32_t id, float x, float y, float startX, float startY, float velocityX, float velocityY);
    // Once a frame after the readers: dragged -> seen, seen -> free.
    void Age();
    // Button 0 of the mouse as touch id 0: while it is held over the
    // picture, one record a frame (start where the press began, this
    // frame's movement as velocity); nothing after release, so it ages out.
    // A second call in the same frame changes nothing.
    void FeedPointer(const MouseState& pointer);
};

// The drag hook (context: the table): message 7 with sub-kind 4.
int VxDragTableMessage(int kind, std::uintptr_t context, std::uintptr_t subKind, std::uintptr_t record);
