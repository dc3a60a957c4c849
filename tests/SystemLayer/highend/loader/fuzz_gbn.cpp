// Prepares an arbitrary table twice and reads every record's fields.
#include <cstdint>
#include <vector>

#include "SystemLayer/highend/loader/Gbn.h"

// Runs the table reader over one input, stopping early if the first gbnPrepare returns non-zero or
// gbnGetTable gives no view, and otherwise reads the first byte of each string found.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> table(data, data + size);
    std::uint8_t footer[kGbnFooterSize];
    if (gbnPrepare(table.data(), size, footer) != 0)
        return 0;
    gbnPrepare(table.data(), size, footer);
    GbnTable view;
    if (!gbnGetTable(table.data(), size, &view))
        return 0;
    volatile std::uint8_t sink = 0;
    std::uint32_t limit = view.recordCount < 256 ? view.recordCount : 256;
    for (std::uint32_t n = 0; n < limit; ++n) {
        const std::uint8_t* record = gbnGetRecord(view, n);
        // Offsets step by 4 without regard to the record's end: a recordSize of 10 gives 0, 4 and
        // 8, with only 2 bytes left at 8.
        for (std::uint32_t at = 0; at < view.recordSize && at < 64; at += 4) {
            const char* text = gbnGetString(view, record, at);
            if (text)
                sink = sink + static_cast<std::uint8_t>(text[0]);
        }
    }
    return 0;
}
