// The library room's four master-data tables, each a sub-file of
// "/vorlanth/table.cl3" of fixed-size little-endian records, read field by
// field into a static table and emptied at boot:
//
//   16 monster dictionary  518-byte records, 200 held
//        +0 u16 monster kind id (the picture number and the name's character id)
//        +2 description text (516 bytes, zero-terminated)
//   17 help list           648-byte records, 150 held
//        +0 s16 topic number  +2 u16 event number of the tutorial scene
//        +4 s16 unlock game flag  +6 s16 "NEW" mark enabled when 1
//        +8 title (128 bytes)  +136 help text (512 bytes)
//   36 present list        4-byte entries, 200 held
//        +0 u16 not read  +2 u16 item id (0: an empty row)
//   37 event CG table      188-byte records, 100 held
//        +0 u16 not read  +2 s16 x 4 unlock game flag of each variant
//        +10 u16 variant count (1-4)  +12 title (48 bytes)
//        +60 4 x 32-byte picture file names under "/EVENT/STILL/PICT/"
//
// A loader refuses a null block, a length of 0 or one cut inside a record
// (false, the table kept as it was); otherwise it clears the table and reads
// the records, the first ones up to its capacity when the sub-file holds
// more (reported). Texts end within their fields; a CG's variant count is
// kept within 0..4.
#pragma once

#include <cstdint>

// ---- monster dictionary (sub-file 16) ----------------------------------------------------------------
inline constexpr int kEnemyDictCapacity = 200;
inline constexpr int kEnemyDictRecordSize = 518;
inline constexpr int kEnemyDictTextSize = 516;

struct EnemyDictRecord {
    std::uint16_t kind;
    char text[kEnemyDictTextSize + 1];
};

bool enemyDictTableLoad(const void* data, std::int32_t size);
void enemyDictTableReset();
// The record count (the number of monster kinds).
int enemyDictCount();
// Record i; null outside the count.
const EnemyDictRecord* enemyDictRecord(int i);
// The monster kind a character of this id is counted as when it is
// defeated: the id itself when the dictionary lists it (a record's kind id is
// also the character id of its name), else 0 (not counted).
int enemyDictKindOf(int chrId);

// ---- help list (sub-file 17) -----------------------------------------------------------------------
inline constexpr int kHelpCapacity = 150;
inline constexpr int kHelpRecordSize = 648;
inline constexpr int kHelpTitleSize = 128;
inline constexpr int kHelpTextSize = 512;

struct HelpRecord {
    std::int16_t topic;
    std::uint16_t event;
    std::int16_t unlockFlag;
    std::int16_t newMark;
    char title[kHelpTitleSize + 1];
    char text[kHelpTextSize + 1];
};

bool helpTableLoad(const void* data, std::int32_t size);
void helpTableReset();
int helpCount();
const HelpRecord* helpRecord(int i);

// ---- present list (sub-file 36) --------------------------------------------------------------------
inline constexpr int kPresentListCapacity = 200;
inline constexpr int kPresentListRecordSize = 4;

bool presentListLoad(const void* data, std::int32_t size);
void presentListReset();
int presentListCount();
// The item id of entry i (0 for an empty row and outside the count).
std::uint16_t presentListItem(int i);

// ---- event CG table (sub-file 37) ------------------------------------------------------------------
inline constexpr int kCgCapacity = 100;
inline constexpr int kCgRecordSize = 188;
inline constexpr int kCgVariants = 4;
inline constexpr int kCgTitleSize = 48;
inline constexpr int kCgFileNameSize = 32;

struct CgRecord {
    std::int16_t flags[kCgVariants];
    std::uint16_t variants; // 0..4; 0 is a CG that can never be unlocked
    char title[kCgTitleSize + 1];
    char files[kCgVariants][kCgFileNameSize + 1];
};

bool cgTableLoad(const void* data, std::int32_t size);
void cgTableReset();
int cgCount();
const CgRecord* cgRecord(int i);
