// Three small facilities on the facility frame, each entered from the base
// map and returning there or shifting on to the part chosen:
//   the net room (part 36)  two rows leading to the network parts 24 and 25,
//                           with the ring window beside the menu;
//   the transfer (part 38)  the area selection: a chosen area's world
//                           becomes current and the world map (33) follows;
//   the museum (part 41)    rows to the CG gallery (42), the movie gallery
//                           (43) and the sound test (44).
// The net room and the museum remember the row chosen last. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/RingInfo.h"
#include "GameLayer/cards/Utility/VxAreaSelect.h"
#include "GameLayer/cards/facility/ShopFrame.h"

struct GptTexture;

inline constexpr std::int32_t kPartNetroom = 36;
inline constexpr std::int32_t kPartTensou = 38;
inline constexpr std::int32_t kPartMuseum = 41;
// The event place the network parts' doors look at.
inline constexpr std::int32_t kNetroomEventPlace = 7;

struct VxNetroomWork {
    std::int32_t selection;
    GptTexture* sheet;          // "/Shop/netroom_sheet00.tid"
    std::int32_t ringShown;
    std::int32_t cleared;
    std::int32_t ids[2];        // the rows' slots
    ShopFrame frame;
    RingInfo ring;
};

struct VxTensouWork {
    GptTexture* sheet;          // "/Shop/tensou_sheet00.tid"
    VxAreaSelectRecord link;
    ShopFrame frame;
};

struct VxMuseumWork {
    std::int32_t selection;
    GptTexture* sheet;          // "/Shop/museum_sheet00.tid"
    std::int32_t ids[3];
    ShopFrame frame;
};

bool VxExecNetroom(std::int32_t arg, void* object);
bool VxExecTensou(std::int32_t arg, void* object);
bool VxExecMuseum(std::int32_t arg, void* object);

// The running facility's work, null when it is not running (tests).
VxNetroomWork* vxNetroomGetWork();
VxTensouWork* vxTensouGetWork();
VxMuseumWork* vxMuseumGetWork();
// The rows remembered between visits (tests).
std::int32_t& vxNetroomSavedSelection();
std::int32_t& vxMuseumSavedSelection();

