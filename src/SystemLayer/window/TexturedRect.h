// Textured rectangles anywhere on the 2D screen, and the dormant textured
// background layer: a task that would draw a 960 x 544 picture behind the
// screen if anything gave it a texture (nothing does, so it stays off).
#pragma once

#include <cstdint>

class TaskManager;
struct GptTexture;
struct Task;

// (x, y, width, height) in screen units from the texel rectangle (sx, sy,
// sw, sh), colour 0..255; nothing without a texture.
void drawTexturedRect(float x, float y, float width, float height, float sx, float sy, float sw, float sh,
                      std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t alpha,
                      GptTexture* texture);
// Corners and texel edges, colour 0..1.
void drawTexturedRectF(float x0, float y0, float x1, float y1, float left, float top, float right, float bottom,
                       float red, float green, float blue, float alpha, GptTexture* texture);

enum TexBgMode : std::int32_t { kTexBgOff = 0, kTexBgShown = 1, kTexBgHidden = 2 };

// Creates TEX_BG_DRAW_TASK (work root, priority -1500) once; releases any
// texture and clears the layer.
void texBgTaskStart();
// Shown <-> hidden, only from the opposite state; true when it switched.
bool texBgRequest(bool on);
std::int32_t texBgTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t texBgGetMode();
