/*
 * Draws the flat squares that mark grid cells and keeps the state they share: textures, ranges,
 * height, pulse and the skill area. The higher-level draw calls turn cells or world positions into
 * a corner and go through overlayKindQuad, which maps the kind to a texture slot, and then
 * overlayQuad, which submits the square. Textures come from overlayLoad, so it has to run before
 * drawing and again after a reset or release. The pulse alpha changes only when overlayPulse runs,
 * from the frame counter that overlayStepFrame advances.
 */
#include "GameLayer/dungeon/GridOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

constexpr const char* kTextureFolder = "/vorlanth/Texture/dun_grid/";
// The position in this list is the slot number, so the order must agree with kKindSlots.
constexpr const char* kTextureNames[kOverlayNamedSlots] = {
    "icon_chr_arrow.tid", "grid1_1.tid", "grid1_2.tid", "grid1_3.tid", "grid1_4.tid", "grid1_5.tid",
    "grid2_1.tid",        "grid2_2.tid", "grid3_1.tid", "grid3_2.tid", "area1_1.tid", "area1_2.tid",
    "area1_3.tid",        "area1_4.tid", "deadline.tid", "deadline_L.tid", "deadline_R.tid", "area1_5.tid",
    "area1_6.tid",        "masu_w.tid",  nullptr,
};
// Indexed by kind. Several kinds may share a slot: 9, 13 and 20 all lead to slot 13,
// "area1_4.tid".
constexpr std::int8_t kKindSlots[kOverlayKinds] = {0,  1,  6,  7, 9,  9,  10, 18, 12, 13, 14, 15, 16,
                                                   13, 8,  17, 2, 3,  5,  4,  13, 17, 10, 19, 20};
constexpr int kEmptySlot = 20;
constexpr float kPi = 3.14159265f;

GridOverlay g_overlay;
OverlaySkill g_skill;

// The bounds are tested first, so the terrain lookup is never asked about a cell off the grid.
// That lookup takes row before column.
bool isFloorCell(int x, int z)
{
    return x >= 0 && x < kMapSide && z >= 0 && z < kMapSide && dunGetTerrainClass(z, x, 0) == 3;
}

// Needs an existing player, and so does overlayPattern, which calls this.
int playerFacingDirection()
{
    return dirFromAngle(chrGetPlayer()->facing);
}

} // namespace

GridOverlay& overlayGet()
{
    return g_overlay;
}

const char* overlayTextureName(int slot)
{
    return slot >= 0 && slot < kOverlayNamedSlots ? kTextureNames[slot] : nullptr;
}

int overlayKindSlot(int kind)
{
    return kind >= 0 && kind < kOverlayKinds ? kKindSlots[kind] : kEmptySlot;
}

void overlayRelease()
{
    // Clearing each pointer keeps a second call from releasing it twice and lets overlayLoad fill
    // the slot again.
    for (GptTexture*& texture : g_overlay.textures) {
        if (texture != nullptr)
            gptReleaseTexture(texture);
        texture = nullptr;
    }
}

// Leaves the height, the colours and the skill area handed to overlaySetSkill as they were.
void overlayReset()
{
    overlayRelease();
    g_overlay.shown = 0;
    g_overlay.cursorShown = 0;
    g_overlay.rangeX = 5;
    g_overlay.rangeZ = 10;
    g_overlay.frame = 0;
    g_overlay.cursorFrame = 0;
    g_overlay.pulse = 1.0f;
}

void overlayLoad()
{
    for (int slot = 0; slot < kOverlayNamedSlots; ++slot) {
        // Loaded slots are skipped, so a repeated call neither replaces nor leaks a texture and
        // only tries those still null.
        if (kTextureNames[slot] == nullptr || g_overlay.textures[slot] != nullptr)
            continue;
        char path[128];
        std::snprintf(path, sizeof path, "%s%s", kTextureFolder, kTextureNames[slot]);
        g_overlay.textures[slot] = gptCreateTextureLoadTid(kArchiveGame, path, kTextureNames[slot], 1, 0, 0);
    }
}

void overlayQuad(GptTexture* texture, float x, float y, float z, float w, float d, float r, float g, float b,
                 float alpha)
{
    const float h = y + 0.001f;
    // The corners run around the square in order, so the fan from the first one covers it with two
    // triangles.
    const GptVertex v[4] = {{x, h, z, 1, r, g, b, alpha, 0, 0},
                            {x + w, h, z, 1, r, g, b, alpha, 1, 0},
                            {x + w, h, z + d, 1, r, g, b, alpha, 1, 1},
                            {x, h, z + d, 1, r, g, b, alpha, 0, 1}};
    gptDrawPrim(kGptTriangleFan, v, 2, texture);
}

void overlayKindQuad(int kind, float x, float y, float z, float size, float alpha)
{
    // Every kind is drawn in the texture's own colours.
    overlayQuad(g_overlay.textures[overlayKindSlot(kind)], x, y, z, size, size, 1.0f, 1.0f, 1.0f, alpha);
}

void gridOverlayDrawCell(int kind, int column, float height, int row, float size)
{
    if (column < 0 || row < 0 || column >= kMapSide || row >= kMapSide)
        return;
    const float step = size > 0.0f ? size : 1.0f;
    overlayKindQuad(kind, static_cast<float>(column) * step, height, static_cast<float>(row) * step, size,
                    overlayGetAlpha());
}

float overlayGetAlpha()
{
    return g_overlay.pulse;
}

void overlayStepFrame()
{
    ++g_overlay.frame;
}

void overlayPulse()
{
    // The angle runs from 0 to 175 degrees. Since |cos| repeats every 180, the wrap shows no jump:
    // frame 0 gives 1.0, frame 18 (90 degrees) 0.5, frame 35 about 0.998, frame 36 again 1.0.
    const float degrees = static_cast<float>((g_overlay.frame % kOverlayPulsePeriod) * 5);
    g_overlay.pulse = std::fabs(std::cos(degrees * kPi / 180.0f) * 0.5f) + 0.5f;
}

int overlayCursorFrame()
{
    // Each call advances the count, so a second call in the same frame would make it run at double
    // speed.
    g_overlay.cursorFrame = g_overlay.cursorShown != 0 ? g_overlay.cursorFrame + 1 : 0;
    return g_overlay.cursorFrame;
}

void overlaySetCursor(int on)
{
    g_overlay.cursorShown = on;
}

void overlayColoursFromParams()
{
    auto channel = [](int param) {
        // The fraction is dropped before clamping: 127.9 becomes 127, and 300 becomes 255, which
        // gives 1.0.
        const int value = std::clamp(static_cast<int>(paramGetFloat(param)), 0, 255);
        return static_cast<float>(value) / 255.0f;
    };
    for (int i = 0; i < kOverlayColours; ++i)
        g_overlay.colours[i] = {channel(120 + 3 * i), channel(121 + 3 * i), channel(122 + 3 * i)};
}

void overlayMoveRange(const DungeonMap* map, float worldX, float worldZ, int direction, int mode)
{
    if (g_overlay.shown == 0 || map == nullptr)
        return;
    const int cx = dunWorldToCell(worldX);
    const int cz = dunWorldToCell(worldZ);
    const float s = dunGetCellSize();
    const int kind = mode == 1 ? 1 : 3;
    const float alpha = mode == 1 ? g_overlay.pulse : 0.4f;
    // With the default ranges this visits 11 columns by 21 rows. Subtracting half a cell from the
    // cell's world position gives the corner the square starts from.
    for (int z = cz - g_overlay.rangeZ; z <= cz + g_overlay.rangeZ; ++z)
        for (int x = cx - g_overlay.rangeX; x <= cx + g_overlay.rangeX; ++x)
            if (isFloorCell(x, z))
                overlayKindQuad(kind, dunCellToWorld(x) - s / 2, g_overlay.height, dunCellToWorld(z) - s / 2, s, alpha);
    if (direction < 0)
        return;
    const int dx = dirGetDx(direction);
    const int dz = dirGetDy(direction);
    // The length follows rangeZ in every direction: 10 gives 21 steps. Step 1 is the neighbouring
    // cell, so the centre cell gets no line square.
    const int steps = 2 * std::abs(g_overlay.rangeZ) + 1;
    for (int i = 1; i <= steps; ++i) {
        const int x = cx + dx * i;
        const int z = cz + dz * i;
        // Cells that fail a test are skipped without ending the line, so it resumes behind a wall
        // or an occupied cell.
        if (!isFloorCell(x, z))
            continue;
        const CHR_BASE* occupant = dunGetCellChr(z, x);
        if (occupant != nullptr && chrIsVorlanthEnemy(occupant))
            continue;
        // Raised by 0.001 to lie above the range squares already drawn on the same cells.
        overlayKindQuad(2, dunCellToWorld(x) - s / 2, g_overlay.height + 0.001f, dunCellToWorld(z) - s / 2, s, alpha);
    }
}

void overlayPattern(int normalKind, int centreKind, int x0, float y, int z0, float size, int table, int row,
                    float alpha, int markCentre)
{
    const BodyPattern pattern = bodyPattern(table, row, playerFacingDirection());
    for (int i = 0; i < pattern.count; ++i) {
        const int x = pattern.dx[i] + x0;
        const int z = pattern.dz[i] + z0;
        // The centre kind appears only when the pattern itself holds offset (0, 0) and markCentre
        // is exactly 1.
        const int kind = markCentre == 1 && x == x0 && z == z0 ? centreKind : normalKind;
        overlayKindQuad(kind, static_cast<float>(x) * size, y, static_cast<float>(z) * size, size, alpha);
    }
}

void overlaySetSkill(const OverlaySkill& skill)
{
    // Keeps a copy that stays in force until the next call; handing over one with valid 0 stops
    // the drawing.
    g_skill = skill;
}

void overlaySkillRange(int x, int z, float size)
{
    if (g_overlay.shown == 0 || g_skill.valid == 0)
        return;
    const float alpha = g_overlay.pulse;
    const float h = g_overlay.height;
    // The small height steps keep overlapping layers apart: the area lies 0.001 above the centre
    // pattern and the target marker, and all three lie above the move range. Both patterns read
    // areaTable and differ only in the row.
    overlayPattern(6, 15, g_skill.originX, h + 0.012f, g_skill.originZ, size, g_skill.areaTable, g_skill.areaRow,
                   alpha, g_skill.markCentre);
    overlayPattern(13, 13, x, h + 0.011f, z, size, g_skill.areaTable, g_skill.centreRow, alpha, 0);
    if (g_skill.hasTargetMarker != 0)
        overlayKindQuad(15, static_cast<float>(g_skill.targetX) * size, h + 0.011f,
                        static_cast<float>(g_skill.targetZ) * size, size, alpha);
}

void overlayCursor(const DungeonMap* /*map*/, float x, float z)
{
    if (g_overlay.cursorShown == 0)
        return;
    const float s = dunGetCellSize();
    // The position is used as given, not snapped to a cell, and neither the overlay height nor the
    // pulse affects this square.
    overlayKindQuad(0, x - s / 2, 1.3f, z - s / 2, s, 1.0f);
}
