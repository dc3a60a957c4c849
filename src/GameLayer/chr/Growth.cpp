/*
 * Spends the player's training points on statistics and skills, runs the daily training that earns
 * them, and keeps the town counters. growthSnapshot copies the character into the static g_state;
 * the train, untrain, learn and unlearn functions change only that copy, and two commit functions
 * write it back when its changed flags are set. Costs and gains come from loaded tables, and an
 * index built with table A chains the levels of a skill key for the level queries. Daily training
 * instead works on the player directly and leaves its results in g_last.
 */
#include "GameLayer/chr/Growth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/CopyTable.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr std::uint64_t kPoolCap = 9999; // HP and MP
constexpr int kStatCap = 999;
constexpr int kModeBitFreeTraining = 40; // the cost checks lifted
constexpr int kTripResultTableB = 5;
constexpr int kConditionDoubleGain = 6;
constexpr int kConditionRest = 5;
constexpr int kConditionSprain = 4; // injury 1
constexpr int kConditionStrain = 3; // injury 2

// One ability key of a skill category with its levels: rows of learning
// table A in prerequisite order (0 marks an empty level).
struct LevelKey {
    int category;
    int key;
    std::uint16_t levels[kLevelsPerKey];
};

struct GrowthTables {
    // growthRow takes the first row of a kind whose bound holds the value, and growthUntrain looks
    // one row back, so the rows of a kind need to lie together in ascending bound order.
    GrowthRow rows[kGrowthRowCapacity];
    LearningRow learnA[kLearningRowCapacity];
    LearningRow learnB[kLearningRowCapacity];
    // Each row of table A adds at most one key, so the row capacity is also enough for the keys.
    LevelKey keys[kLearningRowCapacity];
    int keyCount;
};

struct LastTraining {
    int gains[6];
    int injury;
    int staminaChange;
};

GrowthState g_state{};
GrowthTables g_tables{};
LastTraining g_last{};

int paramInt(int n)
{
    return truncToInt32(paramGetFloat(n));
}

// ---- the learning index ----------------------------------------------------------------------

// The skill fields the learning index and status read: the menu byte is the
// category the training screen groups by, the replaced skill is the
// prerequisite.
int skillMenu(int skill)
{
    return skillGetRecord(skill).menu();
}

int skillPrerequisite(int skill)
{
    return skillGetRecord(skill).replacedId();
}

int skillAbilityKey(int skill)
{
    return skillGetRecord(skill).abilityKey();
}

// Orders the rows of one key by following prerequisites. With row 5 holding skill 31 (prerequisite
// 30) and row 6 holding skill 30 (no prerequisite), levels 5, 6 become 6, 5: the search for
// prerequisite 0 finds row 6, the next one, for 30, finds row 5.
void orderAsChain(std::uint16_t (&levels)[kLevelsPerKey])
{
    std::uint16_t rest[kLevelsPerKey];
    std::memcpy(rest, levels, sizeof rest);
    std::uint16_t chain[kLevelsPerKey] = {};
    int length = 0;
    int previous = 0; // the first level's skill has no prerequisite
    for (int step = 0; step < kLevelsPerKey; ++step) {
        int found = -1;
        for (int j = 0; j < kLevelsPerKey && found < 0; ++j)
            if (rest[j] != 0 && skillPrerequisite(g_tables.learnA[rest[j]].skill) == previous)
                found = j;
        if (found < 0)
            break;
        chain[length++] = rest[found];
        previous = g_tables.learnA[rest[found]].skill;
        rest[found] = 0;
    }
    // Levels outside the chain (data that breaks it) follow in table order.
    for (int j = 0; j < kLevelsPerKey; ++j)
        if (rest[j] != 0)
            chain[length++] = rest[j];
    std::memcpy(levels, chain, sizeof chain);
}

// Groups the rows of table A by category and ability key, then orders each group. The grouping is
// read from the skill records and stored, so those have to be loaded before table A.
void buildLearningIndex()
{
    g_tables.keyCount = 0;
    // Row 0 is left out because 0 marks an empty level and growthLearnRow falls back to it for a
    // bad index.
    for (int row = 1; row < g_state.learnCountA; ++row) {
        int skill = g_tables.learnA[row].skill;
        int key = skillAbilityKey(skill);
        if (key == 0)
            continue;
        int category = skillMenu(skill);
        LevelKey* entry = nullptr;
        for (int k = 0; k < g_tables.keyCount && !entry; ++k)
            if (g_tables.keys[k].category == category && g_tables.keys[k].key == key)
                entry = &g_tables.keys[k];
        if (!entry) {
            entry = &g_tables.keys[g_tables.keyCount++];
            *entry = LevelKey{category, key, {}};
        }
        // Takes the first empty slot; once a key has kLevelsPerKey rows, further rows of that key
        // stay out of the index.
        for (std::uint16_t& level : entry->levels) {
            if (level == 0) {
                level = static_cast<std::uint16_t>(row);
                break;
            }
        }
    }
    for (int k = 0; k < g_tables.keyCount; ++k)
        orderAsChain(g_tables.keys[k].levels);
}

// The i-th key of a category, counted from 0. The countdown moves only on a matching category,
// because && stops before i-- otherwise. Null when i is negative or not below growthKeyCount.
const LevelKey* findKey(int category, int i)
{
    for (int k = 0; k < g_tables.keyCount; ++k)
        if (g_tables.keys[k].category == category && i-- == 0)
            return &g_tables.keys[k];
    return nullptr;
}

// ---- the work copy ----------------------------------------------------------------------------

// Kinds 2..7 (ATK, DEF, INT, RES, SPD, CAP) to the stored statistic order
// (ATK, INT, DEF, RES, SPD, CAP).
int statIndex(int kind)
{
    // Valid for kinds 2 to 7 only. Kind 3 (DEF) gives index 2. The pointer list in statOf and
    // cappedGain.stats follow the same order, so they have to change together.
    static const int order[6] = {0, 2, 1, 3, 4, 5};
    return order[kind - 2];
}

std::int16_t* statOf(int kind)
{
    std::int16_t* stats[6] = {&g_state.atk, &g_state.int_, &g_state.def, &g_state.res, &g_state.spd, &g_state.cap};
    return stats[statIndex(kind)];
}

bool isStatKind(int kind)
{
    return kind >= 2 && kind <= 7;
}

// Prices depend on the player's character id. Without a player the costs of id 0 apply; an id
// outside the table costs nothing.
const std::int16_t* learnCostsFor(const LearningRow& row)
{
    static const std::int16_t none[6] = {};
    const PC_CHR* player = chrGetPlayer();
    int chrId = player ? player->GetChrId() : 0;
    return chrId >= 0 && chrId < LearningRow::kCharacterIds ? row.costs[chrId] : none;
}

bool pointsCover(const std::int16_t* costs)
{
    for (int j = 0; j < 6; ++j)
        if (g_state.points[j] < costs[j])
            return false;
    return true;
}

bool queued(int skill)
{
    for (int i = 0; i < g_state.learnCount; ++i)
        if (g_state.learnQueue[i] == skill)
            return true;
    return false;
}

bool playerHolds(int skill)
{
    const PC_CHR* player = chrGetPlayer();
    return player && player->HasSkill(static_cast<std::uint16_t>(skill));
}

// Walks the levels of the i-th key of category c: calls visit (j, row,
// status, done, followedByEmpty) for each level until it returns true.
template <typename Visit>
void walkLevels(int category, int i, Visit visit)
{
    const LevelKey* key = findKey(category, i);
    if (!key)
        return;
    for (int j = 0; j < kLevelsPerKey && key->levels[j] != 0; ++j) {
        int row = key->levels[j];
        // Queued skills (3) count as done beside held ones (1), so a chain moves on as soon as a
        // level is queued, before any commit.
        int status = growthLearnStatus(row);
        bool done = status == 1 || status == 3;
        // Marks the last level of a key that has a free slot left; a level in the final slot never
        // gets it. With levels 4, 5, 0 it is true for row 5 only.
        bool followedByEmpty = j + 1 < kLevelsPerKey && key->levels[j + 1] == 0;
        if (visit(j, row, status, done, followedByEmpty))
            return;
    }
}

int packed(int status, int row)
{
    // Status goes in the upper 16 bits and the row in the lower: status 3 with row 5 gives 196613.
    return status << 16 | (row & 0xFFFF);
}

} // namespace

// ---- GrowthState setters ----------------------------------------------------------------------

void GrowthState::SetRevengeCount(int value)
{
    if (value >= 0 && value <= 3)
        revengeCount = static_cast<std::uint8_t>(value);
}

void GrowthState::SetFeverCount(int value)
{
    if (value >= 0 && value <= 3)
        feverCount = static_cast<std::uint8_t>(value);
}

void GrowthState::SetHutCounter(int value)
{
    if (value >= 0 && value <= 9999)
        hutCounter = static_cast<std::uint16_t>(value);
}

void GrowthState::SetNoticeKind(int value)
{
    if (value < 0 || value > 2) {
        noticeKind = 0;
        noticeFlag = 0;
        return;
    }
    noticeKind = static_cast<std::uint8_t>(value);
}

GrowthState& growthGetState()
{
    return g_state;
}

// ---- tables -------------------------------------------------------------------------------------------

bool growthLoadMenus(const void* block, std::int32_t length)
{
    return copyTableLoad(g_state.trainingMenus, &g_state.menuCount, block, length);
}

bool growthLoadRows(const void* block, std::int32_t length)
{
    return copyTableLoad(g_tables.rows, &g_state.rowCount, block, length);
}

bool growthLoadLearnA(const void* block, std::int32_t length)
{
    if (!copyTableLoad(g_tables.learnA, &g_state.learnCountA, block, length))
        return false;
    // The index holds row numbers and the prerequisite order of table A, so each successful load
    // has to rebuild it.
    buildLearningIndex();
    return true;
}

bool growthLoadLearnB(const void* block, std::int32_t length)
{
    return copyTableLoad(g_tables.learnB, &g_state.learnCountB, block, length);
}

void growthClearMenus()
{
    std::memset(g_state.trainingMenus, 0, sizeof g_state.trainingMenus);
    g_state.menuCount = 0;
}

void growthClearRows()
{
    std::memset(g_tables.rows, 0, sizeof g_tables.rows);
    g_state.rowCount = 0;
}

void growthClearLearnA()
{
    std::memset(g_tables.learnA, 0, sizeof g_tables.learnA);
    g_state.learnCountA = 0;
    g_tables.keyCount = 0;
}

void growthClearLearnB()
{
    std::memset(g_tables.learnB, 0, sizeof g_tables.learnB);
    g_state.learnCountB = 0;
}

void growthGetMenu(TrainingMenuRow* out, int n)
{
    if (out)
        *out = g_state.trainingMenus[n >= 0 && n < g_state.menuCount ? n : 0];
}

// The kind counts from 1 here, one more than in growthTrain, and the bound is inclusive: with
// bounds 50 and 100, 50 reads the first row and 51 the second. When no row fits, row 0 is the
// answer.
const GrowthRow& growthRow(int kind, std::int64_t value)
{
    if (kind <= 8) {
        for (int r = 0; r < g_state.rowCount; ++r)
            if (g_tables.rows[r].kind == kind && g_tables.rows[r].bound >= value)
                return g_tables.rows[r];
    }
    return g_tables.rows[0];
}

const LearningRow& growthLearnRow(int i)
{
    // Trip result 5 puts table B in place of A. The level index is built from table A alone, so
    // its row numbers then pick the rows of the same number in table B.
    bool tableB = progGetTripResult() == kTripResultTableB;
    int count = tableB ? g_state.learnCountB : g_state.learnCountA;
    const LearningRow* table = tableB ? g_tables.learnB : g_tables.learnA;
    return table[i >= 0 && i < count ? i : 0];
}

int growthKeyCount(int category)
{
    int count = 0;
    for (int k = 0; k < g_tables.keyCount; ++k)
        count += g_tables.keys[k].category == category;
    return count;
}

// ---- daily training -------------------------------------------------------------------------------

void growthDailyTraining(int menu, int rank, float multiplier, int boost, std::uint64_t omoi)
{
    PC_CHR* player = chrGetPlayer();
    if (!player)
        return;
    TrainingMenuRow row;
    growthGetMenu(&row, menu);
    g_last = LastTraining{};

    static const double rankFactors[4] = {0.8, 1.0, 1.2, 1.5};
    // The steps cut to a whole number one after another, so their order shapes the result: 7 at
    // rank 0 gives 5.6, cut to 5, and doubling makes 10, while doubling first would end at 11.
    // Only the boost, with parameters 142 to 144 as factors, rounds up.
    for (int i = 0; i < 6; ++i) {
        int g = mgsRandInt(row.gains[i].minimum, row.gains[i].maximum);
        if (rank >= 0 && rank <= 3)
            g = truncToInt32(g * rankFactors[rank]);
        if (g_state.noticeKind == 2)
            g = truncToInt32(double(g) * multiplier);
        if (player->HasCondition(kConditionDoubleGain))
            g = truncToInt32(2.0 * g);
        g = truncToInt32(double(calcAbilityScaled(g)) + runCalcAbilityBonus(g));
        if (boost >= 1 && boost <= 3)
            g = truncToInt32(std::ceil(double(g) * paramGetFloat(141 + boost)));
        g_last.gains[i] = g;
    }
    for (int i = 0; i < 6; ++i)
        player->AddTraining(i, g_last.gains[i]);
    player->AddOmoi(omoi, true);

    // Stamina is read before AddStamina below, so the town events and the injury odds go by the
    // level before this menu's change.
    int stamina = player->GetStamina();
    int roll = mgsRandInt(0, 100);
    int bonus = player->HasCondition(kConditionRest) ? paramInt(161) + paramInt(160) : 0;

    if (stamina == 100)
        townEventQueue(104);
    else if (stamina > 80)
        townEventQueue(103);
    else if (stamina > 50)
        townEventQueue(102);

    // Each tier names the two thresholds (the lowest only the second); a
    // roll at or below the first gives injury 1, else at or below the second
    // injury 2. The comparisons are made in floating point.
    float s = static_cast<float>(stamina);
    float r = static_cast<float>(roll);
    float b = static_cast<float>(bonus);
    auto rolls = [&](int parameter) { return r <= b + paramGetFloat(parameter); };
    int injury = 0;
    // Tiers are tested from the top, the first on an exact match, so parameters 150 to 152 have to
    // descend for the lower tiers to be reached.
    if (s == paramGetFloat(149))
        injury = rolls(153) ? 1 : rolls(154) ? 2 : 0;
    else if (s >= paramGetFloat(150))
        injury = rolls(155) ? 1 : rolls(156) ? 2 : 0;
    else if (s >= paramGetFloat(151))
        injury = rolls(157) ? 1 : rolls(158) ? 2 : 0;
    else if (s >= paramGetFloat(152))
        injury = rolls(159) ? 2 : 0;
    if (injury == 1)
        player->SetCondition(kConditionSprain, paramInt(162));
    else if (injury == 2)
        player->SetCondition(kConditionStrain, paramInt(163));
    if (injury != 0)
        townEventQueue(105);
    g_last.injury = injury;

    player->AddStamina(row.staminaChange);
    progIncCounter7(menu - 1);
    g_last.staminaChange = row.staminaChange;
}

int growthLastGain(int i)
{
    return i >= 0 && i < 6 ? g_last.gains[i] : 0;
}

int growthLastInjury()
{
    return g_last.injury;
}

int growthLastStaminaChange()
{
    return g_last.staminaChange;
}

// ---- the work copy ----------------------------------------------------------------------------------

void growthSnapshot(const PC_CHR* chr, bool clearFever, bool clearQueue)
{
    if (!chr)
        return;
    // The maximums are taken as base values because growthCommitParams writes them back through
    // the base setters. A null character leaves the copy as it was.
    g_state.hp = chr->hp;
    g_state.maxHp = chr->GetBaseMaxHp();
    g_state.mp = chr->mp;
    g_state.maxMp = chr->GetBaseMaxMp();
    g_state.atk = static_cast<std::int16_t>(chr->atk);
    g_state.int_ = static_cast<std::int16_t>(chr->intel);
    g_state.def = static_cast<std::int16_t>(chr->def);
    g_state.res = static_cast<std::int16_t>(chr->res);
    g_state.spd = static_cast<std::int16_t>(chr->spd);
    g_state.cap = static_cast<std::int16_t>(chr->cap);
    for (int i = 0; i < 6; ++i)
        g_state.points[i] = chr->GetTraining(i);
    g_state.paramsChanged = 0;
    // The amounts kept for undoing a capped step belong to the values just replaced, so they go as
    // well.
    g_state.cappedGain = {};
    std::memset(g_state.capped, 0, sizeof g_state.capped);
    if (clearQueue) {
        std::memset(g_state.learnQueue, 0, sizeof g_state.learnQueue);
        g_state.learnCount = 0;
        g_state.learnChanged = 0;
    }
    if (clearFever)
        g_state.feverDays = 0;
}

void growthClearSession()
{
    g_state.hp = g_state.maxHp = 0;
    g_state.mp = g_state.maxMp = 0;
    g_state.atk = g_state.int_ = g_state.def = g_state.res = g_state.spd = g_state.cap = 0;
    std::memset(g_state.points, 0, sizeof g_state.points);
    g_state.paramsChanged = 0;
    std::memset(g_state.learnQueue, 0, sizeof g_state.learnQueue);
    g_state.learnCount = 0;
    g_state.learnChanged = 0;
}

std::int64_t growthGetValue(int kind, bool current)
{
    if (kind == 0)
        return static_cast<std::int64_t>(current ? g_state.hp : g_state.maxHp);
    if (kind == 1)
        return current ? g_state.mp : g_state.maxMp;
    if (isStatKind(kind))
        return *statOf(kind);
    return -1;
}

void growthGetBasics(GrowthBasics* out)
{
    if (out)
        *out = {g_state.hp, g_state.maxHp, g_state.mp, g_state.maxMp, g_state.atk,
                g_state.int_, g_state.def, g_state.res, g_state.spd, g_state.cap};
}

void growthGetPoints(std::int32_t* out)
{
    if (out)
        std::memcpy(out, g_state.points, sizeof g_state.points);
}

bool growthIsBelowCap(int kind)
{
    if (kind == 0)
        return g_state.maxHp != kPoolCap;
    if (kind == 1)
        return g_state.maxMp != static_cast<std::int32_t>(kPoolCap);
    if (isStatKind(kind))
        return *statOf(kind) != kStatCap;
    return true;
}

bool growthCanTrain(int kind, std::int64_t value, bool check)
{
    // A false check, the free-training mode bit or a table with fewer rows than kind skips both
    // the cap and the cost test. growthTrain still refuses a value at its cap.
    if (g_state.rowCount < kind || !check || gameModeTestBit(kModeBitFreeTraining))
        return true;
    if (!growthIsBelowCap(kind))
        return false;
    const GrowthRow& row = growthRow(kind + 1, value);
    for (int j = 0; j < 6; ++j)
        if (g_state.points[j] < row.costs[j])
            return false;
    return true;
}

// Tests the cap but not the points, so asking growthCanTrain first is up to the caller. In free
// training the points can go below 0.
void growthTrain(int kind)
{
    if (kind < 0 || kind > 7)
        return;
    std::int64_t value = growthGetValue(kind, false);
    std::int64_t cap = kind <= 1 ? std::int64_t{kPoolCap} : kStatCap;
    if (value >= cap)
        return;
    const GrowthRow& row = growthRow(kind + 1, value);
    std::int64_t raised = value + row.gain;
    // A step past the cap is cut short and the shortened gain noted for growthUntrain: a statistic
    // of 995 with a gain of 10 becomes 999, and 4 is kept. Landing exactly on 999 is an ordinary
    // step and leaves no mark.
    bool hitCap = raised > cap;
    std::int64_t made = hitCap ? cap - value : row.gain;
    if (kind == 0) {
        g_state.maxHp = static_cast<std::uint64_t>(hitCap ? cap : raised);
        g_state.hp = hitCap ? kPoolCap : g_state.hp + row.gain;
        if (hitCap)
            g_state.cappedGain.hp = static_cast<std::uint64_t>(made);
    } else if (kind == 1) {
        g_state.maxMp = static_cast<std::int32_t>(hitCap ? cap : raised);
        g_state.mp = hitCap ? static_cast<std::int32_t>(kPoolCap) : g_state.mp + row.gain;
        if (hitCap)
            g_state.cappedGain.mp = static_cast<std::int32_t>(made);
    } else {
        *statOf(kind) = static_cast<std::int16_t>(hitCap ? cap : raised);
        if (hitCap)
            g_state.cappedGain.stats[statIndex(kind)] = static_cast<std::int16_t>(made);
    }
    if (hitCap)
        g_state.capped[kind] = 1;
    // A shortened step is charged the full cost of its row.
    for (int j = 0; j < 6; ++j)
        g_state.points[j] -= row.costs[j];
    g_state.paramsChanged = 1;
}

void growthUntrain(int kind)
{
    if (kind < 0 || kind > 7)
        return;
    std::int64_t value = growthGetValue(kind, false);
    if (kind <= 1 ? value == 0 : value < 0)
        return;
    // The row the last step used: the one growthRow gives, or the one before
    // it when that row of the same kind reaches down to value less its gain.
    const GrowthRow* row = &growthRow(kind + 1, value);
    // Row 0 has no row before it to look at. Example: bound 50 gains 5, bound 100 gains 3. At 53
    // growthRow gives the second row, but 50 >= 53 - 5, so the first row made the step and 48
    // comes back. At 60 the test fails (50 against 55) and the second row's 3 leads to 57.
    if (row != &g_tables.rows[0]) {
        const GrowthRow& before = row[-1];
        if (before.kind == kind + 1 && std::int64_t{before.bound} >= value - before.gain)
            row = &before;
    }
    // A capped step gained less than its row says, so the noted amount is taken off instead: 999
    // less 4 returns to 995.
    bool wasCapped = g_state.capped[kind] != 0;
    std::int64_t drop = row->gain;
    if (kind == 0 && wasCapped)
        drop = static_cast<std::int64_t>(g_state.cappedGain.hp);
    else if (kind == 1 && wasCapped)
        drop = g_state.cappedGain.mp;
    else if (kind >= 2 && wasCapped)
        drop = g_state.cappedGain.stats[statIndex(kind)];
    // Hit and magic points are unsigned: they stop at 0.
    auto lowered = [](std::uint64_t from, std::int64_t by) {
        return by > 0 && static_cast<std::uint64_t>(by) > from ? 0 : from - static_cast<std::uint64_t>(by);
    };
    if (kind == 0) {
        g_state.maxHp = lowered(g_state.maxHp, drop);
        g_state.hp = lowered(g_state.hp, drop);
    } else if (kind == 1) {
        g_state.maxMp = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{g_state.maxMp} - drop));
        g_state.mp = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{g_state.mp} - drop));
    } else {
        *statOf(kind) = static_cast<std::int16_t>(*statOf(kind) - drop);
    }
    if (wasCapped) {
        g_state.capped[kind] = 0;
        if (kind == 0)
            g_state.cappedGain.hp = 0;
        else if (kind == 1)
            g_state.cappedGain.mp = 0;
        else
            g_state.cappedGain.stats[statIndex(kind)] = 0;
    }
    for (int j = 0; j < 6; ++j)
        g_state.points[j] += row->costs[j];
    g_state.paramsChanged = 1;
}

// ---- learning -------------------------------------------------------------------------------------------

int growthLearnStatus(int row)
{
    // The first case that fits wins: 1 held, 3 queued, 4 prerequisite missing, 0 can be learned, 2
    // too few points. A queued prerequisite is enough, so a whole chain can be queued before a
    // commit. Free training lifts the cost test but not the prerequisite.
    const LearningRow& learning = growthLearnRow(row);
    int skill = learning.skill;
    if (playerHolds(skill))
        return 1;
    if (queued(skill))
        return 3;
    int prerequisite = skillPrerequisite(skill);
    if (prerequisite != 0 && !playerHolds(prerequisite) && !queued(prerequisite))
        return 4;
    if (pointsCover(learnCostsFor(learning)) || gameModeTestBit(kModeBitFreeTraining))
        return 0;
    return 2;
}

void growthLearn(int row)
{
    // A full queue ignores the call silently. Points are charged on queueing, not on commit, so
    // growthLearnStatus judges later skills by what is left.
    if (g_state.learnCount >= kLearnQueueCapacity)
        return;
    const LearningRow& learning = growthLearnRow(row);
    g_state.learnQueue[g_state.learnCount++] = learning.skill;
    g_state.learnChanged = 1;
    const std::int16_t* costs = learnCostsFor(learning);
    for (int j = 0; j < 6; ++j)
        g_state.points[j] -= costs[j];
}

void growthUnlearn(int row)
{
    const LearningRow& learning = growthLearnRow(row);
    int kept = 0;
    for (int i = 0; i < g_state.learnCount; ++i)
        if (g_state.learnQueue[i] != learning.skill)
            g_state.learnQueue[kept++] = g_state.learnQueue[i];
    // Nothing removed means nothing was paid, so no points are given back.
    if (kept == g_state.learnCount)
        return;
    for (int i = kept; i < g_state.learnCount; ++i)
        g_state.learnQueue[i] = 0;
    g_state.learnCount = static_cast<std::uint16_t>(kept);
    g_state.learnChanged = 1;
    const std::int16_t* costs = learnCostsFor(learning);
    for (int j = 0; j < 6; ++j)
        g_state.points[j] += costs[j];
}

bool growthPrereqQueued(int row)
{
    int prerequisite = skillPrerequisite(growthLearnRow(row).skill);
    return prerequisite != 0 && queued(prerequisite);
}

bool growthCommitSkills(PC_CHR* chr)
{
    if (!chr || g_state.learnChanged == 0)
        return false;
    for (int i = 0; i < g_state.learnCount; ++i) {
        chr->AddSkill(g_state.learnQueue[i]);
        runAddUniqueEntry(g_state.learnQueue[i]);
        achCheckRunTotals();
    }
    chr->Sort();
    for (int j = 0; j < 6; ++j)
        chr->SetTraining(j, g_state.points[j]);
    // This clears the flag of the statistics too, after which growthCommitParams writes nothing,
    // so pending statistics have to be committed before the skills. The queue itself stays filled.
    g_state.paramsChanged = 0;
    g_state.learnChanged = 0;
    return true;
}

bool growthCommitParams(PC_CHR* chr)
{
    if (!chr)
        return false;
    if (g_state.paramsChanged == 0)
        return true;
    chr->SetBaseMaxHp(g_state.maxHp);
    // The character comes out full: current HP and MP take the new maximums, not the copy's
    // current values.
    chr->SetHp(g_state.maxHp, 0);
    chr->SetBaseMaxMp(g_state.maxMp);
    chr->SetMp(g_state.maxMp, 0);
    chr->SetAtk(g_state.atk);
    chr->SetInt(g_state.int_);
    chr->SetDef(g_state.def);
    chr->SetRes(g_state.res);
    chr->SetSpd(g_state.spd);
    chr->SetCap(g_state.cap);
    for (int j = 0; j < 6; ++j)
        chr->SetTraining(j, g_state.points[j]);
    for (int i = 0; i < 8; ++i)
        chr->RecomputeStatGrade(i);
    g_state.paramsChanged = 0;
    return true;
}

// ---- level chains -------------------------------------------------------------------------------------------

int growthNextLevel(int category, int i)
{
    // The first level not yet done, or the last one once those before the empty slot are all done.
    // Levels 4, 5, 0 give 5 with row 4 done, and still 5 when both are.
    int result = 0;
    walkLevels(category, i, [&](int, int row, int, bool done, bool followedByEmpty) {
        if (!done || followedByEmpty) {
            result = row;
            return true;
        }
        return false;
    });
    return result;
}

int growthNextLevelStatus(int category, int i)
{
    int result = 0;
    walkLevels(category, i, [&](int, int row, int status, bool done, bool followedByEmpty) {
        if (!done || followedByEmpty) {
            result = packed(status, row);
            return true;
        }
        return false;
    });
    return result;
}

int growthNextLevelAfterFirst(int category, int i)
{
    // Stays 0 while the first level is not done, and also when no undone level is left; otherwise
    // the first undone level with its status.
    int result = 0;
    walkLevels(category, i, [&](int j, int row, int status, bool done, bool) {
        if (done)
            return false;
        result = j == 0 ? 0 : packed(status, row);
        return true;
    });
    return result;
}

int growthNextLevelOrLast(int category, int i)
{
    int result = 0;
    walkLevels(category, i, [&](int j, int row, int status, bool done, bool followedByEmpty) {
        if (!done) {
            // Only an undone first level carries its status; a later one comes back as a bare row
            // number. Row 4 with status 2 gives 131076, row 5 after it just 5.
            result = j == 0 ? packed(status, row) : row;
            return true;
        }
        if (followedByEmpty) {
            result = row;
            return true;
        }
        return false;
    });
    return result;
}

int growthIsKeyComplete(int category, int i)
{
    // The first undone level ends the walk with 0. A result of 1 needs a done level with an empty
    // slot right behind it and the levels before it done.
    int result = 0;
    walkLevels(category, i, [&](int, int, int, bool done, bool followedByEmpty) {
        if (!done)
            return true;
        result = followedByEmpty ? 1 : 0;
        return followedByEmpty;
    });
    return result;
}

int growthIsKeyQueued(int category, int i)
{
    int result = 0;
    walkLevels(category, i, [&](int, int row, int, bool, bool) {
        int skill = growthLearnRow(row).skill;
        // The queue still lists its skills after a commit, so those the player already holds are
        // left out.
        if (!playerHolds(skill) && queued(skill)) {
            result = 1;
            return true;
        }
        return false;
    });
    return result;
}

int growthCurrentLevel(int category, int i)
{
    // The last of the unbroken run of done levels, or the first level when none is done. Levels 4,
    // 5, 0 give 4 until row 5 is done too.
    int result = 0;
    walkLevels(category, i, [&](int j, int row, int, bool done, bool) {
        if (!done) {
            if (j == 0)
                result = row;
            return true;
        }
        result = row;
        return false;
    });
    return result;
}

// ---- town counters ------------------------------------------------------------------------------------------------

namespace {

// Adds n to a town count held at 0..3; true when it has reached 3.
bool addTownCount(std::uint8_t& count, int n)
{
    // A count of 2 plus 5 stops at 3 and answers true. A count already at 3 answers true again
    // even for n = 0, so the callers then set their notice anew.
    int raised = std::clamp(count + n, 0, 3);
    count = static_cast<std::uint8_t>(raised);
    return raised == 3;
}

} // namespace

void growthAddRevenge(int n)
{
    if (addTownCount(g_state.revengeCount, n)) {
        g_state.noticeKind = 2;
        g_state.revengeFlag = 0;
    }
}

void growthAddFever(int n)
{
    if (addTownCount(g_state.feverCount, n)) {
        // Both counters share noticeKind, so the later one to report 3 decides it. Another add
        // while the count is 3 starts the 8 days over.
        g_state.noticeKind = 1;
        g_state.feverDays = 8;
    }
}

void growthAddHutCounter(int n)
{
    // The sum is clamped as an int before the cast, since a negative one would wrap in 16 bits: 5
    // less 10 gives 0, not 65531.
    g_state.hutCounter = static_cast<std::uint16_t>(std::clamp(g_state.hutCounter + n, 0, 9999));
}

void growthTickFever()
{
    if (g_state.feverDays == 0)
        return;
    // The tick that uses up the last day clears the notice, whichever kind it is by then, and
    // empties the count so that it can build up again. Set to 8, this happens on the eighth tick.
    if (--g_state.feverDays == 0) {
        g_state.noticeKind = 0;
        g_state.noticeFlag = 0;
        g_state.feverCount = 0;
    }
}

void growthResetTown()
{
    g_state.hutCounter = 0;
    g_state.feverCount = 0;
    g_state.revengeCount = 0;
    g_state.noticeKind = 0;
    g_state.feverDays = 0;
    g_state.noticeFlag = 0;
    g_state.revengeFlag = 0;
    g_state.revengeTarget = 0;
}
