/*
 * Checks KVD animation data, keeps a copy of it, starts joint objects from its records and plays
 * their key tracks frame by frame. kvFileCreate tests offsets, links and names once, and the
 * player and the command handlers later read by offset on the strength of that. kvSetupFromRecord
 * places a KvInstance in a modifier slot of the object; each modifier call then runs the due
 * commands through a shared handler table, writes the interpolated tracks to joint 1 and moves the
 * time on. kvSystemDataCreate has to come before kvFileCreate or kvFilePrepare, because these
 * store the table's pointer in the file.
 */
#include "SystemLayer/highend/mgs/KvData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/KvKinds.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

namespace {

// Header fields.
constexpr std::size_t kWidthAt = 64;
constexpr std::size_t kHeightAt = 68;
constexpr std::size_t kRecordCountAt = 352;
constexpr std::size_t kSectionTableAt = 356;
constexpr std::size_t kResourceCountAt = 440;
// Object record fields.
constexpr std::size_t kRecordTypeAt = 4;
constexpr std::size_t kRecordNameAt = 8;
constexpr std::size_t kRecordNameSize = 64;
constexpr std::size_t kRecordFlagsAt = 72;
constexpr std::size_t kRecordFirstKeysAt = 112;
constexpr std::size_t kRecordRunOrderAt = 240;
constexpr std::size_t kRecordLayerAt = 256;
// Key fields.
constexpr std::size_t kKeyTimeAt = 4;
constexpr std::size_t kKeyCommandAt = 12;
constexpr std::size_t kKeyNextAt = 20;
constexpr std::size_t kKeyPreviousAt = 24;
constexpr std::size_t kKeyValuesAt = 28;
constexpr std::size_t kKeyFlagsAt = 44;
constexpr std::uint8_t kKeyCurve = 1;
constexpr std::uint8_t kKeyStep = 2;
// Resource entry fields.
constexpr std::size_t kResourceShortNameSize = 68;
constexpr std::size_t kResourceFileNameAt = 68;
constexpr std::size_t kResourceFileNameSize = 512;
constexpr std::size_t kResourceKeepExtensionAt = 580;
constexpr std::size_t kResourceKindAt = 584;

// Turns a record's layer index, 0 to 3, into a draw layer of the joint system: index 2 draws in
// layer 5. kvFileCreate refuses records with a larger index.
constexpr int kDrawLayerOfIndex[4] = {2, 4, 5, 6};

// The data words of each command, in the order its description names them
// (i a signed integer, f a float). The data is prose in the format's
// description; this table is the one place that fixes it.
struct CommandLayout {
    // One letter per 4-byte word, so the length of the text is the word count: "iii" stands for 12
    // bytes of data.
    const char* words;
};
// Indexed by command number. commandRecordOk takes the size to check from here, so a handler that
// starts to read a further word needs its letter added, or it reads beyond the checked range.
constexpr CommandLayout kCommandLayouts[kKvCommandCount] = {
    {""},
    {"ii"},             // 1 spawn: record, flags
    {"iiiii"},          // 2 jump: time, condition, operand (limit, percentage, value, bits), source, index
    {"iii"},            // 3 drawable: resource, screen space, first message value
    {""},
    {"iiiiifffffffff"}, // 5 tween: joint, type, easing, absolute, random bits (0-2 components, 3 duration),
                         //   x, y, z, x high, y high, z high, frames, frames high, arc height
    {"iii"},            // 6 message 2: value, random, value high
    {"iiiffffffff"},    // 7 oscillate: joint, type, shape, start x, y, z, end x, y, z, period
    {"iiffffffff"},     // 8 velocity: joint, type, start x, y, z, end x, y, z, frames
    {"ii"},             // 9 free: joint, slot (999 the drawable)
    {"iiif"},           // 10 sound: kind (0 system, 3 resource), resource or cue, flags, volume
    {"iiifffffff"},     // 11 trail: resource, render flags, segments, follow frames, start x, y, z, end x, y, z
    {""},               // 12 nothing
    {"iffffffffff"},    // 13 shake: flags, duration, speed x, y, z, amplitude x, y, z, first bound, second bound
    {"iiii"},           // 14 flag: operation, source, index, value
};

std::int32_t s32At(const std::uint8_t* p, std::size_t at) { return static_cast<std::int32_t>(bytes::load_le32(p + at)); }
float f32At(const std::uint8_t* p, std::size_t at) { return bytes::loadFloat(p + at, false); }

// The one handler table. Files hold their own copy of this pointer, so releasing or recreating the
// table does not reach them until kvFilePrepare runs again.
KvSystemData* g_systemData = nullptr;
// Gate for the cues isVoiceCue names; while it is false commandSound passes over them without
// playing.
bool g_voiceCues = false;

// Whether a key number names a key (or is -1).
bool keyLinkOk(std::int32_t key, std::uint32_t count) { return key == -1 || (key >= 0 && std::uint32_t(key) < count); }

// Checks a command record in two steps, because the word count is known only after the number in
// its 8-byte head has been read. A jump (number 2) has five words, so 8 + 20 = 28 bytes must lie
// inside the data.
bool commandRecordOk(const std::uint8_t* data, std::uint32_t size, std::uint32_t offset)
{
    BinaryReader reader(data, size);
    if (!reader.contains(offset, 8))
        return false;
    std::uint32_t number = bytes::load_le32(data + offset);
    if (number >= kKvCommandCount)
        return true; // processing stops at such a key
    // The head already fits, and the size is at most UINT32_MAX, so offset + 8 cannot wrap here.
    return reader.containsArray(offset + 8u, kvCommandWordCount(static_cast<int>(number)), 4);
}

// Drops a resource name's folders, and its extension (or upper-cases it when
// the entry keeps it), in place inside its terminated field.
void normaliseName(char* name, bool keepExtension)
{
    std::size_t length = std::strlen(name);
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // Lead bytes of two-byte Shift-JIS characters. Their second byte can be 0x5C, the code of
        // the backslash, and would otherwise cut the name in the middle of a character.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i; // a trail byte never separates
            continue;
        }
        if (c == '/' || c == '\\')
            start = i + 1;
    }
    // Source and target overlap, hence memmove; the extra byte carries the terminator along.
    // "a/b/face.gxt" becomes "face.gxt" at this point.
    std::memmove(name, name + start, length - start + 1);
    char* dot = std::strrchr(name, '.');
    if (!dot)
        return;
    // Only the part from the last dot on is touched: "face.gxt" ends as "face", or as "face.GXT"
    // when the extension is kept.
    if (!keepExtension) {
        *dot = 0;
        return;
    }
    for (char* p = dot + 1; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
}

// The instance lives in the slot's own 1024 bytes, so KvInstance has to fit there and its pointer
// is good only as long as the slot is.
KvInstance* instanceOfSlot(KindSlot* slot) { return reinterpret_cast<KvInstance*>(slot->data); }

// The modifier that drives one instance. kvGetInstance also compares slots with this function's
// address to recognise a KV player.
int playerModifier(int, KindSlot* slot, float*, Joint* joint)
{
    KvInstance* instance = instanceOfSlot(slot);
    const JointObject* o = jsGetObject(instance->object);
    // With animation disabled for the object or globally, the player is not called at all: time
    // stands still and joint 1 keeps its last values.
    if (!o || !(o->state & kJsAnimation) || !(jsGetEnableWord() & kJsAnimation))
        return 0;
    // Time units to advance this frame. A step of 1 under a control with speed 0.5 moves half a
    // unit, so a key at time 10 is reached after 20 frames; the control's speed also applies to
    // fixed-rate objects.
    float step = o->fixedRate ? 1.0f : kvGetTimeStep().current;
    if (o->control)
        step *= o->control->speed;
    // The player's 0 means finished, or data it cannot follow; it becomes 2, which ends the whole
    // object and not just this modifier.
    return kvPlayerUpdate(instance, joint, step) == 0 ? 2 : 0;
}

// ---- the value a flag-testing command reads ---------------------------------------------

std::int32_t* flagOf(KvInstance* instance, int object, std::int32_t source, std::int32_t index)
{
    // A null result makes commandFlag do nothing and keeps commandJump from taking any conditional
    // jump.
    if (index < 0)
        return nullptr;
    switch (source) {
    case 0:
        return index < kKvLocalFlags ? &instance->localFlags[index] : nullptr;
    case 1:
        // These flags sit in the file, so instances playing the same file see each other's
        // changes, unlike the local ones above.
        return index < kKvGlobalFlags && instance->file ? &instance->file->globalFlags[index] : nullptr;
    case 2: {
        JointObject* o = jsGetObject(object);
        if (!o || !o->control || index >= 4)
            return nullptr;
        // The control stores unsigned words; reading them through the signed type of the same size
        // is allowed by the aliasing rules and lets the callers treat the three sources alike.
        return reinterpret_cast<std::int32_t*>(&o->control->controlFlags[index]);
    }
    default:
        return nullptr;
    }
}

float randomBetween(float low, float high)
{
    // The generator gives 0 to 32767, so both ends can come up: a draw of 0 yields low and a draw
    // of 32767 yields high.
    float r = static_cast<float>(mgsRand()) / 32767.0f;
    return low + (high - low) * r;
}

// Reads command data by word number, not byte offset: word 3 is at byte 12. It has no range check
// of its own and relies on the one made when the file was created.
struct Words {
    const std::uint8_t* data;
    std::int32_t i(int n) const { return s32At(data, 4u * static_cast<unsigned>(n)); }
    float f(int n) const { return f32At(data, 4u * static_cast<unsigned>(n)); }
};

// ---- commands ----------------------------------------------------------------------------

int commandSpawn(KvInstance* instance, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::int32_t record = w.i(0);
    std::uint32_t flags = static_cast<std::uint32_t>(w.i(1));
    JointObject* spawner = jsGetObject(object);
    // A missing record skips the command rather than ending the spawner; the failures below are
    // handled the same way.
    if (!spawner || !kvFileRecord(instance->file, record))
        return kKvNext;
    // The child takes the spawner's owner and control, so it belongs to the same groups when
    // objects are released or counted by owner or control.
    int child = jsAllocObject(spawner->owner, spawner->control);
    if (child < 0)
        return kKvNext;
    JointObject* o = jsGetObject(child);
    o->kvFile = instance->file;
    o->fixedRate = spawner->fixedRate;
    // Setup can fail after it has already filled part of the object, so the child is given back to
    // the pool here.
    if (kvSetupFromRecord(child, instance->file, record) < 0) {
        jsReleaseObject(child);
        return kKvNext;
    }
    // Inherited values go to joint 0 because the child's own player overwrites joint 1 on each
    // update; on joint 0 they stay as the base of the animation.
    Joint& joint0 = o->joints[0];
    float v[4];
    // Bits choose what is inherited: 1 position, 2 rotation, 4 scale, 0x10 colour, 0x20 alpha,
    // 0x40 texture offset. Bit 8 hangs the child from the spawner and also changes where the
    // position is taken from.
    if (flags & 1) {
        if (flags & 8)
            std::memcpy(v, spawner->joints[1].position, 12);
        else
            jsGetWorldPosition(object, 7, v);
        jsSetJointValue(&joint0, kJsPosition, v[0], v[1], v[2]);
    }
    if ((flags & 2) && jsGetWorldRotation(object, 7, v))
        jsSetJointValue(&joint0, kJsRotation, v[0], v[1], v[2]);
    if ((flags & 4) && jsGetWorldScale(object, 7, v))
        jsSetJointValue(&joint0, kJsScale, v[0], v[1], v[2]);
    // Colour and alpha come from one query of four floats, alpha last, and each is copied only
    // when its own bit is set.
    if ((flags & 0x30) && jsGetWorldColour(object, 7, v)) {
        if (flags & 0x10)
            jsSetJointValue(&joint0, kJsColour, v[0], v[1], v[2]);
        if (flags & 0x20)
            jsSetJointValue(&joint0, kJsAlpha, v[3], 0, 0);
    }
    if (flags & 0x40) {
        const float* t = spawner->joints[1].textureOffset;
        jsSetJointValue(&joint0, kJsTextureOffset, t[0], t[1], 0);
    }
    // The link is kept as an object number, with joint 7, the end of the spawner's chain, as the
    // place the child hangs from.
    if (flags & 8) {
        o->parent = object;
        o->parentJoint = 7;
    }
    return kKvNext;
}

// Sets the instance's time and leaves the cursor to kvPlayerUpdate, which looks up the matching
// command key when it sees kKvJumped. Condition 0 always jumps; the others need a flag that
// exists, even the random one, which does not read its value.
int commandJump(KvInstance* instance, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::int32_t time = w.i(0), condition = w.i(1), operand = w.i(2);
    bool jump = false;
    if (condition == 0) {
        jump = true;
    } else if (std::int32_t* value = flagOf(instance, object, w.i(3), w.i(4))) {
        switch (condition) {
        case 1:
            // Uses the flag as a loop counter. With operand 3 and a flag of 0, the command jumps
            // three times, then finds 3, clears the flag and goes on, so the stretch before it
            // plays four times in all.
            if (*value < operand) {
                *value += 1;
                jump = true;
            } else {
                *value = 0;
            }
            break;
        // The operand is a percentage: 30 jumps on remainders 0 to 29, 0 does not jump and 100
        // jumps each time.
        case 2: jump = mgsRand() % 100 < operand; break;
        case 3: jump = *value == operand; break;
        case 4: jump = *value != operand; break;
        case 5: jump = *value <= operand; break;
        case 6: jump = *value >= operand; break;
        case 7: jump = (*value & operand) != 0; break;
        case 8: jump = (*value & operand) == 0; break;
        default: break;
        }
    }
    if (!jump)
        return kKvNext;
    // A jump to the present time would find the same keys again without time moving, so the
    // commands of this frame end here instead.
    if (static_cast<float>(time) == instance->time)
        return kKvStopCommands;
    instance->time = static_cast<float>(time);
    instance->jumpMarker = 1;
    return kKvJumped;
}

int commandDrawable(KvInstance* instance, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::int32_t resource = w.i(0);
    void* bound = kvFileBoundResource(instance->file, resource);
    int slot = -1;
    // The resource kind decides which type the bound pointer is cast to, so whoever binds an
    // object must match the kind in the file. Nothing bound leaves slot at -1.
    switch (kvFileResourceKind(instance->file, resource)) {
    case kKvdResourceMgp2:
        slot = bound ? kvAttachMgp2(object, 7, static_cast<Mgp2Handle*>(bound), w.i(1) != 0) : -1;
        break;
    case kKvdResourceLayout:
        slot = bound ? kvAttachLayout(object, 7, bound) : -1;
        break;
    default:
        break;
    }
    // Sent only after a successful attach; otherwise the message could reach a drawable that was
    // in slot 0 before.
    if (slot >= 0)
        jsCallKindSlot(object, 7, 0, kKvMessage2, w.i(2), 0);
    return kKvNext;
}

int commandTween(KvInstance*, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::uint32_t random = static_cast<std::uint32_t>(w.i(4));
    float target[3];
    // Bits 0 to 2 each make one component random between its word and the word three further on.
    // With random bits 5, x and z are drawn and y is word 6 as it stands.
    for (int k = 0; k < 3; ++k)
        target[k] = (random & (1u << k)) ? randomBetween(w.f(5 + k), w.f(8 + k)) : w.f(5 + k);
    // Bit 3 does the same for the duration. The draws are made once, when the command runs, so the
    // tween itself has fixed targets.
    float frames = (random & 8) ? randomBetween(w.f(11), w.f(12)) : w.f(11);
    kvAttachTween(object, w.i(0), w.i(1), w.i(2), w.i(3) != 0, target, frames, w.f(13));
    return kKvNext;
}

int commandMessage(KvInstance*, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::int32_t value = w.i(0);
    // The cast drops the fraction: between 0 and 3, a result of 2.9 sends 2, and 3 comes up only
    // on the highest draw. A value that is not random skips the float conversion and keeps all its
    // bits.
    if (w.i(1) != 0)
        value = static_cast<std::int32_t>(randomBetween(static_cast<float>(w.i(0)), static_cast<float>(w.i(2))));
    jsCallKindSlot(object, 7, 0, kKvMessage2, value, 0);
    return kKvNext;
}

int commandOscillate(KvInstance*, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    const float start[3] = {w.f(3), w.f(4), w.f(5)};
    const float end[3] = {w.f(6), w.f(7), w.f(8)};
    kvAttachOscillator(object, w.i(0), w.i(1), w.i(2), start, end, w.f(9));
    return kKvNext;
}

int commandVelocity(KvInstance*, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    const float start[3] = {w.f(2), w.f(3), w.f(4)};
    const float end[3] = {w.f(5), w.f(6), w.f(7)};
    kvAttachVelocity(object, w.i(0), w.i(1), start, end, w.f(8));
    return kKvNext;
}

int commandFree(KvInstance*, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::int32_t joint = w.i(0), slot = w.i(1);
    // The joint number comes straight from the data, so it is checked before use.
    if (joint < 0 || joint > 7)
        return kKvNext;
    // Slot 0 is reachable only as 999; a literal 0, or a number above 6 other than 999, does
    // nothing.
    if (slot == 999)
        jsFreeKindSlot(object, joint, 0);
    else if (slot >= 1 && slot <= 6)
        jsFreeKindSlot(object, joint, slot);
    return kKvNext;
}

// The cue number a resource's short name spells; -1 when it is no number.
std::int32_t cueNumber(const char* text)
{
    // Without this test an empty name would pass the loop and come out as cue 0.
    if (!text || !*text)
        return -1;
    // Summed in 64 bits and tested after each digit, so a long name is refused before it can
    // overflow: "2147483647" is accepted and "2147483648" gives -1. Leading zeros are allowed.
    std::int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<std::int32_t>(value);
}

bool isVoiceCue(const char* name)
{
    // The text is compared, not the number, so a name with a leading zero does not match even
    // though cueNumber would give the same cue.
    for (const char* cue : {"701001", "711001", "721001", "731001", "741001"})
        if (std::strcmp(name, cue) == 0)
            return true;
    return false;
}

int commandSound(KvInstance* instance, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    const KvSoundServices* sound = kvSoundServices();
    // Sound is optional: without services, or without the one callback needed, the command is
    // passed and the animation plays on.
    if (!sound)
        return kKvNext;
    std::int32_t kind = w.i(0), n = w.i(1);
    std::uint32_t flags = static_cast<std::uint32_t>(w.i(2));
    // For this kind n is the cue number itself, while for kind 3 it is an index into the file's
    // resources.
    if (kind == 0) {
        // The system effects are cues of the effect bank by number.
        if (sound->playSystemSE)
            sound->playSystemSE(1, n);
        return kKvNext;
    }
    // The bound object serves only as a sign that the resource is there; the cue is taken from its
    // short name.
    if (kind != 3 || !kvFileBoundResource(instance->file, n) || !sound->playSE)
        return kKvNext;
    const char* name = kvFileResourceShortName(instance->file, n);
    std::int32_t cue = cueNumber(name);
    if (cue < 0)
        return kKvNext;
    bool voice = isVoiceCue(name);
    if (voice && !g_voiceCues)
        return kKvNext;
    // The volume setting is read when the sound starts; a missing callback counts as full volume.
    float volume = voice ? (sound->voiceVolume ? sound->voiceVolume() : 1.0f)
                         : (sound->effectVolume ? sound->effectVolume() : 1.0f);
    KvSoundHandle handle = sound->playSE(1, cue, volume);
    if (!handle)
        return kKvNext;
    const JointObject* o = jsGetObject(object);
    // A result other than 0 means the handle was not linked, so the settings below, which work on
    // linked sounds, are left out.
    if (kvSoundLink(kKvSoundEffect, object, o ? o->owner : kJsNoOwner, handle) != 0)
        return kKvNext; // it plays on unlinked
    // Word 3 is used only with bit 1 set; other sounds stay at the volume handed to playSE.
    if (flags & 2) {
        kvSoundMarkPositional(handle, object, false);
        kvSoundSetVolume(handle, w.f(3), false);
    }
    return kKvNext;
}

int commandTrail(KvInstance* instance, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    // Word 0 has to name a resource bound to a GptTexture. With nothing bound, null is passed on.
    auto* texture = static_cast<GptTexture*>(kvFileBoundResource(instance->file, w.i(0)));
    const float start[3] = {w.f(4), w.f(5), w.f(6)};
    const float end[3] = {w.f(7), w.f(8), w.f(9)};
    // The arguments are not in word order: the follow frames (word 3) come before the segments
    // (word 2), and the render flags (word 1) go last.
    kvAttachTrail(object, 7, texture, w.f(3), w.i(2), start, end, w.i(1));
    return kKvNext;
}

// Lets the player step past the key, which is also what happens for a number that has no handler.
int commandNothing(KvInstance*, const std::uint8_t*, const std::uint8_t*, int) { return kKvNext; }

int commandShake(KvInstance*, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    std::uint32_t flags = static_cast<std::uint32_t>(w.i(0));
    // This is a reference to the current shake, so the parts to keep are copied into local arrays
    // before kvShakeStart is called.
    const KvShake& now = kvShakeGet();
    // A part whose bit is clear keeps what the record holds.
    float duration = (flags & 1) ? w.f(1) : 0.0f;
    float speeds[3], amplitudes[3];
    for (int k = 0; k < 3; ++k) {
        speeds[k] = (flags & 2) ? w.f(2 + k) : now.speed[k] / 1.570795f;
        amplitudes[k] = (flags & 8) ? w.f(5 + k) : now.amplitude[k];
    }
    std::uint32_t shakeFlags = ((flags & 0x20) ? kKvShakeRandomFactors : 0u) | ((flags & 0x10) ? kKvShakeFadeOut : 0u);
    kvShakeStart(shakeFlags, duration, speeds, amplitudes, w.f(8), w.f(9), object);
    return kKvNext;
}

int commandFlag(KvInstance* instance, const std::uint8_t*, const std::uint8_t* data, int object)
{
    Words w{data};
    // Null covers an unknown source, an index out of range and an object without a control; the
    // command then has no effect.
    std::int32_t* flag = flagOf(instance, object, w.i(1), w.i(2));
    if (!flag)
        return kKvNext;
    std::int32_t value = w.i(3);
    switch (w.i(0)) {
    case 0: *flag = value; break;
    // Added as unsigned so that overflow wraps: 2147483647 plus 1 becomes -2147483648, where a
    // signed sum would be undefined. The subtraction below does the same.
    case 1: *flag = static_cast<std::int32_t>(static_cast<std::uint32_t>(*flag) + static_cast<std::uint32_t>(value)); break;
    case 2: *flag = static_cast<std::int32_t>(static_cast<std::uint32_t>(*flag) - static_cast<std::uint32_t>(value)); break;
    case 3: *flag &= value; break;
    case 4: *flag |= value; break;
    default: break;
    }
    return kKvNext;
}

// The first key of the command track, from the record's first, whose time is
// not below t; -1 when none (or the chain is longer than the keys).
std::int32_t firstCommandKeyFrom(const KvFile* file, const std::uint8_t* record, float t)
{
    std::int32_t key = kvRecordFirstKey(record, kKvdCommandTrack);
    // The step limit ends a chain whose links form a loop.
    for (std::uint32_t steps = 0; key >= 0 && steps <= file->keyCount; ++steps) {
        const std::uint8_t* k = kvFileKey(file, key);
        // With keys at 0, 20 and 40, a jump to 30 resumes at the key at 40, and a jump to 20 runs
        // the key at 20 again.
        if (static_cast<float>(s32At(k, kKeyTimeAt)) >= t)
            return key;
        key = s32At(k, kKeyNextAt);
    }
    return -1;
}

// The key must be a valid number, since null is not tested here or in keyNext; links read from a
// created file are either valid or -1, so callers test only for negatives.
std::int32_t keyTime(const KvFile* file, std::int32_t key) { return s32At(kvFileKey(file, key), kKeyTimeAt); }
std::int32_t keyNext(const KvFile* file, std::int32_t key) { return s32At(kvFileKey(file, key), kKeyNextAt); }

// Default values of tracks 0-5 (scale 0 for 3D cameras).
void trackDefault(int track, std::int32_t recordType, float out[3])
{
    float d = 0.0f;
    // kvPlayerUpdate moves a 3D camera's scale track into the colour of joint 1, so its default
    // there is 0 and not a neutral scale.
    if (track == 2)
        d = recordType == kKvdRecord3DCamera ? 0.0f : 1.0f;
    else if (track == 3 || track == 4)
        d = 1.0f;
    out[0] = out[1] = out[2] = d;
}

} // namespace

// ---- the file --------------------------------------------------------------------------------

bool kvdIsFile(const std::uint8_t* data, std::size_t size)
{
    // Looks at the three-letter tag alone; kvFileCreate makes the checks of size and content.
    return data && size >= 3 && std::memcmp(data, "KVD", 3) == 0;
}

int kvCommandWordCount(int number)
{
    if (number < 0 || number >= kKvCommandCount)
        return 0;
    // Numbers without a command have no words (and no layout text).
    const char* words = kCommandLayouts[number].words;
    // Entries the table does not spell out are zero-initialised, so their text is null and not
    // empty.
    return words != nullptr ? static_cast<int>(std::strlen(words)) : 0;
}

// Checks the caller's data first and allocates only once all of it has passed, so a refusal leaves
// nothing to undo. The result holds its own copy, and the caller's buffer is neither changed nor
// needed afterwards.
KvFile* kvFileCreate(const std::uint8_t* data, std::size_t size, const char* label)
{
    // The header must be complete before any field is read, and the size has to fit the 32-bit
    // offsets used throughout.
    if (!kvdIsFile(data, size) || size < kKvdHeaderSize || size > UINT32_MAX)
        return nullptr;
    BinaryReader reader(data, size, label ? label : "KVD");
    float width = f32At(data, kWidthAt), height = f32At(data, kHeightAt);
    // Both values are divisors further down. Written as !(x > 0), the test refuses NaN as well as
    // zero and negatives.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) {
        diagPrint("kv: %s has no authoring size\n", label ? label : "a KV file");
        return nullptr;
    }
    // Each table entry is two words, a non-zero mark for a present section and its offset. Entry 2
    // starts at 356 + 16 = 372, with its offset at 376.
    auto section = [&](int k, std::uint32_t* offset) {
        *offset = bytes::load_le32(data + kSectionTableAt + 8u * k + 4u);
        return bytes::load_le32(data + kSectionTableAt + 8u * k) != 0;
    };
    std::uint32_t recordOffset = 0, keyOffset = 0, resourceOffset = 0;
    // The header's count is believed only when the section is present; otherwise it is 0 and the
    // loops below do nothing.
    std::uint32_t recordCount = section(0, &recordOffset) ? bytes::load_le32(data + kRecordCountAt) : 0;
    std::uint32_t keyCount = 0;
    if (section(1, &keyOffset)) {
        // Has to come before the subtraction, which is unsigned and would wrap to a huge key
        // count.
        if (keyOffset > size)
            return nullptr;
        // No count is read for keys: each whole key-sized piece up to the end of the data counts
        // as one. The link check below covers them all, so other data placed behind the keys would
        // most likely have the file refused.
        keyCount = static_cast<std::uint32_t>((size - keyOffset) / kKvdKeySize);
    }
    std::uint32_t resourceCount = section(2, &resourceOffset) ? bytes::load_le32(data + kResourceCountAt) : 0;
    if (!reader.containsArray(recordOffset, recordCount, kKvdRecordSize) ||
        !reader.containsArray(resourceOffset, resourceCount, kKvdResourceSize)) {
        diagPrint("kv: %s: a section lies outside the data\n", reader.name().data());
        return nullptr;
    }

    // Records: names terminated, key numbers and layers in range, and every
    // command record reachable from a command track inside the data.
    std::vector<std::uint8_t> commandChecked(keyCount, 0);
    // commandChecked is shared by all records, so a key reached from several command tracks is
    // checked once.
    for (std::uint32_t r = 0; r < recordCount; ++r) {
        const std::uint8_t* record = data + recordOffset + std::size_t{r} * kKvdRecordSize;
        // Names are later compared with strcmp, which needs the terminator inside the field.
        if (!std::memchr(record + kRecordNameAt, 0, kRecordNameSize))
            return nullptr;
        for (int t = 0; t < kKvdTracks; ++t)
            if (!keyLinkOk(s32At(record, kRecordFirstKeysAt + 4u * t), keyCount))
                return nullptr;
        std::uint32_t layer = bytes::load_le32(record + kRecordLayerAt);
        if (layer > 3)
            return nullptr;
        std::int32_t key = s32At(record, kRecordFirstKeysAt + 4u * kKvdCommandTrack);
        // A link past the keys is refused below, with the other links.
        for (std::uint32_t steps = 0;
             key >= 0 && static_cast<std::uint32_t>(key) < keyCount && steps <= keyCount && !commandChecked[key];
             ++steps) {
            // Marked before the link is followed, so a chain that loops or runs into one already
            // checked stops there.
            commandChecked[key] = 1;
            const std::uint8_t* k = data + keyOffset + std::size_t(key) * kKvdKeySize;
            // Only keys on a command track are tested, because for keys reached by value tracks
            // alone the command offset is not used.
            if (!commandRecordOk(data, static_cast<std::uint32_t>(size), bytes::load_le32(k + kKeyCommandAt)))
                return nullptr;
            key = s32At(k, kKeyNextAt);
        }
    }
    // Covers keys that no track reaches too. From here on a link is -1 or a valid key, which lets
    // the player follow it without a null test.
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        const std::uint8_t* key = data + keyOffset + std::size_t{k} * kKvdKeySize;
        if (!keyLinkOk(s32At(key, kKeyNextAt), keyCount) || !keyLinkOk(s32At(key, kKeyPreviousAt), keyCount))
            return nullptr;
    }
    // Both names are read as C strings later, and normaliseName rewrites the file name in place.
    for (std::uint32_t e = 0; e < resourceCount; ++e) {
        const std::uint8_t* entry = data + resourceOffset + std::size_t{e} * kKvdResourceSize;
        if (!std::memchr(entry, 0, kResourceShortNameSize) ||
            !std::memchr(entry + kResourceFileNameAt, 0, kResourceFileNameSize))
            return nullptr;
    }

    // One block: header, the copy, the bound objects.
    const std::size_t copyAt = (sizeof(KvFile) + 15) & ~std::size_t{15};
    // Rounded up to a multiple of 16 so that the pointer array is aligned: an end at 100 moves to
    // 112.
    const std::size_t boundAt = (copyAt + size + 15) & ~std::size_t{15};
    const std::size_t total = boundAt + sizeof(void*) * resourceCount;
    auto* block = static_cast<std::uint8_t*>(hookAlloc(total, label ? label : "KVD"));
    if (!block)
        return nullptr;
    // Clears the array of bound objects as well, so each resource starts with nothing bound.
    std::memset(block, 0, total);
    // kvFileRelease frees the block without calling a destructor, so KvFile must not gain members
    // that need one.
    auto* file = new (block) KvFile{};
    mgsMatrixIdentity(file->viewMatrix);
    file->data = block + copyAt;
    std::memcpy(file->data, data, size);
    file->size = static_cast<std::uint32_t>(size);
    file->authoring[0] = width;
    file->authoring[1] = height;
    // Factors from the authoring size to 1920 by 1080: a file made at 960 by 540 gets 2 in both
    // directions.
    file->scale[0] = 1920.0f / width;
    file->scale[1] = 1080.0f / height;
    file->recordCount = recordCount;
    file->recordOffset = recordOffset;
    file->keyCount = keyCount;
    file->keyOffset = keyOffset;
    file->resourceCount = resourceCount;
    file->resourceOffset = resourceOffset;
    file->bound = reinterpret_cast<void**>(block + boundAt);
    file->commands = g_systemData;
    // Works on the copy. From here on kvFileResourceFileName gives names without folders, and
    // lookups by that name have to use the same form.
    for (std::uint32_t e = 0; e < resourceCount; ++e) {
        std::uint8_t* entry = file->data + resourceOffset + std::size_t{e} * kKvdResourceSize;
        normaliseName(reinterpret_cast<char*>(entry + kResourceFileNameAt),
                      bytes::load_le32(entry + kResourceKeepExtensionAt) != 0);
    }
    return file;
}

// Header, data and bound array are one block, so one free is enough. Bound objects are not
// released, and objects still playing the file keep pointers into it, so they have to go first.
void kvFileRelease(KvFile* file)
{
    if (file)
        hookFree(file);
}

void kvFilePrepare(KvFile* file, std::intptr_t group)
{
    if (!file)
        return;
    // Needed for a file created before the handler table: with a null table the player steps over
    // each command without running it.
    file->commands = g_systemData;
    file->group = group;
}

const std::uint8_t* kvFileRecord(const KvFile* file, int record)
{
    // Callers use the null result as their range test for numbers taken from the data.
    if (!file || record < 0 || static_cast<std::uint32_t>(record) >= file->recordCount)
        return nullptr;
    return file->data + file->recordOffset + std::size_t(record) * kKvdRecordSize;
}

const std::uint8_t* kvFileKey(const KvFile* file, int key)
{
    // A link of -1 gives null here, which kvInterpolate uses to leave out neighbours that do not
    // exist.
    if (!file || key < 0 || static_cast<std::uint32_t>(key) >= file->keyCount)
        return nullptr;
    return file->data + file->keyOffset + std::size_t(key) * kKvdKeySize;
}

const std::uint8_t* kvFileResource(const KvFile* file, int resource)
{
    if (!file || resource < 0 || static_cast<std::uint32_t>(resource) >= file->resourceCount)
        return nullptr;
    return file->data + file->resourceOffset + std::size_t(resource) * kKvdResourceSize;
}

std::int32_t kvRecordType(const std::uint8_t* record) { return s32At(record, kRecordTypeAt); }
const char* kvRecordName(const std::uint8_t* record) { return reinterpret_cast<const char*>(record + kRecordNameAt); }
std::uint32_t kvRecordFlags(const std::uint8_t* record) { return bytes::load_le32(record + kRecordFlagsAt); }
std::int32_t kvRecordFirstKey(const std::uint8_t* record, int track)
{
    // -1 stands for a track without keys as well as for a track number out of range.
    return track < 0 || track >= kKvdTracks ? -1 : s32At(record, kRecordFirstKeysAt + 4u * track);
}

int kvFileFindRecord(const KvFile* file, const char* name)
{
    if (!file || !name)
        return -1;
    // Gives the first record of that name; kvStartData, in contrast, starts each record that
    // matches.
    for (std::uint32_t r = 0; r < file->recordCount; ++r)
        if (std::strcmp(kvRecordName(kvFileRecord(file, static_cast<int>(r))), name) == 0)
            return static_cast<int>(r);
    return -1;
}

bool kvFileBindResource(KvFile* file, int resource, void* object)
{
    if (!kvFileResource(file, resource))
        return false;
    // Stores the pointer only. The caller keeps the object alive for as long as the file may use
    // it, and binding again replaces the old pointer.
    file->bound[resource] = object;
    return true;
}

void* kvFileBoundResource(const KvFile* file, int resource)
{
    // Null means either that the number is out of range or that nothing was bound.
    return kvFileResource(file, resource) ? file->bound[resource] : nullptr;
}

std::int32_t kvFileResourceKind(const KvFile* file, int resource)
{
    const std::uint8_t* entry = kvFileResource(file, resource);
    return entry ? s32At(entry, kResourceKindAt) : 0;
}

const char* kvFileResourceShortName(const KvFile* file, int resource)
{
    const std::uint8_t* entry = kvFileResource(file, resource);
    return entry ? reinterpret_cast<const char*>(entry) : nullptr;
}

const char* kvFileResourceFileName(const KvFile* file, int resource)
{
    const std::uint8_t* entry = kvFileResource(file, resource);
    return entry ? reinterpret_cast<const char*>(entry + kResourceFileNameAt) : nullptr;
}

// ---- command table ----------------------------------------------------------------------

void kvCommandRegister(KvSystemData* table, int number, KvCommandHandler handler)
{
    // Files point at the shared table, so a handler replaced here takes effect at the next command
    // of any file using it. Numbers out of range are ignored.
    if (table && number >= 0 && number < kKvCommandCount)
        table->handlers[number] = handler;
}

KvSystemData* kvSystemDataCreate()
{
    // A second call returns the existing table, together with any handlers registered since.
    if (g_systemData)
        return g_systemData;
    void* block = hookAlloc(sizeof(KvSystemData), "KVP_SYSTEM_DATA");
    if (!block)
        return nullptr;
    // Value-initialised, so numbers not registered below, such as 4, have a null handler and the
    // player passes over them.
    auto* table = new (block) KvSystemData{};
    kvCommandRegister(table, 1, commandSpawn);
    kvCommandRegister(table, 2, commandJump);
    kvCommandRegister(table, 3, commandDrawable);
    kvCommandRegister(table, 5, commandTween);
    kvCommandRegister(table, 6, commandMessage);
    kvCommandRegister(table, 7, commandOscillate);
    kvCommandRegister(table, 8, commandVelocity);
    kvCommandRegister(table, 9, commandFree);
    kvCommandRegister(table, 10, commandSound);
    kvCommandRegister(table, 11, commandTrail);
    kvCommandRegister(table, 12, commandNothing);
    kvCommandRegister(table, 13, commandShake);
    kvCommandRegister(table, 14, commandFlag);
    kvCommandRegister(table, 16, commandNothing);
    g_systemData = table;
    return table;
}

void kvSystemDataRelease()
{
    if (g_systemData)
        hookFree(g_systemData);
    g_systemData = nullptr;
}

KvSystemData* kvSystemData() { return g_systemData; }

// ---- starting records --------------------------------------------------------------------

int kvStartData(std::uint32_t options, KvFile* file, JsOwner owner, const char* name, KvControl* control,
                const float* position, int source)
{
    if (!file)
        return -1;
    // Option bit 0 refuses to start anything while the owner still has objects. This gives -1,
    // whereas 0 means that no record was chosen or none could be started.
    if ((options & 1) && jsCountOwnerObjects(owner) > 0)
        return -1;
    // The source only passes on its fixed rate; a number not in use is ignored.
    const JointObject* from = jsObjectInUse(source) ? jsGetObject(source) : nullptr;
    int started = 0;
    for (std::uint32_t r = 0; r < file->recordCount; ++r) {
        const std::uint8_t* record = kvFileRecord(file, static_cast<int>(r));
        // With a name, each record bearing it is started, whatever its flags; without one, those
        // marked to start automatically.
        bool chosen = name ? std::strcmp(kvRecordName(record), name) == 0
                           : (kvRecordFlags(record) & kKvdStartAutomatically) != 0;
        if (!chosen)
            continue;
        int object = jsAllocObject(owner, control);
        // No object was free, so the remaining records are not tried; those already started keep
        // running and are counted.
        if (object < 0)
            break;
        JointObject* o = jsGetObject(object);
        // Goes to joint 0, as in commandSpawn, so that the player's writes to joint 1 move
        // relative to it.
        if (position)
            jsSetJointValue(&o->joints[0], kJsPosition, position[0], position[1], position[2]);
        if (from)
            o->fixedRate = from->fixedRate;
        if (kvSetupFromRecord(object, file, static_cast<int>(r)) < 0) {
            jsReleaseObject(object);
            continue;
        }
        ++started;
    }
    return started;
}

int kvSetupFromRecord(int object, KvFile* file, int record)
{
    const std::uint8_t* data = kvFileRecord(file, record);
    JointObject* o = jsGetObject(object);
    // This function does not give the object back when it returns -1, neither here nor after a
    // later step; both callers in this file release it themselves.
    if (!data || !o)
        return -1;
    // The player has to be in slot 1 of joint 1: kvGetInstance looks there, and the joint handed
    // to the modifier is the one that takes the track values.
    int slot = jsCreateKindSlot(object, 1, 1, kJsSlotModifier, JsCallback(playerModifier), object);
    if (slot < 0)
        return -1;
    KvInstance* instance = instanceOfSlot(jsGetKindSlot(slot));
    *instance = KvInstance{};
    instance->state = 1;
    instance->object = object;
    instance->file = file;
    instance->record = record;
    // Each cursor starts at its track's first key, or at -1 for a track without keys, which the
    // player fills with defaults.
    for (int t = 0; t < kKvdTracks; ++t)
        instance->cursors[t] = kvRecordFirstKey(data, t);
    o->runState = 1;
    o->kvFile = file;
    if (stcm2GetSystem())
        stcm2SetThreadLayer(object, s32At(data, kRecordRunOrderAt));

    const std::uint32_t flags = kvRecordFlags(data);
    Joint& joint7 = o->joints[7];
    // Only one mode can hold, so when several flags are set the order decides: 4 before 3 before
    // 1. With none set the joint keeps its mode.
    if (flags & kKvdMode4)
        jsSetJointMode(&joint7, 4);
    else if (flags & kKvdMode3)
        jsSetJointMode(&joint7, 3);
    else if (flags & kKvdMode1)
        jsSetJointMode(&joint7, 1);
    // Bits 11, 12 and 13 of the record flags become axis bits 0, 1 and 2: flags of 0x1800 give 3,
    // the x and y axes.
    if (flags & (kKvdAxisX | kKvdAxisY | kKvdAxisZ))
        joint7.axisBits = (flags >> 11) & 7u;
    if (flags & kKvdDetach)
        o->detach |= 1;
    // The flag overrides the record's own index and leads to draw layer 4.
    std::uint32_t layer = (flags & kKvdLayerIndex1) ? 1u : bytes::load_le32(data + kRecordLayerAt);
    o->drawLayer = kDrawLayerOfIndex[layer & 3];

    std::int32_t type = kvRecordType(data);
    if (type == kKvdRecord3DCamera || type == kKvdRecord2DCamera)
        if (kvAttachCamera(object, type == kKvdRecord2DCamera) < 0)
            return -1;
    return 1;
}

KvInstance* kvGetInstance(int object)
{
    const JointObject* o = jsGetObject(object);
    if (!o || o->state == 0 || o->runState != 1)
        return nullptr;
    KindSlot* slot = jsGetKindSlot(o->joints[1].slots[1]);
    // Comparing the callback makes sure the slot's bytes are a KvInstance before they are read as
    // one, since another modifier may be in this slot.
    if (!slot || slot->slotClass != kJsSlotModifier || slot->callback.modifier != playerModifier)
        return nullptr;
    return instanceOfSlot(slot);
}

void kvSetAnimFlag(int object, int n, std::int32_t value)
{
    KvInstance* instance = kvGetInstance(object);
    // An object without a KV player or an index out of range is ignored without notice.
    if (instance && n >= 0 && n < kKvLocalFlags)
        instance->localFlags[n] = value;
}

std::int32_t kvGetAnimFlag(int object, int n)
{
    KvInstance* instance = kvGetInstance(object);
    // 0 is also the answer when there is no player or no such flag, so it does not prove that a
    // flag exists.
    return instance && n >= 0 && n < kKvLocalFlags ? instance->localFlags[n] : 0;
}

void kvSetControlAnimFlag(KvControl* control, int n, std::int32_t value)
{
    if (!control)
        return;
    // Walks the control's linked objects. The guard allows at most as many steps as there are
    // objects, so a list that closes on itself still ends.
    for (int i = control->firstObject, guard = 0; i >= 0 && guard < static_cast<int>(jsObjectCount()); ++guard) {
        kvSetAnimFlag(i, n, value);
        i = jsGetObject(i)->next;
    }
}

void kvSetVoiceCuesEnabled(bool flag) { g_voiceCues = flag; }

// ---- the player ---------------------------------------------------------------------------

void kvInterpolate(const KvFile* file, int a, int b, float t, float out[3])
{
    // Key a must exist, while b may be missing. The values of a are written first, so each early
    // return below holds them.
    const std::uint8_t* ka = kvFileKey(file, a);
    const std::uint8_t* kb = kvFileKey(file, b);
    for (int c = 0; c < 3; ++c)
        out[c] = f32At(ka, kKeyValuesAt + 4u * c);
    const float ta = static_cast<float>(s32At(ka, kKeyTimeAt));
    if (t < ta || !kb || a == b)
        return;
    // The curve flag is read from the starting key and the step flag from the ending one; when
    // both are set the curve wins.
    if (ka[kKeyFlagsAt] & kKeyCurve) {
        // Lagrange through a's previous key, a, b and b's next key; points
        // whose time repeats another's are left out (they would divide by 0).
        float xs[4], ys[3][4];
        int n = 0;
        auto add = [&](const std::uint8_t* key) {
            float x = static_cast<float>(s32At(key, kKeyTimeAt));
            for (int i = 0; i < n; ++i)
                if (xs[i] == x)
                    return;
            xs[n] = x;
            for (int c = 0; c < 3; ++c)
                ys[c][n] = f32At(key, kKeyValuesAt + 4u * c);
            ++n;
        };
        // a and b go in first, so if a neighbour shares a time with either, the neighbour is
        // dropped. With no neighbours left, two points remain and the curve is a straight line.
        add(ka);
        add(kb);
        if (const std::uint8_t* previous = kvFileKey(file, s32At(ka, kKeyPreviousAt)))
            add(previous);
        if (const std::uint8_t* next = kvFileKey(file, s32At(kb, kKeyNextAt)))
            add(next);
        for (int c = 0; c < 3; ++c)
            out[c] = mgsLagrange(xs, ys[c], n, t);
        return;
    }
    // Holds a's values right up to b's time; from then on the player uses b as the starting key.
    if (kb[kKeyFlagsAt] & kKeyStep)
        return;
    const float tb = static_cast<float>(s32At(kb, kKeyTimeAt));
    // Keys at 10 and 20 with values 2 and 6 give f = 0.5 and a value of 4 at time 15. Equal times
    // give f = 0, which keeps a's values.
    float f = tb != ta ? (t - ta) / (tb - ta) : 0.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = out[c] * (1.0f - f) + f32At(kb, kKeyValuesAt + 4u * c) * f;
}

// Runs one frame in a fixed order: commands, value tracks, time, end test. Commands go first
// because a jump changes the time at which the tracks are then read. A return of 0 ends the
// object, whether the timeline is over or a chain cannot be followed.
int kvPlayerUpdate(KvInstance* instance, Joint* joint, float step)
{
    KvFile* file = instance->file;
    const std::uint8_t* record = kvFileRecord(file, instance->record);
    if (!record || instance->state != 1)
        return 0;
    const std::uint32_t keyCount = file->keyCount;

    // 1. Commands whose time has come. A chain followed further than there
    // are keys loops: the instance ends rather than spin the frame.
    std::int32_t& cursor = instance->cursors[kKvdCommandTrack];
    // Two limits are needed: steps catches links that loop, jumps catches jump commands that keep
    // sending each other round within one frame.
    std::uint32_t steps = 0, jumps = 0;
    while (cursor >= 0) {
        const std::uint8_t* key = kvFileKey(file, cursor);
        if (!key)
            return 0;
        // Only whole units count: at 4.9 a key at 5 waits, at 5.2 it runs. The key's command is
        // run once, as the cursor then moves on.
        if (static_cast<float>(s32At(key, kKeyTimeAt)) > std::trunc(instance->time))
            break;
        if (++steps > keyCount + 1)
            return 0;
        const std::uint8_t* command = file->data + bytes::load_le32(key + kKeyCommandAt);
        std::uint32_t number = bytes::load_le32(command);
        if (number >= kKvCommandCount)
            break; // the cursor stays on it
        KvCommandHandler handler = file->commands ? file->commands->handlers[number] : nullptr;
        int result = handler ? handler(instance, command, command + 8, instance->object) : kKvNext;
        if (result & kKvEndInstance)
            return 0;
        // A handler may have released this very object, so this is tested before the cursor or the
        // instance is used any further.
        if (!jsObjectInUse(instance->object) || instance->state != 1)
            return 0;
        if (result & kKvJumped) {
            instance->jumpMarker = 0;
            // The search starts from the record's first key, so jumps work backwards as well as
            // forwards. Steps restarts with the new walk, while jumps keeps counting.
            cursor = firstCommandKeyFrom(file, record, instance->time);
            steps = 0;
            if (++jumps > keyCount + 1)
                return 0;
        } else if (result & kKvNext) {
            cursor = s32At(key, kKeyNextAt);
        }
        if (result & kKvStopCommands)
            break;
    }

    // 2. Value tracks.
    const std::int32_t type = kvRecordType(record);
    float values[kKvdValueTracks][3];
    // Stays true only if each track that has keys is beyond its last one; tracks without keys do
    // not hold the end back.
    bool passed = true;
    for (int track = 0; track < kKvdValueTracks; ++track) {
        std::int32_t a = instance->cursors[track];
        if (a < 0) {
            trackDefault(track, type, values[track]);
            continue;
        }
        // After a jump backwards the cursor is too late, and the walk below only goes forwards, so
        // it restarts at the track's first key.
        if (instance->time < static_cast<float>(keyTime(file, a)))
            a = kvRecordFirstKey(record, track);
        std::uint32_t walked = 0;
        // Finds the last key not later than the time: with keys at 0, 10 and 20 and a time of 12,
        // a ends on the key at 10 and next is the one at 20.
        for (std::int32_t next = keyNext(file, a); next >= 0 && static_cast<float>(keyTime(file, next)) <= instance->time;
             next = keyNext(file, a)) {
            a = next;
            if (++walked > keyCount)
                return 0;
        }
        std::int32_t next = keyNext(file, a);
        // At the last key a is paired with itself, which makes kvInterpolate return its values
        // unchanged.
        kvInterpolate(file, a, next >= 0 ? next : a, instance->time, values[track]);
        // Remembered so that the next frame goes on from here instead of walking the whole track
        // again.
        instance->cursors[track] = a;
        if (next >= 0 || instance->time < static_cast<float>(keyTime(file, a)))
            passed = false;
    }

    // Joint 1 takes the values.
    float* position = values[0];
    float* scale = values[2];
    float* colour = values[3];
    // A 2D camera's position keys are fractions of the authoring size: 0.5 in a file 960 wide
    // becomes 480.
    if (type == kKvdRecord2DCamera) {
        position[0] *= file->authoring[0];
        position[1] *= file->authoring[1];
    }
    // For a 3D camera the scale track is carried in the joint's colour, replacing the colour
    // track, and the scale is set to 1 so that these numbers do not stretch the joints further
    // down the chain.
    if (type == kKvdRecord3DCamera) {
        std::memcpy(colour, scale, sizeof values[2]);
        scale[0] = scale[1] = scale[2] = 1.0f;
    }
    // The six value groups are written on each update, so a value set on joint 1 from elsewhere
    // does not last; lasting offsets belong on another joint.
    jsSetJointValue(joint, kJsPosition, position[0], position[1], position[2]);
    jsSetJointValue(joint, kJsRotation, values[1][0], values[1][1], values[1][2]);
    jsSetJointValue(joint, kJsScale, scale[0], scale[1], scale[2]);
    jsSetJointValue(joint, kJsColour, colour[0], colour[1], colour[2]);
    jsSetJointValue(joint, kJsAlpha, values[4][0], 0, 0);
    jsSetJointValue(joint, kJsTextureOffset, values[5][0], values[5][1], 0);

    // 3. Time moves on; 4. the end.
    instance->time += step;
    // Three things must hold: no command key left, value tracks past their last keys, and the
    // record's flag set. Without the flag the object stays and holds its last values until
    // something else releases it.
    if (cursor < 0 && passed && (kvRecordFlags(record) & kKvdEndWithTimeline))
        return 0;
    return 1;
}
