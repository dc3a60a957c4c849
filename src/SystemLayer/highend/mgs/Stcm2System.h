// The script system: the one Stcm2Vm with its thread table, the queue of free
// thread numbers, the run order of threads and the per-frame pass that runs
// every scripted joint object and sorts the objects into their draw layers.
// Thread number i is the script of joint object i.
#pragma once

#include "SystemLayer/highend/mgs/ReplaceableAllocator.h"

#include <cstddef>
#include <cstdint>

#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

struct Stcm2Counts {
    std::uint32_t threads;   // N (1600 in the game)
    std::uint32_t runOrders; // L (2000 in the game)
};

using Stcm2AllocFunction = MgsAllocFunction;
using Stcm2FreeFunction = MgsFreeFunction;

// Allocation and release for all script memory; the C library's without.
// Set before stcm2SystemInit.
void stcm2SetAllocator(Stcm2AllocFunction alloc, Stcm2FreeFunction free);
// Creates the system (nothing when it exists) and resets it; false when
// memory runs out.
bool stcm2SystemInit(Stcm2Counts counts);
void stcm2SystemReset(Stcm2Vm* vm);
void stcm2SystemTerm();
// The published system, null before stcm2SystemInit.
Stcm2Vm* stcm2GetSystem();

// Starts a thread at an exported label of the image on a free object for the
// owner, with a run order; the thread number, or -1 when no number is free or
// the image cannot start threads at that label.
int stcm2StartThread(Stcm2Vm* vm, std::uint8_t* image, std::size_t size, const char* label, JsOwner owner,
                     std::int32_t runOrder);
int stcm2EndThread(Stcm2Vm* vm, int i);
void stcm2EndAllThreads(Stcm2Vm* vm);
int stcm2EndThreadsOfOwner(Stcm2Vm* vm, JsOwner owner);
int stcm2EndThreadsOfImage(Stcm2Vm* vm, const std::uint8_t* image);
bool stcm2IsOwnerIdle(JsOwner owner);
// The first step of releasing an owner's files: forced, its threads end at
// once; otherwise it waits for them to finish. True once the owner runs none.
bool stcm2OwnerStopped(JsOwner owner, bool force);
// Run order of thread i: 1 when r is in range, else -1 with r clamped.
int stcm2SetThreadLayer(int i, std::int32_t r);
void stcm2SetCatchUp(bool flag);
bool stcm2IsCatchUp();

// The per-frame pass.
void stcm2RunAll(Stcm2Vm* vm);
// This frame's draw list of a layer 1 to 6 and its length.
const Stcm2DrawEntry* stcm2GetDrawList(Stcm2Vm* vm, int layer, int* count);

// For handlers.
int stcm2GetCurrentIndex(Stcm2Vm* vm);
JsOwner stcm2GetOwnerKey(Stcm2Vm* vm);
// Argument n as an object number (-1: the running object) or an owner
// (negative: the running object's owner).
int stcm2GetArgObject(Stcm2Vm* vm, int n);
JsOwner stcm2GetArgOwner(Stcm2Vm* vm, int n);
std::int32_t stcm2GetThreadLayer(Stcm2Vm* vm);

void stcm2RegisterThreadOpcodes(ScriptOpcodeTable* table);
