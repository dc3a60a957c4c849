// The card layer's 960 x 544 layout space on the 1920 x 1080 virtual screen.
// Layout (x, y) shows at screen (2x, 2y - 4): the screen's 1080 rows show
// layout rows 2 to 542, and layout rows 0-1 and 542-543 fall outside it.
// Drawing given in layout units goes through one world matrix (scissors
// mapped the same way); the pointer and the touches, which the platform
// gives in screen units, are mapped back for every hit test. TI layouts,
// draws at a TI part's world position and the map layers stay in screen
// units.
#pragma once

inline constexpr float kLayoutSpaceWidth = 960.0f;
inline constexpr float kLayoutSpaceHeight = 544.0f;
inline constexpr float kLayoutSpaceScale = 2.0f;
inline constexpr float kLayoutSpaceShiftY = -4.0f;

constexpr float layoutToScreenX(float x) { return x * kLayoutSpaceScale; }
constexpr float layoutToScreenY(float y) { return y * kLayoutSpaceScale + kLayoutSpaceShiftY; }
constexpr float screenToLayoutX(float x) { return x / kLayoutSpaceScale; }
constexpr float screenToLayoutY(float y) { return (y - kLayoutSpaceShiftY) / kLayoutSpaceScale; }

// The world matrix of the mapping (column vectors, the move in 12 and 13).
extern const float kLayoutSpaceMatrix[16];

// Layout-unit drawing in the current 2D pass: on, and back to the 1920 x
// 1080 screen space.
void layoutSpaceBegin();
void layoutSpaceEnd();
// A scissor rectangle given in layout units.
void layoutSpaceSetScissor(float x0, float y0, float x1, float y1);
