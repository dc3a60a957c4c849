// The scene fade: a full-screen colour or wipe drawn over the scene, driven
// by opcode 3005 (colour 501, start 502). Its level (0 transparent, 1
// opaque) keeps its value between commands, so a scene faded to 1 stays
// covered until a later start. It lives with the hub, in its fade slot.
//
// Kinds: 0 colour over the whole screen in the 3840 x 2160 space, 7 the same
// in the plain screen space, 1-5 wipes (1 from the centre outwards, 2 from the
// top down, 3 from the bottom up, 4 from the left, 5 from the right), others
// draw nothing.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvRamp.h"
#include "SystemLayer/graphics/Gpt.h"

struct Task;
class TaskManager;

// Bits of AdvFadeWork::flags.
enum AdvFadeFlags : std::uint32_t {
    kAdvFadeFrozen = 0x1,   // the level does not move; cleared by the managers' resume
    kAdvFadeSkipping = 0x2, // set each frame of the input while skipping: the level moves 4 times faster
};

struct AdvFadeWork {
    Task* drawTask; // "AdvFadeDraw"
    std::int32_t kind;
    SpriteDrawParam sprite; // 3840 x 2160 at (0, 0)
    float red, green, blue;
    AdvRamp level;
    std::uint32_t flags;
};

// The callback of the fade manager task "AdvFade-Work" (made by the hub).
std::int32_t advFadeTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
// The hub's fade, or null.
AdvFadeWork* advGetFadeWork();

// Each component that is not negative replaces red, green or blue.
void advFadeSetColour(AdvFadeWork& fade, float red, float green, float blue);
// The kind becomes k; for kinds up to 7 the level moves to `level` over the seconds.
void advFadeStart(AdvFadeWork& fade, std::int32_t kind, float level, float seconds);
// One frame of the level: unless frozen, 4 steps' worth while skipping, else 1.
void advFadeStep(AdvFadeWork& fade);
// Draws the fade as it stands (the draw task's frame; image tests call it).
void advFadeDraw(const AdvFadeWork& fade);
