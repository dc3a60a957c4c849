// Opens an arbitrary string table twice, looks keys up and groups the handles.
#include <cstdint>
#include <vector>

#include "SystemLayer/highend/loader/Gst.h"

// Opens two handles over the same bytes, so the second gstOpen meets whatever the first left
// there, then looks up keys from one handle in the other and puts the handles in a group.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> table(data, data + size);
    int error = 0;
    GstHandle* first = gstOpen(table.data(), size, &error);
    if (!first)
        return 0;
    GstHandle* second = gstOpen(table.data(), size, &error);
    volatile std::uint8_t sink = 0;
    std::uint32_t limit = first->recordCount < 64 ? first->recordCount : 64;
    for (std::uint32_t n = 0; n < limit; ++n) {
        std::int32_t key = gstGetKey(first, static_cast<std::int32_t>(n));
        std::int32_t found = gstFindIndex(second, key);
        const char* text = gstGetRecord(first, found);
        if (text)
            sink = sink + static_cast<std::uint8_t>(text[0]);
    }
    gstFindIndex(first, -7);
    GstGroupNode* group = gstGroupCreate();
    gstGroupAdd(group, first, true);
    if (second)
        gstGroupAdd(group, second, true);
    // The group is freed while the handles added to it are still open, so it never outlives them.
    gstGroupFree(group);
    gstClose(second);
    gstClose(first);
    return 0;
}
