// The actors of an action sequence: 300 numbered records, each bound to an
// effect slot of the effect manager (kind 1) or to a character (kind 2 the
// attacker's side, 3 the target's side), animated through six tracks
// (position, rotation in degrees, colour, scale, avatar tint, avatar scale)
// that advance once per step, and the actor commands (opcodes 27 and
// 35..93). Actor 100 is bound to the sequence's character at the start;
// opcode 62 takes free actors from 100..199 for enemies and 200..299 for
// support characters.
//
// A position tween of a target-side actor that would start on a cell where
// a great boss, an enemy of event flag 0 or a special enemy stands is not
// started (the tween guard), unless the sequence target's current skill has
// category 4.
#pragma once

#include <cstdint>

#include "GameLayer/battle/ChrEvePlayer.h"

class CHR_BASE;

constexpr int kChrEveActors = 300;
constexpr int kChrEveTracks = 6;

enum ChrEveTrackIndex : int {
    kTrackPosition = 0,
    kTrackRotation = 1,
    kTrackColour = 2,
    kTrackScale = 3,
    kTrackAvatarTint = 4,
    kTrackAvatarScale = 5,
};

struct ChrEveActor {
    std::int32_t index = 0;
    std::int32_t inUse = 0;
    std::int32_t actorKind = 0; // 1 effect, 2 attacker side, 3 target side
    std::int32_t effectSlot = -1;   // the effect's slot, for its control
    std::int32_t effectHandle = -1; // its group, to stop it
    CHR_BASE* character = nullptr;
    std::int32_t charValid = 0;
    std::int32_t motion = 0;
    std::int32_t modelKnown = 0;
    std::int32_t modelWasVisible = 0;
    float avatarScale[3] = {1.0f, 1.0f, 1.0f};
    float avatarColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ChrEveTween tracks[kChrEveTracks];
    std::int32_t matrixDirty = 0;
};

// Actor n, or null outside 0..299.
ChrEveActor* chrEveGetActor(int n);

void chrEveActorsReset(CHR_BASE* character);
void chrEveActorsUpdate();
void chrEveActorsRelease(int snapBack);

bool chrEveActorInUse(int n);
// Each out may be null; nothing is written for a number outside 0..299.
void chrEveActorGetPosition(int n, float* x, float* y, float* z);
void chrEveActorGetRotation(int n, float* x, float* y, float* z);
void chrEveActorGetRotationDegrees(const ChrEveActor* actor, float* x, float* y, float* z);
void chrEveActorSetKind(int n, int kind);
void chrEveActorSwap(int a, int b);
void chrEveActorBindFromCharacter(ChrEveActor* actor, CHR_BASE* character);

// The character and its model at its cell centre (cell + 0.5, height 0).
void chrEveSnapToCell(CHR_BASE* character);
void chrEveSnapUnlessCameraKept(CHR_BASE* character);

// The cell a character steps to toward (toX, toZ) from (fromX, fromZ):
// mode 1 answers the offset of the step, mode 0 the absolute cell, which is
// also reserved (its index returned). -1 with outputs 0 when 30 cells are
// reserved.
std::int32_t stepTowardCell(float fromX, float fromZ, float toX, float toZ, float* outX, float* outZ, int mode);

// The actor commands: opcodes 27 and 35..93; the records to advance.
std::int32_t chrEveExecActorCommand(ChrEvePlayer* player, const ChrEveCommand& command);
