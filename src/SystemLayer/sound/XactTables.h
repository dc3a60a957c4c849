// The game's constant sound tables: the bank files by slot, and the cue
// names of the in-memory banks by cue number.
#pragma once

#include <cstdint>

constexpr int kXactStreamingSlots = 5;
constexpr int kXactWaveBankSlots = 73;
constexpr int kXactSoundBankSlots = 78;
constexpr std::uint16_t kXactNoCue = 0xFFFF;

// The bank files: slot, base name under "data/", streaming or in memory.
struct XactBankFile {
    int slot;
    const char* name;
    bool streaming;
};
// In the order XactCore::Init loads them.
extern const XactBankFile kXactBankFiles[];
extern const int kXactBankFileCount;

// The global settings file.
constexpr const char* kXactSettingsFile = "data/VorlanthSteamSound.xgs";

// The cue-name table R0..R823: the cue names of the in-memory banks by cue
// number. Records whose names the banks define are empty; out of range too.
constexpr int kXactCueNameCount = 824;
const char* xactCueName(int record);
// The first record of the names of a skill-effect bank slot (33..59), or -1.
int xactSkillNameBase(int slot);
