/*
 * Shows the ring's six stones in a small captioned window and can also draw a single stone
 * elsewhere. A RingInfo is initialised, positioned and then opened; the window keeps a pointer to
 * it and its frame message draws the panel and stones from it. The RingInfo must therefore stay in
 * place until its window is closed.
 */
#include "GameLayer/cards/RingInfo.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kRingTitleText = 181;
constexpr std::int32_t kRingCountText = 182;
constexpr std::uint32_t kRingStyle = kWndStyleCentreX | kWndStyleCentreLines;

// The stones lie side by side as 64-texel cells in the skin sheet's row from 960 to 1024; index 5
// starts at u = 320.
void drawStone(float x, float y, float w, float h, float shade, float alpha, std::int32_t index)
{
    GptTexture* sheet = wndGetSkinTexture(0);
    const auto u = static_cast<float>(index * 64);
    sysDrawTexels(sheet, x, y, x + w, y + h, u, 960, u + 64, 1024, 0.0f, shade, shade, shade, alpha);
}

std::int32_t ringProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrame)
        return 0;
    const auto* ring = static_cast<const RingInfo*>(wndGetWork(window));
    if (ring == nullptr)
        return 0;
    const float x = wndGetContentX(window), y = wndGetContentY(window);
    const float alpha = wndGetAlpha(window);
    const float z = wndGetDrawZ();
    sysDrawPanel(x, y, z, wndGetContentWidth(window), wndGetContentHeight(window), 1.0f, alpha, ring->mode > 1 ? 2 : 0);
    for (std::int32_t i = 0; i < 6; ++i) {
        // Three columns and two rows, 80 apart: stone 4 is in column 1, row 1, at x + 88, y + 152.
        const float sx = x + static_cast<float>(i % 3 * 80 + 8);
        // NOLINTNEXTLINE(bugprone-integer-division): the row of a three-column grid
        const float sy = y + static_cast<float>(i / 3 * 80 + 72);
        // Bit i of the mask stands for stone i; a stone not held is still drawn, at half
        // brightness.
        const bool owned = (ring->stoneMask >> i) & 1u;
        drawStone(sx, sy, 64, 64, owned ? 1.0f : 0.5f, alpha, i);
        if (ring->highlighted == i)
            uiPulseHighlight(sx - 4, sy - 4, z, 72, 72, 1.0f, -1.0f, -1.0f, -1.0f);
    }
    return 0;
}

// Never returns null, since the result is passed to a %s conversion.
const char* text(std::int32_t n)
{
    const char* found = dbGetStrSystem(n);
    return found != nullptr ? found : "";
}

} // namespace

// Clears everything, including the window pointer, so close any open window first or it can no
// longer be closed through this ring. Mode 0 copies the prize bits once; later changes in the save
// do not show until the next init.
void ringInfoInit(RingInfo* ring, std::int32_t mode)
{
    if (ring == nullptr)
        return;
    std::memset(ring, 0, sizeof *ring);
    ring->highlighted = kRingNoHighlight;
    ring->mode = mode;
    if (mode == 0)
        ring->stoneMask = dbGetPrizeBits();
}

void ringInfoSetPos(RingInfo* ring, std::int32_t x, std::int32_t y)
{
    // Read only when the window is opened; moving an open window this way has no effect.
    ring->x = x;
    ring->y = y;
}

void ringInfoSetStones(RingInfo* ring, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    ring->stones[0] = a;
    ring->stones[1] = b;
    ring->stones[2] = c;
}

void ringInfoWindowOpen(RingInfo* ring, const char* caption, WndAnimFunc anim, std::uint32_t extraStyle)
{
    if (ring == nullptr)
        return;
    // Closing first keeps a second open from leaving the earlier window behind with no pointer to
    // it.
    ringInfoWindowClose(ring);
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "draw_master_ring";
    desc.style = extraStyle | kRingStyle;
    desc.frameKind = 0;
    desc.x = static_cast<float>(ring->x);
    desc.y = static_cast<float>(ring->y);
    desc.w = 240.0f;
    desc.h = 240.0f;
    desc.proc = ringProc;
    desc.anim = anim != nullptr ? anim : sysWndAnimNone;
    desc.layoutSpace = 1;
    ring->window = wndCreate(&desc);
    if (ring->window == nullptr)
        return;
    wndSetWork(ring->window, ring);
    wndSetTextColor(ring->window, 22);
    wndSetLetterSpeed(ring->window, 0);
    wndSetFontHeight(ring->window, 0, 32.0f);
    // Modes 0 and 1 build the caption from the title and the ring count and ignore the caller's;
    // higher modes use the caller's, or the title when it is null. Either is cut to fit the
    // buffer.
    if (ring->mode <= 1) {
        std::snprintf(ring->caption, sizeof ring->caption, "%s#n%s%d", text(kRingTitleText), text(kRingCountText),
                      dbGetSystemParam(2));
        wndKerningOn(ring->window);
    } else {
        std::snprintf(ring->caption, sizeof ring->caption, "%s", caption != nullptr ? caption : text(kRingTitleText));
        wndKerningOff(ring->window);
    }
    wndSetText(ring->window, ring->caption);
}

void ringInfoWindowClose(RingInfo* ring)
{
    if (ring != nullptr && ring->window != nullptr)
        ring->window = wndClose(ring->window);
}

void ringStoneDraw(float x, float y, float alpha, std::int32_t index)
{
    // An index of -1 means no stone; other values are not checked and must be 0 to 5 to hit a
    // stone cell.
    if (index == -1)
        return;
    drawStone(x, y, 64, 64, 1.0f, alpha, index);
}
