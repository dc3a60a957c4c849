// A dungeon run in the real frame loop: part 71 entered through the part
// shift on fixture archives (a table with an item, an enemy and two floors,
// two map files), the floor load on its thread, the player on the entry
// cell, walking and dashing with the keys, an attack killing an enemy whose
// dropped item is picked up, a throw from the item menu's answer, the floor
// change to the next floor, the walk to the exit and its question ending
// the run, part 72 and the part after it; the player's death with a revival
// or the road to the results, leaving refused and giving up; the cockpit
// HUD, the battle menu and the popups on their layouts in the archives; a
// hit's effect after its delay, an aura that follows its enemy and a
// sequence's non-resident effect, played from the fixture effect files.
#include "BootedGame.h"
#include "FrameCapture.h"
#include "support/HudLayouts.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonHud.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/mainMenu/ItemMenu.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/dungeon/result/DungeonResult.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/prepareMenu/LoadingScreen.h"
#include "GameLayer/prepareMenu/PrepareMenu.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TextLog.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/Town.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/Preload.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "support/CompositionWriter.h"
#include "support/Ism2ModelWriter.h"
#include "support/ObjectModelFake.h"
#include "support/FloorModelListFake.h"
#include "support/FloorTableWriter.h"
#include "support/CellPlacement.h"
#include "support/EffectFixtures.h"
#include "support/EvtWriter.h"
#include "support/DataTableWriter.h"
#include "support/ChrEveWriter.h"
#include "support/ChrTableWriters.h"
#include "support/ItemTableWriter.h"
#include "support/MapCameraWriter.h"
#include "support/MapFileWriter.h"
#include "support/PresentationRecorder.h"
#include "support/ScriptedFileList.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"
#include "GameLayer/system/SaveWriteDone.h"
#include "support/TownSupport.h"
#include "support/TuningParamTable.h"

using namespace bootedgame;
using testsupport::kFixtureNonresident;

namespace {

constexpr std::uint16_t kHerb = 21;
constexpr std::uint16_t kPotion = 22;
constexpr int kSlime = 2;
constexpr int kGreatBoss = 3;
constexpr int kImp = 4; // an enemy whose model is composition 4
constexpr int kBrute = 5; // an enemy that seeks the player out and strikes its neighbour cells
constexpr int kNeighbourRow = 3; // the eight neighbour cells in range table 1
constexpr int kFlare = 10; // a skill whose sequence shows a number over its user
constexpr int kUsageI = 12; // the face button of the menu (pad 0x8000)
constexpr int kTripEndEvent = 7;
// Floor 6 holds a breakable crate and a treasure chest, its stairs lead to
// floor 7, which holds a chest.
constexpr int kObjectFloor = 6;

// The common model data of the map objects: compositions 4..8 of table A
// (0..3 empty), each with its files in the folder; 6, the chests' look, is
// a strip with three motions, the others a textured square.
std::vector<std::uint8_t> objectModelTable(const std::string& folder)
{
    using testsupport::compRecord;
    std::vector<testsupport::CompTestRecord> records(4);
    records.push_back(compRecord(folder, "crate.ism2", {"crate.tid"}, {}, 2, 0));
    records.push_back(compRecord(folder, "crate.ism2", {"crate.tid"}, {}, 2, 10));
    records.push_back(compRecord(folder, "chest.ism2", {}, {"chest.anm", "chest.anm", "chest.anm"}, 2, 20));
    records.push_back(compRecord(folder, "crate.ism2", {"crate.tid"}, {}, 2, 30));
    records.push_back(compRecord(folder, "crate.ism2", {"crate.tid"}, {}, 2, 40));
    return testsupport::compTable(records);
}

// A map whose entry cell (kind 1, entry index 0, direction value 1) is at
// the given cell, with stairs 'S' (to the next floor's entry 0) and an exit
// 'X' drawn in.
std::vector<std::uint8_t> mapWithEntry(std::initializer_list<std::string_view> rows, int x, int z)
{
    MapFilePlan plan = asciiMap(rows);
    for (MapCellPlan& cell : plan.cells)
        if (cell.kind == 2)
            cell.param[1] = 0xFFFF;
    MapCellPlan& entry = plan.at(z, x);
    entry.kind = 1;
    entry.param[0] = 0;
    entry.param[1] = 1;
    return mapFile(plan);
}

// The fixture floors go into the boot archives before the game starts.
const bool g_floors = [] {
    std::vector<FloorRecordPlan> floors(8);
    floors[1].id = 1;
    floors[1].name = "first";
    floors[2].id = 2;
    floors[2].name = "second";
    // The trips' floors: 3 a map file with its map-effect file and stairs
    // to 4, generated, whose map model is built from chips; 5 a chip floor
    // whose map file, map-effect file and chips are all missing.
    floors[3].id = 3;
    floors[3].name = "third";
    floors[4].id = 4;
    floors[4].name = "fourth";
    floors[4].randomFloor = 1;
    floors[4].rows = 12;
    floors[4].columns = 12;
    floors[4].modelKind = 1;
    floors[5].id = 5;
    floors[5].name = "fifth";
    floors[5].modelKind = 1;
    floors[6].id = 6;
    floors[6].name = "sixth";
    floors[7].id = 7;
    floors[7].name = "seventh";
    GameOptions& options = gameOptions();
    options.masterRows[4] = floorTableFile(floors);
    options.texts[296] = "Picked up %s.";
    options.texts[508] = "<508>";
    options.texts[683] = "<683>";
    options.texts[682] = "<682 depart>";
    // The prepare menu's background of a first great boss and the progress
    // map of the first stage's first block: sheets of squares.
    options.files.push_back({2, "vorlanth/Texture/battle_vorlanth1.tid", buildPatternTid("battle_vorlanth1", 256, 256)});
    options.files.push_back(
        {2, "vorlanth/Texture/vorlanth_progress/map_01_01.tid", buildPatternTid("map_01_01", 1024, 576)});
    // Item 21: a herb.
    // Item 22: a potion, used from the battle item set.
    std::vector<ItemDefinitionFields> items(kPotion + 1);
    items[kHerb].name = "herb";
    items[kHerb].kind = 5;
    items[kPotion].name = "potion";
    items[kPotion].kind = 4;
    items[kPotion].effectCode = 38;             // heals
    items[kPotion].effectValues[0] = 30;        // 30 hit points
    items[kPotion].effectValues[3] = 4;         // of its user
    options.texts[3] = "the";                   // the use's line
    options.texts[4] = "used";
    options.texts[368] = "";
    options.texts[369] = "";
    options.texts[7] = "Mended %s.";
    options.masterRows[0] = itemDefinitionFile(items);
    // Status record 2: an enemy of 1 hit point that always drops a herb.
    std::vector<StatusRecordFields> status(kBrute + 1);
    status[kSlime].name = "slime";
    status[kSlime].hpLow = 1;
    status[kSlime].rareItem = kHerb;
    status[kSlime].dropRate = 101;
    status[kSlime].dropAllowed = 1;
    // Status record 3: great boss 1.
    status[kGreatBoss].name = "great";
    status[kGreatBoss].bossIndex = 1;
    // Status record 4: an enemy with model number 4.
    status[kImp].name = "imp";
    status[kImp].hpLow = 5;
    status[kImp].model = 4;
    // Status record 5: the brute, many hit points and a heavy blow on any
    // neighbour cell.
    status[kBrute].name = "brute";
    status[kBrute].hpLow = 5000;
    status[kBrute].stats = {60, 1, 1, 1, 10, 1};
    status[kBrute].turnValue = 10;
    status[kBrute].reach = 8;
    status[kBrute].moveAiWord = 3;
    status[kBrute].moveAiEngaged = 3;
    status[kBrute].rangeTable = 1;
    status[kBrute].recordSkillId = kNeighbourRow;
    options.masterRows[3] = statusTable(status);
    std::vector<testsupport::RangeRowCells> ranges(kNeighbourRow + 1);
    ranges[kNeighbourRow] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    options.masterRows[21] = testsupport::rangeTableRegData(1, ranges);
    // Skills 495..499: the set skills of the last resort.
    std::vector<SkillRecordFields> skills(500);
    for (int id = 495; id <= 499; ++id)
        skills[static_cast<std::size_t>(id)].kind = 4;
    skills[kFlare].name = "flare";
    // An active attack skill of the menu (byte +165 is 2): the HUD lists it
    // and its information popup has the range grid.
    skills[kFlare].kind = 1;
    skills[kFlare].subKind = 1;
    skills[kFlare].menu = 2;
    std::vector<std::uint8_t> skillFile = skillRecords(skills);
    skillFile[kFlare * 616 + 186] = 5; // the number of its sequence (616-byte records)
    options.masterRows[20] = std::move(skillFile);
    // Its sequence for character 1: its non-resident effect named, the
    // user's number at once, the end 20 steps on.
    options.files.push_back(
        {2, "vorlanth/ChrEventData/skill_pc01/01005.dat",
         sequenceFile({{0, 44, {0.0f, 0.0f, static_cast<float>(kFixtureNonresident)}}, {0, 89, {100.0f}}, {20, 0, {}}})});
    // The map camera's entries, which a run's start reads.
    options.masterRows[35] = dungeonSettingsWithCamera(plainCameraEntries());
    options.files.push_back({2, "vorlanth/MapData/map001.dat",
                            mapWithEntry({"#########", "#.......#", "#.......#", "#...S...#", "#########"}, 2, 1)});
    // The second floor's great boss (999) starts on (1, 1) in runs of kind 1.
    std::vector<std::uint8_t> second = [] {
        MapFilePlan plan = asciiMap({"######", "#....#", "#.X..#", "######"});
        plan.at(2, 4).kind = 1;
        plan.at(2, 4).param[0] = 0;
        plan.at(2, 4).param[1] = 1;
        plan.at(1, 1).kind = 3;
        plan.at(1, 1).param[0] = 999;
        return mapFile(plan);
    }();
    options.files.push_back({2, "vorlanth/MapData/map002.dat", std::move(second)});
    options.files.push_back({2, "vorlanth/MapData/map003.dat", mapWithEntry({"#####", "#.S.#", "#####"}, 1, 1)});
    // Floor 6: the entry on (1, 1) above the stairs, a crate (breakable
    // definition 0: model number 4) on (3, 1) and a chest (treasure row 0,
    // look 6) on (5, 2); floor 7: a chest on (3, 1) and an imp walled in on
    // (5, 1).
    std::vector<std::uint8_t> sixth = [] {
        MapFilePlan plan = asciiMap({"#######", "#.....#", "#S....#", "#######"});
        plan.at(2, 1).param[1] = 0xFFFF;
        plan.at(1, 1).kind = 1;
        plan.at(1, 1).param[1] = 1;
        plan.at(1, 3).kind = 4;
        plan.at(2, 5).kind = 5;
        return mapFile(plan);
    }();
    options.files.push_back({2, "vorlanth/MapData/map006.dat", std::move(sixth)});
    std::vector<std::uint8_t> seventh = [] {
        MapFilePlan plan = asciiMap({"#######", "#...#.#", "#######"});
        plan.at(1, 1).kind = 1;
        plan.at(1, 1).param[1] = 1;
        plan.at(1, 3).kind = 5;
        plan.at(1, 5).kind = 3;
        plan.at(1, 5).param[0] = kImp;
        return mapFile(plan);
    }();
    options.files.push_back({2, "vorlanth/MapData/map007.dat", std::move(seventh)});
    options.masterRows[23] = objectModelTable("/vorlanth/ModelObj");
    options.files.push_back({2, "vorlanth/ModelObj/crate.ism2",
                             testsupport::writeIsm2Model(testsupport::texturedSquare(0.5f, {"crate.tid"}))});
    options.files.push_back({2, "vorlanth/ModelObj/crate.tid", buildArgbTid("crate", 2, 2, 0xFF, 160, 110, 60)});
    options.files.push_back({2, "vorlanth/ModelObj/chest.ism2", testsupport::writeIsm2Model(testsupport::skinnedStrip())});
    options.files.push_back(
        {2, "vorlanth/ModelObj/chest.anm", testsupport::writeIsm2Animation(testsupport::bendLower())});
    // The map characters' models load one by one from the model and texture
    // folders of their composition's folder.
    options.files.push_back({2, "vorlanth/ModelObj/MODEL/crate.ism2",
                             testsupport::writeIsm2Model(testsupport::texturedSquare(0.5f, {"crate.tid"}))});
    options.files.push_back({2, "vorlanth/ModelObj/TEXTURE/crate.tid", buildArgbTid("crate", 2, 2, 0xFF, 160, 110, 60)});
    std::vector<std::uint8_t> mapEffect(256);
    for (std::size_t i = 0; i < mapEffect.size(); ++i)
        mapEffect[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    options.files.push_back({2, "vorlanth/MapEffectData/mapEffect003.dat", std::move(mapEffect)});
    // The request event a trip leaves pending for after its result.
    options.files.push_back(
        {2, testsupport::evtPath(4, kTripEndEvent), testsupport::EvtWriter().op(testsupport::kHvStart).end().build()});
    // The cockpit HUD, the battle menu and the popups the dungeon part opens.
    for (auto& [path, bytes] : dungeonLayoutFiles())
        options.files.push_back({2, path, bytes});
    return true;
}();

// The turn order's player-phase updates: each asks the player's done test
// once.
int g_playerDoneCalls = 0;
bool countingPlayerDone()
{
    ++g_playerDoneCalls;
    return turnDefaultCallbacks().playerDone();
}

class DungeonRunFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_floors);
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The boot's road from the logos on to the pre-title part goes on for
        // some frames after the boot: the program's first run waits for it,
        // so that it does not take the part stack from under a run.
        static const bool roadEnded = framesUntil([] { return partGetCurrent() == kPartPreTitle; });
        ASSERT_TRUE(roadEnded);
        frames(2);
        // Scheme 1: the decide key (0x1000) attacks, the cancel key (0x2000) dashes.
        scheme_ = controlSchemeGetIndex();
        // A trip's result moves the date, which the town reads when a run
        // of the town's kinds returns to it: each test starts on the same.
        cycle_ = progGetCycle();
        day_ = progGetDay();
        setControlScheme(1);
        params({});
        runSetDungeonKind(3);
        runSetStartFloorId(1);
        runSetEntryPoint(0);
        PC_CHR* player = chrGetPlayer();
        player->SetActive(1);
        player->SetObjKind(1);
        player->SetKind(kChrPlayer);
        player->SetBaseMaxHp(200);
        player->SetHp(200, 0);
    }
    void TearDown() override
    {
        // A run still going ends: the loop's last state, then part 72.
        if (dunIsStarted()) {
            // As a town trip: the run's end goes on to the town, not to a progress map.
            runSetDungeonKind(3);
            if (dungeonResultGetWork() == nullptr)
                dunLoopSetState(82);
            EXPECT_TRUE(untilRunOver());
            // Part 72 decides the next part; a town trip's is the town, which
            // would take the next test's keys.
            framesUntil([] { return partGetCurrent() != 70 && partGetCurrent() != 72; });
            if (partGetCurrent() == kPartTown) {
                // Set up (its fade-in done), or already gone on into its
                // status screen (a status key of the run read again): the town
                // ends. The screen goes on without it and is closed as a
                // player closes it, so that it takes none of the next test's
                // keys.
                framesUntil([] {
                    const TownWork* town = townGetWork();
                    return townGetLayout() != nullptr || (town != nullptr && town->subScreenOpen != 0);
                });
                testsupport::endTown();
                for (int tries = 0; tries < 30 && statusGetWork() != nullptr; ++tries) {
                    press({kUsageBackspace});
                    frames(8);
                }
                EXPECT_EQ(statusGetWork(), nullptr) << "the status screen did not close on cancel";
            }
        }
        // A boss trip's end opened its progress map: it runs to its end, into the town.
        if (progressMapGetWork() != nullptr || partGetCurrent() == 82) {
            const int player = chrGetPlayer()->GetChrId();
            progSetCharaFlag(player, 1);
            EXPECT_TRUE(framesUntil([] { return progressMapGetWork() == nullptr && partGetCurrent() != 82; }));
            EXPECT_TRUE(framesUntil([] { return townGetWork() != nullptr; }));
            testsupport::endTown();
            progSetCharaFlag(player, 0);
        }
        progSetOption(8, 0);
        // What a run's ending leaves behind.
        progClearFlag(197);
        progClearFlag(228);
        progSetCharaFlag(4, 0);
        itemGetBag()->Clear();
        runSetOutcome(0);
        progSetCycle(cycle_);
        progSetDay(day_);
        setControlScheme(scheme_);
        params({});
        *chrGetPlayer() = PC_CHR();
        // The player's work goes with its record: a dash a test ended at a
        // wall would otherwise leave the next test's keys read as new presses only.
        playerWorkReset();
        dunMapReset();
        dunRoomEventsReset();
        const std::vector<std::uint8_t> noEnemies = enemyListFile({{0, {}}});
        groupLoadEnemyLists(noEnemies.data(), static_cast<std::int32_t>(noEnemies.size()));
    }

    // The tuning parameters a test names over the boot's own: a line stays
    // 30 frames, and a town trip's turn allowance (207) is far beyond any
    // test's walk unless the test names it.
    static void params(std::map<int, float> values)
    {
        values.emplace(280, 30.0f);
        values.emplace(207, 999.0f);
        loadTuningParams(values);
    }

    // Frames until the run is over, the result screen (when one opens)
    // confirmed with the decide key: pressed on every other frame, the first
    // press skips the count, the second applies the rewards.
    static bool untilRunOver()
    {
        bool down = false;
        const bool over = framesUntil([&down] {
            const DungeonResultWork* result = dungeonResultGetWork();
            down = result != nullptr && result->layout != nullptr && !down;
            platform::injectKey(kUsageReturn, down);
            return !dunIsStarted() && dungeonResultGetWork() == nullptr;
        });
        platform::injectKey(kUsageReturn, false);
        return over;
    }
    // Frames until the loop is in the state (at most a few seconds' worth).
    static bool untilState(int state)
    {
        return framesUntil([state] { return dunLoopGetState() == state; });
    }
    // Frames until the command input takes a command: the player idle in
    // its own phase with its turn open.
    static bool untilCommandsTaken()
    {
        return framesUntil([] {
            return dunLoopGetState() == 28 && playerGetActionState() == kActIdle && TurnPhaseCtrl::IsPhase(1) &&
                   chrGetPlayer()->IsTurnActive() == 0;
        });
    }
    // The keys are held until the player stands idle in the command input
    // again after its step (a dash: after its last step); the frames from
    // the step's first frame, 0 when no step started.
    static int stepFrames(std::initializer_list<int> keys)
    {
        for (int usage : keys)
            platform::injectKey(usage, true);
        for (int held = 0; held < 30 && !stepping(); ++held)
            frame();
        int n = 0;
        if (stepping()) {
            n = 1;
            while (!(playerGetActionState() == kActIdle && !chrGetPlayer()->IsDashing() && dunLoopGetState() == 28) &&
                   n < 600) {
                frame();
                ++n;
            }
        }
        for (int usage : keys)
            platform::injectKey(usage, false);
        return n;
    }
    static bool stepping() { return playerGetActionState() == kActWalk || playerGetActionState() == kActDash; }
    static std::pair<int, int> cellOf(const CHR_BASE& chr) { return {chr.cellX, chr.cellZ}; }

    // The slime of status record 2 in the first map slot, on a cell.
    static CHR_BASE& slimeOn(int x, int z)
    {
        CHR_BASE& slime = *mapGetChrSlot(0);
        slime.PrepareSetup();
        slime.SetKind(kChrEnemy);
        slime.SetObjKind(3);
        slime.SetChrId(kSlime);
        slime.SetName("slime");
        slime.SetBaseMaxHp(1);
        slime.SetHp(1, 0);
        slime.hitMode = 1; // as enemy creation sets it
        slime.SetActive(1);
        slime.turnKind = 3;
        placeOnCell(slime, x, z);
        return slime;
    }

    // Great boss 1 in the second map slot, with its hit points.
    static CHR_BASE& greatBossOn(int x, int z, std::uint64_t hp)
    {
        CHR_BASE& boss = *mapGetChrSlot(1);
        boss.PrepareSetup();
        boss.SetKind(kChrEnemy);
        boss.SetObjKind(3);
        boss.SetChrId(kGreatBoss);
        boss.SetName("great");
        boss.SetBaseMaxHp(hp);
        boss.SetHp(hp, 0);
        boss.SetActive(1);
        placeOnCell(boss, x, z);
        chrSetVorlanth(&boss);
        return boss;
    }

    // The run from part 71 to the player on the first floor's entry cell.
    static void enterFirstFloor()
    {
        ASSERT_TRUE(partShift(71, 0, nullptr));
        ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    }

    // The player struck down: no hit points left, the death motion from its
    // first frame (the frames run it on).
    static PC_CHR& strikeDown()
    {
        PC_CHR& player = *chrGetPlayer();
        player.SetHp(0, 1);
        player.SetState(99);
        player.stateTimer = 0;
        return player;
    }
    // The menu's answer taken on the next frame.
    static void menuAnswers(void (*set)(DunMenuRequest&))
    {
        DunMenuRequest& hud = dunMenuRequest();
        set(hud);
        hud.state = 7;
        dunLoopSetState(30);
        frame();
    }
    // The loop states of the frames until the condition holds, each once.
    static std::vector<int> statesUntil(const std::function<bool()>& condition)
    {
        std::vector<int> states{dunLoopGetState()};
        framesUntil([&] {
            if (dunLoopGetState() != states.back())
                states.push_back(dunLoopGetState());
            return condition();
        });
        return states;
    }

    // The layouts alive now: the layout loader runs one task a layout.
    static int liveLayouts()
    {
        TaskManager& tasks = *TaskRoots::manager;
        int n = 0;
        for (int i = 0; i < tasks.getChildCount(TaskRoots::work); ++i)
            n += std::string_view(tasks.getTaskName(tasks.getChild(TaskRoots::work, i))) == "TIL_Load_Task";
        return n;
    }
    // The menu key in the command input: the loop waits in state 30 while
    // the battle menu pops up on its layout.
    static void openBattleMenu()
    {
        ASSERT_TRUE(untilCommandsTaken());
        press({kUsageI});
        EXPECT_EQ(dunLoopGetState(), 30);
        ASSERT_TRUE(framesUntil([] { return battleMenuWork() != nullptr && battleMenuWork()->layout != nullptr; }));
        ASSERT_TRUE(framesUntil([] { return !popupAnimIsBusy(&battleMenuWork()->anim); }));
    }
    // A part of the cockpit HUD's layout under a top-level part.
    static TiPart* hudPart(const char* parent, const char* name)
    {
        const DungeonHudWork* hud = dungeonHudWork();
        return hud != nullptr ? tiFindPart(tiFindLayoutPart(hud->layout, parent), name) : nullptr;
    }

    // The player as the cockpit shows it in pictures, whatever runs came
    // before: character 1's face and 40 of 40 magic points.
    static void playerForPictures()
    {
        PC_CHR& player = *chrGetPlayer();
        player.SetChrId(1);
        player.SetBaseMaxMp(40);
        player.SetMp(40, 0);
    }
    // The next presented frame against its expected picture.
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, "GameLayer/dungeon", name, 16);
    }
    // A block table of one record per (x, y), the marker 20 units above each.
    static void blockTable(std::initializer_list<std::pair<std::int32_t, std::int32_t>> places)
    {
        std::vector<std::uint8_t> blocks;
        for (const auto& [x, y] : places)
            for (std::int32_t value : {x, y, -20, 0, 0, 0, 0})
                for (int b = 0; b < 4; ++b)
                    blocks.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * b)));
        ASSERT_TRUE(progMapSetBlockTable(blocks.data(), static_cast<std::int32_t>(blocks.size())));
    }

    // The recorder taken away for the rest of the test: the game's own
    // port, which the boot set standing, presents.
    static void presentForReal() { presentationInstall(nullptr); }

    // What the run presents (log lines, sounds, effects); it stands in for
    // the game's port until the test ends.
    testsupport::PresentationRecorder shown;
    int scheme_ = 0;
    int cycle_ = 0;
    int day_ = 0;
};

TEST_F(DungeonRunFrame, AWalkTakesTheFramesOfTheOptionAndADashRunsOnToTheWall)
{
    enterFirstFloor();
    const PC_CHR& player = *chrGetPlayer();
    ASSERT_EQ(cellOf(player), std::make_pair(2, 1));
    // A walk takes the move-speed option's frames and one more.
    struct Case {
        int option;
        int key;
        int x;
        int frames;
    } const cases[] = {
        {0, kUsageRight, 3, 23},
        {4, kUsageLeft, 2, 7},
    };
    for (const Case& c : cases) {
        progSetOption(8, c.option);
        EXPECT_EQ(stepFrames({c.key}), c.frames) << "option " << c.option;
        EXPECT_EQ(cellOf(player), std::make_pair(c.x, 1)) << "option " << c.option;
    }
    // The dash button with a direction: a cell every three frames, five
    // cells to the wall, and the frame whose step the wall refuses.
    EXPECT_EQ(stepFrames({kUsageRight, kUsageBackspace}), 5 * 3 + 1);
    EXPECT_EQ(cellOf(player), std::make_pair(7, 1));
    EXPECT_EQ(player.IsDashing(), 0);
}

TEST_F(DungeonRunFrame, AnAttackKillsAnEnemyWhoseDroppedItemIsPickedUp)
{
    enterFirstFloor();
    presentForReal();
    ASSERT_LT(itemGetBag()->FindById(kHerb), 0);
    // Hit points and statistics up to their base, damage up to 1000.
    params({{249, 100.0f}, {164, 1000.0f}});
    CHR_BASE& slime = slimeOn(2, 2); // below the player
    // A step toward it turns the player to face it; the attack button strikes.
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageDown}), 0) << "no step onto the slime";
    EXPECT_EQ(cellOf(*chrGetPlayer()), std::make_pair(2, 1));
    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    EXPECT_EQ(slime.GetHp(), 0u);
    EXPECT_EQ(slime.GetState(), 99);
    EXPECT_EQ(dunCellObjectActive(2, 2), kHerb) << "the drop lies where the slime fell";
    // Once the slime has gone, a step onto the herb; the command input takes
    // it on the next frame and the pick-up ends the turn.
    ASSERT_TRUE(framesUntil([&slime] { return slime.IsActive() == 0; }));
    EXPECT_EQ(dunGetCellChr(2, 2), nullptr);
    // Its icon floats over the cell and bobs with the frames.
    const CHR_BASE* herb = dunGetCellObject(2, 2);
    ASSERT_NE(herb, nullptr);
    const CMdlIcon* icon = itemIconGet(herb->modelSlot);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->inUse, 1);
    EXPECT_EQ(icon->shown, 1);
    EXPECT_FLOAT_EQ(icon->position[0], dunCellToWorld(2));
    EXPECT_FLOAT_EQ(icon->position[2], dunCellToWorld(2));
    const float height = itemIconsHeight();
    frame();
    EXPECT_NE(itemIconsHeight(), height);
    EXPECT_NEAR(itemIconsHeight(), 0.4f, 0.05f);
    EXPECT_EQ(stepFrames({kUsageDown}), 7);
    EXPECT_EQ(cellOf(*chrGetPlayer()), std::make_pair(2, 2));
    EXPECT_TRUE(framesUntil([] { return itemGetBag()->FindById(kHerb) >= 0 && playerGetActionState() == kActIdle; }));
    EXPECT_STREQ(textLogState().log[kTextLogEntries - 1], "Picked up herb.");
    EXPECT_EQ(dunCellObjectActive(2, 2), 0);
}

TEST_F(DungeonRunFrame, AThrownItemStrikesAnEnemyTwoCellsAwayAfterFourFrames)
{
    enterFirstFloor();
    params({{249, 100.0f}, {164, 1000.0f}});
    CHR_BASE& slime = slimeOn(2, 3); // two cells below the player
    PC_CHR& player = *chrGetPlayer();
    player.facing = 0.0f; // toward +z
    ASSERT_TRUE(itemGetBag()->AddById(kHerb, false, 1));
    const int index = itemGetBag()->FindById(kHerb);
    // The item menu's answer: throw the herb.
    actionSetContext(0, &player, itemGetBag()->GetItem(index), index, nullptr, nullptr, 0, 0);
    DunMenuRequest& hud = dunMenuRequest();
    hud.itemUseDecided = 1;
    hud.itemUseKind = 5;
    hud.state = 7;
    dunLoopSetState(30);
    frame();
    EXPECT_EQ(playerGetActionState(), kActThrow);
    EXPECT_EQ(dunLoopGetState(), 29);
    // The throw leaves on the next frame and crosses a cell every two frames.
    int flight = 0;
    while (slime.GetState() == 0 && flight < 60) {
        frame();
        ++flight;
    }
    EXPECT_EQ(flight, 4);
    EXPECT_EQ(slime.GetState(), 11) << "struck by the thrown item";
    EXPECT_EQ(slime.thrownItemId, kHerb);
    EXPECT_EQ(dunCellObjectActive(2, 2), 0) << "nothing left on the cell it crossed";
}

TEST_F(DungeonRunFrame, FromTheEntryCellThroughTheFloorChangeToTheExitAndOut)
{
    enterFirstFloor();
    EXPECT_EQ(partGetCurrent(), 70);
    EXPECT_EQ(runGetFloorId(), 1);
    const PC_CHR& player = *chrGetPlayer();
    EXPECT_EQ(player.cellX, 2);
    EXPECT_EQ(player.cellZ, 1);
    EXPECT_FLOAT_EQ(player.facing, dirGetAngle(dirGetStepOrder(1)));
    EXPECT_EQ(dunGetCellOccupantKind(1, 2), 1);
    EXPECT_EQ(dunGetCellRecord(3, 4)->kind, 2); // the stairs of the first floor
    // The floor's plain map model, loaded and in the scene.
    DbgCMapMdl* mapModel = dunGetMapModel();
    ASSERT_NE(mapModel, nullptr);
    EXPECT_EQ(mapMdlGet(), mapModel);
    EXPECT_EQ(mapModel->queryA(), 1);
    EXPECT_EQ(mapModel->queryB(), 1);

    // Two steps right, one down, and the step down onto the stairs takes
    // them: the next floor loads after 30 frames.
    progSetOption(8, 4);
    for (int key : {kUsageRight, kUsageRight, kUsageDown})
        EXPECT_EQ(stepFrames({key}), 7);
    platform::injectKey(kUsageDown, true);
    ASSERT_TRUE(untilState(38)) << "state " << dunLoopGetState();
    platform::injectKey(kUsageDown, false);
    EXPECT_EQ(cellOf(player), std::make_pair(4, 3));
    EXPECT_EQ(runGetStartFloorId(), 2);
    int waited = 0;
    while (dunLoopGetState() == 38 && waited < 100) {
        frame();
        ++waited;
    }
    EXPECT_EQ(waited, 34); // 30 frames, then the four steps of the change
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(runGetFloorId(), 2);
    EXPECT_EQ(player.cellX, 4);
    EXPECT_EQ(player.cellZ, 2);
    EXPECT_EQ(dunGetCellRecord(2, 2)->kind, 8); // the exit of the second floor
    // A floor of the same model kind keeps the model, loaded again and back
    // in the scene.
    EXPECT_EQ(dunGetMapModel(), mapModel);
    EXPECT_EQ(mapModel->queryA(), 1);
    EXPECT_EQ(mapModel->queryB(), 1);

    // Two steps to the exit: the arrival asks whether to leave.
    EXPECT_EQ(stepFrames({kUsageLeft}), 7);
    platform::injectKey(kUsageLeft, true);
    ASSERT_TRUE(framesUntil([] { return dunLoopGetState() == 31; })) << "state " << dunLoopGetState();
    platform::injectKey(kUsageLeft, false);
    EXPECT_EQ(std::make_pair(int(player.cellX), int(player.cellZ)), std::make_pair(2, 2));
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    frames(10);
    EXPECT_EQ(dunLoopGetState(), 31) << "the question waits";
    // Yes (the box opens on no): the escape event, the ending states, state
    // 82, then part 72, which goes on to the town after a town trip.
    press({kUsageLeft});
    press({kUsageReturn});
    EXPECT_EQ(VxMessageBoxResult(), kVxMessageBoxYes);
    ASSERT_TRUE(untilRunOver());
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 80; })) << "part " << int(partGetCurrent());
    EXPECT_EQ(runGetOutcome(), 0);
    EXPECT_FALSE(dunIsStarted());
    EXPECT_EQ(dunGetMapModel(), nullptr) << "destroyed by the stop";
    // Part 80 is the town, which shows its layout; the test ends it there.
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
    testsupport::endTown();
    EXPECT_EQ(townGetWork(), nullptr);
}

// The object's model built, in the scene and shown, standing at the centre
// of the cell with the motions of its composition.
void expectModelAt(const CHR_BASE& object, int x, int z, std::uint32_t motions)
{
    CModel* model = chrGetModel(&object);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->hasObject()) << "model slot " << object.modelSlot;
    EXPECT_EQ(model->getAttachState(), 1);
    EXPECT_EQ(model->getParent(), nullptr) << "in the scene itself";
    EXPECT_TRUE(model->isVisible());
    float position[4] = {};
    ASSERT_TRUE(ism2DbGetPosition(model->object()->database, position));
    EXPECT_FLOAT_EQ(position[0], dunCellToWorld(x));
    EXPECT_FLOAT_EQ(position[1], 0.0f);
    EXPECT_FLOAT_EQ(position[2], dunCellToWorld(z));
    EXPECT_EQ(ism2ObjGetAnimationBankCount(model->object()), motions);
}

TEST_F(DungeonRunFrame, AFloorsCrateAndChestStandAsTheirModelsOnTheirCellsAndTheNextFloorsAndItsEnemyTakeTheirPlace)
{
    runSetStartFloorId(kObjectFloor);
    enterFirstFloor();
    ASSERT_EQ(runGetFloorId(), kObjectFloor);
    const CHR_BASE& crate = *mapGetChrSlot(50);
    const CHR_BASE& chest = *mapGetChrSlot(70);
    ASSERT_TRUE(crate.IsActive());
    ASSERT_TRUE(chest.IsActive());
    EXPECT_EQ(crate.GetObjKind(), 5);
    EXPECT_EQ(crate.GetModelValue(), 4);
    EXPECT_EQ(chest.GetObjKind(), 6);
    EXPECT_EQ(chest.GetModelValue(), 6);
    expectModelAt(crate, 3, 1, 0);
    expectModelAt(chest, 5, 2, 3);
    // The loading screen sets them up again in place: both rebuilt, in the
    // scene once. (A rebuilt object may well stand at the address its
    // predecessor was freed from, so the count says they were rebuilt.)
    EXPECT_EQ(dunRegisterFollowerModels(), 2);
    expectModelAt(crate, 3, 1, 0);
    expectModelAt(chest, 5, 2, 3);
    frames(3);
    EXPECT_EQ(dunLoopGetState(), 28);
    expectModelAt(chest, 5, 2, 3);
    EXPECT_FALSE(chrGetModel(&chest)->isAnimationStopped()) << "the shut chest plays its first motion";

    // Down onto the stairs: floor 7's chest takes box slot 70 with a model of
    // its own, built from the data preloaded for the run; the crate's is gone.
    CModel* crateModel = chrGetModel(&crate);
    platform::injectKey(kUsageDown, true);
    ASSERT_TRUE(untilState(38)) << "state " << dunLoopGetState();
    platform::injectKey(kUsageDown, false);
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(runGetFloorId(), kObjectFloor + 1);
    EXPECT_FALSE(crate.IsActive());
    EXPECT_FALSE(crateModel->hasObject());
    EXPECT_EQ(crateModel->getAttachState(), 0);
    ASSERT_TRUE(chest.IsActive());
    expectModelAt(chest, 3, 1, 3);
    // The floor's enemy, its model loaded while the floor loaded, stands in
    // the scene on its cell too.
    const CHR_BASE& imp = *mapGetChrSlot(0);
    ASSERT_TRUE(imp.IsActive());
    EXPECT_EQ(imp.GetChrId(), kImp);
    expectModelAt(imp, 5, 1, 0);

    // The run's end releases the models and the data they were built from.
    CModel* chestModel = chrGetModel(&chest);
    dunLoopSetState(82);
    ASSERT_TRUE(untilRunOver());
    EXPECT_FALSE(chestModel->hasObject());
    EXPECT_EQ(chestModel->getAttachState(), 0);
    EXPECT_EQ(preloadGetEntry(21)->image, nullptr) << "the chest's model file";
    EXPECT_EQ(preloadGetEntry(2)->texture, nullptr) << "the crate's texture";
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartTown; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
    testsupport::endTown();
}

TEST_F(DungeonRunFrame, AFloorWhoseObjectModelFilesAreMissingLoadsWithItsObjectsWithoutModels)
{
    // Table A names a folder the archives do not hold, for this test only.
    struct MissingFiles {
        MissingFiles()
        {
            const std::vector<std::uint8_t> table = objectModelTable("/vorlanth/ModelGone");
            loaded = compLoadTableA(table.data(), static_cast<std::int32_t>(table.size()));
        }
        ~MissingFiles()
        {
            const std::vector<std::uint8_t> table = objectModelTable("/vorlanth/ModelObj");
            compLoadTableA(table.data(), static_cast<std::int32_t>(table.size()));
        }
        bool loaded = false;
    } missing;
    ASSERT_TRUE(missing.loaded);
    runSetStartFloorId(kObjectFloor);
    enterFirstFloor();
    for (int slot : {50, 70}) {
        const CHR_BASE& object = *mapGetChrSlot(slot);
        ASSERT_TRUE(object.IsActive()) << slot;
        const CModel* model = chrGetModel(&object);
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->hasObject()) << slot;
        EXPECT_EQ(model->getAttachState(), 0) << slot;
    }
    EXPECT_EQ(dunRegisterFollowerModels(), 0);
    frames(3);
    EXPECT_EQ(dunLoopGetState(), 28);
}

TEST_F(DungeonRunFrame, AnIconLoaderThatNeverEndsHoldsTheFloorLoadOnlyUntilItsWaitRunsOut)
{
    // The icon models' loader hangs until the test lets it go; the guard
    // lets it go however the test ends, before the run's stop joins it.
    static std::atomic<bool> letGo;
    letGo = false;
    struct LoaderGuard {
        MapIconModelLoader previous = iconSetModelLoader([](CModel&, const char*, const char*, int) {
            while (!letGo)
                threadSleep(1000);
            return false;
        });
        ~LoaderGuard()
        {
            letGo = true;
            iconSetModelLoader(previous);
        }
    } guard;
    ASSERT_TRUE(partShift(71, 0, nullptr));
    ASSERT_TRUE(untilState(1));
    // The floor's own load ends long before the icons' wait of 101 checks
    // runs out on the 102nd frame; the floor goes on without them.
    int waited = 0, loadedAt = -1;
    while (dunLoopGetState() == 1 && waited < 2000) {
        frame();
        ++waited;
        if (loadedAt < 0 && dunFloorLoadDone() != 0)
            loadedAt = waited;
    }
    ASSERT_GE(loadedAt, 0);
    ASSERT_LT(loadedAt, 102) << "the floor's load was not done before the icons' wait ran out";
    EXPECT_EQ(waited, 102);
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    // The icons stay hidden and untouched while their loader runs; the run
    // goes on.
    EXPECT_FALSE(iconsLoaded());
    iconSetKind(0, 3);
    iconShowAll(1);
    EXPECT_EQ(iconGet(0)->state, 0);
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageRight}), 7);
    EXPECT_EQ(cellOf(*chrGetPlayer()), std::make_pair(3, 1));
    // Once let go the loader gives its models up and ends.
    letGo = true;
    EXPECT_TRUE(framesUntil([] { return iconsLoaded(); }));
    EXPECT_EQ(iconSet().failedModels, 3);
}

TEST_F(DungeonRunFrame, EffectTwentySevenRevivesThePlayerOnceTheDeathMotionHasRun)
{
    enterFirstFloor();
    PC_CHR& player = strikeDown();
    ASSERT_TRUE(player.AddEffect(27, 1, 99, 2));
    ASSERT_TRUE(framesUntil([&player] { return player.GetHp() != 0; }));
    EXPECT_EQ(player.GetHp(), player.GetMaxHp());
    EXPECT_FALSE(player.HasEffect(27));
    EXPECT_EQ(player.GetState(), 0);
    frames(5);
    EXPECT_EQ(dunLoopGetState(), 28) << "the run goes on";
    EXPECT_EQ(runGetOutcome(), 0);
}

TEST_F(DungeonRunFrame, AKindOneDeathPaysThePenaltyOnceThenShowsTheResult)
{
    runSetDungeonKind(1);
    enterFirstFloor();
    progSetCharaFlag(4, 1); // a partner is left
    ASSERT_TRUE(itemGetBag()->AddById(kHerb, false, 2));
    runAddMoneyPicked(300);
    strikeDown();
    const std::vector<int> states = statesUntil([] { return dunLoopGetState() == 48; });
    EXPECT_EQ(states, (std::vector<int>{28, 39, 64, 66, 48}));
    EXPECT_EQ(runGetOutcome(), 1);
    EXPECT_TRUE(progTestFlag(228));
    EXPECT_LT(itemGetBag()->FindById(kHerb), 0) << "the bag is lost";
    EXPECT_EQ(runGetMoneyPicked(), 0u);
    // The results end the run.
    EXPECT_TRUE(untilRunOver());
}

TEST_F(DungeonRunFrame, BeforeABossTheLastResortSkillIsCappedAtItsHitPointsAndTheRunEndsOnce)
{
    runSetDungeonKind(1);
    runSetBossIndex(1);
    enterFirstFloor();
    progSetCharaFlag(4, 1); // a partner is left
    // Statistics up to their base, no damage bound below the skill's.
    params({{249, 100.0f}, {250, 100.0f}, {251, 0.0f}});
    CHR_BASE& boss = greatBossOn(6, 2, 1'000);
    strikeDown();
    // The skill brings the boss to 0; the penalty runs once on the way out
    // of a boss other than the last.
    const std::vector<int> states = statesUntil([] { return dunLoopGetState() == 48; });
    EXPECT_EQ(states, (std::vector<int>{28, 53, 39, 64, 66, 48}));
    EXPECT_EQ(dunLastResortChosenSkill(), 495);
    EXPECT_EQ(boss.GetHp(), 0u);
    EXPECT_EQ(shown.lines("log 14"), std::vector<std::string>{"log 14 1,000"});
    EXPECT_EQ(runGetOutcome(), 1);
    EXPECT_TRUE(progTestFlag(228));
    EXPECT_TRUE(untilRunOver());
}

TEST_F(DungeonRunFrame, CharacterElevenUnderFlag96StartsTheFloorAgainWithBossAndPlayerInPlace)
{
    runSetDungeonKind(1);
    runSetStartFloorId(2);
    runGet().head.SetChrId(kGreatBoss);
    PC_CHR& player = *chrGetPlayer();
    player.SetChrId(11);
    progSetFlag(96);
    progSetCharaFlag(4, 1);
    ASSERT_TRUE(partShift(71, 0, nullptr));
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    CHR_BASE* boss = chrGetVorlanth();
    ASSERT_NE(boss, nullptr) << "the boss of the start cell";
    EXPECT_EQ(cellOf(*boss), std::make_pair(1, 1));
    boss->SetBaseMaxHp(100'000'000);
    boss->SetHp(100'000'000, 0);
    // Both away from where the floor placed them.
    placeOnCell(*boss, 3, 1);
    placeOnCell(player, 3, 2);
    params({{249, 100.0f}, {250, 100.0f}, {251, 0.0f}});
    strikeDown();
    const std::vector<int> states = statesUntil([] { return dunLoopGetState() == 29; });
    EXPECT_EQ(states, (std::vector<int>{28, 53, 39, 64, 66, 81, 29}));
    EXPECT_NE(boss->GetHp(), 0u) << "the boss stood the last resort";
    EXPECT_EQ(cellOf(*boss), std::make_pair(1, 1));
    EXPECT_EQ(dunGetCellChr(1, 1), boss);
    EXPECT_EQ(cellOf(player), std::make_pair(4, 2));
    EXPECT_EQ(dunGetCellChr(2, 4), &player);
    EXPECT_EQ(player.GetHp(), player.GetMaxHp()) << "the player starts again";
    EXPECT_FALSE(progTestFlag(228)) << "no penalty";
    frames(5);
    EXPECT_EQ(dunLoopGetState(), 28) << "the run goes on";
    progClearFlag(96);
}

TEST_F(DungeonRunFrame, LeavingIsRefusedUnderFlag197AndGivingUpReturnsToTheTitle)
{
    enterFirstFloor();
    // Leaving under flag 197 asks nothing and goes back to the map.
    progSetFlag(197);
    menuAnswers([](DunMenuRequest& hud) { hud.leaveRequested = 1; });
    EXPECT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr);
    EXPECT_EQ(runGetOutcome(), 0);
    progClearFlag(197);

    // Giving up asks (the box opens on no); yes fades out to the title.
    menuAnswers([](DunMenuRequest& hud) { hud.giveUpRequested = 1; });
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    press({kUsageLeft});
    press({kUsageReturn});
    EXPECT_EQ(VxMessageBoxResult(), kVxMessageBoxYes);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 60; })) << "part " << int(partGetCurrent());
    EXPECT_EQ(runGetOutcome(), 0);
    EXPECT_TRUE(untilRunOver());
}

TEST_F(DungeonRunFrame, ASuspendSaveLeftWithoutASaveGoesBackToTheMapAndOneMadeReturnsToTheTitle)
{
    // The save list answers as scripted: left at once, then slot 3 taken.
    // The game's own list comes back with the test's end.
    struct ScriptedList {
        ScriptedList()
        {
            testsupport::ScriptedFileList::reset({-2});
            const SaveDataHooks hooks = testsupport::ScriptedFileList::hooks();
            saveDataSetHooks(&hooks);
        }
        ~ScriptedList()
        {
            SaveDataHooks game;
            game.fileListOpen = fileListOpen;
            game.fileListUpdate = fileListUpdate;
            game.fileListClose = fileListClose;
            game.quitRequested = libWinIsQuitRequested;
            game.writeDone = saveSetWriteDone;
            saveDataSetHooks(&game);
        }
    } scripted;
    enterFirstFloor();
    menuAnswers([](DunMenuRequest& hud) { hud.suspendRequested = 1; });
    EXPECT_EQ(dunLoopGetState(), 44);
    EXPECT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(testsupport::ScriptedFileList::openedAsSave, 1) << "the list opens to save";
    EXPECT_EQ(dunGetReturnToTitle(), 0);
    EXPECT_EQ(partGetCurrent(), 70);

    testsupport::ScriptedFileList::reset({-1, 3});
    menuAnswers([](DunMenuRequest& hud) { hud.suspendRequested = 1; });
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 60; })) << "part " << int(partGetCurrent());
    EXPECT_EQ(smpGetResult(), 0);
    EXPECT_EQ(smpGetChosenSlot(), 3);
    EXPECT_EQ(dunGetReturnToTitle(), 0) << "taken by the part's end";
    EXPECT_TRUE(untilRunOver());
}

TEST_F(DungeonRunFrame, TheHudFollowsThePlayersHitPointsAndEndsWithThePartAsEveryPopupDoes)
{
    const int layoutsBefore = liveLayouts();
    // Hit points and statistics up to their base, damage up to 1000.
    params({{249, 100.0f}, {164, 1000.0f}});
    PC_CHR& player = *chrGetPlayer();
    player.SetHp(200, 0);
    player.hitMode = 1; // as the player's set-up makes it: enemies strike it
    enterFirstFloor();
    const DungeonHudWork* hud = dungeonHudWork();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->layout, nullptr) << "battle_senjin.CL3 loaded";
    EXPECT_EQ(tiGetLayoutState(hud->layout), kTiLayoutOpen);
    EXPECT_EQ(dunMenuRequest().hidden, 0) << "slid in when the floor began";
    EXPECT_EQ(tiIsPartHidden(tiFindLayoutPart(hud->layout, "cockpit")), 0);
    for (const DunPopupHead* popup : {&criticalPopup().head, &damagePcPool().records[19].head,
                                      &damageEnemyPool().records[0].head, &missPopup().head,
                                      &extraMovePopup().head, &skillNamePopup().head})
        EXPECT_NE(popup->layout, nullptr);
    // The HUD, 40 damage numbers and four more popups.
    EXPECT_EQ(liveLayouts(), layoutsBefore + 1 + 40 + 4);
    EXPECT_EQ(partNumber(hudPart("HP", "HPcurrent")), 200);
    EXPECT_FLOAT_EQ(partGaugeFill(tiFindLayoutPart(hud->layout, "HPber")), 1.0f);

    // The slime next to the player strikes it. The player takes one-point
    // strikes here so that the hit lands and the HUD shows exactly 199.
    CHR_BASE& slime = slimeOn(2, 2);
    player.hitMode = 2;
    CBattle& battle = battleGet();
    battle.SetParticipants(&slime, &player, 2, 2, 2, 1);
    battle.SetAttackKind(kBattleAttack);
    battle.SetActive(1);
    battle.Resolve();
    battle.ApplyAllHits();
    battle.SetActive(0);
    ASSERT_EQ(player.GetHp(), 199u);
    frame();
    EXPECT_EQ(partNumber(hudPart("HP", "HPcurrent")), 199);
    EXPECT_EQ(partNumber(hudPart("HP", "HPmax")), 200);
    EXPECT_FLOAT_EQ(partGaugeFill(tiFindLayoutPart(hud->layout, "HPber")), 0.995f);

    // The run's end closes them all; the HUD's close heals the player.
    dunLoopSetState(82);
    ASSERT_TRUE(framesUntil([] { return !dunIsStarted(); }));
    frames(2);
    EXPECT_EQ(dungeonHudWork(), nullptr);
    EXPECT_EQ(liveLayouts(), layoutsBefore);
    for (const DunPopupHead* popup : {&criticalPopup().head, &damagePcPool().records[19].head,
                                      &damageEnemyPool().records[0].head, &missPopup().head,
                                      &extraMovePopup().head, &skillNamePopup().head})
        EXPECT_EQ(popup->layout, nullptr);
    EXPECT_EQ(player.GetHp(), 200u);
}

TEST_F(DungeonRunFrame, TheMenuKeyOpensTheBattleMenuWhoseRingWrapsAndWhoseChoiceReachesTheLoop)
{
    enterFirstFloor();
    ASSERT_NO_FATAL_FAILURE(openBattleMenu());
    const BattleMenuWork& menu = *battleMenuWork();
    TiPart* ring = tiFindLayoutPart(menu.layout, "menu_list");
    auto slotPatterns = [ring](int slot) { return partPatterns(tiFindPart(ring, std::to_string(slot).c_str())); };
    EXPECT_EQ(menu.cursor.row, kBattleMenuStatus);
    // Left three times: help, options, then round to giving up, the last of
    // the seven; the ring shows it in the middle with leaving on its left.
    for (const int entry : {kBattleMenuHelp, kBattleMenuOptions, kBattleMenuGiveUp}) {
        press({kUsageLeft});
        EXPECT_EQ(menu.cursor.row, entry);
    }
    ASSERT_TRUE(framesUntil([&menu] { return menu.rotating == kBattleMenuRotateNone; })) << "the ring has turned";
    frame(); // its slots show where it came to rest
    EXPECT_EQ(slotPatterns(1), 1u << 6);
    EXPECT_EQ(slotPatterns(2), 1u << 3);
    EXPECT_EQ(slotPatterns(3), 1u << 4);
    // Giving up: the menu closes, the HUD hands the answer to the loop, which
    // asks; no (the box opens on no) goes back to the map.
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    EXPECT_EQ(battleMenuWork(), nullptr);
    EXPECT_EQ(dunLoopGetState(), 45);
    EXPECT_EQ(dunMenuRequest().state, 0);
    frames(10);
    press({kUsageReturn});
    EXPECT_EQ(VxMessageBoxResult(), kVxMessageBoxNo);
    EXPECT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(runGetOutcome(), 0);
}

TEST_F(DungeonRunFrame, AStruckEnemysNumberShowsOverItOnTheFrameOfTheAttackAndGoesAfterItsFrames)
{
    enterFirstFloor();
    params({{249, 100.0f}, {164, 1000.0f}});
    CHR_BASE& slime = slimeOn(2, 2); // below the player
    slime.SetBaseMaxHp(5000);
    slime.SetHp(5000, 0);
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageDown}), 0) << "the step turns the player toward the slime";
    presentForReal();
    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    const std::uint64_t damage = 5000 - slime.GetHp();
    ASSERT_GT(damage, 0u) << "struck";
    // The number of the first record, over the slime.
    const DamagePopup& record = damagePcPool().records[0];
    EXPECT_EQ(record.chr, &slime);
    TiPart* number = tiFindLayoutPart(record.head.layout, "damage");
    EXPECT_EQ(tiIsPartHidden(number), 0);
    EXPECT_EQ(partNumber(number), static_cast<std::int64_t>(damage));
    float x = 0.0f, y = 0.0f, at[3] = {};
    mapCamProject(slime.position[0], slime.position[1] + 1.5f, slime.position[2], &x, &y);
    tiGetPartWorldPosition(number, at);
    // The popups take places relative to the screen's centre.
    EXPECT_FLOAT_EQ(at[0], x - 960.0f - 20.0f);
    EXPECT_FLOAT_EQ(at[1], y - 540.0f + 20.0f);
    // It shows on the attack's frame and the 30 of its animation, then hides.
    int visible = 0;
    while (tiIsPartHidden(number) == 0 && visible < 100) {
        ++visible;
        frame();
    }
    EXPECT_EQ(visible, 1 + 30);
    EXPECT_NE(tiIsPartHidden(tiFindLayoutPart(record.head.layout, "text")), 0);
}

TEST_F(DungeonRunFrame, TheSkillsEntrySlidesOutTheSkillListWhichACancelSlidesBack)
{
    enterFirstFloor();
    ASSERT_NO_FATAL_FAILURE(openBattleMenu());
    press({kUsageRight});
    ASSERT_EQ(battleMenuWork()->cursor.row, kBattleMenuSkills);
    press({kUsageReturn});
    // The menu's answer goes round the loop to the command input, which
    // asks the HUD for its skill list.
    // The list rests beyond the right edge of the screen until then.
    TiPart* list = tiFindLayoutPart(dungeonHudWork()->layout, "skill_list");
    auto listX = [list] {
        float at[3];
        return tiGetPartWorldPosition(list, at)[0];
    };
    EXPECT_GT(listX(), 1920.0f);
    ASSERT_TRUE(framesUntil([] { return dunMenuRequest().state == 4; })) << "HUD state " << dunMenuRequest().state;
    EXPECT_EQ(battleMenuWork(), nullptr);
    EXPECT_EQ(dunLoopGetState(), 30);
    EXPECT_EQ(dunMenuRequest().skillListRequested, 0);
    frames(10);
    EXPECT_FLOAT_EQ(listX(), 1164.0f) << "slid in";
    press({kUsageBackspace});
    frames(3);
    EXPECT_EQ(dunMenuRequest().state, 5) << "the list slides back before the loop takes the answer";
    EXPECT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_GT(listX(), 1920.0f);
    EXPECT_EQ(dunMenuRequest().state, 0);
    EXPECT_EQ(dunMenuRequest().skillDecided, 0);
}

TEST_F(DungeonRunFrame, TheSkillListsInformationKeyShowsTheSkillPopupAndTheListWaitsForItsClose)
{
    PC_CHR& player = *chrGetPlayer();
    player.SetCapacity(8); // a test before this one may have left a bare player
    ASSERT_TRUE(player.AddSkill(kFlare));
    enterFirstFloor();
    ASSERT_NO_FATAL_FAILURE(openBattleMenu());
    press({kUsageRight});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return dunMenuRequest().state == 4; })) << "HUD state " << dunMenuRequest().state;
    ASSERT_GE(hudSelectedEntry(*dungeonHudWork()), 0) << "the skill is listed";
    press({kUsageI});
    EXPECT_EQ(dunMenuRequest().state, 6);
    VxSkillInfoWork* popup = VxSkillInfoGetWork();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->skill, kFlare);
    EXPECT_EQ(VxSkillInfoState(), kVxSkillInfoOpen);
    ASSERT_TRUE(framesUntil([] { return VxSkillInfoGetWork() != nullptr && VxSkillInfoGetWork()->gridList != nullptr; }));
    frames(5);
    EXPECT_EQ(dunMenuRequest().state, 6) << "the list waits";
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxSkillInfoState() == kVxSkillInfoClosed; }));
    EXPECT_TRUE(framesUntil([] { return dunMenuRequest().state == 4; }));
    press({kUsageBackspace});
    EXPECT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    player.RemoveSkill(kFlare);
}

TEST_F(DungeonRunFrame, InAKindOneRunTheHudShowsTheGreatBossesHitPointsInGroupsOfThreeDigits)
{
    runSetDungeonKind(1);
    runSetBossIndex(1);
    // The boss fight's hit points as its notice in the town starts them: a
    // pool of 100,000,000 that caps what the HUD shows.
    params({{265, 1.0f}});
    chrStartVorlanthHp(kGreatBoss);
    enterFirstFloor();
    ASSERT_NE(dungeonHudWork(), nullptr);
    ASSERT_NE(dungeonHudWork()->layout, nullptr) << "battle_boss.CL3 loaded";
    CHR_BASE& boss = greatBossOn(6, 2, 1'234'567);
    frame();
    struct Group {
        const char* number;
        const char* unit;
        std::int64_t value; // -1: hidden with its unit
    } const groups[] = {
        {"HP1", nullptr, 567}, {"HP2", "man", 234}, {"HP3", "oku", 1}, {"HP4", "tyou", -1}, {"HP5", "cyou", -1},
    };
    for (const Group& g : groups) {
        TiPart* number = hudPart("vorlanth gage1", g.number);
        EXPECT_EQ(tiIsPartHidden(number) != 0, g.value < 0) << g.number;
        if (g.value >= 0) {
            EXPECT_EQ(partNumber(number), g.value) << g.number;
        }
        if (g.unit != nullptr) {
            EXPECT_EQ(tiIsPartHidden(hudPart("vorlanth gage1", g.unit)) != 0, g.value < 0) << g.unit;
        }
    }
    // Fewer hit points show on the next frame, in one group.
    boss.SetHp(999, 0);
    frame();
    EXPECT_EQ(partNumber(hudPart("vorlanth gage1", "HP1")), 999);
    EXPECT_NE(tiIsPartHidden(hudPart("vorlanth gage1", "HP2")), 0);
    chrResetVorlanthHpTables();
}

// The battle item set over a bag of a potion (kind 4) and a herb (kind 5).
TEST_F(DungeonRunFrame, TheBattleItemSetCancelledBringsTheMenuBackAndAUsedItemEndsIt)
{
    playerForPictures();
    enterFirstFloor();
    itemGetBag()->Clear();
    ASSERT_TRUE(itemGetBag()->AddById(kHerb, false, 1));
    ASSERT_TRUE(itemGetBag()->AddById(kPotion, false, 2));
    auto openItems = [] {
        const std::pair<int, int> cell = cellOf(*chrGetPlayer());
        ASSERT_NO_FATAL_FAILURE(openBattleMenu());
        press({kUsageRight});
        press({kUsageRight});
        ASSERT_EQ(battleMenuWork()->cursor.row, kBattleMenuItems);
        EXPECT_EQ(cellOf(*chrGetPlayer()), cell) << "the menu's keys do not move the player";
        press({kUsageReturn});
        ASSERT_TRUE(framesUntil([] {
            const ItemMenuWork* items = itemMenuGetWork();
            return items != nullptr && items->layout != nullptr && !popupAnimIsBusy(&items->anim) &&
                   tiGetLayoutState(items->layout) == kTiLayoutOpen;
        }));
        frame();
    };
    ASSERT_NO_FATAL_FAILURE(openItems());
    ItemMenuWork* items = itemMenuGetWork();
    EXPECT_EQ(items->bag->GetItem(0)->id, kHerb) << "sorted by id";
    EXPECT_EQ(items->listItemCount, 2);
    EXPECT_EQ(dunLoopGetState(), 30) << "the loop waits while the screen is open";

    // A cancel: the menu comes back on its items entry.
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return itemMenuGetWork() == nullptr; }));
    ASSERT_TRUE(framesUntil([] { return battleMenuWork() != nullptr && battleMenuWork()->layout != nullptr; }));
    ASSERT_TRUE(framesUntil([] { return !popupAnimIsBusy(&battleMenuWork()->anim); }));
    EXPECT_EQ(battleMenuWork()->cursor.row, kBattleMenuItems);
    press({kUsageBackspace});
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    ASSERT_TRUE(framesUntil([] { return battleMenuWork() == nullptr; }));

    // The herb cannot be used here: the action choice stays.
    ASSERT_NO_FATAL_FAILURE(openItems());
    items = itemMenuGetWork();
    press({kUsageReturn});
    ASSERT_EQ(items->state, kItemMenuAction);
    EXPECT_EQ(items->chosenIndex, 0);
    frames(3);
    presentForReal();
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/dungeon", "battle_item_set", 16))
        << "the herb's action choice, its use entry in the refused colour";
    press({kUsageReturn});
    EXPECT_EQ(items->state, kItemMenuAction) << "refused";
    press({kUsageBackspace});
    ASSERT_EQ(items->state, kItemMenuList);
    EXPECT_EQ(items->chosenIndex, -1);

    // The potion used: the slime in front is the target, the menu is over
    // and the turn takes the use: the line of its use, its effect on the
    // wounded player and one potion fewer.
    params({{249, 100.0f}}); // hit points up to their base
    PC_CHR& player = *chrGetPlayer();
    ASSERT_EQ(player.GetMaxHp(), 200U);
    player.SetHp(150, 0);
    const std::uint64_t woundedHp = player.GetHp();
    const std::pair<int, int> cell = cellOf(*chrGetPlayer());
    press({kUsageDown});
    EXPECT_EQ(cellOf(*chrGetPlayer()), cell) << "nor do the screen's";
    press({kUsageReturn});
    ASSERT_EQ(items->state, kItemMenuAction);
    frames(3);
    int frontX = 0, frontZ = 0;
    chrGetFrontCell(chrGetPlayer(), &frontX, &frontZ);
    CHR_BASE& slime = slimeOn(frontX, frontZ);
    // The participants as the frame of the choice leaves them.
    CHR_BASE* target = nullptr;
    frameObserver() = [&target] {
        const ItemMenuWork* work = itemMenuGetWork();
        if (target == nullptr && work != nullptr && work->actionReported != 0)
            target = battleGet().GetTarget();
    };
    press({kUsageReturn});
    frameObserver() = nullptr;
    EXPECT_EQ(target, &slime);
    EXPECT_EQ(actionGet().item, itemGetBag()->GetItem(1));
    ASSERT_TRUE(framesUntil([] { return itemMenuGetWork() == nullptr; }));
    frames(2);
    EXPECT_EQ(battleMenuWork(), nullptr) << "the menu does not come back";
    EXPECT_NE(dunLoopGetState(), 30);
    EXPECT_EQ(dunMenuRequest().itemUseKind, kItemMenuReportUse);
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(player.GetHp(), woundedHp + 30);
    ASSERT_GE(itemGetBag()->FindById(kPotion), 0);
    EXPECT_EQ(itemGetBag()->GetCount(itemGetBag()->FindById(kPotion)), 1);
    std::vector<std::string> lines;
    for (int i = kTextLogEntries - 3; i < kTextLogEntries; ++i)
        lines.emplace_back(textLogState().log[i]);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.ends_with(" used the potion!"); }),
              lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "Mended 300,000.") << "its gain, as the log writes hit points";

    // The second action on the herb: reported as 6, and the menu opens again
    // afterwards.
    ASSERT_NO_FATAL_FAILURE(openItems());
    items = itemMenuGetWork();
    press({kUsageReturn});
    frames(3);
    press({kUsageDown});
    press({kUsageReturn});
    EXPECT_EQ(actionGet().kind, kActionUse);
    ASSERT_TRUE(framesUntil([] { return itemMenuGetWork() == nullptr; }));
    EXPECT_EQ(dunMenuRequest().itemUseKind, kItemMenuReportSecond);
    EXPECT_TRUE(framesUntil([] { return playerGetActionState() == kActItemGone || dunLoopGetState() == 28; }));
}

TEST_F(DungeonRunFrame, TheStatusScreenOpensFromTheMenuOverTheBattleBackgroundAndBringsTheMenuBack)
{
    enterFirstFloor();
    ASSERT_NO_FATAL_FAILURE(openBattleMenu());
    ASSERT_EQ(battleMenuWork()->cursor.row, kBattleMenuStatus);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return statusGetWork() != nullptr && statusGetWork()->layout != nullptr; }));
    EXPECT_EQ(statusGetWork()->background, 1);
    // The menu closes its layout with its own animation while the screen's
    // layout loads: which of the two ends first depends on the loader's pace
    // (on a busy machine the screen's can be built first).
    EXPECT_TRUE(framesUntil([] { return battleMenuWork() == nullptr || battleMenuWork()->layout == nullptr; }))
        << "the menu's layout makes way for the screen";
    ASSERT_NE(battleMenuWork(), nullptr) << "the menu waits for the screen";
    ASSERT_TRUE(framesUntil([] { return !popupAnimIsBusy(&statusGetWork()->anim); }));
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return statusGetWork() == nullptr; }));
    ASSERT_TRUE(framesUntil([] { return battleMenuWork() != nullptr && battleMenuWork()->layout != nullptr; }));
    ASSERT_TRUE(framesUntil([] { return !popupAnimIsBusy(&battleMenuWork()->anim); }));
    EXPECT_EQ(battleMenuWork()->cursor.row, kBattleMenuStatus);
    press({kUsageBackspace});
    EXPECT_TRUE(untilState(28)) << "state " << dunLoopGetState();
}

TEST_F(DungeonRunFrame, ASkillsSequenceShowsTheSkillsNameAndTheNumberItAsksFor)
{
    enterFirstFloor();
    PC_CHR& player = *chrGetPlayer();
    ASSERT_STREQ(chrEveSkillSeqFile(kFlare, 1), "/vorlanth/ChrEventData/skill_pc01/01005.dat");
    player.AddToDamageTotal(7);
    SkillTargetContext::SetSkill(kFlare);
    dunLoopSetState(52);
    // The window's show byte comes with the sequence's start; its layout
    // shows the text on its next update.
    ASSERT_TRUE(framesUntil([] { return skillNamePopup().show == 1; }));
    frame();
    EXPECT_EQ(skillNamePopup().skillId, kFlare);
    EXPECT_EQ(tiIsPartHidden(tiFindLayoutPart(skillNamePopup().head.layout, "text")), 0);
    // The player's number goes to the numbers of damage the party takes.
    auto playersRecord = []() -> const DamagePopup* {
        for (const DamagePopup& r : damageEnemyPool().records)
            if (r.number == 70000)
                return &r;
        return nullptr;
    };
    ASSERT_TRUE(framesUntil([&] { return playersRecord() != nullptr; }));
    const DamagePopup& record = *playersRecord();
    TiPart* number = tiFindLayoutPart(record.head.layout, "damage");
    // A sequence's number waits 6 frames, the frame that queued it the first.
    int hidden = 0;
    while (tiIsPartHidden(number) != 0 && hidden < 100) {
        ++hidden;
        frame();
    }
    EXPECT_EQ(hidden, 5);
    EXPECT_EQ(partNumber(number), 70000);
    EXPECT_TRUE(framesUntil([] { return dunLoopGetState() != 52; })) << "the sequence ends";
    SkillTargetContext::Clear();
}

TEST_F(DungeonRunFrame, TheTurnCycleMovesOnceAFrameInTheTurnFlowAndRestsInOtherStates)
{
    enterFirstFloor();
    TurnCallbacks callbacks = turnDefaultCallbacks();
    callbacks.playerDone = countingPlayerDone;
    TurnPhaseCtrl::Init(callbacks);
    frame();
    ASSERT_TRUE(TurnPhaseCtrl::IsPhase(1)) << "the player's phase waits for its command";
    struct Case {
        int state;
        int updates; // in five frames
    } const cases[] = {{28, 5}, {30, 0}, {28, 5}};
    for (const Case& c : cases) {
        dunLoopSetState(c.state);
        g_playerDoneCalls = 0;
        frames(5);
        EXPECT_EQ(dunLoopGetState(), c.state);
        EXPECT_EQ(g_playerDoneCalls, c.updates) << "state " << c.state;
    }
    dunLoopSetState(28);
    TurnPhaseCtrl::Init(turnDefaultCallbacks());
}

TEST_F(DungeonRunFrame, StepsIntoTheMonsterRoomShutTheGatesAndFillItUntilItsEnemiesFlyAway)
{
    enterFirstFloor();
    // Floor 1's enemies are slimes; the room over cells (4, 1)..(7, 2) is the
    // armed monster room, a room of the grid; an open gate at (1, 2).
    const std::vector<std::uint8_t> lists = enemyListFile({{1, {kSlime}}});
    ASSERT_TRUE(groupLoadEnemyLists(lists.data(), static_cast<std::int32_t>(lists.size())));
    CMapEveMHouse& room = roomEveMonsterHouse();
    room.active = room.armed = 1;
    const int area[4] = {4, 1, 7, 2};
    std::copy(area, area + 4, room.rect);
    std::copy(area, area + 4, room.inner);
    for (int z = 1; z <= 2; ++z)
        for (int x = 4; x <= 7; ++x)
            dunGetCellRecord(z, x)->room = 0;
    DunCell* gate = dunGetCellRecord(2, 1);
    gate->kind = kCellKindGate;
    gate->param1 = 0;
    testsupport::ObjectModelFakeScope loader;
    const int floorMusic = dunFloorMusic().musicNumber;

    // Two steps right: the second enters the room, whose event begins as
    // the player stands in it.
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageRight}), 7);
    EXPECT_EQ(stepFrames({kUsageRight}), 7);
    ASSERT_TRUE(untilState(25)) << "state " << dunLoopGetState();
    frame(); // the event's first frame
    EXPECT_EQ(cellOf(*chrGetPlayer()), std::make_pair(4, 1));
    EXPECT_EQ(gate->param1, 1) << "every gate shuts";
    EXPECT_FALSE(room.IsArmed());
    EXPECT_EQ(shown.lines("log 267"), std::vector<std::string>{"log 267"});
    ASSERT_EQ(dunRoomSpawnCount(), 5);
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(loader.fake().loads, 5) << "each spawn's model loaded in turn";
    std::vector<CHR_BASE*> spawned;
    for (int i = 0; i < 5; ++i) {
        CHR_BASE* enemy = mapGetChrSlot(dunRoomSpawnSlot(i));
        EXPECT_EQ(enemy->GetChrId(), kSlime);
        EXPECT_TRUE(room.Contains(enemy->cellX, enemy->cellZ));
        spawned.push_back(enemy);
    }
    frames(5);
    EXPECT_EQ(dunLoopGetState(), 28) << "entering a second time starts nothing";
    EXPECT_EQ(sndGetCurrentBgm(), 17) << "the room's music goes on";
    EXPECT_EQ(dunFloorMusic().musicNumber, 17);

    // The enemies fly away; the last to leave finds the player's room clear
    // and every gate opens.
    for (CHR_BASE* enemy : spawned) {
        enemy->SetState(14);
        enemy->stateTimer = 0;
    }
    ASSERT_TRUE(framesUntil([&spawned] {
        return std::none_of(spawned.begin(), spawned.end(), [](const CHR_BASE* e) { return e->IsActive() != 0; });
    }));
    EXPECT_EQ(gate->param1, 0) << "the gates open again";
    // Leaving the floor gives it its own music back.
    dunRoomEventFloorLeft();
    EXPECT_EQ(dunFloorMusic().musicNumber, floorMusic);
    EXPECT_FALSE(room.IsActive());
}

TEST_F(DungeonRunFrame, ASwitchShutsItsGatesAndAShrineHealsThePlayer)
{
    enterFirstFloor();
    PC_CHR& player = *chrGetPlayer();
    // A switch on (3, 1) for the gates of id 2, whose text is 369 + 5; a
    // healing shrine (type 1) on the panel at (4, 1).
    DunCell* sw = dunGetCellRecord(1, 3);
    sw->kind = 11;
    sw->param0 = 2;
    sw->param1 = 5;
    DunCell* gate = dunGetCellRecord(2, 6);
    gate->kind = kCellKindGate;
    gate->param0 = 2;
    gate->param1 = 0;
    const int shrineSlot = dunMakePanelObject(0, 4, 1, 5);
    ASSERT_GE(shrineSlot, 0);
    DunCell* panel = dunGetCellRecord(1, 4);
    panel->kind = 9;
    panel->param1 = static_cast<std::uint16_t>(shrineSlot);
    panel->param2 = 1;
    CHR_BASE& shrine = *mapGetChrSlot(shrineSlot);
    player.SetHp(50, 0);

    // The step onto the switch: the command input takes it on the next
    // frame (state 68, which ends at once).
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageRight}), 7);
    ASSERT_TRUE(framesUntil([sw] { return sw->kind == 0; }));
    EXPECT_EQ(dunLoopGetState(), 28);
    EXPECT_EQ(gate->param1, 1) << "shut";
    EXPECT_EQ(sw->kind, 0);
    EXPECT_EQ(shown.lines("log 374"), std::vector<std::string>{"log 374"});

    // On to the panel: the arrival touches the shrine, whose effect comes on
    // its tenth frame; then it blinks away.
    EXPECT_EQ(stepFrames({kUsageRight}), 7);
    ASSERT_TRUE(framesUntil([&shrine] { return shrine.GetState() == 99; }));
    EXPECT_EQ(player.GetHp(), player.GetMaxHp());
    EXPECT_EQ(shown.lines("log 149"), std::vector<std::string>{"log 149"});
    EXPECT_TRUE(framesUntil([&shrine] { return shrine.IsActive() == 0; }));
}

TEST_F(DungeonRunFrame, ATownTripEndsWhenItsTurnAllowanceRunsOut)
{
    params({{207, 2.0f}});
    enterFirstFloor();
    ASSERT_EQ(runGetDungeonKind(), 3);
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageRight}), 7);
    const std::vector<int> states = [this] {
        platform::injectKey(kUsageRight, true);
        std::vector<int> seen = statesUntil([] { return dunLoopGetState() == 47; });
        platform::injectKey(kUsageRight, false);
        return seen;
    }();
    EXPECT_EQ(TurnPhaseCtrl::GetTurnCount(), 2);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ((std::vector<int>(states.end() - 3, states.end())), (std::vector<int>{26, 46, 47}));
    EXPECT_EQ(runGetOutcome(), 3);
}

TEST_F(DungeonRunFrame, AWonBossTripShowsTheWinBannerThenCountsItsRewardsAndAppliesThemOnce)
{
    runSetDungeonKind(1);
    runSetBossIndex(1);
    playerForPictures();
    enterFirstFloor();
    // Gains of int(5000 / 1000 x 10) = 50 each, 100 money beside the 7 picked up.
    params({{32, 10.0f}, {305, 1000.0f}, {35, 100.0f}, {307, 4.0f}, {308, 2.0f}});
    PC_CHR& player = *chrGetPlayer();
    player.SetStrength(10);
    getMoneyCounter()->Set(1000);
    runAddDamageTaken(5000);
    runAddMoneyPicked(7);
    runSetOutcome(0);
    progSetCharaFlag(4, 1);
    dunLoopSetState(47);
    dunLoopSetFrames(0);
    const std::vector<int> states = statesUntil([] {
        const DungeonResultWork* w = dungeonResultGetWork();
        return w != nullptr && w->layout != nullptr;
    });
    EXPECT_EQ(states, (std::vector<int>{47, 48, 49}));
    DungeonResultWork& work = *dungeonResultGetWork();
    EXPECT_EQ(work.bossLayout, 1);
    EXPECT_EQ(work.gains[0], 50);
    EXPECT_EQ(progGetCycle(), 4);
    EXPECT_EQ(progGetDay(), 2);
    auto exp = [&work](const char* row, const char* number) {
        return partNumber(tiFindPart(tiFindPart(tiFindLayoutPart(work.layout, "Exp"), row), number));
    };
    auto money = [&work](const char* group, const char* number) {
        return partNumber(tiFindPart(tiFindPart(tiFindLayoutPart(work.layout, "money"), group), number));
    };
    // 46 frames in state 0, then the values count up over 30 frames, then the money.
    ASSERT_TRUE(framesUntil([&work] { return work.state == 1 && work.frames == 15; }));
    EXPECT_TRUE(picture("result_mid_count"));
    EXPECT_EQ(exp("fight", "getexp_number"), 50);
    EXPECT_EQ(exp("fight", "exp_number"), 10 + 25) << "half way";
    EXPECT_EQ(money("getmoney", "getmoney_number"), 0);
    ASSERT_TRUE(framesUntil([&work] { return work.state == 2 && work.frames == 15; }));
    frame();
    EXPECT_EQ(exp("fight", "exp_number"), 60);
    EXPECT_EQ(money("getmoney", "getmoney_number"), 107 / 2);
    EXPECT_EQ(money("Possession_money", "money_number"), 1000 + 107 / 2);
    ASSERT_TRUE(framesUntil([&work] { return work.state == 4; }));
    frame();
    EXPECT_EQ(money("getmoney", "getmoney_number"), 107);
    EXPECT_EQ(money("Possession_money", "money_number"), 1107);
    EXPECT_EQ(partNumber(tiFindPart(tiFindLayoutPart(work.layout, "nextPeriod"), "number1")), 4);
    EXPECT_EQ(partNumber(tiFindPart(tiFindPart(tiFindLayoutPart(work.layout, "damage"), "damage_number"), "number1")), 0)
        << "5,000: the lowest group 0";
    EXPECT_EQ(player.GetStrength(), 10) << "nothing applied before the confirmation";
    // Two confirmations: the rewards are applied once, then the trip ends.
    press({kUsageReturn});
    press({kUsageReturn});
    EXPECT_EQ(player.GetStrength(), 60);
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 1107);
    EXPECT_TRUE(untilRunOver());
    EXPECT_EQ(player.GetStrength(), 60);
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 1107);
    EXPECT_TRUE(dunResultIsDone());
    EXPECT_TRUE(framesUntil([] { return partGetCurrent() == 82; })) << "a kind-1 trip goes on to its progress map";
    getMoneyCounter()->Set(0);
}

TEST_F(DungeonRunFrame, TheLoadingScreenWaitsForTheFloorPlacesTheStairsIconAndEntersTheDungeon)
{
    // As the town starts a trip: the run and its floor load, then part 83.
    dunStart(0);
    dunFloorLoadUpdate();
    ASSERT_TRUE(partShift(83, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return loadingScreenGetWork() != nullptr && loadingScreenGetWork()->layout != nullptr; }));
    bool closedEarly = false;
    ASSERT_TRUE(framesUntil([&closedEarly] {
        closedEarly = closedEarly || (loadingScreenGetWork() == nullptr && dunFloorLoadDone() == 0);
        return partGetCurrent() == 70;
    }));
    EXPECT_FALSE(closedEarly) << "never before the floor loaded";
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    // The stairs of the first floor (4, 3): icon 0 on its cell, turned to
    // direction 2, the next icon unused.
    const CMapIcon& stairs = *iconGet(0);
    EXPECT_EQ(stairs.kind, 0);
    EXPECT_EQ(stairs.visible, 1);
    EXPECT_FLOAT_EQ(stairs.position[0], dunCellToWorld(4));
    EXPECT_FLOAT_EQ(stairs.position[1], 0.1f);
    EXPECT_FLOAT_EQ(stairs.position[2], dunCellToWorld(3));
    EXPECT_FLOAT_EQ(stairs.rotationY, dirGetAngle(2));
    EXPECT_EQ(iconGet(1)->kind, -1);
}

TEST_F(DungeonRunFrame, ABossTripsLoadingScreenShowsTheProgressMapAtLeast150FramesAndTakesTheLastRevive)
{
    runSetDungeonKind(1);
    chrGetPlayer()->SetReviveCount(1);
    params({{260, 3.0f}}); // three ring marks
    blockTable({{420, 300}});
    dunStart(0);
    dunFloorLoadUpdate();
    ASSERT_TRUE(partShift(83, 0, nullptr));
    int shown = 0;
    bool pictured = false;
    while (partGetCurrent() == 83 && shown < 3000) {
        const LoadingWork* w = loadingScreenGetWork();
        if (!pictured && w != nullptr && w->progressStep == 2 && w->stepFrames == 30) {
            // The map of the first block with the marker on it, one ring
            // for the one revive left.
            pictured = true;
            EXPECT_TRUE(picture("loading_progress_map"));
        } else {
            frame();
        }
        ++shown;
    }
    progMapResetBlockTable();
    EXPECT_TRUE(pictured);
    EXPECT_GE(shown, 150);
    EXPECT_EQ(loadingScreenGetWork(), nullptr);
    EXPECT_EQ(chrGetPlayer()->GetReviveCount(), 0);
    EXPECT_TRUE(progTestFlag(97)) << "the last revive taken";
    progClearFlag(97);
    EXPECT_TRUE(dunOptChrLoadDone()) << "the party's load came first";
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
}

// The prepare menu of part 81 over a boss trip whose floor loads behind it.
class PrepareMenuFrame : public DungeonRunFrame {
protected:
    // Part 81 shown: its work, its layout and its main menu.
    static bool shown()
    {
        const PrepareMenuWork* menu = prepareMenuGetWork();
        return menu != nullptr && menu->layout != nullptr && menu->state == kPrepareMainMenu &&
               !popupAnimIsBusy(&menu->anim);
    }
    // The open question's text once it shows, then its answer (yes: left first).
    static std::string answerQuestion(bool yes)
    {
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return "no question";
        const std::string text = VxMessageBoxGetWork()->message;
        frame();
        if (yes)
            press({kUsageLeft});
        press({kUsageReturn});
        framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
        return text;
    }
    static void moveTo(TownListCursor& list, int entry)
    {
        for (int guard = 0; guard < 16 && list.cursor.top + list.cursor.row != entry; ++guard)
            press({entry > list.cursor.top + list.cursor.row ? kUsageRight : kUsageLeft});
    }
    // A normal trip's prepare menu shown and its system list chosen (through
    // the facility's request event, none on file: at once); its work, or
    // null when the list did not show.
    static PrepareMenuWork* systemList()
    {
        runSetDungeonKind(1);
        if (!partShift(kPartPrepareMenu, 0, nullptr) || !framesUntil(shown))
            return nullptr;
        PrepareMenuWork* menu = prepareMenuGetWork();
        moveTo(menu->lists[kPrepareListMain], 7);
        press({kUsageReturn});
        return framesUntil([menu] { return menu->state == kPrepareSystemList; }) ? menu : nullptr;
    }
};

TEST_F(PrepareMenuFrame, ThePrepareMenuStartsTheTripAtOnceAndDepartsAfterItsQuestionThroughTheLoadingScreen)
{
    runSetDungeonKind(1);
    chrGetPlayer()->SetReviveCount(2);
    chrGetPlayer()->SetHp(50, 0);
    ASSERT_TRUE(partShift(kPartPrepareMenu, 0, nullptr));
    ASSERT_TRUE(framesUntil(shown));
    EXPECT_TRUE(dunIsStarted()) << "the trip and its floor load start with the menu";
    EXPECT_EQ(chrGetPlayer()->GetHp(), chrGetPlayer()->GetMaxHp()) << "healed as in the town";
    EXPECT_STREQ(prepareMenuBackgroundName(), "battle_vorlanth1.tid");
    PrepareMenuWork* menu = prepareMenuGetWork();
    EXPECT_EQ(prepareMenuHelpText(menu), 682);
    frames(4); // the background loads
    EXPECT_TRUE(picture("prepare_menu"));

    // The shop is refused until its progress flag is set: the menu stays.
    moveTo(menu->lists[kPrepareListMain], 4);
    EXPECT_EQ(prepareMenuHelpText(menu), 814);
    press({kUsageReturn});
    frames(2);
    EXPECT_EQ(menu->state, kPrepareMainMenu);

    // The status screen over the menu: its close reloads the menu on the same work.
    press({kUsageI});
    ASSERT_TRUE(framesUntil([] { return statusGetWork() != nullptr; }));
    ASSERT_TRUE(framesUntil([] { return prepareMenuGetWork()->layout == nullptr; })) << "the menu's layout closed";
    EXPECT_EQ(prepareMenuGetWork(), menu);
    // The screen takes keys once its layout is built (before, its work's
    // animation reads idle, and a key pressed then is lost): on a busy
    // machine the layout can come well after the menu's has closed.
    ASSERT_TRUE(framesUntil([] {
        return statusGetWork() != nullptr && statusGetWork()->layout != nullptr &&
               !popupAnimIsBusy(&statusGetWork()->anim);
    }));
    frame();
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil(shown)) << "state " << menu->state;
    EXPECT_EQ(prepareMenuGetWork(), menu);
    EXPECT_EQ(menu->lists[kPrepareListMain].cursor.row + menu->lists[kPrepareListMain].cursor.top, 4)
        << "a sub-screen's return keeps the cursors";

    // Departure: the question defaults to no.
    moveTo(menu->lists[kPrepareListMain], 0);
    press({kUsageReturn});
    EXPECT_EQ(answerQuestion(false), "<683>");
    ASSERT_TRUE(framesUntil(shown));
    EXPECT_EQ(menu->depart, 0);
    press({kUsageReturn});
    EXPECT_EQ(answerQuestion(true), "<683>");
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 83; }));
    EXPECT_EQ(prepareMenuGetWork(), nullptr);
    EXPECT_EQ(dunFloorLoadAborted(), 0);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 70; }));
    ASSERT_TRUE(untilState(28)) << "state " << dunLoopGetState();
    EXPECT_EQ(chrGetPlayer()->GetReviveCount(), 1) << "the boss trip's loading screen took one";
}

TEST_F(PrepareMenuFrame, ThePrepareMenusReturnToTitleStopsTheTripOnlyOnceItsLoadReportsAborted)
{
    PrepareMenuWork* menu = systemList();
    ASSERT_NE(menu, nullptr);
    // A save asks for save kind 1 and leaves kind 0 behind (the save list
    // cancelled).
    moveTo(menu->lists[kPrepareListSystem], 1);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([menu] { return menu->state == kPrepareSave && menu->saveStep == 1; }));
    EXPECT_EQ(progGetSaveKind(), 1);
    EXPECT_NE(menu->fadeTask, nullptr);
    for (int tries = 0; tries < 20 && menu->state == kPrepareSave; ++tries) {
        press({kUsageBackspace});
        for (int f = 0; f < 20 && menu->state == kPrepareSave; ++f)
            frame();
    }
    ASSERT_EQ(menu->state, kPrepareSystemList);
    EXPECT_EQ(progGetSaveKind(), 0);
    EXPECT_EQ(menu->fadeTask, nullptr);
    moveTo(menu->lists[kPrepareListSystem], 4);
    EXPECT_EQ(prepareMenuHelpText(menu), 507);
    press({kUsageReturn});
    EXPECT_EQ(answerQuestion(false), "<508>");
    ASSERT_TRUE(framesUntil([menu] { return menu->state == kPrepareSystemList; }));
    press({kUsageReturn});
    EXPECT_EQ(answerQuestion(true), "<508>");
    // The first frame on another part finds the load ended and aborted.
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() != kPartPrepareMenu; }));
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);
    EXPECT_EQ(dunFloorLoadDone(), 1);
    EXPECT_EQ(dunFloorLoadAborted(), 1);
    EXPECT_FALSE(dunIsStarted()) << "the dungeon stopped before the title";
    EXPECT_EQ(prepareMenuGetWork(), nullptr);
    dunFloorLoadSetAbort(0);
}

TEST_F(PrepareMenuFrame, AReturnToTitleBeforeTheFloorHasLoadedWaitsForTheLoadToStop)
{
    // The common model data held: the floor load stays at its second step.
    testsupport::FloorModelListHold hold;
    PrepareMenuWork* menu = systemList();
    ASSERT_NE(menu, nullptr);
    moveTo(menu->lists[kPrepareListSystem], 4);
    press({kUsageReturn});
    EXPECT_EQ(answerQuestion(true), "<508>");
    // The load is told to stop but is still waiting: the menu waits with it.
    frames(10);
    EXPECT_EQ(partGetCurrent(), kPartPrepareMenu);
    EXPECT_EQ(dunFloorLoadDone(), 0);
    EXPECT_EQ(dunFloorLoadAborted(), 1);
    EXPECT_TRUE(dunIsStarted());
    // Once the wait ends the load stops at that step, and the title follows.
    hold.release();
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() != kPartPrepareMenu; }));
    EXPECT_EQ(partGetCurrent(), kPartPreTitle);
    EXPECT_EQ(dunFloorLoadGetStep(), 23);
    EXPECT_FALSE(dunIsStarted());
    EXPECT_EQ(prepareMenuGetWork(), nullptr);
    dunFloorLoadSetAbort(0);
}

// Whole trips from the prepare menu (where the town sends a trip) back to
// the town, watched frame by frame: the parts in their order, the loop's
// states while the run is started, the most frames any state held.
class TripFrame : public PrepareMenuFrame {
protected:
    struct Watch {
        std::vector<int> parts;
        std::vector<int> states;
        std::map<int, int> longest;
        int held = 0;
        std::vector<int> floors;
    };
    void SetUp() override
    {
        PrepareMenuFrame::SetUp();
        threadsBefore_ = threadLiveCount();
        frameObserver() = [this] {
            const int part = partGetCurrent();
            if (watch_.parts.empty() || watch_.parts.back() != part)
                watch_.parts.push_back(part);
            if (!dunIsStarted() || part != 70)
                return;
            const int state = dunLoopGetState();
            if (watch_.states.empty() || watch_.states.back() != state) {
                watch_.states.push_back(state);
                watch_.held = 0;
            }
            watch_.longest[state] = std::max(watch_.longest[state], ++watch_.held);
            if (state == 28 && (watch_.floors.empty() || watch_.floors.back() != runGetFloorId()))
                watch_.floors.push_back(runGetFloorId());
        };
    }
    void TearDown() override
    {
        frameObserver() = nullptr;
        PrepareMenuFrame::TearDown();
    }
    // Whether the states come in this order among the others.
    static bool inOrder(const std::vector<int>& seen, std::initializer_list<int> wanted)
    {
        auto at = seen.begin();
        for (int state : wanted) {
            at = std::find(at, seen.end(), state);
            if (at == seen.end())
                return false;
            ++at;
        }
        return true;
    }
    // The parts watched from the first frame of the part on.
    std::vector<int> fromPart(int part) const
    {
        const auto at = std::find(watch_.parts.begin(), watch_.parts.end(), part);
        return std::vector<int>(at, watch_.parts.end());
    }
    static std::string listed(const std::vector<int>& values)
    {
        std::string out;
        for (int v : values)
            out += std::to_string(v) + " ";
        return out;
    }
    // The prepare menu's departure, yes to its question; then the loading
    // screen until the player stands on the first floor.
    void departToFirstFloor()
    {
        ASSERT_TRUE(partShift(kPartPrepareMenu, 0, nullptr));
        ASSERT_TRUE(framesUntil(shown));
        moveTo(prepareMenuGetWork()->lists[kPrepareListMain], 0);
        press({kUsageReturn});
        ASSERT_EQ(answerQuestion(true), "<683>");
        // The progress map's 150 frames on a boss trip's loading screen,
        // which its own test sits through, are cut short.
        ASSERT_TRUE(framesUntil([] {
            LoadingWork* loading = loadingScreenGetWork();
            if (loading != nullptr && loading->progressStep == 2 && loading->stepFrames < 140)
                loading->stepFrames = 140;
            return partGetCurrent() == 70 && dunLoopGetState() == 28;
        })) << "part " << int(partGetCurrent()) << ", state " << dunLoopGetState();
    }
    // A step in the direction of the key, held until the loop leaves the
    // command input.
    static void stepAway(int key)
    {
        platform::injectKey(key, true);
        framesUntil([] { return dunLoopGetState() != 28 && dunLoopGetState() != 29; });
        platform::injectKey(key, false);
    }
    // The town the trip ends in, shown, then ended by the test.
    static bool endsInTheTown()
    {
        const bool shownTown = framesUntil([] { return townGetLayout() != nullptr; });
        testsupport::endTown();
        return shownTown;
    }

    Watch watch_;
    int threadsBefore_ = 0;
};

TEST_F(TripFrame, AKindOneTripTakesTheStairsToAGeneratedFloorWhoseEndObjectEndsItThroughResultAndProgressMap)
{
    // The progress map: stage 0 of blocks of 2 and 3 points, the trip on the
    // first with 2 points left.
    testsupport::FloorProgressPlan progress;
    progress.grid[0] = {1, 2, 0, 0, 0, 0};
    progress.cellPoints[1] = 2;
    progress.cellRecord[1] = 1;
    progress.cellPoints[2] = 3;
    progress.cellRecord[2] = 2;
    const std::vector<std::uint8_t> grid = testsupport::floorProgressFile(progress);
    ASSERT_TRUE(dunLoadFloorProgress(grid.data(), static_cast<std::int32_t>(grid.size())));
    blockTable({{100, 200}, {300, 260}, {500, 320}});
    runSetStage(0);
    runSetStageStep(0);
    runSetStagePoint(2);
    PC_CHR& player = *chrGetPlayer();
    player.SetChrId(1);
    progSetCharaFlag(1, 1); // the progress map goes on to the town
    // Gains of int(5000 / 1000 x 10) = 50, the date moved on by the result.
    params({{32, 10.0f}, {305, 1000.0f}, {35, 100.0f}, {307, 4.0f}, {308, 2.0f}});
    player.SetStrength(10);
    player.SetReviveCount(1);
    runSetDungeonKind(1);
    runSetStartFloorId(3);

    ASSERT_NO_FATAL_FAILURE(departToFirstFloor());
    EXPECT_EQ(player.GetReviveCount(), 0) << "the loading screen took the trip's revive";
    EXPECT_TRUE(progTestFlag(97));
    // Floor 3: its map file with the player on the entry cell, the plain map
    // model, the map-effect file in record 0, the minimap of the file's grid.
    EXPECT_EQ(runGetFloorId(), 3);
    EXPECT_EQ(cellOf(player), std::make_pair(1, 1));
    EXPECT_NE(dunGetMapModel(), nullptr);
    EXPECT_EQ(dunGetMapChipModel(), nullptr);
    EXPECT_EQ(dunGetMapEffectRecord()[8 + 0], 0x5A);
    EXPECT_EQ(dunGetMapEffectRecord()[8 + 255], 255 ^ 0x5A);
    EXPECT_EQ(minimapBaseCode(2, 1), kMinimapStairs);
    EXPECT_EQ(minimapBaseCode(1, 1), kMinimapFloor);

    // The stairs, right of the entry: the floor change loads floor 4.
    progSetOption(8, 4);
    stepAway(kUsageRight);
    ASSERT_TRUE(framesUntil([] { return dunLoopGetState() == 28 && runGetFloorId() == 4; }))
        << "state " << dunLoopGetState() << ", floor " << runGetFloorId();
    // A generated floor of the chip model: the plain model went with the old
    // kind; its chips are not in the archive, the floor goes on without them.
    EXPECT_EQ(dunGetMapModel(), nullptr);
    ASSERT_NE(dunGetMapChipModel(), nullptr);
    EXPECT_EQ(mapMdlIsLoaded(), 1);
    EXPECT_EQ(minimapBaseCode(player.cellX, player.cellZ), kMinimapFloor) << "the generated grid's minimap";
    EXPECT_EQ(dunGetCellRecord(player.cellZ, player.cellX)->kind, 1) << "the generator's start cell";
    EXPECT_EQ(dunViewWork().areaLight, 1) << "the floor's area light";
    EXPECT_EQ(dunMenuRequest().hidden, 0) << "the HUD slid in after the floor's start";
    // The minimap lies in the HUD's frame, centred on the player again after
    // the new floor's build; with the map model's grid layer shown, the
    // HUD's frame draws it (the draw uses a marked cell once).
    const Minimap& minimap = minimapGet();
    EXPECT_EQ(minimap.ready, 1) << "the HUD's layout gives the minimap its frame";
    EXPECT_EQ(minimap.tracking, 1);
    EXPECT_EQ(std::make_pair(minimap.playerX, minimap.playerZ), cellOf(player));
    const int modelKind = mapMdlGetKind();
    mapMdlSetKind(1);
    minimapMark(player.cellX, player.cellZ);
    frame();
    EXPECT_EQ(minimap.visible, 1);
    EXPECT_EQ(minimap.marks[player.cellZ * kMapSide + player.cellX], 0) << "drawn";
    mapMdlSetKind(modelKind);

    // An end object on a free cell beside the player; stepping on it ends
    // the trip, whose result leaves a request event to play.
    struct Side {
        int key, dx, dz;
    };
    const Side sides[] = {{kUsageRight, 1, 0}, {kUsageLeft, -1, 0}, {kUsageDown, 0, 1}, {kUsageUp, 0, -1}};
    const Side* side = nullptr;
    for (const Side& s : sides) {
        const int x = player.cellX + s.dx, z = player.cellZ + s.dz;
        if (dunGetCellRecord(z, x)->kind == 0 && mapCanMoveChr(x, z, player.cellX, player.cellZ, player, 0, 0, 0)) {
            side = &s;
            break;
        }
    }
    ASSERT_NE(side, nullptr) << "the start cell has a free side";
    DunCell& end = *dunGetCellRecord(player.cellZ + side->dz, player.cellX + side->dx);
    end.kind = 12;
    end.param0 = 0xFFFF; // no icon
    runAddDamageTaken(5000);
    dunSetPendingRequestEvent(kTripEndEvent);
    stepAway(side->key);
    ASSERT_TRUE(untilRunOver()) << listed(watch_.states) << "/ action " << playerGetActionState() << ", move state "
                                << int(player.moveState);
    EXPECT_EQ(runGetOutcome(), 0) << "the end object's walk out";
    EXPECT_EQ(player.GetStrength(), 60) << "the rewards, once";
    EXPECT_EQ(dunViewWork().areaLight, 0) << "the end banner turned the area light off";
    EXPECT_EQ(dunMenuRequest().hidden, 1) << "the run's end slid the HUD out";

    // Part 72 sends a kind-1 trip to its progress map: nothing to remove
    // after a walk out, the place kept, the revive given back; then the town.
    // The marker's and the sleep's waits, which the progress map's own test
    // sits through, are cut short.
    ASSERT_TRUE(framesUntil([] { return progressMapGetWork() != nullptr && progressMapGetWork()->state == 1; }));
    EXPECT_EQ(progressMapGetWork()->plan.points[0], 0);
    progressMapGetWork()->frames = 180;
    ASSERT_TRUE(framesUntil([] { return progressMapGetWork() == nullptr || progressMapGetWork()->state == 6; }));
    if (ProgressMapWork* map = progressMapGetWork())
        map->frames = 219;
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 80; })) << "part " << int(partGetCurrent());
    EXPECT_EQ(runGetStage(), 0);
    EXPECT_EQ(runGetStageStep(), 0);
    EXPECT_EQ(runGetStagePoint(), 2);
    EXPECT_EQ(player.GetReviveCount(), 1);
    EXPECT_EQ(player.GetStrength(), 60);
    EXPECT_TRUE(endsInTheTown());
    progSetCharaFlag(1, 0);
    progClearFlag(97);
    progMapResetBlockTable();
    const std::vector<std::uint8_t> empty = testsupport::floorProgressFile({});
    ASSERT_TRUE(dunLoadFloorProgress(empty.data(), static_cast<std::int32_t>(empty.size())));

    EXPECT_EQ(fromPart(81), (std::vector<int>{81, 83, 71, 70, 72, 82, 80})) << listed(watch_.parts);
    EXPECT_EQ(watch_.floors, (std::vector<int>{3, 4}));
    EXPECT_TRUE(inOrder(watch_.states, {1, 2, 21, 22, 24, 28, 37, 38, 11, 1, 2, 21, 22, 24, 28, 69, 70, 47, 48, 49, 75,
                                        76, 82}))
        << listed(watch_.states);
    // No wait ran out (a state waiting on the loads lasts longer on a busy machine).
    for (const auto& [state, frames] : watch_.longest)
        EXPECT_LT(frames, kWaitLimitFrames) << "state " << state;
    EXPECT_FALSE(dunIsStarted());
    EXPECT_EQ(threadLiveCount(), threadsBefore_) << "every thread of the trip joined";
}

TEST_F(DungeonRunFrame, TheProgressMapRemovesTheTripsPointsBlockByBlockAndStoresTheNewPlace)
{
    // Stage 0: blocks of 2 and 3 points; stage 1: one of 5 points. Each
    // block's position record k sits at (100 + 200k, 200 + 60k).
    testsupport::FloorProgressPlan progress;
    progress.grid[0] = {1, 2, 0, 0, 0, 0};
    progress.grid[1] = {3, 0, 0, 0, 0, 0};
    const int blockPoints[4] = {0, 2, 3, 5};
    for (int i = 1; i < 4; ++i) {
        progress.cellPoints[static_cast<std::size_t>(i)] = blockPoints[i];
        progress.cellRecord[static_cast<std::size_t>(i)] = i;
    }
    const std::vector<std::uint8_t> grid = testsupport::floorProgressFile(progress);
    ASSERT_TRUE(dunLoadFloorProgress(grid.data(), static_cast<std::int32_t>(grid.size())));
    blockTable({{100, 200}, {300, 260}, {500, 320}, {700, 380}});
    progSetCharaFlag(chrGetPlayer()->GetChrId(), 1); // the town follows
    // An escape removing 9 points: the first block's 2, the second's 3, then
    // the stage ends; the marker walks on to the next stage's block, whole.
    params({{227, 9.0f}, {228, 1.0f}, {260, 3.0f}});
    chrGetPlayer()->SetReviveCount(2);
    runSetOutcome(1);
    runSetStage(0);
    runSetStageStep(0);
    runSetStagePoint(2);
    ASSERT_TRUE(partShift(82, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return progressMapGetWork() != nullptr && progressMapGetWork()->layout != nullptr; }));
    const ProgressMapWork& work = *progressMapGetWork();
    ASSERT_TRUE(framesUntil([&work] { return work.state != 0; })) << "the plan made";
    EXPECT_EQ(work.plan.count, 3);
    EXPECT_EQ(work.stageChanged, 1);
    std::vector<std::uint32_t> states{0, work.state};
    std::vector<std::int32_t> points{work.areaPoints};
    bool burstShown = false;
    bool pictured = false;
    ASSERT_TRUE(waitFor(
        [&] {
            const ProgressMapWork* now = progressMapGetWork();
            if (!pictured && now != nullptr && now->state == 2 && now->frames == 60) {
                // The first block with one of its two points removed.
                pictured = true;
                EXPECT_TRUE(picture("progress_map_removing"));
            } else {
                frame();
            }
            const ProgressMapWork* w = progressMapGetWork();
            if (w == nullptr)
                return true;
            if (w->state != states.back())
                states.push_back(w->state);
            if (w->areaPoints != points.back())
                points.push_back(w->areaPoints);
            burstShown = burstShown || w->show[kProgressLayoutRed] != 0;
            return false;
        },
        240));
    EXPECT_EQ(states, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 7, 1, 2, 3, 4, 5, 7, 1, 2, 6, 8, 9}));
    EXPECT_EQ(points, (std::vector<std::int32_t>{2, 1, 0, 3, 2, 1, 0, 5}));
    EXPECT_TRUE(burstShown);
    EXPECT_TRUE(pictured);
    EXPECT_EQ(runGetStage(), 1);
    EXPECT_EQ(runGetStageStep(), 0);
    EXPECT_EQ(runGetStagePoint(), 5);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartTown; })) << "the player's character flag: the town";
    testsupport::endTown();
    progMapResetBlockTable();
    const std::vector<std::uint8_t> empty = testsupport::floorProgressFile({});
    ASSERT_TRUE(dunLoadFloorProgress(empty.data(), static_cast<std::int32_t>(empty.size())));
}

// The slot playing a fixture package, or null.
const EffectSlot* playing(int resource)
{
    for (const EffectSlot& slot : effectMgr().slots)
        if (slot.active != 0 && slot.resource == resource)
            return &slot;
    return nullptr;
}

TEST_F(DungeonRunFrame, AHitsNumberAndEffectComeAfterTheAttackersHitDelay)
{
    enterFirstFloor();
    loadTuningParams({{280, 30.0f}, {249, 100.0f}, {164, 1000.0f}});
    CHR_BASE& slime = slimeOn(2, 2); // below the player
    slime.SetBaseMaxHp(5000);
    slime.SetHp(5000, 0);
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageDown}), 0) << "the step turns the player toward the slime";
    // The player's plain attacks hit 4 frames after the swing.
    std::vector<testsupport::PlayerRecordFields> records(1);
    records[0].hitDelay56 = 4;
    const std::vector<std::uint8_t> bytes = testsupport::playerRecords(records);
    ASSERT_TRUE(chrLoadPlayerRecords(bytes.data(), bytes.size()));
    presentForReal();
    effectMgr().Reset();
    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    ASSERT_LT(slime.GetHp(), 5000u) << "struck";
    const DamagePopup& record = damagePcPool().records[0];
    EXPECT_EQ(record.chr, &slime);
    EXPECT_EQ(record.effect, testsupport::kRowHit);
    TiPart* number = tiFindLayoutPart(record.head.layout, "damage");
    int hidden = 0;
    while (tiIsPartHidden(number) != 0 && hidden < 100) {
        EXPECT_EQ(playing(testsupport::kFixtureShort), nullptr) << "no effect before the number";
        ++hidden;
        frame();
    }
    // The popups' update of the attack's own frame counts the first of the
    // four frames.
    EXPECT_EQ(hidden, 3);
    // The number's effect is requested as it shows and starts in the
    // dungeon's next effect update, at the slime.
    ASSERT_TRUE(framesUntil([] { return playing(testsupport::kFixtureShort) != nullptr; }));
    const EffectSlot& effect = *playing(testsupport::kFixtureShort);
    EXPECT_FLOAT_EQ(effect.control.position[0], slime.position[0]);
    EXPECT_FLOAT_EQ(effect.control.position[2], slime.position[2]);
    records[0].hitDelay56 = 0;
    const std::vector<std::uint8_t> plain = testsupport::playerRecords(records);
    ASSERT_TRUE(chrLoadPlayerRecords(plain.data(), plain.size()));
}

// An enemy's blow holds the turn order until it has landed: the decide key
// pressed all through it strikes nothing, and the player's next strike
// waits for the player's own turn.
TEST_F(DungeonRunFrame, AnEnemysBlowLandsBeforeThePlayerStrikesAgain)
{
    enterFirstFloor();
    params({{249, 100.0f}, {164, 1000.0f}});
    dunCreateEnemy(2, 2, kBrute, 0, -1, 0, 0, 0); // below the player
    CHR_BASE& brute = *mapGetChrSlot(0);
    ASSERT_EQ(brute.IsActive(), 1);
    progSetOption(8, 4);
    EXPECT_EQ(stepFrames({kUsageDown}), 0) << "the step turns the player toward the brute";
    PC_CHR& player = *chrGetPlayer();
    player.SetHp(200, 0);
    player.hitMode = 1; // as the player's set-up makes it: enemies strike it
    // A foe's strike may miss the player: its hit roll, a draw against a
    // chance of at most 95, is made as the blow starts. The brute chooses
    // its blow (state 5) while the player's swing still runs and starts it
    // once the swing has ended: from the choice on, every draw is the
    // lowest value of its range, which lands the blow.
    struct DrawsBack {
        ~DrawsBack() { mgsRandTestReset(); }
    } drawsBack;
    bool queued = false;
    // The player strikes whenever its turn comes, until the brute's comes.
    bool down = false;
    ASSERT_TRUE(framesUntil([&brute, &down, &queued] {
        if (brute.GetState() == 5 && !queued) {
            const std::vector<int> lowest(4096, 0);
            mgsRandTestQueue(lowest.data(), lowest.size());
            queued = true;
        }
        if (brute.GetState() == 4)
            return true;
        down = !down && dunLoopGetState() == 28 && playerGetActionState() == kActIdle &&
               TurnPhaseCtrl::IsPhase(1) && chrGetPlayer()->IsTurnActive() == 0;
        platform::injectKey(kUsageReturn, down);
        return false;
    })) << "the brute's blow begins";
    platform::injectKey(kUsageReturn, false);
    ASSERT_TRUE(queued) << "the brute chose its blow a frame before it started it, while the player's swing ran";
    ASSERT_LT(brute.GetHp(), 5000u) << "struck";
    const std::uint64_t bruteHp = brute.GetHp();
    const std::uint64_t hp = player.GetHp();
    int blow = 0;
    for (down = true; brute.GetState() == 4 && blow < 300; down = !down, ++blow) {
        platform::injectKey(kUsageReturn, down);
        frame();
    }
    platform::injectKey(kUsageReturn, false);
    EXPECT_GE(blow, 30) << "the blow takes its motion's frames";
    EXPECT_LT(blow, 300) << "and ends";
    EXPECT_EQ(brute.GetHp(), bruteHp) << "no strike of the player's during the blow";
    EXPECT_LT(player.GetHp(), hp) << "the blow landed";
    ASSERT_TRUE(untilCommandsTaken());
    press({kUsageReturn});
    EXPECT_LT(brute.GetHp(), bruteHp) << "the player's turn: the key strikes";
}

TEST_F(DungeonRunFrame, AnEnemysAuraFollowsItAsItMoves)
{
    enterFirstFloor();
    CHR_BASE& slime = slimeOn(5, 2);
    slime.SetBaseMaxHp(5000);
    slime.SetHp(5000, 0);
    presentForReal();
    ASSERT_TRUE(slime.AddEffect(10, 1, 9, 2)); // its icon is 1
    const int handle = slime.handles[1];
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(framesUntil([handle] { return effectMgr().GetGroup(handle)->count > 0; }));
    const KvLoaderControl& aura = effectMgr().GetSlot(effectMgr().GetGroup(handle)->slots[0])->control;
    EXPECT_FLOAT_EQ(aura.position[0], slime.position[0]);
    for (const float x : {5.25f, 5.5f, 5.75f, 6.0f}) {
        slime.position[0] = x;
        frame();
        EXPECT_FLOAT_EQ(aura.position[0], x) << "carried along";
        EXPECT_FLOAT_EQ(aura.position[2], slime.position[2]);
    }
    slime.RemoveEffect(10);
    EXPECT_EQ(slime.handles[1], -1);
}

TEST_F(DungeonRunFrame, ASequencesNonResidentEffectIsLoadedForItAndReleasedAtItsEnd)
{
    enterFirstFloor();
    ASSERT_EQ(efcGetNonresident(kFixtureNonresident), nullptr);
    SkillTargetContext::SetSkill(kFlare);
    dunLoopSetState(52);
    ASSERT_TRUE(framesUntil([] { return efcGetNonresident(kFixtureNonresident) != nullptr; }))
        << "loaded for the sequence";
    EXPECT_TRUE(efcIsNonresidentRequested(kFixtureNonresident));
    EXPECT_EQ(dunLoopGetState(), 52);
    EXPECT_TRUE(framesUntil([] { return dunLoopGetState() != 52; })) << "the sequence ends";
    EXPECT_EQ(efcGetNonresident(kFixtureNonresident), nullptr) << "released at its end";
    SkillTargetContext::Clear();
}

TEST_F(TripFrame, AKindTwoTripOnAFloorWithoutItsFilesShowsADeathCutInAndLeavesForTheTown)
{
    // Floor 5 names a chip model; its map file, map-effect file and chips
    // are all missing: the floor loads on the reset grid without them.
    runSetDungeonKind(2);
    runSetStartFloorId(5);
    ASSERT_NO_FATAL_FAILURE(departToFirstFloor());
    EXPECT_EQ(runGetFloorId(), 5);
    ASSERT_NE(dunGetMapChipModel(), nullptr);
    EXPECT_EQ(mapMdlIsLoaded(), 1);
    EXPECT_EQ(dunGetCellRecord(0, 0)->kind, 0);
    EXPECT_EQ(minimapGet().built, 1);

    // A cut-in queued through its setter: the turn flow hands over to 78,
    // whose effect loads; one shot from row 9 (another class, one entry
    // left) with the effect at frame 2 and the part gone at frame 4; 60
    // frames later the camera as it was, the effect let go and the state
    // the cut-in left.
    std::map<int, float> tuning = {{341, static_cast<float>(kFixtureNonresident)}, {342, 2.0f}, {343, 4.0f}};
    const int row = kCutInFirstParam + kCutInFields * 9;
    tuning[row + 3] = 30.0f;
    tuning[row + 4] = 90.0f;
    tuning[row + 5] = 8.0f;
    tuning[row + 9] = 1.0f;
    params(tuning);
    CHR_BASE& slime = slimeOn(3, 3);
    const CMapCam before = *mapCamGet();
    dunCutInSetCharacter(&slime);
    const int groups[] = {0};
    dunCutInQueue(groups, 1);
    ASSERT_TRUE(framesUntil([] { return dunLoopGetState() == 79; })) << "state " << dunLoopGetState();
    EXPECT_EQ(dunCutInGetReturnState(), 28);
    EXPECT_NE(efcGetNonresident(kFixtureNonresident), nullptr) << "the shot's effect loaded";
    int shotFrames = 0;
    while (dunLoopGetState() == 79 && shotFrames < 100) {
        frame();
        ++shotFrames;
        if (shotFrames == 1) {
            EXPECT_NE(mapCamGet()->yaw, before.yaw) << "the shot's camera";
        }
    }
    EXPECT_EQ(shotFrames, 5) << "the part goes at frame 4";
    EXPECT_EQ(dunLoopGetState(), 80);
    ASSERT_TRUE(framesUntil([] { return dunLoopGetState() != 80; }));
    EXPECT_EQ(dunLoopGetState(), 28);
    EXPECT_EQ(dunCutInEntriesLeft(), 0);
    EXPECT_FLOAT_EQ(mapCamGet()->yaw, before.yaw);
    EXPECT_FLOAT_EQ(mapCamGet()->target[0], before.target[0]);
    EXPECT_EQ(efcGetNonresident(kFixtureNonresident), nullptr) << "released";
    slime.SetActive(0);

    // Leaving through the menu: its question, yes, the banner and the
    // result, then part 72 sends a kind-2 trip to the town.
    menuAnswers([](DunMenuRequest& hud) { hud.leaveRequested = 1; });
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    press({kUsageLeft});
    press({kUsageReturn});
    ASSERT_TRUE(untilRunOver());
    EXPECT_EQ(runGetOutcome(), 2);
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == 80; })) << "part " << int(partGetCurrent());
    EXPECT_TRUE(endsInTheTown());

    EXPECT_EQ(fromPart(81), (std::vector<int>{81, 83, 71, 70, 72, 80})) << listed(watch_.parts);
    EXPECT_EQ(watch_.floors, (std::vector<int>{5}));
    EXPECT_TRUE(inOrder(watch_.states, {1, 2, 21, 22, 24, 28, 78, 79, 80, 28, 43, 47, 48, 49, 75, 82}))
        << listed(watch_.states);
    for (const auto& [state, frames] : watch_.longest)
        EXPECT_LT(frames, kWaitLimitFrames) << "state " << state;
    EXPECT_EQ(threadLiveCount(), threadsBefore_) << "every thread of the trip joined";
}

} // namespace
