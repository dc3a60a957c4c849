// The two files of a save slot, as bytes.
//
// A slot is a data file (the game's save record, unchanged) and an 884-byte
// header file that describes the slot and proves both files intact:
//
//   header file (".savslot"), little-endian
//     0    4  magic "SAVE"
//     4    4  version, four ASCII digits ("0001")
//     8   16  header digest: MD5(slot block || slot key)   (version 0: MD5 of
//             the first 40 bytes of the slot block)
//    24   16  data digest: MD5(whole data file)
//    40  844  slot block
//
//   slot block
//     0    4  reserved
//     4   64  list label      68 128 title     196 512 detail
//   708   64  sub-title      772   8 reserved
//   780   12  year, month, day, hour, minute, second (u16 each)
//   792    4  milliseconds x 1000 (u32)
//   796   48  reserved
//
// This file only builds and checks the bytes; SaveSlot.h stores them.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSaveSlotBlockSize = 844;
inline constexpr std::size_t kSaveSlotHeaderSize = 884;
inline constexpr std::size_t kSaveSlotBlockOffset = 40;

// The slot block in memory; encoded and decoded field by field.
struct SaveSlotBlock {
    std::uint32_t reserved0;
    char label[64];
    char title[128];
    char detail[512];
    char subTitle[64];
    std::uint8_t reserved1[8];
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint32_t microseconds; // milliseconds x 1000
    std::uint8_t reserved2[48];
};
static_assert(sizeof(SaveSlotBlock) == kSaveSlotBlockSize);

enum SaveSlotState : int {
    kSaveSlotValid = 0,
    kSaveSlotMissing = 1,
    kSaveSlotDamaged = 2,
};

// The 8-byte slot key salted into the header digest. It is a setting
// (saveSlotLoadKeySetting) whose default is the value every save so far was
// written with; a changed key makes existing saves read as damaged.
inline constexpr std::size_t kSaveSlotKeySize = 8;
inline constexpr char kSaveSlotDefaultKey[kSaveSlotKeySize + 1] = "VorlSlot";
void saveSlotSetKey(const std::uint8_t key[kSaveSlotKeySize]);
void saveSlotGetKey(std::uint8_t key[kSaveSlotKeySize]);

void saveSlotBlockEncode(const SaveSlotBlock& block, std::uint8_t out[kSaveSlotBlockSize]);
void saveSlotBlockDecode(const std::uint8_t in[kSaveSlotBlockSize], SaveSlotBlock& block);

// Builds the header for a block (its time stamp already set) and the data.
void saveSlotBuildHeader(const SaveSlotBlock& block, const void* data, std::size_t size,
                         std::uint8_t header[kSaveSlotHeaderSize]);

// Checks a header file against its data file: kSaveSlotValid (and the block
// copied to blockOut when given) or kSaveSlotDamaged. The magic must be
// "SAVE"; only versions "0001" and the older "0000" are known, anything else
// is damaged.
int saveSlotVerify(const std::uint8_t* header, std::size_t headerSize, const void* data, std::size_t dataSize,
                   SaveSlotBlock* blockOut);
