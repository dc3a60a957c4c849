/*
 * Forwards calls to whichever map model is set, and keeps the view limits and the rectangle of
 * cells around the camera. Apart from mapMdlIsLoaded, the forwarding goes through current(), which
 * falls back to an embedded default while the pointer is null. The holder does not own the model:
 * mapMdlRelease calls its release but deletes nothing. mapCamWindowFollow joins the two windows by
 * adding g_view's limits to the camera's cell, so new limits take effect at its next call.
 */
#include "GameLayer/dungeon/MapModel.h"

#include <cstring>

#include "GameLayer/dungeon/DungeonMap.h"

namespace {

MapModelHolder g_holder;
MapViewWindow g_view;
MapCameraWindow g_camWindow;

CMapMdlBase& current()
{
    return g_holder.current != nullptr ? *g_holder.current : g_holder.fallback;
}

} // namespace

MapModelHolder& mapMdlHolder()
{
    return g_holder;
}

void mapMdlSet(CMapMdlBase* model)
{
    // The model set before is neither reset nor released here; that has to happen before the
    // switch, while calls still reach it.
    g_holder.current = model != nullptr ? model : &g_holder.fallback;
}

CMapMdlBase* mapMdlGet()
{
    return &current();
}

void mapMdlRelease()
{
    // Must precede the switch, or the default would be released and the real model left as it is.
    current().release();
    g_holder.current = &g_holder.fallback;
}

void mapMdlReset()
{
    current().reset();
}

void mapMdlFrameFirst()
{
    current().frameFirst();
}

void mapMdlFrameSecond()
{
    current().frameSecond();
}

int mapMdlQueryA()
{
    return current().queryA();
}

void mapMdlNotifyA()
{
    current().notifyA();
}

void mapMdlNotifyB()
{
    current().notifyB();
}

void mapMdlSetTwo(int a, int b)
{
    current().setTwo(a, b);
}

void mapMdlNotifyC()
{
    current().notifyC();
}

void mapMdlSetLook(int modelSet, int look)
{
    // A look that arrives while locked is dropped, not kept for later.
    if (g_holder.lookLocked != 1)
        current().setLook(modelSet, look);
}

void mapMdlShow(int on)
{
    CMapMdlBase& model = current();
    model.setShownA(on);
    model.setShownB(on);
    // Written directly as well, because an override of the setters need not store the flags, and
    // the getters read these fields.
    model.shownA = on;
    model.shownB = on;
}

void mapMdlShowB(int on)
{
    current().setShownB(on);
}

int mapMdlGetShownA()
{
    return current().shownA;
}

int mapMdlGetShownB()
{
    return current().shownB;
}

void mapMdlSetKind(int kind)
{
    current().kind = kind;
}

int mapMdlGetKind()
{
    return current().kind;
}

bool mapMdlIsLoaded()
{
    // The default's queryA answers 1, so it is ruled out by its address first; otherwise an empty
    // holder would count as loaded.
    return g_holder.current != nullptr && g_holder.current != &g_holder.fallback && g_holder.current->queryA() != 0;
}

MapViewWindow& mapViewWindow()
{
    return g_view;
}

void mapViewReset()
{
    g_view = MapViewWindow{};
}

void mapViewSetLimits(int xMin, int xMax, int zMin, int zMax)
{
    g_view.xMin = xMin;
    g_view.xMax = xMax;
    g_view.zMin = zMin;
    g_view.zMax = zMax;
}

void mapViewGetLimits(int* xMin, int* xMax, int* zMin, int* zMax)
{
    if (xMin != nullptr)
        *xMin = g_view.xMin;
    if (xMax != nullptr)
        *xMax = g_view.xMax;
    if (zMin != nullptr)
        *zMin = g_view.zMin;
    if (zMax != nullptr)
        *zMax = g_view.zMax;
}

void mapViewGetBlockA(std::uint8_t out[16])
{
    if (out != nullptr)
        std::memcpy(out, g_view.blockA, sizeof g_view.blockA);
}

void mapViewGetBlockB(std::uint8_t out[16])
{
    if (out != nullptr)
        std::memcpy(out, g_view.blockB, sizeof g_view.blockB);
}

void mapModelTimingInit(MapModelTiming* timing, int a, int b)
{
    if (timing == nullptr)
        return;
    *timing = MapModelTiming{{a, b, 0, 30, 0, 30}};
}

MapCameraWindow& mapCamWindow()
{
    return g_camWindow;
}

void mapCamWindowReset()
{
    g_camWindow = MapCameraWindow{};
}

void mapCamWindowSetBase(int a, int b)
{
    // The pair goes in swapped: arguments 3 and 5 give the record 5, 3, 0, 30, 0, 30.
    mapModelTimingInit(&g_camWindow.base, b, a);
    const std::int32_t window[4] = {0, 0, 30, 30};
    std::memcpy(g_camWindow.cells, window, sizeof window);
    std::memcpy(g_camWindow.previous, window, sizeof window);
}

void mapCamWindowSetParams(int a, int b, int c, int d)
{
    const std::int32_t values[4] = {a, b, c, d};
    std::memcpy(g_camWindow.params, values, sizeof values);
}

void mapCamWindowGetParams(std::int32_t out[4])
{
    std::memcpy(out, g_camWindow.params, sizeof g_camWindow.params);
}

void mapCamWindowFollow(float x, float z)
{
    // Saved before cells is overwritten. A second call in the same frame would lose the window of
    // the frame before.
    std::memcpy(g_camWindow.previous, g_camWindow.cells, sizeof g_camWindow.cells);
    const int column = dunWorldToCell(x);
    const int row = dunWorldToCell(z);
    // With the default limits a camera on cell (20, 15) gives {11, 3, 30, 20}, 19 columns by 17
    // rows. Nothing is clamped to the grid: cell (2, 2) gives {-7, -10, 12, 7}.
    g_camWindow.cells[0] = column + g_view.xMin;
    g_camWindow.cells[1] = row + g_view.zMin;
    g_camWindow.cells[2] = column + g_view.xMax + 1;
    g_camWindow.cells[3] = row + g_view.zMax + 1;
}
