// The card layer's memory card: its two save areas of the game database go
// to the save service as two files, the game area ("CardSaveData", a slot
// the player picks in the save list) and the system area ("CardSystemData",
// slot 0, written directly). One request at a time: a start function makes a
// save-service object for it, the owner polls once per frame until the poll
// answers non-zero, and the poll releases the object.
//
//   mcSave/Load/Exist/Delete...  --started-->  mcPollResult / mcPollDialog
//        0 busy, 1 done, 2 failed (resultValue keeps the service's value)
//
// The system area's autosave runs the whole road in steps (play time, start,
// poll, error box) and is what the card layer's screens call after a change.
// A load of the system area reads into a block of its own and changes the
// area only when its poll answers success: a load that fails, is cut short
// or is given up leaves the area as it was. While the area is marked not
// loaded (the system check could not load the stored one) every save of it
// is refused and reported.
// Main thread only; the save service's worker reads the area while it saves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"

struct SaveDataSystem;

// Texts of the card layer's system string table.
inline constexpr int kMcTextListTitle = 175;
inline constexpr int kMcTextPlaceElsewhere = 176;
inline constexpr int kMcTextPlayTime = 177;
inline constexpr int kMcTextSaveFailed = 180;

inline constexpr int kMcListSlotCount = 51;
inline constexpr const char kMcIconGame[] = "/thumbnail/icon.png";
inline constexpr const char kMcIconEmpty[] = "/thumbnail/icon_empty.png";
inline constexpr const char kMcSystemDataText[] = "System Data";

inline constexpr std::size_t kMcMessageSize = 256;
inline constexpr std::size_t kMcListTitleSize = 1024;

// Poll answers.
enum McPoll : int { kMcBusy = 0, kMcDone = 1, kMcFailed = 2 };

struct MemoryCardWork {
    IWinSaveDataUtility* service; // the request in progress, null between requests
    char messageText[kMcMessageSize];
    std::int32_t resultValue; // the service's result value of the last failed request
    std::int32_t pollStep;    // the autosave's result poll: 0 polling, 1 waiting for the error box
    // The autosave's step (0 play time, 1 start, 2 poll); a dialog poll uses
    // it as its done mark.
    std::int32_t autosaveStep;
    // The request block and its slot texts: the worker reads them until the
    // request is over.
    SaveDataFile file;
    SaveDataTexts texts;
    // The direct request in progress was given up by its owner (it waited
    // past the wait limit): the next request releases it once it has ended.
    bool abandoned;
    // What a system-area load reads into ("memMemoryCardSystemLoad"), held
    // from its start until the request is released.
    SaveDataSystem* systemLoad;
    // The system area is not the stored one: saving it could overwrite a
    // save that was only slow to load.
    bool systemNotLoaded;
};

// Allocates the work ("memMemoryCard", memInterface, zeroed); false when it
// exists already (the first one stays) or the heap refuses.
bool mcCreate();
// Ends a request still running and frees the work (shut-down).
void mcDestroy();
MemoryCardWork* mcGetWork();

// Each starts one request; false when the area is missing, a request is in
// progress, no service object can be made or the service refuses (its
// object is then released). Dialog requests: the player picks the slot.
bool mcSaveGameData(std::int32_t slot);
bool mcLoadGameData();
// A direct save of the system area into slot 0; turns the save indicator on.
// Refused, and reported, while the area is marked not loaded.
bool mcSaveSystemData();
// A direct load of the system area; the area takes the data when the poll
// answers success (which also clears the not-loaded mark).
bool mcLoadSystemData();
// Slot 0 is the system area ("CardSystemData"), slots 1-50 the game area's
// saves ("CardSaveData" n); any other slot is refused.
inline constexpr std::int32_t kMcGameSlotCount = 50;
bool mcExistCheck(std::int32_t slot);
bool mcDelete(std::int32_t slot);

// The owner of the direct request in progress stops waiting for it; once it
// ends, the next request start releases it instead of answering busy.
void mcAbandon();

// Direct requests: 0 while none is present or it runs; 1 when it succeeded,
// 2 when it failed; either way the service object is released.
int mcPollResult();
int mcGetResult(); // the same poll, as the card layer's parts read it
// Dialog requests: the same answers, once the list has closed.
int mcPollDialog();

// The system area's not-loaded mark. The system check sets it when it
// begins; a system-area load that succeeds clears it, and so does
// mcSetSystemDataCurrent: the check found nothing stored, or the player
// starts anew, and the area in memory is then the one to keep.
void mcSetSystemDataNotLoaded();
void mcSetSystemDataCurrent();
bool mcSystemDataNotLoaded();

// Opens the popup message box with the failed-save text; true.
bool mcShowError();

// One step of the system area's autosave per call: 0 while under way, 1 when
// saved, 2 once the failure message was answered (a save refused because the
// area is not loaded fails so too).
int mcAutoSaveSystemData();

// Finishes the service's operation and clears both step counters.
void mcFinish();
// Frees the service's slot list and deletes the object.
void mcCloseService();

// The slot texts of a game-area save, UTF-8 (exposed for tests).
void mcBuildGameSlotTexts(SaveDataTexts* texts);
