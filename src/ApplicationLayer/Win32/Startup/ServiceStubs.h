// Stand-ins for the services of other issues that the start-up order, the
// frame loop and the window procedure call before those services exist.
// Each answers success and does nothing else. When a service lands, its
// owner declares it in its own header, deletes the stand-in here and in
// ServiceStubs.cpp, and makes the callers include the real header.
//
// These are compiled into every program that links vl_startup (as objects,
// not from the archive), so any layer may call them.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;
class CLibAmasNamed;

// ---- pause hooks of the movie object and the sound engine (sound, voice and movies)
void sysPauseMovies(int set);
void sysPauseSound(int set);

// ---- multimedia core (sound, voice and movies) --------------------------------
struct MmAllocatorPair {
    CLibAmasNamed* interfaceHeap;
    CLibAmasNamed* resourceHeap;
};
// False when it runs already or no allocator is given.
bool mmInit(const MmAllocatorPair* pair);

// ---- KV loader (KV, MA and MGP2) ------------------------------------------------
bool kvlInit(int workCount);
void kvSystemTerm();

// ---- boot sequence ------------------------------------------------------------
// The "GameStarter" task's callback; the stand-in waits for ever.
std::int32_t gameStarterTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
void gameShutdown();
