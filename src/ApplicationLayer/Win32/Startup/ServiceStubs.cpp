#include "ApplicationLayer/Win32/Startup/ServiceStubs.h"

namespace {
bool g_mmRunning = false;
} // namespace

void sysPauseMovies(int) {}
void sysPauseSound(int) {}

bool mmInit(const MmAllocatorPair* pair)
{
    if (g_mmRunning || pair == nullptr || (pair->interfaceHeap == nullptr && pair->resourceHeap == nullptr))
        return false;
    g_mmRunning = true;
    return true;
}

bool kvlInit(int workCount) { return workCount > 0; }
void kvSystemTerm() {}

std::int32_t gameStarterTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
void gameShutdown() {}
