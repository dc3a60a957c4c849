// The floor's two kinds of map model and the loader of single object models.
//
// DbgCMapMdl draws a floor as up to ten whole-floor models; DbgCMapMdlChip
// builds it from 45 small tile models ("chips") placed cell by cell around
// the camera from the grid's tile layers. Both load on a one-shot thread
// "Load MapMdl" and are driven through the map model holder (MapModel.h):
// the floor load creates the one the floor's model kind asks for, starts it
// (setLook) and waits for it (queryA); the floor's first run frame adds it
// to the scene (notifyA) and shows it; the map view places the chips once a
// frame (frameFirst); the floor change takes it out of the scene (notifyB)
// or destroys it, and so does the dungeon's stop.
//
// mapLoadObjectModel loads one entry of the object model table (the model
// composition table) into a character's model with its motions, on its own
// "Load MapMdl" thread; one load at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/model/Model.h"

inline constexpr int kMapMdlSlots = 11;
inline constexpr int kMapMdlFiles = 10;
inline constexpr int kMapChipCount = 45;
inline constexpr int kMapChipInstances = 50;
inline constexpr int kMapChipCapacity = 700;
inline constexpr int kMapChipWindowLimit = 30;

// "/halvane/MapModel/BG_%02d" of the map model number.
void mapModelFolder(int number, char* out, std::size_t size);
// The file of chip i (1..45); null outside.
const char* mapChipFileName(int chip);

// A map model's one-shot "Load MapMdl" thread: the folder it loads from,
// its thread, the loaded flag the main thread polls and the end the join
// waits for (both set by the thread, last).
struct MapModelLoad {
    std::atomic<std::int32_t> loaded{0};
    std::atomic<std::int32_t> ended{1};
    std::uint32_t thread = 0;
    char folder[48] = {};

    // Starts the thread on the number's folder with the model as argument;
    // a thread that cannot start leaves the model loaded without its files.
    void start(int number, std::int32_t (*body)(std::int32_t, void*), void* model);
    // The thread's last act: the models it could not load reported, then
    // loaded and ended.
    void finish(int missing, int files);
    // Waits (serving the main thread's share of the load) and joins. Main thread.
    void join();
    bool busy() const { return thread != 0; }
    std::int32_t isLoaded() const { return loaded.load(std::memory_order_acquire); }
};

class DbgCMapMdl : public CMapMdlBase {
public:
    DbgCMapMdl();
    ~DbgCMapMdl() override;
    DbgCMapMdl(const DbgCMapMdl&) = delete;
    DbgCMapMdl& operator=(const DbgCMapMdl&) = delete;

    // Released when loaded; every slot cleared and white; no models.
    void reset() override;
    // Out of the scene and released (a running load is awaited first).
    void release() override;
    // The stored colours onto the models.
    void frameSecond() override;
    // Starts "Load MapMdl" on "model01.ism2".."model10.ism2" of the number's folder.
    void setLook(int number, int variant) override;
    int queryA() override;
    // Into the scene once loaded, hidden until the draw mode shows them.
    void notifyA() override;
    int queryB() override;
    void notifyB() override;
    // The draw mode: every model drawn (1) or hidden.
    void setShownA(int on) override;
    void setTwo(int a, int b) override;
    void setThreeA(int a, int b, int c) override;
    void readWindow(std::int32_t out[4]) override;
    int queryC() override { return kMapMdlSlots; }
    void setColour(int i, float r, float g, float b) override;
    void getColour(int i, float* r, float* g, float* b) override;

    int modelCount() const { return count_; }
    CModel& model(int i) { return models_[i]; }

private:
    static std::int32_t loadThread(std::int32_t, void* argument);

    MapModelLoad load_;
    CModel models_[kMapMdlSlots];
    std::int32_t count_ = 0;
    std::int32_t inScene_ = 0;
    float colours_[kMapMdlSlots][3] = {};
};

class DbgCMapMdlChip : public CMapMdlBase {
public:
    DbgCMapMdlChip() = default;
    ~DbgCMapMdlChip() override;
    DbgCMapMdlChip(const DbgCMapMdlChip&) = delete;
    DbgCMapMdlChip& operator=(const DbgCMapMdlChip&) = delete;

    // Window offsets -10 and -12, no window, every instance prepared for 700
    // placements and emptied; window limit 30.
    void reset() override;
    void release() override;
    // The chips of the cells of the camera's window, when it moved.
    void frameFirst() override;
    // Starts "Load MapMdl" on the 45 chips of the number's folder.
    void setLook(int number, int variant) override;
    int queryA() override;
    // Every instance into the scene; placing begins.
    void notifyA() override;
    int queryB() override;
    void notifyB() override;
    void setShownA(int) override {}
    void setTwo(int a, int b) override;
    void setThreeA(int a, int b, int c) override;
    void readWindow(std::int32_t out[4]) override;
    // The next frame places again.
    void notifyC() override;

    CMdlInst& instance(int i) { return instances_[i]; }
    int placements() const { return counter_; }
    // The window of the last placement {x0, y0, x1, y1}, clamped.
    const std::int32_t* placedWindow() const { return window_; }

private:
    static std::int32_t loadThread(std::int32_t, void* argument);

    std::int32_t placed_ = 0;
    std::int32_t counter_ = 0;
    std::int32_t inScene_ = 0;
    CMdlInst instances_[kMapChipInstances];
    MapModelLoad load_;
    std::int32_t offsetX_ = -10;
    std::int32_t offsetZ_ = -12;
    std::int32_t window_[4] = {};
    std::int32_t lastWindow_[4] = {};
    std::int32_t remembered_ = 0; // lastWindow_ holds the last placement's
    std::int32_t windowLimit_ = kMapChipWindowLimit;
};

// The floor's map models (at most one of them is the holder's at a time).
DbgCMapMdl* dunGetMapModel();
void dunSetMapModel(DbgCMapMdl* model);
DbgCMapMdlChip* dunGetMapChipModel();
void dunSetMapChipModel(DbgCMapMdlChip* model);
// Creates the model the kind asks for (1 the chip model, any other the
// plain one) when the holder has none, resets it and sets it. Main thread.
void dunCreateMapModel(int modelKind);
// Releases and destroys both; the holder back to its default. Main thread.
void dunDestroyMapModels();

// The map view's frame: the camera window follows the camera's look point,
// then the map model places its chips. Main thread.
void mapViewFrame();

// ---- single object models ----
// Loads entry `entry` of the object model table into the model (entry 9
// when the entry is past the table), with its motions from "<folder>/ANIME";
// false (nothing started) without a model. Main thread.
bool mapLoadObjectModel(int entry, CModel* model);
bool mapObjectModelLoaded();
// Waits for a running object load to end (the dungeon's stop).
void mapObjectModelJoin();

// The object loader's hook point: a test installs its own start and done in
// place of the thread's; null goes back to the thread. Returns the previous
// one.
struct MapObjectModelLoader {
    bool (*start)(int entry, CModel* model);
    bool (*loaded)();
};
const MapObjectModelLoader* mapSetObjectModelLoader(const MapObjectModelLoader* loader);
