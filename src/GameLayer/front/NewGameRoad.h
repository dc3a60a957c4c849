// The new-game road after the title: the language question (part 89), the
// opening event scene (76), the closing event scene after the character
// select (78), the restart of the road (79) and the first save of a new game
// (73). Each follows the front end's part task pattern; the character select
// itself (77) is a layout screen of its own.
#pragma once

#include <cstdint>

#include "GameLayer/front/PartTask.h"

inline constexpr const char* kLanguageQuestion = "Would like to switch to the Japanese?";

// The request events the event-scene parts run (kind 0: "/EVENT/REQUEST/T%03d.evt").
inline constexpr std::int32_t kNewGameEventKind = 0;
inline constexpr std::int32_t kOpeningEventNumber = 20;
inline constexpr std::int32_t kClosingEventNumber = 21;

struct NewGameAdvWork {
    PartStepState step;
    std::int32_t eventNumber;
    std::int32_t result;
};

struct SelectEndAdvWork {
    PartStepState step;
    std::int32_t eventNumber;
};

// The first save's sub-states.
enum FirstSaveState : std::int32_t {
    kFirstSaveNotice = 0,
    kFirstSaveNoticeWait = 1,
    kFirstSaveStart = 10,
    kFirstSaveRunning = 11,
    kFirstSaveFailed = 20,
    kFirstSaveFailedWait = 21,
    kFirstSaveDamaged = 100,
    kFirstSaveDamagedWait = 101,
    kFirstSaveDelete = 200,
    kFirstSaveDeleting = 201,
    kFirstSaveDeleted = 202,
    kFirstSaveKept = 500,
    kFirstSaveEndWait = 1000, // the last box is open; its answer ends the part
};

struct FirstSaveWork {
    PartStepState step;
    std::int32_t result; // 1 saved, 2 not saved
    char text[512];
};

// Part entries.
bool newGamePartStart();
bool GSNewGamePart();
bool NewGameAdvPart();
bool SelectEndAdvPart();
bool TTitlePart();

// Makes the character the player character of the new game: its growth
// totals cleared, the player set up again, the character marked chosen, the
// id list, growth word, town gauge and item-use count cleared; in a second
// cycle with every partner met, the carried-over training applies.
void charSelectApply(int character);

// The running parts' work, or null (tests).
const NewGameAdvWork* newGameAdvGetWork();
const SelectEndAdvWork* selectEndAdvGetWork();
const FirstSaveWork* firstSaveGetWork();

// Registers parts 73, 76, 78, 79 and 89 with the part shift.
void newGameRoadRegisterParts();
