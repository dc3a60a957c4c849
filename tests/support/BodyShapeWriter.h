// The enemy body-shape table written from named fields: a header with the
// row count and row offsets, then each row's bound, cells per direction and
// cells (x, y).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct BodyShapeRow {
    std::int32_t bound = 0;
    std::int32_t perDirection = 0;
    std::vector<std::pair<std::int16_t, std::int16_t>> cells;
};

inline std::vector<std::uint8_t> bodyShapeFile(const std::vector<BodyShapeRow>& rows)
{
    ByteWriter out;
    out.u32(0).u32(static_cast<std::uint32_t>(rows.size()));
    std::vector<std::size_t> offsetAt;
    for (std::size_t i = 0; i < rows.size(); ++i)
        offsetAt.push_back(out.placeholder32());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.patch32(offsetAt[i], static_cast<std::uint32_t>(out.size()));
        out.s32(rows[i].bound).s32(rows[i].perDirection);
        for (const auto& [x, y] : rows[i].cells)
            out.u16(static_cast<std::uint16_t>(x)).u16(static_cast<std::uint16_t>(y));
    }
    return out.bytes();
}

} // namespace testsupport
