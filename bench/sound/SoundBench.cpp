// Sound: how many frames from mmPlaySE to the first mixing pass that carries
// the effect (dummy audio driver, the update at 60 frames per second, the
// call made just after an update: the worst place in a frame), and WMA
// decoding speed as a multiple of real time on one core.
#include <benchmark/benchmark.h>

#include "PackWriter.h"
#include "Platform/SoundDevice.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/WaveBankPcm.h"
#include "XactWriter.h"
#include "support/TestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// One 60 Hz frame, rounded up to a whole microsecond (16666.67).
constexpr auto kFrame = std::chrono::microseconds(16667);

// A game folder with an audible effect bank and the GAME archive holding the
// effect sheet; the layer started and the sheet loaded.
struct SoundGame {
    testsupport::TempDir dir;
    // Stays false when any step of the constructor returns early; the benchmark then skips itself.
    bool ready = false;

    // The audio driver is set without overwriting, so one already chosen in the environment wins.
    // Each later step needs the ones before it, and the first failure ends the set-up.
    SoundGame()
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::filesystem::path data = dir / "data";
        std::filesystem::create_directories(data);
        xactwriter::GlobalSettingsFile settings = xactwriter::writeGlobalSettings(xactwriter::gameGlobalSettings());
        xactwriter::WaveBankPlan waves;
        waves.name = "SE";
        xactwriter::WavePlan tone;
        tone.name = "DECIDE";
        // 4410 samples at 22050 Hz make a tone of 0.2 s.
        tone.samples = xactwriter::sine(440, 0.5, 22050, 1, 4410);
        waves.waves = {tone};
        xactwriter::SoundBankPlan sounds;
        sounds.name = "SE";
        sounds.waveBankNames = {"SE"};
        xactwriter::SoundPlan sound;
        // These codes come from the global settings written above, so the settings have to be made
        // before the sound.
        sound.rpcCodes = settings.rpcCodes;
        sounds.sounds = {sound};
        sounds.cues = {{"DECIDE", 0}};
        packwriter::PackWriter game(data, "GAME", packwriter::Options{});
        game.add("vorlanth/sound/se/SE.acb", testsupport::patternedBytes(500, 1));
        // The condition stops at its first failure. Both banks and the archive are finished before
        // the folder becomes the working directory, from which the relative path "data/GAME.cpk"
        // is then resolved.
        if (!testsupport::writeFile(data / "VorlanthSteamSound.xgs", settings.bytes) ||
            !testsupport::writeFile(data / "SE.xwb", xactwriter::writeWaveBank(waves)) ||
            !testsupport::writeFile(data / "SE.xsb", xactwriter::writeSoundBank(sounds)) || !game.finish() ||
            ::chdir(dir.path().c_str()) != 0 || GameMemory::init() != 0)
            return;
        FsoInitParams params{172, 0, 155, 0};
        MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
        // File system, archive, sound layer, sheet: each call relies on the one before it.
        if (!fsoInit(&params, 0) || !fsoEntryArchive(kArchiveGame, "data/GAME.cpk", nullptr, 0, 0) || !mmInit(&heaps) ||
            !mmInstFile(1, kArchiveGame, "/vorlanth/sound/se/SE.acb", 3))
            return;
        // The sheet is not ready when the install call returns, so every poll pumps the file
        // system before it asks again.
        ready = testsupport::waitFor([] {
            fsoPump();
            return mmIsAcbLoaded(1);
        });
    }
};

void frame()
{
    mmUpdateSound(60.0f);
    mmUpdateMovies(60.0f);
    mmUpdateSystem();
}

void BM_CueStartLatency(benchmark::State& state)
{
    // Built on the first call and kept, so repeated runs share one started layer, or one failed
    // start.
    static SoundGame game;
    if (!game.ready) {
        state.SkipWithError("the sound game could not start");
        return;
    }
    double frames = 0.0;
    for (auto _ : state) {
        // Silence first, then the effect right after an update.
        mmStopSE(true);
        // Six frames, about 100 ms, let the stopped effect leave the mix.
        for (int i = 0; i < 6; ++i) {
            frame();
            std::this_thread::sleep_for(kFrame);
        }
        frame();
        // Read before the call, so only a pass later than this one can end the wait; sound left
        // from the previous iteration cannot.
        const std::uint64_t mark = platform::soundDeviceLevels().passes;
        const auto start = Clock::now();
        mmPlaySE(1, 1, 1.0f);
        // Deadlines step from the start time rather than from the last update, so late wake-ups do
        // not add up.
        auto nextFrame = start + kFrame;
        while (platform::soundDeviceLevels().lastAudiblePass <= mark) {
            if (Clock::now() >= nextFrame) {
                frame();
                nextFrame += kFrame;
            }
            // The polling step limits the precision of the result: 0.2 ms against a frame of 16.7
            // ms.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // An effect that is never heard ends the wait after 2 s and is counted as about 120
            // frames.
            if (Clock::now() - start > std::chrono::seconds(2))
                break;
        }
        const std::chrono::duration<double> latency = Clock::now() - start;
        // The silence before the call stays out of the reported time.
        state.SetIterationTime(latency.count());
        // A latency of 25 ms adds 1.5 frames.
        frames += latency.count() / (1.0 / 60.0);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["target_frames"] = 2.0;
}
BENCHMARK(BM_CueStartLatency)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WmaDecode(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const double seconds = 10.0;
    xactwriter::WaveBankPlan plan;
    plan.name = "WMA";
    xactwriter::WavePlan wave;
    wave.name = "music";
    wave.codec = xactwriter::Codec::Wma;
    wave.channels = channels;
    wave.sampleRate = 44100;
    wave.wmaBlockIndex = 0;          // 929-byte packets
    wave.wmaBytesPerSecondIndex = 4; // 64 kbit/s
    wave.samples = xactwriter::sine(440, 0.5, 44100, channels, static_cast<std::size_t>(seconds * 44100));
    plan.waves = {wave};
    std::string error;
    std::vector<std::uint8_t> file = xactwriter::writeWaveBank(plan, &error);
    xact::WaveBankInfo bank;
    if (file.empty() || !xact::readWaveBank(file.data(), file.size(), "wma", &bank)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::uint8_t> image;
    for (auto _ : state) {
        xact::decodeWaveBank(bank, file.data(), file.size(), "wma", &image);
        benchmark::DoNotOptimize(image.data());
    }
    // Seconds of audio decoded divided by the CPU time spent: a 10 s bank decoded in 250 ms gives
    // 40.
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["target_x_realtime"] = 20.0;
}
BENCHMARK(BM_WmaDecode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
