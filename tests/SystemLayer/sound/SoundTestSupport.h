// Shared by the sound tests: a game folder to run in, bank sets written into
// its "data" folder, and the mix recorded by SDL's disk audio driver.
#pragma once

#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace soundtest {

// A temporary working folder with "data" inside; the process works in it
// until the object goes away.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    std::filesystem::path data() const { return dir_.path() / "data"; }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    testsupport::TempDir dir_;
    std::filesystem::path previous_;
};

// Writes the game's bank set (silent unless tones) into data(): all banks,
// or only those named. With settings false the global settings are left out.
// Effect and voice cues last the given seconds.
void writeBanks(const GameFolder& folder, const std::vector<std::string>& only = {}, bool tones = false,
                bool settings = true, double effectSeconds = 0.25, double voiceSeconds = 0.25);

// Records the mix into a file: SDL's disk driver writes 32-bit float stereo
// at 48 kHz in real time. Must be made before the sound device first opens in
// the process (SDL picks its driver once): such a test runs in a process of
// its own, as ctest runs every test.
class MixRecording {
public:
    MixRecording();
    std::vector<float> left() const; // the left channel so far

private:
    testsupport::TempDir dir_;
    std::filesystem::path file_;
};

constexpr int kMixRate = 48000;

// Waits until the open sound device has mixed the given seconds more, calling
// step (when given) every 5 ms meanwhile: what a cue has played follows the
// mix, and on a busy machine the mixing thread falls behind the wall clock.
// False when the mix stalls for good.
bool waitForMix(double seconds, const std::function<void()>& step = {});

// Figures of a recorded tone.
struct ToneFigures {
    std::size_t first = 0; // first sample above the threshold
    std::size_t last = 0;  // last one
    double peak = 0.0;     // over the middle of the tone
    double rms = 0.0;
    double frequency = 0.0; // from rising zero crossings
    bool audible = false;
};
// Measures between the first and last samples above threshold, leaving out
// margin samples at both ends.
ToneFigures measureTone(const std::vector<float>& samples, double threshold = 0.01, std::size_t margin = 2400);

} // namespace soundtest
