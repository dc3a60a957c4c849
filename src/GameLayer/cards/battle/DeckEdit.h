// The deck being edited and the card stock beside it. While a deck is
// edited the deck building part keeps a working copy of it (DeckEditData,
// 40 slots that are not packed) and the stock: one entry per card the player
// owns, with the copies still free to go into the deck. Every edit moves one
// copy between the two and keeps the deck rules:
//
//   at most 3 copies of a card id (1), at most 3 cards of rarity 1 (2),
//   at most 40 cards (3), a free copy in the stock (4)
//
// A card's free count is its owned count less its copies in the working
// deck; other decks do not count. The finished deck goes back into its
// saved record through the database's deck-card add, which checks the owned
// count once more. Also here: the two panels' layout records in the system
// save (layouts 0-3 and their cycling).
//
// Inner inconsistencies are reported as diagnostic lines ("name : fault !!")
// and the data goes on in its corrected form. Main thread only.
#pragma once

#include <cstdint>

struct ConfigSlot;
struct DeckRecord;

inline constexpr int kDeckEditSlots = 40;
inline constexpr int kDeckStockCapacity = 3000;
inline constexpr int kDeckMaxCopies = 3;
inline constexpr int kDeckMaxRarity1 = 3;
inline constexpr int kDeckMinCurrentCards = 30;
inline constexpr int kDeckTypeCount = 5;
// The sort key that keeps the slot order (the load) or only rebuilds the shown list (the renewal).
inline constexpr int kDeckSortKeepOrder = 10;

// Answers of the edits: 0, or the broken rule.
enum DeckEditResult : int {
    kDeckEditNothing = -1, // nothing selected, or not found
    kDeckEditOk = 0,
    kDeckEditTooManyCopies = 1,
    kDeckEditTooManyRarity1 = 2,
    kDeckEditFull = 3,
    kDeckEditNoFreeCopy = 4,
};

struct DeckEditData {
    std::uint32_t cardIds[kDeckEditSlots]; // 0: an empty slot
    std::uint32_t count;                   // cards in the deck
    std::uint32_t typeCounts[kDeckTypeCount];
};

struct DeckStockEntry {
    std::uint32_t cardId;
    std::uint8_t owned;
    std::int8_t freeCount;
};

struct DeckStock {
    DeckStockEntry entries[kDeckStockCapacity];
    std::uint32_t entryCount;
    // The entries with a free copy, in entry order: the stock panel's cells.
    std::uint32_t shown[kDeckStockCapacity];
    std::uint32_t shownCount;
};

struct DeckEditWork {
    DeckEditData deck;
    DeckStock stock;
    std::int32_t deckIndex; // the saved deck being edited, -1 for none
};

// ---- the working deck ------------------------------------------------------------------------------

// Clears the data and takes the count of the saved deck deckIndex; key 10
// copies the 40 slots as they are, any other key fills the slots packed with
// the deck's cards sorted by key and order. Then the recount. False when
// there is no work or no such deck (the data is then empty).
bool deckEditLoad(DeckEditWork* work, int key, int order);
// Recounts the five type counts; a number counted other than the count is
// reported (the count stays).
void deckDataCopyCount(DeckEditData* deck);
// Sorts the slots by key and order, packed from slot 0; count and types anew.
void deckEditSort(DeckEditWork* work, int key, int order);
// The rule check for cardId standing in slot (the card it replaces no longer
// counts); on 0 the card is stored there. -1 for a slot outside 0-39.
int deckEditPutCard(DeckEditData* deck, std::uint32_t cardId, std::int32_t slot);
// Empties slot; with shift the later slots move up one. -1 outside 0-39.
int deckEditClearSlot(DeckEditData* deck, std::int32_t slot, bool shift);

// ---- the stock ---------------------------------------------------------------------------------------

// The player's owned cards sorted by key and order, each with its free count.
void deckStockBuild(DeckEditWork* work, int key, int order);
// Key 10 rebuilds only the shown list; any other key reorders the entries.
void deckDataStockRenewal(DeckEditWork* work, int key, int order);
void deckStockRebuildShown(DeckStock* stock);
std::int32_t deckStockFind(const DeckStock* stock, std::uint32_t cardId);
std::int32_t deckStockShownEntry(const DeckStock* stock, std::int32_t shownIndex);
std::int32_t deckStockFreeCount(const DeckStock* stock, std::int32_t shownIndex);

// ---- edits (each rebuilds the shown list when it succeeds) ------------------------------------------

// The shown stock card into the first empty slot; *placedSlot (may be null)
// is the slot it went into.
int deckEditAdd(DeckEditWork* work, std::int32_t shownIndex, std::int32_t* placedSlot);
// The card in slot back to the stock; the slot stays empty (a hole).
int deckEditRemove(DeckEditWork* work, std::int32_t slot);
// The shown stock card into slot, over the card there if any.
int deckEditReplace(DeckEditWork* work, std::int32_t shownIndex, std::int32_t slot);
// Every card that has a stock entry back to the stock.
int deckEditEmpty(DeckEditWork* work);
// True when some stock entry still has a free copy.
bool deckStockHasFreeCopy(const DeckStock* stock);

// Writes the working deck into the saved deck: the record is cleared, its
// name kept, and the cards are added in slot order through the database,
// which refuses a card the player no longer owns (reported, and left out).
void deckProcRootDeckRemake(DeckEditWork* work);

// ---- panel layouts ------------------------------------------------------------------------------------

inline constexpr int kDeckLayoutCount = 4;
// Writes layout (0-3) into the config slot of panel (0 deck, 1 stock).
bool deckLayoutApply(std::int32_t panel, std::uint32_t layout);
// A slot whose layout number is outside 0-3, or whose fields are not its
// layout's, is rewritten (layout 0 when out of range). True when it was.
bool deckLayoutRepair(std::int32_t panel);
// The next layout of panel: 0 -> 1 -> 2 -> 3 -> 0, passing over 1 and 3
// while the other panel uses 1 or 3. Answers the layout now in force.
std::uint32_t deckLayoutCycle(std::int32_t panel);
// What layout n of panel writes (tests and the fuzz target).
ConfigSlot deckLayoutRow(std::int32_t panel, std::uint32_t layout);
