// Fuzzes the store client's statistics file parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/StoreInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::storeParseStats(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
