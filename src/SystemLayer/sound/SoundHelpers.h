// The game's sound helpers (prefix snd): sound effects of the effect cue
// sheet at the player's volume, character voices by speaker and cue with a
// chance, voices by use place, cue-sheet loading with the voice language,
// and the player's volume settings; with the three master-table sub-files
// they read.
//
// What they need of the game (the player's options, the sound flags,
// character records, the event scene's voice channels) comes through
// SndGameHooks, which the game layer installs: the system layer never calls
// the game. A field the game leaves empty keeps its default: full volumes,
// Japanese voices, no sound flags kept, no character voice banks, not the
// ghost, and the first voice channel that is not playing.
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

// Installs the game's hooks (null fields keep their defaults); null restores
// every default.
void sndSetGameHooks(const SndGameHooks* hooks);
// The hooks in force (defaults where none was installed).
const SndGameHooks& sndGetGameHooks();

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

// ---- effects, BGM, jingles -------------------------------------------------------------

void sndPlaySe(int n);
void sndPlaySeCue(int bank, int cue);
void sndStopSe(int n);
void sndPlayBgm(int n);
void sndStopBgm();
void sndResumeBgm();
bool sndIsBgmPlaying();
// The number last started with sndPlayBgm; -1 before any and after a stop.
int sndGetCurrentBgm();
int sndGetBgmPlayingCount();
void sndPlayJingle(int n);
bool sndIsJinglePlaying();
bool sndStopJingle();

// ---- voices ----------------------------------------------------------------------------

int voiceBankOfSpeaker(int speaker);
void sndPlayVoiceChance(int bank, int cue, int chance);
void sndPlayCharacterVoice(int speaker, int kind, int cue, int chance);
void sndPlayCharacterDataVoice(int characterId, int cue, int chance);
void sndPlayVoiceKind2(int speaker, int cue, int chance);
void sndPlaySpeakerVoice(int speaker, int cue, int chance);
void sndPlayVoiceFile(int archive, const char* path, int slot);
void sndStopVoice(int slot);

// Voices by use place (speakers 1..11, places 0..84) and shared lists.
void voiceUsePlacePick(int speaker, int place);
void voiceUsePlacePlayShared(int speaker);

// ---- cue sheets ------------------------------------------------------------------------

constexpr int kSndSheetFlags = 137;
void sndLoadCueSheet(int n);
void sndLoadCharacterCueSheet(int characterId);
void sndLoadSpeakerCueSheet(int kindId);
void sndReloadCueSheets();
void sndUnloadCueSheet(int n);
void sndUnloadAllCueSheets();
bool sndIsCueSheetLoaded(int n);
// The cue-sheet path of sheet n for the current voice language ("" none).
const char* sndCueSheetName(int n);

// ---- master-table sub-files (little-endian) --------------------------------------------

// u16 BGM numbers: a non-zero even size, at most 300 values.
bool sndLoadSceneBgmTable(const std::uint8_t* data, std::size_t size);
// 16-byte records {i32 voice, i16 use place, u8 per speaker 0..9}: a non-zero
// multiple of 16, at most 4160 bytes.
bool voiceUsePlaceLoad(const std::uint8_t* data, std::size_t size);
// 8-byte records {i32 voice, i32 speaker 0..45}: a non-zero multiple of 8, at
// most 504 bytes.
bool voiceSpeakerListLoad(const std::uint8_t* data, std::size_t size);
// Entry n of the scene BGM table; 0 past its count.
int sndGetSceneBgm(int n);

// Forgets the tables, flags and records (tests).
void sndResetState();
