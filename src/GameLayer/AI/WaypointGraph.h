// Waypoints of the current floor and the direct distances between them, for
// enemies and support characters that walk from waypoint to waypoint where a
// straight line is not clear. Built once when a floor is entered: the map
// file's point list, or cells of the grid whose neighbourhood is a corner or
// junction of the floor; then, for each of four walk types, the Manhattan
// distance of every pair joined by a clear straight line (32767 = no line).
//
// Walk types: 0 stops at walls and second-class floor, 1 and 2 at walls
// only, 3 and above at nothing.
#pragma once

#include <cstdint>

class CHR_BASE;

inline constexpr int kWaypointCapacity = 300;
inline constexpr int kWalkTypes = 4;
inline constexpr std::int16_t kNoPath = 32767;
inline constexpr float kUnreachable = 1073741824.0f;

struct WaypointGraph {
    std::int16_t column[kWaypointCapacity];
    std::int16_t row[kWaypointCapacity];
    std::int16_t count;
    std::int16_t distance[kWalkTypes][kWaypointCapacity][kWaypointCapacity];
    std::int16_t result[kWaypointCapacity];
};

const WaypointGraph& wpGraph();

// Builds the graph for the current floor (waypoints past 300 are dropped).
void wpBuildGraph();
// Every map character slot's wander history back to none.
void wpResetWander();
// Whether the straight line between the cells crosses nothing that stops the
// walk type (or, with useBlockMarks, no cell with a block mark).
bool wpLineClear(int x0, int z0, int x1, int z1, int walkType, int useBlockMarks);
// The nearest waypoint (Manhattan distance below 100) with a clear line to
// (x, z); -1 when none.
int wpNearest(int x, int z, int walkType);
// Shortest path distances from the source over the graph (32767 where none
// leads); null when the graph has no waypoints.
const std::int16_t* wpShortestFrom(int source, int walkType);
// The direct distance (32767 for a walk type above 3 or indices outside the table).
std::int16_t wpDistance(int walkType, int i, int j);

// A character's walk type and reach (enemy and support records; the ghost
// walks type 0 with reach 12).
int wpWalkType(const CHR_BASE& chr);
int wpReach(const CHR_BASE& chr);
// The length of a walk from the character to the other along clear lines and
// waypoints; 1073741824.0 when it does not arrive.
float enemyPathDistance(CHR_BASE& chr, const CHR_BASE& other, int stopBeyondReach, int defaultWalkType);
bool enemyCanReach(CHR_BASE& chr, const CHR_BASE& other);
// The waypoint seen from the character that lies nearest (x, z) along the graph.
int wpBestToward(const CHR_BASE& chr, int x, int z);
// The waypoint seen from the character that lies farthest from its target.
int wpFarthestFromTarget(const CHR_BASE& chr);
