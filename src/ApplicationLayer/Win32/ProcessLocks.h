// The process-wide locks. (Stand-in until the start-up's own land.)
#pragma once

#include <mutex>

// Every locale-dependent text conversion.
std::recursive_mutex& textConversionLock();
// Every pack archive operation and every save slot file read and write.
std::recursive_mutex& fileLock();
