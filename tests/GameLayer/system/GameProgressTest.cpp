// The game progress record: its stored image, and the rules of its accessors.
#include "GameLayer/system/GameProgress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "GameLayer/system/GameFramework.h"
#include "GameLayer/system/PartnerRoster.h"
#include "support/RecordRecorder.h"
#include "SystemLayer/highend/mgs/KvFixture.h"
#include "SystemTestSupport.h"
#include "support/TestSupport.h"

namespace {

using ProgressImage = std::vector<std::uint8_t>;

// Fills the buffer with 0xCD first, so any byte that progWriteImage leaves out stays non-zero and
// fails the zero check in the offset test. The writer must therefore also write reserved bytes and
// the gaps between fields.
ProgressImage imageOf(const GameProgress& progress)
{
    ProgressImage image(kGameProgressImageSize, 0xCD);
    progWriteImage(progress, image.data());
    return image;
}

// Reads the global record behind the prog accessors, where imageOf takes a record of its own.
// Comparing two of these images shows whether a call changed any stored byte.
ProgressImage currentImage()
{
    ProgressImage image(kGameProgressImageSize);
    progCopyOut(image.data());
    return image;
}

} // namespace

// Pins the stored layout. Each case sets one field in a zeroed record, looks for the value in
// little-endian order at its offset and expects zero in every other byte. A moved offset would
// make images stored earlier load into the wrong fields, so a change here is a change of the save
// format.
TEST(GameProgressImage, EveryFieldLandsAtItsOffsetAndNowhereElse)
{
    struct Case {
        const char* field;
        std::function<void(GameProgress&)> set;
        std::size_t offset;
        int width;
        std::uint64_t value;
    };
    // Many arrays are tested at their last element, which ties down both start and length. Flag
    // 3583 is bit 15 of word 223, since 223 * 16 + 15 = 3583; the words start at 848, so it lands
    // at 848 + 223 * 2 = 1294 as 0x8000. charaGrowth has six 4-byte values per row, so [11][5] is
    // value 71 and lies at 3284 + 71 * 4 = 3568. Negative values are expected in two's complement,
    // cut to the width of the field: points = -5 is 0xFFFB.
    const Case cases[] = {
        {"enemyCounts[199]", [](GameProgress& p) { p.enemyCounts[199] = 0xBEEF; }, 398, 2, 0xBEEF},
        {"reserved byte 429", [](GameProgress& p) { p.reserved400[29] = 0x11; }, 429, 1, 0x11},
        {"bestItemA first byte", [](GameProgress& p) { p.bestItemA[0] = 0x21; }, 440, 1, 0x21},
        {"bestItemB last byte", [](GameProgress& p) { p.bestItemB[163] = 0x22; }, 767, 1, 0x22},
        {"stats[19]", [](GameProgress& p) { p.stats[19] = 0x01020304; }, 844, 4, 0x01020304},
        {"flag 3583", [](GameProgress& p) { p.flags[223] = 0x8000; }, 1294, 2, 0x8000},
        {"achievement word 2", [](GameProgress& p) { p.achievementBits[2] = 0x0008; }, 1300, 2, 0x0008},
        {"last obtained-item word", [](GameProgress& p) { p.itemObtainedBits[607] = 0x8001; }, 2526, 2, 0x8001},
        {"last help byte", [](GameProgress& p) { p.helpSeenBits[69] = 0x80; }, 2597, 1, 0x80},
        {"last grade byte", [](GameProgress& p) { p.itemGradeBits[511] = 0x80; }, 3109, 1, 0x80},
        {"last skill byte", [](GameProgress& p) { p.skillBits[143] = 0x80; }, 3253, 1, 0x80},
        {"playTimeUs", [](GameProgress& p) { p.playTimeUs = 0x0102030405060708ull; }, 3256, 8, 0x0102030405060708ull},
        {"saveSlot", [](GameProgress& p) { p.saveSlot = 0x31323334; }, 3268, 4, 0x31323334},
        {"autosavePending", [](GameProgress& p) { p.autosavePending = 1; }, 3272, 4, 1},
        {"enemyKindsSeen", [](GameProgress& p) { p.enemyKindsSeen = 0x4142; }, 3276, 4, 0x4142},
        {"itemsObtainedCount", [](GameProgress& p) { p.itemsObtainedCount = 0x5152; }, 3280, 4, 0x5152},
        {"charaGrowth[11][5]", [](GameProgress& p) { p.charaGrowth[11][5] = -2; }, 3568, 4, 0xFFFFFFFEu},
        {"first kept byte", [](GameProgress& p) { p.reserved3576[0] = 0x61; }, 3576, 1, 0x61},
        {"last kept byte", [](GameProgress& p) { p.reserved3576[575] = 0x62; }, 4151, 1, 0x62},
        {"townCounters[6]", [](GameProgress& p) { p.townCounters[6] = 0x71727374; }, 4176, 4, 0x71727374},
        {"shopLevel", [](GameProgress& p) { p.shopLevel = 77; }, 4180, 4, 77},
        {"townGauge", [](GameProgress& p) { p.townGauge = -1; }, 4184, 4, 0xFFFFFFFFu},
        {"charaBits", [](GameProgress& p) { p.charaBits = 0x0804; }, 4188, 2, 0x0804},
        {"charaFlags of id 12", [](GameProgress& p) { p.charaFlags[11] = 2; }, 4201, 1, 2},
        {"last byte of shopBitsA", [](GameProgress& p) { p.shopBitsA[63] = 0x80; }, 4265, 1, 0x80},
        {"last byte of shopBitsB", [](GameProgress& p) { p.shopBitsB[63] = 0x80; }, 4329, 1, 0x80},
        {"saveKind", [](GameProgress& p) { p.saveKind = 2; }, 4330, 1, 2},
        {"party slot 9 id", [](GameProgress& p) { p.partySlots[9].chrId = 11; }, 4368, 2, 11},
        {"party slot 9 state", [](GameProgress& p) { p.partySlots[9].state = 2; }, 4370, 2, 2},
        {"tripResult", [](GameProgress& p) { p.tripResult = 5; }, 4372, 2, 5},
        {"prevTripResult", [](GameProgress& p) { p.prevTripResult = 4; }, 4374, 2, 4},
        {"kind1Repeats", [](GameProgress& p) { p.kind1Repeats = 3; }, 4376, 2, 3},
        {"kind3Run", [](GameProgress& p) { p.kind3Run = 7; }, 4378, 2, 7},
        {"kind5Run", [](GameProgress& p) { p.kind5Run = 9; }, 4380, 2, 9},
        {"first character byte", [](GameProgress& p) { p.pcChr[0] = 0x91; }, 4384, 1, 0x91},
        {"last character byte", [](GameProgress& p) { p.pcChr[kPcChrImageSize - 1] = 0x92; }, 11527, 1, 0x92},
        {"cycle", [](GameProgress& p) { p.cycle = 3; }, 11528, 1, 3},
        {"day", [](GameProgress& p) { p.day = 6; }, 11529, 1, 6},
        {"townLimit", [](GameProgress& p) { p.townLimit = 20; }, 11530, 1, 20},
        {"clearCount", [](GameProgress& p) { p.clearCount = 2; }, 11531, 1, 2},
        {"tripCounter", [](GameProgress& p) { p.tripCounter = -1; }, 11532, 4, 0xFFFFFFFFu},
        {"carriedValue", [](GameProgress& p) { p.carriedValue = 0x0A0B0C0D; }, 11536, 4, 0x0A0B0C0D},
        {"idList[29]", [](GameProgress& p) { p.idList[29] = 0x1234; }, 11598, 2, 0x1234},
        {"idListCount", [](GameProgress& p) { p.idListCount = 30; }, 11600, 2, 30},
        {"points", [](GameProgress& p) { p.points = -5; }, 11602, 2, 0xFFFB},
        {"counterA", [](GameProgress& p) { p.counterA = 4; }, 11604, 2, 4},
        {"counterB", [](GameProgress& p) { p.counterB = 5; }, 11606, 2, 5},
        {"growthWord", [](GameProgress& p) { p.growthWord = 6; }, 11608, 2, 6},
        {"clearState", [](GameProgress& p) { p.clearState = 1; }, 11610, 1, 1},
        {"gameOverMark", [](GameProgress& p) { p.gameOverMark = 1; }, 11612, 4, 1},
        {"townVisits", [](GameProgress& p) { p.townVisits = 12; }, 11616, 2, 12},
        {"level", [](GameProgress& p) { p.level = 99; }, 11618, 2, 99},
        {"level2", [](GameProgress& p) { p.level2 = 98; }, 11620, 2, 98},
        {"last reserved byte", [](GameProgress& p) { p.reserved11622[1] = 0x7E; }, 11623, 1, 0x7E},
    };
    for (const Case& c : cases) {
        GameProgress progress{};
        c.set(progress);
        ProgressImage image = imageOf(progress);
        EXPECT_EQ(systemtest::readLe(image, c.offset, c.width), c.value) << c.field;
        for (std::size_t i = 0; i < image.size(); ++i) {
            if (i >= c.offset && i < c.offset + static_cast<std::size_t>(c.width))
                continue;
            if (image[i] != 0) {
                ADD_FAILURE() << c.field << " also wrote byte " << i;
                break;
            }
        }
    }
}

TEST(GameProgressImage, OptionTypesSitInTheirBytes)
{
    systemtest::Records records;
    // Option type -> offset: 2 BGM 430, 3 SE 431, 1 voice 432, 0 language
    // 433, then 4, 5, 8, 6, 7.
    const std::size_t offsetOfType[9] = {433, 432, 430, 431, 434, 435, 437, 438, 436};
    // Distinct values 10 to 18 make swapped types visible. Type 0 must be stored as the given 10,
    // although the language switch is told just 0 or 1.
    for (int type = 0; type <= 8; ++type)
        progSetOption(type, 10 + type);
    ProgressImage image = currentImage();
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(image[offsetOfType[type]], 10 + type) << "option type " << type;
}

TEST(GameProgressImage, AnImageReadAndWrittenAgainIsUnchangedByteForByte)
{
    // The pattern also covers the reserved parts, so the round trip proves that they are carried
    // through and not zeroed.
    ProgressImage image = testsupport::patternedBytes(kGameProgressImageSize, 27);
    // Reading cuts this count to the range 0 to 30, so a patterned value outside it would come
    // back changed and break the comparison.
    image[11600] = 17; // a valid id-list count
    image[11601] = 0;
    GameProgress progress{};
    progReadImage(progress, image.data());
    EXPECT_EQ(imageOf(progress), image);

    // Through the global record too.
    progCopyIn(image.data());
    EXPECT_EQ(currentImage(), image);
    progCopyIn(nullptr);
    progCopyOut(nullptr);
    EXPECT_EQ(currentImage(), image);
}

TEST(GameProgressImage, AStoredIdListCountOutsideTheListIsCut)
{
    struct Case {
        std::int16_t stored;
        int read;
    };
    // The count is clamped to the 30 entries of the list on reading: 40 becomes 30 and -3 becomes
    // 0. Otherwise a stored 40 would let lookups run past the end of the list.
    for (Case c : {Case{40, 30}, Case{30, 30}, Case{-3, 0}, Case{0, 0}}) {
        ProgressImage image(kGameProgressImageSize, 0);
        image[11600] = static_cast<std::uint8_t>(c.stored);
        image[11601] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.stored) >> 8);
        progCopyIn(image.data());
        EXPECT_EQ(progGetIdListCount(), c.read) << c.stored;
        EXPECT_FALSE(progIdListContains(0x7777));
    }
    // A full list refuses the next id.
    progClearIdList();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(progAddIdToList(100 + i));
    EXPECT_FALSE(progAddIdToList(500));
    EXPECT_TRUE(progIdListContains(129));
    EXPECT_FALSE(progIdListContains(500));
    EXPECT_EQ(progGetIdListCount(), 30);
}

TEST(GameProgress, ResetSetsTheOptionDefaultsAndTheLanguageSwitch)
{
    systemtest::Records records;
    progSetOption(0, 1);
    progSetFlag(9);
    // progSetOption(0, 1) has already reported a switch; clearing the record leaves just the one
    // made by progReset.
    recordRecorder().languageSwitches.clear();
    progReset();
    EXPECT_EQ(progGetOption(2), 60);
    EXPECT_EQ(progGetOption(3), 60);
    EXPECT_EQ(progGetOption(1), 80);
    EXPECT_EQ(progGetOption(0), 0);
    EXPECT_EQ(progGetOption(7), 1);
    EXPECT_EQ(progGetOption(8), 3);
    EXPECT_EQ(progGetOption(4) + progGetOption(5) + progGetOption(6), 0);
    EXPECT_EQ(recordRecorder().languageSwitches, std::vector<int>{0});
    EXPECT_EQ(progTestFlag(9), 0);
    // Volumes are the option value divided by 100: 60 gives 0.6 and 80 gives 0.8.
    EXPECT_FLOAT_EQ(progGetBgmVolume(), 0.6f);
    EXPECT_FLOAT_EQ(progGetVoiceVolume(), 0.8f);

    progSetOption(0, 5);
    EXPECT_EQ(recordRecorder().languageSwitches.back(), 1) << "any non-zero value switches on";
    EXPECT_EQ(progGetOption(9), 0);
    ProgressImage before = currentImage();
    progSetOption(9, 50);
    progSetOption(-1, 50);
    EXPECT_EQ(currentImage(), before);
}

TEST(GameProgress, TripResultsKeepTheirStreaks)
{
    systemtest::Records records({{302, 3.0f}});
    struct Step {
        int kind;
        int commit;
        int result, previous, kind1, kind3, kind5;
    };
    // A streak counts repeats, not trips: the first trip of a kind gives 0 and the next one in a
    // row 1. A committed result moves the old one to previous, then raises its own streak and
    // clears the others. So 1, 1, 3 gives kind1 as 0, 1, 0 and leaves 1 as the previous result.
    // The steps share one record, so each row depends on those before it.
    const Step steps[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1, 1, 1, 1, 1, 0, 0},
        {1, 1, 1, 1, 2, 0, 0},
        {1, 1, 1, 1, 3, 0, 0},
        {1, 1, 1, 1, 3, 0, 0}, // parameter 302 caps the repeats
        {3, 1, 3, 1, 0, 0, 0},
        {3, 1, 3, 3, 0, 1, 0},
        {3, 0, 3, 3, 0, 1, 0}, // not committed: only the kind is stored
        {5, 1, 5, 3, 0, 0, 0},
        {5, 1, 5, 5, 0, 0, 1},
        {5, 1, 5, 5, 0, 0, 2},
        {6, 1, 0, 5, 0, 0, 0}, // an unknown kind is 0 and ends every streak
        {-2, 0, 0, 5, 0, 0, 0},
    };
    for (const Step& s : steps) {
        progSetTripResult(s.kind, s.commit);
        EXPECT_EQ(progGetTripResult(), s.result) << s.kind;
        EXPECT_EQ(progGetPrevTripResult(), s.previous) << s.kind;
        EXPECT_EQ(progGetKind1Repeats(), s.kind1) << s.kind;
        EXPECT_EQ(progGetKind3Run(), s.kind3) << s.kind;
        EXPECT_EQ(progGetKind5Run(), s.kind5) << s.kind;
    }
    // A count above the cap is dropped rather than clamped, so 4 leaves 0 and does not give 3.
    progSetKind1Repeats(4);
    EXPECT_EQ(progGetKind1Repeats(), 0) << "above parameter 302: kept";
    progSetKind1Repeats(2);
    EXPECT_EQ(progGetKind1Repeats(), 2);
    progSetPrevTripResult(9);
    EXPECT_EQ(progGetPrevTripResult(), 0);
}

TEST(GameProgress, CountersSaturateAndBoundedValuesClamp)
{
    // Parameter 530 is the cap of the shop level; parameter 339 bounds both the town limit and the
    // trip counter.
    systemtest::Records records({{530, 40.0f}, {339, 25.0f}});
    progSetStat(3, 200'000'000);
    EXPECT_EQ(progGetStat(3), kStatMax);
    progIncStat(3);
    EXPECT_EQ(progGetStat(3), kStatMax);
    progSetStat(4, 5);
    progIncStat(4);
    EXPECT_EQ(progGetStat(4), 6u);
    progIncStat(20);
    progSetStat(-1, 5);
    EXPECT_EQ(progGetStat(20), 0u);

    progAddTotal64(~0ull - 10);
    // From 2^64 - 11, plain addition of 100 would wrap around to 89; the total stops at the
    // highest value instead.
    progAddTotal64(100);
    EXPECT_EQ(progGetTotal64(), ~0ull);

    // The arguments are character id, slot and state. Id 0 is stored as 1 and state 7 as 0, which
    // the read of slot 3 shows.
    progSetPartySlot(0, 3, 7);
    int id = -1, state = -1;
    progGetPartySlot(3, &id, &state);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(state, 0);
    progSetPartySlot(11, 4, 2);
    progSetPartySlot(5, 10, 2); // no slot 10
    progGetPartySlot(10, &id, &state);
    EXPECT_EQ(id, 1) << "outputs left alone";
    EXPECT_EQ(progCountPartyState2(), 1);

    progSetSaveKind(4);
    EXPECT_EQ(progGetSaveKind(), 0);
    progSetSaveKind(2);
    EXPECT_EQ(progGetSaveKind(), 2);

    progSetLevel(120);
    EXPECT_EQ(progGetLevel(), 99);
    progSetLevel(98);
    progAddLevel(5);
    EXPECT_EQ(progGetLevel(), 99);
    progSetLevel2(0);
    progAddLevel2(7);
    EXPECT_EQ(progGetLevel2(), 7);

    progAddShopLevel(30);
    progAddShopLevel(30);
    EXPECT_EQ(progGetShopLevel(), 40u) << "parameter 530";
    progSetTownLimit(30);
    EXPECT_EQ(progGetTownLimit(), 25) << "parameter 339";
    progSetTripCounter(10);
    EXPECT_EQ(progGetTripCounter(), 10);
    // As an unsigned number -1 is 4,294,967,295, above the bound of 25, so it is cut to 25 and not
    // to 0.
    progSetTripCounter(-1);
    EXPECT_EQ(progGetTripCounter(), 25) << "compared unsigned";

    progSetCounterA(1);
    EXPECT_TRUE(progHasCounterA());
    progDecCounterA();
    progDecCounterA();
    EXPECT_FALSE(progHasCounterA());
    EXPECT_EQ(progGet().counterA, 0);

    progAddCharaValue(11, 5, 7);
    progAddCharaValue(12, 0, 7);
    progAddCharaValue(0, 0, 7);
    EXPECT_EQ(progGetCharaValue(11, 5), 7);
    EXPECT_EQ(progGetCharaValue(12, 0), 0);
    EXPECT_EQ(progGetCharaValue(1, 6), 0);
}

TEST(GameProgress, BitNumbersOutsideTheirArraysReadZeroAndChangeNothing)
{
    systemtest::Records records;
    ProgressImage before = currentImage();
    struct Array {
        const char* name;
        std::function<int(int)> test;
        std::function<void(int)> set;
        int size;
    };
    const Array arrays[] = {
        {"flags", progTestFlag, progSetFlag, kProgressFlagCount},
        {"achievements", progTestAchievement, progSetAchievement, 128},
        {"obtained items", progTestFlag2, [](int n) { progSetFlag2(n, true); }, 608 * 16},
        {"help pages", progTestHelpSeen, [](int n) { progSetHelpSeen(n, true); }, 560},
        {"skills", progTestSkillBit, [](int n) { progSetSkillBit(n, true); }, 1152},
        {"characters", progTestCharaBit, [](int n) { progSetCharaBit(n, true); }, 16},
        {"shop list A", progTestShopBitA, [](int n) { progSetShopBitA(n, true); }, 512},
        {"shop list B", progTestShopBitB, [](int n) { progSetShopBitB(n, true); }, 512},
    };
    for (const Array& a : arrays) {
        for (int n : {a.size, a.size + 1000, -1, -100000}) {
            a.set(n);
            EXPECT_EQ(a.test(n), 0) << a.name << " " << n;
        }
    }
    // The bit number is the first argument times 9 plus the second: 455 * 9 = 4095 is the last of
    // the 4096 bits, so (455, 1) is the first pair outside.
    progSetItemDictBit(455, 1, true); // bit 4096
    progSetItemDictBit(-1, 0, true);
    progSetItemDictBit(0, -1, true);
    // Here the bit number would be 19,327,352,831, which does not fit in 32 bits; the call has to
    // be refused all the same.
    progSetItemDictBit(0x7FFFFFFF, 8, true);
    progClearFlag(kProgressFlagCount);
    EXPECT_EQ(currentImage(), before);

    // The last bit of each array is its own.
    for (const Array& a : arrays) {
        a.set(a.size - 1);
        EXPECT_EQ(a.test(a.size - 1), 1) << a.name;
    }
    progSetItemDictBit(455, 0, true); // bit 4095
    EXPECT_EQ(progTestItemDictBit(455, 0), 1);
    // Bit 4095 is bit 7 of byte 511; the array starts at 2598, and 2598 + 511 = 3109.
    EXPECT_EQ(currentImage()[3109], 0x80);
}

TEST(GameProgress, ObtainedItemsAndEnemyKindsAreCountedOnce)
{
    systemtest::Records records;
    progSetFlag2(40, true);
    // Only a change of the bit moves the count, so setting an item twice counts 1 and clearing it
    // twice goes back to 0.
    progSetFlag2(40, true);
    EXPECT_EQ(progGet().itemsObtainedCount, 1);
    progSetFlag2(40, false);
    progSetFlag2(40, false);
    EXPECT_EQ(progGet().itemsObtainedCount, 0);
    progSetFlag2(41, false);
    EXPECT_EQ(progGet().itemsObtainedCount, 0) << "never below 0";

    // A kind is seen on its first count, provided its number is not above this one. 10 counts once
    // in spite of two calls, 50 counts too, and 60 does not, which gives 2.
    recordRecorder().enemyKinds = 50;
    progAddEnemyCount(10);
    progAddEnemyCount(10);
    progAddEnemyCount(50);  // the last kind within the count
    progAddEnemyCount(60);  // past the number of enemy kinds: counted, not seen
    progAddEnemyCount(200); // no such slot
    progAddEnemyCount(-1);
    EXPECT_EQ(progGetEnemyCount(10), 2);
    EXPECT_EQ(progGetEnemyCount(60), 1);
    EXPECT_EQ(progGetEnemyCount(200), 0);
    EXPECT_EQ(progGet().enemyKindsSeen, 2);
}

TEST(GameProgress, CarryOverTakesExactlyTheKeptParts)
{
    systemtest::Records records;
    // An old record with every byte set.
    ProgressImage old = testsupport::patternedBytes(kGameProgressImageSize, 5);
    old[11600] = 3;
    old[11601] = 0;
    // Differs from the reset value 0, so a language carried over by mistake would show.
    old[433] = 1; // language
    progReset();
    progCarryOver(old.data());
    ProgressImage now = currentImage();

    ProgressImage reset(kGameProgressImageSize);
    progReset();
    progCopyOut(reset.data());

    struct Range {
        std::size_t from, to; // [from, to)
    };
    // Offsets as in the layout test: 0 to 399 are the enemy counts, 430 to 438 the options without
    // the language byte at 433, 768 to 847 the stats, 1296 to 3253 the bits from achievements to
    // skills, 3268 the save slot, 3576 to 4151 the reserved block, 4188 the character bits and
    // 11536 the carried value. A field added to the carry-over needs its range here, or the byte
    // loop fails.
    const Range kept[] = {{0, 400},       {430, 433},     {434, 439},     {768, 848},
                          {1296, 3254},   {3268, 3272},   {3576, 4152},   {4188, 4190},
                          {11536, 11540}};
    std::vector<bool> fromOld(kGameProgressImageSize, false);
    for (Range r : kept)
        for (std::size_t i = r.from; i < r.to; ++i)
            fromOld[i] = true;
    // Checks each byte of the image against one of two sources, so both a kept part that got lost
    // and an old value that leaked through are found.
    for (std::size_t i = 0; i < kGameProgressImageSize; ++i) {
        if (now[i] != (fromOld[i] ? old[i] : reset[i])) {
            ADD_FAILURE() << "byte " << i << (fromOld[i] ? " should come from the old record" : " should keep its reset value");
            break;
        }
    }
    EXPECT_EQ(progGetOption(0), 0);
    EXPECT_EQ(progGet().itemsObtainedCount, 0) << "the count restarts though the bits stay";
}

TEST(GameProgress, PartnersAndTheRoster)
{
    systemtest::Records records;
    EXPECT_EQ(progFirstFlaggedPartner(), -1);
    progSetFlag(56);
    progSetCharaFlag(4, 1);
    progSetFlag(60);
    progSetCharaFlag(11, 2);
    EXPECT_EQ(progFirstFlaggedPartner(), 4);
    // Flag 56 stays set, so clearing the character byte of 4 is enough to take it out of the
    // search. The byte value 2 of character 11 counts as set.
    progSetCharaFlag(4, 0);
    EXPECT_EQ(progFirstFlaggedPartner(), 11);
    // Eleven characters are considered: with only 11 flagged, 10 are free, and after 5 is flagged
    // as well, 9.
    EXPECT_EQ(progCountFreeCharas(), 10);
    EXPECT_EQ(progAnyOfThreeFlagged(), 0);
    progSetCharaFlag(5, 1);
    EXPECT_EQ(progAnyOfThreeFlagged(), 1);
    EXPECT_EQ(progIsCharaFlagSet(13), 0);
    progSetCharaFlag(13, 1);
    progSetCharaFlag(0, 1);
    EXPECT_EQ(progCountFreeCharas(), 9);

    rosterDefault();
    EXPECT_EQ(rosterCount(), 3);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(rosterGet(i), i == 3 || i == 5 || i == 6 ? 1 : 0) << i;

    // Not cleared: only character 11, when joined.
    progSetCharaBit(4, true);
    progSetCharaBit(11, true);
    rosterFromProgress();
    EXPECT_EQ(rosterCount(), 1);
    EXPECT_EQ(rosterGet(11), 1);
    // Cleared: the joined characters 2..10; 11 as well unless one of them
    // has its character byte set (character 5 has).
    progSetClearState(1);
    progSetCharaBit(5, true);
    rosterFromProgress();
    // 4, 5 and 11 have joined, but the byte of 5 set earlier keeps 11 out, so 2 remain. Clearing
    // that byte afterwards lets 11 in and gives 3.
    EXPECT_EQ(rosterCount(), 2);
    EXPECT_EQ(rosterGet(4) + rosterGet(5), 2);
    EXPECT_EQ(rosterGet(11), 0);
    progSetCharaFlag(5, 0);
    rosterFromProgress();
    EXPECT_EQ(rosterCount(), 3);
    EXPECT_EQ(rosterGet(11), 1);

    std::int32_t saved[12] = {};
    rosterSaveTo(saved);
    // A non-zero entry, even -1, joins as 1, and entries 0 and 1 are ignored, so only 3 and 10 are
    // left. The load replaces the roster and does not add to it: 4, 5 and 11 are gone.
    std::int32_t in[12] = {5, 5, 0, 7, 0, 0, 0, 0, 0, 0, -1, 0};
    rosterLoadFrom(in);
    EXPECT_EQ(rosterCount(), 2);
    EXPECT_EQ(rosterGet(3), 1);
    EXPECT_EQ(rosterGet(10), 1);
    EXPECT_EQ(rosterGet(0) + rosterGet(1), 0);
    rosterLoadFrom(saved);
    EXPECT_EQ(rosterCount(), 3);
}

namespace {

// The cues the 2D content runtime asks the sound layer to play.
std::vector<std::int32_t> g_cues;
int g_handle = 0;
// The entries are matched by position, so their order must follow the members of KvSoundServices.
// The first two both record the cue number, whichever of them the runtime calls; the others record
// nothing.
const KvSoundServices kCueRecorder = {
    [](std::int32_t, std::int32_t cue, float) -> KvSoundHandle {
        g_cues.push_back(cue);
        return &g_handle;
    },
    [](std::int32_t, std::int32_t cue) { g_cues.push_back(cue); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](KvSoundHandle) { return false; },
    [](KvSoundHandle) {},
    [](KvSoundHandle, float, bool) -> std::int32_t { return 1; },
    [](KvSoundHandle) { return 1.0f; },
    [](KvSoundHandle) -> std::int32_t { return 0; },
    [](KvSoundHandle) -> std::intptr_t { return 0; },
    [] { return 1.0f; },
    [] { return 1.0f; },
};

class ProgressLanguageSwitch : public KvTest {};

} // namespace

TEST_F(ProgressLanguageSwitch, OptionZeroTurnsTheVoiceCuesOfTheContentRuntimeOnAndOff)
{
    systemtest::Records records;
    // Must come after Records, which puts the recorder in place: the option then reaches the real
    // switch. The check at the end that the recorder heard nothing confirms it.
    installFrameworkServices(&gameFrameworkServices()); // the real language switch
    kvSetSoundServices(&kCueRecorder);
    testsupport::KvdWriter w;
    testsupport::KvdRecord& r = w.record("r");
    r.flags = testsupport::kvdStart;
    r.commands.push_back(testsupport::kvdCommand(0, 10, {3, 0, 0, testsupport::KvdWord::f(0)}));
    w.resources.push_back({"711001", "voice.acb", 0, 0});
    KvFile* file = load(w);
    ASSERT_NE(file, nullptr);
    int marker = 1;
    kvFileBindResource(file, 0, &marker);

    // Goes on, off and on again, which shows that the off state does not stick; 5 checks a
    // non-zero value other than 1.
    for (int option : {1, 0, 5}) {
        SCOPED_TRACE(option);
        g_cues.clear();
        progSetOption(0, option);
        // The object starts after the option is set, so its start command runs under the new
        // setting.
        const int object = start(file);
        frame();
        EXPECT_EQ(g_cues, option != 0 ? std::vector<std::int32_t>{711001} : std::vector<std::int32_t>{});
        // Releases the object and runs one more frame, so that the next round begins without the
        // object of this one.
        jsReleaseObject(object);
        frame();
    }
    EXPECT_TRUE(recordRecorder().languageSwitches.empty());
}
