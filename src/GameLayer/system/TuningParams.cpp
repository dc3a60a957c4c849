/*
 * Holds the numbered floats in a fixed array that paramLoadTable fills from raw bytes and
 * paramGetFloat reads with a range check.
 */
#include "GameLayer/system/TuningParams.h"

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

float g_values[kParamCapacity] = {};
std::uint16_t g_count = 0;

} // namespace

float paramGetFloat(int i)
{
    if (i < 0 || i >= kParamCapacity)
        return 0.0f;
    return g_values[i];
}

bool paramLoadTable(const void* data, std::int32_t length)
{
    if (data == nullptr || length <= 0 || length % 4 != 0)
        return false;
    std::int32_t count = length / 4;
    // A sub-file of 4400 bytes gives 1100 values: the message reports 1100, and the clamp to 1000
    // keeps the copy inside g_values.
    if (count > kParamCapacity) {
        diagPrint("tuning parameters: %d values given, the first %d kept\n", static_cast<int>(count), kParamCapacity);
        count = kParamCapacity;
    }
    const auto* bytesIn = static_cast<const std::uint8_t*>(data);
    for (std::int32_t i = 0; i < count; ++i)
        g_values[i] = bytes::loadFloat(bytesIn + 4 * i, false);
    g_count = static_cast<std::uint16_t>(count);
    return true;
}

int paramGetCount() { return g_count; }
