/*
 * Turns the table of bank files into plans and hands them to the writer functions, giving one wave
 * bank and one sound bank per distinct file name. writeBankSet builds the global settings first,
 * because the rpc codes that come back with them go into every sound. For each bank it takes the
 * slot's cue names, ties cue, sound and wave together by index, and appends the numbered voice
 * cues where they apply. A bank is held in memory until it is complete, so a failure leaves the
 * files of earlier banks on disk.
 */
#include "BankSet.h"

#include "SystemLayer/sound/XactTables.h"
#include "XactWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

namespace xactwriter {

namespace {

constexpr int kSampleRate = 22050;
constexpr std::uint16_t kDefaultCategory = 1;
constexpr std::uint16_t kMusicCategory = 2;

std::string number(const char* format, int value)
{
    // Sixteen bytes hold the longest int, eleven characters with its sign, and the terminator;
    // snprintf cuts longer text.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Slot 2 has the same four-digit cue names as slot 4, but its cues loop and go into the music
// category.
bool isMusic(int slot) { return slot == 0 || slot == 2; }
// Only chooses the tone length: slots 4, 5, 33 to 59 and 72 are neither music nor voice and get
// toneSeconds.
bool isVoice(int slot) { return slot == 1 || slot == 3 || (slot >= 6 && slot <= 32) || (slot >= 60 && slot <= 71); }

bool isVoiceByNumber(int slot) { return slot == 1 || slot == 3; }

bool writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error)
{
    // A failed open leaves the stream failed, so the one test after the write also catches a path
    // that cannot be opened.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error != nullptr)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> bankSetCueNames(int slot)
{
    std::vector<std::string> names;
    // Both ends are included. Records without a name are skipped and later names move up, so a
    // name's place in the list is not its record number.
    auto records = [&names](int first, int last) {
        for (int r = first; r <= last; ++r) {
            std::string name = xactCueName(r);
            if (!name.empty())
                names.push_back(name);
        }
    };
    switch (slot) {
    case 0: records(1, 32); break;                                    // BGM "MD01".."MD32"
    case 1:
    case 3:
        for (int v = 1; v <= 3; ++v)
            names.push_back(number("%06d", 10000 + v));               // voices by number
        break;
    case 2:
    case 4:
        for (int n = 1; n <= 10; ++n)
            names.push_back(number("%04d", n));                       // jingles, event effects
        break;
    case 5: records(34, 529); break;                                  // the effect names
    case 72:
        for (int n = 105; n <= 120; ++n)
            names.push_back(number("%04d", n));                       // effects past the named ones
        break;
    default:
        if (slot >= 33 && slot <= 59) {
            records(xactSkillNameBase(slot), xactSkillNameBase(slot)); // each run's first name
        } else {
            records(530, 567);                                        // the voice names
        }
        break;
    }
    return names;
}

bool writeBankSet(const std::filesystem::path& folder, const BankSetOptions& options, std::string* error)
{
    std::error_code ignored;
    // The error is dropped here; a folder that cannot be made shows up when a file in it cannot be
    // opened.
    std::filesystem::create_directories(folder, ignored);
    // Built even when the file is not wanted, since the sounds need its rpc codes. Those are
    // offsets into the .xgs, so one written earlier must come from the same plan.
    GlobalSettingsFile settings = writeGlobalSettings(gameGlobalSettings());
    if (options.settings && !writeBytes(folder / "VorlanthSteamSound.xgs", settings.bytes, error))
        return false;

    std::set<std::string> written;
    for (int i = 0; i < kXactBankFileCount; ++i) {
        const XactBankFile& file = kXactBankFiles[i];
        // The first slot that lists a file decides its cue names, tone length and category.
        if (!written.insert(file.name).second)
            continue; // one file may fill two slots
        if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), file.name) == options.only.end())
            continue;
        const std::vector<std::string> cues = bankSetCueNames(file.slot);
        const bool music = isMusic(file.slot);

        WaveBankPlan waves;
        waves.name = file.name;
        waves.streaming = file.streaming;
        SoundBankPlan sounds;
        sounds.name = file.name;
        sounds.waveBankNames = {file.name};
        const std::size_t waveCount = options.silent ? 1 : cues.size();
        const double seconds = music ? options.musicSeconds : isVoice(file.slot) ? options.voiceSeconds : options.toneSeconds;
        // The fraction is dropped: 0.25 s gives 5512.5, so 5512 frames.
        const auto frames = static_cast<std::size_t>(seconds * kSampleRate);
        for (std::size_t w = 0; w < waveCount; ++w) {
            WavePlan wave;
            wave.name = options.silent ? "silence" : cues[w];
            wave.sampleRate = kSampleRate;
            // Neighbouring cues differ by 10 Hz, from 220 up to 850 Hz; wave 64 starts again at
            // 220.
            wave.samples = options.silent ? std::vector<std::int16_t>(frames, 0)
                                          : sine(220.0 + 10.0 * static_cast<double>(w % 64), 0.5, kSampleRate, 1, frames);
            waves.waves.push_back(std::move(wave));
            SoundPlan sound;
            sound.category = music ? kMusicCategory : kDefaultCategory;
            sound.wave = static_cast<std::uint16_t>(w);
            sound.rpcCodes = settings.rpcCodes;
            // A nonzero count makes writeSoundBank use its track form, the only one that stores a
            // loop count.
            sound.loopCount = music ? 255 : 0;
            sounds.sounds.push_back(sound);
        }
        for (std::size_t c = 0; c < cues.size(); ++c)
            sounds.cues.push_back({cues[c], static_cast<std::uint16_t>(options.silent ? 0 : c)});
        // Indices are read before each push, so they name the element about to be added. After the
        // three cues of slot 1 the first extra voice gets wave 3 and sound 3; in a silent set,
        // where one wave serves all three, it gets 1 and 1.
        if (isVoiceByNumber(file.slot)) {
            for (const VoiceCue& voice : options.voiceCues) {
                WavePlan wave;
                wave.name = number("%06d", voice.number);
                wave.sampleRate = kSampleRate;
                wave.samples.assign(static_cast<std::size_t>(voice.seconds * kSampleRate), 0);
                SoundPlan sound;
                sound.category = kDefaultCategory;
                sound.wave = static_cast<std::uint16_t>(waves.waves.size());
                sound.rpcCodes = settings.rpcCodes;
                sounds.cues.push_back({wave.name, static_cast<std::uint16_t>(sounds.sounds.size())});
                sounds.sounds.push_back(sound);
                waves.waves.push_back(std::move(wave));
            }
        }

        // An empty result is how writeWaveBank reports a wave it could not encode; the reason is
        // already in error.
        std::vector<std::uint8_t> waveBytes = writeWaveBank(waves, error);
        if (waveBytes.empty())
            return false;
        if (!writeBytes(folder / (std::string(file.name) + ".xwb"), waveBytes, error) ||
            !writeBytes(folder / (std::string(file.name) + ".xsb"), writeSoundBank(sounds), error))
            return false;
    }
    return true;
}

} // namespace xactwriter
