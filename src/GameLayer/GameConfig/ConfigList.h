// The windows inside the configuration part's "Config" window: the five
// category tabs, the list of settings rows with the column of their values
// (numbers, choices, gauges, names of devices and bindings), the entry that
// restores the defaults, the help line and the key prompt. Texts come from
// the menu string table unless written here. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/GameConfig/ConfigPart.h"
#include "SystemLayer/window/Wnd.h"

inline constexpr int kConfigCategories = 5;
inline constexpr std::int32_t kConfigListX = 55, kConfigListY = 130;
inline constexpr std::int32_t kConfigTabX = 55, kConfigTabY = 78;

// Rows of category 1-5: first row and count (0, 0 outside).
struct ConfigCategoryRows {
    std::int32_t first, count;
};
ConfigCategoryRows configCategoryRows(std::int32_t category);
// The category that shows the row (0 for none).
std::int32_t configCategoryOf(std::int32_t row);

// ---- values --------------------------------------------------------------------------------
// Every row's value and maximum from the stored settings.
void configLoadValues(GameConfigData* data);
// The smallest value of a row (the resolution row starts at the largest
// size that fits the desktop).
std::int32_t configRowMinimum(std::int32_t row);
// The cut-in character's record id for an ordinal among the unlocked ones
// (1 beyond them), and the ordinal of a record id (0 when not unlocked).
std::uint32_t configCutinId(std::int32_t ordinal);
std::int32_t configCutinOrdinal(std::uint32_t id);
std::int32_t configCutinCount();
// The row's value text with the window markup, as the value column shows it.
void configValueText(const GameConfigData* data, std::int32_t row, char* out, std::size_t capacity);
// A device name in code page 932 (characters it lacks as '?'), cut on
// characters while `width` measures it at `limit` or more, the last three
// characters then "..."; width null measures nothing.
void configFitDeviceName(const char16_t* name, float (*width)(const char* text, void* user), void* user,
                         float limit, char* out, std::size_t capacity);
// The help text of a row at a value (empty for none).
const char* configHelpText(std::int32_t row, std::int32_t value);

// ---- editing ---------------------------------------------------------------------------------
// Left and right on the row: one step within its range; true on a change
// (volumes and the device apply at once).
bool configStepValue(GameConfigData* data, std::int32_t row);
// The pointer's place across a row (p 0-101) as the row's zone; the new
// value applied. Returns the row for click rows 10 and above (the caller
// moves the cursor there), else -1.
std::int32_t configPointerValue(GameConfigData* data, std::int32_t row, std::int32_t position);
// Sets the row to the value (within its range) and applies it; true on a change.
bool configSetValue(GameConfigData* data, std::int32_t row, std::int32_t value);

// ---- windows -----------------------------------------------------------------------------------
// A window of the part: its name, frame kind and place (width and height 0:
// none), its procedure, style and frame colour.
struct ConfigWindowPlace {
    float x, y, w, h;
};
Wnd* configCreateWindowOf(const char* name, std::int32_t frameKind, ConfigWindowPlace place, WndProc proc = nullptr,
                          std::uint32_t style = 0, std::int32_t colour = 0);

Wnd* configCreateCategory(GameConfigData* data);
// The category container's tab (1-5).
std::int32_t configCategoryValue(const Wnd* tabs);
// Chooses the tab (1-5) as a click would.
void configCategorySelect(Wnd* tabs, std::int32_t category);
// The tab under a click this frame (0 none).
std::int32_t configCategoryClicked(Wnd* tabs);

Wnd* configCreateList(GameConfigData* data);
// Fills the list with the category's rows, focused (name list undimmed, its
// first row selected) or not.
void configBuildList(GameConfigData* data, std::int32_t category, bool focused);
// One frame of the list's input while focused; returns the id of the
// focused entry (a row, 30 for the default entry, -1 none).
std::int32_t configListInput(GameConfigData* data);
// The id of the current entry (-1 none), and moving the cursor to a row or
// to the default entry (30).
std::int32_t configListCurrent(const GameConfigData* data);
void configListSelect(GameConfigData* data, std::int32_t row);
// The entry under the pointer (a row id, 30 the default entry, -1 none),
// with the pointer's place across the value column (0-101, -1) on the
// press and while held.
std::int32_t configListPointer(GameConfigData* data, std::int32_t* clickPosition, std::int32_t* heldPosition);
// The value column composed again (binding names changed under it).
void configRefreshValues(GameConfigData* data);
// The device row follows a rebuild of the device entries: the current
// entry, the new count, the opening device found again.
void configFollowDevices(GameConfigData* data);
// The name list, the default entry and the value column (tests).
Wnd* configListSelectWindow(const GameConfigData* data);
Wnd* configListDefaultWindow(const GameConfigData* data);
Wnd* configListContentWindow(const GameConfigData* data);

Wnd* configCreateHelp();
// The help text of the row at its value into the help line.
void configShowHelp(GameConfigData* data, std::int32_t row);
void configClearHelp(GameConfigData* data);
// The row's key guide entries (no row: -1), then entry 9.
void configRequestKeyGuide(std::int32_t row);

// The key prompt for settings row 10-29; it runs itself once a frame.
Wnd* configOpenKeyPrompt(GameConfigData* data, std::int32_t row);
inline constexpr const char* kConfigKeyPromptText =
    "Press the key / button / axis\nyou wish to assign to this action \nor Right Mouse Button to cancel.";
