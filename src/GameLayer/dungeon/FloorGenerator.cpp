/*
 * Builds one random dungeon floor in a grid of 50 cells a side. dunGenerateFloor cuts the floor
 * into ranges, puts a room in each, joins the rooms with corridors and starts over when a needed
 * corridor or a wall shape fails. An accepted layout gets its room templates, then the stairs or
 * the exit, then the start, and last its border walls. The state lives in the FloorGenerator,
 * which genInit must set up first; the room templates sit in one table that all floors share.
 * Corridor runs wait in g.pending until their whole path has passed its checks.
 */
#include "GameLayer/dungeon/FloorGenerator.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr int kSide = 50;
constexpr int kFloor = 3;
constexpr int kWall = 1;

struct TemplateTable {
    std::uint8_t records[kRoomTemplateCapacity][kRoomTemplateSize];
    int count;
};

TemplateTable g_templates{};

bool inside(const FloorGenerator& g, int row, int column)
{
    return row >= 0 && row < g.rows && column >= 0 && column < g.columns;
}

// Open cells are 0, 2 and 3. Any number outside 0..3 counts as wall, the same reading that
// genCellClass gives to callers.
bool isWallValue(int value)
{
    return value < 0 || value > 3 || value == kWall;
}

// The grid value, a wall outside the map.
int valueAt(const FloorGenerator& g, int row, int column)
{
    return inside(g, row, column) ? g.grid[row * kSide + column] : kWall;
}

void setValue(FloorGenerator& g, int row, int column, int value)
{
    if (inside(g, row, column))
        g.grid[row * kSide + column] = value;
}

void addLink(FloorGenerator& g, int kind, int first, int second)
{
    if (g.linkCount >= kGenLinkCapacity)
        return;
    g.links[g.linkCount++] = GenLink{kind, first, second};
}

bool hasObject(const FloorGenerator& g, int row, int column)
{
    return g.objects != nullptr && genObjOccupied(*g.objects, row, column);
}

// ---- split ------------------------------------------------------------------------------------

void splitRange(FloorGenerator& g, int r)
{
    // m is the shortest piece a cut may leave: a room of minRoom cells plus one wall cell on
    // either side. An axis shorter than 2 * m is marked done below, since one of its halves would
    // be too short for a room.
    const int m = g.minRoom + 2;
    for (;;) {
        GenRange& range = g.ranges[r];
        if (range.rowEnd - range.rowStart < 2 * g.minRoom + 4)
            range.rowsDone = 1;
        if (range.colEnd - range.colStart < 2 * g.minRoom + 4)
            range.colsDone = 1;
        if (g.wantRanges > 0 && g.rangeCount == g.wantRanges)
            range.rowsDone = range.colsDone = 1;
        // Both halves of a cut count that axis as done, so a floor that begins as one range ends
        // with at most four.
        if ((range.rowsDone != 0 && range.colsDone != 0) || g.rangeCount >= kGenRangeCapacity)
            return;
        int s = g.rangeCount++;
        GenRange& other = g.ranges[s];
        other = GenRange{};
        other.colStart = range.colStart;
        other.rowStart = range.rowStart;
        other.colEnd = range.colEnd;
        other.rowEnd = range.rowEnd;
        // The new half keeps the axes already cut: each axis is cut once.
        other.rowsDone = range.rowsDone;
        other.colsDone = range.colsDone;
        other.index = s;
        if (range.rowsDone == 0) {
            int span = range.rowEnd - range.rowStart;
            // With minRoom 4, m is 6. A span of 12 is cut exactly in the middle, because the upper
            // bound of the draw would be -1; a span of 20 draws from 0 to 7, so both halves keep
            // at least 6 cells.
            int cut = range.rowStart + m + (span == 2 * m ? 0 : mgsRandInt(0, span - 2 * m - 1));
            range.rowEnd = cut;
            other.rowStart = cut;
            range.rowsDone = other.rowsDone = 1;
            // Each split adds one range and one link, so the split links stand first in the list
            // and tie all ranges together. connectAll relies on that order to tell them from the
            // extra links.
            addLink(g, 0, r, s);
        } else {
            int span = range.colEnd - range.colStart;
            int cut = range.colStart + m + (span == 2 * m ? 0 : mgsRandInt(0, span - 2 * m - 1));
            range.colEnd = cut;
            other.colStart = cut;
            range.colsDone = other.colsDone = 1;
            addLink(g, 1, r, s);
        }
        // The kept half is finished before the new one. When both axes are long enough, range 0 is
        // cut by rows into 0 and 1, then by columns into 0 and 2, and last range 1 by columns into
        // 1 and 3.
        splitRange(g, r);
        r = s;
    }
}

void addRandomLinks(FloorGenerator& g)
{
    static int owner[kSide * kSide];
    // Cells that no range covers keep owner 0, so on a floor smaller than the grid its outer edge
    // can also give links to range 0. connectPair turns down a pair that shares no edge, and
    // connectAll tolerates that for these extra links.
    std::memset(owner, 0, sizeof owner);
    for (int i = 0; i < g.rangeCount; ++i) {
        const GenRange& range = g.ranges[i];
        for (int row = std::max(range.rowStart, 0); row < std::min(range.rowEnd, kSide); ++row)
            for (int column = std::max(range.colStart, 0); column < std::min(range.colEnd, kSide); ++column)
                owner[row * kSide + column] = i;
    }
    // Column-major: u is the column, v the row.
    for (int u = 0; u < kSide - 2; ++u)
        for (int v = 0; v < kSide - 2; ++v) {
            int here = owner[v * kSide + u];
            int above = owner[(v + 1) * kSide + u];
            // A draw is made only where two ranges meet, so a longer common edge has more chances
            // of an extra link, and one pair can get several. The cell called above is the one in
            // the next row.
            if (here != above && mgsRandInt(0, 47) == 0)
                addLink(g, 0, here, above);
            int right = owner[v * kSide + u + 1];
            if (here != right && mgsRandInt(0, 47) == 0)
                addLink(g, 1, here, right);
        }
}

void placeRooms(FloorGenerator& g)
{
    for (int i = 0; i < g.rangeCount; ++i) {
        GenRange& range = g.ranges[i];
        // Two cells of the range are held back for a wall on either side of the room. A range 20
        // columns wide gives 14 here, and so does any wider one.
        int wMax = std::min(range.colEnd - range.colStart - 2, 14);
        int hMax = std::min(range.rowEnd - range.rowStart - 2, 14);
        int w = mgsRandInt(g.minRoom, wMax);
        int h = mgsRandInt(g.minRoom, hMax);
        if (g.wantRanges == 1) {
            w = wMax;
            h = hMax;
        }
        // The offset only uses the space the room leaves. With wMax 14 and w 10 the room starts 1
        // to 5 cells into the range and ends at most 15 cells in; the room's end values are one
        // past its last cell.
        range.roomColStart = range.colStart + 1 + mgsRandInt(0, wMax - w);
        range.roomRowStart = range.rowStart + 1 + mgsRandInt(0, hMax - h);
        range.roomColEnd = range.roomColStart + w;
        range.roomRowEnd = range.roomRowStart + h;
        for (int row = range.roomRowStart; row < range.roomRowEnd; ++row)
            for (int column = range.roomColStart; column < range.roomColEnd; ++column)
                setValue(g, row, column, kFloor);
    }
}

// ---- corridors --------------------------------------------------------------------------------

// Whether a corridor may pass cell (row, column) of a run: it must not run
// alongside floor on one side only, nor leave a wall one cell thick.
bool checkCorridorCell(const FloorGenerator& g, int row, int column, bool horizontal, bool first, bool last)
{
    static constexpr int kColumn[4] = {0, 1, 0, -1};
    static constexpr int kRow[4] = {-1, 0, 1, 0};
    int counted = 0;
    for (int k = 0; k < 4; ++k) {
        int r = row + kRow[k];
        int c = column + kColumn[k];
        if (!inside(g, r, c))
            continue;
        bool along = horizontal ? kRow[k] == 0 : kColumn[k] == 0;
        // Neighbours in the run's own direction matter only beyond its two ends; between them the
        // neighbour is another cell of the same run.
        if (along) {
            bool beforeStart = horizontal ? kColumn[k] < 0 : kRow[k] < 0;
            if (!(beforeStart ? first : last))
                continue;
        }
        int value = valueAt(g, r, c);
        if (!isWallValue(value)) {
            if (!along)
                ++counted;
        } else {
            // The neighbour is wall. If the cell behind it is open, that wall would be left one
            // cell thick, so the run is refused.
            int r2 = row + 2 * kRow[k];
            int c2 = column + 2 * kColumn[k];
            if (inside(g, r2, c2) && !isWallValue(valueAt(g, r2, c2)))
                return false;
        }
    }
    // Open cells on both sides are fine, as when crossing a corridor or entering the middle of a
    // room's edge. Exactly one means the run would widen existing floor; this also refuses a run
    // whose last cell is a room's corner.
    return counted != 1;
}

bool trySegment(FloorGenerator& g, int at, int start, int end, bool horizontal)
{
    // pickOverlap returns -1 when it finds no position, and that ends here as a refused run.
    if (at < 0)
        return false;
    if (start > end)
        std::swap(start, end);
    // Both ends belong to the run. The check reads the drawn grid alone, so the pending runs of
    // the same path do not count as floor beside this one; drawing them early would make the bends
    // fail.
    for (int i = start; i <= end; ++i) {
        int row = horizontal ? at : i;
        int column = horizontal ? i : at;
        if (!checkCorridorCell(g, row, column, horizontal, i == start, i == end))
            return false;
    }
    if (g.pendingCount < kGenPendingCapacity)
        g.pending[g.pendingCount++] = GenSegment{at, start, end, horizontal ? 1 : 0};
    return true;
}

void drawPending(FloorGenerator& g)
{
    for (int i = 0; i < g.pendingCount; ++i) {
        const GenSegment& run = g.pending[i];
        for (int k = run.start; k <= run.end; ++k) {
            if (run.horizontal != 0)
                setValue(g, run.at, k, kFloor);
            else
                setValue(g, k, run.at, kFloor);
        }
    }
    g.pendingCount = 0;
}

int pickOverlap(int a0, int a1, int b0, int b1)
{
    if (a0 >= a1)
        return -1;
    int lo = std::max(a0, b0);
    int hi = std::min(a1 - 1, b1);
    if (lo > hi)
        return -1;
    if (lo == hi)
        return lo;
    return lo + mgsRandInt(0, hi - lo - 1);
}

// A view of a range with rows and columns exchanged, so that one bent-path
// routine serves both directions.
struct Axis {
    int start, end, roomStart, roomEnd;          // along the connection
    int crossStart, crossEnd, roomCrossStart, roomCrossEnd;
};

Axis axisOf(const GenRange& r, bool horizontal)
{
    if (horizontal)
        return {r.colStart, r.colEnd, r.roomColStart, r.roomColEnd, r.rowStart, r.rowEnd, r.roomRowStart, r.roomRowEnd};
    return {r.rowStart, r.rowEnd, r.roomRowStart, r.roomRowEnd, r.colStart, r.colEnd, r.roomColStart, r.roomColEnd};
}

// A corridor from P's room to Q's room across a gap of `gap` cells, in up to
// three pieces, each a run along the connection and a run across it.
bool bendPath(FloorGenerator& g, const GenRange& from, const GenRange& to, int gap, bool horizontal)
{
    Axis p = axisOf(from, horizontal);
    Axis q = axisOf(to, horizontal);
    // The number of pieces grows with the gap: below 10 cells there is one, from 11 there may be
    // two, and from 14 three.
    int c = (gap - 5) / 3;
    int r = c > 0 ? mgsRandInt(0, c - 1) : 0;
    int n = gap < 10 ? 1 : std::min(1 + r, 3);
    int len[3] = {};
    // Each piece needs at least 3 cells along the connection, and 2 more stay in reserve before
    // the target room. used grows with each random extra, so the pieces together can't overrun the
    // gap. With a gap of 12 and two pieces, used starts at 8; an extra of 1 and then 0 gives
    // lengths 3 and 2.
    int used = 3 * n + 2;
    for (int i = 0; i < n; ++i) {
        int e = gap == used ? 0 : mgsRandInt(0, gap - used - 1);
        len[i] = e + 2;
        used += e;
    }
    int d = p.roomEnd;
    int b = p.roomCrossStart + mgsRandInt(0, p.roomCrossEnd - p.roomCrossStart - 1);
    for (int i = 0; i < n; ++i) {
        bool lastPiece = i == n - 1;
        int t = 0;
        // The last piece must arrive at the target room's side. Earlier ones may swing over the
        // whole width of the target's range except its outermost cells; a width of 2 leaves one
        // such cell and no room for a draw.
        if (lastPiece)
            t = q.roomCrossStart + mgsRandInt(0, q.roomCrossEnd - q.roomCrossStart - 1);
        else if (q.crossEnd - q.crossStart == 2)
            t = q.crossStart + 1;
        else
            t = q.crossStart + 1 + mgsRandInt(0, q.crossEnd - q.crossStart - 3);
        // With the first room ending at 10, the second starting at 22 and lengths 3 and 2, the
        // runs go from 10 to 13, across at 13, from 14 to 16, across at 16 and from 16 to 22.
        int e = d + len[i];
        // A run along the connection lies at a cross position; one across it
        // at a position along the connection.
        if (!trySegment(g, b, d, e, horizontal))
            return false;
        if (!trySegment(g, e, b, t, !horizontal))
            return false;
        if (lastPiece && !trySegment(g, t, e, q.roomStart, horizontal))
            return false;
        d = e + 1;
        b = t;
    }
    return true;
}

// Draws one corridor between two ranges that share an edge line, or changes nothing and returns
// false. Success alters the grid, so the links handled later are checked against this corridor
// too.
bool connectPair(FloorGenerator& g, int a, int b)
{
    if (a < 0 || a >= g.rangeCount || b < 0 || b >= g.rangeCount)
        return false;
    const GenRange& A = g.ranges[a];
    const GenRange& B = g.ranges[b];
    bool rows = A.rowEnd == B.rowStart || A.rowStart == B.rowEnd;
    bool columns = A.colEnd == B.colStart || A.colStart == B.colEnd;
    if (!rows && !columns)
        return false;
    // Along rows the runs are vertical (horizontal = false).
    bool horizontal = !rows;
    // The range that starts earlier goes first, so the gap below is counted from the end of its
    // room to the start of the other.
    const GenRange& first = horizontal ? (B.colStart < A.colStart ? B : A) : (B.rowStart < A.rowStart ? B : A);
    const GenRange& second = &first == &A ? B : A;
    Axis u = axisOf(first, horizontal);
    Axis l = axisOf(second, horizontal);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A refused attempt may have left some runs pending; they must go before the next random
        // path is tried.
        g.pendingCount = 0;
        int gap = l.roomStart - u.roomEnd;
        bool ok = false;
        // Bends need 5 cells at least: 3 for one piece and 2 in reserve. A shorter gap gets one
        // straight run at a position picked from both rooms' sides, and the pair fails if there is
        // none.
        if (gap < 5) {
            int c = pickOverlap(u.roomCrossStart, u.roomCrossEnd, l.roomCrossStart, l.roomCrossEnd);
            ok = trySegment(g, c, u.roomEnd, l.roomStart, horizontal);
        } else {
            ok = bendPath(g, first, second, gap, horizontal);
        }
        if (ok) {
            drawPending(g);
            return true;
        }
    }
    return false;
}

// Dead-end passages from a room towards the map border; false (nothing
// drawn) at the first side that has no room for one.
bool marginPassages(FloorGenerator& g, const GenRange& R)
{
    // The passages of all four sides are collected in one batch and drawn together at the end, so
    // a refusal on a later side also drops those already found.
    g.pendingCount = 0;
    mgsRandInt(0, 7);
    auto roomRow = [&] { return R.roomRowStart + mgsRandInt(0, R.roomRowEnd - R.roomRowStart - 1); };
    auto roomColumn = [&] { return R.roomColStart + mgsRandInt(0, R.roomColEnd - R.roomColStart - 1); };
    // The far end of the passage lies r2 cells before or after y, held two cells inside the range.
    // For rows 0 to 20, y 8 and r2 12 give -4 or 20, which become 2 or 17. std::clamp needs its
    // limits in order, so the range must be at least 5 cells long.
    auto rowTarget = [&](int y) {
        int r2 = R.rowStart + mgsRandInt(0, R.rowEnd - R.rowStart - 1);
        int target = mgsRandInt(0, 1) == 0 ? y - r2 : y + r2;
        return std::clamp(target, R.rowStart + 2, R.rowEnd - 3);
    };
    auto columnTarget = [&](int x) {
        int r2 = R.colStart + mgsRandInt(0, R.colEnd - R.colStart - 1);
        int target = mgsRandInt(0, 1) == 0 ? x - r2 : x + r2;
        return std::clamp(target, R.colStart + 2, R.colEnd - 3);
    };
    // Only a side on the floor's edge gets a passage; the other sides face ranges that the links
    // deal with.
    if (R.colStart == 0) {
        int a = R.roomColStart;
        if (a < 5)
            return false;
        // The run starts at column 2 or later, which leaves two wall cells to the floor's edge,
        // and reaches into the room's first column.
        int x = 2 + (a == 2 ? 0 : mgsRandInt(0, a - 3));
        int y = roomRow();
        if (!trySegment(g, y, x, R.roomColStart, true) || !trySegment(g, x, y, rowTarget(y), false))
            return false;
    }
    if (R.rowStart == 0) {
        int a = R.roomRowStart;
        if (a < 5)
            return false;
        int y = 2 + (a == 2 ? 0 : mgsRandInt(0, a - 3));
        int x = roomColumn();
        if (!trySegment(g, x, y, R.roomRowStart, false) || !trySegment(g, y, x, columnTarget(x), true))
            return false;
    }
    if (R.colEnd >= g.columns) {
        int margin = R.colEnd - R.roomColEnd;
        if (margin < 5)
            return false;
        // The run ends at colEnd - 3 at the latest, so this side also keeps two wall cells to the
        // edge. A margin of 5 draws from 0 to 2.
        int e = mgsRandInt(0, margin - 3);
        int y = roomRow();
        if (!trySegment(g, y, R.roomColEnd, R.roomColEnd + e, true) ||
            !trySegment(g, R.roomColEnd + e, y, rowTarget(y), false))
            return false;
    }
    if (R.rowEnd >= g.rows) {
        int margin = R.rowEnd - R.roomRowEnd;
        if (margin < 5)
            return false;
        int e = mgsRandInt(0, margin - 3);
        int x = roomColumn();
        if (!trySegment(g, x, R.roomRowEnd, R.roomRowEnd + e, false) ||
            !trySegment(g, R.roomRowEnd + e, x, columnTarget(x), true))
            return false;
    }
    drawPending(g);
    return true;
}

bool connectAll(FloorGenerator& g)
{
    // Links below rangeCount - 1 come from the splits and must all succeed, or a room could be cut
    // off. With four ranges these are links 0 to 2; the extra links after them may fail without
    // harm.
    for (int i = 0; i < g.linkCount; ++i)
        if (!connectPair(g, g.links[i].first, g.links[i].second) && i < g.rangeCount - 1)
            return false;
    // The passages are decoration for the layout: a room without space for them gets none, and the
    // attempt still counts as good.
    for (int i = 0; i < g.rangeCount; ++i)
        marginPassages(g, g.ranges[i]);
    return true;
}

// ---- acceptance -------------------------------------------------------------------------------

bool wallShapesAcceptable(const FloorGenerator& g)
{
    // Neighbour steps k0..k7 as (column, row).
    static constexpr int kColumn[8] = {0, 1, 0, -1, -1, -1, 1, 1};
    static constexpr int kRow[8] = {-1, 0, 1, 0, 1, -1, -1, 1};
    for (int row = 0; row < g.rows; ++row)
        for (int column = 0; column < g.columns; ++column) {
            if (!isWallValue(valueAt(g, row, column)))
                continue;
            // Cells outside the map count as wall. The indices mean: 0 up, 1 right, 2 down, 3
            // left, 4 down-left, 5 up-left, 6 up-right, 7 down-right.
            bool b[8];
            for (int k = 0; k < 8; ++k) {
                int r = row + kRow[k];
                int c = column + kColumn[k];
                b[k] = !inside(g, r, c) || isWallValue(valueAt(g, r, c));
            }
            // A wall cell open on two adjoining sides must not also be open at the opposite
            // diagonal. The four terms are one rule turned by quarter turns; a single wall cell
            // with floor all around fails here.
            if (!(b[0] || b[1] || b[4]) || !(b[1] || b[2] || b[5]) || !(b[2] || b[3] || b[6]) ||
                !(b[0] || b[3] || b[7]))
                return false;
            // With the upper side open, a wall to the right needs wall below that neighbour, and
            // an open right side needs an open corner between the two. The next three tests turn
            // this by a quarter each. Together they refuse, for example, a straight wall one cell
            // thick.
            if (!b[0] && (b[1] ? !b[7] : b[6]))
                return false;
            if (!b[1] && (b[2] ? !b[4] : b[7]))
                return false;
            if (!b[2] && (b[3] ? !b[5] : b[4]))
                return false;
            if (!b[3] && (b[0] ? !b[6] : b[5]))
                return false;
            // Two opposite corners open while the other two are wall would pinch the wall
            // diagonally, so both such patterns are refused.
            if (!b[4] && !b[6] && b[5] && b[7])
                return false;
            if (!b[5] && !b[7] && b[4] && b[6])
                return false;
        }
    return true;
}

const std::uint8_t* pickTemplate(int w, int h, int roll)
{
    // Template cells cover 10 x 10: a larger room never takes one.
    if (w > kRoomTemplateSide || h > kRoomTemplateSide)
        return nullptr;
    for (int i = 0; i < g_templates.count; ++i) {
        const std::uint8_t* record = g_templates.records[i];
        auto width = static_cast<std::int32_t>(bytes::load_le32(record + 1600));
        auto height = static_cast<std::int32_t>(bytes::load_le32(record + 1604));
        auto weight = static_cast<std::int32_t>(bytes::load_le32(record + 1608));
        if (width != w || height != h)
            continue;
        // The weights are shares of the caller's roll from 0 to 999, counted among templates of
        // exactly this size. With weights 300 and 200, a roll of 299 takes the first, 300 becomes
        // 0 and takes the second, and 500 or more takes none.
        if (roll < weight)
            return record;
        roll -= weight;
    }
    return nullptr;
}

void applyTemplates(FloorGenerator& g)
{
    // The first and the last range keep their plain rooms, so templates need at least three
    // ranges.
    for (int i = 1; i < g.rangeCount - 1; ++i) {
        const GenRange& range = g.ranges[i];
        int w = range.roomColEnd - range.roomColStart;
        int h = range.roomRowEnd - range.roomRowStart;
        const std::uint8_t* record = pickTemplate(w, h, mgsRandInt(0, 999));
        if (record == nullptr)
            continue;
        // A record holds 16 bytes for each cell in rows of 10, whatever the room's width, and byte
        // 6 is the grid value. For row 2, column 3 that is byte 23 * 16 + 6 = 374.
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                setValue(g, range.roomRowStart + row, range.roomColStart + column,
                         record[(row * kRoomTemplateSide + column) * 16 + 6]);
    }
}

// ---- objects ------------------------------------------------------------------------------------

bool roomHasFreeFloor(const FloorGenerator& g, int r)
{
    if (r < 0 || r >= g.rangeCount)
        return false;
    const GenRange& room = g.ranges[r];
    // Objects keep off the outer ring of a room, so a side of 2 cells has no interior. A room from
    // column 10 to the end value 14 offers columns 11 and 12.
    if (room.roomColEnd - room.roomColStart <= 2 || room.roomRowEnd - room.roomRowStart <= 2)
        return false;
    for (int row = room.roomRowStart + 1; row <= room.roomRowEnd - 2; ++row)
        for (int column = room.roomColStart + 1; column <= room.roomColEnd - 2; ++column)
            if (valueAt(g, row, column) == kFloor && !hasObject(g, row, column))
                return true;
    return false;
}

// The random room is kept if it has a free cell; otherwise the first room that has one is taken.
// When none has, the drawn number comes back and pickRoomCell then reports failure.
int chooseRoom(const FloorGenerator& g)
{
    int r = g.rangeCount == 0 ? 0 : mgsRandInt(0, g.rangeCount - 1);
    if (roomHasFreeFloor(g, r))
        return r;
    for (int i = 0; i < g.rangeCount; ++i)
        if (roomHasFreeFloor(g, i))
            return i;
    return r;
}

// A cell of room r's interior for an object: a random free floor cell, else
// the first one in row order. False, with (0, 0), when the interior has none.
bool pickRoomCell(const FloorGenerator& g, int r, int* outRow, int* outColumn)
{
    *outRow = 0;
    *outColumn = 0;
    if (r < 0 || r >= g.rangeCount)
        return false;
    const GenRange& room = g.ranges[r];
    int w = room.roomColEnd - room.roomColStart - 2;
    int h = room.roomRowEnd - room.roomRowStart - 2;
    for (int attempt = 0; attempt < 1001; ++attempt) {
        int column = room.roomColStart + 1 + (w == 0 ? 0 : mgsRandInt(0, w - 1));
        int row = room.roomRowStart + 1 + (h == 0 ? 0 : mgsRandInt(0, h - 1));
        if (valueAt(g, row, column) == kFloor && !hasObject(g, row, column)) {
            *outRow = row;
            *outColumn = column;
            return true;
        }
    }
    // Random draws can miss a rare free cell, so this scan decides whether there is one at all.
    for (int row = room.roomRowStart + 1; row <= room.roomRowEnd - 2; ++row)
        for (int column = room.roomColStart + 1; column <= room.roomColEnd - 2; ++column)
            if (valueAt(g, row, column) == kFloor && !hasObject(g, row, column)) {
                *outRow = row;
                *outColumn = column;
                return true;
            }
    return false;
}

bool someRoomHasFreeFloor(const FloorGenerator& g)
{
    for (int i = 0; i < g.rangeCount; ++i)
        if (roomHasFreeFloor(g, i))
            return true;
    return false;
}

// The 2x2 exit with (row, column) as its first cell, or its four cells cleared.
void setExit(GenObjectGrid& objects, int row, int column, bool on)
{
    // The cells run left to right, then down. Since an interior ends two before the room's end
    // value, the other three cells may reach the outer ring but never leave the room.
    for (int i = 0; i < 4; ++i) {
        const int atRow = row + i / 2;
        const int atColumn = column + i % 2;
        if (on) {
            const std::uint16_t values[4] = {static_cast<std::uint16_t>(i == 0 ? 3 : 0xFFFF), 0, 0, 0};
            genObjSet(objects, atRow, atColumn, 8, values);
        } else {
            genObjCell(objects, atRow, atColumn) = GenObjectCell{};
        }
    }
}

// The exit goes on a random free interior cell of room r. The start is placed
// after it and needs a free interior cell of its own; the only room of a
// small floor may be 4 cells a side, whose interior the exit fills when it
// takes the interior's first cell. Then the exit moves to the first interior
// cell of its room that leaves one free.
void placeExit(FloorGenerator& g, int r)
{
    GenObjectGrid& objects = *g.objects;
    int row = 0;
    int column = 0;
    if (!pickRoomCell(g, r, &row, &column))
        return;
    setExit(objects, row, column, true);
    // The start is not placed yet, so this asks whether it would still find a cell in any room,
    // not just in the exit's own.
    if (someRoomHasFreeFloor(g))
        return;
    setExit(objects, row, column, false);
    const GenRange& room = g.ranges[r];
    for (int atRow = room.roomRowStart + 1; atRow <= room.roomRowEnd - 2; ++atRow)
        for (int atColumn = room.roomColStart + 1; atColumn <= room.roomColEnd - 2; ++atColumn) {
            if (valueAt(g, atRow, atColumn) != kFloor)
                continue;
            // In a room with rows and columns 1 to 4 the interior is 2 and 3. The exit at (2, 2)
            // fills it, but at (2, 3) it covers columns 3 and 4 and leaves (2, 2) free for the
            // start.
            setExit(objects, atRow, atColumn, true);
            if (someRoomHasFreeFloor(g))
                return;
            setExit(objects, atRow, atColumn, false);
        }
    // Unreachable with rooms of 4 cells a side or more: some first cell of
    // the exit leaves one free. The exit then keeps its drawn cell.
    setExit(objects, row, column, true);
}

void placeObjects(FloorGenerator& g)
{
    GenObjectGrid& objects = *g.objects;
    // The object grid takes the floor's real size here, replacing the full 50 by 50 that genInit
    // gave it. Starting empty also lets setExit clear cells without losing another object.
    genObjReset(objects, g.rows, g.columns);
    int row = 0;
    int column = 0;
    if (runGetDungeonKind() == 3) {
        placeExit(g, chooseRoom(g));
    } else {
        int r = chooseRoom(g);
        if (pickRoomCell(g, r, &row, &column)) {
            const std::uint16_t values[4] = {0, 0xFFFF, 0, 1};
            genObjSet(objects, row, column, 2, values);
            g.ranges[r].hasStairs = 1;
        }
    }
    // The start never shares a cell with the stairs or the exit.
    int r = chooseRoom(g);
    // A room is chosen anew, so stairs and start may share a room. If no free cell is left, the
    // floor simply has no start and no hasStart flag.
    if (pickRoomCell(g, r, &row, &column)) {
        const std::uint16_t none[4] = {0, 0, 0, 0};
        genObjSet(objects, row, column, 1, none);
        g.ranges[r].hasStart = 1;
    }
}

} // namespace

void genInit(FloorGenerator& g, GenObjectGrid* objects, int rows, int columns, int minRoom, int wantRanges)
{
    g.rangeCount = 0;
    g.linkCount = 0;
    g.pendingCount = 0;
    std::memset(g.ranges, 0, sizeof g.ranges);
    std::memset(g.links, 0, sizeof g.links);
    std::memset(g.grid, 0, sizeof g.grid);
    // A span below minRoom + 2 has no room for a room, and the grid holds 50.
    int lowest = std::min(minRoom + 2, kSide);
    // std::clamp needs its lower limit at or below 50, hence the std::min above. With minRoom 4, a
    // request for 3 rows becomes 6 and one for 80 becomes 50.
    g.rows = std::clamp(rows, lowest, kSide);
    g.columns = std::clamp(columns, lowest, kSide);
    g.minRoom = minRoom;
    g.wantRanges = wantRanges;
    g.objects = objects;
    if (objects != nullptr)
        genObjReset(*objects, kSide, kSide);
}

void dunGenerateFloor(FloorGenerator& g)
{
    // Seeding happens once, outside the loop, so each new attempt goes on with the random sequence
    // and gets another layout.
    mgsRandSeed();
    int tries = 16;
    for (;;) {
        g.rangeCount = 1;
        g.linkCount = 0;
        g.pendingCount = 0;
        // A failed attempt leaves rooms and corridors behind, so every attempt begins with solid
        // wall over the full grid, including cells beyond a smaller floor.
        for (int& value : g.grid)
            value = kWall;
        g.ranges[0] = GenRange{};
        g.ranges[0].colEnd = g.columns;
        g.ranges[0].rowEnd = g.rows;
        // From the 17th attempt on: one range and a room filling it.
        if (tries <= 0)
            g.wantRanges = 1;
        splitRange(g, 0);
        addRandomLinks(g);
        placeRooms(g);
        bool ok = connectAll(g);
        // Fewer ranges than wanted fail the attempt. As splitRange makes four at most, a wish for
        // more fails 16 times and ends with the single room; wantRanges then stays 1 until genInit
        // sets it again.
        if (g.wantRanges > 0 && g.rangeCount < g.wantRanges)
            ok = false;
        // Shapes are judged before templates are applied, so the walls a template puts inside a
        // room are not held to these rules.
        if (!wallShapesAcceptable(g))
            ok = false;
        else if (ok)
            applyTemplates(g);
        --tries;
        if (ok)
            break;
    }
    if (g.objects != nullptr)
        placeObjects(g);
    // Rooms keep at least one cell from the floor's edge and objects stay inside rooms, so closing
    // the border this late cannot wall in an object.
    for (int row = 0; row < g.rows; ++row)
        for (int column = 0; column < g.columns; ++column)
            if (row == 0 || row == g.rows - 1 || column == 0 || column == g.columns - 1)
                g.grid[row * kSide + column] = kWall;
}

bool dunSetRoomTemplates(const void* image, std::int32_t size)
{
    // The old templates go first, so a null or empty image means no templates and still counts as
    // success.
    std::memset(&g_templates, 0, sizeof g_templates);
    if (image == nullptr || size <= 0)
        return true;
    // A partial record at the end is dropped by the division, and records beyond the capacity are
    // ignored. The bytes are copied, so the image is not needed afterwards.
    int count = size / kRoomTemplateSize;
    g_templates.count = std::min(count, kRoomTemplateCapacity);
    std::memcpy(g_templates.records, image, static_cast<std::size_t>(g_templates.count) * kRoomTemplateSize);
    return true;
}

int dunGetRoomTemplateCount()
{
    return g_templates.count;
}

int genCellClass(const FloorGenerator& g, int row, int column)
{
    if (row < 0 || row >= kSide || column < 0 || column >= kSide)
        return kWall;
    int value = g.grid[row * kSide + column];
    return value < 0 || value > 3 ? kWall : value;
}

// Room ends are exclusive and ranges do not overlap, so one room at most matches. Corridor cells
// give -1, while walls that a template set inside a room still belong to it.
int genRoomOfCell(const FloorGenerator& g, int row, int column)
{
    for (int i = 0; i < g.rangeCount; ++i) {
        const GenRange& r = g.ranges[i];
        if (row >= r.roomRowStart && row < r.roomRowEnd && column >= r.roomColStart && column < r.roomColEnd)
            return i;
    }
    return -1;
}

bool genCellInRoom(const FloorGenerator& g, int row, int column)
{
    return genRoomOfCell(g, row, column) >= 0;
}

void genObjReset(GenObjectGrid& grid, int rows, int columns)
{
    std::memset(grid.cells, 0, sizeof grid.cells);
    grid.fallback = GenObjectCell{};
    grid.rows = rows;
    grid.columns = columns;
}

namespace {

bool objInside(const GenObjectGrid& grid, int row, int column)
{
    // The limit of 50 holds even if the grid was reset with a larger size, because cells are
    // stored with a fixed row length of 50.
    return row >= 0 && row < std::min(grid.rows, kSide) && column >= 0 && column < std::min(grid.columns, kSide);
}

} // namespace

// Positions outside share one fallback cell. A write there leaves the grid unchanged, but later
// reads outside see it until genObjReset clears it.
GenObjectCell& genObjCell(GenObjectGrid& grid, int row, int column)
{
    return objInside(grid, row, column) ? grid.cells[row * kSide + column] : grid.fallback;
}

const GenObjectCell& genObjCell(const GenObjectGrid& grid, int row, int column)
{
    return objInside(grid, row, column) ? grid.cells[row * kSide + column] : grid.fallback;
}

bool genObjOccupied(const GenObjectGrid& grid, int row, int column)
{
    return genObjCell(grid, row, column).kind != 0;
}

void genObjSet(GenObjectGrid& grid, int row, int column, int kind, const std::uint16_t values[4])
{
    // Kind 0 is ignored like any other unlisted kind, so this cannot empty a cell; setExit does
    // that through genObjCell. An accepted kind replaces whatever the cell held.
    if (kind != 1 && kind != 2 && kind != 8)
        return;
    GenObjectCell& cell = genObjCell(grid, row, column);
    cell.kind = kind;
    for (int i = 0; i < 4; ++i)
        cell.values[i] = values[i];
}
