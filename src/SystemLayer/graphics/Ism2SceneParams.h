// The model runtime's scene-wide parameters: the light and the fog range the
// 3D order hands in every frame, read by the model shaders.
//
// Least form until the model runtime lands: a plain record the setters write
// and the getters read; the runtime takes these functions over with its own
// process-wide record.
#pragma once

void ism2SetFogRange(float nearZ, float farZ);
void ism2SetLightPosition(float x, float y, float z);
void ism2SetLightDirection(float x, float y, float z);
void ism2SetLightColor(float r, float g, float b, float a);
void ism2GetLightPosition(float* xyz);
void ism2GetLightDirection(float* xyz);
void ism2GetLightColor(float* rgba);
