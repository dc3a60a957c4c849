// The game's sound helpers (prefix snd). What they need of the game comes
// through SndGameHooks, which the game installs; until it does, stand-ins
// answer (Japanese voices).
#pragma once

#include <cstdint>

struct SndGameHooks {
    // Option type 0 of the game progress record: non-zero for Japanese voices.
    int (*japaneseVoices)() = nullptr;
};

// Installs the game's hooks (null fields keep their stand-ins); null restores
// every stand-in.
void sndSetGameHooks(const SndGameHooks* hooks);

// The sound language flag: 0 until first refreshed, then 1 for Japanese
// voices and 0 for English. The sound-engine wrapper reads it.
std::uint8_t sndGetLanguageFlag();
bool sndIsJapaneseVoice();
void sndRefreshLanguageFlag();
