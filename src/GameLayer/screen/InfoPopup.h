// What the item and companion information popups share: a small work of
// their PopupAnim, closing flag and the opener's link; the close on cancel
// (and on a right press where the popup allows it) tested before the parts
// update; the close that tells the link and frees the work.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct ScreenLink;
struct TI_LOAD_HANDLE;
struct TiLayout;
struct TiPart;

struct InfoPopupWork {
    PopupAnim anim;
    std::uint8_t closing;
    ScreenLink* link;
};

// The entry: refusal rule, the work labelled `label`, the layout at
// information priority with the callback. Null when refused or when the
// layout cannot be loaded (the link then reads done).
TI_LOAD_HANDLE* infoPopupOpen(ScreenLink* link, const char* label, const char* layoutName,
                              std::int32_t (*callback)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*));

// The events every information popup handles alike: 2 clears the PopupAnim,
// 3 the close test (cancel; a right press too with rightPressCloses), 4 the
// PopupAnim's step, 5 the close: the link reads open 0 and done 1 and the
// work is freed (a layout never built is reported and closes the same way).
// Answers true once the work is freed.
bool infoPopupEvent(TiLayout* layout, std::int32_t event, InfoPopupWork* work, const char* layoutName,
                    bool rightPressCloses);
