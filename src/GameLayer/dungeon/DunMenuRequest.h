// The cockpit HUD's request record: written by the HUD and the battle menu,
// read and cleared by the dungeon loop's player-turn states.
#pragma once

#include <cstdint>

struct ItemRecord;

struct DunMenuRequest {
    // 0 idle; 1 open the battle menu; 2, 3 open the skill list; 4 skill list
    // active; 5 skill list closing; 6 skill information open; 7 closed (the
    // loop takes the result); 8 close the layout.
    std::int32_t state = 0;
    std::uint8_t hidden = 0;  // 1 while the HUD should be out of view
    std::uint8_t changed = 0; // the hidden byte changed and the layout has not been told
    std::uint8_t itemUseDecided = 0;
    std::uint8_t equipmentChanged = 0;
    std::int16_t itemUseKind = 0; // 2, 4, 5 or 6
    std::uint8_t skillDecided = 0;
    ItemRecord* item = nullptr;
    std::int16_t skillIndex = 0; // entry index into the player's skills
    std::uint8_t leaveRequested = 0;
    std::uint8_t suspendRequested = 0;
    std::uint8_t giveUpRequested = 0;
    std::uint8_t skillListRequested = 0;
};

DunMenuRequest& dunMenuRequest();
// Every field cleared (the dungeon start).
void dunMenuRequestClear();
// The HUD slides out / in.
void dunMenuSlideOut();
void dunMenuSlideIn();
// The layout is told its shown or hidden state again on its next frame (the
// floor's start refreshes the HUD).
void dunMenuRefresh();
// State setters: 0 idle, 1 battle menu, 2 and 3 skill list (3 also sets the
// map model kind 1), 8 close.
void dunMenuSetState(int state);
