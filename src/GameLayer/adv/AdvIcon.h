// The indicator of the event scene's play mode (hidden windows, skip, auto)
// in the top-left corner: one sprite cut from the hub's parts texture, drawn
// by the window "ADV_ICON" so that it lies above the scene. "AdvIcon-Work"
// holds it under the hub; the scene's mode switches choose the image and the
// mode reset clears it.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/Gpt.h"

class TaskManager;
struct Task;
struct Wnd;

enum AdvIconKind : std::int32_t {
    kAdvIconNone = -1,
    kAdvIconHidden = 0,
    kAdvIconSkip = 1,
    kAdvIconAuto = 2,
};

struct AdvIconWork {
    Wnd* window;
    GptTexture* texture; // the hub's parts texture, once the hub is ready
    SpriteDrawParam sprite;
    std::int32_t kind;
    float alpha;
    std::int32_t mode;
};

// The parts texture the images are cut from.
void advIconSetTexture(AdvIconWork* work, GptTexture* texture);
// Shows the image of a mode (kind 0-2), or clears it (any other kind).
void advIconShow(AdvIconWork* work, std::int32_t kind);
// The image of the mode, drawn at the window's place (x, y) in the 3840 x
// 2160 screen space; nothing without a texture.
void advIconDraw(const AdvIconWork& work, float x, float y);
// The work of the hub's "AdvIcon-Work", or null.
AdvIconWork* advIconWork();

std::int32_t advIconTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
