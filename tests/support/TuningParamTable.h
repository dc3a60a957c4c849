// Loads the tuning parameters a test names (every other number reads 0)
// through the master-table handler, as boot would.
#pragma once

#include <map>
#include <vector>

#include "GameLayer/system/TuningParams.h"
#include "support/ByteWriter.h"

namespace testsupport {

inline bool loadTuningParams(const std::map<int, float>& values)
{
    ByteWriter out;
    for (int i = 0; i < kParamCapacity; ++i) {
        auto value = values.find(i);
        out.f32(value != values.end() ? value->second : 0.0f);
    }
    return paramLoadTable(out.bytes().data(), static_cast<std::int32_t>(out.size()));
}

} // namespace testsupport
