/*
 * Turns the end of a battle into a rank, earnings and rewards, all held in the one record that
 * batGetResultData returns. batGetResult hands that record to batSoloResult for solo battles,
 * batApplyResult then pays out what it holds, and the getters read it for display. The rule bonus
 * has to be in the record before the computation, because it is summed into both factors there.
 * The loss flag, which batDecideByLife sets when lives settle the battle, steers both the
 * computation and the follow-up of a map event.
 */
#include "GameLayer/cards/battle/BattleResult.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

float rankFactor(std::uint32_t rank)
{
    switch (rank) {
    case 4: return 2.0f;
    case 3: return 1.8f;
    case 2: return 1.5f;
    case 1: return 1.3f;
    default: return 1.0f;
    }
}

// base x factor in single precision, truncated; a product outside the
// unsigned range is clamped to it first (a negative bonus, a huge base).
std::uint32_t amountOf(std::uint32_t base, float factor)
{
    const float product = static_cast<float>(base) * factor;
    // The negated test also sends a NaN product to 0; casting a float whose truncated value does
    // not fit the unsigned type is undefined.
    if (!(product > 0.0f))
        return 0;
    // As a float this limit rounds up to 4294967296. The largest float below it, 4294967040, still
    // fits the cast.
    if (product >= 4294967295.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(product);
}

// The save's counters take signed amounts: an amount beyond that is given whole up to the limit.
std::int32_t asGain(std::uint32_t amount)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(amount, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void batGetResult()
{
    const std::uint32_t kind = batGetBattleKind();
    // For other kinds the record stays as it was, and batApplyResult, which tests no kind, pays
    // out whatever it holds.
    if (kind >= kBattleKindMapEvent && kind <= kBattleKindTry)
        batSoloResult(batGetResultData(), kind);
}

void batSoloResult(BattleResultData* result, std::uint32_t kind)
{
    const BattleStatus* status = batGetStatus0();
    if (result == nullptr || status == nullptr)
        return;
    const std::uint8_t* q = batGetRuleRecord(batGetPlayerData(1));
    const std::int32_t n = static_cast<std::int32_t>(dbGetEnemyRootNumber(q));
    const int d = batGetCardCount(batGetDeck0());

    // Lives come first and the deck only splits an undamaged finish: 2 lives lost give rank 0 and
    // 1 gives rank 1, while with none lost (or some gained) 30 cards give 4, 20 give 3 and 10 give
    // 2.
    const int lost = status->startLife - status->life;
    if (lost >= 2)
        result->rank = 0;
    else if (lost == 1)
        result->rank = 1;
    else
        result->rank = d >= 25 ? 4 : d >= 15 ? 3 : 2;

    if (q != nullptr && (q[0] & 0x1) != 0)
        dbSetEnemyBeaten(q);

    // A loss forces rank 0 whatever the lives gave and leaves early, so money, points and rewards
    // keep what the record held before the call.
    if (batIsPlayer0Lost() != 0) {
        dbCardStatCountUp2(n);
        result->rank = 0;
        dbCardStatBest(n, 0);
        return;
    }
    dbCardStatCountUp(n);
    dbCardStatBest(n, static_cast<std::uint16_t>(result->rank));
    VxTrophyCountParam6();

    const float factor = rankFactor(result->rank);
    std::uint32_t moneyBase = dbGetEnemyRootMoneyBase(q);
    std::uint32_t pointsBase = dbGetEnemyRootPointsBase(q);
    // Integer division drops the remainder: a base of 100 becomes 33 before the factor applies.
    if (kind == kBattleKindTry) {
        moneyBase /= 3;
        pointsBase /= 3;
    }
    const float auraTerm = static_cast<float>(status->smallChains + 2 * status->largeChains) * 0.1f;
    result->money.kind = 1;
    result->money.base = moneyBase;
    // The terms add up instead of compounding: rule bonus 0.5, rank 4 (2.0), no ability bonus, and
    // 3 small and 1 large chains ((3 + 2) x 0.1 = 0.5) make 3.0, so a base of 100 pays 300.
    result->money.factor = (result->ruleBonus + factor) + result->abilityMoneyBonus + auraTerm;
    result->money.amount = amountOf(moneyBase, result->money.factor);
    const float deckTerm = static_cast<float>(d) * 0.1f;
    result->points.kind = 2;
    result->points.base = pointsBase;
    result->points.factor = (result->ruleBonus + factor) + result->abilityPointsBonus + deckTerm;
    result->points.amount = amountOf(pointsBase, result->points.factor);

    result->rewardCount = 0;
    using Group = const std::uint8_t* (*)(const std::uint8_t*, int);
    // A group's index also picks its reward kind, so both arrays must keep the same order.
    const Group groups[3] = {dbGetEnemyGroup0, dbGetEnemyGroup1, dbGetEnemyGroup2};
    const std::uint32_t kinds[3] = {kRewardItem, kRewardPack, kRewardCard};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 5; ++i) {
            const std::uint8_t* entry = groups[g](q, i);
            if (entry == nullptr || !batRewardRuleCheck(result, entry) || result->rewardCount >= kBattleRewardSlots)
                continue;
            // Granted entries are packed from slot 0 without gaps, which lets readers stop at
            // rewardCount.
            BattleReward& reward = result->rewards[result->rewardCount++];
            reward.kind = kinds[g];
            reward.id = image::get<std::uint32_t>(entry, 4);
            reward.count = entry[8];
        }
    for (std::int32_t& slot : result->prizeSlots)
        slot = -1;
}

bool batRewardRuleCheck(const BattleResultData* result, const std::uint8_t* entry)
{
    // An entry with id 0 is refused whatever its rule says.
    if (result == nullptr || entry == nullptr || image::get<std::uint32_t>(entry, 4) == 0)
        return false;
    const std::int8_t rule = static_cast<std::int8_t>(entry[0]);
    const std::int16_t threshold = image::get<std::int16_t>(entry, 2);
    switch (rule) {
    case 0: return true;
    // The rank is compared as an unsigned number: a negative threshold never grants.
    case 1: return result->rank >= static_cast<std::uint32_t>(static_cast<std::int32_t>(threshold));
    // A percentage: with a draw from 0 to 99, a threshold of 30 wins on 0 to 29.
    case 2: return threshold > mgsRandInt(0, 99);
    default: return false;
    }
}

// Nothing marks the result as paid, so each call adds it again; batProcResultCompute calls this
// once, right after batGetResult.
void batApplyResult()
{
    const BattleResultData* result = batGetResultData();
    if (result == nullptr)
        return;
    dbAddMoney(asGain(result->money.amount));
    dbAddRubp(asGain(result->points.amount));
    const std::uint32_t count = std::min<std::uint32_t>(result->rewardCount, kBattleRewardSlots);
    for (std::uint32_t i = 0; i < count; ++i) {
        const BattleReward& reward = result->rewards[i];
        const std::int32_t n = static_cast<std::int32_t>(reward.count);
        if (reward.kind == kRewardItem || reward.kind == kRewardCard)
            dbAddOwnedCount(reward.id, n);
        else if (reward.kind == kRewardPack)
            vxPackStockAdd(reward.id, n);
    }
}

void batDecideByLife()
{
    const BattleStatus* s0 = batGetStatus0();
    const BattleStatus* s1 = batGetStatus1();
    if (s0 == nullptr || s1 == nullptr)
        return;
    batSetResultReason(kBattleReasonByLife);
    if (s0->life != s1->life) {
        batSetResultCode(kBattleResultDecided);
        batSetPlayer0Lost(s0->life < s1->life ? 1 : 0);
    } else {
        batSetResultCode(kBattleResultDraw);
        // A draw counts as a loss for player 0, so code testing the flag takes the losing branch.
        batSetPlayer0Lost(1);
    }
    if (BattlePlayEvent* ev = batGetPlayEvent())
        ev->kind = kPlayEventByLife;
}

void batSetResultFinishEvent()
{
    if (batGetBattleKind() != kBattleKindMapEvent)
        return;
    const std::uint8_t* event = batGetSourceRecord();
    std::uint32_t a1 = 0, a2 = 0, a3 = 0;
    if (dbGetEventRecordArgs(event, &a1, &a2, &a3) == 0)
        return;
    // Going back to the previous point takes both a loss and a clear bit 0x4; with the bit set,
    // the event's actions run after a loss too.
    if (batIsPlayer0Lost() != 0 && (a3 & 0x4) == 0)
        dbSetPointId(dbGetPrevPointId());
    else
        dbRunEventActions(event);
}

void batSetRuleBonus(float value)
{
    // batClearResult wipes this bonus with the rest of the record, so a clear has to come before
    // the set.
    if (BattleResultData* result = batGetResultData())
        result->ruleBonus = value;
}

std::uint32_t batGetRank() { return batGetResultData() != nullptr ? batGetResultData()->rank : 0; }
const BattleRewardRecord* batGetMoneyRecord() { return batGetResultData() != nullptr ? &batGetResultData()->money : nullptr; }
const BattleRewardRecord* batGetPointsRecord() { return batGetResultData() != nullptr ? &batGetResultData()->points : nullptr; }

const BattleReward* batGetReward(int i)
{
    BattleResultData* result = batGetResultData();
    // The bound is the array size, not rewardCount: slots past the count are returned too.
    return result != nullptr && i >= 0 && i < kBattleRewardSlots ? &result->rewards[i] : nullptr;
}

std::int32_t batGetPrizeSlot(int i)
{
    BattleResultData* result = batGetResultData();
    return result != nullptr && i >= 0 && i < 4 ? result->prizeSlots[i] : 0;
}

std::uint8_t batGetResultFlag() { return batGetResultData() != nullptr ? batGetResultData()->flag : 0; }

void batClearResult()
{
    if (BattleResultData* result = batGetResultData())
        std::memset(result, 0, sizeof(*result));
}
