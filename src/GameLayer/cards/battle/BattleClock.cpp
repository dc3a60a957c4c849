/*
 * Passes on frame time and factor from an installed source, or from the graphics device while none
 * is set; the source is kept by pointer and must outlive its use.
 */
#include "GameLayer/cards/battle/BattleClock.h"

#include "SystemLayer/graphics/GraphicsDevice.h"

namespace {
const BattleClockSource* g_clock = nullptr;
}

std::uint64_t batFrameTimeUs() { return g_clock != nullptr ? g_clock->timeUs() : gfxGetFrameTimeUs(); }
float batFrameFactor() { return g_clock != nullptr ? g_clock->factor() : gfxGetFrameFactor(); }

const BattleClockSource* batSetClockSource(const BattleClockSource* source)
{
    const BattleClockSource* previous = g_clock;
    g_clock = source;
    return previous;
}
