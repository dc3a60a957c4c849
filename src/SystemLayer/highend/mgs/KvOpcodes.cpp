// The KV script opcodes 230 to 320. Conventions: an object argument of -1 is
// the running object, an owner argument below 0 the running object's owner;
// joints are 0-7, value types 1-6; angles are degrees in scripts. Every
// object, joint, slot, type and flag number is checked, and an opcode whose
// object is not in use does nothing (and advances).
//
// Resources: a linked resource (argument type 6) is taken as it is; a name
// is looked up by its kind: textures among the loaded textures of the pool,
// KV files through the block "KV_FileWork_<name>" that the KV loader
// registers for each loaded work (whatever its owner), other blocks among
// the running owner's named blocks.
//
// Sound handles do not fit a 32-bit script word: scripts receive a number
// (1 and up, 0 for none) that names the handle in a small table here.
#include "SystemLayer/highend/mgs/KvOpcodes.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvKinds.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

namespace {

// Turns script instructions into calls on the joint, KV and sound layers. A handler counts its
// operands first and returns kStcm2End when there are too few, so later reads can rely on their
// index. It then resolves the object, joint and resources through the small argument helpers,
// acts, and writes results back into its own operands; a refused request mostly leaves those
// operands as they were. Attach handlers change the draw layer only after the attach succeeded.
// State kept here between calls is limited to the sound handle table, filled by the sound-starting
// opcodes and read by op311.
constexpr float kDegrees = 3.14159f / 180.0f;
constexpr int A = kStcm2Advance;

// Too few operands end the script, unlike a bad value in an operand, which is skipped with a
// normal advance.
int missing(const char* what)
{
    diagPrint("kv: opcode %s without its operands\n", what);
    return kStcm2End;
}

std::int32_t argInt(Stcm2Vm* vm, int n) { return stcm2GetArgInt(vm, n); }
float argFloat(Stcm2Vm* vm, int n) { return stcm2GetArgFloat(vm, n); }

// The object of argument n when it is in use, else -1.
int objectArg(Stcm2Vm* vm, int n)
{
    int o = stcm2GetArgObject(vm, n);
    return jsObjectInUse(o) ? o : -1;
}
bool jointOk(std::int32_t joint) { return joint >= 0 && joint <= 7; }
bool typeOk(std::int32_t type) { return type >= kJsPosition && type <= kJsTextureOffset; }
// Checks nothing itself: call it only after objectArg gave 0 or more and jointOk accepted the
// joint.
Joint* jointOf(int object, std::int32_t joint) { return &jsGetObject(object)->joints[joint]; }

// A text argument terminated inside the memory it lies in, or null.
const char* textArg(Stcm2Vm* vm, int n)
{
    // A linked resource is not text, so name lookups stop here; callers that accept resources test
    // for them before calling.
    if (stcm2GetArgType(vm, n) == kStcm2TypeResource)
        return nullptr;
    const auto* p = static_cast<const char*>(stcm2GetArg(vm, n));
    std::size_t capacity = stcm2GetArgCapacity(vm, p);
    // The terminator has to lie within the argument's own memory, because callers hand the result
    // to strcmp and snprintf, which would otherwise read on past its end.
    return p && capacity && std::memchr(p, 0, capacity) ? p : nullptr;
}

// The value group of a joint as a script sees it (rotation in degrees).
void readGroup(const Joint* joint, std::int32_t type, float out[3])
{
    // Cleared first, so a component that jsGetJointValue leaves unwritten reads as 0 instead of an
    // undefined value.
    out[0] = out[1] = out[2] = 0.0f;
    jsGetJointValue(joint, type, out);
    if (type == kJsRotation)
        for (int k = 0; k < 3; ++k)
            out[k] /= kDegrees;
}
// Writes a group without touching the joint's flags.
void writeGroup(Joint* joint, std::int32_t type, const float in[3])
{
    // Joints hold radians: a script's 90 is stored as 90 × 3.14159 / 180 = 1.570795. readGroup
    // divides by the same constant, so a value written and read back agrees apart from rounding.
    const float scale = type == kJsRotation ? kDegrees : 1.0f;
    float* target = nullptr;
    int count = 3;
    switch (type) {
    case kJsPosition: target = joint->position; break;
    case kJsRotation: target = joint->rotation; break;
    case kJsScale: target = joint->scale; break;
    case kJsColour: target = joint->colour; break;
    // Alpha is a single float and the texture offset a pair; the smaller counts keep the copy loop
    // from running into the fields behind them. The surplus script operands are ignored.
    case kJsAlpha: target = &joint->alpha, count = 1; break;
    case kJsTextureOffset: target = joint->textureOffset, count = 2; break;
    default: return;
    }
    for (int k = 0; k < count; ++k)
        target[k] = in[k] * scale;
}

void threeFloats(Stcm2Vm* vm, int first, float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = argFloat(vm, first + k);
}
void writeThree(Stcm2Vm* vm, int first, const float v[3])
{
    for (int k = 0; k < 3; ++k)
        stcm2SetArgFloat(vm, first + k, v[k]);
}

// A linked resource is cast as it stands, while a name is compared with each loaded texture and
// the first match wins. Null means no texture was found; sprites accept that as untextured.
GptTexture* textureArg(Stcm2Vm* vm, int n)
{
    if (stcm2GetArgType(vm, n) == kStcm2TypeResource)
        return static_cast<GptTexture*>(stcm2GetArgResource(vm, n));
    const char* name = textArg(vm, n);
    if (!name)
        return nullptr;
    for (std::uint32_t i = 0, count = gptGetLoadedTextureCount(); i < count; ++i) {
        GptTexture* t = gptGetLoadedTexture(i);
        if (t && std::strcmp(t->low.name, name) == 0)
            return t;
    }
    return nullptr;
}

KvFile* kvFileArg(Stcm2Vm* vm, int n)
{
    if (stcm2GetArgType(vm, n) == kStcm2TypeResource)
        return static_cast<KvFile*>(stcm2GetArgResource(vm, n));
    const char* name = textArg(vm, n);
    if (!name)
        return nullptr;
    // The prefix takes 12 characters and the terminator one, which leaves 83 for the name.
    // snprintf cuts a longer name, and the lookup then uses the cut label.
    char label[96];
    std::snprintf(label, sizeof label, "KV_FileWork_%s", name);
    // The registered block holds a pointer to the file, not the file itself, hence the extra
    // dereference.
    auto* block = static_cast<KvFile* const*>(GameMemory::resourceRegistry().findByName(label));
    return block ? *block : nullptr;
}

// The owner matters only when the argument is a name; a linked resource is returned whoever owns
// it.
void* blockArg(Stcm2Vm* vm, int n, JsOwner owner)
{
    if (stcm2GetArgType(vm, n) == kStcm2TypeResource)
        return stcm2GetArgResource(vm, n);
    const char* name = textArg(vm, n);
    return name ? GameMemory::resourceRegistry().findNamed(name, reinterpret_cast<const void*>(owner)) : nullptr;
}

// ---- sound handle numbers ------------------------------------------------------------------

constexpr int kHandleNumbers = 64;
KvSoundHandle g_handles[kHandleNumbers];
int g_nextHandle = 0;

// Gives a handle the same number for as long as it stays in the table. New handles take entries in
// turn and wrap: with g_nextHandle at 63 the handle gets number 64 and the next one gets number 1,
// replacing what that entry held. A number is therefore good only until its entry is reused.
std::int32_t numberHandle(KvSoundHandle handle)
{
    // Must come before the search: unused entries are null, so a null handle would match the first
    // of them and be reported as a sound.
    if (!handle)
        return 0;
    for (int i = 0; i < kHandleNumbers; ++i)
        if (g_handles[i] == handle)
            return i + 1;
    int at = g_nextHandle;
    g_nextHandle = (g_nextHandle + 1) % kHandleNumbers;
    g_handles[at] = handle;
    return at + 1;
}
// Reverses numberHandle. 0, numbers above 64 and entries not yet filled all give null.
KvSoundHandle handleOfNumber(std::int32_t number)
{
    return number >= 1 && number <= kHandleNumbers ? g_handles[number - 1] : nullptr;
}

// ---- enables --------------------------------------------------------------------------------

std::uint32_t switchBits(Stcm2Vm* vm, int first)
{
    std::uint32_t bits = 0;
    for (int k = 0; k < 6; ++k)
        if (argInt(vm, first + k) == 1)
            bits |= 1u << (k + 1);
    return bits;
}
// Replaces bits 1 to 6 and keeps bit 0 and everything from bit 7 up. State 0x85 with new bits 0x0A
// keeps 0x81 and becomes 0x8B.
void setEnableBits(JointObject* o, std::uint32_t bits) { o->state = (o->state & 1u) | bits | (o->state & ~0x7Fu); }

int op230(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing("230");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1)))
        jsFreeJointSlots(o, argInt(vm, 1));
    return A;
}

int op231(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("231");
    int o = objectArg(vm, 0);
    std::int32_t slot = argInt(vm, 2);
    // Slot 0 is the joint's drawable and 1 to 6 are its modifiers, so this removes a single
    // behaviour where op230 addresses the whole joint.
    if (o >= 0 && jointOk(argInt(vm, 1)) && slot >= 0 && slot <= 6)
        jsFreeKindSlot(o, argInt(vm, 1), slot);
    return A;
}

int op238(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 7))
        return missing("238");
    if (int o = objectArg(vm, 0); o >= 0)
        setEnableBits(jsGetObject(o), switchBits(vm, 1));
    return A;
}

// Applies the switches to the objects that share the given object's owner and have runState 2,
// which includes the given object if it qualifies itself. op249 takes the owner directly and
// ignores runState.
int op239(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 7))
        return missing("239");
    int o = objectArg(vm, 0);
    if (o < 0)
        return A;
    const JsOwner owner = jsGetObject(o)->owner;
    const std::uint32_t bits = switchBits(vm, 1);
    for (std::uint32_t i = 0; i < jsObjectCount(); ++i) {
        JointObject* other = jsGetObject(static_cast<int>(i));
        // State 0 has to be skipped: setEnableBits would otherwise give an empty entry a nonzero
        // state, and these loops would then count it as occupied.
        if (other->state != 0 && other->runState == 2 && other->owner == owner)
            setEnableBits(other, bits);
    }
    return A;
}

int op240(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 6))
        return missing("240");
    int o = objectArg(vm, 0);
    std::int32_t joint = argInt(vm, 1), type = argInt(vm, 2);
    if (o >= 0 && jointOk(joint) && typeOk(type)) {
        float v[3];
        threeFloats(vm, 3, v);
        writeGroup(jointOf(o, joint), type, v);
    }
    return A;
}

int op241(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 6))
        return missing("241");
    int o = objectArg(vm, 0);
    std::int32_t joint = argInt(vm, 1), type = argInt(vm, 2);
    if (o >= 0 && jointOk(joint) && typeOk(type)) {
        float v[3];
        readGroup(jointOf(o, joint), type, v);
        // The converted group goes back into operands 3 to 5, the same places op240 reads, with
        // unused components as 0.
        writeThree(vm, 3, v);
    }
    return A;
}

int op242(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("242");
    int a = objectArg(vm, 0), b = objectArg(vm, 2);
    std::int32_t ja = argInt(vm, 1), jb = argInt(vm, 3), type = argInt(vm, 4);
    if (a >= 0 && b >= 0 && jointOk(ja) && jointOk(jb) && typeOk(type)) {
        float v[3] = {0, 0, 0};
        jsGetJointValue(jointOf(a, ja), type, v);
        // jsGetJointValue delivers radians but writeGroup expects script degrees, so rotations are
        // converted here and turned back on writing. Without this step the target would get about
        // a 57th of the angle.
        const float scale = type == kJsRotation ? 1.0f / kDegrees : 1.0f;
        for (float& c : v)
            c *= scale;
        writeGroup(jointOf(b, jb), type, v);
    }
    return A;
}

// Delivers to kind slot 0 only, so modifiers on the joint do not receive these messages. The
// caller must have checked the operand count already.
int messageOp(Stcm2Vm* vm, int command, int operands, std::intptr_t p, std::intptr_t q)
{
    int o = objectArg(vm, 0);
    (void)operands;
    if (o >= 0 && jointOk(argInt(vm, 1)))
        jsCallKindSlot(o, argInt(vm, 1), 0, command, p, q);
    return A;
}

int op243(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("243");
    return messageOp(vm, kKvMessage2, 4, argInt(vm, 2), argInt(vm, 3));
}

int op244(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("244");
    // Message 3 carries a float as its bits (a nested file takes it as its speed).
    float p = argFloat(vm, 2);
    std::uint32_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    // The bits travel as an unsigned value, so widening to a 64-bit intptr_t adds zeros: 1.0
    // arrives as 0x3F800000 and -1.0 as 0xBF800000. The receiver has to copy the low 32 bits back
    // into a float, not convert the integer.
    return messageOp(vm, kKvMessage3, 3, static_cast<std::intptr_t>(bits), 0);
}

int op245(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("245");
    int o = objectArg(vm, 0);
    // op255 hands the joint's flags to the trail when it attaches it, so a script must set them
    // before that opcode for the trail to start with them.
    if (o >= 0 && jointOk(argInt(vm, 1)))
        jointOf(o, argInt(vm, 1))->renderFlags = argInt(vm, 2);
    return A;
}

int op246(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("246");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1))) {
        Joint* joint = jointOf(o, argInt(vm, 1));
        // op280 reads this mode: anything other than 0 makes the joint's position replace the sum
        // built up before it.
        jsSetJointMode(joint, argInt(vm, 2));
        joint->flags |= 0x80000000u;
    }
    return A;
}

int op247(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("247");
    int o = objectArg(vm, 0), parent = objectArg(vm, 1);
    std::int32_t joint = argInt(vm, 2);
    // An object cannot become its own parent. The link takes effect only when both objects and the
    // joint are accepted, so parent and parentJoint always change together.
    if (o >= 0 && parent >= 0 && parent != o && jointOk(joint)) {
        jsGetObject(o)->parent = parent;
        jsGetObject(o)->parentJoint = joint;
    }
    return A;
}

int op248(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("248");
    int o = objectArg(vm, 0);
    float p[3];
    // The operands are written only when the call succeeds, since p has no value otherwise; on
    // failure the script still sees its old numbers.
    if (o >= 0 && jointOk(argInt(vm, 1)) && jsGetWorldPosition(o, argInt(vm, 1), p))
        writeThree(vm, 2, p);
    return A;
}

int op249(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 7))
        return missing("249");
    const JsOwner owner = stcm2GetArgOwner(vm, 0);
    const std::uint32_t bits = switchBits(vm, 1);
    for (std::uint32_t i = 0; i < jsObjectCount(); ++i) {
        JointObject* o = jsGetObject(static_cast<int>(i));
        if (o->state != 0 && o->owner == owner)
            setEnableBits(o, bits);
    }
    return A;
}

// Shared body of op250 and op257, which differ only in the draw layer, 1 or 3. Operand 8 is
// counted but not read. If the attach returns -1, the object keeps its previous layer.
int spriteOp(Stcm2Vm* vm, int layer)
{
    if (!stcm2HasArgs(vm, 13))
        return missing("250/257");
    int o = objectArg(vm, 0);
    if (o < 0 || !jointOk(argInt(vm, 1)))
        return A;
    KvSpriteParams s{};
    s.x = argFloat(vm, 2);
    s.y = argFloat(vm, 3);
    s.p4 = argInt(vm, 4);
    s.width = argFloat(vm, 5);
    s.height = argFloat(vm, 6);
    s.texture = textureArg(vm, 7);
    s.u = argFloat(vm, 9);
    s.v = argFloat(vm, 10);
    s.w = argFloat(vm, 11);
    s.h = argFloat(vm, 12);
    if (kvAttachSprite(o, argInt(vm, 1), s) >= 0)
        jsSetDrawLayer(o, layer);
    return A;
}
int op250(Stcm2Vm* vm) { return spriteOp(vm, 1); }
int op257(Stcm2Vm* vm) { return spriteOp(vm, 3); }

int op253(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("253");
    int o = objectArg(vm, 0);
    if (o < 0 || !jointOk(argInt(vm, 1)))
        return A;
    // Operand 3 names the owner whose blocks are searched, so a model can come from an owner other
    // than the running one.
    auto* model = static_cast<Mgp2Handle*>(blockArg(vm, 2, stcm2GetArgOwner(vm, 3)));
    if (kvAttachMgp2(o, argInt(vm, 1), model, false) >= 0)
        jsSetDrawLayer(o, 2);
    return A;
}

int op254(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 8))
        return missing("254");
    int o = objectArg(vm, 0);
    if (o < 0 || !jointOk(argInt(vm, 1)))
        return A;
    // Operand 3 is counted but not read; the texel rectangle starts at operand 4.
    if (kvAttachQuad(o, argInt(vm, 1), textureArg(vm, 2), argFloat(vm, 4), argFloat(vm, 5), argFloat(vm, 6),
                     argFloat(vm, 7)) >= 0)
        jsSetDrawLayer(o, 2);
    return A;
}

int op255(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 13))
        return missing("255");
    int o = objectArg(vm, 0);
    if (o < 0 || !jointOk(argInt(vm, 1)))
        return A;
    float start[3], end[3];
    threeFloats(vm, 7, start);
    threeFloats(vm, 10, end);
    const std::int32_t flags = jointOf(o, argInt(vm, 1))->renderFlags;
    // Operands 3 and 4 are not read. The follow time is operand 5, the segment count operand 6,
    // and the two edge points fill 7 to 12.
    if (kvAttachTrail(o, argInt(vm, 1), textureArg(vm, 2), argFloat(vm, 5), argInt(vm, 6), start, end, flags) >= 0)
        jsSetDrawLayer(o, 2);
    return A;
}

// Tween targets: rotation in degrees; kept components stay at their marker.
void targetArg(Stcm2Vm* vm, int first, std::int32_t type, float out[3])
{
    threeFloats(vm, first, out);
    if (type == kJsRotation)
        for (int k = 0; k < 3; ++k)
            if (out[k] < kKvKeepComponent)
                out[k] *= kDegrees;
}

// The two forms part at operand 8: op260 has the frame count there, while op265 has the arc height
// there and the frame count in operand 9. op260 passes an arc of 0, so no lift is added.
int tweenOp(Stcm2Vm* vm, bool arc)
{
    if (!stcm2HasArgs(vm, arc ? 10 : 9))
        return missing("260/265");
    int o = objectArg(vm, 0);
    std::int32_t joint = argInt(vm, 1), type = argInt(vm, 2);
    if (o >= 0 && jointOk(joint) && typeOk(type)) {
        float target[3];
        targetArg(vm, 5, type, target);
        kvAttachTween(o, joint, type, argInt(vm, 3), argInt(vm, 4) != 0, target, argFloat(vm, arc ? 9 : 8),
                      arc ? argFloat(vm, 8) : 0.0f);
    }
    return A;
}
int op260(Stcm2Vm* vm) { return tweenOp(vm, false); }
int op265(Stcm2Vm* vm) { return tweenOp(vm, true); }

// Unlike targetArg it knows no keep marker: each rotation component is converted, however large.
void degreesArg(Stcm2Vm* vm, int first, std::int32_t type, float out[3])
{
    threeFloats(vm, first, out);
    if (type == kJsRotation)
        for (int k = 0; k < 3; ++k)
            out[k] *= kDegrees;
}

int op261(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 11))
        return missing("261");
    int o = objectArg(vm, 0);
    std::int32_t joint = argInt(vm, 1), type = argInt(vm, 2);
    if (o >= 0 && jointOk(joint) && typeOk(type)) {
        float end[3], start[3];
        // The script lists the end value before the start value, the reverse of op262 and of the
        // attach call's own parameter order.
        degreesArg(vm, 4, type, end);
        degreesArg(vm, 7, type, start);
        kvAttachOscillator(o, joint, type, argInt(vm, 3), start, end, argFloat(vm, 10));
    }
    return A;
}

int op262(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 10))
        return missing("262");
    int o = objectArg(vm, 0);
    std::int32_t joint = argInt(vm, 1), type = argInt(vm, 2);
    if (o >= 0 && jointOk(joint) && typeOk(type)) {
        float start[3], end[3];
        degreesArg(vm, 3, type, start);
        degreesArg(vm, 6, type, end);
        kvAttachVelocity(o, joint, type, start, end, argFloat(vm, 9));
    }
    return A;
}

int op263(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("263");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1)))
        kvAttachFaceMotion(o, argInt(vm, 1), argInt(vm, 2), argInt(vm, 3), argFloat(vm, 4));
    return A;
}

int op264(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("264");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1)))
        kvAttachCameraAngles(o, argInt(vm, 1));
    return A;
}

int op266(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 7))
        return missing("266");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1))) {
        float point[3];
        threeFloats(vm, 3, point);
        // The speed is passed on unconverted because the attach function takes degrees a frame;
        // multiplying by kDegrees here would slow the turn by a factor of about 57.
        kvAttachTurnToPoint(o, argInt(vm, 1), argFloat(vm, 2), point, argInt(vm, 6));
    }
    return A;
}

int op267(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 6))
        return missing("267");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1)))
        kvAttachForwardMotion(o, argInt(vm, 1), argInt(vm, 2), argFloat(vm, 3), argFloat(vm, 4), argFloat(vm, 5));
    return A;
}

// Sums plain joint positions over the object's parents and its own joints 0 to n, applying no
// rotation or scale. For x values 10 and 5 in mode 0 the sum is 15; a following joint in another
// mode with x = 3 makes it 3.
int op280(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("280");
    int o = objectArg(vm, 0);
    std::int32_t n = argInt(vm, 1);
    if (o < 0 || !jointOk(n))
        return A;
    // Positions add along the chain; a joint in a mode other than 0 replaces.
    float p[3] = {0, 0, 0};
    auto add = [&](const JointObject& object, int last) {
        for (int j = 0; j <= last; ++j)
            for (int k = 0; k < 3; ++k)
                p[k] = object.joints[j].mode != 0 ? object.joints[j].position[k] : p[k] + object.joints[j].position[k];
    };
    int chain[128], joints[128], count = 0;
    // Collects the parents, nearest first. The walk ends at an object without a usable parent, at
    // a link leading back to the starting object, or after 127 entries; that cap also ends a loop
    // among the parents that never returns to the start and keeps the indexes inside the arrays.
    for (int c = o; count < 127;) {
        const JointObject* child = jsGetObject(c);
        if (child->parent < 0 || !jsObjectInUse(child->parent) || child->parent == o)
            break;
        chain[count] = child->parent;
        // An invalid parent joint counts as joint 0, so add never indexes outside the joint array.
        joints[count++] = jointOk(child->parentJoint) ? child->parentJoint : 0;
        c = child->parent;
    }
    // Runs backwards so that the farthest parent comes first. The order matters because a
    // replacing joint discards what was added before it, and must not discard what belongs after
    // it.
    for (int a = count - 1; a >= 0; --a)
        add(*jsGetObject(chain[a]), joints[a]);
    add(*jsGetObject(o), n);
    // Added last and only from the object's own control, so a replacing joint cannot remove this
    // offset.
    if (const KvControl* control = jsGetObject(o)->control)
        for (int k = 0; k < 3; ++k)
            p[k] += control->position[k];
    writeThree(vm, 2, p);
    return A;
}

int op281(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("281");
    int o = objectArg(vm, 0);
    float s[3];
    if (o >= 0 && jointOk(argInt(vm, 1)) && jsGetWorldScale(o, argInt(vm, 1), s))
        writeThree(vm, 2, s);
    return A;
}

int op282(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 6))
        return missing("282");
    int o = objectArg(vm, 0);
    float c[4];
    if (o >= 0 && jointOk(argInt(vm, 1)) && jsGetWorldColour(o, argInt(vm, 1), c))
        for (int k = 0; k < 4; ++k)
            stcm2SetArgFloat(vm, 2 + k, c[k]);
    return A;
}

int op285(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("285");
    if (KvFile* file = kvFileArg(vm, 0)) {
        float at[3];
        threeFloats(vm, 1, at);
        // The new data runs under the running object's owner key and receives that object's index;
        // if the file was not found, nothing is started.
        kvStartData(0, file, stcm2GetOwnerKey(vm), nullptr, nullptr, at, stcm2GetCurrentIndex(vm));
    }
    return A;
}

int op286(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("286");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1)))
        if (kvAttachNestedKv(o, argInt(vm, 1), kvFileArg(vm, 2), stcm2GetArgOwner(vm, 3)) >= 0)
            jsSetDrawLayer(o, 0);
    return A;
}

int op287(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing("287");
    if (int o = objectArg(vm, 0); o >= 0)
        jsGetObject(o)->fixedRate = argInt(vm, 1) != 0;
    return A;
}

// Tests kind slot 0 alone; modifiers do not count. The caller must have checked object and joint.
bool drawableExists(int o, std::int32_t joint)
{
    return jsGetKindSlot(jsGetObject(o)->joints[joint].slots[0]) != nullptr;
}

int op288(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing("288");
    int o = objectArg(vm, 0);
    // Yielding instead of advancing holds the script at this opcode while the drawable exists. A
    // missing object or bad joint counts as finished, so the script does not wait on it.
    if (o >= 0 && jointOk(argInt(vm, 1)) && drawableExists(o, argInt(vm, 1)))
        return kStcm2Yield;
    return A;
}

// The non-waiting counterpart of op288: it reports 1 or 0 and advances either way.
int op289(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("289");
    int o = objectArg(vm, 0);
    if (o >= 0 && jointOk(argInt(vm, 1)))
        stcm2SetArgInt(vm, 2, drawableExists(o, argInt(vm, 1)) ? 1 : 0);
    return A;
}

// Reads object and joint from operands 0 and 1, so the opcodes that use it must keep that layout.
// Null covers a bad object, a bad joint and a joint without a nested file alike.
KvControl* nestedArg(Stcm2Vm* vm)
{
    int o = objectArg(vm, 0);
    return o >= 0 && jointOk(argInt(vm, 1)) ? kvNestedControl(o, argInt(vm, 1)) : nullptr;
}

int op290(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("290");
    if (KvControl* control = nestedArg(vm))
        kvSetControlAnimFlag(control, argInt(vm, 2), argInt(vm, 3));
    return A;
}

int op291(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("291");
    std::int32_t flag = argInt(vm, 2);
    // The array has four entries, so the range test has to stand before the index.
    if (KvControl* control = nestedArg(vm); control && flag >= 0 && flag < 4)
        control->controlFlags[flag] = static_cast<std::uint32_t>(argInt(vm, 3));
    return A;
}

int op292(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing("292");
    std::int32_t flag = argInt(vm, 2);
    if (KvControl* control = nestedArg(vm); control && flag >= 0 && flag < 4)
        stcm2SetArgInt(vm, 3, static_cast<std::int32_t>(control->controlFlags[flag]));
    // The unsigned flag reaches the script as a signed word: 0xFFFFFFFF reads as -1.
    return A;
}

// Finds an object of a nested file by its record name, with operand 3 choosing among duplicates
// from 0. With three objects of that name, 1 gives the second in list order. Operand 4 receives -1
// when the count is not reached or is negative.
int op293(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("293");
    KvControl* control = nestedArg(vm);
    const char* name = textArg(vm, 2);
    if (!control || !name)
        return A;
    std::int32_t wanted = argInt(vm, 3), found = -1, seen = 0;
    // The guard limits the walk to as many steps as there are objects, so a list that loops still
    // ends.
    for (int i = control->firstObject, guard = 0; i >= 0 && guard < static_cast<int>(jsObjectCount()); ++guard) {
        if (const KvInstance* instance = kvGetInstance(i)) {
            const std::uint8_t* record = kvFileRecord(instance->file, instance->record);
            // The comparison order matters: seen rises only after the name matched, so other
            // objects do not use up the count.
            if (record && std::strcmp(kvRecordName(record), name) == 0 && seen++ == wanted) {
                found = i;
                break;
            }
        }
        i = jsGetObject(i)->next;
    }
    stcm2SetArgInt(vm, 4, found);
    return A;
}

int op294(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("294");
    if (int o = objectArg(vm, 0); o >= 0)
        kvSetAnimFlag(o, argInt(vm, 1), argInt(vm, 2));
    return A;
}

int op295(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing("295");
    int o = objectArg(vm, 0);
    std::int32_t layer = argInt(vm, 1);
    if (o >= 0 && layer >= 1 && layer <= 6)
        jsSetDrawLayer(o, layer);
    return A;
}

int op296(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return missing("296");
    if (int o = objectArg(vm, 0); o >= 0)
        jsGetObject(o)->parent = -1;
    return A;
}

int op297(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("297");
    int o = objectArg(vm, 0);
    std::int32_t flag = argInt(vm, 1);
    if (o < 0)
        return A;
    // -1 reports an object without a KV instance or a flag number out of range, whereas op299
    // reports 0 in its failing cases. An object not in use leaves the operand unwritten.
    stcm2SetArgInt(vm, 2, kvGetInstance(o) && flag >= 0 && flag < kKvLocalFlags ? kvGetAnimFlag(o, flag) : -1);
    return A;
}

int op298(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("298");
    std::int32_t flag = argInt(vm, 1);
    // The flag is stored in the file itself, not in a control, so everything reading that file's
    // flags sees the change.
    if (KvFile* file = kvFileArg(vm, 0); file && flag >= 0 && flag < kKvGlobalFlags)
        file->globalFlags[flag] = argInt(vm, 2);
    return A;
}

int op299(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("299");
    std::int32_t flag = argInt(vm, 1);
    KvFile* file = kvFileArg(vm, 0);
    stcm2SetArgInt(vm, 2, file && flag >= 0 && flag < kKvGlobalFlags ? file->globalFlags[flag] : 0);
    return A;
}

int op300(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing("300");
    const char* name = textArg(vm, 0);
    if (!name)
        return A;
    const auto* block = static_cast<const std::uint8_t*>(
        GameMemory::resourceRegistry().findNamed(name, reinterpret_cast<const void*>(stcm2GetOwnerKey(vm))));
    if (block) {
        std::int32_t word;
        // Copies the block's first four bytes as an integer, which works whatever the block's
        // alignment. Only a name is accepted, and if no block is found the operand stays
        // unchanged.
        std::memcpy(&word, block, sizeof word);
        stcm2SetArgInt(vm, 1, word);
    }
    return A;
}

// Links a sound the opcode started and hands its number to the script.
int linkSound(Stcm2Vm* vm, KvSoundHandle handle, std::uint32_t kind)
{
    if (handle) {
        const int self = stcm2GetCurrentIndex(vm);
        if (kvSoundLink(kind, self, stcm2GetOwnerKey(vm), handle) != 0)
            return A; // it plays on unlinked; the handle is not written
        if (argInt(vm, 2) != 0)
            kvSoundMarkPositional(handle, self, argInt(vm, 3) != 0);
    }
    stcm2SetArgInt(vm, 4, numberHandle(handle));
    return A;
}

int op301(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("301");
    const KvSoundServices* s = kvSoundServices();
    // The service table or a single entry may be absent; h is then null and linkSound reports 0 to
    // the script.
    KvSoundHandle h = s && s->playSEPriority ? s->playSEPriority(argInt(vm, 0), argInt(vm, 1), 0, 0) : nullptr;
    return linkSound(vm, h, kKvSoundEffect);
}

int op302(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("302");
    const KvSoundServices* s = kvSoundServices();
    // Operand 1 is counted but not read, here and in op303; it keeps the operand layout that
    // linkSound expects.
    KvSoundHandle h = s && s->playBGMNumber ? s->playBGMNumber(argInt(vm, 0), 0, 0) : nullptr;
    return linkSound(vm, h, kKvSoundBgm);
}

int op303(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("303");
    const KvSoundServices* s = kvSoundServices();
    KvSoundHandle h = s && s->playVoiceNumber ? s->playVoiceNumber(argInt(vm, 0), -1, 0, 0) : nullptr;
    return linkSound(vm, h, kKvSoundVoice);
}

// Has no effect and needs no operands, yet is registered so that scripts containing the number run
// on past it.
int op305(Stcm2Vm*) { return A; }

int op310(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing("310");
    const KvSoundServices* s = kvSoundServices();
    void* data = blockArg(vm, 0, stcm2GetOwnerKey(vm));
    // The playback call is made only when the sound block was found; a missing block ends in the
    // same 0 as a missing service.
    KvSoundHandle h = s && s->playSEMemory && data ? s->playSEMemory(data, argInt(vm, 1), 0, 0) : nullptr;
    return linkSound(vm, h, kKvSoundEffect);
}

int op311(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("311");
    // A number that names no entry passes a null handle on. An old number may meanwhile name a
    // newer sound, since the table reuses its entries.
    kvSoundSetVolume(handleOfNumber(argInt(vm, 0)), argFloat(vm, 1), argInt(vm, 2) != 0);
    return A;
}

// Does for the objects of a nested file what op287 does for one object, with the same bounded list
// walk as op293.
int op320(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing("320");
    KvControl* control = nestedArg(vm);
    if (!control)
        return A;
    for (int i = control->firstObject, guard = 0; i >= 0 && guard < static_cast<int>(jsObjectCount()); ++guard) {
        JointObject* o = jsGetObject(i);
        o->fixedRate = argInt(vm, 2) != 0;
        i = o->next;
    }
    return A;
}

} // namespace

// A handler can be reached by scripts only through its entry here, so a new opcode needs both the
// function and a row. The number in the row, not the function's name, decides which instruction
// calls it.
void kvRegisterScriptOpcodes(ScriptOpcodeTable* table)
{
    const struct {
        std::uint32_t number;
        Stcm2OpcodeHandler handler;
    } opcodes[] = {
        {230, op230}, {231, op231}, {238, op238}, {239, op239}, {240, op240}, {241, op241}, {242, op242},
        {243, op243}, {244, op244}, {245, op245}, {246, op246}, {247, op247}, {248, op248}, {249, op249},
        {250, op250}, {253, op253}, {254, op254}, {255, op255}, {257, op257}, {260, op260}, {261, op261},
        {262, op262}, {263, op263}, {264, op264}, {265, op265}, {266, op266}, {267, op267}, {280, op280},
        {281, op281}, {282, op282}, {285, op285}, {286, op286}, {287, op287}, {288, op288}, {289, op289},
        {290, op290}, {291, op291}, {292, op292}, {293, op293}, {294, op294}, {295, op295}, {296, op296},
        {297, op297}, {298, op298}, {299, op299}, {300, op300}, {301, op301}, {302, op302}, {303, op303},
        {305, op305}, {310, op310}, {311, op311}, {320, op320},
    };
    for (const auto& o : opcodes)
        stcm2RegisterOpcode(table, o.number, o.handler);
}
