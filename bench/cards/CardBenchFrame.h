// What the card layer's benchmarks share: a texture of scrambled texels to
// draw from, the GAME archive made of fixture files and mounted, tables handed
// to the database, a frame timed against the bare frame, and the median of a
// run's figures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {
class State;
}
namespace testsupport {
struct Tables;
}

struct GptTexture;

// A pool texture whose texels are scrambled by the seed.
GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed);

using BenchFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The program has one GAME archive (the file layer mounts an archive id
// once and never lets it go), made of the files every benchmark adds before
// main, at namespace scope: `const bool added = benchAddGameFiles(...);`.
// A path added twice must bring the same bytes. True.
bool benchAddGameFiles(BenchFiles files);
// Writes every added file into the archive, in a folder kept for the
// program, and mounts it, on the first call; the same answer afterwards.
// False when it cannot be written or mounted, or a path was added with two
// different contents.
bool benchMountGame();
// The small card pictures m01_001 to m01_060 ("CardSmall/m01_NNN_0.tid",
// 128 x 180, a shade each) that the deck editor and the gallery draw.
BenchFiles benchCardSmallPictures();
// Hands a table's file to the database as if its load had ended.
void benchInstallTable(int id, const std::vector<std::uint8_t>& file);
// A database made afresh of every table of `tables`, set up and indexed;
// false when it cannot be made or has no system area.
bool benchMakeDatabase(const testsupport::Tables& tables);
// The start of a benchmark's 2D frame: the file pump, the frame reset and
// render pass 3 in the default screen space with the mixing shader.
void benchBeginFrame2D();
// Runs warmFrames of the screen (120 unless given), then times it and the bare frame (its start
// and the present alone) alternately, frames of each (300) an iteration, and
// reports the medians of both, wall time and the main thread's CPU time
// (FrameTimes), with the frame figures.
void benchTimeAgainstBareFrame(benchmark::State& state, const std::function<void()>& screenFrame, int frames = 300,
                               int warmFrames = 120);
// The median; the values are sorted.
double benchMedian(std::vector<double>& values);
