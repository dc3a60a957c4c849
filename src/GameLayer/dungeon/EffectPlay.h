// What the battle, AI, trap, item and status-effect rules show of a hit or a
// skill: the effect and its size for a character, the sound and voice that
// go with it, the status auras a character carries while its effects last,
// effects played a few frames later, and the damage, critical, miss and
// one-more numbers of the dungeon HUD at the right place and time. The
// game's presentation port forwards to these; they drive the effect manager
// and the popups.
//
// An effect on a character is requested at scale 2.0 for a character of
// 2 x 2 cells and at 1.0 otherwise. Popups stand over the character: its
// place lifted by 1.5 through the map camera, relative to the screen's
// centre; a great boss's over its cells (a column to the right of its own).
//
// Main thread only.
#pragma once

#include <cstdint>

class CHR_BASE;

// ---- effects on characters (the group handle, -1 when nothing plays) ----

// Nothing for a null character or an id of 0 or less.
int efcPlayOnChr(int id, const CHR_BASE* chr);
int efcPlayOnChrUnchecked(int id, const CHR_BASE* chr);
// The item definition's use effect, when above 0.
int efcPlayItemEffect(const CHR_BASE* chr, int itemId);
// The id read as a signed 16-bit value, when above 0.
int efcPlaySideEffect(const CHR_BASE* chr, int id);
// When both the id and the character are given.
int efcPlayTrapEffect(int id, const CHR_BASE* chr);
// 57 or 58 for the player with a weapon of definition kind 1 or 2, else 56.
int efcPlayAttackEffect(const CHR_BASE* chr);
// 56 and sound effect 0, except on a support character on the map.
void efcPlayActionEffect(const CHR_BASE* chr);
// The player's plain swing without a skill: effect 36 at scale 1.0 and the
// weapon's hit sound when armed, sound effect 0 when not.
void efcPlayWeaponSound(const CHR_BASE* chr);
// The player's skill voice, the attacker effect on the attacker and the
// target effect on the target (each when not 0).
void efcPlaySkillEffects(const CHR_BASE* attacker, const CHR_BASE* target, int skill);
void efcPlaySkillStart(const CHR_BASE* attacker, int skill);
// The skill's voice from the player's bank, for the player only.
void efcPlaySkillVoice(const CHR_BASE* chr, int skill);
// A survivor's counter: the effect numbered by tuning parameter 531 on the
// character (size rule) and the sound effect numbered by parameter 532,
// each when above 0.
void efcPlayCounterEffect(const CHR_BASE* chr);

// ---- status auras ----

// The character whose auras the next calls start and stop (null: none).
void efcSetCurrentChr(const CHR_BASE* chr);
// Off at the dungeon's start, on when the floor begins.
void efcEnableChrEffects(int on);
// Starts the aura of a status effect's icon on the current character: none
// for icon 0, for icon 11 on an enemy, for an icon already shown, or for a
// fourth of the grouped icons 1, 3, 5 and 7.
void efcRegisterOnCurrentChr(int statusEffect);
void efcStopOnCurrentChr(int statusEffect);
// After its model was reloaded, a character's auras are requested again at
// scale 1.0 (the old ones stopped).
void efcRequestAttachedAgain(CHR_BASE* chr);

// ---- the great boss's part effects ----

// The broken parts that the boss's record carries show an effect each: one
// of ten places keeps its handle while it plays.
inline constexpr int kBossPartEffects = 10;

// Plays effect id `effect` on the boss (size rule) in the first place whose
// effect has ended. The place; 0 also when all ten still play (nothing is
// started then).
int efcStartBossPartEffect(const CHR_BASE* boss, int effect);
// The place's handle, -1 when none.
int efcBossPartEffectHandle(int place);
// Forgets the places (the dungeon's start).
void efcClearBossPartEffects();

// ---- delayed effects ----

inline constexpr int kDelayedEffects = 8;

void efcClearDelayed();
// The delay; 8 when all eight entries wait (nothing queued).
int efcAddDelayed(int id, const CHR_BASE* chr, int delay);
// Once a frame: an entry whose wait has reached its delay plays.
void efcUpdateDelayed();

// ---- hits and popups ----

// Popups are queued only while switched on (the battle turns them off
// while a step's hits are held back).
void dmgPopupEnable(int on);
int dmgPopupEnabled();
// The number, effect and sound of a hit after the hit delay (mode 1: the
// target's delay and sound 69; withDelay 0: at once). The delay.
int efcPlaySkillHit(std::int64_t value, int critical, const CHR_BASE* attacker, const CHR_BASE* target, int skill,
                    int mode, int withDelay);
void dmgPopupAtChr(const CHR_BASE* chr, std::int64_t value, int critical, int delay);
// At the world point (x, 0, z) for a character of that kind, mine and
// life-limit flags.
void dmgPopupAtPos(float x, float z, int kind, int mine, int lifeLimit, std::int64_t value, int critical, int delay);
void dmgPopupAtChrOffset(const CHR_BASE* chr, float dx, float dy, float dz, std::int64_t value, int critical,
                         int delay);
// At a world point given whole, for that character's kind and flags.
void dmgPopupAtPoint(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int critical, int delay);
// The miss mark on the target after the attacker's hit delay (clamped to 0
// and the longest delay of the status table), hidden 30 frames later.
void efcPlayMiss(const CHR_BASE* attacker, const CHR_BASE* target, int skill);
// The one-more mark at the character at once, hidden after 30 frames.
void efcShowOneMore(const CHR_BASE* chr);
// A popup's place for a world point, relative to the screen's centre.
void efcPopupPlace(float x, float y, float z, float* sx, float* sy);
