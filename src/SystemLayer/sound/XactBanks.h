// Readers of the three XACT bank files: global settings (.xgs), wave banks
// (.xwb) and sound banks (.xsb), all little-endian.
//
// The cue engine walks these files with no bounds checks and follows every
// index in them unchecked, so a bank reaches it only after one of these
// readers has walked the whole file the way the engine will, with the
// engine's record sizes and in the engine's order, and has checked every
// count, offset, size and cross-reference (category, variable, RPC, wave bank,
// wave, sound). A reader fails on the first fault and names the file and the
// fault in the diagnostic output.
//
// The layouts are drawn above each reader in XactGlobalSettings.cpp,
// XactWaveBank.cpp and XactSoundBank.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xact {

// Magic words as little-endian u32 loads of the first four bytes.
constexpr std::uint32_t kGlobalSettingsMagic = 0x46534758; // "XGSF"
constexpr std::uint32_t kSoundBankMagic = 0x4B424453;      // "SDBK"
constexpr std::uint32_t kWaveBankMagic = 0x444E4257;       // "WBND"

constexpr std::uint16_t kContentVersion = 46; // what our writers write
constexpr std::uint16_t kGlobalSettingsToolVersion = 42;
constexpr std::uint16_t kSoundBankToolVersion = 43;
constexpr std::uint32_t kWaveBankHeaderVersion = 44;

constexpr std::size_t kGlobalSettingsHeaderSize = 0x4D;
constexpr std::size_t kSoundBankHeaderSize = 0x8A;
constexpr std::size_t kWaveBankHeaderSize = 0x34;
constexpr std::size_t kWaveBankDataSize = 96;
constexpr std::size_t kWaveBankEntrySize = 24;
constexpr std::size_t kBankNameSize = 64;
constexpr std::uint16_t kNoParent = 0xFFFF;
constexpr std::uint32_t kNoTable = 0xFFFFFFFF;

// ---- global settings -------------------------------------------------------------------

struct GlobalSettingsInfo {
    std::vector<std::string> categories;
    struct Variable {
        std::string name;
        std::uint8_t access = 0; // 0x01 public, 0x02 read-only, 0x04 per cue instance
    };
    std::vector<Variable> variables;
    std::vector<std::uint32_t> rpcCodes; // byte offsets of the RPC records, ascending
    std::size_t dspPresetCount = 0;
};

// The categories a sound bank may name when the engine runs without a
// settings file: "Global", "Default" and "Music".
GlobalSettingsInfo builtInGlobalSettings();

bool readGlobalSettings(const std::uint8_t* data, std::size_t size, std::string_view fileName, GlobalSettingsInfo* out);

// ---- wave banks ------------------------------------------------------------------------

enum WaveTag : std::uint32_t { kWavePcm = 0, kWaveXma = 1, kWaveAdpcm = 2, kWaveWma = 3 };

// The packed format word of an entry: bits 0-1 tag, 2-4 channels, 5-22
// sample rate, 23-30 block-align byte, 31 bits flag.
struct WaveFormat {
    std::uint32_t tag = kWavePcm;
    std::uint32_t channels = 1;
    std::uint32_t sampleRate = 22050;
    std::uint32_t blockAlignByte = 2;
    std::uint32_t bitsFlag = 1; // PCM: 1 = 16-bit, 0 = 8-bit

    static WaveFormat unpack(std::uint32_t word);
    std::uint32_t pack() const;
};

// Block sizes of WMA entries, by the low five bits of the block-align byte,
// and average bytes per second, by its high three bits.
constexpr std::uint32_t kWmaBlockAlign[17] = {929,  1487, 1280, 2230, 8917, 8192, 4459, 5945, 2304,
                                              1536, 1485, 1008, 2731, 4096, 6827, 5462, 1280};
constexpr std::uint32_t kWmaAverageBytesPerSecond[7] = {12000, 24000, 4000, 6000, 8000, 20000, 2500};

// MS-ADPCM blocks: bytes per block and samples per block from the byte.
constexpr std::uint32_t adpcmBlockBytes(std::uint32_t alignByte, std::uint32_t channels)
{
    return (alignByte + 22) * channels;
}
constexpr std::uint32_t adpcmSamplesPerBlock(std::uint32_t alignByte) { return (alignByte + 16) * 2; }

constexpr std::uint32_t kWaveBankStreaming = 0x00000001;
constexpr std::uint32_t kWaveBankEntryNames = 0x00010000;
constexpr std::uint32_t kWaveBankCompact = 0x00020000;
constexpr std::uint32_t kWaveBankSeekTables = 0x00080000;

struct WaveEntry {
    std::uint32_t flags = 0;    // the four low bits of the first word
    std::uint32_t duration = 0; // samples per channel
    WaveFormat format;
    std::uint32_t playOffset = 0; // from the start of the wave data segment
    std::uint32_t playLength = 0; // bytes
    std::uint32_t loopStart = 0;  // samples
    std::uint32_t loopLength = 0;
};

struct Region {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct WaveBankInfo {
    std::uint32_t contentVersion = kContentVersion;
    std::uint32_t headerVersion = kWaveBankHeaderVersion;
    std::uint32_t flags = 0;
    std::uint32_t alignment = 0;
    std::uint64_t buildTime = 0;
    std::string name;
    Region segments[5];
    std::vector<WaveEntry> entries;
    std::vector<std::vector<std::uint32_t>> seekTables; // by entry; empty: none
    std::vector<std::string> entryNames;                 // by entry, with kWaveBankEntryNames
    bool hasCompressedAudio() const;                     // any WMA entry
};

enum WaveBankSegment { kSegmentBankData = 0, kSegmentEntries, kSegmentSeekTables, kSegmentEntryNames, kSegmentWaveData };

bool readWaveBank(const std::uint8_t* data, std::size_t size, std::string_view fileName, WaveBankInfo* out);

// Bytes of one WMA entry's decoded PCM as its seek table gives them (the last
// cumulative count), and its packet size.
std::uint32_t wmaDecodedBytes(const WaveBankInfo& bank, std::size_t entry);
std::uint32_t wmaPacketBytes(const WaveEntry& entry);
std::uint32_t wmaBitRate(const WaveEntry& entry);

// The layout of a wave bank image to write: the bank data, the entries with
// their play regions already placed, seek tables by entry (empty: none),
// entry names (empty: none) and the wave data segment.
struct WaveBankLayout {
    std::string name;
    std::uint32_t flags = 0; // streaming, names and seek-table flags are set from the content
    std::uint32_t alignment = 4;
    std::uint64_t buildTime = 0;
    std::vector<WaveEntry> entries;
    std::vector<std::vector<std::uint32_t>> seekTables;
    std::vector<std::string> entryNames;
    std::vector<std::uint8_t> waveData;
    std::uint32_t waveDataAlignment = 4; // the wave data segment starts on this boundary
};

// Writes header, bank data, entries, seek tables, names and wave data, in
// that order, each where the header says.
std::vector<std::uint8_t> writeWaveBankImage(const WaveBankLayout& layout);
// The same up to the start of the wave data, whose segment is given
// waveDataLength bytes (layout.waveData is not read).
std::vector<std::uint8_t> writeWaveBankHeader(const WaveBankLayout& layout, std::size_t waveDataLength);

// ---- sound banks -----------------------------------------------------------------------

// What a sound bank may refer to outside itself.
struct SoundBankLinks {
    // False: the file's own structure is checked, its references to other
    // files are not (for listing a bank on its own).
    bool checkLinks = true;
    const GlobalSettingsInfo* settings = nullptr; // null: the built-in categories only
    // Entry counts of the loaded wave banks, by bank name.
    struct WaveBank {
        std::string name;
        std::size_t entryCount = 0;
    };
    std::vector<WaveBank> waveBanks;
};

struct SoundBankInfo {
    std::string name;
    std::vector<std::string> waveBankNames;
    std::vector<std::string> cueNames; // by cue index (simple cues first); empty when the bank has no names
    std::size_t cueCount = 0;
    std::size_t soundCount = 0;
};

bool readSoundBank(const std::uint8_t* data, std::size_t size, std::string_view fileName, const SoundBankLinks& links,
                   SoundBankInfo* out);

} // namespace xact
