// The screen frame every facility of the card layer shares (base map, card
// gym, card shop, net room, transfer, museum): a background picture, a
// shopkeeper plate that fades in and out, a title plate in the top-left
// corner, a vertical menu of picture rows (a VxCommandList whose rows are
// slots of the frame's touch panel), a talk window in which the shopkeeper
// speaks the focused entry's help text, the money and second-currency
// counters, a back button in two variants and one extra button, and the
// part-shift cover at entry and exit.
//
// A facility runs one step function a frame through ShopFrameUpdate (its
// step number and wait frames are the frame's) and ends its part when the
// update answers the leave flag. The frame is in the card layer's 960 x 544
// layout units; the talk window is in 1920 x 1080 units. Main thread only.
//
// Per frame (ShopFrameUpdate): pictures still loading hold everything; the
// command list runs and a new focused entry speaks its help (or the armed
// one-shot text); the touch panel is polled into `tapped`; a pending cover
// request clears once the cover holds (or is off); while the list is open the
// key guide lines are requested and cancel or the pad's 0x10 press the back
// or extra slot, so a button and a tap go the same way; then the step runs
// (or a wait frame passes), and the panel's frame ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/cards/VxTalkWindow.h"
#include "GameLayer/cards/VxTouchPanel.h"

class TaskManager;
struct GptTexture;
struct Task;
struct Wnd;

using ShopStepFn = void (*)(void* arg);
using ShopDrawHookFn = void (*)(void* arg);

inline constexpr std::int32_t kShopHelpTexts = 12;
inline constexpr std::int32_t kShopBackSlot = 0;
inline constexpr std::int32_t kShopBackAltSlot = 1;
inline constexpr std::int32_t kShopExtraSlot = 2;
inline constexpr std::int32_t kShopFirstRowSlot = 3;
// The wait a farewell is given once spoken, before the cover.
inline constexpr std::int32_t kShopFarewellFrames = 30;

struct ShopTitlePlate {
    std::int32_t texelLeft, texelTop, width, height;
    GptTexture* texture;
};

struct ShopCounter {
    std::uint8_t shown;
    Wnd* window;
    char text[16]; // "%9d"
};

struct ShopFrame {
    std::uint8_t active;        // drawn
    std::int32_t leave;         // 1: the part ends
    std::int32_t tapped;        // the panel slot tapped this frame, -1 none
    std::int32_t nextPart;      // -1: return
    Task* backgroundTask;       // "SHOP_BG_DRAW_TASK"
    Task* screenTask;           // "SHOP_UI_DRAW_TASK"
    GptTexture* background;
    GptTexture* sheet;          // "/Shop/shop_sheet00.tid": buttons and counter plates
    VxFadePlate shopkeeper;
    ShopTitlePlate titles[2];
    std::int32_t titleIndex;
    VxTouchPanel panel;         // slots 0-2 the buttons, then the menu's rows
    VxCommandList menu;
    ShopStepFn step;
    void* stepArg;
    std::int32_t stepNo;
    std::int32_t wait;
    ShopDrawHookFn drawHook;
    void* drawHookArg;
    std::uint8_t backShown;
    std::uint8_t headerChanged;
    std::int32_t backVariant;   // 0 slot 0, 1 slot 1
    std::int32_t keyGuideVariant; // 0 entry 13, 1 entry 9
    std::int32_t extraShown;
    std::uint8_t transitionWait;
    std::int32_t transitionKind; // 1 waits for the cover to hold, 0 for it to be off
    ShopCounter money;
    ShopCounter second;
    VxMapTalkWindow talk;
    const char* helpTexts[kShopHelpTexts];
    std::int32_t lastHelp;      // -1 none
    std::int32_t cursorRow, cursorTop; // the menu's cursor for its next opening
    const char* oneShotText;
    std::uint8_t oneShot;
};

// ---- set-up and teardown ----------------------------------------------------------------

// Clears the frame, makes its two draw tasks, loads the sheet, sets up the
// menu on the panel with the three hidden buttons and the talk window, and
// covers the screen at once (the opening chain uncovers it).
void ShopFrameInit(ShopFrame* frame);
void ShopFrameRelease(ShopFrame* frame);
void ShopFrameSetBackground(ShopFrame* frame, const char* path);
void ShopFrameReleaseBackground(ShopFrame* frame);
void ShopFrameSetShopkeeper(ShopFrame* frame, const char* path);
void ShopFrameSetShopkeeperShown(ShopFrame* frame, bool shown);
void ShopFrameFadeShopkeeper(ShopFrame* frame, bool in);
void ShopFrameSetShopkeeperPos(ShopFrame* frame, float x, float y);
void ShopFrameSetTitlePlate(ShopFrame* frame, std::int32_t index, std::int32_t texelLeft, std::int32_t texelTop,
                            std::int32_t width, std::int32_t height, GptTexture* texture);
void ShopFrameSelectTitlePlate(ShopFrame* frame, std::int32_t index);
void ShopFrameSetDrawHook(ShopFrame* frame, ShopDrawHookFn fn, void* arg);

// ---- steps --------------------------------------------------------------------------------

// A new step function: step number 0, no wait.
void ShopFrameSetStep(ShopFrame* frame, ShopStepFn fn, void* arg);
void ShopFrameSetStepNo(ShopFrame* frame, std::int32_t step, std::int32_t wait);
std::int32_t ShopFrameGetStepNo(const ShopFrame* frame);
void ShopFrameLeave(ShopFrame* frame);
void ShopFrameSetActive(ShopFrame* frame, bool flag);
void ShopFrameSetNextPart(ShopFrame* frame, std::int32_t part);
std::int32_t ShopFrameGetNextPart(const ShopFrame* frame);
// True until the cover asked for by VxShopStartFade has been reached.
bool ShopFrameFadeBusy(const ShopFrame* frame);

// ---- command list and talk --------------------------------------------------------------

// A row cut from the texture: its panel slot (3 or more), -1 with 12 rows.
// The list stands at x 720, or 704 from its fifth row.
std::int32_t ShopFrameAddMenuEntry(ShopFrame* frame, std::int32_t texelLeft, std::int32_t texelTop,
                                   std::int32_t width, std::int32_t height, GptTexture* texture);
void ShopFrameSetMenuCursor(ShopFrame* frame, std::int32_t row, std::int32_t top);
void ShopFrameOpenMenu(ShopFrame* frame, std::int32_t visibleRows);
void ShopFrameCloseMenu(ShopFrame* frame);
bool ShopFrameMenuClosed(const ShopFrame* frame);
bool ShopFrameMenuOpen(const ShopFrame* frame);
void ShopFrameSetHelpText(ShopFrame* frame, std::int32_t index, const char* text);
void ShopFrameSetOneShotText(ShopFrame* frame, const char* text);
void ShopFrameArmOneShot(ShopFrame* frame);
void ShopFrameSetTalkName(ShopFrame* frame, const char* text);
void ShopFrameSetTalkMessage(ShopFrame* frame, const char* text);
void ShopFrameOpenTalkName(ShopFrame* frame);
void ShopFrameOpenTalkMessage(ShopFrame* frame);
// The message window is gone or has shown every letter.
bool ShopFrameTalkDone(const ShopFrame* frame);

// ---- counters and buttons ---------------------------------------------------------------

// Opens the money and second-currency counters asked for that are not open.
void ShopFrameShowCounters(ShopFrame* frame, bool money, bool second);
void ShopFrameSetKeyGuideVariant(ShopFrame* frame, std::int32_t variant);
void ShopFrameShowExtra(ShopFrame* frame);
void ShopFrameHideExtra(ShopFrame* frame);

// ---- per frame ----------------------------------------------------------------------------

// One frame (see the file comment): the leave flag.
std::int32_t ShopFrameUpdate(ShopFrame* frame);
// What the background draw task draws while the frame is active: the
// background, the shopkeeper, the draw hook, the menu, the panel and the
// title plate (the talk window is the window system's to draw).
void ShopFrameDraw(ShopFrame* frame);

// ---- shop frame operations ---------------------------------------------------------------

// Hides and disables both back buttons.
void VxShopHideHeaderButtons(ShopFrame* frame);
// Shows and enables back button n (0 or 1) and remembers it as the variant.
void VxShopShowHeaderButton(ShopFrame* frame, std::int32_t n);
// Empties the menu and forgets the spoken entry.
void VxShopClearCommands(ShopFrame* frame);
void VxShopCloseTalkName(ShopFrame* frame);
void VxShopCloseTalkMessage(ShopFrame* frame);
// Destroys the two counter windows.
void VxShopCloseTextWindows(ShopFrame* frame);
void VxShopCloseAllText(ShopFrame* frame);
// A text window of the frame inside (x, y, w, h) less its 16 x 8 margins;
// null when the window system has no room.
Wnd* VxShopOpenTextWindow(ShopFrame* frame, const char* text, float x, float y, float w, float h,
                          std::int32_t letterDelay, float glyphSize, const char* name = nullptr);
// Covers (on) or uncovers the screen and marks the frame busy until done.
void VxShopStartFade(ShopFrame* frame, bool on);
std::int32_t VxShopGetCommandCursor(const ShopFrame* frame);

// ---- the facility part pattern -----------------------------------------------------------

// A facility part: its work (zero-filled, labelled with the task's name)
// begins with the facility's own words and holds the frame. Setup makes the
// facility's objects and sets the first step; release gives them back (the
// frame included). The ending shifts to the frame's next part, or returns.
struct ShopFacility {
    const char* taskName;
    std::size_t workSize;
    std::size_t frameOffset;   // of the ShopFrame inside the work
    void (*setup)(void* work);
    void (*release)(void* work);
    // The part's end, when not the pattern's (next part >= 0 shifts, else returns).
    void (*finish)(std::int32_t nextPart);
};

// Creates the facility's task under the work root; answers the dispatcher's success.
bool ShopFacilityStart(const ShopFacility* facility);
// The running facility's work (tests), null when none runs.
void* ShopFacilityWork(const ShopFacility* facility);
// Shifts to part (or returns for -1); a refused shift is reported and
// returns instead, so a part always runs afterwards.
void ShopFacilityGoTo(std::int32_t nextPart);

// ---- shared step chains -----------------------------------------------------------------

// The opening chain: uncovers; once the cover is off arms the greeting (when
// given) and answers true.
bool ShopFrameOpeningChain(ShopFrame* frame, const char* greeting);
// The menu's cursor from a saved entry and row: the entry's place among
// the added ids (-1 not added) less the row gives the top row.
void ShopFrameRestoreCursor(ShopFrame* frame, const std::int32_t* ids, std::int32_t count, std::int32_t savedEntry,
                            std::int32_t savedRow);
// The leaving chain: waits for the menu to close; a return (-1) speaks the
// farewell (when a message is given) and waits for it and 30 frames; then
// closes the texts and covers; once covered, ends the part.
void ShopFrameLeavingChain(ShopFrame* frame, const char* farewellName, const char* farewellMessage);
