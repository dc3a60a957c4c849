// Figures about the machine for the diagnostic output.
#pragma once

#include <cstdint>

namespace platform {

// Physical memory in bytes; false when the system does not tell.
bool physicalMemory(std::uint64_t& total, std::uint64_t& available);

} // namespace platform
