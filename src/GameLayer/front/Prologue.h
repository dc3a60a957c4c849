// The prologue (part 84), first part of every new game and new cycle: the
// prologue request event the progress flags choose, then the way into the
// game: the opening event (part 76), the debug banner (part 85) or straight
// into the dungeon (part 71). The debug banner (part 85) shows which battle
// comes for two seconds, then goes back to the prologue.
#pragma once

#include <cstdint>

struct Wnd;

enum PrologueMode : std::int32_t {
    kPrologueFirst = 0,    // prologue 1
    kPrologueTutorial = 2, // prologue 2, after progress flag 1
    kPrologueBoss = 4,     // prologue 3, after progress flag 2
    kPrologueNone = 6,     // after progress flag 3: no prologue
};

enum PrologueEventState : std::int32_t {
    kPrologueEventIdle = 0,
    kPrologueEventStart = 1,
    kPrologueEventRunning = 2,
    kPrologueEventOver = 3, // the event is over; the prologue ends soon
    kPrologueEnded = 4,
};

// Frames the prologue waits after its event unless the script machine asks
// to suspend.
inline constexpr std::int32_t kPrologueEndDelay = 2;
inline constexpr std::int32_t kPrologueRequestKind = 6;

struct ProloguePartWork {
    std::int32_t mode;
    std::int32_t eventState;
    std::int32_t prologueNumber;
    std::int32_t flagNumber;
    std::int32_t frame; // of the event state
};

inline constexpr std::int32_t kPrologueBannerFrames = 120;
inline constexpr std::int32_t kPrologueBannerColor = 29;
inline constexpr float kPrologueBannerGlyph = 32.0f;

struct PrologueDummyWork {
    Wnd* window;
    char text[256];
    std::int32_t frame;
};

bool ProloguePart();
bool PrologueDummmyPart();
const ProloguePartWork* prologuePartGetWork();
const PrologueDummyWork* prologueDummyGetWork();

// Registers parts 84 and 85.
void prologueRegisterParts();
