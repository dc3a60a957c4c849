// The cue-sheet player interface the game's sound code is written against,
// carried out on the sound-engine wrapper (XactCore).
//
// A cue sheet is known by the MD5 digest of its bytes: "SeHashIndex.dat" and
// "SeHashList.dat" map the digest to a base index, and cue id c of the sheet
// plays the cue of the effect bank named in record base + c of
// "WavNameList.dat". Requests that name a bank number or a sound file path go
// straight to XactCore. Also the pool of 128 player records, and the start of
// the sound engine.
//
// The three files, little-endian, in the pack archive "data/SYSTEM":
//   SeHashIndex.dat   u16 per pair of leading digest bytes (d0 x 256 + d1):
//                     the first record of the list where such a digest may be
//   SeHashList.dat    18-byte records: 16-byte digest, u16 base index
//   WavNameList.dat   64-byte records: a terminated cue name
// Counts come from the file sizes. A missing file leaves its table empty.
#pragma once

#include "SystemLayer/sound/XactCore.h"

#include <cstddef>
#include <cstdint>

// One loaded cue sheet.
struct AcbHandle {
    std::int32_t base = -1; // into the cue-name list; -1 when the digest is not listed
    std::uint8_t digest[16] = {};
};

constexpr int kMsaPlayerCount = 128;
constexpr std::size_t kMsaHashIndexRecord = 2;
constexpr std::size_t kMsaHashListRecord = 18;
constexpr std::size_t kMsaCueNameRecord = 64;

// Creates XactCore and starts it (a failure leaves the game silent), then
// loads the hash files. False only when the engine object cannot be made.
bool MD_msaAtomEx_Initialize();
// Ends the engine and forgets tables and players. The game never ends its
// sound; tests start each case afresh with it.
void MD_msaAtomEx_Finalize();
// XactCore::Update; once per frame.
void MD_msaAtomEx_ExecuteMain();

// Installs hash tables from file bytes (copied; any sizes: the counts are
// what whole records fit). Used by the loader; also by tests and fuzzing.
void MD_msaAtomEx_SetHashTables(const std::uint8_t* index, std::size_t indexSize, const std::uint8_t* list,
                                std::size_t listSize, const std::uint8_t* names, std::size_t namesSize);
// Reads the three files from "data/SYSTEM" (tables of missing files stay empty).
void MD_msaAtomEx_LoadHashTables();

// Work sizes the callers ask for; the work itself is not used.
int MD_msaAtomExAcb_CalculateWorkSizeForLoadAcbData();
int MD_msaAtomExPlayer_CalculateWorkSize();

// A handle for the cue sheet of these bytes, its base found by digest; the
// loader, path and work are not used. Null only when out of memory.
AcbHandle* MD_msaAtomExAcb_LoadAcbData(const void* data, std::size_t size, const void* loader,
                                       const char* streamingPath, void* work, int workSize);
// Stops at once every player still playing from the handle, then frees it.
void MD_msaAtomExAcb_Release(AcbHandle* handle);
// The cue name of cue id c of the sheet; null when the handle has no base or
// base + c lies outside the name list.
const char* MD_msaAtomExAcb_GetCueName(const AcbHandle* handle, int cueId);

// The first free player record, marked in use (never given back); null
// when all 128 are taken.
MsaPlayer* MD_msaAtomExPlayer_Create(void* work, int workSize);
// Resets the player (stopping a cue it still holds), then chooses the cue.
void MD_msaAtomExPlayer_SetCueId(MsaPlayer* player, AcbHandle* handle, int cueId);
void MD_msaAtomExPlayer_SetCueIdByBank(MsaPlayer* player, AcbHandle* handle, int cueId, int bank);
void MD_msaAtomExPlayer_SetFile(MsaPlayer* player, const void* loader, const char* path);
void MD_msaAtomExPlayer_Start(MsaPlayer* player);
// Stops with the cue's authored release.
void MD_msaAtomExPlayer_Stop(MsaPlayer* player);
// Stops at once.
void MD_msaAtomExPlayer_StopWithoutReleaseTime(MsaPlayer* player);
std::int32_t MD_msaAtomExPlayer_GetStatus(MsaPlayer* player);
// Milliseconds since the player was started.
std::uint32_t MD_msaAtomExPlayer_GetTime(const MsaPlayer* player);
int MD_msaAtomExPlayer_ApplyVolume(MsaPlayer* player);
