// Fuzzes the condition-row table: the input is handed to the loader as the
// sub-file, and every row it took is evaluated for an enemy over an empty
// list, a list of three characters and a full list of thirty, with the
// percent roll drawn before each. Evaluation must stay within the table.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/chr/ChrStatics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

void stand(CHR_BASE& chr, int kind, int x, int z, std::uint64_t hp, std::uint64_t maxHp)
{
    chr = CHR_BASE();
    chr.SetKind(kind);
    chr.SetObjKind(kind);
    chr.baseMaxHp = maxHp; // 0 on purpose for one of them
    chr.hp = hp;
    chr.cellX = static_cast<std::int16_t>(x);
    chr.cellZ = static_cast<std::int16_t>(z);
    chr.SetAiProgram(15);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mgsRandTestSeed(3);
    aiClearConditionRows();
    const bool taken = aiLoadConditionRows(data, size);
    const int rows = aiConditionRowCount();
    if ((taken && (rows != static_cast<int>(size / 64) || rows > kAiConditionRowCapacity)) || (!taken && rows != 0))
        __builtin_trap();

    CHR_BASE& actor = *mapGetChrSlot(0);
    stand(actor, 3, 5, 5, 40, 100);
    stand(*mapGetChrSlot(1), 1, 6, 5, 0, 0);
    stand(*mapGetChrSlot(2), 2, 9, 12, 99, 100);
    stand(*mapGetChrSlot(3), 3, 0, 49, 7, 1000000);
    ChrTargetList none;
    ChrTargetList three;
    for (int i = 1; i <= 3; ++i)
        three.Add(mapGetChrSlot(i));
    ChrTargetList full;
    for (int i = 0; i < ChrTargetList::kCapacity + 5; ++i)
        full.Add(mapGetChrSlot(i % 4));
    if (full.count != ChrTargetList::kCapacity)
        __builtin_trap();

    for (int row = -1; row <= rows; ++row)
        for (const ChrTargetList* list : {static_cast<const ChrTargetList*>(&none), static_cast<const ChrTargetList*>(&three),
                                          static_cast<const ChrTargetList*>(&full), static_cast<const ChrTargetList*>(nullptr)}) {
            aiRollPercent();
            const bool holds = aiEvalConditionRow(&actor, list, row);
            if ((row < 0 || row >= rows) && holds)
                __builtin_trap();
        }
    return 0;
}
