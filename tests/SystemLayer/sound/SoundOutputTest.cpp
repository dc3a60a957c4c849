// What reaches the speakers, recorded by SDL's disk audio driver (real time:
// the tones are short): cue volumes, MS-ADPCM and WMA entries in memory and
// streaming against their source, and the PCM stream voice on the same mix.
#include <gtest/gtest.h>

#include "Platform/SoundDevice.h"
#include "Platform/SoundStream.h"
#include "SoundTestSupport.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "support/MovieFixtures.h"
#include "SystemLayer/sound/XactCore.h"
#include "XactWriter.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace soundtest;

// The source tones are made at 22050 Hz but recorded from a 48000 Hz mix, so recorded sample
// counts become seconds through kMixRate and not through this rate.
constexpr int kRate = 22050;
constexpr double kFrequency = 441.0;
constexpr double kPeak = 0.5;
// In the recording 0.3 s is about 14400 samples. measureTone leaves out 2400 at each end, so some
// 9600 remain to be measured; a tone of 0.1 s or less would give no figures.
constexpr double kSeconds = 0.3;

// Audible stretches of the recording, split where it is silent for 50 ms.
std::vector<std::vector<float>> tones(const std::vector<float>& samples)
{
    std::vector<std::vector<float>> found;
    // 2400 samples. A sine also drops under the 0.01 limit around each zero crossing, but at 441
    // Hz those come about 54 samples apart, so they do not split a tone.
    const std::size_t gap = kMixRate / 20;
    std::size_t start = 0;
    std::size_t lastLoud = 0;
    bool inside = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Quiet samples change nothing, so lastLoud stays at the last audible one and the length
        // of a silence is known when the next loud sample comes.
        if (std::fabs(samples[i]) <= 0.01f)
            continue;
        if (inside && i - lastLoud > gap) {
            // The piece ends just after its last loud sample, so the silence belongs to neither
            // neighbour and the size of a piece is the audible length of the tone.
            found.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(start),
                               samples.begin() + static_cast<std::ptrdiff_t>(lastLoud + 1));
            inside = false;
        }
        if (!inside)
            start = i;
        inside = true;
        lastLoud = i;
    }
    // The last tone has no loud sample after it to close it. A recording that is silent throughout
    // skips this and gives an empty list.
    if (inside)
        found.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(start),
                           samples.begin() + static_cast<std::ptrdiff_t>(lastLoud + 1));
    return found;
}

xactwriter::WavePlan tone(const char* name, xactwriter::Codec codec)
{
    xactwriter::WavePlan wave;
    wave.name = name;
    wave.codec = codec;
    wave.sampleRate = kRate;
    wave.samples = xactwriter::sine(kFrequency, kPeak, kRate, 1, static_cast<std::size_t>(kSeconds * kRate));
    return wave;
}

// A wave bank and a sound bank named bank, one cue per wave.
void writeToneBank(const GameFolder& folder, const char* bank, bool streaming, const std::vector<xactwriter::WavePlan>& waves)
{
    // Written before the sound bank is planned, since the codes it returns go into each sound
    // below.
    xactwriter::GlobalSettingsFile settings = xactwriter::writeGlobalSettings(xactwriter::gameGlobalSettings());
    ASSERT_TRUE(testsupport::writeFile(folder.data() / "VorlanthSteamSound.xgs", settings.bytes));
    xactwriter::WaveBankPlan wavePlan;
    wavePlan.name = bank;
    wavePlan.streaming = streaming;
    wavePlan.waves = waves;
    xactwriter::SoundBankPlan soundPlan;
    soundPlan.name = bank;
    soundPlan.waveBankNames = {bank};
    for (std::size_t i = 0; i < waves.size(); ++i) {
        xactwriter::SoundPlan sound;
        // Wave, sound and cue share the index i, which ties the name of a cue to its wave.
        sound.wave = static_cast<std::uint16_t>(i);
        sound.rpcCodes = settings.rpcCodes;
        soundPlan.sounds.push_back(sound);
        soundPlan.cues.push_back({waves[i].name, static_cast<std::uint16_t>(i)});
    }
    std::string error;
    std::vector<std::uint8_t> waveBytes = xactwriter::writeWaveBank(wavePlan, &error);
    // An empty result is the writer's sign of failure, with the reason in error.
    ASSERT_FALSE(waveBytes.empty()) << error;
    ASSERT_TRUE(testsupport::writeFile(folder.data() / (std::string(bank) + ".xwb"), waveBytes));
    ASSERT_TRUE(testsupport::writeFile(folder.data() / (std::string(bank) + ".xsb"), xactwriter::writeSoundBank(soundPlan)));
}

class SoundOutput : public ::testing::Test {
protected:
    // Releases the core before closing the device. The fixture's members are destroyed only after
    // this, so the recording and the game folder still exist while the device closes.
    void TearDown() override
    {
        core_.reset();
        platform::soundDeviceClose();
    }

    // Tests that play cues write their banks before calling this. The movie test calls it with an
    // empty data folder, so Init has to return 0 there as well.
    void start()
    {
        core_ = std::make_unique<XactCore>();
        ASSERT_EQ(core_->Init(), 0u);
        core_->Update();
    }

    // Plays the selected cue at a volume to its end, then 100 ms of silence:
    // waited for in what the mix has mixed, since on a busy machine the mixing
    // thread falls behind the wall clock and a plain sleep can leave too
    // little silence to part one tone from the next.
    void playToEnd(float volume)
    {
        // A new player takes just the cue index from selected_, so one selection can be played
        // again at another volume.
        MsaPlayer player;
        player.cueIndex = selected_.cueIndex;
        player.volume = volume;
        ASSERT_NE(player.cueIndex, kXactNoCue);
        core_->Play(&player);
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                core_->Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return core_->GetState(&player) == kPlayerEnded;
            },
            5.0));
        core_->Stop(&player, true);
        // 0.1 s is 4800 samples at the mix rate, twice the gap at which tones() splits.
        ASSERT_TRUE(waitForMix(0.1));
    }

    // Made together with the fixture, so SDL's driver settings are in the environment before
    // start() brings up the sound.
    MixRecording recording_;
    GameFolder folder_;
    std::unique_ptr<XactCore> core_;
    MsaPlayer selected_;
};

TEST_F(SoundOutput, HalfVolumeGivesHalfTheAmplitude)
{
    writeToneBank(folder_, "SE", false, {tone("SINE", xactwriter::Codec::Pcm16)});
    start();
    core_->SetCueName(&selected_, "SINE");
    playToEnd(1.0f);
    playToEnd(0.5f);
    std::vector<std::vector<float>> found = tones(recording_.left());
    ASSERT_EQ(found.size(), 2u);
    ToneFigures full = measureTone(found[0]);
    ToneFigures half = measureTone(found[1]);
    EXPECT_NEAR(full.peak, kPeak, 0.02);
    // Both tones take the same way through the mix, so their ratio is held to 0.01 while the
    // absolute peak above is allowed 0.02.
    EXPECT_NEAR(half.peak / full.peak, 0.5, 0.01);
    EXPECT_NEAR(half.rms / full.rms, 0.5, 0.01);
    EXPECT_NEAR(half.frequency, kFrequency, 5.0);
}

TEST_F(SoundOutput, AdpcmAndWmaMatchTheirSourceInMemoryAndStreaming)
{
    const std::vector<xactwriter::WavePlan> waves = {tone("ADPCM", xactwriter::Codec::Adpcm),
                                                     tone("WMA", xactwriter::Codec::Wma)};
    writeToneBank(folder_, "SE", false, waves);
    // The same samples under other names, so that the streaming bank is judged against the same
    // source as the one in memory.
    std::vector<xactwriter::WavePlan> music = waves;
    music[0].name = "MD01";
    music[1].name = "MD02";
    writeToneBank(folder_, "BGM", true, music);
    start();
    for (const char* name : {"ADPCM", "WMA"}) {
        core_->SetCueName(&selected_, name);
        playToEnd(1.0f);
    }
    // No .hca file is written here: the folder and the stem of each path are the names of the
    // streaming bank and of its cue.
    for (const char* path : {"/BGM/MD01.hca", "/BGM/MD02.hca"}) {
        core_->SetFile(&selected_, nullptr, path);
        playToEnd(1.0f);
    }
    std::vector<std::vector<float>> found = tones(recording_.left());
    ASSERT_EQ(found.size(), 4u);
    // In the order of playing, which is also the order of the tones in the recording.
    const char* what[] = {"ADPCM in memory", "WMA in memory", "ADPCM streaming", "WMA streaming"};
    for (std::size_t i = 0; i < found.size(); ++i) {
        ToneFigures figures = measureTone(found[i]);
        EXPECT_NEAR(figures.peak, kPeak, 0.03) << what[i];
        // A sine's RMS is its peak divided by the square root of 2, here about 0.354.
        EXPECT_NEAR(figures.rms, kPeak / std::sqrt(2.0), 0.02) << what[i];
        EXPECT_NEAR(figures.frequency, kFrequency, 5.0) << what[i];
        EXPECT_NEAR(static_cast<double>(found[i].size()) / kMixRate, kSeconds, 0.03) << what[i];
    }
}

// 16-bit stereo frames of the test sine, at the mix rate, preceded by 50 ms
// of silence so that each stream tone stands apart in the recording.
std::vector<std::int16_t> streamTone()
{
    const std::size_t silence = kMixRate / 20;
    const auto frames = static_cast<std::size_t>(kSeconds * kMixRate);
    // Two values per frame, all zero at first: 2 * (2400 + 14400) = 33600, of which the first 4800
    // stay zero as the silence.
    std::vector<std::int16_t> samples(2 * (silence + frames), 0);
    for (std::size_t i = 0; i < frames; ++i) {
        double value = kPeak * std::sin(2.0 * M_PI * kFrequency * static_cast<double>(i) / kMixRate);
        auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
        // Both channels get the same value, so the left one alone, which is what the recording
        // returns, is enough to judge the tone.
        samples[2 * (silence + i)] = sample;
        samples[2 * (silence + i) + 1] = sample;
    }
    return samples;
}

TEST_F(SoundOutput, TheStreamVoicePlaysBesideTheCuesAtItsVolume)
{
    writeToneBank(folder_, "SE", false, {tone("SINE", xactwriter::Codec::Pcm16)});
    start();
    std::unique_ptr<platform::SoundStream> stream = platform::SoundStream::create(2, kMixRate);
    ASSERT_NE(stream, nullptr);
    const std::vector<std::int16_t> samples = streamTone();
    // submit() and framesPlayed() count frames, so the two channels are divided out.
    const std::size_t frames = samples.size() / 2;
    for (float volume : {1.0f, 0.5f}) {
        stream->setVolume(volume);
        ASSERT_TRUE(stream->submit(samples.data(), frames));
        ASSERT_TRUE(testsupport::waitFor([&] { return stream->queued() == 0; }, 5.0));
        // An empty queue is not taken as the end of the sound: another 0.1 s is mixed before the
        // volume changes for the next pass.
        ASSERT_TRUE(waitForMix(0.1));
    }
    // The leading silence counts too: two passes of 16800 frames make 33600.
    EXPECT_EQ(stream->framesPlayed(), 2 * frames);
    // A cue after the stream: both reach the one mix.
    core_->SetCueName(&selected_, "SINE");
    playToEnd(1.0f);
    std::vector<std::vector<float>> found = tones(recording_.left());
    ASSERT_EQ(found.size(), 3u);
    ToneFigures full = measureTone(found[0]);
    ToneFigures half = measureTone(found[1]);
    ToneFigures cue = measureTone(found[2]);
    EXPECT_NEAR(full.peak, kPeak, 0.02);
    EXPECT_NEAR(half.peak / full.peak, 0.5, 0.01);
    EXPECT_NEAR(full.frequency, kFrequency, 5.0);
    EXPECT_NEAR(static_cast<double>(found[0].size()) / kMixRate, kSeconds, 0.01);
    EXPECT_NEAR(cue.peak, full.peak, 0.02);
}

// A movie's sound goes out on a stream voice of the same mix: its 440 Hz tone
// while it plays, nothing at movie volume 0.
TEST_F(SoundOutput, AMoviesSoundReachesTheMixAtTheMovieVolume)
{
    start();
    platform::MovieClipPlan plan = testsupport::toneClip(32, 32);
    plan.frames = 15; // one second
    const auto path = folder_.data() / "tone.asf";
    ASSERT_TRUE(testsupport::writeFile(path, testsupport::movieClipBytes(plan)));
    DShow* movie = lowMovieObject();
    for (float volume : {1.0f, 0.0f}) {
        movie->SetVolume(volume);
        ASSERT_TRUE(movie->Open(path.c_str(), nullptr));
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                movie->Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return movie->GetState() == 0;
            },
            10.0));
        movie->Update();
        ASSERT_TRUE(waitForMix(0.1));
    }
    // The movie object does not belong to the fixture, so it is reset here, while TearDown has yet
    // to close the device.
    lowMovieReset();
    std::vector<std::vector<float>> found = tones(recording_.left());
    // Two passes but one tone: at volume 0 no sample may rise above the 0.01 limit of tones().
    ASSERT_EQ(found.size(), 1u) << "the movie at volume 0 is silent";
    ToneFigures figures = measureTone(found[0]);
    EXPECT_NEAR(figures.frequency, 440.0, 5.0);
    EXPECT_NEAR(figures.peak, 0.5, 0.1);
    EXPECT_NEAR(static_cast<double>(found[0].size()) / kMixRate, 1.0, 0.1);
}

} // namespace
