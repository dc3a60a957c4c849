// MGP2: the checks, the coordinate fix on a private copy, a big-endian swap
// of a second copy, and a draw of every part (no drawing context: the
// primitive layer records nothing, but every table read happens).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SystemLayer/highend/mgs/Mgp2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (Mgp2Handle* handle = mgp2Open(1, bytes.data(), bytes.size())) {
        Mgp2Draw draw;
        mgp2InitDraw(&draw, handle);
        mgp2AddTime(&draw, 30.0f);
        mgp2Draw(&draw);
        mgp2SetFlags(&draw, kMgp2DrawScreen, true);
        mgp2Draw(&draw);
        mgp2Close(handle);
    }
    std::vector<std::uint8_t> swapped(data, data + size);
    mgp2FixCoordinates(swapped.data(), swapped.size(), true);
    return 0;
}
