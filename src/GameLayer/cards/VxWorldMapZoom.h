// The world map's remembered zoom: one value for the whole run. The world
// map starts its camera at it and stores its camera's zoom there when it
// ends; a new game and a loaded game start again from the widest view.
// Main thread only.
#pragma once

inline constexpr float kVxWorldMapDefaultZoom = 0.64f;

float VxGetWorldMapZoom();
void VxSetWorldMapZoom(float zoom);
// Back to 0.64.
void VxResetWorldMapZoom();
