// The town: the screen of part 80 and the hub between dungeon runs. It shows
// a background, the player's picture, gauges, money and conditions, the time
// left ("Cycles" and "Days") and a main menu of ten facilities. A facility is
// a list of the town's own (training, rest, library, character, system), an
// activity played inside the town (daily training, rest, communication, work,
// gacha), or another screen opened through a ScreenLink, whose close reloads
// the town through its set-up task. Each activity spends a day; the day's end
// counts the time down and the town decides which part comes next: the
// prepare menu (81), the loading screen (83), the pre-title part (60), the
// ending movie (74) or game over (75).
//
// The town's frame (its layout's events, Screen.h):
//   in:    TownWork (kept while sub-screens run), the pad and pointer, the
//          progress and run records, the growth state, request events
//   does:  event 3 hides every part while the fever screen shows; event 4
//          starts a requested "BG_cut" animation, then townMenuStep (the state
//          machine, TownStates.cpp) while the PopupAnim is idle
//   out:   node callbacks show the state (TownNodes.cpp); event 5 decides the
//          next part or keeps the work for a sub-screen
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/town/TownAnimation.h"
#include "GameLayer/training/TrainingResult.h"
#include "SystemLayer/window/MenuCursor.h"

class TaskManager;
struct GptTexture;
struct Task;
struct TiLayout;
struct TiPart;

inline constexpr std::int32_t kPartTown = 80;
inline constexpr std::int32_t kPartTownEntrySave = 69;
inline constexpr const char* kTownLayout = "main_menu.CL3";

// The states of townMenuStep (27, 29, 30, 31 and 72 are never entered).
enum TownState : std::uint32_t {
    kTownStateNotices = 0,
    kTownStateFeverNotice = 1,
    kTownStateSlideIn = 2,
    kTownStateDayEvent = 3,
    kTownStateDayEventWait = 4,
    kTownStateMainMenu = 5,
    kTownStateDaybreakEvent = 6,
    kTownStateDaybreakEventWait = 7,
    kTownStateFacilityEvent = 8,
    kTownStateFacilityEventWait = 9,
    kTownStateTrainingList = 10,
    kTownStateTrainingPrepare = 11,
    kTownStateTrainingAnimation = 12,
    kTownStateTrainingResult = 13,
    kTownStateTrainingEvent = 14,
    kTownStateTrainingEventWait = 15,
    kTownStateRestList = 16,
    kTownStateRestChoice = 17,
    kTownStateLibraryList = 18,
    kTownStateLibraryChoice = 19,
    kTownStateRest = 20,
    kTownStateRestResult = 21,
    kTownStateCommunication = 22,
    kTownStateCommunicationResult = 23,
    kTownStateCommunicationEvent = 24,
    kTownStateCommunicationEventWait = 25,
    kTownStateNewDay = 26,
    kTownStateOpenShop = 28,
    kTownStateOpenItemConsumption = 32,
    kTownStateOpenTrainingScreen = 33,
    kTownStateOpenSoundTest = 34,
    kTownStateDictionaryList = 35,
    kTownStateDayEnd = 36,
    kTownStateGachaTickets = 37,
    kTownStateGachaDraws = 38,
    kTownStateCharacterList = 39,
    kTownStateCharacterChoice = 40,
    kTownStateOpenItemBox = 41,
    kTownStateOpenStatus = 42,
    kTownStateOpenEquipment = 43,
    kTownStateOpenCompanion = 44,
    kTownStateSystemList = 45,
    kTownStateSystemChoice = 46,
    kTownStateSave = 47,
    kTownStateOpenOptions = 48,
    kTownStateReturnToTitle = 49,
    kTownStateOpenHelp = 50,
    kTownStateOpenBlacksmith = 51,
    kTownStateWork = 52,
    kTownStateWorkResult = 53,
    kTownStateEventFollowUp = 54,
    kTownStateOpenPresentDictionary = 55,
    kTownStateOpenMonsterDictionary = 56,
    kTownStateGalleryList = 57,
    kTownStateOpenCgGallery = 58,
    kTownStateOpenMovieGallery = 59,
    kTownStateOpenBossInformation = 60,
    kTownStateOpenValleyHut = 61,
    kTownStateLeave = 62,
    kTownStateBossNotice = 63,
    kTownStateBossTrip = 64,
    kTownStateEventTripChoice = 65,
    kTownStateEventTrip = 66,
    kTownStateContinue = 67,
    kTownStateTimeUp = 68,
    kTownStateFinalTrip = 69,
    kTownStateTripEvent = 70,
    kTownStateOpenStatusScreen = 71,
    kTownStateTrainingRefused = 73,
    kTownStateValleyRefused = 74,
    kTownStateDayEndMessage = 75,
    kTownStateDaybreak = 76,
};

// A list's cursor with its last position and the frames since that changed.
struct TownListCursor {
    MenuCursor cursor;
    std::int32_t lastPosition;
    std::int32_t framesSinceChange;
};

enum TownList : int {
    kTownListMain = 0,
    kTownListTraining = 1,
    kTownListRest = 2,
    kTownListLibrary = 3,
    kTownListCharacter = 4,
    kTownListSystem = 5,
    kTownListCount = 6,
};

// The valley hut's link: the hut sets `depart` when the player leaves for its trip.
struct ValleyHutLink {
    ScreenLink link;
    std::uint8_t depart;
};
// The fever screen's link: `kind` is the notice kind handed to it (1 fever, 2 revenge).
struct FeverLink {
    ScreenLink link;
    std::uint8_t kind;
};

// The screens the town opens, each with a link of its own.
enum TownScreen : int {
    kTownScreenSoundTest,
    kTownScreenItemBox,
    kTownScreenStatus,
    kTownScreenOptions,
    kTownScreenBlacksmith,
    kTownScreenTraining,
    kTownScreenShop,
    kTownScreenCompanion,
    kTownScreenItemConsumption,
    kTownScreenMonsterDictionary,
    kTownScreenHelp,
    kTownScreenCgGallery,
    kTownScreenMovieGallery,
    kTownScreenPresentDictionary,
    kTownScreenEquipment,
    kTownScreenBossInformation,
    kTownScreenCount,
};

inline constexpr int kTownTrainingEntries = 7;
inline constexpr int kTownPartyCapacity = 9;

// The supporters and bonus mark shown on a training-list row.
struct TownSupporters {
    std::uint16_t ids[3];
    std::uint16_t count;
};

// The activity steps' own counters beside the record's step, frames and length.
struct TownActivityState {
    std::int32_t phase;          // daily training's cut-in phase 0..2
    std::int32_t phaseFrames;
    std::int32_t countdown;      // frames before a decide may move on
    std::int32_t topic;          // communication topic 0..5
    std::int32_t waitAfterEnd;   // communication: frames to wait once the animation ended
    std::uint8_t lineAppended;   // communication: the topic's second line is in the box
    std::uint8_t boxOpen;        // a system message box of the activity is open
    std::int32_t draws;          // gacha: draws asked for
    std::int32_t drawsDone;      // gacha: boxes answered
    std::int32_t revealAt;       // gacha: the frame of the next reveal (-1 none)
    std::uint8_t fast;           // gacha: the boxes before the last close as soon as they may
    std::uint8_t revealed;       // gacha: the current draw's box is open
    std::uint8_t guide;          // gacha: 0 not shown, 1 shown, 2 answered
    std::int32_t guideClosedAt;
    std::uint16_t drawnItem;     // gacha: the item of the current draw
};

struct TownWork {
    ScreenLink* link; // null: the town is opened by the part shift
    PopupAnim anim;
    std::uint8_t closing;
    TownListCursor lists[kTownListCount];
    TownListCursor zukanCursor; // the dictionaries of the library
    TownListCursor albumCursor; // the galleries of the library
    std::uint8_t quitToTitle;
    std::uint32_t state;
    std::int32_t frames;
    std::int32_t facilityIndex; // main-menu entry last chosen; also the request event or scene to start
    std::int32_t nextState;     // the state after a request event
    ScreenLink screens[kTownScreenCount];
    ValleyHutLink valleyHut;
    FeverLink fever;
    TrainingResultRecord trainingResult;
    std::uint8_t subScreenOpen;
    std::int32_t activityStep;
    std::int32_t activityFrames;
    std::int32_t activityLength;
    std::int32_t trainingOutcome;      // 0..3
    std::int32_t trainingCutinVariant; // 0 or 1 after outcomes 1-3, 2 after outcome 0
    std::int64_t outcomeValue;         // tuning 14 + outcome
    TownAnimation animationA;          // the activity
    TownAnimation animationB;          // the training cut-in, the gacha rarity
    std::int32_t saveStep;
    Task* fadeTask;                    // "TFADE_TASK"
    std::int16_t eventFollowUp;        // 0 work, 1 communication, 2 rest, 3 daily training
    std::uint8_t subScreen;            // the layout closed only for a sub-screen
    std::uint8_t showCharacter;
    float characterBaseX;
    float characterX;
    float characterY;
    float characterZ;
    std::int16_t trainingGain;
    std::uint8_t bonusReached;
    std::uint8_t hideAll;              // the fever or revenge screen shows over the town
    std::int16_t partyCount;
    std::uint16_t partyIds[kTownPartyCapacity];
    TownSupporters trainingSupporters[kTownTrainingEntries];
    std::int16_t bonusCount;
    std::uint8_t bonusVariant[kTownTrainingEntries];
    std::int16_t statusReturn;         // 1 from the training list, 2 from the rest list
    std::int16_t bgCut;
    std::uint8_t bgCutRequest;
    TownActivityState activity;
};

// ---- entries and the screen -------------------------------------------------------------------------
// Part 80's entry (no link from the part shift): refusal rule of the screens,
// TownWork labelled "town/town", the run's trip total 0, the training data
// refreshed, and the set-up task "TownSetUpSub". False when refused or when
// the task cannot be made.
bool townOpen(ScreenLink* link);
// The onClose of every link the town hands out: the set-up task again, which
// reloads the layout on the same TownWork.
void townReopen();
std::int32_t townSetUpTask(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t townLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                TiPart* part);
// The step: 0 closes the layout (a sub-screen opens, or the visit ends).
std::int32_t townMenuStep(TownWork* work);
// Plays the town's scene BGM when none plays (twice when no handle took it).
void townEnsureBgm();

// The current visit's work and layout, null when none (tests).
TownWork* townGetWork();
TiLayout* townGetLayout();
// Ends the current visit without a part shift: its animations, fade task,
// textures and work go. The screens it opened that are still open are
// detached from it (ScreenLink.h): they go on, and their close reaches
// nothing of the freed work. For a visit whose layout and set-up task were
// ended from outside (tests ending what they left running).
void townEndVisit();

// ---- time rules -------------------------------------------------------------------------------------
// Days per cycle as the rules use it: a save's 0 counts as 7.
std::int32_t townDaysPerCycle();
// A new time limit (cycle and day both 0): days per cycle and the run's
// cycle count; after a trip of result 4 days-per-cycle x (cycles + 4) days,
// split back into cycles and days.
void townStartTimeLimit();
// The daybreak: one day less, kept in 1..days per cycle while cycles remain.
void townAdvanceDay();

// ---- rolls the activities use (TownActivities.cpp) ---------------------------------------------------
// The daily training outcome 0..3 for stamina 0..100 (a fever always gives 3).
std::int32_t townRollTrainingOutcome(std::int32_t stamina);
// Places the party on training entries 1-6 (1-7 with flag 61), three a row,
// then rolls the bonus marks.
void townAssignSupporters(TownWork* work);
