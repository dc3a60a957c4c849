// The battle stage behind the 2D screen: sixteen stage models of the stage
// area and variant, and one base model for each player, loaded by a shared
// sub-sequence of states (entered with batSetNextProc (batProcLoadStage)
// and a stored continuation, which its last state resumes).
//
// A model that is missing or fails ends its wait and simply is not in the
// scene; a load that never reports ends after kWaitLimitFrames, reported,
// as failed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/Sys3d.h"

inline constexpr int kStageModels = 16;

std::int32_t batProcLoadStage(void* user);
std::int32_t batProcWaitStage(void* user);
std::int32_t batProcLoadBases(void* user);
std::int32_t batProcWaitBases(void* user);

// Members of the stage block (null out of range or without a battle).
Sys3dModel* batGetBaseModel(int p);
const std::uint32_t* batGetBaseModelNumbers(int p); // two numbers
Sys3dModel* batGetStageModel(int i);                // 0..15
void batGetStageNumbers(std::uint32_t* area, std::uint32_t* variant); // 0 without a battle
void batStoreStageNumbers(std::uint32_t area, std::uint32_t variant);
void batStoreBaseModelNumbers(int p, std::uint32_t a, std::uint32_t b);
// The folder of the stage ("/MODEL/BG/BATTLE/%02u_%03u") and of a player's base
// ("/MODEL/BG/BASE/%02u_%03u").
void batFormatStageFolder(char* out, std::size_t size, std::uint32_t area, std::uint32_t variant);
void batFormatBaseFolder(char* out, std::size_t size, std::uint32_t a, std::uint32_t b);
// Removes the two bases and the sixteen stage models from the scene and releases them.
void batReleaseStageModels();
// Draw type 1 when on, else 2, for the bases and the stage models.
void batSetStageDrawType(bool on);
