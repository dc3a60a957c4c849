// The dungeon loop's frame, its own states and the floor change; the run's
// start, stop and next part; placement on the entry cell; the model
// preparation of a floor load.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/dungeon/Traps.h"
#include "support/FloorModelListFake.h"
#include "support/ObjectModelFake.h"
#include "support/ChrTableWriters.h"
#include "support/PresentationRecorder.h"
#include "support/FloorTableWriter.h"
#include "support/MapFileWriter.h"
#include "support/SlotTableWriter.h"
#include "support/TuningParamTable.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"

namespace {

class DungeonRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear();
        ASSERT_GE(VxPad_Init(2), 0); // the player update reads the pad
    }
    void TearDown() override
    {
        VxPad_Term();
        dunFloorLoadJoin();
        if (dunIsStarted())
            dunStop();
        clear();
    }

    static void clear()
    {
        dunFloorLoadJoin();
        iconRelease();
        iconSetModelLoader(nullptr);
        dunLoopReset();
        playerWorkReset();
        dunTurnWorkReset();
        mapReleaseAllChrSlots();
        *chrGetPlayer() = PC_CHR();
        for (int i = 0; i < kSupportSlots; ++i)
            *chrGetSupport(i) = SUP_CHR();
        dunMapReset();
        runReset();
        progReset();
        dunSetDefeatedBossId(-1);
        dunSetSuspendFlag(0);
        dunSetReturnToTitle(0);
        dunFloorLoadSetAbort(0);
        TurnPhaseCtrl::Init(turnDefaultCallbacks());
        TurnPhaseCtrl::Reset(false);
    }

    static void floor(std::initializer_list<std::string_view> rows, const std::vector<testsupport::MapCellPlan>& at = {},
                      const std::vector<std::pair<int, int>>& cells = {})
    {
        testsupport::MapFilePlan plan = testsupport::asciiMap(rows);
        for (std::size_t i = 0; i < at.size(); ++i)
            plan.at(cells[i].second, cells[i].first) = at[i];
        const std::vector<std::uint8_t> map = testsupport::mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));
    }

    // An entry cell: kind 1 with its entry index and direction value.
    static testsupport::MapCellPlan entry(int index, int direction)
    {
        testsupport::MapCellPlan cell = testsupport::asciiCell('.');
        cell.kind = 1;
        cell.param[0] = static_cast<std::uint16_t>(index);
        cell.param[1] = static_cast<std::uint16_t>(direction);
        return cell;
    }

    // A floor table of the empty record 0 and the given floor, on which the
    // run stands; the table is emptied again when the object goes.
    struct StandingFloor {
        explicit StandingFloor(const testsupport::FloorRecordPlan& floor)
        {
            std::vector<testsupport::FloorRecordPlan> floors(2);
            floors[1] = floor;
            const std::vector<std::uint8_t> table = testsupport::floorTableFile(floors);
            loaded = dunLoadFloorTable(table.data(), static_cast<std::int32_t>(table.size()));
            runSetFloorId(floor.id);
            floorTable().SetCurrent(floor.id);
        }
        ~StandingFloor() { floorTable().LoadRecords(nullptr, 0); }
        StandingFloor(const StandingFloor&) = delete;
        StandingFloor& operator=(const StandingFloor&) = delete;
        bool loaded = false;
    };
    // Floor `id`; generated of size x size cells when size is not 0.
    static testsupport::FloorRecordPlan floorPlan(std::int32_t id, std::uint8_t size = 0)
    {
        testsupport::FloorRecordPlan floor;
        floor.id = id;
        floor.randomFloor = size != 0 ? 1 : 0;
        floor.rows = size;
        floor.columns = size;
        return floor;
    }

    // Runs frames of the loop; the number run until it answered 0, or n.
    static int frames(int n)
    {
        for (int i = 0; i < n; ++i)
            if (dunMainLoop() == 0)
                return i;
        return n;
    }
};

TEST_F(DungeonRun, AStateChangeRestartsTheFrameCountAndAStayingStateCountsOn)
{
    // The idle player's turn flow answers 28, where the command input stays.
    dunLoopSetState(29);
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 28);
    EXPECT_EQ(dunLoopGetFrames(), 0);
    frames(3);
    EXPECT_EQ(dunLoopGetState(), 28);
    EXPECT_EQ(dunLoopGetFrames(), 3);
    // The message log answers 29 and the turn flow 28 again: the count
    // restarts with each answer, also on coming back to the earlier state.
    // The message log takes the text log's mark of a close by the player.
    textLogState().closedByPlayer = 1;
    dunLoopSetState(32);
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 29);
    EXPECT_EQ(dunLoopGetFrames(), 0);
    EXPECT_EQ(textLogState().closedByPlayer, 0);
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 28);
    EXPECT_EQ(dunLoopGetFrames(), 0);
    // The count saturates.
    dunLoopSetFrames(INT_MAX);
    frames(1);
    EXPECT_EQ(dunLoopGetFrames(), INT_MAX);
    // A state without a handler stays and counts.
    dunLoopSetState(83);
    dunLoopSetFrames(0);
    frames(2);
    EXPECT_EQ(dunLoopGetState(), 83);
    EXPECT_EQ(dunLoopGetFrames(), 2);
}

TEST_F(DungeonRun, TheCommandInputAnswersBeforeTheHandler)
{
    dunLoopSetState(28);
    dunLoopSetFrames(7);
    TurnPhaseCtrl::Update(); // the player's phase, its turn open
    VxPad_Get(0)->held = 0x8000; // the menu button: the input opens the menu, which stays open
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 30);
    EXPECT_EQ(dunLoopGetFrames(), 1); // restarted by the input, counted by the frame
}

TEST_F(DungeonRun, TheCommandInputTakesNothingOutsideThePlayersOpenTurn)
{
    struct Case {
        const char* name;
        void (*set)();
    } const cases[] = {
        {"a new cycle not yet begun", [] {}},
        // An enemy's blow pauses the turn order until it has landed.
        {"an enemy's blow under way", [] { TurnPhaseCtrl::Update(); TurnPhaseCtrl::SavePhase(); }},
        {"the player's turn already taken",
         [] {
             TurnPhaseCtrl::Update();
             chrGetPlayer()->SetTurnActive(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        dunMenuRequestClear();
        dunLoopSetState(28);
        c.set();
        VxPad_Get(0)->held = 0x8000;
        frames(1);
        EXPECT_EQ(dunLoopGetState(), 28);
        EXPECT_EQ(dunMenuRequest().state, 0) << "no battle menu asked for";
    }
}

TEST_F(DungeonRun, AFrameWhileTheFloorLoadsLeavesTheCharactersToTheLoadThread)
{
    // A support just after its attack counts its frames whenever the
    // characters are updated.
    struct Case {
        int state;
        int framesAfter;
    } const cases[] = {{2, 0}, {3, 0}, {12, 0}, {20, 0}, {83, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        SUP_CHR& s = *chrGetSupport(0);
        s = SUP_CHR();
        s.SetActive(1);
        s.SetState(2);
        s.stateTimer = 0;
        dunLoopSetState(c.state);
        frames(1);
        EXPECT_EQ(dunLoopGetState(), c.state);
        EXPECT_EQ(s.stateTimer, c.framesAfter);
        EXPECT_EQ(s.GetState(), 2);
    }
}

TEST_F(DungeonRun, AFrameMovesTheModelReloadsOnAndTakesAGoneBossesWeaponAway)
{
    battleActSlotsClear();
    weaponPoolInit();
    mapGetChrSlot(7)->SetActive(1);
    BattleActSlot& reload = *battleActSlotGet(1);
    ASSERT_TRUE(battleActSlotSet(&reload, 0, 7, 0));
    CHR_BASE& boss = *mapGetChrSlot(3);
    WeaponOwner owner{&boss, nullptr};
    const int weapon = weaponPoolAdd(&owner, nullptr, 0, 2, 0);
    WeaponPoolEntry& entry = *weaponPoolGet(weapon);
    entry.state = 3; // hung on the boss
    boss.SetState(99);
    ASSERT_EQ(weaponPoolRegisteredCount(), 1);

    dunLoopSetState(83);
    frames(1);
    EXPECT_EQ(reload.state, 3) << "the reload of slot 7's model is under way";
    EXPECT_EQ(reload.cursor, 0);
    EXPECT_EQ(entry.state, 0) << "the weapon went with its boss";
    EXPECT_EQ(weaponPoolRegisteredCount(), 0);
    battleActSlotsClear();
    weaponPoolInit();
}

TEST_F(DungeonRun, TheFloorSetUpTurnsTheViewOnAndLooksAtThePlayer)
{
    clear();
    dunOverlaySetMaster(0); // as an event view or the last run's stop left it
    PC_CHR& player = *chrGetPlayer();
    player.position[0] = 3.5f;
    player.position[2] = 7.5f;
    mapCamSetTarget(0.0f, 0.0f, 0.0f); // where the floor load put it
    // The floor's map model is told to place its view anew.
    struct ViewModel : CMapMdlBase {
        void notifyC() override { ++placedAnew; }
        int placedAnew = 0;
    } model;
    mapMdlSet(&model);
    dunSetAreaLight(0);
    // The party's avatars loaded with the floor (none in the party here).
    partySetupForFloor();
    optAvatarsReset();
    optAvatarsChange();
    optAvatarsJoin();
    ASSERT_TRUE(optAvatarsChangeDone());
    dunLoopSetState(21);
    frames(1);
    mapMdlSet(nullptr);
    optAvatarsReset();
    EXPECT_EQ(dunLoopGetState(), 22);
    EXPECT_TRUE(partyModelsAttached()) << "the party's avatars join the scene";
    EXPECT_EQ(dunOverlayWork().master, 1);
    EXPECT_EQ(model.placedAnew, 1);
    EXPECT_EQ(dunViewWork().areaLight, 1) << "the floor's area light comes on";
    float target[3] = {};
    mapCamGetTarget(target);
    EXPECT_FLOAT_EQ(target[0], 3.5f);
    EXPECT_FLOAT_EQ(target[2], 7.5f);
    // The floor start turns the view on again and has the HUD's layout told
    // again whether it shows (here: the HUD stays out of view).
    dunOverlaySetMaster(0);
    dunMenuSlideOut();
    dunMenuRequest().changed = 0;
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 24);
    EXPECT_EQ(dunOverlayWork().master, 1) << "the floor start sets it again";
    EXPECT_EQ(dunMenuRequest().changed, 1);
    EXPECT_EQ(dunMenuRequest().hidden, 1);
}

// A floor change frees every icon: the next floor's set-up places its own
// (the first floor's were placed by the loading screen, and stay as they are).
TEST_F(DungeonRun, TheFloorSetUpPlacesTheIconsOfAFloorReachedByAFloorChange)
{
    testsupport::MapCellPlan exit = testsupport::asciiCell('X');
    exit.param[0] = 3; // the glowing goal model
    floor({"#####", "#...#", "#...#", "#####"}, {exit}, {{2, 1}});
    iconReset();
    dunLoopSetState(21);
    frames(1);
    const CMapIcon& placed = *iconGet(0);
    EXPECT_EQ(placed.kind, 3);
    EXPECT_EQ(placed.visible, 1);
    EXPECT_FLOAT_EQ(placed.position[0], dunCellToWorld(2) + 0.5f);
    EXPECT_FLOAT_EQ(placed.position[2], dunCellToWorld(1) + 0.5f);
    EXPECT_EQ(iconGet(1)->kind, -1);
    // Placed already: a second set-up adds none.
    dunLoopSetState(21);
    frames(1);
    EXPECT_EQ(iconGet(1)->kind, -1);
    iconReset();
}

TEST_F(DungeonRun, TheFloorStartAlwaysGoesToTheEntryEvent)
{
    for (bool resuming : {false, true}) {
        clear();
        chrGetPlayer()->SetOmoi(40, 0);
        runSetOmoiAtStart(7);
        dunSetResuming(resuming);
        dunLoopSetState(22);
        frames(1);
        EXPECT_EQ(dunLoopGetState(), 24);
        EXPECT_EQ(runGetOmoiAtStart(), resuming ? 7u : 40u);
        EXPECT_TRUE(TurnPhaseCtrl::IsPhase(4) || TurnPhaseCtrl::IsPhase(1)); // the cycle starts over
    }
    // A player without omoi points is marked broken; every map character's
    // wander history starts over with the floor's waypoints.
    clear();
    mapGetChrSlot(4)->SetAiShort(0, 3);
    mapGetChrSlot(109)->SetAiShort(9, 2);
    dunLoopSetState(22);
    frames(1);
    EXPECT_EQ(chrGetPlayer()->GetOmoiBroken(), 1);
    EXPECT_EQ(mapGetChrSlot(4)->GetAiShort(0), -1);
    EXPECT_EQ(mapGetChrSlot(109)->GetAiShort(9), -1);
}

TEST_F(DungeonRun, TheFloorChangeWaitsThirtyFramesThenTakesFourSteps)
{
    runSetStartFloorId(5);
    // A stand placed on the floor goes with it.
    iconSetKind(4, 1);
    iconSetVisible(4, 1);
    dunLoopSetState(37);
    frames(1);
    ASSERT_EQ(dunLoopGetState(), 38);
    int framesIn38 = 0;
    while (dunLoopGetState() == 38 && framesIn38 < 100) {
        frames(1);
        ++framesIn38;
    }
    // 30 frames of waiting (frames 0..29), then the four steps.
    EXPECT_EQ(framesIn38, 34);
    EXPECT_EQ(runGetFloorId(), 5);
    EXPECT_EQ(iconGet(4)->kind, -1);
    EXPECT_EQ(iconGetVisible(4), 0);
    // State 11 starts the next floor's load on the next frame.
    EXPECT_EQ(dunLoopGetState(), 11);
}

// The floor change's steps one by one: the screen goes black, the floor's
// characters, avatars, map display, music and shadows go, a frame passes,
// then the next floor is taken with the great boss's hit points kept and
// the floor load told that the part is there.
TEST_F(DungeonRun, TheFloorChangeFadesClearsTheFloorAndTakesTheNextOneWithTheBossesHitPoints)
{
    fadeResetAll();
    runSetStartFloorId(6);
    runSetBossHp(1);
    sndPlayBgm(12);
    mapMdlShow(1);
    blobShadowsSetEnabled(1);
    getPlayerAvatar()->showAll(0);
    dunSetResuming(true);
    itemIconGet(0)->iconSetup(nullptr, 0.0f, 0.0f, 1.0f, 1.0f); // an item lying on the floor
    ASSERT_TRUE(testsupport::loadTuningParams({{249, 100.0f}})); // hit points up to the base maximum
    CHR_BASE* boss = mapGetChrSlot(0);
    boss->SetActive(1);
    boss->SetBaseMaxHp(900);
    boss->SetHp(345, 0);
    ASSERT_EQ(boss->GetHp(), 345u);
    chrSetVorlanth(boss);
    ASSERT_EQ(chrGetVorlanth(), boss);

    EXPECT_EQ(dunChangeFloor(), 1);
    EXPECT_FALSE(fadeIsIdle(6)); // the fade to black runs
    EXPECT_EQ(dunChangeFloor(), 1);
    EXPECT_FALSE(dunIsResuming());
    EXPECT_EQ(sndGetCurrentBgm(), -1);
    EXPECT_EQ(mapMdlGetShownA(), 0);
    EXPECT_EQ(blobShadows().enabled, 0);
    EXPECT_EQ(itemIconFindFree(), 0) << "the item icons are free again";
    EXPECT_FALSE(getPlayerAvatar()->getModel(0)->isVisible());
    EXPECT_EQ(dunChangeFloor(), 1);
    EXPECT_EQ(runGetFloorId(), 0);
    dunFloorLoadSetPartEntered(0);
    EXPECT_EQ(dunChangeFloor(), 0);
    EXPECT_EQ(runGetFloorId(), 6);
    EXPECT_EQ(runGetBossHp(), 345u);
    chrSetVorlanth(nullptr);
    testsupport::loadTuningParams({});
    // The part-entered flag lets the next load finish without a new part.
    dunLoopSetState(2);
    dunFloorLoadUpdate();
    EXPECT_EQ(dunLoopGetState(), 58);
    fadeResetAll();
}

// The cut-in's camera row: by the character's camera class and the entries
// left, with the two alternates of the other classes.
TEST_F(DungeonRun, TheCutInsCameraRowFollowsTheClassTheEntriesLeftAndTheLinkedParts)
{
    CHR_BASE* root = mapGetChrSlot(0);
    CHR_BASE* part = mapGetChrSlot(1);
    root->SetNextPart(part);
    part->SetParentPart(root);
    struct Case {
        int cameraClass;
        int left;
        int partKind;
        int row;
    } const cases[] = {
        {2, 0, 0, 0}, {5, 3, 0, 3}, {2, 7, 0, 3}, {3, 1, 0, 5}, {1, 0, 0, 8}, {1, 1, 0, 9},
        {1, 1, 4, 12}, {1, 2, 4, 10}, {1, 2, 9, 13}, {1, 1, 9, 9}, {3, 1, 4, 5},
    };
    for (const Case& c : cases) {
        part->SetAiPattern(c.partKind);
        EXPECT_EQ(dunCutInRow(c.cameraClass, c.left, part), c.row)
            << c.cameraClass << " " << c.left << " " << c.partKind;
    }
    root->SetNextPart(nullptr);
    part->SetParentPart(nullptr);
}

// A queued cut-in, put in through its setter: the turn flow's state is kept,
// each entry gets a shot of the tuned frames and a 60-frame pause, the
// entries go one by one, and the camera comes back as it was.
TEST_F(DungeonRun, ACutInShowsEachEntryThenGivesTheCameraBackAndReturns)
{
    ASSERT_TRUE(testsupport::loadTuningParams({{341, 0.0f}, {342, 2.0f}, {343, 4.0f}}));
    CHR_BASE* chr = mapGetChrSlot(0);
    chr->SetActive(1);
    dunCutInSetCharacter(chr);
    mapCamSetMode(0);
    const int groups[] = {1, 2};
    dunCutInQueue(groups, 2);
    EXPECT_TRUE(dunCutInQueued());
    dunCutInSetReturnState(29);
    dunLoopSetState(78);
    std::vector<std::pair<int, int>> visits; // state, frames spent
    for (int i = 0; i < 400 && dunLoopGetState() >= 78 && dunLoopGetState() <= 80; ++i) {
        const int state = dunLoopGetState();
        if (visits.empty() || visits.back().first != state || dunLoopGetFrames() == 0)
            visits.emplace_back(state, 0);
        ++visits.back().second;
        frames(1);
    }
    EXPECT_FALSE(dunCutInQueued());
    EXPECT_EQ(dunCutInEntriesLeft(), 0);
    EXPECT_EQ(mapCamGetMode(), 0);
    ASSERT_EQ(visits.size(), 5u);
    EXPECT_EQ(visits[0].first, 78);
    EXPECT_EQ(visits[1], std::make_pair(79, 5));
    EXPECT_EQ(visits[2], std::make_pair(80, 61));
    EXPECT_EQ(visits[3], std::make_pair(79, 5));
    EXPECT_EQ(visits[4], std::make_pair(80, 61));
    EXPECT_EQ(dunLoopGetState(), 29);
    testsupport::loadTuningParams({});
}

// States without a finished question of their own: the skill effect's 30
// frames and the walk into an exit cell's event.
TEST_F(DungeonRun, TheSkillEffectLastsThirtyFramesAndTheEndObjectRaisesThePlayerOutOfTheFloor)
{
    dunLoopSetState(51);
    EXPECT_EQ(frames(29), 29);
    EXPECT_EQ(dunLoopGetState(), 51);
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 51);
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 29);

    // The end object's warp: the player rises a unit a frame after ten
    // frames, and the trip ends once it stands 10 units up.
    clear();
    runSetOutcome(2);
    PC_CHR& player = *chrGetPlayer();
    player.stateTimer = 40;
    dunLoopSetState(69);
    frames(1);
    EXPECT_EQ(dunLoopGetState(), 70);
    EXPECT_EQ(player.moveState, 3);
    EXPECT_EQ(playerGetActionState(), kActWarp);
    int rising = 1;
    while (dunLoopGetState() == 70 && rising < 100) {
        frames(1);
        ++rising;
    }
    EXPECT_EQ(dunLoopGetState(), 47);
    EXPECT_EQ(rising, 1 + 10 + 10);
    EXPECT_EQ(player.moveState, 99);
    EXPECT_FLOAT_EQ(player.position[1], 10.0f);
    EXPECT_EQ(runGetOutcome(), 0);
}

TEST_F(DungeonRun, TheRunEndsInState82)
{
    struct Case {
        std::uint64_t hp;
        int deaths;
        int deathsAfter;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 2}, {5, 0, 0}};
    for (const Case& c : cases) {
        clear();
        chrGetPlayer()->SetBaseMaxHp(10);
        chrGetPlayer()->SetHp(c.hp, 1);
        runSetCounter(0, c.deaths);
        dunMenuSlideIn();
        dunMenuRequest().changed = 0;
        dunLoopSetState(82);
        dunLoopSetFrames(5);
        EXPECT_EQ(dunMainLoop(), 0);
        EXPECT_EQ(runGetCounter(0), c.deathsAfter) << c.hp << " " << c.deaths;
        EXPECT_EQ(dunLoopGetFrames(), 5); // no common updates
        EXPECT_EQ(dunMenuRequest().hidden, 1) << "the HUD slides out with the run's end";
        EXPECT_EQ(dunMenuRequest().changed, 1);
    }
    // Without layouts to show, the banner and the result screen are done at
    // once, and no request event waits; the exit's escape event sets outcome 0.
    clear();
    dunSetAreaLight(1);
    dunLoopSetState(74);
    EXPECT_EQ(frames(10), 6); // 74 -> 40 -> 47 -> 48 -> 49 -> 75 -> 82, which ends the seventh frame
    EXPECT_EQ(runGetOutcome(), 0);
    EXPECT_EQ(dunViewWork().areaLight, 0) << "the end banner turns the floor's area light off";
}

TEST_F(DungeonRun, TheNextPartAfterARun)
{
    struct Case {
        const char* what;
        bool prologue;
        int returnToTitle;
        int kind;
        int defeatedBoss; // a character id, -1 none
        bool died;
        int flaggedPartners;
        int next;
    };
    // Great-boss class of a character id comes from the boss table; with no
    // table every id reads class 0, so the boss rule is left to its own test.
    const Case cases[] = {
        {"prologue", true, 1, 1, -1, true, 0, 84},
        {"title", false, 1, 1, -1, true, 0, 60},
        {"town trip", false, 0, 3, -1, true, 0, 80},
        {"game over", false, 0, 1, -1, true, 0, 75},
        {"death, partners left", false, 0, 1, -1, true, 2, 82},
        {"kind 5 death, partners left", false, 0, 5, -1, true, 2, 76},
        {"alive", false, 0, 1, -1, false, 0, 82},
        {"kind 5 alive goes on", false, 0, 5, -1, false, 0, 83},
    };
    for (const Case& c : cases) {
        clear();
        if (c.prologue)
            progSetFlag(0);
        dunSetReturnToTitle(c.returnToTitle);
        runSetDungeonKind(c.kind);
        dunSetDefeatedBossId(c.defeatedBoss);
        if (c.died)
            progSetFlag(228);
        for (int id = 1; id <= c.flaggedPartners; ++id)
            progSetCharaFlag(id, 1);
        EXPECT_EQ(dunNextPart(), c.next) << c.what;
        EXPECT_EQ(dunGetReturnToTitle(), c.next == 60 ? 0 : c.returnToTitle) << c.what; // taken when it decided
        EXPECT_EQ(progGetGameOverMark(), c.next == 75 ? 1 : 0) << c.what;
        dunFloorLoadJoin();
        if (dunIsStarted())
            dunStop();
    }
}

TEST_F(DungeonRun, AKind5RunThatEndsAliveContinuesWithFullPoints)
{
    PC_CHR& player = *chrGetPlayer();
    player.SetBaseMaxHp(50);
    player.SetBaseMaxMp(20);
    player.SetHp(3, 1);
    player.SetMp(1, 1);
    player.SetOmoi(9, 0);
    runSetOmoiAtStart(33);
    runSetDungeonKind(5);
    EXPECT_EQ(dunNextPart(), 83);
    EXPECT_EQ(runGetDungeonKind(), 1);
    EXPECT_EQ(player.GetHp(), player.GetMaxHp());
    EXPECT_EQ(player.GetMp(), player.GetMaxMp());
    EXPECT_EQ(player.GetOmoi(), 33u);
    EXPECT_TRUE(dunIsStarted());
    EXPECT_EQ(dunLoopGetState(), 1); // the floor load runs
    EXPECT_EQ(runGetEntryPoint(), 0);
}

TEST_F(DungeonRun, TheStopGivesKeptOmoiBackOrHalvesALostRun)
{
    struct Case {
        int saved;
        int armed;
        int kind;
        int outcome;
        std::uint64_t omoi;
        std::uint64_t after;
        int armedAfter;
    };
    const Case cases[] = {
        {1, 1, 2, 0, 10, 70, 0},  // kept points come back
        {1, 1, 1, 0, 10, 10, 0},  // not in dungeon kind 1
        {1, 0, 1, 2, 10, 5, 0},   // not armed: a lost kind-1 run halves
        {0, 0, 1, 2, 11, 5, 0},
        {0, 0, 1, 2, 0, 0, 0},
        {0, 0, 2, 2, 10, 10, 0},  // other kinds keep theirs
        {0, 0, 1, 1, 10, 10, 0},
    };
    for (const Case& c : cases) {
        clear();
        PC_CHR& player = *chrGetPlayer();
        player.SetOmoiSavedMark(c.saved);
        player.SetOmoiArmedMark(c.armed);
        player.SetOmoiSaved(70);
        player.SetOmoi(c.omoi, 0);
        runSetDungeonKind(c.kind);
        runSetOutcome(c.outcome);
        dunStart(0);
        dunStop();
        EXPECT_EQ(player.GetOmoi(), c.after) << c.saved << c.armed << " kind " << c.kind;
        EXPECT_EQ(player.GetOmoiArmedMark(), c.armedAfter);
        EXPECT_EQ(player.GetOmoiSaved(), c.saved && c.armed ? 0u : 70u);
        EXPECT_FALSE(dunIsStarted());
    }
}

// The run's stop ends a floor load still running and joins every loader
// thread of the run, ended or not.
TEST_F(DungeonRun, AStopDuringAFloorLoadJoinsEveryLoaderOfTheRun)
{
    const int liveBefore = threadLiveCount();
    dunStart(0);                  // starts the icon models' loader too
    getPlayerAvatar()->change(1); // nothing named: its thread ends at once
    optAvatarsReset();
    optAvatarsChange(); // no support in the party: likewise
    testsupport::FloorModelListHold hold;
    dunStartFloorLoad(0);
    EXPECT_GE(threadLiveCount(), liveBefore + 3);
    EXPECT_EQ(dunFloorLoadDone(), 0);
    hold.release();
    dunStop();
    EXPECT_EQ(threadLiveCount(), liveBefore);
    EXPECT_EQ(dunFloorLoadDone(), 1);
    getPlayerAvatar()->reset();
    optAvatarsReset();
}

TEST_F(DungeonRun, AStartedRunIgnoresASecondStart)
{
    dunStart(0);
    dunLoopSetState(28);
    dunStart(1);
    EXPECT_EQ(dunLoopGetState(), 28);
    dunStop();
    dunStart(0);
    EXPECT_EQ(dunLoopGetState(), 0);
}

// What a run leaves behind, set between two runs: the next start clears it.
TEST_F(DungeonRun, ARunsStartClearsWhatThePreviousRunLeft)
{
    struct Case {
        const char* what;
        void (*dirty)();
        bool (*clean)();
    } const cases[] = {
        {"text-log lines", [] { textLogPrintf("line"); },
         [] {
             for (const char* line : textLogState().log)
                 if (line[0] != '\0')
                     return false;
             return true;
         }},
        {"HUD requests",
         [] {
             dunMenuRequest().state = 7;
             dunMenuRequest().giveUpRequested = 1;
             dunMenuRequest().skillListRequested = 1;
         },
         [] {
             const DunMenuRequest& r = dunMenuRequest();
             return r.state == 0 && r.giveUpRequested == 0 && r.skillListRequested == 0;
         }},
        {"map camera",
         [] {
             mapCamSetYaw(1.0f);
             mapCamGet()->zoom = 2;
             mapCamGet()->mode = 2;
             mapCamGet()->followed = chrGetPlayer();
         },
         [] {
             const CMapCamEx& cam = *mapCamGet();
             return cam.yaw == 0.0f && cam.zoom == 0 && cam.mode == 1 && cam.followed == nullptr;
         }},
        {"map-object models", [] { mapObjModelTake(nullptr, nullptr, 0); }, [] { return mapObjModelIsFree(0); }},
        {"character models", [] { getCharaModel(7)->userWord = 5; }, [] { return getCharaModel(7)->userWord == 0; }},
        {"player avatar not loaded", [] { getPlayerAvatar()->requested()[1] = 9; },
         [] { return getPlayerAvatar()->requested()[1] == 0 && getPlayerAvatar()->loaded()[0] == -1; }},
        {"memory graph",
         [] {
             memGraphSample(1.0f, 0.0f, 0.0f);
             memGraphSample(1.0f, 0.0f, 0.0f);
         },
         [] {
             const MemGraph& graph = memGraph();
             return graph.count == 1 && graph.samples[0].colour[1] == 1.0f && graph.samples[0].colour[2] == 1.0f;
         }},
        {"loop frames", [] { dunLoopSetFrames(40); }, [] { return dunLoopGetFrames() == 0; }},
        {"blob shadows",
         [] {
             mapAddBlobShadow(1.0f, 0.0f, 2.0f, 1.0f, 1.0f, 2);
             blobShadowsSetEnabled(0);
         },
         [] {
             const BlobShadows& s = blobShadows();
             return s.used == 0 && s.layers[2].count == 0 && s.enabled == 1;
         }},
        {"run totals",
         [] {
             runAddActionCount(3);
             runAddMoneyPicked(50);
             runAddDamageTaken(8);
             runSetFloorTally(2);
         },
         [] {
             return runGetActionCount() == 0 && runGetMoneyPicked() == 0 && runGetDamageTaken() == 0 &&
                    runGetFloorTally() == 0;
         }},
        // A trip whose allowance ran out at 20 turns: the next one ends at 20 too.
        {"the turn allowance's last count",
         [] {
             testsupport::loadTuningParams({{207, 20.0f}});
             runSetDungeonKind(3);
             playerSetAction(0);
             TurnCallbacks quick;
             quick.playerDone = [] { return true; };
             quick.partyDone = [] { return true; };
             quick.enemiesDone = [] { return true; };
             TurnPhaseCtrl::Init(quick);
             TurnPhaseCtrl::Reset(false);
             for (int i = 0; i < 20; ++i)
                 TurnPhaseCtrl::Update();
             dunTurnEndCheck(28);
             TurnPhaseCtrl::Init(turnDefaultCallbacks());
             runSetDungeonKind(0);
             testsupport::loadTuningParams({});
         },
         [] { return dunTripLimitLastCount() == 0 && dunTripEventPending() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dunStart(0);
        dunStop();
        c.dirty();
        ASSERT_FALSE(c.clean());
        dunStart(0);
        EXPECT_TRUE(c.clean());
        dunStop();
    }
}

TEST_F(DungeonRun, FromTheRunsStartAChangeOfThePlayersSpeedRowIsToldWhileAGreatBossIsPresent)
{
    // The player's SPD stays; the rows move under it, from row 0 to row 1.
    const std::vector<std::uint8_t> before = testsupport::speedRows(2, {{0, 49, 4, {}}, {50, 999, 9, {}}});
    const std::vector<std::uint8_t> after = testsupport::speedRows(2, {{50, 999, 4, {}}, {0, 49, 9, {}}});
    ASSERT_TRUE(chrLoadSpeedRows(before.data(), before.size()));
    dunStart(0);
    testsupport::PresentationRecorder shown;
    chrSetVorlanth(mapGetChrSlot(0));
    ASSERT_TRUE(chrLoadSpeedRows(after.data(), after.size()));
    dunSpeedNoticeStep();
    chrSetVorlanth(nullptr);
    const std::uint8_t none[4] = {};
    chrLoadSpeedRows(none, sizeof none);
    EXPECT_EQ(shown.lines("log"), std::vector<std::string>{"log 867"}) << "the rise is told";
}

TEST_F(DungeonRun, ARunsStopEmptiesTheLogAndLeavesTheAvatarsHiddenWithTheirNeutralFaces)
{
    dunStart(0);
    textLogPrintf("line");
    msgWindowCloseAfter(-1);
    runAddActionCount(2);
    CAvatarBase* avatars[] = {getPlayerAvatar(), getOptAvatar(0), getOptAvatar(5)};
    CMdlFacial* faces[] = {getPlayerAvatar(), getOptAvatar(0), getOptAvatar(5)};
    for (int i = 0; i < 3; ++i) {
        avatars[i]->showAll(1);
        faces[i]->setExpression(1, 2);
    }
    dunStop();
    const TextLogState& log = textLogState();
    for (const char* line : log.log)
        EXPECT_EQ(line[0], '\0');
    for (const char* line : log.queue)
        EXPECT_EQ(line[0], '\0');
    EXPECT_EQ(log.windowClosePending, 1);
    EXPECT_EQ(log.windowCloseDelay, 0) << "the message window closes at once";
    EXPECT_EQ(runGetActionCount(), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(avatars[i]->shownWord(), 0);
        EXPECT_EQ(faces[i]->faceSet(1)->expression, 0);
    }
}

TEST_F(DungeonRun, EveryRunStartsItsIconsAndOverlaysAndItsStopReleasesThemWithTheMapModel)
{
    static std::atomic<int> loads;
    loads = 0;
    iconSetModelLoader([](CModel&, const char*, const char*, int) {
        ++loads;
        return true;
    });
    struct CountedModel : CMapMdlBase {
        int releases = 0;
        void release() override { ++releases; }
    } model;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        dunStart(0);
        EXPECT_EQ(overlayGet().shown, 0) << "the overlays start hidden";
        EXPECT_EQ(dunOverlayWork().master, 1);
        EXPECT_EQ(dunOverlayWork().bossRangeTest, 1);
        while (!iconsLoaded())
            std::this_thread::yield();
        EXPECT_EQ(loads, 6 * run) << "three models, each for its icon and its instance";
        mapMdlSet(&model);
        overlayGet().shown = 1;
        dunStop();
        EXPECT_FALSE(iconsLoaded());
        EXPECT_EQ(dunOverlayWork().master, 0);
        EXPECT_EQ(model.releases, run);
        EXPECT_EQ(mapMdlGet(), &mapMdlHolder().fallback);
    }
}

TEST_F(DungeonRun, TheLoopPlaysTheRunsFloorMusicOnceItIsSwitchedOn)
{
    struct Case {
        int kind, bossIndex, music;
    } const cases[] = {{3, 0, 14}, {1, 0, 15}, {1, 3, 17}};
    for (const Case& c : cases) {
        clear();
        runSetDungeonKind(c.kind);
        runSetBossIndex(c.bossIndex);
        sndStopBgm();
        dunStart(0);
        dunLoopSetState(83); // a state without a handler
        frames(1);
        EXPECT_EQ(sndGetCurrentBgm(), -1) << "the music is off at the start";
        dunSetMusicOn(1);
        frames(1);
        EXPECT_EQ(sndGetCurrentBgm(), c.music) << "kind " << c.kind << " boss " << c.bossIndex;
        dunStop();
    }
    sndStopBgm();
}

TEST_F(DungeonRun, ThePlayerStartsOnTheEntryCellOfTheLastMatchingRow)
{
    floor({"#######", "#.....#", "#.....#", "#.....#", "#######"},
          {entry(0, 1), entry(0, 2), entry(1, 0), entry(0, 3)}, {{1, 1}, {4, 1}, {2, 2}, {3, 3}});
    runSetEntryPoint(0);
    chrGetPlayer()->SetActive(1);
    dunPlacePlayer();
    const PC_CHR& player = *chrGetPlayer();
    EXPECT_EQ(player.cellX, 3);
    EXPECT_EQ(player.cellZ, 3);
    EXPECT_FLOAT_EQ(player.position[0], dunCellToWorld(3));
    EXPECT_FLOAT_EQ(player.moveTo[2], dunCellToWorld(3));
    EXPECT_EQ(dunGetCellOccupantKind(3, 3), 1);
    EXPECT_FLOAT_EQ(player.facing, dirGetAngle(dirGetStepOrder(3)));

    // Entry point 1 is the cell of row 2; no match puts the player on (0, 0).
    runSetEntryPoint(1);
    dunPlacePlayer();
    EXPECT_EQ(player.cellX, 2);
    EXPECT_EQ(player.cellZ, 2);
    runSetEntryPoint(7);
    dunPlacePlayer();
    EXPECT_EQ(player.cellX, 0);
    EXPECT_EQ(player.cellZ, 0);
    EXPECT_FLOAT_EQ(player.facing, 0.0f);
}

TEST_F(DungeonRun, ThePartyStandsAroundThePlayerOrOnItsCell)
{
    // A corridor: the first enterable neighbour in direction order, then the
    // player's own cell when none is left.
    floor({"#####", "#...#", "#####"}, {entry(0, 0)}, {{2, 1}});
    chrGetPlayer()->SetActive(1);
    for (int i = 0; i < 3; ++i)
        chrGetSupport(i)->SetActive(1);
    chrGetSupport(1)->SetObjKind(2);
    dunPlacePlayer();
    dunPlaceParty();
    const int firstX = chrGetSupport(0)->cellX;
    EXPECT_EQ(chrGetSupport(0)->cellZ, 1);
    EXPECT_NE(firstX, 2);
    EXPECT_EQ(dunGetCellOccupantKind(1, firstX), 2);
    EXPECT_EQ(chrGetSupport(2)->cellX, 2); // no free neighbour: the player's cell
    EXPECT_EQ(chrGetSupport(2)->cellZ, 1);

    // Resuming keeps every stored cell.
    chrGetPlayer()->cellX = 3;
    chrGetSupport(0)->cellX = 1;
    dunSetResuming(true);
    dunPlacePlayer();
    dunPlaceParty();
    EXPECT_EQ(chrGetPlayer()->cellX, 3);
    EXPECT_EQ(chrGetSupport(0)->cellX, 1);
}

// The loading screen's party load: the party's companion takes support slot
// 0 and stands beside the player; the other slots stay empty.
TEST_F(DungeonRun, ThePartyLoadSetsUpTheCompanionsAndStandsThemBesideThePlayer)
{
    floor({"#####", "#...#", "#####"}, {entry(0, 0)}, {{2, 1}});
    chrGetPlayer()->SetActive(1);
    dunPlacePlayer();
    const std::vector<std::uint8_t> supports = testsupport::supRecords(std::vector<testsupport::SupRecordFields>(2));
    ASSERT_TRUE(chrLoadSupRecords(supports.data(), supports.size()));
    ASSERT_TRUE(optChrGetPartyStock()->Add(1, 1));
    optAvatarsReset();
    dunStartOptChrLoad();
    dunOptChrLoadJoin();
    optChrGetPartyStock()->Clear();
    optAvatarsReset();
    const SUP_CHR& companion = *chrGetSupport(0);
    EXPECT_EQ(companion.IsActive(), 1);
    EXPECT_EQ(companion.GetChrId(), 1);
    EXPECT_EQ(companion.GetObjKind(), 2);
    EXPECT_EQ(companion.cellZ, 1);
    EXPECT_EQ(std::abs(companion.cellX - 2), 1) << "beside the player";
    EXPECT_EQ(chrGetSupport(1)->IsActive(), 0);
}

// Two trips in one process: each trip's party load gives its companion an
// avatar with the parts that companion asks for (character 1 carries one
// weapon part, character 2 two: slots 1 and 3).
TEST_F(DungeonRun, EachTripsCompanionGetsItsOwnAvatar)
{
    const std::vector<std::uint8_t> supports = testsupport::supRecords(std::vector<testsupport::SupRecordFields>(3));
    ASSERT_TRUE(chrLoadSupRecords(supports.data(), supports.size()));
    for (const int companion : {1, 2}) {
        SCOPED_TRACE(companion);
        floor({"#####", "#...#", "#####"}, {entry(0, 0)}, {{2, 1}});
        chrGetPlayer()->SetActive(1);
        dunPlacePlayer();
        optChrGetPartyStock()->Clear();
        ASSERT_TRUE(optChrGetPartyStock()->Add(companion, 1));
        dunStart(0);
        dunStartOptChrLoad();
        dunOptChrLoadJoin();
        CAvatarOpt& avatar = *getOptAvatar(0);
        EXPECT_EQ(chrGetSupport(0)->GetChrId(), companion);
        EXPECT_TRUE(avatar.isLoaded());
        EXPECT_EQ(avatar.requested()[3], companion == 2 ? 1 : 0);
        for (int slot = 0; slot <= 4; ++slot)
            EXPECT_EQ(avatar.loaded()[slot], avatar.requested()[slot]) << "slot " << slot << " loaded";
        dunStop();
    }
    optChrGetPartyStock()->Clear();
    optAvatarsReset();
}

// A guest who joins in the middle of a trip (a sequence that opens with the
// guest's placement), after the party's avatars have loaded: the guest's
// avatar loads with the parts its character asks for (character 2: slots 1
// and 3) before the sequence's first command, and the companion's stays.
TEST_F(DungeonRun, AGuestWhoJoinsMidTripGetsItsOwnAvatar)
{
    const std::vector<std::uint8_t> supports = testsupport::supRecords(std::vector<testsupport::SupRecordFields>(2));
    ASSERT_TRUE(chrLoadSupRecords(supports.data(), supports.size()));
    floor({"#####", "#...#", "#####"}, {entry(0, 0)}, {{2, 1}});
    PC_CHR& player = *chrGetPlayer();
    player.SetActive(1);
    player.SetChrId(2); // the guest is set up from the current player
    dunPlacePlayer();
    optChrGetPartyStock()->Clear();
    ASSERT_TRUE(optChrGetPartyStock()->Add(1, 1));
    dunStart(0);
    dunStartOptChrLoad();
    dunOptChrLoadJoin();
    ASSERT_TRUE(optAvatarsChangeDone()) << "the party's load has finished";

    const ChrEveCommand commands[] = {{0, 40, {1, 0, 0, 1}}, {10, 0, {}}};
    ChrEvePlayer* sequence = chrEveGetPlayer();
    chrEveStart(sequence, commands, 2, &player, 0);
    int frame = 0;
    for (; frame < kWaitLimitFrames && sequence->startState < 2; ++frame) {
        chrEveUpdate(sequence);
        modelPumpLoads(); // the frame serves the loader threads
    }
    EXPECT_GE(sequence->startState, 2) << "the start-up went past the guest's load";
    EXPECT_LT(frame, kWaitLimitFrames / 2) << "without waiting out the start-up's time-out";
    CAvatarOpt& guest = *getOptAvatar(5);
    EXPECT_EQ(chrGetSupportSlot5()->GetChrId(), 2);
    EXPECT_TRUE(guest.isLoaded());
    EXPECT_EQ(guest.chrId, 2);
    EXPECT_EQ(guest.composition, 2);
    EXPECT_EQ(guest.requested()[1], 1);
    EXPECT_EQ(guest.requested()[3], 1);
    for (int slot = 0; slot <= 4; ++slot)
        EXPECT_EQ(guest.loaded()[slot], guest.requested()[slot]) << "slot " << slot << " loaded";
    const CAvatarOpt& companion = *getOptAvatar(0);
    EXPECT_TRUE(companion.isLoaded());
    EXPECT_EQ(companion.chrId, 1);

    chrEveReset(sequence);
    dunStop();
    optChrGetPartyStock()->Clear();
    optAvatarsReset();
}

TEST_F(DungeonRun, AModelThatNeverLoadsIsSkippedAndThePreparationGoesOn)
{
    for (int slot : {0, 3, 60})
        mapGetChrSlot(slot)->SetActive(1);
    mapGetChrSlot(0)->SetObjKind(3);
    mapGetChrSlot(3)->SetObjKind(3);
    mapGetChrSlot(60)->SetObjKind(5);
    // Each enemy's model in the character pool.
    mapGetChrSlot(0)->modelSlot = 7;
    mapGetChrSlot(3)->modelSlot = 10;

    // Loads that end: both enemies' models (the first 50 slots only).
    testsupport::ObjectModelFakeScope loader;
    int calls = 0;
    while (dunModelPrepStep() && calls < 100)
        ++calls;
    EXPECT_LT(calls, 100);
    EXPECT_EQ(loader.fake().loads, 2);
    EXPECT_EQ(dunModelPrepSkipped(), 0);

    // A loader that never reports done: each model waits out the time-out.
    loader.fake() = {};
    loader.fake().hangs = true;
    calls = 0;
    while (dunModelPrepStep() && calls < 10 * kWaitLimitFrames)
        ++calls;
    EXPECT_GE(calls, 2 * kWaitLimitFrames);
    EXPECT_LT(calls, 10 * kWaitLimitFrames);
    EXPECT_EQ(loader.fake().loads, 2);
    EXPECT_EQ(dunModelPrepSkipped(), 2);
}

// The great boss (index 1) in map slot 0, status records loaded; the slot
// table's record 1 holds the entries marked used.
class DungeonBossParts : public DungeonRun {
protected:
    static constexpr int kBossId = 2;

    void SetUp() override
    {
        DungeonRun::SetUp();
        std::vector<testsupport::StatusRecordFields> records(3);
        records[kBossId].bossIndex = 1;
        status_ = testsupport::statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        effectMgr().Reset();
        efcClearBossPartEffects();
        mapObjModelsInit();
    }
    void TearDown() override
    {
        mapObjModelsReleaseAll();
        mapObjGroupsClear();
        modelTablesReset();
        chrSetVorlanth(nullptr);
        effectMgr().Reset();
        efcClearBossPartEffects();
        DungeonRun::TearDown();
    }

    static CHR_BASE* boss()
    {
        CHR_BASE* chr = mapGetChrSlot(0);
        chr->SetChrId(kBossId);
        chr->SetObjKind(3);
        chr->SetActive(1);
        chrSetVorlanth(chr);
        return chr;
    }

    void slotTable(const std::vector<int>& used)
    {
        testsupport::SlotTablePlan plan;
        plan.records.resize(2);
        plan.records[1].name = "/vorlanth/ModelEN/none";
        for (int e : used)
            plan.records[1].entries[static_cast<std::size_t>(e)] = {1, 0, "part.ism2", "joint"};
        slots_ = testsupport::writeSlotTable(plan);
        ASSERT_TRUE(modelTablesLoadSlotTable(slots_.data(), static_cast<std::int32_t>(slots_.size())));
    }

    // The preparation to its end; false when it keeps going.
    static bool prepareAll()
    {
        for (int calls = 0; calls < 100; ++calls)
            if (!dunModelPrepStep())
                return true;
        return false;
    }

    std::vector<std::uint8_t> status_;
    std::vector<std::uint8_t> slots_;
};

TEST_F(DungeonBossParts, WithoutPartModelsToMakeThePreparationEndsAndTheLoadGoesOn)
{
    // No model file here: a part whose file cannot be had is left out.
    struct Case {
        const char* what;
        bool hasBoss;
        std::vector<int> used;
        int modelsTaken; // by the preparation
        bool fullPool;
        int skipped;
        bool cameraOnBoss;
    };
    const Case cases[] = {
        {"no great boss", false, {3}, 0, false, 0, false},
        {"a boss without part entries", true, {}, 0, false, 0, true},
        {"no map-object model left to take", true, {3, 8}, 0, true, 0, false},
        {"parts whose files cannot be had", true, {3, 8}, 2, false, 2, true},
    };
    for (const Case& c : cases) {
        clear();
        mapObjModelsReleaseAll();
        chrSetVorlanth(nullptr);
        dunCutInReset();
        slotTable(c.used);
        CHR_BASE* chr = c.hasBoss ? boss() : nullptr;
        if (c.fullPool)
            for (int i = 0; i < kMapObjModels; ++i)
                mapObjModelTake(nullptr, nullptr, 0);
        const int skippedBefore = dunModelPrepSkipped();

        EXPECT_TRUE(prepareAll()) << c.what;
        int taken = 0;
        for (int i = 0; i < kMapObjModels; ++i)
            taken += mapObjModelIsFree(i) ? 0 : 1;
        EXPECT_EQ(taken, c.fullPool ? kMapObjModels : c.modelsTaken) << c.what;
        EXPECT_EQ(dunModelPrepSkipped() - skippedBefore, c.skipped) << c.what;
        EXPECT_EQ(dunCutInGetCharacter(), c.cameraOnBoss ? chr : nullptr) << c.what;
        for (int i = 0; i < kMapObjModels && !c.fullPool; ++i)
            EXPECT_EQ(mapObjModelGet(i)->model.getAttachState(), 0) << c.what;
    }
}

TEST_F(DungeonBossParts, PartEffectsStartForTheFlaggedEntriesOnly)
{
    slotTable({});
    CHR_BASE* chr = boss();
    VorlanthRecord& record = runGet().head;
    record.partEffects[1] = {1, 3, 40};
    record.partEffects[4] = {1, 7, 0};
    record.partEffects[6] = {0, 9, 9};
    record.partEffects[9] = {2, 5, 6};
    ASSERT_TRUE(prepareAll());

    // Each flagged entry's value plays on the boss in the next free place;
    // a value of 0 plays nothing and leaves its place free.
    auto playing = [] {
        std::vector<std::pair<int, const CHR_BASE*>> out;
        for (int place = 0; place < kBossPartEffects; ++place) {
            const int handle = efcBossPartEffectHandle(place);
            for (const EffectRequest& r : effectMgr().requests)
                if (handle >= 0 && r.active != 0 && r.group == handle)
                    out.emplace_back(r.effectId, r.character);
        }
        return out;
    };
    EXPECT_EQ(playing(), (std::vector<std::pair<int, const CHR_BASE*>>{{40, chr}, {6, chr}}));

    // Without a great boss none start.
    effectMgr().Reset();
    efcClearBossPartEffects();
    chrSetVorlanth(nullptr);
    ASSERT_TRUE(prepareAll());
    EXPECT_TRUE(playing().empty());
    for (const EffectRequest& r : effectMgr().requests)
        EXPECT_EQ(r.active, 0);
}

// A floor whose map and map-effect files are missing loads to its end with
// the grid its reset left (every cell the fallback wall) instead of waiting
// for files that never come.
TEST_F(DungeonRun, AFloorWhoseFilesAreMissingLoadsToItsEndWithAnEmptyGrid)
{
    const StandingFloor standing(floorPlan(7));
    ASSERT_TRUE(standing.loaded);
    floor({"...", "...", "..."});
    ASSERT_EQ(dunGetMap()->width, 3);
    std::vector<std::uint8_t> effectBefore(dunGetMapEffectRecord(), dunGetMapEffectRecord() + kMapEffectRecordSize);

    dunStartFloorLoad(11);
    dunFloorLoadJoin();
    EXPECT_EQ(dunFloorLoadDone(), 1);
    EXPECT_EQ(dunFloorLoadGetStep(), 20);
    EXPECT_EQ(dunGetMap()->generated, 0);
    EXPECT_EQ(dunGetMap()->width, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(dunGetMapEffectRecord(), dunGetMapEffectRecord() + kMapEffectRecordSize),
              effectBefore);
}

// A full load starts the common model data 4..8 with the camera at the
// origin and waits for them; the generated floor's grid then gets its
// minimap and its waypoint graph.
TEST_F(DungeonRun, AFullLoadFreesTheItemIconsWaitsForTheCommonModelDataThenBuildsTheMinimapAndTheWaypoints)
{
    const StandingFloor standing(floorPlan(9, 20));
    ASSERT_TRUE(standing.loaded);
    mapCamSetTarget(3.0f, 1.0f, 4.0f);
    minimapReset();
    itemIconGet(0)->iconSetup(nullptr, 0.0f, 0.0f, 1.0f, 1.0f); // an item of the floor before

    testsupport::FloorModelListHold hold;
    dunStartFloorLoad(0);
    for (int i = 0; i < 5000 && dunFloorLoadGetStep() != 1; ++i) {
        modelServeMainThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 20; ++i) {
        modelServeMainThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(dunFloorLoadGetStep(), 1);
    EXPECT_EQ(hold.loads(), 1);
    EXPECT_EQ(hold.firstId(), 4);
    float target[3] = {-1.0f, -1.0f, -1.0f};
    mapCamGetTarget(target);
    EXPECT_EQ(target[0], 0.0f);
    EXPECT_EQ(target[2], 0.0f);
    EXPECT_EQ(itemIconFindFree(), 0) << "the item icons start free";
    hold.release();
    dunFloorLoadJoin();
    EXPECT_EQ(dunFloorLoadGetStep(), 20);
    EXPECT_EQ(minimapGet().built, 1);
    EXPECT_GT(wpGraph().count, 0);
}

// A wait whose condition never holds ends after the project's limit,
// reported, and the load goes on to its end.
TEST_F(DungeonRun, CommonModelDataThatNeverComeHoldTheLoadOnlyUntilTheWaitLimit)
{
    const StandingFloor standing(floorPlan(9, 12));
    ASSERT_TRUE(standing.loaded);
    testsupport::FloorModelListHold hold; // never released
    dunStartFloorLoad(0);
    dunFloorLoadJoin();
    EXPECT_EQ(dunFloorLoadDone(), 1);
    EXPECT_EQ(dunFloorLoadGetStep(), 20);
}

// A worn omoi keeper takes the player's omoi into its stash at each floor's
// load, adding to what an earlier floor put there; a fresh floor counts the
// player's floor-long effects down once.
TEST_F(DungeonRun, TheOmoiKeeperStashesEachFloorsOmoiAndAFreshFloorTicksTheEffects)
{
    const StandingFloor standing(floorPlan(9, 12));
    ASSERT_TRUE(standing.loaded);
    PC_CHR* player = chrGetPlayer();
    player->SetOmoiSavedMark(1);
    player->SetOmoi(500, 0);
    ASSERT_TRUE(player->CHR_STATUS_PARAM::AddEffect(10, 5, 1, 3));
    runSetFloorValueC(77);

    dunStartFloorLoad(11);
    dunFloorLoadJoin();
    EXPECT_EQ(player->GetOmoi(), 0u);
    EXPECT_EQ(player->GetOmoiSaved(), 500u);
    EXPECT_EQ(player->GetOmoiArmedMark(), 1);
    EXPECT_EQ(runGetFloorValueC(), 0);
    EXPECT_FALSE(player->HasEffect(10));

    player->SetOmoi(200, 0);
    dunStartFloorLoad(11);
    dunFloorLoadJoin();
    EXPECT_EQ(player->GetOmoi(), 0u);
    EXPECT_EQ(player->GetOmoiSaved(), 700u);

    // Without the keeper nothing is stashed.
    player->SetOmoiSavedMark(0);
    player->SetOmoiArmedMark(0);
    player->SetOmoiSaved(0);
    player->SetOmoi(300, 0);
    dunStartFloorLoad(11);
    dunFloorLoadJoin();
    EXPECT_EQ(player->GetOmoi(), 300u);
    EXPECT_EQ(player->GetOmoiSaved(), 0u);
}

TEST_F(DungeonRun, AGeneratedFloorLoadsWithoutAFileAndAnAbortStopsAtTheNextWait)
{
    const StandingFloor standing(floorPlan(9, 20));
    ASSERT_TRUE(standing.loaded);

    dunStartFloorLoad(11);
    dunFloorLoadJoin();
    EXPECT_EQ(dunFloorLoadDone(), 1);
    EXPECT_EQ(dunFloorLoadGetStep(), 20);
    EXPECT_EQ(dunGetMap()->generated, 1);

    // The loop side: done, then waiting for the icon models (their loader
    // ends at once here) and the part, then the floor-start event.
    iconSetModelLoader([](CModel&, const char*, const char*, int) { return true; });
    iconLoadStart();
    while (!iconsLoaded())
        std::this_thread::yield();
    dunLoopSetState(1);
    dunFloorLoadUpdate();
    EXPECT_EQ(dunLoopGetState(), 2);
    dunFloorLoadUpdate();
    EXPECT_EQ(dunLoopGetState(), 2);
    dunFloorLoadSetPartEntered(1);
    dunFloorLoadUpdate();
    EXPECT_EQ(dunLoopGetState(), 58);
    EXPECT_EQ(dunLoopGetReturnState(), 21);

    // An abort asked while the models load takes effect once they are in.
    testsupport::FloorModelListHold hold;
    dunFloorLoadSetAbort(1);
    dunLoopSetState(0);
    dunFloorLoadUpdate();
    EXPECT_EQ(dunLoopGetState(), 1);
    EXPECT_EQ(dunFloorLoadDone(), 0);
    hold.release();
    dunFloorLoadJoin();
    EXPECT_EQ(dunFloorLoadGetStep(), 23);
    dunFloorLoadUpdate();
    EXPECT_EQ(dunLoopGetState(), 23);
}

} // namespace
