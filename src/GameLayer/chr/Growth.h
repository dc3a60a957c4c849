// Character growth in the town: the daily training that raises the player's
// six training parameters, and the training screen's work copy of the player
// (GrowthState), on which those parameters are spent as points on HP, MP and
// the six statistics (priced by the growth table) and on skills (from the
// learning tables, whose rows form per-ability level chains). The work copy
// is committed at the end; GrowthState also keeps the town's fever, revenge
// and valley hut counters.
//
// Tables of the master data (rows are little-endian records read in place):
//   sub-file 14 training menus, 10 rows of 122 bytes:
//     +0 u16, +2 u16 (screens), +4 i16 stamina change,
//     +6 {i16 minimum, i16 maximum}[6] per training parameter, +30 (screens)
//   sub-file 15 growth rows, 100 rows of 22 bytes:
//     +0 u16 (screens), +2 u16 kind (1 HP .. 8 CAP), +4 u16 bound,
//     +6 u16 costs[6], +18 u16 gain, +20 i16 grade
//   sub-files 27 (A) and 40 (B) learning rows, 300 rows of 146 bytes:
//     +0 u16 skill, +2 i16 costs[12 character ids][6]
#pragma once

#include <cstddef>
#include <cstdint>

class PC_CHR;

struct TrainingMenuRow {
    static constexpr std::size_t kSize = 122;
    std::uint16_t screenWords[2];
    std::int16_t staminaChange;
    struct Range {
        std::int16_t minimum;
        std::int16_t maximum;
    } gains[6];
    std::uint8_t screenBytes[92];
};
static_assert(sizeof(TrainingMenuRow) == TrainingMenuRow::kSize);

struct GrowthRow {
    static constexpr std::size_t kSize = 22;
    std::uint16_t screenWord;
    std::uint16_t kind;
    std::uint16_t bound;
    std::uint16_t costs[6];
    std::uint16_t gain;
    std::int16_t grade;
};
static_assert(sizeof(GrowthRow) == GrowthRow::kSize);

struct LearningRow {
    static constexpr std::size_t kSize = 146;
    static constexpr int kCharacterIds = 12;
    std::uint16_t skill;
    std::int16_t costs[kCharacterIds][6];
};
static_assert(sizeof(LearningRow) == LearningRow::kSize);

constexpr int kTrainingMenuCapacity = 10;
constexpr int kGrowthRowCapacity = 100;
constexpr int kLearningRowCapacity = 300;
constexpr int kLearnQueueCapacity = 100;
constexpr int kLevelsPerKey = 5;

// The training screen's work copy and the town counters (one static record).
struct GrowthState {
    std::uint64_t hp;
    std::uint64_t maxHp; // at most 9999
    std::int32_t mp;
    std::int32_t maxMp;  // at most 9999
    std::int16_t atk, int_, def, res, spd, cap; // each at most 999
    std::int32_t points[6]; // Strength, Mind, Technique, Charm, Sense, Agility
    std::uint8_t paramsChanged;
    std::uint8_t zero[7];
    // The gain a step actually made when it hit a cap, per parameter.
    struct CappedGain {
        std::uint64_t hp;
        std::int32_t cleared; // only ever cleared
        std::int32_t mp;
        std::int16_t stats[6]; // ATK, INT, DEF, RES, SPD, CAP
    } cappedGain;
    std::uint8_t capped[8]; // HP, MP, ATK, DEF, INT, RES, SPD, CAP
    std::uint16_t learnQueue[kLearnQueueCapacity];
    std::uint16_t learnCount;
    std::uint8_t learnChanged;
    std::uint16_t hutCounter;   // 0..9999
    std::uint8_t feverCount;    // 0..3
    std::uint8_t revengeCount;  // 0..3
    std::uint8_t noticeKind;    // 0 none, 1 fever, 2 revenge
    std::uint8_t feverDays;
    std::uint8_t noticeFlag;
    std::uint8_t revengeFlag;
    std::uint16_t revengeTarget;
    std::uint16_t menuCount, rowCount, learnCountA, learnCountB;
    TrainingMenuRow trainingMenus[kTrainingMenuCapacity];

    int GetRevengeFlag() const { return revengeFlag; }
    void SetRevengeFlag(int value) { revengeFlag = static_cast<std::uint8_t>(value); }
    int GetNoticeFlag() const { return noticeFlag; }
    void SetNoticeFlag(int value) { noticeFlag = static_cast<std::uint8_t>(value); }
    int GetRevengeTarget() const { return revengeTarget; }
    void SetRevengeTarget(int value) { revengeTarget = static_cast<std::uint16_t>(value); }
    int GetRevengeCount() const { return revengeCount; }
    void SetRevengeCount(int value); // above 3 ignored
    int GetFeverCount() const { return feverCount; }
    void SetFeverCount(int value); // above 3 ignored
    int GetHutCounter() const { return hutCounter; }
    void SetHutCounter(int value); // above 9999 ignored
    int GetNoticeKind() const { return noticeKind; }
    // Above 2 stores 0 and clears the notice flag.
    void SetNoticeKind(int value);
    int GetFeverDays() const { return feverDays; }
    void SetFeverDays(int value) { feverDays = static_cast<std::uint8_t>(value); }
    int GetLearnCount() const { return learnCount; }
};

GrowthState& growthGetState();

// ---- tables -------------------------------------------------------------------------------------
// Handlers of sub-files 14, 15, 27 and 40: a null block, a length of 0 or one
// that is no multiple of the row size is refused (the table stays);
// otherwise the table is cleared, its first rows (up to the capacity)
// copied and counted. Table A then rebuilds the learning index.
bool growthLoadMenus(const void* block, std::int32_t length);
bool growthLoadRows(const void* block, std::int32_t length);
bool growthLoadLearnA(const void* block, std::int32_t length);
bool growthLoadLearnB(const void* block, std::int32_t length);
void growthClearMenus();
void growthClearRows();
void growthClearLearnA();
void growthClearLearnB();
// Menu row n (row 0 for n out of range).
void growthGetMenu(TrainingMenuRow* out, int n);
// The first row of kind k whose bound is at least v; row 0 when none does
// or k is above 8.
const GrowthRow& growthRow(int kind, std::int64_t value);
// Learning row i of table B after a trip of result kind 5, else of table A
// (row 0 out of range).
const LearningRow& growthLearnRow(int i);
// The number of ability keys of a skill category in the learning index.
int growthKeyCount(int category);

// ---- daily training --------------------------------------------------------------------------------
void growthDailyTraining(int menu, int rank, float multiplier, int boost, std::uint64_t omoi);
// Gain of training parameter i, the injury (0 none, 1, 2) and the stamina
// change of the last daily training.
int growthLastGain(int i);
int growthLastInjury();
int growthLastStaminaChange();

// ---- the work copy ------------------------------------------------------------------------------------
// Parameter kinds of the steps: 0 HP, 1 MP, 2 ATK, 3 DEF, 4 INT, 5 RES, 6 SPD, 7 CAP.
void growthSnapshot(const PC_CHR* chr, bool clearFever, bool clearQueue);
void growthClearSession();
// Kind 0: hp (current) or maxHp; 1: mp or maxMp; 2..7 the statistic; -1 other kinds.
std::int64_t growthGetValue(int kind, bool current);
struct GrowthBasics {
    std::uint64_t hp, maxHp;
    std::int32_t mp, maxMp;
    std::int16_t atk, int_, def, res, spd, cap;
};
void growthGetBasics(GrowthBasics* out);
void growthGetPoints(std::int32_t* out);
bool growthIsBelowCap(int kind);
bool growthCanTrain(int kind, std::int64_t value, bool check);
void growthTrain(int kind);
void growthUntrain(int kind);

// Learning: 0 learnable, 1 held, 2 too costly, 3 queued, 4 locked.
int growthLearnStatus(int row);
void growthLearn(int row);
void growthUnlearn(int row);
bool growthPrereqQueued(int row);
bool growthCommitSkills(PC_CHR* chr);
bool growthCommitParams(PC_CHR* chr);

// Level chains of the i-th key of category c; results packed as
// (status << 16 | row) where they carry a status.
int growthNextLevel(int category, int i);
int growthNextLevelStatus(int category, int i);
int growthNextLevelAfterFirst(int category, int i);
int growthNextLevelOrLast(int category, int i);
int growthIsKeyComplete(int category, int i);
int growthIsKeyQueued(int category, int i);
// The row shown as the key's current level, the one a step back takes off:
// the first level's row while that level is not done, else the row of the
// last done level before the first one not done, the last level's row when
// every level is done; 0 for a key without levels.
int growthCurrentLevel(int category, int i);

// ---- town counters ------------------------------------------------------------------------------------------
void growthAddRevenge(int n);
void growthAddFever(int n);
void growthAddHutCounter(int n);
void growthTickFever();
void growthResetTown();
