/*
 * Plays a decoded command array as a timed sequence. Every second call of chrEveUpdate is a full
 * step: it passes the start states that deal with the effect preload, the guest's avatar and the
 * sound banks, then runs the commands that are due and moves the camera and the actors.
 * chrEveExecCommand handles flow, fades, sound and post effects, and passes camera and actor
 * commands on. Camera commands mostly set tweens in the shared g_run, which cameraUpdate applies
 * on the calls between full steps as well. endSequence gives back the camera, effects, actors and
 * banks. Sound, HUD and model calls go through a port that can be replaced.
 */
#include "GameLayer/battle/ChrEvePlayer.h"

#include <cmath>

#include "GameLayer/battle/ChrEveActors.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/PostFx.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TimeFPS.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr float kChrEvePlayerPi = 3.14159f;
constexpr float kChrEvePlayerDegrees = 57.295776f;
constexpr float kToRadians = 3.1415927f / 180.0f;
constexpr std::int32_t kChrEvePlayerElapsedCap = 134217727;
constexpr int kDefaultStartTimeout = 300; // steps: ten seconds

enum Channel { kLookAt = 0, kDistance = 1, kAngles = 2, kFov = 3, kShake = 4 };

ChrEvePlayer g_player;
ChrEveRun g_run;
int g_startTimeout = kDefaultStartTimeout;

ChrEvePort g_ownPort;
// Points at the built-in port unless chrEvePortInstall has put another in its place, so it is not
// null.
ChrEvePort* g_port = &g_ownPort;

const float* p(const ChrEveCommand& c) { return c.p; }
int chrEvePlayerIp(const ChrEveCommand& c, int i) { return chrEveInt(c.p[i]); }

int chrEvePlayerClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

float clampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The byte +160 of the character's current skill record: its category.
int currentSkillCategory(const CHR_BASE* chr)
{
    return chr != nullptr ? skillGetRecord(chr->GetCurrentSkill()).level() : 0;
}

// Null covers a missing character, a missing model and a model without an object; the port's
// object calls then do nothing.
Ism2Obj* objectOf(const CHR_BASE* chr)
{
    CModel* model = chr != nullptr ? chrGetModel(chr) : nullptr;
    return model != nullptr && model->hasObject() ? model->object() : nullptr;
}

// A channel's step; true when its value changed.
bool channelUpdate(ChrEveTween& tween)
{
    if (!tween.active) {
        tween.updated = 0;
        return false;
    }
    tween.elapsed += 1;
    if (tween.elapsed >= tween.duration) {
        tween.elapsed = tween.duration;
        tween.active = 0;
    }
    const float t = static_cast<float>(tween.elapsed) / static_cast<float>(tween.duration);
    for (int i = 0; i < 4; ++i)
        tween.current[i] = tween.start[i] * (1.0f - t) + tween.target[i] * t;
    tween.updated = 1;
    return true;
}

float degreesOf(float radians) { return radians * 180.0f / kChrEvePlayerPi; }
float radiansOf(float degrees) { return degrees * kChrEvePlayerPi / 180.0f; }

// Tweened angles may leave 0..360 on purpose, because a turn from 350 to 10 is stored as 350 to
// 370; 370 comes out as 10. NaN and values beyond 10000 either way become 0.
float channelAngle(float value)
{
    if (!(value >= -10000.0f && value <= 10000.0f))
        value = 0.0f;
    return chrEveWrapDegrees(value);
}

void setChannel(int channel, const float start[4], const float target[4], int duration)
{
    chrEveTweenSet(&g_run.cameraChannels[channel], start, target, duration);
}

float cameraDistance(const CMapCam& cam) { return cam.mode == 2 ? cam.distance2 : cam.zoomDistance; }

float cameraElevationDegrees(const CMapCam& cam)
{
    // The pitch table has three entries per zoom level, so zoom 2 with subMode 1 reads entry 7.
    // Both indices are clamped to stay within its twelve entries.
    const int entry = (cam.zoom < 0 ? 0 : (cam.zoom > 3 ? 3 : cam.zoom)) * 3 +
                      (cam.subMode < 0 ? 0 : (cam.subMode > 2 ? 2 : cam.subMode));
    return degreesOf(cam.mode == 2 ? cam.elevation2 : cam.pitch[entry]);
}

float cameraFovDegrees(const CMapCam& cam) { return degreesOf(cam.fov[cam.zoom < 0 || cam.zoom > 3 ? 0 : cam.zoom]); }

// Takes effect once until the camera is given back; later calls return at once. The copy in
// referenceCamera is what opcodes 11, 18, 23 and 25 return to, and the look-at starts from its
// target so that the first tween begins where the view already is.
void takeCamera()
{
    if (g_run.cameraTaken == 1)
        return;
    g_run.cameraTaken = 1;
    g_run.referenceCamera = *mapCamGet();
    const int mode = progGetOption(6) == 1 && runGetDungeonKind() == 3 ? 2 : 0;
    // The reference gets the same mode as the live camera, because the distance and elevation
    // helpers choose their fields by mode.
    g_run.referenceCamera.mode = mode;
    mapCamSetMode(mode);
    mapCamGet()->sequenceDriven = 1;
    for (int i = 0; i < 3; ++i)
        g_run.lookAt[i] = g_run.referenceCamera.target[i];
}

// Starts from the look-at point as it is now, so a tween that interrupts another continues without
// a jump.
void lookAtTween(const float to[3], int duration)
{
    const float start[4] = {g_run.lookAt[0], g_run.lookAt[1], g_run.lookAt[2], 0.0f};
    const float target[4] = {to[0], to[1], to[2], 0.0f};
    setChannel(kLookAt, start, target, duration);
}

void scalarTween(int channel, float from, float to, int duration)
{
    const float start[4] = {from, 0.0f, 0.0f, 0.0f};
    const float target[4] = {to, 0.0f, 0.0f, 0.0f};
    setChannel(channel, start, target, duration);
}

// The yaw is not brought to the shorter way round here; the caller decides that. From 350, a
// target of 10 turns back by 340 degrees, while 370 turns forward by 20.
void angleTween(float elevation, float yaw, int duration)
{
    const CMapCam& cam = *mapCamGet();
    const float start[4] = {cameraElevationDegrees(cam), degreesOf(cam.yaw), 0.0f, 0.0f};
    const float target[4] = {elevation, yaw, 0.0f, 0.0f};
    setChannel(kAngles, start, target, duration);
}

float currentYawDegrees() { return degreesOf(mapCamGetYaw()); }

void chrEvePlayerPositionOf(int actor, float out[3]) { chrEveActorGetPosition(actor, &out[0], &out[1], &out[2]); }

// Opcodes 12 and 15 (and 13 through them): a point around the reference
// camera's look-at or follow point by an actor's heading.
void headingLookAt(int actor, float height, float offset, float distance, int duration, const float base[3],
                   const float extra[3])
{
    // The getter writes nothing for a number outside the actor table.
    float rotation[3] = {};
    chrEveActorGetRotation(actor, &rotation[0], &rotation[1], &rotation[2]);
    // Mode 2 leaves the camera's yaw out. With rotation 0 and offset 0 the heading is 180 - 90 =
    // 90 degrees, so the point lies along +z.
    const float theta = chrEveHeading(true, rotation[1], offset, 2, -90.0f);
    // Lengthens the distance on diagonals: at 45 degrees a distance of 2 becomes about 2.83, which
    // is 2 along x and 2 along z.
    const float k = chrEveDiagonalFactor(actor);
    const float to[3] = {base[0] + std::cos(theta) * distance * k + extra[0], base[1] + height + extra[1],
                         base[2] + std::sin(theta) * distance * k + extra[2]};
    lookAtTween(to, duration);
}

// Distance, angles and field of view are written only on calls where their tween moved, so the
// camera otherwise keeps its own values.
void cameraUpdate()
{
    ChrEveTween* channels = g_run.cameraChannels;
    if (channelUpdate(channels[kLookAt]))
        for (int i = 0; i < 3; ++i)
            g_run.lookAt[i] = channels[kLookAt].current[i];
    if (channelUpdate(channels[kDistance]))
        mapCamSetDistance(channels[kDistance].current[0]);
    if (channelUpdate(channels[kAngles])) {
        mapCamSetElevation(radiansOf(channelAngle(channels[kAngles].current[0])));
        mapCamSetYaw(radiansOf(channelAngle(channels[kAngles].current[1])));
    }
    if (channelUpdate(channels[kFov]))
        mapCamSetFov(channels[kFov].current[0]);
    // The shake uses the channel as a counter, not as a tween: its two target values are passed on
    // unchanged at each call. The comparison takes the count before the increment, so a duration
    // of 3 shakes on four calls.
    ChrEveTween& shake = channels[kShake];
    if (shake.active) {
        mapCamShake(shake.target[0], shake.target[1], 0.0f);
        const std::int32_t before = shake.elapsed;
        shake.elapsed = before < kChrEvePlayerElapsedCap ? before + 1 : kChrEvePlayerElapsedCap;
        if (shake.duration <= before)
            shake.active = 0;
    }
    // The look-at is written even when no tween runs, for as long as the sequence holds the
    // camera.
    if (g_run.cameraTaken == 1)
        mapCamSetTarget(g_run.lookAt[0], g_run.lookAt[1], g_run.lookAt[2]);
}

// Saves once until endSequence restores the levels; a second save would record values the sequence
// itself had set.
void savePostFx()
{
    if (g_run.postFxSaved)
        return;
    g_run.postFxSaved = 1;
    g_run.savedExposure = postFxGetExposure();
    g_run.savedThreshold = postFxGetThreshold();
}

// One step of the guest avatar load; true when it has completed.
bool guestStep(ChrEvePlayer* player)
{
    ChrEvePort& port = chrEvePort();
    switch (player->guestState) {
    case 0: {
        SUP_CHR* guest = chrGetSupportSlot5();
        if (guest != nullptr && guest->IsActive()) {
            guest->SetState(99);
            guest->stateTimer = 10;
            guest->isGhost = 0;
        }
        if (CAvatarOpt* avatar = getOptAvatar(5))
            avatar->reset();
        player->guestState = 1;
        return false;
    }
    case 1: {
        SUP_CHR* guest = chrGetSupportSlot5();
        if (guest == nullptr || !guest->IsActive()) {
            port.setUpGuest();
            player->guestState = 2;
        }
        return false;
    }
    case 2: {
        // The guest joins in the middle of a trip, after the party's load
        // has finished (its done word stays set until the trip ends): the
        // guest's own avatar loads on its own thread. While another avatar
        // load runs, the next step asks again (the start-up's time-out
        // bounds the wait).
        ghostAvatarSelectParts();
        if (optAvatarChange(5) || getOptAvatar(5)->isLoaded())
            player->guestState = 3;
        return false;
    }
    default: {
        CAvatarOpt* avatar = getOptAvatar(5);
        if (!avatar->isLoaded())
            return false;
        avatar->assemble(1.0f);
        if (SUP_CHR* guest = chrGetSupportSlot5())
            guest->SetEventControlled(0);
        return true;
    }
    }
}


// Runs on opcode 0 or when the data runs out. hasGuest stays set, since chrEveReleaseGuestAvatar
// still needs it to release the models afterwards.
void endSequence(ChrEvePlayer* player)
{
    ChrEvePort& port = chrEvePort();
    if (g_run.hasGuest == 1)
        chrEveRemoveGuest(player);
    // When this becomes 1, the view stays where the sequence left it and cameraTaken stays set, so
    // that chrEveRestoreCamera can return it later.
    player->keepCamera =
        (player->target != nullptr && currentSkillCategory(player->target) == 4) || port.loopKeepsCamera() ? 1 : 0;
    port.setMarkerSwitch(1);

    // The camera goes back.
    if (g_run.resetFades == 1) {
        for (int slot = 0; slot <= 5; ++slot) {
            fadeSetColor(slot, 0.0f, 0.0f, 0.0f);
            fadeStart(slot, 0, 0.0f);
        }
    }
    // Opcode 103 switches the fade reset off for one sequence; setting it back here restores the
    // default for the next. snapBack below works the same way with opcode 102.
    g_run.resetFades = 1;
    if (player->keepCamera != 1 && g_run.cameraTaken == 1) {
        *mapCamGet() = g_run.cameraBackup;
        mapCamGet()->sequenceDriven = 0;
        // Comes after the whole record was copied back, so the restored camera looks at the
        // sequence's last look-at point and not at the backup's target.
        mapCamSetTarget(g_run.lookAt[0], g_run.lookAt[1], g_run.lookAt[2]);
        g_run.cameraTaken = 0;
    }
    // The levels go back to what they were; the switch stays.
    if (g_run.postFxSaved) {
        postFxSetParams(g_run.savedExposure, g_run.savedThreshold);
        g_run.postFxSaved = 0;
    }
    chrEveActorsRelease(g_run.snapBack);
    g_run.snapBack = 1;
    efcReleaseNonresident();
    // The banks this sequence declared are its own: they go with it.
    for (int i = 0; i < g_run.loadedBankCount; ++i)
        port.unloadBank(g_run.loadedBanks[i]);
    g_run.loadedBankCount = 0;
    port.resyncFrameTimer();
    player->ended = 1;
}

// A bank already in the list is not loaded again, so endSequence unloads a repeated declaration
// once.
void declareBank(int bank)
{
    for (int i = 0; i < g_run.loadedBankCount; ++i)
        if (g_run.loadedBanks[i] == bank)
            return;
    chrEvePort().loadBank(bank);
    if (g_run.loadedBankCount < static_cast<int>(sizeof g_run.loadedBanks / sizeof g_run.loadedBanks[0]))
        g_run.loadedBanks[g_run.loadedBankCount++] = bank;
}

// Durations count calls of cameraUpdate, which runs twice per step: a tween of 60 takes 30 steps.
// A command that names an actor not in use still takes the camera, even where it then sets no
// tween.
std::int32_t execCameraCommand(const ChrEveCommand& c)
{
    const float* q = p(c);
    float a[3];
    float b[3];
    float to[3];
    static const float kZero[3] = {};
    const CMapCam& ref = g_run.referenceCamera;
    switch (c.opcode) {
    case 6:
        takeCamera();
        // The offset is given relative to the camera's yaw and turned into world axes before it is
        // added.
        chrEveRotateByYaw(a, q[0], q[1], q[2]);
        for (int i = 0; i < 3; ++i)
            to[i] = g_run.lookAt[i] + a[i];
        lookAtTween(to, chrEvePlayerIp(c, 3));
        break;
    case 7:
        takeCamera();
        lookAtTween(q, chrEvePlayerIp(c, 3));
        break;
    case 8:
    // Moves the look-at by the vector from the first actor to the second, plus an offset. With the
    // look-at at x 5 and the actors at 5 and 8, it ends at 8 when the offset is 0.
    case 10:
        takeCamera();
        if (chrEveActorInUse(chrEvePlayerIp(c, 0)) && chrEveActorInUse(chrEvePlayerIp(c, 1))) {
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 0), a);
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 1), b);
            for (int i = 0; i < 3; ++i)
                to[i] = g_run.lookAt[i] + b[i] - a[i] + q[2 + i];
            lookAtTween(to, chrEvePlayerIp(c, 5));
        }
        break;
    case 9:
        takeCamera();
        if (chrEveActorInUse(chrEvePlayerIp(c, 0)) && chrEveActorInUse(chrEvePlayerIp(c, 1)) && chrEveActorInUse(chrEvePlayerIp(c, 2))) {
            float m[3];
            float r[3];
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 0), a);
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 1), b);
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 2), m);
            chrEveRotateByYaw(r, q[3], q[4], q[5]);
            // As above, but toward the midpoint of the second and third actors: look-at 5, first
            // actor 5 and the others at 8 and 10 give 5 + 9 - 5 = 9.
            for (int i = 0; i < 3; ++i)
                to[i] = g_run.lookAt[i] + (b[i] + m[i]) / 2.0f - a[i] + r[i];
            lookAtTween(to, chrEvePlayerIp(c, 6));
        }
        break;
    case 11:
        takeCamera();
        lookAtTween(ref.target, chrEvePlayerIp(c, 0));
        break;
    case 12:
        takeCamera();
        if (chrEveActorInUse(chrEvePlayerIp(c, 0)))
            headingLookAt(chrEvePlayerIp(c, 0), q[1], q[2], q[3], chrEvePlayerIp(c, 4), ref.target, kZero);
        break;
    // The heading comes from the second actor in both cases. With the first actor in use as well,
    // the point also moves by the vector from the first to the second; without it, that shift is
    // left out.
    case 13:
        takeCamera();
        if (!chrEveActorInUse(chrEvePlayerIp(c, 0))) {
            if (chrEveActorInUse(chrEvePlayerIp(c, 1)))
                headingLookAt(chrEvePlayerIp(c, 1), q[2], q[3], q[4], chrEvePlayerIp(c, 5), ref.target, kZero);
        } else if (chrEveActorInUse(chrEvePlayerIp(c, 1))) {
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 0), a);
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 1), b);
            const float extra[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            headingLookAt(chrEvePlayerIp(c, 1), q[2], q[3], q[4], chrEvePlayerIp(c, 5), ref.target, extra);
        }
        break;
    // Stores the current look-at as the base that opcode 15 uses in place of the reference target.
    // The camera must have been taken before, because takeCamera overwrites the whole reference
    // record.
    case 14:
        for (int i = 0; i < 3; ++i)
            g_run.referenceCamera.target2[i] = g_run.lookAt[i];
        break;
    case 15:
        takeCamera();
        if (chrEveActorInUse(chrEvePlayerIp(c, 0)))
            headingLookAt(chrEvePlayerIp(c, 0), q[1], q[2], q[3], chrEvePlayerIp(c, 4), ref.target2, kZero);
        break;
    // The height is the reference camera's, not the actor's. An actor that is not in use sends the
    // view back to the reference target.
    case 16:
        takeCamera();
        if (chrEveActorInUse(chrEvePlayerIp(c, 0))) {
            float rotation[3] = {};
            chrEvePlayerPositionOf(chrEvePlayerIp(c, 0), a);
            chrEveActorGetRotation(chrEvePlayerIp(c, 0), &rotation[0], &rotation[1], &rotation[2]);
            const float r = chrEveWrapDegrees(rotation[2] * kChrEvePlayerDegrees);
            float x = a[0], z = a[2];
            if (r > 45.0f && r <= 135.0f) {
                x = a[2];
                z = a[0];
            } else if (r > 135.0f && r <= 225.0f) {
                x = -a[0];
                z = -a[2];
            } else if (r > 225.0f && r <= 315.0f) {
                x = -a[2];
                z = -a[0];
            }
            to[0] = x;
            to[1] = ref.target[1];
            to[2] = z;
            lookAtTween(to, chrEvePlayerIp(c, 1));
        } else {
            lookAtTween(ref.target, chrEvePlayerIp(c, 1));
        }
        break;
    case 17:
        takeCamera();
        scalarTween(kDistance, mapCamGetDistance(), q[0], chrEvePlayerIp(c, 1));
        break;
    case 18:
        takeCamera();
        scalarTween(kDistance, mapCamGetDistance(), cameraDistance(ref), chrEvePlayerIp(c, 0));
        break;
    case 19: {
        takeCamera();
        const CMapCam& cam = *mapCamGet();
        angleTween(cameraElevationDegrees(cam) + q[0], degreesOf(cam.yaw) + q[1], chrEvePlayerIp(c, 3));
        break;
    }
    case 20:
        takeCamera();
        angleTween(q[0], q[1], chrEvePlayerIp(c, 3));
        break;
    // Elevation is absolute but yaw is relative: at 350 with a turn of 20 the target is 370, so
    // the camera goes on forward instead of swinging back.
    case 21:
        takeCamera();
        angleTween(q[0], currentYawDegrees() + q[1], chrEvePlayerIp(c, 3));
        break;
    case 22:
        takeCamera();
        if (chrEveActorInUse(chrEvePlayerIp(c, 0))) {
            float rotation[3] = {};
            chrEveActorGetRotation(chrEvePlayerIp(c, 0), &rotation[0], &rotation[1], &rotation[2]);
            // The rotation is in radians. An actor at rotation 0 gives -180, wrapped to 180,
            // before the nearest equivalent to the current yaw is chosen.
            float yaw = chrEveWrapDegrees((rotation[1] - kChrEvePlayerPi) * kChrEvePlayerDegrees + q[2]);
            const float current = currentYawDegrees();
            if (yaw != current)
                yaw = chrEveNearestAngle(current, yaw);
            angleTween(q[1], yaw, chrEvePlayerIp(c, 4));
        }
        break;
    case 23: {
        takeCamera();
        // The reference yaw is shifted by whole turns, so the camera goes home the shorter way.
        const float yaw = chrEveNearestAngle(currentYawDegrees(), degreesOf(ref.yaw));
        angleTween(cameraElevationDegrees(ref), yaw, chrEvePlayerIp(c, 0));
        break;
    }
    case 24:
        takeCamera();
        scalarTween(kFov, mapCamGetFov(), clampFloat(q[0], 1.0f, 90.0f), chrEvePlayerIp(c, 1));
        break;
    case 25:
        takeCamera();
        scalarTween(kFov, mapCamGetFov(), cameraFovDegrees(ref), chrEvePlayerIp(c, 0));
        break;
    // Writes the channel directly since nothing is interpolated. A new shake restarts the count,
    // and a duration of 0 or less becomes 1.
    case 26: {
        takeCamera();
        ChrEveTween& shake = g_run.cameraChannels[kShake];
        shake.target[0] = q[0];
        shake.target[1] = q[1];
        const int frames = chrEvePlayerIp(c, 2);
        shake.duration = frames <= 0 ? 1 : frames;
        shake.elapsed = 0;
        shake.active = 1;
        break;
    }
    default:
        break;
    }
    return 1;
}

} // namespace

// ---- tweens and angles ----

void chrEveTweenSet(ChrEveTween* tween, const float start[4], const float target[4], int duration)
{
    if (tween == nullptr)
        return;
    // A duration of 0 or less is stored as 1 with elapsed already 1, so the next update lands on
    // the target and the division never sees 0.
    tween->duration = duration > 0 ? duration : 1;
    tween->elapsed = duration > 0 ? 0 : 1;
    for (int i = 0; i < 4; ++i) {
        tween->start[i] = start[i];
        tween->target[i] = target[i];
    }
    tween->active = 1;
}

// 725 gives 5 and -30 gives 330. The last test is for tiny negative values: -0.000001 + 360 rounds
// to 360 in a float, which has to read as 0.
float chrEveWrapDegrees(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    if (value >= 360.0f || value < 0.0f)
        value = std::fmod(value, 360.0f);
    if (value < 0.0f)
        value += 360.0f;
    return value >= 360.0f ? 0.0f : value;
}

// Answers value shifted by whole turns to within half a turn of the reference. For reference 350
// and value 10, -340 / 360 rounds to -1, so the result is 370. The two tests after it catch
// rounding at the half-turn. A value or reference that is not finite leaves value unchanged.
float chrEveNearestAngle(float reference, float value)
{
    if (!std::isfinite(value) || !std::isfinite(reference))
        return value;
    const float turns = std::round((value - reference) / 360.0f);
    value -= turns * 360.0f;
    if (value - reference > 180.0f)
        value -= 360.0f;
    else if (value - reference < -180.0f)
        value += 360.0f;
    return value;
}

float chrEveCameraYawDegrees() { return degreesOf(mapCamGetYaw()); }

// The angle is in radians whatever the first argument says; that one only selects the unit of the
// result. The base heading is 180 degrees minus the angle. Mode 0 adds the camera's yaw, and mode
// 1 also negates the sum: angle 0 and camera 30 give -210, wrapped to 150. extra is added after
// the negation.
float chrEveHeading(bool radians, float angle, float offset, int mode, float extra)
{
    const float h = -(angle - kChrEvePlayerPi) * kChrEvePlayerDegrees;
    float value = h + offset;
    if (mode == 0)
        value = h + chrEveCameraYawDegrees() + offset;
    else if (mode == 1)
        value = -(h + chrEveCameraYawDegrees() + offset);
    value = chrEveWrapDegrees(value + extra);
    return radians ? value * kToRadians : value;
}

// Depends on how far the rotation is from a multiple of 90, in whole degrees: 0 gives 1, 45 gives
// 1.414, and 30 and 60 both give about 1.276. An actor without a record counts as rotation 0,
// hence factor 1.
float chrEveDiagonalFactor(int actor)
{
    float rotation[3] = {};
    const ChrEveActor* record = chrEveGetActor(actor);
    if (record != nullptr)
        chrEveActorGetRotationDegrees(record, &rotation[0], &rotation[1], &rotation[2]);
    constexpr float kRootTwo = 1.4142135f;
    float a = static_cast<float>(chrEveInt(rotation[1]) % 90) / 45.0f;
    if (a == 1.0f)
        return kRootTwo;
    if (a >= 1.0f)
        a = 2.0f - a;
    if (a < 0.0f)
        a = 0.0f;
    return 1.0f + a * 0.41421357f;
}

// A yaw of 90 degrees turns (1, 0) in x and z into (0, -1). The height passes through unchanged.
void chrEveRotateByYaw(float out[3], float x, float y, float z)
{
    const float yaw = mapCamGetYaw();
    const float c = std::cos(yaw), s = std::sin(yaw);
    out[0] = c * x + s * z;
    out[1] = y;
    out[2] = -s * x + c * z;
}

// The middle output is an angle, the camera's yaw plus the given degrees, not a height; x and z
// are not rotated.
void chrEveYawOffset(float out[3], float x, float degrees, float z)
{
    out[0] = x;
    out[1] = chrEveCameraYawDegrees() + degrees;
    out[2] = z;
}

// ---- the player ----

ChrEvePlayer* chrEveGetPlayer() { return &g_player; }
// This state outlives a sequence. chrEveStart resets part of it, while cameraTaken, snapBack and
// resetFades carry over.
ChrEveRun& chrEveGetRun() { return g_run; }

void chrEveSetStartTimeout(int steps) { g_startTimeout = steps > 0 ? steps : kDefaultStartTimeout; }

// Leaves the player marked as ended, which by itself stops playback. It does none of endSequence's
// work, so camera, actors and banks stay as they are.
void chrEveReset(ChrEvePlayer* player)
{
    if (player == nullptr)
        return;
    player->position = 0;
    player->step = 0;
    player->reservationCount = 0;
    for (int i = 0; i < kChrEveReservations; ++i) {
        player->reservedX[i] = 0.0f;
        player->reservedZ[i] = 0.0f;
    }
    player->keepCamera = 0;
    player->startState = 0;
    player->guestState = 0;
    player->startDelay = 0;
    player->halfStep = 0;
    player->startWait = 0;
    player->ended = 1;
}

// The player reads straight from the caller's array, which must stay unchanged until the sequence
// ends. Null or empty input leaves the player untouched.
void chrEveStart(ChrEvePlayer* player, const ChrEveCommand* commands, int count, CHR_BASE* character, int mode)
{
    if (player == nullptr || commands == nullptr || count <= 0)
        return;
    ChrEvePort& port = chrEvePort();
    chrEveReset(player);
    // Has to follow the reset, which sets ended to 1.
    player->ended = 0;
    player->commands = commands;
    player->commandCount = count;

    for (ChrEveTween& channel : g_run.cameraChannels)
        channel = ChrEveTween{};
    g_run.cameraBackup = *mapCamGet();
    chrEveActorsReset(character);
    efcLoadNonresidentList(commands, count);

    g_run.hasGuest = 0;
    g_run.hasSoundBanks = 0;
    g_run.loadedBankCount = 0;
    // Looks ahead to the first end command so that the start states know what to wait for. The
    // scan does not follow opcodes 105 and 106, so a guest or bank in a skipped stretch counts
    // too.
    for (int i = 0; i < count && commands[i].opcode != 0; ++i) {
        const ChrEveCommand& c = commands[i];
        if (c.opcode == 40)
            g_run.hasGuest = 1;
        if (c.opcode == 95 || c.opcode == 99) {
            // Opcodes 96 and 100 use the same offsets and limits, so a number declared here
            // reaches the same bank when played. Number 1 means bank 29 for opcode 95 and bank 16
            // for opcode 99.
            declareBank(c.opcode == 95 ? chrEvePlayerClampInt(chrEvePlayerIp(c, 0) + 28, 29, 127) : chrEvePlayerClampInt(chrEvePlayerIp(c, 0) + 15, 16, 28));
            g_run.hasSoundBanks = 1;
        }
    }
    if (gameModeTestBit(47))
        mode = 0;
    if (mode == 1 && progGetOption(6) != 1)
        port.showSkillName();
    player->keepCamera = 0;
    port.setMarkerSwitch(0);
    player->startState = 0;
    player->guestState = 0;
    player->startDelay = 0;
}

void chrEveUpdate(ChrEvePlayer* player)
{
    if (player == nullptr)
        return;
    // The second call of each pair moves the camera alone; commands, actors and the step count
    // wait for the next full step.
    if (player->halfStep == 1) {
        player->halfStep = 0;
        if (player->ended == 0)
            cameraUpdate();
        return;
    }
    player->halfStep = 1;
    if (player->ended == 1)
        return;

    switch (player->startState) {
    case 0:
        // The counter goes up only while the preload is unfinished. Passing the limit moves on as
        // well, so a preload that hangs cannot hold the sequence for ever.
        if (efcNonresidentIsLoaded() != 0 || ++player->startWait > g_startTimeout) {
            if (efcNonresidentIsLoaded() == 0)
                diagPrint("chrEveUpdate : the effect preload did not finish; the sequence goes on without it\n");
            player->startWait = 0;
            player->startState = g_run.hasGuest == 1 ? 1 : 2;
        }
        break;
    case 1:
        if (guestStep(player)) {
            player->startWait = 0;
            player->startState = 2;
        } else if (++player->startWait > g_startTimeout) {
            diagPrint("chrEveUpdate : the guest's avatar did not load; the sequence goes on without it\n");
            player->startWait = 0;
            player->startState = 2;
        }
        break;
    case 2:
        player->startState = g_run.hasSoundBanks == 1 ? 3 : 4;
        break;
    case 3:
        // The count starts at 0, so this state costs exactly one step.
        if (++player->startDelay >= 1)
            player->startState = 4;
        break;
    default:
        // Runs what is due in file order. At step 12, commands with frames 10, 12 and 12 run and
        // one with frame 13 stops the loop; anything behind that one waits too, even with a
        // smaller frame.
        while (player->ended == 0) {
            // Opcode 1 asks for this break. Commands that are already due then wait for the next
            // step, and the step count still goes up.
            if (g_run.yieldRequest) {
                g_run.yieldRequest = 0;
                break;
            }
            if (player->position < 0 || player->position >= player->commandCount) {
                // Past the data: the sequence ends as its end command would.
                endSequence(player);
                break;
            }
            const ChrEveCommand& command = player->commands[player->position];
            if (player->step < command.frame)
                break;
            player->position += chrEveExecCommand(player, command);
        }
        player->step += 1;
        break;
    }

    // Drops the borrowed array once the sequence has ended, and skips the camera and actor updates
    // that would follow.
    if (player->ended == 1) {
        player->commands = nullptr;
        return;
    }
    // Comes after the commands, so a tween set in this step already moves in it. It also runs
    // while the start states are waiting.
    cameraUpdate();
    chrEveActorsUpdate();
}

// Answers how many records to advance. An opcode not handled here or passed on counts as one
// record, so unknown commands are stepped over.
std::int32_t chrEveExecCommand(ChrEvePlayer* player, const ChrEveCommand& c)
{
    ChrEvePort& port = chrEvePort();
    const float* q = c.p;
    switch (c.opcode) {
    case 0:
        endSequence(player);
        return 1;
    case 1:
        g_run.yieldRequest = 1;
        return 1;
    case 28:
        savePostFx();
        postFxSetEnabled(chrEvePlayerIp(c, 0));
        return 1;
    case 29:
        savePostFx();
        postFxSetParams(q[0], q[1]);
        return 1;
    case 30:
        // Saving first means that, with no earlier post-effect command, the current levels are
        // written back unchanged.
        savePostFx();
        postFxSetParams(g_run.savedExposure, g_run.savedThreshold);
        return 1;
    case 31:
        // The file gives colours and levels as 0..255, while the fade calls get fractions: 51
        // becomes 0.2.
        fadeSetColor(chrEvePlayerIp(c, 0), q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f);
        return 1;
    case 32:
        fadeStart(chrEvePlayerIp(c, 0), chrEvePlayerIp(c, 2), q[1] / 255.0f);
        return 1;
    case 33:
        fadeStartScreenshot(chrEvePlayerIp(c, 0), chrEvePlayerIp(c, 2), q[1] / 255.0f);
        return 1;
    case 34:
        port.hudSlide(chrEvePlayerIp(c, 0) == 1);
        port.setModelKind(chrEvePlayerIp(c, 0));
        return 1;
    case 94:
        port.playSe(chrEvePlayerIp(c, 0));
        return 1;
    case 96:
        port.playCue(chrEvePlayerClampInt(chrEvePlayerIp(c, 0) + 28, 29, 127), chrEvePlayerIp(c, 1));
        return 1;
    case 97:
        // Only the first change saves the volume, so several in a row still lead back to the
        // original when opcode 98 runs.
        if (!g_run.seVolumeSaved) {
            g_run.savedSeVolume = port.seVolume();
            g_run.seVolumeSaved = 1;
        }
        port.setSeVolume(q[0]);
        return 1;
    case 98:
        // With nothing saved, the current volume is read and written back, which changes nothing.
        if (!g_run.seVolumeSaved)
            g_run.savedSeVolume = port.seVolume();
        g_run.seVolumeSaved = 0;
        port.setSeVolume(g_run.savedSeVolume);
        return 1;
    case 100:
        port.playCue(chrEvePlayerClampInt(chrEvePlayerIp(c, 0) + 15, 16, 28), chrEvePlayerIp(c, 1));
        return 1;
    case 101: {
        const PC_CHR* pc = chrGetPlayer();
        // Character 4 plays from bank 5. Without a player the sum is 1, which the clamp raises to
        // 2.
        port.playCue(chrEvePlayerClampInt((pc != nullptr ? pc->GetChrId() : 0) + 1, 2, 11), chrEvePlayerIp(c, 0));
        return 1;
    }
    case 102:
        g_run.snapBack = 0;
        return 1;
    case 103:
        g_run.resetFades = 0;
        return 1;
    case 104:
        if (PC_CHR* pc = chrGetPlayer()) {
            pc->AddToDamageTotal(0);
            const std::uint64_t hp = pc->GetHp();
            // Both amounts are read before they are set to 0: an HP of 120 and an omoi of 30 add
            // 150 to the total.
            pc->AddToDamageTotal(static_cast<std::int64_t>(hp + pc->GetOmoi()));
            pc->SetOmoi(0, 0);
            pc->SetHp(0, 1);
        }
        return 1;
    case 105:
    case 106: {
        // A skip is at least one record: anything less would repeat the
        // command for ever or run the file backwards.
        const int skip = chrEvePlayerIp(c, 0);
        return skip >= 1 ? skip : 1;
    }
    default:
        break;
    }
    if (c.opcode >= 6 && c.opcode <= 26)
        return execCameraCommand(c);
    if (c.opcode == 27 || (c.opcode >= 35 && c.opcode <= 93))
        return chrEveExecActorCommand(player, c);
    return 1;
}

// No player reads as ended, so a caller waiting for the end does not hang.
std::int32_t chrEveGetState(const ChrEvePlayer* player) { return player != nullptr ? player->ended : 1; }
std::int32_t chrEveIsCameraKept(const ChrEvePlayer* player) { return player != nullptr ? player->keepCamera : 0; }

void chrEveSetSequenceId(ChrEvePlayer* player, std::int32_t id)
{
    if (player != nullptr)
        player->sequenceId = id;
}

// Gives back a camera that endSequence left in place. After a normal end cameraTaken is 0 and this
// has no effect.
void chrEveRestoreCamera()
{
    if (g_run.cameraTaken != 1)
        return;
    *mapCamGet() = g_run.cameraBackup;
    mapCamGet()->sequenceDriven = 0;
    mapCamSetTarget(g_run.lookAt[0], g_run.lookAt[1], g_run.lookAt[2]);
    g_run.cameraTaken = 0;
}

void chrEveSetHasGuest(std::int32_t flag) { g_run.hasGuest = flag; }

// Borrows state 0 of guestStep, which retires the guest and resets the avatar, then puts
// guestState back as it was.
void chrEveRemoveGuest(ChrEvePlayer* player)
{
    if (player == nullptr)
        return;
    const int saved = player->guestState;
    player->guestState = 0;
    guestStep(player);
    player->guestState = saved;
}

// Part 0 is released without asking whether it is loaded; the other parts only when their model
// is. Clearing hasGuest makes a second call do nothing.
void chrEveReleaseGuestAvatar()
{
    if (g_run.hasGuest != 1)
        return;
    if (CAvatarOpt* avatar = getOptAvatar(5))
        for (int part = 0; part < 12; ++part)
            if (CModel* model = avatar->getModel(part); model != nullptr && (part == 0 || model->isModelLoaded()))
                model->release();
    g_run.hasGuest = 0;
}

// ---- the program's own port ----

void ChrEvePort::loadBank(int bank) { sndLoadCueSheet(bank); }
void ChrEvePort::unloadBank(int bank) { sndUnloadCueSheet(bank); }
float ChrEvePort::seVolume() { return sndGetSeVolume(); }
void ChrEvePort::setSeVolume(float volume) { sndSetSeVolume(volume); }
void ChrEvePort::playSe(int number) { sndPlaySe(number); }
void ChrEvePort::playCue(int bank, int cue) { sndPlaySeCue(bank, cue); }

void ChrEvePort::resyncFrameTimer()
{
    g_timeFPS.wait(false);
    g_timeFPS.setFPS(60.0f);
    g_timeFPS.wait(true);
}

void ChrEvePort::modelPosition(CHR_BASE* chr, float x, float y, float z)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetPosition(obj, x, y, z);
}

void ChrEvePort::modelRotation(CHR_BASE* chr, float x, float y, float z)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetRotation(obj, x, y, z);
}

void ChrEvePort::modelScale(CHR_BASE* chr, float x, float y, float z)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetScale(obj, x, y, z);
}

void ChrEvePort::modelColour(CHR_BASE* chr, float r, float g, float b, float a)
{
    if (Ism2Obj* obj = objectOf(chr)) {
        ism2ObjSetColor(obj, r, g, b);
        ism2ObjSetAlpha(obj, a);
    }
}

void ChrEvePort::modelDrawType(CHR_BASE* chr, int type)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetDrawType(obj, type);
}

// A negative motion plays motion 0, because the unsigned conversion would turn -1 into 4294967295.
void ChrEvePort::modelPlayMotion(CHR_BASE* chr, int motion, int playValue)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjPlayAnimation(obj, static_cast<std::uint32_t>(motion < 0 ? 0 : motion), playValue, 0.0f,
                             playValue == 2 ? 2 : 1, 0.0f);
}

void ChrEvePort::modelAnimationSpeed(CHR_BASE* chr, float speed)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetAnimationSpeed(obj, speed);
}

void ChrEvePort::modelAnimationFrame(CHR_BASE* chr, float seconds)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetAnimationFrame(obj, seconds);
}

void ChrEvePort::modelAnimationPaused(CHR_BASE* chr, bool paused)
{
    if (Ism2Obj* obj = objectOf(chr))
        ism2ObjSetAnimationPaused(obj, paused);
}

int ChrEvePort::modelVisible(CHR_BASE* chr)
{
    CModel* model = chr != nullptr ? chrGetModel(chr) : nullptr;
    return model != nullptr && model->isVisible() ? 1 : 0;
}

// Works on the model itself, so unlike the calls above it does not need the model to have an
// object yet.
void ChrEvePort::modelSetVisible(CHR_BASE* chr, int visible)
{
    if (CModel* model = chr != nullptr ? chrGetModel(chr) : nullptr)
        model->setVisible(visible);
}

ChrEvePort& chrEvePort() { return *g_port; }

// Answers null when the built-in port was in use, and null installs that port again, so passing
// the result back later restores what was there. The port is not owned and must live as long as it
// is installed.
ChrEvePort* chrEvePortInstall(ChrEvePort* port)
{
    ChrEvePort* previous = g_port == &g_ownPort ? nullptr : g_port;
    g_port = port != nullptr ? port : &g_ownPort;
    return previous;
}
