// The game progress record: everything about a play-through that is not the
// current dungeon run or the item containers. Numbered progress flags, the
// achievement bits, the player options, statistics, collection bits, the
// partners' growth totals, party slots, trip-result streaks, cycle and day,
// the clear state and a copy of the player character.
//
// It travels whole in the game save as an 11624-byte image. The image is
// written and read field by field (progWriteImage / progReadImage), never as
// the record's memory; reserved bytes are kept so an image read and written
// again comes out byte for byte.
//
// Image layout (little-endian), offset: field
//      0 u16[200] enemyCounts          400 30 reserved
//    430 options: BGM, SE, voice, language, 4, 5, 8, 6, 7 (one byte each)
//    439 1 reserved                    440 164 bestItemA   604 164 bestItemB
//    768 u32[20] stats                 848 u16[224] flags (3584)
//   1296 u16[8] achievementBits       1312 u16[608] itemObtainedBits
//   2528 70 helpSeenBits              2598 512 itemGradeBits
//   3110 144 skillBits                3254 2 reserved   3256 u64 playTimeUs
//   3264 4 reserved   3268 i32 saveSlot   3272 i32 autosavePending
//   3276 i32 enemyKindsSeen           3280 i32 itemsObtainedCount
//   3284 i32[12][6] charaGrowth       3572 4 reserved   3576 576 reserved (kept across a new cycle)
//   4152 u32[7] townCounters          4180 u32 shopLevel  4184 i32 townGauge
//   4188 u16 charaBits                4190 12 charaFlags
//   4202 64 shopBitsA                 4266 64 shopBitsB
//   4330 u8 saveKind  4331 1 reserved 4332 {u16 id, u16 state}[10] partySlots
//   4372 i16 tripResult, prevTripResult, kind1Repeats, kind3Run, kind5Run   4382 2 reserved
//   4384 7144 player character image
//  11528 u8 cycle, day, townLimit, clearCount   11532 i32 tripCounter  11536 i32 carriedValue
//  11540 u16[30] idList   11600 i16 idListCount, points, counterA, counterB, growthWord
//  11610 u8 clearState  11611 1 reserved  11612 i32 gameOverMark
//  11616 i16 townVisits, level, level2   11622 2 reserved   (11624)
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/RecordServices.h"

class PC_CHR;

inline constexpr std::size_t kGameProgressImageSize = 11624;
inline constexpr int kProgressFlagCount = 3584;
inline constexpr int kStatCount = 20;
inline constexpr std::uint32_t kStatMax = 99'999'999;
inline constexpr int kEnemyKindSlots = 200;
inline constexpr int kIdListCapacity = 30;
inline constexpr int kPartySlotCount = 10;

struct GameProgress {
    std::uint16_t enemyCounts[kEnemyKindSlots];
    std::uint8_t reserved400[30];
    std::uint8_t options[9]; // by position in the image: see kOptionPosition
    std::uint8_t reserved439[1];
    std::uint8_t bestItemA[kItemImageSize];
    std::uint8_t bestItemB[kItemImageSize];
    std::uint32_t stats[kStatCount];
    std::uint16_t flags[kProgressFlagCount / 16];
    std::uint16_t achievementBits[8];
    std::uint16_t itemObtainedBits[608];
    std::uint8_t helpSeenBits[70];
    std::uint8_t itemGradeBits[512];
    std::uint8_t skillBits[144];
    std::uint8_t reserved3254[2];
    std::uint64_t playTimeUs;
    std::uint8_t reserved3264[4];
    std::int32_t saveSlot;
    std::int32_t autosavePending;
    std::int32_t enemyKindsSeen;
    std::int32_t itemsObtainedCount;
    std::int32_t charaGrowth[12][6];
    std::uint8_t reserved3572[4];
    std::uint8_t reserved3576[576];
    std::uint32_t townCounters[7];
    std::uint32_t shopLevel;
    std::int32_t townGauge;
    std::uint16_t charaBits;
    std::uint8_t charaFlags[12];
    std::uint8_t shopBitsA[64];
    std::uint8_t shopBitsB[64];
    std::uint8_t saveKind;
    std::uint8_t reserved4331[1];
    struct PartySlot {
        std::uint16_t chrId;
        std::uint16_t state;
    } partySlots[kPartySlotCount];
    std::int16_t tripResult;
    std::int16_t prevTripResult;
    std::int16_t kind1Repeats;
    std::int16_t kind3Run;
    std::int16_t kind5Run;
    std::uint8_t reserved4382[2];
    std::uint8_t pcChr[kPcChrImageSize];
    std::uint8_t cycle;
    std::uint8_t day;
    std::uint8_t townLimit;
    std::uint8_t clearCount;
    std::int32_t tripCounter;
    std::int32_t carriedValue;
    std::uint16_t idList[kIdListCapacity];
    std::int16_t idListCount;
    std::int16_t points;
    std::int16_t counterA;
    std::int16_t counterB;
    std::int16_t growthWord;
    std::uint8_t clearState;
    std::uint8_t reserved11611[1];
    std::int32_t gameOverMark;
    std::int16_t townVisits;
    std::int16_t level;
    std::int16_t level2;
    std::uint8_t reserved11622[2];
};

// The one record.
GameProgress& progGet();

// ---- the image ------------------------------------------------------------------------------
void progWriteImage(const GameProgress& progress, std::uint8_t* image);
// Reads an image; an id-list count outside 0..30 is taken as the nearest bound.
void progReadImage(GameProgress& progress, const std::uint8_t* image);

// ---- whole record -----------------------------------------------------------------------------
// Clears the record and sets the option defaults (BGM 60, SE 60, voice 80,
// language 0 handed to the language switch, options 4, 5, 6 = 0, 7 = 1, 8 = 3).
void progReset();
// The whole image out and in; nothing for null.
void progCopyOut(std::uint8_t* destination);
void progCopyIn(const std::uint8_t* source);
// A new cycle after a clear, on a record reset just before: takes from the
// old image the enemy counts, the options but the language, the statistics,
// the achievement, obtained-item, help, grade and skill bits, the save slot,
// the 576 kept bytes, the joined-character bits and the carried value.
void progCarryOver(const std::uint8_t* oldImage);
// The player character kept with the progress, as its stored image.
std::uint8_t* progGetPcChrImage();
// A character made from the kept image, and a character kept in its place
// (both through the characters' own image).
void PC_CHR_copyFromProgress(PC_CHR& out);
void progSetPcChr(const PC_CHR& chr);
// The embedded character and both best items back to their empty state.
void progDestroy();
// Another image's save kind, and whether its clear state is 1 or 2.
int progGetSaveKindOf(const std::uint8_t* image);
bool progHasClearDataOf(const std::uint8_t* image);

// ---- flags and bit arrays -------------------------------------------------------------------------
// A bit number outside its array tests 0 and sets nothing.
int progTestFlag(int n);
void progSetFlag(int n);
void progClearFlag(int n);
int progTestFlagZero();
// Any of the flags 40..44.
bool progAnyListedFlagSet();
int progTestAchievement(int n);
// Sets bit n, then applies the all-unlocked rule.
void progSetAchievement(int n);
int progTestFlag2(int n);
// Obtained items: setting a clear bit counts one more, clearing a set bit
// one fewer (never below 0).
void progSetFlag2(int n, bool on);
int progTestHelpSeen(int n);
void progSetHelpSeen(int n, bool on);
int progTestItemDictBit(int item, int grade);
void progSetItemDictBit(int item, int grade, bool on);
int progTestSkillBit(int n);
void progSetSkillBit(int n, bool on);
int progTestCharaBit(int n);
void progSetCharaBit(int n, bool on);
int progTestShopBitA(int n);
void progSetShopBitA(int n, bool on);
int progTestShopBitB(int n);
void progSetShopBitB(int n, bool on);

// ---- counters and values ---------------------------------------------------------------------------
int progGetEnemyCount(int i);
// Records one more enemy of kind i (< 200); a kind seen for the first time,
// when it is within the number of enemy kinds, also counts as a new kind.
void progAddEnemyCount(int i);
std::uint32_t progGetStat(int i);
void progIncStat(int i);
void progSetStat(int i, std::uint32_t value);
// Adds to the play time; saturates at all ones.
void progAddTotal64(std::uint64_t value);
std::uint64_t progGetTotal64();
// Growth totals of character c (1..11), j (0..5, TrainingParam order).
int progGetCharaValue(int c, int j);
void progAddCharaValue(int c, int j, int value);
void progClearCharaValue(int c, int j);
int progGetLevel();
void progSetLevel(int value);
void progAddLevel(int value);
int progGetLevel2();
void progSetLevel2(int value);
void progAddLevel2(int value);
std::uint32_t progGetShopLevel();
void progAddShopLevel(int value);
int progGetTownLimit();
void progSetTownLimit(int value);
std::int32_t progGetTripCounter();
void progSetTripCounter(std::int32_t value);
std::int32_t progGetTownGauge();
void progAddTownGauge(std::int32_t value);
void progSetTownGauge(std::int32_t value);
// The town's names for two of these: the boss-trip count is the trip counter,
// the practice total the town gauge.
inline std::int32_t progGetBossTripCount() { return progGetTripCounter(); }
inline void progSetBossTripCount(std::int32_t value) { progSetTripCounter(value); }
inline std::int32_t progGetPracticeTotal() { return progGetTownGauge(); }
inline void progAddPracticeTotal(std::int32_t value) { progAddTownGauge(value); }
int progGetPoints();
void progAddPoints(int value);
void progSubPoints(int value);
bool progHasPoints();
void progSetCounterA(int value);
bool progHasCounterA();
void progDecCounterA();
void progSetCounterB(int value);
bool progHasCounterB();
void progDecCounterB();
void progIncCounter7(int i);
std::uint32_t progGetCounter7(int i);
int progGetTownVisits();
void progSetTownVisits(int value);
int progGetGrowthWord();
void progSetGrowthWord(int value);
std::int32_t progGetAutosavePending();
void progSetAutosavePending(std::int32_t value);
std::int32_t progGetSaveSlot();
void progSetSaveSlot(std::int32_t value);
int progGetCycle();
void progSetCycle(int value);
int progGetDay();
void progSetDay(int value);
int progGetClearCount();
void progSetClearCount(int value);
int progGetClearState();
void progSetClearState(int value);
// Clear state 1 or 2.
bool progHasClearData();
// Clear state 1.
bool progIsCleared();
std::int32_t progGetGameOverMark();
void progSetGameOverMark(std::int32_t value);
int progGetSaveKind();
// Values above 3 store 0.
void progSetSaveKind(int value);
std::int32_t progGetCarriedValue();
void progSetCarriedValue(std::int32_t value);
// The 32-bit progress value the special drop sets (to 459). Nothing places it
// in the saved image: it is kept beside the record and cleared with it.
std::int32_t progGetValue1058();
void progSetValue1058(std::int32_t value);
// Character flags of ids 1..12.
int progIsCharaFlagSet(int c);
void progSetCharaFlag(int c, int value);
// The first partner whose flag and character byte are both set, or -1.
int progFirstFlaggedPartner();
int progCountFreeCharas();
int progAnyOfThreeFlagged();
bool progIdListContains(int id);
// Appends an id; false (nothing stored) when the list holds 30.
bool progAddIdToList(int id);
void progClearIdList();
int progGetIdListCount();
// Slots 0..9; other slots are ignored (the outputs are left as they were).
void progGetPartySlot(int i, int* chrId, int* state);
// Stores id 1 for an id outside 1..11 and state 0 for a state outside 0..2.
void progSetPartySlot(int chrId, int i, int state);
void progClearPartySlots();
int progCountPartyState2();
int progGetTripResult();
// Without commit 1: stores the kind. With commit 1: the old result becomes
// the previous one and the streaks of kinds 1, 3 and 5 go on or end.
void progSetTripResult(int kind, int commit);
int progGetPrevTripResult();
void progSetPrevTripResult(int value);
int progGetKind1Repeats();
// Stored only when within tuning parameter 302.
void progSetKind1Repeats(int value);
int progGetKind3Run();
void progSetKind3Run(int value);
int progGetKind5Run();
void progSetKind5Run(int value);
// The stored best items of the two rankings, as their stored images.
std::uint8_t* progGetBestItemImage(int which);

// ---- options ------------------------------------------------------------------------------------
// Option types 0..8: 0 language (1 Japanese, 0 English), 1 voice, 2 BGM and
// 3 SE volume (0..100), 4..8 switches read by the town, dungeon and HUD.
int progGetOption(int type);
// Nothing for another type; type 0 is also handed to the language switch.
void progSetOption(int type, int value);
int progGetOption0();
float progGetBgmVolume();
float progGetSeVolume();
float progGetVoiceVolume();
