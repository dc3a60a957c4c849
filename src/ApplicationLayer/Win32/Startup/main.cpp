// Process entry. The program reads no environment variables of its own; its
// command line carries the switches of the run (see appStartup), everything
// else happens in appMain.
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "Platform/ProcessHeap.h"

#include <string>

namespace {
constexpr int kShowNormal = 1;
}

int main(int argc, char** argv)
{
    // Before anything allocates: memory a frame frees stays for the next.
    platform::heapKeepBetweenFrames();
    // The program's own code throws nothing; anything thrown from a library
    // ends the process with -1 rather than an abort.
    try {
        // The arguments after the program's name, joined by spaces (the
        // switches are plain ASCII words).
        std::u16string commandLine;
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                commandLine.push_back(u' ');
            for (const char* c = argv[i]; *c != '\0'; ++c)
                commandLine.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
        return appMain(nullptr, nullptr, commandLine.c_str(), kShowNormal);
    } catch (...) {
        return -1;
    }
}
