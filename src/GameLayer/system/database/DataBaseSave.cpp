/*
 * Keeps the player's saved state: flag bits, numbered parameters, counters, play time and options.
 * The state lives in two areas, a system one and a game one, and the accessors fetch the area
 * pointer again on each use instead of holding it. While an area is missing, reads answer zero,
 * false or null and writes are dropped. Flag calls funnel into one bit routine, and money, rubp
 * and stones pass through one clamp. Play time is the sum of differences between clock readings,
 * so the clock has to be stamped before the first update. The two init functions wipe an area and
 * then fill in its starting values.
 */
#include "GameLayer/system/database/DataBaseSave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/graphics/GraphicsDevice.h"

namespace {

SaveDataSystem* dataBaseSaveSys() { return dbGetSaveDataSystem(); }
SaveDataGame* game() { return dbGetSaveDataGame(); }

// N is deduced from the array member itself, so the range check follows the field's declared size
// when that size changes.
template <std::size_t N>
bool bitOp(int op, std::uint32_t n, std::uint32_t (&words)[N])
{
    return dbBitArrayOp(op, n, words, static_cast<std::uint32_t>(N));
}

// The null test comes first and short-circuits, so the member is not touched without an area. A
// false answer can therefore mean a clear bit, a number out of range or no area.
#define DB_SYSTEM_BITS(member, op, n) (dataBaseSaveSys() != nullptr && bitOp((op), (n), dataBaseSaveSys()->member))
#define DB_GAME_BITS(member, op, n) (game() != nullptr && bitOp((op), (n), game()->member))

// Callers add in 64 bits before the clamp, so the sum cannot overflow first. A balance of 10 with
// -30 added gives -20 and is stored as 0.
std::int32_t clampCounter(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kDbCounterMax)); }

// Null selects the frame time. A replacement has to count microseconds too, since the play time is
// divided by 1000000 to get seconds.
std::uint64_t (*g_clock)() = nullptr;
std::uint64_t clockNow() { return g_clock != nullptr ? g_clock() : gfxGetFrameTimeUs(); }

// The position in this table is the config number, so the order must match dbSetConfig0 to
// dbSetConfig6.
constexpr std::int32_t kDefaultValues[7] = {100, 100, 100, 100, 1, 0, 1};
constexpr std::uint8_t kDefaultSwitches[10] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
constexpr std::int32_t kDefaultValue7 = 5;
constexpr int kPrizeBitCount = 6;

// The index is not checked here; the callers below pass the constants 0 to 6.
void setConfig(int i, std::int32_t v)
{
    if (dataBaseSaveSys() != nullptr)
        dataBaseSaveSys()->options.values[i] = v;
}
std::int32_t getConfig(int i) { return dataBaseSaveSys() != nullptr ? dataBaseSaveSys()->options.values[i] : 0; }

} // namespace

// Op 0 tests a bit, 1 sets it and 2 clears it. For 1 and 2 the result says that the write was
// done, not what the bit held before; an unknown op changes nothing and answers false.
bool dbBitArrayOp(int op, std::uint32_t n, std::uint32_t* words, std::uint32_t wordCount)
{
    if (words == nullptr || n / 32 >= wordCount)
        return false;
    // Bit n sits in word n / 32 at position n % 32: n = 37 picks word 1 and the mask 1 << 5, which
    // is 32.
    std::uint32_t mask = 1u << (n % 32);
    switch (op) {
    case 0:
        return (words[n / 32] & mask) != 0;
    case 1:
        words[n / 32] |= mask;
        return true;
    case 2:
        words[n / 32] &= ~mask;
        return true;
    default:
        return false;
    }
}

bool dbGetGameFlag(std::uint32_t n) { return DB_GAME_BITS(gameFlags, 0, n); }
bool dbSetGameFlagOn(std::uint32_t n) { return DB_GAME_BITS(gameFlags, 1, n); }
bool dbSetGameFlagOff(std::uint32_t n) { return DB_GAME_BITS(gameFlags, 2, n); }
bool dbTestEventFlag(std::uint32_t n) { return DB_GAME_BITS(eventFlags, 0, n); }
std::int32_t dbGetEventFlag(std::uint32_t n) { return dbTestEventFlag(n) ? 1 : 0; }
bool dbSetEventFlagOn(std::uint32_t n) { return DB_GAME_BITS(eventFlags, 1, n); }
bool dbGetGlobalFlag(std::uint32_t n) { return DB_GAME_BITS(globalFlags, 0, n); }
bool dbSetGlobalFlagOn(std::uint32_t n) { return DB_GAME_BITS(globalFlags, 1, n); }
bool dbSetGlobalFlagOff(std::uint32_t n) { return DB_GAME_BITS(globalFlags, 2, n); }
bool dbGetSystemFlag(std::uint32_t n) { return DB_SYSTEM_BITS(systemFlags, 0, n); }
bool dbSetSystemFlagOn(std::uint32_t n) { return DB_SYSTEM_BITS(systemFlags, 1, n); }
bool dbSetSystemFlagOff(std::uint32_t n) { return DB_SYSTEM_BITS(systemFlags, 2, n); }
bool dbGetSystemBit(std::uint32_t n) { return DB_SYSTEM_BITS(systemBits, 0, n); }
bool dbSetSystemBit(std::uint32_t n) { return DB_SYSTEM_BITS(systemBits, 1, n); }
bool dbGetSoundFlag(std::uint32_t n) { return DB_SYSTEM_BITS(soundFlags, 0, n); }
bool dbSetSoundFlagOn(std::uint32_t n) { return DB_SYSTEM_BITS(soundFlags, 1, n); }
// The CG and movie flags are one word each, passed as an array of length 1, so numbers from 32 up
// answer false.
bool dbGetCgFlag(std::uint32_t n) { return dataBaseSaveSys() != nullptr && dbBitArrayOp(0, n, &dataBaseSaveSys()->cgFlags, 1); }
bool dbGetMovieFlag(std::uint32_t n) { return dataBaseSaveSys() != nullptr && dbBitArrayOp(0, n, &dataBaseSaveSys()->movieFlags, 1); }
bool dbSetMovieFlagOn(std::uint32_t n) { return dataBaseSaveSys() != nullptr && dbBitArrayOp(1, n, &dataBaseSaveSys()->movieFlags, 1); }

// Turns a museum number into its record index, which is also the bit number. Index 0 is refused
// along with the -1 of an absent number, leaving bits 1 to 31. Setting a bit that is already on
// still answers true.
bool dbSetCgFlagOnById(std::uint32_t number)
{
    std::int32_t index = dbFindMuseumCgIndex(number);
    return index >= 1 && index <= 31 && dataBaseSaveSys() != nullptr &&
           dbBitArrayOp(1, static_cast<std::uint32_t>(index), &dataBaseSaveSys()->cgFlags, 1);
}

bool dbSetMovieFlagOnById(std::uint32_t number)
{
    std::int32_t index = dbFindMuseumMovieIndex(number);
    return index >= 1 && index <= 31 && dbSetMovieFlagOn(static_cast<std::uint32_t>(index));
}

std::uint8_t dbGetEventParam(std::uint32_t i) { return game() != nullptr && i < 8192 ? game()->eventParams[i] : 0; }
// The parameter is stored in one byte, so only the low 8 bits survive: 300 reads back as 44.
void dbSetEventParam(std::uint32_t i, std::int32_t value)
{
    if (game() != nullptr && i < 8192)
        game()->eventParams[i] = static_cast<std::uint8_t>(value);
}
std::int32_t dbGetGlobalParam(std::uint32_t i) { return game() != nullptr && i < 256 ? game()->globalParams[i] : 0; }
void dbSetGlobalParam(std::uint32_t i, std::int32_t value)
{
    if (game() != nullptr && i < 256)
        game()->globalParams[i] = value;
}
std::int32_t dbGetSystemParam(std::uint32_t i) { return dataBaseSaveSys() != nullptr && i < 256 ? dataBaseSaveSys()->systemParams[i] : 0; }
void dbSetSystemParam(std::uint32_t i, std::int32_t value)
{
    if (dataBaseSaveSys() != nullptr && i < 256)
        dataBaseSaveSys()->systemParams[i] = value;
}

std::int32_t dbGetWorldId() { return game() != nullptr ? game()->worldId : 0; }
std::int32_t dbGetPointId() { return game() != nullptr ? game()->pointId : 0; }
std::int32_t dbGetPrevWorldId() { return game() != nullptr ? game()->prevWorldId : 0; }
std::int32_t dbGetPrevPointId() { return game() != nullptr ? game()->prevPointId : 0; }

void dbSetWorldId(std::int32_t world)
{
    if (SaveDataGame* g = game()) {
        // Must run before worldId is overwritten. With no world yet, the new one also becomes the
        // previous: setting 3 and then 5 from a fresh save gives previous 3 both times.
        g->prevWorldId = g->worldId != 0 ? g->worldId : world;
        g->worldId = world;
    }
}

void dbSetPointId(std::int32_t point)
{
    if (SaveDataGame* g = game()) {
        // Same rule as for the world. Setting the current point again makes the previous point
        // equal to it.
        g->prevPointId = g->pointId != 0 ? g->pointId : point;
        g->pointId = point;
    }
}

// A negative n spends. Spending more than the balance leaves 0 and reports nothing, so a caller
// that must refuse has to compare with dbGetMoney first.
void dbAddMoney(std::int32_t n)
{
    if (SaveDataSystem* s = dataBaseSaveSys())
        s->money = clampCounter(std::int64_t{s->money} + n);
}
std::int32_t dbGetMoney() { return dataBaseSaveSys() != nullptr ? dataBaseSaveSys()->money : 0; }

void dbAddRubp(std::int32_t n)
{
    SaveDataSystem* s = dataBaseSaveSys();
    if (s == nullptr)
        return;
    s->rubp = clampCounter(std::int64_t{s->rubp} + n);
    // Only gains go to the trophy count, and they go in as the full n even when the clamp stored
    // less.
    if (n > 0)
        VxTrophyAddRubp(n);
}
std::int32_t dbGetRubp() { return dataBaseSaveSys() != nullptr ? dataBaseSaveSys()->rubp : 0; }

void dbAddStone(std::int32_t i, std::int32_t n)
{
    if (SaveDataSystem* s = dataBaseSaveSys(); s != nullptr && i >= 0 && i < kStoneCount)
        s->stones[i] = clampCounter(std::int64_t{s->stones[i]} + n);
}
std::int32_t dbGetStone(std::int32_t i) { return dataBaseSaveSys() != nullptr && i >= 0 && i < kStoneCount ? dataBaseSaveSys()->stones[i] : 0; }

// True only when this call turned the bit on, so a repeat, a bit outside 0 to 5 and a missing area
// all answer false.
bool dbSetPrizeBit(std::int32_t b)
{
    if (dataBaseSaveSys() == nullptr || b < 0 || b >= kPrizeBitCount || (dataBaseSaveSys()->prizeBits & (1u << b)) != 0)
        return false;
    dataBaseSaveSys()->prizeBits |= 1u << b;
    return true;
}
bool dbTestPrizeBit(std::int32_t b)
{
    return dataBaseSaveSys() != nullptr && b >= 0 && b < kPrizeBitCount && (dataBaseSaveSys()->prizeBits & (1u << b)) != 0;
}
bool dbClearPrizeBit(std::int32_t b)
{
    // This test also covers the null area and the bit range, which the write below relies on.
    if (!dbTestPrizeBit(b))
        return false;
    dataBaseSaveSys()->prizeBits &= ~(1u << b);
    return true;
}
void dbClearPrizeBits()
{
    if (dataBaseSaveSys() != nullptr)
        dataBaseSaveSys()->prizeBits = 0;
}
std::uint32_t dbGetPrizeBits() { return dataBaseSaveSys() != nullptr ? dataBaseSaveSys()->prizeBits : 0; }

// The stamp in playClock is left alone, so it remains a reading of the previous clock until the
// next start or update.
void dbSetPlayClockSource(std::uint64_t (*clock)()) { g_clock = clock; }

// Moves the stamp to now without adding anything, so the time before this call is not counted.
void dbStartPlayClock()
{
    if (dataBaseSaveSys() != nullptr)
        dataBaseSaveSys()->playClock = clockNow();
}

// Adds the time since the last stamp and returns the total in whole hours.
std::uint32_t dbUpdatePlayTime()
{
    SaveDataSystem* s = dataBaseSaveSys();
    if (s == nullptr)
        return 0;
    // Read once, so that the time added and the new stamp come from the same reading and no time
    // is lost between them.
    std::uint64_t now = clockNow();
    // A stored clock later than now comes from another run (a loaded area):
    // the time between is unknown, so nothing is added.
    if (now >= s->playClock)
        s->playTime += now - s->playClock;
    // Moved even when nothing was added, so that the next update measures from this run's clock.
    s->playClock = now;
    // Each division drops the remainder: 7199000000 microseconds are 7199 seconds, 119 minutes and
    // 1 hour.
    std::uint64_t hours = s->playTime / 1000000 / 60 / 60;
    if (hours > 999)
        s->playTime = kDbPlayTimeLimit;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(hours, UINT32_MAX));
}

std::uint64_t dbGetPlayTimeSeconds() { return dataBaseSaveSys() != nullptr ? dataBaseSaveSys()->playTime / 1000000 : 0; }

void dbResetPlayTime()
{
    if (SaveDataSystem* s = dataBaseSaveSys()) {
        s->playTime = 0;
        // With a zero stamp the next update would add the clock's entire reading, so
        // dbStartPlayClock has to come before it.
        s->playClock = 0;
    }
}

void dbSetConfig0(std::int32_t v) { setConfig(0, v); }
void dbSetConfig1(std::int32_t v) { setConfig(1, v); }
void dbSetConfig2(std::int32_t v) { setConfig(2, v); }
void dbSetConfig3(std::int32_t v) { setConfig(3, v); }
void dbSetConfig4(std::int32_t v) { setConfig(4, v); }
void dbSetConfig5(std::int32_t v) { setConfig(5, v); }
void dbSetConfig6(std::int32_t v) { setConfig(6, v); }
std::int32_t dbGetConfig0() { return getConfig(0); }
std::int32_t dbGetConfig1() { return getConfig(1); }
std::int32_t dbGetConfig2() { return getConfig(2); }
std::int32_t dbGetConfig3() { return getConfig(3); }
std::int32_t dbGetConfig4() { return getConfig(4); }
std::int32_t dbGetConfig5() { return getConfig(5); }
std::int32_t dbGetConfig6() { return getConfig(6); }

// The pointer leads into the save area itself, so writing through it changes the saved options
// directly. Null for an index other than 0 or 1.
ConfigSlot* dbGetConfigSlot(std::int32_t i)
{
    return dataBaseSaveSys() != nullptr && i >= 0 && i <= 1 ? &dataBaseSaveSys()->options.slots[i] : nullptr;
}
std::uint8_t dbGetConfigFlag(std::int32_t i) { return dataBaseSaveSys() != nullptr && i >= 0 && i < 10 ? dataBaseSaveSys()->options.switches[i] : 0; }
void dbSetConfigFlag(std::int32_t i, std::uint8_t value)
{
    if (dataBaseSaveSys() != nullptr && i >= 0 && i <= 9)
        dataBaseSaveSys()->options.switches[i] = value;
}
std::int32_t dbGetConfig7() { return dataBaseSaveSys() != nullptr ? dataBaseSaveSys()->options.value7 : 0; }
void dbSetConfig7(std::int32_t v)
{
    if (dataBaseSaveSys() != nullptr)
        dataBaseSaveSys()->options.value7 = v;
}

// Restores the seven numbered values only; the switches, value7 and the slots keep their state.
void dbResetConfigValues()
{
    if (dataBaseSaveSys() != nullptr)
        std::copy(std::begin(kDefaultValues), std::end(kDefaultValues), dataBaseSaveSys()->options.values);
}

// Restores the values, the switches and value7, but leaves the two config slots as they are.
void dbResetConfig()
{
    if (dataBaseSaveSys() == nullptr)
        return;
    dbResetConfigValues();
    std::copy(std::begin(kDefaultSwitches), std::end(kDefaultSwitches), dataBaseSaveSys()->options.switches);
    dataBaseSaveSys()->options.value7 = kDefaultValue7;
}

void dbInitSaveDataSystem()
{
    SaveDataSystem* s = dataBaseSaveSys();
    if (s == nullptr)
        return;
    // The wipe has to come first, because the deck, item and option steps below write into this
    // same area. It also zeroes the play clock stamp and the config slots.
    std::memset(s, 0, sizeof(*s));
    DeckRecord* first = dbGetDeckData(0);
    const char* name = dbGetStrBattle(40);
    // The battle text may be null, in which case the deck gets an empty name.
    dbSetDeckName(first, name != nullptr ? name : "");
    dbAddDefaultDeck(0, 1);
    dbSelectDeck(0);
    dbItemSetInit(&s->itemSet);
    // Needed after the wipe, since zero is not the default for most options; the first four values
    // start at 100.
    dbResetConfig();
}

void dbInitSaveDataGame()
{
    SaveDataGame* g = game();
    if (g == nullptr)
        return;
    // Clears the world and point ids along with the flags, so it must precede the calls that set
    // up the starting world.
    std::memset(g, 0, sizeof(*g));
    dbInitWorldSaves();
    dbSetWorldAndPoint(1);
    dbOpenWorld(1);
    // Bounded by the field's size, so a longer title would be cut and still end in a terminator.
    std::snprintf(g->chapterTitle, sizeof(g->chapterTitle), "%s", "Chapter 0 : Unknown");
    partSetShiftFlag();
}

namespace {
// Adapts the signed parameter numbers of the interface to the unsigned ones used here. Negative
// numbers are stopped before the cast, and the upper bound is left to the functions called.
class DataBaseCardParams final : public CardParamServices {
public:
    std::int32_t systemParam(int n) override { return n >= 0 ? dbGetSystemParam(static_cast<std::uint32_t>(n)) : 0; }
    void setSystemParam(int n, std::int32_t value) override
    {
        if (n >= 0)
            dbSetSystemParam(static_cast<std::uint32_t>(n), value);
    }
};
} // namespace

CardParamServices* dbCardParamServices()
{
    // Built on the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static DataBaseCardParams services;
    return &services;
}
