// The dungeon's switch of the screen post effect (bloom and tone map) and its
// two levels. The record keeps what was last asked for, so that an action
// sequence can read the levels it changes and put them back afterwards.
// Main thread only.
#pragma once

#include <cstdint>

struct PostFx {
    std::int32_t enabled = 0;
    float exposure = 0.0f;
    float threshold = 0.0f;
};

const PostFx& postFx();

// On for any flag but 0.
void postFxSetEnabled(int flag);
void postFxSetParams(float exposure, float threshold);
float postFxGetExposure();
float postFxGetThreshold();
