/*
 * Turns directions and facings into dungeon cells, tests whether those cells can be reached, and
 * moves characters between them. Facing-based moves go through one offset calculation, then ask
 * the map about steps and entry before the character's cell and world position change. Moves that
 * change the map's occupancy pass it the old cell, so the map is told before the character's own
 * fields are overwritten. The rest walks chains of linked parts and decides whether a defeat
 * clears the floor.
 */
#include "GameLayer/model/GridPlacement.h"

#include <cmath>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr int kOccupantEnemy = 3;
constexpr int kCursorSound = 2;
constexpr int kEffectUnkillable = 27;

struct RememberedCell {
    int x = 0;
    int y = 0;
};
// One cell shared by all characters: chrRestorePrevCell must follow chrUpdateCell for the same
// character, before another character's update overwrites it.
RememberedCell g_previousCell;

// The occupant kind of the cell (x, y); 0 outside the map.
int occupantAt(int x, int y)
{
    const DungeonMap* map = dunGetMap(0);
    if (map == nullptr || x < 0 || y < 0 || x >= map->width || y >= map->height)
        return 0;
    // The map takes row before column, hence y first.
    return dunGetCellOccupantKind(y, x);
}

// Both legs of the step between two neighbouring cells are open.
bool stepOpen(int x0, int y0, int x1, int y1)
{
    return mapCanCutCorner(x1, y1, x0, y0);
}

// The cells from one to another in single steps, each one open.
bool lineOpen(int x0, int y0, int x1, int y1)
{
    // Diagonal steps come first, then straight ones: (0,0) to (3,1) goes through (1,1) and (2,1).
    // Equal cells give true without a test.
    while (x0 != x1 || y0 != y1) {
        const int x = x0 + (x1 > x0) - (x1 < x0);
        const int y = y0 + (y1 > y0) - (y1 < y0);
        if (!stepOpen(x0, y0, x, y))
            return false;
        x0 = x;
        y0 = y;
    }
    return true;
}

} // namespace

float dirGetDxScaled(int d) { return static_cast<float>(dirGetDx(d)) * dunGetCellSize(); }
float dirGetDyScaled(int d) { return static_cast<float>(dirGetDy(d)) * dunGetCellSize(); }

int padDirFromButtons(unsigned buttons)
{
    // Opposite buttons cancel out, so 3 gives -1 like no button at all, while 9 gives dx 1 and dy
    // 1, a diagonal.
    const int dy = ((buttons & 1u) != 0) - ((buttons & 2u) != 0);
    const int dx = ((buttons & 8u) != 0) - ((buttons & 4u) != 0);
    return dx == 0 && dy == 0 ? -1 : dirFromDelta(dx, dy);
}

float padDirAngle(float fallback)
{
    const int d = padDirFromButtons(VxPad_IsHeld(nullptr, 0xF));
    if (d < 0)
        return fallback;
    presentation().sndPlaySe(kCursorSound);
    return dirGetAngle(d);
}

int dirFindOpenDir(int x, int y, int occupantKind, int start, int checkLine)
{
    for (int i = 0; i < 8; ++i) {
        // The second modulo keeps a negative start in 0..7: start -1 begins at direction 7.
        const int d = ((start + i) % 8 + 8) % 8;
        const int nx = x + dirGetDx(d);
        const int ny = y + dirGetDy(d);
        if (occupantAt(nx, ny) != occupantKind)
            continue;
        if (checkLine == 1 && !stepOpen(x, y, nx, ny))
            continue;
        return d;
    }
    return -1;
}

// Successive calls take turns among the matching directions, using the switches as marks. With
// matches at 2 and 5 and start 0, the calls return 2, 5, then 2 again after the marks are cleared.
int dirFindMarkedDir(int x, int y, int occupantKind, int start)
{
    int firstMatch = -1;
    for (int i = 0; i < 8; ++i) {
        const int d = ((start + i) % 8 + 8) % 8;
        if (occupantAt(x + dirGetDx(d), y + dirGetDy(d)) != occupantKind)
            continue;
        if (firstMatch < 0)
            firstMatch = d;
        if (dunGetSwitch(d) == 0) {
            dunSetSwitch(d);
            return d;
        }
    }
    if (firstMatch < 0)
        return -1;
    dunResetSwitches();
    dunSetSwitch(firstMatch);
    return firstMatch;
}

void facingOffset(float angle, float a, float b, int* outX, int* outY)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float rx = a * c + b * s;
    float rz = b * c - a * s;
    // The casts below truncate toward zero, so a diagonal must be stretched first: a 0, b 1 at 45
    // degrees gives 0.707 on both axes, which would become 0, but 1.06 becomes 1. Straight facings
    // stay unscaled.
    if (std::fabs(rx) > 0.01f && std::fabs(rz) > 0.01f) {
        rx *= 1.5f;
        rz *= 1.5f;
    }
    if (outX != nullptr)
        *outX = -static_cast<int>(rx);
    if (outY != nullptr)
        *outY = -static_cast<int>(rz);
}

void chrOffsetByFacing(const CHR_BASE* chr, float a, float b, int* outX, int* outY)
{
    int dx = 0;
    int dy = 0;
    facingOffset(chr->facing, a, b, &dx, &dy);
    if (outX != nullptr)
        *outX = chr->cellX + dx;
    if (outY != nullptr)
        *outY = chr->cellZ + dy;
}

int chrCellAheadFree(CHR_BASE* chr, float a, float b)
{
    int x = 0;
    int y = 0;
    chrOffsetByFacing(chr, a, b, &x, &y);
    // Each step of the way must be open, but only the final cell is tested for entry.
    if (!lineOpen(chr->cellX, chr->cellZ, x, y))
        return 0;
    return mapCanEnterCell(x, y, chr->GetKind()) ? 1 : 0;
}

// Tests the target cell only, not the way to it; chrCellAheadFree covers both. Returns 0 with
// nothing changed when the cell can't be entered.
int chrStepByFacing(CHR_BASE* chr, float a, float b)
{
    int x = 0;
    int y = 0;
    chrOffsetByFacing(chr, a, b, &x, &y);
    if (!mapCanEnterCell(x, y, chr->GetKind()))
        return 0;
    mapMoveChrCells(x, y, chr->cellX, chr->cellZ, chr->GetKind(), chr);
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(y);
    const float position[3] = {dunCellToWorld(x), 0.0f, dunCellToWorld(y)};
    // Start and end of the movement are set to the new position too, so no earlier move is left to
    // carry on.
    for (int i = 0; i < 3; ++i) {
        chr->position[i] = position[i];
        chr->moveFrom[i] = position[i];
        chr->moveTo[i] = position[i];
    }
    return 1;
}

// Leaves the map's occupancy alone, so the caller has to move that itself; the height in
// position[1] is kept.
void chrPlaceOnCell(CHR_BASE* chr, int x, int z)
{
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    chr->position[0] = dunCellToWorld(x);
    chr->position[2] = dunCellToWorld(z);
    for (int i = 0; i < 3; ++i)
        chr->moveFrom[i] = chr->moveTo[i] = chr->position[i];
}

void chrWarpToFreeCell(CHR_BASE* chr, int occupantKind)
{
    // Starting from the current cell means that a failed pick which leaves x and z alone just
    // centres the character where it stands.
    int x = chr->cellX, z = chr->cellZ;
    if (mapPickWarpCell(chr->cellX, chr->cellZ, &x, &z))
        mapMoveSmallChr(x, z, chr->cellX, chr->cellZ, occupantKind, chr);
    chrPlaceOnCell(chr, x, z);
}

void chrUpdateCell(CHR_BASE* chr)
{
    g_previousCell = {chr->cellX, chr->cellZ};
    chr->cellX = static_cast<std::int16_t>(dunWorldToCell(chr->position[0]));
    chr->cellZ = static_cast<std::int16_t>(dunWorldToCell(chr->position[2]));
}

void chrRestorePrevCell(CHR_BASE* chr)
{
    chr->cellX = static_cast<std::int16_t>(g_previousCell.x);
    chr->cellZ = static_cast<std::int16_t>(g_previousCell.y);
}

CHR_BASE* chrGetLastPart(CHR_BASE* chr)
{
    // A chain holds at most one part per map slot; a chain closed into a
    // ring ends the walk there.
    for (int guard = 0; chr != nullptr && chr->GetNextPart() != nullptr && guard < kMapChrSlots; ++guard)
        chr = chr->GetNextPart();
    return chr;
}

// Has no step limit, unlike chrGetLastPart, so parent links must never form a ring.
CHR_BASE* chrGetLinkRoot(CHR_BASE* chr)
{
    while (chr != nullptr && chr->GetParentPart() != nullptr)
        chr = chr->GetParentPart();
    return chr;
}

bool chrHasLink(const CHR_BASE* chr) { return chr != nullptr && chr->GetParentPart() != nullptr; }

bool chrHasAiPattern(const CHR_BASE* chr, int pattern) { return chr != nullptr && chr->GetAiPattern() == pattern; }

int floorClearByDefeat(CHR_BASE* chr)
{
    if (chr == nullptr || chr->GetKind() != kOccupantEnemy)
        return 0;
    // The effect is removed even from a linked part, because that call runs first; when it reports
    // a removal, this defeat doesn't count.
    if (chr->RemoveEffect(kEffectUnkillable) || chr->GetParentPart() != nullptr)
        return 0;
    const int floor = runGetFloorId();
    switch (floorTable().GetEventKind(floor)) {
    case 1:
        if (!chrIsVorlanth(chr->GetChrId()))
            return 0;
        dunSetDefeatedBossId(chr->GetChrId());
        return 1;
    case 2:
        return chr->GetChrId() == floorTable().GetEventId(floor) ? 1 : 0;
    case 3: {
        const DungeonMap* map = dunGetMap(0);
        if (map == nullptr)
            return 0;
        // The defeated enemy's own cell is counted as well, so it must be off the map before this
        // call for the floor to clear.
        for (int row = 0; row < map->height; ++row)
            for (int column = 0; column < map->width; ++column)
                if (dunGetCellOccupantKind(row, column) == kOccupantEnemy)
                    return 0;
        return 1;
    }
    default:
        return 0;
    }
}
