/*
 * Holds the game's save data block and system flags in static storage, with one flag that says
 * whether the core exists. Creating clears everything, and until then, or after release, the
 * accessors give null or false and writes are ignored. The part stack is not a separate object but
 * a view into the save data at a fixed offset.
 */
#include "GameLayer/system/DataBaseStandIn.h"

#include <bitset>
#include <cstring>

#include "GameLayer/system/PartShift.h"

namespace {

constexpr std::size_t kSystemFlagCount = 8192;

struct StandInCore {
    bool exists = false;
    alignas(8) std::uint8_t saveDataGame[kSaveDataGameSize] = {};
    std::bitset<kSystemFlagCount> systemFlags;
};
StandInCore g_core;

// Keeps the part stack view inside the buffer; a larger PartStack or a smaller buffer stops the
// build.
static_assert(kPartStackOffset + sizeof(PartStack) <= kSaveDataGameSize);

} // namespace

bool dbCreateCore()
{
    if (g_core.exists)
        return false;
    std::memset(g_core.saveDataGame, 0, sizeof(g_core.saveDataGame));
    g_core.systemFlags.reset();
    g_core.exists = true;
    return true;
}

// The clear also covers the part stack inside the buffer, so the shift flag is set after it.
// System flags keep their values here, unlike in dbCreateCore.
void dbCoreSetup()
{
    if (!g_core.exists)
        return;
    std::memset(g_core.saveDataGame, 0, sizeof(g_core.saveDataGame));
    partSetShiftFlag();
}

bool dbCoreRelease()
{
    if (!g_core.exists)
        return false;
    // Only the mark is dropped. The bytes stay until dbCreateCore clears them, so pointers
    // obtained earlier still point at the static buffer.
    g_core.exists = false;
    return true;
}

bool dbCoreExists() { return g_core.exists; }

std::uint8_t* dbGetSaveDataGame() { return g_core.exists ? g_core.saveDataGame : nullptr; }

PartStack* dbGetPartState()
{
    return g_core.exists ? reinterpret_cast<PartStack*>(g_core.saveDataGame + kPartStackOffset) : nullptr;
}

bool dbGetSystemFlag(std::int32_t n)
{
    // The sign is tested before the cast, which would turn a negative number into a huge one. The
    // last valid flag is 8191.
    if (!g_core.exists || n < 0 || static_cast<std::size_t>(n) >= kSystemFlagCount)
        return false;
    return g_core.systemFlags.test(static_cast<std::size_t>(n));
}

void dbSetSystemFlag(std::int32_t n, bool on)
{
    if (!g_core.exists || n < 0 || static_cast<std::size_t>(n) >= kSystemFlagCount)
        return;
    g_core.systemFlags.set(static_cast<std::size_t>(n), on);
}
