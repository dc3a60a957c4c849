// What the battle, item use and the floor population need of the dungeon
// loop: its state, the extra move granted after the player fells an enemy,
// whether a suspended run is being restored, whether the current great
// boss's attack area has broken through to the goal, and the escape-move and
// summon bytes that item effects set for the player's next step.
//
// Stand-in until the dungeon loop is built: the values live in memory
// (dungeonLoopStandIn(), which tests set and read).
#pragma once

int dunLoopGetState();
void dunLoopSetState(int state);
// The state the loop goes back to after the current one.
void dunLoopSetReturnState(int state);
// The loop value a floor-clearing death clears.
void dunLoopClearValue();
// The player may act once more this turn.
void dunGrantExtraMove();
bool dunIsResuming();
// 1 when the current great boss's attack area reaches the goal; 0 without one.
int bossAreaReachesGoal();

// The active area of the room-event layer (x0, z0, x1, z1 inclusive); false when none.
bool roomEveGetActiveArea(int* x0, int* z0, int* x1, int* z1);

// The escape-move byte: the player's next action becomes the event move.
void dunSetEscapeMove(int value);
int dunGetEscapeMove();
// The summon byte beside it: enemies were summoned by an item.
void dunSetItemSummon(int value);
int dunGetItemSummon();
// The loop's flag word that a great boss's break action clears while its
// body moves and sets again when it has returned.
void dunSetLoopFlagWord(int value);
int dunGetLoopFlagWord();

struct DungeonLoopStandIn {
    int state = 0;
    int returnState = 0;
    int loopValue = 0;
    int extraMoves = 0;
    bool resuming = false;
    int bossAtGoal = 0;
    bool roomArea = false;
    int area[4] = {};
    int escapeMove = 0;
    int itemSummon = 0;
    int flagWord = 0;
};
DungeonLoopStandIn& dungeonLoopStandIn();
