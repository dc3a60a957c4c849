// The gacha's three popups, each drawn above every town screen and box: the window that
// asks how many tickets to draw ("gacha_select.CL3": 1, 5 or 10), the guide
// that asks the player to open the prize ("gacha_guid.CL3") and the prize
// with its picture ("gacha_item.CL3"). None takes a ScreenLink: each keeps
// its work in a slot of its own, an open call while it is open does nothing,
// and the slot is cleared when its layout is gone. The town opens them in
// turn for each draw and asks the guide and the prize to close.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct GptTexture;
struct TiLayout;

inline constexpr std::int32_t kGachaSelectEntries = 3;
inline constexpr const char* kGachaPictureFolder = "/vorlanth/Texture/gacha_item_L/item";

enum GachaSelectResult : std::int32_t { kGachaSelectOpen = 0, kGachaSelectCancelled = 1, kGachaSelectDecided = 2 };

struct GachaPopupWork {
    PopupAnim anim;
    std::uint8_t closing;
    std::uint16_t item; // the prize popup's item
    TiLayout* layout;   // while shown
};

struct GachaSelectWork {
    PopupAnim anim;
    MenuCursor cursor;
    std::int32_t result;
    std::uint16_t available;
    std::uint16_t chosen;
    std::uint8_t closing;
    TiLayout* layout; // while shown
};

void gachaGuideOpen();
void gachaRequestGuideClose();
// Starts loading the prize's picture ("item%03d.tid" in kGachaPictureFolder)
// in place of the one held, then the popup.
void gachaItemOpen(std::uint16_t item);
void gachaRequestItemClose();
void gachaSelectWindowOpen(std::int32_t tickets);
// The last window's answer: kGachaSelectOpen while it is open.
std::int32_t gachaSelectWindowGetResult();
// The number chosen (1, 5 or 10).
std::int32_t gachaSelectWindowGetCount();
// The number of entry 0..2 of the window.
std::int32_t gachaSelectNumber(std::int32_t entry);

// The open popups' works and the picture, null when none (tests).
GachaPopupWork* gachaGuideGetWork();
GachaPopupWork* gachaItemGetWork();
GachaSelectWork* gachaSelectGetWork();
GptTexture* gachaGetPicture();
