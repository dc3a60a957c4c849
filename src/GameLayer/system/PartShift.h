// Parts and the part shift. The game is a sequence of parts (logos, title,
// town, dungeon, the card layer's facility screens, ...), each named by a
// one-byte id and started by an entry function that creates the part's task
// or opens its screen. partShift and partReturn are the one road into a part;
// the part stack in the card layer's game save area remembers the way back.
//
// Entries belong to the subsystems that own the parts: each registers its
// entry here under the part id (tests register fakes). An id of the table
// whose entry is not registered yet is entered as a part that starts nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// 104 bytes at byte 60464 of the game save area: saved and loaded with it.
struct PartStack {
    std::uint8_t stack[100]; // stack[0] the base part, stack[depth] the current one
    std::uint16_t depth;     // 0..99
    std::uint16_t flags;     // bit 0: the shift flag
};
static_assert(sizeof(PartStack) == 104);
static_assert(offsetof(PartStack, depth) == 100 && offsetof(PartStack, flags) == 102);

inline constexpr std::size_t kPartStackOffset = 60464;
inline constexpr int kPartStackCapacity = 100;
inline constexpr std::uint16_t kPartShiftFlag = 0x1;

// Part ids with a meaning of their own here.
enum PartIdValue : std::int32_t {
    kPartTrophyInit = 2,
    kPartLogo = 3,
    kPartSystemCheck = 4,
    kPartContentsReceive = 5,
    kPartOpeningMovie = 6,
    kPartCardTitle = 7,
    kPartWorldMap = 33,
    kPartEvent = 40,
    kPartPreTitle = 60,
    kPartTitle = 61,
};

// An entry: (arg, object) → whether the part was started. arg is carried
// through and read by no entry; object is the event record for part 40, the
// card gallery's object for part 26, else null.
using PartEntry = bool (*)(std::int32_t arg, void* object);

// How a part's entry answers the shift.
enum class PartEntryResult : std::uint8_t {
    AlwaysTrue, // the shift reports success whatever the entry answered
    Entry,      // the shift reports the entry's own answer
};

// Registers (null removes) the entry of a part of the table. False for an id
// the dispatcher does not enter through an entry (refused ids, 52-55, 68 and
// the ids it routes itself: 5, 63, 64, 65).
bool partRegisterEntry(std::int32_t part, PartEntry entry);

// The event hook of the card layer: for the facilities with a place for an
// event it rebuilds the event list and answers the event record waiting
// there, else null. Null (the default) means no event ever waits.
using PartEventHook = void* (*)(std::int32_t part);
void partSetEventHook(PartEventHook hook);

// Part 5 enters the contents-receive screen when system flag 0 is set.
void partSetContentsReceiveEntry(PartEntry entry);

// Every registration back to none (tests).
void partResetRegistry();

// True for the ids the dispatcher enters (2-7, 9-13, 15, 16, 18-22, 26-28,
// 32-36, 38-44, 47-89); everything else is refused.
bool partIsEnterable(std::int32_t part);

// Shifts to a part: ids 7 and below and 33 reset the stack to [part], any
// other id is pushed (the 100th and later pushes overwrite stack[99]). A
// waiting event turns the shift into part 40, pushed above the requested
// part. A refused id takes back its own push and answers false; the rest of
// the stack and the flags stay.
bool partShift(std::int32_t part, std::int32_t arg, void* object);

// Back to the part below the current one, passing over ids that have no part
// of their own to return to (24, 25). With nothing left below, the stack
// becomes [7], the flags are cleared and the card-layer title is entered.
bool partReturn();

// Enters a part without touching the stack; a refused id answers false.
bool partShiftMain(std::int32_t part, std::int32_t arg, void* object);

std::uint8_t partGetCurrent();
// True while the current part was entered through an id of the table whose
// entry is not registered (its owner is not in the program): nothing runs in
// it, so nothing of the part will ever shift away from it.
bool partCurrentStartsNothing();
std::uint8_t partGetPrevious(); // 0 at depth 0
bool partIsShiftFlagSet();
void partSetShiftFlag();
