// Stand-in until the scratch play itself lands: every start is refused, and a
// record given holds the final result -1 at once, so an opener that polls it
// goes on.
#include "GameLayer/cards/Kosuri/KosuriPlay.h"

#include <cstring>

std::int32_t VxExecKosuri(VxKosuriWork* record, const std::uint8_t*, std::uint32_t)
{
    if (record == nullptr)
        return -1;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->finalResult = -1;
    return -1;
}
