// The battle menu: a ring of seven entries opened from the cockpit HUD
// (options, help, status, skills, items, leave, give up). A set-up task,
// "CockpitMenuSetUpSub", loads its layout ("battle_menu.CL3"); the items,
// status, help and options entries open their screen and close the menu,
// and the screen's close runs the set-up task again, so the menu comes back
// where it was. The skills, leave and give-up entries, and a cancel, close it
// for good with the closed flag set: the HUD then hands the result to the
// dungeon loop through the request record.
//
// In prologue mode the menu is locked: only options and help open, the
// other entries are drawn grey and refuse with the cancel sound.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

struct TI_LOAD_HANDLE;
struct TiLayout;
struct TiPart;

inline constexpr int kBattleMenuEntries = 7;
inline constexpr int kBattleMenuSlots = 8;

// Ring entries.
enum : std::int32_t {
    kBattleMenuOptions = 0,
    kBattleMenuHelp = 1,
    kBattleMenuStatus = 2,
    kBattleMenuSkills = 3,
    kBattleMenuItems = 4,
    kBattleMenuLeave = 5,
    kBattleMenuGiveUp = 6,
};

// Sub-states.
enum : std::int32_t {
    kBattleMenuMain = 0,
    kBattleMenuSubItems = 1,
    kBattleMenuSubStatus = 2,
    kBattleMenuSubSkills = 3,
    kBattleMenuSubHelp = 4,
    kBattleMenuSubOptions = 5,
    kBattleMenuSubLeave = 6,
    kBattleMenuSubGiveUp = 7,
    kBattleMenuDone = 8,
};

// Rotation of the ring: the animation the layout plays and the way the
// entries shift while it plays.
enum : std::int32_t { kBattleMenuRotateNone = 0, kBattleMenuRotateForward = 1, kBattleMenuRotateBackward = 2 };

struct BattleMenuWork {
    ScreenLink* link = nullptr;    // the caller's
    TI_LOAD_HANDLE* handle = nullptr;
    TiLayout* layout = nullptr;    // once built, until destroyed
    PopupAnim anim{};
    std::int32_t subState = kBattleMenuMain;
    std::int32_t frames = 0;       // in the sub-state
    MenuCursor cursor{};           // the ring entry is its row
    ScreenLink items{}, status{}, help{}, options{};
    std::int32_t rotateRequest = kBattleMenuRotateNone; // asked this frame
    std::int32_t rotating = kBattleMenuRotateNone;      // while the rotation plays
    std::int32_t rotateShift = 0;                       // +1 toward the next entry, -1 toward the previous
    std::uint8_t choiceMade = 0;
    std::uint8_t locked = 0;       // prologue mode
    std::uint8_t subScreen = 0;    // a screen opened from here will bring the menu back
    std::uint8_t closing = 0;
};

// Refuses (null) while the given link is open; otherwise allocates the work,
// marks the link open and creates the set-up task. Null also when the work
// or the task cannot be had.
BattleMenuWork* cockpitMenuOpen(ScreenLink* link);
// The menu's work while it exists, else null.
BattleMenuWork* battleMenuWork();
// Set by a cancel and by the skills, leave and give-up entries (and when the
// menu could not be shown at all); the HUD clears it when it takes the result.
bool battleMenuClosedFlag();
void battleMenuClearClosedFlag();
// A screen opened from the menu chose what the turn does (the item menu's
// action): the menu is done, as after a cancel.
void battleMenuSetClosedFlag();
// Once such a screen has closed without bringing the menu back, the menu's
// caller link closes and its work goes; nothing otherwise. The HUD calls it
// every frame.
void battleMenuEndAfterScreen();

// One step of the set-up task: 0 -> 1 -> 3 (load the layout) -> 4 (end).
// True while the task goes on.
bool battleMenuSetUpStep();
// The layout callback (the user value is the work).
std::int32_t battleMenuLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart* part);

// The entry slot k (1 to 8) of the ring shows for the cursor and shift.
int battleMenuSlotEntry(int cursor, int slot, int shift);
// The pattern of an entry (the leave entry has its own once progress flag
// 97 is set).
int battleMenuEntryPattern(int entry);
// While locked only the options and help entries open.
bool battleMenuEntryOpens(int entry, bool locked);
