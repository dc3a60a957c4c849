/*
 * Keeps one process-wide record of light, fog and shadow settings behind a pointer that is null
 * while the record does not exist. Creating and destroying only switch that pointer, and the
 * setters and getters test it first, so calls outside that span do nothing.
 */
#include "SystemLayer/graphics/Ism2SceneParams.h"

#include <cstring>

namespace {

// One record for the process; a static holds it so making it cannot fail.
Ism2RuntimeGlobalParameter g_storage;
Ism2RuntimeGlobalParameter* g_params = nullptr;

void set3(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace

bool ism2CreateGlobalParameter()
{
    if (g_params == nullptr) {
        // The storage outlives a destroy, so values from an earlier use are wiped here before the
        // record is published again.
        g_storage = Ism2RuntimeGlobalParameter{};
        g_params = &g_storage;
    }
    return true;
}

void ism2DestroyGlobalParameter()
{
    g_params = nullptr;
}

Ism2RuntimeGlobalParameter* ism2GetGlobalParameter()
{
    return g_params;
}

float ism2FogScale(float nearZ, float farZ)
{
    // Written as a negated comparison so that a NaN at either end also gives 0.
    if (!(farZ > nearZ))
        return 0.0f;
    // A range of 10 to 110 gives 110 / 100 = 1.1.
    return farZ / (farZ - nearZ);
}

void ism2SetFogRange(float nearZ, float farZ)
{
    if (g_params == nullptr)
        return;
    g_params->fogNear = nearZ;
    g_params->fogFar = farZ;
}

void ism2SetLightPosition(float x, float y, float z)
{
    if (g_params != nullptr)
        set3(g_params->lightPosition, x, y, z);
}

void ism2SetLightDirection(float x, float y, float z)
{
    if (g_params != nullptr)
        set3(g_params->lightDirection, x, y, z);
}

void ism2SetLightColor(float r, float g, float b, float a)
{
    if (g_params == nullptr)
        return;
    set3(g_params->lightColor, r, g, b);
    g_params->lightColor[3] = a;
}

void ism2SetShadowMap(CTexture* texture)
{
    if (g_params != nullptr)
        g_params->shadowMap = texture;
}

void ism2GetLightPosition(float* xyz)
{
    // Copies the whole member array, so the caller's buffer must hold three floats.
    if (g_params != nullptr)
        std::memcpy(xyz, g_params->lightPosition, sizeof g_params->lightPosition);
}

void ism2GetLightDirection(float* xyz)
{
    if (g_params != nullptr)
        std::memcpy(xyz, g_params->lightDirection, sizeof g_params->lightDirection);
}

void ism2GetLightColor(float* rgba)
{
    // Four floats here, alpha included.
    if (g_params != nullptr)
        std::memcpy(rgba, g_params->lightColor, sizeof g_params->lightColor);
}

void ism2GetFogColor(float* rgb)
{
    if (g_params != nullptr)
        std::memcpy(rgb, g_params->fogColor, sizeof g_params->fogColor);
}
