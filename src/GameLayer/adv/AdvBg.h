// The event scene's backgrounds: "AdvBgManage" keeps keyed layers, each a
// picture ("/EVENT/BG/%06u.tid") or, for picture 0, a plain colour, that
// load, fade in, change colour, fade out and shake. A layer is drawn 10 %
// larger than its size (the room its shake moves in) by a task "ADV_BG-DRAW"
// in the screen pass (priority 160), in the 3840 x 2160 double space,
// centred on (1920, 1080); pictures shake, colour layers do not. Opcode 3050
// drives them; the layer motion (3171) fills their shake channels; while a
// layer shakes the pad rumbles, for at most 180 frames' worth of time.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvRamp.h"
#include "SystemLayer/graphics/Gpt.h"

class TaskManager;
struct Stcm2Vm;
struct Task;

enum AdvBgState : std::int8_t {
    kAdvBgLoad = 2,
    kAdvBgWait = 3,
    kAdvBgShown = 4,
    kAdvBgRemoving = 5,
};

// Bits of AdvBgLayer::flags.
enum AdvBgFlags : std::uint32_t {
    kAdvBgLoaded = 0x1,
    kAdvBgFast = 0x2, // the opacity ramp at 4 times its speed (skipping)
};

struct AdvBgLayer {
    Task* task;
    Task* drawTask; // "ADV_BG-DRAW"; null without the screen pass
    std::int32_t key; // -1 once fading out for removal
    std::uint32_t picture; // 0: a colour layer
    GptTexture* texture;
    SpriteDrawParam sprite;
    AdvRamp red, green, blue;
    AdvRamp opacity;
    AdvMotion motion;
    float marginX, marginY;
    std::uint32_t flags; // AdvBgFlags
    std::int8_t state;   // AdvBgState
};

// The first layer with the key, or null (a removed layer's key is -1).
AdvBgLayer* advBgFind(std::int32_t key);
// Replaces any layer of the key with a new one of the picture; null when it cannot be made.
AdvBgLayer* advBgCreate(std::int32_t key, std::uint32_t picture);
// A negative key removes every layer, else the layer of the key: over the
// seconds (fading out, its key -1) or at once.
void advBgRemove(std::int32_t key, float seconds);
// The layer as its draw task draws it (nothing before it has loaded).
void advBgDraw(const AdvBgLayer& layer);

// What the scene core asks of the backgrounds.
bool advBgBusy();     // an opacity ramp moves
bool advBgShaking();  // a shake channel's progress moves
void advBgSetFast(bool fast);
int advBgMotionTargets(AdvMotionTarget* out, int capacity);
// The manager's rumble time (frames' worth).
float advBgRumbleTime();

// Opcode 3050; results 1 done, 2 again.
int advOpBackground(Stcm2Vm* vm);

std::int32_t advBgManageTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
