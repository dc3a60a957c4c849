/*
 * Edits a working copy of one saved deck beside a stock list of the owned cards. Adding, removing
 * and replacing move copies between the two, keeping each stock entry's freeCount in step with the
 * deck slots, then refresh the type counts and the list of stock entries shown. deckEditLoad has
 * to run before deckStockBuild, because the stock subtracts the copies it finds in the working
 * deck. The saved record stays as it was until deckProcRootDeckRemake writes the working deck
 * back. The layout functions at the end are independent of this and work on the two panels' config
 * slots.
 */
#include "GameLayer/cards/battle/DeckEdit.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

// The database's sort lists the editor orders cards through.
constexpr int kSortListFree = 0;
constexpr int kSortListDeck = 3;

bool validSlot(std::int32_t slot) { return slot >= 0 && slot < kDeckEditSlots; }

int rarityOf(std::uint32_t cardId) { return dbGetCardRootRare(dbGetCardRootById(cardId)); }

// Picks the lowest gap, so after deckEditRemove empties slot 5 of a full deck the next added card
// lands in slot 5, not at the end.
std::int32_t firstEmptySlot(const DeckEditData& deck)
{
    for (std::int32_t s = 0; s < kDeckEditSlots; ++s)
        if (deck.cardIds[s] == 0)
            return s;
    return -1;
}

// Looks at all slots, not just the first deck.count, because removals leave gaps. An id of 0 would
// count the empty slots.
std::int32_t copiesInDeck(const DeckEditData& deck, std::uint32_t cardId)
{
    return static_cast<std::int32_t>(std::count(std::begin(deck.cardIds), std::end(deck.cardIds), cardId));
}

// A card leaves the deck: the count never goes below 0, even when a saved
// deck's stored count was lower than its cards.
void countDown(DeckEditData& deck)
{
    if (deck.count > 0)
        --deck.count;
}

// The ids of ids[0..n) sorted through sort list n by key and order into out
// (packed; ids without a card record drop out, a card of the table's first
// row follows the sorted ones); false when the list could not be built.
bool sortCardIds(int listNumber, const std::uint32_t* ids, std::uint32_t n, int key, int order, std::uint32_t* out,
                 std::uint32_t* outCount)
{
    // out needs room for n ids. On false, neither out nor outCount has been written, so callers
    // can keep their old order.
    std::vector<DeckEntry> entries;
    entries.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t index = 0;
        if (ids[i] != 0 && dbFindCardIndex(ids[i], &index))
            entries.push_back(DeckEntry{ids[i], index, 0});
    }
    // An n of 0 fails, but a list holding nothing except empty or unknown ids succeeds with a
    // count of 0; the sort is skipped for it.
    if (n == 0 || (!entries.empty() && !dbSortCardEntries(listNumber, entries.data(),
                                                          static_cast<int>(entries.size()), key, order)))
        return false;
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        out[i] = entries[i].cardId;
    *outCount = static_cast<std::uint32_t>(entries.size());
    return true;
}

// One panel geometry. x counts 32-unit steps, so a stock panel at 18 starts at 576.
struct LayoutRow {
    std::uint16_t cellWidth, cellHeight, columns, rows;
    std::uint16_t x[2]; // deck panel, stock panel (32-unit steps)
};
// The index into this table is the layout number kept in a config slot, and wideLayout tests the
// same numbers, so reordering rows changes what stored layouts mean.
constexpr LayoutRow kLayouts[kDeckLayoutCount] = {
    {114, 160, 3, 2, {1, 18}},
    {114, 160, 4, 2, {1, 15}},
    {83, 117, 4, 3, {1, 18}},
    {83, 117, 5, 3, {1, 16}},
};
constexpr std::uint16_t kLayoutY = 3;

// Rows 1 and 3 have the wider grids: 4 x 114 = 456 and 5 x 83 = 415, against 342 and 332 for rows
// 0 and 2.
bool wideLayout(std::uint32_t layout) { return layout == 1 || layout == 3; }

} // namespace

// ---- the working deck ------------------------------------------------------------------------------

bool deckEditLoad(DeckEditWork* work, int key, int order)
{
    if (work == nullptr)
        return false;
    // Reset before the lookup, so a missing record leaves a fresh deck rather than the previous
    // one's cards.
    work->deck = DeckEditData{};
    const DeckRecord* saved = dbGetDeckData(work->deckIndex);
    if (saved == nullptr)
        return false;
    DeckEditData& deck = work->deck;
    deck.count = saved->cardCount;
    std::uint32_t ids[kDeckEditSlots] = {};
    for (int s = 0; s < kDeckEditSlots; ++s)
        ids[s] = dbGetDeckCardId(saved, s);
    // The stored count is outside input: it names at most the 40 entries.
    const std::uint32_t stored = std::min<std::uint32_t>(saved->cardCount, kDeckEditSlots);
    if (key == kDeckSortKeepOrder) {
        // Keeping the order copies every slot, gaps and entries beyond the stored count included;
        // the sorted path takes only the first stored entries.
        std::copy(std::begin(ids), std::end(ids), deck.cardIds);
    } else {
        // The first entries, as many as the count, sorted and packed from
        // slot 0 (in their order when the list is held elsewhere).
        std::uint32_t sorted = 0;
        if (stored > 0 && !sortCardIds(kSortListDeck, ids, stored, key, order, deck.cardIds, &sorted))
            std::copy(ids, ids + stored, deck.cardIds);
    }
    deckDataCopyCount(&deck);
    return true;
}

// Recomputes typeCounts from the slots. deck->count is only compared with the result: a mismatch
// is printed and the count stays as it is, so callers adjust the count themselves before calling.
void deckDataCopyCount(DeckEditData* deck)
{
    if (deck == nullptr)
        return;
    std::fill(std::begin(deck->typeCounts), std::end(deck->typeCounts), 0u);
    std::uint32_t counted = 0;
    for (std::uint32_t id : deck->cardIds) {
        const std::uint8_t* card = id != 0 ? dbGetCardRootById(id) : nullptr;
        if (card == nullptr)
            continue;
        ++counted;
        const int type = dbGetCardRootType(card);
        // A card whose type is out of range still counts as a card but goes into no type bucket.
        if (type >= 0 && type < kDeckTypeCount)
            ++deck->typeCounts[type];
    }
    if (counted != deck->count)
        diagPrint("deckDataCopyCount : Count Error !!\n");
}

// Sorting also closes gaps: cards in slots 0, 2 and 5 end up in 0 to 2 and the count becomes 3.
// Ids without a card record disappear from the deck here. If the sort list cannot be built, the
// deck is unchanged.
void deckEditSort(DeckEditWork* work, int key, int order)
{
    if (work == nullptr)
        return;
    DeckEditData& deck = work->deck;
    std::uint32_t sorted[kDeckEditSlots] = {};
    std::uint32_t n = 0;
    if (!sortCardIds(kSortListFree, deck.cardIds, kDeckEditSlots, key, order, sorted, &n))
        return;
    std::fill(std::begin(deck.cardIds), std::end(deck.cardIds), 0u);
    std::copy(sorted, sorted + n, deck.cardIds);
    deck.count = n;
    deckDataCopyCount(&deck);
}

// Checks the copy and rarity limits, then writes the slot. It leaves deck->count, the type counts
// and the stock to the caller.
int deckEditPutCard(DeckEditData* deck, std::uint32_t cardId, std::int32_t slot)
{
    if (deck == nullptr || !validSlot(slot))
        return kDeckEditNothing;
    int copies = 0;
    int rarity1 = 0;
    for (std::int32_t s = 0; s < kDeckEditSlots; ++s) {
        // The limits are tested on the deck as it would look afterwards, with cardId already in
        // the slot. Swapping one rarity 1 card for another therefore passes even when the deck is
        // at that limit.
        const std::uint32_t id = s == slot ? cardId : deck->cardIds[s];
        if (id == 0)
            continue;
        copies += id == cardId ? 1 : 0;
        rarity1 += rarityOf(id) == 1 ? 1 : 0;
    }
    // Copies are tested first, so a placement that breaks both limits reports the copies.
    if (copies > kDeckMaxCopies)
        return kDeckEditTooManyCopies;
    if (rarity1 > kDeckMaxRarity1)
        return kDeckEditTooManyRarity1;
    deck->cardIds[slot] = cardId;
    return kDeckEditOk;
}

// Empties a slot without touching the count or the stock; an already empty slot also answers
// kDeckEditOk.
int deckEditClearSlot(DeckEditData* deck, std::int32_t slot, bool shift)
{
    if (deck == nullptr || !validSlot(slot))
        return kDeckEditNothing;
    if (shift) {
        // Copying forward is valid on this overlap because the destination starts before the
        // source. For the last slot the range is empty and only the line below has an effect.
        std::copy(deck->cardIds + slot + 1, deck->cardIds + kDeckEditSlots, deck->cardIds + slot);
        deck->cardIds[kDeckEditSlots - 1] = 0;
    } else {
        deck->cardIds[slot] = 0;
    }
    return kDeckEditOk;
}

// ---- the stock ---------------------------------------------------------------------------------------

void deckStockRebuildShown(DeckStock* stock)
{
    // shown holds indices into entries, not card ids. Any rebuild can move them, so a shownIndex
    // is good only until the next edit, sort or build.
    if (stock == nullptr)
        return;
    stock->shownCount = 0;
    const std::uint32_t entries = std::min<std::uint32_t>(stock->entryCount, kDeckStockCapacity);
    for (std::uint32_t i = 0; i < entries; ++i)
        if (stock->entries[i].freeCount > 0)
            stock->shown[stock->shownCount++] = i;
}

// Rebuilds the stock from the owned cards in sorted order, up to kDeckStockCapacity entries. If
// the owned list cannot be built, the stock ends up empty.
void deckStockBuild(DeckEditWork* work, int key, int order)
{
    if (work == nullptr)
        return;
    DeckStock& stock = work->stock;
    stock.entryCount = 0;
    stock.shownCount = 0;
    if (dbCardSortListBuildOwned(0)) {
        dbCardSortListSortOwned(key, order);
        for (const DbNode* node = dbCardSortListFirstOwned(); node != nullptr && stock.entryCount < kDeckStockCapacity;
             node = dbCardSortListNextOwned(node)) {
            const OwnedEntry* owned = dbGetOwnedEntry(node->value);
            const int count = owned != nullptr ? owned->count : 0;
            // Owning 3 with 1 in the deck gives a freeCount of 2. A deck holding more copies than
            // are owned gives a negative one, which keeps the entry out of the shown list.
            stock.entries[stock.entryCount++] = DeckStockEntry{
                node->value, static_cast<std::uint8_t>(count),
                static_cast<std::int8_t>(count - copiesInDeck(work->deck, node->value))};
        }
        dbCardSortListFreeOwned();
    }
    deckStockRebuildShown(&stock);
}

// Reorders the existing entries without reading the owned cards again, so each freeCount survives.
// With kDeckSortKeepOrder, or when the sort fails, only the shown list is rebuilt.
void deckDataStockRenewal(DeckEditWork* work, int key, int order)
{
    if (work == nullptr)
        return;
    DeckStock& stock = work->stock;
    const std::uint32_t total = std::min<std::uint32_t>(stock.entryCount, kDeckStockCapacity);
    if (key != kDeckSortKeepOrder && total > 0) {
        static DeckStockEntry kept[kDeckStockCapacity]; // main thread only
        // The entries are refilled in place below, so the lookups need a snapshot that is not
        // overwritten as they go.
        std::copy(stock.entries, stock.entries + total, kept);
        std::uint32_t ids[kDeckStockCapacity];
        for (std::uint32_t i = 0; i < total; ++i)
            ids[i] = kept[i].cardId;
        std::uint32_t sorted[kDeckStockCapacity];
        std::uint32_t n = 0;
        if (sortCardIds(kSortListFree, ids, total, key, order, sorted, &n)) {
            std::uint32_t refilled = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                const DeckStockEntry* from = std::find_if(
                    kept, kept + total, [id = sorted[i]](const DeckStockEntry& e) { return e.cardId == id; });
                if (from == kept + total) {
                    diagPrint("deckDataStockRenewal : card ID lost ! (%u)\n", sorted[i]);
                    continue;
                }
                stock.entries[refilled++] = *from;
            }
            // sortCardIds drops ids without a card record, which makes the refilled list shorter;
            // the entry count then shrinks to match.
            if (refilled != stock.entryCount)
                diagPrint("deckDataStockRenewal : card total error ! (%u->%u)\n", stock.entryCount, refilled);
            stock.entryCount = refilled;
        }
    }
    deckStockRebuildShown(&stock);
}

// Searches every entry, including those with no free copy, which the shown list omits. The result
// indexes entries, not shown.
std::int32_t deckStockFind(const DeckStock* stock, std::uint32_t cardId)
{
    if (stock == nullptr)
        return -1;
    const std::uint32_t entries = std::min<std::uint32_t>(stock->entryCount, kDeckStockCapacity);
    for (std::uint32_t i = 0; i < entries; ++i)
        if (stock->entries[i].cardId == cardId)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t deckStockShownEntry(const DeckStock* stock, std::int32_t shownIndex)
{
    if (stock == nullptr || shownIndex < 0 || static_cast<std::uint32_t>(shownIndex) >= stock->shownCount)
        return -1;
    return static_cast<std::int32_t>(stock->shown[shownIndex]);
}

// An invalid position answers 0, the same as a card with no free copy.
std::int32_t deckStockFreeCount(const DeckStock* stock, std::int32_t shownIndex)
{
    const std::int32_t entry = deckStockShownEntry(stock, shownIndex);
    return entry >= 0 ? stock->entries[entry].freeCount : 0;
}

// Only entries with a free copy enter the shown list, so its length answers this, as of the last
// rebuild.
bool deckStockHasFreeCopy(const DeckStock* stock) { return stock != nullptr && stock->shownCount > 0; }

// ---- edits -------------------------------------------------------------------------------------------

int deckEditAdd(DeckEditWork* work, std::int32_t shownIndex, std::int32_t* placedSlot)
{
    if (work == nullptr)
        return kDeckEditNothing;
    const std::int32_t entry = deckStockShownEntry(&work->stock, shownIndex);
    if (entry < 0)
        return kDeckEditNothing;
    DeckStockEntry& card = work->stock.entries[entry];
    if (card.freeCount <= 0)
        return kDeckEditNoFreeCopy;
    const std::int32_t slot = firstEmptySlot(work->deck);
    if (slot < 0)
        return kDeckEditFull;
    // deckEditPutCard writes only when the limits hold, and nothing has changed before this point,
    // so any refusal leaves both deck and stock as they were.
    if (int refused = deckEditPutCard(&work->deck, card.cardId, slot); refused != kDeckEditOk)
        return refused;
    ++work->deck.count;
    --card.freeCount;
    if (placedSlot != nullptr)
        *placedSlot = slot;
    deckDataCopyCount(&work->deck);
    // Taking the last free copy drops the card from the shown list, so the same shownIndex may
    // then name another card.
    deckStockRebuildShown(&work->stock);
    return kDeckEditOk;
}

int deckEditRemove(DeckEditWork* work, std::int32_t slot)
{
    if (work == nullptr || !validSlot(slot) || work->deck.cardIds[slot] == 0)
        return kDeckEditNothing;
    // The entry is looked up before the slot is cleared, while the id is still there. A card the
    // stock doesn't list is refused and stays in the deck, since its copy would have nowhere to
    // return to.
    const std::int32_t entry = deckStockFind(&work->stock, work->deck.cardIds[slot]);
    if (entry < 0)
        return kDeckEditNothing;
    deckEditClearSlot(&work->deck, slot, false);
    countDown(work->deck);
    ++work->stock.entries[entry].freeCount;
    deckDataCopyCount(&work->deck);
    deckStockRebuildShown(&work->stock);
    return kDeckEditOk;
}

int deckEditReplace(DeckEditWork* work, std::int32_t shownIndex, std::int32_t slot)
{
    if (work == nullptr || !validSlot(slot))
        return kDeckEditNothing;
    const std::int32_t entry = deckStockShownEntry(&work->stock, shownIndex);
    if (entry < 0)
        return kDeckEditNothing;
    DeckStockEntry& incoming = work->stock.entries[entry];
    const std::uint32_t old = work->deck.cardIds[slot];
    std::int32_t oldEntry = -1;
    // The outgoing card's entry is found before the slot is overwritten, so that its copy can be
    // given back afterwards.
    if (old != 0) {
        oldEntry = deckStockFind(&work->stock, old);
        if (oldEntry < 0)
            return kDeckEditNothing;
    }
    if (incoming.freeCount <= 0)
        return kDeckEditNoFreeCopy;
    if (int refused = deckEditPutCard(&work->deck, incoming.cardId, slot); refused != kDeckEditOk)
        return refused;
    // Only filling an empty slot raises the count. Replacing a card by itself needs a free copy
    // too, but nets out: a freeCount of 1 goes to 2 here and back to 1 below.
    if (oldEntry >= 0)
        ++work->stock.entries[oldEntry].freeCount;
    else
        ++work->deck.count;
    --incoming.freeCount;
    deckDataCopyCount(&work->deck);
    deckStockRebuildShown(&work->stock);
    return kDeckEditOk;
}

// Returns every card to the stock, except that cards with no stock entry stay in their slots and
// in the count.
int deckEditEmpty(DeckEditWork* work)
{
    if (work == nullptr)
        return kDeckEditNothing;
    for (std::int32_t s = 0; s < kDeckEditSlots; ++s) {
        const std::uint32_t id = work->deck.cardIds[s];
        const std::int32_t entry = id != 0 ? deckStockFind(&work->stock, id) : -1;
        if (entry < 0)
            continue;
        work->deck.cardIds[s] = 0;
        countDown(work->deck);
        ++work->stock.entries[entry].freeCount;
    }
    deckDataCopyCount(&work->deck);
    deckStockRebuildShown(&work->stock);
    return kDeckEditOk;
}

// Writes the working deck into the saved record, in slot order and without the gaps.
void deckProcRootDeckRemake(DeckEditWork* work)
{
    DeckRecord* saved = work != nullptr ? dbGetDeckData(work->deckIndex) : nullptr;
    if (saved == nullptr)
        return;
    // The name is copied out before dbClearDeck and set again after it, so it does not depend on
    // what the clear leaves behind.
    char name[sizeof saved->name] = {};
    std::memcpy(name, saved->name, sizeof name - 1); // at most 31 characters, terminated
    dbClearDeck(saved);
    dbSetDeckName(saved, name);
    for (std::uint32_t id : work->deck.cardIds) {
        if (id == 0)
            continue;
        // A refused card is reported and left out of the record; the remaining cards are still
        // added.
        if (int refused = dbDeckAddCard(saved, id); refused != kDeckOk)
            diagPrint("deckProcRootDeckRemake : Card ID (%u) Set Error ! (%d)\n", id, refused);
    }
}

// ---- panel layouts ------------------------------------------------------------------------------------

ConfigSlot deckLayoutRow(std::int32_t panel, std::uint32_t layout)
{
    // An unknown layout falls back to row 0, and any panel other than 1 gets the deck position.
    // Panel 1 with layout 2 gives x 18, y 3 and 4 by 3 cells of 83 x 117.
    const LayoutRow& row = kLayouts[layout < kDeckLayoutCount ? layout : 0];
    // Fields not set below keep their defaults; deckLayoutRepair compares the whole struct, so
    // they matter there too.
    ConfigSlot slot{};
    slot.layout = layout < kDeckLayoutCount ? layout : 0;
    slot.x = row.x[panel == 1 ? 1 : 0];
    slot.y = kLayoutY;
    slot.cellWidth = row.cellWidth;
    slot.cellHeight = row.cellHeight;
    slot.columns = row.columns;
    slot.rows = row.rows;
    return slot;
}

// Unlike deckLayoutRow, this refuses an unknown layout instead of falling back to row 0.
bool deckLayoutApply(std::int32_t panel, std::uint32_t layout)
{
    ConfigSlot* slot = dbGetConfigSlot(panel);
    if (slot == nullptr || layout >= kDeckLayoutCount)
        return false;
    *slot = deckLayoutRow(panel, layout);
    return true;
}

// Trusts only the stored layout number and rewrites the slot if anything else differs from its
// table row; a number out of range becomes layout 0. True means the slot was changed, while false
// covers both a matching and a missing slot.
bool deckLayoutRepair(std::int32_t panel)
{
    ConfigSlot* slot = dbGetConfigSlot(panel);
    if (slot == nullptr)
        return false;
    const ConfigSlot row = deckLayoutRow(panel, slot->layout);
    if (std::memcmp(slot, &row, sizeof row) == 0)
        return false;
    *slot = row;
    return true;
}

// Moves a panel to its next layout, never pairing two wide ones. A missing config slot answers 0,
// which is also a valid layout number.
std::uint32_t deckLayoutCycle(std::int32_t panel)
{
    ConfigSlot* slot = dbGetConfigSlot(panel);
    ConfigSlot* other = dbGetConfigSlot(panel == 0 ? 1 : 0);
    if (slot == nullptr || other == nullptr)
        return 0;
    // Both panels are repaired first, so the layout numbers read below are in range.
    deckLayoutRepair(panel);
    deckLayoutRepair(panel == 0 ? 1 : 0);
    std::uint32_t next = (slot->layout + 1) % kDeckLayoutCount;
    // One extra step is enough because no two wide layouts are neighbours. With the other panel on
    // 1, a panel on 0 skips 1 and gets 2; a panel on 2 skips 3 and wraps to 0.
    if (wideLayout(other->layout) && wideLayout(next))
        next = (next + 1) % kDeckLayoutCount;
    deckLayoutApply(panel, next);
    return next;
}
