/*
 * Hands out two separate process-wide recursive mutexes, each constructed thread-safely on first
 * call.
 */
#include "ApplicationLayer/Win32/ProcessLocks.h"

std::recursive_mutex& textConversionLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& fileLock()
{
    static std::recursive_mutex lock;
    return lock;
}
