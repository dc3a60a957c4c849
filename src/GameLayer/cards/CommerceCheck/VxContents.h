// Packages of the store-item table and their grant into the card layer's
// system save: what a package holds, how many of its units fit within the
// save's limits (each shortfall a line of a log), and the grant of a number
// of units (each thing granted a line).
#pragma once

#include <cstdint>

struct VxLogWork;

inline constexpr int kVxContentSlots = 20;
inline constexpr int kVxPackSlots = 15;

struct VxCCEntry {
    std::int32_t id;
    std::int32_t count;
};

// A package's contents: the filled slots in order, one entry an id (the
// counts of repeated ids added into the first).
struct VxCCContents {
    VxCCEntry contents[kVxContentSlots];
    std::int32_t contentCount;
    VxCCEntry packs[kVxPackSlots];
    std::int32_t packCount;
};

// Per-unit amounts of a package's effect items.
struct VxCCTotals {
    std::int64_t type0;
    std::int64_t secondCurrency;
    std::int64_t stones[5];
};

// The most of a stone a package may bring the player to.
inline constexpr std::int64_t kVxStoneLimit = 99;
inline constexpr std::int64_t kVxSecondCurrencyLimit = 99999999;

void VxCCCollectContents(const std::uint8_t* package, VxCCContents* contents);
// Adds an effect item's amounts, count times, into the totals; other items add nothing.
void VxCCSumSpecial(const std::uint8_t* item, std::int32_t count, VxCCTotals* totals);
// The units of the package (at most `units`) that fit; a line in the log for
// each limit that holds fewer.
std::int32_t VxCC_ContentsGetCheck(const std::uint8_t* package, std::int32_t units, VxLogWork* log);
// Grants that many units of the package: 1.
std::int32_t VxCC_ContentsGet(const std::uint8_t* package, std::int32_t units, VxLogWork* log);
// "<pieces> x <units>" style count text in one shared buffer.
const char* VxCountText(std::int64_t pieces, std::int32_t units, std::int32_t suffix);

// The store-item package texts.
const char* VxCCPackageName(const std::uint8_t* package);

// How many units of package `index` wait for delivery. Nothing in the game
// supplies them yet: 0 for every package. Tests install a source.
using VxCCUnitsSource = std::int32_t (*)(std::uint32_t index, const std::uint8_t* package);
std::int32_t VxCCUnitsToDeliver(std::uint32_t index, const std::uint8_t* package);
VxCCUnitsSource VxCCSetUnitsSource(VxCCUnitsSource source);
