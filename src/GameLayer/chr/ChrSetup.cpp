// Filling the static character records: the full state reset every set-up
// starts with, the set-ups of the player, a support character and the
// ghost, and the per-run and per-cycle clears.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/chr/ChrImage.h"

namespace {

// Copies a name of at most 63 bytes, terminated.
void copyName(char (&to)[CHR_BASE::kNameSize], const char* from)
{
    // Clearing the whole field first removes the tail of a longer earlier name and supplies the
    // terminator, as the copy never reaches the last byte.
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from, strnlen(from, CHR_BASE::kNameSize - 1));
}

// The statistics block from a record's statistics (sign-extended, clamped
// into the block's bounds).
void storeStatistics(PARAM_BASE& block, const StatisticsRecord& record)
{
    // Sign extension makes a negative HP a huge unsigned number, so SetHp stores the upper bound:
    // -1 becomes hpMax, not hpMin.
    block.SetHp(static_cast<std::uint64_t>(static_cast<std::int64_t>(record.hp())));
    block.SetMp(record.mp());
    block.SetAtk(record.atk());
    block.SetInt(record.intel());
    block.SetDef(record.def());
    block.SetRes(record.res());
    block.SetSpd(record.spd());
    block.SetCap(record.cap());
}

// v doubled within 16 bits, as the record stores it.
std::int16_t doubled16(std::int16_t v)
{
    // The product is an int and is narrowed afterwards. Values within 9999 either way double to at
    // most 19998 in size and fit in 16 bits.
    return static_cast<std::int16_t>(v * 2);
}

} // namespace

// Returns the character to a blank state but leaves the name, kind, maxHpBonus and hpRegen to the
// callers. Set-ups must run it before they store anything, because it zeroes the statistics,
// chrId, aiProgram and, through CChr::Reset, modelValue.
void CHR_BASE::ResetState()
{
    SetHp(0, 0);
    baseMaxHp = 1;
    SetMp(0, 0);
    baseMaxMp = 1;

    std::fill(std::begin(stayCounters), std::end(stayCounters), 0);
    holdCount = 0;
    survivalFlag = 0;
    chainCounter = 0;
    SetChainWork(0);
    comboCounter = 0;
    turnFlag = 0;
    floorWork = 0;
    std::fill(std::begin(hitMarks), std::end(hitMarks), 0);
    turnState = 0;

    shadowSize = 0.0f;
    hasShadow = 1;
    motion = 0;
    aiWork = 0;
    chrId = 0;
    aiProgram = 0;
    target = nullptr;
    currentSkill = 0;
    pendingDeath = 0;

    // Written directly, past the clamping setters, so the zeros hold whatever the block's bounds
    // are.
    statHp = 0;
    statMp = atk = intel = def = res = spd = cap = 0;

    std::fill(std::begin(training), std::end(training), 0);
    stamina = 0;
    omoi = 0;
    heart = 0;
    bodySize = 0;
    SetActionTurnCount(0);
    SetActionTurnWork(0);
    SetActionFrame(0);
    SetAiRangeBase(0);
    linkedChr = nullptr;
    noGrid = 0;
    aiActionPhase = 0;
    rangeTable = 0;
    aiWork3 = aiWork4 = aiPattern = 0;
    enemyWork[0] = enemyWork[1] = 0;
    parentPart = nextPart = nullptr;
    partOffset[0] = partOffset[1] = 0;

    std::fill(std::begin(modelScale), std::end(modelScale), 1.0f);
    std::fill(std::begin(modelOffset), std::end(modelOffset), 0.0f);
    std::fill(std::begin(color), std::end(color), 1.0f);
    std::fill(std::begin(modelVector), std::end(modelVector), 0.0f);

    eventControlled = actionWork = isMine = hasLifeLimit = 0;
    aiFlag = 1;
    enemyStepWork3 = 0;
    SetOmoiBroken(0);

    spawnKind = 0;
    actKind = 0;

    ResetEffects();
    TARGET_ENMITY::Clear();
    CChr::Reset();
    CChrTurn::Reset(this);
    CChrAtk::Reset();
    // The base is named because the turn record has a member called value too.
    CChrCurCtrl::value = 0;
    // StopAll rather than Clear: dropping the handles alone would leave their effects running with
    // nothing left to stop them by.
    CChrRegEfc::StopAll();

    moveWork = 0;
    stepA = stepB = 1;

    turnValue = 0;
    enemyStepWork = 0;
    recordParam = 0;
    aiWork2 = 0;
    highlight = 0;
    enemyStepWork2 = 0;
    enemyPhaseWork = 0;
    battleByte = 0;
    faction = 1;
    std::fill(std::begin(lifeWork), std::end(lifeWork), 0);
}

// The common start of the set-ups. The maximum-HP bonus is dropped, while hpRegen carries over
// from the character's earlier use, limited to 0..9999.
void CHR_BASE::PrepareSetup()
{
    maxHpBonus = 0;
    hpRegen = static_cast<std::int16_t>(std::clamp<int>(hpRegen, 0, 9999));
    ClearExtra();
    ResetState();
}

void CHR_BASE::ResetForCycle()
{
    std::memset(name, 0, sizeof name);
    kind = kChrNone;
    // Doubling comes before the limit: 300 becomes 600, while 6000 becomes 12000 and is cut to
    // 9999. When InitAsPlayer calls this, the Setup that follows zeroes the bonus again, so of the
    // two the doubled hpRegen is what lasts.
    maxHpBonus = static_cast<std::int16_t>(std::clamp<int>(doubled16(maxHpBonus), -9999, 9999));
    hpRegen = static_cast<std::int16_t>(std::clamp<int>(doubled16(hpRegen), 0, 9999));
    cycleWork = 0;
    ZeroAll();
    ResetState();
}

void PC_CHR::ResetForCycle()
{
    CHR_BASE::ResetForCycle();
    isDashing = 0;
    updateWork[0] = updateWork[1] = 0.0f;
    std::fill(std::begin(moveHistory), std::end(moveHistory), 0);
    regenFraction = 0.0f;
    // Entries 2 and 3 are not cleared here and keep their values across the cycle.
    floorWork3[0] = floorWork3[1] = floorWork3[4] = floorWork3[5] = 0;
    ability50Count = 0;
    playerFlags[0] = playerFlags[1] = 1;
}

// Clears the counters alone; unlike ResetState it leaves HP, statistics, training and the current
// target as they are.
void CHR_BASE::ClearRunCounters()
{
    std::fill(std::begin(stayCounters), std::end(stayCounters), 0);
    holdCount = 0;
    chainCounter = 0;
    SetChainWork(0);
    comboCounter = 0;
    turnFlag = 0;
    survivalFlag = 0;
    std::fill(std::begin(hitMarks), std::end(hitMarks), 0);
    // The counter belongs to PC_CHR, so the cast decides at run time; for another character it
    // yields null and the step is skipped.
    if (auto* player = dynamic_cast<PC_CHR*>(this))
        player->ability50Count = 0;
    SetOmoiBroken(0);
    enemyPhaseWork = 0;
}

void CHR_BASE::InitAsPlayer()
{
    auto* player = dynamic_cast<PC_CHR*>(this);
    if (!player)
        return;
    // The capacity comes last: the set-up's skill stores find none and are
    // refused, and the new game stores the player's skills next.
    player->ResetForCycle();
    player->Setup(1);
    // Must follow ResetForCycle, which sets the kind to kChrNone.
    kind = kChrPlayer;
    SetCapacity(300);
}

// Builds the player from record id on top of a cleared state, then adds the growth bonuses of the
// run to the training values. It also writes those gains to the progress record and clears their
// snapshot, so it is more than a plain initialiser.
void PC_CHR::Setup(int id)
{
    PrepareSetup();

    std::uint8_t bytes[kPlayerRecordSize];
    chrCopyPlayerRecord(bytes, id);
    PlayerRecord record(bytes, sizeof bytes);
    chrId = static_cast<std::uint16_t>(id);
    copyName(name, chrGetName(id));

    storeStatistics(*this, record);

    regenBonus = 0.0f;
    // The base maximum comes before the fill below, because ResetState left it at 1 and the
    // current HP is taken from GetMaxHp().
    SetBaseMaxHp(static_cast<std::uint64_t>(static_cast<std::int64_t>(record.hp())));
    baseMaxMp = std::clamp<std::int32_t>(record.mp(), 1, 9999);
    CHR_BASE::SetHp(GetMaxHp(), 0);
    SetMp(GetMaxMp(), 1);

    playerFlags[0] = playerFlags[1] = 1;
    for (int j = 0; j < 6; ++j)
        training[j] = std::clamp<std::int32_t>(record.training(j), 0, 9999);
    stamina = std::clamp<std::int32_t>(record.stamina(), 0, 100);
    // The negative case is cut to 0 before the widening; -1 would otherwise turn into the largest
    // 64-bit value.
    omoi = static_cast<std::uint64_t>(std::max<std::int32_t>(record.omoi(), 0));
    SetHeart(record.heart());
    modelScale[0] = record.modelScale();
    omoiSavedMark = omoiArmedMark = 0;
    omoiSaved = 0;

    // A cleared game takes parameter 262 whether or not flag 26 is set; the flag decides between
    // 261 and 260 only before that.
    int reviveParam = progIsCleared() ? 262 : progTestFlag(26) ? 261 : 260;
    reviveCount = static_cast<std::int16_t>(truncToInt32(paramGetFloat(reviveParam)));

    for (int i = 0; i < 8; ++i)
        RecomputeStatGrade(i);

    for (int j = 0; j < 6; ++j) {
        std::int32_t gain = static_cast<std::int32_t>(runGetGrowthBonus(j));
        // The addition is done in 64 bits so that a large gain cannot overflow before the cap. The
        // progress record receives the whole gain: training 9950 with a gain of 100 stores 9999
        // here but passes on 100.
        training[j] = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(training[j]) + gain, 9999));
        progAddCharaValue(chrId, j, gain);
    }
    // Comes after the loop, once all six bonuses have been read and handed on.
    runClearGrowthSnapshot();

    weapon.Create(static_cast<std::uint16_t>(id), false);
    for (ItemRecord& accessory : accessories)
        accessory.Reset();
    conditions = 0;
    std::fill(std::begin(conditionCounters), std::end(conditionCounters), 0);

    // Zero and negative ids are skipped, as the cast would turn -1 into 65535. Entry i keeps index
    // i, so a gap in the record stays a gap in the list.
    for (int i = 0; i < 8; ++i)
        if (record.skill(i) > 0)
            SetEntryById(i, static_cast<std::uint16_t>(record.skill(i)));

    parentPart = nextPart = nullptr;
    extraActions = floorWork2 = floorWork5 = ability50Count = 0;
}

void SUP_CHR::Setup(int id)
{
    PrepareSetup();

    std::uint8_t bytes[kSupRecordSize];
    chrCopySupRecord(bytes, id);
    SupRecord record(bytes, sizeof bytes);
    chrId = static_cast<std::uint16_t>(id);

    storeStatistics(*this, record);
    std::uint64_t hpValue = static_cast<std::uint64_t>(static_cast<std::int64_t>(record.hp()));
    SetBaseMaxHp(hpValue);
    CHR_BASE::SetHp(hpValue, 0);
    // The maximum is at least 1 even when the record's MP is 0; the current MP below is passed as
    // recorded.
    baseMaxMp = std::clamp<std::int32_t>(record.mp(), 1, 9999);
    SetMp(record.mp(), 1);
    modelScale[0] = record.modelScale();
    regenBonus = 0.0f;
    supFlags[0] = supFlags[1] = 1;
    supWork = 1;

    for (int i = 0; i < 8; ++i)
        SetEntryById(i, static_cast<std::uint16_t>(record.skill(i)));

    // This and aiProgram must be stored after PrepareSetup, whose reset zeroes both.
    modelValue = record.modelValue();
    aiProgram = record.aiProgram();
    engaged = 0;
    moveAi = record.moveAi();
    supFlag = 0;
    isGhost = 0;
    rangeTable = 0;
    rangeRow = 100;
}

// Turns this support character into a copy of a player: mode 1 reads the image kept in the
// progress record, mode 0 copies the current player, and another mode leaves a default-constructed
// PC_CHR as the source.
void SUP_CHR::SetupAsGhost(int mode)
{
    PrepareSetup();

    PC_CHR stored;
    if (mode == 1)
        pcChrReadImage(stored, progGetPcChrImage());
    else if (mode == 0)
        stored = *chrGetPlayer();

    chrId = stored.chrId;
    copyName(name, stored.name);
    // The statistics are copied directly, without the clamping that storeStatistics applies to a
    // table record.
    statHp = stored.statHp;
    statMp = stored.statMp;
    atk = stored.atk;
    intel = stored.intel;
    def = stored.def;
    res = stored.res;
    spd = stored.spd;
    cap = stored.cap;
    regenBonus = 1.0f;
    // The ghost's base maximum is the stored player's current HP, not its maximum, so a player
    // kept at 400 of 900 HP gives a ghost based on 400.
    SetBaseMaxHp(stored.statHp);
    CHR_BASE::SetHp(stored.statHp, 0);
    baseMaxMp = std::clamp<std::int32_t>(stored.statMp, 1, 9999);
    SetMp(stored.statMp, 1);
    modelScale[0] = stored.modelScale[0];

    // Entry i of the ghost is entry i of the stored player: the list is
    // emptied first, so that a skill the ghost held before at another index
    // cannot refuse its copy as a duplicate.
    SetCapacity(120);
    ClearAll();
    // The count matches the capacity set above; the two must change together.
    for (int i = 0; i < 120; ++i) {
        SkillEntry entry;
        stored.GetEntry(i, &entry);
        SetEntry(i, entry.id, entry.costWord, 1, entry.abilityKey);
    }

    supFlag = 0;
    item = stored.weapon;
    // The && binds before the ?:, so 60 needs both conditions. Character 10 otherwise gets 58, and
    // character 3 gets 51 whatever the trip result.
    modelValue = static_cast<std::int16_t>(
        progGetPrevTripResult() == 5 && chrId == 10 ? 60 : chrId + 48);
    isGhost = 1;
    aiProgram = 1;
    moveAi = 3;
    engaged = 0;
    hitGroup = 2;
    rangeTable = 0;
    rangeRow = 100;
}
