// The one limit on waits that would otherwise never end: a layout, file,
// model or answer that does not arrive. A wait gives up after this many
// frames, reports what it waited for, and leads on as its failure road says.
#pragma once

// The game logic counts frames at this rate.
inline constexpr int kGameFramesPerSecond = 60;

// Ten seconds of frames.
inline constexpr int kWaitLimitFrames = 10 * kGameFramesPerSecond;
