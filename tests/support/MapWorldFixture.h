// The fixture world of the card layer's map tests: world 1, a 1920 x 1080
// map of eight linked points (ids 101-108) with an event of every kind,
// and the route search as a walk over every simple path, against which the
// table's own search is checked and measured.
//
//   101 -- 102 -- 103 -- 104          row y 300
//    |      |             |
//   105 -- 106 -- 107 -- 108          row y 700
//
// Kinds: 101 1, 102 2, 103 3, 104 1, 105 4, 106 5, 107 1, 108 3.
#pragma once

#include <cstdint>
#include <vector>

#include "support/CardDataBaseWriter.h"

struct VxMapBaseData;

namespace testsupport {

inline constexpr std::uint32_t kMapWorld = 1;
inline constexpr std::uint32_t kMapFirstPoint = 101;
inline constexpr int kMapPointCount = 8;

// Worlds 0 (empty) and 1 and its eight points; no events.
Tables mapWorldTables();
// The position of point id 101 + n.
float mapPointX(int n);
float mapPointY(int n);

// What the route search answers.
struct MapRouteAnswer {
    std::int32_t steps;
    std::int32_t next;   // -1 when not written
    std::int32_t slot;   // -1 when not written
    bool operator==(const MapRouteAnswer&) const = default;
};
// Depth-first over every simple path, as the map's route search is
// defined: the table's links, shown and blocked flags; it leaves the
// table's visited flags as it found them.
MapRouteAnswer exhaustiveMapRoute(VxMapBaseData& table, std::int32_t from, std::int32_t goal);

// A table with no database behind it: `links[i]` are point i's link
// targets (-1 for a neighbour outside the table), `shown[i]` its flag.
// The caller owns `points` (released with freeMapGraph).
void buildMapGraph(VxMapBaseData& table, const std::vector<std::vector<std::int32_t>>& links,
                   const std::vector<bool>& shown);
void freeMapGraph(VxMapBaseData& table);

} // namespace testsupport
