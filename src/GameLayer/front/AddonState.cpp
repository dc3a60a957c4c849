/*
 * The nine switches live in this module's own array, while the use counters and the two marks are
 * read and written directly in the save's add-on fields, so whatever replaces those fields changes
 * the counters and marks but not the switches.
 */
#include "GameLayer/front/AddonState.h"

#include <cstring>

#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/SystemData.h"

namespace {
std::uint8_t g_switches[kAddonCount];
} // namespace

int addonGetSwitch(int i) { return i >= 0 && i < kAddonCount ? g_switches[i] : 0; }

void addonRefreshSwitches()
{
    // A switch stays 1 after its flag is cleared, so a full re-read needs addonClearSwitches
    // first.
    for (int i = 0; i < kAddonCount; ++i)
        if (sysDataTestFlag(i))
            g_switches[i] = 1;
}

void addonClearSwitches() { std::memset(g_switches, 0, sizeof g_switches); }

int keyItemIndex(int item)
{
    // Item 303 gives 0 and item 325, after the eleven items 303 to 313, gives 11.
    for (int i = 0; i < kKeyItemCount; ++i)
        if (kKeyItems[i] == item)
            return i;
    return kKeyItemCount;
}

int statAddByKey(int item, int n)
{
    const int index = keyItemIndex(item);
    if (index == kKeyItemCount)
        return index;
    // The counter is one byte in the save: it stops at its ends rather than wrapping.
    std::uint8_t& counter = saveAddonFields().block[index];
    // The sum is an int, so 250 + 10 is seen as 260 and held at 255, and 3 - 5 becomes 0.
    const int sum = counter + n;
    counter = static_cast<std::uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
    return index;
}

int keyItemUseCount(int item)
{
    const int index = keyItemIndex(item);
    return index == kKeyItemCount ? 0 : saveAddonFields().block[index];
}

void addonCopyCountersOut(std::uint8_t* out)
{
    if (out != nullptr)
        std::memcpy(out, saveAddonFields().block, kKeyItemCount);
}

void addonCopyCountersIn(const std::uint8_t* in)
{
    if (in != nullptr)
        std::memcpy(saveAddonFields().block, in, kKeyItemCount);
}

int addonGetMarkA() { return saveAddonFields().valueA; }
void addonSetMarkA(int value) { saveAddonFields().valueA = static_cast<std::uint8_t>(value); }
void addonSetMarkB(int value) { saveAddonFields().valueB = static_cast<std::uint8_t>(value); }
int addonGetMarkB() { return saveAddonFields().valueB; }
