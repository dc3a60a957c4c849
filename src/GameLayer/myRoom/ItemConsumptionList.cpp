/*
 * Builds the item list of one tab and carries out the two actions taken from it, giving a present
 * and using a consumable. The list is gathered by scan, storage before bag, then ordered by
 * sortEntries; each entry remembers the box and index it came from, which is the address the two
 * action functions take. Both actions test everything first, change the player next and remove the
 * item afterwards, so an early return leaves player and box as they were. The tuning values and
 * the run's present count are read afresh on each call.
 */
#include "GameLayer/myRoom/ItemConsumptionList.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr int kItemConsumptionListParamPresentLimit = 259;
// The first of five consecutive tuning numbers, one per reaction: 136 for reaction 0 up to 140 for
// reaction 4.
constexpr int kParamHeartFirst = 136;
constexpr int kReactionVeryLike = 4;
constexpr int kParamUseOmoi = 31;
constexpr int kAbilityKeepItem = 72;
constexpr std::uint16_t kAreaSelf = 4;

ConsumptionEntry emptyEntry()
{
    ConsumptionEntry entry;
    // Filling with 0xFF makes id equal kConsumptionNone, so an unused slot can be told from a real
    // item.
    std::memset(&entry, 0xFF, sizeof entry);
    return entry;
}

int kindOf(const ConsumptionEntry& entry) { return itemGetDefinition(entry.id).GetKind(); }

// By id, then by kind keeping the id order among equal kinds: the order of
// the adjacent-swap passes, reached by one stable sort on (kind, id).
void sortEntries(ConsumptionList* list)
{
    struct Keyed {
        int kind;
        ConsumptionEntry entry;
    };
    // Static, so the 800 keyed entries stay off the stack. The buffer is shared by every call, so
    // two sorts must not run at the same time.
    static Keyed keyed[kConsumptionListCapacity];
    // The kind is looked up once per entry here, rather than on every comparison of the sort.
    for (int i = 0; i < list->count; ++i)
        keyed[i] = {kindOf(list->entries[i]), list->entries[i]};
    std::stable_sort(keyed, keyed + list->count, [](const Keyed& a, const Keyed& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.entry.id < b.entry.id;
    });
    for (int i = 0; i < list->count; ++i)
        list->entries[i] = keyed[i].entry;
}

void scan(ConsumptionList* list, int tab, ItemBox* box, std::uint16_t source, bool& full)
{
    if (box == nullptr)
        return;
    for (int i = 0; i < box->GetLength(); ++i) {
        const ItemRecord* item = box->GetItem(i);
        if (item == nullptr || item->id == 0)
            continue;
        const int count = box->GetCount(i);
        // The bag is scanned second, so an id the storage has already listed gets no second row.
        // The merged entry keeps the source and index of the first find, so an action on it
        // addresses that stack and not the bag's. This search comes before the kind test because a
        // listed id has already passed it.
        if (source == kConsumptionBag) {
            auto listed = std::find_if(list->entries, list->entries + list->count,
                                       [&](const ConsumptionEntry& e) { return e.id == item->id; });
            if (listed != list->entries + list->count) {
                // The sum stops at 0xFFFE because 0xFFFF is the count of an empty entry: 65,000
                // and 1,000 give 65,534.
                listed->count = static_cast<std::uint16_t>(std::min(0xFFFE, listed->count + count));
                continue;
            }
        }
        if (!consumptionKindInTab(tab, itemGetDefinition(item->id).GetKind()))
            continue;
        if (list->count >= kConsumptionListCapacity) {
            // The scan goes on after the list is full, since later bag items may still add their
            // count to an entry already listed.
            full = true;
            continue;
        }
        ConsumptionEntry& entry = list->entries[list->count++];
        entry.id = item->id;
        entry.source = source;
        entry.index = static_cast<std::uint16_t>(i);
        entry.count = static_cast<std::uint16_t>(count);
        // The condition groups as (tab != 1 || usable) ? 1 : 0, so entries of the other tabs are
        // usable and their effect block is not read.
        entry.usable = tab != 1 || consumptionEffectUsable(consumptionEffectCode(item->id)) ? 1 : 0;
        entry.spare = 0;
    }
}

} // namespace

bool consumptionKindInTab(int tab, int kind)
{
    switch (tab) {
    case 0: return kind == 21;
    case 1: return kind == 4 || kind == 28;
    case 2: return kind >= 23 && kind <= 27;
    case 3: return kind == 22;
    default: return false;
    }
}

bool consumptionEffectUsable(std::uint16_t effectCode)
{
    switch (effectCode) {
    case 13:
    case 45:
    case 69:
    case 70:
    case 71:
    case 72: return true;
    default: return false;
    }
}

std::uint16_t consumptionEffectCode(std::uint16_t id)
{
    std::uint8_t effect[12];
    itemGetDefinition(id).GetEffect(effect);
    // The code is stored low byte first: bytes 69 and 0 give 69, bytes 0 and 1 give 256.
    return static_cast<std::uint16_t>(effect[0] | effect[1] << 8);
}

void consumptionBuildList(ConsumptionList* list, int tab, ItemBox* storage, ItemBox* bag, OptChrStock* owned)
{
    // All 800 slots are reset, not just the used ones, so nothing of the previous tab remains
    // behind count.
    std::fill(std::begin(list->entries), std::end(list->entries), emptyEntry());
    list->count = 0;
    if (tab == 4) {
        if (owned == nullptr)
            return;
        // Sorts the owned stock itself, not a copy. Entries of this tab leave source and index at
        // 0xFFFF, as they belong to no ItemBox.
        owned->Sort();
        for (int i = 0; i < owned->GetLength() && list->count < kConsumptionListCapacity; ++i) {
            ConsumptionEntry& entry = list->entries[list->count++];
            entry.id = static_cast<std::uint16_t>(owned->GetId(i));
            entry.count = static_cast<std::uint16_t>(owned->GetCount(i));
            entry.usable = 1;
        }
        return;
    }
    bool full = false;
    scan(list, tab, storage, kConsumptionStorage, full);
    scan(list, tab, bag, kConsumptionBag, full);
    if (full)
        diagPrint("item consumption: the list holds %d entries; the rest is left out\n", kConsumptionListCapacity);
    sortEntries(list);
}

bool consumptionPresentLimitReached()
{
    // The cast drops any fraction: with a limit of 3.0 the counts 0 to 2 pass and 3 is reached.
    // consumptionGivePresent does not test this limit itself.
    return runGetItemUseCount() >= static_cast<int>(paramGetFloat(kItemConsumptionListParamPresentLimit));
}

PresentOutcome consumptionGivePresent(PC_CHR* player, ItemBox* box, int index)
{
    PresentOutcome outcome{-1, 0, false};
    const ItemRecord* item = box != nullptr ? box->GetItem(index) : nullptr;
    if (player == nullptr || item == nullptr)
        return outcome;
    // Copied out because the id is still needed after RemoveCount, when the record may no longer
    // hold this item.
    const std::uint16_t id = item->id;
    const int character = player->GetChrId();
    // Characters 1 and 11 share column 0 of the present table; character 2 reads column 1, and so
    // on.
    outcome.reaction = itemPresentValue(id, character == 11 ? 0 : character - 1);
    // A reaction the screen has no heart step for changes nothing.
    if (outcome.reaction < 0 || outcome.reaction > kReactionVeryLike)
        return outcome;
    // With heart 95 and a tuning value of 10 the sum is 105, which is stored as 100; a negative
    // value stops at 0.
    const int heart = player->GetHeart() + static_cast<int>(paramGetFloat(kParamHeartFirst + outcome.reaction));
    player->SetHeart(std::clamp(heart, 0, 100));
    // The table's amount is signed: a present the character dislikes may
    // cost omoi points. AddOmoi adds it as it comes, within 0..99,999,999.
    outcome.omoiGain = itemPresentLong(id, outcome.reaction);
    player->AddOmoi(static_cast<std::uint64_t>(outcome.omoiGain), true);
    box->RemoveCount(index, true, 1);
    statAddByKey(id, 1);
    // These bounds also keep the bit number, character - 2, within 0 to 8. A row of 0xFFFF means
    // the present has no table row.
    if (character >= 2 && character <= 10 && id > 35 && id < 136) {
        const std::uint16_t row = itemPresentRow(id);
        if (row != 0xFFFF && progTestItemDictBit(row, character - 2) == 0)
            progSetItemDictBit(row, character - 2, true);
    }
    if (outcome.reaction == kReactionVeryLike)
        runSetFavouritePresent(id);
    runSetItemUseCount(runGetItemUseCount() + 1);
    achTrigger33();
    outcome.given = true;
    return outcome;
}

ItemUseOutcome consumptionUseItem(PC_CHR* player, ItemBox* box, int index)
{
    ItemUseOutcome outcome{false, false, false, -1};
    ItemRecord* item = box != nullptr ? box->GetItem(index) : nullptr;
    if (player == nullptr || item == nullptr)
        return outcome;
    const ItemEffectBlock block = ItemEffectBlock::OfItem(*item);
    if (block.area != kAreaSelf)
        return outcome;
    // From here the item counts as tried, even when no case below finds anything to do.
    outcome.used = true;
    switch (block.code) {
    case 13:
        if (player->HasCondition(3) || player->HasCondition(4) || player->HasCondition(1) || player->HasCondition(2)) {
            player->ClearConditions();
            outcome = {true, true, false, 40};
        }
        break;
    case 45:
    case 70:
    case 72: {
        const int condition = block.code == 45 ? 1 : block.code == 70 ? 3 : 2;
        if (player->HasCondition(condition)) {
            player->ClearCondition(condition);
            outcome = {true, true, false, block.code == 45 ? 58 : block.code == 70 ? 75 : 77};
        }
        break;
    }
    // Both conditions are read before either is cleared, since the message depends on them: with
    // both present the text is 76, with condition 3 alone it is 75.
    case 71: {
        const bool third = player->HasCondition(3);
        const bool fourth = player->HasCondition(4);
        if (third)
            player->ClearCondition(3);
        if (fourth)
            player->ClearCondition(4);
        if (third || fourth)
            outcome = {true, true, false, fourth ? 76 : 75};
        break;
    }
    case 69: {
        int text = -1;
        if (itemDrainStamina(player, player, block, true, &text))
            outcome = {true, true, false, text};
        break;
    }
    default: break;
    }
    if (!outcome.applied) {
        outcome.text = 6;
        return outcome;
    }
    const std::uint16_t id = item->id;
    const battle_rules::Ability save = battle_rules::ability(player, kAbilityKeepItem);
    // With a skill value of 30, draws 1 to 30 keep the item and 31 to 100 use it up. Without the
    // skill no number is drawn.
    if (!(save && mgsRandInt(1, 100) <= save.record.value(1))) {
        box->RemoveCount(index, true, 1);
        statAddByKey(id, 1);
        outcome.consumed = true;
    }
    const float omoi = paramGetFloat(kParamUseOmoi);
    // Given even when the skill saved the item. The test also keeps a negative tuning value from
    // reaching the unsigned cast.
    if (omoi > 0.0f)
        player->AddOmoi(static_cast<std::uint64_t>(omoi), true);
    return outcome;
}
