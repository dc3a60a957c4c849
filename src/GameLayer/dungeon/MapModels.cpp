/*
 * Loads a floor's map models on a background thread, puts them into the scene and, for the tile
 * variant, lays chips out over the camera's window of cells. Both model classes share one path:
 * setLook starts a MapModelLoad, its thread fills the model slots and calls finish, and notifyA
 * joins the thread and attaches the result. The main thread must keep serving the loaders while it
 * waits, because part of a load is done there. Single object models reuse the same load record
 * through one file-wide state, so a new object load first waits for the one before it.
 */
#include "GameLayer/dungeon/MapModels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/model/ModelComposition.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// The loader threads poll once a millisecond: the project's wait limit in polls.
constexpr int kPolls = kWaitLimitFrames * 1000 / kGameFramesPerSecond;

// Chips are numbered from 1, so chip n is entry n - 1: chip 6 is "water_wall_b.ism2". The order is
// the numbering that the grid's tile values and kWaterEdgeChips rely on; moving an entry changes
// what existing floors show.
constexpr const char* kChipFiles[kMapChipCount] = {
    "outside.ism2",          "outside_01.ism2",       "water_wall_f.ism2",     "water_wall_l.ism2",
    "water_wall_r.ism2",     "water_wall_b.ism2",     "water_wall_fl.ism2",    "water_wall_fr.ism2",
    "water_wall_bl.ism2",    "water_wall_br.ism2",    "water_wall_one.ism2",   "water_wall_two_f.ism2",
    "water_wall_two_b.ism2", "water_wall_two_l.ism2", "water_wall_two_r.ism2", "floor_01.ism2",
    "floor_02.ism2",         "floor_03.ism2",         "water_01.ism2",         "wall_f_01.ism2",
    "wall_f_02.ism2",        "wall_f_03.ism2",        "wall_f_04.ism2",        "wall_l_01.ism2",
    "wall_l_02.ism2",        "wall_l_03.ism2",        "wall_l_04.ism2",        "wall_r_01.ism2",
    "wall_r_02.ism2",        "wall_r_03.ism2",        "wall_r_04.ism2",        "wall_b_01.ism2",
    "wall_b_02.ism2",        "wall_b_03.ism2",        "wall_b_04.ism2",        "wall_out_fl_01.ism2",
    "wall_out_fr_01.ism2",   "wall_out_bl_01.ism2",   "wall_out_br_01.ism2",   "wall_in_fl_01.ism2",
    "wall_in_fr_01.ism2",    "wall_in_bl_01.ism2",    "wall_in_br_01.ism2",    "obj_l_01.ism2",
    "obj_s_01.ism2",
};

// The water-edge bits 0..3 place these chips.
constexpr int kWaterEdgeChips[4] = {6, 5, 3, 4};

// Polls a threaded model load once a millisecond until it has ended; false
// when it did not end within the limit (the load is then left to whoever
// releases the model).
bool waitSettled(CModel& model)
{
    for (int i = 0; i < kPolls; ++i) {
        if (model.isModelSettled())
            return true;
        threadSleep(1000);
    }
    // One more look after the last sleep, so a load that settled during it still counts.
    return model.isModelSettled();
}

// One model of a load thread, loaded and waited for; false when it could
// not be had.
bool loadOnThread(CModel& model, const char* folder, const char* name, int flag)
{
    // Settled only means that the load has ended, not that it worked; hasObject tells the two
    // apart. The order matters: the object is looked at only after the load was started and has
    // settled.
    return model.loadModelThread(kArchiveGame, folder, name, flag) == 1 && waitSettled(model) && model.hasObject();
}

// Created on demand by dunCreateMapModel and deleted by dunDestroyMapModels; kept between floors,
// so a later floor of the same kind reuses the object.
DbgCMapMdl* g_mapModel = nullptr;
DbgCMapMdlChip* g_chipModel = nullptr;

} // namespace

void mapModelFolder(int number, char* out, std::size_t size)
{
    // Number 7 gives "/halvane/MapModel/BG_07". Two digits are a minimum, so a larger number
    // lengthens the name; snprintf cuts it at size.
    std::snprintf(out, size, "/halvane/MapModel/BG_%02d", number);
}

const char* mapChipFileName(int chip)
{
    return chip >= 1 && chip <= kMapChipCount ? kChipFiles[chip - 1] : nullptr;
}

// ---- the load thread -------------------------------------------------------------------------------------

void MapModelLoad::start(int number, std::int32_t (*body)(std::int32_t, void*), void* model)
{
    // The folder and both flags are set before the thread exists: it reads the folder at once, and
    // it could finish before threadCreateStart returns, in which case clearing the flags
    // afterwards would wipe out its result. An earlier thread must have been joined by now, since
    // its handle is overwritten.
    mapModelFolder(number, folder, sizeof folder);
    loaded.store(0, std::memory_order_release);
    ended.store(0, std::memory_order_release);
    thread = threadCreateStart("Load MapMdl", body, &model, sizeof model, 0);
    if (thread == 0) {
        diagPrint("Load MapMdl : the thread could not start; %s is not shown\n", folder);
        // Marks the load as over, so that a caller polling isLoaded goes on instead of waiting for
        // a thread that does not exist.
        finish(0, 0);
    }
}

void MapModelLoad::finish(int missing, int files)
{
    if (missing != 0)
        diagPrint("Load MapMdl : %d of the %d models of %s could not be loaded\n", missing, files, folder);
    // The release stores pair with the acquire loads in isLoaded and join, so whoever sees a flag
    // set also sees the models the thread wrote. Missing files do not hold the flag back: loaded
    // means the attempt is over, and each model's hasObject tells whether it is there.
    loaded.store(1, std::memory_order_release);
    ended.store(1, std::memory_order_release);
}

void MapModelLoad::join()
{
    if (thread == 0)
        return;
    // The loader thread may itself be waiting for a step that only the main thread performs. Going
    // straight to threadJoin would stall both until the loader's polls ran out, so the pump runs
    // until the thread has announced its end.
    while (ended.load(std::memory_order_acquire) == 0)
        modelPumpLoads();
    threadJoin(thread);
    // Makes busy() false and a second join a no-op.
    thread = 0;
}

// ---- DbgCMapMdl ------------------------------------------------------------------------------------------

DbgCMapMdl::DbgCMapMdl()
{
    // The member initialiser leaves the colours at zero, which would tint the models black.
    for (auto& colour : colours_)
        colour[0] = colour[1] = colour[2] = 1.0f;
}

DbgCMapMdl::~DbgCMapMdl()
{
    // The load thread writes into models_, so it has to be joined before the members are
    // destroyed; release does that first.
    release();
}

void DbgCMapMdl::reset()
{
    // busy() covers a load still running as well as one that has ended but was not joined.
    if (load_.isLoaded() != 0 || load_.busy())
        release();
    for (int i = 0; i < kMapMdlSlots; ++i) {
        models_[i].init();
        colours_[i][0] = colours_[i][1] = colours_[i][2] = 1.0f;
    }
    count_ = 0;
}

void DbgCMapMdl::release()
{
    // Joined first, because the thread may still be filling the models that the loop takes apart.
    // The colours are left alone here; only reset turns them white again.
    load_.join();
    for (CModel& model : models_) {
        if (model.hasObject())
            model.detach();
        model.init();
    }
    load_.loaded.store(0, std::memory_order_release);
    inScene_ = 0;
    count_ = 0;
}

// setColour only stores; the colour reaches the model here, so one set before the load has ended
// still takes effect once the object exists.
void DbgCMapMdl::frameSecond()
{
    for (int i = 0; i < kMapMdlSlots; ++i)
        if (models_[i].hasObject())
            ism2ObjSetColor(models_[i].object(), colours_[i][0], colours_[i][1], colours_[i][2]);
}

std::int32_t DbgCMapMdl::loadThread(std::int32_t, void* argument)
{
    DbgCMapMdl* self = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&self, argument, sizeof self);
    int missing = 0;
    // Files 1 to 10 go into slots 0 to 9, one after the other; the eleventh slot gets no file. A
    // model that fails is counted and the rest are still loaded.
    for (int i = 0; i < kMapMdlFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "model%02d.ism2", i + 1);
        missing += loadOnThread(self->models_[i], self->load_.folder, name, 0) ? 0 : 1;
    }
    self->load_.finish(missing, kMapMdlFiles);
    return 0;
}

void DbgCMapMdl::setLook(int number, int)
{
    // A model kept from the floor before gives way to the new floor's.
    if (load_.isLoaded() != 0 || load_.busy())
        release();
    // Set after release, which zeroes it. It counts the models asked for, so it reads 10 during
    // the load and also when some files failed.
    count_ = kMapMdlFiles;
    load_.start(number, loadThread, this);
}

int DbgCMapMdl::queryA()
{
    return load_.isLoaded();
}

void DbgCMapMdl::notifyA()
{
    // Does nothing before the load has ended or when already in the scene, so it can be called
    // repeatedly.
    if (load_.isLoaded() == 0 || inScene_ != 0)
        return;
    // loaded is set just before ended, so this wait is short; it gives the thread back and clears
    // busy().
    load_.join();
    for (CModel& model : models_) {
        model.attach(nullptr, nullptr);
        model.setVisible(2);
    }
    inScene_ = 1;
}

int DbgCMapMdl::queryB()
{
    return inScene_;
}

void DbgCMapMdl::notifyB()
{
    // The models stay loaded, so a later notifyA can attach them again without reading files.
    for (CModel& model : models_)
        model.detach();
    inScene_ = 0;
}

void DbgCMapMdl::setShownA(int on)
{
    CMapMdlBase::setShownA(on);
    for (CModel& model : models_)
        model.setVisible(on != 0 ? 1 : 2);
}

void DbgCMapMdl::setTwo(int a, int b)
{
    mapCamWindowSetBase(a, b);
}

void DbgCMapMdl::setThreeA(int a, int b, int c)
{
    mapCamWindowSetParams(a, a, b, c);
}

void DbgCMapMdl::readWindow(std::int32_t out[4])
{
    mapCamWindowGetParams(out);
}

void DbgCMapMdl::setColour(int i, float r, float g, float b)
{
    if (i < 0 || i >= kMapMdlSlots)
        return;
    colours_[i][0] = r;
    colours_[i][1] = g;
    colours_[i][2] = b;
}

void DbgCMapMdl::getColour(int i, float* r, float* g, float* b)
{
    // An index outside the slots gets the base class's answer, whereas setColour ignores it.
    if (i < 0 || i >= kMapMdlSlots) {
        CMapMdlBase::getColour(i, r, g, b);
        return;
    }
    *r = colours_[i][0];
    *g = colours_[i][1];
    *b = colours_[i][2];
}

// ---- DbgCMapMdlChip --------------------------------------------------------------------------------------

DbgCMapMdlChip::~DbgCMapMdlChip()
{
    release();
}

void DbgCMapMdlChip::reset()
{
    offsetX_ = -10;
    offsetZ_ = -12;
    std::fill(std::begin(window_), std::end(window_), 0);
    counter_ = 0;
    placed_ = 0;
    remembered_ = 0;
    // Does not wait for a load itself: a thread may be writing into the instances, so setLook
    // calls release before it.
    for (CMdlInst& instance : instances_) {
        instance.setCapacity(kMapChipCapacity, 0);
        // A failure is only reported; the other instances are still prepared.
        if (instance.init() == 0)
            diagPrint("DbgCMapMdlChip : a chip's placements could not be had\n");
        instance.clearInstances();
    }
    windowLimit_ = kMapChipWindowLimit;
}

void DbgCMapMdlChip::release()
{
    load_.join();
    for (CMdlInst& instance : instances_)
        instance.release();
    load_.loaded.store(0, std::memory_order_release);
    counter_ = 0;
    placed_ = 0;
    inScene_ = 0;
    remembered_ = 0;
    // The camera window is shared state outside this object, so it is cleared along with the
    // model's own copy.
    mapCamWindowReset();
    std::fill(std::begin(window_), std::end(window_), 0);
}

std::int32_t DbgCMapMdlChip::loadThread(std::int32_t, void* argument)
{
    DbgCMapMdlChip* self = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&self, argument, sizeof self);
    // Chip n goes into instances_[n], so a tile value indexes the array directly; slot 0 and slots
    // 46 to 49 get no file.
    int missing = 0;
    // The first chip takes the plain shaders, the others the instanced ones.
    for (int chip = 1; chip <= kMapChipCount; ++chip)
        missing += loadOnThread(self->instances_[chip], self->load_.folder, kChipFiles[chip - 1], chip == 1 ? 0 : 1)
                       ? 0
                       : 1;
    self->load_.finish(missing, kMapChipCount);
    return 0;
}

void DbgCMapMdlChip::setLook(int number, int)
{
    if (load_.isLoaded() != 0 || load_.busy()) {
        // release gives up the instances' placements, so reset has to prepare them again before
        // the thread loads into them. With nothing loaded or running neither is called, and the
        // reset done by dunCreateMapModel is relied on.
        release();
        reset();
    }
    load_.start(number, loadThread, this);
}

int DbgCMapMdlChip::queryA()
{
    return load_.isLoaded();
}

void DbgCMapMdlChip::notifyA()
{
    if (load_.isLoaded() == 0 || inScene_ != 0)
        return;
    load_.join();
    for (CMdlInst& instance : instances_)
        if (instance.hasObject())
            instance.resetInstances();
    // Opens frameFirst, which returns at once while this is 0.
    placed_ = 1;
    inScene_ = 1;
}

int DbgCMapMdlChip::queryB()
{
    return inScene_;
}

void DbgCMapMdlChip::notifyB()
{
    for (CMdlInst& instance : instances_) {
        instance.clearInstances();
        if (instance.hasObject())
            sys3dRemoveModelFromScene(instance.getModelWork());
    }
    inScene_ = 0;
    placed_ = 0;
    // The placements were just cleared, so the next entry into the scene must place again even if
    // the camera window has not moved.
    remembered_ = 0;
}

void DbgCMapMdlChip::setTwo(int a, int b)
{
    mapCamWindowSetBase(a, b);
}

void DbgCMapMdlChip::setThreeA(int a, int b, int c)
{
    // The second parameter is the first one negated, where DbgCMapMdl passes it unchanged: a = 5
    // gives 5 and -5.
    mapCamWindowSetParams(a, -a, b, c);
}

void DbgCMapMdlChip::readWindow(std::int32_t out[4])
{
    mapCamWindowGetParams(out);
}

void DbgCMapMdlChip::notifyC()
{
    // frameFirst compares only the window, not the tiles, so a change to the grid under a still
    // camera shows only after this call.
    remembered_ = 0;
}

void DbgCMapMdlChip::frameFirst()
{
    if (placed_ == 0)
        return;
    const std::int32_t* cells = mapCamWindow().cells;
    // Compares the window as the camera gave it, before clamping; remembered_ guards against
    // matching a lastWindow_ that was never filled or is out of date.
    if (remembered_ != 0 && std::equal(cells, cells + 4, lastWindow_))
        return;
    std::copy(cells, cells + 4, lastWindow_);
    remembered_ = 1;
    // Stops at the largest 32-bit value instead of overflowing.
    if (counter_ < 0x7FFFFFFF)
        ++counter_;
    // setPosition adds to what an instance already holds, so the old window's chips have to go
    // first.
    for (CMdlInst& instance : instances_)
        instance.clearInstances();

    // The window stays on the grid and at most the window limit wide and
    // deep, so that no chip is placed beyond the floor's cells.
    const DungeonMap* map = dunGetMap();
    const int width = std::clamp(map->width, 0, kMapSide);
    const int height = std::clamp(map->height, 0, kMapSide);
    // The end cells are exclusive. With width 40, limit 30 and a camera window from -3 to 35, x0
    // becomes 0 and x1 becomes 30. A window starting at 45 gives x0 = x1 = 40, so no column is
    // visited. x0 never exceeds the upper bound of x1, which std::clamp requires.
    const int x0 = std::clamp(cells[0], 0, width);
    const int y0 = std::clamp(cells[1], 0, height);
    const int x1 = std::clamp(cells[2], x0, std::min(width, x0 + windowLimit_));
    const int y1 = std::clamp(cells[3], y0, std::min(height, y0 + windowLimit_));
    window_[0] = x0;
    window_[1] = y0;
    window_[2] = x1;
    window_[3] = y1;

    const float size = dunGetCellSize();
    // Drops chip numbers outside 1 to 45, so an unexpected tile value never reaches a slot without
    // a model.
    auto place = [&](int chip, float x, float z) {
        if (chip >= 1 && chip <= kMapChipCount)
            instances_[chip].setPosition(x, 0.0f, z);
    };
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column) {
            // The 0.5 is added after scaling: column 3 with a cell size of 2.0 gives 6.5.
            const float x = static_cast<float>(column) * size + 0.5f;
            const float z = static_cast<float>(row) * size + 0.5f;
            // Each set bit places its own chip: edges 5 has bits 0 and 2 and places chips 6 and 3.
            // With the tile and the decoration, one cell can take up to six chips at the same
            // spot.
            const int edges = dunGetWallSides(row, column);
            for (int bit = 0; bit < 4; ++bit)
                if ((edges & (1 << bit)) != 0)
                    place(kWaterEdgeChips[bit], x, z);
            if (const int tile = dunGetTileShape(row, column); tile > 0)
                place(tile, x, z);
            if (const int tile = dunGetDecoration(row, column); tile > 0)
                place(tile, x, z);
        }
    for (CMdlInst& instance : instances_)
        instance.draw();
}

// ---- the floor's models ----------------------------------------------------------------------------------

DbgCMapMdl* dunGetMapModel() { return g_mapModel; }
// The previous pointer is not deleted, and the new one is later deleted by dunDestroyMapModels, so
// it has to come from new.
void dunSetMapModel(DbgCMapMdl* model) { g_mapModel = model; }
DbgCMapMdlChip* dunGetMapChipModel() { return g_chipModel; }
void dunSetMapChipModel(DbgCMapMdlChip* model) { g_chipModel = model; }

void dunCreateMapModel(int modelKind)
{
    MapModelHolder& holder = mapMdlHolder();
    // A model already set stays, whatever kind is asked for; only an empty holder or its fallback
    // is replaced.
    if (holder.current != nullptr && holder.current != &holder.fallback)
        return;
    CMapMdlBase* model = nullptr;
    if (modelKind == 1) {
        if (g_chipModel == nullptr)
            g_chipModel = new DbgCMapMdlChip();
        model = g_chipModel;
    } else {
        if (g_mapModel == nullptr)
            g_mapModel = new DbgCMapMdl();
        model = g_mapModel;
    }
    model->reset();
    mapMdlSet(model);
}

void dunDestroyMapModels()
{
    // The holder lets go first, so it never points at a deleted model. The destructors wait for a
    // running load, so this call can block.
    mapMdlRelease();
    delete g_mapModel;
    g_mapModel = nullptr;
    delete g_chipModel;
    g_chipModel = nullptr;
}

void mapViewFrame()
{
    float look[3];
    mapCamGetSavedLook(look);
    // The window moves before the model's frame, so the chips are placed for this frame's look
    // point and not the last one's.
    mapCamWindowFollow(look[0], look[2]);
    mapMdlFrameFirst();
}

// ---- single object models --------------------------------------------------------------------------------

namespace {

struct ObjectLoad {
    // Not owned; the caller must keep the model alive until the load has ended.
    CModel* model = nullptr;
    int entry = 0;
    MapModelLoad load; // its folder unused
    // Starts as loaded, so asking before the first load answers true and nobody waits for a load
    // that was never started.
    ObjectLoad() { load.loaded.store(1); }
};
ObjectLoad g_object;
const MapObjectModelLoader* g_objectLoader = nullptr;

std::int32_t objectLoadThread(std::int32_t, void*)
{
    // Takes its work from g_object instead of an argument, which is why nothing may change that
    // record while the thread runs.
    const CompTable* table = compGetTableA();
    const int entry = g_object.entry;
    CModel* model = g_object.model;
    const char* folder = compGetFolder(table, entry);
    const char* file = compGetFirstKind0Entry(table, entry)->name;
    if (!loadOnThread(*model, folder, file, 0)) {
        diagPrint("Load MapMdl : the object model %s/%s of entry %d could not be loaded\n", folder, file, entry);
    } else if (const int count = compGetHeaderField(table, entry, kCompKind2Count); count > 0) {
        // Motions beyond the model's animation slots are left out; only the first motions entries
        // of names are filled and handed over.
        const int motions = std::min(count, kModelAnimationSlots);
        const char* names[kModelAnimationSlots];
        for (int n = 0; n < motions; ++n)
            names[n] = compGetKind2Entry(table, entry, n)->name;
        char motionFolder[kModelMotionNameSize];
        std::snprintf(motionFolder, sizeof motionFolder, "%s/ANIME", folder);
        if (model->loadAnimations(names, motions, motionFolder, kArchiveGame)) {
            int polls = 0;
            while (!model->isAnimationsLoaded() && polls++ < kPolls)
                threadSleep(10);
            if (!model->isAnimationsLoaded())
                diagPrint("Load MapMdl : the motions of entry %d did not load in time\n", entry);
        }
    }
    // Reached on every path, failures included, because join waits for ended without a limit. The
    // counts are zero since any failure was already reported above.
    g_object.load.finish(0, 0);
    return 0;
}

} // namespace

bool mapLoadObjectModel(int entry, CModel* model)
{
    // An installed loader takes over completely and also receives a null model, as the check comes
    // after it.
    if (g_objectLoader != nullptr)
        return g_objectLoader->start(entry, model);
    if (model == nullptr)
        return false;
    // Waits for the previous load before g_object is touched. The loaded flag is cleared only
    // afterwards, since the ending thread sets it.
    mapObjectModelJoin();
    g_object.load.loaded.store(0, std::memory_order_release);
    model->init();
    const int count = compGetTableA()->count;
    // A negative entry falls back to 9 as well: with 40 entries, both -1 and 40 load entry 9.
    g_object.entry = entry >= 0 && entry < count ? entry : 9;
    g_object.model = model;
    g_object.load.ended.store(0, std::memory_order_release);
    // Its model's own loader threads hand their main-thread steps over.
    modelEnableLoaderThreads();
    g_object.load.thread = threadCreateStart("Load MapMdl", objectLoadThread, nullptr, 0, 0);
    if (g_object.load.thread == 0) {
        diagPrint("Load MapMdl : the thread for object entry %d could not start\n", g_object.entry);
        // The caller still gets true and sees the load as over, with the model initialised but
        // without an object.
        g_object.load.finish(0, 0);
    }
    return true;
}

bool mapObjectModelLoaded()
{
    if (g_objectLoader != nullptr)
        return g_objectLoader->loaded();
    // True means that no load is running, not that it succeeded; the model's hasObject tells that.
    return g_object.load.isLoaded() != 0;
}

void mapObjectModelJoin()
{
    g_object.load.join();
}

const MapObjectModelLoader* mapSetObjectModelLoader(const MapObjectModelLoader* loader)
{
    const MapObjectModelLoader* previous = g_objectLoader;
    // Only the pointer is kept, so the loader must outlive its use; handing the returned one back
    // restores the earlier state.
    g_objectLoader = loader;
    return previous;
}
