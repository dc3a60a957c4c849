// The GAME archive of the event-scene tests without the booted game: the
// request events' archive, with a cue sheet for the sound-effect manager.
#pragma once

#include "support/RequestEventArchive.h"

namespace advtest {

inline constexpr const char* kAdvTestSheetPath = "/EVENT/SE/0003.acb";
inline constexpr std::int32_t kAdvTestSheet = 3;

// Mounts it the first time; false when it cannot be mounted.
inline bool mountAdvGameArchive()
{
    return testsupport::mountRequestEvents({}, {{kAdvTestSheetPath, {'a', 'c', 'b'}}});
}

} // namespace advtest
