/*
 * Loads a small status table and asks the character queries about enemies built from it: great
 * boss poses, hit point totals, status fields and action records. The fixture's constructor loads
 * the records first and builds the indices from them after, so each test can place an enemy by id
 * and have it recognised by its boss index. Id 4 is the ordinary enemy that shows what the boss
 * queries answer for anyone else.
 */
#include "CharacterFixture.h"

namespace {

class CharacterQueries : public CharacterWorld {
protected:
    CharacterQueries()
    {
        // Ids 1..3: great bosses of classes 1, 2 and 3; id 4 ordinary with its event flag.
        std::vector<testsupport::StatusRecordFields> records(5);
        records[1].bossIndex = 1;
        records[2].bossIndex = 2;
        records[3].bossIndex = 3;
        records[4].enemyEventFlag = -2;
        records[4].byte251 = 9;
        records[4].modelValues[2] = 2.5f;
        records[4].pairB = -7;
        records[4].role = 3;
        status_ = testsupport::statusTable(records);
        EXPECT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        chrBuildIndices();
        chrResetVorlanthHpTables(); // the compiled-in tables, not the empty parameters'
    }

    // Kept as a member so that the loaded bytes outlast the constructor.
    std::vector<std::uint8_t> status_;
};

} // namespace

TEST_F(CharacterQueries, GreatBossPoses)
{
    struct Case {
        int chrId, rootMotion;
        bool pose;
    } cases[] = {{1, 10, true}, {1, 15, true}, {1, 29, false}, {2, 29, true}, {3, 29, true}, {3, 15, false}};
    // The part itself stands at motion 3, yet the answer follows its parent's motion: 29 is a pose
    // for classes 2 and 3 but not for class 1. The motion is handed back even when the answer is
    // false.
    for (const Case& c : cases) {
        CHR_BASE& root = enemy(0, c.chrId, 10, 10);
        CHR_BASE& part = enemy(1, c.chrId, 10, 10);
        part.SetParentPart(&root);
        root.SetMotion(c.rootMotion);
        part.SetMotion(3);
        int motion = -1;
        EXPECT_EQ(chrIsVorlanthPose(&part, &motion), c.pose) << c.chrId << " " << c.rootMotion;
        EXPECT_EQ(motion, c.rootMotion);
    }
    CHR_BASE& common = enemy(2, 4, 10, 10);
    // For an ordinary enemy the output is not written, so a caller must set it beforehand.
    int untouched = -1;
    EXPECT_FALSE(chrIsVorlanthPose(&common, &untouched));
    EXPECT_EQ(untouched, -1);
    common.SetObjKind(2);
    common.SetChrId(1);
    EXPECT_FALSE(chrIsVorlanthEnemy(&common)); // a boss id, but not an enemy on the map
}

TEST_F(CharacterQueries, GreatBossHitPointTotals)
{
    runSetBossIndex(1); // the run's boss: id 1, great boss 1
    CHR_BASE& boss = enemy(0, 1, 300000000000ull, 1000000000000ull);
    // The total is the boss's own hit points plus the pool that follows boss 1. With 300000000000
    // the sum stays below the pool cap, with 900000000000 it is cut to it.
    EXPECT_EQ(chrGetVorlanthHpTotal(&boss), 300000000000ull + chrGetPoolAfter(1));
    boss.SetHp(900000000000ull, 0);
    EXPECT_EQ(chrGetVorlanthHpTotal(&boss), chrGetPoolCap(1)); // at most the pool cap
    EXPECT_EQ(chrGetVorlanthHpCap(&boss), 1000000000000ull);
    CHR_BASE& common = enemy(1, 4, 10, 10);
    EXPECT_EQ(chrGetVorlanthHpTotal(&common), 0u);
    EXPECT_EQ(chrGetVorlanthHpCap(&common), 0u);
}

TEST_F(CharacterQueries, StatusShortcutsReadTheCharactersRecord)
{
    CHR_BASE& common = enemy(0, 4, 10, 10);
    EXPECT_EQ(chrGetEnemyEventFlag(&common), -2);
    EXPECT_EQ(chrGetEnemyEventFlag(nullptr), 0);
    EXPECT_EQ(chrGetEnemyEventFlag(chrGetPlayer()), 1);
    EXPECT_EQ(chrGetStatusByte251(common), 9);
    float c = 0;
    chrGetModelValues(common, nullptr, nullptr, &c);
    EXPECT_EQ(c, 2.5f);
    std::int32_t b = 0;
    chrGetStatusPair(common, nullptr, &b);
    EXPECT_EQ(b, -7);
    EXPECT_TRUE(chrIsRoleChr(&common));
    EXPECT_EQ(chrGetRole(&common), 3);

    std::vector<std::uint8_t> rows = testsupport::speedRows(2, {{0, 49, 4, {}}, {50, 999, 9, {}}});
    ASSERT_TRUE(chrLoadSpeedRows(rows.data(), rows.size()));
    // Speed 60 lies in the range 50 to 999 of the second row, hence row 1 and value 9.
    common.SetSpd(60);
    EXPECT_EQ(chrGetSpeedRow(common), 1);
    EXPECT_EQ(chrGetSpeedValue(common), 9);
}

TEST_F(CharacterQueries, ActionRecordsOfAGreatBoss)
{
    testsupport::VorlanthDataFields boss1;
    boss1.blocks.resize(1);
    boss1.blocks[0].body.assign(2 * 120, 0);
    // The records are 120 bytes each and the body query starts 32 bytes into one, so this byte
    // comes back as the body's byte 0.
    boss1.blocks[0].body[120 + 32] = 0x5A; // record 1, 32 bytes in
    // The position in this list is the boss index: an empty entry 0 puts the data at 1, the index
    // of id 1.
    std::vector<std::uint8_t> data = testsupport::vorlanthData({testsupport::VorlanthDataFields{}, boss1});
    ASSERT_TRUE(chrLoadVorlanthData(data.data(), data.size()));
    CHR_BASE& boss = enemy(0, 1, 10, 10);
    boss.SetActionIndex(1);
    EXPECT_EQ(chrGetActionRecordBody(&boss).u8(0), 0x5A);
    boss.SetActionIndex(2); // past the block: empty
    EXPECT_EQ(chrGetActionRecord(&boss).size(), 0u);
}
