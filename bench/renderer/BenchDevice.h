// The renderer benchmarks' graphics device: a 1920×1080 default target on an
// offscreen OpenGL context, made once per program with the matrix stack and
// the embedded shader sources.
#pragma once

// False when no OpenGL context can be had.
bool benchOpenDevice();
// The device and the gpt drawing layer on it, made once; false without an
// OpenGL context.
bool benchOpenGpt();
// Shows the frame (the window's buffer swap).
void benchSwap();
