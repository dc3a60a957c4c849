#include "ApplicationLayer/Win32/Startup/ServiceStubs.h"

#include "SystemLayer/core/memory/GameMemory.h"

void sysPauseMovies(int) {}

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

void memMemoryCard() {}
void memMemoryCardRelease() {}
