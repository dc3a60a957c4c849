// The party on a floor: up to six support characters (support slots 0..5)
// that follow the player, step off its cell, pick targets among the enemies,
// attack, use skills (ordinary supports through their support AI program,
// the ghost through player-style skills) or move, pick up items when they
// hold skill 101, and take the items thrown at them. Slot 5 has a limited
// number of turns.
//
// Support action states: 0 idle (decides on its turn), 1 moving one cell,
// 2 after an attack, 3 waiting, 10 using an item or struck by a thrown item,
// 11 revived by an item, 12 after an item effect, 21 warping, 99 dead,
// 100 skill chosen, 101 skill sequence loading (ghost), 102 skill starting,
// 103 skill running.
#pragma once

class CHR_BASE;
class SUP_CHR;

// One frame of every active support, each made the current support in turn;
// then slot 5's turn limit.
void partyTurnUpdate();
// One frame of the current support.
void supportTurnStep();
// The turn count at which slot 5 vanishes.
int partySlot5TurnLimit();
// Slot 5's model flashes with the dungeon's flash value.
void partySlot5Flash();

// Steps of the current support's turn.
void supportRefreshTarget();
bool supportStepOffPlayer();
bool supportCanHitTarget();
void supportAttack();
bool supportMove();

// The ghost's player-style skills.
bool ghostChooseSkill(SUP_CHR& ghost);
bool ghostCheckSkill(SUP_CHR& ghost);
void ghostSkillExecute(SUP_CHR& ghost);
bool ghostSkillEnd(SUP_CHR& ghost);

// The six party avatars.
void partyModelsUpdate();
void partySetupForFloor();
void partyModelsAttach();
int partyModelsReady();
void partyModelsReload();
bool partyModelsAttached();

// The direction tried k-th when a support steps off the player's cell,
// starting from d0: d0, d0 + 1, d0 + 3, d0 + 6, ... modulo 8.
int supportStepOffDirection(int d0, int k);
