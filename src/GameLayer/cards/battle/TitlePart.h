// Part 7, the card layer's title: a background, the logo effect, the
// copyright line and the version, a prompt to press a button, then a menu of
// four large buttons with effects: load, new game, delete all save data and
// the base map. A first start (system flag 0 clear) offers only the new game,
// then saves the system data and shows two notices. 106 seconds after the
// title was revealed without a choice, the part hands over to the opening
// movie.
//
//   Start -> textures -> effects -> Reveal -> Logo -> prompt -> PressStart
//     first start: FirstButton -> FirstDecide -> system data -> notices -> Leave
//     otherwise:   existence search of slots 1-50 -> Menu -> MenuOut
//        load / base map -> Leave;  new game -> notices -> Leave
//        delete all -> two questions -> delete slots 0-50 -> Leave  ("no": Reveal)
//   Leave -> transition -> release -> the part the selection names
//
// One task ("titlePartMain") under the work root runs the SysState machine
// between the touch frame calls; its end releases everything and shifts by
// the selection. Positions are in the 960 x 544 layout space. A memory-card
// request with no answer within kWaitLimitFrames counts as failed (reported).
// Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/SysState.h"
#include "GameLayer/system/SysEffect.h"

class TaskManager;
struct GptTexture;
struct Task;
struct Wnd;

enum TitleSelection : std::uint32_t {
    kTitleLoad = 1,
    kTitleNewGame = 2,
    kTitleDeleteAll = 3,
    kTitleBaseMap = 4,
    kTitleOpeningMovie = 5,
};

inline constexpr std::int32_t kPartBaseMap = 34;
inline constexpr std::uint32_t kTitleButtonsMade = 0x1;
inline constexpr std::uint64_t kTitleIdleLimitUs = 106000000;
inline constexpr std::uint32_t kTitleBaseMapFlag = 210;
// System texts.
inline constexpr int kTitleTextDelete1 = 170;
inline constexpr int kTitleTextDelete2 = 171;
inline constexpr int kTitleTextDeleting = 172;
inline constexpr int kTitleTextNotice1 = 173;
inline constexpr int kTitleTextNotice2 = 174;

struct TitleMainData {
    std::uint32_t flags;
    Task* task;
    Task* bgTask; // "titleDrawBgTask"
    GptTexture* bgTexture;
    GptTexture* partsTexture;
    Wnd* copyright;
    Wnd* version;
    char versionText[256];
    Wnd* prompt;
    SysState state;
    std::uint32_t selection;
    std::uint8_t enabled[5]; // entries 1-4
    SysBtnWin buttons[5];    // slot i for entry i
    SysMessBox box;
    SysEffect effects[5]; // 0 the logo, 1-4 the entries
    std::uint32_t searchSlot;
    std::uint32_t deleteSlot;
    std::uint64_t revealTime; // microseconds, frame time stamp
    std::int32_t waitFrames;  // frames the current state has waited on the memory card
};

// False when the work cannot be had (nothing starts).
bool titlePartMain();
bool titlePartEntry(std::int32_t arg, void* object);

std::int32_t titlePartTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// The running title's work, null while none runs (tests).
TitleMainData* titlePartGetWork();
// The name of the state the title is in ("Menu", "Deleting", ...), "" while none runs.
const char* titlePartStateName();
