// Fuzzes the effect files: the input is handed whole to each reader in turn:
// the effect data table ("EffectData.dat"), the file list ("EffectFList.dat"),
// the header ("effect.dat"), master-table sub-file 48 of the non-resident
// names (its whole entries), and, read as 40-byte sequence commands, the
// walk that collects a sequence's non-resident effects over those names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/dungeon/EffectFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EffectDataRow rows[kEffectDataCapacity];
    static EffectFileName names[kEffectIndices];
    unsigned sum = 0;
    const int rowCount = efcParseDataTable(data, size, rows, kEffectDataCapacity);
    for (int r = 0; r < rowCount; ++r)
        for (const EffectStep& step : rows[r].steps)
            sum += static_cast<unsigned>(step.frame) + static_cast<unsigned>(step.kind) +
                   static_cast<unsigned>(step.value) + static_cast<unsigned>(step.extra);
    const int nameCount = efcParseFileList(data, size, names, kEffectIndices);
    for (int i = 0; i < nameCount; ++i)
        sum += static_cast<unsigned>(std::strlen(names[i].text));
    sum += efcParseHeaderCount(data, size);

    const std::size_t whole = size - size % kEffectNameEntrySize;
    efcSetNonresidentNames(data, static_cast<std::int32_t>(whole > 0x7FFFFFFF ? 0 : whole));
    std::vector<ChrEveCommand> commands(size / kChrEveCommandSize);
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands[i] = chrEveReadCommand(data + i * kChrEveCommandSize);
    std::int32_t found[kEffectIndices] = {};
    const int count =
        efcCollectNonresident(commands.data(), static_cast<int>(commands.size()), found, kEffectIndices - 1);
    for (int i = 0; i < count; ++i)
        if (const std::uint8_t* entry = efcGetEffectName(found[i]))
            sum += entry[0];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
