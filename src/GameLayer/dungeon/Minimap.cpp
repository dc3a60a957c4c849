/*
 * Colours the cells around a centre cell and draws them as squares in a frame. Each floor build
 * stores a static code per cell; at draw time a dynamic code read from the grid and the marks
 * replaces it wherever something stands or is marked. The code then indexes a palette that is part
 * of the shared minimap state, because the player's blink rewrites one alpha. When the great boss
 * exists, its portrait and the area bar go on top. The grid has to be filled before the build.
 */
#include "GameLayer/dungeon/Minimap.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "SystemLayer/graphics/Gpt.h"

namespace {

// Indexed by cell code, so the order must follow the enum. Entries of alpha 0, walls among them,
// are skipped by minimapDraw and leave the frame's own colour showing.
constexpr MinimapColour kPalette[kMinimapCodeCount] = {
    {0, 0, 0, 0},             // 0: not drawn
    {1, 1, 1, 0},             // 1 wall
    {0, 0, 0, 0},             // 2 floor class 2
    {0.84f, 0.84f, 0.84f, 0.4f}, // 3 floor
    {1.0f, 0.6f, 0.39f, 0.4f},   // 4 passage, or an item on open ground
    {0.18f, 0.91f, 0.77f, 1},    // 5 stairs and exits
    {0, 0, 0, 0},                // 6 never chosen
    {0.02f, 0.45f, 1.0f, 1},     // 7 the player (alpha blinks)
    {1.0f, 0.61f, 0, 1},         // 8 support character
    {0.97f, 0.2f, 0.09f, 1},     // 9 enemy
    {1, 1, 1, 1},                // 10 active map object
    {0.81f, 0.81f, 0.81f, 1},    // 11 occupant kind 5
    {0.81f, 0.81f, 0.81f, 1},    // 12 occupant kind 6
    {0.18f, 0.91f, 0.77f, 1},    // 13 occupant kind 7
    {1.0f, 0.99f, 0.22f, 1},     // 14 marked cell
    {0, 0, 0, 1},                // 15 block mark
    {0.58f, 0.58f, 0.58f, 1},    // 16 great boss
    {0.56f, 0.27f, 0.86f, 1},    // 17 route marks
    {0.95f, 0.03f, 1.0f, 1},     // 18 route mark bit 3
};

// The portrait's rules are written in the frame's own coordinates, whose
// origin lies this far up and left of the minimap's origin: there the
// player's square starts at (99, 199).
constexpr float kFrameOffsetX = 14.0f;
constexpr float kFrameOffsetY = 114.0f;
// The centre square starts 13 + 12 * 6 = 85 units from the origin. The portrait's coordinates give
// the same: 99 - 14 = 85 and 199 - 114 = 85. A change to the inset, the reach or the cell size has
// to keep these equal.
constexpr float kCellAreaInset = 13.0f;
constexpr float kBarCap = 5.0f;

Minimap freshMinimap()
{
    Minimap m;
    std::memcpy(m.palette, kPalette, sizeof kPalette);
    return m;
}

Minimap g_minimap = freshMinimap();

bool onGrid(int x, int z)
{
    return x >= 0 && x < kMapSide && z >= 0 && z < kMapSide;
}

int cellIndex(int x, int z)
{
    return z * kMapSide + x;
}

// Block marks are tested first and win over an object on the cell. A cell with an active object
// gets 0 here, as the dynamic code colours it.
int baseCode(int x, int z)
{
    if (dunHasBlockMark(z, x))
        return kMinimapBlocked;
    if (mapCellHasActiveObject(x, z))
        return 0;
    const DunCell* cell = dunGetCellRecord(z, x);
    if (cell->kind == kCellKindStairs || cell->kind == kCellKindExit || cell->kind == kCellKindBlocked)
        return kMinimapStairs;
    if ((cell->flags & kCellPassage) != 0)
        return kMinimapPassage;
    // The terrain class is used as a code without translation, so the class numbers and the first
    // codes of the enum have to agree.
    return dunGetTerrainClass(z, x, 0);
}

void quad(float x0, float y0, float x1, float y1, const MinimapColour& c, GptTexture* texture = nullptr, float u0 = 0,
          float v0 = 0, float u1 = 1, float v1 = 1)
{
    // The corners go round the rectangle, as a fan needs; swapping the last two would fold the
    // shape over itself.
    const GptVertex v[4] = {{x0, y0, 0, 1, c.r, c.g, c.b, c.a, u0, v0},
                            {x1, y0, 0, 1, c.r, c.g, c.b, c.a, u1, v0},
                            {x1, y1, 0, 1, c.r, c.g, c.b, c.a, u1, v1},
                            {x0, y1, 0, 1, c.r, c.g, c.b, c.a, u0, v1}};
    gptDrawPrim(kGptTriangleFan, v, 2, texture);
}

// Places the portrait by the boss's distance from the centre cell, cuts it to the frame and cuts
// its texture by the same share, so that it is cropped and not squeezed. With the default layout a
// boss 15 columns to the right gives x0 = 189 and x1 = 225; right is 192, so 33 units go, u1 falls
// to 1 - 33/36, and a strip 3 units wide remains. At 16 columns nothing is left.
void drawPortrait(const CHR_BASE& boss)
{
    const Minimap& m = g_minimap;
    const MinimapLayout& l = m.layout;
    float x0 = static_cast<float>((boss.cellX - m.playerX) * 6 + 99) + l.portraitOffsetX;
    float y0 = static_cast<float>((boss.cellZ - m.playerZ) * 6 + 199) + l.portraitOffsetY;
    float x1 = x0 + l.portraitWidth;
    float y1 = y0 + l.portraitHeight;
    float u0 = l.portraitU0, v0 = l.portraitV0, u1 = l.portraitU1, v1 = l.portraitV1;
    // Written as a negated comparison so that a NaN size is turned away too; a size of 0 would
    // divide by zero below.
    if (!(l.portraitWidth > 0.0f) || !(l.portraitHeight > 0.0f))
        return;
    const float du = (u1 - u0) / l.portraitWidth;
    const float dv = (v1 - v0) / l.portraitHeight;
    const float right = l.frameWidth + 27.0f - 13.0f;
    const float bottom = l.frameHeight + 127.0f - 13.0f;
    const float left = 40.0f;
    const float top = 140.0f;
    if (x1 > right) {
        u1 -= (x1 - right) * du;
        x1 = right;
    }
    if (y1 > bottom) {
        v1 -= (y1 - bottom) * dv;
        y1 = bottom;
    }
    if (x0 < left) {
        u0 += (left - x0) * du;
        x0 = left;
    }
    if (y0 < top) {
        v0 += (top - y0) * dv;
        y0 = top;
    }
    if (x1 <= x0 || y1 <= y0)
        return;
    const float sx = m.originX - kFrameOffsetX;
    const float sy = m.originY - kFrameOffsetY;
    quad(sx + x0, sy + y0, sx + x1, sy + y1, {1, 1, 1, 1}, l.portrait, u0, v0, u1, v1);
}

// Cuts the half-open column range barStart..barEnd to the 25 visible columns. With the player at
// column 20, a bar over 5..40 becomes 8..33, the full 150 units at the default pitch. A negative
// row means there is no bar.
void drawAreaBar()
{
    const Minimap& m = g_minimap;
    const MinimapLayout& l = m.layout;
    if (m.barRow < 0 || m.barRow < m.playerZ - kMinimapReach || m.barRow > m.playerZ + kMinimapReach)
        return;
    const int first = std::max(m.barStart, m.playerX - kMinimapReach);
    const int end = std::min(m.barEnd, m.playerX + kMinimapReach + 1);
    if (end <= first)
        return;
    const float columnX0 = m.originX + kCellAreaInset;
    const float x0 = columnX0 + static_cast<float>(first - (m.playerX - kMinimapReach)) * m.pitch;
    const float x1 = columnX0 + static_cast<float>(end - (m.playerX - kMinimapReach)) * m.pitch;
    // The 72 is the centre row's place, 12 rows of 6 units.
    const float y = static_cast<float>((m.barRow - m.playerZ) * 6 + 72) + (m.originY + kCellAreaInset);
    const float y1 = y + l.barHeight;
    const float capU = l.barCapU;
    // Caps of 5 units at both ends, the middle stretched between them.
    const float middle0 = std::min(x0 + kBarCap, x1);
    // The caps may not cross on a short bar. At one cell, 6 units, the left cap takes 5, the
    // middle is empty and the right cap gets the last 1.
    const float middle1 = std::max(x1 - kBarCap, middle0);
    quad(x0, y, middle0, y1, l.barColour, l.bar, 0, 0, capU, 1);
    quad(middle0, y, middle1, y1, l.barColour, l.bar, capU, 0, 1 - capU, 1);
    quad(middle1, y, x1, y1, l.barColour, l.bar, 1 - capU, 0, 1, 1);
}

} // namespace

Minimap& minimapGet()
{
    return g_minimap;
}

void minimapReset()
{
    g_minimap = freshMinimap();
}

void minimapBuild(const DungeonMap* map)
{
    Minimap& m = g_minimap;
    m.changed = 0;
    m.work = 0;
    m.frames = 0;
    std::memset(m.inMap, 0, sizeof m.inMap);
    std::memset(m.layer3, 0, sizeof m.layer3);
    std::memset(m.marks, 0, sizeof m.marks);
    // The build switches tracking off, and minimapTrack ignores positions until it is set again.
    m.tracking = 0;
    m.lastA = -1;
    m.lastB = -1;
    m.limit = 268435455;
    m.barStart = m.barEnd = m.barRow = -1;
    std::memset(m.baseCodes, 0, sizeof m.baseCodes);
    // A null map still empties the layers above, but leaves built as it was.
    if (map == nullptr)
        return;
    for (int z = 0; z < std::min(map->height, kMapSide); ++z)
        for (int x = 0; x < std::min(map->width, kMapSide); ++x)
            m.inMap[cellIndex(x, z)] = 1;
    m.built = 1;
    // No room event marks a row for the area bar: the bar stays empty.
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            m.baseCodes[cellIndex(x, z)] = baseCode(x, z);
}

void minimapTrack(int x, int z)
{
    if (g_minimap.tracking == 0)
        return;
    ++g_minimap.frames;
    g_minimap.playerX = x;
    g_minimap.playerZ = z;
}

void minimapMark(int x, int z)
{
    if (onGrid(x, z))
        g_minimap.marks[cellIndex(x, z)] = 1;
}

int minimapBaseCode(int x, int z)
{
    return onGrid(x, z) ? g_minimap.baseCodes[cellIndex(x, z)] : 0;
}

// The order of the tests is the order of precedence: player, occupant, route mark, object, mark.
// The first that applies decides the code.
int minimapDynamicCode(int x, int z)
{
    Minimap& m = g_minimap;
    if (!onGrid(x, z))
        return 0;
    if (x == m.playerX && z == m.playerZ) {
        // The alpha changes every 15 position updates: 1.0 for updates 0 to 14, 0.7 for 15 to 29.
        // With tracking off the count stands still, and so does the blink.
        m.palette[kMinimapPlayer].a = (m.frames / 15) % 2 != 0 ? 0.7f : 1.0f;
        return kMinimapPlayer;
    }
    const DunCell* cell = dunGetCellRecord(z, x);
    const int kind = cell->occupantKind;
    if (kind == kChrEnemy && cell->occupant != nullptr && cell->occupant->HasEffect(32)) {
        // Unseen: the cell shows what lies under it.
    } else if (kind == kChrEnemy && cell->occupant != nullptr && chrIsVorlanthEnemy(cell->occupant)) {
        return kMinimapGreatBoss;
    } else if (kind > 0) {
        // Occupant kinds map straight onto the palette: kind 5 gives code 11, kind 7 gives 13. A
        // new kind needs its entry at that place.
        return kind + 6;
    }
    if (dunHasRouteMark(z, x))
        return dunTestRouteMark(z, x, 3) ? kMinimapRouteBit3 : kMinimapRoute;
    if (mapCellHasActiveObject(x, z))
        return kMinimapObject;
    if (m.marks[cellIndex(x, z)] != 0)
        return kMinimapMarked;
    return 0;
}

int minimapCellCode(int x, int z)
{
    const int dynamic = minimapDynamicCode(x, z);
    // Every non-zero dynamic code is 7 or more, so this test means that something was found.
    return dynamic >= 6 ? dynamic : minimapBaseCode(x, z);
}

void minimapDrawAt(const DungeonMap* map, float worldX, float worldZ)
{
    g_minimap.playerX = dunWorldToCell(worldX);
    g_minimap.playerZ = dunWorldToCell(worldZ);
    minimapDraw(map);
}

void minimapDraw(const DungeonMap* map)
{
    Minimap& m = g_minimap;
    if (m.visible == 0 || map == nullptr || m.ready == 0)
        return;
    gptSetPrimShader(kGptBlendMix);
    quad(m.originX, m.originY, m.originX + m.layout.frameWidth, m.originY + m.layout.frameHeight, m.layout.frameColour);
    const float left = m.originX + kCellAreaInset;
    const float top = m.originY + kCellAreaInset;
    for (int z = m.playerZ - kMinimapReach; z <= m.playerZ + kMinimapReach; ++z) {
        if (z < 0 || z >= kMapSide)
            continue;
        const float y = top + static_cast<float>(z - (m.playerZ - kMinimapReach)) * m.pitch;
        for (int x = m.playerX - kMinimapReach; x <= m.playerX + kMinimapReach; ++x) {
            if (x < 0 || x >= kMapSide)
                continue;
            const int code = minimapCellCode(x, z);
            // A square of alpha 0 blends to nothing: leave it out of the batch.
            if (code <= 0 || code >= kMinimapCodeCount || m.palette[code].a <= 0.0f)
                continue;
            const float px = left + static_cast<float>(x - (m.playerX - kMinimapReach)) * m.pitch;
            quad(px, y, px + kMinimapCellSize, y + kMinimapCellSize, m.palette[code]);
        }
    }
    if (const CHR_BASE* boss = chrGetVorlanth(); boss != nullptr) {
        drawPortrait(*boss);
        drawAreaBar();
    }
    // Reached only when a draw took place; marks set while the minimap is hidden wait for the next
    // one.
    std::memset(m.marks, 0, sizeof m.marks);
}

int minimapForget()
{
    Minimap& m = g_minimap;
    // Once both layers are cleared they are equal, so a second call returns 0 until one of them
    // changes. The static codes are kept.
    if (std::memcmp(m.seen, m.inMap, sizeof m.inMap) == 0)
        return 0;
    std::memset(m.inMap, 0, sizeof m.inMap);
    std::memset(m.seen, 0, sizeof m.seen);
    std::memset(m.layer3, 0, sizeof m.layer3);
    m.changed = 0;
    return 1;
}

int minimapGetWork()
{
    return g_minimap.work;
}
