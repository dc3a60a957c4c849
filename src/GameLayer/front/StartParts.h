// The start-up entries of the dungeon game and its continue loads. Part 56
// (the normal start) clears the debug start word, sets up the player's
// avatar and waits for the resident effects; part 57 (the debug start) sets
// the start word to 1. Both go on to the logo sequence (part 58). Parts 66
// and 67 set up the player's avatar for a continued game and go on to the
// town (part 63) or the dungeon (part 65).
#pragma once

#include <cstdint>

enum GameStartState : std::int32_t {
    kGameStartResetAvatar = 0,
    kGameStartSelectParts = 1,
    kGameStartWaitAvatar = 2,
    kGameStartLoadEffects = 3,
    kGameStartWaitEffects = 4,
};

struct GameStartWork {
    std::int32_t state;
    std::int32_t frame;
    std::int32_t unused;
};

enum ContinueLoadState : std::int32_t {
    kContinueLoadSelect = 0,
    kContinueLoadWaitAvatar = 1,
    kContinueLoadDone = 2,
};

bool GSLoadPart();
bool DbgGSSPart();
// Mode 0 continues in the town (part 66), mode 1 in the dungeon (part 67).
bool GCLPart(std::int32_t mode);

// The running part's work, or null.
const GameStartWork* gameStartGetWork();
const GameStartWork* continueLoadGetWork();

// Registers parts 56, 57, 66 and 67.
void gameStartRegisterParts();
