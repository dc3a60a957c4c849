// Card lists, the two shuffles, the field grids with their searches and the
// unit model slots.
#include <cstring>
#include <utility>

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// A null source blanks the entry, so a caller may pass no card and still leave a defined slot.
void copyEntry(BattleCardEntry* target, const BattleCardEntry* source)
{
    if (source != nullptr)
        *target = *source;
    else
        *target = BattleCardEntry{};
}

bool cellInRange(int c, int r) { return c >= 0 && c < kBattleColumns && r >= 0 && r < kBattleRows; }

// The grid is stored column by column, kBattleRows cells to a column. A cell holds the unit's
// index plus one, so 3 means units[2] and 0 an empty cell; numbers out of range also read as
// empty.
BattleUnit* unitOfCell(BattleField* field, int c, int r)
{
    if (field == nullptr || !cellInRange(c, r))
        return nullptr;
    int number = field->grid[c * kBattleRows + r];
    if (number < 1 || number > kBattleUnitCount)
        return nullptr;
    return &field->units[number - 1];
}

} // namespace

// ---- card lists --------------------------------------------------------------------------------

bool batDrawCard(BattleCardList* list, BattleCardEntry* out)
{
    if (list == nullptr || list->count == 0 || list->count > kBattleListCapacity)
        return false;
    // The top of the list is its end: with 3 cards the count drops to 2 and cards[2] is handed
    // out, then blanked. A null out discards the card.
    --list->count;
    if (out != nullptr)
        *out = list->cards[list->count];
    list->cards[list->count] = BattleCardEntry{};
    return true;
}

bool batReturnDeckCard(BattleCardList* list, const BattleCardEntry* card, bool shuffle)
{
    if (list == nullptr || list->count >= kBattleListCapacity)
        return false;
    // Index 0 is the bottom, the last to be drawn, so the cards above move up one place first. The
    // capacity check keeps the shifted last card inside the array.
    std::memmove(&list->cards[1], &list->cards[0], sizeof(BattleCardEntry) * list->count);
    copyEntry(&list->cards[0], card);
    ++list->count;
    if (shuffle)
        batShuffleCards(list);
    return true;
}

bool batAddCard(BattleCardList* list, const BattleCardEntry* card)
{
    // An id of 0 marks an empty slot, so such an entry is refused rather than counted as a card.
    if (list == nullptr || card == nullptr || card->id == 0 || list->count >= kBattleListCapacity)
        return false;
    list->cards[list->count] = *card;
    ++list->count;
    return true;
}

bool batInsertHandCard(BattleCardList* list, const BattleCardEntry* card)
{
    // A player owns 40 cards in all, so a full hand cannot take another:
    // the insert is refused and the hand stays as it was.
    if (list == nullptr || list->count >= kBattleListCapacity)
        return false;
    // Holes left by batRemoveCardAt or batTakeCardAt must be closed first: the shift below moves
    // just the first count entries and would miss a card lying past a hole. Compacting also
    // recounts the list, hence the second capacity check.
    batCompactCards(list);
    if (list->count >= kBattleListCapacity)
        return false;
    std::memmove(&list->cards[1], &list->cards[0], sizeof(BattleCardEntry) * list->count);
    copyEntry(&list->cards[0], card);
    ++list->count;
    if (BattleHandList* hand = batGetHandList()) {
        // Points the insert animation at the new card, which lands at index 0.
        hand->insertIndex = 0;
        hand->insertCounter = 8;
    }
    return true;
}

// Overwrites the slot without touching the count, even when an empty slot gains a card or a card
// is blanked by a null; batCompactCards brings the count back in line.
bool batPutCardAt(BattleCardList* list, int i, const BattleCardEntry* card)
{
    if (list == nullptr || i < 0 || i >= kBattleListCapacity)
        return false;
    copyEntry(&list->cards[i], card);
    return true;
}

void batRemoveCardAt(BattleCardList* list, int i)
{
    if (list == nullptr || i < 0 || i >= list->count || i >= kBattleListCapacity)
        return;
    list->cards[i] = BattleCardEntry{};
    --list->count;
}

BattleCardEntry batTakeCardAt(BattleCardList* list, int i)
{
    if (list == nullptr || i < 0 || i >= kBattleListCapacity || i >= list->count)
        return BattleCardEntry{};
    // The slot is blanked, not closed up, so the other cards keep their indexes until
    // batCompactCards runs. A slot that was already empty does not lower the count.
    BattleCardEntry taken = list->cards[i];
    list->cards[i] = BattleCardEntry{};
    if (taken.id != 0)
        --list->count;
    return taken;
}

// Keeps the cards in order and derives the count from the ids instead of trusting the old one: ids
// 5, 0, 7 become 5, 7, 0 with a count of 2.
void batCompactCards(BattleCardList* list)
{
    if (list == nullptr)
        return;
    int kept = 0;
    for (int i = 0; i < kBattleListCapacity; ++i) {
        if (list->cards[i].id == 0)
            continue;
        // The copy is needed because kept can equal i; blanking the slot first would otherwise
        // lose the card.
        BattleCardEntry entry = list->cards[i];
        list->cards[i] = BattleCardEntry{};
        list->cards[kept++] = entry;
    }
    list->count = static_cast<std::uint16_t>(kept);
}

BattleCardEntry* batGetCardAt(BattleCardList* list, int i)
{
    if (list == nullptr || i < 0 || i >= list->count || i >= kBattleListCapacity)
        return nullptr;
    return &list->cards[i];
}

int batGetCardCount(const BattleCardList* list) { return list != nullptr ? list->count : 0; }

int batShuffleCards(BattleCardList* list)
{
    if (list == nullptr)
        return 0;
    int count = list->count > kBattleListCapacity ? kBattleListCapacity : list->count;
    if (count < 2)
        return list->count;
    for (int i = 0; i < count; ++i)
        std::swap(list->cards[i], list->cards[mgsRandInt(0, count - 1)]);
    return list->count;
}

void batShuffleKeepOpening(BattleCardList* list)
{
    if (list == nullptr)
        return;
    int count = list->count > kBattleListCapacity ? kBattleListCapacity : list->count;
    if (count < 5) {
        batShuffleCards(list);
        return;
    }
    // The first five cards become the next five draws, the first card on
    // top. Below ten cards the five swaps of the outer pairs would overlap
    // and undo each other, so the whole list is reversed (what the swaps
    // give for nine and ten cards); below eleven nothing is drawn at random.
    if (count < 10) {
        for (int i = 0, j = count - 1; i < j; ++i, --j)
            std::swap(list->cards[i], list->cards[j]);
        return;
    }
    // Draws come from the end, so with 12 cards index 0 goes to 11 and is drawn first, and index 4
    // goes to 7.
    for (int i = 0; i < 5; ++i)
        std::swap(list->cards[i], list->cards[count - 1 - i]);
    // The last five places now hold the opening and must stay out of the swaps: with 12 cards i
    // runs over 5 and 6, and the highest partner asked for is 6.
    for (int i = 5; i < count - 5; ++i)
        std::swap(list->cards[i], list->cards[mgsRandInt(0, count - 6)]);
}

// ---- field ------------------------------------------------------------------------------------------

BattleUnit* batGetFieldUnit(int c, int r)
{
    if (!cellInRange(c, r))
        return nullptr;
    if (BattleUnit* unit = unitOfCell(batGetField0(), c, r))
        return unit;
    // Field 1 keeps its grid mirrored by column; on seven columns, column 1 is read from its
    // column 5. Field 0 is asked first and wins if both hold a unit here.
    return unitOfCell(batGetField1(), kBattleColumns - 1 - c, r);
}

BattleUnit* batGetOwnCellUnit(BattleField* field, int c, int r) { return unitOfCell(field, c, r); }

BattleUnit* batGetMirroredCellUnit(BattleField* field, int c, int r)
{
    if (!cellInRange(c, r))
        return nullptr;
    return unitOfCell(field, kBattleColumns - 1 - c, r);
}

bool batSetFieldCell(BattleField* field, int c, int r, BattleUnit* unit)
{
    if (field == nullptr || !cellInRange(c, r))
        return false;
    // 0 means empty, so a null unit clears the cell and a unit without kUnitInUse is not entered
    // in the grid.
    std::uint8_t number = 0;
    if (unit != nullptr) {
        if ((unit->flags & kUnitInUse) != 0)
            number = static_cast<std::uint8_t>(unit->number);
        unit->state |= kUnitEntered;
    }
    field->grid[c * kBattleRows + r] = number;
    return true;
}

// Searches round the array from the last slot handed out and returns null after a full circle. The
// unit is numbered index + 1, the form the grid cells and unitOfCell depend on.
BattleUnit* batGetFreeUnit(BattleField* field)
{
    if (field == nullptr)
        return nullptr;
    int start = field->freeIndex;
    if (start < 0 || start >= kBattleUnitCount)
        start = 0;
    int index = start;
    do {
        BattleUnit* unit = &field->units[index];
        if (batIsUnitFree(unit)) {
            batSetUnitNumber(unit, index + 1);
            field->freeIndex = static_cast<std::int16_t>(index);
            return unit;
        }
        index = (index + 1) % kBattleUnitCount;
    } while (index != start);
    field->freeIndex = static_cast<std::int16_t>(start);
    return nullptr;
}

namespace {
// Counts occupied cells in three columns as seen from field, with other's columns mirrored into
// the same view. A cell counts once even if both fields have a unit there.
int countColumns(BattleField* field, BattleField* other, int first)
{
    if (field == nullptr)
        return 0;
    int count = 0;
    for (int c = first; c < first + 3; ++c)
        for (int r = 0; r < kBattleRows; ++r)
            if (unitOfCell(field, c, r) != nullptr || batGetMirroredCellUnit(other, c, r) != nullptr)
                ++count;
    return count;
}

template <typename Fn>
void forEachUnit(BattleField* field, Fn fn)
{
    if (field == nullptr)
        return;
    for (BattleUnit& unit : field->units)
        fn(unit);
}
} // namespace

int batCountFarColumns(BattleField* field, BattleField* other) { return countColumns(field, other, 4); }
int batCountNearColumns(BattleField* field, BattleField* other) { return countColumns(field, other, 0); }

void batFieldResetUnitStates(BattleField* field)
{
    forEachUnit(field, [](BattleUnit& unit) {
        // States are cleared on unused units too; the idle animation and the cell effect concern
        // just those in use.
        batClearUnitStates(&unit);
        if ((unit.flags & kUnitInUse) != 0) {
            batPlayUnitIdle(&unit);
            batStopCellEffect(&unit);
        }
    });
}

void batFieldIdleUnits(BattleField* field)
{
    forEachUnit(field, [](BattleUnit& unit) {
        if ((unit.flags & kUnitInUse) != 0) {
            batPlayUnitIdle(&unit);
            batStopCellEffect(&unit);
        }
    });
}

void batFieldResetAttacks(BattleField* field)
{
    forEachUnit(field, [](BattleUnit& unit) { batClearUnitAttack(&unit); });
}

void batFieldClearBonuses(BattleField* field)
{
    forEachUnit(field, [](BattleUnit& unit) {
        cardParamClear(&unit.bonus);
        unit.state &= ~(kUnitRaisedAtk | kUnitHealed);
    });
}

void batFieldClearFlag12(BattleField* field)
{
    forEachUnit(field, [](BattleUnit& unit) { unit.state &= ~kUnitAbilityTarget; });
}

bool batStepUnitSlides()
{
    bool sliding = false;
    for (int p = 0; p < 2; ++p)
        forEachUnit(batGetFieldOf(p), [&sliding](BattleUnit& unit) {
            // The result is gathered in a flag rather than returned early, so each unit of both
            // fields takes its step in the same frame.
            if (batStepUnitSlide(&unit))
                sliding = true;
        });
    return sliding;
}

// ---- unit models --------------------------------------------------------------------------------------

BattleUnitModel* batGetFreeModelData()
{
    BattleMainData* battle = batGetMainData();
    if (battle == nullptr)
        return nullptr;
    // The search starts after the slot found last, so a slot just released is not the first to be
    // reused. The slot is not marked here: until kModelInUse is set on it, a later search may
    // return it again.
    int start = battle->modelSearch % kBattleModelSlots;
    int index = start;
    while ((battle->models[index].flags & kModelInUse) != 0) {
        index = (index + 1) % kBattleModelSlots;
        if (index == start)
            return nullptr;
    }
    battle->modelSearch = static_cast<std::uint16_t>((index + 1) % kBattleModelSlots);
    return &battle->models[index];
}

void batReleaseUnitModel(BattleUnitModel* slot)
{
    if (slot == nullptr)
        return;
    slot->flags &= ~kModelInUse;
    sys3dRemoveModelFromScene(&slot->model);
    // The animations are reached through the model's obj, so they go before sys3dReleaseModel. The
    // null check lets batReleaseUnitModels pass slots that hold no model.
    if (slot->model.obj != nullptr)
        ism2ObjReleaseAnimations(slot->model.obj);
    for (Sys3dAnime& anime : slot->anime)
        sys3dReleaseAnimeWork(&anime);
    sys3dReleaseModel(&slot->model);
    slot->flags = 0;
    slot->animationBank = 0;
    slot->currentAnime = 0;
    slot->requestedMask = 0;
    slot->boundMask = 0;
}

void batReleaseUnitModels()
{
    BattleMainData* battle = batGetMainData();
    if (battle == nullptr)
        return;
    for (BattleUnitModel& slot : battle->models)
        batReleaseUnitModel(&slot);
}

void batSetUnitModelsDrawType(bool on)
{
    BattleMainData* battle = batGetMainData();
    if (battle == nullptr)
        return;
    for (BattleUnitModel& slot : battle->models)
        if ((slot.flags & kModelInUse) != 0)
            sys3dSetModelDrawType(&slot.model, on ? 1 : 2);
}

void batSetUnitModelAnime(BattleUnitModel* slot, std::uint32_t type)
{
    // Records the type and nothing more; no animation is started here.
    if (slot != nullptr)
        slot->currentAnime = type;
}
