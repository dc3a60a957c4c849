/*
 * Reads the machine's memory figures through Linux sysinfo.
 */
#include "Platform/SystemInfo.h"

#include <sys/sysinfo.h>

namespace platform {

bool physicalMemory(std::uint64_t& total, std::uint64_t& available)
{
    struct sysinfo info{};
    if (::sysinfo(&info) != 0)
        return false;
    // Counts are in mem_unit bytes; widening first keeps the product 64-bit.
    total = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    available = static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    return true;
}

} // namespace platform
