/*
 * Keeps a fixed pool of joint objects, each a chain of eight joints, and a shared pool of kind
 * slots that hang callbacks on those joints. Transforms run from an object's control through its
 * ancestors, root first, and then down its own joints; the drawing pass and the world queries
 * share that walk. The state lives in one global, js, so jsSystemInit must succeed before objects
 * can be taken. An object is activated, given slots, passed to jsUpdateDrawObject and finally
 * released, which returns its slots and unlinks it from its control.
 */
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/ReplaceableAllocator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/KvSound.h"

namespace {

constexpr int kJoints = 8;
// Slot 0 of a joint is read as its drawable and slots 1 to 6 as its modifiers.
constexpr int kSlotsPerJoint = 7;
// Bounds the local arrays of the chain walks, and also ends a walk through a parent loop that does
// not contain the starting object.
constexpr int kMaxAncestors = 127;
constexpr std::uint32_t kChanged = 0x80000000u;

// The queue is a ring of slotCount entries holding the numbers of free slots, with -1 where one
// was taken. A slot is put back only after it was taken, so the ring has room for each returned
// number.
struct JsState {
    JointObject* objects = nullptr;
    KindSlot* slots = nullptr;
    std::int32_t* queue = nullptr; // free-slot queue
    std::uint32_t objectCount = 0;
    std::uint32_t slotCount = 0;
    std::uint32_t popPosition = 0;
    std::uint32_t pushPosition = 0;
    float cameraAngles[3] = {};
    float cameraPosition[3] = {};
    std::uint32_t enableWord = 0xFFFFFFFFu;
    float wavePhases[3] = {};
    std::uint32_t frameCounter = 0;
    std::uint32_t serialCounter = 0;
    int currentLayer = 0;
};

JsState js;
ReplaceableAllocator allocator{nullptr, nullptr, "SystemLayer/highend/mgs/JointSystem.cpp"};

void* allocate(std::size_t size)
{
    return allocator.allocate(size);
}

void release(void* block)
{
    allocator.release(block);
}

// Built once, on the first call. Scale, colour and alpha are 1 so that an untouched joint changes
// nothing when multiplied in, slot numbers of -1 mean empty, and axisBits 7 turns on X (1), Y (2)
// and Z (4).
const Joint& jointTemplate()
{
    static const Joint joint = [] {
        Joint j{};
        j.flags = 0;
        j.renderFlags = static_cast<std::int32_t>(0x80000000u);
        j.mode = 0;
        j.axisBits = 7;
        for (std::int32_t& s : j.slots)
            s = -1;
        j.scale[0] = j.scale[1] = j.scale[2] = 1.0f;
        j.colour[0] = j.colour[1] = j.colour[2] = 1.0f;
        j.alpha = 1.0f;
        return j;
    }();
    return joint;
}

bool validObject(int i)
{
    return js.objects && i >= 0 && static_cast<std::uint32_t>(i) < js.objectCount;
}

bool validSlotNumber(std::int32_t s)
{
    return js.slots && s >= 0 && static_cast<std::uint32_t>(s) < js.slotCount;
}

// Takes a new serial at each reset, thus both when an object is activated and when it is released,
// so a reused index shows a different serial. It does not touch slots or the control's list:
// jsReleaseObject must deal with both first, because the slot numbers and links are overwritten
// here.
void resetObject(JointObject& o)
{
    o.state = 0;
    o.detach = 0;
    o.parent = -1;
    o.parentJoint = 0;
    for (Joint& j : o.joints)
        j = jointTemplate();
    o.control = nullptr;
    o.owner = kJsNoOwner;
    o.runOrder = 0;
    o.drawLayer = 0;
    o.runState = 0;
    o.kvFile = nullptr;
    o.previous = -1;
    o.next = -1;
    o.fixedRate = 0;
    o.serial = js.serialCounter++;
}

// Goes round the ring at most once and passes over entries that are -1 or whose slot is in use; -1
// means the pool is exhausted. The slot still has the free class on return, but its number has
// left the ring, so a nested call cannot receive it again.
std::int32_t takeSlot()
{
    for (std::uint32_t n = 0; n < js.slotCount; ++n) {
        std::uint32_t at = js.popPosition;
        js.popPosition = js.popPosition + 1 == js.slotCount ? 0 : js.popPosition + 1;
        std::int32_t s = js.queue[at];
        if (s >= 0 && static_cast<std::uint32_t>(s) < js.slotCount && js.slots[s].slotClass == kJsSlotFree) {
            js.queue[at] = -1;
            return s;
        }
    }
    return -1;
}

void putSlot(std::int32_t s)
{
    js.queue[js.pushPosition] = s;
    js.pushPosition = js.pushPosition + 1 == js.slotCount ? 0 : js.pushPosition + 1;
}

bool isDrawable(const KindSlot& slot)
{
    return slot.slotClass == kJsSlotDrawable3D || slot.slotClass == kJsSlotDrawableScreen;
}

// Releases slot j of a joint: drawables hear command 4 first.
void releaseSlot(int object, Joint& joint, int j)
{
    // The joint forgets the slot before the callback runs, so a callback that releases the same
    // slot or the whole object finds it empty and does not release it twice.
    std::int32_t s = joint.slots[j];
    joint.slots[j] = -1;
    if (!validSlotNumber(s))
        return;
    KindSlot& slot = js.slots[s];
    if (slot.slotClass == kJsSlotFree)
        return;
    if (isDrawable(slot) && slot.callback.kind)
        slot.callback.kind(object, &slot, kJsCommandRelease, 0, 0);
    slot = KindSlot{};
    putSlot(s);
}

// Objects of a control form a doubly linked list of indices. At either end, where there is no
// neighbour, the control's own first or last index is moved instead, and becomes -1 when the last
// object leaves.
void unlinkFromControl(int i)
{
    JointObject& o = js.objects[i];
    KvControl* c = o.control;
    if (!c)
        return;
    if (validObject(o.previous))
        js.objects[o.previous].next = o.next;
    else if (c->firstObject == i)
        c->firstObject = o.next;
    if (validObject(o.next))
        js.objects[o.next].previous = o.previous;
    else if (c->lastObject == i)
        c->lastObject = o.previous;
    o.previous = o.next = -1;
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// The running values along a chain of joints.
struct Running {
    float matrix[16];
    float scale[3];
    float colour[3];
    float alpha;
    float textureOffset[2];
};

// Bit 0 of detach makes the object ignore its control and start from identity. The control's
// colour is not taken over in either case, although its alpha is.
void startFromControl(const JointObject& o, Running& r)
{
    jsmath::identity(r.matrix);
    r.scale[0] = r.scale[1] = r.scale[2] = 1.0f;
    r.colour[0] = r.colour[1] = r.colour[2] = 1.0f;
    r.alpha = 1.0f;
    r.textureOffset[0] = r.textureOffset[1] = 0.0f;
    // The control is read through a bare pointer, so it must stay alive as long as objects refer
    // to it; jsReleaseControlObjects is the way to let them go first.
    const KvControl* c = o.control;
    if (c && (o.detach & 1) == 0) {
        std::memcpy(r.matrix, c->matrix, sizeof r.matrix);
        std::memcpy(r.scale, c->scale, sizeof r.scale);
        r.alpha = c->alpha;
        std::memcpy(r.textureOffset, c->textureOffset, sizeof r.textureOffset);
    }
}

// Joint n of object o applied to the running matrix M.
void applyJoint(const JointObject& o, int n, float* m)
{
    const Joint& joint = o.joints[n];
    float t[16];
    // Mode 0 builds on the running matrix. Modes 1 to 4 keep just the point its origin maps to and
    // rebuild the rest, so the rotation and scale inherited through the matrix are dropped.
    // jsmath::multiply is called with its output as an operand and has to allow that.
    switch (joint.mode) {
    case 0: {
        // Identity factors are skipped.
        const float* p = joint.position;
        const float* r = joint.rotation;
        const float* s = joint.scale;
        // The factors go in as translation, Y, X, Z, scale. Rotations do not commute, so changing
        // this order changes the pose of a joint that turns about more than one axis.
        if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
            jsmath::translation(t, p[0], p[1], p[2]);
            jsmath::multiply(m, m, t);
        }
        if (r[1] != 0) {
            jsmath::rotationY(t, r[1]);
            jsmath::multiply(m, m, t);
        }
        if (r[0] != 0) {
            jsmath::rotationX(t, r[0]);
            jsmath::multiply(m, m, t);
        }
        if (r[2] != 0) {
            jsmath::rotationZ(t, r[2]);
            jsmath::multiply(m, m, t);
        }
        if (s[0] != 1 || s[1] != 1 || s[2] != 1) {
            jsmath::scale(t, s[0], s[1], s[2]);
            jsmath::multiply(m, m, t);
        }
        return;
    }
    // Scale is the product over joints 0 to n of this object alone: with 2 on joint 0 and 3 on
    // joint 1, joint 1 gets 6. The position is added to the origin unrotated, so an offset of 1 in
    // x stays 1 along x however the parent is turned.
    case 2: {
        const float origin[3] = {0, 0, 0};
        float p[3];
        jsmath::transformPoint(m, origin, p);
        float s[3] = {1, 1, 1};
        for (int k = 0; k <= n; ++k)
            for (int c = 0; c < 3; ++c)
                s[c] *= o.joints[k].scale[c];
        const float position[3] = {joint.position[0] + p[0], joint.position[1] + p[1], joint.position[2] + p[2]};
        jsmath::trs(m, position, joint.rotation, s);
        return;
    }
    case 1:
    case 3:
    case 4: {
        const float origin[3] = {0, 0, 0};
        float p[3];
        // Must come before m is overwritten below, since the origin is the one thing kept from the
        // old matrix.
        jsmath::transformPoint(m, origin, p);
        float s[3] = {1, 1, 1}, rot[3] = {0, 0, 0};
        // Scale and rotation restart from the control's fields, even when the detach bit is set,
        // and then gather this object's joints 0 to n. Rotations are added as angles, and
        // ancestors do not contribute.
        if (o.control) {
            std::memcpy(s, o.control->scale, sizeof s);
            std::memcpy(rot, o.control->rotation, sizeof rot);
        }
        for (int k = 0; k <= n; ++k)
            for (int c = 0; c < 3; ++c) {
                s[c] *= o.joints[k].scale[c];
                rot[c] += o.joints[k].rotation[c];
            }
        const std::uint32_t axes = joint.axisBits;
        const float* camera = js.cameraAngles;
        float rx = rot[0], ry = rot[1], rz = rot[2];
        // Mode 1 replaces X and Y with the camera's angles but adds the camera's Z to the joint's
        // own, so a roll survives. Mode 3 replaces Y alone. Mode 4 takes X and Y from the
        // direction between the joint's origin and the camera position. An axis whose bit is clear
        // keeps its summed angle.
        if (joint.mode == 1) {
            if (axes & 4)
                rz += camera[2];
            if (axes & 1)
                rx = camera[0];
            if (axes & 2)
                ry = camera[1];
        } else if (joint.mode == 3) {
            if (axes & 2)
                ry = camera[1];
        } else {
            float angles[3];
            jsmath::direction(p, js.cameraPosition, angles);
            if (axes & 1)
                rx = -angles[0];
            if (axes & 2)
                ry = angles[1];
        }
        // Built from the inside out: each new factor becomes the left operand, which ends in the
        // same order as mode 0, translation, Y, X, Z, scale.
        jsmath::scale(m, s[0], s[1], s[2]);
        jsmath::rotationZ(t, rz);
        jsmath::multiply(m, t, m);
        jsmath::rotationX(t, rx);
        jsmath::multiply(m, t, m);
        jsmath::rotationY(t, ry);
        jsmath::multiply(m, t, m);
        jsmath::translation(t, joint.position[0] + p[0], joint.position[1] + p[1], joint.position[2] + p[2]);
        jsmath::multiply(m, t, m);
        return;
    }
    default:
        return; // other modes leave the matrix as it is
    }
}

void accumulate(const Joint& joint, Running& r)
{
    for (int c = 0; c < 3; ++c) {
        if (joint.colour[c] != 1.0f)
            r.colour[c] = clamp01(r.colour[c] * joint.colour[c]);
        r.scale[c] *= joint.scale[c];
    }
    r.alpha *= joint.alpha;
    r.textureOffset[0] += joint.textureOffset[0];
    r.textureOffset[1] += joint.textureOffset[1];
}

// The ancestors of o from the root down, each with the joint its child hangs
// from; links to free objects are dropped. Returns how many.
int collectAncestors(int o, int* chain, int* joints)
{
    int count = 0;
    int child = o;
    while (count < kMaxAncestors) {
        JointObject& c = js.objects[child];
        int parent = c.parent;
        if (parent < 0)
            break;
        // Besides a free parent, this catches a loop that leads back to o. The link is cut in the
        // object itself, so even the world queries can change an object's parent.
        if (!validObject(parent) || js.objects[parent].state == 0 || parent == o) {
            c.parent = -1; // a parent that became free is detached silently
            break;
        }
        chain[count] = parent;
        joints[count] = c.parentJoint < 0 ? 0 : c.parentJoint > 7 ? 7 : c.parentJoint;
        ++count;
        child = parent;
    }
    // Root first.
    for (int a = 0, b = count - 1; a < b; ++a, --b) {
        std::swap(chain[a], chain[b]);
        std::swap(joints[a], joints[b]);
    }
    return count;
}

// Running values of o's base: its control and its ancestors.
void baseValues(int o, Running& r)
{
    startFromControl(js.objects[o], r);
    int chain[kMaxAncestors], joints[kMaxAncestors];
    int count = collectAncestors(o, chain, joints);
    for (int a = 0; a < count; ++a) {
        const JointObject& ancestor = js.objects[chain[a]];
        for (int j = 0; j <= joints[a]; ++j) {
            applyJoint(ancestor, j, r.matrix);
            accumulate(ancestor.joints[j], r);
        }
    }
}

// Joint numbers are clamped, not refused: -3 reads joint 0 and 9 reads joint 7. False means that
// the object is free or does not exist, and r is then left unset.
bool chainValues(int o, int n, Running& r)
{
    if (!validObject(o) || js.objects[o].state == 0)
        return false;
    if (n < 0)
        n = 0;
    if (n > 7)
        n = 7;
    baseValues(o, r);
    const JointObject& object = js.objects[o];
    for (int j = 0; j <= n; ++j) {
        applyJoint(object, j, r.matrix);
        accumulate(object.joints[j], r);
    }
    return true;
}

} // namespace

// The pair should stay the same from jsSystemInit to jsSystemTerm, because the pools are taken and
// given back through this one allocator.
void jsSetAllocator(JsAllocFunction alloc, JsFreeFunction free)
{
    allocator.allocFunction = alloc;
    allocator.freeFunction = free;
}

bool jsSystemInit(JsCounts counts)
{
    if (js.objects || counts.objects == 0 || counts.slots == 0)
        return false;
    js.objects = static_cast<JointObject*>(allocate(sizeof(JointObject) * counts.objects));
    js.slots = static_cast<KindSlot*>(allocate(sizeof(KindSlot) * counts.slots));
    js.queue = static_cast<std::int32_t*>(allocate(sizeof(std::int32_t) * counts.slots));
    if (!js.objects || !js.slots || !js.queue) {
        // Gives back the pools that were obtained and clears the pointers, so a later init is not
        // refused as a second one.
        jsSystemTerm();
        return false;
    }
    js.objectCount = counts.objects;
    js.slotCount = counts.slots;
    jsSystemReset();
    return true;
}

// Drops the pools without sending the release command to drawables, as jsSystemReset does too.
// Where a callback holds something of its own, release the objects first. Controls keep their old
// first and last indices.
void jsSystemTerm()
{
    release(js.queue);
    release(js.slots);
    release(js.objects);
    js = JsState{};
}

// Returns objects, slots and counters to their start but keeps the camera. Serials begin again at
// 0, so they cannot tell apart objects from before and after a reset.
void jsSystemReset()
{
    if (!js.objects)
        return;
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        resetObject(js.objects[i]);
    for (std::uint32_t s = 0; s < js.slotCount; ++s)
        js.slots[s] = KindSlot{};
    for (std::uint32_t s = 0; s < js.slotCount; ++s)
        js.queue[s] = static_cast<std::int32_t>(s);
    js.popPosition = js.pushPosition = 0;
    js.enableWord = 0xFFFFFFFFu;
    js.frameCounter = 0;
    js.serialCounter = 0;
    for (float& w : js.wavePhases)
        w = 0;
    js.currentLayer = 0;
}

bool jsSystemExists()
{
    return js.objects != nullptr;
}

std::uint32_t jsObjectCount()
{
    return js.objectCount;
}

// Also returns objects that are free; jsObjectInUse tells the two apart.
JointObject* jsGetObject(int i)
{
    return validObject(i) ? &js.objects[i] : nullptr;
}

bool jsObjectInUse(int i)
{
    return validObject(i) && js.objects[i].state != 0;
}

KindSlot* jsGetKindSlot(int slot)
{
    return validSlotNumber(slot) ? &js.slots[slot] : nullptr;
}

std::uint32_t jsGetEnableWord()
{
    return js.enableWord;
}

void jsSetEnableWord(std::uint32_t word)
{
    js.enableWord = word;
}

// Refuses an object in use. State does double duty: nonzero marks the object as taken, and its
// bits are the draw, update and script enables, so all ones means taken with everything enabled.
// The object joins the end of the control's list.
int jsActivateObject(int i, JsOwner owner, KvControl* control)
{
    if (!validObject(i) || js.objects[i].state != 0)
        return -1;
    JointObject& o = js.objects[i];
    resetObject(o);
    o.state = 0xFFFFFFFFu;
    o.owner = owner;
    o.control = control;
    if (control) {
        o.previous = control->lastObject;
        if (validObject(control->lastObject))
            js.objects[control->lastObject].next = i;
        else
            control->firstObject = i;
        control->lastObject = i;
    }
    return i;
}

int jsAllocObject(JsOwner owner, KvControl* control)
{
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        if (js.objects[i].state == 0)
            return jsActivateObject(static_cast<int>(i), owner, control);
    return -1;
}

// The order matters: drawables hear their release while the object still has its control and
// links, and the unlinking needs those links before the reset clears them.
void jsReleaseObject(int i)
{
    if (!validObject(i))
        return;
    JointObject& o = js.objects[i];
    for (Joint& joint : o.joints)
        for (int j = 0; j < kSlotsPerJoint; ++j)
            releaseSlot(i, joint, j);
    unlinkFromControl(i);
    resetObject(o);
}

// Scans the whole pool instead of following the control's list, so a release callback that frees
// further objects cannot pull the next link from under the loop.
void jsReleaseControlObjects(KvControl* control)
{
    if (!control)
        return;
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        if (js.objects[i].state != 0 && js.objects[i].control == control)
            jsReleaseObject(static_cast<int>(i));
}

void jsReleaseOwnerObjects(JsOwner owner)
{
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        if (js.objects[i].state != 0 && js.objects[i].owner == owner)
            jsReleaseObject(static_cast<int>(i));
}

int jsCountOwnerObjects(JsOwner owner)
{
    int count = 0;
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        if (js.objects[i].state != 0 && js.objects[i].owner == owner)
            ++count;
    return count;
}

namespace {

// Starts from all ones, since a state of 0 would mark the object as free. The result replaces the
// old state, so an earlier disable not repeated in the call is undone.
std::uint32_t enableState(bool noDraw, bool noUpdate, bool noScript)
{
    std::uint32_t state = 0xFFFFFFFFu;
    if (noDraw)
        state &= ~kJsDraw;
    if (noUpdate)
        state &= ~kJsUpdate;
    if (noScript)
        state &= ~kJsScript;
    return state;
}

} // namespace

void jsSetObjectEnables(int i, bool noDraw, bool noUpdate, bool noScript)
{
    if (jsObjectInUse(i))
        js.objects[i].state = enableState(noDraw, noUpdate, noScript);
}

void jsSetOwnerEnables(JsOwner owner, bool noDraw, bool noUpdate, bool noScript)
{
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        if (js.objects[i].state != 0 && js.objects[i].owner == owner)
            js.objects[i].state = enableState(noDraw, noUpdate, noScript);
}

// Passes no script choice, so scripts of the control's objects are switched on again even if they
// were disabled before.
void jsSetControlEnables(KvControl* control, bool noDraw, bool noUpdate)
{
    for (std::uint32_t i = 0; i < js.objectCount; ++i)
        if (js.objects[i].state != 0 && js.objects[i].control == control)
            js.objects[i].state = enableState(noDraw, noUpdate, false);
}

// Takes the new slot before releasing the old one: with the pool exhausted the call returns -1 and
// the joint keeps what it had, but a replacement therefore needs one spare slot. A free object is
// put in use by this, without owner or control, and disabled enables are switched back on.
int jsCreateKindSlot(int object, int joint, int slot, std::int32_t slotClass, JsCallback callback, std::int32_t parameter)
{
    if (!validObject(object) || joint < 0 || joint >= kJoints || slot < 0 || slot >= kSlotsPerJoint)
        return -1;
    std::int32_t s = takeSlot();
    if (s < 0)
        return -1;
    JointObject& o = js.objects[object];
    releaseSlot(object, o.joints[joint], slot);
    o.state = 0xFFFFFFFFu;
    o.joints[joint].slots[slot] = s;
    KindSlot& k = js.slots[s];
    k = KindSlot{};
    k.slotClass = slotClass;
    k.callback = callback;
    k.parameter = parameter;
    return s;
}

// Returns 1 for a joint or slot number out of range and for an empty slot as well; -1 means that
// the object is not in use.
int jsFreeKindSlot(int object, int joint, int slot)
{
    if (!jsObjectInUse(object))
        return -1;
    if (joint < 0 || joint >= kJoints || slot < 0 || slot >= kSlotsPerJoint)
        return 1;
    releaseSlot(object, js.objects[object].joints[joint], slot);
    return 1;
}

void jsFreeJointSlots(int object, int joint)
{
    for (int j = 0; j < kSlotsPerJoint; ++j)
        jsFreeKindSlot(object, joint, j);
}

// A result of 1 from the drawable empties the whole joint, its modifiers included, not just the
// slot called. The 1 is still passed on to the caller.
int jsCallKindSlot(int object, int joint, int slot, int command, std::intptr_t a, std::intptr_t b)
{
    if (!validObject(object) || joint < 0 || joint >= kJoints || slot < 0 || slot >= kSlotsPerJoint)
        return -1;
    std::int32_t s = js.objects[object].joints[joint].slots[slot];
    if (!validSlotNumber(s) || !isDrawable(js.slots[s]) || !js.slots[s].callback.kind)
        return -1;
    int result = js.slots[s].callback.kind(object, &js.slots[s], command, a, b);
    if (result == 1)
        jsFreeJointSlots(object, joint);
    return result;
}

// Position, rotation, scale and colour write three floats to out, texture offset two and alpha
// one. An unknown type leaves out untouched.
void jsGetJointValue(const Joint* joint, int type, float* out)
{
    switch (type) {
    case kJsPosition: std::memcpy(out, joint->position, 12); break;
    case kJsRotation: std::memcpy(out, joint->rotation, 12); break;
    case kJsScale: std::memcpy(out, joint->scale, 12); break;
    case kJsColour: std::memcpy(out, joint->colour, 12); break;
    case kJsAlpha: out[0] = joint->alpha; break;
    case kJsTextureOffset: std::memcpy(out, joint->textureOffset, 8); break;
    default: break;
    }
}

void jsSetJointValue(Joint* joint, int type, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    switch (type) {
    case kJsPosition: std::memcpy(joint->position, v, 12); break;
    case kJsRotation: std::memcpy(joint->rotation, v, 12); break;
    case kJsScale: std::memcpy(joint->scale, v, 12); break;
    case kJsColour: std::memcpy(joint->colour, v, 12); break;
    case kJsAlpha: joint->alpha = x; break;
    case kJsTextureOffset: std::memcpy(joint->textureOffset, v, 8); break;
    default: return;
    }
    // Marks which value changed, with bit type - 1, beside the general bit 31: type 3 sets
    // 0x80000004 in total. An unknown type has returned before this and marks nothing.
    joint->flags |= (1u << (type - 1)) | kChanged;
}

void jsSetJointMode(Joint* joint, std::int32_t mode)
{
    joint->mode = mode;
}

// Returns -1 for an object not in use, 2 when a modifier asked for its release, and 1 otherwise.
// Callbacks may free slots or the object while the loop runs, hence the repeated checks of state
// and slot number.
int jsUpdateDrawObject(int i)
{
    if (!jsObjectInUse(i))
        return -1;
    JointObject& o = js.objects[i];
    Running r;
    baseValues(i, r);
    // Colour inherited from ancestors does not reach the drawables, while their alpha, scale and
    // texture offset do. jsGetWorldColour includes the ancestors' colour and can differ from what
    // is drawn.
    r.colour[0] = r.colour[1] = r.colour[2] = 1.0f;

    for (int j = 0; j < kJoints; ++j) {
        Joint& joint = o.joints[j];
        // Evaluated anew for each joint, so a callback that changes the enables takes effect from
        // the next joint on.
        bool update = (o.state & kJsUpdate) && (js.enableWord & kJsUpdate);
        if (update) {
            for (int m = 1; m < kSlotsPerJoint; ++m) {
                std::int32_t s = joint.slots[m];
                if (!validSlotNumber(s) || js.slots[s].slotClass != kJsSlotModifier || !js.slots[s].callback.modifier)
                    continue;
                // Modifiers run before their joint is applied: they see the matrix without this
                // joint, and what they write into the joint counts in the same pass.
                int result = js.slots[s].callback.modifier(m, &js.slots[s], r.matrix, &joint);
                if (result == 1) {
                    releaseSlot(i, joint, m);
                } else if (result == 2) {
                    jsReleaseObject(i);
                    return 2;
                }
            }
        }
        applyJoint(o, j, r.matrix);
        accumulate(joint, r);

        std::int32_t s = joint.slots[0];
        if (!validSlotNumber(s) || !isDrawable(js.slots[s]) || !js.slots[s].callback.kind)
            continue;
        KindSlot& drawable = js.slots[s];
        JsDrawState state;
        std::memcpy(state.matrix, r.matrix, sizeof state.matrix);
        std::memcpy(state.colour, r.colour, sizeof state.colour);
        state.alpha = r.alpha;
        std::memcpy(state.textureOffset, r.textureOffset, sizeof state.textureOffset);
        // A negative override means none, which is what kvControlReset stores; the joint's own
        // render flags are then used.
        state.renderFlags = o.control && o.control->renderFlagsOverride >= 0 ? o.control->renderFlagsOverride
                                                                              : joint.renderFlags;
        // The state lives on this stack frame, so a drawable must copy whatever it needs beyond
        // the call.
        auto argument = reinterpret_cast<std::intptr_t>(&state);
        int sum = 0;
        if (update)
            sum += drawable.callback.kind(i, &drawable, kJsCommandPrepare, argument, o.runOrder);
        // The slot is compared with s before each further call because the previous callback may
        // have freed or replaced the drawable.
        if ((o.state & kJsDraw) && (js.enableWord & kJsDraw) && joint.slots[0] == s)
            sum += drawable.callback.kind(i, &drawable, kJsCommandDraw, argument, o.runOrder);
        if (update && joint.slots[0] == s)
            sum += drawable.callback.kind(i, &drawable, kJsCommandUpdate, argument, o.runOrder);
        // The sum decides, not a single result: 1, 0 and -1 add up to 0 and the drawable stays,
        // while 1, 0 and 0 release it.
        if (sum > 0 && joint.slots[0] == s)
            releaseSlot(i, joint, 0);
        if (o.state == 0)
            return 1; // a callback released the object
    }
    return 1;
}

void jsSetCurrentLayer(int layer)
{
    js.currentLayer = layer;
}

int jsGetCurrentLayer()
{
    return js.currentLayer;
}

void jsSetDrawLayer(int object, int layer)
{
    if (validObject(object) && layer >= 0 && layer <= 6)
        js.objects[object].drawLayer = layer;
}

void kvSetCameraPosition(float x, float y, float z)
{
    js.cameraPosition[0] = x;
    js.cameraPosition[1] = y;
    js.cameraPosition[2] = z;
}

const float* jsGetCameraAngles()
{
    return js.cameraAngles;
}

const float* jsGetCameraPosition()
{
    return js.cameraPosition;
}

void kvSetCameraAngles(float x, float y, float z)
{
    js.cameraAngles[0] = x;
    js.cameraAngles[1] = y;
    js.cameraAngles[2] = z;
}

bool jsGetWorldMatrix(int o, int n, float* out16)
{
    Running r;
    if (!chainValues(o, n, r))
        return false;
    std::memcpy(out16, r.matrix, sizeof r.matrix);
    return true;
}

bool jsGetWorldPosition(int o, int n, float* out3)
{
    Running r;
    if (!chainValues(o, n, r))
        return false;
    const float origin[3] = {0, 0, 0};
    jsmath::transformPoint(r.matrix, origin, out3);
    return true;
}

bool jsGetWorldScale(int o, int n, float* out3)
{
    Running r;
    if (!chainValues(o, n, r))
        return false;
    std::memcpy(out3, r.scale, sizeof r.scale);
    return true;
}

bool jsGetWorldColour(int o, int n, float* outRgba)
{
    Running r;
    if (!chainValues(o, n, r))
        return false;
    std::memcpy(outRgba, r.colour, sizeof r.colour);
    outRgba[3] = r.alpha;
    return true;
}

// Adds angles instead of taking them from the matrix, and leaves out the control and the camera. A
// joint in a mode other than 0 discards the sum so far: Y angles 0.5 (mode 0), 0.3 (mode 2) and
// 0.1 (mode 0) give 0.4.
bool jsGetWorldRotation(int o, int n, float* out3)
{
    if (!validObject(o) || js.objects[o].state == 0)
        return false;
    int chain[kMaxAncestors], joints[kMaxAncestors];
    int count = collectAncestors(o, chain, joints);
    float rotation[3] = {0, 0, 0};
    auto add = [&](const JointObject& object, int last) {
        for (int j = 0; j <= last; ++j) {
            const Joint& joint = object.joints[j];
            for (int c = 0; c < 3; ++c)
                rotation[c] = joint.mode != 0 ? joint.rotation[c] : rotation[c] + joint.rotation[c];
        }
    };
    for (int a = 0; a < count; ++a)
        add(js.objects[chain[a]], joints[a]);
    add(js.objects[o], n < 0 ? 0 : n > 7 ? 7 : n);
    std::memcpy(out3, rotation, sizeof rotation);
    return true;
}

// With updates disabled globally, the shake, the phases and the frame counter all stand still
// together.
void jsGlobalWaveUpdate()
{
    if ((js.enableWord & kJsUpdate) == 0)
        return;
    kvShakeUpdate();
    const float steps[3] = {0.6f, 0.2f, 0.05f};
    for (int w = 0; w < 3; ++w) {
        js.wavePhases[w] += steps[w];
        // Keeps a phase within about -pi to pi. With the step 0.6 the sixth call reaches 3.6,
        // which becomes -2.68318; the steps are far below a full turn, so one subtraction is
        // enough.
        if (js.wavePhases[w] > 3.14159f)
            js.wavePhases[w] -= 6.28318f;
    }
    js.frameCounter += 1;
}

float jsGetWavePhase(int n)
{
    return n >= 0 && n < 3 ? js.wavePhases[n] : 0.0f;
}

std::uint32_t jsGetFrameCounter()
{
    return js.frameCounter;
}

// Empties the object list without telling the objects, so use it on a new control or after
// jsReleaseControlObjects; objects still attached would keep pointing here.
void kvControlReset(KvControl* control)
{
    jsmath::identity(control->matrix);
    for (int c = 0; c < 3; ++c) {
        control->position[c] = 0;
        control->rotation[c] = 0;
        control->scale[c] = 1;
        control->colour[c] = 1;
    }
    control->alpha = 1.0f;
    control->textureOffset[0] = control->textureOffset[1] = 0;
    control->flags = 1;
    control->speed = 1.0f;
    control->renderFlagsOverride = static_cast<std::int32_t>(0x80000000u);
    control->prepare = nullptr;
    control->prepareData = nullptr;
    control->firstObject = control->lastObject = -1;
    for (std::uint32_t& f : control->controlFlags)
        f = 0;
}

// Clears bit 0 of flags, which kvControlSetTRS sets, because position, rotation and scale no
// longer describe the matrix. They keep their old values, and the running scale and joint modes 1,
// 3 and 4 go on reading them.
void kvControlSetMatrix(KvControl* control, const float* matrix)
{
    std::memcpy(control->matrix, matrix, sizeof control->matrix);
    control->flags &= ~1u;
}

void kvControlSetTRS(KvControl* control, const float* position, const float* rotation, const float* scale)
{
    std::memcpy(control->position, position, 12);
    std::memcpy(control->rotation, rotation, 12);
    std::memcpy(control->scale, scale, 12);
    jsmath::trs(control->matrix, position, rotation, scale);
    control->flags |= 1u;
}
