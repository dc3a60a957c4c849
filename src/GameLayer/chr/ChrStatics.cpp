/*
 * Owns the character objects at file scope and hands out pointers to them, so callers share the
 * same objects and must not free them. Support indexes are mapped into range, so a support pointer
 * is never null, while a map slot request can return null. The set-up functions put the supports
 * and the ghost into one common starting state, and the last functions work across the characters
 * to sum counters or drop a target.
 */
#include "GameLayer/chr/ChrStatics.h"

#include <cstring>

#include "GameLayer/system/TextData.h"

namespace {

PC_CHR thePlayer;
SUP_CHR theSupports[kSupportSlots];
SUP_CHR theGhost;
CHR_BASE theMapSlots[kMapChrSlots];
// Stays within 0..5 because it is written only as 0 or through supportIndex, so
// chrGetCurrentSupport needs no range check.
int currentSupport = 0;

int supportIndex(int i)
{
    return i >= 0 && i < kSupportSlots ? i : 0;
}

} // namespace

PC_CHR* chrGetPlayer()
{
    return &thePlayer;
}

SUP_CHR* chrGetSupport(int i)
{
    return &theSupports[supportIndex(i)];
}

SUP_CHR* chrGetSupportSlot5()
{
    return &theSupports[5];
}

SUP_CHR* chrGetCurrentSupport()
{
    return &theSupports[currentSupport];
}

void chrSetCurrentSupport(int i)
{
    currentSupport = supportIndex(i);
}

SUP_CHR* chrGetGhost()
{
    return &theGhost;
}

void chrCopyGhostToSlot5()
{
    theSupports[5] = theGhost;
}

CHR_BASE* mapGetChrSlot(int i)
{
    if (i == -1) {
        // The search does not reserve the slot: until the caller makes it active, another call
        // with -1 returns the same one.
        for (CHR_BASE& slot : theMapSlots)
            if (slot.IsActive() == 0)
                return &slot;
        return nullptr;
    }
    return i >= 0 && i < kMapChrSlots ? &theMapSlots[i] : nullptr;
}

void chrInitPlayer()
{
    thePlayer.InitAsPlayer();
}

void chrInitSupports()
{
    auto initOne = [](SUP_CHR& chr) {
        chr.CHR_BASE::ResetForCycle();
        chr.supFlags[0] = chr.supFlags[1] = 1;
        chr.supWork = 1;
        chr.supFlag = 0;
        chr.kind = kChrSupport;
        const char* text = getTextDataString(1);
        chr.SetName(text ? text : "");
        chr.SetCapacity(4);
        chr.Setup(1);
    };
    for (SUP_CHR& chr : theSupports)
        initOne(chr);
    // The ghost gets the same set-up as the six supports, so it is a usable support before any
    // copy to slot 5.
    initOne(theGhost);
    currentSupport = 0;
}

void chrClearAllEffects(CHR_BASE& chr)
{
    chr.CChrRegEfc::StopAll();
    chr.ClearEffects();
    if (auto* player = dynamic_cast<PC_CHR*>(&chr))
        player->extraActions = 0;
}

std::int32_t chrSumComboCounters()
{
    std::int32_t sum = thePlayer.comboCounter;
    for (const SUP_CHR& chr : theSupports)
        sum += chr.comboCounter;
    return sum;
}

void enmityRemoveEverywhere(const CHR_BASE* chr)
{
    // Each list is walked once from the front; no list holds a character twice.
    auto removeFrom = [chr](TARGET_ENMITY& list) {
        for (int i = 0; i < list.count && i < TARGET_ENMITY::kCapacity; ++i)
            if (list.entries[i] == chr)
                list.RemoveAt(i);
    };
    removeFrom(thePlayer);
    // Lists of inactive supports and map slots are left as they are; the player's list is handled
    // without that test.
    for (SUP_CHR& support : theSupports)
        if (support.IsActive())
            removeFrom(support);
    for (CHR_BASE& slot : theMapSlots)
        if (slot.IsActive())
            removeFrom(slot);
}
