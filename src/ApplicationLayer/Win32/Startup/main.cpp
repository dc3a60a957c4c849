// Process entry. The program reads neither its command line nor environment
// variables of its own; everything happens in appMain.
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "Platform/ProcessHeap.h"

namespace {
constexpr int kShowNormal = 1;
}

int main()
{
    // Before anything allocates: memory a frame frees stays for the next.
    platform::heapKeepBetweenFrames();
    // The program's own code throws nothing; anything thrown from a library
    // ends the process with -1 rather than an abort.
    try {
        return appMain(nullptr, nullptr, u"", kShowNormal);
    } catch (...) {
        return -1;
    }
}
