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
    virtual void setThreeB(int /*a*/, int /*b*/, int /*c*/) {}
    virtual void notifyC() {}
    virtual int queryC() { return 0; }
    virtual void setFour(int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}
    virtual void getScale(float* x, float* y, float* z)
    {
        *x = 1.0f;
        *y = 1.0f;
        *z = 1.0f;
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
