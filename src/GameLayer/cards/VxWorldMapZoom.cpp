/*
 * Keeps the zoom in one file-level variable, which starts at the default.
 */
#include "GameLayer/cards/VxWorldMapZoom.h"

namespace {
float g_zoom = kVxWorldMapDefaultZoom;
} // namespace

float VxGetWorldMapZoom() { return g_zoom; }
void VxSetWorldMapZoom(float zoom) { g_zoom = zoom; }
void VxResetWorldMapZoom() { g_zoom = kVxWorldMapDefaultZoom; }
