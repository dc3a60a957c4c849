// Map icons: ten small models that the floor's events place on cells (a goal
// marker and two kinds of stand), and four extra model instances. The three
// icon models load once per dungeon on the thread "LoadMdl", into icons 0 to
// 2 and, for the icons drawn many times, into instances 0 to 2 as well; the
// main thread waits for it a bounded number of frames and never touches the
// icons' models before the thread has ended. An icon of kind 0 to 2 is drawn
// as a placement of that instance, one of kind 3 through its own model (one
// of the three that hold a model).
//
// Main thread only, except the loader thread, which writes only the three
// icon models and, at its end, the loaded flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "GameLayer/model/Model.h"

inline constexpr int kMapIconCount = 10;
inline constexpr int kMapIconInstances = 4;
inline constexpr int kMapIconModels = 3;
inline constexpr int kMapIconWaitChecks = 100;

class CMapIcon : public CModel {
public:
    int init() override;
    void release() override;
    void setPosition(float x, float y, float z) override;
    void setRotation(float angleY);
    // Position, rotation 0, hidden, state 0, kind -1, colour white.
    void resetFields();

    float position[3] = {};
    float rotationY = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t visible = 0;
    std::int32_t state = 0;
    // -1 unused; 3 drawn through its own model; 0..2 through that extra instance.
    std::int32_t kind = -1;
};

// Loads one icon model on the loader thread into an icon or an instance
// (flag 1: the instanced shaders): true when it loaded, false when it was
// given up. Tests install their own.
using MapIconModelLoader = bool (*)(CModel& model, const char* folder, const char* name, int flag);

struct MapIconSet {
    CMapIcon icons[kMapIconCount];
    CMdlInst instances[kMapIconInstances];
    // Set by the loader thread when it ends; the icons' models are the main
    // thread's only from then on.
    std::atomic<std::int32_t> loaded{0};
    std::int32_t waitCount = 0;
    std::uint32_t thread = 0;
    std::int32_t failedModels = 0; // written by the thread before it sets loaded
    std::int32_t inScene = 0;      // the loaded instances have joined the scene
};

MapIconSet& iconSet();
const char* iconModelFolder();
const char* iconModelName(int i);
MapIconModelLoader iconSetModelLoader(MapIconModelLoader loader); // returns the previous one

// The four instances are set up and reset.
void iconSetInit();
// Starts "LoadMdl" unless the icons are loaded already.
void iconLoadStart();
// While at most 100 checks were made: one more, and whether the thread has
// ended. From the 101st check on the wait is over: 1, although the icons stay
// hidden until the thread ends.
int iconLoadWait();
// Whether the loader thread has ended and the icons may be used.
bool iconsLoaded();
// Joins the loader thread once it has ended; false while it runs.
bool iconLoadJoin();

CMapIcon* iconGet(int i);
void iconSetVisible(int i, int on);
int iconGetVisible(int i);
void iconSetKind(int i, int kind);
void iconSetColour(int i, float r, float g, float b, float a);
// Only once loaded: the instances with a model and the icons of kind 3 shown or hidden.
void iconShowAll(int on);
// Per frame, once loaded: the instances with a model join the scene (the
// first time); the visible icons of kind 3 with a model stand in the scene
// with their transforms, the others become placements of their instance; an
// instance without placements is hidden.
void iconUpdate();
// Per frame: the stands of kinds 1 and 2 fade as the player comes near.
void iconFade();
// At a floor change: every icon free again. The three that hold the loaded
// models keep them (they load once per dungeon) and leave the scene; any
// other model an icon held is released.
void iconReset();
// At dungeon stop (waits for a running loader thread first).
void iconRelease();
