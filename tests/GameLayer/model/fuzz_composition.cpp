// Composition tables: a fuzzed sub-file through both handlers, then every
// lookup over every record, with indices around the edges.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "GameLayer/model/ModelComposition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The cap keeps the length within the signed 32-bit range.
    const auto length = static_cast<std::int32_t>(size > 0x100000 ? 0x100000 : size);
    // The results are ignored on purpose: the lookups must also cope with a refused table.
    compLoadTableA(data, length);
    compLoadTableB(data, length);
    std::size_t sum = 0;
    for (const CompTable* table : {compGetTableA(), compGetTableB()}) {
        // Both ends go one step outside the records.
        for (int i = -1; i <= table->count; ++i) {
            for (int f = -1; f <= 7; ++f)
                sum += static_cast<std::size_t>(compGetHeaderField(table, i, f));
            // Measuring each name reads it up to its terminator, which exposes a name that has
            // none.
            sum += std::strlen(compGetFolder(table, i));
            sum += std::strlen(compGetFirstKind0Entry(table, i)->name);
            for (int n = -1; n <= 40; ++n)
                sum += std::strlen(compGetKind2Entry(table, i, n)->name);
            for (int j = -1; j <= 40; ++j) {
                // This lookup may return null; the others are used unchecked.
                const CompEntry* entry = compGetEntry(table, i, j);
                if (entry != nullptr)
                    sum += std::strlen(entry->name);
            }
        }
    }
    compTablesReset();
    // The volatile store keeps the compiler from dropping the reads.
    volatile std::size_t sink = sum;
    (void)sink;
    return 0;
}
