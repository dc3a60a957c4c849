// Pieces of the hub's parts texture ("/EVENT/parts1.tid"), from which every
// event UI piece is cut, drawn through the window system's graphics in the
// current screen space.
#pragma once

struct GptTexture;

// The parts texture once it can be drawn; null without a hub, without the
// texture or while it loads.
GptTexture* advPartsTexture();
// The texel rectangle (u, v, uw, vh) drawn at (x, y, w, h), white at the
// alpha; nothing without the parts texture.
void advDrawParts(float x, float y, float w, float h, float u, float v, float uw, float vh, float alpha);
