// The battle camera: ten eased values (eye x, y, z, look-at x, y, z, up x,
// y, z, zoom) kept in the camera block of the battle record, stepped once a
// frame by the battle task and applied to the 3D scene camera and the KV
// system, with the preset moves of the battle's moments and a slow orbit.
//
// World coordinates: x across the field (player 0's side negative), y up, z
// along the rows; one cell measures 1.1875. The applied eye lies on the line
// from the look-at point through the eye, scaled by the zoom.
//
// Every setter takes a duration in frames and easing flags; a duration of 0
// or less sets the value at once and stops that tween. Nothing happens
// without a battle.
#pragma once

#include <cstdint>

struct BattleUnit;

// Tween indexes in the camera block.
enum : int {
    kCameraEyeX = 0,
    kCameraEyeY = 1,
    kCameraEyeZ = 2,
    kCameraLookX = 3,
    kCameraLookY = 4,
    kCameraLookZ = 5,
    kCameraUpX = 6,
    kCameraUpY = 7,
    kCameraUpZ = 8,
    kCameraZoom = 9,
};

// Tween flags; the easing flags are also what the setters take.
inline constexpr std::uint32_t kCameraRunning = 0x1;
inline constexpr std::uint32_t kCameraEaseIn = 0x2;
inline constexpr std::uint32_t kCameraEaseOut = 0x4;
// Camera block flags.
inline constexpr std::uint32_t kCameraPresetPending = 0x2;
inline constexpr std::uint32_t kCameraOrbitOn = 0x4;

void batSetCameraEye(float x, float y, float z, int frames, std::uint32_t ease);
void batSetCameraEyeX(float value, int frames, std::uint32_t ease);
void batSetCameraEyeY(float value, int frames, std::uint32_t ease);
void batSetCameraEyeZ(float value, int frames, std::uint32_t ease);
void batSetCameraLookAt(float x, float y, float z, int frames, std::uint32_t ease);
void batSetCameraUp(float x, float y, float z, int frames, std::uint32_t ease);
// A zoom of 0.02 or less becomes 0.02.
void batSetCameraZoom(float value, int frames, std::uint32_t ease);

// The battle task's per-frame step: the orbit when it is on, then the
// tweens; the scene camera is touched only when a tween ran.
void batUpdateCamera();
// Steps the ten tweens; true when at least one ran.
bool batUpdateCameraTweens();
// Gives the scene camera the zoomed eye, the look-at point and the up
// vector, and the KV system the unzoomed eye with its elevation and heading.
void batApplyCamera();
// False while any tween runs; otherwise the pending preset is cleared and
// true (also without a battle).
bool batIsCameraIdle();

// Presets.
// Eye (0, 4, 7.5), look-at 0, up y, zoom 1.5 at once and applied; orbit off.
void batResetCamera();
// Eye x 0 and y 5 eased in, z 0.5 eased out, look-at 0, up y and zoom 1
// eased in, over the frames; orbit off.
void batCameraHome(int frames);
// The default view (eye (0, 4, 5.5), look-at 0, zoom 1) eased out over the
// frames, only while no preset move is pending; with frames above 0 a preset
// move is then pending until the camera is idle; orbit off.
void batCameraDefault(int frames);
// Look at the unit's model raised by dy (its cell at height dy without a
// model); the pending preset cleared; orbit off.
void batCameraLookAtUnit(const BattleUnit* unit, float dy, int frames, std::uint32_t ease);
// To the play event's unit over 40 frames: eye (0, 4, 5.5) and zoom 0.75,
// or closer, eye (0, 3, 5.5) and zoom 0.5.
void batCameraToEventUnit();
void batCameraToEventUnitClose();
// From the current player's side: eye (-+5.6, 5, 0) at the unit, zoom 0.5, 40 frames.
void batCameraToUnitFromSide(const BattleUnit* unit);
// The slow orbit: on with an angle in degrees, or off.
void batSetCameraOrbit(bool on, float degrees);
