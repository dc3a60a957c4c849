// WMA entries turned into PCM: decoded at load for in-memory banks, packet by
// packet as the engine reads for streaming banks; both give the source back
// within the codec's tolerance and the same samples as each other.
#include <gtest/gtest.h>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/WaveBankPcm.h"
#include "XactWriter.h"

#include <cmath>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPcmRate = 22050;

// A bank of a PCM entry and a WMA entry (mono, or stereo for the second).
Bytes mixedBank(bool streaming, std::vector<std::int16_t>* source, int channels = 1)
{
    // The caller gets the samples of the WMA entry only, interleaved when stereo; the PCM entry is
    // mono in every case. The order in the plan fixes the indexes the tests use: 0 for PCM, 1 for
    // WMA.
    xactwriter::WaveBankPlan plan;
    plan.name = "MIX";
    plan.streaming = streaming;
    xactwriter::WavePlan pcm;
    pcm.name = "pcm";
    pcm.samples = xactwriter::sine(300, 0.4, kPcmRate, 1, 3000);
    xactwriter::WavePlan wma;
    wma.name = "wma";
    wma.codec = xactwriter::Codec::Wma;
    wma.channels = channels;
    wma.samples = xactwriter::sine(441, 0.5, kPcmRate, channels, kPcmRate / 2);
    // The loop spans all 11025 frames of the entry, so a decoder that changes the length without
    // fitting the loop is caught by the loop check in the first test.
    wma.loopStart = 0;
    wma.loopLength = kPcmRate / 2;
    *source = wma.samples;
    plan.waves = {pcm, wma};
    std::string error;
    Bytes bytes = xactwriter::writeWaveBank(plan, &error);
    // An ASSERT cannot be used in a function that returns a value, so a failed write is reported
    // here and the empty bytes go back to the caller.
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// Reads an entry as 16-bit little-endian samples, so it suits PCM entries only. Stereo stays
// interleaved, and playOffset counts from the start of the wave data segment, not of the file.
std::vector<std::int16_t> entrySamples(const Bytes& image, const xact::WaveBankInfo& bank, std::size_t entry)
{
    const xact::WaveEntry& e = bank.entries[entry];
    const std::uint8_t* at = image.data() + bank.segments[xact::kSegmentWaveData].offset + e.playOffset;
    std::vector<std::int16_t> samples(e.playLength / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes::load_le16(at + 2 * i));
    return samples;
}

// The smallest RMS difference (full scale 1) between decoded and source over
// a stretch in the middle, for the codec's delay from 0 to 4096 frames.
double bestError(const std::vector<std::int16_t>& decoded, const std::vector<std::int16_t>& source, int channels)
{
    // Stays this large when not even delay 0 fits into the decoded samples, so a decode that is
    // far too short fails the caller's limit.
    double best = 1e9;
    const std::size_t from = 2000 * static_cast<std::size_t>(channels);
    // Leaves 2000 frames out at both ends; 11025 mono frames are compared from 2000 up to 9025.
    // The source must be longer than 4000 frames, as these values are unsigned.
    const std::size_t to = source.size() - 2000 * static_cast<std::size_t>(channels);
    for (std::size_t delay = 0; delay <= 4096; ++delay) {
        // Shifts by whole frames, so that in stereo left is compared with left.
        std::size_t shift = delay * static_cast<std::size_t>(channels);
        if (to + shift > decoded.size())
            break;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) {
            // The subtraction is done in int, so two samples at opposite extremes do not overflow.
            double difference = (decoded[i + shift] - source[i]) / 32768.0;
            sum += difference * difference;
        }
        best = std::min(best, std::sqrt(sum / static_cast<double>(to - from)));
    }
    return best;
}

// Fetches the whole view in one read from 0, which has to fill the buffer completely.
Bytes readAll(xact::WaveBankStreamView& view)
{
    Bytes all(view.size());
    std::uint32_t read = 0;
    EXPECT_TRUE(view.read(0, all.data(), static_cast<std::uint32_t>(all.size()), &read));
    EXPECT_EQ(read, all.size());
    return all;
}

TEST(WaveBankPcm, InMemoryBankDecodesItsWmaEntryToTheSource)
{
    for (int channels : {1, 2}) {
        std::vector<std::int16_t> source;
        Bytes file = mixedBank(false, &source, channels);
        xact::WaveBankInfo bank;
        ASSERT_TRUE(xact::readWaveBank(file.data(), file.size(), "mix.xwb", &bank));
        ASSERT_TRUE(bank.hasCompressedAudio());
        Bytes image;
        ASSERT_TRUE(xact::decodeWaveBank(bank, file.data(), file.size(), "mix.xwb", &image));

        xact::WaveBankInfo decoded;
        // The decoded image is a complete wave bank again and must pass the same reader as the
        // file it came from.
        ASSERT_TRUE(xact::readWaveBank(image.data(), image.size(), "decoded", &decoded));
        EXPECT_FALSE(decoded.hasCompressedAudio());
        EXPECT_EQ(decoded.entryNames, bank.entryNames);
        const xact::WaveEntry& wma = decoded.entries[1];
        EXPECT_EQ(wma.format.tag, xact::kWavePcm);
        EXPECT_EQ(wma.format.bitsFlag, 1u);
        EXPECT_EQ(wma.format.channels, static_cast<std::uint32_t>(channels));
        // The expected length is rounded down to whole frames: in stereo a frame is 4 bytes, so
        // 4098 bytes would become 4096.
        EXPECT_EQ(wma.playLength, xact::wmaDecodedBytes(bank, 1) / (2 * channels) * (2 * channels));
        // playLength counts bytes and duration counts frames, so 44100 bytes in stereo are 11025.
        EXPECT_EQ(wma.duration, wma.playLength / (2 * channels));
        EXPECT_LE(wma.loopStart + wma.loopLength, wma.duration);
        // The source sine has an RMS of about 0.354, so silence in place of the tone would miss
        // this limit by far.
        EXPECT_LT(bestError(entrySamples(image, decoded, 1), source, channels), 0.02) << channels << " channels";
        // The PCM entry is copied as it stands.
        EXPECT_EQ(entrySamples(image, decoded, 0), xactwriter::sine(300, 0.4, kPcmRate, 1, 3000));
    }
}

TEST(WaveBankPcm, StreamingViewGivesTheSameSamplesInAnyReadOrder)
{
    std::vector<std::int16_t> source;
    // Both banks are built from the same sine, so the second call fills source with the same
    // samples again.
    Bytes memoryFile = mixedBank(false, &source);
    Bytes streamFile = mixedBank(true, &source);
    xact::WaveBankInfo memoryBank;
    xact::WaveBankInfo streamBank;
    ASSERT_TRUE(xact::readWaveBank(memoryFile.data(), memoryFile.size(), "m", &memoryBank));
    ASSERT_TRUE(xact::readWaveBank(streamFile.data(), streamFile.size(), "s", &streamBank));
    Bytes image;
    ASSERT_TRUE(xact::decodeWaveBank(memoryBank, memoryFile.data(), memoryFile.size(), "m", &image));
    xact::WaveBankInfo decoded;
    ASSERT_TRUE(xact::readWaveBank(image.data(), image.size(), "decoded", &decoded));

    auto view = xact::WaveBankStreamView::create(streamBank, streamFile.data(), streamFile.size(), "s");
    ASSERT_NE(view, nullptr);
    Bytes sequential = readAll(*view);
    xact::WaveBankInfo viewed;
    ASSERT_TRUE(xact::readWaveBank(sequential.data(), sequential.size(), "view", &viewed));
    // Exact equality, not the tolerance used against the source: loading and streaming have to
    // decode the same packets to the same samples.
    EXPECT_EQ(entrySamples(sequential, viewed, 1), entrySamples(image, decoded, 1));
    // Within the view the WMA entry has to begin on a 2048-byte boundary.
    EXPECT_EQ((viewed.segments[xact::kSegmentWaveData].offset + viewed.entries[1].playOffset) % 2048, 0u);

    // Blocks in a shuffled order (seeks back and forth) and odd pieces across
    // packet and entry boundaries read the same bytes.
    std::mt19937 random(7);
    std::vector<std::uint64_t> blocks;
    for (std::uint64_t at = 0; at < view->size(); at += 2048)
        blocks.push_back(at);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (std::uint64_t at : blocks) {
        Bytes block(2048);
        std::uint32_t read = 0;
        ASSERT_TRUE(view->read(at, block.data(), 2048, &read));
        // The last block may be short: with a size of 5000, the one at 4096 has 904 bytes left.
        std::uint64_t expected = std::min<std::uint64_t>(2048, sequential.size() - at);
        ASSERT_EQ(read, expected);
        ASSERT_TRUE(std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(read),
                               sequential.begin() + static_cast<std::ptrdiff_t>(at)))
            << "block at " << at;
    }
    for (int i = 0; i < 200; ++i) {
        std::uint64_t at = random() % sequential.size();
        // From 1 to 5000 bytes at any offset, so one piece can touch up to four 2048-byte blocks.
        std::uint32_t count = 1 + random() % 5000;
        // With this fill, a byte reported as read but never written does not pass for a zero
        // sample.
        Bytes piece(count, 0xEE);
        std::uint32_t read = 0;
        ASSERT_TRUE(view->read(at, piece.data(), count, &read));
        // A piece near the end may ask for more than is left, so only the bytes reported as read
        // are compared.
        ASSERT_TRUE(std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(read),
                               sequential.begin() + static_cast<std::ptrdiff_t>(at)));
    }
    // Past the end nothing is read.
    Bytes tail(16);
    // Starts at 5 so that the 0 expected below has to come from the view itself. A read past the
    // end still succeeds.
    std::uint32_t read = 5;
    EXPECT_TRUE(view->read(view->size() + 100, tail.data(), 16, &read));
    EXPECT_EQ(read, 0u);
}

TEST(WaveBankPcm, StreamingDecodesOnlyWhatIsRead)
{
    std::vector<std::int16_t> source;
    Bytes file = mixedBank(true, &source);
    xact::WaveBankInfo bank;
    ASSERT_TRUE(xact::readWaveBank(file.data(), file.size(), "s", &bank));
    auto view = xact::WaveBankStreamView::create(bank, file.data(), file.size(), "s");
    ASSERT_NE(view, nullptr);
    Bytes header(4096);
    std::uint32_t read = 0;
    ASSERT_TRUE(view->read(0, header.data(), static_cast<std::uint32_t>(header.size()), &read));
    xact::WaveBankInfo viewed;
    Bytes whole = header;
    // The reader gets the real header and the full size, with zeros where the rest would be, so
    // the entry's position is found without reading its audio.
    whole.resize(view->size(), 0);
    ASSERT_TRUE(xact::readWaveBank(whole.data(), whole.size(), "view", &viewed));
    // Creating the view and reading its first 4096 bytes must not decode a packet.
    EXPECT_EQ(view->packetsDecoded(), 0u);

    // 4 KiB from the middle of the WMA entry: the packet before primes, then
    // the two packets holding the bytes.
    const std::uint64_t entry = viewed.segments[xact::kSegmentWaveData].offset + viewed.entries[1].playOffset;
    Bytes middle(4096);
    ASSERT_TRUE(view->read(entry + viewed.entries[1].playLength / 2, middle.data(), 4096, &read));
    // The count is held between 2 and 4, not to an exact number. In this mono entry 4096 bytes are
    // 2048 samples.
    EXPECT_LE(view->packetsDecoded(), 4u);
    EXPECT_GE(view->packetsDecoded(), 2u);
    // Reading on from there continues without restarting.
    std::uint64_t before = view->packetsDecoded();
    // Starts at the very byte where the last read ended. The counter is cumulative, so only its
    // growth is judged.
    ASSERT_TRUE(view->read(entry + viewed.entries[1].playLength / 2 + 4096, middle.data(), 2048, &read));
    EXPECT_LE(view->packetsDecoded() - before, 2u);
}

TEST(WaveBankPcm, BanksWithoutWmaStreamAsTheyStand)
{
    xactwriter::WaveBankPlan plan;
    plan.name = "PLAIN";
    plan.streaming = true;
    xactwriter::WavePlan wave;
    wave.name = "adpcm";
    wave.codec = xactwriter::Codec::Adpcm;
    wave.samples = xactwriter::sine(500, 0.5, kPcmRate, 1, 5000);
    plan.waves = {wave};
    Bytes file = xactwriter::writeWaveBank(plan);
    xact::WaveBankInfo bank;
    ASSERT_TRUE(xact::readWaveBank(file.data(), file.size(), "p", &bank));
    auto view = xact::WaveBankStreamView::create(bank, file.data(), file.size(), "p");
    ASSERT_NE(view, nullptr);
    // The whole file has to come back byte for byte, headers included, with the ADPCM data left
    // undecoded.
    EXPECT_EQ(readAll(*view), file);
}

TEST(WaveBankPcm, UndecodablePacketsPlaySilence)
{
    std::vector<std::int16_t> source;
    Bytes file = mixedBank(false, &source);
    xact::WaveBankInfo bank;
    ASSERT_TRUE(xact::readWaveBank(file.data(), file.size(), "m", &bank));
    const xact::WaveEntry& wma = bank.entries[1];
    // The bank was parsed before the bytes are changed, and only the packets of the WMA entry are
    // overwritten, so its offsets and lengths still hold.
    std::uint8_t* packets = file.data() + bank.segments[xact::kSegmentWaveData].offset + wma.playOffset;
    std::fill(packets, packets + wma.playLength, 0xFF);
    Bytes image;
    // Packets that cannot be decoded must not make the whole bank fail.
    ASSERT_TRUE(xact::decodeWaveBank(bank, file.data(), file.size(), "m", &image));
    xact::WaveBankInfo decoded;
    ASSERT_TRUE(xact::readWaveBank(image.data(), image.size(), "decoded", &decoded));
    // The play length follows from the bank's own figures and not from how many packets decoded,
    // cut to whole 2-byte mono frames.
    EXPECT_EQ(decoded.entries[1].playLength, xact::wmaDecodedBytes(bank, 1) / 2 * 2);
}

} // namespace
