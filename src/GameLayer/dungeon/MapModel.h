// The floor's map model behind one reference, and the window of cells around
// the camera that the map model draws.
//
// The map model is the plain or the chip-built model the floor loader makes;
// both derive from CMapMdlBase, whose every operation does nothing (or keeps
// its two shown flags). While no model is set the holder forwards to an
// embedded default, so callers never test for one.
#pragma once

#include <cstdint>

class CMapMdlBase {
public:
    virtual ~CMapMdlBase() = default;
    // Both shown flags and the kind 0.
    virtual void reset()
    {
        shownA = 0;
        shownB = 0;
        kind = 0;
    }
    virtual void release() {}
    virtual void frameFirst() {}
    virtual void frameSecond() {}
    virtual void setLook(int /*modelSet*/, int /*look*/) {}
    virtual int queryA() { return 1; }
    virtual void notifyA() {}
    virtual int queryB() { return 1; }
    virtual void notifyB() {}
    virtual void setShownA(int on) { shownA = on; }
    virtual void setShownB(int on) { shownB = on; }
    virtual void setTwo(int /*a*/, int /*b*/) {}
    virtual void setThreeA(int /*a*/, int /*b*/, int /*c*/) {}
    // Reads the camera window's four parameters back.
    virtual void readWindow(std::int32_t out[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = 0;
    }
    virtual void notifyC() {}
    virtual int queryC() { return 0; }
    // The colour multiplier of model i.
    virtual void setColour(int /*i*/, float /*r*/, float /*g*/, float /*b*/) {}
    virtual void getColour(int /*i*/, float* r, float* g, float* b)
    {
        *r = 1.0f;
        *g = 1.0f;
        *b = 1.0f;
    }

    std::int32_t shownA = 0;
    std::int32_t shownB = 0;
    // 0 hides the model's grid layer (menus and cinematics), 1 shows it.
    std::int32_t kind = 0;
};

struct MapModelHolder {
    CMapMdlBase* current = nullptr; // never null once read through the functions below
    CMapMdlBase fallback;
    std::int32_t lookLocked = 0;
};

MapModelHolder& mapMdlHolder();
// The model, or the default when none.
void mapMdlSet(CMapMdlBase* model);
CMapMdlBase* mapMdlGet();
// Releases the current model and goes back to the default.
void mapMdlRelease();
// The current model's reset (before it is replaced).
void mapMdlReset();
void mapMdlFrameFirst();
void mapMdlFrameSecond();
int mapMdlQueryA();
// Into the scene (slot 7) and out of it (slot 9).
void mapMdlNotifyA();
void mapMdlNotifyB();
void mapMdlSetTwo(int a, int b);
void mapMdlNotifyC();
// Forwarded unless the look is locked.
void mapMdlSetLook(int modelSet, int look);
// Both flags take the value; mapMdlShowB only the second.
void mapMdlShow(int on);
void mapMdlShowB(int on);
int mapMdlGetShownA();
int mapMdlGetShownB();
// The model's kind: 0 hides its grid layer, 1 shows it.
void mapMdlSetKind(int kind);
int mapMdlGetKind();
// A model is set and reports itself loaded.
bool mapMdlIsLoaded();

// The window of cells around the camera's cell that the map model draws, and
// two blocks that the map model and the room events share.
struct MapViewWindow {
    std::int32_t valueA = -1;
    std::int32_t valueB = -1;
    std::int32_t xMin = -9;
    std::int32_t xMax = 9;
    std::int32_t zMin = -12;
    std::int32_t zMax = 4;
    std::uint8_t blockA[16] = {};
    std::uint8_t blockB[16] = {};
};

MapViewWindow& mapViewWindow();
void mapViewReset();
void mapViewSetLimits(int xMin, int xMax, int zMin, int zMax);
// Each output may be null.
void mapViewGetLimits(int* xMin, int* xMax, int* zMin, int* zMax);
void mapViewGetBlockA(std::uint8_t out[16]);
void mapViewGetBlockB(std::uint8_t out[16]);

// The map model's timing record: two given values, then 0, 30, 0, 30.
struct MapModelTiming {
    std::int32_t values[6] = {};
};
void mapModelTimingInit(MapModelTiming* timing, int a, int b);

// The map view's camera window: the base pair and the window the map model
// set (values 0-1 and 2-5 of its timing record), four parameters, and the
// cells around the camera {x0, y0, x1, y1} (x1 and y1 excluded) with those
// of the frame before.
struct MapCameraWindow {
    MapModelTiming base{{0, 0, 0, 30, 0, 30}};
    std::int32_t params[4] = {};
    std::int32_t cells[4] = {0, 0, 30, 30};
    std::int32_t previous[4] = {0, 0, 30, 30};
};
MapCameraWindow& mapCamWindow();
void mapCamWindowReset();
// The base pair and the window back to (0, 0, 30, 30).
void mapCamWindowSetBase(int a, int b);
void mapCamWindowSetParams(int a, int b, int c, int d);
void mapCamWindowGetParams(std::int32_t out[4]);
// The frame's window: the cells of the view window's limits around the
// camera's cell (x, z), the last one kept as the previous.
void mapCamWindowFollow(float x, float z);
