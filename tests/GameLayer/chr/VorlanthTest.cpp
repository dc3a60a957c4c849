/*
 * Checks the lookups, hit points, part records, data table and tally of the great bosses. A status
 * record gives a character id its boss index, and chrBuildIndices turns the loaded records into
 * the reverse lookups. The index in turn selects a class and a tier, the hit point tables, and the
 * entry and record of that boss. Character ids and boss indices are both small numbers here and
 * easy to confuse, so each call has to be read for which of them it takes. Tables built from
 * parameters or loaded data change when they are built again, not when their sources do.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ChrTestWorld.h"
#include "support/TestSupport.h"
#include "GameLayer/model/ModelTables.h"
#include "support/SlotTableWriter.h"

using namespace testsupport;

namespace {

class Vorlanth : public ChrTestWorld {
protected:
    // Status group 0: ids 0..7; ids 3, 4 and 6 are great bosses 1, 4 and 5,
    // id 5 carries the out-of-range index 7.
    void loadBosses()
    {
        // Records are placed by position, so the element number is the character id; ids left
        // untouched here keep the writer's defaults.
        std::vector<StatusRecordFields> records(8);
        records[3].bossIndex = 1;
        records[4].bossIndex = 4;
        records[5].bossIndex = 7;
        records[6].bossIndex = 5;
        records[2].markA = 1;
        records[6].markB = 1;
        records[1].role = 2;
        records[7].role = 9;
        // Ids 3 and 4 share a tally key, so the tally test can show two characters being summed
        // together.
        records[3].tallyKey = 4;
        records[4].tallyKey = 4;
        statusBlock_ = statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(statusBlock_.data(), statusBlock_.size()));
        // Must follow the load, because the lookups by boss index, mark and role are built from
        // the records just read.
        chrBuildIndices();
    }

    // A member rather than a local, so the bytes given to chrLoadStatusRecords outlive loadBosses.
    std::vector<std::uint8_t> statusBlock_;
};

} // namespace

TEST_F(Vorlanth, ClassesAndTiers)
{
    // Indices 1 to 3 are classes 1 to 3 of tier 1, and 4 and 5 are classes 1 and 2 of tier 2.
    // Index 0 and those past 5 have neither.
    const int classes[] = {0, 1, 2, 3, 1, 2, 0, 0};
    const int tiers[] = {0, 1, 1, 1, 2, 2, 0, 0};
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(chrGetVorlanthClass(index), classes[index]) << index;
        EXPECT_EQ(chrGetVorlanthTier(index), tiers[index]) << index;
    }
    loadBosses();
    // These calls take character ids: id 4 has index 4 and so tier 2, and id 3 has index 1 and so
    // class 1.
    EXPECT_EQ(chrGetVorlanthValue(4), 2);
    EXPECT_EQ(chrGetVorlanthClassOf(3), 1);
    // Id 5 counts as a boss because its index 7 is not 0, even though index 7 has no class or
    // tier.
    EXPECT_TRUE(chrIsVorlanth(5));
    EXPECT_FALSE(chrIsVorlanth(2));
}

TEST_F(Vorlanth, BlockListsBossesMarksAndRoles)
{
    loadBosses();
    EXPECT_EQ(chrGetVorlanthChrId(1), 3);
    EXPECT_EQ(chrGetVorlanthChrId(4), 4);
    EXPECT_EQ(chrGetVorlanthChrId(5), 6);
    EXPECT_EQ(chrGetVorlanthChrId(0), 7); // index 7 counts as 0, like every ordinary id; the last wins
    EXPECT_EQ(chrGetVorlanthChrId(6), 0);
    EXPECT_EQ(chrGetVorlanthParam(1, 1), 3);
    EXPECT_EQ(chrGetVorlanthParam(1, 2), 4);
    // The arguments are class and tier. Class 3 of tier 2 still finds id 6, whose index 5 is
    // listed as class 2.
    EXPECT_EQ(chrGetVorlanthParam(3, 2), 6);
    EXPECT_EQ(chrGetVorlanthParam(0, 1), 0);
    EXPECT_EQ(chrGetMarkedChrA(), 2);
    EXPECT_EQ(chrGetMarkedChrB(), 6);
    EXPECT_EQ(chrGetRoleChr(2), 1);
    EXPECT_EQ(chrGetRoleChr(0), 0);

    runSetBossIndex(1);
    EXPECT_EQ(chrGetRunBossChrId(), 3);
    // Dungeon kind 2 moves the run to tier 2 of the same class: boss index 1 then leads to id 4,
    // which has index 4.
    runSetDungeonKind(2);
    EXPECT_EQ(chrGetRunBossChrId(), 4);
}

TEST_F(Vorlanth, HitPointTablesFromParameterPairs)
{
    // Two parameters make one amount: the first x 100,000,000 plus the second. 294 and 295 at 5
    // and 7 thus give 500,000,007.
    setParam(292, 10000); // T = 1,000,000,000,000
    setParam(293, 0);
    setParam(294, 5);
    setParam(295, 7);
    setParam(296, 12000); // phase 1 above T
    setParam(298, 1000);
    setParam(300, 2000);
    chrBuildVorlanthBlock();
    EXPECT_EQ(chrGetPoolCap(1), 1000000000000u);
    EXPECT_EQ(chrGetPoolCap(4), 500000007u);
    EXPECT_EQ(chrGetPoolCap(5), 500000000u); // keeps its compiled-in value
    EXPECT_EQ(chrGetPhaseHp(1), 1200000000000u);
    // The pool after a phase is what remains of T. Phase 1 takes more than T, so the result stops
    // at 0 and does not wrap around as an unsigned number.
    EXPECT_EQ(chrGetPoolAfter(1), 0u);
    EXPECT_EQ(chrGetPoolAfter(2), 0u);
    EXPECT_EQ(chrGetPhaseHpSaved(5), 500000007u);

    setParam(296, 3000);
    chrBuildVorlanthBlock();
    // In units of 100,000,000: 10000 - 3000 = 7000, then - 1000 = 6000, then - 2000 = 4000.
    EXPECT_EQ(chrGetPoolAfter(1), 700000000000u);
    EXPECT_EQ(chrGetPoolAfter(2), 600000000000u);
    EXPECT_EQ(chrGetPoolAfter(3), 400000000000u);

    // A pair past the 64-bit range stops at its end, either way.
    setParam(292, 1e30f);
    // 9.2e10 x 100,000,000 still fits below the 64-bit end, so it is the addition of the second
    // parameter that has to stop there.
    setParam(294, 9.2e10f);
    setParam(295, 1e30f);
    setParam(296, -1e12f);
    setParam(298, -9.2e10f);
    setParam(299, -1e30f);
    chrBuildVorlanthBlock();
    EXPECT_EQ(chrGetPoolCap(1), 0x7FFFFFFFFFFFFFFFu);
    EXPECT_EQ(chrGetPoolCap(4), 0x7FFFFFFFFFFFFFFFu) << "a sum past the end";
    EXPECT_EQ(chrGetPhaseHp(1), 0x8000000000000000u) << "INT64_MIN, as the table keeps it";
    EXPECT_EQ(chrGetPhaseHp(2), 0x8000000000000000u) << "a sum past the lower end";
}

TEST_F(Vorlanth, BossHitPointsGrowWithTrips)
{
    struct Case {
        std::uint32_t trips;
        float perTrip, tripCap, base, flagFactor;
        bool flag366;
        // The percentage is 50 per trip plus 100, divided by 100 with the fraction dropped: 250 /
        // 100 counts as 2. With flag 366 the factor is multiplied in before that division, so 200
        // x 3 / 100 gives 6.
        std::uint64_t hp;
    } cases[] = {
        {0, 50, 10, 5, 0, false, 500000000},         // 1 x 5 x 100,000,000
        {3, 50, 10, 5, 0, false, 1000000000},        // (150 + 100) / 100 = 2
        {30, 50, 4, 5, 0, false, 1500000000},        // trips capped at 4: 300 / 100 = 3
        {2, 50, 10, 5, 3, true, 3000000000},         // 200 x 3 / 100 = 6
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh world, so no parameter, trip count or flag comes from the
        // case before.
        resetWorld();
        setParam(339, 1000); // the bound of the trip counter
        progSetTripCounter(static_cast<std::int32_t>(c.trips));
        setParam(266, c.perTrip);
        setParam(269, c.tripCap);
        setParam(265, c.base);
        setParam(534, c.flagFactor);
        if (c.flag366)
            progSetFlag(366);
        EXPECT_EQ(chrComputeVorlanthHp(), c.hp) << c.trips;
    }
    resetWorld();
    loadBosses();
    setParam(266, 50);
    setParam(269, 10);
    setParam(265, 5);
    // Takes character id 6 and returns its boss index 5. The same call writes the computed amount
    // to the run, the pool cap and the saved phase value.
    EXPECT_EQ(chrStartVorlanthHp(6), 5);
    EXPECT_EQ(runGetBossHp(), 500000000u);
    EXPECT_EQ(chrGetPoolCap(5), 500000000u);
    EXPECT_EQ(chrGetPhaseHpSaved(5), 500000000u);
}

TEST_F(Vorlanth, RecordAccessorsGuardTheirIndices)
{
    VorlanthRecord record;
    std::int32_t flag = 9;
    record.SetPartFlag(3, &flag);
    // An index outside the flags writes 0 to the output and does not leave the old 9 there. The
    // two refused writes below must then leave flag 3 untouched.
    record.GetPartFlag(40, &flag);
    EXPECT_EQ(flag, 0);
    std::int32_t five = 5;
    record.SetPartFlag(40, &five);
    record.SetPartFlag(2, nullptr);
    record.GetPartFlag(3, &flag);
    EXPECT_EQ(flag, 9);
    VorlanthPartEffect effect{1, 2, 3};
    record.SetPartEffect(10, &effect);
    // The same variable serves as input and output, so an active of 0 shows that the getter
    // overwrote it and that part 10 was not stored.
    record.GetPartEffect(10, &effect);
    EXPECT_EQ(effect.active, 0);
    EXPECT_EQ(record.GetPartValue(10), 0);
}

TEST_F(Vorlanth, ResetAndTableFollowTheBossData)
{
    loadBosses();
    // Boss index 1: three parts with initial values 0, 40, -1; its slot rows
    // 0..3 name parts 0, 1, 2 and 9 (past the part count).
    VorlanthDataFields boss1;
    boss1.blocks.resize(2);
    boss1.blocks[1] = VorlanthDataFields::partValues({0, 40, -1});
    std::vector<std::uint8_t> data = vorlanthData({VorlanthDataFields{}, boss1});
    ASSERT_TRUE(chrLoadVorlanthData(data.data(), data.size()));
    testsupport::SlotTablePlan slots;
    // Slot records are found by boss index as well, so element 1 belongs to the boss tested here.
    slots.records.resize(2);
    slots.records[1].entries[0] = {1, 0};
    slots.records[1].entries[1] = {1, 1};
    slots.records[1].entries[2] = {1, 2};
    slots.records[1].entries[3] = {1, 9};
    const std::vector<std::uint8_t> slotBytes = testsupport::writeSlotTable(slots);
    ASSERT_TRUE(modelTablesLoadSlotTable(slotBytes.data(), static_cast<std::int32_t>(slotBytes.size())));

    VorlanthRecordTable& table = vorlanthRecordTable();
    // Status records, boss data and slot rows must be loaded first, as Build draws on them for the
    // ids and the starting parts.
    table.Build();
    EXPECT_TRUE(table.IsBuilt());
    VorlanthRecord& r = table.GetRecord(1);
    EXPECT_EQ(r.GetChrId(), 3);
    EXPECT_EQ(r.GetPartValue(1), 40);
    // A part whose initial value is 0 or below starts flagged, so 0 and -1 give 1 and 40 gives 0.
    // Row 3 names part 9 of a boss with three parts and is passed over.
    EXPECT_EQ(r.partFlags[0], 1);
    EXPECT_EQ(r.partFlags[1], 0);
    EXPECT_EQ(r.partFlags[2], 1);
    EXPECT_EQ(r.partFlags[3], 0);
    EXPECT_EQ(r.partFlags[4], 0);
    EXPECT_EQ(r.GetHp(), chrGetPhaseHp(1));

    // The run's record: part 1 destroyed by an active part effect.
    VorlanthRecord run = r;
    run.partEffects[0] = {1, 1, 0};
    run.partValues[1] = 7;
    runSetBossIndex(1);
    // The active effect on part 1 wins over the stored value 7: the rebuild sets the value to 0
    // and flags the part.
    chrRebuildBossParts(run);
    EXPECT_EQ(run.partValues[1], 0);
    EXPECT_EQ(run.partFlags[1], 1);

    run.SetHp(12345);
    table.StoreRecord(run);
    VorlanthRecord out;
    // Looked up by character id 3, which reaches the same record that GetRecord found by boss
    // index 1.
    table.CopyOut(3, &out);
    EXPECT_EQ(out.GetHp(), 12345u);

    // The save array holds the eight records byte for byte.
    std::vector<std::uint8_t> saved(VorlanthRecordTable::kSaveSize);
    table.SaveTo(saved.data());
    std::vector<std::uint8_t> patterned = patternedBytes(VorlanthRecordTable::kSaveSize, 38);
    // Patterned bytes make arbitrary field values, so an equal result shows that loading and
    // saving neither correct nor drop any of them.
    table.LoadFrom(patterned.data());
    table.SaveTo(saved.data());
    EXPECT_EQ(saved, patterned);
}

TEST_F(Vorlanth, DataTableChecksEveryRead)
{
    std::vector<std::uint8_t> junk = patternedBytes(300, 5);
    EXPECT_FALSE(chrLoadVorlanthData(junk.data(), junk.size()));
    EXPECT_FALSE(chrLoadVorlanthData(nullptr, 0));

    VorlanthDataFields boss;
    boss.blocks.resize(8);
    boss.blocks[1] = VorlanthDataFields::partValues({1, 2, 3}, 40); // a count of 40 reads as 10
    boss.blocks[2].body = std::vector<std::uint8_t>(18, 0);
    boss.blocks[2].body[2] = 0x2A; // record 0's word
    boss.blocks[3].body = {7, 0, 9, 0};
    boss.blocks[5].body = {1, 2}; // block 5 keeps its bytes
    std::vector<VorlanthDataFields> bosses(9, boss); // nine elements: the ninth is ignored
    std::vector<std::uint8_t> data = vorlanthData(bosses);
    ASSERT_TRUE(chrLoadVorlanthData(data.data(), data.size()));

    const VorlanthDataEntry& e = vorlanthDataTable().GetEntry(7);
    EXPECT_EQ(e.GetIndex(), 7u);
    EXPECT_EQ(e.GetPartCount(), 10);
    EXPECT_EQ(e.GetPartInitialValue(2), 3);
    EXPECT_EQ(e.GetPartInitialValue(9), 0); // beyond block 1: 0
    // The record's word is followed by its data: of the 18 body bytes, 4 lie before the data and
    // 14 remain.
    EXPECT_EQ(chrGetVorlanthBlock2Word(7, 0), 0x2A);
    EXPECT_EQ(chrGetVorlanthBlock2Word(7, 1), 0);
    EXPECT_EQ(chrGetVorlanthBlock2Data(7, 0).size(), 14u);
    EXPECT_EQ(chrGetVorlanthBlock2Data(7, 5).size(), 0u);
    // Block 3 is read as little-endian 16-bit values, so the bytes 7, 0, 9, 0 hold 7 and 9; a
    // third value is past the end and reads as 0.
    EXPECT_EQ(e.GetBlock3Value(1), 9);
    EXPECT_EQ(e.GetBlock3Value(2), 0);
    // The size counts 4 bytes besides the body: 2 + 4 = 6.
    EXPECT_EQ(e.GetBlockSize(5), 6u);
    EXPECT_EQ(e.GetActionRecord(0).size(), 0u); // block 0 holds no whole action record
    // An index past the eighth boss or below 0 gives an empty entry, so the calls can be chained
    // without a check.
    EXPECT_EQ(vorlanthDataTable().GetEntry(8).GetPartCount(), 0);
    EXPECT_EQ(vorlanthDataTable().GetEntry(-1).GetBlockSize(1), 0u);

    // A later collection replaces every entry.
    data = vorlanthData({boss});
    ASSERT_TRUE(chrLoadVorlanthData(data.data(), data.size()));
    // The new collection has a single element, so entry 7 becomes empty and does not keep the data
    // loaded before.
    EXPECT_EQ(vorlanthDataTable().GetEntry(7).GetBlockSize(1), 0u);

    // An element that is not a container refuses the whole collection; the
    // entries of the earlier one are dropped, as its block may be gone.
    Cl3Writer bad;
    bad.addFile("boss0", boss.collection());
    bad.addFile("boss1", {1, 2, 3});
    data = bad.build();
    EXPECT_FALSE(chrLoadVorlanthData(data.data(), data.size()));
    // Even entry 0 is empty, although its own element was well formed: a collection is taken whole
    // or not at all.
    EXPECT_EQ(vorlanthDataTable().GetEntry(0).GetPartCount(), 0);
}

TEST_F(Vorlanth, TallySumsByStatusKey)
{
    loadBosses();
    VorlanthTally tally;
    tally.Set(0, 3, 10);
    // Slots run from 0 to 47, and each holds a character id with its value; 47 is the last one
    // accepted.
    tally.Set(47, 4, 5);  // the same key as id 3
    tally.Set(48, 3, 99); // outside: ignored
    tally.Set(1, 2, 7);
    // Ids 3 and 4 share key 4, so 10 + 5 = 15. Slot 1 belongs to another key and stays out of the
    // sum.
    EXPECT_EQ(tally.SumFor(3), 15);
    tally.ClearValue(0);
    EXPECT_EQ(tally.SumFor(4), 5);
    EXPECT_EQ(tally.GetValue(1), 7);
    EXPECT_EQ(tally.GetValue(-1), 0);
    tally.Clear();
    EXPECT_EQ(tally.SumFor(2), 0);
}
