// The card selection panel ("/TI_GUI/CardSerectRight.cl3"): the list of
// cards on the right from which the player picks a card to scratch (mode 0)
// or to sell (any other mode), each with its small picture and its scratch
// cost or sell price, the player's currencies and a small card help of the
// cursor card. A chosen card opens the quantity dialog (ShopBuy.h).
//
// Scratch mode lists the cards of a deck (0-98) or of the loose stock (-1)
// that can be transformed; a card the transform limit refuses is dimmed and
// shows the limit's message instead of the dialog. A confirmed scratch pays
// the scratch cost and the stones for the count and closes the panel with
// the card (result 2). Sell mode lists the stock's sellable cards; a
// confirmed sale sells the cards and the panel stays open, a sold-out card
// leaving the list. "cancel" closes with result 3.
//
// The opener may give a list position (three words) that the panel restores
// when it opens and updates after every sale or scratch. One panel at a
// time; main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"

struct TiLayout;
struct TiListControl;
struct TiListPosition;
struct TiPart;
struct TI_LOAD_HANDLE;
struct VxLoadControl;

inline constexpr std::int32_t kCardSerectScratch = 0;
inline constexpr std::int32_t kCardSerectSell = 1;
inline constexpr std::int32_t kCardSerectChosen = 2;
inline constexpr std::int32_t kCardSerectBack = 3;

enum CardSerectStep : std::int32_t {
    kCardSerectIdle = 0,
    kCardSerectSorting = 10,
    kCardSerectDialogOpening = 100,
    kCardSerectDialog = 110,
    kCardSerectMessage = 200,
    kCardSerectClosing = 1000,
    kCardSerectClosed = 1010,
};

struct CardSerectRightWork {
    std::int32_t done;
    std::int32_t result;       // 2 card chosen, 3 back
    std::int32_t mode;         // 0 scratch, else sell
    std::int32_t deck;         // -1 for the stock
    std::int32_t step;
    TiListControl* list;       // of "CardList": VxCardListItem rows
    VxLoadControl* pictures;   // the small pictures, by card id
    std::int32_t chosen;       // the chosen card's row, -1 for none
    std::int32_t count;        // the count confirmed in the dialog
    std::uint32_t flags;       // the dialog's out flags (bit 0: the scratch is skipped)
    std::int32_t sortSlot;     // 0-9
    VxSlotSelectRecord slotSelect;
    VxCardHelpMiniRecord help;
    TiListPosition* saved;     // the opener's list position, may be null
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;          // while built
};

// Opens the panel; nothing while one is open.
void VxCardSerectRightOpen(std::int32_t mode, std::int32_t deck, TiListPosition* saved);
// 0 none, 1 open, otherwise the result after writing the chosen card id,
// the count and the dialog's flags (each optional) and freeing the work.
std::int32_t VxCardSerectRightPoll(std::int32_t* cardId, std::int32_t* count, std::uint32_t* flags);
CardSerectRightWork* VxCardSerectRightGetWork();

std::int32_t CardSerectRight_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                          TiPart* part);
