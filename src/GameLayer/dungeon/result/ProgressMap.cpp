/*
 * Turns the outcome of a dungeon trip into a walk across the progress blocks, and fills the layout
 * parts that show it. dunProgressDamage yields the points to remove; progMapPlan spreads them over
 * consecutive blocks, reading full points from the floor table's cells. Those cells also give the
 * index into g_blocks, the position table, which has to be filled through progMapSetBlockTable
 * before positions are asked for. The display helpers keep nothing between calls.
 */
#include "GameLayer/dungeon/result/ProgressMap.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

std::array<ProgressBlockRecord, kProgressBlockCapacity> g_blocks{};
int g_blockCount = 0;

// The cast drops the fraction, so a parameter of 0.5 counts as 0; dunProgressDamage tests its
// divisor after this cast.
std::int64_t paramInt(int n) { return static_cast<std::int64_t>(paramGetFloat(n)); }

// The progress cell of a block: the index of its position record (i32 at
// +0) and its full area points (i32 at +12).
std::int32_t cellWord(int stage, int step, int offset)
{
    // The cell is 16 bytes, so an offset above 12 would read past it.
    std::uint8_t cell[16];
    floorTable().GetProgressCell(stage, step, cell);
    return static_cast<std::int32_t>(bytes::load_le32(cell + offset));
}

} // namespace

// ---- the block positions ----

bool progMapSetBlockTable(const void* data, std::int32_t length)
{
    if (data == nullptr || length <= 0 || length % kProgressBlockRecordSize != 0) {
        diagPrint("progress map: a block table of %d bytes refused\n", length);
        return false;
    }
    int count = length / kProgressBlockRecordSize;
    if (count > kProgressBlockCapacity) {
        diagPrint("progress map: %d block records; the first %d are kept\n", count, kProgressBlockCapacity);
        count = kProgressBlockCapacity;
    }
    // Clearing comes after the checks, so a refused table leaves the old one in place, and before
    // the copy, so a shorter table leaves no old records behind it.
    progMapResetBlockTable();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (int i = 0; i < count; ++i) {
        std::int32_t values[7];
        for (int v = 0; v < 7; ++v)
            values[v] = static_cast<std::int32_t>(bytes::load_le32(bytes + i * kProgressBlockRecordSize + v * 4));
        g_blocks[static_cast<std::size_t>(i)] = {values[0], values[1], values[2], {values[3], values[4], values[5], values[6]}};
    }
    g_blockCount = count;
    return true;
}

void progMapResetBlockTable()
{
    g_blocks.fill(ProgressBlockRecord{});
    g_blockCount = 0;
}

int progMapGetBlockCount() { return g_blockCount; }

ProgressBlockRecord progMapGetBlockRecord(int i)
{
    // With an empty table this is record 0 as the reset left it, all zeros, so a block is then
    // placed at (0, 0).
    return g_blocks[static_cast<std::size_t>(i >= 0 && i < g_blockCount ? i : 0)];
}

// ---- the trip's result ----

std::int32_t dunProgressDamage()
{
    const std::int64_t divisor = paramInt(228);
    const auto damage = static_cast<std::int64_t>(runGetDamageTaken());
    // With P(228) = 100, P(229) = 5 and 950 damage, 950 / 100 = 9 is capped to q = 5. Outcome 2
    // with P(225) = 3 then removes 5 - 5 + 3 = 3 points; outcome 1 with P(227) = 4 gives -1, which
    // the clamp below makes 0.
    const std::int64_t q = std::min(divisor == 0 ? 0 : damage / divisor, paramInt(229));
    std::int64_t points = 0;
    switch (runGetOutcome()) {
    case 2: points = paramInt(229) - q + paramInt(225); break;
    case 1: points = paramInt(227) - q; break;
    case 4: points = paramInt(229) - q + paramInt(226); break;
    default: break;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(points, 0, INT32_MAX));
}

void progMapReviveRefill()
{
    if (runGetOutcome() != 0)
        return;
    PC_CHR* player = chrGetPlayer();
    if (player->GetReviveCount() == 0)
        player->SetReviveCount(1);
    // Runs second so that its amount replaces the 1 set above; it also overwrites a count that was
    // already above 0.
    if (progTestFlag(26) != 0 || runGetBossIndex() == 3)
        player->SetReviveCount(static_cast<int>(paramInt(261)));
}

// ---- the plan ----

std::int32_t progMapBlockPoints(int stage, int step) { return cellWord(stage, step, 12); }

std::int32_t progMapBlockRecordIndex(int stage, int step) { return cellWord(stage, step, 0); }

ProgressPlan progMapPlan(int stage, int step, std::int32_t h, std::int32_t d)
{
    ProgressPlan plan{};
    h = std::max(h, 0);
    d = std::max(d, 0);
    plan.places[0] = {static_cast<std::int16_t>(stage), static_cast<std::int16_t>(step)};
    plan.count = 1;
    // Holding 3 points with 7 to remove and a next block of 5: entry 0 takes 3, leaving d = 4, and
    // entry 1 takes 4 of 5, so count is 2. With exactly 3 to remove, the block is still emptied
    // and entry 1 takes 0. A block already at 0 moves on in the same way, even when d is 0.
    if (h - d > 0) {
        plan.points[0] = d;
        return plan;
    }
    std::int32_t left = h;
    for (int entry = 0; entry < kProgressPlanCapacity; ++entry) {
        if (d < left) {
            plan.points[entry] = d;
            return plan;
        }
        // The entry empties its block: the block bursts and the marker
        // walks on to the next one.
        plan.points[entry] = left;
        d -= left;
        // NextProgressBlock moves the pair on in place and gives a negative stage after the map's
        // last block; the copies keep the entry's own place intact.
        int nextStage = plan.places[entry].stage, nextStep = plan.places[entry].step;
        floorTable().NextProgressBlock(&nextStage, &nextStep);
        // The last block of the map takes all of its points.
        if (nextStage < 0 || entry + 1 >= kProgressPlanCapacity)
            return plan;
        plan.places[entry + 1] = {static_cast<std::int16_t>(nextStage), static_cast<std::int16_t>(nextStep)};
        plan.count = entry + 2;
        if (nextStage != plan.places[entry].stage) {
            // The next stage's first block loses nothing: the marker only
            // walks on to it.
            plan.stageChanged = true;
            plan.points[entry + 1] = 0;
            return plan;
        }
        // A block read below 0 from the file has nothing left to remove.
        left = std::max(progMapBlockPoints(nextStage, nextStep), 0);
        // Points used up on an emptied block: the marker rests on the next.
        if (d == 0) {
            plan.points[entry + 1] = 0;
            return plan;
        }
    }
    return plan;
}

// ---- the map's parts, shared with the loading screen --------------------------------------------------------

std::int32_t progMapStageBlockCount(int stage)
{
    int row = stage, column = 0;
    int blocks = 0;
    // The guard bounds the walk; the first block is counted before the step, so the result is at
    // least 1.
    for (int guard = 0; guard < 36 && row == stage; ++guard) {
        ++blocks;
        floorTable().NextProgressBlock(&row, &column);
    }
    return blocks;
}

void progMapShowFloor(TiPart* part, int stage) { layoutSelectPattern(part, stage); }

void progMapShowBlocks(TiPart* part, int stage, int step)
{
    // A stage of 4 blocks at step 1 gives 1 + 6 - 4 = 3: block4 is highlighted, block5 and block6
    // are shown plain, and block1 to block3 are hidden.
    const int current = step + 6 - progMapStageBlockCount(stage);
    for (int d = 0; d < 6; ++d) {
        TiPart* block = layoutFindNumbered(part, "block%d", d + 1);
        tiShowPartIf(block, d >= current);
        layoutSelectPattern(block, d == current ? 1 : 0);
    }
}

void progMapShowAreaNumber(TiPart* part, int stage, int step)
{
    const int blocks = progMapStageBlockCount(stage);
    layoutSetNumber(tiFindPart(part, "1"), std::max(blocks - step, 0));
    layoutSetNumber(tiFindPart(part, "2"), blocks);
}

void progMapShowRings(TiPart* part)
{
    const PC_CHR* player = chrGetPlayer();
    const int revives = player != nullptr ? player->GetReviveCount() : 0;
    const int marks = static_cast<int>(paramGetFloat(260));
    for (int i = 1; i <= marks && i < 100; ++i)
        tiShowPartIf(layoutFindNumbered(part, "%d", i), i <= revives);
    // Hidden after the loop so that a mark count of 4 or more cannot bring them back.
    tiHidePart(tiFindPart(part, "4"));
    tiHidePart(tiFindPart(part, "5"));
}

void progMapShowRemains(TiPart* part)
{
    const PC_CHR* player = chrGetPlayer();
    const int revives = player != nullptr ? player->GetReviveCount() : 0;
    layoutSetNumber(tiFindPart(part, "number"), revives);
    layoutSelectPattern(tiFindPart(part, "text"), revives == 1 ? 0 : 1);
}

std::int32_t progMapRingsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t)
{
    if (message == kTiMsgUpdate)
        progMapShowRings(part);
    return 0;
}

std::int32_t progMapRemainsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                    std::int32_t)
{
    if (message == kTiMsgUpdate)
        progMapShowRemains(part);
    return 0;
}

// ---- the KV animations (both screens) ----

KvFileWork* progMapLoadKv(const char* name, const char* caller)
{
    char path[128];
    std::snprintf(path, sizeof path, "/vorlanth/KV_GUI/vorlanth_progress/%s", name);
    KvFileWork* file = kvlLoad(kArchiveGame, path, 2, false, false);
    if (file == nullptr)
        diagPrint("%s: %s cannot be loaded; shown without it\n", caller, path);
    return file;
}

bool progMapKvReady(const KvFileWork* file) { return file == nullptr || kvlIsLoaded(file); }

void progMapReleaseKv(KvLoaderControl& control, KvFileWork*& file)
{
    if (file != nullptr) {
        // The control is stopped while its file still exists. Clearing the caller's pointer makes
        // a second release do nothing, which lets the map screen release early and again when its
        // work ends.
        kvControlStop(&control, true);
        kvlRelease(file);
        file = nullptr;
    }
}
