// Writers of XACT bank files from named fields: global settings (.xgs),
// wave banks (.xwb, in memory or streaming; PCM, MS-ADPCM or WMA entries) and
// sound banks (.xsb), laid out in the order the cue engine reads them, with
// every header offset pointing where its section lies. Also the three
// cue-name hash files of the cue-sheet layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xactwriter {

// ---- global settings -------------------------------------------------------------------

struct CategoryPlan {
    std::string name;
    std::uint8_t instanceLimit = 255;
    std::uint16_t fadeInMs = 0;
    std::uint16_t fadeOutMs = 0;
    std::uint8_t behaviour = 0;
    std::uint16_t parent = 0xFFFF;
    std::uint8_t volume = 0xB4; // about 0 dB
};

struct VariablePlan {
    std::string name;
    std::uint8_t access = 0x01; // 0x01 public, 0x02 read-only, 0x04 per cue instance
    float initial = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

struct RpcPoint {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t curve = 0; // 0 linear
};

struct RpcPlan {
    std::uint16_t variable = 0;
    std::uint16_t parameter = 0; // 0 volume in centi-dB
    std::vector<RpcPoint> points;
};

struct GlobalSettingsPlan {
    std::vector<CategoryPlan> categories;
    std::vector<VariablePlan> variables;
    std::vector<RpcPlan> rpcs;
};

// The game's settings: categories "Global", "Default" and "Music" (both under
// Global), the global "SpeedOfSound" (343.5) and the per-cue "Vol" (0..1,
// initially 1) with RPC 0 mapping Vol 0..1 linearly onto -96..0 dB.
GlobalSettingsPlan gameGlobalSettings();

struct GlobalSettingsFile {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> rpcCodes; // by RPC, the codes sounds name them by
};
GlobalSettingsFile writeGlobalSettings(const GlobalSettingsPlan& plan);

// ---- wave banks ------------------------------------------------------------------------

enum class Codec { Pcm8, Pcm16, Adpcm, Wma };

struct WavePlan {
    std::string name;
    Codec codec = Codec::Pcm16;
    int channels = 1;
    int sampleRate = 22050;
    std::vector<std::int16_t> samples; // interleaved
    std::uint32_t loopStart = 0;       // samples
    std::uint32_t loopLength = 0;
    // MS-ADPCM: the block-align byte (blocks of (byte + 22) x channels bytes).
    std::uint8_t adpcmAlignByte = 48;
    // WMA: indices into the block-size and bytes-per-second tables.
    std::uint8_t wmaBlockIndex = 0;     // 929-byte packets
    std::uint8_t wmaBytesPerSecondIndex = 2; // 4000 bytes per second (32 kbit/s)
};

struct WaveBankPlan {
    std::string name;
    bool streaming = false;
    bool entryNames = true;
    std::vector<WavePlan> waves;
};

// Empty when a wave cannot be encoded (bad channel count, WMA packets that do
// not fit the chosen block size). The error text says why.
std::vector<std::uint8_t> writeWaveBank(const WaveBankPlan& plan, std::string* error = nullptr);

// MS-ADPCM blocks of the samples (interleaved, 1 or 2 channels).
std::vector<std::uint8_t> encodeAdpcm(const std::vector<std::int16_t>& samples, int channels, std::uint8_t alignByte,
                                      std::uint32_t* frames);

// ---- sound banks -----------------------------------------------------------------------

struct SoundPlan {
    std::uint16_t category = 1;  // "Default"
    std::uint8_t volume = 0xB4;
    std::int16_t pitch = 0;
    std::uint8_t priority = 0;
    std::uint16_t wave = 0;
    std::uint8_t waveBank = 0;   // index into the sound bank's wave-bank names
    std::vector<std::uint32_t> rpcCodes;
    // 0 plays once; 1..254 repeats; 255 loops for ever. A sound that loops
    // is written as a one-track sound with a play-wave event.
    std::uint8_t loopCount = 0;
};

struct CuePlan {
    std::string name;
    std::uint16_t sound = 0;
};

struct SoundBankPlan {
    std::string name;
    std::vector<std::string> waveBankNames;
    std::vector<SoundPlan> sounds;
    std::vector<CuePlan> cues;
};

std::vector<std::uint8_t> writeSoundBank(const SoundBankPlan& plan);

// ---- cue-name hash files ---------------------------------------------------------------

struct HashedSheet {
    std::vector<std::uint8_t> digest; // 16-byte MD5 of the cue sheet's bytes
    std::uint16_t base = 0;
};

struct HashFiles {
    std::vector<std::uint8_t> index; // "SeHashIndex.dat": 65536 u16
    std::vector<std::uint8_t> list;  // "SeHashList.dat": 18-byte records, sorted by digest
    std::vector<std::uint8_t> names; // "WavNameList.dat": 64-byte names
};

HashFiles writeHashFiles(std::vector<HashedSheet> sheets, const std::vector<std::string>& waveNames);

std::vector<std::uint8_t> md5Digest(const std::vector<std::uint8_t>& bytes);

// ---- test signals ----------------------------------------------------------------------

// A sine of the given frequency and peak (0..1) on every channel.
std::vector<std::int16_t> sine(double frequency, double peak, int sampleRate, int channels, std::size_t frames);

} // namespace xactwriter
