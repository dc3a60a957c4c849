// One iteration plays a 1920×1080 clip of 30 frames (15 per second, with its
// sound decoded too) as fast as it decodes: the movie clock runs far ahead,
// so every frame is due at once. The main thread takes each new frame from
// the ring and copies it into the pool's "movie" texture, swapping red and
// blue, then uploads it once the ring is let go, as the movie handles do
// every game frame; between frames it waits a little instead of spinning,
// as a frame loop does. The first benchmark leaves the texture out and shows
// what decoding and conversion alone reach.
//
// Counters: frames decoded and converted per second, that as a multiple of
// the clip's real time (the baseline, 1.0), textures uploaded per second,
// and the CPU time of the whole process per frame with the multiple of real
// time it allows on one core: the machine's other load changes the first
// figures, hardly the last two.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <cstring>

#include "BenchDevice.h"
#include "Platform/MovieClipWriter.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/sound/MoviePlayer.h"
#include "support/TestSupport.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 30, kFramesPerSecond = 15;

const std::string& clipPath()
{
    static testsupport::TempDir folder;
    static const std::string path = [] {
        platform::MovieClipPlan plan;
        plan.width = kWidth;
        plan.height = kHeight;
        plan.frames = kFrames;
        plan.framesPerSecond = kFramesPerSecond;
        plan.videoBitRate = 4000000;
        plan.paint = [](int frame, std::uint8_t* rgba) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    std::uint8_t* at = rgba + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                    at[0] = static_cast<std::uint8_t>(x + frame * 8);
                    at[1] = static_cast<std::uint8_t>(y);
                    at[2] = static_cast<std::uint8_t>((x ^ y) + frame);
                    at[3] = 255;
                }
            }
        };
        const std::string file = (folder.path() / "bench.asf").string();
        return platform::writeMovieClip(file, plan) ? file : std::string();
    }();
    return path;
}

void playClip(benchmark::State& state, bool upload)
{
    if (clipPath().empty()) {
        state.SkipWithError("clip not written");
        return;
    }
    GptTexture* texture = nullptr;
    if (upload) {
        if (!benchOpenGpt()) {
            state.SkipWithError("no OpenGL context");
            return;
        }
        texture = gptCreateTexture("movie", kWidth, kHeight);
        if (texture == nullptr || texture->low.texture == nullptr) {
            state.SkipWithError("no movie texture");
            return;
        }
    }
    DShow player;
    // The clock's first reading starts the movie; every later one lies far
    // ahead of it, so every frame is due at once.
    std::atomic<int> readings{0};
    player.setClockSource([&readings] { return readings++ == 0 ? 0 : std::uint64_t{1} << 40; });
    std::int64_t decoded = 0, uploaded = 0;
    double seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        readings = 0;
        if (!player.Open(clipPath().c_str(), nullptr)) {
            state.SkipWithError("clip does not open");
            break;
        }
        while (player.GetState() != 0) {
            player.Update();
            if (!player.TakeNewFrame()) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                continue;
            }
            if (texture == nullptr)
                continue;
            auto* pixels = static_cast<std::uint8_t*>(texture->low.texture->lockLayer(0, kLockWrite));
            player.LockFrame();
            const std::uint8_t* frame = player.GetFrame();
            if (frame != nullptr && pixels != nullptr) {
                for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth) * kHeight; ++i) {
                    pixels[4 * i + 0] = frame[4 * i + 2];
                    pixels[4 * i + 1] = frame[4 * i + 1];
                    pixels[4 * i + 2] = frame[4 * i + 0];
                    pixels[4 * i + 3] = frame[4 * i + 3];
                }
                ++uploaded;
            }
            player.UnlockFrame();
            // The upload runs with the ring let go: the decoder may hand
            // over its next frame meanwhile.
            texture->low.texture->unlockLayer(0);
        }
        decoded += player.renderer().framesRendered();
        player.Update();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (texture != nullptr)
        gptReleaseTexture(texture);
    if (seconds > 0 && decoded > 0) {
        state.counters["decoded_fps"] = static_cast<double>(decoded) / seconds;
        state.counters["x_realtime"] = static_cast<double>(decoded) / kFramesPerSecond / seconds;
        state.counters["uploads_per_s"] = static_cast<double>(uploaded) / seconds;
        state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / static_cast<double>(decoded);
        state.counters["x_realtime_one_core"] = static_cast<double>(decoded) / kFramesPerSecond / cpuSeconds;
    }
}

void MovieDecodeConvert(benchmark::State& state) { playClip(state, false); }
void MovieDecodeConvertUpload(benchmark::State& state) { playClip(state, true); }
BENCHMARK(MovieDecodeConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(MovieDecodeConvertUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
