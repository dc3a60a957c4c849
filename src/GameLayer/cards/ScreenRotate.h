// The quarter-turn view of the card layer's portrait screens (the scratch
// play and the full-screen card view): while the rotated-view byte is set,
// layouts are drawn and touches are read through a matrix that turns the
// 1920x1080 screen a quarter turn about its centre.
#pragma once

#include <cstdint>

// 1 while a portrait screen runs, else 0.
extern std::uint8_t vxRotatedView;

// The quarter-turn matrix (16 floats, column vectors), rebuilt on every
// call: the screen is moved into the unit square about its centre, turned
// about z by 1.5707950 radians and stretched back to 1920x1080.
float* getScreenRotate90Matrix();
