/*
 * Runs the base map as a facility on the shop frame: one step function a frame, each handing over
 * to the next through ShopFrameSetStep. Setup starts with the event check when the part-state flag
 * is on, otherwise with the opening; both lead to the menu step, which fills the list, and then to
 * the selection step, which acts on the tapped slot. The work's mode picks between the main and
 * the system menu, and its ids tie table entries to panel slots. The selection leaves the part,
 * rebuilds the menu, or enters the tutorial or quit confirmation. Mode, selection and row also
 * live in a static array, so the next start reopens at the same place.
 */
#include "GameLayer/cards/facility/VxBasemap.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxBasemapArchive = 2;
constexpr std::int32_t kBasemapMusic = 18;
constexpr std::int32_t kRowWidth = 224, kRowHeight = 48;
constexpr std::int32_t kSoundDecide = 1, kSoundCancel = 2;
constexpr std::int32_t kBackSystemSound = 17;

constexpr std::uint32_t kScriptEvent = 2;
constexpr std::uint32_t kGoToWorldPoint = 5;

// The two menus: the entry's condition, its row on the sheet, what it leads to.
struct MenuEntry {
    // System flag that must be on for the row to appear; 0 sets no such condition.
    std::uint32_t flag;
    bool needsGame;     // also the part-state flag
    std::int32_t texelTop;
    std::int32_t nextPart; // -1: handled by the selection
};
constexpr MenuEntry kVxBasemapMainMenu[6] = {
    {214, false, 64, 35}, {200, false, 352, 27}, {201, false, 112, 36},
    {202, false, 160, 32}, {203, true, 256, 38}, {215, false, 304, 41},
};
// The entry's index here is what work->selection and the saved words hold, so reordering either
// table changes what a saved selection points at. The two rows with next part -1 must be caught by
// index in basemapSelect: in its general branch, -1 would leave the part as a return.
constexpr MenuEntry kSystemMenu[5] = {
    {220, true, 0, 48}, {221, true, 48, 49}, {222, false, 96, -1}, {0, false, 144, 47}, {230, true, 192, -1},
};
constexpr std::int32_t kMainEntries = 6, kSystemEntries = 5;
// Indexes into kSystemMenu, to be moved along with its rows.
constexpr std::int32_t kTutorialEntry = 2, kQuitEntry = 4;

// Outlives the work, which is zero-filled at each start. The selection counts table entries,
// hidden ones included, while the row is the cursor's place in the visible list.
std::int32_t g_vxBasemapSaved[3] = {0, 0, 0}; // mode, selection, row
VxBasemapWork* g_basemap = nullptr;

// Called when a choice leads out of the menus, not while the cursor moves or the two menus are
// switched.
void saveWords(std::int32_t mode, std::int32_t selection, std::int32_t row)
{
    g_vxBasemapSaved[0] = mode;
    g_vxBasemapSaved[1] = selection;
    g_vxBasemapSaved[2] = row;
}

// Both conditions must hold. The row {220, true, ...} needs flag 220 and the part-state flag,
// while {0, false, ...} always appears.
bool entryAllowed(const MenuEntry& entry)
{
    if (entry.flag != 0 && !dbGetSystemFlag(entry.flag))
        return false;
    return !entry.needsGame || partIsShiftFlagSet();
}

// The pad hook notes message 7 with value 2; nothing reads the note.
int basemapPadMessage(int message, std::uintptr_t context, std::uintptr_t a, std::uintptr_t)
{
    // The context is the work's address as given at registration, so the hook has to be removed
    // before the work goes away.
    if (message == 7 && a == 2 && context != 0)
        reinterpret_cast<VxBasemapWork*>(context)->padFlag = 1;
    return 0;
}

void basemapMenu(void* arg);
void basemapOpening(void* arg);

// Last step of each way out. The step number is looked at before the chain runs, as the chain can
// move it on within the same call.
void basemapLeaving(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    ShopFrame* frame = &work->frame;
    if (frame->stepNo == 10 && frame->wait == 0)
        gameStopBGM(true); // with the cover
    ShopFrameLeavingChain(frame, nullptr, nullptr);
}

// Setting the step resets the step number to 0, so the leaving chain starts from its beginning. A
// next part of -1 means return, which basemapFinish may still turn into the auto-save.
void vxBasemapLeave(VxBasemapWork* work, std::int32_t nextPart)
{
    ShopFrameSetNextPart(&work->frame, nextPart);
    ShopFrameSetStep(&work->frame, basemapLeaving, work);
}

// May be called right after the menu was told to close: step 0 of basemapMenu waits until it has.
void rebuildMenu(VxBasemapWork* work) { ShopFrameSetStep(&work->frame, basemapMenu, work); }

// ---- event check --------------------------------------------------------------------------

// Script events placed at the base map, one after the other. One the
// runner refuses, or whose script never becomes ready or never starts, is
// passed over (reported), so the menu always comes.
void basemapEvents(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        const std::uint8_t* event = dbGetEventAtPlace(kBasemapEventPlace);
        // No event, or one of another kind, ends the check and goes on to the opening.
        if (event == nullptr || dbGetEventRecordArgs(event, nullptr, nullptr, nullptr) != kScriptEvent) {
            ShopFrameSetStep(frame, basemapOpening, work);
            return;
        }
        if (!scrSetEventScript(event)) {
            diagPrint("VxExecBasemap : Event Refused !!\n");
            // Goes on to the opening and not back to the lookup, which could find the same event
            // again and loop.
            ShopFrameSetStep(frame, basemapOpening, work);
            return;
        }
        // Kept until the script has ended, because the event's actions are run only then, in step
        // 20.
        work->event = event;
        work->waitFrames = 0;
        ShopFrameSetStepNo(frame, 10, 0);
        return;
    }
    case 10:
        if (!scrCheckScriptReady()) {
            // Counts one for each frame the script is not ready. The screen is still covered here,
            // so without the limit a script that never loads would leave it covered for good.
            if (++work->waitFrames < kWaitLimitFrames)
                return;
            diagPrint("VxExecBasemap : Script Wait Limit !!\n");
            scrRelease();
            ShopFrameSetStep(frame, basemapOpening, work);
            return;
        }
        if (!scrStartMain()) {
            diagPrint("VxExecBasemap : Script Start Error !!\n");
            scrRelease();
            ShopFrameSetStep(frame, basemapOpening, work);
            return;
        }
        ShopFrameSetStepNo(frame, 20, 0);
        return;
    case 20: {
        if (scrIsRunning())
            return;
        scrRelease();
        // Runs after the script is released. The answered action is read as little-endian words:
        // its kind at 0, the world at 4 and the point at 8.
        const std::uint8_t* action = dbRunEventActions(work->event);
        work->event = nullptr;
        if (action != nullptr && bytes::load_le32(action) == kGoToWorldPoint) {
            dbSetWorldId(static_cast<std::int32_t>(bytes::load_le32(action + 4)));
            dbSetPointId(static_cast<std::int32_t>(bytes::load_le32(action + 8)));
            // The cover comes down over a screen never uncovered.
            ShopFrameSetNextPart(frame, kPartWorldMap);
            ShopFrameSetStep(frame, basemapLeaving, work);
            return;
        }
        // The list is made anew before step 0 looks again, so the next lookup goes by the state
        // this event left behind.
        dbCreateEventList();
        ShopFrameSetStepNo(frame, 0, 0);
        return;
    }
    default:
        return;
    }
}

// ---- opening, menu and selection ------------------------------------------------------------

void basemapOpening(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    if (ShopFrameOpeningChain(&work->frame, nullptr))
        rebuildMenu(work);
}

void basemapTutorial(void* arg);
void basemapConfirm(void* arg);

// Waits for a tapped slot, then takes the menu down before deciding. From there each branch must
// set another step, since the buttons are hidden and the list is closing.
void basemapSelect(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    ShopFrame* frame = &work->frame;
    const std::int32_t tapped = frame->tapped;
    if (tapped < 0)
        return;
    // Taken while the list still stands; rebuilding the menu empties it.
    const std::int32_t row = VxShopGetCommandCursor(frame);
    VxShopHideHeaderButtons(frame);
    ShopFrameHideExtra(frame);
    ShopFrameCloseMenu(frame);
    std::int32_t entry = -1;
    // Turns the panel slot back into a table index. If only entry 1 is hidden, the ids are 3, -1,
    // 4, 5, 6, 7, and a tap on slot 5 gives entry 3, which leads to part 32. In the system menu
    // the sixth id stays -1 and cannot match.
    for (std::int32_t i = 0; i < 6; ++i)
        if (work->ids[i] >= 0 && work->ids[i] == tapped)
            entry = i;
    if (work->mode == 0) {
        if (tapped == kShopBackSlot) {
            systemSoundPlay(kBackSystemSound);
            saveWords(0, 0, 0);
            vxBasemapLeave(work, -1);
        } else if (tapped == kShopExtraSlot) {
            wndPlaySound(kSoundDecide);
            work->mode = 1;
            work->selection = work->row = 0;
            // The system menu stands without the counters; the main menu's rebuild opens them
            // again.
            VxShopCloseTextWindows(frame);
            rebuildMenu(work);
        } else if (entry >= 0) {
            wndPlaySound(kSoundDecide);
            saveWords(0, entry, row);
            vxBasemapLeave(work, kVxBasemapMainMenu[entry].nextPart);
        } else {
            // A slot that belongs to nothing here brings the same menu back, with the selection
            // and row it was last built with.
            rebuildMenu(work);
        }
        return;
    }
    if (tapped == kShopBackAltSlot) {
        wndPlaySound(kSoundCancel);
        work->mode = 0;
        work->selection = work->row = 0;
        rebuildMenu(work);
    } else if (entry == kTutorialEntry) {
        wndPlaySound(kSoundDecide);
        saveWords(1, entry, row);
        // Kept in the work as well as in the saved words, so that cancelling rebuilds the system
        // menu with the cursor on this entry.
        work->selection = entry;
        work->row = row;
        VxShopCloseTextWindows(frame);
        work->tutorial.Start();
        ShopFrameSetStep(frame, basemapTutorial, work);
    } else if (entry == kQuitEntry) {
        wndPlaySound(kSoundDecide);
        saveWords(1, entry, row);
        work->selection = entry;
        work->row = row;
        VxShopCloseTextWindows(frame);
        ShopFrameSetStep(frame, basemapConfirm, work);
    } else if (entry >= 0) {
        wndPlaySound(kSoundDecide);
        // The next start then opens the main menu at its top, not the system menu.
        saveWords(0, 0, 0);
        vxBasemapLeave(work, kSystemMenu[entry].nextPart);
    } else {
        rebuildMenu(work);
    }
}

// Builds the list in step 0 and waits in step 10 until it is open, then shows the buttons and
// hands over to basemapSelect.
void basemapMenu(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        // The old list must be fully closed before its rows are cleared, and the cover must be
        // off.
        if (ShopFrameFadeBusy(frame) || !ShopFrameMenuClosed(frame))
            return;
        // -1 marks an entry that is not on the menu. Zero would not do, as it is the back button's
        // slot.
        std::fill(std::begin(work->ids), std::end(work->ids), -1);
        VxShopClearCommands(frame);
        const bool main = work->mode == 0;
        const MenuEntry* entries = main ? kVxBasemapMainMenu : kSystemMenu;
        const std::int32_t count = main ? kMainEntries : kSystemEntries;
        GptTexture* sheet = main ? work->mainSheet : work->systemSheet;
        std::int32_t added = 0;
        for (std::int32_t i = 0; i < count; ++i)
            if (entryAllowed(entries[i])) {
                work->ids[i] = ShopFrameAddMenuEntry(frame, 0, entries[i].texelTop, kRowWidth, kRowHeight, sheet);
                ++added;
            }
        // The entry's place among the added rows, less the saved row, gives the top row. With
        // entry 1 hidden, entry 4 is at place 3; a saved row of 2 makes the top row 1.
        ShopFrameRestoreCursor(frame, work->ids, count, work->selection, work->row);
        // At most four rows show at once: six added rows scroll, two open a list of two.
        ShopFrameOpenMenu(frame, std::min(added, 4));
        if (main)
            ShopFrameShowCounters(frame, true, true);
        ShopFrameSetStepNo(frame, 10, 0);
        return;
    }
    case 10:
        if (!ShopFrameMenuOpen(frame))
            return;
        if (work->mode == 0) {
            // Without flag 204 the main menu has no back button, and without 219 no way into the
            // system menu. The system menu always gets its back button.
            if (dbGetSystemFlag(204)) {
                VxShopShowHeaderButton(frame, 0);
                ShopFrameSetKeyGuideVariant(frame, 0);
            }
            if (dbGetSystemFlag(219))
                ShopFrameShowExtra(frame);
        } else {
            VxShopShowHeaderButton(frame, 1);
            ShopFrameSetKeyGuideVariant(frame, 1);
        }
        ShopFrameSetStep(frame, basemapSelect, work);
        return;
    default:
        return;
    }
}

// ---- tutorial and confirmation ---------------------------------------------------------------

void basemapTutorial(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        const std::int32_t result = work->tutorial.Poll();
        if (result == kVxTutorialSelectCancelled) {
            work->tutorial.Reset();
            ShopFrameShowCounters(frame, true, true);
            rebuildMenu(work);
        } else if (result == kVxTutorialSelectChosen) {
            const std::uint8_t* chosen = work->tutorial.GetChosen();
            // The word at offset 12 of the chosen record is the scene number. A refused scene
            // restarts the selection while the screen is still uncovered.
            if (chosen == nullptr || !scrSetAdvScene(static_cast<std::int32_t>(bytes::load_le32(chosen + 12)))) {
                diagPrint("VxExecBasemap : Tutorial Refused !!\n");
                work->tutorial.Start();
                return;
            }
            VxShopStartFade(frame, true);
            ShopFrameSetStepNo(frame, 5, 0);
        }
        return;
    }
    case 5:
        if (ShopFrameFadeBusy(frame))
            return;
        // The frame stops drawing only once the cover holds, so its disappearance is not seen.
        ShopFrameSetActive(frame, false);
        work->waitFrames = 0;
        ShopFrameSetStepNo(frame, 10, 0);
        return;
    case 10:
        // A tutorial whose script never becomes ready or never starts is
        // passed over: the screen comes back as after its end.
        if (!scrCheckScriptReady()) {
            if (++work->waitFrames < kWaitLimitFrames)
                return;
            diagPrint("VxExecBasemap : Tutorial Wait Limit !!\n");
        } else if (!scrStartMain()) {
            diagPrint("VxExecBasemap : Tutorial Start Error !!\n");
        }
        // Both failures come through here too, so step 20 does the release and brings the screen
        // back for them as well.
        ShopFrameSetStepNo(frame, 20, 0);
        return;
    case 20:
        if (scrIsRunning())
            return;
        scrRelease();
        gamePlayBGM(kBasemapMusic);
        ShopFrameSetActive(frame, true);
        // Whatever the tutorial left on the screen, the cover holds at once and lifts.
        partShiftEffectStartNoCapture(kPartShiftBlack);
        VxShopStartFade(frame, false);
        ShopFrameSetStepNo(frame, 30, 0);
        return;
    case 30:
        if (ShopFrameFadeBusy(frame))
            return;
        work->tutorial.Start();
        ShopFrameSetStepNo(frame, 0, 0);
        return;
    default:
        return;
    }
}

// Opens the box once in step 0 and polls it in step 10. Any result other than yes or no keeps
// waiting; no goes back to the system menu on the same entry.
void basemapConfirm(void* arg)
{
    auto* work = static_cast<VxBasemapWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0:
        VxMessageBoxOpenEx(kVxMessageBoxYesNo, 0, 0, 0, 0, 0, 0, "%s", dbGetStrWorld(12));
        ShopFrameSetStepNo(frame, 10, 0);
        return;
    case 10: {
        const std::int32_t answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxYes) {
            saveWords(0, 0, 0);
            vxBasemapLeave(work, kPartVersionupReport);
        } else if (answer == kVxMessageBoxNo) {
            ShopFrameShowCounters(frame, true, true);
            rebuildMenu(work);
        }
        return;
    }
    default:
        return;
    }
}

// ---- the part -----------------------------------------------------------------------------

void basemapSetup(void* memory)
{
    auto* work = static_cast<VxBasemapWork*>(memory);
    ShopFrame* frame = &work->frame;
    // The zero-filled work would otherwise name slot 0, a real button, for each entry.
    std::fill(std::begin(work->ids), std::end(work->ids), -1);
    ShopFrameInit(frame);
    char background[64] = {};
    if (dbPathGetEventBgDefault(background, sizeof background))
        ShopFrameSetBackground(frame, background);
    work->mainSheet = wndGraphics().loadTexture(kVxBasemapArchive, "/Shop/basemap_sheet00.tid");
    work->systemSheet = wndGraphics().loadTexture(kVxBasemapArchive, "/SysMenu/system_menu00.tid");
    ShopFrameSetTitlePlate(frame, 0, 0, 0, 384, 64, work->mainSheet);
    work->tutorial.Init();
    work->tutorial.Load();
    work->tutorial.SetArrow(VxCommandList::GetSheet(), 72, 0, 48, 48);
    work->mode = g_vxBasemapSaved[0];
    work->selection = g_vxBasemapSaved[1];
    work->row = g_vxBasemapSaved[2];
    work->padHook = VxPad_AddMessageFunction(basemapPadMessage, reinterpret_cast<std::uintptr_t>(work));
    gamePlayBGM(kBasemapMusic);
    // With the flag on, the event list is made before the check reads it. The screen stays covered
    // until the opening step, so events run before the base map is seen.
    if (partIsShiftFlagSet()) {
        dbCreateEventList();
        ShopFrameSetStep(frame, basemapEvents, work);
    } else {
        ShopFrameSetStep(frame, basemapOpening, work);
    }
    g_basemap = work;
}

void basemapRelease(void* memory)
{
    auto* work = static_cast<VxBasemapWork*>(memory);
    // The frame goes before the sheets, since its title plate points at the main sheet.
    ShopFrameRelease(&work->frame);
    if (work->padHook != nullptr)
        VxPad_RemoveMessageFunction(work->padHook);
    work->padHook = nullptr;
    work->tutorial.Release();
    for (GptTexture** sheet : {&work->mainSheet, &work->systemSheet}) {
        if (*sheet != nullptr)
            wndGraphics().releaseTexture(*sheet);
        *sheet = nullptr;
    }
    g_basemap = nullptr;
}

// Back from the base map without a card-layer game goes by the auto-save.
void basemapFinish(std::int32_t nextPart)
{
    // Only a return is redirected. A next part of 0 or more passes unchanged, whatever the flag
    // says.
    if (nextPart < 0 && !partIsShiftFlagSet())
        nextPart = kPartAutoSave;
    ShopFacilityGoTo(nextPart);
}

// The frame's offset lets the shared pattern find it inside the work, and basemapFinish replaces
// the pattern's own ending.
const ShopFacility kBasemap = {"VxExecBasemap", sizeof(VxBasemapWork), offsetof(VxBasemapWork, frame),
                               basemapSetup, basemapRelease, basemapFinish};

} // namespace

// Both arguments are ignored; where the menu opens comes from the saved words.
bool VxExecBasemap(std::int32_t, void*) { return ShopFacilityStart(&kBasemap); }
// Null until setup has finished, and again after release.
VxBasemapWork* vxBasemapGetWork() { return g_basemap; }
// Hands out the array itself, so what a caller writes there is taken up by the next setup: 1, 2, 0
// would open the system menu on its entry 2.
std::int32_t* vxBasemapSavedWords() { return g_vxBasemapSaved; }
