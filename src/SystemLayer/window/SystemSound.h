// The system sounds of the shared screens: 1 decide, 2 cursor move, 3 cancel,
// 6 the second cancel sound (sound n of the sound-effect sheet). The sound
// layer's player is registered at start-up; without one nothing plays.
#pragma once

#include <cstdint>

using SystemSoundFunc = void (*)(std::int32_t n);

void uiSetSystemSoundFunc(SystemSoundFunc fn);
void uiPlaySystemSound(std::int32_t n);
