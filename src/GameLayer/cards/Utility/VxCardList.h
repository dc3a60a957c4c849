// What the card screens share about lists of cards: filling a list control
// with cards (all held cards, a deck's cards, the player's stock), counting
// cards in a deck, the limit and the execution of a card transform (a card
// becomes the stronger card its record names, for second currency and
// stones) and the sale of cards.
//
// A card is named by its mCardRoot row index throughout, as the list items
// carry it. Decks are numbered 0-98; sort keys are the card sort list's keys
// 0-9, each sorted in the direction its configuration flag stores.
#pragma once

#include <cstddef>
#include <cstdint>

struct TiListControl;

// An item the list builders add (8 bytes): the card's row index and a count.
struct VxCardListItem {
    std::int32_t card;
    std::int32_t count;
};

// A distinct card of a deck and how many entries hold it.
struct VxDeckCardPair {
    std::int32_t card;
    std::int32_t count;
};

inline constexpr std::int32_t kVxDeckCount = 99;
// Card 301530 is listed for a transform only once system parameter 11 is 1.
inline constexpr std::uint32_t kVxLockedTransformCard = 301530;
// At most this many copies of a card, and of rarity-1 cards, after a transform.
inline constexpr std::int32_t kVxTransformCopyLimit = 3;

// ---- deck checks ---------------------------------------------------------------------------------
// Entries of the deck holding the card: 0 for a deck past 98 or not in use,
// -1 without a record or for an empty deck.
std::int32_t VxDeckCountCard(std::int32_t deck, std::int32_t card);
// Entries whose card has that rarity, with the same answers.
std::int32_t VxDeckCountRarity(std::int32_t deck, std::int32_t rarity);
// 1 when some card of the deck can be transformed; -1 past 98, without a
// record or for an empty deck; -2 for a deck not in use or without one.
std::int32_t VxDeckHasTransformable(std::int32_t deck);
// Sorts the deck by the key, then collects its distinct cards in order of
// first appearance into pairs (room for 40); the number of pairs, 0 for a
// deck past 98 or not in use.
std::int32_t VxDeckCardSummary(std::int32_t deck, VxDeckCardPair* pairs, std::int32_t sortKey);

// ---- list builders: each clears the list, answers what it added ------------------------------------
enum VxCardListMode : std::int32_t {
    kVxCardListAll = 0,
    kVxCardListNoVoice = 1,   // not the voice given, nor the pictures no voice item may change
    kVxCardListNotRubbed = 2, // status byte 1 is not 1
};
// The held cards sorted by the key; race 0 lists every race, 1-8 one; with
// onePerPicture only the first card of each picture. Key: running index.
std::int32_t VxCardListFill(TiListControl* list, std::int32_t sortKey, std::int32_t race, bool onePerPicture,
                            std::int32_t mode, std::uint32_t voice);

enum VxCardListFlags : std::uint32_t {
    kVxListTransformable = 0x1, // only cards with a transform target
    kVxListHideLocked = 0x2,    // card 301530 only once system parameter 11 is 1
    kVxListSellable = 0x4,      // only cards that may be sold (stock lists)
};
// The deck's distinct cards with their counts, key = position. Answers the
// number of distinct cards, those the flags left out included.
std::int32_t VxDeckListFill(std::uint32_t flags, TiListControl* list, std::int32_t deck, std::int32_t sortKey);
// The player's stock (owned count above 0) sorted by the key, key = card
// row, count = owned count.
std::int32_t VxStockListFill(std::uint32_t flags, TiListControl* list, std::int32_t sortKey, std::int32_t race);

// ---- transforms and sale -------------------------------------------------------------------------------
enum VxTransformRefusal : std::int32_t {
    kVxTransformNoTarget = -1,
    kVxTransformNoCurrency = -2,
    kVxTransformNoRoom = -3,
    kVxTransformNoStones = -4,
    kVxTransformTooManyCopies = -5,
    kVxTransformTooManyRarity1 = -6,
};
// How many copies of the card may be transformed now: out of the deck
// (0-98) or, for a negative deck, out of the stock; limited by the second
// currency, the stones, the room for the target card and, in a deck, three
// copies of the target and three rarity-1 cards. A refusal answers a
// negative code. The message (cleared first; may be null) receives the text
// of the last limit that lowered the count.
std::int32_t VxTransformLimit(std::int32_t card, std::int32_t deck, char* message, std::size_t size);
// Replaces up to count entries of the card in the deck, in entry order, by
// its target: 1, or -1 when the card, its target, the deck or its use is missing.
std::int32_t VxDeckTransform(std::int32_t card, std::int32_t deck, std::int32_t count);
// Moves up to count owned copies from the card to its target (as many as
// are held): 1, or -1 when the card or its target is missing.
std::int32_t VxStockTransform(std::int32_t card, std::int32_t count);
// Sells up to count held copies: the money rises by their sell price and
// they leave the stock. 1, or -1 when the card is missing or not sellable.
std::int32_t VxCardSell(std::int32_t card, std::int32_t count);
