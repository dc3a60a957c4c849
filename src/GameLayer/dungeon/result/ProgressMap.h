// The progress map after a trip (part 82): the blocks of the current stage,
// each holding area points, from which the trip's result removes points one
// by one; an emptied block bursts and the marker walks on to the next, until
// the points are used up or the stage ends. The new place (stage, step, area
// points) goes into the run state.
//
// Here: the table of block positions (master-table sub-file 47), the points
// a trip removes, the revive refill of a won trip and the plan of the blocks
// the points reach.
#pragma once

#include <cstdint>

// ---- the block positions ----
// A block's place on the map: its position (x, y), the marker's vertical
// offset, then four values with which the block's map texture is drawn.
struct ProgressBlockRecord {
    std::int32_t x;
    std::int32_t y;
    std::int32_t markerOffset;
    std::int32_t draw[4];
};
static_assert(sizeof(ProgressBlockRecord) == 28);
inline constexpr int kProgressBlockRecordSize = 28;
inline constexpr int kProgressBlockCapacity = 50;

// The master-table handler of sub-file 47: false (the table untouched) for
// no data, a length of 0 or one that is not a multiple of 28; else the table
// is cleared and the records copied (the first 50 of a longer file).
bool progMapSetBlockTable(const void* data, std::int32_t length);
void progMapResetBlockTable();
int progMapGetBlockCount();
// A copy of record i; record 0 for an index outside 0..count-1.
ProgressBlockRecord progMapGetBlockRecord(int i);

// ---- the trip's result ----
// The area points the run removes: q = min(damage / P(228), int(P(229)))
// (0 when P(228) is 0); outcome 2: int(P(229)) - q + int(P(225)); outcome 1:
// int(P(227)) - q; outcome 4: int(P(229)) - q + int(P(226)); others 0; never
// below 0.
std::int32_t dunProgressDamage();
// A won trip (outcome 0): a revive count of 0 becomes 1; with game flag 26
// or the last great boss, int(P(261)).
void progMapReviveRefill();

// ---- the plan ----
// A block of the progress grid: (stage, step).
struct ProgressPlace {
    std::int16_t stage;
    std::int16_t step;
};
inline constexpr int kProgressPlanCapacity = 5;
struct ProgressPlan {
    std::int32_t points[kProgressPlanCapacity]; // points each entry removes
    ProgressPlace places[kProgressPlanCapacity];
    std::int32_t count;
    bool stageChanged; // the points reached the end of the stage
};
// The full area points of the block at (stage, step) (its progress cell).
std::int32_t progMapBlockPoints(int stage, int step);
// The index of the block's position record.
std::int32_t progMapBlockRecordIndex(int stage, int step);
// The plan of removing d points from the block at (stage, step) holding h
// points: one entry when h - d is above 0; else entry by entry (at most 5),
// each taking what is left of its block, until an entry takes what remains
// of d, the blocks run out (the last block takes all of its points) or the
// next block lies in another stage (d then ends, stageChanged set).
ProgressPlan progMapPlan(int stage, int step, std::int32_t h, std::int32_t d);
