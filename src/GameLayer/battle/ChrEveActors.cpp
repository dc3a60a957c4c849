/*
 * Drives the actors of a battle sequence: a fixed table whose records stand for an effect slot or
 * a character. chrEveExecActorCommand binds actors, changes them at once or starts tweens on their
 * tracks; chrEveActorsUpdate then steps the active tracks and writes the values to the effect's
 * control or to the character and its model. chrEveActorsReset has to run before a sequence, as it
 * numbers the records and seats the main character at actor 100; chrEveActorsRelease gives the
 * characters back afterwards. The player's target, cell reservations and saved slot visibility
 * carry over from command to command.
 */
#include "GameLayer/battle/ChrEveActors.h"

#include <cmath>
#include <utility>

#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/TuningParams.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kDegrees = 57.295776f;
constexpr float kRadians = 3.14159f / 180.0f;
// Ceiling of a track's elapsed count, 2^27 - 1; trackStep holds the count there instead of letting
// it grow towards overflow.
constexpr std::int32_t kElapsedCap = 134217727;
constexpr int kAvatarParts = 12;
// Avatar parts 1, 3, 2 and 4, in the order the tint and visibility reach them.
constexpr int kTintParts[4] = {1, 3, 2, 4};

ChrEveActor g_actors[kChrEveActors];

// Parameters arrive as floats; those used as actor numbers, selectors or durations are converted
// here.
int ip(const ChrEveCommand& c, int i) { return chrEveInt(c.p[i]); }

// Null when the parameter names a number outside the actor table, so callers test the result
// before using it.
ChrEveActor* actorAt(const ChrEveCommand& c, int i) { return chrEveGetActor(ip(c, i)); }

// inUse is deliberately no part of this test: opcode 27 accepts an actor that passes here and only
// then puts it in use.
bool isCharacter(const ChrEveActor* a)
{
    return a != nullptr && (a->actorKind == 2 || a->actorKind == 3) && a->charValid > 0 && a->character != nullptr;
}

bool inUse(const ChrEveActor* a) { return a != nullptr && a->inUse != 0; }

// The level() of the character's current skill record. A null character gives 0, which matches
// neither 1 nor 4, the values the callers compare with.
int category(const CHR_BASE* chr) { return chr != nullptr ? skillGetRecord(chr->GetCurrentSkill()).level() : 0; }

bool isEnemy(const CHR_BASE* chr) { return chr != nullptr && chr->GetKind() == kChrEnemy; }

// Remembers how visible an enemy's model was when the actor took it on, so that
// chrEveActorsRelease can put it back. modelKnown marks that there is something to restore; for
// other characters both fields are left alone.
void recordVisibility(ChrEveActor& a)
{
    if (!isEnemy(a.character))
        return;
    a.modelKnown = 1;
    a.modelWasVisible = chrEvePort().modelVisible(a.character);
}

// Plays a motion by the pose rule: a great-boss part in a pose plays its pose
// (with play value 2) in place of motions 0, 3 and 28. The motion played.
int playMotion(CHR_BASE* chr, int motion, int playValue)
{
    int pose = 0;
    if ((motion == 0 || motion == 3 || motion == 28) && chrIsVorlanthPose(chr, &pose)) {
        chrEvePort().modelPlayMotion(chr, pose, 2);
        // The pose goes back to the caller because chrEveActorsRelease stores the returned motion
        // on the character.
        return pose;
    }
    chrEvePort().modelPlayMotion(chr, motion, playValue);
    return motion;
}

// Tracks interpolate four components because colour needs an alpha; positions and rotations travel
// with the fourth at 0.
void toFour(float out[4], const float in[3], float w = 0.0f)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = w;
}

// Looks the actor up again by its index, so a record must carry the number of the place it sits
// in; chrEveActorsReset and chrEveActorSwap keep that true. A null actor gives the origin.
void positionOf(const ChrEveActor* a, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (a != nullptr)
        chrEveActorGetPosition(a->index, &out[0], &out[1], &out[2]);
}

// Whether the tween guard keeps a target-side actor from moving off a cell.
bool guardBlocks(const ChrEveActor& a, const float from[3])
{
    if (a.actorKind != 3)
        return false;
    const CHR_BASE* target = chrEveGetPlayer()->target;
    if (target == nullptr || category(target) == 4)
        return false;
    // The occupant of the starting cell decides, whoever the actor itself stands for. A Vorlanth
    // enemy, a special enemy or one whose event flag is 0 holds the actor back; an empty cell lets
    // it go. The cell lookup takes z before x.
    const CHR_BASE* standing = dunGetCellChr(dunWorldToCell(from[2]), dunWorldToCell(from[0]));
    if (standing == nullptr)
        return false;
    return chrIsVorlanthEnemy(standing) || chrGetEnemyEventFlag(standing) == 0 || chrIsSpecialEnemy(standing);
}

// Position moves go through here so that the guard applies to them. A refused move leaves the
// track as it was, including a tween that is still running.
void positionTween(ChrEveActor& a, const float from[3], const float to[3], int duration)
{
    if (guardBlocks(a, from))
        return;
    float start[4];
    float target[4];
    toFour(start, from);
    toFour(target, to);
    chrEveTweenSet(&a.tracks[kTrackPosition], start, target, duration);
}

void rotationTween(ChrEveActor& a, const float from[3], const float to[3], int duration)
{
    float start[4];
    float target[4];
    toFour(start, from);
    toFour(target, to);
    ChrEveTween& track = a.tracks[kTrackRotation];
    chrEveTweenSet(&track, start, target, duration);
    // The commanded end is kept because opcodes 49 and 50 add to it. A turn by 90 followed by
    // another 90 while the first still runs ends 180 past the start; adding to the half-turned
    // model would fall short.
    for (int i = 0; i < 3; ++i)
        track.finalRotation[i] = to[i];
    track.hasFinalRotation = 1;
}

// The last commanded end wins over what the model shows; the present rotation serves only until a
// rotation tween has been set.
void rotationBase(const ChrEveActor& a, float out[3])
{
    const ChrEveTween& track = a.tracks[kTrackRotation];
    if (track.hasFinalRotation) {
        for (int i = 0; i < 3; ++i)
            out[i] = track.finalRotation[i];
        return;
    }
    chrEveActorGetRotationDegrees(&a, &out[0], &out[1], &out[2]);
}

// The player's character tints its one avatar. A support character, whichever it is, tints the six
// option avatars, and other characters have no avatar to tint. Null avatars are passed over.
void avatarTint(const CHR_BASE* chr, float r, float g, float b)
{
    auto tint = [&](CAvatarBase* avatar) {
        if (avatar != nullptr)
            for (int part : kTintParts)
                avatar->setSlotColor(part, r, g, b, 1.0f);
    };
    if (chr == chrGetPlayer())
        tint(getPlayerAvatar());
    else if (chr != nullptr && chr->GetKind() == kChrSupport)
        for (int i = 0; i < 6; ++i)
            tint(getOptAvatar(i));
}

void avatarScale(const CHR_BASE* chr, float x, float y, float z)
{
    if (chr == chrGetPlayer()) {
        if (CAvatar* avatar = getPlayerAvatar())
            avatar->storeScale(x, y, z);
    } else if (chr != nullptr && chr->GetKind() == kChrSupport) {
        for (int i = 0; i < 6; ++i)
            if (CAvatarOpt* avatar = getOptAvatar(i))
                avatar->storeScale(x, y, z);
    }
}

float wrapTrackAngle(float value)
{
    // The range test is negated so that NaN, for which both comparisons are false, becomes 0 as
    // well.
    if (!(value >= -10000.0f && value <= 10000.0f))
        value = 0.0f;
    return chrEveWrapDegrees(value);
}

// One step of a track: its value, before elapsed rises; false when inactive.
bool trackStep(ChrEveTween& track)
{
    if (!track.active)
        return false;
    // The value is taken from elapsed before it rises, so a tween of duration 4 makes five steps,
    // with t at 0, 0.25, 0.5, 0.75 and 1.
    const std::int32_t used = track.elapsed;
    const float t = static_cast<float>(used) / static_cast<float>(track.duration);
    for (int i = 0; i < 4; ++i)
        track.current[i] = track.start[i] * (1.0f - t) + track.target[i] * t;
    track.elapsed = used < kElapsedCap ? used + 1 : kElapsedCap;
    // The step that reaches the target clears active but still returns true, so its value is
    // written out like the others.
    if (used >= track.duration)
        track.active = 0;
    track.updated = 1;
    return true;
}

// A position track's motion modifiers apply to the tween they were set for:
// they end with it.
void clearModifiers(ChrEveTween& track)
{
    for (int i = 0; i < 3; ++i) {
        track.vibration[i] = 0.0f;
        track.velocity[i] = 0.0f;
        track.gravity[i] = 0.0f;
        track.jitter[i] = 0.0f;
    }
    track.rampIn = 0;
    track.rampOut = 0;
    track.usePivot = 0;
    track.ballistic = 0;
    track.jitterCount = 0;
}

// Lays the modifiers over the interpolated point and writes out the result. The order counts: the
// pivot scales whatever the ballistic part has added, while jitter and vibration come after it and
// keep their full size.
void applyPosition(ChrEveActor& a, ChrEveTween& track)
{
    float v[3] = {track.current[0], track.current[1], track.current[2]};
    // trackStep has already raised elapsed, so the first step sees 1 here although current still
    // holds the start value.
    const float elapsed = static_cast<float>(track.elapsed);
    // Sum of a velocity that drops by gravity after each step. With velocity 2 and gravity 1 the
    // offsets at elapsed 1, 2, 3 and 4 are 2, 3, 3 and 2.
    if (track.ballistic)
        for (int i = 0; i < 3; ++i)
            v[i] += elapsed * track.velocity[i] - (elapsed * (elapsed - 1.0f) / 2.0f) * track.gravity[i];
    // The distance from the pivot grows with elapsed: at 5 of a duration of 10 the point lies
    // halfway between the pivot and where it would otherwise be.
    if (track.usePivot)
        for (int i = 0; i < 3; ++i)
            v[i] = track.pivot[i] + (v[i] - track.pivot[i]) * elapsed / static_cast<float>(track.duration);
    // The sign follows the parity of the steps left: a count of 3 shakes by plus, minus, plus and
    // then stops.
    if (track.jitterCount > 0) {
        const float sign = track.jitterCount % 2 != 0 ? 1.0f : -1.0f;
        for (int i = 0; i < 3; ++i)
            v[i] += sign * track.jitter[i];
        --track.jitterCount;
    }
    bool vibrated = false;
    // Both ramps must be positive for any vibration. With ramps of 4 and a duration of 20 the
    // strength is 0.25 at elapsed 1, full from 4 to 16 and 0.5 at 18. Where the ramps overlap, the
    // fade-out value replaces the fade-in one.
    if (track.rampIn > 0 && track.rampOut > 0) {
        float e = 1.0f;
        if (track.elapsed < track.rampIn)
            e = elapsed / static_cast<float>(track.rampIn);
        if (track.elapsed > track.duration - track.rampOut)
            e = static_cast<float>(track.duration - track.elapsed) / static_cast<float>(track.rampOut);
        // On the last step elapsed is one past the duration, which makes the fade negative.
        // Clamped to 0 it leaves the point unshaken, and vibrated stays false, so the stable
        // position is brought up to date when the tween ends.
        e = e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
        const float sign = track.elapsed % 2 != 0 ? 1.0f : -1.0f;
        for (int i = 0; i < 3; ++i)
            v[i] += sign * track.vibration[i] * e;
        vibrated = e > 0.0f;
    }
    if (a.actorKind == 1) {
        EffectSlot* slot = effectMgr().GetSlot(a.effectSlot);
        for (int i = 0; i < 3; ++i)
            slot->control.position[i] = v[i];
        // Only marks the matrix as stale; chrEveActorsUpdate rebuilds it right after the track has
        // been applied.
        a.matrixDirty = 1;
    } else if (a.character != nullptr) {
        CHR_BASE* chr = a.character;
        chr->SetEventControlled(1);
        chrEvePort().modelPosition(chr, v[0], v[1], v[2]);
        for (int i = 0; i < 3; ++i) {
            chr->position[i] = v[i];
            // During a vibration stablePosition keeps the last unshaken point, and
            // useStablePosition makes chrEveActorGetPosition answer with it. A command that reads
            // the actor's place in mid-shake therefore does not pick up the shake.
            if (!vibrated)
                chr->stablePosition[i] = v[i];
        }
        chr->useStablePosition = vibrated ? 1 : 0;
    }
    // Comes last, so that the final step is still computed with its modifiers.
    if (!track.active)
        clearModifiers(track);
}

// Sends a stepped track to where its actor lives. An effect takes the values into its slot's
// control and has its matrix marked stale; a character is first claimed with
// SetEventControlled(1), which lasts until chrEveActorsRelease, and its model is then set through
// the port.
void applyTrack(ChrEveActor& a, int index, ChrEveTween& track)
{
    CHR_BASE* chr = a.character;
    const bool effect = a.actorKind == 1;
    EffectSlot* slot = effect ? effectMgr().GetSlot(a.effectSlot) : nullptr;
    const float* v = track.current;
    switch (index) {
    case kTrackPosition:
        applyPosition(a, track);
        break;
    case kTrackRotation: {
        // The track works in degrees and may run past a full turn, so that a tween can cross 360
        // without jumping back. Wrapping and the change to radians happen only on the way out.
        const float r[3] = {wrapTrackAngle(v[0]) * kRadians, wrapTrackAngle(v[1]) * kRadians,
                            wrapTrackAngle(v[2]) * kRadians};
        if (effect) {
            for (int i = 0; i < 3; ++i)
                slot->control.rotation[i] = r[i];
            a.matrixDirty = 1;
        } else if (chr != nullptr) {
            chr->SetEventControlled(1);
            chrEvePort().modelRotation(chr, r[0], r[1], r[2]);
            chr->SetModelVector(r[0], r[1], r[2]);
        }
        break;
    }
    case kTrackColour:
        if (effect) {
            for (int i = 0; i < 3; ++i)
                slot->control.control.colour[i] = v[i];
            slot->control.control.alpha = v[3];
            a.matrixDirty = 1;
        } else if (chr != nullptr) {
            chr->SetEventControlled(1);
            chrEvePort().modelColour(chr, v[0], v[1], v[2], v[3]);
            // An alpha of exactly 0 selects draw type 2; any other alpha, however small, selects
            // 1.
            chrEvePort().modelDrawType(chr, v[3] != 0.0f ? 1 : 2);
        }
        break;
    case kTrackScale:
        if (effect) {
            for (int i = 0; i < 3; ++i)
                slot->control.scale[i] = v[i];
            a.matrixDirty = 1;
        } else if (chr != nullptr) {
            chr->SetEventControlled(1);
            chrEvePort().modelScale(chr, v[0], v[1], v[2]);
        }
        break;
    case kTrackAvatarTint:
        avatarTint(chr, v[0], v[1], v[2]);
        break;
    // The kTrackAvatarScale tweens that opcode 83 sets arrive here.
    default:
        avatarScale(chr, v[0], v[1], v[2]);
        break;
    }
}

// An actor already in use changes its character but keeps its avatar scale and colour; a newly
// taken one is seeded from the character. Callers must therefore set inUse after this call, not
// before it.
void bindCharacter(ChrEveActor& a, CHR_BASE* chr)
{
    a.character = chr;
    recordVisibility(a);
    if (!a.inUse)
        chrEveActorBindFromCharacter(&a, chr);
}

// Both effect numbers stay at -1 until opcode 44 starts an effect and fills them in. With the slot
// at -1, opcodes 47 and 48 pass the actor by.
void bindEffect(ChrEveActor& a)
{
    a.effectSlot = -1;
    a.effectHandle = -1;
    if (a.character != nullptr && !a.inUse)
        chrEveActorBindFromCharacter(&a, a.character);
    a.inUse = 1;
}

void bindAttacker(ChrEvePlayer* player, ChrEveActor& a)
{
    CHR_BASE* attacker = battleGet().GetAttacker();
    if (attacker == nullptr) {
        a.inUse = 0;
        return;
    }
    bindCharacter(a, attacker);
    // Filled only while still empty, so the first character to claim the player's target keeps it.
    if (player->target == nullptr)
        player->target = attacker;
    a.inUse = 1;
    a.charValid = 1;
}

void bindTarget(ChrEvePlayer* player, ChrEveActor& a, int n)
{
    const CBattle& battle = battleGet();
    // Without a target flagged 1 at this number nothing here changes, though the caller has
    // already set the actor's kind.
    if (battle.GetTargetCount() < 1 || battle.GetTargetFlag(n) != 1 || battle.GetTargetAt(n) == nullptr)
        return;
    const bool wasInUse = a.inUse != 0;
    bindCharacter(a, battle.GetTargetAt(n));
    if (!wasInUse) {
        a.inUse = 1;
        // Under a category 1 skill of the player's target, a newly taken actor stays in use only
        // when its target index is 0. An actor that was in use before is not put through this
        // test.
        if (player->target != nullptr && battle.GetTargetIndex(n) != 0 && category(player->target) == 1)
            a.inUse = 0;
    }
    if (a.inUse)
        a.charValid = battle.GetTargetCount();
}

// Opcodes 36 and 37: an actor on a named character.
void bindNamed(ChrEvePlayer* player, ChrEveActor& a, CHR_BASE* chr, int selector)
{
    // Selectors 0 and 1 give kinds 1 and 2, anything else 3. The kind is set even when there is no
    // character to bind; the rest of the record is then left alone.
    a.actorKind = selector == 0 ? 1 : (selector == 1 ? 2 : 3);
    if (chr == nullptr)
        return;
    bindCharacter(a, chr);
    if (selector == 1 && player->target == nullptr)
        player->target = chr;
    a.inUse = 1;
    a.charValid = 1;
}

// Opcodes 77 to 81: every map character but the exception shown or hidden.
void showMapCharacters(ChrEvePlayer* player, bool show, const CHR_BASE* except)
{
    ChrEvePort& port = chrEvePort();
    int count = chrGetStatusGroupCount(0);
    // The loop index also selects the entry of slotVisible, so it is kept below the slot count
    // whatever the group count says.
    if (count > kChrEveSlots)
        count = kChrEveSlots;
    for (int i = 0; i < count; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr == nullptr || chr == except)
            continue;
        // These are shown and hidden through bossAttach, and no slot visibility is saved or
        // restored for them.
        if (chrIsVorlanthEnemy(chr)) {
            port.bossAttach(chr, show);
        } else if (show) {
            // Showing restores what hiding saved instead of forcing the model on: a character that
            // was invisible before the hide stays so. Without an earlier hide the 1 written by
            // chrEveActorsReset applies.
            port.modelSetVisible(chr, player->slotVisible[i]);
        } else {
            player->slotVisible[i] = port.modelVisible(chr);
            port.modelSetVisible(chr, 0);
        }
    }
}

void showAvatar(CAvatarBase* avatar, bool show)
{
    if (avatar == nullptr)
        return;
    if (show)
        avatar->showAll(avatar->shownWord() != 0 ? avatar->shownWord() : 1);
    else
        avatar->hideAll();
}

void showOptionAvatars(bool show, bool withFive)
{
    // Opcode 81 passes false here and so leaves option avatar 5 as it is.
    if (withFive)
        showAvatar(getOptAvatar(5), show);
    for (int i = 0; i < 5; ++i)
        showAvatar(getOptAvatar(i), show);
}

// Opcode 65's and 66's starting point: the running tween's target, else the origin's position.
void moveStart(const ChrEveActor& moved, const ChrEveActor* origin, float out[3])
{
    const ChrEveTween& track = moved.tracks[kTrackPosition];
    // Starting from the running tween's target lets moves add up: one sent in the middle of
    // another continues from where that one would have ended.
    if (track.active) {
        for (int i = 0; i < 3; ++i)
            out[i] = track.target[i];
        return;
    }
    positionOf(origin, out);
}

// Object kinds 1 to 3 stand for themselves; another kind, or an actor without a character, is
// tested as 3.
int moverKindOf(const ChrEveActor& a)
{
    return a.character != nullptr && a.character->GetObjKind() >= 1 && a.character->GetObjKind() <= 3
               ? a.character->GetObjKind()
               : 3;
}

// Moves actor p[0] by p[5] cells along the heading of actor p[2], turned by p[4] degrees, with
// p[3] as the height offset and p[7] as the duration. When p[6] is 1 the way is checked cell by
// cell and cut short where the mover cannot enter.
void opcode65(const ChrEveCommand& c)
{
    ChrEveActor* moved = actorAt(c, 0);
    ChrEveActor* origin = actorAt(c, 1);
    ChrEveActor* direction = actorAt(c, 2);
    if (moved == nullptr || direction == nullptr)
        return;
    float rotation[3];
    chrEveActorGetRotation(direction->index, &rotation[0], &rotation[1], &rotation[2]);
    // Turns the model's yaw from radians into degrees counted the other way round: pi gives 0,
    // half of pi gives 90 and 0 gives 180.
    const float d = -(rotation[1] - kPi) * kDegrees;
    const float yaw = chrEveCameraYawDegrees();
    const float travel = chrEveWrapDegrees(yaw + d + c.p[4] - 90.0f) * kRadians;
    const float probe = chrEveWrapDegrees(d + yaw - 90.0f) * kRadians;
    const float k = chrEveDiagonalFactor(direction->index);
    const float cells = c.p[5];
    float m = k * cells;
    int duration = ip(c, 7);
    if (ip(c, 6) == 1) {
        float from[3];
        positionOf(moved, from);
        m = 0.0f;
        // One more than the cell count, so that the loop's last pass tests the full distance.
        const int last = chrEveInt(cells + 1.0f);
        for (int i = 1; i < last; ++i) {
            const float along = static_cast<float>(i) * k;
            const int x = dunWorldToCell(from[0] + std::cos(probe) * along);
            const int z = dunWorldToCell(from[2] + std::sin(probe) * along);
            if (!mapCanEnterCell(x, z, moverKindOf(*moved)))
                break;
            m = along;
        }
        // A distance of 0 cells has nothing to scale: the duration stands.
        const float whole = k * cells;
        // Shortens the time along with the way, so the speed stays the same: with 4 cells asked
        // for, the third blocked and a duration of 20, m covers 2 cells and the move takes 10.
        if (whole != 0.0f)
            duration = chrEveInt(c.p[7] * m / whole);
    }
    float offset[3];
    chrEveRotateByYaw(offset, std::cos(travel) * m, c.p[3], std::sin(travel) * m);
    float start[3];
    moveStart(*moved, origin, start);
    const float to[3] = {start[0] + offset[0], start[1] + offset[1], start[2] + offset[2]};
    positionTween(*moved, start, to, duration);
}

// Differs from opcode 65 in that it works from a cell, not from where an actor stands. The
// reference actor gives the height and the cell to look at; actor p[2] gives the heading.
void opcode66(const ChrEveCommand& c)
{
    ChrEveActor* moved = actorAt(c, 0);
    ChrEveActor* reference = actorAt(c, 1);
    ChrEveActor* direction = actorAt(c, 2);
    if (moved == nullptr || reference == nullptr || direction == nullptr)
        return;
    float rotation[3];
    chrEveActorGetRotation(direction->index, &rotation[0], &rotation[1], &rotation[2]);
    const float theta =
        chrEveWrapDegrees(chrEveCameraYawDegrees() - (rotation[1] - kPi) * kDegrees + c.p[4] - 90.0f) * kRadians;
    float offset[3];
    chrEveRotateByYaw(offset, std::cos(theta) * c.p[5], c.p[3], std::sin(theta) * c.p[5]);
    float referencePosition[3];
    positionOf(reference, referencePosition);
    int cx = 0, cz = 0;
    const CHR_BASE* here =
        dunGetCellChr(dunWorldToCell(referencePosition[2]), dunWorldToCell(referencePosition[0]));
    const CHR_BASE* attacker = battleGet().GetAttacker();
    // When the reference cell's occupant and the attacker are both Vorlanth enemies, the
    // attacker's own part cell takes the place of the skill's target cell.
    if (chrIsVorlanthEnemy(here) && chrIsVorlanthEnemy(attacker))
        attacker->GetPartCell(&cx, &cz);
    else
        SkillTargetContext::GetTargetCell(&cx, &cz);
    const float from[3] = {static_cast<float>(cx), referencePosition[1], static_cast<float>(cz)};
    const float to[3] = {static_cast<float>(cx) + 0.5f + offset[0], referencePosition[1] + offset[1],
                         static_cast<float>(cz) + 0.5f + offset[2]};
    positionTween(*moved, from, to, ip(c, 6));
}

// Looks among actors p[1] up to but not including p[2] for one standing at a set offset from the
// anchor, and swaps the first match into number p[0]. The offset is p[4] to the side and p[6]
// ahead, turned with the anchor's heading.
void opcode42(const ChrEveCommand& c)
{
    const ChrEveActor* anchor = actorAt(c, 3);
    if (anchor == nullptr)
        return;
    float at[3];
    positionOf(anchor, at);
    float rotation[3];
    chrEveActorGetRotation(anchor->index, &rotation[0], &rotation[1], &rotation[2]);
    const float e = chrEveWrapDegrees(rotation[1] * 57.295784f);
    const float s = c.p[4], f = c.p[6];
    float dz = 0.0f, dx = 0.0f;
    // Headings are sorted into eight directions 45 degrees apart, and the offset is built from
    // sums of s and f instead of sines, so whole parameters give whole cells. At a heading of 90
    // with s 1 and f 2, dz is 1 and dx is -2; at 45 with s 0 and f 1, both are -1.
    const int band = chrEveInt(e);
    if (e >= 338.0f || e <= 22.0f) {
        dz = -f;
        dx = -s;
    } else if (band >= 23 && band <= 67) {
        dz = s - f;
        dx = -s - f;
    } else if (band >= 68 && band <= 112) {
        dz = s;
        dx = -f;
    } else if (band >= 113 && band <= 157) {
        dz = f + s;
        dx = s - f;
    } else if (band >= 158 && band <= 202) {
        dz = f;
        dx = s;
    } else if (band >= 203 && band <= 247) {
        dz = f - s;
        dx = f + s;
    } else if (band >= 248 && band <= 292) {
        dz = -s;
        dx = f;
    } else if (band >= 293 && band <= 337) {
        dz = -s - f;
        dx = f - s;
    }
    // The height is p[5] itself and is not counted from the anchor.
    const float want[3] = {at[0] + dx, c.p[5], at[2] + dz};
    int first = ip(c, 1);
    int end = ip(c, 2);
    // The range is kept within the table.
    first = first < 0 ? 0 : (first > kChrEveActors ? kChrEveActors : first);
    end = end < 0 ? 0 : (end > kChrEveActors ? kChrEveActors : end);
    const int into = ip(c, 0);
    if (into < 0 || into >= kChrEveActors)
        return;
    for (int i = first; i < end; ++i) {
        if (!g_actors[i].inUse)
            continue;
        float here[3];
        positionOf(&g_actors[i], here);
        // The comparison is exact: an actor even slightly off the computed point, for instance in
        // the middle of a tween, is not found.
        if (here[0] == want[0] && here[1] == want[1] && here[2] == want[2]) {
            if (i != into)
                chrEveActorSwap(i, into);
            return;
        }
    }
}

// Starts effect p[2] at the place of actor p[1] when actor p[0] is of kind 1, or plays motion p[2]
// on it when it is a character. Both actors must be in use, even for a motion, which does not
// otherwise need the second one.
void opcode44(ChrEvePlayer* player, const ChrEveCommand& c, std::int32_t* advance)
{
    ChrEveActor* a = actorAt(c, 0);
    ChrEveActor* at = actorAt(c, 1);
    if (!inUse(a) || !inUse(at))
        return;
    if (a->actorKind == 1) {
        // No effect is started on a target-side Vorlanth enemy while the player's target has a
        // category 1 skill.
        if (at->actorKind == 3 && chrIsVorlanthEnemy(at->character) && category(player->target) == 1)
            return;
        float position[3];
        float rotation[3];
        positionOf(at, position);
        chrEveActorGetRotation(at->index, &rotation[0], &rotation[1], &rotation[2]);
        float turned[3];
        chrEveYawOffset(turned, rotation[0], rotation[1], rotation[2]);
        // The call gives a handle and fills in the slot. Both are kept: later commands reach the
        // effect's control through the slot, and opcodes 47 and 48 stop it by the handle where
        // there is one.
        a->effectHandle = effectMgr().StartAtPos(ip(c, 2), position[0], position[1], position[2],
                                                 chrEveWrapDegrees(turned[0]) * kRadians,
                                                 chrEveWrapDegrees(turned[1]) * kRadians,
                                                 chrEveWrapDegrees(turned[2]) * kRadians, 1.0f, 1.0f, &a->effectSlot);
        *advance = 1;
        return;
    }
    if (isCharacter(a)) {
        a->motion = ip(c, 2);
        a->character->SetEventControlled(1);
        playMotion(a->character, a->motion, 1);
    }
}

// Gives characters with a pending knockback an actor of their own and slides them to the centre of
// their destination cell in p[0] steps. Supports take actors 200 to 299 as kind 3, map characters
// of object kind 3 take 100 to 199 as kind 2.
void opcode62(const ChrEveCommand& c)
{
    auto place = [&](CHR_BASE* chr, int first, int end, int kind) {
        int free = -1;
        // A record is free only when kind, inUse and character are all empty, so actors that a
        // script has prepared are not taken over.
        for (int i = first; i < end && free < 0; ++i)
            if (g_actors[i].actorKind == 0 && !g_actors[i].inUse && g_actors[i].character == nullptr)
                free = i;
        if (free < 0)
            return false;
        ChrEveActor& a = g_actors[free];
        // A kind other than 0 is enough to have the tracks stepped, and charValid brings the actor
        // into chrEveActorsRelease. inUse stays 0, so commands that ask for an actor in use pass
        // it by.
        a.actorKind = kind;
        a.character = chr;
        recordVisibility(a);
        a.charValid = 1;
        float y = 0.0f;
        chr->GetModelVector(nullptr, &y, nullptr);
        chr->SetModelOffset(y, chr->facing, 0.0f);
        const float from[3] = {chr->position[0], chr->position[1], chr->position[2]};
        const float to[3] = {static_cast<float>(chr->CChr::knockback.destX) + 0.5f, chr->position[1],
                             static_cast<float>(chr->CChr::knockback.destZ) + 0.5f};
        positionTween(a, from, to, ip(c, 0));
        return true;
    };
    for (int i = 0; i < 6; ++i) {
        CHR_BASE* support = chrGetSupport(i);
        // Running out of support actors ends the whole command, before the map characters are
        // looked at.
        if (support != nullptr && support->CChr::knockback.pending && !place(support, 200, 300, 3))
            return;
    }
    for (int i = 0; i < kChrEveSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr == nullptr || !chr->IsActive() || chr->GetObjKind() != 3 || chrIsVorlanthEnemy(chr) ||
            !chr->CChr::knockback.pending)
            continue;
        if (!place(chr, 100, 200, 2))
            return;
    }
}

void opcode73(ChrEvePlayer* player, const ChrEveCommand& c)
{
    ChrEveActor* a = actorAt(c, 0);
    if (a == nullptr)
        return;
    if (a->actorKind == 1) {
        EffectSlot* slot = effectMgr().GetSlot(a->effectSlot);
        // The speed is given in percent: 100 is normal speed, 50 is half.
        slot->control.control.speed = c.p[1] / 100.0f;
        kvControlUpdateMatrix(&slot->control, nullptr, false);
        return;
    }
    if (!isCharacter(a))
        return;
    const PC_CHR* pc = chrGetPlayer();
    const int shows = pc != nullptr ? pc->GetChrId() : 0;
    const int percent = ip(c, 1);
    int special = 0;
    // In two sequences, each with one particular player character, the percentage doubles as a
    // switch. In 499 with character 3, a value of 160 or of 1 and below also sets the animation
    // option, on top of the speed. In 498 with character 5, the values 1000 and 1001 are not
    // speeds, and the animation speed is left alone.
    if (player->sequenceId == 499 && shows == 3)
        special = percent == 160 ? 1 : (percent <= 1 ? 2 : 0);
    else if (player->sequenceId == 498 && shows == 5)
        special = percent == 1000 ? 101 : (percent == 1001 ? 102 : 0);
    CHR_BASE* chr = a->character;
    chr->SetEventControlled(1);
    if (special != 101 && special != 102)
        chrEvePort().modelAnimationSpeed(chr, c.p[1] / 100.0f);
    if (special == 1)
        chrEvePort().modelAnimationOption(chr, 1, 0.42f);
    else if (special == 2)
        chrEvePort().modelAnimationOption(chr, 0, 0.0f);
}

// Shows or hides one character by the means that fits it: the avatar for the player's character,
// bossAttach for a Vorlanth enemy, the model for the rest.
void opcode76(ChrEvePlayer* player, const ChrEveCommand& c)
{
    ChrEveActor* a = actorAt(c, 0);
    if (!isCharacter(a))
        return;
    CHR_BASE* chr = a->character;
    const bool show = c.p[1] != 0.0f;
    if (chr == chrGetPlayer()) {
        showAvatar(getPlayerAvatar(), show);
    } else if (chrIsVorlanthEnemy(chr)) {
        chrEvePort().bossAttach(chr, show);
    } else {
        // A map character goes through the same slotVisible entry as in showMapCharacters, so what
        // one opcode hides another can show again with its earlier visibility.
        for (int i = 0; i < kChrEveSlots; ++i) {
            if (mapGetChrSlot(i) != chr)
                continue;
            if (show) {
                chrEvePort().modelSetVisible(chr, player->slotVisible[i]);
            } else {
                player->slotVisible[i] = chrEvePort().modelVisible(chr);
                chrEvePort().modelSetVisible(chr, 0);
            }
            return;
        }
        // Reached only by a character that sits in no map slot: there is no entry to save to, so
        // the model is simply switched.
        chrEvePort().modelSetVisible(chr, show ? 1 : 0);
    }
}

// Opcodes 56..61: position tweens between actors.
void betweenActors(const ChrEveCommand& c)
{
    ChrEveActor* a = actorAt(c, 0);
    ChrEveActor* b = actorAt(c, 1);
    // Both actors must be in use: the second gives the starting point, the first is the one that
    // moves.
    if (!inUse(a) || !inUse(b))
        return;
    float from[3];
    positionOf(b, from);
    float to[3];
    int duration = 0;
    switch (c.opcode) {
    case 56: {
        float r[3];
        // Opcode 56 takes an offset from the starting point and turns it by the yaw; opcode 57
        // below takes its three values as the destination itself.
        chrEveRotateByYaw(r, c.p[2], c.p[3], c.p[4]);
        for (int i = 0; i < 3; ++i)
            to[i] = from[i] + r[i];
        duration = ip(c, 5);
        break;
    }
    case 57:
        to[0] = c.p[2];
        to[1] = c.p[3];
        to[2] = c.p[4];
        duration = ip(c, 5);
        break;
    case 61: {
        const CHR_BASE* chr = b->character;
        if (chr == nullptr || !chr->CChr::knockback.pending)
            return;
        // Cell numbers become cell centres: a destination cell of 12 gives 12.5. The height stays
        // that of the starting point.
        to[0] = static_cast<float>(chr->CChr::knockback.destX) + 0.5f;
        to[1] = from[1];
        to[2] = static_cast<float>(chr->CChr::knockback.destZ) + 0.5f;
        duration = ip(c, 2);
        break;
    }
    default: {
        ChrEveActor* t = actorAt(c, 2);
        if (!inUse(t))
            return;
        float other[3];
        positionOf(t, other);
        if (c.opcode == 58) {
            for (int i = 0; i < 3; ++i)
                to[i] = other[i] + c.p[3 + i];
            duration = ip(c, 6);
        } else if (c.opcode == 59) {
            // Opcode 59 keeps the starting x and opcode 60 the starting z, so the move stays in
            // one plane. In 59 the parameters are crossed: p[3] is added to z and p[4] to y.
            to[0] = from[0];
            to[1] = other[1] + c.p[4];
            to[2] = other[2] + c.p[3];
            duration = ip(c, 5);
        } else {
            to[0] = other[0] + c.p[3];
            to[1] = other[1] + c.p[4];
            to[2] = from[2];
            duration = ip(c, 5);
        }
        break;
    }
    }
    positionTween(*a, from, to, duration);
}

// Each out may be null.
void store3(const float v[3], float* x, float* y, float* z)
{
    if (x != nullptr)
        *x = v[0];
    if (y != nullptr)
        *y = v[1];
    if (z != nullptr)
        *z = v[2];
}

} // namespace

ChrEveActor* chrEveGetActor(int n) { return n >= 0 && n < kChrEveActors ? &g_actors[n] : nullptr; }

bool chrEveActorInUse(int n) { return inUse(chrEveGetActor(n)); }

namespace {

// An effect actor answers with its effect slot's vector, a character actor
// with what `fromCharacter` reads of its character; an actor of neither, and
// a number that names no actor, 0: every output is written.
template <class FromCharacter>
void actorVector(int n, const float (KvLoaderControl::*field)[3], FromCharacter fromCharacter, float* x, float* y,
                 float* z)
{
    const ChrEveActor* a = chrEveGetActor(n);
    float v[3] = {};
    if (a == nullptr) {
        // No actor: the zeros stand.
    } else if (a->actorKind == 1) {
        const EffectSlot* slot = effectMgr().GetSlot(a->effectSlot);
        for (int i = 0; i < 3; ++i)
            v[i] = (slot->control.*field)[i];
    } else if (a->character != nullptr) {
        fromCharacter(a->character, v);
    }
    store3(v, x, y, z);
}

} // namespace

void chrEveActorGetPosition(int n, float* x, float* y, float* z)
{
    actorVector(
        n, &KvLoaderControl::position,
        [](const CHR_BASE* chr, float v[3]) {
            for (int i = 0; i < 3; ++i)
                v[i] = chr->useStablePosition == 1 ? chr->stablePosition[i] : chr->position[i];
        },
        x, y, z);
}

void chrEveActorGetRotation(int n, float* x, float* y, float* z)
{
    actorVector(
        n, &KvLoaderControl::rotation, [](CHR_BASE* chr, float v[3]) { chr->GetModelOffset(&v[0], &v[1], &v[2]); }, x,
        y, z);
}

// Unlike the two getters above, it writes nothing for a null actor, so the caller's values stand.
// An effect's angles are turned from radians into degrees, with the camera's yaw taken off the
// second one.
void chrEveActorGetRotationDegrees(const ChrEveActor* a, float* x, float* y, float* z)
{
    if (a == nullptr)
        return;
    float v[3] = {};
    if (a->actorKind == 1) {
        const EffectSlot* slot = effectMgr().GetSlot(a->effectSlot);
        for (int i = 0; i < 3; ++i)
            v[i] = slot->control.rotation[i] * kDegrees;
        v[1] -= chrEveCameraYawDegrees();
    } else if (a->character != nullptr) {
        a->character->GetModelVector(&v[0], &v[1], &v[2]);
    }
    store3(v, x, y, z);
}

void chrEveActorSetKind(int n, int kind)
{
    if (ChrEveActor* a = chrEveGetActor(n))
        a->actorKind = kind;
}

void chrEveActorSwap(int a, int b)
{
    ChrEveActor* first = chrEveGetActor(a);
    ChrEveActor* second = chrEveGetActor(b);
    if (first == nullptr || second == nullptr || first == second)
        return;
    // The records change places; their numbers stay with the places.
    std::swap(*first, *second);
    std::swap(first->index, second->index);
}

// Seeds actor and character from the present state: the model vector from the model offset, the
// stable position from the position. The avatar scale and colour set here are what opcodes 83 and
// 85 start their tweens from, so this has to run before those.
void chrEveActorBindFromCharacter(ChrEveActor* a, CHR_BASE* chr)
{
    if (a == nullptr || chr == nullptr)
        return;
    float offset[3];
    chr->GetModelOffset(&offset[0], &offset[1], &offset[2]);
    chr->SetModelVector(offset[0], offset[1], offset[2]);
    for (int i = 0; i < 3; ++i)
        chr->stablePosition[i] = chr->position[i];
    const float scale = chr == chrGetPlayer() ? chr->GetModelScale() : 1.0f;
    for (float& s : a->avatarScale)
        s = scale;
    for (float& colour : a->avatarColor)
        colour = 1.0f;
}

// Empties the table and seats the given character at actor 100, where idleMotion later looks for
// the sequence's character. A null character is accepted; the seat then has charValid 0 and is
// passed over on release.
void chrEveActorsReset(CHR_BASE* character)
{
    for (int i = 0; i < kChrEveActors; ++i) {
        g_actors[i] = ChrEveActor{};
        g_actors[i].index = i;
        for (ChrEveTween& track : g_actors[i].tracks)
            clearModifiers(track);
    }
    ChrEveActor& main = g_actors[100];
    main.actorKind = 2;
    main.character = character;
    main.charValid = character != nullptr ? 1 : 0;
    if (character != nullptr) {
        recordVisibility(main);
        float y = 0.0f;
        character->GetModelVector(nullptr, &y, nullptr);
        character->SetModelOffset(y, character->facing, 0.0f);
    }
    ChrEvePlayer* player = chrEveGetPlayer();
    // Slots count as visible from the start, so a show command that no hide came before turns the
    // models on.
    for (std::int32_t& visible : player->slotVisible)
        visible = 1;
    player->target = nullptr;
}

void chrEveActorsUpdate()
{
    for (ChrEveActor& a : g_actors) {
        // inUse is not asked here, because the actors of opcode 62 are moved while it is 0.
        if (a.actorKind == 0)
            continue;
        for (int t = 0; t < kChrEveTracks; ++t) {
            ChrEveTween& track = a.tracks[t];
            if (!trackStep(track))
                continue;
            applyTrack(a, t, track);
            // Only effect actors have this flag raised, so effectSlot is the number to look up. It
            // is cleared at once, and the matrix is rebuilt again if a further track of the same
            // actor changes the control.
            if (a.matrixDirty) {
                kvControlUpdateMatrix(&effectMgr().GetSlot(a.effectSlot)->control, nullptr, false);
                a.matrixDirty = 0;
            }
        }
    }
}

namespace {

// Tells whether release may put the character back into motion 0; false keeps the motion it was
// last given.
bool idleMotion(const ChrEveActor& a)
{
    const CHR_BASE* chr = a.character;
    if (isEnemy(chr) && chrIsVorlanthEnemy(chr)) {
        const int klass = chrGetVorlanthClass(chrGetVorlanthIndexOf(chr));
        const CHR_BASE* root = chr->GetParentPart() != nullptr ? chr->GetParentPart() : chr;
        const CHR_BASE* sequenceChr = g_actors[100].character;
        // Each Vorlanth class has motions that must outlast the sequence. In class 2, motion 11 is
        // held outright, but 9 and 14 only while the first work value of the parent part, or of
        // the part itself when it has no parent, is above 0.
        if (klass == 1 && (a.motion == 9 || a.motion == 10 || a.motion == 14 || a.motion == 15))
            return false;
        if (klass == 2 && (a.motion == 11 || ((a.motion == 9 || a.motion == 14) && root->GetEnemyWork(0) > 0)))
            return false;
        if (klass == 3 && a.motion == 12 && chrIsVorlanthEnemy(sequenceChr) && sequenceChr->GetActKind() == 16)
            return false;
    }
    // The player's character also keeps its motion while its current skill is of category 4.
    if (chr == chrGetPlayer() && category(chr) == 4)
        return false;
    return true;
}

} // namespace

// Gives the characters of kind 2 and 3 actors back to normal play: motion, speed, rotation, scale,
// colour and draw type are reset, and an enemy model regains its recorded visibility. snapBack at
// 1 also puts them on their cells.
void chrEveActorsRelease(int snapBack)
{
    ChrEvePort& port = chrEvePort();
    const ChrEvePlayer* player = chrEveGetPlayer();
    const PC_CHR* pc = chrGetPlayer();
    const bool pcIsEleven = pc != nullptr && pc->GetChrId() == 11;
    for (ChrEveActor& a : g_actors) {
        if ((a.actorKind != 2 && a.actorKind != 3) || a.charValid < 1 || a.character == nullptr)
            continue;
        CHR_BASE* chr = a.character;
        // While the camera is kept, characters remain event controlled and keep their rotation,
        // unless the player's character is number 11. The snap to the cell below has no such
        // exception.
        if (player->keepCamera != 1 || pcIsEleven)
            chr->SetEventControlled(0);
        int motion = a.motion;
        // Motion 0 may come back as a pose for a great-boss part, so the returned number, not 0,
        // is what is stored on the character below.
        if (idleMotion(a))
            motion = playMotion(chr, 0, 2);
        float speed = 1.0f;
        if (chr == chrGetPlayer())
            speed = motionTimingGetSpeed(0, motion);
        else if (chr->GetKind() == kChrSupport)
            speed = motionTimingGetSpeed(2, motion);
        port.modelAnimationSpeed(chr, speed);
        chr->SetMotion(motion);
        if (snapBack == 1 && player->keepCamera != 1)
            chrEveSnapToCell(chr);
        if (!(player->keepCamera == 1 && !pcIsEleven)) {
            float y = 0.0f;
            chr->GetModelVector(nullptr, &y, nullptr);
            port.modelRotation(chr, y, chr->facing, 0.0f);
        }
        port.modelScale(chr, 1.0f, 1.0f, 1.0f);
        port.modelColour(chr, 1.0f, 1.0f, 1.0f, 1.0f);
        port.modelDrawType(chr, 1);
        // Comes after the draw type is set to 1, so an enemy that was hidden before the sequence
        // ends up hidden again.
        if (a.modelKnown && isEnemy(chr))
            port.modelSetVisible(chr, a.modelWasVisible);
    }
}

// Puts the character on the centre of its logical cell at height 0: cell 7 gives 7.5.
// useStablePosition is cleared so that position reads give the new place and not one saved during
// a vibration.
void chrEveSnapToCell(CHR_BASE* chr)
{
    if (chr == nullptr)
        return;
    const float x = static_cast<float>(chr->cellX) + 0.5f;
    const float z = static_cast<float>(chr->cellZ) + 0.5f;
    chr->position[0] = x;
    chr->position[1] = 0.0f;
    chr->position[2] = z;
    chr->useStablePosition = 0;
    chrEvePort().modelPosition(chr, x, 0.0f, z);
}

void chrEveSnapUnlessCameraKept(CHR_BASE* chr)
{
    if (chrEveGetPlayer()->keepCamera != 1)
        chrEveSnapToCell(chr);
}

namespace {

// k with k - 0.5 <= v < k + 0.5, kept representable for any distance.
int roundHalfUp(float v)
{
    const float k = std::floor(v + 0.5f);
    // NaN fails the comparison too and becomes 1000000, so the cast sees only numbers an int can
    // hold; both callers pass absolute values.
    return k < 1.0e6f ? static_cast<int>(k) : 1000000;
}

// The grid cell of a coordinate, -1 off the 50 x 50 grid (NaN included).
int cellOf(float v) { return v >= 0.0f && v < 50.0f ? static_cast<int>(v) : -1; }

int signOf(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// The order is the preference: the four sides first, then the diagonals, and two cells away along
// z last. The first place that passes is taken.
constexpr int kTryOffsets[12][2] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1}, {1, 1}, {1, -1},
                                    {-1, 1}, {-1, -1}, {0, 0}, {0, 0},  {0, 2}, {0, -2}};

// Exact comparison is enough because cell centres such as 7.5 have exact float values, so two
// movers sent to the same centre store equal numbers.
bool reserved(const ChrEvePlayer& player, float x, float z)
{
    for (int i = 0; i < player.reservationCount && i < kChrEveReservations; ++i)
        if (player.reservedX[i] == x && player.reservedZ[i] == z)
            return true;
    return false;
}

// Asks more than a plain entry test: both ends on the grid, a writable cell of kind 0, 4 or 7 with
// no flag bits from 8 up, terrain class 3, and a clear line from the source. The dungeon calls
// take z before x, the line test x before z.
bool standable(float fromX, float fromZ, float x, float z)
{
    const int cx = cellOf(x);
    const int cz = cellOf(z);
    const int sourceX = cellOf(fromX);
    const int sourceZ = cellOf(fromZ);
    if (cx < 0 || cz < 0 || sourceX < 0 || sourceZ < 0)
        return false;
    const DunCell* cell = dunGetCellRecord(cz, cx);
    if (cell == nullptr || cell->readOnly)
        return false;
    if (cell->kind != 0 && cell->kind != 4 && cell->kind != 7)
        return false;
    if ((cell->flags >> 8) != 0 || dunGetTerrainClass(cz, cx, 0) != 3)
        return false;
    return wpLineClear(sourceX, sourceZ, cx, cz, 0, 0);
}

} // namespace

// Finds a place beside the target on the side the mover comes from. In mode 1 the outputs are an
// offset from the target, the result is 0 and nothing is reserved. In other modes the outputs are
// the place itself and the result is its reservation index. A full reservation table gives -1 and
// zeros in either mode.
std::int32_t stepTowardCell(float fromX, float fromZ, float toX, float toZ, float* outX, float* outZ, int mode)
{
    float ignoreX = 0.0f, ignoreZ = 0.0f;
    if (outX == nullptr)
        outX = &ignoreX;
    if (outZ == nullptr)
        outZ = &ignoreZ;
    *outX = 0.0f;
    *outZ = 0.0f;
    ChrEvePlayer& player = *chrEveGetPlayer();
    if (player.reservationCount >= kChrEveReservations)
        return -1;
    const int i = roundHalfUp(std::fabs(fromX - toX));
    const int j = roundHalfUp(std::fabs(fromZ - toZ));
    // Only the longer axis gives a step, and equal distances give both, a diagonal. From (10.5,
    // 4.5) to (7.5, 3.5) the distances are 3 and 1, so the step is (1, 0) and the first choice is
    // (8.5, 3.5).
    const int sx = j <= i ? signOf(fromX - toX) : 0;
    const int sz = i <= j ? signOf(fromZ - toZ) : 0;
    const int fromCellX = cellOf(fromX);
    const int fromCellZ = cellOf(fromZ);
    auto isSource = [&](float x, float z) {
        return fromCellX >= 0 && fromCellZ >= 0 && cellOf(x) == fromCellX && cellOf(z) == fromCellZ;
    };
    if (mode == 1) {
        const float x = toX + static_cast<float>(sx), z = toZ + static_cast<float>(sz);
        // The mover's own cell counts as enterable, as the mover itself is what occupies it.
        auto enterable = [&](float cx, float cz) {
            return isSource(cx, cz) ||
                   (cellOf(cx) >= 0 && cellOf(cz) >= 0 && mapCanEnterCell(cellOf(cx), cellOf(cz), 3));
        };
        if (enterable(x, z)) {
            *outX = static_cast<float>(sx);
            *outZ = static_cast<float>(sz);
            return 0;
        }
        for (const auto& o : kTryOffsets) {
            if (enterable(x + static_cast<float>(o[0]), z + static_cast<float>(o[1]))) {
                *outX = static_cast<float>(sx + o[0]);
                *outZ = static_cast<float>(sz + o[1]);
                return 0;
            }
        }
        *outX = fromX - toX;
        *outZ = fromZ - toZ;
        return 0;
    }
    float offX = static_cast<float>(sx), offZ = static_cast<float>(sz);
    // A mover that already stands beside the target keeps its cell without the reservation and
    // standing tests.
    if (!isSource(toX + offX, toZ + offZ)) {
        bool found = false;
        auto tryOffset = [&](int dx, int dz) {
            const float x = toX + static_cast<float>(sx + dx), z = toZ + static_cast<float>(sz + dz);
            if (!reserved(player, x, z) && standable(fromX, fromZ, x, z)) {
                offX = static_cast<float>(sx + dx);
                offZ = static_cast<float>(sz + dz);
                found = true;
            }
        };
        tryOffset(0, 0);
        for (const auto& o : kTryOffsets)
            if (!found)
                tryOffset(o[0], o[1]);
        // With no place found the offset leads back to the source, so the mover stays where it is.
        if (!found) {
            offX = fromX - toX;
            offZ = fromZ - toZ;
        }
    }
    *outX = toX + offX;
    *outZ = toZ + offZ;
    // The place is reserved even when it is the mover's own, so that others in the same sequence
    // avoid it. The test at the top keeps the index inside the arrays.
    const int index = player.reservationCount++;
    player.reservedX[index] = *outX;
    player.reservedZ[index] = *outZ;
    return index;
}

// Carries out one command. Parameter 0 is looked up as an actor in advance, although for some
// opcodes, such as 45, 62, 88 and 93, it is a plain value; a must not be used in those. An opcode
// not listed changes nothing.
std::int32_t chrEveExecActorCommand(ChrEvePlayer* player, const ChrEveCommand& c)
{
    ChrEvePort& port = chrEvePort();
    const float* q = c.p;
    ChrEveActor* a = actorAt(c, 0);
    std::int32_t advance = 1;
    switch (c.opcode) {
    case 27:
        if (isCharacter(a)) {
            a->motion = ip(c, 1);
            a->character->SetEventControlled(1);
            playMotion(a->character, a->motion, 1);
            // Tested before inUse is set below, so that the actor is seeded from its character
            // only the first time.
            if (!a->inUse)
                chrEveActorBindFromCharacter(a, a->character);
            if (a->actorKind == 2 && player->target == nullptr)
                player->target = a->character;
            a->inUse = 1;
        }
        break;
    case 35:
    case 39: {
        if (a == nullptr)
            break;
        // Opcode 35 packs kind and number into one value: 203 gives kind 3 and, less 200, target
        // number 3. Opcode 39 has the kind in a parameter of its own, but its target number is
        // still counted from 200.
        const int kind = c.opcode == 35 ? ip(c, 1) / 100 + 1 : ip(c, 2) + 1;
        if (kind < 1 || kind > 3)
            break;
        a->actorKind = kind;
        if (kind == 1)
            bindEffect(*a);
        else if (kind == 2)
            bindAttacker(player, *a);
        else
            bindTarget(player, *a, ip(c, 1) - 200);
        break;
    }
    case 36:
        if (a != nullptr)
            bindNamed(player, *a, chrGetVorlanth(), ip(c, 1));
        break;
    case 37:
        if (a != nullptr)
            bindNamed(player, *a, chrGetPlayer(), ip(c, 1));
        break;
    case 38: {
        if (a == nullptr)
            break;
        const CBattle& battle = battleGet();
        CHR_BASE* pc = chrGetPlayer();
        a->character = pc;
        a->actorKind = 3;
        bool targeted = false;
        for (int i = 0; i < battle.GetTargetCount(); ++i)
            targeted = targeted || (battle.GetTargetAt(i) == pc && battle.GetTargetFlag(i) == 1);
        const ChrEveActor* other = actorAt(c, 1);
        const bool otherHas = other != nullptr && other->character != nullptr;
        // The player's character is seated as kind 3 in any case, but goes into use only when the
        // battle has it as a target flagged 1 and the other actor has a character. A category 1
        // skill of that other character rules it out unless the first target index is 0.
        if (targeted && otherHas && !(battle.GetTargetIndex(0) != 0 && category(other->character) == 1)) {
            a->inUse = 1;
            a->charValid = 1;
        }
        break;
    }
    case 40: {
        SUP_CHR* guest = chrGetSupportSlot5();
        const PC_CHR* pc = chrGetPlayer();
        if (a == nullptr || a->inUse || guest == nullptr || pc == nullptr)
            break;
        // Placed relative to the centre of the player's cell, and before the bind below, which
        // copies the position into stablePosition. An actor already in use is refused.
        guest->position[0] = static_cast<float>(pc->cellX) + 0.5f + q[1];
        guest->position[1] = q[2];
        guest->position[2] = static_cast<float>(pc->cellZ) + 0.5f + q[3];
        a->character = guest;
        a->actorKind = 2;
        a->charValid = 1;
        a->motion = 0;
        guest->SetEventControlled(1);
        playMotion(guest, 0, 2);
        chrEveActorBindFromCharacter(a, guest);
        a->inUse = 1;
        break;
    }
    case 41:
        chrEveRemoveGuest(player);
        break;
    case 42:
        opcode42(c);
        break;
    case 43:
        // Uses the selectors of bindNamed but changes the kind alone; the binding stays as it was.
        if (a != nullptr)
            a->actorKind = ip(c, 1) == 0 ? 1 : (ip(c, 1) == 1 ? 2 : 3);
        break;
    case 44:
        opcode44(player, c, &advance);
        break;
    case 45:
        for (int i = 0; i < 6; ++i) {
            CHR_BASE* support = chrGetSupport(i);
            if (support != nullptr && support->CChr::knockback.pending) {
                support->SetEventControlled(1);
                playMotion(support, ip(c, 0), 1);
            }
        }
        break;
    case 46:
        if (a != nullptr) {
            if (a->actorKind == 1)
                kvControlSetEnables(&effectMgr().GetSlot(a->effectSlot)->control, false, q[1] != 0.0f);
            else if (a->character != nullptr)
                port.modelAnimationPaused(a->character, q[1] != 0.0f);
        }
        break;
    case 47:
    case 48:
        // Opcode 47 makes a single pass with actor p[0], opcode 48 runs through the table. A
        // number outside the table gives null and is skipped.
        for (int i = c.opcode == 47 ? ip(c, 0) : 0; i < (c.opcode == 47 ? ip(c, 0) + 1 : kChrEveActors); ++i) {
            ChrEveActor* e = chrEveGetActor(i);
            if (e != nullptr && e->actorKind == 1 && e->effectSlot >= 0 && effectMgr().IsPlaying(e->effectSlot)) {
                // Without a handle (no group was free) the slot is stopped itself.
                if (e->effectHandle >= 0)
                    effectMgr().Stop(e->effectHandle);
                else
                    effectMgr().StopSlot(e->effectSlot);
            }
        }
        break;
    case 49:
    case 50:
    case 51:
    case 52:
        if (a != nullptr) {
            float base[3];
            rotationBase(*a, base);
            float to[3] = {q[1], q[2], q[3]};
            // Opcodes 49 and 50 turn by the given angles, 51 and 52 turn to them. All four start
            // from the last commanded rotation.
            if (c.opcode <= 50)
                for (int i = 0; i < 3; ++i)
                    to[i] += base[i];
            rotationTween(*a, base, to, ip(c, 4));
        }
        break;
    case 53:
        if (a != nullptr) {
            float here[3];
            positionOf(a, here);
            int tx = 0, tz = 0;
            SkillTargetContext::GetTargetCell(&tx, &tz);
            // Faces the target cell along the longer axis. An actor at x 10.5 and z 5.5 with
            // target cell (7, 5) has dx 3 and dz 0 and turns to 270. Equal distances are settled
            // by z, and standing on the cell itself gives 0.
            const float dx = here[0] - (static_cast<float>(tx) + 0.5f);
            const float dz = here[2] - (static_cast<float>(tz) + 0.5f);
            float yaw = 0.0f;
            if (std::fabs(dx) > std::fabs(dz))
                yaw = dx > 0.0f ? 270.0f : 90.0f;
            else
                yaw = dz > 0.0f ? 180.0f : 0.0f;
            float from[3];
            chrEveActorGetRotationDegrees(a, &from[0], &from[1], &from[2]);
            const float to[3] = {from[0], yaw, from[2]};
            rotationTween(*a, from, to, ip(c, 2));
        }
        break;
    case 54:
        if (a != nullptr) {
            float from[3];
            chrEveActorGetRotation(a->index, &from[0], &from[1], &from[2]);
            float other[3] = {};
            chrEveActorGetRotation(ip(c, 1), &other[0], &other[1], &other[2]);
            const float yaw = from[1];
            const float d = chrEveWrapDegrees(180.0f - (yaw - (other[1] - kPi) * kDegrees));
            const float to[3] = {q[2], yaw + q[3] + d, q[4]};
            rotationTween(*a, from, to, ip(c, 5));
        }
        break;
    case 55:
        if (isCharacter(a)) {
            CHR_BASE* chr = a->character;
            chr->facing = q[1] * kRadians;
            float degrees[3];
            chrEveActorGetRotationDegrees(a, &degrees[0], &degrees[1], &degrees[2]);
            const float at[4] = {degrees[0], q[1], degrees[2], 0.0f};
            // A tween with equal ends replaces a turn that is still running, which would otherwise
            // pull the character away from its new facing.
            chrEveTweenSet(&a->tracks[kTrackRotation], at, at, 0);
            chr->SetModelOffset(degrees[0], q[1] * kRadians, degrees[2]);
        }
        break;
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
        betweenActors(c);
        break;
    case 62:
        opcode62(c);
        break;
    case 63:
        if (a != nullptr) {
            // Only arms the modifier. It shows when a position tween on this track is stepped, and
            // ends with that tween.
            ChrEveTween& track = a->tracks[kTrackPosition];
            for (int i = 0; i < 3; ++i) {
                track.velocity[i] = q[1 + i];
                track.gravity[i] = q[4 + i];
            }
            track.ballistic = 1;
        }
        break;
    case 64:
        if (a != nullptr) {
            ChrEveTween& track = a->tracks[kTrackPosition];
            // The pivot is the actor's place at the time of the command, so the motion spreads out
            // from there.
            positionOf(a, track.pivot);
            track.usePivot = 1;
        }
        break;
    case 65:
        opcode65(c);
        break;
    case 66:
        opcode66(c);
        break;
    case 67: {
        int next = ip(c, 0);
        const int last = ip(c, 1);
        const SUP_CHR* guest = chrGetSupportSlot5();
        // Hands out consecutive numbers: next rises only for a support that is accepted, so
        // skipped ones leave no gap. With p[0] at 20 and supports 0, 2 and 3 accepted, they become
        // actors 20, 21 and 22. The guest, and a support sharing an active guest's cell, are left
        // out.
        for (int i = 0; i < 6 && next <= last; ++i) {
            CHR_BASE* support = chrGetSupport(i);
            if (support == nullptr || !support->IsActive() || support == guest)
                continue;
            if (guest != nullptr && guest->IsActive() && support->cellX == guest->cellX &&
                support->cellZ == guest->cellZ)
                continue;
            ChrEveActor* slot = chrEveGetActor(next++);
            if (slot == nullptr)
                continue;
            slot->actorKind = 2;
            slot->character = support;
            chrEveActorBindFromCharacter(slot, support);
            slot->inUse = 1;
            slot->charValid = 1;
        }
        break;
    }
    case 68: {
        ChrEveActor* from = actorAt(c, 1);
        ChrEveActor* to = actorAt(c, 2);
        if (!inUse(a) || !inUse(from) || !inUse(to))
            break;
        float target[3];
        positionOf(to, target);
        if (isCharacter(a)) {
            CHR_BASE* chr = a->character;
            // With p[3] at 0 the character takes a new reservation and remembers its index;
            // otherwise its earlier one is moved to the new target. If the table is full or the
            // remembered index is out of range, the move is dropped as well.
            if (ip(c, 3) == 0) {
                if (player->reservationCount >= kChrEveReservations)
                    break;
                const int index = player->reservationCount++;
                player->reservedX[index] = target[0];
                player->reservedZ[index] = target[2];
                chr->reservationIndex = index;
            } else {
                const int index = chr->reservationIndex;
                if (index < 0 || index >= kChrEveReservations)
                    break;
                player->reservedX[index] = target[0];
                player->reservedZ[index] = target[2];
            }
        }
        float start[3];
        positionOf(from, start);
        positionTween(*a, start, target, ip(c, 4));
        break;
    }
    case 69: {
        ChrEveActor* from = actorAt(c, 1);
        ChrEveActor* to = actorAt(c, 2);
        if (!inUse(a) || !inUse(from) || !inUse(to))
            break;
        float start[3];
        float target[3];
        positionOf(from, start);
        positionOf(to, target);
        float cell[3] = {0.0f, 0.0f, 0.0f};
        CHR_BASE* chr = isCharacter(a) ? a->character : nullptr;
        if (chr != nullptr && !chrIsVorlanthEnemy(chr) && chrGetEnemyEventFlag(chr) != 0 && !chrIsSpecialEnemy(chr)) {
            float x = 0.0f, z = 0.0f;
            // With p[3] at 0 a place beside the target is picked and reserved; otherwise the
            // character goes to the place it reserved earlier, and a remembered index outside the
            // table drops the move.
            if (ip(c, 3) == 0) {
                chr->reservationIndex = stepTowardCell(start[0], start[2], target[0], target[2], &x, &z, 0);
            } else {
                const int index = chr->reservationIndex;
                if (index < 0 || index >= kChrEveReservations)
                    break;
                x = player->reservedX[index];
                z = player->reservedZ[index];
            }
            cell[0] = x;
            cell[1] = target[1];
            cell[2] = z;
        }
        positionTween(*a, start, cell, ip(c, 4));
        break;
    }
    case 70:
        if (a != nullptr) {
            const float to[4] = {q[1] / 100.0f, q[2] / 100.0f, q[3] / 100.0f, 0.0f};
            // Begins at the track's current value, so a new scale takes over smoothly from one
            // still running. Parameters are percent, 100 being 1.0.
            chrEveTweenSet(&a->tracks[kTrackScale], a->tracks[kTrackScale].current, to, ip(c, 4));
        }
        break;
    case 71:
        if (a != nullptr) {
            const PC_CHR* pc = chrGetPlayer();
            // The scale comes from the tuning parameters, one for each player character from 233
            // on: character 3 reads 236.
            const float s = paramGetFloat(233 + (pc != nullptr ? pc->GetChrId() : 0));
            const float to[4] = {s, s, s, 0.0f};
            chrEveTweenSet(&a->tracks[kTrackScale], a->tracks[kTrackScale].current, to, ip(c, 1));
        }
        break;
    case 72:
        if (a != nullptr) {
            // Colour and alpha are given from 0 to 255 and brought to the range 0 to 1.
            const float to[4] = {q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f, q[4] / 255.0f};
            chrEveTweenSet(&a->tracks[kTrackColour], a->tracks[kTrackColour].current, to, ip(c, 5));
        }
        if (ip(c, 0) == 2 && ip(c, 5) == 8)
            port.resyncFrameTimer();
        break;
    case 73:
        opcode73(player, c);
        break;
    case 74:
        if (isCharacter(a)) {
            a->character->SetEventControlled(1);
            port.modelAnimationFrame(a->character, q[1] / 30.0f);
        }
        break;
    case 75:
        if (isCharacter(a))
            port.modelShadow(a->character, q[1] != 0.0f);
        break;
    case 76:
        opcode76(player, c);
        break;
    case 77:
    case 78:
    case 79:
    case 80:
    case 81: {
        const bool everyone = c.opcode >= 79;
        // Opcodes 77 and 78 name an actor in p[0] whose character is left out, and carry the
        // switch in p[1]. From 79 on p[0] is the switch itself, so there is no exception. The
        // player's avatar follows only in 78 and 80.
        const bool show = (everyone ? q[0] : q[1]) != 0.0f;
        const CHR_BASE* except = !everyone && a != nullptr ? a->character : nullptr;
        showMapCharacters(player, show, except);
        if (c.opcode == 78 || c.opcode == 80) {
            showAvatar(getPlayerAvatar(), show);
            showOptionAvatars(show, true);
        } else {
            showOptionAvatars(show, c.opcode != 81);
        }
        break;
    }
    case 82:
        if (isCharacter(a)) {
            // Expressions run from 1 to 4; any other number falls back to 0.
            const int expression = ip(c, 1) >= 1 && ip(c, 1) <= 4 ? ip(c, 1) : 0;
            if (a->character == chrGetPlayer()) {
                if (CAvatar* avatar = getPlayerAvatar())
                    avatar->setExpression(1, expression);
            } else if (a->character->GetKind() == kChrSupport) {
                if (CAvatarOpt* avatar = getOptAvatar(5))
                    avatar->setExpression(2, expression);
            }
        }
        break;
    case 83:
        if (a != nullptr && a->actorKind != 1) {
            // Begins at the scale taken when the actor was bound, not at the track's current value
            // as opcode 70 does, so a repeated command starts over from there.
            const float from[4] = {a->avatarScale[0], a->avatarScale[1], a->avatarScale[2], 0.0f};
            const float to[4] = {q[1] / 100.0f, q[2] / 100.0f, q[3] / 100.0f, 0.0f};
            chrEveTweenSet(&a->tracks[kTrackAvatarScale], from, to, ip(c, 4));
        }
        break;
    case 84:
        if (a != nullptr && a->actorKind != 1 && a->character != nullptr) {
            const int visible = ip(c, 1);
            auto setParts = [&](CAvatarBase* avatar) {
                if (avatar == nullptr)
                    return;
                // Reaches the same four parts as the avatar tint; the rest of the avatar keeps its
                // visibility.
                for (int part : kTintParts)
                    if (CModel* model = avatar->getModel(part))
                        model->setVisible(visible);
            };
            if (a->character == chrGetPlayer())
                setParts(getPlayerAvatar());
            else if (a->character->GetKind() == kChrSupport)
                for (int i = 0; i < 6; ++i)
                    setParts(getOptAvatar(i));
        }
        break;
    case 85:
        if (a != nullptr) {
            const float to[4] = {q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f, q[4] / 255.0f};
            chrEveTweenSet(&a->tracks[kTrackAvatarTint], a->avatarColor, to, ip(c, 5));
        }
        break;
    case 86:
        if (a != nullptr) {
            float other[3] = {};
            chrEveActorGetRotation(ip(c, 1), &other[0], &other[1], &other[2]);
            const float theta = chrEveWrapDegrees(-(other[1] - kPi) * kDegrees) * kRadians;
            ChrEveTween& track = a->tracks[kTrackPosition];
            // Shakes along the heading of actor p[1], with p[2] as the strength and no vertical
            // part.
            track.vibration[0] = std::cos(theta) * q[2];
            track.vibration[1] = 0.0f;
            track.vibration[2] = std::sin(theta) * q[2];
            // Held at 1 or more, because applyPosition leaves out the vibration when either ramp
            // is 0.
            track.rampIn = ip(c, 3) >= 1 ? ip(c, 3) : 1;
            track.rampOut = ip(c, 4) >= 1 ? ip(c, 4) : 1;
            float here[3];
            positionOf(a, here);
            // A tween from the present place to itself moves nothing, but keeps the track stepping
            // for as long as the vibration is to last.
            positionTween(*a, here, here, ip(c, 5));
        }
        break;
    case 87:
        if (a != nullptr) {
            ChrEveTween& track = a->tracks[kTrackPosition];
            for (int i = 0; i < 3; ++i)
                track.jitter[i] = q[1 + i];
            // Count and duration are the same number. As a tween makes one step more than its
            // duration, the jitter runs out before the last step, which puts the actor back in
            // place.
            track.jitterCount = ip(c, 4);
            float here[3];
            positionOf(a, here);
            positionTween(*a, here, here, ip(c, 4));
        }
        break;
    case 88:
        port.showMapModel(q[0] != 0.0f);
        break;
    case 89:
        // No popup appears for a total of 0. For a Vorlanth enemy it is moved half a cell along x.
        if (isCharacter(a) && a->character->damageTotal > 0) {
            float at[3];
            positionOf(a, at);
            const float extra = chrIsVorlanthEnemy(a->character) ? 0.5f : 0.0f;
            port.damagePopup(a->character, at[0] + q[2] + extra, at[1] + q[3], at[2] + q[4],
                             a->character->damageTotal, 6);
        }
        break;
    case 90:
        if (isCharacter(a))
            a->character->AddToDamageTotal(0);
        break;
    case 91:
    case 92:
        for (int i = 0; i < 6; ++i) {
            CHR_BASE* support = chrGetSupport(i);
            if (support == nullptr || !support->CChr::knockback.pending)
                continue;
            if (c.opcode == 92) {
                support->AddToDamageTotal(0);
            } else if (support->damageTotal > 0) {
                port.damagePopup(support, support->position[0] + q[1], support->position[1] + q[2],
                                 support->position[2] + q[3], support->damageTotal, 6);
            }
        }
        break;
    case 93:
        // Values other than 0 and 1 leave the markers as they are.
        if (ip(c, 0) == 0 || ip(c, 0) == 1)
            port.showStatusMarkers(ip(c, 0) == 1);
        break;
    default:
        break;
    }
    return advance;
}
