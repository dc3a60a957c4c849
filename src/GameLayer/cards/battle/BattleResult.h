// The end of a battle: the rank, the money and points earned with their
// bonuses, the rewards the opponent's record offers, the end decided by
// comparing lives, the grant of the result to the save data and a map-event
// battle's follow-up. Solo battles (kinds 1 to 3) earn results; the others none.
#pragma once

#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

// Reward kinds of the result list.
inline constexpr std::uint32_t kRewardItem = 3;
inline constexpr std::uint32_t kRewardPack = 4;
inline constexpr std::uint32_t kRewardCard = 5;

void batGetResult();
void batSoloResult(BattleResultData* result, std::uint32_t kind);
// Whether a reward entry of the opponent's record (12 bytes) is granted.
bool batRewardRuleCheck(const BattleResultData* result, const std::uint8_t* entry);
// Adds the money, the points and each reward to the save data: items and
// cards to their owned counts, packs to the pack stock.
void batApplyResult();
void batDecideByLife();
void batSetResultFinishEvent();
void batSetRuleBonus(float value);

std::uint32_t batGetRank();
const BattleRewardRecord* batGetMoneyRecord();
const BattleRewardRecord* batGetPointsRecord();
const BattleReward* batGetReward(int i); // null unless i is below 15
std::int32_t batGetPrizeSlot(int i);      // 0..3
std::uint8_t batGetResultFlag();
void batClearResult();
