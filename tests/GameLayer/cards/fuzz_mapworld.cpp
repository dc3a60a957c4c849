// Fuzz target: the world map's point table over damaged data. The first
// byte picks what the rest is: the world table (0), the map-point table (1),
// the event table (2), or the bytes of the game save area (3: world saves,
// point flags and event marks) laid over the fixture world. Then the table
// is built, its events read, markers shown, the reveal run to its end, every
// route searched and hit-tested, and the event list rebuilt.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "fuzz/FuzzDataBase.h"
#include "support/MapWorldFixture.h"

namespace {

bool silentSound(int) { return true; }

const testsupport::Tables& fixture()
{
    static const testsupport::Tables tables = [] {
        testsupport::Tables t = testsupport::mapWorldTables();
        t.events = {{},
                    {.id = 3, .kind = 1, .args = {1, 0, 3}, .place = 8, .world = 1, .point = 102},
                    {.id = 4, .kind = 7, .args = {5, 0, 2}, .place = 8, .world = 1, .point = 105},
                    {.id = 5, .kind = 2, .place = 1}};
        return t;
    }();
    return tables;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool heaps = (GameMemory::init(), vxSetSystemSoundFn(silentSound), true);
    (void)heaps;
    if (size < 1)
        return 0;
    const int damaged[3] = {kDbWorldRoot, kDbMapPointRoot, kDbEventRoot};
    const std::uint8_t mode = data[0] % 4;
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    if (!fuzzsupport::freshDataBase(fixture(), mode < 3 ? damaged[mode] : -1, rest))
        return 0;
    dbCoreSetup();
    if (mode == 3) {
        auto* area = reinterpret_cast<std::uint8_t*>(dbGetSaveDataGame());
        if (!rest.empty()) // an empty vector's data() may be null
            std::memcpy(area, rest.data(), rest.size() < sizeof(SaveDataGame) ? rest.size() : sizeof(SaveDataGame));
    }
    dbCreateEventList();

    VxMapCamera camera{};
    camera.Reset();
    VxMapBaseData table{};
    table.Build();
    table.ReadEvents();
    camera.SetBounds(static_cast<float>(table.mapWidth), static_cast<float>(table.mapHeight));
    table.SetCamera(&camera);
    table.RefreshMarkers();
    table.StartReveal();
    for (int frame = 0; frame < 2000 && table.revealActive != 0; ++frame) {
        camera.Update();
        table.UpdateReveal();
    }
    const std::int32_t count = table.GetCount() < 64 ? table.GetCount() : 64;
    for (std::int32_t from = -1; from < count; ++from)
        for (std::int32_t goal = -1; goal < count; ++goal) {
            std::int32_t next = -1, slot = -1;
            table.FindRoute(from, goal, &next, &slot);
        }
    for (std::int32_t i = 0; i < count; ++i) {
        table.HitTest(table.GetX(i), table.GetY(i), camera.GetViewRect(), camera.GetViewFactor(), kVxTouchHitRadius);
        table.ArriveAt(i);
    }
    table.FindCurrentIndex();
    table.Release();
    dbCoreRelease();
    return 0;
}
