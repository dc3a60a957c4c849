/*
 * Turns an enemy's movement AI into a goal cell, and that goal into one grid step or one jump.
 * enemyChooseGoal first sets the goal to the own cell and then lets one strategy overwrite it; the
 * goal travels in the character's AI shorts to enemyWalkStep or enemyJumpStep, which act in state
 * 2. A step in progress leaves state 1, a blocked or finished one state 3. Routes without a clear
 * line go through the shared waypoint graph. The item points are shared by the seekers, so
 * itemListRebuild has to run before their remembered indexes mean anything.
 */
#include "GameLayer/AI/EnemyMove.h"

#include <cmath>
#include <cstdlib>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/AiPrograms.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// AI counters beside the wander history (entries 0..9).
constexpr int kItemPointShort = 10;
constexpr int kItemWaypointShort = 11;
constexpr int kGoalXShort = 12;
constexpr int kGoalZShort = 13;

// The direct approach's neighbour offsets, as (dx, dz).
constexpr int kApproach[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// Parallel arrays: x[i] and z[i] belong together, and entries from count on hold nothing valid.
struct ItemPoints {
    int count = 0;
    int x[kItemPointCapacity] = {};
    int z[kItemPointCapacity] = {};
};
ItemPoints itemPoints;

int enemyMoveSign(int v)
{
    return (v > 0) - (v < 0);
}

// Reads moveTo instead of cellX, so a chaser aims at the cell where a moving target will end up,
// not at the one it is leaving.
int destCellX(const CHR_BASE* chr)
{
    return dunWorldToCell(chr->moveTo[0]);
}
int destCellZ(const CHR_BASE* chr)
{
    return dunWorldToCell(chr->moveTo[2]);
}

// Movement type of an enemy's status record: 1 flyer, 2 floater, 3 ignores terrain.
int movementType(const CHR_BASE* chr)
{
    return chr->GetKind() == kChrEnemy ? chrGetStatusRecord(chr->GetChrId()).u16(126) : 0;
}

// At most one of the three movement flags is set, and type 0, which covers characters other than
// enemies, sets none.
bool canMove(CHR_BASE* chr, int x, int z, int fromX, int fromZ)
{
    const int type = movementType(chr);
    return mapCanMoveChr(x, z, fromX, fromZ, *chr, type == 1, type == 2, type == 3);
}

// Whether the character may stand on the cell: the move test from the cell
// to itself with every movement flag set.
bool canStand(CHR_BASE* chr, int x, int z)
{
    return mapCanMoveChr(x, z, x, z, *chr, 1, 1, 1);
}

// The cell of the chase: the target's destination, or beside the great boss
// for programs 18 and 19 without a target; false when there is none.
bool chaseCell(CHR_BASE* chr, int* x, int* z)
{
    if (CHR_BASE* target = chr->GetTarget()) {
        *x = destCellX(target);
        *z = destCellZ(target);
        return true;
    }
    const int program = chr->GetAiProgram();
    CHR_BASE* boss = chrGetVorlanth();
    // With the boss bound for cell (12, 10), program 18 gets (15, 14) and program 19 gets (9, 14),
    // one on either side. The result is not clamped to the map here.
    if ((program == 18 || program == 19) && chr->IsEngaged() == 0 && boss != nullptr) {
        *x = destCellX(boss) + (program == 18 ? 3 : -3);
        *z = destCellZ(boss) + 4;
        return true;
    }
    return false;
}

// Among the waypoints other than `from` with a clear line from (x, z), the
// ones nearest along the graph (the first 9 of equal distance); one of them
// drawn with rand(). -1 when none.
int pickNextWaypoint(int x, int z, int from, int walkType)
{
    // The distances are counted from `from`, while the line test starts at (x, z). The result is
    // therefore a waypoint in view of the character that lies closest to `from` along the graph.
    const std::int16_t* row = wpShortestFrom(from, walkType);
    if (row == nullptr)
        return -1;
    std::int16_t distances[kWaypointCapacity];
    for (int i = 0; i < kWaypointCapacity; ++i)
        distances[i] = row[i];
    const WaypointGraph& graph = wpGraph();
    int kept[9];
    int keptCount = 0;
    int best = 0;
    for (int i = 0; i < graph.count; ++i) {
        if (i == from || !wpLineClear(x, z, graph.column[i], graph.row[i], walkType, 0))
            continue;
        // The first candidate sets best whatever its distance, so the initial 0 is never compared.
        // Distances 7, 4, 4, 9 leave the two waypoints at 4 in the list.
        if (keptCount == 0 || distances[i] < best) {
            best = distances[i];
            kept[0] = i;
            keptCount = 1;
        } else if (distances[i] == best && keptCount < 9) {
            kept[keptCount++] = i;
        }
    }
    // The empty case is decided before the draw, which keeps the modulo from dividing by zero.
    return keptCount == 0 ? -1 : kept[mgsRand() % keptCount];
}

void setGoalToWaypoint(CHR_BASE* chr, int w)
{
    chrSetGoal(chr, wpGraph().column[w], wpGraph().row[w]);
}

// A random neighbour (possibly the own cell).
void randomNeighbour(CHR_BASE* chr)
{
    // Each axis gives -1, 0 or 1, so about one draw in nine keeps the own cell. Whether the
    // neighbour can be entered is left to the movement step.
    const int dx = mgsRand() % 3 - 1;
    const int dz = mgsRand() % 3 - 1;
    chrSetGoal(chr, chr->cellX + dx, chr->cellZ + dz);
}

// Moves the character one cell to (x, z) in direction d: start and
// destination, occupancy, cell, facing, state 1.
void startStep(CHR_BASE* chr, int x, int z, int d)
{
    // The start is the present world position, so the interpolation begins where the character is
    // drawn.
    for (int i = 0; i < 3; ++i)
        chr->moveFrom[i] = chr->position[i];
    chr->moveTo[0] = dunCellToWorld(x);
    chr->moveTo[1] = 0.0f;
    chr->moveTo[2] = dunCellToWorld(z);
    // The occupancy grid is updated while cellX and cellZ still hold the old cell; after the two
    // assignments below the old cell could no longer be released.
    if (chr->GetNoGridFlag() == 0)
        mapMoveChrCells(x, z, chr->cellX, chr->cellZ, chr->GetObjKind(), chr);
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    chr->facing = dirGetAngle(d);
    chr->SetState(1);
}

} // namespace

int chrGetGoalX(const CHR_BASE* chr)
{
    return chr->GetAiShort(kGoalXShort);
}
int chrGetGoalZ(const CHR_BASE* chr)
{
    return chr->GetAiShort(kGoalZShort);
}
void chrSetGoal(CHR_BASE* chr, int x, int z)
{
    chr->SetAiShort(kGoalXShort, x);
    chr->SetAiShort(kGoalZShort, z);
}
int chrGetItemPointIndex(const CHR_BASE* chr)
{
    return chr->GetAiShort(kItemPointShort);
}
void chrSetItemPointIndex(CHR_BASE* chr, int i)
{
    chr->SetAiShort(kItemPointShort, i);
}
int chrGetItemWaypointIndex(const CHR_BASE* chr)
{
    return chr->GetAiShort(kItemWaypointShort);
}
void chrSetItemWaypointIndex(CHR_BASE* chr, int i)
{
    chr->SetAiShort(kItemWaypointShort, i);
}

void enemyChooseGoal(CHR_BASE* chr)
{
    if (chr == nullptr || chrHasLink(chr))
        return;
    // Standing still is the fallback: a strategy that returns without a choice leaves this goal,
    // and the walk step answers it with state 3.
    chrSetGoal(chr, chr->cellX, chr->cellZ);
    switch (chr->GetMoveAi()) {
    case 3:
        moveChase(chr);
        break;
    case 4:
        moveKeepAway(chr, 35);
        break;
    case 5:
        moveWander(chr);
        break;
    case 6:
        // An object on the own cell lowers the share of random moves, so the character heads off
        // for an item point more often. The grid lookup takes the row z before the column x.
        moveSeekItems(chr, dunGetCellObject(chr->cellZ, chr->cellX) != nullptr ? 10 : 40);
        break;
    case 7:
        // The goal row lies one past the last row of the map, so it is never reached; the walk
        // step uses just its sign and keeps heading toward larger z.
        if (chr->GetActionTurnCount() == 0)
            chrSetGoal(chr, chr->cellX, kMapSide);
        break;
    case 8:
        moveDirect(chr, 0);
        break;
    default:
        break;
    }
}

// Tries the shortest way first: straight to the target, then to the waypoint nearest the target,
// then to a visible waypoint that leads toward that one. If the last search fails too, the goal
// stays as it was.
void moveChase(CHR_BASE* chr)
{
    int cx = 0;
    int cz = 0;
    if (!chaseCell(chr, &cx, &cz))
        return;
    const int walk = wpWalkType(*chr);
    if (wpLineClear(chr->cellX, chr->cellZ, cx, cz, walk, 0)) {
        chrSetGoal(chr, cx, cz);
        return;
    }
    const int w = wpNearest(cx, cz, walk);
    // Without a waypoint near the target the graph cannot lead there, so the character wanders
    // instead of standing still.
    if (w < 0) {
        moveWander(chr);
        return;
    }
    if (wpLineClear(chr->cellX, chr->cellZ, wpGraph().column[w], wpGraph().row[w], walk, 0)) {
        setGoalToWaypoint(chr, w);
        return;
    }
    const int next = pickNextWaypoint(chr->cellX, chr->cellZ, w, walk);
    if (next >= 0)
        setGoalToWaypoint(chr, next);
}

void moveKeepAway(CHR_BASE* chr, int percent)
{
    const int k = mgsRand() % 100;
    // k runs from 0 to 99, so a percent of 35 gives a random neighbour for 0..35, 36 draws in 100,
    // and the farthest waypoint for the other 64.
    if (k > percent) {
        const int w = wpFarthestFromTarget(*chr);
        if (w >= 0)
            setGoalToWaypoint(chr, w);
        return;
    }
    randomNeighbour(chr);
}

void moveWander(CHR_BASE* chr)
{
    wpChooseWander(chr);
    const int w = chr->GetAiShort(0);
    // wpChooseWander may leave entry 0 out of range when no waypoint is in view; the goal is then
    // left untouched.
    if (w >= 0 && w < wpGraph().count)
        setGoalToWaypoint(chr, w);
}

// Entry 0 of the history is the waypoint being walked to, entries 1 to 9 the earlier ones. A new
// one is drawn once entry 0 has been reached or is invalid.
void wpChooseWander(CHR_BASE* chr)
{
    const WaypointGraph& graph = wpGraph();
    const int walk = wpWalkType(*chr);
    const int head = chr->GetAiShort(0);
    // Still on the way: keeping the entry stops the character from changing its mind each turn.
    if (head >= 0 && head < graph.count && (graph.column[head] != chr->cellX || graph.row[head] != chr->cellZ))
        return;
    if (head < 0 || head >= graph.count) {
        int best = -1;
        // Distance is counted as columns plus rows, and a waypoint 100 or more away is not
        // considered. Of equally near ones the lowest index wins.
        int bestDistance = 100;
        for (int i = 0; i < graph.count; ++i) {
            const int d = std::abs(graph.column[i] - chr->cellX) + std::abs(graph.row[i] - chr->cellZ);
            if (d < bestDistance && wpLineClear(graph.column[i], graph.row[i], chr->cellX, chr->cellZ, walk, 0)) {
                best = i;
                bestDistance = d;
            }
        }
        if (best >= 0)
            chr->SetAiShort(0, best);
        return;
    }
    // Arrived: the linked waypoints, least recently visited and passages first.
    int kept[kWaypointCapacity];
    int keptCount = 0;
    int bestScore = 0;
    for (int j = 0; j < graph.count; ++j) {
        if (wpDistance(walk, head, j) >= kNoPath)
            continue;
        int score = 100;
        // A waypoint in entry 0 scores 80, one in entry 9 scores 98, one not in the history 100;
        // repeated visits add up. These deductions are even, so the passage point below just
        // breaks ties between equal histories.
        for (int l = 0; l < 10; ++l)
            if (chr->GetAiShort(l) == j)
                score += 2 * l - 20;
        if (dunTestCellFlagBit(graph.row[j], graph.column[j], kCellPassage))
            score += 1;
        if (keptCount == 0 || score > bestScore) {
            bestScore = score;
            keptCount = 0;
        }
        // Tested separately from the reset above, so that the waypoint which set a new best score
        // is itself kept.
        if (score == bestScore)
            kept[keptCount++] = j;
    }
    // A waypoint without links keeps its entry.
    if (keptCount == 0)
        return;
    // Shifts from the back so that no entry is overwritten before it has been copied; the oldest
    // visit drops out and entry 0 becomes free for the new target.
    for (int l = 9; l > 0; --l)
        chr->SetAiShort(l, chr->GetAiShort(l - 1));
    chr->SetAiShort(0, kept[mgsRand() % keptCount]);
}

void moveSeekItems(CHR_BASE* chr, int percent)
{
    const int k = mgsRand() % 100;
    if (k <= percent) {
        randomNeighbour(chr);
        return;
    }
    const int walk = wpWalkType(*chr);
    int point = chrGetItemPointIndex(chr);
    // An item point is searched for while none is remembered; a found one is kept until
    // itemListRebuild resets it, so the seeker does not switch between items.
    if (point == -1) {
        // The reach is an exclusive limit: an item exactly that far away is not taken. With none
        // in reach the index stays -1 and the character wanders.
        int bestDistance = wpReach(*chr);
        for (int i = 0; i < itemPoints.count; ++i) {
            const int d = std::abs(itemPoints.x[i] - chr->cellX) + std::abs(itemPoints.z[i] - chr->cellZ);
            if (d < bestDistance) {
                bestDistance = d;
                point = i;
            }
        }
        chrSetItemPointIndex(chr, point);
    }
    if (point >= 0 && point < itemPoints.count) {
        const int px = itemPoints.x[point];
        const int pz = itemPoints.z[point];
        if (wpLineClear(chr->cellX, chr->cellZ, px, pz, walk, 0)) {
            chrSetGoal(chr, px, pz);
            return;
        }
        const int w = point > 99 ? 0 : wpBestToward(*chr, px, pz);
        chrSetItemWaypointIndex(chr, w);
        if (w >= 0 && w < wpGraph().count) {
            setGoalToWaypoint(chr, w);
            return;
        }
    }
    moveWander(chr);
}

// Goes for the target's cell itself or, when that is taken, for a free neighbour of it. With
// restart the search moves on to further centres; without it, one ring is tried.
void moveDirect(CHR_BASE* chr, int restart)
{
    int ax = 0;
    int az = 0;
    if (CHR_BASE* target = chr->GetTarget()) {
        ax = destCellX(target);
        az = destCellZ(target);
    } else {
        const int program = chr->GetAiProgram();
        if ((program != 18 && program != 19) || chr->IsEngaged() != 0 || !chaseCell(chr, &ax, &az))
            return;
        if (CHR_BASE* boss = chrGetVorlanth())
            chr->facing = boss->facing;
    }
    // Already on the target's cell: the goal is left as the caller set it.
    if (ax == chr->cellX && az == chr->cellZ)
        return;
    if (canStand(chr, ax, az)) {
        chrSetGoal(chr, ax, az);
        return;
    }
    // The target's cell cannot be entered and the character already stands next to it, so it holds
    // its place instead of circling.
    if (std::abs(ax - chr->cellX) <= 1 && std::abs(az - chr->cellZ) <= 1)
        return;
    // The random start turns the order of the eight offsets: with s = 6 they are tried as 6, 7, 0,
    // 1 and so on, so no side is preferred.
    const int s = mgsRandInt(0, 7);
    // With restart each cell becomes a centre at most once; when every
    // centre is used up the goal stays the own cell.
    bool centred[kMapCells] = {};
    int cx = ax;
    int cz = az;
    int first = 0;
    for (;;) {
        // The centre can lie outside the map, so the bounds are checked before it indexes the
        // array.
        if (cx >= 0 && cx < kMapSide && cz >= 0 && cz < kMapSide)
            centred[cz * kMapSide + cx] = true;
        int lastX = cx;
        int lastZ = cz;
        for (int i = first; i < 8; ++i) {
            const int* offset = kApproach[(s + i) % 8];
            lastX = cx + offset[0];
            lastZ = cz + offset[1];
            if (canStand(chr, lastX, lastZ)) {
                chrSetGoal(chr, lastX, lastZ);
                return;
            }
        }
        if (restart == 0)
            return;
        // The last cell tried becomes the next centre. As s stays fixed, so does the last offset:
        // with s = 0 it is (1, 1), and centres run (10, 10), (11, 11), (12, 12). Leaving the map
        // or meeting a used centre ends the loop.
        if (lastX < 0 || lastX >= kMapSide || lastZ < 0 || lastZ >= kMapSide || centred[lastZ * kMapSide + lastX]) {
            chrSetGoal(chr, chr->cellX, chr->cellZ);
            return;
        }
        cx = lastX;
        cz = lastZ;
        first = 1;
    }
}

void itemListRebuild()
{
    itemPoints = ItemPoints{};
    // Columns are the outer loop, and moveSeekItems replaces its choice just for a smaller
    // distance, so ties go to the lower x, then the lower z.
    for (int x = 0; x < kMapSide; ++x) {
        for (int z = 0; z < kMapSide; ++z) {
            const CHR_BASE* object = dunGetCellObject(z, x);
            if (object == nullptr || object->IsActive() == 0 || object->attackerWork[1] != 0)
                continue;
            // Items beyond the capacity of 100 are left out, so the arrays cannot overflow.
            if (itemPoints.count < kItemPointCapacity) {
                itemPoints.x[itemPoints.count] = x;
                itemPoints.z[itemPoints.count] = z;
                ++itemPoints.count;
            }
        }
    }
    // The remembered indexes refer to the old list; kept, they could name a different cell in the
    // new one.
    for (int slot = 0; slot < kMapChrSlots; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        chrSetItemPointIndex(chr, -1);
        chrSetItemWaypointIndex(chr, -1);
    }
}

int itemListCount()
{
    return itemPoints.count;
}

// An index out of range gives (0, 0), which is also a real cell, so callers have to compare the
// index with itemListCount.
void itemListGet(int i, int* x, int* z)
{
    const bool inside = i >= 0 && i < itemPoints.count;
    *x = inside ? itemPoints.x[i] : 0;
    *z = inside ? itemPoints.z[i] : 0;
}

void enemyWalkStep(CHR_BASE* chr)
{
    if (chr->GetState() != 2)
        return;
    const int gx = chrGetGoalX(chr);
    const int gz = chrGetGoalZ(chr);
    if (gx == chr->cellX && gz == chr->cellZ) {
        chr->SetState(3);
        return;
    }
    if (chrHasLink(chr)) {
        moveFollowRoot(chr);
        return;
    }
    // Both axes move at once while both differ: from (5, 5) to the goal (9, 4) the first choice is
    // the diagonal (1, -1).
    int dx = enemyMoveSign(gx - chr->cellX);
    int dz = enemyMoveSign(gz - chr->cellZ);
    // Effect 8 disturbs the heading: each axis is separately kept, cancelled or reversed, and an
    // axis that was 0 stays 0.
    if (chr->HasEffect(8)) {
        dx *= mgsRandInt(-1, 1);
        dz *= mgsRandInt(-1, 1);
    }
    const int base = dirFromDelta(dx, dz);
    // The great boss ignores the direction of its goal and steps one row toward larger z, or waits
    // together with its parts.
    if (chrIsVorlanthEnemy(chr)) {
        if (!canMove(chr, chr->cellX, chr->cellZ + 1, chr->cellX, chr->cellZ)) {
            chr->SetState(3);
            partsWait(chr);
            return;
        }
        startStep(chr, chr->cellX, chr->cellZ + 1, 0);
        return;
    }
    if (canMove(chr, chr->cellX + dx, chr->cellZ + dz, chr->cellX, chr->cellZ)) {
        startStep(chr, chr->cellX + dx, chr->cellZ + dz, base);
        return;
    }
    // Tries the directions nearest the wanted one first, alternating sides, and straight back
    // last.
    for (int turn : {1, -1, 2, -2, 3, -3, 4}) {
        // The second modulo handles negative results: base 0 with turn -1 gives 7, not -1.
        const int d = ((base + turn) % 8 + 8) % 8;
        const int x = chr->cellX + dirGetDx(d);
        const int z = chr->cellZ + dirGetDy(d);
        if (canMove(chr, x, z, chr->cellX, chr->cellZ)) {
            startStep(chr, x, z, d);
            return;
        }
    }
    chr->SetState(3);
    partsWait(chr);
}

void enemyJumpStep(CHR_BASE* chr)
{
    if (chr->GetState() != 2)
        return;
    const int gx = chrGetGoalX(chr);
    const int gz = chrGetGoalZ(chr);
    if (gx != chr->cellX || gz != chr->cellZ) {
        if (chrHasLink(chr)) {
            moveFollowRoot(chr);
            return;
        }
        // A goal that cannot be stood on cancels the jump, yet the state still becomes 3 below, so
        // the turn goes on.
        if (canStand(chr, gx, gz)) {
            const int oldX = chr->cellX;
            const int oldZ = chr->cellZ;
            if (chr->GetNoGridFlag() == 0)
                mapMoveChrCells(gx, gz, oldX, oldZ, chr->GetObjKind(), chr);
            chr->cellX = static_cast<std::int16_t>(gx);
            chr->cellZ = static_cast<std::int16_t>(gz);
            // Position, start and destination become equal, so nothing is left to interpolate and
            // the character appears on the goal at once.
            chr->position[0] = chr->moveFrom[0] = chr->moveTo[0] = dunCellToWorld(gx);
            chr->position[1] = chr->moveFrom[1] = chr->moveTo[1] = 0.0f;
            chr->position[2] = chr->moveFrom[2] = chr->moveTo[2] = dunCellToWorld(gz);
            // The marks of the jump: the old cell, then the new one.
            int params[2] = {0, 0};
            float shift = 0.0f;
            const int kind = chr->GetKind();
            const int program = chr->GetAiProgram();
            // These are tuning parameter indexes, not effect numbers; the effect numbers are read
            // from the parameters when the marks are requested. A character of another kind leaves
            // 0 and shows no marks.
            if (kind == kChrPlayer || kind == kChrSupport) {
                params[0] = 286;
                params[1] = 287;
            } else if (kind == kChrEnemy && (program == 18 || program == 19)) {
                params[0] = 290;
                params[1] = 291;
                shift = 0.5f;
            } else if (kind == kChrEnemy) {
                params[0] = 288;
                params[1] = 289;
            }
            if (params[0] != 0 && (oldX != gx || oldZ != gz)) {
                presentation().efcRequestAtPos(static_cast<int>(paramGetFloat(params[0])), dunCellToWorld(oldX) + shift,
                                               0.0f, dunCellToWorld(oldZ) + shift, 0.0f, 1.0f);
                presentation().efcRequestAtPos(static_cast<int>(paramGetFloat(params[1])), dunCellToWorld(gx) + shift,
                                               0.0f, dunCellToWorld(gz) + shift, 0.0f, 1.0f);
            }
        }
    }
    chr->SetState(3);
}

// The root has to take its step first, since its cell, facing and path are copied as they stand.
// Without a root of its own the character is left unchanged, state included.
void moveFollowRoot(CHR_BASE* chr)
{
    CHR_BASE* root = chrGetLinkRoot(chr);
    if (root == nullptr || root == chr)
        return;
    if (chr->GetNoGridFlag() == 0)
        mapMoveChrCells(root->cellX, root->cellZ, chr->cellX, chr->cellZ, chr->GetObjKind(), chr);
    for (int i = 0; i < 3; ++i) {
        chr->moveFrom[i] = root->moveFrom[i];
        chr->moveTo[i] = root->moveTo[i];
    }
    chr->cellX = root->cellX;
    chr->cellZ = root->cellZ;
    chr->facing = root->facing;
    chr->SetState(1);
}

void partsWait(CHR_BASE* chr)
{
    for (CHR_BASE* part = chr->GetNextPart(); part != nullptr; part = part->GetNextPart())
        if (part->GetAiFlag() == 1)
            part->SetState(3);
}

// Gives the parts the body's displacement, not its goal: a body going from (10, 10) to (10, 11)
// sends a part at (13, 12) to (13, 13). Call it before the body's cell changes, or the
// displacement is zero.
void partsFollowGoal(CHR_BASE* chr)
{
    const int dx = chrGetGoalX(chr) - chr->cellX;
    const int dz = chrGetGoalZ(chr) - chr->cellZ;
    for (CHR_BASE* part = chr->GetNextPart(); part != nullptr; part = part->GetNextPart()) {
        if (part->GetAiFlag() != 1)
            continue;
        chrSetGoal(part, part->cellX + dx, part->cellZ + dz);
        part->SetState(2);
    }
}
