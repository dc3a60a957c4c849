/*
 * Reads and edits the card layer's system save in place: decks, battle items, owned counts, card
 * statistics and the player record. Accessors check the save pointer and the index, and answer
 * null, 0, -1 or a refusal code when either is missing or out of range. Deck edits look up
 * ownership first and then recount the deck, so its stored totals match its entries. Sorting works
 * on node lists held in the database core, which go through build, add, sort, walk and free in
 * that order. A list that is still built refuses to be built again, so whoever builds one has to
 * free it.
 */
#include "GameLayer/system/database/DataBaseCards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// Can be null, so a function here tests it, or a pointer derived from it, before touching the
// save.
SaveDataSystem* sys() { return dbGetSaveDataSystem(); }

// Numbers into the core's sort lists. Each purpose has its own list, so a deck can be sorted while
// the full or the owned list is still being walked.
constexpr int kSortListAll = 1;
constexpr int kSortListOwned = 2;
constexpr int kSortListDeck = 3;
// A deck is complete from 30 cards up to the 40 it has room for.
constexpr std::uint32_t kCompleteAbove = 29;
constexpr int kMaxCopies = 3;
constexpr int kMaxRarity1 = 3;
constexpr std::uint32_t kBattleItemKind = 4;
// Far below the 65535 a 16-bit counter holds, so counting stops here and never wraps to 0.
constexpr std::uint16_t kStatCap = 9999;

bool validEntry(std::int32_t i) { return i >= 0 && i < kDeckEntryCount; }

// Recomputes the count from the slots instead of adjusting it, so replacing or emptying a slot
// cannot make it drift. An id that the item table does not know keeps its slot but is not counted.
void recountItems(ItemSet* set)
{
    std::uint16_t count = 0;
    for (std::uint32_t id : set->items)
        if (id != 0 && dbGetItemRootById(id) != nullptr)
            ++count;
    set->count = count;
}

CardStat* stat(std::int32_t i) { return sys() != nullptr && i >= 0 && i < kCardStatCount ? &sys()->cardStats[i] : nullptr; }

} // namespace

// ---- decks -------------------------------------------------------------------------------------------------

DeckRecord* dbGetDeckData(std::int32_t i) { return sys() != nullptr && i >= 0 && i < kDeckCount ? &sys()->decks[i] : nullptr; }
DeckRecord* dbGetDeckArea() { return dbGetDeckData(0); }
// -1 means there is no save; 0 is a real deck.
std::int32_t dbGetCurrentDeckIndex() { return sys() != nullptr ? sys()->selectedDeck : -1; }

// Only a deck that is both in use and complete can be selected; otherwise the earlier selection
// stays. The index is below 99, so it fits the save's single byte.
bool dbSelectDeck(std::int32_t i)
{
    DeckRecord* deck = dbGetDeckData(i);
    if (deck == nullptr || (deck->flags & kDeckInUse) == 0 || (deck->flags & kDeckComplete) == 0)
        return false;
    sys()->selectedDeck = static_cast<std::uint8_t>(i);
    return true;
}

// Claims the first record whose in-use bit is clear and returns its index, or -1 when none is
// left. Only the bit changes: whatever name or entries the record holds stay as they are.
std::int32_t dbUseFreeDeck()
{
    for (std::int32_t i = 0; i < kDeckCount; ++i) {
        DeckRecord* deck = dbGetDeckData(i);
        if (deck == nullptr)
            return -1;
        if ((deck->flags & kDeckInUse) == 0) {
            deck->flags |= kDeckInUse;
            return i;
        }
    }
    return -1;
}

void dbSetDeckName(DeckRecord* deck, const char* text)
{
    if (deck == nullptr)
        return;
    // The text is passed as an argument to "%s", so a percent sign in a name is copied and not
    // read as a format. At most 31 bytes are kept, plus the terminating zero; null gives an empty
    // name.
    std::snprintf(deck->name, sizeof(deck->name), "%s", text != nullptr ? text : "");
    deck->flags |= kDeckInUse;
}

void dbClearDeck(DeckRecord* deck)
{
    if (deck != nullptr)
        std::memset(deck, 0, sizeof(*deck));
}

// A null source clears the destination, which is how clearTriple works.
void copyTriple(DeckEntry* destination, const DeckEntry* source)
{
    if (destination != nullptr)
        *destination = source != nullptr ? *source : DeckEntry{};
}
void clearTriple(DeckEntry* entry) { copyTriple(entry, nullptr); }

// Sets the id and its table index together, because sorting goes by the index and the deck rules
// by the id. The third word is kept and the deck's totals are not updated; dbDeckSetEntry does
// that afterwards.
void dbSetDeckEntryCard(DeckEntry* entry, std::uint32_t cardId)
{
    if (entry == nullptr)
        return;
    entry->cardId = cardId;
    entry->index = dbCardIdToIndex(cardId);
}

// Needs no recount when both entries belong to one deck, since the totals do not depend on the
// order of the entries.
void dbSwapDeckEntries(DeckEntry* a, DeckEntry* b)
{
    if (a != nullptr && b != nullptr)
        std::swap(*a, *b);
}

std::uint32_t dbGetDeckCardId(const DeckRecord* deck, std::int32_t i) { return deck != nullptr && validEntry(i) ? deck->entries[i].cardId : 0; }
std::uint32_t dbGetDeckCardIndex(const DeckRecord* deck, std::int32_t i) { return deck != nullptr && validEntry(i) ? deck->entries[i].index : 0; }
std::uint32_t dbGetDeckCardCount(const DeckRecord* deck) { return deck != nullptr ? deck->cardCount : 0; }
std::uint32_t dbGetDeckTotalMana(const DeckRecord* deck) { return deck != nullptr ? deck->totalMana : 0; }
std::uint32_t dbGetDeckAverageRarity(const DeckRecord* deck) { return deck != nullptr ? deck->averageRarity : 0; }
// The recount also fills slot 0 for cards of type 0, but only types 1 to 4 can be read here.
std::uint32_t dbGetDeckTypeCount(const DeckRecord* deck, std::int32_t type)
{
    return deck != nullptr && type >= 1 && type <= 4 ? deck->typeCounts[type] : 0;
}
bool dbDeckFlagBit1(const DeckRecord* deck) { return deck != nullptr && (deck->flags & kDeckInUse) != 0; }

// Rebuilds the derived fields from the entries: mana, card count, type counts, average rarity and
// the complete bit. Call it after any change to an entry. The name and the in-use bit are not
// touched.
void dbDeckRecount(DeckRecord* deck)
{
    if (deck == nullptr)
        return;
    deck->totalMana = 0;
    deck->cardCount = 0;
    deck->averageRarity = 0;
    std::fill(std::begin(deck->typeCounts), std::end(deck->typeCounts), 0u);
    std::uint32_t raritySum = 0;
    for (const DeckEntry& entry : deck->entries) {
        // Empty slots can lie anywhere between cards, so they are skipped and do not end the loop.
        if (entry.cardId == 0)
            continue;
        ++deck->cardCount;
        const std::uint8_t* card = dbGetCardRootById(entry.cardId);
        deck->totalMana += static_cast<std::uint32_t>(dbGetCardRootMana(card));
        int type = dbGetCardRootType(card);
        // Guards the five-element array; a card of another type still counts towards the deck's
        // size, mana and rarity.
        if (type >= 0 && type <= 4)
            ++deck->typeCounts[type];
        raritySum += static_cast<std::uint32_t>(dbGetCardRootRare(card));
    }
    // The bit is set or cleared each time, so a deck that drops from 30 cards to 29 stops being
    // complete.
    if (deck->cardCount > kCompleteAbove)
        deck->flags |= kDeckComplete;
    else
        deck->flags &= ~kDeckComplete;
    // Rounded to the nearest whole number, halves upward: 30 cards with a rarity sum of 45 average
    // 1.5 and store 2. The test avoids dividing by zero, and an empty deck keeps the 0 set above.
    if (deck->cardCount > 0)
        deck->averageRarity = static_cast<std::uint32_t>(std::lround(double(raritySum) / deck->cardCount));
}

void dbDeckClearEntry(DeckRecord* deck, std::int32_t i)
{
    if (deck == nullptr || !validEntry(i))
        return;
    clearTriple(&deck->entries[i]);
    dbDeckRecount(deck);
}

// Puts a card into one slot if the player owns it and the deck stays within three copies of a card
// and three cards of rarity 1. A refusal leaves the entries as they were.
int dbDeckSetEntry(DeckRecord* deck, std::int32_t i, std::uint32_t cardId)
{
    if (deck == nullptr || !validEntry(i))
        return -1;
    // Happens before the checks below, so a refused card still marks the deck as in use.
    deck->flags |= kDeckInUse;
    if (!dbIsOwned(cardId))
        return kDeckNotOwned;
    // Setting the card that is already in the slot changes nothing the limits depend on, so they
    // are not checked again.
    if (deck->entries[i].cardId != cardId) {
        int copies = 0, rarity1 = 0;
        for (std::int32_t e = 0; e < kDeckEntryCount; ++e) {
            // Counts the deck as it would look after the change, with the new card in place of the
            // old one. With a card in slots 0 to 2, putting it in slot 5 gives four copies and is
            // refused; replacing one rarity 1 card with another keeps that count and passes.
            std::uint32_t id = e == i ? cardId : deck->entries[e].cardId;
            if (id == 0)
                continue;
            copies += id == cardId ? 1 : 0;
            rarity1 += dbGetCardRootRare(dbGetCardRootById(id)) == 1 ? 1 : 0;
        }
        if (copies > kMaxCopies)
            return kDeckTooManyCopies;
        if (rarity1 > kMaxRarity1)
            return kDeckTooManyRarity1;
    }
    dbSetDeckEntryCard(&deck->entries[i], cardId);
    dbDeckRecount(deck);
    return kDeckOk;
}

// Uses the first empty slot and leaves the copy and rarity limits to dbDeckSetEntry. A full deck
// is reported before ownership is looked at, and dbAddDefaultDeck relies on that code to stop.
int dbDeckAddCard(DeckRecord* deck, std::uint32_t cardId)
{
    if (deck == nullptr)
        return -1;
    std::int32_t empty = -1;
    for (std::int32_t e = 0; e < kDeckEntryCount && empty < 0; ++e)
        if (deck->entries[e].cardId == 0)
            empty = e;
    if (deck->cardCount >= kDeckEntryCount || empty < 0)
        return kDeckFull;
    if (!dbIsOwned(cardId))
        return kDeckNotOwned;
    return dbDeckSetEntry(deck, empty, cardId);
}

// Fills the first deck without cards from the owned cards, in the sort order asked for, with up to
// three copies of each. Returns true only if the deck ran out of room; on false the deck may still
// have received cards.
bool dbAddDefaultDeck(int key, int order)
{
    DeckRecord* deck = nullptr;
    for (std::int32_t i = 0; i < kDeckCount && deck == nullptr; ++i)
        if (DeckRecord* d = dbGetDeckData(i); d != nullptr && d->cardCount == 0)
            deck = d;
    if (deck == nullptr || !dbCardSortListBuildOwned(0)) {
        dbCardSortListFreeOwned();
        return false;
    }
    bool full = false;
    dbCardSortListSortOwned(key, order);
    for (const DbNode* node = dbCardSortListFirstOwned(); node != nullptr && !full; node = dbCardSortListNextOwned(node)) {
        const OwnedEntry* entry = dbGetOwnedEntry(node->value);
        int copies = std::min<int>(entry != nullptr ? entry->count : 0, kMaxCopies);
        // Only kDeckFull ends the filling. Any other refusal, such as a fourth card of rarity 1,
        // just moves on to the next copy or card. The flag is raised by the add that finds no
        // room, not by the one that fills the last slot.
        for (int c = 0; c < copies && !full; ++c)
            full = dbDeckAddCard(deck, node->value) == kDeckFull;
    }
    // The walk above reads the list's nodes, so they can be freed only after it. Without this the
    // owned list could not be built again.
    dbCardSortListFreeOwned();
    return full;
}

// Sorting also closes gaps, as dbSortCardEntries moves the empty entries to the end. The totals
// stay valid because the same cards remain.
void dbSortDeckEntries(DeckRecord* deck, int key, int order)
{
    if (deck != nullptr)
        dbSortCardEntries(kSortListDeck, deck->entries, kDeckEntryCount, key, order);
}

// ---- battle items -----------------------------------------------------------------------------------------

void dbItemSetInit(ItemSet* set)
{
    if (set == nullptr)
        return;
    *set = ItemSet{};
    // Below the seven slots a set has. dbItemSetPut bounds the slot by kItemSetSlots and does not
    // look at this value.
    set->limit = 3;
}
std::uint32_t dbItemSetGet(const ItemSet* set, std::int32_t i) { return set != nullptr && i >= 0 && i < kItemSetSlots ? set->items[i] : 0; }
std::uint32_t dbItemSetCount(const ItemSet* set) { return set != nullptr ? set->count : 0; }
std::uint32_t dbItemSetLimit(const ItemSet* set) { return set != nullptr ? set->limit : 0; }
ItemSet* dbGetItemSet() { return sys() != nullptr ? &sys()->itemSet : nullptr; }

// Places an owned battle item into a slot, replacing what was there. The owned count is not
// changed here; dbItemSetRemove is what takes one away.
int dbItemSetPut(ItemSet* set, std::int32_t i, std::uint32_t itemId)
{
    const std::uint8_t* item = dbGetItemRootById(itemId);
    if (set == nullptr || i < 0 || i >= kItemSetSlots || item == nullptr)
        return kItemSetRefused;
    if (!dbIsOwned(itemId))
        return kItemSetNotOwned;
    if (dbGetItemRootKind(item) != kBattleItemKind)
        return kItemSetNotBattleItem;
    // Looks at all slots including the target, so an item is in the set at most once, and putting
    // it again into its own slot also reports kItemSetAlreadySet.
    for (std::uint32_t id : set->items)
        if (id == itemId)
            return kItemSetAlreadySet;
    set->items[i] = itemId;
    recountItems(set);
    return kItemSetOk;
}

// Empties the slot and takes one of the item from the owned count, unlike dbItemSetClear, which
// only empties it. An empty slot returns early, so nothing is deducted twice.
void dbItemSetRemove(ItemSet* set, std::int32_t i)
{
    if (set == nullptr || i < 0 || i >= kItemSetSlots || set->items[i] == 0)
        return;
    // Must come before the slot is zeroed, as the slot holds the id to deduct.
    dbAddOwnedCount(set->items[i], -1);
    set->items[i] = 0;
    recountItems(set);
}

void dbItemSetClear(ItemSet* set, std::int32_t i)
{
    if (set == nullptr || i < 0 || i >= kItemSetSlots)
        return;
    set->items[i] = 0;
    recountItems(set);
}

// ---- owned counts -----------------------------------------------------------------------------------------

std::int32_t dbOwnedEntryIndex(std::uint32_t id)
{
    // Cards and items share one array: a card uses its table index directly, an item its table
    // index plus kOwnedItemFirst. An id is tried as a card first.
    std::uint32_t index = 0;
    if (dbFindCardIndex(id, &index))
        return index < static_cast<std::uint32_t>(kOwnedCardEntries) ? static_cast<std::int32_t>(index) : -1;
    std::int32_t item = dbGetItemRootIndexOf(dbGetItemRootById(id));
    // Keeps the sum within the array: the highest index that can result is 998, the last of the
    // 999 entries.
    if (item < 0 || item > kOwnedEntryCount - 1 - kOwnedItemFirst)
        return -1;
    return kOwnedItemFirst + item;
}

// Adds or, with a negative n, removes copies. Returns true only the first time something is
// gained, when bits 0 and 1 are set. Dropping to 0 leaves bit 0 set, so gaining it again later
// returns false.
bool dbOwnedEntryAdd(OwnedEntry* entry, std::int32_t n)
{
    if (entry == nullptr)
        return false;
    // The sum is made in 64 bits, so even an extreme n cannot overflow before it is clamped to
    // 0..kOwnedMax and stored in a byte.
    entry->count = static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{entry->count} + n, 0, kOwnedMax));
    if (n > 0 && (entry->flags & 1) == 0) {
        entry->flags |= 0x3;
        return true;
    }
    return false;
}

std::int32_t dbOwnedEntryRoom(const OwnedEntry* entry) { return entry != nullptr ? kOwnedMax - entry->count : 0; }
std::int32_t dbStubZero(std::uint32_t) { return 0; }

OwnedEntry* dbGetOwnedEntry(std::uint32_t id)
{
    std::int32_t index = dbOwnedEntryIndex(id);
    return sys() != nullptr && index >= 0 ? &sys()->owned[index] : nullptr;
}
bool dbAddOwnedCount(std::uint32_t id, std::int32_t n) { return dbOwnedEntryAdd(dbGetOwnedEntry(id), n); }
std::int32_t dbGetOwnedRoom(std::uint32_t id) { return dbOwnedEntryRoom(dbGetOwnedEntry(id)); }
// Goes by the count, not by flag bit 0, which stays set after the last copy is gone.
bool dbIsOwned(std::uint32_t id)
{
    const OwnedEntry* entry = dbGetOwnedEntry(id);
    return entry != nullptr && entry->count > 0;
}

// ---- card status and statistics -----------------------------------------------------------------------------

CardStatus* dbGetCardStatus(std::int32_t i)
{
    return sys() != nullptr && i >= 0 && i < kCardStatusCount ? &sys()->cardStatus[i] : nullptr;
}
std::uint8_t dbGetCardStatusByte(const CardStatus* status, std::int32_t i) { return status != nullptr && i >= 0 && i < 4 ? status->bytes[i] : 0; }
void dbSetCardStatusByte(CardStatus* status, std::int32_t i, std::uint8_t value)
{
    if (status != nullptr && i >= 0 && i < 4)
        status->bytes[i] = value;
}
std::uint32_t dbGetCardStatusWord(const CardStatus* status, std::int32_t i) { return status != nullptr && i >= 0 && i < 7 ? status->words[i] : 0; }
void dbSetCardStatusWord(CardStatus* status, std::int32_t i, std::uint32_t value)
{
    if (status != nullptr && i >= 0 && i < 7)
        status->words[i] = value;
}

void dbCardStatCountUp(std::int32_t i)
{
    if (CardStat* s = stat(i); s != nullptr && s->useCount < kStatCap)
        ++s->useCount;
}
void dbCardStatCountUp2(std::int32_t i)
{
    if (CardStat* s = stat(i); s != nullptr && s->secondCount < kStatCap)
        ++s->secondCount;
}
// Raises the stored best if the value beats it and returns the one before. With 10 stored, a value
// of 15 stores 15 and returns 10, so the caller can tell a new best by comparing.
std::uint16_t dbCardStatBest(std::int32_t i, std::uint16_t value)
{
    CardStat* s = stat(i);
    if (s == nullptr)
        return 0;
    std::uint16_t previous = s->best;
    if (value > previous)
        s->best = value;
    return previous;
}
std::uint16_t dbGetCardStatUseCount(std::int32_t i) { return stat(i) != nullptr ? stat(i)->useCount : 0; }
std::uint16_t dbGetCardStatSecondCount(std::int32_t i) { return stat(i) != nullptr ? stat(i)->secondCount : 0; }
std::uint16_t dbGetCardStatBest(std::int32_t i) { return stat(i) != nullptr ? stat(i)->best : 0; }
CardStat* dbGetCardStat(std::int32_t i) { return stat(i); }

// Beaten enemies are kept as system flags, one per enemy number counted from kDbBeatenEnemyFlag;
// dbSetEnemyBeaten must use the same sum.
bool dbIsEnemyBeaten(const std::uint8_t* enemy)
{
    return enemy != nullptr && dbGetSystemFlag(kDbBeatenEnemyFlag + dbGetEnemyRootNumber(enemy));
}

void dbSetEnemyBeaten(const std::uint8_t* enemy)
{
    if (enemy != nullptr)
        dbSetSystemFlagOn(kDbBeatenEnemyFlag + dbGetEnemyRootNumber(enemy));
}

// ---- player rank --------------------------------------------------------------------------------------------

std::uint8_t* dbGetPlayerRecord() { return sys() != nullptr ? sys()->player : nullptr; }

// ---- player profile ---------------------------------------------------------------------------------------

// Our fields stay clear of the rank count (u16 at 22) and inside the record.
static_assert(kProfileNameOffset + kProfileNameSize <= 22);
// Bytes 22 and 23 hold the rank count, so the value starts at 24 or later, and the hand sort key
// after its four bytes.
static_assert(kProfileValueOffset >= 24 && kProfileHandSortOffset >= kProfileValueOffset + 4);
static_assert(kProfileHandSortOffset + 4 <= sizeof(SaveDataSystem::player));

namespace {
// Copies bytes because the record is a plain byte array, which promises no alignment for a 32-bit
// read at an arbitrary offset. Without a record the result is 0, the same as a stored 0.
std::int32_t profileWord(std::size_t offset)
{
    const std::uint8_t* record = dbGetPlayerRecord();
    std::int32_t value = 0;
    if (record != nullptr)
        std::memcpy(&value, record + offset, sizeof value);
    return value;
}
void setProfileWord(std::size_t offset, std::int32_t value)
{
    if (std::uint8_t* record = dbGetPlayerRecord())
        std::memcpy(record + offset, &value, sizeof value);
}
} // namespace

void dbProfileClearName()
{
    if (std::uint8_t* record = dbGetPlayerRecord())
        std::memset(record + kProfileNameOffset, 0, kProfileNameSize);
}

void dbProfileSetName(const char* text)
{
    if (std::uint8_t* record = dbGetPlayerRecord())
        dbCopyName18(reinterpret_cast<char*>(record + kProfileNameOffset), text);
}

const char* dbProfileGetName()
{
    std::uint8_t* record = dbGetPlayerRecord();
    if (record == nullptr)
        return "";
    // A stored name fills at most 18 bytes; a save that fills all 20 is cut at the 20th.
    record[kProfileNameOffset + kProfileNameSize - 1] = 0;
    // Points into the save itself, not at a copy, so a later dbProfileSetName or
    // dbProfileClearName changes the text the caller holds.
    return reinterpret_cast<const char*>(record + kProfileNameOffset);
}

void dbProfileSetValue(std::int32_t value) { setProfileWord(kProfileValueOffset, value); }
std::int32_t dbProfileGetValue() { return profileWord(kProfileValueOffset); }
std::int32_t dbProfileGetHandSort() { return profileWord(kProfileHandSortOffset); }
void dbProfileSetHandSort(std::int32_t key) { setProfileWord(kProfileHandSortOffset, key); }

// Each table entry is the highest count that still belongs to its rank. A count of 3 gives rank 1,
// 4 gives rank 2, and anything above 5000 gives 19; negative counts fall into rank 0.
int dbRankOfCount(std::int32_t count)
{
    static constexpr std::int32_t kUpper[19] = {0,   3,   8,    15,   25,   45,   65,   80,   100, 200,
                                                500, 830, 1500, 2170, 2830, 3333, 3800, 4300, 5000};
    for (int rank = 0; rank < 19; ++rank)
        if (count <= kUpper[rank])
            return rank;
    return 19;
}

// With useParam 1 the count comes from system parameter 7 and the record is ignored, so it may be
// null.
int dbPlayerRank(const std::uint8_t* record, int useParam)
{
    if (useParam == 1)
        return dbRankOfCount(dbGetSystemParam(7));
    if (record == nullptr)
        return 0;
    // Low byte first: bytes 44 and 1 make 44 + 256 = 300, which is above 200 and not above 500, so
    // the rank is 10.
    return dbRankOfCount(static_cast<std::int32_t>(record[22] | (record[23] << 8)));
}

// Ranks 0 to 2, which means a count of at most 8 in system parameter 7.
bool dbIsLowRank() { return dbPlayerRank(nullptr, 1) <= 2; }

// ---- card sort lists -----------------------------------------------------------------------------------------

DbSortList* dbGetCardSortList(int n)
{
    DataBaseCore* core = dbGetCore();
    return core != nullptr && n >= 0 && n < kDbSortListCount ? &core->sortLists[n] : nullptr;
}

namespace {
// Head and tail are markers that hold no card, and an empty chain is head linked straight to tail.
// They point into the list itself, so a built list must not be copied or moved.
void resetChain(DbSortList* list)
{
    list->head = DbNode{};
    list->tail = DbNode{};
    list->head.next = &list->tail;
    list->tail.previous = &list->head;
}

// Returns the next slot without claiming it. The add functions raise the count only once the node
// is written, so a refused card uses up no slot.
DbNode* nextFree(DbSortList* list)
{
    if (list == nullptr || list->nodes == nullptr || list->count >= list->capacity)
        return nullptr;
    return &list->nodes[list->count];
}

// The value a node is ordered by under key 1..8.
int cardValueOf(const std::uint8_t* card, int key)
{
    switch (key) {
    case 1: return dbGetCardRootRare(card);
    case 2: return dbGetCardRootMana(card);
    case 3: return dbGetCardRootType(card);
    case 4: return dbGetCardRootRace(card);
    case 5: return dbGetCardRootAura(card);
    case 6: return dbGetCardRootHp(card);
    case 7: return dbGetCardRootAtk(card);
    case 8: return dbGetCardRootInt(card);
    default: return 0;
    }
}

// Keys 0 to 8 compare the number, key 9 the name. The name is only a pointer, so the text has to
// stay valid until the sort is done.
struct SortValue {
    std::int64_t number;
    const char* name;
};

// <0, 0 or >0 as a's value is below, equal to or above b's.
int compareValues(const SortValue& a, const SortValue& b, int key)
{
    if (key == 9)
        return std::strcmp(a.name, b.name); // compares as unsigned bytes
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}
} // namespace

// Allocates zeroed nodes for a list that has none. A list that still has nodes is refused, since
// overwriting the pointer would lose that memory.
bool dbCardSortListBuild(DbSortList* list, std::uint16_t capacity)
{
    if (list == nullptr || list->nodes != nullptr)
        return false;
    resetChain(list);
    list->count = 0;
    list->capacity = capacity;
    // A capacity of 0 still asks for one node, so null can only mean that the allocation failed.
    void* nodes = GameMemory::allocResource(sizeof(DbNode) * std::max<std::size_t>(capacity, 1), "mem_sort_card");
    if (nodes == nullptr) {
        list->capacity = 0;
        return false;
    }
    std::memset(nodes, 0, sizeof(DbNode) * std::max<std::size_t>(capacity, 1));
    list->nodes = static_cast<DbNode*>(nodes);
    return true;
}

// Leaves the list ready for another build. Node pointers from First or Next are invalid from here
// on.
void dbCardSortListFree(DbSortList* list)
{
    if (list == nullptr)
        return;
    GameMemory::freeResource(list->nodes);
    list->nodes = nullptr;
    list->count = 0;
    list->capacity = 0;
    resetChain(list);
}

// Table row 0 can be added and takes up a node, but its key is 0, so sorting leaves it out of the
// chain.
bool dbCardSortListAddIndex(DbSortList* list, std::uint32_t cardIndex)
{
    DbNode* node = nextFree(list);
    const std::uint8_t* card = dbGetCardRootData(cardIndex);
    if (node == nullptr || card == nullptr)
        return false;
    *node = DbNode{cardIndex, dbGetCardRootId(card), 0, nullptr, nullptr};
    ++list->count;
    return true;
}

bool dbCardSortListAddCardId(DbSortList* list, std::uint32_t cardId)
{
    DbNode* node = nextFree(list);
    std::uint32_t index = 0;
    if (node == nullptr || !dbFindCardIndex(cardId, &index) || index == 0)
        return false;
    *node = DbNode{index, cardId, 0, nullptr, nullptr};
    ++list->count;
    return true;
}

// Takes empty entries as well; their key is 0, so they use a node but do not appear in the sorted
// chain.
bool dbCardSortListAddEntry(DbSortList* list, const DeckEntry* entry)
{
    DbNode* node = nextFree(list);
    if (node == nullptr || entry == nullptr)
        return false;
    *node = DbNode{entry->index, entry->cardId, entry->third, nullptr, nullptr};
    ++list->count;
    return true;
}

// Links the filled nodes in the order asked for. The add functions do not link anything, so a walk
// finds the list empty until it has been sorted. Keys outside 1 to 9 sort by card table index.
bool dbCardSortListSort(DbSortList* list, int key, int order)
{
    if (list == nullptr || list->nodes == nullptr)
        return false;
    // Every sort links the nodes from an empty chain, so sorting again
    // reorders instead of linking nodes a second time.
    resetChain(list);
    const int sortKey = key >= 1 && key <= 9 ? key : 0;
    // Each node's value is read once, not on every comparison. Nodes of key
    // 0 (empty, or table row 0) stay out of the chain.
    struct Entry {
        SortValue value;
        std::uint16_t node;
    };
    std::vector<Entry> entries;
    entries.reserve(list->capacity);
    // Runs over the capacity rather than the count; nodes that were never filled are still zero
    // from the build and are skipped as key 0.
    for (std::uint16_t i = 0; i < list->capacity; ++i) {
        const DbNode& node = list->nodes[i];
        if (node.key == 0)
            continue;
        const std::uint8_t* card = sortKey != 0 ? dbGetCardRootData(node.key) : nullptr;
        const char* name = sortKey == 9 ? dbGetCardRootSortName(card) : nullptr;
        entries.push_back({SortValue{sortKey >= 1 && sortKey <= 8 ? cardValueOf(card, sortKey) : std::int64_t{node.key},
                                     name != nullptr ? name : ""},
                           i});
    }
    // Stable in either direction: equal values keep the order of the nodes,
    // ascending or descending alike.
    std::stable_sort(entries.begin(), entries.end(), [sortKey, order](const Entry& a, const Entry& b) {
        const int c = compareValues(a.value, b.value, sortKey);
        // Order 1 is ascending, any other value descending. Both comparisons have to stay strict,
        // because std::stable_sort needs equal values to compare false both ways.
        return order == 1 ? c < 0 : c > 0;
    });
    DbNode* last = &list->head;
    for (const Entry& entry : entries) {
        DbNode* node = &list->nodes[entry.node];
        node->previous = last;
        last->next = node;
        last = node;
    }
    last->next = &list->tail;
    list->tail.previous = last;
    return true;
}

const DbNode* dbCardSortListFirst(const DbSortList* list)
{
    if (list == nullptr || list->nodes == nullptr || list->head.next == &list->tail || list->head.next == nullptr)
        return nullptr;
    return list->head.next;
}

const DbNode* dbCardSortListNext(const DbSortList* list, const DbNode* node)
{
    if (list == nullptr || node == nullptr || node->next == &list->tail)
        return nullptr;
    return node->next;
}

// A node keeps the table index as its key and the card id as its value, so the two change places
// on the way back into an entry.
bool dbSortNodeToEntry(const DbNode* node, DeckEntry* entry)
{
    if (node == nullptr || entry == nullptr)
        return false;
    *entry = DeckEntry{node->value, node->key, node->third};
    return true;
}

// Sorts entries in place and packs them to the front. With cards only in slots 0, 5 and 7 of 40,
// they end up in slots 0 to 2 and the other 37 are empty. On failure the entries are unchanged.
bool dbSortCardEntries(int listNumber, DeckEntry* entries, int count, int key, int order)
{
    DbSortList* list = dbGetCardSortList(listNumber);
    if (entries == nullptr || count <= 0 || count > UINT16_MAX || list == nullptr ||
        !dbCardSortListBuild(list, static_cast<std::uint16_t>(count)))
        return false;
    for (int i = 0; i < count; ++i)
        dbCardSortListAddEntry(list, &entries[i]);
    dbCardSortListSort(list, key, order);
    std::vector<DeckEntry> sorted;
    sorted.reserve(static_cast<std::size_t>(count));
    for (const DbNode* node = dbCardSortListFirst(list); node != nullptr; node = dbCardSortListNext(list, node)) {
        DeckEntry entry{};
        dbSortNodeToEntry(node, &entry);
        sorted.push_back(entry);
    }
    dbCardSortListFree(list);
    // Cards with an id but table index 0 are skipped by the sort. They are added back from the
    // untouched input, after the sorted ones, so no card is lost.
    for (int i = 0; i < count; ++i)
        if (entries[i].index == 0 && entries[i].cardId != 0)
            sorted.push_back(entries[i]);
    // Only wholly empty entries were dropped, so this never cuts a card off; it fills the end with
    // empty entries up to the old count.
    sorted.resize(static_cast<std::size_t>(count), DeckEntry{});
    std::copy(sorted.begin(), sorted.end(), entries);
    return true;
}

bool dbCardSortListBuildAll()
{
    // A list's capacity has 16 bits, so a larger table is cut to the first 65535 rows.
    std::uint32_t count = std::min<std::uint32_t>(dbGetCardRootCount(), UINT16_MAX);
    DbSortList* list = dbGetCardSortList(kSortListAll);
    if (count == 0 || !dbCardSortListBuild(list, static_cast<std::uint16_t>(count)))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        dbCardSortListAddIndex(list, i);
    return true;
}

// Counts the owned cards first to size the list, then fills it using the same test, so the nodes
// fit exactly. Fails if no card is owned or the owned list has not been freed since its last
// build.
bool dbCardSortListBuildOwned(int anyOwned)
{
    SaveDataSystem* s = sys();
    DbSortList* list = dbGetCardSortList(kSortListOwned);
    if (s == nullptr || list == nullptr)
        return false;
    // Stays within both the card table and the card part of the owned array, where an entry's
    // position is also the card's table index.
    std::uint32_t cards = std::min<std::uint32_t>(dbGetCardRootCount(), kOwnedCardEntries);
    std::uint16_t owned = 0;
    auto counts = [&](std::uint32_t i) { return anyOwned == 1 ? s->owned[i].count > 0 : s->owned[i].count != 0; };
    for (std::uint32_t i = 0; i < cards; ++i)
        owned += counts(i) ? 1 : 0;
    if (owned == 0 || !dbCardSortListBuild(list, owned))
        return false;
    for (std::uint32_t i = 0; i < cards; ++i)
        if (counts(i))
            dbCardSortListAddIndex(list, i);
    return true;
}

bool dbCardSortListSortAll(int key, int order) { return dbCardSortListSort(dbGetCardSortList(kSortListAll), key, order); }
bool dbCardSortListSortOwned(int key, int order) { return dbCardSortListSort(dbGetCardSortList(kSortListOwned), key, order); }
const DbNode* dbCardSortListFirstAll() { return dbCardSortListFirst(dbGetCardSortList(kSortListAll)); }
const DbNode* dbCardSortListNextAll(const DbNode* node) { return dbCardSortListNext(dbGetCardSortList(kSortListAll), node); }
const DbNode* dbCardSortListFirstOwned() { return dbCardSortListFirst(dbGetCardSortList(kSortListOwned)); }
const DbNode* dbCardSortListNextOwned(const DbNode* node) { return dbCardSortListNext(dbGetCardSortList(kSortListOwned), node); }
void dbCardSortListFreeAll() { dbCardSortListFree(dbGetCardSortList(kSortListAll)); }
void dbCardSortListFreeOwned() { dbCardSortListFree(dbGetCardSortList(kSortListOwned)); }
