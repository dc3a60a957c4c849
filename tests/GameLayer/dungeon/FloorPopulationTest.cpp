/*
 * Populates a test room through the floor-spawning code and inspects the character slots
 * afterwards. Tests load small hand-built status, floor, enemy-list and item tables, then call
 * dunSpawnFloor, a single create call, the summoning steps or the monster-room event. Slots are
 * split by use: 0 to 49 hold enemies (object kind 3), 50 to 69 breakables (5), 70 to 89 boxes (6)
 * and those from 90 items (4). Tables, floor bits and slots are shared state, so tests that
 * populate repeatedly reset the characters and rebuild the room first.
 */
#include "GameLayer/battle/BattleFixture.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/DunRunState.h"
#include "support/AiRuleWriters.h"
#include "support/FloorTableWriter.h"
#include "support/ItemTableWriter.h"
#include "support/PresentationRecorder.h"

namespace {

// Loads the status table and selects floor 1, but leaves the floor table to each test, which calls
// floor() before it spawns. The floor bits are cleared on both ends because they change enemy
// counts and strength. Loaded bytes are kept in members so that they last as long as the fixture.
class Population : public BattleWorld {
protected:
    Population()
    {
        floorState().floorBits = 0;
        testsupport::StatusRecordFields plain;
        testsupport::StatusRecordFields grunt;
        grunt.name = "grunt";
        grunt.hpHigh = 12;
        grunt.hpLow = 345678;
        grunt.stats = {40, 8, 12, 4, 20, 6};
        grunt.turnValue = 3;
        std::vector<testsupport::StatusRecordFields> records(120, plain);
        // A record's index is the character id that tests pass to dunCreateEnemy. Ids 2, 53, 81
        // and 82 share the same stats and differ only in the placement limits that apply to their
        // number.
        records[2] = grunt;
        records[53] = grunt;
        records[81] = grunt;
        records[82] = grunt;
        status_ = testsupport::statusTable(records);
        EXPECT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        chrBuildVorlanthBlock();
        runSetFloorId(1);
    }
    ~Population() override { floorState().floorBits = 0; }

    // Floor 1 with its random ranges and enemy list.
    void floor(std::pair<int, int> enemies, std::pair<int, int> boxes = {0, 0}, std::vector<std::int16_t> ids = {2})
    {
        // Each pair is the lowest and highest count to draw, so equal numbers fix the result. The
        // enemy list gets one row with the given ids, and an empty vector makes a row without
        // enemies. A failed assertion here leaves only this helper, not the calling test.
        testsupport::FloorRecordPlan f;
        f.id = 1;
        f.enemies = {static_cast<std::uint8_t>(enemies.first), static_cast<std::uint8_t>(enemies.second)};
        f.boxes = {static_cast<std::uint8_t>(boxes.first), static_cast<std::uint8_t>(boxes.second)};
        floors_ = testsupport::floorTableFile({f});
        ASSERT_TRUE(dunLoadFloorTable(floors_.data(), static_cast<std::int32_t>(floors_.size())));
        lists_ = testsupport::enemyListFile({{static_cast<std::int16_t>(ids.size()), ids}});
        ASSERT_TRUE(groupLoadEnemyLists(lists_.data(), static_cast<std::int32_t>(lists_.size())));
    }

    // Floor 1's item row 1 gives item 21 (the enemy list stays).
    void floorItems()
    {
        // This loads a new floor table, so the enemy and box ranges given to floor() are gone
        // afterwards. Call floor() first, or it replaces the item row in turn.
        testsupport::FloorRecordPlan f;
        f.id = 1;
        f.itemRow = 1;
        floors_ = testsupport::floorTableFile({f});
        ASSERT_TRUE(dunLoadFloorTable(floors_.data(), static_cast<std::int32_t>(floors_.size())));
        groups_ = testsupport::itemGroupFile({{}, {0, 1, 0, 0}}, {{21, 1000.0f}});
        ASSERT_TRUE(groupLoadItemGroups(groups_.data(), static_cast<std::int32_t>(groups_.size())));
    }

    // The armed monster room over cells (x0, z0)..(x1, z1) of the room.
    static void monsterRoom(int x0, int z0, int x1, int z1)
    {
        // The reset goes first, so that it cannot undo the state set below.
        dunRoomEventsReset();
        CMapEveMHouse& room = roomEveMonsterHouse();
        room.active = room.armed = 1;
        const int area[4] = {x0, z0, x1, z1};
        std::copy(area, area + 4, room.rect);
        std::copy(area, area + 4, room.inner);
    }

    // Marks slots as taken without creating real characters: only the active flag and the kind are
    // set, which is enough for counting and for the search for a free slot.
    static void occupy(int first, int count, int kind)
    {
        for (int i = first; i < first + count; ++i) {
            mapGetChrSlot(i)->SetActive(1);
            mapGetChrSlot(i)->SetObjKind(kind);
        }
    }

private:
    std::vector<std::uint8_t> status_, floors_, lists_, groups_;
};

TEST_F(Population, RandomEnemiesStayWithinTheSlotsAndTheLimitOfSixteen)
{
    struct Case {
        const char* what;
        int existing;
        int count;
        bool bit4;
        int created;
    };
    const Case cases[] = {
        {"48 on the map and 10 drawn", 48, 10, false, 2},
        {"bit 4: 7 / 2 + 14 = 17, limited to 16", 0, 7, true, 16},
        {"a plain count", 0, 5, false, 5},
    };
    for (const Case& c : cases) {
        resetCharacters();
        buildRoom();
        // 0x10 is floor bit 4. The case with 7 drawn uses whole division, 3 + 14 = 17, and is then
        // cut to 16. In the first case the slots are the limit: 50 less the 48 taken leaves 2.
        floorState().floorBits = c.bit4 ? 0x10 : 0;
        floor({c.count, c.count});
        occupy(0, c.existing, 3);
        dunSpawnFloor();
        EXPECT_EQ(mapCountActiveOfKind(3) - c.existing, c.created) << c.what;
        // The run's counter covers only what this spawn created, so the 48 enemies placed
        // beforehand do not appear in it.
        EXPECT_EQ(runGetEnemyCount(), c.created) << c.what;
    }
}

TEST_F(Population, BoxesFillUpToTwenty)
{
    floor({0, 0}, {5, 5});
    // Boxes have 20 slots from 70 on. With 18 taken, only two of the five drawn find a place.
    occupy(70, 18, 6);
    dunSpawnFloor();
    EXPECT_EQ(mapCountActiveOfKind(6), 20);
    EXPECT_EQ(runGetSpawnRoom(), 0) << "the panel pass wrote last";
}

TEST_F(Population, RandomFloorItemsLieReadyToBePickedUp)
{
    testsupport::FloorRecordPlan f;
    f.id = 1;
    f.itemRow = 1;
    f.extraItems = 8;
    const std::vector<std::uint8_t> floors = testsupport::floorTableFile({f});
    ASSERT_TRUE(dunLoadFloorTable(floors.data(), static_cast<std::int32_t>(floors.size())));
    const std::vector<std::uint8_t> groups = testsupport::itemGroupFile({{}, {0, 1, 0, 0}}, {{21, 1000.0f}});
    ASSERT_TRUE(groupLoadItemGroups(groups.data(), static_cast<std::int32_t>(groups.size())));
    dunSpawnFloor();
    int items = 0;
    for (int slot = 90; slot < kMapChrSlots; ++slot) {
        const CHR_BASE* object = mapGetChrSlot(slot);
        if (!object->IsActive())
            continue;
        ++items;
        EXPECT_EQ(itemObjGetValueA(object), 1) << "the player may pick it up";
        EXPECT_EQ(itemObjGetValueB(object), 0) << "the enemies' item search finds it";
    }
    // Without this check the loop would also pass on a floor that got no items at all.
    EXPECT_GT(items, 0);
}

TEST_F(Population, EnemiesFromTheirStatusRecords)
{
    floor({0, 0});
    // The arguments begin with x, z, id, slot and model slot. Hit points come from two fields, 12
    // * 1,000,000 + 345,678. The cell lookup further down takes the row first, hence (4, 3) for x
    // 3 and z 4.
    dunCreateEnemy(3, 4, 2, 5, 12, 0, 0, 0);
    CHR_BASE& e = *mapGetChrSlot(5);
    EXPECT_EQ(e.IsActive(), 1);
    EXPECT_EQ(e.GetHp(), 12'345'678u);
    EXPECT_EQ(e.GetAtk(), 40);
    EXPECT_EQ(e.GetObjKind(), 3);
    EXPECT_EQ(e.GetKind(), kChrEnemy);
    EXPECT_STREQ(e.GetName(), "grunt");
    EXPECT_EQ(e.modelSlot, 12);
    EXPECT_EQ(e.GetTurnValue(), 3);
    EXPECT_EQ(dunGetCellChr(4, 3), &e);
    dunCreateEnemy(5, 5, 53, 5, 12, 0, 0, 0);
    EXPECT_EQ(e.GetChrId(), 2) << "an active slot is left alone";

    // Bit 5 has to be set before the enemy is created, since it scales the values taken from the
    // record. 12,345,678 * 1.25 = 15,432,097.5 loses its fraction, and an attack of 40 becomes 50.
    floorBitSet(5);
    dunCreateEnemy(6, 6, 2, 6, 13, 0, 0, 0);
    EXPECT_EQ(mapGetChrSlot(6)->GetHp(), 15'432'097u) << "125 %";
    EXPECT_EQ(mapGetChrSlot(6)->GetAtk(), 50);
}

TEST_F(Population, AGreatBossGetsAPartForEachEnabledActionRecordItsTripHasReached)
{
    floor({0, 0});
    testsupport::StatusRecordFields plain;
    testsupport::StatusRecordFields boss;
    boss.name = "boss";
    boss.bossIndex = 1;
    std::vector<testsupport::StatusRecordFields> records(91, plain);
    records[90] = boss;
    const std::vector<std::uint8_t> status = testsupport::statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    chrBuildVorlanthBlock();

    // Record 0 is the body's own action (disabled); 1 an arm; 2 a tail that
    // waits for the third trip; 3 a wing that came with the second.
    testsupport::BossActionFields body{"body"};
    // The positional values are read back below: trigger mode 3, skill 7, range base 2, move kind
    // 1, move row 6 and attack sequence 9. The first 1 enables the record; the body leaves it at
    // its default and stays disabled.
    testsupport::BossActionFields arm{"arm", 3, 7, 2, 1, 1, 6, 0, 9};
    arm.partNumber = 3;
    arm.actKind = 13;
    arm.areaMode = 2;
    arm.rangeRow = 4;
    arm.triggerCount = 5;
    arm.knockback = -2;
    arm.hitCycle = 3;
    arm.params = {10, -11, 12, 13, 14, 15, 16, 17};
    arm.partOffsetX = 1;
    arm.partOffsetZ = -1;
    testsupport::BossActionFields tail{"tail", 0, 0, 0, 1};
    tail.partNumber = 5;
    // The tail is enabled like the arm, so its threshold alone holds it back: the counter is set
    // to 1 below, which reaches the wing's 1 but not this 2.
    tail.tripThreshold = 2;
    testsupport::BossActionFields wing{"wing", 0, 0, 0, 1};
    wing.partNumber = 4;
    wing.actKind = 14;
    wing.tripThreshold = 1;
    wing.params[0] = 6;
    testsupport::BossRulePlan plan;
    plan.actions = {body, arm, tail, wing};
    const std::vector<std::uint8_t> data = testsupport::vorlanthData({testsupport::VorlanthDataFields{}, plan.fields()});
    ASSERT_TRUE(chrLoadVorlanthData(data.data(), data.size()));
    EXPECT_EQ(bossPartListCount(1), 4);
    EXPECT_EQ(bossPartListCount(2), 0) << "a boss index without data lists nothing";
    EXPECT_FALSE(bossPartListEntry(1, 4).enabled);

    // The bound is raised before the counter is set, and the counter is read back to make sure
    // that the 1 was kept.
    setParam(339, 10); // the trip counter's bound
    progSetTripCounter(1);
    ASSERT_EQ(progGetTripCounter(), 1);
    dunCreateEnemy(5, 5, 90, 0, 7, 0, 0, 0);
    CHR_BASE& b = *mapGetChrSlot(0);
    chrSetVorlanth(&b);
    // The body must already stand in its slot, because the parts are chained to it. The return
    // value counts the body too. Parts take the next slots without a gap for the tail that was
    // left out, so the wing lands in slot 2.
    EXPECT_EQ(dunSpawnBossParts(5, 5, 0, &b), 3) << "the body, the arm and the wing";
    CHR_BASE& a = *mapGetChrSlot(1);
    CHR_BASE& w = *mapGetChrSlot(2);
    EXPECT_FALSE(mapGetChrSlot(3)->IsActive()) << "the tail waits for a later trip";
    EXPECT_EQ(b.GetNextPart(), &a);
    EXPECT_EQ(a.GetParentPart(), &b);
    EXPECT_EQ(a.GetNextPart(), &w);
    EXPECT_EQ(w.GetNextPart(), nullptr);

    EXPECT_STREQ(a.GetName(), "arm");
    EXPECT_EQ(a.GetEnemyWork(2), 3);
    EXPECT_EQ(a.GetActionIndex(), 1);
    EXPECT_EQ(a.GetActKind(), 13);
    EXPECT_EQ(a.GetTriggerMode(), 3);
    EXPECT_EQ(a.GetSkillId(), 7);
    EXPECT_EQ(a.GetAiRangeBase(), 2);
    EXPECT_EQ(a.GetMoveKind(), 1);
    EXPECT_EQ(a.GetMoveRow(), 6);
    EXPECT_EQ(a.GetAttackSeq(), 9);
    EXPECT_EQ(a.GetAreaMode(), 2);
    EXPECT_EQ(a.GetRangeRow(), 4);
    EXPECT_EQ(a.GetTriggerCount(), 5);
    EXPECT_EQ(a.GetKnockback(), -2);
    EXPECT_EQ(a.GetHitCycle(), 3);
    EXPECT_EQ(a.GetFaceDir(), 4);
    EXPECT_EQ(a.GetActFlag(), 1);
    EXPECT_EQ(a.GetSpawnKind(), 0);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(a.GetParams()[p], arm.params[static_cast<std::size_t>(p)]) << "p" << p;
    // A part's cell is the body's cell plus the record's offset: 5 + 1 and 5 - 1.
    int x = 0, z = 0;
    a.GetPartCell(&x, &z);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(z, 4);
    // The index refers to the action record, not to the order of creation: the wing is the second
    // part but comes from record 3.
    EXPECT_EQ(w.GetActionIndex(), 3);
    EXPECT_EQ(w.GetParams()[0], -6) << "a guard of kind 14 takes the guard sign";
    // The boss pointer and the trip counter are global and must not reach into the next test.
    chrSetVorlanth(nullptr);
    progSetTripCounter(0);
}

// Ids 51 to 55 share one limit: a further one is accepted while none or one stands, and refused
// once two do. Id 60 lies outside the range and is still accepted.
TEST_F(Population, LimitedEnemyRanges)
{
    floor({0, 0});
    EXPECT_TRUE(dunEnemyLimitOk(53));
    dunCreateEnemy(2, 2, 53, 0, 7, 0, 0, 0);
    EXPECT_TRUE(dunEnemyLimitOk(53)) << "one other is allowed";
    dunCreateEnemy(3, 3, 53, 1, 8, 0, 0, 0);
    EXPECT_FALSE(dunEnemyLimitOk(53));
    EXPECT_TRUE(dunEnemyLimitOk(60));
}

TEST_F(Population, TwoEnemiesOfEightyOneToEightyFiveAreNeverSideBySide)
{
    floor({16, 16}, {0, 0}, {81, 82});
    dunSpawnFloor();
    std::vector<const CHR_BASE*> placed;
    for (int i = 0; i < 50; ++i)
        if (mapGetChrSlot(i)->IsActive())
            placed.push_back(mapGetChrSlot(i));
    ASSERT_GT(placed.size(), 4u);
    // A distance of 1 means side by side along a row or column. Diagonal neighbours have 2 and are
    // allowed, and an enemy compared with itself has 0, so the loops need no exception for it.
    for (const CHR_BASE* a : placed)
        for (const CHR_BASE* b : placed)
            EXPECT_NE(std::abs(a->cellX - b->cellX) + std::abs(a->cellZ - b->cellZ), 1);
}

TEST_F(Population, TheBagAndCellPicksAlwaysEnd)
{
    // With a single id in the list, drawing has to hand out the same one again instead of waiting
    // for a different one, and an empty list has to give 0.
    floor({0, 0}, {0, 0}, {2});
    dunFillEnemyBag(1);
    EXPECT_EQ(dunTakeFromBag(1), 2);
    EXPECT_EQ(dunTakeFromBag(1), 2) << "no other id: the same again";
    floor({0, 0}, {0, 0}, {});
    dunFillEnemyBag(1);
    EXPECT_EQ(dunTakeFromBag(3), 0) << "an empty bag";
    // A floor without a free cell: the pick reports none.
    dunSetSpawnBlock(0, 0, 11, 11, 0);
    int x = -1;
    int z = -1;
    // The search area is far larger than the room, yet the pick must return false rather than go
    // on searching for a free cell.
    EXPECT_FALSE(dunPickRandomCell(&x, &z, 0, 0, 49, 49));
    EXPECT_FALSE(dunHasFreeCell());
}

TEST_F(Population, FixedSpawnsFillSlotsWithoutGaps)
{
    // Map cells: three enemy groups, 22 breakables (two past the range).
    testsupport::MapFilePlan plan;
    plan.width = plan.height = 12;
    for (int z = 0; z < 12; ++z)
        for (int x = 0; x < 12; ++x) {
            testsupport::MapCellPlan cell = testsupport::asciiCell(x == 0 || z == 0 || x == 11 || z == 11 ? '#' : '.');
            if (z == 1 && x <= 3 && x >= 1) {
                cell.kind = 3;
                cell.param[0] = 2;
            }
            // Numbers the cells in rows of eight: z 3 and 4 take 16, and z 5 takes x 1 to 6, which
            // makes 22. Cell kind 4 in the map file turns into object kind 5 in the slots.
            if (z >= 3 && z <= 5 && x >= 1 && x <= 8 && (z - 3) * 8 + (x - 1) < 22)
                cell.kind = 4;
            plan.cells.push_back(cell);
        }
    std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
    dunMapReset();
    ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    floor({0, 0});
    dunSpawnFloor();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mapGetChrSlot(slot)->GetObjKind(), 3) << "slot " << slot;
    EXPECT_FALSE(mapGetChrSlot(3)->IsActive());
    EXPECT_EQ(mapCountActiveOfKind(5), 20);
    // The last breakable slot is filled, so the two surplus cells were dropped. Its model slot is
    // the slot number plus 7.
    EXPECT_EQ(mapGetChrSlot(69)->modelSlot, 76);
}

TEST_F(Population, AFixedSeedRepeatsThePopulation)
{
    auto populate = [this] {
        resetCharacters();
        buildRoom();
        floor({6, 6}, {3, 3});
        // Seeded after the setup and right before the spawn, so nothing drawn earlier can shift
        // the result.
        mgsRandTestSeed(99);
        dunSpawnFloor();
        std::vector<int> cells;
        for (int i = 0; i < kMapChrSlots; ++i)
            if (mapGetChrSlot(i)->IsActive())
                cells.push_back(i * 10000 + mapGetChrSlot(i)->cellX * 100 + mapGetChrSlot(i)->cellZ);
        return cells;
    };
    std::vector<int> first = populate();
    EXPECT_EQ(first.size(), 9u);
    EXPECT_EQ(populate(), first);
}

TEST_F(Population, SummonedEnemiesAppearOneAfterAnother)
{
    floor({0, 0}, {0, 0}, {2});
    shown.appearFrames = 3;
    EXPECT_EQ(dunSummonAround(5, 5), 4);
    // Each appearance: the frame it starts and three frames of waiting.
    int frames = 0;
    // The call that returns false is counted as well, which gives 16 for four enemies. The limit
    // of 100 ends the loop if the summoning never finishes.
    do
        ++frames;
    while (dunSummonStep() && frames < 100);
    EXPECT_EQ(frames, 4 * (1 + 3));
    EXPECT_EQ(shown.lines("appear").size(), 4u);
}

// Everything the floor and the party set-ups create can be struck as its
// hit mode says: 1 normal, 2 one point a strike, 0 never.
TEST_F(Population, CreatedCharactersCarryTheirHitMode)
{
    floor({0, 0});
    const std::vector<std::uint8_t> supports = testsupport::supRecords(std::vector<testsupport::SupRecordFields>(2));
    ASSERT_TRUE(chrLoadSupRecords(supports.data(), supports.size()));
    struct Case {
        const char* what;
        CHR_BASE* (*make)();
        std::uint32_t hitMode;
    };
    const Case cases[] = {
        {"enemy", [] { return dunCreateEnemy(3, 4, 2, 5, 12, 0, 0, 0), mapGetChrSlot(5); }, 1},
        {"breakable 0", [] { return dunMakeBreakable(0, 5, 5, 0), mapGetChrSlot(50); }, 2},
        {"breakable 1", [] { return dunMakeBreakable(1, 6, 5, 1), mapGetChrSlot(51); }, 2},
        {"breakable 2", [] { return dunMakeBreakable(2, 7, 5, 2), mapGetChrSlot(52); }, 2},
        {"breakable 3", [] { return dunMakeBreakable(3, 8, 5, 3), mapGetChrSlot(53); }, 0},
        {"breakable 4", [] { return dunMakeBreakable(4, 9, 5, 4), mapGetChrSlot(54); }, 0},
        {"breakable 5", [] { return dunMakeBreakable(5, 10, 5, 5), mapGetChrSlot(55); }, 0},
        {"item breakable", [] { return dunMakeItemBreakable(6, 11, 5, 1, 4), mapGetChrSlot(56); }, 2},
        {"box", [] { return dunMakeBox(1, 0, 12, 5, 0, 0), mapGetChrSlot(70); }, 2},
        {"player", [] { return playerSetup(1), static_cast<CHR_BASE*>(chrGetPlayer()); }, 1},
        {"support",
         [] {
             // The stock only has to hold the member while partySetup reads it; it is emptied
             // again because it is global.
             EXPECT_TRUE(optChrGetPartyStock()->Add(1, 1));
             partySetup();
             optChrGetPartyStock()->Clear();
             return static_cast<CHR_BASE*>(chrGetSupport(0));
         },
         1},
        {"ghost", [] { return guestSetup(1), static_cast<CHR_BASE*>(chrGetGhost()); }, 1},
    };
    for (const Case& c : cases) {
        const CHR_BASE* chr = c.make();
        EXPECT_EQ(chr->IsActive(), 1) << c.what;
        EXPECT_EQ(chr->hitMode, c.hitMode) << c.what;
    }
    EXPECT_EQ(mapGetChrSlot(5)->CChrTurn::value, 3) << "the enemy's turn record keeps its status value";
}

TEST_F(Population, TheMonsterRoomSpawnsFiveEnemiesInsideItAndItemsAnywhere)
{
    floor({0, 0}, {0, 0}, {2});
    floorItems();
    monsterRoom(3, 3, 6, 6);
    testsupport::PresentationRecorder shown;
    dunRoomEventStart();
    EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 267"});
    EXPECT_FALSE(roomEveMonsterHouse().IsArmed()) << "disarmed";
    ASSERT_EQ(dunRoomSpawnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const CHR_BASE* enemy = mapGetChrSlot(dunRoomSpawnSlot(i));
        EXPECT_EQ(enemy->IsActive(), 1);
        EXPECT_EQ(enemy->GetChrId(), 2);
        // The corners belong to the room, so 3 and 6 are both valid and the five enemies share 16
        // cells.
        EXPECT_TRUE(enemy->cellX >= 3 && enemy->cellX <= 6 && enemy->cellZ >= 3 && enemy->cellZ <= 6)
            << enemy->cellX << "," << enemy->cellZ;
    }
    EXPECT_EQ(dunRoomSpawnSlot(5), -1);
    EXPECT_EQ(mapCountActiveOfKind(4), 5) << "five items";
}

TEST_F(Population, TheMonsterRoomsSpawnsRespectTheEnemyLimitsAndGiveUp)
{
    struct Case {
        const char* what;
        std::vector<std::int16_t> ids;
        std::vector<std::array<int, 3>> present; // id, x, z
        std::array<int, 4> room;
        bool blockFloor;
        int spawned;
        int spawnedId;
    };
    // The 81s stand at (5,4) and (6,4), directly beside (5,5) and (6,5), so a room of just those
    // two cells takes nobody. Widening it to x 7 adds (7,5), two steps from the nearer one, and
    // exactly one enemy fits. In the first case the limit on 51 to 55 is already used up, so each
    // draw of 53 falls back to id 2.
    const Case cases[] = {
        {"two of 51-55 stand: entry 0 instead", {2, 53}, {{53, 9, 9}, {53, 10, 9}}, {3, 3, 6, 6}, false, 5, 2},
        {"every cell beside an 81: 16 misses each", {81}, {{81, 5, 4}, {81, 6, 4}}, {5, 5, 6, 5}, false, 0, 0},
        {"one suitable cell", {81}, {{81, 5, 4}, {81, 6, 4}}, {5, 5, 7, 5}, false, 1, 81},
        {"no free cell on the floor", {2}, {}, {3, 3, 6, 6}, true, 0, 0},
        {"no enemy in the floor's row", {}, {}, {3, 3, 6, 6}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCharacters();
        buildRoom();
        floor({0, 0}, {0, 0}, c.ids);
        // The enemies already present go into slots from 40 up, which leaves the low slots free
        // for the event.
        int slot = 40;
        for (const auto& [id, x, z] : c.present)
            dunCreateEnemy(x, z, id, slot, slot + 7, 0, 0, 0), ++slot;
        if (c.blockFloor)
            dunSetSpawnBlock(0, 0, 11, 11, 0);
        monsterRoom(c.room[0], c.room[1], c.room[2], c.room[3]);
        dunRoomEventStart();
        EXPECT_EQ(dunRoomSpawnCount(), c.spawned);
        for (int i = 0; i < dunRoomSpawnCount(); ++i)
            EXPECT_EQ(mapGetChrSlot(dunRoomSpawnSlot(i))->GetChrId(), c.spawnedId);
    }
    // With the enemy slots full nothing is spawned; with two item slots
    // left, two items.
    resetCharacters();
    buildRoom();
    floor({0, 0}, {0, 0}, {2});
    floorItems();
    // All 50 enemy slots are taken, and 18 of the 20 item slots. The items are still handed out
    // when no enemy can be, and they stop at 20.
    occupy(0, 50, 3);
    occupy(90, 18, 4);
    monsterRoom(3, 3, 6, 6);
    dunRoomEventStart();
    EXPECT_EQ(dunRoomSpawnCount(), 0);
    EXPECT_EQ(mapCountActiveOfKind(4), 20);
}

} // namespace
