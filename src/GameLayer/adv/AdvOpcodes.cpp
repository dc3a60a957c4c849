// The 18 ADV opcodes of event scripts and the handlers of the scene core:
// open 3001, close 3002, mode 3003, system 3005, scene byte 3006, no-op
// 3010, message 3040 and layer motion 3171; the talk data's 3020 lives with
// its holder (AdvBin.h), the characters' 3100 and 3105 with them
// (AdvChara.h), the sound effects' 3030 with their manager (AdvSe.h), the
// music's 3031 and the movies' 3034 with the sound (AdvSound.h), the waiting
// windows' 3045 with the choice windows (AdvSelect.h), the backgrounds'
// 3050 with them (AdvBg.h), the effects' 3150 and the stills' 3160 with
// them (AdvEffect.h, AdvStill.h).
//
// Every handler answers 1 when done (the thread goes on with the next
// instruction) or 2 when not (the thread stops for this frame and the same
// instruction runs again), keeping its progress in the thread's step word,
// which is 0 whenever a new instruction starts. Without a running scene the
// core's handlers are done at once. Arguments that are absent read as 0;
// texts are read only within the memory they lie in.
#include <algorithm>
#include <cstring>

#include "GameLayer/adv/AdvArgs.h"
#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvBin.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvEffect.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSe.h"
#include "GameLayer/adv/AdvSelect.h"
#include "GameLayer/adv/AdvSound.h"
#include "GameLayer/adv/AdvStill.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr int kAdvOpcodesDone = kStcm2Advance;
constexpr int kAdvOpcodesAgain = kStcm2Yield;
constexpr float kCloseFadeLevel = 0.9f;
constexpr float kStepsPerSecond = 60.0f;
// Upper bound of layers one motion instruction can move; it sizes the target array on the
// handler's stack.
constexpr int kMotionCapacity = 64;

std::int32_t argInt(Stcm2Vm* vm, int n) { return stcm2GetArgInt(vm, n); }
float argFloat(Stcm2Vm* vm, int n) { return stcm2GetArgFloat(vm, n); }
// A reference into the thread itself, so what a handler assigns is still there when the same
// instruction runs again next frame.
std::uint32_t& stepWord(Stcm2Vm* vm) { return *stcm2GetStepWord(vm); }

void argText(Stcm2Vm* vm, int n, char* out, std::size_t size) { advArgText(vm, n, out, size); }

// ---- 3001, 3002, 3003, 3006, 3010 -----------------------------------------------------------------

void setMode(ADV_PART& part, std::int32_t mode)
{
    // Kept before the overwrite because the old mode counts too: going from 1 to 0 leaves the
    // effect alone, going from 2 to 0 ends it.
    const std::int32_t old = part.mode;
    part.mode = mode;
    advModeReset();
    advResumeManagers();
    // Modes 1 and 2 keep the part-transition effect running.
    if (mode != 1 && mode != 2 && old != 1)
        partShiftEffectEnd();
}

// Asks for the hub in step 0, then waits in step 1 until it is ready. Mode and interactive state
// are set only after that, so the script does not go on with a half-built hub. If no hub exists at
// all in step 1, the handler does not wait for one.
int advOpOpen(Stcm2Vm* vm)
{
    ADV_PART* part = advGetPart();
    if (part == nullptr)
        return kAdvOpcodesDone;
    std::uint32_t& step = stepWord(vm);
    switch (step) {
    case 0:
        AdvResource(nullptr);
        step = 1;
        return kAdvOpcodesAgain;
    case 1:
        if (advHasResource() && !advResourceReady())
            return kAdvOpcodesAgain;
        setMode(*part, argInt(vm, 0));
        part->state = kAdvPartInteractive;
        step = 3;
        return kAdvOpcodesDone;
    default:
        return kAdvOpcodesDone;
    }
}

// Takes the scene down over several frames: talk task and effects first, then backgrounds, then an
// idle frame, then the hub. Once step 0 is past its two waits, steps 0 to 3 each yield, so the
// thread goes on at the fifth run.
int advOpClose(Stcm2Vm* vm)
{
    ADV_PART* part = advGetPart();
    if (part == nullptr)
        return kAdvOpcodesDone;
    std::uint32_t& step = stepWord(vm);
    switch (step) {
    case 0:
        // The backlog must be closed first; until then nothing has been torn down and step stays
        // 0.
        if ((part->sceneFlags & kAdvSceneBacklogOpen) != 0)
            return kAdvOpcodesAgain;
        advCurrentLineClear();
        // Hidden windows hold the close back as well. The current line has already been cleared at
        // this point, and is cleared again on each waiting frame.
        if ((part->sceneFlags & kAdvSceneHiddenBits) != 0)
            return kAdvOpcodesAgain;
        advModeReset();
        if (AdvResourceWork* hub = advGetResource(); hub != nullptr && advHasResource()) {
            // Bound by reference so that the hub's own slot becomes null after the kill; a copy
            // would leave a dangling task pointer there.
            if (Task*& talk = hub->managers[kAdvSlotTalk]; talk != nullptr) {
                TaskRoots::manager->killTask(talk);
                talk = nullptr;
            }
            advManagers().removeEffects();
        }
        step = 1;
        return kAdvOpcodesAgain;
    case 1:
        // Backgrounds go early only when the fade level is above 0.9, so at exactly 0.9 or without
        // a fade work they stay until the hub closes.
        if (const AdvFadeWork* fade = advGetFadeWork();
            advHasResource() && fade != nullptr && fade->level.current > kCloseFadeLevel)
            advManagers().removeBackgrounds();
        step = 2;
        return kAdvOpcodesAgain;
    case 2:
        step = 3;
        return kAdvOpcodesAgain;
    case 3:
        VxPad_ResetVibration();
        advCloseResource();
        step = 4;
        return kAdvOpcodesAgain;
    default:
        return kAdvOpcodesDone;
    }
}

int advOpMode(Stcm2Vm* vm)
{
    if (ADV_PART* part = advGetPart())
        setMode(*part, argInt(vm, 0));
    return kAdvOpcodesDone;
}

int advOpSetSceneByte(Stcm2Vm* vm)
{
    // The cast keeps the low 8 bits: an argument of 256 stores 0.
    if (ADV_PART* part = advGetPart())
        part->sceneByte = static_cast<std::uint8_t>(argInt(vm, 0));
    return kAdvOpcodesDone;
}

int advOpNop(Stcm2Vm* vm)
{
    argInt(vm, 0);
    return kAdvOpcodesDone;
}

// ---- 3005 -----------------------------------------------------------------------------------------

enum SystemCommand : std::int32_t {
    kSystemBusy = 101,
    kSystemWaitFrames = 102,
    kSystemWaitSeconds = 103,
    kSystemLocks = 201,
    kSystemWaitDecide = 301,
    kSystemFadeColour = 501,
    kSystemFadeStart = 502,
};

// Collects the busy state from two sides: the layer managers answer for their four bits, while the
// hub and the fade are checked here. The hub counts as busy only while it exists and is not ready,
// so a scene without one does not block a waiting script.
std::uint32_t busyBits(std::uint32_t mask)
{
    std::uint32_t bits = advManagers().busy(mask & (kAdvBusyBackground | kAdvBusyCharacter | kAdvBusyEffect | kAdvBusyStill));
    if ((mask & kAdvBusyHub) != 0 && advHasResource() && !advResourceReady())
        bits |= kAdvBusyHub;
    if (const AdvFadeWork* fade = advGetFadeWork(); (mask & kAdvBusyFade) != 0 && fade != nullptr && fade->level.running())
        bits |= kAdvBusyFade;
    return bits;
}

int advOpSystem(Stcm2Vm* vm)
{
    ADV_PART* part = advGetPart();
    if (part == nullptr)
        return kAdvOpcodesDone;
    const std::int32_t a = argInt(vm, 1);
    const std::int32_t b = argInt(vm, 2);
    std::uint32_t& step = stepWord(vm);
    switch (argInt(vm, 0)) {
    case kSystemBusy: {
        // A negative argument asks for everything. With a = -1, backgrounds busy and the fade
        // running, the bits are 0x1 | 0x20 = 0x21, and the instruction runs again if b is not 0.
        const std::uint32_t mask = a < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(a);
        const std::uint32_t bits = busyBits(mask);
        // Written on every run, so a script that waited finds 0 here when it goes on. The argument
        // may be left out.
        if (stcm2GetArg(vm, 3) != nullptr)
            stcm2SetArgInt(vm, 3, static_cast<std::int32_t>(bits));
        return b != 0 && bits != 0 ? kAdvOpcodesAgain : kAdvOpcodesDone;
    }
    case kSystemWaitFrames:
        // The count is set once, in step 0, or each run would restart the wait. While skipping, or
        // with a count of 0 or less, waitFrames is left as it is, so a count still running from
        // before is waited out.
        if (step == 0) {
            if (!advIsSkipping() && a > 0)
                part->waitFrames = a;
            step = 1;
        }
        return part->waitFrames != 0 ? kAdvOpcodesAgain : kAdvOpcodesDone;
    case kSystemWaitSeconds: {
        // Checked on every run, so leaving the interactive state also ends a wait that is under
        // way.
        if (part->state != kAdvPartInteractive)
            return kAdvOpcodesDone;
        if (step == 0) {
            part->waitRamp.set(0.0f);
            const float seconds = argFloat(vm, 5);
            // Only the ramp's end matters, not its values from 0 to 2. A time of 0 or less starts
            // no ramp, yet step 0 still yields one frame.
            if (seconds > 0.0f)
                part->waitRamp.begin(0.0f, 2.0f, seconds);
            step = 1;
            return kAdvOpcodesAgain;
        }
        if (step == 1) {
            if (!part->waitRamp.finished())
                return kAdvOpcodesAgain;
            step = 2;
        }
        return kAdvOpcodesDone;
    }
    case kSystemLocks:
        // The sign of b picks the operation. From flags 0x5, a = 0x2 with b = 1 gives 0x7, a = 0x4
        // with b = -1 gives 0x1, and b = 0 replaces everything with a.
        if (b > 0)
            part->lockFlags |= static_cast<std::uint32_t>(a);
        else if (b < 0)
            part->lockFlags &= ~static_cast<std::uint32_t>(a);
        else
            part->lockFlags = static_cast<std::uint32_t>(a);
        return kAdvOpcodesDone;
    case kSystemWaitDecide:
        // Keeps no step, so a press in the very frame the instruction starts already counts.
        return VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0 ? kAdvOpcodesDone : kAdvOpcodesAgain;
    case kSystemFadeColour:
        if (AdvFadeWork* fade = advGetFadeWork())
            advFadeSetColour(*fade, argFloat(vm, 5), argFloat(vm, 6), argFloat(vm, 7));
        return kAdvOpcodesDone;
    case kSystemFadeStart:
        if (AdvFadeWork* fade = advGetFadeWork())
            advFadeStart(*fade, a, argFloat(vm, 5), argFloat(vm, 6));
        return kAdvOpcodesDone;
    default:
        return kAdvOpcodesDone;
    }
}

// ---- 3040 -----------------------------------------------------------------------------------------

enum MessageCommand : std::int32_t {
    kMessageLine = 1,
    kMessageClose = 10,
    kMessageNamedText = 11,
    kMessageWaitClosed = 12,
    kMessageText = 101,
    kMessageRemoveName = 200,
    kMessageName = 201,
    kMessageRemoveFace = 300,
    kMessageFace = 301,
    kMessageType = 10001,
    kMessageX = 20001,
    kMessageY = 20002,
    kMessagePreset = 20101,
    kMessageAtCharacter = 20201,
};

void setSpeaker(AdvTalkPort& talk, const char* name) { advTalkSetSpeaker(talk, name); }
void showLine(AdvTalkPort& talk, const char* text) { advTalkShowLine(talk, text); }
// Turns the 1 or 0 of advTalkLineClosed() into the two handler answers, so a case can return it
// directly.
int lineClosed(AdvTalkPort& talk) { return advTalkLineClosed(talk) != 0 ? kAdvOpcodesDone : kAdvOpcodesAgain; }

// Runs the message sub-commands against the talk window. The checks come before the sub-command
// and apply on every run: hidden windows hold back all of them, even removals, and a talk window
// that has gone ends a wait instead of blocking the thread.
int advOpMessage(Stcm2Vm* vm)
{
    if (advGetPart() == nullptr)
        return kAdvOpcodesDone;
    if (advIsWindowHidden())
        return kAdvOpcodesAgain;
    AdvTalkPort* talk = advTalk();
    if (talk == nullptr)
        return kAdvOpcodesDone;
    char name[kAdvBacklogNameSize];
    char text[kAdvBacklogTextSize];
    std::uint32_t& step = stepWord(vm);
    switch (argInt(vm, 0)) {
    case kMessageLine:
        // Step 0 guards the showing, so a line that waits for its close is not shown and pushed to
        // the backlog again each frame.
        if (step == 0) {
            step = 1;
            const std::int32_t a = argInt(vm, 1);
            // Negative closes the windows, positive shows a line and yields, and 0 shows nothing
            // but still waits below for a line that is already open.
            if (a < 0) {
                talk->close();
                advCurrentLineClear();
            } else if (a > 0) {
                argText(vm, 2, name, sizeof name);
                argText(vm, 3, text, sizeof text);
                setSpeaker(*talk, name);
                showLine(*talk, text);
                return kAdvOpcodesAgain;
            }
        }
        // Reached in the same run after a close or a 0, so if no text is open the instruction
        // finishes without losing a frame.
        if (step == 1) {
            if (lineClosed(*talk) == kAdvOpcodesAgain)
                return kAdvOpcodesAgain;
            step = 2;
        }
        return kAdvOpcodesDone;
    case kMessageClose:
        talk->close();
        advCurrentLineClear();
        return kAdvOpcodesDone;
    // Shows name and text without waiting; a script that needs the player to close the line
    // follows with sub-command 12.
    case kMessageNamedText:
        argText(vm, 1, name, sizeof name);
        argText(vm, 2, text, sizeof text);
        setSpeaker(*talk, name);
        showLine(*talk, text);
        return kAdvOpcodesDone;
    case kMessageWaitClosed:
        return lineClosed(*talk);
    case kMessageText:
        // The name is not touched, so the backlog record carries whatever speaker was set last.
        argText(vm, 1, text, sizeof text);
        showLine(*talk, text);
        return kAdvOpcodesDone;
    case kMessageRemoveName:
        talk->removeName();
        // The current line is emptied together with the plate; otherwise later backlog records
        // would still carry the removed name.
        advCurrentLineSetName("");
        return kAdvOpcodesDone;
    case kMessageName:
        argText(vm, 1, name, sizeof name);
        setSpeaker(*talk, name);
        return kAdvOpcodesDone;
    case kMessageRemoveFace:
        talk->removeFace();
        return kAdvOpcodesDone;
    case kMessageFace:
        if (const std::int32_t face = argInt(vm, 1); face > 0)
            talk->setFace(face);
        return kAdvOpcodesDone;
    case kMessageType:
        talk->setType(argInt(vm, 1));
        return kAdvOpcodesDone;
    case kMessageX:
        talk->setX(argFloat(vm, 1));
        return kAdvOpcodesDone;
    case kMessageY:
        talk->setY(argFloat(vm, 1));
        return kAdvOpcodesDone;
    case kMessagePreset:
        talk->setPreset(argInt(vm, 1));
        return kAdvOpcodesDone;
    case kMessageAtCharacter:
        talk->placeAtCharacter(argInt(vm, 1));
        return kAdvOpcodesDone;
    default:
        return kAdvOpcodesDone;
    }
}

// ---- 3171 -----------------------------------------------------------------------------------------

// One channel filled for a motion, its amplitudes clamped to ±limit when clamp is set.
void fillChannel(AdvShakeChannel& channel, float minimum, float maximum, bool clamp, float limit, float frames,
                 float seconds)
{
    // Both ends are cut separately: with limit 32, -50 and 20 become -32 and 20. std::clamp
    // requires -limit <= limit, so a limit used here must not be negative, and a limit of 0
    // flattens the motion.
    if (clamp) {
        minimum = std::clamp(minimum, -limit, limit);
        maximum = std::clamp(maximum, -limit, limit);
    }
    // The frame argument is turned into seconds at 60 a second, so 30 becomes 0.5.
    channel.fill(minimum, maximum, frames / kStepsPerSecond, seconds);
}

// The arguments shared by all three kinds. x and y are not axes: they are the lower and upper
// amplitude handed to each selected channel, and the flag bits choose the channels.
struct MotionArgs {
    std::int32_t flags;
    bool wait;
    float x, y, frames, seconds;
};

void applyMotion(const AdvMotionTarget& target, const MotionArgs& m, float x, float y, bool alwaysClamp)
{
    if (target.motion == nullptr)
        return;
    // Zero or negative flags stop the layer and must be handled before the bit tests, since -1 has
    // both channel bits set.
    if (m.flags <= 0) {
        target.motion->a.clear();
        target.motion->b.clear();
        return;
    }
    // Bit 0x1 fills channel a and bit 0x2 channel b, so 3 fills both with the same values. A
    // channel whose bit is missing keeps its running motion. Unless clamping is forced, a limit of
    // 0 means unlimited.
    if ((m.flags & 0x1) != 0)
        fillChannel(target.motion->a, x, y, alwaysClamp || target.limitA > 0.0f, target.limitA, m.frames, m.seconds);
    if ((m.flags & 0x2) != 0)
        fillChannel(target.motion->b, x, y, alwaysClamp || target.limitB > 0.0f, target.limitB, m.frames, m.seconds);
}

// One running channel on one layer is enough to keep the script waiting; an empty list counts as
// at rest.
bool moving(const AdvMotionTarget* targets, int count)
{
    for (int i = 0; i < count; ++i)
        if (targets[i].motion != nullptr && (targets[i].motion->a.running() || targets[i].motion->b.running()))
            return true;
    return false;
}

// The characters a key selects: that one, or for a negative key those with
// keys 0, 1, 2 ... up to the first key missing.
int characterTargets(std::int32_t key, AdvMotionTarget* out, int capacity)
{
    // A missing manager answers -1, which becomes 0 here, so the caller sees it as no character.
    if (key >= 0)
        return std::max(advManagers().motionTargets(kAdvMotionCharacter, key, out, std::min(capacity, 1)), 0);
    int count = 0;
    // The keys must be contiguous from 0: with characters 0, 1 and 3 the result is 2 targets, and
    // 3 is not reached.
    for (std::int32_t k = 0; count < capacity; ++k) {
        if (advManagers().motionTargets(kAdvMotionCharacter, k, out + count, 1) <= 0)
            break;
        ++count;
    }
    return count;
}

// Starts a motion in step 0 and, if asked, waits for it in step 1. The targets are collected anew
// on every run instead of being kept, because a layer may go away between two frames and its
// pointers with it.
int advOpMotion(Stcm2Vm* vm)
{
    if (advGetPart() == nullptr)
        return kAdvOpcodesDone;
    const std::int32_t kind = argInt(vm, 0);
    // After the sub-command: backgrounds 1 flags, 2 wait; characters 1 key,
    // 2 flags, 3 wait; stills 1 flags, 2 loop, 3 wait; then 5 x, 6 y,
    // 7 frames, 8 time for all.
    const int flagsAt = kind == kAdvMotionCharacter ? 2 : 1;
    const int waitAt = kind == kAdvMotionBackground ? 2 : 3;
    MotionArgs m{argInt(vm, flagsAt), argInt(vm, waitAt) != 0, argFloat(vm, 5), argFloat(vm, 6), argFloat(vm, 7),
                 argFloat(vm, 8)};
    // Skipping halves the time, so 2 seconds become 1. Only the value from the starting run
    // reaches the channels; changing the skip mode during the wait does not alter a motion under
    // way.
    if (advIsSkipping())
        m.seconds *= 0.5f;

    AdvMotionTarget targets[kMotionCapacity] = {};
    int count = 0;
    switch (kind) {
    case kAdvMotionBackground:
        // Without a hub or background manager the instruction is done, even in the middle of a
        // wait.
        if (!advHasResource() || advGetManagerTask(kAdvSlotBg) == nullptr)
            return kAdvOpcodesDone;
        count = advManagers().motionTargets(kAdvMotionBackground, 0, targets, kMotionCapacity);
        if (count < 0)
            return kAdvOpcodesDone;
        break;
    case kAdvMotionCharacter:
        count = characterTargets(argInt(vm, 1), targets, kMotionCapacity);
        break;
    case kAdvMotionStill:
        count = std::max(advManagers().motionTargets(kAdvMotionStill, 0, targets, 1), 0);
        break;
    default:
        return kAdvOpcodesDone;
    }
    std::uint32_t& step = stepWord(vm);
    // Must come before the motions are applied, or each waiting frame would start them again.
    if (step == 1) {
        if (moving(targets, count))
            return kAdvOpcodesAgain;
        // After a waited background motion the layers return to a default AdvMotion. A motion
        // started without the wait does not come through here and is left as it is.
        if (kind == kAdvMotionBackground)
            for (int i = 0; i < count; ++i)
                if (targets[i].motion != nullptr)
                    *targets[i].motion = AdvMotion{};
        return kAdvOpcodesDone;
    }
    // Backgrounds go on even with no layer, since stopping them also resets the vibration below.
    if (kind != kAdvMotionBackground && count == 0)
        return kAdvOpcodesDone;

    for (int i = 0; i < count; ++i) {
        // Background amplitudes are doubled and always clamped to the layer's margins: x = 10
        // becomes 20, and a margin of 16 cuts that to 16.
        if (kind == kAdvMotionBackground)
            applyMotion(targets[i], m, 2.0f * m.x, 2.0f * m.y, true);
        else
            applyMotion(targets[i], m, m.x, m.y, false);
    }
    if (kind == kAdvMotionBackground && m.flags <= 0)
        VxPad_ResetVibration();
    // The loop flag follows argument 2 on every start, so a still that looped before stops looping
    // unless the script asks for it again.
    if (kind == kAdvMotionStill && targets[0].flags != nullptr) {
        if (argInt(vm, 2) > 0)
            *targets[0].flags |= 0x2;
        else
            *targets[0].flags &= ~0x2u;
    }
    // A wait needs a time above 0; with 0 seconds the script goes straight on. Setting step here
    // is what sends the next run into the waiting branch.
    if (m.wait && m.seconds > 0.0f) {
        step = 1;
        return kAdvOpcodesAgain;
    }
    return kAdvOpcodesDone;
}

// ---- registration ---------------------------------------------------------------------------------

struct AdvOpcode {
    std::uint32_t number;
    Stcm2OpcodeHandler handler;
};

// The single list that registration walks; a new opcode needs its entry here and the count
// asserted below raised with it.
constexpr AdvOpcode kAdvOpcodes[] = {
    {3001, advOpOpen},    {3002, advOpClose},   {3003, advOpMode},    {3005, advOpSystem},  {3006, advOpSetSceneByte},
    {3010, advOpNop},     {3020, advOpTalkData}, {3030, advOpSe},      {3031, advOpBgm}, {3034, advOpMovie},
    {3040, advOpMessage}, {3045, advOpSelect}, {3050, advOpBackground}, {3100, advOpChara}, {3105, advOpCharaAll},
    {3150, advOpEffect}, {3160, advOpStill}, {3171, advOpMotion},
};
static_assert(sizeof kAdvOpcodes / sizeof kAdvOpcodes[0] == 18);

} // namespace

// Copies a script text into the caller's buffer. With a size above 0 the result is terminated in
// every case, and an absent argument gives an empty text, so callers can pass uninitialised
// arrays.
void advArgText(Stcm2Vm* vm, int n, char* out, std::size_t size)
{
    if (size == 0)
        return;
    out[0] = '\0';
    const auto* text = static_cast<const char*>(stcm2GetArg(vm, n));
    if (text == nullptr)
        return;
    const std::size_t capacity = stcm2GetArgCapacity(vm, text);
    // One byte more than the longest text kept, so that the cut below sees
    // whether a character runs past it.
    char bounded[kAdvArgTextSize + 1];
    // Bounded twice: by the memory left behind the argument, as script data may lack a terminator,
    // and by the local buffer, with one byte kept back for the zero.
    const std::size_t length = strnlen(text, std::min(capacity, sizeof bounded - 1));
    std::memcpy(bounded, text, length);
    // memcpy copies only the bytes counted, without a terminator, and textCopyBounded() is given
    // no length.
    bounded[length] = '\0';
    textCopyBounded(out, size, bounded);
}

// Fills the opcode table of this one vm, so each vm that runs event scripts needs its own call
// before it meets these opcodes.
void advRegisterOpcodes(Stcm2Vm* vm)
{
    if (vm == nullptr)
        return;
    for (const AdvOpcode& opcode : kAdvOpcodes)
        stcm2RegisterOpcode(&vm->opcodes, opcode.number, opcode.handler);
}
