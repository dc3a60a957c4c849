// Part 12, the card layer's practice room: the player picks an area, then a
// beaten opponent of that area, and fights it as a try battle (kind 3) in
// part 39. Coming back from the battle, the part opens the opponent list at
// once with the same area and opponent, so the player can fight again; the
// choice is kept in the try memory ("memTryBattle") until the player leaves
// the part. Over a plain background with the title plate.
#pragma once

#include <cstdint>

#include "GameLayer/cards/SysState.h"
#include "GameLayer/cards/Utility/VxAreaSelect.h"

class TaskManager;
struct GptTexture;
struct Task;

inline constexpr std::int32_t kPartTryBattle = 12;

// The try memory: kept between runs of the part.
struct TryMemory {
    std::uint8_t returnFlag; // 1 once the part was left for a battle
    std::uint32_t area;
    std::uint32_t opponent;  // mEnemyRoot index
};

// The try work ("memTryData"): one per run of the part.
struct TryWork {
    Task* bgTask;
    GptTexture* background;
    GptTexture* title;
    Task* task;
    SysState state;
    std::int32_t outcome; // 1 fight, 2 leave
    VxAreaSelectRecord areaSelect;
    std::uint32_t area;
    std::uint32_t opponent;
    VxEnemySelectRecord enemySelect;
    std::int32_t waitFrames; // frames waited for the two textures
};

inline constexpr std::int32_t kTryOutcomeFight = 1;
inline constexpr std::int32_t kTryOutcomeLeave = 2;

// Part 12's start: the memory made once, the work made anew, the task
// "tryTrainingPartMain" created; false when an allocation fails.
bool tryTrainingPartMain();
bool tryTrainingPartEntry(std::int32_t arg, void* object);
void tryRegisterPart();
std::int32_t tryTrainingTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

TryWork* tryGetWork();
TryMemory* tryGetMemory();
// The state the part runs (1-12), 0 without a part.
std::int32_t tryGetStateNumber();
