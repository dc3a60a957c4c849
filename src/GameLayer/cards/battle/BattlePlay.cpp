// Life, mana, the aura chain, placement and fusion.
#include "GameLayer/cards/battle/BattlePlay.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/ImageFields.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

constexpr int kSoundNewAura = 53;
constexpr int kSoundSmallChain = 201;
constexpr int kSoundLargeChain = 137;
constexpr float kChainEffectX = 360.0f;

// The race a card id names: id / 100000 when that is 1..8, else 0.
int raceOfId(std::uint32_t id)
{
    const std::uint32_t race = id / 100000;
    return race >= 1 && race <= 8 ? static_cast<int>(race) : 0;
}

// With a maximum of 10, a value of 12 gives 10, 7 stays 7 and -2 gives 0.
int manaAfter(const BattleStatus* status, int value)
{
    int v = std::min(value, 99);
    if (v > status->maxMana)
        return status->maxMana;
    return std::max(v, 0);
}

} // namespace

// ---- status --------------------------------------------------------------------------------------

void batInitStatus(BattleStatus* status, int p)
{
    const BattleRule* rule = batGetRuleOf(p);
    if (status == nullptr || rule == nullptr)
        return;
    // Saved across the memset, which resets everything else in the status, the aura chain and its
    // counters included.
    const std::int8_t mark = status->abilityMark;
    std::memset(status, 0, sizeof(*status));
    status->abilityMark = mark;
    status->player = static_cast<std::uint32_t>(p);
    // A rule comes from an opponent's record or a rule choice: the status
    // keeps its ranges (life 0..99, mana 0..min(maximum, 99)) whatever it holds.
    const int maxMana = static_cast<std::int8_t>(rule->bytes[2]);
    status->life = static_cast<std::int8_t>(std::clamp<int>(static_cast<std::int8_t>(rule->bytes[0]), 0, 99));
    status->startLife = status->life;
    // The bytes are read as signed, so 0xFF counts as -1 and starts at 0. The inner max keeps the
    // upper bound at 0 or more, because std::clamp is undefined when the low bound exceeds the
    // high one. A start of 8 with a maximum of 5 begins at 5.
    status->mana = static_cast<std::int8_t>(
        std::clamp<int>(static_cast<std::int8_t>(rule->bytes[1]), 0, std::max(0, std::min(maxMana, 99))));
    status->maxMana = static_cast<std::int8_t>(maxMana);
    status->manaGain = static_cast<std::int8_t>(rule->bytes[3]);
}

int batGetLife(const BattleStatus* status) { return status != nullptr ? status->life : 0; }
int batGetMana(const BattleStatus* status) { return status != nullptr ? status->mana : 0; }
// batSetLastAura stores the value as an unsigned byte and this reads it back as signed, so -1
// survives the round trip.
int batGetLastAura(const BattleStatus* status) { return status != nullptr ? static_cast<std::int8_t>(status->lastAura) : 0; }
int batGetAuraChain(const BattleStatus* status) { return status != nullptr ? status->auraChain : 0; }
int batGetAbilityMark(const BattleStatus* status) { return status != nullptr ? status->abilityMark : 0; }

void batSetAbilityMark(BattleStatus* status, int value)
{
    if (status != nullptr)
        status->abilityMark = static_cast<std::int8_t>(value);
}

void batSetLastAura(BattleStatus* status, int value)
{
    if (status != nullptr)
        status->lastAura = static_cast<std::uint8_t>(value);
}

void batSetAuraChain(BattleStatus* status, int value)
{
    if (status != nullptr)
        status->auraChain = static_cast<std::int8_t>(value);
}

void batClearAuraChain(BattleStatus* status)
{
    if (status == nullptr)
        return;
    status->lastAura = 0;
    status->auraChain = 0;
}

// The clamp works on the int sum before narrowing: 95 + 10 gives 99 and 3 - 5 gives 0. Reaching 0
// does not end the battle by itself; batCheckLifeOut has to run afterwards.
void batAddLife(BattleStatus* status, int delta)
{
    if (status == nullptr || batIsBattleOver())
        return;
    status->life = static_cast<std::int8_t>(std::clamp(status->life + delta, 0, 99));
}

void batAddMana(BattleStatus* status, int delta)
{
    if (status != nullptr)
        status->mana = static_cast<std::int8_t>(manaAfter(status, status->mana + delta));
}

// Goes through batAddMana, so the gain is capped too: 9 mana with a gain of 3 and a maximum of 10
// ends at 10.
void batGainTurnMana(BattleStatus* status)
{
    if (status != nullptr)
        batAddMana(status, status->manaGain);
}

void batSetMana(BattleStatus* status, int value)
{
    if (status != nullptr)
        status->mana = static_cast<std::int8_t>(manaAfter(status, value));
}

void batCheckLifeOut(BattleStatus* status)
{
    if (status == nullptr || status->life > 0)
        return;
    batSetResultCode(kBattleResultDecided);
    batSetResultReason(kBattleReasonLifeOut);
    batSetLoser(status->player);
}

// Counts consecutive cards of one aura. From an empty chain, three cards of aura 2 run like this:
// the first stores the aura and sets the count to 1; the second finds 1, gives 1 mana and moves
// the count to 2; the third finds 2, gives 3 mana, boosts the units by 1 and resets both fields. A
// different aura at any point restarts the count at 1 without a bonus.
void batApplyAuraChain(BattleStatus* status, const std::uint8_t* card, BattleField* field)
{
    if (status == nullptr)
        return;
    const int aura = dbGetCardRootAura(card);
    if (aura != status->lastAura) {
        status->lastAura = static_cast<std::uint8_t>(aura);
        status->auraChain = 1;
        batPlaySE(kSoundNewAura);
        return;
    }
    const int chain = status->auraChain;
    const int p = static_cast<int>(status->player);
    // Player 0's effect starts at x = -360, the other player's at +360.
    const float x = p == 0 ? -kChainEffectX : kChainEffectX;
    if (chain == 1) {
        batAddMana(status, 1);
        batBoostUnits(field, 0);
        batPlaySE(kSoundSmallChain);
        batShowManaChange(p, 1);
        batStartEffect(kEffectSmallChain, x, 0.0f, 0.0f);
        ++status->smallChains;
    } else if (chain >= 2) {
        batAddMana(status, 3);
        batBoostUnits(field, 1);
        batPlaySE(kSoundLargeChain);
        batShowManaChange(p, 3);
        batStartEffect(kEffectLargeChain, x, 0.0f, 0.0f);
        ++status->largeChains;
    }
    // The third card closes the chain: a fourth of the same aura starts anew.
    if (chain + 1 <= 2) {
        status->auraChain = static_cast<std::int8_t>(chain + 1);
    } else {
        status->lastAura = 0;
        status->auraChain = 0;
    }
}

void batBoostUnits(BattleField* field, int amount)
{
    // The small chain passes 0 and returns here, so of the two chain bonuses only the large one
    // raises units.
    if (field == nullptr || amount < 1)
        return;
    for (BattleUnit& unit : field->units) {
        if ((unit.flags & kUnitInUse) == 0)
            continue;
        // Computed as int so the limits apply before narrowing to a byte: 99 + 1 is stored as 99.
        // Attack has a floor of 1, while HP may be 0.
        int atk = unit.base.atk + amount;
        unit.base.atk = static_cast<std::uint8_t>(atk >= 100 ? 99 : atk <= 0 ? 1 : atk);
        unit.base.hp = static_cast<std::uint8_t>(std::clamp(unit.base.hp + amount, 0, 99));
        batAddPopup(&unit, 5, amount, 0);
        batAddPopup(&unit, 7, amount, 16);
    }
}

// ---- playing cards -------------------------------------------------------------------------------

namespace {

// What a play needs from the current player, fetched once so that the checks and the changes work
// on the same objects.
struct CurrentSide {
    BattleField* field;
    BattleCardList* hand;
    BattleStatus* status;
    BattleFieldView* view;
};

// Answers false if any of the four is missing; the pointers may then be null and must not be used.
bool currentSide(CurrentSide* side)
{
    side->field = batGetFieldCurrent();
    side->hand = batGetHandCurrent();
    side->status = batGetStatusCurrent();
    side->view = batGetFieldView();
    return side->field != nullptr && side->hand != nullptr && side->status != nullptr && side->view != nullptr;
}

} // namespace

// Does not test whether the cell is already taken; batPlayCardAtCursor calls it only after finding
// no unit of either side there.
bool batProcFieldSetUnit(const BattleCardEntry* card)
{
    CurrentSide side;
    if (!currentSide(&side) || card == nullptr || card->id == 0)
        return false;
    const int c = side.view->cursorColumn;
    const int r = side.view->cursorRow;
    // Units can be placed only in columns 0 to 2. batPlayCardAtCursor tests the cursor against
    // kBattleColumns instead, so this check has to stand on its own.
    if (c < 0 || c > 2 || r < 0 || r >= kBattleRows) {
        diagPrint("batProcFieldSetUnit : Pos(%d,%d)\n", c, r);
        return false;
    }
    // A card the table does not hold is refused here, before anything is
    // taken or paid, rather than becoming a unit without a card.
    const std::uint8_t* record = dbGetCardRootData(card->index);
    if (record == nullptr)
        return false;
    const int cost = dbGetCardRootMana(record);
    if (side.status->mana < cost) {
        diagPrint("batProcFieldSetUnit : Cost(%d<=%d)\n", side.status->mana, cost);
        return false;
    }
    BattleUnit* unit = batGetFreeUnit(side.field);
    if (unit == nullptr || !batSetUnitFromCard(unit, card)) {
        diagPrint("batProcFieldSetUnit : Unit(0x%x)\n", 0u);
        return false;
    }
    // Nothing below can refuse the play, so the cell, the mana, the chain and the event are all
    // updated together.
    batSetUnitCell(unit, c, r, false);
    batSetUnitSide(unit, static_cast<int>(batGetCurrentPlayer()));
    batSetFieldCell(side.field, c, r, unit);
    // The cost is paid before the chain bonus because mana is capped. With mana and maximum at 5,
    // a cost of 3 and a bonus of 3, this order gives 2 and then 5; the reverse would stay at 5 and
    // end at 2.
    batAddMana(side.status, -cost);
    batApplyAuraChain(side.status, record, side.field);
    batSetPlayEvent(kPlayEventPlaced, unit, record);
    return true;
}

bool batProcFieldFusion(BattleUnit* unit, const BattleCardEntry* card)
{
    CurrentSide side;
    if (!currentSide(&side) || batGetDeckCurrent() == nullptr || batGetRuleCurrent() == nullptr || unit == nullptr ||
        card == nullptr || card->id == 0)
        return false;
    // A unit takes one fusion at most; batIncUnitFusionCount below is what makes the next attempt
    // stop here.
    if (unit->fusionCount >= 1)
        return false;
    // The unit's race comes from its card record, the hand card's from its id: 312345 gives race
    // 3.
    if (dbGetCardRootRace(unit->card) != raceOfId(card->id))
        return false;
    const std::uint8_t* record = dbGetCardRootData(card->index);
    if (record == nullptr)
        return false;
    const int cost = dbGetCardRootMana(record);
    if (side.status->mana < cost)
        return false;
    batFuseUnitCard(unit, record);
    batIncUnitFusionCount(unit);
    // The fused card does not become a unit of its own, so it goes to the discard pile here;
    // placing a card leaves that pile alone.
    batAddCard(batGetDiscardCurrent(), card);
    batAddMana(side.status, -cost);
    batApplyAuraChain(side.status, record, side.field);
    batSetPlayEvent(kPlayEventFused, unit, record);
    return true;
}

// The cell decides the kind of play. An opposing unit blocks it, an own unit means fusion, and an
// empty cell means placement. A card that cannot fuse with the own unit is refused, not placed
// instead.
bool batPlayCardAtCursor()
{
    BattleFieldView* view = batGetFieldView();
    BattleHandList* list = batGetHandList();
    if (view == nullptr || list == nullptr)
        return false;
    const int c = view->cursorColumn;
    const int r = view->cursorRow;
    if (c < 0 || c >= kBattleColumns || r < 0 || r >= kBattleRows)
        return false;
    BattleCardList* hand = batGetHandCurrent();
    const BattleCardEntry* card = batGetCardAt(hand, list->dragged);
    if (card == nullptr)
        return false;
    if (batGetMirroredCellUnit(batGetFieldOf(static_cast<int>(batGetOpponentIndex())), c, r) != nullptr)
        return false;
    BattleUnit* own = batGetOwnCellUnit(batGetFieldCurrent(), c, r);
    const bool played = own != nullptr ? batProcFieldFusion(own, card) : batProcFieldSetUnit(card);
    // The card leaves the hand only after success, because the play functions still read it
    // through the pointer taken from the hand, and a refused play must keep it.
    if (played)
        batTakeCardAt(hand, list->dragged);
    return played;
}

// Looks at player 0's hand, mana and rule whoever's turn it is, and at the selected card rather
// than the dragged one.
bool batIsSelectedCardPlayable()
{
    BattleHandList* list = batGetHandList();
    if (list == nullptr)
        return false;
    const BattleCardEntry* card = batGetCardAt(batGetHand0(), list->selected);
    if (card == nullptr)
        return false;
    const std::uint8_t* record = dbGetCardRootData(card->index);
    if (record == nullptr)
        return false;
    if (dbGetCardRootMana(record) > batGetMana(batGetStatus0()))
        return false;
    const BattleRule* rule = batGetRule0();
    // Without a rule there is no level limit. The play functions do not test this flag themselves.
    return rule == nullptr || (rule->flags & kRuleLevelOneOnly) == 0 || dbGetCardRootLevel(record) <= 1;
}

// Works for player 0 and does not consider mana, so a mark can appear on a cell where the play
// would still be refused for its cost.
void batUpdateCellMark()
{
    BattleFieldView* view = batGetFieldView();
    BattleHandList* list = batGetHandList();
    if (view == nullptr || list == nullptr)
        return;
    // Cleared first, so each early return below leaves no mark from an earlier cursor position.
    view->cellMark = kCellMarkNone;
    const int c = view->cursorColumn;
    const int r = view->cursorRow;
    const BattleCardEntry* card = batGetCardAt(batGetHand0(), list->dragged);
    if (card == nullptr)
        return;
    if (batGetMirroredCellUnit(batGetField1(), c, r) != nullptr)
        return;
    if (const BattleUnit* own = batGetOwnCellUnit(batGetField0(), c, r)) {
        // Here the card's race is read from its record, while batProcFieldFusion derives it from
        // the id; the mark agrees with the play only while the two match.
        const std::uint8_t* record = dbGetCardRootData(card->index);
        if (record != nullptr && dbGetCardRootRace(own->card) == dbGetCardRootRace(record) && own->fusionCount <= 0)
            view->cellMark = kCellMarkFuse;
        // An occupied own cell ends here even when fusion is impossible, so it never gets the
        // placement mark.
        return;
    }
    if (c >= 0 && c <= 2 && r >= 0 && r < kBattleRows)
        view->cellMark = kCellMarkPlace;
}

// ---- network message -----------------------------------------------------------------------------

void batClearNetMessage(std::uint8_t* message)
{
    // The buffer must hold at least kNetMessageSize bytes.
    if (message != nullptr)
        std::memset(message, 0, kNetMessageSize);
}

// Describes player 0's side. Bytes 0 to 7 stay zero, the type fills 8 to 11, and one byte each
// follows up to 18; the rest of the message stays zero. Card counts are cut to a byte, so 256
// would be written as 0.
void batFillMainStartMessage(std::uint8_t* message)
{
    if (message == nullptr)
        return;
    batClearNetMessage(message);
    image::put<std::uint32_t>(message, 8, kNetDataTypeMainStart);
    const BattleStatus* status = batGetStatus0();
    message[12] = static_cast<std::uint8_t>(batGetLife(status));
    message[13] = static_cast<std::uint8_t>(batGetMana(status));
    // Read directly to get the raw byte, so it needs its own null test; the getters around it
    // already answer 0 for a null status.
    message[14] = status != nullptr ? status->lastAura : 0;
    message[15] = static_cast<std::uint8_t>(batGetAuraChain(status));
    message[16] = static_cast<std::uint8_t>(batGetCardCount(batGetHand0()));
    message[17] = static_cast<std::uint8_t>(batGetCardCount(batGetDeck0()));
    message[18] = static_cast<std::uint8_t>(batGetCardCount(batGetDiscard0()));
}
