// Two list dialogs of the card screens, each on a record its opener owns.
//
// Slot select ("/TI_GUI/SoltSelect.cl3"): the ten sort orders of card lists,
// each with an ascending or descending setting the player can flip ("Bak1")
// and that the configuration flag of its slot stores; choosing a row
// ("Bak2") answers its slot. States: 1 open, 2 decided, 3 cancelled.
//
// Deck select ("/TI_GUI/DeckSelect.cl3"): the player's decks with their card
// counts by type, cost and level, the current deck marked; button 0x8000
// makes the cursor deck current. In scratch mode a deck without a card to
// transform is dimmed and the decide button refuses it, and "stock" offers
// the loose cards instead. Results (VxLinkResult): 1 deck chosen, 2
// cancelled, 3 stock chosen.
//
// A layout that cannot be loaded cancels: slot select answers 3, deck select 2.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxLayoutScreen.h"

struct TiLayout;
struct TiListControl;
struct TiPart;
struct TI_LOAD_HANDLE;
struct DeckRecord;

inline constexpr std::int32_t kVxSlotCount = 10;

enum VxSlotSelectState : std::int32_t {
    kSlotSelectOpen = 1,
    kSlotSelectDecided = 2,
    kSlotSelectCancelled = 3,
};

struct VxSlotSelectRecord {
    VxScreenHeader header; // result: the state
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;      // while built
    std::int32_t slot;     // the chosen slot
    std::uint8_t flag;     // its direction flag
    TiListControl* list;
};

// A row: the slot (also its key) and its direction flag.
struct VxSlotListItem {
    std::int32_t slot;
    std::uint8_t flag;
};

// The mode is not used.
TI_LOAD_HANDLE* VxSlotSelectOpen(VxSlotSelectRecord* record, std::int32_t mode);
// The state once the layout is gone, else 1.
std::int32_t VxSlotSelectPoll(const VxSlotSelectRecord* record);
// Cancels: closes the layout at once, or as soon as it is ready.
void VxSlotSelectClose(VxSlotSelectRecord* record);
std::int32_t VxSlotSelectGetSlot(const VxSlotSelectRecord* record);
std::uint8_t VxSlotSelectGetFlag(const VxSlotSelectRecord* record);

std::int32_t SoltSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);

// ---- deck select ---------------------------------------------------------------------------------------

inline constexpr std::int32_t kDeckSelectScratch = 1;

enum VxDeckSelectResult : std::int32_t {
    kDeckSelectChosen = 1,
    kDeckSelectCancelled = 2,
    kDeckSelectStock = 3,
};

// Button 0x8000 of the pad: make the cursor deck the current one.
inline constexpr std::uint32_t kVxPadMakeCurrent = 0x8000;

struct VxDeckSelectRecord {
    VxScreenHeader header;
    std::int32_t mode;
    std::int32_t initialKey; // the deck under the cursor at first
    std::int32_t chosen;     // the chosen deck
    TiListControl* list;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;
};

// A row: the deck, its number (the key) and whether it may be chosen (1;
// in scratch mode the deck's transformable check, below 1 for none).
struct VxDeckListItem {
    DeckRecord* deck;
    std::int32_t index;
    std::int32_t usable;
};

void VxDeckSelectOpen(VxDeckSelectRecord* record, std::int32_t mode, std::int32_t initialKey);
std::int32_t VxDeckSelectGetDeck(const VxDeckSelectRecord* record);

std::int32_t DeckSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);
