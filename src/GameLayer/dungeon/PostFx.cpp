/*
 * Each setter stores the requested value in one static record before passing it to SPFX; the
 * getters read only that record, which holds zeros until a setter runs.
 */
#include "GameLayer/dungeon/PostFx.h"

#include "SystemLayer/graphics/PostEffects.h"

namespace {
PostFx g_postFx;
}

const PostFx& postFx() { return g_postFx; }

void postFxSetEnabled(int flag)
{
    g_postFx.enabled = flag;
    SPFX::instance().setEnable(flag != 0 ? 1 : 0);
}

void postFxSetParams(float exposure, float threshold)
{
    g_postFx.exposure = exposure;
    g_postFx.threshold = threshold;
    SPFX::instance().setLevels(exposure, threshold);
}

float postFxGetExposure() { return g_postFx.exposure; }
float postFxGetThreshold() { return g_postFx.threshold; }
