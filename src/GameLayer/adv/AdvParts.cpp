/*
 * Draws pieces of the hub's shared texture by texel coordinates. Hub and texture are looked up
 * again on every call, so a piece is simply not drawn while either is absent.
 */
#include "GameLayer/adv/AdvParts.h"

#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndWork.h"

GptTexture* advPartsTexture()
{
    const AdvResourceWork* hub = advGetResource();
    if (hub == nullptr || hub->partsTexture[0] == nullptr || !wndGraphics().textureReady(hub->partsTexture[0]))
        return nullptr;
    return hub->partsTexture[0];
}

void advDrawParts(float x, float y, float w, float h, float u, float v, float uw, float vh, float alpha)
{
    GptTexture* texture = advPartsTexture();
    if (texture == nullptr)
        return;
    std::uint32_t tw = 0, th = 0;
    wndGraphics().textureSize(texture, &tw, &th);
    if (tw == 0 || th == 0)
        return;
    const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
    // Texels become fractions of the texture's size: with a width of 512, u 128 and uw 64 give
    // 0.25 to 0.375.
    const WndUvRect uv = {u / fw, v / fh, (u + uw) / fw, (v + vh) / fh};
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    wndDrawTexturedRect(x, y, x + w, y + h, texture, uv, white);
}
