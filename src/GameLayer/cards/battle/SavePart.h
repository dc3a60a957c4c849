// The card layer's small parts that move its save data between memory and
// the save service:
//   part 4, the system check at start-up: finds the stored system data,
//     loads it when there is some, then goes on to part 3 whatever the outcome;
//     when stored data may exist but was not loaded (a request that timed
//     out, a load that failed) the area stays marked not loaded and every
//     save of it is refused until a load succeeds or the player starts anew;
//   part 48, save: saves the system data, finds the game slots in use and
//     saves the game into the first free one (slot 1 when all 50 are used);
//   part 49, load: loads a game through the save service's load list.
// Parts 48 and 49 share one task and one set of states; both end with
// partReturn, so that after a load the stack the save holds decides where
// play resumes (its top is the part 48 of that save, beneath it the part
// that saved), and a cancelled or failed load returns to the caller.
//
// Each is a task under the work root running a SysState machine once a
// frame between the touch frame calls. A direct memory-card request that
// gets no answer within kWaitLimitFrames counts as failed (reported); the
// save and load lists wait for the player. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/SysState.h"

class TaskManager;
struct GptTexture;
struct Task;

inline constexpr std::int32_t kPartSave = 48;
inline constexpr std::int32_t kPartLoad = 49;

// System texts of the check.
inline constexpr int kScTextLooking = 189;
inline constexpr int kScTextLoading = 190;
inline constexpr int kScTextLoaded = 191;
// Frames the check keeps each text up at least.
inline constexpr std::int32_t kScTextFrames = 16;

struct SystemCheckWork {
    Task* task;
    SysState state;
    SysMessBox box;
    std::int32_t waitFrames; // frames the current state has waited on the memory card
};

struct SavePartWork {
    Task* task;
    Task* bgTask;          // "saveDrawBgTask"
    GptTexture* bgTexture; // the default background
    SysState state;
    std::uint32_t part;      // 48 or 49
    std::uint64_t usedSlots; // bit n: game slot n (1-50) is taken
    std::uint32_t slot;      // the slot under test, then the slot saved into
    std::int32_t waitFrames;
};

// Part 4: false when the work cannot be had (no task then).
bool scSystemCheckMain();
// Parts 48 and 49: clears the save service's write-done flag; false when the
// work cannot be had.
bool savePartMain(std::int32_t part);

// Part entries and their registration (parts 4, 48 and 49).
bool scSystemCheckEntry(std::int32_t arg, void* object);
bool savePartEntry(std::int32_t arg, void* object);
bool loadPartEntry(std::int32_t arg, void* object);
void cardRegisterSaveParts();

std::int32_t scSystemCheckTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t savePartTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// The running parts' work, null while none runs (tests).
SystemCheckWork* scSystemCheckGetWork();
SavePartWork* savePartGetWork();
// The state number (1-16, as the states are numbered) the part is in, 0 while none.
std::int32_t scSystemCheckState();
std::int32_t savePartState();

// The first free game slot of a used-slot set, 1 when all 50 are used.
std::uint32_t savePartChooseSlot(std::uint64_t usedSlots);

// A memory-card wait of a card part: counts the frame and answers true once
// the wait has lasted kWaitLimitFrames; the request is then given up and the
// wait reported under the part's name.
bool cardPartWaitExpired(std::int32_t* frames, const char* part);

// mcPollResult for a card part's wait: a request still running once the wait
// has expired (cardPartWaitExpired) answers kMcFailed.
int cardPartPollResult(std::int32_t* frames, const char* part);
