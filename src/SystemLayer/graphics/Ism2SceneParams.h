// The model runtime's process-wide parameters: the scene's ambient colour,
// light, fog and shadow map, written by the 3D order every frame and read by
// the model shaders.
//
// The record exists between ism2CreateGlobalParameter and
// ism2DestroyGlobalParameter (the model runtime's global set-up makes it).
// Setters are ignored and getters leave their output untouched while it does
// not exist. The main thread alone writes it; it is not locked.
#pragma once

class CTexture;

struct Ism2RuntimeGlobalParameter {
    float ambientColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float lightPosition[3] = {0.0f, 10.0f, 0.0f};
    float lightDirection[3] = {0.0f, -1.0f, 0.0f};
    float lightColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float fogColor[3] = {};
    float fogNear = 0.0f;
    float fogFar = 0.0f;
    CTexture* shadowMap = nullptr;
};

// Makes the record with its defaults; true when it exists afterwards (a
// second call keeps the first record).
bool ism2CreateGlobalParameter();
void ism2DestroyGlobalParameter();
// The record, null before it is made.
Ism2RuntimeGlobalParameter* ism2GetGlobalParameter();

// Fog scale the shaders derive from the range: far / (far - near). A range
// whose ends are equal (or not ordered) gives 0: no fog rather than a
// division by zero.
float ism2FogScale(float nearZ, float farZ);

void ism2SetFogRange(float nearZ, float farZ);
void ism2SetLightPosition(float x, float y, float z);
void ism2SetLightDirection(float x, float y, float z);
void ism2SetLightColor(float r, float g, float b, float a);
void ism2SetShadowMap(CTexture* texture);
void ism2GetLightPosition(float* xyz);
void ism2GetLightDirection(float* xyz);
void ism2GetLightColor(float* rgba);
void ism2GetFogColor(float* rgb);
