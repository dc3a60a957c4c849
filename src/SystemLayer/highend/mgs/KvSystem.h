// The KV system: the joint-object animation runtime with its script machine,
// brought up once by the game core set-up and driven by eight tasks: the
// core start task (time step, catch-up passes, the script pass), five draw
// tasks that each draw one draw layer inside one render pass, the core end
// task (global wave update) and the core sound task (sound link upkeep).
//
//   task              parent          render pass          draw layer
//   MgsExecBegin3D    DrawEffect      3D, pass 1           4
//   MgsExec3D         DrawEffect      3D, pass 2           2
//   MgsExecBG         DrawSolidBG     2D, pass 0           3
//   MgsExec2D         DrawScreen      2D, pass 3           1
//   MgsExecWinFront   DrawWinFront    2D, pass 4           6
// Layer 0 objects update and draw inside the script pass; layer 5 objects
// only in catch-up passes.
//
// Main thread only.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;
struct Stcm2Vm;

constexpr std::uint32_t kKvThreads = 1600;
constexpr std::uint32_t kKvRunOrders = 2000;
constexpr std::uint32_t kKvObjects = 1600;
constexpr std::uint32_t kKvKindSlots = 6400;
constexpr std::uint32_t kKvSoundLinks = 26;

// Brings the whole runtime up, in order: the script and joint-system
// allocators ("_stcm2Alloc", "_JS_Alloc" from memResource), the script
// system, "KVP_SYSTEM_DATA", the joint system, the KV opcodes, the time step,
// the sound links, the upload rows of KV data, MGP2 and MA, the MA shader
// sets and the TI text system.
void kvSystemInit();
// Releases the joint system, "KVP_SYSTEM_DATA", the script system and the
// sound link table.
void kvSystemTerm();

// The game's camera query and setter: the query gives the eye, the angles,
// the field of view in radians, near, far and the screen size; the setter
// takes the target, the angles and a record whose first float is the distance.
using KvCameraQueryHook = bool (*)(float eye[3], float angles[3], float* fovRadians, float* nearZ, float* farZ,
                                   std::int32_t* screenWidth, std::int32_t* screenHeight);
using KvCameraSetHook = void (*)(const float target[3], const float angles[3], const float* record);
void kvSetCameraHooks(KvCameraQueryHook query, KvCameraSetHook set);
KvCameraQueryHook kvGetCameraQueryHook();
// Calls the installed setter; nothing without one.
void kvSetCamera(const float position[3], const float angles[3], const float* record);

// One frame of the core start task at a frame factor: the time step, then
// trunc(factor) - 1 catch-up passes that update without drawing, then the
// script pass, which runs at least once even when the factor is below 1.
void kvCoreStart(Stcm2Vm* vm, float frameFactor);
// Draws one draw list: speech balloons ("hokidasi") and haze ("moya") first.
void kvDrawLayer(Stcm2Vm* vm, int layer);
bool kvIsBalloonKind(Stcm2Vm* vm, int object);

std::int32_t kvCoreStartTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvCoreEndTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvCoreSoundTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvExecBegin3DTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvExec3DTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvExecBGTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvExec2DTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t kvExecWinFrontTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// The upload rows of KV data (type 4) and MGP2 (type 2).
void kvInstallUploadRows();
