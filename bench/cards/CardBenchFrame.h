// What the card layer's benchmarks share: a texture of scrambled texels to
// draw from, the GAME archive made of fixture files and mounted, tables handed
// to the database, and the median of a run's figures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GptTexture;

// A pool texture whose texels are scrambled by the seed.
GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed);

// Writes the files (paths inside the archive) into a GAME archive in a
// folder of its own, kept for the program, and mounts it in place of any
// earlier one; false when it cannot be written or mounted.
bool benchMountGame(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files);
// Hands a table's file to the database as if its load had ended.
void benchInstallTable(int id, const std::vector<std::uint8_t>& file);
// The median; the values are sorted.
double benchMedian(std::vector<double>& values);
