/*
 * Fills list controls with cards, counts cards in decks, works out how many copies may be
 * transformed, and carries out transforms and sales. Callers name cards by row, while deck matches
 * and stock changes go by card id, so cardRecord and cardRowOfId convert between the two. The list
 * builders share one path: clear the control, sort through the database, filter, add items.
 * VxTransformLimit only answers a count; VxDeckTransform and VxStockTransform apply a count
 * without testing those limits or taking currency or stones, so the limit has to be asked
 * beforehand.
 */
#include "GameLayer/cards/Utility/VxCardList.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

namespace {

constexpr std::int32_t kLockParam = 11;

// The pictures a voice item may not change (the leaders' cards).
bool isVoiceLockedPicture(std::uint32_t picture)
{
    return picture == 20151 || picture == 20152 || (picture >= 30151 && picture <= 30154);
}

// The deck's record when the number names one: null past 98 or below 0.
DeckRecord* deckRecord(std::int32_t deck)
{
    return deck >= 0 && deck < kVxDeckCount ? dbGetDeckData(deck) : nullptr;
}

// Every non-empty entry's card row, through the card id (a row index written
// apart from its id may be stale).
template <typename Visit>
void forEachDeckCard(const DeckRecord* deck, Visit visit)
{
    for (const DeckEntry& entry : deck->entries)
        if (entry.cardId != 0)
            visit(entry.cardId);
}

// Answers -1 for an unknown id, which cardRecord turns into a null record, so the two can be
// chained without a check in between.
std::int32_t cardRowOfId(std::uint32_t id)
{
    std::uint32_t row = 0;
    return dbFindCardIndex(id, &row) ? static_cast<std::int32_t>(row) : -1;
}

const std::uint8_t* cardRecord(std::int32_t card)
{
    return card >= 0 ? dbGetCardRootData(static_cast<std::uint32_t>(card)) : nullptr;
}

std::int32_t ownedCount(const std::uint8_t* card)
{
    const OwnedEntry* entry = dbGetOwnedEntry(dbGetCardRootId(card));
    return entry != nullptr ? entry->count : 0;
}

// The control hands back the new item's storage, which is filled here as a VxCardListItem. The
// card and stock fills stop at the first failure; the deck fill carries on with its next pair.
bool addItem(TiListControl* list, std::int32_t key, std::int32_t card, std::int32_t count)
{
    auto* item = static_cast<VxCardListItem*>(tiListAddItem(list, key, -1, -1));
    if (item == nullptr)
        return false;
    item->card = card;
    item->count = count;
    return true;
}

// Hides a card only when the caller asked for it, the card is 301530 and the system parameter is
// not 1. For other cards the parameter is not even read.
bool lockedCardHidden(std::uint32_t flags, const std::uint8_t* card)
{
    return (flags & kVxListHideLocked) != 0 && dbGetCardRootId(card) == kVxLockedTransformCard &&
           dbGetSystemParam(kLockParam) != 1;
}

// Writes one text into the message, the last one written winning.
void setMessage(char* message, std::size_t size, const char* text)
{
    if (message != nullptr && size > 0)
        std::snprintf(message, size, "%s", text != nullptr ? text : "");
}
// "%s%d%s" of two texts around the copy limit.
void setLimitMessage(char* message, std::size_t size, std::int32_t before, std::int32_t after)
{
    if (message == nullptr || size == 0)
        return;
    const char* first = dbGetStrVx(before);
    const char* second = dbGetStrVx(after);
    std::snprintf(message, size, "%s%d%s", first != nullptr ? first : "", kVxTransformCopyLimit,
                  second != nullptr ? second : "");
}

// The cards of a deck that pass the test: 0 past the last deck or for a deck
// not in use, -1 for a missing or an empty deck.
template <typename Test>
std::int32_t countDeckCards(std::int32_t deck, Test passes)
{
    // The order of the tests decides the answer: deck 99 gives 0, deck -1 has no record and gives
    // -1, a deck not in use gives 0 even if it is empty, and a deck in use without cards gives -1.
    // Code that subtracts the count has to raise it to 0 first, as VxTransformLimit does.
    if (deck >= kVxDeckCount)
        return 0;
    const DeckRecord* record = deckRecord(deck);
    if (record == nullptr)
        return -1;
    if (!dbDeckFlagBit1(record))
        return 0;
    if (dbGetDeckCardCount(record) == 0)
        return -1;
    std::int32_t n = 0;
    forEachDeckCard(record, [&n, &passes](std::uint32_t id) { n += passes(id) ? 1 : 0; });
    return n;
}

} // namespace

// ---- deck checks ---------------------------------------------------------------------------------

std::int32_t VxDeckCountCard(std::int32_t deck, std::int32_t card)
{
    // Entries are compared by id because their stored row may be stale. A card with id 0 answers
    // 0, but the -1 for a missing or empty deck still passes through.
    const std::uint32_t id = dbGetCardRootId(cardRecord(card));
    const std::int32_t n = countDeckCards(deck, [id](std::uint32_t entryId) { return entryId == id; });
    return n < 0 || id != 0 ? n : 0;
}

std::int32_t VxDeckCountRarity(std::int32_t deck, std::int32_t rarity)
{
    return countDeckCards(deck,
                          [rarity](std::uint32_t id) { return dbGetCardRootRare(dbGetCardRootById(id)) == rarity; });
}

std::int32_t VxDeckHasTransformable(std::int32_t deck)
{
    const DeckRecord* record = deckRecord(deck);
    // Emptiness is tested before use here, so an empty deck that is not in use answers -1, whereas
    // the counting functions answer 0 for it.
    if (record == nullptr || dbGetDeckCardCount(record) == 0)
        return -1;
    if (!dbDeckFlagBit1(record))
        return -2;
    bool found = false;
    forEachDeckCard(record, [&found](std::uint32_t id) {
        found = found || dbGetCardRootTransformTarget(dbGetCardRootById(id)) != 0;
    });
    return found ? 1 : -2;
}

std::int32_t VxDeckCardSummary(std::int32_t deck, VxDeckCardPair* pairs, std::int32_t sortKey)
{
    DeckRecord* record = deckRecord(deck);
    if (record == nullptr || pairs == nullptr || !dbDeckFlagBit1(record))
        return 0;
    // This reorders the player's deck record itself, not a copy, so the new entry order remains
    // after the call and is the order in which VxDeckTransform later replaces entries.
    dbSortDeckEntries(record, sortKey, dbGetConfigFlag(sortKey));
    std::uint32_t ids[kDeckEntryCount] = {};
    std::int32_t n = 0;
    // Repeats are merged by searching the ids found so far: entries with ids 7, 9, 7 give the
    // pairs (row of 7, 2) and (row of 9, 1) and the answer 2. Distinct ids cannot outnumber the
    // entries, so kDeckEntryCount places are enough. An id without a row is stored as card -1.
    forEachDeckCard(record, [&](std::uint32_t id) {
        for (std::int32_t i = 0; i < n; ++i)
            if (ids[i] == id) {
                ++pairs[i].count;
                return;
            }
        ids[n] = id;
        pairs[n] = VxDeckCardPair{cardRowOfId(id), 1};
        ++n;
    });
    return n;
}

// ---- list builders -----------------------------------------------------------------------------------

std::int32_t VxCardListFill(TiListControl* list, std::int32_t sortKey, std::int32_t race, bool onePerPicture,
                            std::int32_t mode, std::uint32_t voice)
{
    if (list == nullptr)
        return 0;
    tiListClear(list);
    // The build is matched by a free on the failure path and after the loop. The nodes walked
    // below belong to this sort list, so it must not be freed before the walk ends.
    if (!dbCardSortListBuildAll()) {
        dbCardSortListFreeAll();
        return 0;
    }
    dbCardSortListSortAll(sortKey, dbGetConfigFlag(sortKey));
    std::unordered_set<std::uint32_t> pictures;
    std::int32_t added = 0;
    for (const DbNode* node = dbCardSortListFirstAll(); node != nullptr; node = dbCardSortListNextAll(node)) {
        const std::uint8_t* card = dbGetCardRootData(node->key);
        if (card == nullptr || (race != 0 && dbGetCardRootRace(card) != race) || !dbIsOwned(dbGetCardRootId(card)))
            continue;
        const std::uint32_t picture = dbGetCardRootPicture(card);
        if (mode == kVxCardListNoVoice && (isVoiceLockedPicture(picture) || dbGetCardRootVoiceIndex(card) == voice))
            continue;
        if (mode == kVxCardListNotRubbed &&
            dbGetCardStatusByte(dbGetCardStatus(static_cast<std::int32_t>(node->key)), 1) == 1)
            continue;
        // Tested after the other filters so that a card dropped by race, ownership or mode does
        // not use up its picture; a later card with the same picture can then still be listed.
        if (onePerPicture && !pictures.insert(picture).second)
            continue;
        if (!addItem(list, added, static_cast<std::int32_t>(node->key), 1))
            break;
        ++added;
    }
    dbCardSortListFreeAll();
    return added;
}

std::int32_t VxDeckListFill(std::uint32_t flags, TiListControl* list, std::int32_t deck, std::int32_t sortKey)
{
    if (list == nullptr)
        return 0;
    tiListClear(list);
    VxDeckCardPair pairs[kDeckEntryCount] = {};
    const std::int32_t n = VxDeckCardSummary(deck, pairs, sortKey);
    // The key is the position in pairs, not in the list, so filtered cards leave gaps: with three
    // distinct cards and the second one left out, the keys are 0 and 2 and the answer is still 3.
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint8_t* card = cardRecord(pairs[i].card);
        if ((flags & kVxListTransformable) != 0 && dbGetCardRootTransformTarget(card) == 0)
            continue;
        if (lockedCardHidden(flags, card))
            continue;
        addItem(list, i, pairs[i].card, pairs[i].count);
    }
    return n;
}

std::int32_t VxStockListFill(std::uint32_t flags, TiListControl* list, std::int32_t sortKey, std::int32_t race)
{
    if (list == nullptr)
        return 0;
    tiListClear(list);
    if (!dbCardSortListBuildOwned(0)) {
        dbCardSortListFreeOwned();
        return 0;
    }
    dbCardSortListSortOwned(sortKey, dbGetConfigFlag(sortKey));
    std::int32_t added = 0;
    for (const DbNode* node = dbCardSortListFirstOwned(); node != nullptr; node = dbCardSortListNextOwned(node)) {
        const std::uint8_t* card = dbGetCardRootData(node->key);
        if (card == nullptr || (race != 0 && dbGetCardRootRace(card) != race))
            continue;
        const std::int32_t owned = ownedCount(card);
        if (owned <= 0)
            continue;
        if ((flags & kVxListTransformable) != 0 && dbGetCardRootTransformTarget(card) == 0)
            continue;
        if (lockedCardHidden(flags, card) || ((flags & kVxListSellable) != 0 && !dbCardIsSellable(card)))
            continue;
        // The row is both key and card, so a selected key names its card directly, unlike the
        // running index of VxCardListFill.
        const auto row = static_cast<std::int32_t>(node->key);
        if (!addItem(list, row, row, owned))
            break;
        ++added;
    }
    dbCardSortListFreeOwned();
    return added;
}

// ---- transforms and sale -------------------------------------------------------------------------------

std::int32_t VxTransformLimit(std::int32_t card, std::int32_t deck, char* message, std::size_t size)
{
    setMessage(message, size, "");
    const std::uint8_t* record = cardRecord(card);
    // The count starts at the copies available and each limit below can only lower it. Every
    // lowering overwrites the message, so the text left at the end belongs to the limit that had
    // the last say.
    std::int32_t r = deck >= 0 ? VxDeckCountCard(deck, card) : ownedCount(record);
    const std::uint32_t target = dbGetCardRootTransformTarget(record);
    if (target == 0) {
        setMessage(message, size, dbGetStrVx(91));
        return kVxTransformNoTarget;
    }
    // Costs come from the data: the products are taken in 64 bits.
    const std::int64_t cost = std::max<std::uint32_t>(dbGetCardRootTransformCost(record), 1);
    const std::int64_t currency = dbGetRubp();
    // A cost of 0 was raised to 1 above, which keeps the division defined. With 3 copies, cost 400
    // and currency 1000, 1000 is below 1200, so r becomes 1000 / 400 = 2 and text 92 is set.
    if (currency < std::int64_t{r} * cost) {
        r = static_cast<std::int32_t>(currency / cost);
        setMessage(message, size, dbGetStrVx(92));
    }
    // Also reached when there was no copy to begin with, as r then starts at 0, or at -1 for an
    // empty deck.
    if (r < 1) {
        setMessage(message, size, dbGetStrVx(93));
        return kVxTransformNoCurrency;
    }
    // Each stone kind with a need above 0 limits the count on its own, and the scarcest decides.
    // With r 3, a need of 4 and 9 held, 9 / 4 = 2 lowers r to 2; with 3 held not even one copy can
    // be paid and the call refuses at once.
    for (int stone = 0; stone < 5; ++stone) {
        const std::int64_t need = dbGetCardRootFiveValue(record, stone);
        if (need <= 0)
            continue;
        const std::int64_t held = dbGetStone(stone);
        if (held < need) {
            setMessage(message, size, dbGetStrVx(94));
            return kVxTransformNoStones;
        }
        if (held / need < r) {
            r = static_cast<std::int32_t>(held / need);
            setMessage(message, size, dbGetStrVx(95));
        }
    }
    if (r < 1) {
        setMessage(message, size, dbGetStrVx(96));
        return kVxTransformNoStones;
    }
    // A smaller room lowers the count with text 97; no room at all replaces that text by 98 and
    // refuses.
    const std::int32_t room = dbGetOwnedRoom(target);
    if (room < r) {
        r = room;
        setMessage(message, size, dbGetStrVx(97));
        if (r <= 0) {
            setMessage(message, size, dbGetStrVx(98));
            return kVxTransformNoRoom;
        }
    }
    // A stock transform is done here, since the remaining limits concern the make-up of a deck.
    if (deck < 0)
        return r;
    const std::int32_t targetRow = cardRowOfId(target);
    // The count can be -1, and without the floor of 0 that would allow 4 copies. With 2 targets
    // already in the deck, 3 - 2 = 1, so a request for 2 comes down to 1; with 3 there the call
    // refuses.
    const std::int32_t copies = kVxTransformCopyLimit - std::max(VxDeckCountCard(deck, targetRow), 0);
    if (copies < r) {
        setLimitMessage(message, size, 99, 100);
        if (copies <= 0) {
            setLimitMessage(message, size, 101, 102);
            return kVxTransformTooManyCopies;
        }
        r = copies;
    }
    // Only a target of rarity 1 meets the last limit, which counts such cards across the whole
    // deck whatever their id: with 1 in the deck, at most 2 more may be made.
    if (dbGetCardRootRare(dbGetCardRootById(target)) != 1)
        return r;
    const std::int32_t rarity1 = kVxTransformCopyLimit - std::max(VxDeckCountRarity(deck, 1), 0);
    if (rarity1 >= r)
        return r;
    setLimitMessage(message, size, 103, 104);
    if (rarity1 > 0)
        return rarity1;
    setLimitMessage(message, size, 105, 106);
    return kVxTransformTooManyRarity1;
}

std::int32_t VxDeckTransform(std::int32_t card, std::int32_t deck, std::int32_t count)
{
    const std::uint8_t* record = cardRecord(card);
    const std::uint32_t target = dbGetCardRootTransformTarget(record);
    DeckRecord* deckData = deckRecord(deck);
    // These tests precede the first write, so an answer of -1 leaves the deck untouched.
    if (record == nullptr || dbGetCardRootById(target) == nullptr || deckData == nullptr || !dbDeckFlagBit1(deckData))
        return -1;
    // Each entry gets the target's id and row together, so readers of either agree.
    const std::uint32_t id = dbGetCardRootId(record);
    std::int32_t left = count;
    for (DeckEntry& entry : deckData->entries) {
        if (left <= 0)
            break;
        if (entry.cardId != id)
            continue;
        clearTriple(&entry);
        dbSetDeckEntryCard(&entry, target);
        --left;
    }
    // Runs once after the replacements so that it sees the final entries. It also runs, and the
    // answer is still 1, when count was 0 or no entry matched.
    dbDeckRecount(deckData);
    return 1;
}

std::int32_t VxStockTransform(std::int32_t card, std::int32_t count)
{
    const std::uint8_t* record = cardRecord(card);
    const std::uint32_t target = dbGetCardRootTransformTarget(record);
    if (record == nullptr || dbGetCardRootById(target) == nullptr)
        return -1;
    // Asking for 5 with 3 held moves 3, and a negative count moves nothing yet answers 1. The same
    // number leaves one card and joins the other, so the total held is meant to stay equal; the
    // target's room is not tested here.
    const std::int32_t moved = std::clamp(count, 0, ownedCount(record));
    if (moved > 0) {
        dbAddOwnedCount(dbGetCardRootId(record), -moved);
        dbAddOwnedCount(target, moved);
    }
    return 1;
}

std::int32_t VxCardSell(std::int32_t card, std::int32_t count)
{
    const std::uint8_t* record = cardRecord(card);
    if (record == nullptr || !dbCardIsSellable(record))
        return -1;
    const std::int32_t sold = std::clamp(count, 0, ownedCount(record));
    if (sold > 0) {
        // The product is taken in 64 bits and capped before narrowing: 2 copies worth 1500000000
        // each make 3000000000, which is credited as 2147483647 instead of wrapping to a negative
        // sum.
        const std::int64_t money = std::int64_t{sold} * dbCardValue(record);
        dbAddMoney(static_cast<std::int32_t>(std::min<std::int64_t>(money, INT32_MAX)));
        dbAddOwnedCount(dbGetCardRootId(record), -sold);
    }
    return 1;
}
