#include "ApplicationLayer/Win32/Startup/ServiceStubs.h"

#include "SystemLayer/core/memory/GameMemory.h"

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

void kvSystemInit() {}
namespace {
KvCameraSetHook g_kvCameraSet = nullptr;
} // namespace
void kvSetCameraHooks(KvCameraQueryHook, KvCameraSetHook set) { g_kvCameraSet = set; }
void kvSetCamera(const float position[3], const float angles[3], const float* record)
{
    if (g_kvCameraSet != nullptr)
        g_kvCameraSet(position, angles, record);
}
std::int32_t kvCoreStartTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvCoreEndTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvCoreSoundTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvExecBegin3DTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvExec3DTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvExecBGTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvExec2DTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvExecWinFrontTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }

bool memGameSoundCore()
{
    static void* work = nullptr;
    if (work == nullptr)
        work = GameMemory::allocInterface(8, "memGameSoundCore");
    return work != nullptr;
}

void memScriptData(Stcm2Vm*) {}
void advInit() {}

void keyGuideInit() {}
void keyGuideHide() {}
void keyGuideTerm() {}

mmHandle* mmPlaySE(std::int32_t, std::int32_t, float) { return nullptr; }
void mmPlaySystemSE(std::int32_t, std::int32_t) {}
float sndGetSeVolume() { return 1.0f; }
std::int32_t multimediaTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }
std::int32_t kvLoaderTaskProc(TaskManager*, std::int32_t, Task*) { return 0; }

void memMemoryCard() {}
void memMemoryCardRelease() {}
