#include "GameLayer/dungeon/DungeonPart.h"

#include <atomic>
#include <cstring>
#include <numbers>

#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonHud.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/DungeonEvePort.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/front/LoadingScreen.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/model/Preload.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr int kPartDungeon = 70;
constexpr int kPartDungeonFront = 71;
constexpr int kPartDungeonBack = 72;
constexpr int kPartEndingMovie = 74;
constexpr int kPartGameOver = 75;
constexpr int kPartNewGameEvent = 76;
constexpr int kPartTown = 80;
constexpr int kPartResult = 82;
constexpr int kPartLoading = 83;
constexpr int kPartPrologue = 84;


// The small work record of parts 71 and 72.
constexpr std::size_t kPartWorkSize = 16;

struct RunRecord {
    bool started = false;
    int defeatedBossId = -1;
    int suspendFlag = 0;
    int returnToTitle = 0;
    int nextBossClass = 0;
};

// The great boss's part models: the step (0 start, 1 the next entry, 2 wait
// for its model), the boss, the slot-table entry, the map-object model taken
// for it, the frames spent waiting and the node the part hangs on.
struct BossPartWork {
    int step = 0;
    CHR_BASE* boss = nullptr;
    int entry = 0;
    int model = -1;
    int waitFrames = 0;
    char node[ChrSlotEntry::kNameSize + 1] = {};
};

// The model preparation of a floor load: the outer step, the inner step of
// its sub-machine, a cursor over the map slots, and the frames spent waiting
// for the current model.
struct ModelPrepWork {
    int step = 0;
    int subStep = 0;
    int cursor = 0;
    int waitFrames = 0;
    int skipped = 0;
    BossPartWork boss;
};

RunRecord run;
ModelPrepWork prep;

// ---- the three part tasks ----

std::int32_t smallPartWork(std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseCreate) {
        void* work = GameMemory::allocInterface(kPartWorkSize, "mem_GSL");
        TaskRoots::manager->setTaskData(task, work);
    } else if (phase == kTaskPhaseDestroy) {
        GameMemory::freeInterface(TaskRoots::manager->getTaskData(task));
        TaskRoots::manager->setTaskData(task, nullptr);
    }
    return 0;
}

// The run totals that a run's start and stop clear.
void clearRunTotals()
{
    runClearStatGains();
    runClearMoneyPicked();
    runClearDamageTaken();
    runClearActionCount();
    runSetFloorTally(0);
}

void selectFloor(int floorId)
{
    runSetFloorId(floorId);
    FloorTable& table = floorTable();
    runSetFloorParamA(table.GetFloorValue(floorId));
    runSetFloorParamB(table.GetLookNumber(floorId));
    table.SetCurrent(floorId);
}

std::int32_t dunFepPartTask(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseCreate) {
        smallPartWork(phase, task);
        selectFloor(runGetStartFloorId());
        return 0;
    }
    if (phase == kTaskPhaseDestroy)
        return smallPartWork(phase, task);
    if (phase == kTaskPhaseExecute) {
        partShift(kPartDungeon, 0, nullptr);
        return kTaskResultEnd;
    }
    return 0;
}

std::int32_t dunBepPartTask(TaskManager*, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseCreate || phase == kTaskPhaseDestroy)
        return smallPartWork(phase, task);
    if (phase == kTaskPhaseExecute) {
        const int next = dunNextPart();
        partShift(next, 0, nullptr);
        if (runGetDungeonKind() != 5) {
            if (next != kPartResult)
                progClearFlag(228);
            dunSetNextBossClass();
        }
        return kTaskResultEnd;
    }
    return 0;
}

std::int32_t dungeonPartMainTask(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseCreate) {
        dunStart(1);
        dunFloorLoadSetPartEntered(1);
        return 0;
    }
    if (phase == kTaskPhaseDestroy) {
        dunStop();
        // The cockpit HUD and the popups opened with the part end with it.
        dungeonMenuClose();
        dunPopupsCloseAll();
        return 0;
    }
    if (phase == kTaskPhaseExecute && dunMainLoop() == 0) {
        manager->killTask(task);
        if (run.returnToTitle == 1) {
            run.returnToTitle = 0;
            partShift(kPartPreTitle, 0, nullptr);
        } else {
            partShift(kPartDungeonBack, 0, nullptr);
        }
    }
    return 0;
}

bool startTask(const char* name, TaskCallback callback)
{
    if (TaskRoots::manager == nullptr)
        return false;
    return TaskRoots::manager->createTask(TaskRoots::work, 0, name, 0, 0, callback, nullptr) != nullptr;
}

// ---- placement ----

void placeAt(CHR_BASE& chr, int x, int z, float facing)
{
    const float wx = dunCellToWorld(x);
    const float wz = dunCellToWorld(z);
    for (float* position : {chr.position, chr.moveFrom, chr.moveTo}) {
        position[0] = wx;
        position[1] = 0.0f;
        position[2] = wz;
    }
    chr.cellX = static_cast<std::int16_t>(x);
    chr.cellZ = static_cast<std::int16_t>(z);
    chr.facing = facing;
}

// ---- model preparation ----

// A map character whose model has loaded joins the scene at its place,
// unturned at scale 1, playing motion 0 (main thread; the character's own
// update poses it from then on). A load that brought no model leaves it out.
void showSlotModelJob(void* argument)
{
    auto* chr = static_cast<CHR_BASE*>(argument);
    if (dunStandSlotModel(chr))
        chr->SetMotion(0);
}

// Step 0: the models of the enemies in the first 50 map slots, one after
// another. A load that does not end within the time-out is skipped and
// reported; the preparation goes on with the next slot.
bool prepareSlotModels()
{
    constexpr int kEnemySlots = 50;
    switch (prep.subStep) {
    case 0:
        if (mapCountActiveOfKind(3) == 0)
            return false;
        prep.cursor = 0;
        prep.subStep = 1;
        return true;
    case 1:
        while (prep.cursor < kEnemySlots) {
            CHR_BASE* chr = mapGetChrSlot(prep.cursor);
            if (chr->IsActive() && dunLoadChrModel(chr)) {
                prep.waitFrames = 0;
                prep.subStep = 2;
                return true;
            }
            ++prep.cursor;
        }
        return false;
    case 2:
        if (!mapObjectModelLoaded()) {
            if (++prep.waitFrames < kWaitLimitFrames)
                return true;
            diagPrint("dunModelPrepStep: the model of map slot %d did not load in time; skipped\n", prep.cursor);
            ++prep.skipped;
        } else {
            modelRunOnMainThread(showSlotModelJob, mapGetChrSlot(prep.cursor));
        }
        prep.subStep = 3;
        return true;
    default:
        ++prep.cursor;
        prep.subStep = 1;
        return true;
    }
}

float degreesToRadians(std::int16_t degrees) { return static_cast<float>(degrees) * std::numbers::pi_v<float> / 180.0f; }

// A part model has loaded: placed by its entry and, unless the boss record
// marks the entry's part as broken (1), hung on the boss's model at the node
// and shown.
void placeBossPart(const BossPartWork& w, CModel& model)
{
    const ChrSlotEntry entry = chrSlotTableReadEntry(chrGetVorlanthIndexOf(w.boss), w.entry);
    Ism2Obj* obj = model.object();
    ism2ObjSetScale(obj, 1.0f, 1.0f, 1.0f);
    ism2ObjSetRotation(obj, degreesToRadians(entry.rotation[0]), degreesToRadians(entry.rotation[1]),
                       degreesToRadians(entry.rotation[2]));
    ism2ObjSetPosition(obj, entry.position[0] / 100.0f, entry.position[1] / 100.0f, entry.position[2] / 100.0f);
    std::int32_t broken = 0;
    runGet().head.GetPartFlag(w.entry, &broken);
    CModel* parent = chrGetModel(w.boss);
    if (broken == 1 || parent == nullptr)
        return;
    model.attach(parent, w.node);
    model.setVisible(1);
}

// The models, the scene and the map-object pool belong to the main thread,
// which the floor load's "Load" thread is not: it hands each frame of the
// boss steps over and waits until the main thread has run it.
void bossPartModelsJob(void* busy) { *static_cast<bool*>(busy) = dunBossPartModelsStep(); }
void bossPartEffectsJob(void*) { dunBossPartEffectsStart(); }

} // namespace

// ---- parts ----

void dunRegisterParts()
{
    partRegisterEntry(kPartDungeon, [](std::int32_t, void*) { return dungeonPartEnter(); });
    partRegisterEntry(kPartDungeonFront, [](std::int32_t, void*) { return DunFepPartStart(); });
    partRegisterEntry(kPartDungeonBack, [](std::int32_t, void*) { return DunBepPartStart(); });
}

bool dungeonPartEnter()
{
    // The cockpit HUD and the popups live as long as the run's part; a
    // layout that cannot load leaves its piece out and the run goes on.
    dungeonMenuOpen();
    missOpen();
    damagePcOpen();
    damageEnemyOpen();
    criticalOpen();
    extraMoveOpen();
    skillNameOpen();
    return dungeonPartMainStart();
}

bool dungeonPartMainStart()
{
    return startTask("dungeonPartMain", dungeonPartMainTask);
}

bool DunFepPartStart()
{
    const bool started = startTask("DunFepPart", dunFepPartTask);
    itemCopyBagForRun();
    return started;
}

bool DunBepPartStart()
{
    return startTask("DunBepPart", dunBepPartTask);
}

int dunNextPart()
{
    if (progTestFlag(0))
        return kPartPrologue;
    if (run.returnToTitle == 1) {
        run.returnToTitle = 0;
        return kPartPreTitle;
    }
    const int kind = runGetDungeonKind();
    if (kind != 1 && kind != 5)
        return kPartTown;
    if (run.defeatedBossId >= 0 && chrGetVorlanthClassOf(run.defeatedBossId) >= 3) {
        achTrigger02();
        return kPartEndingMovie;
    }
    if (progTestFlag(228)) {
        int clear = 0;
        for (int id = 1; id <= 11; ++id)
            if (!progIsCharaFlagSet(id))
                ++clear;
        if (clear == 11) {
            progSetGameOverMark(1);
            return kPartGameOver;
        }
        if (kind == 5)
            return kPartNewGameEvent;
        return kPartResult;
    }
    if (kind == 5) {
        // The continuation of a kind-5 run into a kind-1 run.
        runSetDungeonKind(1);
        PC_CHR* player = chrGetPlayer();
        player->SetHp(player->GetMaxHp(), 1);
        player->SetMp(player->GetMaxMp(), 1);
        player->SetOmoi(runGetOmoiAtStart(), 1);
        dunStart(0);
        dunFloorLoadUpdate();
        runSetStartFloorId(dunGetStartFloor());
        runSetEntryPoint(0);
        return kPartLoading;
    }
    return kPartResult;
}

void dunSetNextBossClass()
{
    if (runGetDungeonKind() != 1 || run.defeatedBossId < 0)
        return;
    const int bossClass = chrGetVorlanthClassOf(run.defeatedBossId);
    run.nextBossClass = bossClass >= 3 ? 1 : bossClass + 1;
}

// ---- start and stop ----

int dunStart(int loading)
{
    if (run.started)
        return 1;
    dunFloorLoadSetAbort(0);
    dunFloorLoadSetPartEntered(0);
    memGraphClear();
    memGraphSample(1.0f, 1.0f, 1.0f);
    dunSetResuming(run.suspendFlag == 1);
    run.suspendFlag = 0;
    charaModelsInit();
    if (!getPlayerAvatar()->isLoaded())
        getPlayerAvatar()->reset();
    // The party's avatars load afresh for each trip: the last trip's load
    // left its done word set, which would keep this trip's from starting.
    optAvatarsReset();
    if (!dunIsResuming())
        dunMapReset();
    dunLoopSetState(0);
    dunEndingsReset();
    dunCutInReset();
    dunSetEscapeMove(0);
    dunSetItemSummon(0);
    selectFloor(runGetStartFloorId());
    if (loading == 1)
        dunOpenFloorLoading(runGetFloorId());
    blobShadowsReset();
    blobShadowsLoadTexture();
    efcClearDelayed();
    efcClearBossPartEffects();
    efcEnableChrEffects(0);
    overlayReset();
    overlayLoad();
    mapCamGet()->init();
    if (!dunIsResuming())
        partySetupForFloor();
    dunMenuRequestClear();
    // From the dungeon's entry on, a change of the player's speed row is told
    // while a great boss is on the floor.
    dunSpeedNoticeInit();
    dunSpeedNoticeEnable(true);
    // The icon models load beside the floor load, which waits for them.
    iconSetInit();
    iconLoadStart();
    if (!dunIsResuming())
        dunBannerInit();
    textLogClearLines();
    mapObjModelsInit();
    dunLoopSetFrames(0);
    playerArm(0);
    dunChooseFloorMusic();
    clearRunTotals();
    chrGetPlayer()->ClearRunCounters();
    playerTurnStartReset();
    TurnPhaseCtrl::Reset(dunIsResuming());
    // A new run's turn allowance is examined from its first turn: the count
    // a previous run fired at must not hide the same count now.
    if (!dunIsResuming())
        dunTripLimitReset();
    postFxReset();
    // The overlays on, their order and goal displays off, the boss range test on.
    dunOverlaySwitchesSetAll();
    chrSetVorlanth(nullptr);
    chrSetVorlanthPart(1, nullptr);
    chrSetVorlanthPart(2, nullptr);
    chrEveSetHasGuest(0);
    dunSetAlternateSet(progGetTripResult() == 5 ? 1 : 0);
    dunClearOptionBytes();
    playerSetMarkerSwitch(1);
    dunEvePortInstall();
    prep = ModelPrepWork{};
    run.started = true;
    return 1;
}

void dunOpenFloorLoading(int floorId)
{
    // Without the cockpit: the screen's end would slide the HUD out after
    // the floor's start has slid it in.
    mainLoading(nullptr, floorTable().GetFloorValue(floorId), floorTable().GetLookNumber(floorId), false);
}

void dunJoinLoaders()
{
    if (dunFloorLoadDone() == 0)
        dunFloorLoadSetAbort(1);
    dunFloorLoadJoin();
    dunOptChrLoadJoin();
    while (!iconLoadJoin())
        modelPumpLoads();
    getPlayerAvatar()->join();
    optAvatarsJoin();
    chrEveBufferJoin(chrEveGetBuffer());
    efcJoinLoaders();
    mapObjectModelJoin();
    preloadJoin();
}

void dunStop()
{
    // The run's loaders end with it, before the floor they write is released.
    dunJoinLoaders();
    dunReleaseFloor();
    clearRunTotals();
    textLogClear();
    msgWindowCloseAfter(0);
    PC_CHR* player = chrGetPlayer();
    player->ClearRunCounters();
    dunClearOptionBytes();
    player->ClearEffects();
    player->SetFloorWork5(0);
    player->SetDashState(0);
    player->SetExtraActions(0);
    // A worn omoi keeper gives the points back (kept in dungeon kind 1);
    // otherwise a kind-1 run lost with outcome 2 halves them.
    if (player->GetOmoiSavedMark() != 0 && player->GetOmoiArmedMark() != 0) {
        player->SetOmoiArmedMark(0);
        if (runGetDungeonKind() != 1)
            player->SetOmoi(player->GetOmoiSaved(), 0);
        player->SetOmoiSaved(0);
    } else if (runGetDungeonKind() == 1 && runGetOutcome() == 2 && player->GetOmoi() > 0) {
        player->SetOmoi(player->GetOmoi() / 2, 0);
    }
    playerArm(0);
    postFxOff();
    blobShadowsRelease();
    effectMgr().Reset();
    dunOverlaySetMaster(0);
    chrEveReleaseGuestAvatar();
    dunEvePortRemove();
    dunLoopSetRunning(false);
    run.started = false;
}

bool dunIsStarted()
{
    return run.started;
}

// ---- placement ----

void dunPlacePlayer()
{
    PC_CHR* player = chrGetPlayer();
    const int fromX = player->cellX, fromZ = player->cellZ;
    if (!dunIsResuming()) {
        // The last matching entry row wins; within a row the first match.
        int cellX = 0, cellZ = 0;
        float facing = 0.0f;
        const DungeonMap* map = dunGetMap();
        for (int z = 0; z < map->height && z < kMapSide; ++z) {
            for (int x = 0; x < map->width && x < kMapSide; ++x) {
                const MapFileCell& cell = map->fileCells[z * kMapSide + x];
                if (cell.kind == kCellKindStart && cell.param[0] == runGetEntryPoint()) {
                    cellX = x;
                    cellZ = z;
                    facing = dirGetAngle(dirGetStepOrder(cell.param[1] & 3));
                    break;
                }
            }
        }
        placeAt(*player, cellX, cellZ, facing);
    }
    mapMoveChrCells(player->cellX, player->cellZ, fromX, fromZ, 1, player);
    dashWatchReset(player->cellX, player->cellZ);
}

void dunPlaceParty()
{
    const PC_CHR* player = chrGetPlayer();
    for (int i = 0; i < kSupportSlots; ++i) {
        SUP_CHR* support = chrGetSupport(i);
        if (!support->IsActive())
            continue;
        const int fromX = support->cellX, fromZ = support->cellZ;
        if (!dunIsResuming()) {
            int x = player->cellX, z = player->cellZ;
            for (int d = 0; d < 8; ++d) {
                const int nx = player->cellX + dirGetDx(d);
                const int nz = player->cellZ + dirGetDy(d);
                if (mapCanMoveChr(nx, nz, player->cellX, player->cellZ, *support, 0, 0, 0)) {
                    x = nx;
                    z = nz;
                    break;
                }
            }
            placeAt(*support, x, z, player->facing);
        }
        mapMoveChrCells(support->cellX, support->cellZ, fromX, fromZ, 2, support);
    }
}

// ---- model preparation ----

bool dunModelPrepStep()
{
    switch (prep.step) {
    case 0:
        if (prepareSlotModels())
            return true;
        prep.step = 1;
        prep.subStep = 0;
        return true;
    case 1: {
        bool busy = false;
        modelRunOnMainThread(bossPartModelsJob, &busy);
        if (busy)
            return true;
        prep.step = 2;
        return true;
    }
    default:
        modelRunOnMainThread(bossPartEffectsJob, nullptr);
        prep.step = 0;
        prep.subStep = 0;
        return false;
    }
}

bool dunBossPartModelsStep()
{
    BossPartWork& w = prep.boss;
    if (w.step == 0) {
        w = BossPartWork{};
        w.boss = chrGetVorlanth();
        if (w.boss == nullptr)
            return false;
        w.step = 1;
    }
    const int bossIndex = chrGetVorlanthIndexOf(w.boss);
    if (w.step == 1) {
        while (w.entry < chrSlotTableGetCount() && !chrSlotTableReadEntry(bossIndex, w.entry).used)
            ++w.entry;
        if (w.entry >= chrSlotTableGetCount()) {
            mapObjGroupsBuild(bossIndex);
            dunCutInSetCharacter(w.boss);
            w.step = 0;
            return false;
        }
        w.model = mapObjModelTake(chrGetModel(w.boss), w.boss, w.entry);
        if (w.model < 0) {
            w.step = 0;
            return false;
        }
        const ChrSlotEntry entry = chrSlotTableReadEntry(bossIndex, w.entry);
        char folder[kChrSlotHeadSize + 1];
        chrSlotTableGetName(bossIndex, folder);
        CModel& model = mapObjModelGet(w.model)->model;
        model.init();
        model.loadModel(3, kArchiveGame, folder, entry.model, 0);
        std::memcpy(w.node, entry.node, sizeof w.node);
        w.waitFrames = 0;
        w.step = 2;
        return true;
    }
    CModel& model = mapObjModelGet(w.model)->model;
    if (model.isModelLoaded()) {
        placeBossPart(w, model);
    } else if (model.isModelSettled() || ++w.waitFrames >= kWaitLimitFrames) {
        // A part that cannot be had, or does not come in time, is left out.
        diagPrint("dunBossPartModelsStep: the part model of slot-table entry %d did not load; skipped\n", w.entry);
        ++prep.skipped;
    } else {
        return true;
    }
    ++w.entry;
    w.step = 1;
    return true;
}

void dunBossPartEffectsStart()
{
    CHR_BASE* boss = chrGetVorlanth();
    if (boss == nullptr)
        return;
    const VorlanthRecord& record = runGet().head;
    for (const VorlanthPartEffect& e : record.partEffects)
        if (e.active != 0)
            efcStartBossPartEffect(boss, e.value);
}

namespace {

struct ChrModelLoad {
    CHR_BASE* chr;
    bool started;
};

void startChrModelLoad(void* argument)
{
    auto* load = static_cast<ChrModelLoad*>(argument);
    load->started = mapLoadObjectModel(load->chr->GetModelValue(), chrGetModel(load->chr));
}

} // namespace

// The floor load's thread hands the start over to the main thread.
bool dunLoadChrModel(CHR_BASE* chr)
{
    if (chr == nullptr)
        return false;
    ChrModelLoad load{chr, false};
    modelRunOnMainThread(startChrModelLoad, &load);
    return load.started;
}

int dunModelPrepSkipped()
{
    return prep.skipped;
}

int dunGetDefeatedBossId() { return run.defeatedBossId; }
void dunSetDefeatedBossId(int chrId) { run.defeatedBossId = chrId; }
int dunGetSuspendFlag() { return run.suspendFlag; }
void dunSetSuspendFlag(int value) { run.suspendFlag = value; }
int dunGetReturnToTitle() { return run.returnToTitle; }
void dunSetReturnToTitle(int value) { run.returnToTitle = value; }
int dunGetNextBossClass() { return run.nextBossClass; }
