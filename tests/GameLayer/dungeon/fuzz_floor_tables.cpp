// Fuzzes the floor sub-files of the master table: the input's first byte
// picks the sub-file (47 the progress map's block positions, else by the
// byte modulo 6: 4 floors, 5 records, 6 progress, 12 room templates, 28 body
// shapes, 35 settings); the rest is the sub-file, which every handler also
// sees. Then every lookup is read (the block records and the plans of the
// progress map over the progress grid among them) and a floor is generated
// with the templates as they were loaded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "GameLayer/battle/BodyShapeTable.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

volatile unsigned sink;

void readLookups()
{
    unsigned total = 0;
    FloorTable& table = floorTable();
    for (int id = -3; id < 420; id += 7) {
        total += static_cast<unsigned>(table.Find(id) + table.GetLookNumber(id) + table.GetDropRowCount(id));
        for (int i = -1; i < 18; i += 3)
            total += static_cast<unsigned>(table.GetDropRow(id, i));
        char name[kFloorNameSize + 1];
        table.GetName(id, name);
        total += static_cast<unsigned char>(name[0]);
        total += static_cast<unsigned>(table.GetEventKind(id) + table.GetGeneratorRows(id));
    }
    table.SetCurrent(table.GetCount() > 1 ? 1 : 0);
    total += static_cast<unsigned>(table.GetClearColour(1) > 0.5f);
    for (int row = -1; row < 8; ++row)
        for (int column = -1; column < 8; ++column) {
            std::uint8_t cell[16];
            table.GetProgressCell(row, column, cell);
            total += cell[6];
            int r = row;
            int c = column;
            total += static_cast<unsigned>(table.NextProgressBlock(&r, &c));
        }
    for (int kind = 0; kind <= 6; ++kind) {
        runSetDungeonKind(kind);
        total += static_cast<unsigned>(dunGetStartFloor());
    }
    for (int i = -1; i < 17; ++i)
        total += dunGetRecordTableRecord(i)[0];
    total += dunGetDungeonSettings()[264];
    for (int row = -1; row < 40; ++row)
        for (int d = -1; d < 9; ++d) {
            int x = 0;
            int y = 0;
            total += static_cast<unsigned>(bodyShapeTable().GetCellCount(row));
            if (bodyShapeTable().GetCell(row, d, row % 5, &x, &y))
                total += static_cast<unsigned>(x + y);
        }
    for (int i = -2; i < kProgressBlockCapacity + 2; ++i)
        total += static_cast<unsigned>(progMapGetBlockRecord(i).draw[3]);
    for (int stage = -1; stage < 7; ++stage)
        for (int step = -1; step < 7; step += 2) {
            const std::int32_t points = progMapBlockPoints(stage, step);
            total += static_cast<unsigned>(progMapBlockRecordIndex(stage, step));
            for (std::int32_t d : {0, 1, points, 1000000})
                total += static_cast<unsigned>(progMapPlan(stage, step, points, d).count);
        }
    sink = total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    const std::uint8_t* sub = data + 1;
    auto length = static_cast<std::int32_t>(size - 1);
    constexpr std::uint8_t kBlockTable = 47;
    if (data[0] == kBlockTable) {
        progMapSetBlockTable(sub, length);
    } else {
        switch (data[0] % 6) {
        case 0: dunLoadFloorTable(sub, length); break;
        case 1: dunLoadRecordTable(sub, length); break;
        case 2: dunLoadFloorProgress(sub, length); break;
        case 3: dunSetRoomTemplates(sub, length); break;
        case 4: bodyShapeLoad(sub, length); break;
        default: dunLoadDungeonSettings(sub, length); break;
        }
    }
    readLookups();

    mgsRandTestSeed(data[0]);
    runSetDungeonKind(2 + (data[0] & 1));
    auto generator = std::make_unique<FloorGenerator>();
    auto objects = std::make_unique<GenObjectGrid>();
    genInit(*generator, objects.get(), floorTable().GetCurrentRows(), floorTable().GetCurrentColumns(), 4, 0);
    dunGenerateFloor(*generator);
    dunMapReset();
    dunBuildFromGenerator(*generator, *objects, 1.0f);
    dunAddRoomGates();
    mgsRandTestReset();
    return 0;
}
