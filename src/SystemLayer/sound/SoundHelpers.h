// The game's sound helpers (prefix snd): the voice language and the
// player's volume settings.
//
// What they need of the game (the player's options, the sound flags,
// character records, the event scene's voice channels) comes through
// SndGameHooks, which the game installs; until it does, stand-ins answer:
// full volumes, Japanese voices, no character voice banks, and the first
// voice channel that is not playing.
#pragma once

#include <cstddef>
#include <cstdint>

struct SndGameHooks {
    // Option bytes of the game progress record, 0..100.
    std::uint8_t (*bgmVolume)() = nullptr;
    std::uint8_t (*seVolume)() = nullptr;
    std::uint8_t (*voiceVolume)() = nullptr;
    // Option type 0: non-zero for Japanese voices.
    int (*japaneseVoices)() = nullptr;
    // Marks BGM number n as heard (the game's sound flags).
    void (*setSoundFlag)(int n) = nullptr;
    // The voice cue-sheet field of a character's status record (0: none).
    std::uint16_t (*statusVoiceField)(int characterId) = nullptr;
    // The speaker field of a support character's record.
    std::uint16_t (*supportSpeakerField)(int kindId) = nullptr;
    // Whether the current support character is the ghost.
    bool (*currentSupportIsGhost)() = nullptr;
    // The first of the six voice channels neither playing nor reserved by
    // the event scene; -1 when none.
    int (*findFreeVoiceChannel)() = nullptr;
};

// Installs the game's hooks (null fields keep their stand-ins); null restores
// every stand-in.
void sndSetGameHooks(const SndGameHooks* hooks);

// ---- language and volumes --------------------------------------------------------------

// The sound language flag: 0 until first refreshed, then 1 for Japanese
// voices and 0 for English. The sound-engine wrapper reads it.
std::uint8_t sndGetLanguageFlag();
bool sndIsJapaneseVoice();
void sndRefreshLanguageFlag();

float sndGetBgmVolume();
float sndGetSeVolume();
float sndGetVoiceVolume();
// The multimedia layer's masters.
void sndSetBgmVolume(float volume);
void sndSetSeVolume(float volume);
void sndSetVoiceVolume(float volume);

// Forgets the language flag (tests).
void sndResetState();
