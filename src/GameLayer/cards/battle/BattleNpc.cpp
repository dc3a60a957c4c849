/*
 * Drives the NPC's turn as a chain of per-frame states that share one BattleNpcWork.
 * batAiNextStage loads a script stage, batAiCheckCondition and batAiCheckAction test it, and a
 * failed test advances the stage index and loads the next one. A check runs through AiActionTable
 * and leaves its result in the work: a hand index, a cell and, for attack and defense, a target.
 * batAiExecute then turns that result into a cursor play or ends the turn. Order matters inside a
 * check, because the hand scores of some actions read the target and column that the field search
 * stored just before.
 */
#include "GameLayer/cards/battle/BattleNpc.h"

#include <cstring>

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr int kTurnBannerEffect = 11;
constexpr int kStagesPerBlock = 5;
// One past the last column (6), so a row without an opposing unit compares as farther away than a
// row that has one.
constexpr std::int32_t kNoTargetColumn = 7;
constexpr int kRaces = 9;

// ---- the NPC's side --------------------------------------------------------------------------

struct NpcSide {
    BattleNpcWork* work;
    BattlePlayerData* player;
    BattleStatus* status;
    BattleCardList* hand;
    BattleField* own;
    // Read this field through batGetMirroredCellUnit, so that a column and row name the same board
    // cell as they do on the NPC's own field.
    BattleField* opposing;
};

// Collects the pointers for whoever is the current player and answers false if one of them is
// null. Callers return early on false, which is why the helpers taking an NpcSide use its members
// without testing them again.
bool npcSide(NpcSide* side)
{
    const int p = static_cast<int>(batGetCurrentPlayer());
    side->work = batGetNpcWork();
    side->player = batGetPlayerData(p);
    side->status = batGetStatusOf(p);
    side->hand = batGetHandOf(p);
    side->own = batGetFieldOf(p);
    side->opposing = batGetFieldOf(batOtherSide(p));
    return side->work != nullptr && side->player != nullptr && side->status != nullptr && side->hand != nullptr &&
           side->own != nullptr && side->opposing != nullptr;
}

const std::uint8_t* cardRecord(const BattleCardEntry& entry) { return dbGetCardRootData(entry.index); }

// Out-of-range races fold into 0, which keeps the result usable as an index into raceCounts. Such
// cards therefore count as the same race as those of race 0.
int raceOf(const std::uint8_t* card)
{
    const int race = dbGetCardRootRace(card);
    return race >= 0 && race < kRaces ? race : 0;
}

// Both sides' units stand on the same cells, so a cell is free only when the own field and the
// mirrored opposing field are both empty there.
bool cellFree(const NpcSide& side, int c, int r)
{
    return batGetOwnCellUnit(side.own, c, r) == nullptr && batGetMirroredCellUnit(side.opposing, c, r) == nullptr;
}

// A hand card the NPC may play now: a card, affordable, and by its attribute
// kept back until the NPC's life is low (5: life 2 or less, 6: life 1 or less).
bool playable(const NpcSide& side, const BattleCardEntry& entry)
{
    if (entry.id == 0)
        return false;
    const std::uint8_t* card = cardRecord(entry);
    if (card == nullptr || dbGetCardRootMana(card) > batGetMana(side.status))
        return false;
    const int life = batGetLife(side.status);
    if (entry.attribute == 5 && life > 2)
        return false;
    if (entry.attribute == 6 && life > 1)
        return false;
    return true;
}

const BattleCardEntry* chosenCard(const NpcSide& side) { return batGetCardAt(side.hand, side.work->handIndex); }

// ---- lanes: the opposing units in front of the NPC, row by row ---------------------------------

struct Lane {
    BattleUnit* nearest; // the opposing unit in the smallest column 1..6, or null
    int nearestColumn;   // its column, 7 when none
    int count;           // opposing units in columns 1..6
};

// Walks each row from column 6 down to 1 and overwrites the nearest unit at every hit, so the last
// one written has the smallest column. With units in columns 5 and 2 the lane ends as nearest
// column 2, count 2.
void lanes(const NpcSide& side, Lane out[kBattleRows])
{
    for (int r = 0; r < kBattleRows; ++r) {
        out[r] = Lane{nullptr, kNoTargetColumn, 0};
        for (int c = kBattleColumns - 1; c >= 1; --c) {
            BattleUnit* unit = batGetMirroredCellUnit(side.opposing, c, r);
            if (unit == nullptr)
                continue;
            out[r].nearest = unit;
            out[r].nearestColumn = c;
            ++out[r].count;
        }
    }
}

// The best scored cell: rows 0..2, in each row columns 6 down to 0; a higher
// score takes the cell, an equal one (above 0) on a random bit.
bool bestCell(BattleNpcWork* work, int* column, int* row)
{
    int best = 0;
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = kBattleColumns - 1; c >= 0; --c) {
            // Cell scores are stored row by row: row 1, column 2 is at index 1 * 7 + 2 = 9. The
            // functions that fill cellScores must use the same layout.
            const int score = work->cellScores[r * kBattleColumns + c];
            if (score > best || (score == best && best > 0 && mgsRandInt(0, 1) == 0)) {
                best = score;
                *column = c;
                *row = r;
            }
        }
    return best > 0;
}

void chooseCell(BattleNpcWork* work, int c, int r)
{
    work->column = static_cast<std::int16_t>(c);
    work->row = static_cast<std::int16_t>(r);
}

// The best scored cell becomes the choice, and the nearest opposing unit of
// its row the target (types 1 and 4); 0 when no cell scored.
int chooseCellFacing(BattleNpcWork* work, const Lane lane[kBattleRows])
{
    int column = 0, row = 0;
    if (!bestCell(work, &column, &row))
        return 0;
    chooseCell(work, column, row);
    work->targetUnit = lane[row].nearest;
    work->targetColumn = lane[row].nearestColumn;
    diagPrint("---> Set Pos (%d,%d)\n", column, row);
    return 1;
}

// ---- select functions ----------------------------------------------------------------------------

// A select function gives each hand card a score (0: not selected). In
// scoring mode the scores are stored; in filtering mode every selected card
// is marked.
struct SelectContext {
    int auraColour;   // AURA BONUS: the colour chosen for this hand, 0 none
    int fusableFound; // FUSION: an own unit can take a card
};
using AiScore = int (*)(const NpcSide& side, const SelectContext& context, const std::uint8_t* card, int value);

// Needs the column and target that batAiFieldDefense stored. Next to the target (distance 1) type
// 1 is favoured, 5 + 10 = 15 against 4 for type 2; farther back type 2 gets 14 and types 3 and 4
// get 7. An Atk that covers the target's HP adds 50, which outweighs the type preference.
int scoreDefense(const NpcSide& side, const SelectContext&, const std::uint8_t* card, int)
{
    const int type = dbGetCardRootType(card);
    int score = type == 1 ? 5 : type == 2 ? 4 : (type == 3 || type == 4) ? 3 : 0;
    const BattleUnit* target = side.work->targetUnit;
    if (target != nullptr) {
        const int d = side.work->targetColumn - side.work->column;
        if (d == 1) {
            if (type == 1)
                score += 10;
        } else if (type == 2) {
            score += 10;
        } else if (type == 3 || type == 4) {
            score += 4;
        }
        if (dbGetCardRootAtk(card) >= batGetUnitHp(target))
            score += 50;
    }
    return score;
}

// Depends on raceCounts, which runSelect refreshes through batAiCountFusableRaces before scoring.
// With value 0, types 1 and 2 score 2 and go ahead of other types; with another value each card of
// a fusable race scores 1 and the tie is broken at random.
int scoreFusion(const NpcSide& side, const SelectContext& context, const std::uint8_t* card, int value)
{
    if (!context.fusableFound || side.work->raceCounts[raceOf(card)] <= 0)
        return 0;
    const int type = dbGetCardRootType(card);
    return value == 0 && (type == 1 || type == 2) ? 2 : 1;
}

int scoreAura(const NpcSide&, const SelectContext& context, const std::uint8_t* card, int)
{
    if (context.auraColour == 0 || dbGetCardRootAura(card) != context.auraColour)
        return 0;
    // Subtracting from 99 makes the cheapest card of the colour win: cost 2 gives 97, cost 5 gives
    // 94.
    return 99 - dbGetCardRootMana(card);
}

// Reads the column and target stored by batAiFieldAttack. With the target two columns ahead, a
// type 1 card without Early March that survives the target's Atk drops from 10 to 2, so it is
// picked behind cards without that restriction. The bonus for covering the target's HP still
// applies, giving 12 or 20.
int scoreAttack(const NpcSide& side, const SelectContext&, const std::uint8_t* card, int)
{
    const int type = dbGetCardRootType(card);
    if (type != 1 && type != 2)
        return 0;
    const BattleUnit* target = side.work->targetUnit;
    int score = 10;
    if (target != nullptr && side.work->targetColumn - side.work->column == 2 && type != 2 &&
        dbFindCardSkillSlot(card, kSkillEarlyMarch) < 0) {
        // It would meet the target in one march: a card the target's Atk kills is left out.
        if (dbGetCardRootHp(card) <= batGetUnitAtk(target))
            return 0;
        score = 2;
    }
    if (target != nullptr && dbGetCardRootAtk(card) >= batGetUnitHp(target))
        score += 10;
    return score;
}

// The value decides which of types 3 and 4 is ranked by Int: 0 ranks type 4, another value ranks
// type 3. The other type scores a flat 1, so it remains a fallback. The added 1 keeps a card with
// Int 0 selectable, since 0 means not selected.
int scoreSupport(const NpcSide&, const SelectContext&, const std::uint8_t* card, int value)
{
    const int type = dbGetCardRootType(card);
    if (type != 3 && type != 4)
        return 0;
    const bool byInt = type == 3 ? value != 0 : value == 0;
    return byInt ? dbGetCardRootInt(card) + 1 : 1;
}

int scoreManaMore(const NpcSide&, const SelectContext&, const std::uint8_t* card, int n)
{
    const int cost = dbGetCardRootMana(card);
    return cost >= n ? cost : 0;
}

// Cheaper cards score higher and the limit itself still counts: with n = 3, cost 3 gives 1, cost 1
// gives 3 and cost 4 gives 0.
int scoreManaLess(const NpcSide&, const SelectContext&, const std::uint8_t* card, int n)
{
    const int cost = dbGetCardRootMana(card);
    return cost <= n ? n - cost + 1 : 0;
}

int scoreAtkMore(const NpcSide&, const SelectContext&, const std::uint8_t* card, int n)
{
    const int atk = dbGetCardRootAtk(card);
    return atk >= n ? atk : 0;
}

int scoreMoveMore(const NpcSide&, const SelectContext&, const std::uint8_t* card, int n)
{
    const CardParam* param = dbGetCardRootParam(card);
    const int move = param != nullptr ? param->byte6 : 0;
    return move >= n ? move : 0;
}

// The random score makes the choice among matching cards vary from turn to turn. When used as a
// filter only its being above 0 matters.
int scoreType(const NpcSide&, const SelectContext&, const std::uint8_t* card, int t)
{
    return dbGetCardRootType(card) == t ? mgsRandInt(1, 5) : 0;
}

// The card must have the ability, and the NPC must be able to pay for the card and the ability
// together; playable has tested the card's own cost alone. Cost 3 with ability cost 2 needs 5 mana
// and scores 94, so lower totals win.
int scoreSkill(const NpcSide& side, const SelectContext&, const std::uint8_t* card, int id)
{
    const int slot = dbFindCardAbilitySlot(card, static_cast<std::uint32_t>(id));
    const std::uint8_t* ability = slot >= 0 ? dbGetCardAbility(card, slot) : nullptr;
    if (ability == nullptr)
        return 0;
    // The sum is made in 64 bits so that adding the two costs cannot overflow before the
    // comparison.
    const long long total = static_cast<long long>(dbGetCardRootMana(card)) + dbGetAbilityCost(ability);
    if (batGetMana(side.status) < total)
        return 0;
    return static_cast<int>(99 - total);
}

// The aura colour of the AURA BONUS action: the NPC's last aura, or the aura
// of the hand whose cards are cheapest on average among those with more than
// one card and an average the NPC can pay twice.
int auraColour(const NpcSide& side)
{
    const int last = batGetLastAura(side.status);
    if (last != 0)
        return last;
    int count[5] = {};
    int mana[5] = {};
    for (int i = 0; i < side.hand->count && i < kBattleListCapacity; ++i) {
        const BattleCardEntry& entry = side.hand->cards[i];
        if (entry.id == 0)
            continue;
        const std::uint8_t* card = cardRecord(entry);
        const int aura = dbGetCardRootAura(card);
        // Keeps the aura usable as an index into the five-entry arrays. Aura 0 is counted here but
        // skipped by the search below, which starts at 1.
        if (aura < 0 || aura > 4)
            continue;
        ++count[aura];
        mana[aura] += dbGetCardRootMana(card);
    }
    int colour = 0;
    float best = 100.0f;
    for (int aura = 1; aura <= 4; ++aura) {
        if (count[aura] <= 1)
            continue;
        const float average = static_cast<float>(mana[aura]) / static_cast<float>(count[aura]);
        // With 6 mana, two cards costing 2 and 4 average 3, and 3 * 2 = 6 is still payable.
        // Another colour averaging 2 would replace it; on an equal average the lower colour number
        // stays.
        if (average * 2.0f <= static_cast<float>(batGetMana(side.status)) && average < best) {
            best = average;
            colour = aura;
        }
    }
    if (colour == 0)
        diagPrint("---> Select Aura Color (CARD_AURA_NON)\n");
    return colour;
}

// ---- the action table ------------------------------------------------------------------------------

using AiCheck = int (*)(const AiPair& action, const AiPair& filter);

// The field search runs first because scoreDefense compares the cards with the target and cell it
// stores. If no row needs defending, the hand is not scored at all.
int checkDefense(const AiPair& action, const AiPair& filter)
{
    return batAiFieldDefense(action) > 0 && batAiSelectHand(action, filter) > 0 ? 1 : 0;
}
// The card comes first here: batAiFieldFusion looks for a unit of the chosen card's race, so it
// needs the hand index set by batAiSelectHand.
int checkFusion(const AiPair& action, const AiPair& filter)
{
    return batAiSelectHand(action, filter) > 0 && batAiFieldFusion(action) > 0 ? 1 : 0;
}
// Shared by the actions whose cell depends on the card: batAiPlaceDefault scores cells by the type
// and attribute of the card that batAiSelectHand has just chosen.
int checkPlace(const AiPair& action, const AiPair& filter)
{
    return batAiSelectHand(action, filter) > 0 && batAiPlaceDefault(action, filter) > 0 ? 1 : 0;
}
// As with defense, the cell and target are settled before the hand is scored, since scoreAttack
// reads both.
int checkAttack(const AiPair& action, const AiPair& filter)
{
    return batAiFieldAttack(action) > 0 && batAiSelectHand(action, filter) > 0 ? 1 : 0;
}
int checkNever(const AiPair&, const AiPair&) { return 0; }
int checkRandom(const AiPair&, const AiPair&)
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    // An empty hand has no index to draw: no card is chosen and the NPC passes.
    side.work->handIndex = side.hand->count > 0 ? static_cast<std::int16_t>(mgsRandInt(0, side.hand->count - 1)) : -1;
    // The cell is drawn from columns and rows 0 to 2 without testing mana or occupancy. The play
    // itself decides, and batAiExecute ends the turn when batPlayCardAtCursor answers false.
    side.work->column = static_cast<std::int16_t>(mgsRandInt(0, 2));
    side.work->row = static_cast<std::int16_t>(mgsRandInt(0, 2));
    return 1;
}

// AiActionTable: per type its select function (none for PASS, ITEM and
// RANDOM) and its check function (none for PASS, whose stage is skipped).
struct AiAction {
    AiScore select;
    AiCheck check;
};
// Indexed directly by the type number in the script, so the row order must match the action enum
// in the header, and a new type needs a row at its own position.
constexpr AiAction AiActionTable[kAiActionTypes] = {
    {nullptr, nullptr},             // PASS
    {scoreDefense, checkDefense},   // DEFENSE
    {scoreFusion, checkFusion},     // FUSION
    {scoreAura, checkPlace},        // AURA BONUS
    {scoreAttack, checkAttack},     // Attack
    {scoreSupport, checkPlace},     // SUPPORT
    {scoreManaMore, checkPlace},    // MANA more
    {scoreManaLess, checkPlace},    // MANA less
    {scoreAtkMore, checkPlace},     // ATK more
    {scoreMoveMore, checkPlace},    // MOVE more
    {scoreType, checkPlace},        // TYPE
    {nullptr, checkNever},          // ITEM
    {scoreSkill, checkPlace},       // SKILL
    {nullptr, checkRandom},         // RANDOM
};

// Runs the select function of a type over the hand: scores or marks. A type
// outside the table selects nothing.
void runSelect(const NpcSide& side, const AiPair& pair, bool scoring)
{
    if (pair.type < 0 || pair.type >= kAiActionTypes || AiActionTable[pair.type].select == nullptr)
        return;
    SelectContext context{};
    if (pair.type == kAiAuraBonus) {
        diagPrint("---> Select Hand type AURA BONUS\n");
        context.auraColour = auraColour(side);
    }
    // Done for an action as well as a filter, because scoreFusion needs fresh raceCounts in both
    // roles.
    if (pair.type == kAiFusion)
        context.fusableFound = batAiCountFusableRaces();
    std::int32_t* out = scoring ? side.work->scores : side.work->marks;
    for (int i = 0; i < side.hand->count && i < kBattleListCapacity; ++i) {
        const BattleCardEntry& entry = side.hand->cards[i];
        // Skipped cards keep whatever the output array held, so callers must have zeroed it. A
        // card that cannot be played then stays at 0, not selected.
        if (!playable(side, entry))
            continue;
        const int score = AiActionTable[pair.type].select(side, context, cardRecord(entry), pair.value);
        out[i] = scoring ? score : (score > 0 ? 1 : 0);
    }
}

// The index is not bounded here. After stage 4 it becomes 5, batAiNextStage finds no stage for it
// and passes the turn.
std::int32_t nextStage(void* user, BattleNpcWork* work)
{
    ++work->stageIndex;
    batSetNextProc(user, batAiNextStage);
    return 0;
}

// The stage the work points at (the search's current one).
AiStage currentStage(const BattleNpcWork* work)
{
    AiStage stage{};
    if (work->stage != nullptr) {
        // The stage is a byte pointer into the record, so its eight words (32 bytes) are copied
        // out instead of being read through a cast pointer, which could break alignment and
        // aliasing rules. Their order is action, filter, then the two conditions.
        std::int32_t words[8];
        std::memcpy(words, work->stage, sizeof words);
        stage = AiStage{{words[0], words[1]}, {words[2], words[3]}, {{words[4], words[5]}, {words[6], words[7]}}};
    }
    return stage;
}

} // namespace

// ---- choices ------------------------------------------------------------------------------------------

bool batAiGetStage(const std::uint8_t* body, int life, int index, AiStage* out)
{
    const std::uint8_t* stage = index >= 0 && index < kStagesPerBlock ? dbGetEnemyAIStage(body, life, index) : nullptr;
    if (stage == nullptr || out == nullptr)
        return false;
    // A temporary work holding just the stage pointer lets currentStage do the decoding, so the
    // word order is defined in one place and the battle's shared work is not touched.
    BattleNpcWork view{};
    view.stage = stage;
    *out = currentStage(&view);
    return true;
}

bool batAiConditionHolds(const AiPair& condition)
{
    const std::uint32_t value = static_cast<std::uint32_t>(condition.value);
    const std::uint32_t turn = batGetTurnNumber();
    const std::uint32_t mana = static_cast<std::uint32_t>(batGetMana(batGetStatusCurrent()));
    switch (condition.type) {
    case DB_AI_CON_EACH_TURN:
        // A value of 0 holds on each turn and also keeps the modulo from dividing by zero. A value
        // of 3 holds on turns 3, 6, 9 and so on.
        return value == 0 || turn % value == 0;
    case DB_AI_CON_TURN:
        return turn == value;
    // These two compare against their names: the programs were tuned on them.
    case DB_AI_CON_MANA_MORE:
        return value >= mana;
    case DB_AI_CON_MANA_LESS:
        return value <= mana;
    default:
        // DB_AI_CON_NON and unknown types hold, so a stage can leave one or both of its conditions
        // unused.
        return true;
    }
}

// Rebuilds raceCounts from the own units that have not been fused yet. The answer is 1 or 0, not a
// number of races; the counts themselves are read from the work.
int batAiCountFusableRaces()
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    std::memset(side.work->raceCounts, 0, sizeof side.work->raceCounts);
    int any = 0;
    for (const BattleUnit& unit : side.own->units) {
        if ((unit.flags & kUnitInUse) == 0 || unit.card == nullptr || unit.fusionCount != 0)
            continue;
        ++side.work->raceCounts[raceOf(unit.card)];
        any = 1;
    }
    return any;
}

int batAiSelectHand(const AiPair& action, const AiPair& filter)
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    BattleNpcWork* work = side.work;
    // Reset before scoring so that a failed selection does not leave the card of an earlier stage
    // chosen.
    work->handIndex = -1;
    if (side.hand->count == 0) {
        diagPrint("---> Not applicable !!\n");
        return 0;
    }
    std::memset(work->scores, 0, sizeof work->scores);
    std::memset(work->marks, 0, sizeof work->marks);
    runSelect(side, action, true);
    runSelect(side, filter, false);
    // The filter is a preference, not a requirement. The first pass takes the best scored card
    // that is also marked; if there is none, the second ignores the marks. With scores 11 and 20
    // and only the first card marked, the 11 wins. A filter without a select function marks
    // nothing, so the second pass decides.
    for (bool useMarks : {true, false}) {
        int taken = -1;
        for (int i = 0; i < side.hand->count && i < kBattleListCapacity; ++i) {
            const int score = work->scores[i];
            if (score <= 0 || (useMarks && work->marks[i] <= 0))
                continue;
            // An equal score replaces the current pick on a random bit, so of three equal cards
            // the last is taken half the time and the other two a quarter each.
            if (taken < 0 || score > work->scores[taken] || (score == work->scores[taken] && mgsRandInt(0, 1) == 0))
                taken = i;
        }
        if (taken >= 0) {
            work->handIndex = static_cast<std::int16_t>(taken);
            return 1;
        }
    }
    return 0;
}

int batAiFieldFusion(const AiPair& pair)
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    diagPrint("---> Check Field Fusion !!\n");
    const BattleCardEntry* entry = chosenCard(side);
    if (entry == nullptr)
        return 0;
    const int race = raceOf(cardRecord(*entry));
    // Counted again here so the result does not depend on which select functions ran before, as
    // this function is also called for a fusion filter.
    batAiCountFusableRaces();
    if (side.work->raceCounts[race] <= 0)
        return 0;
    for (int i = 0; i < kBattleColumns; ++i) {
        // Value 0 searches from column 6 back to 0, another value from 0 upward. The first unfused
        // unit of the card's race wins, with rows 0 to 2 tried in each column.
        const int c = pair.value == 0 ? kBattleColumns - 1 - i : i;
        for (int r = 0; r < kBattleRows; ++r) {
            const BattleUnit* unit = batGetOwnCellUnit(side.own, c, r);
            if (unit != nullptr && unit->fusionCount == 0 && raceOf(unit->card) == race) {
                chooseCell(side.work, c, r);
                return 1;
            }
        }
    }
    return 0;
}

int batAiPlaceDefault(const AiPair& action, const AiPair& filter)
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    diagPrint("---> Check Field Default !!\n");
    // A fusion filter tries to fuse the chosen card onto an own unit first. If no unit matches,
    // the card is placed on a free cell as usual.
    if (filter.type == kAiFusion && batAiFieldFusion(filter) > 0)
        return 1;
    const BattleCardEntry* entry = chosenCard(side);
    if (entry == nullptr)
        return 0;
    const std::uint8_t* card = cardRecord(*entry);
    const int t = dbGetCardRootType(card);
    // The card's attribute, when 1 to 4, names the type of unit it wants directly in front of it.
    // Other attributes give 0.
    const int a = entry->attribute >= 1 && entry->attribute <= 4 ? static_cast<int>(entry->attribute) : 0;
    BattleNpcWork* work = side.work;
    std::memset(work->cellScores, 0, sizeof work->cellScores);
    for (int c = 2; c >= 0; --c)
        for (int r = 0; r < kBattleRows; ++r) {
            if (!cellFree(side, c, r))
                continue;
            // The base is a small random number so that placement varies. Type 3 gets 1 to 3 plus
            // the column, which leans it toward the front: 3 to 5 in column 2 against 1 to 3 in
            // column 0.
            int score = t == 3 ? mgsRandInt(1, 3) + c : mgsRandInt(1, 5);
            const BattleUnit* front = batGetOwnCellUnit(side.own, c + 1, r);
            if (front != nullptr && dbGetCardRootType(front->card) == a) {
                // The bonus grows with what the card's type looks for in the unit ahead: damage
                // for type 3, Atk for type 4, HP for type 2. A type 4 card behind a matching unit
                // of Atk 3 gets 30 plus its random 1 to 5, which beats a cell without a match.
                const int b = t == 3   ? batGetUnitDamage(front) + 1
                              : t == 4 ? batGetUnitAtk(front)
                              : t == 2 ? batGetUnitHp(front)
                                       : c;
                score += 10 * b;
            }
            work->cellScores[r * kBattleColumns + c] = score;
        }
    int column = 0, row = 0;
    if (!bestCell(work, &column, &row))
        return 0;
    chooseCell(work, column, row);
    diagPrint("---> Set Card (ID:%u / Usage:%u)  Pos (%d,%d)\n", entry->id, entry->attribute, column, row);
    return 1;
}

int batAiFieldAttack(const AiPair& action)
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    BattleNpcWork* work = side.work;
    work->targetUnit = nullptr;
    work->targetColumn = kNoTargetColumn;
    Lane lane[kBattleRows];
    lanes(side, lane);
    const bool emptyLane = lane[0].count == 0 || lane[1].count == 0 || lane[2].count == 0;
    std::memset(work->cellScores, 0, sizeof work->cellScores);
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = 2; c >= 0; --c) {
            if (!cellFree(side, c, r))
                continue;
            // The base favours the front: columns 0, 1 and 2 give 1, 6 and 11.
            int score = 5 * c + 1;
            const int hp = lane[r].nearest != nullptr ? batGetUnitHp(lane[r].nearest) : 0;
            // With value 0 an open row is preferred, so its column 2 scores 11 + 50 = 61 while
            // occupied rows keep at most 11. Otherwise the weakest nearest unit attracts: HP 30
            // adds 20, so column 2 there scores 31, but column 0 facing HP 5 scores 1 + 45 = 46.
            if (action.value == 0 && emptyLane) {
                if (lane[r].count == 0)
                    score += 50;
            } else if (lane[r].nearest != nullptr && hp < 50) {
                score += 50 - hp;
            }
            work->cellScores[r * kBattleColumns + c] = score;
        }
    return chooseCellFacing(work, lane);
}

int batAiFieldDefense(const AiPair& action)
{
    NpcSide side;
    if (!npcSide(&side))
        return 0;
    BattleNpcWork* work = side.work;
    work->targetUnit = nullptr;
    work->targetColumn = kNoTargetColumn;
    // The farthest column at which an opposing unit counts as a threat; zero or a negative value
    // means 3.
    const int deadLine = action.value <= 0 ? 3 : action.value;
    Lane lane[kBattleRows];
    lanes(side, lane);
    std::memset(work->cellScores, 0, sizeof work->cellScores);
    for (int r = 0; r < kBattleRows; ++r) {
        if (lane[r].count <= 0 || lane[r].nearestColumn > deadLine)
            continue;
        // One own unit between column 0 and the nearest opposing unit is enough for the row to
        // count as guarded, and it is then left alone.
        int guards = 0;
        for (int c = 0; c < lane[r].nearestColumn; ++c)
            guards += batGetOwnCellUnit(side.own, c, r) != nullptr ? 1 : 0;
        if (guards > 0)
            continue;
        for (int c = 0; c < lane[r].nearestColumn; ++c)
            if (cellFree(side, c, r))
                work->cellScores[r * kBattleColumns + c] = 5 * (kBattleColumns - lane[r].nearestColumn) + c;
    }
    return chooseCellFacing(work, lane);
}

int batAiCheck(const AiPair& action, const AiPair& filter)
{
    // A type outside the table has no check: its stage is skipped like PASS.
    if (action.type <= kAiPass || action.type >= kAiActionTypes || AiActionTable[action.type].check == nullptr)
        return 0;
    return AiActionTable[action.type].check(action, filter);
}

void batAiPass()
{
    // The event set here is also what makes batAiExecute skip its own play, since that runs only
    // while the event kind is 0.
    batClearAuraChain(batGetStatusCurrent());
    batSetPlayEvent(kPlayEventTurnEnd, nullptr, nullptr);
}

// ---- states -------------------------------------------------------------------------------------------

std::int32_t batProcNpcAi(void* user)
{
    if (!batIsEffectStopped(kTurnBannerEffect))
        return 0;
    diagPrint("###### NPC AI turn %d ######\n", static_cast<int>(batGetTurnNumber()));
    // The event must be cleared before the stages run: a kind left over from an earlier play would
    // make batAiExecute skip the card chosen this turn.
    batClearPlayEvent();
    batClearNpcWork();
    batSetNextProc(user, batAiNextStage);
    return 0;
}

std::int32_t batAiNextStage(void* user)
{
    NpcSide side;
    if (!npcSide(&side)) {
        batAiPass();
        batSetNextProc(user, batAiExecute);
        return 0;
    }
    BattleNpcWork* work = side.work;
    // Each stage starts from clean scores and no target, so a target found by a failed attack or
    // defense stage cannot affect the hand scores of a later one.
    std::memset(work->scores, 0, sizeof work->scores);
    std::memset(work->marks, 0, sizeof work->marks);
    std::memset(work->cellScores, 0, sizeof work->cellScores);
    work->targetUnit = nullptr;
    work->targetColumn = kNoTargetColumn;
    const std::uint8_t* body = batGetNpcDeck(side.player);
    const int index = work->stageIndex;
    // The life is read for the lookup and selects the block, while the index selects the stage
    // inside it. An index outside 0 to 4 gives null, which ends the turn below.
    work->stage = index >= 0 && index < kStagesPerBlock ? dbGetEnemyAIStage(body, batGetLife(side.status), index) : nullptr;
    if (work->stage == nullptr) {
        diagPrint("---> Data is NULL !! Pass !!\n");
        batAiPass();
        batSetNextProc(user, batAiExecute);
        return 0;
    }
    batSetNextProc(user, batAiCheckCondition);
    return 0;
}

std::int32_t batAiCheckCondition(void* user)
{
    BattleNpcWork* work = batGetNpcWork();
    if (work == nullptr)
        return 0;
    const AiStage stage = currentStage(work);
    if (batAiConditionHolds(stage.conditions[0]) && batAiConditionHolds(stage.conditions[1])) {
        batSetNextProc(user, batAiCheckAction);
        return 0;
    }
    return nextStage(user, work);
}

std::int32_t batAiCheckAction(void* user)
{
    BattleNpcWork* work = batGetNpcWork();
    if (work == nullptr)
        return 0;
    const AiStage stage = currentStage(work);
    // On failure the work may still hold a hand index or cell from the half-finished check. The
    // next stage overwrites them or the turn is passed, so they are not played.
    if (batAiCheck(stage.action, stage.filter) < 1)
        return nextStage(user, work);
    batSetNextProc(user, batAiExecute);
    return 0;
}

std::int32_t batAiExecute(void* user)
{
    NpcSide side;
    BattleFieldView* view = batGetFieldView();
    BattleHandList* list = batGetHandList();
    BattlePlayEvent* event = batGetPlayEvent();
    if (!npcSide(&side) || view == nullptr || list == nullptr || event == nullptr) {
        // A kind other than 0 means batAiPass has already decided the turn. The hand index is
        // ignored then, even if an earlier stage left one behind.
        batAiPass();
    } else if (event->kind == 0) {
        BattleNpcWork* work = side.work;
        if (work->handIndex >= 0) {
            // The play takes the dragged card: the chosen one, for this play only.
            list->selected = work->handIndex;
            list->dragged = work->handIndex;
            view->cursorColumn = work->column;
            view->cursorRow = work->row;
            const bool played = batPlayCardAtCursor();
            // Put back to -1 whether or not the play succeeded, so the card does not stay marked
            // as dragged after this call.
            list->dragged = -1;
            if (!played)
                batAiPass();
        } else if (work->itemNumber != 0) {
            batSetPlayEvent(kPlayEventItem, nullptr, nullptr);
            batSetPlayEventValue(work->itemNumber);
            batSetPlayEventPair(work->itemColumn, work->itemRow);
        } else {
            batAiPass();
        }
    }
    // Each path leads here, so a played card, an item and a pass are all handed on to the same
    // dispatch state.
    batSetNextProc(user, batProcActionDispatch);
    return 0;
}
