// The card layer's home screen (part 34): a facility frame whose main menu
// leads to the other facilities and whose system menu leads to saving,
// loading, the tutorials, the configuration and the way back to the dungeon
// game. Entries appear as system flags open them; with a card-layer game in
// use (the part-state flag) script events placed at the base map run before
// the menu. Leaving with back returns (or, without the part-state flag,
// goes to the auto-save part 50). Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxTutorialSelect.h"
#include "GameLayer/cards/facility/ShopFrame.h"

struct GptTexture;
struct VxPadMessageEntry;

inline constexpr std::int32_t kPartBasemap = 34;
inline constexpr std::int32_t kBasemapEventPlace = 3;

struct VxBasemapWork {
    std::int32_t mode;          // 0 main menu, 1 system menu
    std::int32_t selection;     // the entry holding the cursor
    std::int32_t row;           // the cursor's row among the visible rows
    std::int32_t ids[6];        // the entries' panel slots, -1 not added
    GptTexture* mainSheet;      // "/Shop/basemap_sheet00.tid"
    GptTexture* systemSheet;    // "/SysMenu/system_menu00.tid"
    VxPadMessageEntry* padHook;
    std::uint8_t padFlag;       // set by the hook, cleared every frame
    std::int32_t waitFrames;    // frames a script has been waited for
    ShopFrame frame;
    const std::uint8_t* event;  // the script event running
    VxTutorialSelect tutorial;
};

bool VxExecBasemap(std::int32_t arg, void* object);
// The running base map's work, null when it is not running (tests).
VxBasemapWork* vxBasemapGetWork();
// Mode, selection and row kept between visits (tests).
std::int32_t* vxBasemapSavedWords();
