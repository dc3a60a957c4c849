// The status screen ("status.CL3"): the player character's name, hit and
// magic points, battle values with bars, training parameters, gauges,
// conditions and portrait, and its skills in a passive and an active list
// that open the skill information popup. The town and the prepare menu open
// it with background 0 (the card layer's common sheet behind it), the
// dungeon's battle menu with 1 (the battle background). After a trip of
// result kind 3 a second view shows the character kept in the game progress.
#pragma once

#include <cstdint>

#include "GameLayer/screen/SkillGrid.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct ScreenLink;
struct TiLayout;
struct TiListControl;
struct TiPart;

enum StatusState : std::uint32_t {
    kStatusOverview = 0,
    kStatusSkillList = 1,
    kStatusSkillDetail = 2,
    kStatusLeave = 3,
};

struct StatusWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    TiListControl* skillListControl;
    void* skillItems[kSkillGridPage];
    std::int32_t skillItemCount;
    std::int32_t skillItemDrawIndex;
    std::uint8_t skillListEnabled;
    MenuCursor activeCursor;
    MenuCursor passiveCursor;
    OwnedSkillList activeSkills;
    OwnedSkillList passiveSkills;
    std::int16_t shownList; // 0 passive, 1 active
    std::uint8_t portraitFull;
    std::int16_t layoutAnimation; // 1 into the skill list, 2 back
    std::uint8_t layoutAnimationRequest;
    std::int16_t view; // 0 the player, 1 the progress character
    std::uint8_t background;
    std::int32_t savedOmoiBroken;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens; the portraits start loading, the player's
// omoi-broken flag shows the present state until the close, the skill lists
// are built and the layout loads. False when refused or when the layout
// cannot be loaded (the link then reads done).
bool statusOpen(ScreenLink* link, std::uint8_t background);
// The open screen's work, null when none (tests).
StatusWork* statusGetWork();
