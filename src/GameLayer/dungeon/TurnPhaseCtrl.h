// The dungeon's turn order. Every character carries a wait counter; each
// cycle walks three phases (1 player, 2 party, 3 enemies; 4 starts a cycle,
// 0 is paused) and every counter in the current phase runs down by one common
// step, the smallest wait of the cycle. Whoever's counter runs out holds the
// turn until its owner ends it.
//
// The turn record's words as the turn order uses them (CChrTurn and the
// character record):
//   wait     the character's turn value (CHR_BASE::GetTurnValue)
//   carry    the value the wait takes when it runs out (CChrTurn::prevMode)
//   ready    1 when the turn has come (CChrTurn::hold)
//   acted    the turn flag (CChrTurn::turnState, CHR_BASE::IsTurnActive)
//   phase    the phase the character counts in (CChrTurn::turnKind)
//   counting 1 while it waits for its turn in the current phase (further[0])
//   remaining a second counter lowered by every consumption (further[1])
#pragma once

class CHR_BASE;

// The six callbacks of a cycle: begin and done of each phase.
struct TurnCallbacks {
    void (*playerBegin)() = nullptr;
    bool (*playerDone)() = nullptr;
    void (*partyBegin)() = nullptr;
    bool (*partyDone)() = nullptr;
    void (*enemiesBegin)() = nullptr;
    bool (*enemiesDone)() = nullptr;
};

struct TurnPhaseCtrl {
    // Stores the callbacks; the step becomes 1.
    static void Init(const TurnCallbacks& callbacks);
    // Phase 4 and not paused; without keep also the turn count 0 and the
    // turn-taken flag 1.
    static void Reset(bool keep);
    // Whether phase n is current (1 player, 2 party, 3 enemies, 4 round start).
    static bool IsPhase(int n);
    static int GetPhase();
    // Unless already saved, remembers the current phase and sets phase 0.
    static void SavePhase();
    // Returns to the saved phase; the phase restored (0 when none was saved).
    static int RestorePhase();
    // One frame of the cycle.
    static void Update();
    // The step from the cycle's smallest waits (1 when none is positive).
    static int CalcStep();
    // Consumes the character's wait in its own phase: 0 when its phase is not
    // current or it does not count; 1 when its turn has come (or had come);
    // 2 while it still waits. Doubled takes twice the step.
    static int ConsumeWait(CHR_BASE* chr, int doubled);
    static int GetStep();
    // The player update clears the step after a consumption that left the
    // player waiting.
    static void ClearStep();
    // The amount the last ConsumeWait took (0 when it took nothing).
    static int GetLastConsumed();
    static int GetTurnCount();
    static int GetTurnTaken();
    static void SetTurnTaken(int flag);
};

// The callbacks the floor load installs.
TurnCallbacks turnDefaultCallbacks();

// The turn record's words (see above).
void turnSetWait(CHR_BASE& chr, int wait);
int turnIsCounting(const CHR_BASE& chr);
int turnIsReady(const CHR_BASE& chr);
int turnRemaining(const CHR_BASE& chr);
void turnSetRemaining(CHR_BASE& chr, int n);
// A character waits for its turn in the phase that begins: turn flag
// cleared, counting, not ready, its pending status visuals emptied.
void turnBegin(CHR_BASE& chr);
// Ends the character's turn: the turn flag set (a held turn counts) and
// ready cleared.
void turnEnd(CHR_BASE& chr);
