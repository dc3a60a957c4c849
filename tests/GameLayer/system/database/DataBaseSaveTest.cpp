// Save areas: flag families, parameters, counters, prize bits, the play
// clock, options and the initial contents of both areas.
#include "DataBaseFixture.h"

#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseWorld.h"

using namespace testsupport;
using dbtest::DataBaseTest;

namespace {
// The clock counts microseconds: one hour is 3600 * 1000000 ticks. It stands still unless a test
// moves g_now, so elapsed times are exact.
std::uint64_t g_now = 0;
std::uint64_t fakeClock() { return g_now; }
constexpr std::uint64_t kHour = 3600ull * 1000000;
} // namespace

TEST_F(DataBaseTest, FlagFamiliesReachTheirLastBitAndRefuseTheNext)
{
    // One row describes a flag family. bits is the number of flags, so bits - 1 is the highest
    // valid number and bits the first refused one. lastWord points into the live save areas, so a
    // write through set shows there at once.
    struct Family {
        const char* name;
        bool (*set)(std::uint32_t);
        bool (*test)(std::uint32_t);
        std::uint32_t bits;
        const std::uint32_t* lastWord;
    };
    SaveDataGame& g = *dbGetSaveDataGame();
    SaveDataSystem& s = *dbGetSaveDataSystem();
    // The last word's index is bits / 32 - 1: 2048 flags fill 64 words and end at word 63, 8192
    // end at word 255, 128 at word 3. The movie family has 32 flags and is a single word, not an
    // array.
    const Family families[] = {
        {"game", dbSetGameFlagOn, dbGetGameFlag, 2048, &g.gameFlags[63]},
        {"event", dbSetEventFlagOn, dbTestEventFlag, 8192, &g.eventFlags[255]},
        {"global", dbSetGlobalFlagOn, dbGetGlobalFlag, 256, &g.globalFlags[7]},
        {"system", dbSetSystemFlagOn, dbGetSystemFlag, 2048, &s.systemFlags[63]},
        {"system bit", dbSetSystemBit, dbGetSystemBit, 8192, &s.systemBits[255]},
        {"sound", dbSetSoundFlagOn, dbGetSoundFlag, 128, &s.soundFlags[3]},
        {"movie", dbSetMovieFlagOn, dbGetMovieFlag, 32, &s.movieFlags},
    };
    for (const Family& f : families) {
        EXPECT_TRUE(f.set(f.bits - 1)) << f.name;
        // Comparing the whole word shows more than the flag being set: number 2047 is word 63, bit
        // 31, hence 0x80000000, and a setter that touched another bit of that word would fail
        // here.
        EXPECT_EQ(*f.lastWord, 0x80000000u) << f.name;
        EXPECT_TRUE(f.test(f.bits - 1)) << f.name;
        EXPECT_FALSE(f.set(f.bits)) << f.name << ": one past the end";
        EXPECT_FALSE(f.test(f.bits)) << f.name;
    }
    EXPECT_TRUE(dbSetGameFlagOff(2047));
    EXPECT_FALSE(dbGetGameFlag(2047));
    // This reader returns an int and the one in the table a bool; both must see the bit the loop
    // set.
    EXPECT_EQ(dbGetEventFlag(8191), 1);
    // Index 0 is inside the array, so the refusal can only come from the operation number 3.
    EXPECT_FALSE(dbBitArrayOp(3, 0, g.gameFlags, 64)) << "unknown op";
}

TEST_F(DataBaseTest, ParametersAndCountersStayInTheirRanges)
{
    // Event parameters keep one byte: 0x1234 is stored as 0x34, without being clamped or refused.
    // Global parameters, below, keep their sign.
    dbSetEventParam(8191, 0x1234);
    EXPECT_EQ(dbGetEventParam(8191), 0x34) << "the low byte";
    dbSetEventParam(8192, 5);
    EXPECT_EQ(dbGetEventParam(8192), 0);
    dbSetGlobalParam(255, -7);
    EXPECT_EQ(dbGetGlobalParam(255), -7);
    dbSetGlobalParam(256, 1);
    EXPECT_EQ(dbGetGlobalParam(256), 0);
    dbSetSystemParam(255, 9);
    EXPECT_EQ(dbGetSystemParam(255), 9);
    EXPECT_EQ(dbGetSystemParam(256), 0) << "past the parameters reads 0, not the next field";
    // The largest index checks that the range test is made on the index itself, before any offset
    // is added that could wrap round.
    EXPECT_EQ(dbGetSystemParam(0xFFFFFFFFu), 0);

    struct Case {
        const char* what;
        void (*add)(std::int32_t);
        std::int32_t (*get)();
    };
    // Both counters share one signature and one set of bounds. Stones take an index as well, so
    // they are checked separately below.
    for (Case c : {Case{"money", dbAddMoney, dbGetMoney}, Case{"second currency", dbAddRubp, dbGetRubp}}) {
        c.add(3);
        // 3 - 5 would be -2; the counter stops at 0 and does not carry the debt into the next add.
        c.add(-5);
        EXPECT_EQ(c.get(), 0) << c.what;
        c.add(kDbCounterMax);
        c.add(1);
        EXPECT_EQ(c.get(), kDbCounterMax) << c.what;
        // A full counter plus INT32_MAX does not fit in 32 signed bits. A plain sum would turn
        // negative and could then be clamped to 0, losing the whole amount.
        c.add(INT32_MAX);
        EXPECT_EQ(c.get(), kDbCounterMax) << c.what;
    }
    dbAddStone(4, 10);
    // Index 4 is accepted; 5 and -1 must be dropped without touching a neighbouring field.
    dbAddStone(5, 10);
    dbAddStone(-1, 10);
    EXPECT_EQ(dbGetStone(4), 10);
    EXPECT_EQ(dbGetStone(5), 0);
    dbAddStone(4, -11);
    EXPECT_EQ(dbGetStone(4), 0);
}

TEST_F(DataBaseTest, WorldAndPointIdsKeepThePreviousOne)
{
    dbSetWorldId(3);
    // Leaving world 0 does not record 0 as the previous id; the new id is used for both. From the
    // second change on, the id that was replaced is kept.
    EXPECT_EQ(dbGetPrevWorldId(), 3) << "the old id was 0";
    dbSetWorldId(5);
    EXPECT_EQ(dbGetWorldId(), 5);
    EXPECT_EQ(dbGetPrevWorldId(), 3);
    dbSetPointId(7);
    dbSetPointId(8);
    EXPECT_EQ(dbGetPrevPointId(), 7);
}

TEST_F(DataBaseTest, PrizeBitsAnswerWhetherTheyChanged)
{
    EXPECT_TRUE(dbSetPrizeBit(3));
    EXPECT_FALSE(dbSetPrizeBit(3));
    // False has two meanings here: the bit was set already, as with the second 3, or the number is
    // out of range, as with 6 and -1.
    EXPECT_FALSE(dbSetPrizeBit(6));
    EXPECT_FALSE(dbSetPrizeBit(-1));
    EXPECT_TRUE(dbTestPrizeBit(3));
    EXPECT_EQ(dbGetPrizeBits(), 0x8u);
    EXPECT_TRUE(dbClearPrizeBit(3));
    EXPECT_FALSE(dbClearPrizeBit(3));
    // Two bits are set, so that the clear has to empty the word and not just drop one bit.
    dbSetPrizeBit(0);
    dbSetPrizeBit(5);
    dbClearPrizeBits();
    EXPECT_EQ(dbGetPrizeBits(), 0u);
}

TEST_F(DataBaseTest, ThePlayClockAddsElapsedTimeStopsAt999HoursAndIgnoresAClockFromAnotherRun)
{
    // The source is replaced before the clock starts, because the start takes the reading that
    // later updates are measured from.
    dbSetPlayClockSource(fakeClock);
    g_now = 5 * kHour;
    dbStartPlayClock();
    g_now += 2 * kHour + 1000000;
    // The update returns whole hours and the extra second is kept: 2 * 3600 + 1 = 7201.
    EXPECT_EQ(dbUpdatePlayTime(), 2u);
    EXPECT_EQ(dbGetPlayTimeSeconds(), 7201u);

    // A loaded area carries a clock from a run that went on longer than this one.
    dbGetSaveDataSystem()->playClock = g_now + 10 * kHour;
    // The stored clock is 10 hours ahead of now, so an unsigned difference would wrap to an
    // enormous time. The update adds nothing and restarts from now, which is why the next hour
    // counts in full.
    EXPECT_EQ(dbUpdatePlayTime(), 2u) << "nothing added";
    g_now += kHour;
    EXPECT_EQ(dbUpdatePlayTime(), 3u) << "counting again from the update";

    g_now += 1000 * kHour;
    // The returned hours are not capped (3 + 1000), while the seconds reader stops at 999 * 3600 +
    // 59 * 60 = 3599940.
    EXPECT_EQ(dbUpdatePlayTime(), 1003u);
    EXPECT_EQ(dbGetPlayTimeSeconds(), 3599940u) << "999 h 59 min";
    dbResetPlayTime();
    EXPECT_EQ(dbGetPlayTimeSeconds(), 0u);
}

TEST_F(DataBaseTest, OptionsHaveDefaultsReadersAndBoundedSlots)
{
    dbResetConfig();
    EXPECT_EQ((std::vector<std::int32_t>{dbGetConfig0(), dbGetConfig1(), dbGetConfig2(), dbGetConfig3(),
                                         dbGetConfig4(), dbGetConfig5(), dbGetConfig6()}),
              (std::vector<std::int32_t>{100, 100, 100, 100, 1, 0, 1}));
    EXPECT_EQ(dbGetConfig7(), 5);
    std::vector<int> switches;
    for (int i = 0; i < 11; ++i)
        switches.push_back(dbGetConfigFlag(i));
    EXPECT_EQ(switches, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0}));
    EXPECT_NE(dbGetConfigSlot(1), nullptr);
    EXPECT_EQ(dbGetConfigSlot(2), nullptr);

    // Each value is moved off its default first, so that a reset that did nothing, or one that
    // reset too much, would show.
    dbSetConfig0(10);
    dbSetConfig4(3);
    dbSetConfigFlag(0, 0);
    dbSetConfig7(9);
    dbResetConfigValues();
    EXPECT_EQ(dbGetConfig0(), 100);
    EXPECT_EQ(dbGetConfig4(), 1);
    EXPECT_EQ(dbGetConfigFlag(0), 0) << "switches stay";
    EXPECT_EQ(dbGetConfig7(), 9) << "value 7 stays";
}

TEST_F(DataBaseTest, TheAreasStartAsANewGameHasThem)
{
    Tables t;
    // The start point is 12, the second point of world 1, so a setup that simply took the first
    // point would give 11 and fail.
    t.worlds = {{}, {.id = 1, .name = "first", .startPoint = 12}, {.id = 2}};
    t.mapPoints = {{.id = 11, .world = 1}, {.id = 12, .world = 1}, {.id = 21, .world = 2}};
    t.strings[kDbStrBattle] = {{40, "Starter deck with a name longer than thirty-one bytes"}};
    setUpWith(t);

    const SaveDataGame& g = *dbGetSaveDataGame();
    EXPECT_STREQ(g.chapterTitle, "Chapter 0 : Unknown");
    EXPECT_EQ(dbGetWorldId(), 1);
    EXPECT_EQ(dbGetPointId(), 12);
    EXPECT_TRUE(partIsShiftFlagSet());
    EXPECT_EQ(g.partStack.depth, 0);
    EXPECT_EQ(g.partStack.stack[0], 0);
    // World 1 is open with its points new; world 2 is present only.
    EXPECT_EQ(g.worlds[1].flags, kWorldPresent | kWorldOpen);
    EXPECT_EQ(g.worlds[1].pointCount, 2u);
    EXPECT_EQ(g.worlds[1].points[1].flags, kPointOpen | kPointNew | kPointNotShown);
    EXPECT_EQ(g.worlds[2].flags, kWorldPresent);
    // Points are listed for a world that is not open yet, so opening it later only has to change
    // flags.
    EXPECT_EQ(g.worlds[2].points[0].pointId, 21u);
    // Opening world n sets system flag 40 + n and game flag n; world 1 gives 41 and 1.
    EXPECT_TRUE(dbGetSystemFlag(41));
    EXPECT_TRUE(dbGetGameFlag(1));

    EXPECT_EQ(dbGetConfig3(), 100);
    EXPECT_EQ(dbGetConfig7(), 5);
    const DeckRecord* deck = dbGetDeckData(0);
    // Battle string 40 supplies the name of the first deck and is cut to fit its field.
    EXPECT_STREQ(deck->name, "Starter deck with a name longer") << "31 bytes and the terminator";
    EXPECT_TRUE(dbDeckFlagBit1(deck));
    EXPECT_EQ(dbItemSetLimit(dbGetItemSet()), 3u);
}
