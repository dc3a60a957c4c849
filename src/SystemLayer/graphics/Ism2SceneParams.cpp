#include "SystemLayer/graphics/Ism2SceneParams.h"

#include <cstring>

namespace {

struct Ism2SceneParams {
    float fogRange[2] = {};
    float lightPosition[3] = {};
    float lightDirection[3] = {};
    float lightColor[4] = {};
};
Ism2SceneParams g_params;

} // namespace

void ism2SetFogRange(float nearZ, float farZ)
{
    g_params.fogRange[0] = nearZ;
    g_params.fogRange[1] = farZ;
}

void ism2SetLightPosition(float x, float y, float z)
{
    g_params.lightPosition[0] = x;
    g_params.lightPosition[1] = y;
    g_params.lightPosition[2] = z;
}

void ism2SetLightDirection(float x, float y, float z)
{
    g_params.lightDirection[0] = x;
    g_params.lightDirection[1] = y;
    g_params.lightDirection[2] = z;
}

void ism2SetLightColor(float r, float g, float b, float a)
{
    g_params.lightColor[0] = r;
    g_params.lightColor[1] = g;
    g_params.lightColor[2] = b;
    g_params.lightColor[3] = a;
}

void ism2GetLightPosition(float* xyz)
{
    std::memcpy(xyz, g_params.lightPosition, sizeof g_params.lightPosition);
}

void ism2GetLightDirection(float* xyz)
{
    std::memcpy(xyz, g_params.lightDirection, sizeof g_params.lightDirection);
}

void ism2GetLightColor(float* rgba)
{
    std::memcpy(rgba, g_params.lightColor, sizeof g_params.lightColor);
}
