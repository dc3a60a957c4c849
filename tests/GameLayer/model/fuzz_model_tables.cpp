// The model tables of the master table: a fuzzed sub-file through the
// motion timing, weapon offset, joint and slot handlers, then their lookups
// over every index around the edges.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameLayer/model/ModelTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto length = static_cast<std::int32_t>(size > 0x100000 ? 0x100000 : size);
    std::size_t sum = 0;
    modelTablesLoadMotionTiming(data, length);
    for (int r = -1; r <= 15; ++r)
        for (int i = -1; i <= 33; ++i)
            sum += motionTimingGetWord(r, i) + static_cast<std::size_t>(motionTimingGetFrames(r, i));
    modelTablesLoadWeaponOffsets0(data, length);
    for (int slot = -1; slot <= 13; ++slot)
        for (int kind = -1; kind <= 11; ++kind)
            sum += static_cast<std::size_t>(weaponOffsetGet(0, slot, kind).scale[2]);
    modelTablesLoadJointTable(data, length);
    for (int r = -1; r <= jointTableGetRowCount(); ++r)
        for (int i = -1; i <= jointTableGetCount(r); ++i)
            sum += std::strlen(jointTableGetName(r, i));
    modelTablesLoadSlotTable(data, length);
    for (int r = -1; r <= chrSlotTableGetRecordCount(); ++r)
        for (int e = -1; e <= 32; ++e)
            sum += chrSlotTableGetEntry(r, e)[1];
    modelTablesReset();
    volatile std::size_t sink = sum;
    (void)sink;
    return 0;
}
