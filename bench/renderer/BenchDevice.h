// The renderer benchmarks' graphics device: a 1920×1080 default target on an
// offscreen OpenGL context, made once per program with the matrix stack and
// the embedded shader sources.
#pragma once

#include <functional>

// False when no OpenGL context can be had.
bool benchOpenDevice();
// The device and the gpt drawing layer on it, made once; false without an
// OpenGL context.
bool benchOpenGpt();
// Shows the frame (the window's buffer swap).
void benchSwap();
// Vertex and index data reach OpenGL through the device's buffer-object rings
// (on, as the game runs) or as client arrays (off: the figure the rings are
// measured against). A benchmark that turns them off turns them on again
// before it ends.
void benchUseGeometryRings(bool on);
// One whole frame through the scene graph and the render environment, waited
// for to the end of its drawing and shown: `record` records the frame's own
// gpt drawing first; `beforeEnd` runs once the scene has rendered, before the
// frame ends.
void benchSceneFrame(const std::function<void()>& record = {}, const std::function<void()>& beforeEnd = {});
// The end of a 2D frame: draws what gpt queued for the screen pass into the
// default target, cleared, and shows it.
void benchPresent2D();
