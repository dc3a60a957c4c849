// Save requests of the dungeon game: one request at a time, run as the task
// "smpSaveDataUtility" over a save-service object of its own, the file work
// on the service's worker threads. Callers start a request, poll
// smpIsFinished once per frame and then read the result.
//
//   type 1        nothing: finishes at once with result 0 (a load's header word 0)
//   type 2        builds the slot texts, finishes at once with result 0
//   type 3 / 4    load / save through the save list (4 with slot texts)
//   type 5 / 6    direct load / save of the given slot (6 with slot texts)
//   type 7        direct delete of the slot a list just chose
//   type 8        delete through the save list
//   type 9        scan: probes slots 0..20 of "SaveData" and of "SDataBP"
//   type 0x10000  direct delete of the given slot
//
// Mode 1 names the saves "SDataBP" (42 list slots), mode 0 "SaveData" (21).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kSaveRequestDirectDelete = 0x10000;
inline constexpr const char* kSaveName = "SaveData";
inline constexpr const char* kSaveNameBackup = "SDataBP";
inline constexpr int kScanSlots = 21;

// A request that could not get a save-service object.
inline constexpr std::int32_t kSmpResultNoService = static_cast<std::int32_t>(0x8007000Eu);
// A request the service refused to start.
inline constexpr std::int32_t kSmpResultRefused = static_cast<std::int32_t>(0x80004005u);

// Starts a request; false when one is still running (nothing changes: the
// results of the previous request stay readable) or no task can be made.
bool smpSaveDataUtility(int type, int slot, int mode);

// True while a request runs.
bool smpIsBusy();
// True once the last request's task has ended.
bool smpIsFinished();
// 0 for success, else the save service's code (or one of the codes above).
std::int32_t smpGetResult();
// The slot chosen in the last list (-1 until one is known).
int smpGetChosenSlot();
std::int32_t smpGetResultValue();
// The scan's found flag of name i (0 "SaveData", 1 "SDataBP").
bool smpSlotSetExists(int i);
// After a load (types 1, 3, 5) in mode 0: whether the record's header word is 1.
bool smpLoadedIsSave();

// Copies system text 319 (the failed-save message) into out, cut on a
// character boundary; 1.
int smpGetErrorText(char* out, std::size_t size);
