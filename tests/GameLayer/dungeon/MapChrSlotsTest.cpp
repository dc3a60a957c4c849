// Queries over the map character slots, the enemy phase's begin and done,
// the room test and the idle enemy list, the hit reaction of every kind, the
// map objects of kinds 5, 7 and 8 and what each shrine does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/model/ModelTables.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ByteWriter.h"
#include "support/ItemTableWriter.h"
#include "support/MapFileWriter.h"
#include "support/PresentationRecorder.h"
#include "support/TuningParamTable.h"

namespace {

// The slots, the player, the supports, the map and the random numbers are all shared by the
// program, so they are cleared both before and after each test.
class MapSlots : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        mapReleaseAllChrSlots();
        *chrGetPlayer() = PC_CHR();
        for (int i = 0; i < kSupportSlots; ++i)
            *chrGetSupport(i) = SUP_CHR();
        dunMapReset();
        mgsRandTestReset();
    }
    // Puts a character of the given kind into a slot and returns it for further changes. The slot
    // must be 0 to 109, because the pointer is used without a check. The map's cells are not told
    // about the character.
    static CHR_BASE& use(int slot, int kind, int x = 0, int z = 0)
    {
        CHR_BASE& chr = *mapGetChrSlot(slot);
        chr.SetActive(1);
        chr.SetObjKind(kind);
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        // The world position is set along with the cell, because some queries, such as the search
        // by cell, go by the position.
        chr.position[0] = dunCellToWorld(x);
        chr.position[2] = dunCellToWorld(z);
        return chr;
    }
};

TEST_F(MapSlots, FreeSlotsAndCounts)
{
    struct Case {
        int first;
        int end;
        int expected;
    };
    use(0, 3);
    use(1, 3);
    use(90, 4);
    // The range takes in its first slot and leaves out its end. With slots 0 and 1 used, 0..50
    // gives 2 and 0..2 is full. A range that is empty or leaves 0..110 gives -1 as a whole and is
    // not cut down, even though slot 2 is free.
    const Case cases[] = {
        {0, 50, 2}, {0, 2, -1}, {90, 110, 91}, {0, 111, -1}, {-1, 10, -1}, {5, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapFindFreeChrSlot(c.first, c.end), c.expected) << c.first << ".." << c.end;
    EXPECT_EQ(mapCountInUse(), 3);
    EXPECT_EQ(mapCountActiveOfKind(3), 2);
    EXPECT_EQ(mapCountActiveOfKind(4), 1);

    for (int i = 0; i < kMapChrSlots; ++i)
        mapGetChrSlot(i)->SetActive(1);
    // Null answers a bad index and has nothing to do with use: by now all slots are taken.
    EXPECT_EQ(mapGetChrSlot(-1), nullptr);
    EXPECT_EQ(mapGetChrSlot(110), nullptr);
    EXPECT_EQ(mapGetChrSlot(-2), nullptr);
}

TEST_F(MapSlots, TheCharacterOnACellIsFoundByItsWorldPosition)
{
    CHR_BASE& a = use(3, 3, 4, 7);
    use(4, 5, 9, 9).SetActive(0); // not in use: never found
    EXPECT_EQ(mapFindChrAtCell(4, 7), &a);
    // The same numbers swapped must find nobody, which would catch x and z being mixed up.
    EXPECT_EQ(mapFindChrAtCell(7, 4), nullptr);
    EXPECT_EQ(mapFindChrAtCell(9, 9), nullptr);
}

TEST_F(MapSlots, TheEnemiesPhaseEndsWhenEveryEnemyHasActedAndStands)
{
    struct Case {
        int state;
        bool acted;
        bool done;
    };
    // States 0, 3, 6 and 8 count as standing, 1 and 2 as moving. The last case stands but has not
    // acted, so it holds the phase just as a moving enemy does.
    const Case cases[] = {
        {0, true, true}, {3, true, true}, {6, true, true}, {8, true, true},
        {1, true, false}, {2, true, false}, {0, false, false},
    };
    for (const Case& c : cases) {
        clear();
        CHR_BASE& idle = use(0, 3);
        CHR_BASE& other = use(1, 3);
        use(60, 5); // an object never holds the phase
        mapEnemiesBegin();
        EXPECT_EQ(turnIsCounting(idle), 1);
        // Right after the beginning no enemy has acted, so the phase cannot be over.
        EXPECT_EQ(mapEnemiesDone(), false);
        // Marks both enemies as having acted. The object in slot 60 is left alone, so the phase
        // would never end if objects counted.
        for (CHR_BASE* chr : {&idle, &other}) {
            chr->further[0] = 0;
            chr->SetTurnActive(1);
        }
        other.SetState(c.state);
        if (!c.acted)
            other.SetTurnActive(0);
        EXPECT_EQ(mapEnemiesDone(), c.done) << c.state;
        // Ending the phase also puts an enemy in state 3 back to 0. States 6 and 8 stay as they
        // are, and nothing changes while the phase goes on.
        EXPECT_EQ(other.GetState(), c.done && c.state == 3 ? 0 : c.state);
    }
    clear();
    EXPECT_TRUE(mapEnemiesDone()); // no enemies
}

TEST_F(MapSlots, AFastEnemyReloadsBelowThePlayer)
{
    chrGetPlayer()->prevMode = 5;
    // An equal value is not enough: 5 against the player's 5 is not fast, while 4 below is. The
    // object's 1 would be fast if objects were compared.
    use(0, 3).prevMode = 5;
    use(1, 5).prevMode = 1; // an object: not an enemy
    mapNoteFastEnemy();
    EXPECT_EQ(mapIsFastEnemy(), 0);
    use(2, 3).prevMode = 4;
    mapNoteFastEnemy();
    EXPECT_EQ(mapIsFastEnemy(), 1);
}

TEST_F(MapSlots, ResetSlotsCountInTheEnemyPhaseWithTheirHitGroups)
{
    use(7, 3);
    mapResetChrSlots();
    EXPECT_EQ(mapCountInUse(), 0);
    // The first slot, the one just used and the last. The hit group is the slot number plus 9, so
    // it runs from 9 to 118.
    for (int i : {0, 7, 109}) {
        EXPECT_EQ(mapGetChrSlot(i)->turnKind, 3);
        EXPECT_EQ(mapGetChrSlot(i)->GetHitGroup(), i + 9);
    }
}

TEST_F(MapSlots, TheRoomTestAndTheIdleEnemyList)
{
    std::vector<std::uint8_t> bytes = testsupport::mapFile(testsupport::asciiMap({"......", "......"}));
    ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    // The cell record is asked for by row first and then by column, so room 2 covers columns 0 to
    // 2 of the top row.
    for (int x = 0; x < 3; ++x)
        dunGetCellRecord(0, x)->room = 2;
    EXPECT_TRUE(mapNoEnemyInRoom(2));
    use(5, 5, 1, 0);  // an object in the room
    use(6, 3, 4, 0);  // an enemy in no room
    EXPECT_TRUE(mapNoEnemyInRoom(2));
    CHR_BASE& inside = use(7, 3, 2, 0);
    EXPECT_FALSE(mapNoEnemyInRoom(2));
    // The enemy stands in room 2, so another room is still free of enemies.
    EXPECT_TRUE(mapNoEnemyInRoom(1));
    inside.SetActive(0);
    EXPECT_TRUE(mapNoEnemyInRoom(2));

    // The enemy phase lists every character in use; the list is idle while
    // none of them moves (action states 1 and 2).
    inside.SetActive(1);
    // This builds the list once. All three characters are in it, the object too, although the room
    // test above passes over objects.
    enemyPhase();
    ASSERT_EQ(enemyPhaseOrderedCount(), 3);
    struct Case {
        int state;
        bool active;
        bool idle;
    } const cases[] = {{0, true, true}, {1, true, false}, {2, true, false}, {3, true, true}, {1, false, true}};
    // The list is not rebuilt between cases, so the check reads each listed character as it is
    // now. The last case is in a moving state but no longer in use, and therefore does not hold up
    // the list.
    for (const Case& c : cases) {
        CHR_BASE& object = *mapGetChrSlot(5);
        object.SetState(c.state);
        object.SetActive(c.active ? 1 : 0);
        EXPECT_EQ(enemyListIdle(), c.idle) << c.state << " " << c.active;
    }
}

// Motion timing records 0..2: the player's hurt motion (record 0, motion 4)
// 6 frames, an enemy's (status byte 105 is 0: record 0, motion 3) 5 frames,
// a support's (record 2, motion 4) as given.
void loadHurtMotions(int supportFrames)
{
    // The table is written record by record and motion by motion, each entry being a float, a
    // 16-bit value and the 16-bit frame count. The loops must keep this order for the entries to
    // land in their places.
    testsupport::ByteWriter out;
    for (int record = 0; record < 3; ++record)
        for (int motion = 0; motion < kMotionTimingEntries; ++motion) {
            int frames = 0;
            if (record == 0 && motion == 4)
                frames = 6;
            else if (record == 0 && motion == 3)
                frames = 5;
            else if (record == 2 && motion == 4)
                frames = supportFrames;
            out.f32(1.0f).u16(0).u16(static_cast<std::uint16_t>(frames));
        }
    const std::vector<std::uint8_t> bytes = out.bytes();
    // A fatal assertion in a helper leaves only the helper, and the calling test goes on after it.
    ASSERT_TRUE(motionTimingSet(bytes.data(), static_cast<std::int32_t>(bytes.size())));
}

TEST_F(MapSlots, TheHitReactionTakesEachKindsLength)
{
    testsupport::PresentationRecorder shown;
    // Hit points up to their base; the low-HP voice at or below 30 %.
    testsupport::loadTuningParams({{246, 30.0f}, {249, 100.0f}});
    chrClearTables(); // every character's status record: record 0, motion timing record 0
    struct Case {
        const char* what;
        int objKind;
        int chrKind;
        // In these cases a start of 1 comes with the hurt voice and a start of 2 stays silent.
        int start;         // hitState
        int supportFrames; // the support's hurt motion
        std::uint64_t hp;  // of 100
        // The first call answers 0, then comes a 1 for each frame of the length, then a 2. Six
        // frames give 0, six times 1, then 2. The enemy and the box add a wait of 40 % of their
        // length in zeros: 2 more for 5 frames, 4 more for 10.
        const char* answers; // one digit a call until the first 2; '1' forever: -
        const char* voice;   // the hurt voice, none: ""
    } const cases[] = {
        {"the player, struck", 1, kChrPlayer, 1, 8, 80, "01111112", "voice speaker 0 12 1000"},
        {"the player at 30 %: cue 15", 1, kChrPlayer, 1, 8, 30, "01111112", "voice speaker 0 15 1000"},
        {"a support", 2, kChrSupport, 1, 8, 80, "0111111112", "voice support 0 12 1000"},
        {"a support of length 0: reached at once", 2, kChrSupport, 2, 0, 80, "02", ""},
        {"an enemy after its wait (40 % of 5 frames)", 3, kChrEnemy, 2, 8, 80, "000111112", ""},
        {"a treasure box: 10 frames", 6, kChrNone, 2, 8, 80, "0000011111111112", ""},
        {"a breakable has no length: it waits", 5, kChrNone, 2, 8, 80, "-", ""},
    };
    for (const Case& c : cases) {
        clear();
        // Loaded anew for each case, because the length of the support's motion differs between
        // them.
        loadHurtMotions(c.supportFrames);
        shown.clear();
        CHR_BASE& chr = use(9, c.objKind);
        chr.SetKind(c.chrKind);
        // The base comes first because it limits the hit points set next.
        chr.SetBaseMaxHp(100);
        chr.SetHp(c.hp, 0);
        chr.hitState = c.start;
        chr.hitFrames = 0;
        std::string answers;
        // Forty calls are well beyond the longest answer, sixteen digits, and they end the case
        // that never reaches a 2.
        for (int call = 0; call < 40; ++call) {
            const int answer = chrHitReactionStep(&chr);
            answers += static_cast<char>('0' + answer);
            if (answer == 2)
                break;
        }
        if (std::string(c.answers) == "-") {
            EXPECT_EQ(answers.find('2'), std::string::npos) << c.what;
            // Without a length the reaction stays in state 3, whereas one that has finished goes
            // back to 0.
            EXPECT_EQ(chr.hitState, 3) << c.what;
        } else {
            EXPECT_EQ(answers, c.answers) << c.what;
            EXPECT_EQ(chr.hitState, 0) << c.what;
        }
        EXPECT_EQ(shown.lines("voice"), c.voice[0] ? std::vector<std::string>{c.voice} : std::vector<std::string>{})
            << c.what;
    }
    // Nothing for a slot not in use or with no reaction; a great-boss part
    // struck down stays silent.
    clear();
    shown.clear();
    CHR_BASE& idle = *mapGetChrSlot(3);
    // The slot is not in use, so its reaction must neither advance nor be cleared.
    idle.hitState = 1;
    EXPECT_EQ(chrHitReactionStep(&idle), 0);
    EXPECT_EQ(idle.hitState, 1);
    EXPECT_EQ(chrHitReactionStep(&use(4, 3)), 0);
    // The tables are shared, so both are emptied for the tests that follow.
    motionTimingSet(nullptr, 0);
    testsupport::loadTuningParams({});
}

// A shrine of kind 7 in slot 50 on (2, 1), of its type, in its first frame.
CHR_BASE& shrineOf(int type)
{
    CHR_BASE& shrine = *mapGetChrSlot(50);
    // The whole slot is overwritten, which drops the used-up state left by the shrine before.
    shrine = CHR_BASE();
    shrine.SetActive(1);
    shrine.SetObjKind(7);
    shrine.cellX = 2;
    shrine.cellZ = 1;
    shrine.SetState(type);
    shrine.stateTimer = 0;
    return shrine;
}

TEST_F(MapSlots, EachShrineTypeAgainstTheRollOfThePlayersResistance)
{
    testsupport::PresentationRecorder shown;
    // Items: 1 a weapon, 2 armour, 3 a herb, 4 a key item (kind 12), 5 of
    // kind 5 and 6 of two slots (never what an item changes into).
    std::vector<testsupport::ItemDefinitionFields> items(7);
    items[1].kind = 1;
    items[2].kind = 3;
    items[3].kind = 4;
    items[4].kind = 12;
    items[5].kind = 5;
    items[6].kind = 4;
    items[6].baseSlots = 2;
    const std::vector<std::uint8_t> definitions = testsupport::itemDefinitionFile(items);
    ASSERT_TRUE(itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size())));
    // Statistics up to their base.
    testsupport::loadTuningParams({{249, 100.0f}});
    // What the shrine shows: its effect, sound and message (the status
    // visuals and voices of what it adds are the effects' own).
    auto presented = [&shown] {
        std::vector<std::string> lines;
        for (const std::string& line : shown.lines())
            if (line.rfind("effect request", 0) == 0 || line.rfind("se ", 0) == 0 || line.rfind("log", 0) == 0 ||
                line.rfind("window", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    struct Case {
        int type;
        bool strikes; // the roll above the resistance
        std::vector<std::string> shown;
    };
    // Builds the lines expected for one touch: the effect on the player, the sound and, for a text
    // other than 0, the message with its window.
    auto seen = [](int effect, int se, int text) {
        std::vector<std::string> lines{"effect request " + std::to_string(effect) + " on player",
                                       "se " + std::to_string(se)};
        if (text != 0)
            for (const std::string& line : {"log " + std::to_string(text), std::string("window open"),
                                            std::string("window close 90")})
                lines.push_back(line);
        return lines;
    };
    // Types 8 to 11 show text 159 when resisted and their own text when struck. Type 7 shows 159
    // either way, type 1 does not depend on the roll, and type 6 shows nothing.
    const Case cases[] = {
        {1, false, seen(78, 54, 149)},  {1, true, seen(78, 54, 149)},  {2, false, seen(79, 54, 150)},
        {3, true, seen(80, 54, 151)},   {4, false, seen(81, 0, 152)},  {5, true, seen(82, 54, 153)},
        {6, false, {}},                 {6, true, {}},                 {7, false, seen(84, 56, 159)},
        {7, true, seen(84, 56, 159)},   {8, false, seen(85, 56, 159)}, {8, true, seen(85, 56, 155)},
        {9, false, seen(86, 56, 159)},  {9, true, seen(86, 56, 156)},  {10, false, seen(87, 56, 159)},
        {10, true, seen(87, 56, 157)},  {11, false, seen(88, 0, 159)}, {11, true, seen(88, 0, 158)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.strikes ? " struck" : " resisted"));
        clear();
        itemGetBag()->Clear();
        PC_CHR& player = *chrGetPlayer();
        player.SetKind(kChrPlayer);
        player.SetBaseMaxHp(100);
        player.SetHp(40, 0);
        player.intel = 14; // the resistance: (14 / 7 + 1) x 10 = 30
        player.atk = 300;
        // Gives the player something to lose: type 1 takes this effect away, and type 5 the set
        // skill below.
        player.AddEffect(7, 1, 3, 3);
        player.setSkills[0] = 44;
        player.setCount = 1;
        // The order of adding fixes the places in the bag, which are used below to fetch the
        // weapon, the armour and the herb.
        ASSERT_TRUE(itemGetBag()->AddById(1, false, 1));
        ASSERT_TRUE(itemGetBag()->AddById(2, false, 1));
        ASSERT_TRUE(itemGetBag()->AddById(3, false, 1));
        ASSERT_TRUE(itemGetBag()->AddById(4, false, 1));
        ItemRecord* weapon = itemGetBag()->GetItem(0);
        ItemRecord* armour = itemGetBag()->GetItem(1);
        // Both are worn, which keeps them out of the change by type 7 and makes the weapon the
        // target of type 10.
        weapon->equipped = armour->equipped = 1;
        ItemRecord* herb = itemGetBag()->GetItem(2);
        herb->mark = 1;
        // Type 3 needs something damaged to repair.
        armour->SetDamaged(true);
        CHR_BASE& foe = use(3, 3);
        foe.SetKind(kChrEnemy);
        foe.SetBaseMaxHp(50);
        foe.SetHp(20, 0);
        CHR_BASE& shrine = shrineOf(c.type);
        // The roll must be above the resistance of 30 to strike, so 30 is still resisted and 31 is
        // the lowest that strikes.
        const int roll[] = {c.strikes ? 31 : 30};
        shown.clear();
        shown.name(&player, "player");
        // Ten updates only count the timer up from 0. The shrine acts in the update after them,
        // once the timer has reached 10.
        for (int frame = 0; frame < 10; ++frame) {
            mapObjKind7Update(&shrine);
            ASSERT_EQ(shrine.GetState(), c.type) << "nothing before the tenth frame";
        }
        EXPECT_EQ(presented(), std::vector<std::string>{"se 0"}) << "the sound as the touch begins";
        shown.clear();
        // The roll is queued just before the update that uses it, so that nothing in the earlier
        // frames can take it.
        mgsRandTestQueue(roll, 1);
        mapObjKind7Update(&shrine);
        EXPECT_EQ(presented(), c.shown);
        EXPECT_EQ(shrine.GetState(), 99) << "used up";
        EXPECT_EQ(shrine.stateTimer, 1) << "from 0, then this frame's count";
        switch (c.type) {
        case 1:
            EXPECT_EQ(player.GetHp(), 100u);
            EXPECT_FALSE(player.HasEffect(7));
            break;
        case 2:
            EXPECT_EQ(player.GetEffectValue(10), 15) << "5 % of ATK 300";
            EXPECT_EQ(player.GetEffectValue(12), 1) << "at least 1";
            EXPECT_EQ(player.GetEffectTurns(14), 1);
            EXPECT_EQ(player.GetEffectClearKey(16), 3);
            break;
        case 3:
            EXPECT_FALSE(armour->IsDamaged());
            break;
        case 4:
            // The enemy is left with 1 hit point, so the recorded loss is 20 - 1 = 19.
            EXPECT_EQ(foe.GetHp(), 1u);
            EXPECT_EQ(foe.lastDamage, 19);
            break;
        case 5:
            EXPECT_EQ(player.GetSetCount(), 0);
            break;
        case 7:
            EXPECT_EQ(herb->id == 3, !c.strikes) << "the herb changes when struck";
            // Which item the herb becomes is a free draw, so either the weapon or the armour is
            // accepted. The key item, the item of kind 5 and the one of two slots are ruled out.
            EXPECT_TRUE(herb->id == 3 || herb->id == 1 || herb->id == 2) << herb->id;
            EXPECT_TRUE(herb->GetMark()) << "its mark stays";
            EXPECT_EQ(itemGetBag()->GetItem(3)->id, 4) << "a key item never changes";
            EXPECT_EQ(weapon->id, 1) << "a worn item never changes";
            break;
        case 8:
            EXPECT_EQ(player.HasEffect(19), c.strikes);
            break;
        case 9:
            EXPECT_EQ(player.HasEffect(11) && player.HasEffect(17), c.strikes);
            break;
        case 10:
            EXPECT_EQ(weapon->IsDamaged(), c.strikes);
            break;
        case 11:
            // A strike takes all but 1 of the 40 hit points, which makes the loss 39.
            EXPECT_EQ(player.GetHp(), c.strikes ? 1u : 40u);
            if (c.strikes) {
                EXPECT_EQ(player.lastDamage, 39);
            }
            break;
        default:
            break;
        }
    }
    // Type 7 with an empty bag: text 159 and used up. Type 4 leaves an enemy
    // of 1 hit point at 1, recording a loss of 0.
    clear();
    itemGetBag()->Clear();
    CHR_BASE& shrine = shrineOf(7);
    // The touch is called directly here, so the timer is set to where the ten frames of waiting
    // would have brought it.
    shrine.stateTimer = 10;
    shown.clear();
    mapShrineTouch(&shrine);
    EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 159"});
    EXPECT_EQ(shrine.GetState(), 99);
    CHR_BASE& weak = use(4, 3);
    weak.SetBaseMaxHp(10);
    weak.SetHp(1, 0);
    // A loss of 5 is put in beforehand so that the 0 below must have been written by the touch.
    weak.lastDamage = 5;
    // This is slot 50 again, so the earlier reference now shows the new shrine as well.
    CHR_BASE& second = shrineOf(4);
    second.stateTimer = 10;
    mapShrineTouch(&second);
    EXPECT_EQ(weak.GetHp(), 1u);
    EXPECT_EQ(weak.lastDamage, 0);
    itemResetTables();
    testsupport::loadTuningParams({});
}

TEST_F(MapSlots, AShrineStartsWhenThePlayerArrivesOnItsPanelAndOnlyAtRest)
{
    std::vector<std::uint8_t> bytes = testsupport::mapFile(testsupport::asciiMap({"....."}));
    ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    DunCell* panel = dunGetCellRecord(0, 2);
    panel->kind = 9;
    // The panel names its shrine by slot and gives the type to start. The shrine's own cell is (2,
    // 1) and the panel is at (2, 0), so the shrine is found through the panel and not by its
    // place.
    panel->param1 = 50;
    panel->param2 = 8;
    CHR_BASE& shrine = shrineOf(0);
    // A timer other than 0 makes the restart visible.
    shrine.stateTimer = 33;
    mapShrineStart(2, 0);
    EXPECT_EQ(shrine.GetState(), 8);
    EXPECT_EQ(shrine.stateTimer, 0);
    shrine.SetState(99);
    mapShrineStart(2, 0);
    EXPECT_EQ(shrine.GetState(), 99) << "used up: not touched again";
    // The types run from 1 to 11, so 12 has to leave the shrine at rest.
    panel->param2 = 12;
    shrine.SetState(0);
    mapShrineStart(2, 0);
    EXPECT_EQ(shrine.GetState(), 0) << "no shrine type 12";
    // The type is valid again, so the refusal below can only come from the cell, which is no
    // panel.
    panel->param2 = 3;
    mapShrineStart(3, 0);
    EXPECT_EQ(shrine.GetState(), 0) << "not a panel cell";
}

TEST_F(MapSlots, ObjectsGoingAwayLeaveAfterTheirFrames)
{
    testsupport::PresentationRecorder shown;
    std::vector<std::uint8_t> bytes = testsupport::mapFile(testsupport::asciiMap({"....."}));
    ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    struct Case {
        int kind;
        std::uint32_t item; // kind 5: the item it holds
        // The count includes the update in which the object leaves: the breakable goes in its
        // 16th, the other two kinds in their 31st.
        int frames;         // updates until it leaves
        std::vector<std::string> lines;
    } const cases[] = {
        {5, 21, 16, {"se 0", "log 293", "window open", "window close 90"}},
        {5, 0, 16, {"se 0", "log 294", "window open", "window close 90"}},
        {7, 0, 31, {}},
        {8, 0, 31, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " item " << c.item);
        CHR_BASE& obj = use(55, c.kind, 1, 0);
        // A breakable that holds an item announces text 293, an empty one text 294.
        obj.dropItemId = c.item;
        // Moving from a cell to the same cell enters the object on the map, so there is something
        // to clear when it leaves.
        mapMoveChrCells(1, 0, 1, 0, c.kind, &obj);
        obj.SetState(99);
        obj.stateTimer = 0;
        shown.clear();
        int updates = 0;
        // The limit of 100 ends the loop for an object that does not leave, and the count below
        // then fails.
        while (obj.IsActive() != 0 && updates < 100) {
            ++updates;
            switch (c.kind) {
            case 5: mapObjKind5Update(&obj); break;
            case 7: mapObjKind7Update(&obj); break;
            default: mapObjKind8Update(&obj); break;
            }
        }
        EXPECT_EQ(updates, c.frames);
        EXPECT_EQ(shown.lines(), c.lines);
        if (c.kind == 5) {
            EXPECT_EQ(dunGetCellChr(0, 1), nullptr) << "its cell cleared";
        }
    }
    // At rest a breakable holds its cell; a shrine and a gate object hold
    // none, so the player can step onto them.
    CHR_BASE& breakable = use(56, 5, 3, 0);
    // One update at rest is enough for the breakable to write itself into its cell; nothing here
    // has entered it before.
    mapObjKind5Update(&breakable);
    EXPECT_EQ(dunGetCellChr(0, 3), &breakable);
    CHR_BASE& shrine = use(57, 7, 4, 0);
    mapObjKind7Update(&shrine);
    mapObjKind8Update(&use(58, 8, 2, 0));
    EXPECT_EQ(dunGetCellChr(0, 4), nullptr);
    EXPECT_EQ(dunGetCellChr(0, 2), nullptr);
    // This call takes x before z, unlike the cell lookups above, which take the row first.
    EXPECT_TRUE(mapCanEnterCell(4, 0, 1));
}

} // namespace
