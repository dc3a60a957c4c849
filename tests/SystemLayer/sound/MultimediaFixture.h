// The multimedia tests' fixture: the game heaps and the file layer with two
// archives (made once per process, as the game makes them), a game folder
// with a bank set, and the layer started on the game heaps.
#pragma once

#include <gtest/gtest.h>

#include "BankSet.h"
#include "SoundTestSupport.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/XactCore.h"
#include "XactWriter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soundtest {

constexpr const char* kSheetPath = "/vorlanth/sound/se/SE.acb";
constexpr const char* kStreamPath = "/vorlanth/sound/se/STREAM.hca";
constexpr const char* kOtherPath = "/vorlanth/sound/se/OTHER.bin";
// A clip of 5 frames (15 per second) of 16 × 16 in the colour below, and a
// file that is no movie.
constexpr const char* kMoviePath = "/movie/OPENING.usm";
constexpr const char* kBrokenMoviePath = "/movie/BROKEN.usm";
// 64 × 32, red in the top half and blue in the bottom half, with a tone.
constexpr const char* kRedBlueMoviePath = "/movie/REDBLUE.usm";
constexpr std::uint8_t kMovieColour[3] = {230, 40, 0};
extern const std::vector<std::uint8_t> kMemorySheet;

// The game heaps and the file layer, with GAME (the cue sheets, a stream
// file, a file of no sound kind, the sound settings) and MOVIE mounted.
void startFileLayer();

// Movie frames land in plain memory the test reads.
struct TestTexture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
const std::uint8_t* textureMemory(void* texture);
// Frames copied into test textures so far.
int textureCopies();
// The movie clip's bytes (written once per process).
const std::vector<std::uint8_t>& movieClip();

class MultimediaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the banks (silent; effects and voices of toneSeconds), starts the
    // layer and, with sheet, loads the effect sheet into slot 1.
    void start(bool sheet = true, double toneSeconds = 0.25);

    // Frames at 60 per second, as fast as they run.
    static void update(int frames);
    // Frames every 5 ms until the condition holds (false after seconds).
    static bool updateUntil(const std::function<bool()>& condition, double seconds = 30.0);
    // Frames every 5 ms while the mix plays the given seconds.
    static void updateFor(double seconds);
    static bool pumpUntil(const std::function<bool()>& condition);
    static void pumpFrames(int frames);

    static std::uint16_t setIndex(int slot, const std::string& name);
    static std::uint16_t seIndex(const std::string& name) { return setIndex(5, name); }
    static int handlesInUse(MmKind kind);

    GameFolder folder_;
};

} // namespace soundtest
