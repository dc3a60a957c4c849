// The point table: build from the database, textures, events, queries and
// the route search. Markers, the reveal and drawing are in VxMapDraw.cpp.
#include "GameLayer/cards/VxMapBaseData.h"

#include <cmath>
#include <cstring>

#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr std::int32_t kVxMapBaseDataArchive = 2;
constexpr const char* kRevealEffect = "/Effect/0602.CL3";
// Neighbour slots read from each point record, and so the upper bound of a point's linkCount.
constexpr int kLinkSlots = 4;

// Ended loading: never asked for (no name, no slot), loaded or failed.
bool textureSettled(GptTexture* texture)
{
    // A failed load counts as settled, so a missing image cannot hold up IsReady for ever.
    return texture == nullptr || wndGraphics().textureReady(texture) || wndGraphics().textureFailed(texture);
}

} // namespace

// Wipes the object without releasing anything, so it must start out empty or already released;
// otherwise the point block and the textures are lost. The result is that of LoadTextures, and the
// point table may still be empty.
std::int32_t VxMapBaseData::Setup()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    revealIndex = -1;
    Build();
    return LoadTextures();
}

void VxMapBaseData::Build()
{
    worldId = dbGetWorldId();
    world = dbGetCurrentWorldRoot();
    worldSave = dbGetCurrentWorldSave();
    const std::uint32_t records = dbGetMapPointCount(worldId);
    count = 0;
    points = nullptr;
    routeQueue = nullptr;
    if (records == 0)
        return;
    // The points and, after them, the route search's queue: one block.
    const std::size_t bytes = records * (sizeof(VxMapPoint) + sizeof(std::int32_t));
    void* block = GameMemory::allocInterface(bytes, "map_basedata_work");
    if (block == nullptr)
        return;
    std::memset(block, 0, bytes);
    points = static_cast<VxMapPoint*>(block);
    // One queue entry per record is enough, because the search marks a point visited before
    // queuing it and so queues it at most once.
    routeQueue = reinterpret_cast<std::int32_t*>(points + records);
    for (std::uint32_t n = 0; n < records; ++n) {
        const std::uint8_t* record = dbGetMapPoint(worldId, n);
        if (record == nullptr)
            continue;
        // Missing records leave no gap: if record 1 of 3 is null, record 2 becomes point 1. An
        // index into points is therefore not a database index.
        VxMapPoint& point = points[count++];
        point.record = record;
        point.entry = dbFindWorldSavePoint(worldId, getRecordId(record));
        // 2 stands for no event; ReadEvents turns it to 0 when the point's event record is found.
        point.eventMark = 2;
        // An open point that is still new and not yet shown keeps the zeroed state, so it stays
        // hidden from HitTest and can only be the goal of a route.
        if (dbIsWorldOpen(point.entry) && !dbPointTestNewAndNotShown(point.entry)) {
            point.state = kVxPointOpen;
            point.shown = 1;
            point.timer = 0;
            point.scale = 1.0f;
        }
    }
    // Links need a second pass, since a neighbour may lie later in the table than the point that
    // names it.
    for (std::int32_t i = 0; i < count; ++i) {
        VxMapPoint& point = points[i];
        for (int slot = 0; slot < kLinkSlots; ++slot) {
            const std::uint32_t id = dbGetMapPointNeighbour(point.record, slot);
            if (id == 0)
                continue;
            // A neighbour missing from the table still gets a link, with target -1; the route
            // search has to skip it.
            std::int32_t target = -1;
            for (std::int32_t j = 0; j < count; ++j)
                if (getRecordId(points[j].record) == id) {
                    target = j;
                    break;
                }
            // Links are packed: with only slots 0 and 2 filled, links[1] carries slot 2. The link
            // index and the database slot can thus differ.
            point.links[point.linkCount++] = VxMapLink{target, slot, 0, 0};
        }
    }
    ClearBlocks();
    for (std::int32_t i = 0; i < count; ++i)
        points[i].visited = 0;
}

std::int32_t VxMapBaseData::LoadTextures()
{
    char path[128];
    if (world != nullptr && dbPathGetWorldMapBig(world, path, sizeof path)) {
        mapWidth = dbGetWorldRootWidth(world);
        mapHeight = dbGetWorldRootHeight(world);
        mapImage = wndGraphics().loadTexture(kVxMapBaseDataArchive, path);
    }
    if (world != nullptr && dbPathGetWorldMapIcon(world, path, sizeof path))
        iconSheet = wndGraphics().loadTexture(kVxMapBaseDataArchive, path);
    for (std::int32_t i = 0; i < count; ++i) {
        points[i].marker.mapX = GetX(i);
        points[i].marker.mapY = GetY(i);
        points[i].marker.Acquire();
    }
    // The effect is optional: its failure does not change the result, and IsReady and Release both
    // look at effectLoaded before using it.
    effectLoaded = sysEffectLoad(&effect, kVxMapBaseDataArchive, kRevealEffect) ? 1 : 0;
    return mapImage != nullptr && iconSheet != nullptr ? 1 : 0;
}

bool VxMapBaseData::IsReady() const
{
    return textureSettled(mapImage) && textureSettled(iconSheet) && (effectLoaded == 0 || sysEffectIsLoaded(&effect));
}

void VxMapBaseData::Release()
{
    if (mapImage != nullptr)
        wndGraphics().releaseTexture(mapImage);
    if (iconSheet != nullptr)
        wndGraphics().releaseTexture(iconSheet);
    // The markers live inside the point block, so they are dropped before it is freed. The route
    // queue is part of the same block and goes with it.
    for (std::int32_t i = 0; i < count; ++i)
        points[i].marker.Drop();
    GameMemory::freeInterface(points);
    if (effectLoaded != 0)
        sysEffectRelease(&effect);
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    revealIndex = -1;
}

// Can be called again to refresh the events. eventKind and markerBits are written only when an
// event record is found, so they belong to this reading only while event is not null.
void VxMapBaseData::ReadEvents()
{
    for (std::int32_t i = 0; i < count; ++i) {
        VxMapPoint& point = points[i];
        point.eventId = point.entry != nullptr ? point.entry->eventMark : 0;
        point.spare = 0;
        point.eventMark = 2;
        point.event = nullptr;
        if (point.eventId == 0)
            continue;
        const std::uint8_t* event = dbFindEventRoot(point.eventId);
        if (event == nullptr)
            continue;
        std::uint32_t third = 0;
        point.event = event;
        point.eventKind = static_cast<std::int32_t>(dbGetEventRecordArgs(event, nullptr, nullptr, &third));
        point.markerBits = static_cast<std::int32_t>(third);
        point.eventMark = 0;
    }
}

// Like GetY and GetName, this does not check the index; the caller must pass 0 to count - 1.
float VxMapBaseData::GetX(std::int32_t index) const
{
    return static_cast<float>(dbGetMapPointX(points[index].record));
}
float VxMapBaseData::GetY(std::int32_t index) const
{
    return static_cast<float>(dbGetMapPointY(points[index].record));
}
const char* VxMapBaseData::GetName(std::int32_t index) const { return dbGetMapPointName(points[index].record); }

std::int32_t VxMapBaseData::FindCurrentIndex() const
{
    const std::uint8_t* current = dbGetCurrentMapPoint();
    if (current == nullptr)
        return -1;
    const std::uint32_t id = getRecordId(current);
    for (std::int32_t i = 0; i < count; ++i)
        if (getRecordId(points[i].record) == id)
            return i;
    return -1;
}

// 0 is also the answer when the current point is not in the table; FindCurrentIndex tells the two
// apart.
float VxMapBaseData::GetCurrentX() const
{
    const std::int32_t index = FindCurrentIndex();
    return index >= 0 ? GetX(index) : 0.0f;
}
float VxMapBaseData::GetCurrentY() const
{
    const std::int32_t index = FindCurrentIndex();
    return index >= 0 ? GetY(index) : 0.0f;
}

// Changes only the saved data; the point's shown and state fields in this table stay as they were.
void VxMapBaseData::ArriveAt(std::int32_t index)
{
    if (index < 0 || index >= count)
        return;
    dbSetPointId(static_cast<std::int32_t>(getRecordId(points[index].record)));
    dbPointClearNew(points[index].entry);
}

void VxMapBaseData::Block(std::int32_t index)
{
    if (index >= 0 && index < count)
        points[index].blocked = 1;
}

void VxMapBaseData::ClearBlocks()
{
    for (std::int32_t i = 0; i < count; ++i)
        points[i].blocked = 0;
}

std::int32_t VxMapBaseData::HitTest(float screenX, float screenY, const float* view, float scale, float radius) const
{
    // Scale is map units per screen unit and must not be 0. With view 300, scale 2 and radius 40,
    // a point at map x 500 lies at screen x 100 and is hit between 80 and 120, edges excluded. The
    // area is a square, and where two overlap the earlier point wins.
    const float reach = radius / scale;
    for (std::int32_t i = 0; i < count; ++i) {
        if (points[i].shown == 0)
            continue;
        const float x = (GetX(i) - view[0]) / scale, y = (GetY(i) - view[1]) / scale;
        if (std::fabs(x - screenX) < reach && std::fabs(y - screenY) < reach)
            return i;
    }
    return -1;
}

// The route search answers as a walk over every simple path would
// (shortest first step, earlier link on ties, hidden points only as the
// goal, blocked points never passed, the start never passed) but searches
// breadth-first from each link's target: a world of 64 points with four
// links each has far too many simple paths to walk them all.
std::int32_t VxMapBaseData::FindRoute(std::int32_t from, std::int32_t goal, std::int32_t* next, std::int32_t* slot)
{
    // Bad arguments answer 0, not kVxNoRoute, and leave bestDepth alone. A goal at or past count
    // is not refused, but it matches no link and ends as kVxNoRoute.
    if (from < 0 || goal < 0 || from >= count)
        return 0;
    std::int32_t best = kVxNoRoute;
    const VxMapPoint& start = points[from];
    for (std::int32_t i = 0; i < start.linkCount; ++i) {
        // Each first step gets a fresh search, so marks left by one link cannot hide a route
        // through another.
        for (std::int32_t j = 0; j < count; ++j)
            points[j].visited = 0;
        points[from].visited = 1;
        const std::int32_t depth = SearchFrom(start.links[i].target, goal);
        // When no link reaches the goal, next and slot are never written. The slot handed out is
        // the index into links, not the database slot.
        if (depth < best) {
            best = depth;
            if (next != nullptr)
                *next = start.links[i].target;
            if (slot != nullptr)
                *slot = i;
        }
    }
    bestDepth = best;
    return best;
}

// Returns the number of steps from the start, counting the one onto first. On a chain A-B-C-D with
// first B and goal D, layer 1 holds B and queues C, layer 2 holds C and meets D, giving 3.
std::int32_t VxMapBaseData::SearchFrom(std::int32_t first, std::int32_t goal)
{
    // The goal is found before any other test: a blocked, hidden or already
    // visited goal is still reached.
    if (first == goal)
        return 1;
    // The negative test comes first because a link without a target passes -1, which must not
    // index the table.
    if (first < 0 || points[first].visited != 0 || points[first].blocked != 0 || points[first].shown == 0)
        return kVxNoRoute;
    points[first].visited = 1;
    routeQueue[0] = first;
    std::int32_t head = 0, tail = 1;
    for (searchDepth = 1; head < tail; ++searchDepth) {
        // Fixing the layer's end before the scan keeps points queued during it for the next depth,
        // so the first meeting with the goal is the shortest.
        const std::int32_t layerEnd = tail;
        for (; head < layerEnd; ++head) {
            const VxMapPoint& point = points[routeQueue[head]];
            for (std::int32_t l = 0; l < point.linkCount; ++l) {
                const std::int32_t target = point.links[l].target;
                if (target == goal)
                    return searchDepth + 1;
                if (target < 0)
                    continue;
                VxMapPoint& onward = points[target];
                if (onward.visited != 0 || onward.blocked != 0 || onward.shown == 0)
                    continue;
                onward.visited = 1;
                routeQueue[tail++] = target;
            }
        }
    }
    return kVxNoRoute;
}
