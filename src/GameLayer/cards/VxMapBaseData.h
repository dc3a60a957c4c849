// The map points of one world of the card layer's world map, built from the
// game database each time a map screen opens: each point joins its
// mMapPointRoot record (position, kind, name, four neighbour ids, clearing
// flag), its entry in the world's save record (open, visited and revealed
// bits, the event placed there) and that event's record. On the table the
// map screens ask for neighbours, the current point, the point under a
// screen position and the first step of the shortest route; they draw the
// map image, route lines, point icons and event markers, and run the reveal
// of newly opened points (the camera flies to each, an effect plays, icons
// fade in, the two large kinds drop in and wobble).
//
// Units: point positions, routes, icons and markers are in map pixels shown
// on the 1920 x 1080 screen through the camera's view rectangle and scale
// (the view factor); only the map image is a layout-space quad. Main thread
// only.
#pragma once

#include <cstdint>

#include "GameLayer/system/SysEffect.h"

struct GptTexture;
struct PointEntry;
struct VxMapCamera;
struct WorldSave;

inline constexpr std::int32_t kVxNoRoute = 10000;
inline constexpr float kVxCursorHitRadius = 16.0f;
inline constexpr float kVxTouchHitRadius = 32.0f;

// The small animated marker above a point (or above the walker) that shows
// what kind of event waits there. Markers share one icon sheet,
// "/Map/worldmap_icon00.tid", by reference count.
struct VxMapPointIcon {
    std::uint8_t held;      // holds a reference on the shared sheet
    std::int32_t kind;      // 0-6, the picture
    std::int32_t state;     // 0 hidden, 1 appearing, 2 disappearing, 3 idle pulse
    std::int32_t timer;
    float mapX, mapY;
    float scaleX, scaleY;
    float alpha;

    void Acquire();
    void Drop();
    void Show();
    void Hide();
    void Update();
    // Centred on (map x - view left - offset x) / scale, bottom edge on
    // (map y - view top - offset y) / scale.
    void Draw(const float* view, float scale, float alpha, float offsetX, float offsetY) const;
    // The marker picture of an event kind; the kind unchanged for kinds
    // without one.
    void SetKindFromEvent(std::uint32_t eventKind);
};

// The shared icon sheet (tests): null while no marker holds it.
GptTexture* vxMapIconSheet();
std::int32_t vxMapIconSheetReferences();

struct VxMapLink {
    std::int32_t target;    // point index, -1 when the neighbour is not in the table
    std::int32_t slot;      // the record's link slot 0-3
    std::int32_t length;    // segment length in steps: always 0
    std::uint8_t flags;
};

enum VxMapPointState : std::int32_t {
    kVxPointHidden = 0,
    kVxPointNew = 1,          // waiting for the reveal
    kVxPointEffect = 2,       // the reveal effect, 20 frames
    kVxPointAfterEffect = 3,  // 10 frames
    kVxPointRevealed = 4,     // waiting for its presentation
    kVxPointDropIn = 5,       // 32 frames
    kVxPointWobble = 6,       // 60 frames
    kVxPointShown = 7,
    kVxPointOpen = 8,         // open from the start
};

struct VxMapPoint {
    const std::uint8_t* record;   // mMapPointRoot
    PointEntry* entry;            // null when the world save has none for it
    std::int32_t linkCount;
    VxMapLink links[8];           // at most four filled
    std::int32_t state;
    std::int32_t timer;
    float scale;
    std::uint8_t shown;           // drawn, and its links can be walked
    std::int32_t eventMark;       // 2 no event, 0 an event
    std::int32_t spare;
    std::uint32_t eventId;
    const std::uint8_t* event;    // mEventRoot, null when none
    std::int32_t eventKind;
    std::int32_t markerBits;      // the event's third argument: bit 1 shown, bit 0 picture 4
    VxMapPointIcon marker;
    std::uint8_t blocked;         // never passed by the route search
    std::uint8_t visited;         // route search work flag
};

struct VxMapBaseData {
    std::uint8_t visible;         // the map layers draw only while set
    std::int32_t worldId;
    std::int32_t count;
    std::int32_t mapWidth, mapHeight;
    GptTexture* mapImage;         // "/WorldMap/map%03u/map_big.tid"
    GptTexture* iconSheet;        // "/WorldMap/map%03u/map_icon.tid"
    const std::uint8_t* world;    // mWorldRoot
    WorldSave* worldSave;
    VxMapPoint* points;           // "map_basedata_work"
    std::int32_t* routeQueue;     // breadth-first search work, count entries after the points
    std::int32_t revealIndex;
    std::uint8_t revealActive;
    std::int32_t revealState;
    std::int32_t revealTimer;
    VxMapCamera* camera;
    SysEffect effect;             // "/Effect/0602.CL3"
    std::uint8_t effectLoaded;
    std::int32_t searchDepth, bestDepth;

    // Clears, builds and loads; 0 when a texture could not be asked for.
    std::int32_t Setup();
    void Build();
    std::int32_t LoadTextures();
    // Both textures and the effect have ended loading. A texture that could
    // not be asked for or failed ends its wait too: its layer is skipped.
    bool IsReady() const;
    void Release();
    void SetCamera(VxMapCamera* value) { camera = value; }
    // Event id, record, kind and marker bits from the save entries.
    void ReadEvents();

    std::int32_t GetCount() const { return count; }
    float GetX(std::int32_t index) const;
    float GetY(std::int32_t index) const;
    const char* GetName(std::int32_t index) const;
    const std::uint8_t* GetEventRecord(std::int32_t index) const { return points[index].event; }
    bool IsShown(std::int32_t index) const { return points[index].shown != 0; }
    bool HasNoEvent(std::int32_t index) const { return points[index].eventMark == 2; }
    std::int32_t GetLinkLength(std::int32_t index, std::int32_t slot) const
    {
        return points[index].links[slot].length;
    }

    // The point the game save names as current, -1 when none.
    std::int32_t FindCurrentIndex() const;
    float GetCurrentX() const;
    float GetCurrentY() const;
    // Makes the point current in the save data and marks it visited.
    void ArriveAt(std::int32_t index);
    void Block(std::int32_t index);
    void ClearBlocks();

    // The first shown point, in table order, within radius / scale of the
    // screen position on both axes (strictly), -1 when none.
    std::int32_t HitTest(float screenX, float screenY, const float* view, float scale, float radius) const;
    // The number of links on the shortest route from `from` to `goal` and its
    // first step (the link's target and entry); kVxNoRoute, nothing written,
    // when the goal cannot be reached; 0 for a negative index. Only shown,
    // unblocked points other than `from` are passed through; a hidden or
    // blocked goal is still reached; on equal lengths the earlier link wins.
    std::int32_t FindRoute(std::int32_t from, std::int32_t goal, std::int32_t* next, std::int32_t* slot);

    // Markers, reveal and drawing.
    void RefreshMarkers();
    void HideMarker(std::int32_t index);
    void StartReveal();
    void UpdateReveal();
    void DrawMapImage(const float* view, float alpha) const;
    void DrawRoutes(const float* view, float scale, float alpha, const float* colour) const;
    void DrawPoints(const float* view, float scale, float alpha, const float* colour) const;
    void DrawMarkers(const float* view, float scale, float alpha) const;

private:
    // Breadth-first: the depth of the goal from `start` (1 when it is the
    // start), kVxNoRoute when it cannot be reached.
    std::int32_t SearchFrom(std::int32_t start, std::int32_t goal);
    void AdvancePointTimers();
    void RunRevealState();
};
