// JointSystem: the object model under every KV animation and every script.
//
// A fixed pool of joint objects, each a chain of eight joints with their own
// transform, colour and texture offset, and up to seven kind slots per joint:
// slot 0 holds a drawable, slots 1 to 6 modifiers acting on the value type of
// their number. Objects may hang from a joint of another object, belong to a
// KV control and have an owner; they are updated and drawn once per frame in
// their draw layer. Object numbers double as script thread numbers.
#pragma once

#include "SystemLayer/highend/mgs/ReplaceableAllocator.h"

#include <cstddef>
#include <cstdint>

// Bits of an object's state word and of the global enable word.
enum : std::uint32_t {
    kJsDraw = 1u << 1,
    kJsUpdate = 1u << 2,
    kJsScript = 1u << 3,
    kJsAnimation = 1u << 4,
};

// Value types of the KV layer; a modifier in slot j acts on value type j.
enum : int {
    kJsPosition = 1,
    kJsRotation = 2,
    kJsScale = 3,
    kJsColour = 4,
    kJsAlpha = 5,
    kJsTextureOffset = 6,
};

// Kind slot classes.
enum : std::int32_t {
    kJsSlotFree = 0,
    kJsSlotModifier = 1,
    kJsSlotDrawable3D = 3,
    kJsSlotDrawableScreen = 4,
};

// Commands of drawable callbacks.
enum : int {
    kJsCommandStart = 0,
    kJsCommandDraw = 1,
    kJsCommandRelease = 4,
    kJsCommandUpdate = 7,
    kJsCommandDrawCamera = 10,
    kJsCommandPrepare = 11,
};

using JsOwner = std::intptr_t; // who started an object; -1 none
constexpr JsOwner kJsNoOwner = -1;

struct Joint {
    std::uint32_t flags;      // bit 31 changed; bit (type - 1) value group set
    std::int32_t renderFlags; // negative: the drawable's default state
    std::int32_t mode;        // transform mode 0-4
    std::uint32_t axisBits;   // billboard axes: bit 0 x, bit 1 y, bit 2 z
    std::int32_t slots[7];    // kind slot numbers, -1 empty
    float position[3];
    float rotation[3]; // radians
    float scale[3];
    float colour[3];
    float alpha;
    float textureOffset[2];
};
static_assert(sizeof(Joint) == 26 * 4);

struct KindSlot;
// Drawable callbacks: (object, slot, command, argument 1, argument 2).
using JsKindCallback = int (*)(int object, KindSlot* slot, int command, std::intptr_t a, std::intptr_t b);
// Modifier callbacks: (value type, slot, current matrix, joint); 1 removes the
// modifier, 2 ends the whole object.
using JsModifierCallback = int (*)(int valueType, KindSlot* slot, float* matrix, Joint* joint);

struct JsCallback {
    JsCallback() = default;
    JsCallback(JsKindCallback k) : kind(k) {}
    JsCallback(JsModifierCallback m) : modifier(m) {}
    JsKindCallback kind = nullptr;
    JsModifierCallback modifier = nullptr;
};

struct KindSlot {
    std::int32_t slotClass;
    std::int32_t reserved;
    JsCallback callback;
    std::int32_t parameter;
    alignas(8) std::uint8_t data[1024]; // kinds keep their records here
};

struct KvControl;
using KvPrepareCallback = void (*)(KvControl* control, void* data);

// The leading part of a KV control, shared with the KV runtime and loader.
struct KvControl {
    float matrix[16];
    float position[3];
    float rotation[3];
    float scale[3];
    float colour[3];
    float alpha;
    float textureOffset[2];
    std::uint32_t flags; // bit 0: the matrix was built from position, rotation, scale
    float speed;
    std::int32_t renderFlagsOverride; // 0x80000000: none
    KvPrepareCallback prepare;
    void* prepareData;
    std::int32_t firstObject;
    std::int32_t lastObject;
    std::uint32_t controlFlags[4];
};

struct JointObject {
    std::uint32_t state;  // 0 free
    std::uint32_t detach; // bit 0: ignore the control's transform
    std::int32_t parent;  // -1 none
    std::int32_t parentJoint;
    Joint joints[8];
    KvControl* control;
    JsOwner owner;
    std::int32_t runOrder;
    std::int32_t drawLayer; // 0-6
    std::int32_t runState;  // 0 none, 1 KV data, 2 scripted
    void* kvFile;
    std::int32_t previous;
    std::int32_t next;
    std::int32_t fixedRate; // non-zero: one unit per frame, whatever the KV time step
    std::uint32_t serial;
};

// What a drawable receives as argument 1 of its prepare, draw and update.
struct JsDrawState {
    float matrix[16];
    float colour[3];
    float alpha;
    float textureOffset[2];
    std::int32_t renderFlags;
};

struct JsCounts {
    std::uint32_t objects;
    std::uint32_t slots;
};

using JsAllocFunction = MgsAllocFunction;
using JsFreeFunction = MgsFreeFunction;

void jsSetAllocator(JsAllocFunction alloc, JsFreeFunction free);
// Allocates the object and slot tables and the slot queue, then resets; false
// when memory runs out (or the system exists).
bool jsSystemInit(JsCounts counts);
void jsSystemTerm();
void jsSystemReset();
bool jsSystemExists();

std::uint32_t jsObjectCount();
// The object record, null out of range.
JointObject* jsGetObject(int i);
bool jsObjectInUse(int i);
KindSlot* jsGetKindSlot(int slot);

std::uint32_t jsGetEnableWord();
void jsSetEnableWord(std::uint32_t word);

int jsActivateObject(int i, JsOwner owner, KvControl* control);
int jsAllocObject(JsOwner owner, KvControl* control);
void jsReleaseObject(int i);
void jsReleaseControlObjects(KvControl* control);
void jsReleaseOwnerObjects(JsOwner owner);
int jsCountOwnerObjects(JsOwner owner);
void jsSetObjectEnables(int i, bool noDraw, bool noUpdate, bool noScript);
void jsSetOwnerEnables(JsOwner owner, bool noDraw, bool noUpdate, bool noScript);
void jsSetControlEnables(KvControl* control, bool noDraw, bool noUpdate);

int jsCreateKindSlot(int object, int joint, int slot, std::int32_t slotClass, JsCallback callback, std::int32_t parameter);
int jsFreeKindSlot(int object, int joint, int slot);
void jsFreeJointSlots(int object, int joint);
int jsCallKindSlot(int object, int joint, int slot, int command, std::intptr_t a, std::intptr_t b);

void jsGetJointValue(const Joint* joint, int type, float* out);
void jsSetJointValue(Joint* joint, int type, float x, float y, float z);
void jsSetJointMode(Joint* joint, std::int32_t mode);

int jsUpdateDrawObject(int i);
void jsSetCurrentLayer(int layer);
int jsGetCurrentLayer();
void jsSetDrawLayer(int object, int layer);
void kvSetCameraPosition(float x, float y, float z);
void kvSetCameraAngles(float x, float y, float z);
const float* jsGetCameraAngles();   // x, y, z
const float* jsGetCameraPosition(); // x, y, z

// Queries over the parent chain, up to joint n of object o.
bool jsGetWorldMatrix(int o, int n, float* out16);
bool jsGetWorldPosition(int o, int n, float* out3);
bool jsGetWorldScale(int o, int n, float* out3);
bool jsGetWorldColour(int o, int n, float* outRgba);
bool jsGetWorldRotation(int o, int n, float* out3);

// The global wave update of the core end task (it also moves the camera shake).
void jsGlobalWaveUpdate();
float jsGetWavePhase(int n);
std::uint32_t jsGetFrameCounter();

void kvControlReset(KvControl* control);
void kvControlSetMatrix(KvControl* control, const float* matrix);
void kvControlSetTRS(KvControl* control, const float* position, const float* rotation, const float* scale);
