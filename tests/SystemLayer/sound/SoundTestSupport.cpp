/*
 * Gives the sound tests a scratch game folder, sends SDL's output to a file and turns that file
 * into figures. The working directory and SDL's environment variables belong to the whole process,
 * so both objects that set them are made before the sound starts. Banks are written next,
 * waitForMix paces the test by mixed frames, and the recording is then read back and measured.
 */
#include "SoundTestSupport.h"

#include "BankSet.h"
#include "Platform/SoundDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace soundtest {

GameFolder::GameFolder()
{
    // Taken before the chdir, since the destructor goes back to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(data());
    if (::chdir(dir_.path().c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir_.path();
}

GameFolder::~GameFolder()
{
    // Runs before dir_ is destroyed, so the process has left the folder by then.
    if (::chdir(previous_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previous_;
}

bool waitForMix(double seconds, const std::function<void()>& step)
{
    // The target is fixed once: 0.1 s at 48000 Hz is 4800 frames from now.
    const std::uint64_t due = platform::soundDeviceLevels().mixedFrames +
                              static_cast<std::uint64_t>(seconds * platform::soundDeviceSampleRate());
    return testsupport::waitFor([&] {
        if (step)
            step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return platform::soundDeviceLevels().mixedFrames >= due;
    });
}

void writeBanks(const GameFolder& folder, const std::vector<std::string>& only, bool tones, bool settings,
                double effectSeconds, double voiceSeconds)
{
    xactwriter::BankSetOptions options;
    options.toneSeconds = effectSeconds;
    options.voiceSeconds = voiceSeconds;
    options.silent = !tones;
    options.only = only;
    options.settings = settings;
    std::string error;
    ASSERT_TRUE(xactwriter::writeBankSet(folder.data(), options, &error)) << error;
}

MixRecording::MixRecording() : file_(dir_.path() / "mix.raw")
{
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
}

std::vector<float> MixRecording::left() const
{
    std::vector<std::uint8_t> bytes = testsupport::readFile(file_);
    // A frame is two 4-byte floats, left first; a partly written last frame is dropped by the
    // division.
    std::vector<float> samples(bytes.size() / 8);
    for (std::size_t i = 0; i < samples.size(); ++i)
        std::memcpy(&samples[i], bytes.data() + i * 8, sizeof(float));
    return samples;
}

ToneFigures measureTone(const std::vector<float>& samples, double threshold, std::size_t margin)
{
    ToneFigures figures;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > threshold) {
            if (!figures.audible)
                figures.first = i;
            figures.last = i;
            figures.audible = true;
        }
    }
    // A tone too short for both margins keeps audible, first and last, but its other figures stay
    // 0.
    if (!figures.audible || figures.last - figures.first <= 2 * margin)
        return figures;
    std::size_t from = figures.first + margin;
    std::size_t to = figures.last - margin;
    double sum = 0.0;
    std::size_t crossings = 0;
    for (std::size_t i = from; i < to; ++i) {
        figures.peak = std::max(figures.peak, static_cast<double>(std::fabs(samples[i])));
        sum += static_cast<double>(samples[i]) * samples[i];
        // One rising crossing per cycle: 88 in 9600 samples at 48000 Hz give 440 Hz.
        if (i > from && samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;
    }
    figures.rms = std::sqrt(sum / static_cast<double>(to - from));
    figures.frequency = static_cast<double>(crossings) * kMixRate / static_cast<double>(to - from);
    return figures;
}

} // namespace soundtest
