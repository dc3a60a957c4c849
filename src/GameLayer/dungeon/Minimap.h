// The minimap: the 25 x 25 cells around the player drawn as coloured squares
// in a frame of the dungeon HUD, with the player's square blinking, the great
// boss's portrait at its cell (cut to the frame) and a bar on the row of the
// room-event area.
//
// The minimap keeps per-cell layers of its own: the static colour code of
// every cell (worked out once per floor build), which cells lie inside the
// map, and the cells marked for the next draw. Everything that moves (the
// player, the party, enemies, items, route marks) is read from the grid at
// each draw. The HUD decides whether it is shown, where its frame lies and
// which cell it is centred on.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/dungeon/DungeonMap.h"

struct GptTexture;

// Colour codes of a cell (codes of 0 and below are not drawn).
enum : std::int32_t {
    kMinimapWall = 1,
    kMinimapFloorClass2 = 2,
    kMinimapFloor = 3,
    kMinimapPassage = 4,
    kMinimapStairs = 5,
    kMinimapPlayer = 7,
    kMinimapSupport = 8,
    kMinimapEnemy = 9,
    kMinimapObject = 10,
    kMinimapMarked = 14,
    kMinimapBlocked = 15,
    kMinimapGreatBoss = 16,
    kMinimapRoute = 17,
    kMinimapRouteBit3 = 18,
    kMinimapCodeCount = 19,
};

inline constexpr float kMinimapCellSize = 6.0f;
inline constexpr int kMinimapReach = 12; // cells on each side of the centre

struct MinimapColour {
    float r, g, b, a;
};

// What the HUD's layout gives the drawing: the frame, the boss portrait and
// the area bar. A null texture draws that piece as a flat colour.
struct MinimapLayout {
    float frameWidth = 178.0f;
    float frameHeight = 178.0f;
    MinimapColour frameColour{0.0f, 0.0f, 0.0f, 0.5f};
    GptTexture* portrait = nullptr;
    float portraitWidth = 36.0f;
    float portraitHeight = 36.0f;
    float portraitU0 = 0.0f, portraitV0 = 0.0f, portraitU1 = 1.0f, portraitV1 = 1.0f;
    // Where the portrait sits against the boss's cell (by the boss's model class).
    float portraitOffsetX = 0.0f;
    float portraitOffsetY = 0.0f;
    GptTexture* bar = nullptr;
    MinimapColour barColour{1.0f, 0.8f, 0.2f, 1.0f};
    float barHeight = 6.0f;
    float barCapU = 0.25f; // the share of the bar texture each 5-unit cap takes
};

struct Minimap {
    std::int32_t ready = 0;    // the HUD's layout is loaded
    std::int32_t tracking = 0; // position updates are taken
    std::int32_t built = 0;
    std::int32_t visible = 0;
    std::int32_t hud[4] = {};
    float originX = 0.0f;
    float originY = 0.0f;
    float pitch = kMinimapCellSize;
    std::int32_t frames = 0; // position updates taken; drives the blink
    std::int32_t changed = 0;
    std::int32_t work = 0; // non-zero once the floor has been revealed
    std::int32_t lastA = -1;
    std::int32_t lastB = -1;
    std::int32_t limit = 268435455;
    std::int32_t baseCodes[kMapCells] = {};
    std::int32_t playerX = 0;
    std::int32_t playerZ = 0;
    std::int32_t barStart = -1;
    std::int32_t barEnd = -1;
    std::int32_t barRow = -1;
    MinimapColour palette[kMinimapCodeCount] = {};
    std::int32_t inMap[kMapCells] = {};
    std::int32_t seen[kMapCells] = {};
    std::int32_t layer3[kMapCells] = {};
    std::int32_t marks[kMapCells] = {};
    MinimapLayout layout;
};

// The one minimap.
Minimap& minimapGet();
// Back to the state at program start (the palette's own colours included).
void minimapReset();

// At every floor build, after the grid: the static codes, the map's cells and
// the area bar's row and columns.
void minimapBuild(const DungeonMap* map);
// While tracking: one more position update, centred on (x, z).
void minimapTrack(int x, int z);
// Marks the cell for the next draw (cells outside 0..49 are ignored).
void minimapMark(int x, int z);
// The cell's static code as the build worked it out (0 outside the grid).
int minimapBaseCode(int x, int z);
// The cell's code for this draw (the blink of the player's square included).
int minimapDynamicCode(int x, int z);
// The code a draw colours the cell with: the dynamic one from 6 up, else the static one.
int minimapCellCode(int x, int z);
// Draws centred on the cells of a world position.
void minimapDrawAt(const DungeonMap* map, float worldX, float worldZ);
// Draws into the current 2D pass; nothing while not visible, without a map
// or before the layout is ready. The marks are cleared afterwards.
void minimapDraw(const DungeonMap* map);
// 1 when the map's cells are not all seen: the layers are cleared. 0 else,
// and nothing changes.
int minimapForget();
// The work value; non-zero once the floor has been revealed.
int minimapGetWork();
