/*
 * Builds the card layer's small test world and bare link graphs, and finds routes through a graph
 * by trying every simple path. mapWorldTables takes kinds and neighbours from constant arrays and
 * places each point through mapPointX and mapPointY. buildMapGraph fills a table directly,
 * exhaustiveMapRoute reads it, and freeMapGraph releases its arrays afterwards. The walk marks
 * visited points in a vector of its own, so its bookkeeping stays out of the table.
 */
#include "support/MapWorldFixture.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/cards/VxMapBaseData.h"

namespace testsupport {

namespace {

constexpr float kColumnX[4] = {300, 600, 900, 1200};
constexpr float kRowY[2] = {300, 700};
constexpr std::uint16_t kKinds[8] = {1, 2, 3, 1, 4, 5, 1, 3};

struct ExhaustiveSearch {
    VxMapBaseData& table;
    std::vector<std::uint8_t> visited;
    std::int32_t depth = 0;
    std::int32_t bestDepth = kVxNoRoute;

    // Depth counts the links walked, and each return undoes its own increment. The goal test comes
    // before the visited and blocked tests, so a blocked goal can still be reached, and so can a
    // goal equal to the start. A negative index has to be caught before it reaches the arrays.
    bool search(std::int32_t a, std::int32_t goal)
    {
        ++depth;
        if (a == goal) {
            bestDepth = std::min(bestDepth, depth);
            --depth;
            return true;
        }
        if (a < 0 || visited[static_cast<std::size_t>(a)] != 0 || table.points[a].blocked != 0) {
            --depth;
            return false;
        }
        visited[static_cast<std::size_t>(a)] = 1;
        bool found = false;
        // A point that is not shown can be entered but not left. The call stands before the || so
        // that a route already found does not skip the remaining links, one of which may be
        // shorter.
        if (table.points[a].shown != 0)
            for (std::int32_t l = 0; l < table.points[a].linkCount; ++l)
                found = search(table.points[a].links[l].target, goal) || found;
        // Unmarking on the way out lets another path pass through this point; without it a shorter
        // route tried later could be missed.
        visited[static_cast<std::size_t>(a)] = 0;
        --depth;
        return found;
    }
};

} // namespace

Tables mapWorldTables()
{
    Tables t;
    t.worlds = {{}, {.id = kMapWorld, .name = "Fixture World", .startPoint = 101, .width = 1920, .height = 1080}};
    // Neighbours by index: right, down, left, up (0 none).
    const int neighbours[8][4] = {{2, 5, 0, 0}, {3, 6, 1, 0}, {4, 0, 2, 0}, {0, 8, 3, 0},
                                  {6, 0, 0, 1}, {7, 0, 5, 2}, {8, 0, 6, 0}, {0, 0, 7, 4}};
    for (int n = 0; n < kMapPointCount; ++n) {
        MapPointPlan p;
        p.id = kMapFirstPoint + static_cast<std::uint32_t>(n);
        p.world = kMapWorld;
        p.name = "Point " + std::to_string(p.id);
        p.kind = kKinds[n];
        p.x = static_cast<std::uint16_t>(mapPointX(n));
        p.y = static_cast<std::uint16_t>(mapPointY(n));
        // Entries count from 1 so that 0 can mean no neighbour: entry 5 gives 101 + 5 - 1 = 105.
        for (int s = 0; s < 4; ++s)
            p.neighbours[static_cast<std::size_t>(s)] =
                neighbours[n][s] != 0 ? kMapFirstPoint + static_cast<std::uint32_t>(neighbours[n][s] - 1) : 0;
        t.mapPoints.push_back(p);
    }
    return t;
}

float mapPointX(int n) { return kColumnX[n % 4]; }
float mapPointY(int n) { return kRowY[n / 4]; }

MapRouteAnswer exhaustiveMapRoute(VxMapBaseData& table, std::int32_t from, std::int32_t goal)
{
    MapRouteAnswer answer{0, -1, -1};
    if (from < 0 || goal < 0)
        return answer;
    answer.steps = kVxNoRoute;
    ExhaustiveSearch walk{table, std::vector<std::uint8_t>(static_cast<std::size_t>(table.count), 0)};
    for (std::int32_t i = 0; i < table.points[from].linkCount; ++i) {
        std::fill(walk.visited.begin(), walk.visited.end(), 0);
        walk.visited[static_cast<std::size_t>(from)] = 1;
        walk.depth = 0;
        walk.bestDepth = kVxNoRoute;
        const std::int32_t target = table.points[from].links[i].target;
        // The strict comparison keeps the lowest slot among equally short routes.
        if (walk.search(target, goal) && walk.bestDepth < answer.steps) {
            answer = {walk.bestDepth, target, i};
        }
    }
    return answer;
}

void buildMapGraph(VxMapBaseData& table, const std::vector<std::vector<std::int32_t>>& links,
                   const std::vector<bool>& shown)
{
    // This clears the pointers without releasing them, so a table built earlier goes through
    // freeMapGraph first.
    std::memset(static_cast<void*>(&table), 0, sizeof table);
    table.count = static_cast<std::int32_t>(links.size());
    table.points = new VxMapPoint[links.size()]();
    table.routeQueue = new std::int32_t[links.size() + 1]();
    for (std::size_t i = 0; i < links.size(); ++i) {
        VxMapPoint& point = table.points[i];
        for (std::int32_t target : links[i]) {
            point.links[point.linkCount] = VxMapLink{target, point.linkCount, 0, 0};
            ++point.linkCount;
        }
        point.shown = shown[i] ? 1 : 0;
        point.eventMark = 2;
    }
}

void freeMapGraph(VxMapBaseData& table)
{
    delete[] table.points;
    delete[] table.routeQueue;
    table.points = nullptr;
    table.routeQueue = nullptr;
    table.count = 0;
}

} // namespace testsupport
