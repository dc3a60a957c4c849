// Feeds the character sub-files to their handlers, then every lookup.
// The input's first byte picks the sub-file (3, 18, 19, 20, 26, 30, 31, 38,
// 51); the rest is the sub-file. Every handler also sees the bytes, so each
// table is exercised by every input.
#include <cstdint>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"

namespace {

// Written once at the end of readLookups; being volatile, the write must happen, so the compiler
// cannot drop the sum it stores.
volatile unsigned sink;

// Sums without overflow whatever the fields hold.
struct Total {
    unsigned value = 0;
    template <typename T>
    Total& operator+=(T v)
    {
        // The cast makes the addition unsigned, so a sum past the top wraps around; the same sum
        // in int would be undefined behaviour and could stop the run under a sanitizer.
        value += static_cast<unsigned>(v);
        return *this;
    }
};

void readLookups()
{
    Total total;
    // Ids run -2, 1, 4 and so on up to 319. C++ remainders keep the sign, so for id -2 the groups,
    // speed rows and skill values below are also asked for index -2.
    for (int id = -2; id < 320; id += 3) {
        ChrStatusRecord r = chrGetStatusRecord(id);
        total += r.faction();
        total += r.bossIndex();
        total += r.word242();
        total += chrIsVorlanth(id);
        total += chrGetVorlanthIndex(id);
        total += chrGetStatusRecordIn(id % 9, id).byte236();
        total += chrGetStatusGroupCount(id % 9);
        std::uint8_t player[kPlayerRecordSize];
        chrCopyPlayerRecord(player, id);
        std::uint8_t support[kSupRecordSize];
        chrCopySupRecord(support, id);
        // Reading the first character needs a valid pointer for every id here, including those
        // without a name.
        total += chrGetName(id)[0];
        total += chrGetSupName(id)[0];
        total += chrGetSupRecord(id).aiProgram();
        total += static_cast<int>(getLinkedItemEntry(id));
        total += *getLinkedItemIdPtr(id);
        total += chrGetSpeedRowPtr(id % 40)->speedValue;
        total += chrFindSpeedRow(id);
        total += skillGetRecord(id).value(id % 12);
        total += skillGetRecord(id).abilityKey();
    }
    // Both loops start at -1, so entry, part and block indices are tried below zero as well.
    for (int k = -1; k < 10; ++k) {
        const VorlanthDataEntry& e = vorlanthDataTable().GetEntry(k);
        total += e.GetPartCount();
        for (int i = -1; i < 12; ++i) {
            total += e.GetPartInitialValue(i);
            total += e.GetBlock3Value(i);
            total += e.GetBlock2Word(i);
            total += static_cast<int>(e.GetBlock2Data(i).size() + e.GetActionRecord(i).size());
            total += e.GetBlock(i).u16(0);
            total += static_cast<int>(e.GetBlockSize(i));
        }
        total += e.GetBlock4().s32(8);
    }
    // Both builds come after the loops above, so those lookups run before this call has built
    // anything.
    chrBuildIndices();
    VorlanthRecordTable& table = vorlanthRecordTable();
    table.Build();
    for (int k = 0; k < VorlanthRecordTable::kRecords; ++k)
        total += table.GetRecord(k).GetPartValue(k);
    sink = total.value;
}

} // namespace

// The fuzzer calls this many times in one process, so the tables are emptied before each load and
// one input's data does not mix with the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte: data[0] would read out of bounds and size - 1 would
    // wrap to a huge length.
    if (size == 0)
        return 0;
    // Owned copies: the skill table and the boss data point into their block.
    static std::vector<std::uint8_t> skills;
    // Static because the input buffer is only valid during the call, while a table may keep its
    // pointers until the next clear.
    static std::vector<std::uint8_t> bosses;
    const std::uint8_t* block = data + 1;
    std::size_t length = size - 1;
    chrClearTables();
    linkedItemsClear();
    // The remainder maps any byte to one of the nine cases, so no default is needed: byte 13 gives
    // 4 and loads the linked items.
    switch (data[0] % 9) {
    case 0:
        chrLoadStatusRecords(block, length);
        break;
    case 1:
        chrLoadPlayerRecords(block, length);
        break;
    case 2:
        chrLoadNames(block, length);
        break;
    case 3:
        skills.assign(block, block + length);
        skillTable().Load(skills.data(), skills.size());
        break;
    case 4:
        chrLoadLinkedItems(block, length);
        break;
    case 5:
        chrLoadSupNames(block, length);
        break;
    case 6:
        chrLoadSupRecords(block, length);
        break;
    case 7:
        bosses.assign(block, block + length);
        chrLoadVorlanthData(bosses.data(), bosses.size());
        break;
    case 8:
        chrLoadSpeedRows(block, length);
        break;
    }
    // Loader results are ignored, so the lookups also run after a refused block or an empty one
    // (size 1 gives length 0).
    readLookups();
    return 0;
}
