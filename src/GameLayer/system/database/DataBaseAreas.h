// The card layer's two save areas, as the memory card writes and reads them
// byte for byte ("CardSystemData" and "CardSaveData"): fixed-width fields at
// fixed offsets, little-endian (this machine's order), checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/PartShift.h"

inline constexpr std::size_t kSaveDataSystemSize = 169656;
inline constexpr std::size_t kSaveDataGameSize = 60824;

// Where each save area goes in remote storage. The dungeon game saves under
// "SaveData" and "systemData": the card layer's names must not meet them.
inline constexpr const char kCardSaveDataName[] = "CardSaveData";
inline constexpr const char kCardSystemDataName[] = "CardSystemData";

inline constexpr int kCardStatusCount = 3062; // whole records before the owned counts
inline constexpr int kOwnedEntryCount = 999;
inline constexpr int kDeckCount = 99;
inline constexpr int kDeckEntryCount = 40;
inline constexpr int kItemSetSlots = 7;
inline constexpr int kCardStatCount = 512;
inline constexpr int kWorldSaveCount = 64;
inline constexpr int kWorldPointCount = 64;
inline constexpr int kStoneCount = 5;

// Card status: seven values and four flag bytes per mCardRoot record.
struct CardStatus {
    std::uint32_t words[7];
    std::uint8_t bytes[4];
};
static_assert(sizeof(CardStatus) == 32);

// Owned count of one possession.
struct OwnedEntry {
    std::uint8_t flags; // bit 0 owned, bit 1 new
    std::uint8_t count; // 0..99
};
static_assert(sizeof(OwnedEntry) == 2);

// One card of a deck: the card id, its mCardRoot index, a third word.
struct DeckEntry {
    std::uint32_t cardId;
    std::uint32_t index;
    std::uint32_t third;
};
static_assert(sizeof(DeckEntry) == 12);

struct DeckRecord {
    char name[32];            // code page 932
    std::uint32_t flags;      // bit 0 complete, bit 1 in use
    DeckEntry entries[kDeckEntryCount];
    std::uint32_t totalMana;
    std::uint32_t cardCount;  // 0: a free record
    std::uint32_t typeCounts[5];
    std::uint32_t averageRarity;
};
static_assert(sizeof(DeckRecord) == 548);

struct ItemSet {
    std::uint32_t items[kItemSetSlots];
    std::uint16_t count;
    std::uint16_t limit;
};
static_assert(sizeof(ItemSet) == 32);

// The layout record of a deck-editor panel.
struct ConfigSlot {
    std::uint32_t layout;
    std::uint16_t x, y, cellWidth, cellHeight, columns, rows;
};
static_assert(sizeof(ConfigSlot) == 16);

struct OptionBlock {
    std::int32_t values[7]; // option values 0..6
    ConfigSlot slots[2];
    std::uint8_t switches[10];
    std::uint8_t padding[2];
    std::int32_t value7;
};
static_assert(sizeof(OptionBlock) == 76);

struct CardStat {
    std::uint16_t useCount;
    std::uint16_t secondCount;
    std::uint16_t best;
};
static_assert(sizeof(CardStat) == 6);

struct SaveDataSystem {
    std::uint32_t systemFlags[64];
    std::int32_t systemParams[256];
    std::uint32_t systemBits[256]; // bit n: event id n is done
    std::uint32_t soundFlags[4];
    std::uint32_t cgFlags;
    std::uint32_t movieFlags;
    std::uint8_t unused0[6000];
    CardStatus cardStatus[kCardStatusCount];
    std::uint8_t unused1[14];
    OwnedEntry owned[kOwnedEntryCount];
    std::int32_t money;
    std::int32_t rubp;
    std::int32_t stones[kStoneCount];
    std::uint32_t prizeBits;
    DeckRecord decks[kDeckCount];
    ItemSet itemSet;
    std::uint8_t unused2[4];
    std::uint8_t selectedDeck;
    std::uint8_t unused3[3];
    OptionBlock options;
    CardStat cardStats[kCardStatCount];
    std::uint8_t player[3844]; // u16 at 22: the count behind the player rank
    std::uint64_t playTime;    // microseconds
    std::uint64_t playClock;   // clock at the last play-time update
};
static_assert(sizeof(SaveDataSystem) == kSaveDataSystemSize);
static_assert(offsetof(SaveDataSystem, systemParams) == 256 && offsetof(SaveDataSystem, systemBits) == 1280);
static_assert(offsetof(SaveDataSystem, soundFlags) == 2304 && offsetof(SaveDataSystem, cgFlags) == 2320);
static_assert(offsetof(SaveDataSystem, movieFlags) == 2324 && offsetof(SaveDataSystem, cardStatus) == 8328);
static_assert(offsetof(SaveDataSystem, owned) == 106326 && offsetof(SaveDataSystem, money) == 108324);
static_assert(offsetof(SaveDataSystem, rubp) == 108328 && offsetof(SaveDataSystem, stones) == 108332);
static_assert(offsetof(SaveDataSystem, prizeBits) == 108352 && offsetof(SaveDataSystem, decks) == 108356);
static_assert(offsetof(SaveDataSystem, itemSet) == 162608 && offsetof(SaveDataSystem, selectedDeck) == 162644);
static_assert(offsetof(SaveDataSystem, options) == 162648 && offsetof(SaveDataSystem, cardStats) == 162724);
static_assert(offsetof(SaveDataSystem, player) == 165796 && offsetof(SaveDataSystem, playTime) == 169640);
static_assert(offsetof(SaveDataSystem, playClock) == 169648);

// One map point of a world as the save keeps it.
struct PointEntry {
    std::uint32_t pointId;
    std::uint32_t flags;     // bit 1 open, bit 4 new, bit 5 not yet shown
    std::uint32_t eventMark; // id of the event placed here, 0 for none
};
static_assert(sizeof(PointEntry) == 12);

struct WorldSave {
    std::uint32_t number;
    std::uint32_t flags; // bit 0 present, bit 1 open, bit 2 closed
    PointEntry points[kWorldPointCount];
    std::uint32_t pointCount;
};
static_assert(sizeof(WorldSave) == 780);

struct SaveDataGame {
    std::uint32_t gameFlags[64];
    std::uint32_t eventFlags[256];
    std::uint8_t eventParams[8192];
    std::uint32_t globalFlags[8];
    std::int32_t globalParams[256];
    std::int32_t worldId;
    std::int32_t pointId;
    std::int32_t prevWorldId;
    std::int32_t prevPointId;
    WorldSave worlds[kWorldSaveCount];
    PartStack partStack;
    char chapterTitle[256];
};
static_assert(sizeof(SaveDataGame) == kSaveDataGameSize);
static_assert(offsetof(SaveDataGame, eventFlags) == 256 && offsetof(SaveDataGame, eventParams) == 1280);
static_assert(offsetof(SaveDataGame, globalFlags) == 9472 && offsetof(SaveDataGame, globalParams) == 9504);
static_assert(offsetof(SaveDataGame, worldId) == 10528 && offsetof(SaveDataGame, prevPointId) == 10540);
static_assert(offsetof(SaveDataGame, worlds) == 10544 && offsetof(SaveDataGame, partStack) == kPartStackOffset);
static_assert(offsetof(SaveDataGame, chapterTitle) == 60568);
