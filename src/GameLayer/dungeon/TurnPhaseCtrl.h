// The dungeon's turn order, as far as the battle uses it: a procedure that
// waits for a battle resolution holds the phase and gives it back.
//
// Stand-in until the dungeon loop's turn order is built: it keeps the phase
// in memory (turnPhaseStandIn(), which tests set and read).
#pragma once

struct TurnPhaseCtrl {
    // Whether phase n is current (1 player, 2 party, 3 enemies, 4 round start).
    static bool IsPhase(int n);
    // Unless already saved, remembers the current phase and sets phase 0.
    static void SavePhase();
    // Returns to the saved phase.
    static void RestorePhase();
};

struct TurnPhaseStandIn {
    int phase = 0;
    int savedPhase = 0;
    bool saved = false;
    int restores = 0;
};
TurnPhaseStandIn& turnPhaseStandIn();
