// The sample data: a "data" folder of our own making that the game boots on
// without the real game data. It holds the seven pack archives (SYSTEM with
// the boot's three fonts; GAME with the master table "vorlanth/table.cl3",
// the system texts "vorlanth/TextData.bin", the system, front-end and town
// layouts, the town's activity animations and pictures; the valley hut's
// dungeon (SampleDungeon.h); the town library's request event and its event
// scene, with the scene's script and talk data in SCRIPT; every one with a
// note file) and a silent sound-bank set with its global settings and the
// scene's voice cue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sampledata {

// Writes the folder's contents into dataFolder (made when missing). False,
// with the reason, when a file cannot be written.
bool writeSampleData(const std::filesystem::path& dataFolder, std::string* error);

// The card layer's store-item table of the folder ("DATABASE/mStoreItem.gbin"):
// one record for every product of the online shops' catalogue, named by its
// store code, its help text the product's name.
std::vector<std::uint8_t> storeItemTable();

} // namespace sampledata
