// The dungeon game's title: three parts in a row. Part 60 scans the save
// slots; part 61 shows the title layout ("/vorlanth/TI_GUI/title.CL3") with
// its five-entry menu; part 62 routes the choice to the new-game road, the
// load road, or back to the title. Showing the title also puts the game into
// its new-game form. An idle title falls back to the opening movie (59).
//
// The title's step machine (TitleState) runs once a frame from the layout's
// after-draw event while its popup animation is idle; its input is pad 0
// and the pointer record, its outputs the title mode, the sounds, the
// screen fade and the part shift made when the layout has closed.
#pragma once

#include "SystemLayer/core/WaitLimit.h"

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

struct Task;
struct TiLayout;
struct TiPart;

enum TitleMode : std::int32_t {
    kTitleModeNone = 0, // also the idle timeout
    kTitleModeNewGame = 1,
    kTitleModeContinue = 2,
    kTitleModeSettings = 4,
    kTitleModeAddOn = 5,
};

enum TitleState : std::int32_t {
    kTitleIntro = 0,
    kTitlePressKey = 1,
    kTitleMenu = 2,
    kTitleNewGame = 3,
    kTitleContinueLoaded = 4,
    kTitleContinue = 5,
    kTitleIdleTimeout = 6,
    kTitleOptions = 7,
    kTitleAddOnList = 8,
    kTitleEnd = 9,
};

inline constexpr const char* kTitleLayoutPath = "/vorlanth/TI_GUI/title.CL3";
inline constexpr std::int32_t kTitleIdleFrames = 1800;
inline constexpr int kTitleMenuRows = 5;
// Menu row r lies at (630, 655 + 72 r), 713 x 70 layout units.
inline constexpr std::int32_t kTitleRowX = 630, kTitleRowY = 655, kTitleRowStep = 72, kTitleRowWidth = 713,
                              kTitleRowHeight = 70;
// The exit waits kWaitLimitFrames for the system data save before it quits
// anyway.

// A link to a screen opened from the title, with the second function the
// screen may call to leave the title altogether.
struct TitleScreenLink {
    ScreenLink link;
    void (*onLeave)();
};

struct TitleWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closeDone;
    std::uint8_t ready; // the layout was built
    std::int32_t state;
    std::int32_t frame;
    MenuCursor cursor;
    std::int32_t continueState;
    std::int32_t continueFrame;
    std::int32_t idleFrames;
    std::int32_t idleTimeout;
    Task* dimTask;
    std::int32_t animState;
    std::uint8_t animRequest;
    std::uint8_t animStarted;
    std::uint8_t savePresent;
    std::uint8_t exiting;   // the exit waits for the system data save
    std::int32_t exitFrames;
    TitleScreenLink optionsLink;
    TitleScreenLink addOnLink;
    TiLayout* layout;
};

// Part entries.
bool PreTitlePart();
// Null link: entered by the part shift. False when the link is refused or
// nothing could be started.
bool title(ScreenLink* link);
bool GSSetPart();

std::int32_t titleGetMode();
// The open title's work, or null.
TitleWork* titleGetWork();
// Whether the options screen or the add-on list was opened from the title
// (cleared on every frame of the menu).
bool titleOpenedOptions();
bool titleOpenedAddOnList();

// Why the title could not be shown (printed, and the game quit), or null.
const char* titleGetFailure();

// Registers parts 60, 61 and 62 with the part shift.
void titleRegisterParts();

std::int32_t titleLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                 TiPart* part);
