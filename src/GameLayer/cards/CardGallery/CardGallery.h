// The card gallery ("/TI_GUI/CardGallery.cl3"): cards as small pictures in a
// scrolling grid with the status panel of the cursor card, filtered by race
// ("R", "L") and sorted through the slot select ("Sort"). Four uses by mode:
// 0 browsing the held cards (part 13; a chosen card opens the card help
// view on the same list, "chara" lists one card per picture or all), 1
// picking one of the player's cards with its count (part 26 or an opener),
// 2 and 3 picking a card for an item's use (2: not the item's voice, 3: not
// yet free to scratch). A picking mode hands back the card id (-1 on
// cancel) and answers 2 chosen or 3 cancelled through the poll; a part
// screen returns to the previous part when it closes. A layout that cannot
// be loaded cancels.
#pragma once

#include <cstdint>

#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"

struct TiLayout;
struct TiListControl;
struct TiPart;
struct TI_LOAD_HANDLE;
struct VxLoadControl;

enum CardGalleryMode : std::int32_t {
    kGalleryBrowse = 0,
    kGalleryOwned = 1,
    kGalleryVoiceItem = 2,
    kGalleryScratchItem = 3,
};

enum CardGalleryResult : std::int32_t {
    kGalleryChosen = 2,
    kGalleryCancelled = 3,
};

enum CardGallerySubState : std::int32_t {
    kGalleryIdle = 0,
    kGallerySorting = 10,
    kGalleryHelpOpen = 1000,
};

inline constexpr std::int32_t kGalleryKinds = 9; // 0 every race, 1-8 one

struct CardGalleryWork {
    std::int32_t mode;
    std::int32_t* outCard;       // the chosen card id, -1 on cancel; may be null
    std::uint8_t onePerPicture;  // browse mode: only the first card of each picture
    bool partScreen;             // started as a part: returns to the previous part when closed
    std::int32_t done;
    std::int32_t result;
    std::int32_t step;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;            // while built
    TiListControl* list;         // of "CardList": VxCardListItem rows
    VxLoadControl* pictures;     // the small pictures, by card id
    std::int32_t chosen;         // the chosen card id, -1 for none
    std::int32_t sortSlot;       // 0-9
    std::int32_t kind;           // 0-8
    VxSlotSelectRecord slotSelect;
    std::int32_t subState;
    VxCardHelpRecord help;
    std::uint32_t filter;        // mode 2: the voice the item gives
};

// Opens the gallery unless it is open; null when it is, or cannot load.
TI_LOAD_HANDLE* CardGalleryMain(std::int32_t mode, std::int32_t* outCard, std::uint32_t filter);
// 0 no gallery, 1 open, then the result once (the work is freed).
std::int32_t CardGalleryPoll();
CardGalleryWork* CardGalleryGetWork();
// Refills the list by the mode, the sort slot and the kind.
void CardGalleryFillList(CardGalleryWork* work);
// The card help view's fill: every card of the gallery's list in order, the
// cursor on the chosen card.
void CardGalleryHelpFill(VxCardHelpRecord* record, void* user);

// Parts 13 (browse) and 26 (the player's cards, the object the out card).
void cardGalleryRegisterParts();

std::int32_t CardGallery_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart* part);
