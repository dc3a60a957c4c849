// The item consumption screen ("item.CL3"): what the player holds, by tab
// (presents, consumables, accessories, materials and, once flag 22 is set,
// the owned companions). Presents are given to the player character, who
// answers with a reaction, heart, omoi and a message, the best reaction
// with a request event; consumables are used on the player. The town menu
// and the prepare menu open it.
#pragma once

#include <cstdint>

#include "GameLayer/myRoom/ItemConsumptionList.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/highend/loader/KvLoader.h"
#include "SystemLayer/window/MenuCursor.h"

struct TiLayout;
struct TiListControl;

inline constexpr int kConsumptionRows = 8;

enum ConsumptionState : std::uint32_t {
    kConsumptionList = 0,
    kConsumptionConfirm = 1,
    kConsumptionReaction = 2,
    kConsumptionApply = 3,
    kConsumptionEvent = 4,
    kConsumptionResult = 5,
    kConsumptionLimit = 6,
    kConsumptionLeave = 7,
    kConsumptionWait = 8,
};

struct ConsumptionReactionAnim {
    KvFileWork* file;
    KvLoaderControl control;
    std::int32_t step; // 0 choose and load, 1 wait for the file, 2 run, 3 end
    std::int32_t frames;
    std::int32_t duration;
    float x;
    std::int32_t sound;
};

struct ItemConsumptionWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor listCursor;
    ConsumptionList list;
    std::int16_t tab;
    std::int16_t chosenIndex;
    std::int16_t reaction; // -1 none
    std::int64_t omoiGain;
    char resultText[192];
    std::uint8_t detailsShown;
    ConsumptionReactionAnim reactionAnim;
    TiListControl* listControl;
    float pageFraction;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the set-up task "ItemSetUp"
// (request event 5, then the layout). False when refused.
bool mrItemConsumptionOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
ItemConsumptionWork* mrItemConsumptionGetWork();
