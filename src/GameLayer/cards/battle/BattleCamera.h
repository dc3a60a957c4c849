// The battle camera: ten eased values (eye x, y, z, look-at x, y, z, up x,
// y, z, zoom) kept in the camera block of the battle record and stepped each
// frame, with the preset moves of the battle's moments.
//
// Until the stage and camera are built, the bodies behind this header are a
// stand-in (BattleCameraStandIn.cpp) that is still at once: a setter stores
// its value as the tween's current value and target and records its frame
// count in the tween's duration, so a test reads the pose asked for and over
// how many frames; batIsCameraIdle is always true.
#pragma once

#include <cstdint>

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

// Easing flags of a camera move.
inline constexpr std::uint32_t kCameraEaseIn = 0x2;
inline constexpr std::uint32_t kCameraEaseOut = 0x4;

// A duration of 0 or less sets the value at once and stops that tween.
void batSetCameraEye(float x, float y, float z, int frames, std::uint32_t ease);
void batSetCameraLookAt(float x, float y, float z, int frames, std::uint32_t ease);
void batSetCameraUp(float x, float y, float z, int frames, std::uint32_t ease);
// A zoom of 0.02 or less becomes 0.02.
void batSetCameraZoom(float value, int frames, std::uint32_t ease);
// The default view (eye (0, 4, 5.5), look-at 0, zoom 1) over the frames,
// only while no preset move is pending; with frames above 0 a preset move
// is then pending until the camera is idle.
void batCameraDefault(int frames);
// False while any tween runs; otherwise the pending preset is cleared and
// true (also without a battle).
bool batIsCameraIdle();
