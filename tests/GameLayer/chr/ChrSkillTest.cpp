#include <gtest/gtest.h>

#include "ChrTestWorld.h"

using namespace testsupport;

namespace {

// Skills of the fixture table, by id.
enum : std::uint16_t {
    kSlash = 1,      // ability key 5
    kGreatSlash = 2, // key 5, level 3, replaces kSlash
    kGuard = 3,      // key 6
    kSetA = 4,       // set skills (kind 4)
    kSetB = 5,
    kSetC = 6,
    kSetD = 7,
    kSetE = 8,
    kSetF = 9,
    kSwiftSlash = 10, // key 5, level 1, replaces kGreatSlash
};

class ChrSkills : public ChrTestWorld {
protected:
    void SetUp() override
    {
        std::vector<SkillRecordFields> table(11);
        table[kSlash].abilityKey = 5;
        table[kSlash].costWord = 11;
        table[kGreatSlash].abilityKey = 5;
        table[kGreatSlash].level = 3;
        table[kGreatSlash].replacedId = kSlash;
        table[kGuard].abilityKey = 6;
        for (std::uint16_t id : {kSetA, kSetB, kSetC, kSetD, kSetE, kSetF})
            table[id].kind = 4;
        table[kSwiftSlash].abilityKey = 5;
        table[kSwiftSlash].level = 1;
        table[kSwiftSlash].replacedId = kGreatSlash;
        loadSkills(table);
        list.SetCapacity(8);
    }

    CHR_SKILL list;
};

} // namespace

TEST_F(ChrSkills, TableRefusesBadBlocksAndFallsBackToZeros)
{
    EXPECT_EQ(skillGetRecord(kSlash).costWord(), 11);
    EXPECT_EQ(skillGetRecord(11).abilityKey(), 0); // outside: the zero record
    EXPECT_EQ(skillGetRecord(-4).value(3), 0);
    // A refused block leaves no table: the earlier block may have been freed.
    std::vector<std::uint8_t> odd(617, 1);
    EXPECT_FALSE(skillTable().Load(odd.data(), odd.size()));
    EXPECT_EQ(skillTable().GetCount(), 0u);
    EXPECT_EQ(skillGetRecord(kSlash).costWord(), 0);
    EXPECT_FALSE(skillTable().Load(nullptr, 616));
}

TEST_F(ChrSkills, EntriesStayWithinTheCapacity)
{
    EXPECT_FALSE(list.SetEntryById(8, kSlash));
    EXPECT_TRUE(list.SetEntryById(7, kSlash));
    EXPECT_FALSE(list.SetEntryById(0, kSlash)); // held already
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(progTestSkillBit(kSlash));

    CHR_SKILL none; // capacity 0
    EXPECT_FALSE(none.SetEntryById(0, kGuard));
    EXPECT_FALSE(none.AddSkill(kGuard));

    list.SetCapacity(500);
    EXPECT_EQ(list.GetCapacity(), 300);
    SkillEntry entry;
    list.GetEntry(300, &entry);
    EXPECT_EQ(entry.id, 0);
    EXPECT_EQ(list.GetEntryPtr(300), nullptr);
}

TEST_F(ChrSkills, ANewerSkillHoldsTheOneItReplaces)
{
    ASSERT_TRUE(list.AddSkill(kSlash));
    ASSERT_TRUE(list.AddSkill(kGreatSlash));
    SkillEntry entry;
    list.FindEntry(kSlash, &entry);
    EXPECT_EQ(entry.state, 2);
    EXPECT_EQ(list.FindByAbility(5), kGreatSlash);
    EXPECT_EQ(store.queued[23], 1); // a level-3 skill took over

    // A level-1 replacement holds too, without the achievement.
    ASSERT_TRUE(list.AddSkill(kSwiftSlash));
    EXPECT_EQ(list.FindByAbility(5), kSwiftSlash);
    EXPECT_EQ(store.queued[23], 1);

    // With only held entries the last held one answers.
    list.RemoveSkill(kSwiftSlash);
    EXPECT_EQ(list.FindByAbility(5), kGreatSlash);
    EXPECT_EQ(list.FindByAbility(6), 0);
}

TEST_F(ChrSkills, RemovingLeavesAGapThatAddFillsFirst)
{
    for (std::uint16_t id : {kSlash, kGuard, kSetA})
        ASSERT_TRUE(list.AddSkill(id));
    list.RemoveSkill(kSlash);
    EXPECT_EQ(list.GetCount(), 2);
    // The gap is filled; kSetA after it is not overwritten.
    ASSERT_TRUE(list.AddSkill(kSetB));
    EXPECT_EQ(list.entries[0].id, kSetB);
    EXPECT_TRUE(list.HasSkill(kSetA));
    EXPECT_EQ(list.GetCount(), 3);

    // A skill held twice (as a loaded record may have it) goes entirely.
    list.entries[5] = SkillEntry{kGuard, 0, 1, 0, 6};
    list.RemoveSkill(kGuard);
    EXPECT_FALSE(list.HasSkill(kGuard));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(ChrSkills, SetSkillsHoldFiveSorted)
{
    for (std::uint16_t id : {kSetF, kSetC, kGuard, kSetA, kSetE, kSetB, kSetD})
        ASSERT_TRUE(list.AddSkill(id));
    EXPECT_TRUE(list.HasSkill(kSetD)); // the sixth set skill is held...
    EXPECT_EQ(list.GetSetCount(), 5);  // ...but not in the set
    EXPECT_EQ(list.GetSetSkill(0), kSetA);
    EXPECT_EQ(list.GetSetSkill(1), kSetB);
    EXPECT_EQ(list.GetSetSkill(2), kSetC);
    EXPECT_EQ(list.GetSetSkill(3), kSetE);
    EXPECT_EQ(list.GetSetSkill(4), kSetF);
    EXPECT_EQ(list.GetSetSkill(5), 0);
    list.RemoveSkill(kSetA);
    EXPECT_EQ(list.GetSetSkill(0), kSetB); // removal rebuilds: kSetD takes the free slot
    EXPECT_EQ(list.GetSetSkill(2), kSetD);
}

TEST_F(ChrSkills, SortClosesGapsThenOrdersById)
{
    for (std::uint16_t id : {kSetC, kSlash, kGuard, kSetA})
        ASSERT_TRUE(list.AddSkill(id));
    list.RemoveSkill(kSlash);
    list.Sort();
    EXPECT_EQ(list.entries[0].id, kGuard);
    EXPECT_EQ(list.entries[1].id, kSetA);
    EXPECT_EQ(list.entries[2].id, kSetC);
    EXPECT_EQ(list.entries[3].id, 0);

    list.ClearAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.HasSkill(kSetC));
}

// The ability answers come from an index worked out after each change; they
// must be what a walk of the list gives (the first active entry with the key,
// else the last held one), whatever the order, states, gaps and duplicates,
// and after every kind of change.
TEST_F(ChrSkills, AbilityAnswersMatchAWalkOfTheListThroughChanges)
{
    auto walk = [](const CHR_SKILL& l, int key) {
        std::uint16_t held = 0;
        for (int i = 0; i < l.GetCapacity(); ++i) {
            const SkillEntry& e = *l.GetEntryPtr(i);
            if (e.id == 0 || e.abilityKey != key)
                continue;
            if (e.state == 1)
                return e.id;
            if (e.state == 2)
                held = e.id;
        }
        return held;
    };
    auto expectSameAnswers = [&](const CHR_SKILL& l, const char* after) {
        for (int key : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 65535, 65536})
            EXPECT_EQ(l.FindByAbility(key), walk(l, key)) << "key " << key << " after " << after;
    };
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    CHR_SKILL big;
    for (int round = 0; round < 40; ++round) {
        big.SetCapacity(static_cast<int>(1 + next(CHR_SKILL::kMaxEntries)));
        expectSameAnswers(big, "a new capacity");
        // Entries as a loaded record may hold them: any state, repeated ids,
        // keys crowded on a few values, gaps.
        for (int i = 0; i < big.GetCapacity(); ++i) {
            SkillEntry* e = big.GetEntryPtr(i);
            *e = next(4) == 0 ? SkillEntry{}
                              : SkillEntry{static_cast<std::uint16_t>(1 + next(20)), 0,
                                           static_cast<std::uint8_t>(next(4)), 0,
                                           static_cast<std::uint16_t>(next(8))};
        }
        expectSameAnswers(big, "writing the entries");
        big.RemoveSkill(static_cast<std::uint16_t>(1 + next(20)));
        expectSameAnswers(big, "a removal");
        big.Sort();
        expectSameAnswers(big, "sorting");
        big.SetCapacity(big.GetCapacity() / 2);
        expectSameAnswers(big, "a smaller capacity");
    }
    // Skills of the table added and replaced one by one.
    ASSERT_TRUE(list.AddSkill(kSlash));
    expectSameAnswers(list, "adding kSlash");
    ASSERT_TRUE(list.AddSkill(kGuard));
    ASSERT_TRUE(list.AddSkill(kGreatSlash));
    expectSameAnswers(list, "a replacement");
    list.ClearAll();
    expectSameAnswers(list, "clearing");
    EXPECT_EQ(list.FindByAbility(5), 0);
    list.ZeroAll();
    expectSameAnswers(list, "zeroing");
}

TEST_F(ChrSkills, AGroupIsTheFirstSkillOfItsReplacementChain)
{
    // Ids 11..14 added to the fixture: 11 and 12 replace each other, 13
    // replaces 14, which replaces 12 (a chain that runs into the loop).
    std::vector<SkillRecordFields> table(15);
    table[kGreatSlash].replacedId = kSlash;
    table[kSwiftSlash].replacedId = kGreatSlash;
    table[11].replacedId = 12;
    table[12].replacedId = 11;
    table[13].replacedId = 14;
    table[14].replacedId = 12;
    loadSkills(table);
    const struct {
        int id;
        int group;
    } cases[] = {
        {kSlash, kSlash},      // replaces nothing
        {kGreatSlash, kSlash}, // one step back
        {kSwiftSlash, kSlash}, // two steps back
        {kGuard, kGuard},
        {0, 0},
        {99, 99}, // past the table: the zero record replaces nothing
        {-3, -3},
        {11, 12}, // the loop stops where it would come back to the start
        {12, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skillGroupOf(c.id), c.group) << "skill " << c.id;
    // A chain that runs into a loop without coming back ends inside it.
    const int group = skillGroupOf(13);
    EXPECT_TRUE(group == 11 || group == 12) << group;
}
