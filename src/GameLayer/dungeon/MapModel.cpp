#include "GameLayer/dungeon/MapModel.h"

#include <cstring>

namespace {

MapModelHolder g_holder;
MapViewWindow g_view;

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
    g_holder.current = model != nullptr ? model : &g_holder.fallback;
}

CMapMdlBase* mapMdlGet()
{
    return &current();
}

void mapMdlRelease()
{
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
    if (g_holder.lookLocked != 1)
        current().setLook(modelSet, look);
}

void mapMdlShow(int on)
{
    CMapMdlBase& model = current();
    model.setShownA(on);
    model.setShownB(on);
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
