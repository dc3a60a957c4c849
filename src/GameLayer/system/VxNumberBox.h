// The quantity popup shown before items are moved, sold or bought: a title,
// the item's icon and name and a count from 1 to a maximum that the player
// changes with the pad, the mouse wheel or two arrow buttons; in shop use
// also the total price and the money held. One popup at a time, on a layout
// with the shared popup animation.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct TiLayout;
struct TiPart;

enum VxNumberBoxResultCode : std::int32_t { kVxNumberBoxRunning = 0, kVxNumberBoxDecided = 1, kVxNumberBoxCancelled = 2 };

struct VxNumberBoxWork {
    std::uint16_t closed;
    std::uint16_t mode; // 1 item-set popup, 0 simple popup
    std::int32_t result;
    PopupAnim anim;
    char title[256];
    char itemName[64];
    std::int32_t itemType;
    std::int16_t maximum;
    std::uint8_t moneyMode;
    std::int32_t unitPrice;
    std::int16_t count;
    std::int16_t kind;
    std::int16_t secondNumber;
    std::int16_t firstNumber;
    std::uint8_t ready; // the layout was built
};

// The item-set popup ("/vorlanth/TI_GUI/itemset_select.CL3").
void VxNumberBoxOpen(const char* title, const char* itemName, std::int32_t itemType, std::int32_t kind,
                     std::int32_t maximum, std::int32_t unused, std::int32_t firstNumber, std::int32_t secondNumber);
// The simple popup ("/vorlanth/TI_GUI/popup2.CL3"); the unit price only counts in money mode.
void VxNumberBoxOpenSimple(const char* title, const char* itemName, std::int32_t itemType, std::int32_t maximum,
                           std::int32_t unused1, std::int32_t kind, std::int32_t unitPrice, std::int32_t unused2,
                           bool moneyMode);
// 0 running or never opened, 1 decided, 2 cancelled (also for a popup whose
// layout could not be loaded); the outputs may be null.
std::int32_t VxNumberBoxResult(std::int32_t* count, std::int64_t* total, char itemName[64]);

std::int32_t VxNumberBoxLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
VxNumberBoxWork* VxNumberBoxGetWork(); // tests

// Arrow buttons (x, y, width, height) in 1920 x 1080 units.
inline constexpr std::int32_t kVxNumberBoxUpRect[4] = {1238, 434, 42, 35};
inline constexpr std::int32_t kVxNumberBoxDownRect[4] = {1238, 548, 42, 35};
