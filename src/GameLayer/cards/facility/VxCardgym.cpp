/*
 * Runs the gym as a chain of step handlers on its shop frame. The opening hands over to gymMenu,
 * which builds the rows for the current mode, and gymSelect then waits for a tap and rebuilds a
 * menu, runs the pack screen or starts the farewell. The mode, selection and row in the work
 * decide which rows are built and where the cursor lands. A second copy in file statics outlives
 * the work: choices write it and gymSetup reads it back. Setup has to come before the handlers, as
 * it readies the sheets and the pack screen they use.
 */
#include "GameLayer/cards/facility/VxCardgym.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "GameLayer/cards/facility/PackScreenChain.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kFacilityMusic = 23;
constexpr std::int32_t kVxCardgymRowWidth = 224, kVxCardgymRowHeight = 48;
constexpr std::int32_t kVxCardgymSoundDecide = 1, kVxCardgymSoundCancel = 2;
constexpr std::int32_t kTalkName = 28, kGreeting = 29, kFarewell = 30, kPackReturnText = 32;
constexpr std::int32_t kPackEntry = 1, kDeckEntry = 0;

// The position in a table is also the index into the work's ids, so kDeckEntry, kPackEntry and the
// saved entry numbers depend on the table order.
struct VxCardgymMenuEntry {
    std::uint32_t flag;       // 0: always
    std::int32_t texelTop;
    std::int32_t help;        // strWorld
    std::int32_t nextPart;    // -1: handled in the gym
};
// The first two entries carry -1 because gymSelect picks them out by index; the other three leave
// for their nextPart. The tops step by the row height of 48: 64, 112, 160.
constexpr VxCardgymMenuEntry kVxCardgymMainMenu[kCardgymMainEntries] = {
    {206, 64, 31, -1}, {217, 112, 32, -1}, {205, 160, 33, 10}, {216, 208, 34, 12}, {218, 256, 35, 13},
};
// The first entry has flag 0, so the deck menu has at least one row whatever the system flags are.
constexpr VxCardgymMenuEntry kDeckMenu[kCardgymDeckEntries] = {
    {0, 64, 36, 18}, {207, 112, 37, 19}, {209, 160, 38, 20}, {208, 208, 39, 21},
};

std::int32_t g_vxCardgymSaved[3] = {0, 0, 0}; // mode, entry, row
VxCardgymWork* g_gym = nullptr;

void vxCardgymSaveWords(std::int32_t mode, std::int32_t entry, std::int32_t row)
{
    g_vxCardgymSaved[0] = mode;
    g_vxCardgymSaved[1] = entry;
    g_vxCardgymSaved[2] = row;
}

bool allowed(const VxCardgymMenuEntry& entry) { return entry.flag == 0 || dbGetSystemFlag(entry.flag); }

// gymPacks reopens rows it did not build and so has no count of its own; this recounts them under
// the cap gymMenu uses. With all five flags set it returns 4.
std::int32_t mainRowsAllowed()
{
    std::int32_t n = 0;
    for (const VxCardgymMenuEntry& entry : kVxCardgymMainMenu)
        n += allowed(entry) ? 1 : 0;
    return std::min(n, 4);
}

// Declared ahead because the selection and the menu hand control to each other.
void gymMenu(void* arg);
void gymPacks(void* arg);

void gymLeaving(void* arg)
{
    auto* work = static_cast<VxCardgymWork*>(arg);
    ShopFrameLeavingChain(&work->frame, dbGetStrWorld(kTalkName), dbGetStrWorld(kFarewell));
}

// The leaving step receives just the work, so the next part has to be stored in the frame first.
// Back from the main menu passes -1.
void vxCardgymLeave(VxCardgymWork* work, std::int32_t nextPart)
{
    ShopFrameSetNextPart(&work->frame, nextPart);
    ShopFrameSetStep(&work->frame, gymLeaving, work);
}

// Waits for a tap, translates the tapped slot into a table entry and picks the next step by mode.
void gymSelect(void* arg)
{
    auto* work = static_cast<VxCardgymWork*>(arg);
    ShopFrame* frame = &work->frame;
    const std::int32_t tapped = frame->tapped;
    if (tapped < 0)
        return;
    // The row is kept apart from the entry index because entries whose flag is off take up no row.
    const std::int32_t row = VxShopGetCommandCursor(frame);
    VxShopHideHeaderButtons(frame);
    // The menu closes on whatever was tapped, so each branch below must set a step that reopens it
    // or leaves. That is why an unrecognised slot goes back to gymMenu.
    ShopFrameCloseMenu(frame);
    std::int32_t entry = -1;
    const std::int32_t count = work->mode == 0 ? kCardgymMainEntries : kCardgymDeckEntries;
    // With just entries 0 and 2 allowed, ids holds two slots and three -1, and a tap on the second
    // row's slot gives entry 2.
    for (std::int32_t i = 0; i < count; ++i)
        if (work->ids[i] >= 0 && work->ids[i] == tapped)
            entry = i;

    if (work->mode == 1) {
        if (tapped == kShopBackAltSlot || tapped == kShopBackSlot) {
            wndPlaySound(kVxCardgymSoundCancel);
            work->mode = 0;
            // Entry 0 and row 0 put the cursor back on the deck entry, the one that opens this
            // sub-menu.
            work->selection = work->row = 0;
            ShopFrameSetStep(frame, gymMenu, work);
        } else if (entry >= 0) {
            wndPlaySound(kVxCardgymSoundDecide);
            // Mode 1 is saved with the entry, so the next visit opens straight in the deck menu.
            vxCardgymSaveWords(1, entry, row);
            vxCardgymLeave(work, kDeckMenu[entry].nextPart);
        } else {
            ShopFrameSetStep(frame, gymMenu, work);
        }
        return;
    }
    if (tapped == kShopBackSlot) {
        wndPlaySound(kVxCardgymSoundCancel);
        // Leaving with back clears the words, so the next visit starts at the top of the main
        // menu.
        vxCardgymSaveWords(0, 0, 0);
        vxCardgymLeave(work, -1);
    } else if (entry == kDeckEntry) {
        wndPlaySound(kVxCardgymSoundDecide);
        vxCardgymSaveWords(0, 0, row);
        work->mode = 1;
        work->selection = work->row = 0;
        ShopFrameSetStep(frame, gymMenu, work);
    } else if (entry == kPackEntry) {
        wndPlaySound(kVxCardgymSoundDecide);
        vxCardgymSaveWords(0, kPackEntry, row);
        // Unlike the deck branch, the entry and row stay in the work, because gymPacks puts the
        // cursor back from them.
        work->selection = kPackEntry;
        work->row = row;
        VxShopCloseAllText(frame);
        ShopFrameFadeShopkeeper(frame, false);
        ShopFrameSetStep(frame, gymPacks, work);
    } else if (entry >= 0) {
        wndPlaySound(kVxCardgymSoundDecide);
        vxCardgymSaveWords(0, entry, row);
        vxCardgymLeave(work, kVxCardgymMainMenu[entry].nextPart);
    } else {
        ShopFrameSetStep(frame, gymMenu, work);
    }
}

// Step 0 builds and opens the rows, step 10 waits until they are open before taps are accepted. It
// relies on ShopFrameSetStep starting a handler at step 0.
void gymMenu(void* arg)
{
    auto* work = static_cast<VxCardgymWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        // The old rows may still be closing after a selection; clearing them has to wait until the
        // menu is closed and the fade is over.
        if (ShopFrameFadeBusy(frame) || !ShopFrameMenuClosed(frame))
            return;
        std::fill(std::begin(work->ids), std::end(work->ids), -1);
        VxShopClearCommands(frame);
        const bool main = work->mode == 0;
        const VxCardgymMenuEntry* entries = main ? kVxCardgymMainMenu : kDeckMenu;
        const std::int32_t count = main ? kCardgymMainEntries : kCardgymDeckEntries;
        const std::int32_t texelLeft = main ? 0 : 224;
        std::int32_t added = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!allowed(entries[i]))
                continue;
            work->ids[i] = ShopFrameAddMenuEntry(frame, texelLeft, entries[i].texelTop, kVxCardgymRowWidth, kVxCardgymRowHeight,
                                                 work->sheet);
            // Help texts go by displayed row, not by table index: if entry 1 is skipped, entry 2
            // gets help row 1.
            ShopFrameSetHelpText(frame, added, dbGetStrWorld(entries[i].help));
            ++added;
        }
        ShopFrameSetTalkName(frame, dbGetStrWorld(kTalkName));
        frame->lastHelp = -1;
        ShopFrameRestoreCursor(frame, work->ids, count, work->selection, work->row);
        ShopFrameOpenMenu(frame, main ? std::min(added, 4) : added);
        ShopFrameSetStepNo(frame, 10, 0);
        return;
    }
    case 10:
        if (!ShopFrameMenuOpen(frame))
            return;
        VxShopShowHeaderButton(frame, work->mode == 0 ? 0 : 1);
        ShopFrameSetKeyGuideVariant(frame, work->mode == 0 ? 0 : 1);
        ShopFrameSetStep(frame, gymSelect, work);
        return;
    default:
        return;
    }
}

// The card pack screen behind the cover, on the default background; then
// the shopkeeper and the menu again.
void gymPacks(void* arg)
{
    auto* work = static_cast<VxCardgymWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 20:
        ShopFrameOpenTalkName(frame);
        ShopFrameOpenTalkMessage(frame);
        ShopFrameSetTalkName(frame, dbGetStrWorld(kTalkName));
        ShopFrameSetTalkMessage(frame, dbGetStrWorld(kPackReturnText));
        ShopFrameShowCounters(frame, false, true);
        ShopFrameFadeShopkeeper(frame, true);
        // The rows as they were, the cursor on the pack row (whose help was spoken last).
        ShopFrameRestoreCursor(frame, work->ids, kCardgymMainEntries, work->selection, work->row);
        ShopFrameOpenMenu(frame, mainRowsAllowed());
        ShopFrameSetStepNo(frame, 30, 0);
        return;
    case 30:
        if (!ShopFrameMenuOpen(frame))
            return;
        VxShopShowHeaderButton(frame, 0);
        ShopFrameSetKeyGuideVariant(frame, 0);
        // Goes straight to the selection without gymMenu: the rows and ids were not cleared for
        // the pack screen, so the slot lookup still holds.
        ShopFrameSetStep(frame, gymSelect, work);
        return;
    default:
        // Step numbers other than 20 and 30 go to the chain, which therefore cannot use those two
        // itself.
        if (vxPackScreenChain(frame, &work->packs, 0))
            ShopFrameSetStepNo(frame, 20, 0);
        return;
    }
}

void gymOpening(void* arg)
{
    auto* work = static_cast<VxCardgymWork*>(arg);
    if (ShopFrameOpeningChain(&work->frame, dbGetStrWorld(kGreeting)))
        ShopFrameSetStep(&work->frame, gymMenu, work);
}

void gymDrawHook(void* arg) { static_cast<VxCardgymWork*>(arg)->packs.Draw(); }

// Fills the work from the saved words, so gymMenu first builds the menu the player last chose
// from. Without a shopkeeper picture the frame gets a null path.
void gymSetup(void* memory)
{
    auto* work = static_cast<VxCardgymWork*>(memory);
    ShopFrame* frame = &work->frame;
    char keeper[64] = {};
    const bool hasKeeper = dbPathGetCharaPicDefault(0, keeper, sizeof keeper);
    vxSetUpPackFacilityFrame(frame, hasKeeper ? keeper : nullptr, "/Shop/cardgym_sheet00.tid", &work->sheet, &work->openSheet,
                             false, true);
    ShopFrameSetStep(frame, gymOpening, work);
    ShopFrameSetDrawHook(frame, gymDrawHook, work);
    work->mode = g_vxCardgymSaved[0];
    work->selection = g_vxCardgymSaved[1];
    work->row = g_vxCardgymSaved[2];
    std::fill(std::begin(work->ids), std::end(work->ids), -1);
    work->packs.Init();
    work->packs.Load();
    gamePlayBGM(kFacilityMusic);
    g_gym = work;
}

void gymRelease(void* memory)
{
    auto* work = static_cast<VxCardgymWork*>(memory);
    work->packs.Release();
    ShopFrameRelease(&work->frame);
    // The menu rows were added with the sheet, so the textures go after the frame. Nulling each
    // pointer keeps a texture from being released twice.
    for (GptTexture** sheet : {&work->sheet, &work->openSheet}) {
        if (*sheet != nullptr)
            wndGraphics().releaseTexture(*sheet);
        *sheet = nullptr;
    }
    g_gym = nullptr;
}

const ShopFacility kCardgym = {"VxExecCardgym", sizeof(VxCardgymWork), offsetof(VxCardgymWork, frame), gymSetup,
                               gymRelease, nullptr};

} // namespace

bool VxExecCardgym(std::int32_t, void*) { return ShopFacilityStart(&kCardgym); }
VxCardgymWork* vxCardgymGetWork() { return g_gym; }
// Hands out the live array, so a write here changes where the next setup starts.
std::int32_t* vxCardgymSavedWords() { return g_vxCardgymSaved; }
