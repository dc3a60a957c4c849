// The player's possessions in the card layer's system save area: decks, the
// battle item set, owned counts, card status and statistics, the player
// rank; and the four card sort lists the card screens order cards through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/database/DataBase.h"

// Owned counts: entries 0..kOwnedCardEntries-1 belong to the cards of those
// mCardRoot indices, the rest (up to entry 998) to the items of mItemRoot in
// record order. Every other id has no entry.
inline constexpr int kOwnedCardEntries = 800;
inline constexpr int kOwnedItemFirst = kOwnedCardEntries;
inline constexpr int kOwnedMax = 99;

enum DbDeckResult : int {
    kDeckOk = 0,
    kDeckTooManyCopies = 1,
    kDeckTooManyRarity1 = 2,
    kDeckFull = 3,
    kDeckNotOwned = 4,
};
inline constexpr std::uint32_t kDeckComplete = 0x1;
inline constexpr std::uint32_t kDeckInUse = 0x2;

enum DbItemSetResult : int {
    kItemSetOk = 0,
    kItemSetNotOwned = 1,
    kItemSetNotBattleItem = 2,
    kItemSetAlreadySet = 4,
    kItemSetRefused = 5,
};

// ---- decks ---------------------------------------------------------------------------------------------
DeckRecord* dbGetDeckData(std::int32_t i); // 0..98
DeckRecord* dbGetDeckArea();
std::int32_t dbGetCurrentDeckIndex();
bool dbSelectDeck(std::int32_t i);
std::int32_t dbUseFreeDeck();
void dbSetDeckName(DeckRecord* deck, const char* text);
void dbClearDeck(DeckRecord* deck);
void copyTriple(DeckEntry* destination, const DeckEntry* source);
void clearTriple(DeckEntry* entry);
void dbSetDeckEntryCard(DeckEntry* entry, std::uint32_t cardId);
void dbSwapDeckEntries(DeckEntry* a, DeckEntry* b);
std::uint32_t dbGetDeckCardId(const DeckRecord* deck, std::int32_t i);
std::uint32_t dbGetDeckCardIndex(const DeckRecord* deck, std::int32_t i);
std::uint32_t dbGetDeckCardCount(const DeckRecord* deck);
std::uint32_t dbGetDeckTotalMana(const DeckRecord* deck);
std::uint32_t dbGetDeckAverageRarity(const DeckRecord* deck);
std::uint32_t dbGetDeckTypeCount(const DeckRecord* deck, std::int32_t type); // types 1..4
bool dbDeckFlagBit1(const DeckRecord* deck);
void dbDeckRecount(DeckRecord* deck);
void dbDeckClearEntry(DeckRecord* deck, std::int32_t i);
int dbDeckSetEntry(DeckRecord* deck, std::int32_t i, std::uint32_t cardId);
int dbDeckAddCard(DeckRecord* deck, std::uint32_t cardId);
bool dbAddDefaultDeck(int key, int order);
void dbSortDeckEntries(DeckRecord* deck, int key, int order);

// ---- battle items ---------------------------------------------------------------------------------------
void dbItemSetInit(ItemSet* set);
std::uint32_t dbItemSetGet(const ItemSet* set, std::int32_t i);
std::uint32_t dbItemSetCount(const ItemSet* set);
std::uint32_t dbItemSetLimit(const ItemSet* set);
int dbItemSetPut(ItemSet* set, std::int32_t i, std::uint32_t itemId);
void dbItemSetRemove(ItemSet* set, std::int32_t i);
void dbItemSetClear(ItemSet* set, std::int32_t i);
ItemSet* dbGetItemSet();

// ---- owned counts -------------------------------------------------------------------------------------------
// The entry index of a card or item id, or -1.
std::int32_t dbOwnedEntryIndex(std::uint32_t id);
bool dbOwnedEntryAdd(OwnedEntry* entry, std::int32_t n);
std::int32_t dbOwnedEntryRoom(const OwnedEntry* entry);
std::int32_t dbStubZero(std::uint32_t id);
bool dbAddOwnedCount(std::uint32_t id, std::int32_t n);
std::int32_t dbGetOwnedRoom(std::uint32_t id);
OwnedEntry* dbGetOwnedEntry(std::uint32_t id);
// A card or item with a count above 0.
bool dbIsOwned(std::uint32_t id);

// ---- card status and statistics --------------------------------------------------------------------------------
CardStatus* dbGetCardStatus(std::int32_t i); // null outside the records
std::uint8_t dbGetCardStatusByte(const CardStatus* status, std::int32_t i); // bytes 28..31
void dbSetCardStatusByte(CardStatus* status, std::int32_t i, std::uint8_t value);
std::uint32_t dbGetCardStatusWord(const CardStatus* status, std::int32_t i); // words 0..6
void dbSetCardStatusWord(CardStatus* status, std::int32_t i, std::uint32_t value);
void dbCardStatCountUp(std::int32_t i);
void dbCardStatCountUp2(std::int32_t i);
std::uint16_t dbCardStatBest(std::int32_t i, std::uint16_t value);
std::uint16_t dbGetCardStatUseCount(std::int32_t i);
std::uint16_t dbGetCardStatSecondCount(std::int32_t i);
std::uint16_t dbGetCardStatBest(std::int32_t i);
CardStat* dbGetCardStat(std::int32_t i);
// An opponent (an mEnemyRoot record) is known to the save by its enemy number
// (word 4), whatever row of the table it stands at: its battle record above
// (wins, losses, best rank) and its beaten mark, system flag 250 + number,
// which a battle against an opponent whose first byte has bit 0 set leaves.
inline constexpr std::uint32_t kDbBeatenEnemyFlag = 250;
bool dbIsEnemyBeaten(const std::uint8_t* enemy); // false without a record
void dbSetEnemyBeaten(const std::uint8_t* enemy);

// ---- player rank ----------------------------------------------------------------------------------------------
std::uint8_t* dbGetPlayerRecord();
// Rank 0..19 of the count at offset 22 of the record, or of system parameter 7 when useParam is 1.
int dbPlayerRank(const std::uint8_t* record, int useParam);
int dbRankOfCount(std::int32_t count);
bool dbIsLowRank();

// ---- card sort lists -----------------------------------------------------------------------------------------
// List 0 free for callers, 1 all cards, 2 owned cards, 3 a deck being sorted.
DbSortList* dbGetCardSortList(int n);
bool dbCardSortListBuild(DbSortList* list, std::uint16_t capacity);
void dbCardSortListFree(DbSortList* list);
bool dbCardSortListAddIndex(DbSortList* list, std::uint32_t cardIndex);
bool dbCardSortListAddCardId(DbSortList* list, std::uint32_t cardId);
bool dbCardSortListAddEntry(DbSortList* list, const DeckEntry* entry);
// Key 0 the card index, 1 rarity, 2 Mana, 3 type, 4 race, 5 aura, 6 Hp, 7 Atk,
// 8 Int, 9 sort name (bytes); order 1 ascending, any other descending.
bool dbCardSortListSort(DbSortList* list, int key, int order);
const DbNode* dbCardSortListFirst(const DbSortList* list);
const DbNode* dbCardSortListNext(const DbSortList* list, const DbNode* node);
bool dbSortNodeToEntry(const DbNode* node, DeckEntry* entry);
// Sorts entries[0..count) in place through sort list `listNumber` by key and
// order: the sorted entries first, then those of table row 0 (which the list
// takes for empty nodes) in the order they had, then the empty ones (card id
// 0), cleared. No card is lost or doubled. False, with the entries as they
// were, when the list cannot be built (it is held elsewhere).
bool dbSortCardEntries(int listNumber, DeckEntry* entries, int count, int key, int order);
bool dbCardSortListBuildAll();
bool dbCardSortListBuildOwned(int anyOwned);
bool dbCardSortListSortAll(int key, int order);
bool dbCardSortListSortOwned(int key, int order);
const DbNode* dbCardSortListFirstAll();
const DbNode* dbCardSortListNextAll(const DbNode* node);
const DbNode* dbCardSortListFirstOwned();
const DbNode* dbCardSortListNextOwned(const DbNode* node);
void dbCardSortListFreeAll();
void dbCardSortListFreeOwned();

// ---- player profile ---------------------------------------------------------------------------------------
// The player profile in the system save's player record: the battle name
// (20 bytes at 0, at most 18 characters), the value the card title stores at
// a first start (i32 at 24) and the hand sort key of the battle (i32 at 28);
// the record's rank count at 22 lies between them.
inline constexpr std::size_t kProfileNameOffset = 0;
inline constexpr std::size_t kProfileNameSize = 20;
inline constexpr std::size_t kProfileValueOffset = 24;
inline constexpr std::size_t kProfileHandSortOffset = 28;
void dbProfileClearName();
// Stores at most 18 bytes of the text (dbCopyName18).
void dbProfileSetName(const char* text);
void dbProfileSetValue(std::int32_t value);
std::int32_t dbProfileGetValue();
// The name, "" when cleared or without a save area.
const char* dbProfileGetName();
std::int32_t dbProfileGetHandSort();
void dbProfileSetHandSort(std::int32_t key);
