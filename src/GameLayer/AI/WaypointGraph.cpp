/*
 * Answers how far a character has to walk and which waypoint it should head for, using straight
 * lines of sampled cells and a graph of waypoints. wpBuildGraph fills the one file-level graph and
 * has to run before the route queries, which read its points and its distance table. A query picks
 * the waypoint nearest a target with a clear line to it, runs the shortest-path search from there,
 * and compares the results among the waypoints the character itself has a clear line to. The
 * search writes into one shared result array, so each successful call overwrites the previous
 * answer.
 */
#include "GameLayer/AI/WaypointGraph.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// Zeroed at start, so before the first build wpNearest finds nothing and wpShortestFrom returns
// null. The distance table then still reads 0, not 32767.
WaypointGraph g_graph{};

// The neighbourhoods that make a floor cell a waypoint, rows at z - 1, z,
// z + 1 and in each the columns x - 1, x, x + 1; '#' a cell that is not
// plain floor.
constexpr const char* kPatterns[36] = {
    ".../.../#.#", "..#/.../..#", "#.#/.../...", "#../.../#..", "###/#../#.#", "#.#/#../###",
    "#.#/..#/###", "###/..#/#.#", "#.#/#../#.#", "#.#/.../###", "#.#/..#/#.#", "###/.../#.#",
    "##./#../#.#", "..#/#../###", "#.#/..#/.##", "###/..#/#..", "#.#/#../##.", "###/#../..#",
    ".##/..#/#.#", "#../..#/###", "..#/.../###", "#../#../#.#", "###/.../#..", "#.#/..#/..#",
    "###/.../..#", "###/.../#..", "#.#/..#/..#", "..#/.../###", "###/.../#..", "#.#/..#/..#",
    "..#/.../###", "#../#../#.#", "..#/.../###", "#../#../#.#", "###/.../#..", "#.#/..#/..#",
};

// Bit 0 is the first character and slashes take no bit, so ".../.../#.#" sets bits 6 and 8 and
// gives 64 + 256 = 320. The scan in wpBuildGraph must number its neighbours in the same order.
constexpr int patternMask(const char* text)
{
    int mask = 0;
    int bit = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '/')
            continue;
        if (*p == '#')
            mask |= 1 << bit;
        ++bit;
    }
    return mask;
}

struct PatternMasks {
    int masks[36];
    constexpr PatternMasks() : masks()
    {
        for (int i = 0; i < 36; ++i)
            masks[i] = patternMask(kPatterns[i]);
    }
};

// Being constexpr, the 36 masks are worked out at compile time and the scan compares plain
// integers.
constexpr PatternMasks kMasks;

constexpr int kPlainFloor = 3;

// Class 1 stops types 0 to 2 and class 2 stops type 0 alone. Any other type passes everything, so
// callers may hand in values above 3 unclamped.
bool blocksWalk(int storedClass, int walkType)
{
    if (walkType == 0)
        return storedClass == 1 || storedClass == 2;
    if (walkType == 1 || walkType == 2)
        return storedClass == 1;
    return false;
}

// The cells a line samples, from (x1, z1) towards (x0, z0), one per step of
// its Manhattan length, ends excluded.
template <typename Visit>
bool sampleLine(int x0, int z0, int x1, int z1, Visit&& blocked)
{
    // From (0, 0) to (2, 1) the length is 3, giving samples at one third and two thirds of the
    // way. Equal or adjacent cells have no samples and count as clear.
    int n = std::abs(x0 - x1) + std::abs(z0 - z1);
    for (int k = 1; k < n; ++k) {
        float t = static_cast<float>(k) / static_cast<float>(n);
        float x = static_cast<float>(x1) + static_cast<float>(x0 - x1) * t;
        float z = static_cast<float>(z1) + static_cast<float>(z0 - z1) * t;
        if (blocked(dunWorldToCell(x), dunWorldToCell(z)))
            return false;
    }
    return true;
}

float euclid(int x0, int z0, int x1, int z1)
{
    float dx = static_cast<float>(x1 - x0);
    float dz = static_cast<float>(z1 - z0);
    return std::sqrt(dx * dx + dz * dz);
}

// Keeps the type a valid index into the distance table. Types above 3 share table 3, which matches
// blocksWalk letting them through everywhere.
int clampWalkType(int walkType)
{
    return walkType < 0 ? 0 : (walkType > 3 ? 3 : walkType);
}

void addWaypoint(int column, int row)
{
    if (g_graph.count >= kWaypointCapacity)
        return; // past 300 the rest are dropped
    g_graph.column[g_graph.count] = static_cast<std::int16_t>(column);
    g_graph.row[g_graph.count] = static_cast<std::int16_t>(row);
    ++g_graph.count;
}

// The wander history lives in the first ten AI counters, the item search's
// two route indices in the next two.
constexpr int kWanderEntries = 10;

} // namespace

const WaypointGraph& wpGraph()
{
    return g_graph;
}

void wpBuildGraph()
{
    g_graph.count = 0;
    std::memset(g_graph.column, 0, sizeof g_graph.column);
    std::memset(g_graph.row, 0, sizeof g_graph.row);
    // 32767 is not one repeated byte, so memset cannot write it and the tables are filled value by
    // value.
    for (auto& table : g_graph.distance)
        for (auto& line : table)
            for (std::int16_t& d : line)
                d = kNoPath;
    for (std::int16_t& d : g_graph.result)
        d = kNoPath;

    int points = dunGetPointCount();
    // A map with its own point list skips the pattern scan entirely, and its points are taken
    // without a look at the terrain.
    if (points > 0) {
        for (int i = 0; i < points; ++i)
            addWaypoint(dunGetPointColumn(i), dunGetPointRow(i));
    } else {
        // Staying within 1 to 48 keeps the neighbour reads within 0 to 49. The order of the scan
        // sets the waypoint indices, which decide ties in the queries.
        for (int column = 1; column <= 48; ++column)
            for (int row = 1; row <= 48; ++row) {
                if (dunGetTerrainClass(row, column, 1) != kPlainFloor)
                    continue;
                int mask = 0;
                int bit = 0;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dx = -1; dx <= 1; ++dx, ++bit)
                        if (dunGetTerrainClass(row + dz, column + dx, 1) != kPlainFloor)
                            mask |= 1 << bit;
                for (int p : kMasks.masks)
                    if (p == mask) {
                        addWaypoint(column, row);
                        // The pattern table holds repeats, so without leaving here one cell could
                        // be added several times.
                        break;
                    }
            }
    }

    // One walk along each line serves the four walk types: each type is
    // clear when no sampled cell stops it.
    for (int i = 0; i < g_graph.count; ++i)
        for (int j = 0; j < g_graph.count; ++j) {
            // A waypoint's distance to itself stays 32767; the search sets its source to 0 on its
            // own.
            if (i == j)
                continue;
            bool clear[kWalkTypes] = {true, true, true, true};
            sampleLine(g_graph.column[i], g_graph.row[i], g_graph.column[j], g_graph.row[j], [&](int x, int z) {
                int c = dunGetTerrainClass(z, x, 1);
                for (int t = 0; t < kWalkTypes; ++t)
                    if (blocksWalk(c, t))
                        clear[t] = false;
                return !clear[0] && !clear[1] && !clear[2] && !clear[3];
            });
            int manhattan = std::abs(g_graph.column[i] - g_graph.column[j]) + std::abs(g_graph.row[i] - g_graph.row[j]);
            auto d = static_cast<std::int16_t>(manhattan > kNoPath ? kNoPath : manhattan);
            for (int t = 0; t < kWalkTypes; ++t)
                g_graph.distance[t][i][j] = clear[t] ? d : kNoPath;
        }
}

void wpResetWander()
{
    // -1 marks an unused entry because 0 is a valid waypoint index. Empty slots are passed over by
    // the inner loop's condition.
    for (int slot = 0; slot < kMapChrSlots; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        for (int i = 0; chr != nullptr && i < kWanderEntries; ++i)
            chr->SetAiShort(i, -1);
    }
}

// Block marks replace the terrain test rather than add to it. The two end cells are not tested, so
// a line may end on a cell that would itself stop the walk.
bool wpLineClear(int x0, int z0, int x1, int z1, int walkType, int useBlockMarks)
{
    return sampleLine(x0, z0, x1, z1, [&](int x, int z) {
        if (useBlockMarks != 0)
            return dunHasBlockMark(z, x);
        return blocksWalk(dunGetTerrainClass(z, x, 1), walkType);
    });
}

int wpNearest(int x, int z, int walkType)
{
    int best = 100;
    int found = -1;
    // The cheap distance test comes before the line test, and the strict comparison leaves a tie
    // with the lower index.
    for (int i = 0; i < g_graph.count; ++i) {
        int d = std::abs(g_graph.column[i] - x) + std::abs(g_graph.row[i] - z);
        if (d >= best)
            continue;
        if (wpLineClear(x, z, g_graph.column[i], g_graph.row[i], walkType, 0)) {
            best = d;
            found = i;
        }
    }
    return found;
}

// Dijkstra's search with a linear scan for the next node. The returned pointer leads into the
// shared graph, so a caller must finish with it before the next search.
const std::int16_t* wpShortestFrom(int source, int walkType)
{
    if (g_graph.count <= 0)
        return nullptr;
    walkType = clampWalkType(walkType);
    source = source < 0 ? 0 : (source >= kWaypointCapacity ? kWaypointCapacity - 1 : source);
    // Distances are summed in 32 bits: a long path must not wrap into a short one.
    std::int32_t distance[kWaypointCapacity];
    bool visited[kWaypointCapacity] = {};
    for (std::int32_t& d : distance)
        d = kNoPath;
    distance[source] = 0;
    const int count = g_graph.count;
    for (;;) {
        int e = -1;
        for (int i = 0; i < count; ++i)
            if (!visited[i] && (e < 0 || distance[i] < distance[e]))
                e = i;
        // When the smallest distance left is 32767, no remaining waypoint can be reached and the
        // search is done.
        if (e < 0 || distance[e] >= kNoPath)
            break;
        visited[e] = true;
        for (int j = 0; j < count; ++j) {
            // A missing line adds 32767, and a sum of at least 32767 cannot beat any stored
            // distance, so missing lines need no test of their own.
            std::int32_t through = distance[e] + g_graph.distance[walkType][j][e];
            if (through < distance[j])
                distance[j] = through;
        }
    }
    for (int i = 0; i < kWaypointCapacity; ++i)
        g_graph.result[i] = static_cast<std::int16_t>(distance[i] <= kNoPath - 1 ? distance[i] : kNoPath);
    return g_graph.result;
}

std::int16_t wpDistance(int walkType, int i, int j)
{
    if (walkType < 0 || walkType >= kWalkTypes || i < 0 || i >= kWaypointCapacity || j < 0 || j >= kWaypointCapacity)
        return kNoPath;
    return g_graph.distance[walkType][i][j];
}

int wpWalkType(const CHR_BASE& chr)
{
    if (chr.IsGhost() != 0)
        return 0;
    if (chr.GetKind() == kChrEnemy)
        return chrGetStatusRecord(chr.GetChrId()).u16(126);
    if (chr.GetKind() == kChrSupport)
        return chrGetSupRecord(chr.GetChrId()).u16(230);
    return 0;
}

int wpReach(const CHR_BASE& chr)
{
    if (chr.IsGhost() != 0)
        return 12;
    if (chr.GetKind() == kChrEnemy)
        return chrGetStatusRecord(chr.GetChrId()).s32(116);
    if (chr.GetKind() == kChrSupport)
        return chrGetSupRecord(chr.GetChrId()).s32(220);
    return 0;
}

// Plays the walk through in at most 100 legs and adds up their straight lengths. Running out of
// legs, finding no waypoint near the target or passing the reach gives kUnreachable, not the part
// walked so far.
float enemyPathDistance(CHR_BASE& chr, const CHR_BASE& other, int stopBeyondReach, int defaultWalkType)
{
    int walkType = wpWalkType(chr);
    int reach = wpReach(chr);
    // With the flag set, a character of type 0 is measured as type 2 and so may cross class 2
    // cells.
    if (defaultWalkType != 0 && walkType == 0)
        walkType = 2;
    int x = chr.cellX;
    int z = chr.cellZ;
    const int tx = other.cellX;
    const int tz = other.cellZ;
    float walked = 0.0f;
    for (int step = 0; step < 100; ++step) {
        if (wpLineClear(x, z, tx, tz, walkType, 0))
            return walked + euclid(x, z, tx, tz);
        int w = wpNearest(tx, tz, walkType);
        if (w < 0)
            break;
        if (wpLineClear(x, z, g_graph.column[w], g_graph.row[w], walkType, 0)) {
            walked += euclid(x, z, g_graph.column[w], g_graph.row[w]);
            x = g_graph.column[w];
            z = g_graph.row[w];
        } else {
            // Distances here count from the target's waypoint, so the smallest value among the
            // waypoints in view is the best next stop. Up to nine equal ones are kept.
            const std::int16_t* r = wpShortestFrom(w, walkType);
            int kept[9];
            int keptCount = 0;
            int smallest = 0;
            for (int i = 0; r != nullptr && i < g_graph.count; ++i) {
                if (i == w || !wpLineClear(x, z, g_graph.column[i], g_graph.row[i], walkType, 0))
                    continue;
                if (keptCount == 0 || r[i] < smallest) {
                    smallest = r[i];
                    kept[0] = i;
                    keptCount = 1;
                } else if (r[i] == smallest && keptCount < 9) {
                    kept[keptCount++] = i;
                }
            }
            if (keptCount > 0) {
                // Ties are broken at random, so two calls from the same cells can return different
                // lengths.
                int pick = kept[mgsRandInt(0, keptCount - 1)];
                walked += euclid(x, z, g_graph.column[pick], g_graph.row[pick]);
                x = g_graph.column[pick];
                z = g_graph.row[pick];
            }
        }
        if (stopBeyondReach != 0 && static_cast<float>(reach) < walked)
            break;
    }
    return kUnreachable;
}

bool enemyCanReach(CHR_BASE& chr, const CHR_BASE& other)
{
    if (other.HasEffect(22) || other.GetState() == 99)
        return false;
    int reach = wpReach(chr);
    // Reach 255 asks whether a flood fill from the character touches the other's cell, and
    // 2147483647 accepts any distance. Other values are compared with the walked length.
    if (reach == 255) {
        std::vector<std::int32_t> grid(static_cast<std::size_t>(kMapCells), 0);
        dunFloodFill(grid.data(), chr.cellX, chr.cellZ);
        if (other.cellX < 0 || other.cellX >= kMapSide || other.cellZ < 0 || other.cellZ >= kMapSide)
            return false;
        // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): the cell is checked to lie on the map just above: a small non-negative index
        return grid[static_cast<std::size_t>(other.cellX * kMapSide + other.cellZ)] >= 1;
    }
    if (reach == 2147483647)
        return true;
    float distance = enemyPathDistance(chr, other, 1, 1);
    // The fraction is dropped before comparing: with reach 5 a walk of 5.9 still counts, one of
    // 6.0 does not.
    return static_cast<double>(reach) >= std::trunc(static_cast<double>(distance));
}

int wpBestToward(const CHR_BASE& chr, int x, int z)
{
    int walkType = wpWalkType(chr);
    int w = wpNearest(x, z, walkType);
    if (w < 0)
        return -1;
    const std::int16_t* r = wpShortestFrom(w, walkType);
    int best = -1;
    for (int j = 0; r != nullptr && j < g_graph.count; ++j) {
        // Waypoints without a path are left out, as are those the character has no clear line to.
        if (r[j] >= kNoPath || !wpLineClear(g_graph.column[j], g_graph.row[j], chr.cellX, chr.cellZ, walkType, 0))
            continue;
        if (best < 0 || r[j] < r[best])
            best = j;
    }
    return best;
}

int wpFarthestFromTarget(const CHR_BASE& chr)
{
    // Without a target of its own the character is measured against the player.
    const CHR_BASE* target = chr.GetTarget();
    if (target == nullptr)
        target = chrGetPlayer();
    int walkType = wpWalkType(chr);
    int w = wpNearest(target->cellX, target->cellZ, walkType);
    if (w < 0)
        return -1;
    const std::int16_t* r = wpShortestFrom(w, walkType);
    int best = -1;
    for (int j = 0; r != nullptr && j < g_graph.count; ++j) {
        // Zero is the target's own waypoint and is left out. One without a path holds 32767 and
        // therefore ranks as the farthest.
        if (r[j] <= 0 || !wpLineClear(g_graph.column[j], g_graph.row[j], chr.cellX, chr.cellZ, walkType, 0))
            continue;
        if (best < 0 || r[j] > r[best])
            best = j;
    }
    return best;
}
