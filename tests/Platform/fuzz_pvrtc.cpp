// Fuzzes the PVRTC decoder: byte 0 picks the format, bytes 1 and 2 the size
// (1 to 64 texels each way), the rest is block data.
#include "Platform/Pvrtc.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    PvrtcFormat format = static_cast<PvrtcFormat>(data[0] & 3u);
    std::uint32_t width = (data[1] & 63u) + 1;
    std::uint32_t height = (data[2] & 63u) + 1;
    std::vector<std::uint8_t> rgba(width * height * 4);
    pvrtcDecode(format, data + 3, size - 3, width, height, rgba.data(), rgba.size());
    return 0;
}
