// The bank readers: the smallest complete files read with every field where
// the format puts it; each fault the cue engine would trip over is refused;
// no truncation is accepted; the tool's writers produce files that read back.
#include <gtest/gtest.h>

#include "BankFixtures.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/XactBanks.h"
#include "XactWriter.h"

#include <functional>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace soundtest;

// Overwrites two bytes in place, low byte first. Nothing checks the offset and the vector does not
// grow, so it must lie inside the fixture.
void put16(Bytes& b, std::size_t at, std::uint16_t v) { bytes::store_le16(b.data() + at, v); }
void put32(Bytes& b, std::size_t at, std::uint32_t v) { bytes::store_le32(b.data() + at, v); }

bool readSettings(const Bytes& b, xact::GlobalSettingsInfo* info = nullptr)
{
    xact::GlobalSettingsInfo local;
    return xact::readGlobalSettings(b.data(), b.size(), "test.xgs", info ? info : &local);
}

bool readWaves(const Bytes& b, xact::WaveBankInfo* info = nullptr)
{
    xact::WaveBankInfo local;
    return xact::readWaveBank(b.data(), b.size(), "test.xwb", info ? info : &local);
}

// Links of the minimal set: the minimal settings and wave bank "WB".
bool readSounds(const Bytes& b, xact::SoundBankInfo* info = nullptr, std::size_t waves = 1)
{
    static xact::GlobalSettingsInfo settings;
    Bytes xgs = minimalGlobalSettings();
    // EXPECT_TRUE and not ASSERT_TRUE: the ASSERT macros return without a value, which a function
    // returning bool does not allow.
    EXPECT_TRUE(readSettings(xgs, &settings));
    xact::SoundBankLinks links;
    links.settings = &settings;
    // The name has to match the wave bank name stored in the sound bank. The number limits the
    // wave indices: with one wave, index 0 is accepted and index 1 refused.
    links.waveBanks.push_back({"WB", waves});
    xact::SoundBankInfo local;
    return xact::readSoundBank(b.data(), b.size(), "test.xsb", links, info ? info : &local);
}

TEST(XactBanks, MinimalFilesReadWithEveryField)
{
    xact::GlobalSettingsInfo settings;
    ASSERT_TRUE(readSettings(minimalGlobalSettings(), &settings));
    EXPECT_EQ(settings.categories, std::vector<std::string>{"Global"});
    EXPECT_TRUE(settings.variables.empty());
    EXPECT_TRUE(settings.rpcCodes.empty());

    xact::WaveBankInfo waves;
    ASSERT_TRUE(readWaves(minimalWaveBank(), &waves));
    EXPECT_EQ(waves.name, "WB");
    ASSERT_EQ(waves.entries.size(), 1u);
    const xact::WaveEntry& entry = waves.entries[0];
    EXPECT_EQ(entry.duration, kMinimalSamples);
    EXPECT_EQ(entry.format.tag, xact::kWavePcm);
    EXPECT_EQ(entry.format.channels, 1u);
    EXPECT_EQ(entry.format.sampleRate, 22050u);
    EXPECT_EQ(entry.format.bitsFlag, 1u);
    // The word is the sum of its shifted fields: tag 0, 1 channel << 2 = 0x4, 22050 << 5 =
    // 0xAC440, block align byte 2 << 23 = 0x1000000 and the bits flag << 31 = 0x80000000.
    EXPECT_EQ(entry.format.pack(), 0x810AC444u);
    EXPECT_EQ(entry.playLength, kMinimalSamples * 2);
    // The only entry starts at 0x94 and takes 24 bytes, so the wave data begins at 0x94 + 0x18 =
    // 0xAC.
    EXPECT_EQ(waves.segments[xact::kSegmentWaveData].offset, 0xACu);

    xact::SoundBankInfo sounds;
    ASSERT_TRUE(readSounds(minimalSoundBank(), &sounds));
    EXPECT_EQ(sounds.name, "SB");
    EXPECT_EQ(sounds.waveBankNames, std::vector<std::string>{"WB"});
    EXPECT_EQ(sounds.cueNames, std::vector<std::string>{"Cue0"});
    EXPECT_EQ(sounds.cueCount, 1u);
}

// One fault, as an edit of a good file. The text names the case when a reader accepts it;
// std::function lets the lambdas capture offsets.
struct Mutation {
    const char* what;
    std::function<void(Bytes&)> apply;
};

TEST(XactBanks, GlobalSettingsFaultsAreRefused)
{
    // These offsets hold for the minimal settings only. The single category record is at 0x4D with
    // its parent index six bytes in, so parent 0 is the category itself and parent 1 the first
    // index past the list. The counts at 0x13 and 0x15 are raised without adding the records they
    // promise.
    const Mutation cases[] = {
        {"big-endian magic", [](Bytes& b) { std::copy_n("FSGX", 4, b.begin()); }},
        {"content version 42", [](Bytes& b) { put16(b, 0x04, 42); }},
        {"tool version 41", [](Bytes& b) { put16(b, 0x06, 41); }},
        {"format byte 4", [](Bytes& b) { b[0x12] = 4; }},
        {"parent of itself", [](Bytes& b) { put16(b, 0x4D + 6, 0); }},
        {"parent past the categories", [](Bytes& b) { put16(b, 0x4D + 6, 1); }},
        {"categories moved", [](Bytes& b) { put32(b, 0x21, 0x4E); }},
        {"name index points elsewhere", [](Bytes& b) { put32(b, 0x57, 0x5E); }},
        {"one byte left over", [](Bytes& b) { b.push_back(0); }},
        {"a second category not in the file", [](Bytes& b) { put16(b, 0x13, 2); }},
        {"a variable not in the file", [](Bytes& b) { put16(b, 0x15, 1); }},
        {"name not terminated", [](Bytes& b) { b.back() = 'x'; }},
    };
    // The unedited file has to pass first; otherwise the refusals below could come from the
    // fixture and not from the edits.
    ASSERT_TRUE(readSettings(minimalGlobalSettings()));
    for (const Mutation& mutation : cases) {
        Bytes b = minimalGlobalSettings();
        mutation.apply(b);
        EXPECT_FALSE(readSettings(b)) << mutation.what;
    }
}

TEST(XactBanks, RpcsMustNameAVariableAndHavePoints)
{
    xactwriter::GlobalSettingsPlan plan = xactwriter::gameGlobalSettings();
    xactwriter::GlobalSettingsFile file = xactwriter::writeGlobalSettings(plan);
    xact::GlobalSettingsInfo info;
    ASSERT_TRUE(readSettings(file.bytes, &info));
    // The writer's codes must be the ones the reader collects, because sound banks refer to an RPC
    // by its code.
    ASSERT_EQ(info.rpcCodes, file.rpcCodes);
    EXPECT_EQ(info.variables[1].name, "Vol");
    EXPECT_EQ(info.variables[1].access, 0x05);

    plan.rpcs[0].variable = 2; // there are two variables
    EXPECT_FALSE(readSettings(xactwriter::writeGlobalSettings(plan).bytes));
    // The plan is rebuilt before the next change. With the bad variable index still in it, the
    // file would be refused whatever the points were.
    plan = xactwriter::gameGlobalSettings();
    plan.rpcs[0].points.clear();
    EXPECT_FALSE(readSettings(xactwriter::writeGlobalSettings(plan).bytes));
    plan = xactwriter::gameGlobalSettings();
    plan.rpcs[0].parameter = 5; // a DSP parameter, and there are no presets: the engine ignores it
    EXPECT_TRUE(readSettings(xactwriter::writeGlobalSettings(plan).bytes));
}

TEST(XactBanks, WaveBankFaultsAreRefused)
{
    // The bank data starts at 0x34 and fills 0x60 bytes, which puts the only entry at 0x94. In it
    // the duration is at +0, shifted up four bits, the format word at +4, the play offset at +8,
    // the loop start at +16 and the loop length at +20.
    const std::size_t entry = 0x94;
    // Several cases lie just past a limit. The wave fills its segment, so a play offset of 2 runs
    // two bytes over, and a loop from 10 with the whole duration as its length ends ten samples
    // late. Segment offset 0xFFFFFFF0 can wrap in a 32-bit sum: adding 0x10 gives 0, which would
    // look in range.
    const Mutation cases[] = {
        {"big-endian magic", [](Bytes& b) { std::copy_n("DNBW", 4, b.begin()); }},
        {"content version 47", [](Bytes& b) { put32(b, 0x04, 47); }},
        {"header version 45", [](Bytes& b) { put32(b, 0x08, 45); }},
        {"wave data past the end", [](Bytes& b) { put32(b, 0x30, kMinimalSamples * 2 + 1); }},
        {"segment offset past the end", [](Bytes& b) { put32(b, 0x14, 0xFFFFFFF0); }},
        {"entries of 28 bytes", [](Bytes& b) { put32(b, 0x34 + 0x48, 28); }},
        {"compact entries", [](Bytes& b) { put32(b, 0x34, 0x20000); }},
        {"two entries in a one-entry segment", [](Bytes& b) { put32(b, 0x34 + 4, 2); }},
        {"bank name not terminated", [](Bytes& b) { std::fill_n(b.begin() + 0x3C, 64, 'n'); }},
        {"longer than its data", [entry](Bytes& b) { put32(b, entry, (kMinimalSamples + 1) << 4); }},
        {"plays past the wave data", [entry](Bytes& b) { put32(b, entry + 8, 2); }},
        {"loop past the duration", [entry](Bytes& b) { put32(b, entry + 16, 10); put32(b, entry + 20, kMinimalSamples); }},
        {"no channels", [entry](Bytes& b) { put32(b, entry + 4, 0x810AC440); }},
        {"rate 999", [entry](Bytes& b) { put32(b, entry + 4, 0x80000000 | (999u << 5) | (1u << 2) | (2u << 23)); }},
        {"ADPCM of three channels",
         [entry](Bytes& b) { put32(b, entry + 4, 2u | (3u << 2) | (22050u << 5) | (10u << 23)); }},
        {"WMA without seek table",
         [entry](Bytes& b) { put32(b, entry + 4, 3u | (1u << 2) | (22050u << 5)); put32(b, entry, 100u << 4); }},
        {"WMA block index 17",
         [entry](Bytes& b) { put32(b, entry + 4, 3u | (1u << 2) | (22050u << 5) | (17u << 23)); }},
    };
    ASSERT_TRUE(readWaves(minimalWaveBank()));
    for (const Mutation& mutation : cases) {
        Bytes b = minimalWaveBank();
        mutation.apply(b);
        EXPECT_FALSE(readWaves(b)) << mutation.what;
    }
}

TEST(XactBanks, SoundBankFaultsAreRefused)
{
    // The bank name is at 0x4A and the only sound 128 bytes later: flags at +0, category at +1,
    // wave index at +9, wave bank index at +11. Its 12 bytes end at 0xD6, where the cue record
    // starts; the name index follows at 0xDB.
    const std::size_t sound = 0xCA;
    // The cue total is split over two 16-bit counts, at 0x13 and 0x15. With 0xFFFF and 1 each fits
    // its field, but the sum is 65536, so the limit has to be checked on the sum and in a type
    // wider than 16 bits.
    const Mutation cases[] = {
        {"big-endian magic", [](Bytes& b) { std::copy_n("KBDS", 4, b.begin()); }},
        {"tool version 44", [](Bytes& b) { put16(b, 0x06, 44); }},
        {"platform 2", [](Bytes& b) { b[0x12] = 2; }},
        {"category the settings lack", [sound](Bytes& b) { put16(b, sound + 1, 1); }},
        {"wave the bank lacks", [sound](Bytes& b) { put16(b, sound + 9, 1); }},
        {"wave bank index past the list", [sound](Bytes& b) { b[sound + 11] = 1; }},
        {"flag 0x08", [sound](Bytes& b) { b[sound] = 0x08; }},
        {"cue names no sound", [](Bytes& b) { put32(b, 0xD6 + 1, 0xCB); }},
        {"simple cue with variations", [](Bytes& b) { b[0xD6] = 0; }},
        {"sounds moved", [](Bytes& b) { put32(b, 0x22 + 4 * 9, 0xCB); }},
        {"name index points elsewhere", [](Bytes& b) { put32(b, 0xDB, 0xE2); }},
        {"cue count past 65535", [](Bytes& b) { put16(b, 0x13, 0xFFFF); put16(b, 0x15, 1); }},
        {"one byte left over", [](Bytes& b) { b.push_back(0); }},
        {"name not terminated", [](Bytes& b) { b.back() = 'x'; }},
        {"bank name not terminated", [](Bytes& b) { std::fill_n(b.begin() + 0x4A, 64, 's'); }},
    };
    ASSERT_TRUE(readSounds(minimalSoundBank()));
    for (const Mutation& mutation : cases) {
        Bytes b = minimalSoundBank();
        mutation.apply(b);
        EXPECT_FALSE(readSounds(b)) << mutation.what;
    }
    // A wave bank that is not loaded: its waves are references to nothing.
    EXPECT_FALSE(readSounds(minimalSoundBank(), nullptr, 0));
}

// Complex sounds: event lists, track rules, RPCs, as the tool writes them
// and with single faults put in.
TEST(XactBanks, ComplexSoundsFollowTheTrackRules)
{
    xactwriter::GlobalSettingsFile settingsFile = xactwriter::writeGlobalSettings(xactwriter::gameGlobalSettings());
    xact::GlobalSettingsInfo settings;
    ASSERT_TRUE(readSettings(settingsFile.bytes, &settings));
    xactwriter::SoundBankPlan plan;
    plan.name = "SB";
    plan.waveBankNames = {"WB"};
    xactwriter::SoundPlan looping;
    looping.loopCount = 255;
    looping.rpcCodes = settingsFile.rpcCodes;
    plan.sounds = {looping};
    plan.cues = {{"Loop", 0}};
    const Bytes good = xactwriter::writeSoundBank(plan);

    xact::SoundBankLinks links;
    links.settings = &settings;
    links.waveBanks.push_back({"WB", 1});
    // readSounds does not fit here: it links against the minimal settings, which hold no RPC
    // codes, so even the good bank would be refused.
    auto read = [&](const Bytes& b) {
        xact::SoundBankInfo info;
        return xact::readSoundBank(b.data(), b.size(), "test.xsb", links, &info);
    };
    ASSERT_TRUE(read(good));

    // Layout after the header and the bank name: sound at 0xCA: 9-byte head,
    // u8 tracks, u16 RPC length, u8 n, u32 code, track {u8, u32 list, u16, u16},
    // then the list: u8 count, event head {u32 info, u16, u8}, body.
    const std::size_t rpcCode = 0xCA + 9 + 1 + 2 + 1;
    // With one RPC and one track, the RPC code is at 0xD7, the track's list offset at 0xDC and the
    // list at 0xE4. Another RPC or track in the plan would shift them.
    const std::size_t listCode = rpcCode + 4 + 1;
    const std::size_t list = listCode + 4 + 4;
    // The track stores the list's place as an offset from the start of the file. If the layout
    // assumed above were wrong, the cases below would edit other fields, so it is checked first.
    ASSERT_EQ(bytes::load_le32(good.data() + listCode), list);
    // The event type is the low byte of the info word, right after the count byte, so b[list + 1]
    // changes the type alone.
    const Mutation cases[] = {
        {"RPC the settings lack", [rpcCode](Bytes& b) { put32(b, rpcCode, 0x86); }},
        {"event list elsewhere", [listCode](Bytes& b) { put32(b, listCode, list + 1); }},
        {"no events", [list](Bytes& b) { b[list] = 0; }},
        {"event type 2", [list](Bytes& b) { b[list + 1] = 2; }},
        {"marker instead of the play event", [list](Bytes& b) { b[list + 1] = 9; }},
    };
    for (const Mutation& mutation : cases) {
        Bytes b = good;
        mutation.apply(b);
        EXPECT_FALSE(read(b)) << mutation.what;
    }
}

TEST(XactBanks, NoTruncationIsAccepted)
{
    const Bytes files[] = {minimalGlobalSettings(), minimalWaveBank(), minimalSoundBank()};
    // Tries each length from the empty file, where data() may be null, up to one byte short of the
    // whole.
    for (std::size_t length = 0; length < files[0].size(); ++length)
        EXPECT_FALSE(readSettings(Bytes(files[0].begin(), files[0].begin() + static_cast<std::ptrdiff_t>(length))));
    for (std::size_t length = 0; length < files[1].size(); length += 7)
        EXPECT_FALSE(readWaves(Bytes(files[1].begin(), files[1].begin() + static_cast<std::ptrdiff_t>(length))));
    for (std::size_t length = 0; length < files[2].size(); ++length)
        EXPECT_FALSE(readSounds(Bytes(files[2].begin(), files[2].begin() + static_cast<std::ptrdiff_t>(length))));
}

TEST(XactBanks, WrittenWaveBanksReadBackPerCodec)
{
    struct Case {
        xactwriter::Codec codec;
        int channels;
        xact::WaveTag tag;
    };
    const Case cases[] = {
        {xactwriter::Codec::Pcm8, 1, xact::kWavePcm},   {xactwriter::Codec::Pcm16, 2, xact::kWavePcm},
        {xactwriter::Codec::Adpcm, 1, xact::kWaveAdpcm}, {xactwriter::Codec::Adpcm, 2, xact::kWaveAdpcm},
        {xactwriter::Codec::Wma, 1, xact::kWaveWma},     {xactwriter::Codec::Wma, 2, xact::kWaveWma},
    };
    for (const Case& c : cases) {
        for (bool streaming : {false, true}) {
            xactwriter::WaveBankPlan plan;
            plan.name = "W";
            plan.streaming = streaming;
            xactwriter::WavePlan wave;
            wave.name = "tone";
            wave.codec = c.codec;
            wave.channels = c.channels;
            // 2205 frames at 22050 Hz last a tenth of a second. The loop set below ends at 100 +
            // 1000 = 1100, inside the duration as the reader demands.
            wave.samples = xactwriter::sine(440, 0.5, 22050, c.channels, 2205);
            wave.loopStart = 100;
            wave.loopLength = 1000;
            // The second wave lies behind the first, so the alignment check below also covers an
            // entry that does not open the segment. Both equal names must survive.
            plan.waves = {wave, wave};
            std::string error;
            Bytes b = xactwriter::writeWaveBank(plan, &error);
            ASSERT_FALSE(b.empty()) << error;
            xact::WaveBankInfo info;
            ASSERT_TRUE(readWaves(b, &info)) << static_cast<int>(c.codec);
            ASSERT_EQ(info.entries.size(), 2u);
            // The outer parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(info.entryNames, (std::vector<std::string>{"tone", "tone"}));
            for (const xact::WaveEntry& entry : info.entries) {
                EXPECT_EQ(entry.format.tag, c.tag);
                EXPECT_EQ(entry.format.channels, static_cast<std::uint32_t>(c.channels));
                EXPECT_EQ(entry.loopStart, 100u);
                if (c.tag == xact::kWaveWma) {
                    EXPECT_GE(entry.duration, 2205u); // the encoder's delay comes on top
                } else {
                    EXPECT_EQ(entry.duration, 2205u);
                }
                if (streaming) {
                    // What must be a multiple of 2048 is the wave's position in the file, so the
                    // segment's own offset is added to the entry's.
                    EXPECT_EQ((info.segments[xact::kSegmentWaveData].offset + entry.playOffset) % 2048, 0u);
                }
            }
            EXPECT_EQ(info.seekTables[0].empty(), c.tag != xact::kWaveWma);
            EXPECT_EQ((info.flags & xact::kWaveBankStreaming) != 0, streaming);
        }
    }
}

TEST(XactBanks, FormatWordPacksItsFields)
{
    xact::WaveFormat format;
    format.tag = xact::kWaveAdpcm;
    format.channels = 2;
    format.sampleRate = 44100;
    format.blockAlignByte = 48;
    format.bitsFlag = 0;
    // The packed word is 2 | 2 << 2 | 44100 << 5 | 48 << 23 = 0x1815888A. The round trip shows
    // that no field spills into its neighbour.
    xact::WaveFormat back = xact::WaveFormat::unpack(format.pack());
    EXPECT_EQ(back.tag, format.tag);
    EXPECT_EQ(back.channels, 2u);
    EXPECT_EQ(back.sampleRate, 44100u);
    EXPECT_EQ(back.blockAlignByte, 48u);
    EXPECT_EQ(back.bitsFlag, 0u);
    // The stored byte is the block size per channel less 22: (48 + 22) * 2 = 140. Of a channel's
    // 70 bytes, 7 are a header holding two samples, and the other 63 hold two samples each: 2 +
    // 126 = 128.
    EXPECT_EQ(xact::adpcmBlockBytes(48, 2), 140u);
    EXPECT_EQ(xact::adpcmSamplesPerBlock(48), 128u);
}

} // namespace
