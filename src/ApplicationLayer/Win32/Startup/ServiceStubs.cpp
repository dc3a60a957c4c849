#include "ApplicationLayer/Win32/Startup/ServiceStubs.h"

namespace {
bool g_mmRunning = false;
bool g_wndRunning = false;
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

std::uint32_t wndGetWorkSize() { return 930392; }
bool wndInit(const WndInitParams* params)
{
    if (g_wndRunning || params == nullptr || params->work == nullptr || params->size < wndGetWorkSize())
        return false;
    g_wndRunning = true;
    return true;
}

bool kvlInit(int workCount) { return workCount > 0; }
void kvSystemTerm() {}

std::int32_t gameStarterTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
void gameShutdown() {}
