// The save/load file list: the 50 "SaveData" slots in three windows of the
// window system (title, information, list), from which the player picks the
// slot a list request of the save-data service saves into or loads from.
//
// The save-data service calls open, update and close on the main thread under
// its save lock (installed as its file-list hooks at start-up). The windows
// are laid out in a 960 x 544 screen space. Slot validity is read once when
// the list opens. The slot last picked is remembered for the life of the
// process: the next list's cursor starts there; before the first pick it
// starts on the newest valid slot.
#pragma once

#include <cstddef>
#include <cstdint>

struct Wnd;
struct SaveSlotBlock;

inline constexpr int kFileListSlotCount = 50;

// Reads the 50 slots and opens the windows (1 a save list, 0 a load list).
void fileListOpen(int saveMode);
// One frame: the picked slot (1 to 50), -1 while the list runs, -2 when cancelled.
int fileListUpdate();
// Closes the three windows.
void fileListClose();
// The list window's procedure.
std::int32_t fileListRowProc(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b);

// The time-stamp key that orders slots by age: seconds counted from year 0
// with 31-day months, in 64 bits.
std::int64_t fileListTimeKey(const SaveSlotBlock& block);
// The row of the newest valid slot (the first on ties), 0 when none is valid.
int fileListNewestRow(const SaveSlotBlock* blocks, const int* valid, int count);
// The text appended to row `row` (from 1): "#FontPos[0,@]FILE nn   yyyy/mm/dd" or "... NONE".
void fileListRowText(char* out, std::size_t size, int row, const SaveSlotBlock* block);
// The information text of row `row` (from 0): "[Filenn]\n<time stamp>\n<title>" or "NONE" in their place.
void fileListInfoText(char* out, std::size_t size, int row, const SaveSlotBlock* block);

enum FileListWindow { kFileListTitle, kFileListInfo, kFileListList };
// The open window, or null.
Wnd* fileListGetWindow(FileListWindow which);
// The remembered pick: -1 until a slot has been picked.
int fileListRememberedPick();
// Forgets the remembered pick, as at program start (tests).
void fileListForgetPick();
