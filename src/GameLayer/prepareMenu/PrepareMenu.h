// The prepare menu of part 81: the last stop before a trip the town decided
// on (a boss trip, or the trip at the end of the time). It shows the town's
// layout "main_menu.CL3" with a smaller menu: departure, the facilities that
// spend no day (training screen, character screens, item consumption, shop,
// blacksmith, library, system) and no activities. The trip and its floor
// load start as the menu opens; departing hands the running load to the
// loading screen (part 83), returning to the title aborts it and stops the
// dungeon before part 60.
//
// Its frame (the layout's events, Screen.h):
//   in:    PrepareMenuWork (kept while a sub-screen runs), the pad and
//          pointer, the progress and run records, the floor load
//   does:  event 2 prepares the trip's boss record, the background, heals
//          the player and plays scene music 8; event 4 runs prepareMenuStep
//          while the PopupAnim is idle
//   out:   node callbacks show the state; event 5 shifts to part 83 or 60,
//          or keeps the work for the sub-screen whose close reloads it
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/town/Town.h"

struct Task;
struct TiLayout;
struct TiPart;

inline constexpr std::int32_t kPartPrepareMenu = 81;

enum PrepareMenuState : std::uint32_t {
    kPrepareMainMenu = 0,
    kPrepareOpenItemConsumption = 1,
    kPrepareOpenTrainingScreen = 2,
    kPrepareCharacterList = 3,
    kPrepareOpenStatus = 4,
    kPrepareOpenItemBox = 5,
    kPrepareOpenEquipment = 6,
    kPrepareOpenCompanion = 7,
    kPrepareOpenShop = 8,
    kPrepareOpenBlacksmith = 9,
    kPrepareSystemList = 10,
    kPrepareOpenOptions = 11,
    kPrepareSave = 12,
    kPrepareOpenHelp = 13,
    kPrepareReturnToTitle = 14,
    kPrepareAbortLoad = 15,
    kPrepareDeparture = 16,
    kPrepareLibraryList = 17,
    kPrepareOpenBossInformation = 18,
    kPrepareGalleryList = 19,
    kPrepareOpenCgGallery = 20,
    kPrepareOpenMovieGallery = 21,
    kPrepareOpenSoundTest = 22,
    kPrepareDictionaryList = 23,
    kPrepareOpenPresentDictionary = 24,
    kPrepareOpenMonsterDictionary = 25,
    kPrepareClose = 26,
    kPrepareOpenStatusScreen = 27,
    kPrepareFacilityEvent = 28,
};

enum PrepareMenuList : int {
    kPrepareListMain,
    kPrepareListCharacter,
    kPrepareListSystem,
    kPrepareListLibrary,
    kPrepareListGallery,
    kPrepareListDictionary,
    kPrepareListCount,
};

// The screens the menu opens, each with a link of its own.
enum PrepareMenuScreen : int {
    kPrepareScreenTraining,
    kPrepareScreenItemBox,
    kPrepareScreenBlacksmith,
    kPrepareScreenShop,
    kPrepareScreenOptions,
    kPrepareScreenStatus,
    kPrepareScreenHelp,
    kPrepareScreenEquipment,
    kPrepareScreenCompanion,
    kPrepareScreenItemConsumption,
    kPrepareScreenCgGallery,
    kPrepareScreenMovieGallery,
    kPrepareScreenSoundTest,
    kPrepareScreenPresentDictionary,
    kPrepareScreenMonsterDictionary,
    kPrepareScreenBossInformation,
    kPrepareScreenCount,
};

struct PrepareMenuWork {
    ScreenLink* link; // null: opened by the part shift
    PopupAnim anim;
    TownListCursor lists[kPrepareListCount];
    std::uint32_t state;
    std::int32_t frames;
    ScreenLink screens[kPrepareScreenCount];
    std::int32_t itemBoxWord;
    std::int32_t saveStep;
    Task* fadeTask;             // the save's "TFADE_TASK"
    std::uint8_t quitToTitle;   // the return-to-title question answered yes
    std::uint8_t subScreen;     // the layout closed for a sub-screen
    std::uint8_t closing;
    std::uint8_t depart;        // the departure question answered yes
    std::int32_t nextState;     // the state after a facility's request event
    std::int16_t facilityEvent; // that request event's number
    TiLayout* layout;
    std::uint8_t reopen; // a sub-screen closed before the layout it closed had gone
};

// Part 81's entry (null from the part shift): the refusal rule of the
// screens, the work labelled "prepareMenu/prepareMenu", the trip's start
// and its floor load, the opening sound, the layout. False when refused or
// out of memory; a layout that cannot be loaded sends the trip on to part 83.
bool prepareMenuOpen(ScreenLink* link);
// The onClose of every link the menu hands out: the layout again, on the same work.
void prepareMenuReopen();
std::int32_t prepareMenuLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
// The step: 0 closes the layout (a sub-screen opens, or the menu ends).
std::int32_t prepareMenuStep(PrepareMenuWork* work);
// The help line's system text of the current state and row, 0 for none.
std::int32_t prepareMenuHelpText(const PrepareMenuWork* work);
// The background picture's file name for the trip ("battle_vorlanth1.tid"..).
const char* prepareMenuBackgroundName();

// The open menu's work and layout, null when none (tests).
PrepareMenuWork* prepareMenuGetWork();
// Registers part 81.
void prepareMenuRegisterPart();
