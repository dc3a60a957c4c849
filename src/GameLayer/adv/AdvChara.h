// The characters on the stage of an event scene: "AdvCharaManage" keeps one
// child task per character, a flat picture or an MA animation placed in a
// numbered slot across the 1920 x 1080 screen, entering and leaving with
// slides and fades, blinking at random and moving its mouth to its voice.
// Characters load one after another in the order they were inserted.
// Opcodes 3100 (one character) and 3105 (every character) drive them, and
// the talk-data player changes poses and faces through the same operations.
//
// Each character draws through a task "Chara_%d-Draw2D" of its own under the
// manager's "AdvCharaManage-Draw2D" in the screen pass; a later draw task
// draws above the earlier ones.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvRamp.h"
#include "GameLayer/adv/AdvVoice.h"
#include "GameLayer/adv/MaWorkPlayer.h"
#include "SystemLayer/graphics/Gpt.h"

class TaskManager;
struct Stcm2Vm;
struct Task;

enum AdvCharaKind : std::int8_t {
    kAdvCharaPicture = 0,
    kAdvCharaAnimation = 1,
};

// Bits of ADV_CHARA::flags.
enum AdvCharaFlags : std::uint8_t {
    kAdvCharaShakePaused = 0x1,
    kAdvCharaShown = 0x2,
    kAdvCharaFrozen = 0x4, // no placement and no ramp steps
    kAdvCharaFast = 0x8,   // every ramp at its target each frame (skipping)
};

enum AdvCharaPhase : std::int8_t {
    kAdvCharaEnded = 0,
    kAdvCharaCreated = 1,
    kAdvCharaStartLoading = 2,
    kAdvCharaLoading = 3,
    kAdvCharaFadingIn = 4,
    kAdvCharaOnStage = 5,
    kAdvCharaLeaving = 6,
};

// Picture states (0 idle or failed) and animation states (0 for pictures).
enum AdvCharaPictureState : std::int8_t {
    kAdvPictIdle = 0,
    kAdvPictWaitTurn = 1,
    kAdvPictLoad = 2,
    kAdvPictWait = 3,
    kAdvPictShown = 4,
};
enum AdvCharaAnimState : std::int8_t {
    kAdvAnimNone = 0,
    kAdvAnimWaitTurn = 1,
    kAdvAnimWaitPose = 2,
    kAdvAnimLoad = 3,
    kAdvAnimTextures = 4,
    kAdvAnimWaitReady = 5,
    kAdvAnimRunning = 6,
    kAdvAnimFailed = 7,
};

// Animation numbers an animated character's MA data provides.
enum AdvCharaAnimation : std::int32_t {
    kAdvCharaIdle = 0,
    kAdvCharaBlink = 1,
    kAdvCharaMouthClosed = 2,
    kAdvCharaMouthHalf = 3,
    kAdvCharaMouthOpen = 4,
};

struct AdvCharaPictureWork {
    std::uint32_t number;
    SpriteDrawParam sprite;
    GptTexture* texture;
    float colour[4];
    std::int8_t state; // AdvCharaPictureState
};

struct ADV_CHARA {
    std::int32_t id;
    Task* task;
    Task* drawTask;
    Task* oldDrawTask; // kept by command 2, killed by command 3
    std::int8_t kind;  // AdvCharaKind
    AdvCharaPictureWork picture;
    MaWorkPlayer player;
    AdvMouth mouth;
    AdvRamp blink;
    std::int32_t bodyAnimation;
    std::int32_t faceKey;
    std::int32_t characterNumber; // pose / 1000000
    std::int32_t bodyNumber;      // pose % 1000000 / 100
    std::int32_t poseCode;        // character x 1000000 + body x 100 + face
    std::int8_t animState;        // AdvCharaAnimState
    AdvRamp x, y, scale, red, green, blue, opacity;
    float lean;
    AdvRamp leanRamp;
    AdvRamp dim;
    AdvMotion motion; // shake channels A (x) and B (y)
    std::uint8_t flags; // AdvCharaFlags
    std::int8_t phase;  // AdvCharaPhase
    // A pose change in progress on this (new) record: its step (2, 3) and the
    // record it replaces.
    std::int8_t poseStep;
    ADV_CHARA* poseFrom;
};

// Screen x of a slot: 0 960, 1 600, 2 1320, 3-19 (slot - 3) x 120, others 960.
float advCharaSlotX(std::int32_t slot);

// The character with the id on stage (task type 0), or with `leaving` also
// among the leaving ones; null when none or without the manager.
ADV_CHARA* advCharaFind(std::int32_t id, bool leaving = false);
// The characters in child order (on stage and leaving), for the manager's users.
int advCharaCount();
ADV_CHARA* advCharaAt(int n);

// Inserts a character unless one with the key is on stage (then null): kind
// 0 picture `number`, kind 1 animation with pose code `number`. Null and
// logged when its task or record cannot be made.
ADV_CHARA* insertAdvCharacterManage(std::int32_t key, std::int32_t kind, std::uint32_t number);
// Shows a loaded character at the slot sliding in from the entrance (e % 100:
// 1 from x 0, 2 from 1920; e / 100 % 100: 1 from y -1080, 2 from +1080) over
// the seconds (at once for entrance 0).
void advCharaShow(ADV_CHARA* chara, std::int32_t slot, std::int32_t entrance, float seconds);
// Leaves towards the exit over the seconds (phase 6, no longer on stage), or
// ends at once for no time.
void advCharaLeave(ADV_CHARA* chara, std::int32_t exit, float seconds);
// Still loading: picture state neither 0 nor 4, or animation state not 0, 6 or 7.
bool advCharaLoading(const ADV_CHARA* chara);
// The face key of an expression code (code % 1000000 % 100), animated characters only.
void advCharaSetExpression(ADV_CHARA* chara, std::int32_t code);
// One frame of a pose change to `code` on the character with the key (an
// animated one); true when done.
bool advCharaPoseChange(std::int32_t key, std::int32_t code);
// Gives the character a new draw task, drawn above the others, keeping the
// previous one as its old draw task; and removes that old one.
void advCharaBringToFront(ADV_CHARA* chara);
void advCharaDropOldDrawTask(ADV_CHARA* chara);

// The frame's placement: a picture's colour and alpha from the ramps; an
// animation's position from x, y, its shake and its event-character offsets,
// its alpha from the opacity and its colour from the ramps.
void advCharaPlace(ADV_CHARA& chara);
// Draws the character as its draw task does, in the screen pass: nothing
// before it is shown; a picture with its bottom edge at 1080 + y, centred on
// x, in its colour at its opacity; an animation once running and above
// opacity 0, at twice its scale, each layer at its alpha x the opacity.
void advCharaDraw(ADV_CHARA& chara);

// What the scene core asks of the characters.
bool advCharaBusy();
void advCharaSetActive(bool active);
void advCharaSetFast(bool fast);
void advCharaSetHidden(bool hidden);
int advCharaMotionTargets(std::int32_t key, AdvMotionTarget* out, int capacity);

// Opcodes 3100 and 3105; results 1 done, 2 again.
int advOpChara(Stcm2Vm* vm);
int advOpCharaAll(Stcm2Vm* vm);

std::int32_t advCharaManageTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
