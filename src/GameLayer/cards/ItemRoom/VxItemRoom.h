// The card layer's inventory: the item room (part 27, "/TI_GUI/ItemRoom.cl3")
// with its four rows (the battle item set, item use, the ring information
// and the stone counts); the battle item set (part 28 or opened from the
// item room, "/TI_GUI/BattleSet.cl3") with its seven slots; the item
// selection ("/TI_GUI/ItemSelect.cl3") that fills a slot or chooses an item
// to use; and the item use task, which asks, lets the player pick a card in
// the card gallery when the item works on one, applies it and reports the
// outcome in message boxes. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/RingInfo.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

struct Task;
struct TiLayout;
struct TiListControl;
struct TiPart;
struct TI_LOAD_HANDLE;

inline constexpr std::int32_t kPartItemRoom = 27;
inline constexpr std::int32_t kPartBattleSet = 28;

// States of the screens.
enum VxItemScreenState : std::int32_t {
    kItemStateIdle = 0,
    kItemRoomInBattleSet = 100,
    kItemRoomInSelect = 200,
    kBattleSetInSelect = 100,
    kItemSelectInUse = 100,
    kItemSelectNotice = 200,     // the layout's input is off until the notice is answered
};

// Modes of the item selection.
enum VxItemSelectMode : std::int32_t { kItemSelectUse = 0, kItemSelectBattleSlot = 1 };

// Close results of the battle item set and the item selection.
enum VxItemScreenResult : std::int32_t { kItemScreenDone = 2, kItemScreenCancelled = 3 };

struct VxItemRoomWork {
    std::int32_t closed;
    std::int32_t state;           // VxItemScreenState
    std::uint8_t ringShown;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;             // while built
    TiListControl* mainList;      // of "MainList": four rows, keys and values 0-3
    TiListControl* setItemList;   // of "SetItemList", display only
    RingInfo ring;
};

struct VxBattleSetWork {
    std::int32_t asPart;          // 1 as part 28, 0 opened by the item room
    std::int32_t closed;
    std::int32_t result;
    std::int32_t state;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;
    TiListControl* list;
    std::int32_t savedSlot;
};

struct VxItemSelectWork {
    std::int32_t mode;            // VxItemSelectMode
    std::int32_t slot;            // -1 none
    std::int32_t closed;
    std::int32_t result;
    std::int32_t state;           // 0, 100 in item use, 200 a notice
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;
    TiListControl* list;
    TiListPosition cursor;
};

// Steps of the item use task.
enum VxItemUseStep : std::int32_t {
    kItemUseStart = 0,
    kItemUseAsk = 200,
    kItemUseGallery = 300,
    kItemUseGalleryWait = 310,
    kItemUseAskCard = 320,
    kItemUseNotice = 900,
    kItemUseEnd = 1000,
};

struct VxItemUseWork {
    const std::uint8_t* item;
    std::int32_t step;            // VxItemUseStep
    std::int32_t one;
    Task* task;
    std::int32_t type, a, b, c;   // the item's effect arguments
    std::int32_t card;            // the card chosen in the gallery, -1 none
};

TI_LOAD_HANDLE* VxItemRoomOpen();
// asPart 1: part 28, which returns to the previous part when it closes.
TI_LOAD_HANDLE* VxBattleSetOpen(std::int32_t asPart);
TI_LOAD_HANDLE* VxItemSelectOpen(std::int32_t mode, std::int32_t slot);
// 0 no screen, 1 open, then the close result once (the work is freed).
std::int32_t VxBattleSetPoll();
std::int32_t VxItemSelectPoll();

// 1 started, 0 refused (one is running, or memory is short).
std::int32_t VxItemUse(const std::uint8_t* item);
bool VxItemUseBusy();
// Uses an item of kind 0 at once; false (nothing changed) for any other
// item. The text (at least 512 bytes) says what happened.
bool VxItemUseApply(const std::uint8_t* item, char* text, std::size_t size);
// Uses a card item on every card that shares the chosen card's picture.
bool VxItemUseOnCard(const std::uint8_t* item, std::int32_t cardId, char* text, std::size_t size);

std::int32_t ItemRoom_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                   TiPart* part);
std::int32_t BattleSet_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                    TiPart* part);
std::int32_t ItemSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);

// The open screens' work, null when closed (tests).
VxItemRoomWork* VxItemRoomGetWork();
VxBattleSetWork* VxBattleSetGetWork();
VxItemSelectWork* VxItemSelectGetWork();
VxItemUseWork* VxItemUseGetWork();

// Registers parts 27 and 28 with the part shift.
void vxRegisterItemRoomParts();
