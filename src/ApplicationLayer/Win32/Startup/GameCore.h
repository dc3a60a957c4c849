// The game core: the record "memGameCore", which holds the game camera, and
// the fixed skeleton of a frame's work under "gtfWork".
//
// Sibling tasks run highest priority first (equals in creation order), so the
// pass tasks made here fix the order of a frame: the animation markers, then
// one task per drawing stage from the shadow to the window front. Each pass
// task selects its gpt render pass when it runs and lets its children run
// right after it, so a module draws into a stage by hanging its task under
// that stage's pass task:
//
//   -10 IsmAnmStart, FaceAnmStart   markers (their children run)
//  -998 FaceAnmEnd, -999 IsmAnmEnd  markers
// -1000 DrawShadow                  nothing selected
// -1100 DrawSolidEdge               3D pass 1; then the pending camera update
// -1500 DrawSolidBG                 2D pass 0 (behind everything)
// -2000 DrawSolid, -3000 DrawEffect 3D pass 2 (in front of the models)
// -4000 DrawPostEffect, -5000 DrawScreen  2D pass 3
// (-100000 "Window" draws the windows in 2D pass 3 and leaves it selected,
//  so the popups and card draws after it show over every screen)
// -120000 DrawWinFront              2D pass 4 (window front)
//
// The game camera lives in the record; the KV system and the game read and
// set it through the camera functions below. It reaches the render
// environment's 3D scene camera only when parameters are marked pending
// (gameSetCameraParams), at the next "DrawSolidEdge". Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/core/TaskTree.h"

// The pass tasks, in creation order.
enum GamePassTask : int {
    kGamePassIsmAnmStart,
    kGamePassIsmAnmEnd,
    kGamePassFaceAnmStart,
    kGamePassFaceAnmEnd,
    kGamePassDrawShadow,
    kGamePassDrawSolidBG,
    kGamePassDrawSolidEdge,
    kGamePassDrawSolid,
    kGamePassDrawEffect,
    kGamePassDrawPostEffect,
    kGamePassDrawScreen,
    kGamePassDrawWinFront,
    kGamePassTaskCount,
};

struct GameCore {
    std::int32_t screenWidth;
    std::int32_t screenHeight;
    float target[3];
    float angles[3]; // pitch, yaw, roll in radians
    float distance;
    float nearZ;
    float fov; // degrees
    float farZ;
    float aspect;
    std::uint8_t paramsPending;
    float extras[2];
    float vector[4];
    Task* passTasks[kGamePassTaskCount];
};

// Once, from the boot task: the record with the camera defaults, the KV
// system with the camera hooks, the pass tasks, the core tasks, the game
// script data and the event-scene system. False when the record exists
// already or cannot be allocated.
bool gameCoreSetup();
// The record, null before gameCoreSetup.
GameCore* gameCoreGet();

// The KV core tasks under "gtfWork" and the KV draw tasks under their pass
// tasks (called by gameCoreSetup).
void gameCreateCoreTasks();

// A task under "DrawScreen", "DrawSolid" or "DrawSolidBG" (no create or
// destroy call, type 0); null before gameCoreSetup or when the pool is full.
Task* gameCreateDrawScreenTask(const char* name, std::int32_t priority, TaskCallback callback, void* data);
Task* gameCreateDrawSolidTask(const char* name, std::int32_t priority, TaskCallback callback, void* data);
Task* gameCreateDrawSolidBGTask(const char* name, std::int32_t priority, TaskCallback callback, void* data);

// The device's average frames per second; callers use 60 / it as their time factor.
float gameGetFrameRate();

// These write the record only: the camera node takes them the next time
// parameters are pending.
float gameGetCameraFov(); // degrees
void gameSetCameraFov(float degrees);
void gameSetCameraNear(float value);
void gameSetCameraFar(float value);
// Stores the camera's look-at values and marks the parameters pending; at the
// next "DrawSolidEdge" the 3D scene camera takes the perspective and looks
// with, in order, (x, y, z, extra1, extra2, vector[0..3]) as its eye, target
// and up.
void gameSetCameraParams(float x, float y, float z, float extra1, float extra2, const float vector[4]);

// The camera hooks of the KV system. The query gives the eye (the target
// moved back by the distance along the pitch and yaw; roll does not move
// it), the angles, the field of view in radians, near, far and the screen
// size; true once the record exists. The setter stores target, angles and
// the distance (the first float of `record`), raising it to at least 0.01.
bool gameCameraQuery(float eye[3], float angles[3], float* fovRadians, float* nearZ, float* farZ,
                     std::int32_t* screenWidth, std::int32_t* screenHeight);
void gameCameraSet(const float target[3], const float angles[3], const float* record);
