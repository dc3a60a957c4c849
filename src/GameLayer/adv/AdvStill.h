// The event scene's stills (full-screen illustrations): "AdvStillManage"
// keeps keyed pictures ("/EVENT/STILL/PICT/%06u.tid") or MA animations
// ("/EVENT/STILL/MA/%06u.CL3", else "/EVENT/STILL/MA/%06u/main.MA") that are
// moved, scaled about an anchor and faded, and that unlock their entry in the
// CG gallery when shown. Each draws through a task "AdvStillDraw" in the
// screen pass (priority 120), or through a window "AdvStill" of its own, in
// the 3840 x 2160 double space. Opcode 3160 drives them; the layer motion
// (3171) shakes the still with key 0.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvRamp.h"
#include "GameLayer/adv/MaWorkPlayer.h"
#include "SystemLayer/graphics/Gpt.h"

class TaskManager;
struct Stcm2Vm;
struct Task;
struct Wnd;

enum AdvStillKind : std::int32_t {
    kAdvStillPicture = 0,
    kAdvStillAnimation = 1,
};

enum AdvStillPictureState : std::int8_t {
    kAdvStillPictIdle = 0,
    kAdvStillPictLoad = 2,
    kAdvStillPictWait = 3,
    kAdvStillPictShown = 4,
    kAdvStillPictFading = 5,
};

enum AdvStillAnimState : std::int8_t {
    kAdvStillAnimNone = 0,
    kAdvStillAnimStart = 1,
    kAdvStillAnimLoad = 2,
    kAdvStillAnimTextures = 3,
    kAdvStillAnimWaitReady = 4,
    kAdvStillAnimShown = 5,
    kAdvStillAnimFading = 6,
};

// Bits of AdvStillWork::animFlags.
enum AdvStillAnimFlags : std::uint32_t {
    kAdvStillHoldFirstLayer = 0x2, // the motion's loop flag: the first layer stays still
    kAdvStillReady = 0x10,
};
inline constexpr std::uint32_t kAdvStillFast = 0x2; // AdvStillWork::flags: ramps at 4 times their speed

// The transform's ramps, in order.
enum AdvStillRamp : int {
    kAdvStillAnchorX,
    kAdvStillAnchorY,
    kAdvStillPosX,
    kAdvStillPosY,
    kAdvStillPosZ,
    kAdvStillScaleX,
    kAdvStillScaleY,
    kAdvStillFactor1,
    kAdvStillFactor2,
    kAdvStillFactor3,
    kAdvStillOpacity,
    kAdvStillRampCount,
};

struct AdvStillWork {
    Task* task;
    std::int32_t key; // -1 once fading out for removal
    std::int32_t kind; // AdvStillKind
    Task* drawTask;    // "AdvStillDraw"; null without the screen pass
    Wnd* window;       // "AdvStill": draws the still instead of the draw task
    AdvRamp ramps[kAdvStillRampCount];
    AdvMotion motion;
    std::uint32_t picture;
    SpriteDrawParam sprite;
    GptTexture* texture;
    float colour[4];
    std::int8_t pictureState; // AdvStillPictureState
    std::uint32_t animation;
    MaWorkPlayer player;
    float extent[4]; // 0, 0, widest and tallest layer texture
    float lastAnchor[2], lastPosition[2]; // the placement of the frame before
    std::int32_t nextTexture; // the layer whose texture is requested next
    std::uint32_t animFlags;  // AdvStillAnimFlags
    std::int8_t animState;    // AdvStillAnimState
    std::uint32_t flags;
};

// The first still with the key, or null.
AdvStillWork* advStillFind(std::int32_t key);
// Draws the still as its draw task or window does.
void advStillDraw(AdvStillWork& still);

// What the scene core asks of the stills.
bool advStillBusy();
void advStillSetFast(bool fast);
int advStillMotionTargets(AdvMotionTarget* out, int capacity);

// Opcode 3160; results 1 done, 2 again.
int advOpStill(Stcm2Vm* vm);
