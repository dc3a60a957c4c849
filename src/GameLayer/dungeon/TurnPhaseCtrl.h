// The dungeon's turn order, as far as the battle and the enemies use it: a
// procedure that waits for a battle resolution holds the phase and gives it
// back; a character's turn wait is consumed in its own phase.
//
// Stand-in until the dungeon loop's turn order is built: it keeps the phase
// in memory (turnPhaseStandIn(), which tests set and read).
#pragma once

#include <map>
#include <vector>

class CHR_BASE;

struct TurnPhaseCtrl {
    // Whether phase n is current (1 player, 2 party, 3 enemies, 4 round start).
    static bool IsPhase(int n);
    // Unless already saved, remembers the current phase and sets phase 0.
    static void SavePhase();
    // Returns to the saved phase.
    static void RestorePhase();
    // Consumes the character's turn wait: 0 when its phase is not current,
    // 1 when it has the turn, 2 while it still waits (doubled: twice the step).
    static int ConsumeWait(CHR_BASE* chr, int doubled);
    // The current step of the turn order.
    static int GetStep();
};

struct TurnPhaseStandIn {
    int phase = 0;
    int savedPhase = 0;
    bool saved = false;
    int restores = 0;
    // ConsumeWait: the answers queued per character (used up in order), else
    // 1 for a character of the current phase (map characters belong to phase
    // 3); an answer of 1 sets the character's hold flag.
    int step = 1;
    std::map<const CHR_BASE*, std::vector<int>> waits;
    int consumed = 0;
    int doubledWaits = 0;
};
TurnPhaseStandIn& turnPhaseStandIn();
