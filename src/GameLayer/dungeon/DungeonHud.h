// The cockpit HUD of a dungeon run: one TI layout ("battle_boss.CL3" in
// dungeon kinds 1 and 2, "battle_senjin.CL3" otherwise) that shows the
// player's hit and magic points, the omoi gauge, the great boss's hit points
// or the turn and money counters, the party, the guides, and a skill list
// that slides out.
//
// The HUD never changes the dungeon loop's state: the loop writes requests
// into the request record (DunMenuRequest.h) and reads the HUD's answers
// there. Per frame, while the "cockpit" part is shown and the layout has
// settled, the request machine runs:
//   1     open the battle menu (BattleMenu.h) and take input from the HUD
//   3     refill the skill lists and slide the list out, then 4
//   4     the skill list takes the pad and the pointer: 5 on a choice or a
//         cancel, 6 while a skill's information is open
//   5     once the slide-in has ended, 7 (the loop takes the result)
//   6     back to 4 when the information popup closed
//   8     the layout closes
// and whenever the battle menu has finished, 7.
//
// Each element (a part of the layout with a callback) fills itself from the
// game's records on every update while it is neither hidden nor faded out.
// The "map" part stays hidden: the minimap (Minimap.h) draws in its frame
// instead, over the layout's parts every frame, ready from the layout's
// set-up until the layout is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

struct TI_LOAD_HANDLE;
struct TiLayout;
struct TiListControl;
struct TiPart;
class CHR_BASE;

inline constexpr int kHudListRows = 6;
inline constexpr int kHudCategories = 3;
inline constexpr int kHudCategoryCapacity = 120;
inline constexpr int kHudSupportSlots = 5;
inline constexpr int kHudDevilParts = 5;
inline constexpr int kHudGhostParts = 6;
inline constexpr int kHudPassiveRows = 7;

enum HudCategory : std::int16_t { kHudAttack = 0, kHudRecovery = 1, kHudSupport = 2 };

// List colours of a skill name: one the player can pay for, one it cannot.
inline constexpr int kHudColourAffordable = 29;
inline constexpr int kHudColourUnaffordable = 36;

struct DungeonHudWork {
    TiListControl* list = nullptr;
    void* rows[kHudListRows] = {};
    ScreenLink menuLink{};                           // the battle menu's
    CHR_BASE* supports[kHudSupportSlots] = {};       // support slots 0..4 as set up
    std::uint64_t omoiMax = 0;                       // the highest omoi seen since the HUD opened
    MenuCursor cursor{};                             // of the skill list: top and row
    std::int16_t category = kHudAttack;
    std::int16_t entries[kHudCategories][kHudCategoryCapacity] = {}; // entry indices into the player's skills
    std::int16_t counts[kHudCategories] = {};
    float scrollStep = 0.0f;
    std::int32_t devilCount = 0;
    std::uint8_t bossLayout = 0; // dungeon kinds 1, 2 and 5
    std::uint8_t ghost = 0;
    TI_LOAD_HANDLE* handle = nullptr;
    TiLayout* layout = nullptr; // once built, until destroyed
    std::uint8_t closing = 0;   // the dungeon part has ended
};

// Allocates the work, resets the request record with the HUD out of view and
// loads the run's layout at priority -4000. False when the work or the load
// cannot be had (nothing is left behind then).
bool dungeonMenuOpen();
// The dungeon part's end: the HUD's layout ends at once (a layout still
// loading ends as soon as it is built); nothing without a HUD.
void dungeonMenuClose();
// The work and the request record as dungeonMenuOpen leaves them before it
// loads the layout; null while a HUD exists or without memory. (Tests attach
// a layout of their own to it.)
DungeonHudWork* dungeonHudCreate();
// The HUD's work while it exists, else null.
DungeonHudWork* dungeonHudWork();
// The layout callback (the user value is the work).
std::int32_t dungeonHudLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart* part);

// ---- the rules the elements follow ----

// Whether the ghost's row may show: the last trip ended with result 3, or the
// player is character 11 with progress flag 96 and the trip before ended
// with result 3.
bool hudGhostCondition();
// Refills the three category lists from the player's skills: skills that are
// the active entry of their ability key with menu byte 2; kind 1 or 2 with
// sub-kind 1 attack, with sub-kind 2 recovery; kind 3 support.
void hudBuildCategoryLists(DungeonHudWork& work);
// What the skill of the player's entry costs: its cost word less the
// reduction of the player's ability 46 (a percentage of the cost).
std::int64_t hudSkillCost(int entry);
// The cost does not exceed the player's magic points plus omoi points.
bool hudCanAfford(int entry);
// The entry at the cursor's row `row` of the current category, -1 when that
// row is empty.
int hudEntryAtRow(const DungeonHudWork& work, int row);
// The entry under the cursor, -1 when none.
int hudSelectedEntry(const DungeonHudWork& work);

// The scroll bar of a category of n rows at position p: the screens' bar
// over n - 1 steps. A list of at most one row shows a full bar at 0.
ScreenScrollBar hudScrollBar(int n, int position);

// The look of a skill-list row.
struct HudRowLook {
    std::string name; // "#FontColor[colour]name"
    int colour;
    float levelGrey;  // 1 white, 0.7 when unaffordable
    int level;
    int icon;         // the icon pattern
};
HudRowLook hudRowLook(int entry);

// A system text with one value put in place of its first conversion, so that
// no text of the data is ever used as a format; further conversions read
// empty, "%%" a single "%".
std::string hudFormatText(int textNumber, const std::string& value);

// A passive row of the "Pskill" element.
struct HudPassiveRow {
    int abilityKey;
    int textNumber;
    std::int64_t value;
    int pattern; // of "skillname"
};
// The player's passive rows in the element's order (at most seven).
int hudPassiveRows(HudPassiveRow out[kHudPassiveRows]);

// The groups "HP1" .. "HP5" of the great boss's hit points: the value of each
// group of three digits (lowest first) and whether that group shows.
struct HudBossGroups {
    std::int32_t group[5];
    bool shown[5];
    bool zeroPad[5]; // the whole number from that group up is 1000 or more
};
HudBossGroups hudBossGroups(std::uint64_t hitPoints);
