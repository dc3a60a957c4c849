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

void memMemoryCard() {}
void memMemoryCardRelease() {}
