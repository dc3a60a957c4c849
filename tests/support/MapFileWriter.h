// Dungeon map files written from named fields, and a builder that reads a
// floor drawn in characters so a test shows its layout:
//   '#' wall            '.' room floor (0x8)     ',' passage floor (0x10)
//   ' ' open ground     '~' second floor class   'S' stairs on room floor
//   'G' gate on passage 'X' exit on room floor   'B' blocked on room floor
//   '*' marked room floor (0x20)                 '!' dash stop on passage (0x80)
// The first string is row 0 (the lowest z), its first character column 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct MapCellPlan {
    std::uint16_t flags = 0; // a set, or a bit number in version 1
    std::uint8_t terrain = 0;
    std::int8_t kind = 0;
    std::uint16_t param[4] = {};
};

struct MapFilePlan {
    std::int16_t version = 2;
    std::int16_t secondField = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<MapCellPlan> cells;     // row by row, width per row
    std::vector<std::uint8_t> cellBytes; // width * height; zeros when empty
    std::vector<std::pair<std::int8_t, std::int8_t>> points; // (column, row)
    std::int64_t pointCountOverride = -1; // the stored N when not -1

    MapCellPlan& at(int row, int column) { return cells[static_cast<std::size_t>(row * width + column)]; }
};

inline std::vector<std::uint8_t> mapFile(const MapFilePlan& plan)
{
    ByteWriter out;
    out.raw("MAP ", 4);
    out.u16(static_cast<std::uint16_t>(plan.version)).u16(static_cast<std::uint16_t>(plan.secondField));
    out.u16(static_cast<std::uint16_t>(plan.width)).u16(static_cast<std::uint16_t>(plan.height));
    for (const MapCellPlan& cell : plan.cells) {
        out.zeros(4).u16(cell.flags).u8(cell.terrain).u8(static_cast<std::uint8_t>(cell.kind));
        for (std::uint16_t p : cell.param)
            out.u16(p);
    }
    std::size_t byteCount = plan.cells.size();
    for (std::size_t i = 0; i < byteCount; ++i)
        out.u8(i < plan.cellBytes.size() ? plan.cellBytes[i] : 0);
    out.u32(plan.pointCountOverride >= 0 ? static_cast<std::uint32_t>(plan.pointCountOverride)
                                         : static_cast<std::uint32_t>(plan.points.size()));
    for (const auto& [column, row] : plan.points)
        out.u8(static_cast<std::uint8_t>(column)).u8(static_cast<std::uint8_t>(row));
    return out.bytes();
}

inline MapCellPlan asciiCell(char c)
{
    MapCellPlan cell;
    switch (c) {
    case '#': cell.terrain = 1; break;
    case '.': cell.terrain = 3; cell.flags = 0x8; break;
    case ',': cell.terrain = 3; cell.flags = 0x10; break;
    case '~': cell.terrain = 2; break;
    case 'S': cell.terrain = 3; cell.flags = 0x8; cell.kind = 2; break;
    case 'G': cell.terrain = 3; cell.flags = 0x10; cell.kind = 10; break;
    case 'X': cell.terrain = 3; cell.flags = 0x8; cell.kind = 8; break;
    case 'B': cell.terrain = 3; cell.flags = 0x8; cell.kind = 12; break;
    case '*': cell.terrain = 3; cell.flags = 0x8 | 0x20; break;
    case '!': cell.terrain = 3; cell.flags = 0x10 | 0x80; break;
    default: break; // ' ': open ground
    }
    return cell;
}

// A version-2 map of the drawn rows (all of one length).
inline MapFilePlan asciiMap(std::initializer_list<std::string_view> rows)
{
    MapFilePlan plan;
    plan.height = static_cast<std::int16_t>(rows.size());
    plan.width = rows.size() == 0 ? 0 : static_cast<std::int16_t>(rows.begin()->size());
    for (std::string_view row : rows)
        for (char c : row)
            plan.cells.push_back(asciiCell(c));
    return plan;
}

} // namespace testsupport
