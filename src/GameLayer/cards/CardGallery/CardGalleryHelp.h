// Two dialogs that show a card in detail with the tabbed panels of
// VxCardPanel.h, each on a record its opener owns.
//
// The card help view ("/TI_GUI/CardGalleryHelp.cl3", archive 5): a column of
// cards the opener's fill callback adds, the large picture of the cursor
// card and the panel of the current tab; tabs change with "R", "L" and
// sideways flicks, the card with "Up", "Dn" and vertical flicks. In browse
// mode (1) "Card" shows the card's full-size picture full-screen and
// "FreeScratch" starts a free scratch of a card whose status allows it.
// It answers 2 once closed, also when its layout cannot be loaded.
//
// The small card help ("/TI_GUI/CardHelpMini.cl3"): a floating panel for
// one card the opener places, scales and feeds; mode 3 shows the ability tab
// only, mode 4 is turned a quarter turn and changes tabs by vertical flicks,
// mode 5 starts on the ability tab. It closes when the opener asks.
#pragma once

#include <cstdint>

#include "GameLayer/cards/Kosuri/KosuriPlay.h"

struct BattleUnit;
struct GptTexture;
struct TiLayout;
struct TiListControl;
struct TiPart;
struct TI_LOAD_HANDLE;
struct VxLoadControl;

inline constexpr std::int32_t kCardHelpBrowse = 1;
inline constexpr std::int32_t kCardHelpOpen = 1;
inline constexpr std::int32_t kCardHelpClosed = 2;

enum CardHelpStep : std::int32_t {
    kCardHelpIdle = 0,
    kCardHelpScratch = 100,
    kCardHelpPictureLoading = 200,
    kCardHelpPictureShown = 210,
};

// One flick gesture reaches a layout in every frame it lasts and through
// every row that shows the flicked part: it is taken once.
struct VxFlickLatch {
    bool held;     // a flick was taken and has not ended
    bool seen;     // a flick arrived in this frame
};

struct VxCardHelpRecord;
// Adds the view's cards once its list exists (VxCardHelpAddCard).
using VxCardHelpFill = void (*)(VxCardHelpRecord* record, void* user);

struct VxCardHelpRecord {
    TI_LOAD_HANDLE* handle;
    std::int32_t done;   // 1 once the layout is gone
    std::int32_t mode;   // 1 browse
    std::int32_t result; // 1 open, 2 closed
    std::int32_t step;
    std::int32_t tab;
    TiListControl* list;
    VxLoadControl* pictures;
    std::int32_t cursorAtClose; // the cursor card's key when closed, -1 before
    VxCardHelpFill fill;
    void* fillUser;
    GptTexture* fullPicture; // the full-size picture while it is shown
    VxKosuriWork scratch;    // the free scratch
    TiLayout* layout;        // while built
    VxFlickLatch flick;
};

// A row: the card and, for a card on the battlefield, its unit.
struct VxCardHelpItem {
    const std::uint8_t* card;
    const BattleUnit* unit;
};

TI_LOAD_HANDLE* VxCardHelpOpen(VxCardHelpRecord* record, std::int32_t mode, VxCardHelpFill fill, void* user);
// 1 while open; then the result, with the cursor card's key when asked.
std::int32_t VxCardHelpPoll(const VxCardHelpRecord* record, std::int32_t* cursor);
void VxCardHelpClose(VxCardHelpRecord* record);
// A row keyed by the card id: {its record, no unit}; the added row (null
// when the list is full or the card unknown), to which the battle may give a unit.
VxCardHelpItem* VxCardHelpAddCard(VxCardHelpRecord* record, std::uint32_t cardId);
// The cursor on the row of that card id, its scroll saved; nothing when absent.
void VxCardHelpSelectCard(VxCardHelpRecord* record, std::uint32_t cardId);

std::int32_t CardGalleryHelp_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                          TiPart* part);

// ---- small card help -------------------------------------------------------------------------------------

enum CardHelpMiniMode : std::int32_t {
    kCardHelpMiniAbilityOnly = 3,
    kCardHelpMiniTurned = 4,
    kCardHelpMiniAbilityFirst = 5,
};

struct VxCardHelpMiniRecord {
    std::int32_t done;
    std::int32_t open;
    std::int32_t closeRequest;
    std::int32_t tab;
    std::int32_t mode;
    std::uint8_t inputEnabled;
    const std::uint8_t* card;
    const BattleUnit* unit;
    float x, y, scale;
    TiLayout* layout; // while built
    VxFlickLatch flick;
};

TI_LOAD_HANDLE* VxCardHelpMiniOpen(VxCardHelpMiniRecord* record, std::int32_t mode);
// The card shown (its unit cleared); none for null or card row 0.
void VxCardHelpMiniSetCard(VxCardHelpMiniRecord* record, const std::uint8_t* card);
void VxCardHelpMiniSetInput(VxCardHelpMiniRecord* record, bool on);
// Places and scales the panel.
void sharedSetMembers32to40(VxCardHelpMiniRecord* record, float x, float y, float scale);
// Asks the small help to close.
void sharedSetMember8One(VxCardHelpMiniRecord* record);

std::int32_t CardHelpMini_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
