// Loads the tuning parameters a test names (every other number reads 0)
// through the master-table handler, as boot would.
#pragma once

#include <map>
#include <vector>

#include "GameLayer/system/TuningParams.h"
#include "support/ByteWriter.h"

namespace testsupport {

// The parameter sub-file: the given values, 0 for every other number below count.
inline std::vector<std::uint8_t> tuningParamRecords(const std::map<int, float>& values, int count = kParamCapacity)
{
    ByteWriter out;
    for (int i = 0; i < count; ++i) {
        auto value = values.find(i);
        out.f32(value != values.end() ? value->second : 0.0f);
    }
    return out.bytes();
}

inline bool loadTuningParams(const std::map<int, float>& values)
{
    std::vector<std::uint8_t> records = tuningParamRecords(values);
    return paramLoadTable(records.data(), static_cast<std::int32_t>(records.size()));
}

} // namespace testsupport
