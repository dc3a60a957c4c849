// The deck building part: one task ("deckPartMain") serving six part ids,
// whose flow the id decides:
//
//   9  choose a deck, then leave          18  choose a deck and edit it
//   19 create a deck: claim a free record, name it, edit it, leave
//   20 choose a deck and rename it        21  choose a deck and delete it
//   22 set the layout of the two editor panels
//
//   Start (textures, drawn background and header, BGM 20, transition)
//     -> Deck choice / New deck / Layout
//   Deck choice -> by part: edit (Editor set-up), Name entry, delete question, Leave
//   Editor <-> Move / Sort / Chart;  Finish -> save question -> Autosave -> Close
//   Close -> Deck choice (part 19: Leave);  Leave -> transition -> the task ends
//
// The deck records of the system save change on a delete, a claim, a name
// and a write; the system save is written after a delete, a rename and a
// write. Refusals are messages of the battle string table (texts 45-56). The
// screen itself is DeckEditor.h. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/battle/DeckEditor.h"

class TaskManager;
struct Task;

enum DeckPartId : std::int32_t {
    kPartDeckChoose = 9,
    kPartDeckEdit = 18,
    kPartDeckNew = 19,
    kPartDeckRename = 20,
    kPartDeckDelete = 21,
    kPartDeckLayout = 22,
};

// Battle string table texts.
enum DeckPartText : std::int32_t {
    kDeckTextRenameTitle = 38,
    kDeckTextNewTitle = 39,
    kDeckTextNewName = 41,
    kDeckTextEmpty = 45,
    kDeckTextSave = 46,
    kDeckTextDelete = 47,
    kDeckTextTooMany = 48,
    kDeckTextTooFewCurrent = 49,
    kDeckTextCopies = 50,
    kDeckTextRarity1 = 51,
    kDeckTextNoFreeCopy = 52,
    kDeckTextRefused = 53,
    kDeckTextNoName = 54,
    kDeckTextNoFreeDeck = 55,
    kDeckTextCurrentDeck = 56,
};

inline constexpr std::int32_t kDeckNameCharacters = 16;
inline constexpr std::int32_t kDeckBgm = 20;

// Starts the part for the current part id; false when the work cannot be had.
bool deckPartMain();
bool deckPartEntry(std::int32_t arg, void* object);
std::int32_t deckPartCallback(TaskManager* manager, std::int32_t phase, Task* task);
// The next state of the part.
void deckSetProc(SysStateFn state);
// The message text an edit's answer shows (-1: none).
std::int32_t deckEditMessage(std::int32_t result);

// The part's work without its task or textures, for measuring and fuzzing
// the screen (the part id given); null when memory is short or a part runs.
DeckWork* deckWorkOpen(std::int32_t part);
// Closes the screen and frees that work.
void deckWorkClose();

// The name of the state the part is in ("Editor", "Move", ...), "" while none runs (tests).
const char* deckPartStateName();
