/*
 * Serialises plans into the byte images of XACT global settings, wave banks and sound banks, and
 * also builds hash tables and sine tones. Output grows in a buffer where offsets and sizes start
 * as placeholders and are patched once the position they describe is reached. writeGlobalSettings
 * has to run before sounds are planned, because the rpc codes it returns are file offsets that
 * writeSoundBank copies unchanged. Waves pass through encodeWave, which appends them to one data
 * block and fills an entry for each, before the bank image is laid out. Results are returned as
 * bytes, and storing them is left to the caller.
 */
#include "XactWriter.h"

#include "Platform/WmaCodec.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/XactBanks.h"

#include <nettle/md5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace xactwriter {

namespace {

// Appends little-endian fields and patches them later.
class Bytes {
public:
    std::size_t size() const { return bytes.size(); }
    // The wider writers all come down to this one, which keeps the low eight bits: u16(0x1234)
    // appends 34 12, and a value too large for its field is cut without notice.
    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(v);
        u16(v >> 16);
    }
    void f32(float v)
    {
        std::uint32_t bits;
        // Copies the bit pattern rather than converting the value: 1.0f becomes 0x3F800000, stored
        // as 00 00 80 3F.
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void zeros(std::size_t count) { bytes.insert(bytes.end(), count, 0); }
    // The text and its terminator.
    void text(const std::string& value)
    {
        bytes.insert(bytes.end(), value.begin(), value.end());
        u8(0);
    }
    // The text in a zero-filled field (cut to leave a terminator).
    void field(const std::string& value, std::size_t size)
    {
        // Kept as an index because zeros() may move the buffer. The size must be at least 1, or
        // size - 1 wraps round.
        std::size_t at = bytes.size();
        zeros(size);
        std::memcpy(bytes.data() + at, value.data(), std::min(value.size(), size - 1));
    }
    // Patching overwrites and never grows the buffer, so the bytes at this offset must have been
    // appended before.
    void patch16(std::size_t at, std::uint32_t v) { bytes::store_le16(bytes.data() + at, static_cast<std::uint16_t>(v)); }
    void patch32(std::size_t at, std::uint32_t v) { bytes::store_le32(bytes.data() + at, v); }

    std::vector<std::uint8_t> bytes;
};

std::uint32_t position(const Bytes& out) { return static_cast<std::uint32_t>(out.size()); }

} // namespace

// ---- global settings -------------------------------------------------------------------

GlobalSettingsPlan gameGlobalSettings()
{
    GlobalSettingsPlan plan;
    // The order sets the category numbers that sounds use: Global 0, Default 1, Music 2.
    // BankSet.cpp has 1 and 2 as constants, so a new category belongs at the end.
    plan.categories.push_back({"Global"});
    CategoryPlan child;
    child.parent = 0;
    child.name = "Default";
    plan.categories.push_back(child);
    child.name = "Music";
    plan.categories.push_back(child);
    plan.variables.push_back({"SpeedOfSound", 0x01, 343.5f, 0.0f, 1000000.0f});
    plan.variables.push_back({"Vol", 0x05, 1.0f, 0.0f, 1.0f});
    plan.rpcs.push_back({1, 0, {{0.0f, -9600.0f, 0}, {1.0f, 0.0f, 0}}});
    return plan;
}

GlobalSettingsFile writeGlobalSettings(const GlobalSettingsPlan& plan)
{
    Bytes out;
    out.u32(xact::kGlobalSettingsMagic);
    out.u16(xact::kContentVersion);
    out.u16(xact::kGlobalSettingsToolVersion);
    out.u16(0);
    out.zeros(8);
    out.u8(3);
    const std::size_t countsAt = out.size();
    out.zeros(7 * 2);
    const std::size_t offsetsAt = out.size();
    out.zeros(11 * 4);
    // This is the order of the offset slots in the header, not of the sections in the file, which
    // are written in another order below.
    enum { kCategories, kVariables, kBlob1, kCategoryIndex, kBlob2, kVariableIndex, kCategoryNames, kVariableNames,
           kRpcs, kPresets, kParameters };
    // Takes the current end of the output as the section's start, so it must be called just before
    // the section's first byte. kRpcs is 8, so its offset is patched 32 bytes into the table.
    auto setOffset = [&](int which) { out.patch32(offsetsAt + static_cast<std::size_t>(which) * 4, position(out)); };
    // Three of the seven counts are filled, at bytes 0, 2 and 8; the others stay zero.
    out.patch16(countsAt + 0, static_cast<std::uint32_t>(plan.categories.size()));
    out.patch16(countsAt + 2, static_cast<std::uint32_t>(plan.variables.size()));
    out.patch16(countsAt + 8, static_cast<std::uint32_t>(plan.rpcs.size()));

    setOffset(kCategories);
    for (const CategoryPlan& category : plan.categories) {
        out.u8(category.instanceLimit);
        out.u16(category.fadeInMs);
        out.u16(category.fadeOutMs);
        out.u8(category.behaviour);
        out.u16(category.parent);
        out.u8(category.volume);
        out.u8(1);
    }
    setOffset(kVariables);
    for (const VariablePlan& variable : plan.variables) {
        out.u8(variable.access);
        out.f32(variable.initial);
        out.f32(variable.minimum);
        out.f32(variable.maximum);
    }
    GlobalSettingsFile file;
    setOffset(kRpcs);
    for (const RpcPlan& rpc : plan.rpcs) {
        // A curve's code is its offset in this file. For the game's plan the header takes 77
        // bytes, three categories 30 and two variables 26, so the first code is 133. Adding a
        // category or variable moves it, and sound banks holding the old code must then be written
        // again.
        file.rpcCodes.push_back(position(out));
        out.u16(rpc.variable);
        out.u8(static_cast<std::uint32_t>(rpc.points.size()));
        out.u16(rpc.parameter);
        for (const RpcPoint& point : rpc.points) {
            out.f32(point.x);
            out.f32(point.y);
            out.u8(point.curve);
        }
    }
    // These three sections are empty, so their offsets all point at the byte where the category
    // index begins.
    setOffset(kPresets);
    setOffset(kParameters);
    setOffset(kBlob1);

    // Writes an index of six-byte entries, then the texts they point at. The text offsets are
    // worked out ahead: with three categories the first text lies 18 bytes after the index start,
    // the second at 25 ("Global" and its terminator take 7) and the third at 33. The texts must
    // therefore follow at once and in the same order.
    auto names = [&](const std::vector<std::string>& list, int indexOffset, int namesOffset) {
        setOffset(indexOffset);
        std::uint32_t at = position(out) + static_cast<std::uint32_t>(list.size()) * 6;
        for (const std::string& name : list) {
            out.u32(at);
            out.u16(0xFFFF);
            at += static_cast<std::uint32_t>(name.size()) + 1;
        }
        setOffset(namesOffset);
        for (const std::string& name : list)
            out.text(name);
    };
    std::vector<std::string> categoryNames;
    for (const CategoryPlan& category : plan.categories)
        categoryNames.push_back(category.name);
    names(categoryNames, kCategoryIndex, kCategoryNames);
    setOffset(kBlob2);
    std::vector<std::string> variableNames;
    for (const VariablePlan& variable : plan.variables)
        variableNames.push_back(variable.name);
    names(variableNames, kVariableIndex, kVariableNames);
    file.bytes = std::move(out.bytes);
    return file;
}

// ---- MS-ADPCM ---------------------------------------------------------------------------

namespace {

// Weights for the last two samples, in 256ths. A block names its pair by index, so the order is
// part of the format.
constexpr int kAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Indexed by the nibble's four bits, so 8 to 15 stand for -8 to -1. Small codes shrink the step to
// 230/256 of its size; -8 triples it.
constexpr int kAdpcmAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// What a decoder knows at the same point of the block. sample1 is the newest decoded sample and
// sample2 the one before it.
struct AdpcmChannel {
    int predictor = 0;
    int delta = 16;
    int sample1 = 0;
    int sample2 = 0;
};

// Codes one sample; returns the nibble and updates the channel's state.
int adpcmCode(AdpcmChannel& state, int sample)
{
    const int* c = kAdpcmCoefficients[state.predictor];
    // With predictor 0, sample1 100 and step 16, a sample of 150 is predicted as 100. The error of
    // 50 gives code 3, which decodes to 148, and the step stays at its floor of 16.
    int predicted = (state.sample1 * c[0] + state.sample2 * c[1]) / 256;
    int error = sample - predicted;
    int nibble = static_cast<int>(std::lround(static_cast<double>(error) / state.delta));
    nibble = std::clamp(nibble, -8, 7);
    int decoded = std::clamp(predicted + nibble * state.delta, -32768, 32767);
    // The history takes the decoded value, not the input, so later predictions match the decoder's
    // and rounding errors do not pile up.
    state.sample2 = state.sample1;
    state.sample1 = decoded;
    // The floor keeps the step from shrinking to zero, which would break the division above.
    state.delta = std::max(16, (kAdpcmAdaptation[nibble & 0xF] * state.delta) / 256);
    return nibble & 0xF;
}

// The squared error of coding one channel of a block with a predictor.
double adpcmTrial(const std::vector<int>& samples, int predictor, int delta)
{
    AdpcmChannel state;
    state.predictor = predictor;
    state.delta = delta;
    // The first two samples are stored whole in the block header, so they cost no error and coding
    // starts at the third. The state is a local one, so a trial leaves the real coding untouched.
    state.sample2 = samples[0];
    state.sample1 = samples[1];
    double error = 0.0;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        adpcmCode(state, samples[i]);
        double difference = state.sample1 - samples[i];
        error += difference * difference;
    }
    return error;
}

} // namespace

std::vector<std::uint8_t> encodeAdpcm(const std::vector<std::int16_t>& samples, int channels, std::uint8_t alignByte,
                                      std::uint32_t* frames)
{
    const auto count = static_cast<std::size_t>(channels);
    // Counts frames, one sample per channel; samples left over at the end that do not fill a frame
    // are dropped. channels must be at least 1.
    const std::size_t total = samples.size() / count;
    const std::size_t perBlock = xact::adpcmSamplesPerBlock(alignByte);
    const std::size_t blockBytes = xact::adpcmBlockBytes(alignByte, static_cast<std::uint32_t>(channels));
    // Rounds up: at 100 samples per block, 250 frames would take 3 blocks. The last block is
    // filled with silence, while *frames reports the real 250.
    const std::size_t blocks = (total + perBlock - 1) / perBlock;
    std::vector<std::uint8_t> out;
    out.reserve(blocks * blockBytes);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::vector<std::vector<int>> block(count, std::vector<int>(perBlock, 0));
        for (std::size_t i = 0; i < perBlock; ++i) {
            std::size_t at = b * perBlock + i;
            for (std::size_t c = 0; c < count; ++c)
                block[c][i] = at < total ? samples[at * count + c] : 0;
        }
        std::vector<AdpcmChannel> states(count);
        for (std::size_t c = 0; c < count; ++c) {
            // The first step is half the jump to the first coded sample, so a jump of 1000 starts
            // at 500. The largest possible jump, 65535, gives 32767, which still fits the signed
            // 16-bit header field.
            int delta = std::max(16, std::abs(block[c][2] - block[c][1]) / 2);
            double best = std::numeric_limits<double>::max();
            for (int p = 0; p < 7; ++p) {
                double error = adpcmTrial(block[c], p, delta);
                // On a tie the lower index stays, so a silent block uses predictor 0.
                if (error < best) {
                    best = error;
                    states[c].predictor = p;
                }
            }
            states[c].delta = delta;
            states[c].sample2 = block[c][0];
            states[c].sample1 = block[c][1];
        }
        // The header is seven bytes per channel, grouped by field rather than by channel. It must
        // be written before the coding loop below, because adpcmCode changes the very states it
        // records.
        std::size_t start = out.size();
        for (std::size_t c = 0; c < count; ++c)
            out.push_back(static_cast<std::uint8_t>(states[c].predictor));
        auto put16 = [&out](int v) {
            out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        };
        for (std::size_t c = 0; c < count; ++c)
            put16(states[c].delta);
        for (std::size_t c = 0; c < count; ++c)
            put16(states[c].sample1);
        for (std::size_t c = 0; c < count; ++c)
            put16(states[c].sample2);
        // The rest: one nibble per sample, channels interleaved, high nibble first.
        std::vector<int> nibbles;
        for (std::size_t i = 2; i < perBlock; ++i) {
            for (std::size_t c = 0; c < count; ++c)
                nibbles.push_back(adpcmCode(states[c], block[c][i]));
        }
        // For stereo a byte holds one frame, the first channel in the high half; for mono it holds
        // two samples in time order.
        for (std::size_t i = 0; i + 1 < nibbles.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
        // Brings the block to its exact size, so that block b starts at b * blockBytes.
        out.resize(start + blockBytes, 0);
    }
    *frames = static_cast<std::uint32_t>(total);
    return out;
}

// ---- wave banks ------------------------------------------------------------------------

namespace {

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool fail(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// Encodes a wave into the bank's data and fills its entry and seek table.
bool encodeWave(const WavePlan& wave, std::vector<std::uint8_t>& data, std::uint32_t alignment, xact::WaveEntry* entry,
                std::vector<std::uint32_t>* seekTable, std::string* error)
{
    // Comes before anything else because channels is a divisor just below.
    if (wave.channels < 1 || wave.channels > 7 || wave.sampleRate < 1000 || wave.sampleRate > 200000)
        return fail(error, wave.name + ": unsupported channel count or sample rate");
    const auto channels = static_cast<std::size_t>(wave.channels);
    const std::size_t frames = wave.samples.size() / channels;
    // Pads the data so that the wave starts on the alignment: 5000 bytes at 2048 become 6144. The
    // offset is taken after the padding and counts from the start of the wave data.
    data.resize((data.size() + alignment - 1) / alignment * alignment, 0);
    entry->playOffset = static_cast<std::uint32_t>(data.size());
    entry->format.channels = static_cast<std::uint32_t>(wave.channels);
    entry->format.sampleRate = static_cast<std::uint32_t>(wave.sampleRate);
    entry->loopStart = wave.loopStart;
    entry->loopLength = wave.loopLength;
    switch (wave.codec) {
    case Codec::Pcm8:
        entry->format.tag = xact::kWavePcm;
        entry->format.bitsFlag = 0;
        entry->format.blockAlignByte = static_cast<std::uint32_t>(channels);
        // Eight-bit PCM is unsigned, with silence at 128: the high byte, -128 to 127, is shifted
        // up to 0 to 255.
        for (std::size_t i = 0; i < frames * channels; ++i)
            data.push_back(static_cast<std::uint8_t>((wave.samples[i] >> 8) + 128));
        entry->duration = static_cast<std::uint32_t>(frames);
        break;
    case Codec::Pcm16:
        entry->format.tag = xact::kWavePcm;
        entry->format.bitsFlag = 1;
        entry->format.blockAlignByte = static_cast<std::uint32_t>(channels * 2);
        for (std::size_t i = 0; i < frames * channels; ++i) {
            data.push_back(static_cast<std::uint8_t>(wave.samples[i] & 0xFF));
            data.push_back(static_cast<std::uint8_t>((wave.samples[i] >> 8) & 0xFF));
        }
        entry->duration = static_cast<std::uint32_t>(frames);
        break;
    case Codec::Adpcm: {
        if (wave.channels > 2)
            return fail(error, wave.name + ": MS-ADPCM takes one or two channels");
        entry->format.tag = xact::kWaveAdpcm;
        entry->format.bitsFlag = 0;
        entry->format.blockAlignByte = wave.adpcmAlignByte;
        std::uint32_t duration = 0;
        std::vector<std::uint8_t> blocks = encodeAdpcm(wave.samples, wave.channels, wave.adpcmAlignByte, &duration);
        data.insert(data.end(), blocks.begin(), blocks.end());
        // The frames of the input, without the silence that fills the last block.
        entry->duration = duration;
        break;
    }
    case Codec::Wma: {
        if (wave.channels > 2 || wave.wmaBlockIndex >= std::size(xact::kWmaBlockAlign) ||
            wave.wmaBytesPerSecondIndex >= std::size(xact::kWmaAverageBytesPerSecond))
            return fail(error, wave.name + ": WMA takes one or two channels and table indices in range");
        entry->format.tag = xact::kWaveWma;
        entry->format.bitsFlag = 0;
        // Two table indices share one byte, the block size in the low five bits: block 3 with rate
        // 2 gives 3 + 64 = 67.
        entry->format.blockAlignByte = static_cast<std::uint32_t>(wave.wmaBlockIndex | (wave.wmaBytesPerSecondIndex << 5));
        // Both calls take the entry, so its format fields must be set before them.
        const std::uint32_t packetBytes = xact::wmaPacketBytes(*entry);
        const std::uint32_t bitRate = xact::wmaBitRate(*entry);
        auto encoder = platform::WmaEncoder::create(wave.channels, wave.sampleRate, static_cast<int>(bitRate));
        if (!encoder)
            return fail(error, wave.name + ": the WMA encoder refuses this format");
        std::vector<std::vector<std::uint8_t>> packets;
        if (!encoder->encode(wave.samples.data(), frames, packets))
            return fail(error, wave.name + ": WMA encoding failed");
        // Each packet is padded to the block size; the decoder tells how much
        // PCM each one gives, which is what the seek table counts.
        auto decoder = platform::WmaDecoder::create(wave.channels, wave.sampleRate, static_cast<int>(bitRate),
                                                    static_cast<int>(packetBytes));
        if (!decoder)
            return fail(error, wave.name + ": no WMA decoder");
        std::vector<std::int16_t> decoded;
        std::uint32_t cumulative = 0;
        for (const std::vector<std::uint8_t>& packet : packets) {
            // Blocks have a fixed size, so a short packet can be padded but a longer one has no
            // place.
            if (packet.size() > packetBytes)
                return fail(error, wave.name + ": WMA packets are larger than the chosen block size");
            std::size_t at = data.size();
            data.insert(data.end(), packet.begin(), packet.end());
            data.resize(at + packetBytes, 0);
            // Cleared for each packet so that its size counts this packet alone. The decoder is
            // given the padded bytes, just as they are stored in the bank.
            decoded.clear();
            if (!decoder->decodePacket(data.data() + at, packetBytes, decoded))
                return fail(error, wave.name + ": a WMA packet does not decode");
            // The table holds running totals in bytes of 16-bit PCM. Two stereo packets of 2048
            // frames each give 8192 and 16384, and the duration is then 16384 / 4 = 4096 frames.
            // It follows the decoder's output, which need not equal the frames passed in.
            cumulative += static_cast<std::uint32_t>(decoded.size() * 2);
            seekTable->push_back(cumulative);
        }
        entry->duration = cumulative / static_cast<std::uint32_t>(2 * channels);
        break;
    }
    }
    // Leaves out the padding before the wave but includes the filling inside its last block or
    // packets.
    entry->playLength = static_cast<std::uint32_t>(data.size()) - entry->playOffset;
    return true;
}

} // namespace

std::vector<std::uint8_t> writeWaveBank(const WaveBankPlan& plan, std::string* error)
{
    xact::WaveBankLayout layout;
    layout.name = plan.name;
    layout.flags = plan.streaming ? xact::kWaveBankStreaming : 0;
    // Streaming data is read in 2048-byte blocks; entries start on one.
    layout.alignment = plan.streaming ? 2048 : 4;
    layout.waveDataAlignment = layout.alignment;
    // One table per wave, made before the loop so that each wave can fill its own; it stays empty
    // unless the wave is WMA.
    layout.seekTables.resize(plan.waves.size());
    for (std::size_t i = 0; i < plan.waves.size(); ++i) {
        xact::WaveEntry entry;
        // One bad wave gives up the whole bank. Leaving it out would shift the later waves, which
        // sounds name by index.
        if (!encodeWave(plan.waves[i], layout.waveData, layout.alignment, &entry, &layout.seekTables[i], error))
            return {};
        layout.entries.push_back(entry);
        if (plan.entryNames)
            layout.entryNames.push_back(plan.waves[i].name);
    }
    return xact::writeWaveBankImage(layout);
}

// ---- sound banks -----------------------------------------------------------------------

std::vector<std::uint8_t> writeSoundBank(const SoundBankPlan& plan)
{
    Bytes out;
    out.u32(xact::kSoundBankMagic);
    out.u16(xact::kContentVersion);
    out.u16(xact::kSoundBankToolVersion);
    out.u16(0);
    out.zeros(8);
    out.u8(1);
    out.u16(static_cast<std::uint32_t>(plan.cues.size())); // simple cues
    out.u16(0);                                            // complex cues
    out.u16(0);
    out.u16(0); // no cue hash
    out.u8(static_cast<std::uint32_t>(plan.waveBankNames.size()));
    out.u16(static_cast<std::uint32_t>(plan.sounds.size()));
    // The size of the name section is needed in the header, before any name is written; each name
    // counts its terminator.
    std::size_t nameBytes = 0;
    for (const CuePlan& cue : plan.cues)
        nameBytes += cue.name.size() + 1;
    out.u16(static_cast<std::uint32_t>(nameBytes));
    out.u16(0);
    enum { kSimple, kComplex, kNames, kUnknown, kVariations, kTransitions, kBankNames, kHash, kNameIndex, kSounds };
    const std::size_t offsetsAt = out.size();
    // An offset of all ones marks a section the bank does not have. Those not set below, such as
    // complex cues and the hash, keep it.
    for (int i = 0; i < 10; ++i)
        out.u32(0xFFFFFFFF);
    auto setOffset = [&](int which) { out.patch32(offsetsAt + static_cast<std::size_t>(which) * 4, position(out)); };
    out.field(plan.name, xact::kBankNameSize);

    setOffset(kBankNames);
    for (const std::string& name : plan.waveBankNames)
        out.field(name, xact::kBankNameSize);

    setOffset(kSounds);
    std::vector<std::uint32_t> soundCodes;
    for (const SoundPlan& sound : plan.sounds) {
        const std::size_t start = out.size();
        // Cues refer to a sound by its file offset, so the sounds are written first and their
        // positions remembered.
        soundCodes.push_back(position(out));
        // Only a looping sound needs a track with an event; others name their wave directly. With
        // one rpc code the entry takes 43 bytes in the first form and 19 in the second.
        const bool complex = sound.loopCount != 0;
        const bool rpc = !sound.rpcCodes.empty();
        out.u8((complex ? 0x01 : 0) | (rpc ? 0x02 : 0));
        out.u16(sound.category);
        out.u8(sound.volume);
        out.u16(static_cast<std::uint16_t>(sound.pitch));
        out.u8(sound.priority);
        // The entry's length, counted from its flags byte, is known only at the end and patched
        // there.
        const std::size_t sizeAt = out.size();
        out.u16(0);
        if (complex) {
            out.u8(1); // one track
        } else {
            out.u16(sound.wave);
            out.u8(sound.waveBank);
        }
        if (rpc) {
            // The length includes its own two bytes: one code makes 2 + 1 + 4 = 7.
            out.u16(static_cast<std::uint32_t>(2 + 1 + 4 * sound.rpcCodes.size()));
            out.u8(static_cast<std::uint32_t>(sound.rpcCodes.size()));
            for (std::uint32_t code : sound.rpcCodes)
                out.u32(code);
        }
        if (complex) {
            out.u8(0xB4); // track volume
            const std::size_t codeAt = out.size();
            out.u32(0);
            out.u16(0); // no filter
            out.u16(0);
            // The track points at its events by absolute offset. They follow its header directly,
            // so the current position is the value to patch in.
            out.patch32(codeAt, position(out));
            out.u8(1);      // one event
            out.u32(1);     // play wave at 0 ms
            out.u16(0);
            out.u8(0xFF);
            out.u8(0);
            out.u16(sound.wave);
            out.u8(sound.waveBank);
            out.u8(sound.loopCount);
            out.u16(0);
            out.u16(0);
        }
        out.patch16(sizeAt, static_cast<std::uint32_t>(out.size() - start));
    }

    setOffset(kSimple);
    for (const CuePlan& cue : plan.cues) {
        out.u8(0x04);
        // A cue whose sound index is out of range gets offset 0 instead of reading past the list.
        out.u32(cue.sound < soundCodes.size() ? soundCodes[cue.sound] : 0);
    }
    // Without cues both name offsets keep their mark for a missing section.
    if (!plan.cues.empty()) {
        setOffset(kNameIndex);
        // The texts start after all the six-byte entries: with two cues, 12 bytes past the index
        // start. Entry i names cue i, so index, texts and cue list must keep one order.
        std::uint32_t at = position(out) + static_cast<std::uint32_t>(plan.cues.size()) * 6;
        for (const CuePlan& cue : plan.cues) {
            out.u32(at);
            out.u16(0xFFFF);
            at += static_cast<std::uint32_t>(cue.name.size()) + 1;
        }
        setOffset(kNames);
        for (const CuePlan& cue : plan.cues)
            out.text(cue.name);
    }
    // A member of a local object is not moved by itself on return; without std::move the bytes
    // would be copied.
    return std::move(out.bytes);
}

// ---- hash files ------------------------------------------------------------------------

std::vector<std::uint8_t> md5Digest(const std::vector<std::uint8_t>& bytes)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), bytes.data());
    // An MD5 digest is 16 bytes, the length writeHashFiles sorts and stores.
    std::vector<std::uint8_t> digest(MD5_DIGEST_SIZE);
    md5_digest(&context, MD5_DIGEST_SIZE, digest.data());
    return digest;
}

HashFiles writeHashFiles(std::vector<HashedSheet> sheets, const std::vector<std::string>& waveNames)
{
    // The sheets came by value, so the caller's list keeps its order and digests. The resize must
    // come before the sort, whose comparison reads 16 bytes from each digest.
    for (HashedSheet& sheet : sheets)
        sheet.digest.resize(16, 0);
    std::sort(sheets.begin(), sheets.end(), [](const HashedSheet& a, const HashedSheet& b) {
        return std::memcmp(a.digest.data(), b.digest.data(), 16) < 0;
    });
    HashFiles files;
    Bytes list;
    for (const HashedSheet& sheet : sheets) {
        for (std::size_t i = 0; i < 16; ++i)
            list.u8(i < sheet.digest.size() ? sheet.digest[i] : 0);
        // Makes each record 18 bytes: the digest, then the base.
        list.u16(sheet.base);
    }
    files.list = std::move(list.bytes);
    // Entry k: the first record whose digest's two leading bytes are k or more.
    Bytes index;
    // The records are sorted, so this only moves forward through all 65536 keys. With leading
    // bytes 0x0005 and 0x0100, entries 0 to 5 hold 0, entries 6 to 0x100 hold 1, and the rest hold
    // 2, the record count, meaning there is none.
    std::size_t record = 0;
    for (std::uint32_t k = 0; k < 65536; ++k) {
        while (record < sheets.size() &&
               ((static_cast<std::uint32_t>(sheets[record].digest[0]) << 8) | sheets[record].digest[1]) < k)
            ++record;
        index.u16(static_cast<std::uint32_t>(record));
    }
    files.index = std::move(index.bytes);
    Bytes names;
    for (const std::string& name : waveNames)
        names.field(name, 64);
    files.names = std::move(names.bytes);
    return files;
}

// ---- signals ---------------------------------------------------------------------------

std::vector<std::int16_t> sine(double frequency, double peak, int sampleRate, int channels, std::size_t frames)
{
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    // The angle gained per frame, in radians.
    const double step = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        // The peak is a fraction of full scale and must stay within 1 for the result to fit 16
        // bits; 0.5 swings to about 16384. Every channel gets the same value.
        auto value = static_cast<std::int16_t>(std::lround(std::sin(step * static_cast<double>(i)) * peak * 32767.0));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

} // namespace xactwriter
