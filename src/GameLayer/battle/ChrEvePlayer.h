// The action-sequence player: runs one loaded command array on the dungeon
// map against the map camera, the screen fades, the post effect, the sounds
// and up to 300 actors (ChrEveActors.h).
//
// chrEveUpdate runs once per display frame, called by the dungeon view's
// per-frame update only. Commands run on every second call (30 steps a
// second at 60 frames a second; a command's frame counts those steps); the
// sequence camera's five channels advance on every call. Before the first
// step the start-up sub-states wait for the effect preload (0), load the
// guest's avatar when the file places the guest (1), and give declared sound
// banks one step (2, 3); a preload or guest load that never reports done is
// given up after a time-out and reported.
//
// Camera channels: 0 look-at point, 1 distance, 2 angles (elevation, yaw in
// degrees), 3 field of view (degrees), 4 shake. The first camera command
// takes the camera (a reference copy and the sequence's mode); the end gives
// it back from the copy taken at the start, unless the camera is kept.
#pragma once

#include <cstdint>

#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/dungeon/MapCamera.h"

class CHR_BASE;

constexpr int kChrEveReservations = 30;
constexpr int kChrEveSlots = 110;

// The interpolation record of the camera channels and the actor tracks. The
// motion modifiers are used by actor position tracks only.
struct ChrEveTween {
    float target[4] = {};
    float start[4] = {};
    float current[4] = {};
    float vibration[3] = {};
    std::int32_t rampIn = 1;
    std::int32_t rampOut = 1;
    float pivot[3] = {};
    std::uint8_t usePivot = 0;
    float velocity[3] = {};
    float gravity[3] = {};
    std::uint8_t ballistic = 0;
    float jitter[3] = {};
    std::int32_t jitterCount = 0;
    float finalRotation[3] = {};
    std::uint8_t hasFinalRotation = 0;
    std::int32_t duration = 1;
    std::int32_t elapsed = 0;
    std::int32_t active = 0;
    std::int32_t updated = 0;
    std::int32_t index = 0;
};

// Sets a tween: duration d (1 when d is 0, elapsed then 1), start and target.
void chrEveTweenSet(ChrEveTween* tween, const float start[4], const float target[4], int duration);

struct ChrEvePlayer {
    std::int32_t reservationCount = 0;
    float reservedX[kChrEveReservations] = {};
    float reservedZ[kChrEveReservations] = {};
    std::int32_t slotVisible[kChrEveSlots] = {};
    CHR_BASE* target = nullptr;
    std::int32_t position = 0;
    std::int32_t step = 0;
    std::int32_t unused = 0;
    std::int32_t sequenceId = 0;
    std::int32_t ended = 1;
    std::int32_t cleared = 0;
    const ChrEveCommand* commands = nullptr;
    std::int32_t keepCamera = 0;
    std::int32_t startState = 0;
    std::int32_t guestState = 0;
    std::int32_t startDelay = 0;
    std::uint8_t halfStep = 0;
    // The records the array holds: a position at or past it ends the sequence.
    std::int32_t commandCount = 0;
    // Steps spent waiting in start-up sub-states 0 and 1 (the time-out).
    std::int32_t startWait = 0;
};

// The sequence's run values beside the player.
struct ChrEveRun {
    std::int32_t cameraTaken = 0;
    std::int32_t seVolumeSaved = 0;
    float savedSeVolume = 0.0f;
    std::uint8_t yieldRequest = 0;
    std::int32_t hasGuest = 0;
    std::int32_t hasSoundBanks = 0;
    std::int32_t postFxSaved = 0;
    float savedExposure = 0.0f;
    float savedThreshold = 0.0f;
    CMapCamEx cameraBackup;
    ChrEveTween cameraChannels[5];
    CMapCamEx referenceCamera;
    float lookAt[3] = {};
    std::int32_t snapBack = 1;
    std::int32_t resetFades = 1;
    // The banks this sequence loaded, unloaded at its end.
    std::int32_t loadedBanks[128] = {};
    std::int32_t loadedBankCount = 0;
};

ChrEvePlayer* chrEveGetPlayer();
ChrEveRun& chrEveGetRun();

// Starts a loaded sequence of count commands for a character; mode 1 also
// shows the skill's name while it plays.
void chrEveStart(ChrEvePlayer* player, const ChrEveCommand* commands, int count, CHR_BASE* character, int mode);
void chrEveUpdate(ChrEvePlayer* player);
// Executes one command; the records to advance (at least 1).
std::int32_t chrEveExecCommand(ChrEvePlayer* player, const ChrEveCommand& command);
std::int32_t chrEveGetState(const ChrEvePlayer* player);
std::int32_t chrEveIsCameraKept(const ChrEvePlayer* player);
void chrEveSetSequenceId(ChrEvePlayer* player, std::int32_t id);
void chrEveReset(ChrEvePlayer* player);
void chrEveRestoreCamera();
void chrEveSetHasGuest(std::int32_t flag);
// The guest taken off the map (the first step of its avatar load).
void chrEveRemoveGuest(ChrEvePlayer* player);
void chrEveReleaseGuestAvatar();
// Steps past which start-up stops waiting for the effect preload or the
// guest avatars (tests shorten it).
void chrEveSetStartTimeout(int steps);

// ---- angles ----

// h = -(angle - pi) in degrees; mode 2 adds offset, mode 0 adds the camera
// yaw and offset, mode 1 negates that; then extra, wrapped into [0, 360);
// radians when asked.
float chrEveHeading(bool radians, float angle, float offset, int mode, float extra);
// 1 along the grid axes, sqrt 2 on the diagonals, by the actor's yaw.
float chrEveDiagonalFactor(int actor);
float chrEveWrapDegrees(float value);
float chrEveNearestAngle(float reference, float value);
// The offset turned by the map camera's yaw.
void chrEveRotateByYaw(float out[3], float x, float y, float z);
void chrEveYawOffset(float out[3], float x, float degrees, float z);
float chrEveCameraYawDegrees();

// ---- what the sequences drive outside the battle layer ----

// The services of the dungeon's other shares that the player and the actor
// commands call. The installed port forwards to what the program has; tests
// install one that records.
class ChrEvePort {
public:
    virtual ~ChrEvePort() = default;
    // Sound banks (cue sheets) declared by a sequence, the effect volume.
    virtual void loadBank(int bank);
    virtual void unloadBank(int bank);
    virtual float seVolume();
    virtual void setSeVolume(float volume);
    virtual void playSe(int number);
    virtual void playCue(int bank, int cue);
    // The frame timer's 60-frames-a-second period started again.
    virtual void resyncFrameTimer();
    // The skill-name window's show byte; the HUD's slide; the map model's
    // kind and whether the floor's map model shows (the loop's companion
    // flag gets the opposite); the player's status markers.
    virtual void showSkillName() {}
    virtual void hudSlide(bool in) {}
    virtual void setModelKind(int kind) {}
    virtual void showMapModel(bool show) {}
    virtual void setMarkerSwitch(int value) {}
    virtual void showStatusMarkers(bool show) {}
    // The dungeon loop's keep-camera flag.
    virtual bool loopKeepsCamera() { return false; }
    // A number popup of kind at a world position.
    virtual void damagePopup(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int kind) {}
    // The ghost set up as support slot 5 from the current player.
    virtual void setUpGuest() {}
    // A character's model.
    virtual void modelPosition(CHR_BASE* chr, float x, float y, float z);
    virtual void modelRotation(CHR_BASE* chr, float x, float y, float z);
    virtual void modelScale(CHR_BASE* chr, float x, float y, float z);
    virtual void modelColour(CHR_BASE* chr, float r, float g, float b, float a);
    virtual void modelDrawType(CHR_BASE* chr, int type);
    virtual void modelPlayMotion(CHR_BASE* chr, int motion, int playValue);
    virtual void modelAnimationSpeed(CHR_BASE* chr, float speed);
    virtual void modelAnimationFrame(CHR_BASE* chr, float seconds);
    virtual void modelAnimationPaused(CHR_BASE* chr, bool paused);
    virtual void modelAnimationOption(CHR_BASE* chr, int flag, float factor) {}
    virtual int modelVisible(CHR_BASE* chr);
    virtual void modelSetVisible(CHR_BASE* chr, int visible);
    virtual void modelShadow(CHR_BASE* chr, bool on) {}
    // A great boss's model attached to the scene or detached.
    virtual void bossAttach(CHR_BASE* chr, bool attached) {}
};

ChrEvePort& chrEvePort();
// Installs a port (null restores the program's own); returns the previous one.
ChrEvePort* chrEvePortInstall(ChrEvePort* port);
