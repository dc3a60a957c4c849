// The frame clock the battle's timers read (the turn timer, slides, the play
// event's pop-up): the graphics device's frame time stamp and frame factor,
// unless a test installs a clock of its own.
#pragma once

#include <cstdint>

std::uint64_t batFrameTimeUs();
float batFrameFactor();

struct BattleClockSource {
    std::uint64_t (*timeUs)();
    float (*factor)();
};
// Installs a clock (null: the device's); returns the previous one.
const BattleClockSource* batSetClockSource(const BattleClockSource* source);
