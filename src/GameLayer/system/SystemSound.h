// System sounds of the screens (sound n of the system bank): played through
// one registered function, so the screens do not depend on the sound
// layer; tests register a recorder. Without a function nothing plays.
#pragma once

#include <cstdint>

using SystemSoundFunc = void (*)(std::int32_t sound);

void systemSoundSetFunc(SystemSoundFunc function);
void systemSoundPlay(std::int32_t sound);
