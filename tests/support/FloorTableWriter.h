// Floor records (200 bytes), the floor progress record (800 bytes) and room
// templates, written from named fields.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// One floor record by field. Members left alone are written as zero, and each pair goes out as two
// neighbouring bytes, first then second.
struct FloorRecordPlan {
    std::int32_t id = 0;
    std::int32_t value = 0;
    std::uint8_t look = 0;
    std::string name;
    std::uint8_t itemRow = 0;
    std::uint8_t extraItems = 0;
    std::uint8_t listed = 0;
    std::uint8_t modelSet = 0;
    std::uint8_t modelKind = 0;
    std::uint8_t randomFloor = 0;
    std::uint8_t rows = 0;
    std::uint8_t columns = 0;
    std::pair<std::uint8_t, std::uint8_t> enemies{};
    std::pair<std::uint8_t, std::uint8_t> boxes{};
    std::pair<std::uint8_t, std::uint8_t> breakables{};
    std::pair<std::uint8_t, std::uint8_t> panels{};
    std::vector<std::int32_t> dropRows;
    // The marker lies outside the range of a byte, so a test can store any count, 0 included, that
    // disagrees with the list.
    int dropRowCount = -1000; // the stored count when set, else dropRows.size()
    std::uint8_t noWarp = 0;
    float clearColour[3] = {};
    std::uint8_t markA = 0;
    std::uint8_t markB = 0;
    std::int32_t eventKind = 0;
    std::int32_t eventId = 0;
};

// Fills a zeroed block by fixed offset and appends it whole, so the gaps between fields read as
// zero and every record is exactly 200 bytes.
inline void writeFloorRecord(ByteWriter& out, const FloorRecordPlan& f)
{
    std::uint8_t r[200] = {};
    auto u8 = [&](std::size_t at, int v) { r[at] = static_cast<std::uint8_t>(v); };
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. The unsigned cast keeps the shifts
    // free of sign bits.
    auto s32 = [&](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            r[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    s32(0, f.id);
    s32(4, f.value);
    u8(8, f.look);
    // At most 27 characters fill bytes 10 to 36; byte 37 stays zero and ends even a cut name.
    for (std::size_t i = 0; i < f.name.size() && i < 27; ++i)
        u8(10 + i, f.name[i]);
    u8(44, f.itemRow);
    u8(45, f.extraItems);
    u8(46, f.listed);
    u8(49, f.modelSet);
    u8(50, f.modelKind);
    u8(51, f.randomFloor);
    u8(52, f.rows);
    u8(53, f.columns);
    u8(57, f.enemies.first);
    u8(58, f.enemies.second);
    u8(59, f.boxes.first);
    u8(60, f.boxes.second);
    u8(61, f.breakables.first);
    u8(62, f.breakables.second);
    u8(63, f.dropRowCount != -1000 ? f.dropRowCount : static_cast<int>(f.dropRows.size()));
    u8(65, f.panels.first);
    u8(66, f.panels.second);
    u8(67, f.noWarp);
    // Sixteen slots take bytes 88 to 151, right up to the colour at 152; further rows are not
    // written.
    for (std::size_t i = 0; i < 16 && i < f.dropRows.size(); ++i)
        s32(88 + 4 * i, f.dropRows[i]);
    for (std::size_t i = 0; i < 3; ++i) {
        // The float's bit pattern is stored, not its rounded value: 1.0f becomes 0x3F800000.
        std::uint32_t bits;
        std::memcpy(&bits, &f.clearColour[i], 4);
        s32(152 + 4 * i, static_cast<std::int32_t>(bits));
    }
    u8(180, f.markA);
    u8(184, f.markB);
    s32(192, f.eventKind);
    s32(196, f.eventId);
    out.raw(r, sizeof r);
}

// Records follow one another without a header, so floor n starts at byte 200 * n.
inline std::vector<std::uint8_t> floorTableFile(const std::vector<FloorRecordPlan>& floors)
{
    ByteWriter out;
    for (const FloorRecordPlan& f : floors)
        writeFloorRecord(out, f);
    return out.bytes();
}

// The cell arrays run in parallel: index i of each describes the same 16-byte cell.
struct FloorProgressPlan {
    std::array<std::array<std::int32_t, 6>, 6> grid{};
    std::array<std::uint16_t, 32> cellStartKind2{}; // u16 at +6 of each cell
    std::array<std::uint16_t, 32> cellStartKind5{}; // u16 at +10
    std::array<std::int32_t, 32> cellRecord{};     // i32 at +0: the block's position record
    std::array<std::int32_t, 32> cellPoints{};     // i32 at +12: the block's full area points
    std::vector<std::int32_t> kind3;
    std::vector<std::int32_t> kind4;
    std::vector<std::int32_t> flagged;
};

inline std::vector<std::uint8_t> floorProgressFile(const FloorProgressPlan& p)
{
    ByteWriter out;
    for (const auto& row : p.grid)
        for (std::int32_t index : row)
            out.s32(index);
    // The zero pairs put the two start kinds at +6 and +10 of the cell.
    for (std::size_t i = 0; i < 32; ++i)
        out.s32(p.cellRecord[i]).zeros(2).u16(p.cellStartKind2[i]).zeros(2).u16(p.cellStartKind5[i]).s32(p.cellPoints[i]);
    // Each list takes twelve slots, short ones filled up with 0 and long ones cut, so the lists
    // after it keep their offsets.
    for (const std::vector<std::int32_t>* list : {&p.kind3, &p.kind4, &p.flagged})
        for (std::size_t i = 0; i < 12; ++i)
            out.s32(i < list->size() ? (*list)[i] : 0);
    // Grid 144, cells 512 and lists 144 already make 800, so this adds nothing unless the layout
    // above shrinks.
    out.zeros(800 - out.size());
    return out.bytes();
}

// A room template: every cell of terrain `value`, for rooms of w x h.
inline void writeRoomTemplate(ByteWriter& out, int w, int h, int weight, std::uint8_t value)
{
    // All 100 cells of 16 bytes are written whatever w and h are, with the terrain at +6; the
    // sizes and weight therefore start at byte 1600 of the template.
    for (int cell = 0; cell < 100; ++cell)
        out.zeros(6).u8(value).zeros(9);
    out.s32(w).s32(h).s32(weight).zeros(4);
}

} // namespace testsupport
