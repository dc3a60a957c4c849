// TI layouts: the live form of a layout block. A layout holds one part per
// part definition, linked into the block's tree, each with its own transform,
// animation state and kind work. Screens find parts by name, change them
// through messages and setters, and hear of what happens through one layout
// callback; the layout loader's task runs the layout once per frame.
//
// Everything that happens to a part goes through one message switch,
// tiSendMessage: the message's own effect, the part's callback, the kind
// handler, then the children in sibling order.
//
// A frame (tiLayoutUpdate):
//   in:    the touch panel and pad 0, the open/close request, the parts'
//          setters and animation state
//   does:  event 3; message 1 to every part (evaluate, touch, clip, draw);
//          event 4; the frame's touch resolved; the open progress stepped
//   out:   primitives in the current gpt pass, events to the screen
// tiLayoutAdvance then moves every part's animation by the frame factor.
//
// Every operation accepts a null layout or part and then does nothing,
// answering 0, -1, null or the documented default. Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiAnim.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"

struct TiLayout;
struct TiPart;
struct TiTextSystem;

// (layout, event, argument, user value, part); the result is ignored.
using TiScreenCallback = std::int32_t (*)(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                          TiPart* part);
// (part, message, argument, own parameter block, list item, user value, row); the result is ignored.
using TiPartCallback = std::int32_t (*)(TiPart* part, std::int32_t message, void* argument, std::uint8_t* params,
                                        void* item, std::intptr_t user, std::int32_t row);

// Layout callback events.
enum : std::int32_t {
    kTiEventTouch = 1,     // a touch or pad tap on a part; TiTouchRecord
    kTiEventBuilt = 2,
    kTiEventBeforeDraw = 3,
    kTiEventAfterDraw = 4,
    kTiEventDestroyed = 5,
    kTiEventFlick = 6,     // TiFlickRecord
    kTiEventChange = 7,    // int32 value below
    kTiEventCursor = 8,    // int32 value 8
};
// Values of event 7.
enum : std::int32_t {
    kTiChangeCursor = 0,
    kTiChangeScroll = 1,
    kTiChangeOpening = 2,
    kTiChangeClosing = 3,
};

// Messages.
enum : std::int32_t {
    kTiMsgInit = 0,
    kTiMsgUpdate = 1,
    kTiMsgDestroy = 2,
    kTiMsgAdvance = 3,
    kTiMsgAnimation = 4, // int32 animation number
    kTiMsgFrame = 5,     // float frame
    kTiMsgHide = 6,
    kTiMsgShow = 7,
    kTiMsgInputOn = 8,   // null, or int32 bits: 1 touch, 2 selection
    kTiMsgInputOff = 9,
    kTiMsgProgramHide = 10,
    kTiMsgProgramShow = 11,
    kTiMsgSelectOn = 12,
    kTiMsgSelectOff = 13,
    kTiMsgUpdated = 14,  // to the part callback only, after message 1 ran below the part
};

// Part flags.
constexpr std::uint32_t kTiPartHeld = 0x1;
constexpr std::uint32_t kTiPartHidden = 0x2;
constexpr std::uint32_t kTiPartTouchOff = 0x4;
constexpr std::uint32_t kTiPartProgramHidden = 0x8;
constexpr std::uint32_t kTiPartSelectTouchOff = 0x10;
constexpr std::uint32_t kTiPartSelectOff = 0x20;
constexpr std::uint32_t kTiPartSizeOverride = 0x40000000;
constexpr std::uint32_t kTiPartDirty = 0x80000000;

// Deepest nesting of parts a layout accepts (messages recurse through the tree).
constexpr int kTiMaxDepth = 256;

// Layout options and state.
constexpr std::uint32_t kTiOptionNoAnimation = 0x1;
constexpr std::uint32_t kTiOptionEffectApplied = 0x4;
constexpr std::uint32_t kTiStateClosing = 0x1;
constexpr std::uint32_t kTiStateEndWhenClosed = 0x2;
constexpr std::uint32_t kTiStateEnded = 0x4;

// Draw context flags.
constexpr std::uint32_t kTiDrawListRow = 0x2;
constexpr std::uint32_t kTiDrawNotCursorRow = 0x4;
constexpr std::uint32_t kTiDrawClip = 0x8;

struct TiDrawContext {
    std::uint32_t flags;
    float clip[4]; // x0, y0, x1, y1
};

// The argument of event 1.
struct TiTouchRecord {
    TiPart* part;
    const char* name;   // the part's name in its definition
    std::int32_t phase; // 0 pressed, 2 released inside (a tap), 1 ended
    std::int32_t value; // the panel's gesture frame count; 1 for a pad tap
    float x, y;
    void* item;         // the list row's item, null outside lists
};
enum : std::int32_t { kTiTouchPressed = 0, kTiTouchEnded = 1, kTiTouchTapped = 2 };

// The argument of event 6.
struct TiFlickRecord {
    float dx, dy;
    std::int32_t direction; // 0 right, 1 left, 2 up, 3 down
};

// Touch capture flags.
constexpr std::uint32_t kTiCaptured = 0x1;
constexpr std::uint32_t kTiCaptureSeen = 0x2;
constexpr std::uint32_t kTiCandidateFound = 0x4;

struct TiTouchCapture {
    std::uint32_t flags;
    TiPart* captured;
    void* capturedItem;
    TiPart* candidate;
    void* candidateItem;
    float candidateX, candidateY;
    std::int32_t candidateValue;
};

struct TiEvaluated {
    float position[3];
    float size[2];
    float rotation[3];
    float scale[3];
    float color[3];
    float alpha;
    float uv[2];
};

struct TiPart {
    TiPart* parent;
    TiPart* firstChild;
    TiPart* next;
    TiPart* previous;
    TiLayout* layout;
    std::int32_t index;

    // The program's handles on the part.
    float position[3];
    float size[2]; // in force while kTiPartSizeOverride is set
    float rotation[3];
    float scale[3];
    float color[3];
    float alpha;
    float uv[2];

    TiEvaluated evaluated;
    float* matrix;
    float finalColor[4];
    std::int32_t finalPriority;
    void* kindWork;
    TiPartCallback callback;
    const std::uint8_t* animBlock; // null: the part is not animated
    TiAnimState anim;
    std::uint32_t flags;
    std::uint32_t textWindowCount;
};

struct TiLayout {
    TiBlock block;
    std::uint8_t* definitions;
    TiPart* parts;
    std::uint32_t partCount;
    TiScreenCallback callback;
    std::intptr_t user;
    std::uint32_t options;
    std::int32_t priorityBase;
    TiPart* first;
    float openProgress;
    float slideWidth;
    float slideHeight;
    std::uint32_t state;
    TiTouchCapture touch;
};

// ---- layouts --------------------------------------------------------------------------------

// A layout on a block made by the upload (its size and bound textures are
// the upload's); null when the upload made no block there, the block fails
// its check (see tiCheckBlock), its tree is deeper than kTiMaxDepth or
// memory runs out. Sends message 0 to every
// part, then event 2, then (unless the callback closed it) event 7 value 2.
TiLayout* tiCreateLayout(const void* block, std::uint32_t options, TiScreenCallback callback, std::intptr_t user);
// The same on a block given with its size and textures.
TiLayout* tiCreateLayoutOnBlock(const TiBlock& block, std::uint32_t options, TiScreenCallback callback,
                                std::intptr_t user);
void tiLayoutUpdate(TiLayout* layout);
void tiLayoutAdvance(TiLayout* layout);
// Event 5, message 2 to every part, then frees the layout; 0 for null, else 1.
std::int32_t tiDestroyLayout(TiLayout* layout);
// Sends the message to every top-level part; the number of parts reached.
std::int32_t tiSendLayoutMessage(TiLayout* layout, std::int32_t message, void* argument);
// Sends the message to the part and its subtree; 1 plus the descendants reached.
std::int32_t tiSendMessage(const TiDrawContext* context, TiPart* part, std::int32_t message, void* argument,
                           std::int32_t row, void* item, std::int32_t pageMode, std::int32_t page);

// ---- lookup ------------------------------------------------------------------------------------
// Depth-first: each top-level part, then its subtree (a child, its subtree,
// the next sibling). Names compare byte for byte.
TiPart* tiFindLayoutPart(TiLayout* layout, const char* name);
TiPart* tiFindLayoutSubPart(TiLayout* layout, const char* name, const char* subName);
// Below the part, never the part itself.
TiPart* tiFindPart(TiPart* part, const char* name);
TiPart* tiFindLayoutPartKind(TiLayout* layout, const char* name, std::int32_t kind);
TiPart* tiFindPartByKind(TiPart* part, std::int32_t kind);
// The part itself or its nearest ancestor of the kind.
TiPart* tiFindAncestorByKind(TiPart* part, std::int32_t kind);
// The first definition with the name in a block made by the upload; -1 when none.
std::int32_t tiFindPartIndex(const void* block, const char* name);
bool tiPartNameIs(const TiPart* part, const char* name);

// ---- visibility, input and animation (the parts reached) ----------------------------------------
std::int32_t tiHidePart(TiPart* part);
std::int32_t tiShowPart(TiPart* part);
std::int32_t tiEnablePartSelect(TiPart* part);
std::int32_t tiDisablePartSelect(TiPart* part);
std::int32_t tiDisablePartTouch(TiPart* part);
std::int32_t tiSetPartAnimation(TiPart* part, std::int32_t number);
std::int32_t tiSetLayoutAnimation(TiLayout* layout, std::int32_t number);
std::int32_t tiEnableLayoutInput(TiLayout* layout);
std::int32_t tiDisableLayoutInput(TiLayout* layout);

// ---- state ---------------------------------------------------------------------------------------
std::int32_t tiIsPartHidden(const TiPart* part);
std::int32_t tiIsPartSelectable(const TiPart* part);
std::int32_t tiIsPartTouchable(const TiPart* part);
std::int32_t tiIsPartInteractive(const TiPart* part);
std::int32_t tiIsPartHeld(const TiPart* part);

// ---- getters (a dirty part is evaluated first) ------------------------------------------------------
float tiGetPartAlpha(TiPart* part);
float tiGetPartColorR(TiPart* part);
float tiGetPartColorG(TiPart* part);
float tiGetPartColorB(TiPart* part);
float tiGetPartWidth(TiPart* part);
float tiGetPartHeight(TiPart* part);
float* tiGetPartWorldPosition(TiPart* part, float out[3]);
std::uint8_t* tiGetPartParams(TiPart* part);

// ---- setters (each marks the part dirty and returns it) ----------------------------------------------
TiPart* tiSetPartPosition(TiPart* part, float x, float y, float z);
TiPart* tiSetPartScale(TiPart* part, float x, float y, float z);
TiPart* tiSetPartColor(TiPart* part, float r, float g, float b);
// Also freezes the size: the animated size is ignored from then on.
TiPart* tiSetPartSize(TiPart* part, float width, float height);

// ---- callbacks ------------------------------------------------------------------------------------------
std::int32_t tiSetPartCallback(TiPart* part, TiPartCallback callback);
std::int32_t tiSetPartCallbackByName(TiLayout* layout, const char* name, TiPartCallback callback);
std::int32_t tiSetPartCallbackByIndex(TiLayout* layout, std::int32_t index, TiPartCallback callback);
// The text system text parts create their windows from (TiText.h); null: text parts stay empty.
void tiSetTextSystem(TiTextSystem* system);
TiTextSystem* tiGetTextSystem();

// ---- open/close --------------------------------------------------------------------------------------------
enum : std::int32_t {
    kTiLayoutOpening = 0,
    kTiLayoutClosingState = 1,
    kTiLayoutOpen = 2,
    kTiLayoutClosed = 3,
    kTiLayoutNone = 4,
};
void tiLayoutClose(TiLayout* layout);
void tiCloseLayoutNow(TiLayout* layout);
void tiSetLayoutFlag4(TiLayout* layout);
void tiLayoutOpen(TiLayout* layout);
std::int32_t tiGetLayoutState(const TiLayout* layout);
