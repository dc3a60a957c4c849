// Two pieces of the town's action module:
//
// The fever and revenge screen ("fever.CL3" or "revenge.CL3"), shown by the
// town over its hidden layout on the first morning of a notice: an
// announcement, an information popup ("fever_info.CL3"), and for a revenge a
// slot roulette ("slot.CL3") whose value, when decide stops it, becomes the
// revenge's target (2..5).
//
// Part 69, the town entry save: a part task that saves the game when an
// automatic save is pending, then shifts to part 87 (after a game-clear
// save's load) or 88.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct FeverLink;
struct TiLayout;
struct TiPart;

struct FeverWork {
    FeverLink* link; // the town's fever link; null once the town detached the screen
    std::uint8_t kind; // the link's kind when opened: 1 fever, 2 revenge
    PopupAnim anim;
    PopupAnim infoAnim;
    PopupAnim slotAnim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    std::int16_t slotValue;  // the roulette's value, 2..5
    std::uint8_t infoOpen;   // the information popup stays open while set
    std::uint8_t slotOpen;   // the roulette stays open while set
    std::uint8_t infoReady;  // the information popup has finished appearing
    std::uint8_t slotReady;  // the roulette has finished appearing
    std::uint8_t infoAlive;  // the information popup's layout exists (its callbacks read this work)
    std::uint8_t slotAlive;  // the roulette's layout exists
};

enum FeverState : std::uint32_t {
    kFeverAnnounce = 0,
    kFeverInformation = 1,
    kFeverRoulette = 2,
    kFeverTarget = 3,
    kFeverClose = 4,
};

// Refusal rule of the screens; a kind other than 1 or 2 (a damaged save) is
// refused before anything is allocated. False when refused or when the
// layout cannot be loaded (the link then reads done).
bool townFeverAndRevengeOpen(FeverLink* link);
// The open screen's work, null when none (tests).
FeverWork* townFeverGetWork();

// Part 69's entry: the task "TownFepPart".
bool TownFepPartStart();
void townFepRegisterPart();

// The entry save's work (the part task's, "mem_GSL").
struct EntrySaveWork {
    std::int32_t step;
    std::int32_t word;
    std::uint8_t savePending;
    std::int32_t tries; // save requests made (or that could not start) in this entry
};
// One step of the entry save: true when it has finished.
bool townEntrySaveStep(EntrySaveWork* work);
// The running part's work, null when none (tests).
EntrySaveWork* townEntrySaveGetWork();
// Save requests that fail make at most this many tries before the town goes
// on without the save (the automatic save stays pending).
inline constexpr std::int32_t kEntrySaveTries = 3;
