// The dungeon game's save record: the 326552-byte file body that holds the
// player character, the progress record, the carried and stored items, the
// money, the support-character stocks, the great-boss records, part of the
// run state and the carry-over block a cleared game takes into its next
// cycle. The record is built from the live state into one buffer and
// restored from it, field by field at fixed offsets (little-endian).
//
//        0 u32 header word (1 in a file written by a save)   4 reserved
//        8 7144 player character        7152 11624 progress record
//    18776 24 x 164 carried items      22712 800 x 164 stored items
//   153912 u16[24] carried counts     153960 u16[800] stored counts
//   155560 u64 money                  155568 u16[5] party ids   155578 u16[50] owned ids
//   155678 u16[5] party counts        155688 u16[50] owned counts
//   155788 u8 party flag  155789 u8 owned flag (0: the old form)  155790 u16 hut counter
//   155792 6 growth-state bytes       155800 i32[12] partner roster
//   155848 8 x 304 great-boss records 158280 i32 boss character id   158284 i32 bossIndex
//   158288 u8 stageStep  158289 u8 stage  158292 i32 stagePoint  158296 i16 townStock
//   158298 i16 tripResult, prevTripResult, kind1Repeats, kind3Run, kind5Run, dungeonKind
//   158312 i32 trainCount  158316 i32 startFloorId  158320 u8 itemUseCount
//   158322 u16 revenge target  158324 u16[150] learned skills  158624 u16 count
//   158632 u64 omoiGained  158640 i16[5] markers
//   158650 u8 add-on value A  158651 u8 add-on value B  158652 14 add-on block
//   158672 133064 carry-over block (at 158656 in the older layout, without add-on fields)
//   291736 reserved   326548 u32 layout version 258
//
// Carry-over block (relative):
//        0 u64[6] growth totals (1..99999 when valid)   48 u64 money (0..9,999,999)
//       56 800 x 164 stored items   131256 u16[800] their counts
//   132856 u16[50] owned ids   132956 u16[50] owned counts (0..99)   133056 u8 owned flag
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kGameSaveRecordSize = 326552;
inline constexpr std::size_t kCarryBlockSize = 133064;
inline constexpr std::size_t kCarryBlockAt = 158672;
inline constexpr std::size_t kOldCarryBlockAt = 158656;
inline constexpr std::size_t kSaveHeaderWordAt = 0;
inline constexpr std::size_t kSavePlayerAt = 8;
inline constexpr std::size_t kSaveProgressAt = 7152;
inline constexpr std::size_t kSaveVersionAt = 326548;
inline constexpr std::uint32_t kGameSaveVersion = 258;

// Conversion states of the last applied save.
enum SaveConversionState : int {
    kSaveConvertedValid = 0,   // an older record whose carry-over block was valid and moved
    kSaveConvertedInvalid = 1, // an older record whose block did not validate
    kSaveCurrentLayout = 2,    // version 258: nothing to convert
};

// The add-on adaptation's fields of the save, kept here between a load and
// the next save.
struct SaveAddonFields {
    std::uint8_t valueA;
    std::uint8_t valueB;
    std::uint8_t block[14];
};
SaveAddonFields& saveAddonFields();

// The record buffer of the save requests.
std::uint8_t* saveRecord();

// Fills the buffer from the live state: ticks the play clock into the play
// time first; keeps the carry-over block; sets the version. False (nothing
// changes) while a save request runs: its worker reads the buffer.
bool saveBuildRecord();

// After a successful load: converts an older layout, restores the live
// state, rebuilds a carry-over block that fails validation. False while a
// request runs.
bool saveApplyLoaded();

// The conversion state and rebuild flag of the last apply.
int saveGetConversionState();

// The rules of a valid carry-over block (133064 bytes).
bool saveValidateCarryBlock(const std::uint8_t* block);

// The carry-over block of the buffer: refreshed from the live state (the
// growth totals of the partners add to it, capped at 99999), restored into
// the live state for a new cycle, or applied to the player's training.
void saveCarryBlockFill();
void saveCarryBlockRestore();
void saveCarryBlockApplyGrowth();
