// The game's whole bank list as files: the global settings and, for every
// bank slot, a wave bank and a sound bank whose cues carry the names the
// game asks for. Each cue plays a short tone of its own (or, silent, one
// shared stretch of silence); music cues loop.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace xactwriter {

// A voice cue by number ("%06d") with a silent wave of its own length.
struct VoiceCue {
    int number = 0;
    double seconds = 0.0;
};

struct BankSetOptions {
    bool silent = false;
    double toneSeconds = 0.25;  // each effect cue
    double voiceSeconds = 0.25; // each voice cue
    double musicSeconds = 2.0;  // each BGM cue (looped)
    std::vector<std::string> only; // bank names to write; empty: all
    bool settings = true;          // write the global settings file
    // Added to both voice-by-number banks (Japanese and English), after their own cues.
    std::vector<VoiceCue> voiceCues;
};

// The cue names the set gives the bank of a slot.
std::vector<std::string> bankSetCueNames(int slot);

// Writes "VorlanthSteamSound.xgs" and every "<bank>.xwb" / "<bank>.xsb" into
// folder (made when missing). False, with the reason, when a file cannot be
// written.
bool writeBankSet(const std::filesystem::path& folder, const BankSetOptions& options, std::string* error);

} // namespace xactwriter
