// Fuzzes the system-text lookup: every id the file claims (and a few past
// it) is looked up, and each text handed out is read to its end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameLayer/system/TextData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t count = size >= 4 ? data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24 : 0;
    std::int32_t last = count > 4096 ? 4096 : static_cast<std::int32_t>(count);
    std::size_t total = 0;
    for (std::int32_t id = -2; id < last + 2; ++id) {
        const char* text = textDataFind(data, size, id);
        if (text != nullptr)
            total += std::strlen(text);
    }
    return total == SIZE_MAX ? 1 : 0;
}
