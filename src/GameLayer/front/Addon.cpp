/*
 * Brings what the player holds into line with the add-on switches: where a switch differs from the
 * saved given flag, that add-on's contents are handed over or taken back. A planning state queues
 * the differences, then each queue entry shows a message, waits for its confirmation and calls
 * addonGive. The contents of all add-ons sit in one shared table, which addonLoadContents has to
 * fill before the part starts; with an empty table addonGive still succeeds and the given flag is
 * set. When the queue is used up, the part returns the number of the next part.
 */
#include "GameLayer/front/Addon.h"

#include <initializer_list>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/front/AddonState.h"
#include "GameLayer/front/PartTask.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/CopyTable.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

// The row number is the add-on index that content records carry in addon, so reordering rows would
// pair flags and texts with other contents.
constexpr AddonFacts kFacts[kAddonCount] = {
    {466, 848, 849}, {467, 850, 851}, {468, 852, 853}, {469, 854, 855}, {464, 856, 857},
    {463, 858, 859}, {465, 860, 861}, {478, 862, 863}, {496, 869, 870},
};
// Add-on 6 hands nothing over when it is given, so it has nothing to take back.
constexpr int kAddonWithoutContents = 6;
constexpr int kAddonMarkA = 1;
constexpr int kAddonMarkB = 5;

// Items that a weapon ability stands for when they are in neither box.
constexpr int kAbilityItems[] = {296, 323, 324};
constexpr std::uint16_t kAbilityItemAbilities[] = {52, 53, 54};
constexpr int kPartTown = 80;
constexpr int kPartPrepareMenu = 81;
// States 1 to kAddonCount handle the add-on with index state - 1, so the end state has to stay
// above kAddonCount.
constexpr int kStatePlan = 0;
constexpr int kStateEnd = 15;

struct Contents {
    AddonContentRecord records[kAddonContentCapacity];
    std::uint16_t count;
};
Contents g_contents{};

// ---- giving ---------------------------------------------------------------------------------

// The number of a content item to give: a key item gives what its use
// counter leaves of the count, and nothing once some content record of that
// item has a count equal to the counter.
int itemCountToGive(const AddonContentRecord& record)
{
    if (record.kind == kAddonPlainItem || keyItemIndex(record.id) == kKeyItemCount)
        return record.count;
    // With the counter at 1, a count of 3 gives 2, provided no record of this item has count 1.
    // The search covers the records of all add-ons. A counter above the count gives a negative
    // result, which callers treat as nothing to give.
    const int used = keyItemUseCount(record.id);
    for (int i = 0; i < g_contents.count; ++i) {
        const AddonContentRecord& other = g_contents.records[i];
        if ((other.kind == kAddonItem || other.kind == kAddonPlainItem) && other.id == record.id &&
            other.count == used)
            return 0;
    }
    return record.count - used;
}

// The box that takes n of the item: the storage when it can, else the bag, else none.
ItemBox* boxFor(std::uint16_t id, int n)
{
    ItemBox* storage = itemGetStorage();
    if (storage != nullptr && storage->CanAddById(id, n))
        return storage;
    ItemBox* bag = itemGetBag();
    if (bag != nullptr && bag->CanAddById(id, n))
        return bag;
    return nullptr;
}

bool isItem(const AddonContentRecord& record) { return record.kind == kAddonItem || record.kind == kAddonPlainItem; }

// Checks for room without changing anything. Only items and support records can fail; a count
// below 1 passes even with full boxes, because giveOne adds nothing for it.
bool fits(const AddonContentRecord& record, PC_CHR* player)
{
    if (isItem(record)) {
        const int n = itemCountToGive(record);
        return n < 1 || boxFor(record.id, n) != nullptr;
    }
    if (record.kind == kAddonSupport) {
        OptChrStock* owned = optChrGetOwnedStock();
        return owned != nullptr && owned->CanAdd(record.id, record.count);
    }
    return true;
}

// Works out count and box afresh, so room used by earlier records is taken into account. A missing
// box or stock is skipped without a report, which is why addonGive runs fits over the whole add-on
// first.
void giveOne(const AddonContentRecord& record, PC_CHR* player)
{
    if (isItem(record)) {
        const int n = itemCountToGive(record);
        if (n >= 1)
            if (ItemBox* box = boxFor(record.id, n))
                box->AddById(record.id, true, n);
        return;
    }
    if (record.kind == kAddonSkill && player != nullptr) {
        player->AddSkill(record.id);
        player->Sort();
        return;
    }
    if (record.kind == kAddonSupport)
        if (OptChrStock* owned = optChrGetOwnedStock())
            owned->Add(record.id, record.count);
}

// ---- taking back ------------------------------------------------------------------------------

// Removes up to n of the item from the box; what is left to remove.
int removeFrom(ItemBox* box, std::uint16_t id, int n)
{
    if (box == nullptr || n <= 0)
        return n;
    const int i = box->FindById(id);
    if (i < 0)
        return n;
    // Read before the removal changes it. Asking for 5 with 3 held returns 2 for the next box;
    // with 8 held it returns 0.
    const int held = box->GetCount(i);
    box->RemoveCount(i, false, n);
    return held >= n ? 0 : n - held;
}

// Searches again after each removal, so an item spread over several entries goes completely and no
// stale index is used. The loop ends only once the item can no longer be found, so an entry with
// count 0 is still removed, with an amount of 1.
void removeEntirely(ItemBox* box, std::uint16_t id)
{
    if (box == nullptr)
        return;
    for (int i = box->FindById(id); i >= 0; i = box->FindById(id))
        box->RemoveCount(i, true, box->GetCount(i) > 0 ? box->GetCount(i) : 1);
}

bool isAbilityItem(std::uint16_t id)
{
    for (int item : kAbilityItems)
        if (item == id)
            return true;
    return false;
}

void takeBackAbilityItem(const AddonContentRecord& record, PC_CHR* player)
{
    ItemBox* bag = itemGetBag();
    ItemBox* storage = itemGetStorage();
    if (bag != nullptr && bag->FindById(record.id) >= 0) {
        removeFrom(bag, record.id, record.count);
        return;
    }
    if (storage != nullptr && storage->FindById(record.id) >= 0) {
        removeFrom(storage, record.id, record.count);
        return;
    }
    // Worn as a weapon ability: the first such slot is cleared.
    if (player == nullptr)
        return;
    ItemRecord& weapon = player->GetWeapon();
    for (int slot = 0; slot < ItemRecord::kAbilitySlots; ++slot) {
        const std::uint16_t ability = weapon.GetAbility(slot, true);
        for (std::uint16_t wanted : kAbilityItemAbilities) {
            if (ability != wanted)
                continue;
            weapon.abilities[slot] = 0;
            weapon.PackAbilities();
            return;
        }
    }
}

// Party members the player's capacity no longer covers go to the owned
// stock, as far as it has room; those it cannot take stay in the party.
void partyCapacityCheck(PC_CHR* player)
{
    OptChrStock* party = optChrGetPartyStock();
    OptChrStock* owned = optChrGetOwnedStock();
    if (player == nullptr || party == nullptr || owned == nullptr)
        return;
    std::int64_t cost = 0;
    for (int i = 0; i < party->GetLength(); ++i)
        if (party->GetId(i) > 0)
            cost += chrGetSupRecord(party->GetId(i)).capacityCost();
    // The cost is compared once, before anyone moves. With a capacity of 10 and three members
    // costing 4 each, the sum of 12 is over, and the loop then offers all three to the owned
    // stock.
    if (player->GetCap() >= cost)
        return;
    for (int i = 0; i < party->GetLength(); ++i) {
        const int id = party->GetId(i);
        if (id <= 0 || !owned->CanAdd(id, 1))
            continue;
        owned->Add(id, 1);
        party->Remove(i, false, 1);
    }
    party->Compact();
}

void removeSkill(PC_CHR* player, std::uint16_t skill)
{
    if (player != nullptr) {
        player->RemoveSkill(skill);
        player->Sort();
    }
    // The character kept with the progress loses it too.
    PC_CHR kept;
    // The kept character is edited as a local copy, so nothing changes until progSetPcChr writes
    // it back. This happens even when player is null.
    PC_CHR_copyFromProgress(kept);
    if (kept.GetChrId() != 0) {
        kept.RemoveSkill(skill);
        kept.Sort();
        progSetPcChr(kept);
    }
    // The skill named by parameter 337 has items tied to it: losing it also clears ids 278 to 294
    // from both boxes.
    if (skill == static_cast<int>(paramGetFloat(337)))
        for (std::uint16_t item = 278; item <= 294; ++item) {
            removeEntirely(itemGetBag(), item);
            removeEntirely(itemGetStorage(), item);
        }
}

void takeBackOne(const AddonContentRecord& record, PC_CHR* player)
{
    switch (record.kind) {
    case kAddonItem:
        if (isAbilityItem(record.id)) {
            takeBackAbilityItem(record, player);
        } else {
            // The bag pays first and the storage covers the rest: for a count of 5 with 3 in the
            // bag, 2 come from the storage. A null bag passes the full count on.
            const int left = removeFrom(itemGetBag(), record.id, record.count);
            removeFrom(itemGetStorage(), record.id, left);
            for (ItemBox* box : {itemGetBag(), itemGetStorage()})
                if (box != nullptr)
                    box->Sort();
        }
        break;
    case kAddonSkill:
        removeSkill(player, record.id);
        break;
    case kAddonSupport:
        // Support ids below parameter 329 are not taken back.
        if (record.id >= static_cast<int>(paramGetFloat(329)))
            for (OptChrStock* stock : {optChrGetPartyStock(), optChrGetOwnedStock()})
                if (stock != nullptr && stock->Find(record.id) >= 0)
                    stock->Remove(stock->Find(record.id), true, record.count);
        break;
    case kAddonPlainItem:
        // The record's count is ignored: all copies go, worn accessories included. The party check
        // comes last, so GetCap is read with those accessories already reset.
        removeEntirely(itemGetBag(), record.id);
        removeEntirely(itemGetStorage(), record.id);
        if (player != nullptr)
            for (int i = 0; i < 4; ++i)
                if (ItemRecord* accessory = player->GetAccessory(i); accessory != nullptr && accessory->id == record.id)
                    accessory->Reset();
        partyCapacityCheck(player);
        break;
    default:
        break;
    }
}

// ---- part 88 ------------------------------------------------------------------------------------

void openMessage(int text)
{
    const char* message = getTextDataString(text);
    VxMessageBoxOpen(kVxMessageBoxOk, "%s", message != nullptr ? message : "");
}

// Moves position past the entry it returns, so a running add-on state finds its own entry at
// queue[position - 1].
std::int32_t nextStep(DlcAdaptationWork* work)
{
    if (work->position >= work->length)
        return kStateEnd;
    return work->queue[work->position++].step;
}

std::int32_t handle(DlcAdaptationWork* work)
{
    if (work->state == kStatePlan) {
        // Frame 0 only clears the queue. Returning the same state makes step raise frame, so the
        // comparison runs on the next call.
        if (work->frame == 0) {
            work->length = 0;
            work->position = 0;
            return kStatePlan;
        }
        for (int index = 0; index < kAddonCount; ++index) {
            const bool on = addonGetSwitch(index) != 0;
            const bool given = progTestFlag(kFacts[index].givenFlag) != 0;
            // Index 2 switched on with its flag clear queues step 3 with give 1; switched off with
            // the flag set, step 3 with give 0. Equal values queue nothing.
            if (on != given)
                work->queue[work->length++] = {static_cast<std::uint8_t>(index + 1), static_cast<std::uint8_t>(on)};
        }
        return nextStep(work);
    }
    if (work->state >= 1 && work->state <= kAddonCount) {
        const int index = work->state - 1;
        const bool give = work->queue[work->position - 1].give != 0;
        if (work->frame == 0) {
            openMessage(give ? kFacts[index].giveText : kFacts[index].removeText);
            return work->state;
        }
        // Returning the unchanged state keeps frame above 0, so the box is polled without being
        // opened again.
        if (VxMessageBoxResult() != kVxMessageBoxYes)
            return work->state;
        if (give) {
            // An add-on whose contents do not all fit stays pending.
            if (addonGive(true, index)) {
                if (index == kAddonMarkA)
                    addonSetMarkA(1);
                if (index == kAddonMarkB)
                    addonSetMarkB(1);
                // Set only after a successful give, so a refused add-on still differs from its
                // switch and is queued again when the part next plans.
                progSetFlag(kFacts[index].givenFlag);
            }
        } else {
            addonGive(false, index);
            progClearFlag(kFacts[index].givenFlag);
        }
        return nextStep(work);
    }
    return kStateEnd;
}

// A state change restarts frame at 0, which handle relies on to run the opening action of a state
// once. The frame counter stops at its maximum, so a long wait cannot wrap it back to 0.
std::int32_t step(void* data)
{
    auto* work = static_cast<DlcAdaptationWork*>(data);
    if (work->state != kStateEnd) {
        const std::int32_t next = handle(work);
        if (next != work->state) {
            work->state = next;
            work->frame = 0;
        } else if (work->frame < 0x7FFFFFFF) {
            ++work->frame;
        }
        if (work->state != kStateEnd)
            return kPartStepContinue;
    }
    // The end goes on in the frame that reached it.
    if (progGetSaveKind() == 1) {
        // Save kind 1 is used up here, so it leads to the prepare menu once.
        progSetSaveKind(0);
        return kPartPrepareMenu;
    }
    return kPartTown;
}

const PartTaskPlan kPlan = {"DlcAdaptationPart", 0, sizeof(DlcAdaptationWork), "mem_DLCADAPTA", nullptr, step};

bool entry(std::int32_t, void*) { return DlcAdaptationPart(); }

} // namespace

// An index out of range yields row 0, so the reference is always valid.
const AddonFacts& addonFacts(int index) { return kFacts[index >= 0 && index < kAddonCount ? index : 0]; }

bool addonLoadContents(const void* block, std::int32_t length)
{
    if (block != nullptr && length > static_cast<std::int32_t>(sizeof g_contents.records))
        diagPrint("add-on contents: %d bytes hold more than %d records; the rest are dropped\n", length,
                  kAddonContentCapacity);
    return copyTableLoad(g_contents.records, &g_contents.count, block, length);
}

int addonContentCount() { return g_contents.count; }

// The pointer leads into the shared table, so a later load or reset changes what it shows.
const AddonContentRecord* addonContent(int i)
{
    return i >= 0 && i < g_contents.count ? &g_contents.records[i] : nullptr;
}

void addonContentsReset() { g_contents = Contents{}; }

// Giving takes two passes, so a record that does not fit returns false before anything is handed
// over. Taking back returns true even if some contents were no longer there.
bool addonGive(bool give, int index)
{
    if (index == kAddonWithoutContents)
        return true;
    PC_CHR* player = chrGetPlayer();
    if (give) {
        for (int i = 0; i < g_contents.count; ++i)
            if (g_contents.records[i].addon == index && !fits(g_contents.records[i], player))
                return false;
        for (int i = 0; i < g_contents.count; ++i)
            if (g_contents.records[i].addon == index)
                giveOne(g_contents.records[i], player);
        return true;
    }
    for (int i = 0; i < g_contents.count; ++i)
        if (g_contents.records[i].addon == index)
            takeBackOne(g_contents.records[i], player);
    return true;
}

// The same kPlan also serves dlcAdaptationGetWork to look up the work block.
bool DlcAdaptationPart() { return partTaskStart(kPlan); }

const DlcAdaptationWork* dlcAdaptationGetWork()
{
    return static_cast<const DlcAdaptationWork*>(partTaskWork(kPlan));
}

void addonRegisterParts() { partRegisterEntry(88, entry); }
