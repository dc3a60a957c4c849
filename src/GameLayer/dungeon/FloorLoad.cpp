#include "GameLayer/dungeon/FloorLoad.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/Preload.h"
#include "GameLayer/front/LoadingScreen.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/Minimap.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/GameMode.h"
#include "SystemLayer/core/WaitLimit.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"

namespace {

constexpr int kStepAborted = 23;
// The loader threads poll once a millisecond: the project's wait limit in polls.
constexpr int kPolls = kWaitLimitFrames * 1000 / kGameFramesPerSecond;
constexpr int kFramePollCost = 1000 / kGameFramesPerSecond;
// The common model data the floor's characters are built from.
constexpr int kCommonModelList[] = {4, 5, 6, 7, 8};

bool defaultModelListStart(const int* compositions, int count) { return preloadStart(compositions, count); }
bool defaultModelListDone() { return preloadIsDone(); }
const FloorModelListLoader kPreloadModelList = {defaultModelListStart, defaultModelListDone};
const FloorModelListLoader* modelList = &kPreloadModelList;

// The loader's record. The thread writes the step, the buffers and, last,
// done; the main thread reads done, abort and partEntered once a frame.
struct FloorLoader {
    std::uint32_t thread = 0;
    std::atomic<int> done{1};
    std::atomic<int> step{0};
    std::atomic<int> partEntered{0};
    std::atomic<int> abort{0};
    std::vector<std::uint8_t> mapData;
    std::atomic<int> mapDataLoaded{0};
    FsoLoadHandle mapRequest = nullptr;
    std::vector<std::uint8_t> mapEffectData;
    std::atomic<int> mapEffectLoaded{0};
    FsoLoadHandle mapEffectRequest = nullptr;
    // The running wait step's budget spent, in milliseconds: a poll from
    // the thread costs its 1 ms sleep, a poll the main thread answers costs
    // a frame.
    int waitCost = 0;
    bool modelListStarted = false;
};

FloorLoader loader;
std::uint8_t mapEffectRecord[kMapEffectRecordSize] = {};

int mapFileLoaded(void* buffer, FsoLoadRequest*)
{
    if (buffer == nullptr)
        loader.mapData.clear(); // a failed load leaves the grid as the reset left it
    loader.mapDataLoaded = 1;
    return 1;
}

int mapEffectFileLoaded(void* buffer, FsoLoadRequest*)
{
    if (buffer == nullptr)
        loader.mapEffectData.clear();
    loader.mapEffectLoaded = 1;
    return 1;
}

// Queues the file into the buffer; false (the buffer empty) when it cannot
// be loaded, so that the waiting step goes on without it.
bool queueFile(const char* path, std::vector<std::uint8_t>& buffer, FsoLoadHandle* handle, FsoEndCallback done)
{
    const std::uint64_t size = fsoGetFileSize(kArchiveGame, path);
    buffer.clear();
    if (size == 0 || size > (64u << 20))
        return false;
    buffer.resize(static_cast<std::size_t>(size));
    FsoLoadParams params;
    params.endCallback = done;
    if (!fsoLoadFileHandleSafe(handle, kArchiveGame, path, buffer.data(), &params, 1)) {
        diagPrint("dunFloorLoad: %s could not be queued\n", path);
        buffer.clear();
        return false;
    }
    return true;
}

std::int32_t loadThread(std::int32_t, void*)
{
    while (dunFloorLoadStep() != 1)
        threadSleep(1000);
    loader.done = 1;
    return 0;
}

// A wait step's condition held: the next step, or the end when aborted.
int waited(int next)
{
    loader.waitCost = 0;
    if (loader.abort) {
        loader.step = kStepAborted;
        return 1;
    }
    loader.step = next;
    return 0;
}

// A wait step that polled once more without its condition: 0 to poll again,
// or, once the project's wait limit is spent, the wait reported and ended
// as if its condition held.
int waitOrGiveUp(int cost, int next, const char* what)
{
    loader.waitCost += cost;
    if (loader.waitCost < kPolls)
        return 0;
    diagPrint("dunFloorLoad: %s did not come in time (step %d); the load goes on without it\n", what,
              loader.step.load());
    return waited(next);
}

void abortFileLoad(void* handle)
{
    auto* request = static_cast<FsoLoadHandle*>(handle);
    if (*request != nullptr)
        fsoLoadAbort(*request, true);
}

// A file wait that polled once more: true once the wait limit is spent, the
// load then aborted (it writes into the buffer no more) and the buffer
// emptied, as for a file that could not be loaded.
bool fileWaitOver(FsoLoadHandle& request, std::vector<std::uint8_t>& buffer, const char* what)
{
    if (++loader.waitCost < kPolls)
        return false;
    diagPrint("dunFloorLoad: the %s of floor %d did not come in time; the floor goes on without it\n", what,
              runGetFloorId());
    modelRunOnMainThread(abortFileLoad, &request);
    buffer.clear();
    loader.waitCost = 0;
    return true;
}

// Step 0 (main thread): the camera looks at the origin, the map-object
// models start empty and the common model data begin to load. Whatever an
// earlier load of the run preloaded goes first, with the object models
// built from it (they use its textures).
void startFloorModels(void*)
{
    mapCamSetTarget(0.0f, 0.0f, 0.0f);
    mapObjModelsInit();
    preloadReleaseAll();
    // The 70 item icons start free (a resumed floor's items take theirs
    // again); their textures are requested on the first load only.
    itemIconsInit();
    itemIconsLoadTextures();
    loader.modelListStarted = modelList->start(kCommonModelList, static_cast<int>(std::size(kCommonModelList)));
    if (!loader.modelListStarted)
        diagPrint("dunFloorLoad: the common model data could not be started; the floor goes on without them\n");
}

void pollFloorModels(void* done) { *static_cast<bool*>(done) = modelList->done(); }

// Step 9 (main thread): the player's avatar rebuilt for the current
// character and its load started.
void startPlayerAvatar(void*)
{
    CAvatar* avatar = getPlayerAvatar();
    avatar->reset();
    avatar->selectPartsForCharacter();
    avatar->assemble(1.0f);
    avatar->change(0);
}

void loadPlayerVoice(void*) { sndLoadCharacterCueSheet(chrGetPlayer()->GetChrId()); }

// Step 11 (main thread: the effects' end reaches the effect layer and the
// avatar): the floor's words. A worn omoi keeper takes the player's omoi
// into its stash (added to what it holds from an earlier floor of the run).
void clearFloorWords(void*)
{
    runSetFloorValueC(0);
    PC_CHR* player = chrGetPlayer();
    player->SetFloorWork(0);
    if (player->GetOmoiSavedMark() != 0) {
        const std::uint64_t kept = player->GetOmoiArmedMark() != 0 ? player->GetOmoiSaved() : 0;
        player->SetOmoiSaved(std::min<std::uint64_t>(kept + player->GetOmoi(), CHR_BASE::kMaxOmoi));
        player->SetOmoi(0, 0);
        player->SetOmoiArmedMark(1);
    }
    if (dunIsResuming())
        return;
    player->TickEffects(3);
    if (SUP_CHR* support = chrGetCurrentSupport(); support != nullptr && support->IsActive()) {
        support->TickEffects(3);
        support->ClearExtra();
    }
}

void startMapModel(void*)
{
    dunStartMapModelLoad();
}

// The main loading screen goes at once behind an opaque black screen.
void closeMainLoading(void*)
{
    if (!mainLoadingIsOpen())
        return;
    fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
    mainLoadingClose();
}

// The map view's camera window is reset and, when it holds no map model,
// it gets the one the floor's model kind asks for (main thread).
void createMapModel(void* argument)
{
    mapCamWindowReset();
    dunCreateMapModel(floorTable().GetModelKind(*static_cast<const int*>(argument)));
}

// Step 18's object models, handed to the main thread (the models, their
// textures and the scene are the main thread's).
void floorLoadFollowerModelsJob(void*) { dunRegisterFollowerModels(); }

void placeCharacters()
{
    if (!dunIsResuming()) {
        mapReleaseChrSlots();
        dunPlacePlayer();
        dunPlaceParty();
        dunSpawnFloor();
        return;
    }
    dunPlacePlayer();
    dunPlaceParty();
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (!chr->IsActive())
            continue;
        if (chr->GetObjKind() == 4)
            chr->SetState(0);
        mapMoveChrCells(chr->cellX, chr->cellZ, chr->cellX, chr->cellZ, chr->GetObjKind(), chr);
    }
}

} // namespace

int dunFloorLoadUpdate()
{
    bool complete = false;
    switch (dunLoopGetState()) {
    case 0:
        dunStartFloorLoad(0);
        dunLoopSetState(1);
        break;
    case 1: {
        // The icon models load on their own thread beside the floor's; the
        // floor goes on once they are in, given up, or waited for too long.
        const bool iconsDone = iconLoadWait() != 0;
        if (loader.done && iconsDone)
            dunLoopSetState(loader.abort ? kStepAborted : 2);
        break;
    }
    case 2:
        if (loader.partEntered) {
            loader.partEntered = 0;
            complete = true;
        }
        break;
    case 11:
        dunStartFloorLoad(11);
        dunLoopSetState(1);
        break;
    default:
        break;
    }
    if (complete || dunLoopGetState() == kStepAborted)
        closeMainLoading(nullptr);
    if (complete) {
        dunLoopSetState(58);
        dunLoopSetReturnState(21);
    }
    return 1;
}

void dunStartFloorLoad(int firstStep)
{
    dunFloorLoadJoin();
    // The avatar's load of step 9 starts from a settled avatar.
    getPlayerAvatar()->join();
    loader.waitCost = 0;
    // The thread hands the great boss's model steps to the main thread.
    modelEnableLoaderThreads();
    loader.step = firstStep;
    loader.done = 0;
    const std::int32_t argument = 0;
    loader.thread = threadCreateStart("Load", loadThread, &argument, sizeof argument, 0);
    if (loader.thread == 0) {
        diagPrint("dunStartFloorLoad: the Load thread could not start\n");
        loader.done = 1;
    }
}

void dunFloorLoadJoin()
{
    if (loader.thread != 0) {
        // The thread may be waiting for the main thread to run a step for it.
        while (loader.done == 0)
            modelPumpLoads();
        threadJoin(loader.thread);
        loader.thread = 0;
    }
}

int dunFloorLoadStep()
{
    const int floorId = runGetFloorId();
    switch (loader.step) {
    case 0:
        modelRunOnMainThread(startFloorModels, nullptr);
        loader.waitCost = 0;
        loader.step = 1;
        return 0;
    case 1: {
        bool done = !loader.modelListStarted;
        if (!done)
            modelRunOnMainThread(pollFloorModels, &done);
        return done ? waited(9) : waitOrGiveUp(kFramePollCost, 9, "the common model data");
    }
    case 9:
        modelRunOnMainThread(startPlayerAvatar, nullptr);
        loader.step = 10;
        return 0;
    case 10:
        if (!getPlayerAvatar()->isLoaded())
            return waitOrGiveUp(1, 7, "the player's avatar");
        modelRunOnMainThread(loadPlayerVoice, nullptr);
        return waited(7);
    case 7:
        efcStartLoadThread();
        loader.step = 8;
        return 0;
    case 8:
        return efcIsLoaded() ? waited(11) : waitOrGiveUp(1, 11, "the effect files");
    case 11:
        TurnPhaseCtrl::Init(turnDefaultCallbacks());
        modelRunOnMainThread(clearFloorWords, nullptr);
        dunReadMapFile(floorId);
        loader.step = 12;
        return 0;
    case 12:
        // A map file whose load never ends leaves the grid as its reset left it.
        if (!loader.mapDataLoaded && !fileWaitOver(loader.mapRequest, loader.mapData, "map file"))
            return 0;
        dunBuildFloorGrid(floorId);
        wpBuildGraph();
        return waited(13);
    case 13:
        dunReadMapEffectFile(floorId);
        loader.step = 14;
        return 0;
    case 14:
        if (!loader.mapEffectLoaded && !fileWaitOver(loader.mapEffectRequest, loader.mapEffectData, "map-effect file"))
            return 0;
        dunApplyMapEffect();
        return waited(15);
    case 15:
        modelRunOnMainThread(startMapModel, nullptr);
        loader.waitCost = 0;
        loader.step = 16;
        return 0;
    case 16:
        return mapMdlIsLoaded() ? waited(17) : waitOrGiveUp(1, 17, "the map model");
    case 17:
        if (!dunIsResuming())
            dunBannerReset(floorTable().GetLookNumber(floorId));
        loader.step = 18;
        return 0;
    case 18:
        placeCharacters();
        modelRunOnMainThread(floorLoadFollowerModelsJob, nullptr);
        loader.step = 19;
        return 0;
    case 19:
        return dunModelPrepStep() ? 0 : waited(20);
    case 20:
        modelRunOnMainThread(closeMainLoading, nullptr);
        return 1;
    case kStepAborted:
        return 1;
    default:
        return 0;
    }
}

void dunStartMapModelLoad()
{
    const int floorId = runGetFloorId();
    int number = floorTable().GetLookNumber(floorId);
    GameModeRecord& mode = gameModeGet();
    if (mode.values[kGameModeMapModelOverride] > 0) {
        number = mode.values[kGameModeMapModelOverride];
        mode.values[kGameModeMapModelOverride] = 0;
    }
    mapMdlSetLook(number, floorTable().GetModelSet(floorId));
}

void dunFloorLoadSetAbort(int flag) { loader.abort = flag; }
int dunFloorLoadAborted() { return loader.abort; }
int dunFloorLoadDone() { return loader.done; }
void dunFloorLoadSetPartEntered(int flag) { loader.partEntered = flag; }
int dunFloorLoadGetStep() { return loader.step; }

const FloorModelListLoader* dunSetFloorModelListLoader(const FloorModelListLoader* list)
{
    const FloorModelListLoader* previous = modelList == &kPreloadModelList ? nullptr : modelList;
    modelList = list != nullptr ? list : &kPreloadModelList;
    return previous;
}

void dunReadMapFile(int floorId)
{
    modelRunOnMainThread(createMapModel, &floorId);
    loader.mapDataLoaded = 0;
    if (floorTable().GetRandomFlag(floorId) != 0) {
        loader.mapData.clear();
        loader.mapDataLoaded = 1;
        return;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/vorlanth/MapData/map%03d.dat", floorId);
    if (!queueFile(path, loader.mapData, &loader.mapRequest, mapFileLoaded))
        loader.mapDataLoaded = 1;
}

void dunBuildFloorGrid(int floorId)
{
    const bool fresh = !dunIsResuming();
    // A resumed floor keeps its monster room as the run left it.
    roomEveItemHouse().Init();
    if (fresh)
        roomEveMonsterHouse().Init();
    roomEveResetUsedRooms();
    if (fresh)
        dunMapReset();
    if (floorTable().GetRandomFlag(floorId) != 0) {
        if (fresh) {
            static FloorGenerator generator;
            static GenObjectGrid objects;
            genInit(generator, &objects, floorTable().GetGeneratorRows(floorId),
                    floorTable().GetGeneratorColumns(floorId), 4, 0);
            dunGenerateFloor(generator);
            dunBuildFromGenerator(generator, objects, 1.0f);
            const DunRoomList rooms = dunRoomListFrom(generator);
            roomEveItemHouse().SetUp(rooms);
            roomEveMonsterHouse().SetUp(rooms);
        }
        dunAddRoomGates();
    } else if (fresh && !loader.mapData.empty()) {
        if (!dunBuildGridFromMapFile(loader.mapData.data(), loader.mapData.size(), 1.0f))
            diagPrint("dunBuildFloorGrid: the map file of floor %d was refused\n", floorId);
    }
    loader.mapData.clear();
    loader.mapData.shrink_to_fit();
    dunGoalRouteInit(dunGetMap());
    minimapBuild(dunGetMap());
}

void dunReadMapEffectFile(int floorId)
{
    loader.mapEffectLoaded = 0;
    char path[64];
    std::snprintf(path, sizeof path, "/vorlanth/MapEffectData/mapEffect%03d.dat", floorId);
    if (!queueFile(path, loader.mapEffectData, &loader.mapEffectRequest, mapEffectFileLoaded))
        loader.mapEffectLoaded = 1;
}

void dunApplyMapEffect()
{
    // Record 0 is 264 bytes: an 8-byte head, then the file's first 256 bytes.
    constexpr std::size_t kHead = 8;
    if (!loader.mapEffectData.empty()) {
        const std::size_t n = std::min(loader.mapEffectData.size(), kMapEffectRecordSize - kHead);
        std::memset(mapEffectRecord + kHead, 0, kMapEffectRecordSize - kHead);
        std::memcpy(mapEffectRecord + kHead, loader.mapEffectData.data(), n);
    }
    loader.mapEffectData.clear();
    loader.mapEffectData.shrink_to_fit();
}

const std::uint8_t* dunGetMapEffectRecord()
{
    return mapEffectRecord;
}

// ---- the map objects' models ----

int dunRegisterFollowerModels()
{
    constexpr int kFirst = 50;
    constexpr int kEnd = 90;
    int built = 0;
    for (int i = kFirst; i < kEnd; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        CModel* model = chrGetModel(chr);
        if (chr == nullptr || !chr->IsActive() || model == nullptr)
            continue;
        // Out of the scene before it is emptied: the scene holds its work.
        model->release();
        if (!preloadBuildModel(chr->GetModelValue(), model, 0)) {
            diagPrint("dunRegisterFollowerModels: map slot %d (model number %d) has no model\n", i,
                      chr->GetModelValue());
            continue;
        }
        model->attach(nullptr, nullptr);
        Sys3dModel* work = model->getModelWork();
        sys3dSetModelPosition(work, chr->position[0], chr->position[1], chr->position[2]);
        sys3dSetModelRotationDegrees(work, 0.0f, 0.0f, 0.0f);
        sys3dSetModelScale(work, 1.0f, 1.0f, 1.0f);
        model->setVisible(1);
        ++built;
    }
    return built;
}

void dunReleaseFollowerModels()
{
    preloadReleaseModels();
}

// ---- "OptChrLoad" ----

namespace {

struct OptChrLoader {
    std::uint32_t thread = 0;
    std::atomic<int> done{1};
    std::atomic<int> step{18};
};
OptChrLoader optChr;

// The party's companions fill the support slots and stand by the player.
void setUpParty(void*)
{
    partySetup();
    dunPlaceParty();
}

void startSupportAvatars(void*)
{
    optAvatarsSelectParts();
    optAvatarsChange();
}

std::int32_t optChrThread(std::int32_t, void*)
{
    // A poll every 1 ms: the frame limit's worth of them ends the wait.
    int polls = 0;
    for (;;) {
        if (optChr.step == 18) {
            modelRunOnMainThread(setUpParty, nullptr);
            optChr.step = 5;
        } else if (optChr.step == 5) {
            modelRunOnMainThread(startSupportAvatars, nullptr);
            optChr.step = 6;
        } else if (optAvatarsChangeDone()) {
            break;
        } else if (++polls >= kPolls) {
            diagPrint("OptChrLoad: the support avatars did not load in time; going on without them\n");
            break;
        }
        threadSleep(1000);
    }
    optChr.done = 1;
    return 0;
}

} // namespace

void dunStartOptChrLoad()
{
    dunOptChrLoadJoin();
    modelEnableLoaderThreads();
    optChr.step = 18;
    optChr.done = 0;
    const std::int32_t argument = 0;
    optChr.thread = threadCreateStart("OptChrLoad", optChrThread, &argument, sizeof argument, 1);
    if (optChr.thread == 0) {
        diagPrint("dunStartOptChrLoad: the OptChrLoad thread could not start\n");
        optChr.done = 1;
    }
}

bool dunOptChrLoadDone() { return optChr.done != 0; }

void dunOptChrLoadJoin()
{
    if (optChr.thread == 0)
        return;
    while (optChr.done == 0)
        modelPumpLoads();
    threadJoin(optChr.thread);
    optChr.thread = 0;
}

// ---- the map icons ----

namespace {

int iconStep = 0;

// The next unused icon, null when all ten are taken.
CMapIcon* nextFreeIcon()
{
    for (int i = 0; i < kMapIconCount; ++i)
        if (iconGet(i)->kind < 0)
            return iconGet(i);
    return nullptr;
}

void placeIcon(int column, int row, const MapFileCell& cell)
{
    int number = 0, d = 0, e = -1;
    float height = 0.1f;
    if (cell.kind == 2) {
        number = static_cast<std::int16_t>(cell.param[3]);
        const int low = cell.param[0] & 0xFF;
        if (low != 0 && low != 2) {
            d = low;
        } else {
            const int bits = cell.param[0] & 3;
            d = (bits >= 2 ? bits - 4 : bits) + 2;
        }
        e = (cell.param[0] >> 8) - 1;
        height = number == 0 ? 0.1f : 0.0f;
    } else {
        number = static_cast<std::int16_t>(cell.param[0]);
    }
    if (number < 0)
        return;
    CMapIcon* icon = nextFreeIcon();
    if (icon == nullptr)
        return;
    const float size = dunGetCellSize();
    float x = dunCellToWorld(column), z = dunCellToWorld(row);
    if (e >= 0) {
        x += 0.5f * dirGetDxScaled(e);
        z += 0.5f * dirGetDyScaled(e);
    }
    if (number == 3) {
        x += 0.5f * size;
        z += 0.5f * size;
        if (cell.kind == 12)
            icon->colour[0] = 0.294f, icon->colour[1] = 0.573f, icon->colour[2] = 0.996f, icon->colour[3] = 1.0f;
    }
    icon->position[0] = x;
    icon->position[1] = height;
    icon->position[2] = z;
    icon->setRotation(dirGetAngle(d));
    icon->kind = number;
    icon->visible = 1;
}

} // namespace

void dunPlaceMapIcons()
{
    const DungeonMap* map = dunGetMap();
    for (int row = 0; row < map->height && row < kMapSide; ++row)
        for (int column = 0; column < map->width && column < kMapSide; ++column) {
            const MapFileCell& cell = map->fileCells[row * kMapSide + column];
            if (cell.kind == 2 || cell.kind == 8 || cell.kind == 12)
                placeIcon(column, row, cell);
        }
}

int dunMapIconStep()
{
    switch (iconStep) {
    case 0:
        dunPlaceMapIcons();
        iconStep = 1;
        return 1;
    case 1:
        iconLoadStart();
        iconStep = 2;
        return 1;
    case 2:
        if (iconLoadWait() == 0)
            return 1;
        iconStep = 0;
        return 0;
    default:
        iconStep = 0;
        return 1;
    }
}
