// The 36 achievements "ACHIEVEMENT_000" to "ACHIEVEMENT_035", kept in step
// with the store client's user statistics, and the unlock queue whose thread
// "TrophyUnlockThread" reports unlocks so that the game never waits for the
// store.
//
// Achievement 0 is the reward for all the others: when 1 to 35 are achieved
// and 0 is not, the next unlock (or trophyUnlockAllClear) sets it too.
#pragma once

#include <cstdint>

inline constexpr int kAchievementCount = 36;
inline constexpr int kTrophyQueueSize = 64;

// One record of the static table, indexed by achievement number.
struct AchievementRecord {
    std::int32_t number;
    const char* apiName;
    char displayName[128];
    char description[256];
    std::uint8_t achieved;
    std::int32_t iconImage; // never set
};

// A copy of a record as the last statistics left it (false for a bad number).
bool achievementRecordGet(int number, AchievementRecord& out);

// Made by St_Init when the client starts, removed by St_Shutdown.
bool achievementsCreate();
void achievementsDestroy();
bool achievementsStatsReceived();

// The unlock queue. trophyCreate: 0 (also when it exists) or -1.
int trophyCreate();
// Stops and joins the unlock thread and frees the queue (St_Shutdown).
void trophyDestroy();
// The ready byte, set on the first frame after trophyCreate; 0 without queue.
int trophyIsReady();
// 0 queued; -1 without queue, for a number outside 0..35, or with 64 pending.
int trophyQueueUnlock(int number);
// -1 while no unlock completed the set, 0 once one did.
int trophyLastResult();
// True while numbers wait or one is being reported.
bool trophyBusy();

// Sets and stores achievement n at once, without waiting for the store.
bool steamSetAchievement(int number);
// Applies the all-unlocked rule once; true when it fired.
bool trophyUnlockAllClear();
