// The progress map after a trip (part 82): the blocks of the current stage,
// each holding area points, from which the trip's result removes points one
// by one; an emptied block bursts and the marker walks on to the next, until
// the points are used up or the stage ends. The new place (stage, step, area
// points) goes into the run state.
//
// Here: the table of block positions (master-table sub-file 47), the points
// a trip removes, the revive refill of a won trip, the plan of the blocks
// the points reach, and the screen of part 82 (ProgressMapScreen.cpp) with
// the parts of the map that the boss trips' loading screen shows too.
//
// The screen's frame:
//   in:    the run state (outcome, damage, stage, step, area points), the
//          floor table's progress grid, the block table
//   does:  "ResultSetup2" plays the boss's opening animation, then loads the
//          map layout, the "end", "sleep" and "red" layouts and the map's
//          background task; the map's step machine (states 0-9) removes the
//          points one by one and walks the marker on
//   out:   the new stage, step and area points in the run state; part 80
//          (the town) or 76
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/highend/loader/KvLoader.h"

struct GptTexture;
struct ScreenLink;
struct Task;
struct TiLayout;
struct TiPart;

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
// of d without emptying its block, the blocks run out (the last block takes
// all of its points) or the next block lies in another stage (d then ends,
// stageChanged set). An entry that empties its block is followed by the next
// block (taking 0 points when nothing is left or it lies in another stage):
// the emptied block bursts and the marker walks on to it.
ProgressPlan progMapPlan(int stage, int step, std::int32_t h, std::int32_t d);

// ---- the map's parts (both screens) ----
// The blocks of a stage: the walk from its first block until the blocks run
// out or the stage changes.
std::int32_t progMapStageBlockCount(int stage);
// "floor": the stage's pattern. "map": parts "block1".."block6" with the
// stage's blocks right-aligned (its last block is part 6), the current one
// highlighted (pattern 1) and those before it hidden. "areanumber": "1" the
// blocks left with the current one, "2" the stage's blocks. "yubiwa_gage"
// and "remains_text": the player's revives.
void progMapShowFloor(TiPart* part, int stage);
void progMapShowBlocks(TiPart* part, int stage, int step);
void progMapShowAreaNumber(TiPart* part, int stage, int step);
void progMapShowRings(TiPart* part);
void progMapShowRemains(TiPart* part);
// The same as part callbacks of the map layouts (on the update message).
std::int32_t progMapRingsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t);
std::int32_t progMapRemainsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                    std::int32_t);
// The KV animations both screens show ("vorlanth_bg-fire.CL3" and the
// others of the progress folder): a file that cannot be requested is
// reported under the caller's name and gives null, which counts as loaded
// (the screen goes on without it); the release stops its control first.
KvFileWork* progMapLoadKv(const char* name, const char* caller);
bool progMapKvReady(const KvFileWork* file);
void progMapReleaseKv(KvLoaderControl& control, KvFileWork*& file);

// ---- the screen of part 82 ----
enum ProgressMapLayout : int { kProgressLayoutEnd, kProgressLayoutSleep, kProgressLayoutRed, kProgressLayoutCount };
inline constexpr int kProgressMapTextures = 5;

struct ProgressMapWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint8_t busy;
    std::uint32_t state;
    std::int32_t frames;
    KvLoaderControl fireControl;
    KvFileWork* fireFile;
    KvLoaderControl smokeControl;
    KvFileWork* smokeFile;
    std::uint8_t stage;
    std::uint8_t step;
    std::int32_t areaPoints;
    ProgressPlan plan;
    std::int32_t entry;      // the plan's entry being played
    std::int32_t removed;    // points removed of the entry
    std::int32_t planned;    // points the entry removes
    std::int32_t fullPoints; // the block's full area points
    float markerX;
    float markerY;
    float gaugeOffset;
    std::int32_t gaugeState;
    std::uint8_t show[kProgressLayoutCount];
    std::uint8_t close[kProgressLayoutCount];
    std::uint8_t closed[kProgressLayoutCount];
    std::uint8_t stageChanged;
    Task* backgroundTask;
    // Beside the record: the map texture shown, the opening's animation
    // and its frames, the layouts.
    std::int32_t shownTexture;
    KvLoaderControl openingControl;
    KvFileWork* openingFile;
    std::int32_t setUpStep;
    std::int32_t setUpFrames;
    std::uint8_t hasNext; // the current block has a block after it
    TiLayout* layout;
    TiLayout* layouts[kProgressLayoutCount];
    PopupAnim anims[kProgressLayoutCount];
};

// Part 82's entry (null from the part dispatcher): refused (null) when a
// link is given that is not ready or already open; otherwise the work
// labelled "dungeon/result/progressionResult", the revive refill, the screen
// black at once and the set-up task "ResultSetup2" (null, the work freed,
// when it cannot be made).
Task* progressionResultOpen(ScreenLink* link);
// One frame of the map's step machine (the map layout's frame runs it).
void progMapStep(ProgressMapWork* work);
// The open screen's work, null when none (tests).
ProgressMapWork* progressMapGetWork();
// The map texture of slot i (0..4), null when none.
GptTexture* progressMapTexture(int i);
// Registers part 82.
void progressMapRegisterPart();
