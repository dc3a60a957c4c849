// The dungeon run state: the one record of the current dungeon trip and of
// the town values that go with it. Which great boss is current; the dungeon
// kind, stage and floor being played; the run's totals (money picked up,
// damage taken, omoi gained, stat gains, battle actions); the skills learned
// in the cycle; and counters that the dungeon, battle, character and town
// code set and read. It lives in memory only: the game save copies a subset
// of its fields and writes them back through the setters.
#pragma once

#include <cstdint>

#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/system/RecordServices.h"

inline constexpr int kLearnedSkillCapacity = 150;
inline constexpr int kCuredConditionCapacity = 7;
inline constexpr std::uint64_t kOmoiGainedMax = 99'999'999;

struct DunRunState {
    VorlanthRecord head;         // the current great boss
    std::int32_t floorParamA;
    std::int32_t floorId;
    std::int32_t floorParamB;
    std::int32_t startFloorId;
    std::int32_t entryPoint;
    std::int32_t runCounterA;
    std::int32_t runCounterB;
    std::int32_t floorValueC;
    std::int32_t spawnAllowance;
    std::int32_t nextPartValue;
    std::int16_t dungeonKind;    // 1, 2, 5 trips from the dungeon menu; 3, 4 town activities
    std::int16_t outcome;
    std::int32_t runFlagWord;
    float scale[4];
    std::int32_t jumpPending;
    std::int32_t jumpFloorId;
    std::int32_t jumpEntryPoint;
    std::int32_t loopValue;
    std::int32_t counters[4];
    std::int32_t battleValue;
    std::int32_t reservedA;
    std::int32_t trainCount;
    std::int32_t enemyCount;     // the floor's random and fixed enemies
    std::int32_t bossIndex;      // 1-based, 3 the last
    std::uint8_t stageStep;
    std::uint8_t stage;
    std::int32_t stagePoint;
    std::int32_t reservedB;
    std::uint8_t townByte;
    std::uint8_t daysPerCycle;
    std::int16_t statGains[6];
    std::int16_t actionCount;
    std::uint64_t moneyPicked;
    std::uint64_t damageTaken;
    std::int32_t growthSnapshot[6];
    std::int16_t exitKind;
    std::int16_t itemScreenValue;
    std::uint64_t omoiAtStart;
    std::int16_t townStock;
    std::uint8_t itemUseCount;
    std::uint8_t curedConditions[kCuredConditionCapacity];
    std::uint8_t curedCount;
    std::int32_t townValueA;
    std::int32_t townValueB;
    std::uint16_t learnedSkills[kLearnedSkillCapacity];
    std::int32_t learnedSkillCount;
    std::uint64_t omoiGained;
    std::int16_t markers[5];     // marker i holds 495 + i once set
    std::uint8_t bombFlag;
    std::uint8_t townEntryFlag;
    std::int16_t floorTally;
    std::int16_t townActionCount;
    std::int32_t waitCount;      // the player's turns spent waiting in the run
};

DunRunState& runGet();

// Program start and new game: clears the record, sets the defaults and the
// first great boss (and cycle and day of the progress record to 0).
void runReset();

// ---- the current great boss ----------------------------------------------------------------
int runGetBossChrId();
void runSetBossChrId(int chrId);
std::uint64_t runGetBossHp();
void runSetBossHp(std::uint64_t hp);
float runGetBossFactor();
void runSetBossFactor(float factor);
int runGetBossIndex();
void runSetBossIndex(int index);

// ---- floor and trip ------------------------------------------------------------------------
int runGetFloorParamA();
void runSetFloorParamA(int value);
int runGetFloorId();
void runSetFloorId(int value);
int runGetFloorParamB();
void runSetFloorParamB(int value);
int runGetStartFloorId();
void runSetStartFloorId(int value);
int runGetEntryPoint();
void runSetEntryPoint(int value);
int runGetCounterA();
void runSetCounterA(int value);
void runIncCounterA();
int runGetCounterB();
void runSetCounterB(int value);
int runGetFloorValueC();
void runSetFloorValueC(int value);
int runGetSpawnRoom();
void runSetSpawnRoom(int value);
int runGetNextPartValue();
void runSetNextPartValue(int value);
int runGetDungeonKind();
void runSetDungeonKind(int value);
int runGetOutcome();
void runSetOutcome(int value);
int runGetFlagWord();
void runSetFlagWord(int value);
float runGetScale(int i);
void runSetScale(int i, float value);
void runSetJump(int floorId, int entryPoint);
// A pending jump: the next entry uses its floor and entry point. False when
// none is pending.
bool runTakeJump();
int runGetLoopValue();
void runSetLoopValue(int value);
// Counters 0..3; other indices read 0 and store nothing.
int runGetCounter(int i);
void runSetCounter(int i, int value);
int runGetBattleValue();
void runSetBattleValue(int value);
int runGetTrainCount();
void runSetTrainCount(int value);
// The floor's enemy count: its random enemies and its fixed ones.
int runGetEnemyCount();
void runSetEnemyCount(int value);
int runGetStageStep();
void runSetStageStep(int value);
int runGetStage();
void runSetStage(int value);
int runGetStagePoint();
void runSetStagePoint(int value);
int runGetTownByte();
void runSetTownByte(int value);
int runGetDaysPerCycle();
void runSetDaysPerCycle(int value);
int runGetExitKind();
// Values outside 0..3 store 0.
void runSetExitKind(int value);
int runGetItemScreenValue();
void runSetItemScreenValue(int value);
int runGetFloorTally();
void runSetFloorTally(int value);
void runIncFloorTally();
int runGetTownActionCount();
void runSetTownActionCount(int value);
void runIncTownActionCount();
// The player's turns spent waiting (a wait in place, a forced wait) in the run.
int runGetWaitCounter();
void runSetWaitCounter(int value);
int runGetBombFlag();
void runSetBombFlag(int value);
int runGetTownEntryFlag();
void runSetTownEntryFlag(int value);
int runGetTownValueA();
void runSetTownValueA(int value);
int runGetTownValueB();
void runSetTownValueB(int value);

// The town's own names for fields it keeps here (no bytes of their own): the
// trip total (townValueA), the event-trip flag (townValueB: a town event sent
// the party on a trip), the shop's purchase count of the day
// (townActionCount), the favourite present (itemScreenValue: the last
// present that got the best reaction) and the cycles of a new time limit
// (townByte). The gacha tickets are townStock, the day's presents given
// itemUseCount, the day-start notices the cured list.
inline int runGetTripTotal() { return runGetTownValueA(); }
inline void runSetTripTotal(int value) { runSetTownValueA(value); }
inline int runGetEventTripFlag() { return runGetTownValueB(); }
inline void runSetEventTripFlag(int value) { runSetTownValueB(value); }
inline int runGetShopPurchaseCount() { return runGetTownActionCount(); }
inline void runSetShopPurchaseCount(int value) { runSetTownActionCount(value); }
inline int runGetPresentId() { return static_cast<std::uint16_t>(runGetItemScreenValue()); }
inline void runSetFavouritePresent(int item) { runSetItemScreenValue(item); }
inline int runGetTimeLimitCycles() { return runGetTownByte(); }

// ---- run totals ---------------------------------------------------------------------------------
int runGetActionCount();
void runAddActionCount(int n);
void runClearActionCount();
std::uint64_t runGetMoneyPicked();
void runAddMoneyPicked(std::uint64_t amount);
void runClearMoneyPicked();
std::uint64_t runGetDamageTaken();
void runAddDamageTaken(std::uint64_t amount);
void runClearDamageTaken();
// Six gains: the four 16-bit parts of a (lowest first) and the two of b,
// each raised by the player's ability bonuses before it is added.
void runAddStatGains(std::uint64_t a, std::uint32_t b);
void runClearStatGains();
// Copies the six gains (12 bytes).
void runCopyStatGains(std::int16_t* out);
// 0 when g is 0 or the player has no skill of ability 144; else that
// skill's percentage times the heart gauge / 100.
std::int16_t runCalcAbilityBonus(int g);
// ceil((100 + p) * g / 100), p the percentage of the player's skill of
// ability 76 (0 when none).
float calcAbilityScaled(int g);
std::uint64_t runGetOmoiAtStart();
void runSetOmoiAtStart(std::uint64_t value);
// Adds a positive amount, capped at 99,999,999; zero and negative change nothing.
void runAddOmoiGained(std::int64_t amount);
std::uint64_t runGetOmoiGained();

// ---- town values ----------------------------------------------------------------------------------
int runGetTownStock();
// Clamped to 0..tuning parameter 230.
void runSetTownStock(int value);
bool runCanAddTownStock(int n);
int runGetItemUseCount();
void runSetItemUseCount(int value);
void runIncItemUseCount();
// Appends a cured condition; false (nothing stored) when seven are held.
bool runAddCuredCondition(int condition);
int runGetCuredCondition(int i);
int runGetCuredCount();
void runClearCuredConditions();

// ---- learned skills -------------------------------------------------------------------------------
// Stores the id unless a stored skill has the same skill group; false when
// it is not stored (a duplicate group, or the list holds 150).
bool runAddUniqueEntry(std::uint16_t skillId);
int runGetLearnedSkill(int i);
int runGetLearnedSkillCount();
// Stored only for n in 0..149.
void runSetLearnedSkillCount(int n);
// Learned skills whose skill record has kind byte k.
int runCountLearnedKind(int k);

// ---- markers ----------------------------------------------------------------------------------------
// 495..499 set marker v - 495; other values change nothing.
void runSetMarker(int value);
int runGetMarker(int i);
bool runAllMarkersSet();

// ---- growth snapshot ---------------------------------------------------------------------------------
// Character id 1..10: copies its six growth totals from the progress record.
void runLoadGrowthSnapshot(int chrId);
// Entry i of the snapshot times the growth rate (parameter 208, or 209/210
// after flag 25), / 100; 0 for i > 5 or an empty entry.
std::uint32_t runGetGrowthBonus(int i);
void runClearGrowthSnapshot();
int runGetGrowthSnapshot(int i);
// The movement table entry 22, 18, 14, 10, 6 chosen by option type 8.
int runGetMoveTable();
