/*
 * Runs three facility screens as chains of step functions on a shared ShopFrame. Each setup builds
 * the frame and installs an opening step, and a step hands over by installing its successor with
 * ShopFrameSetStep: opening, menu, select, leaving, where the transfer goes from opening straight
 * to select. The net room and the museum share their menu and row handling, while the transfer
 * waits for the answer of an area selection. The way out is passed on through
 * ShopFrameSetNextPart, with -1 for a return. The work pointers hold from setup to release; the
 * saved rows outlive them.
 */
#include "GameLayer/cards/facility/VxSmallFacilities.h"

#include <cstddef>

#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxSmallFacilitiesArchive = 2;
constexpr std::int32_t kFacilityMusic = 23;
constexpr std::int32_t kRowWidth = 224, kRowHeight = 48;
constexpr std::int32_t kSoundDecide = 1, kSoundCancel = 2, kSoundRefusal = 6;

// Kept outside the work blocks so that the next visit can open on the row chosen last.
std::int32_t g_netroomSelection = 0;
std::int32_t g_museumSelection = 0;

GptTexture* loadSheet(const char* path) { return wndGraphics().loadTexture(kVxSmallFacilitiesArchive, path); }

// Takes the pointer by reference so that the owner's field ends up null and a second call does
// nothing.
void releaseSheet(GptTexture*& sheet)
{
    if (sheet != nullptr)
        wndGraphics().releaseTexture(sheet);
    sheet = nullptr;
}

// What the three share at set-up: the frame, the common background, the
// facility's sheet with its title plate.
void setupFrame(ShopFrame* frame, GptTexture*& sheet, const char* sheetPath)
{
    ShopFrameInit(frame);
    char background[64] = {};
    // When no path is found the frame keeps the background ShopFrameInit gave it.
    if (dbPathGetEventBgDefault(background, sizeof background))
        ShopFrameSetBackground(frame, background);
    // Written through the reference into the work's field: addRows takes the sheet from there, and
    // the release function frees it.
    sheet = loadSheet(sheetPath);
    ShopFrameSetTitlePlate(frame, 0, 0, 0, 384, 64, sheet);
}

void addRows(ShopFrame* frame, GptTexture* sheet, std::int32_t* ids, std::int32_t count)
{
    // The offset grows by the row height, so three rows get 64, 112 and 160. The returned slots
    // are kept because a tap reports a slot, not a row number.
    for (std::int32_t i = 0; i < count; ++i)
        ids[i] = ShopFrameAddMenuEntry(frame, 0, 64 + kRowHeight * i, kRowWidth, kRowHeight, sheet);
}

// Turns a tapped slot back into a row number, or -1 when the slot is none of ours. A negative id
// never matches, not even a negative slot.
std::int32_t rowOf(const std::int32_t* ids, std::int32_t count, std::int32_t slot)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (ids[i] >= 0 && ids[i] == slot)
            return i;
    return -1;
}

// The selection's first words: the buttons go, the menu closes.
void dropMenuFocus(ShopFrame* frame)
{
    VxShopHideHeaderButtons(frame);
    ShopFrameCloseMenu(frame);
}

// The menu step the net room and the museum share: once the cover is off
// and the list closed, names the talk window, gives the rows their help
// texts (strWorld from firstHelp on) and opens the list on the saved row;
// once it is open, shows the back button. True on the frame the selection
// is to begin.
bool rowMenuStep(ShopFrame* frame, std::int32_t talkName, std::int32_t firstHelp, std::int32_t rows,
                 std::int32_t selection)
{
    // The step number splits the work over frames: 0 waits to open the list, 10 waits until it is
    // open.
    switch (ShopFrameGetStepNo(frame)) {
    case 0:
        // Leaving the step number alone makes the next call repeat this test.
        if (ShopFrameFadeBusy(frame) || !ShopFrameMenuClosed(frame))
            return false;
        ShopFrameSetTalkName(frame, dbGetStrWorld(talkName));
        for (std::int32_t i = 0; i < rows; ++i)
            ShopFrameSetHelpText(frame, i, dbGetStrWorld(firstHelp + i));
        // No row has the number -1, so no row counts as the one whose help was shown last.
        frame->lastHelp = -1;
        ShopFrameSetMenuCursor(frame, selection, 0);
        ShopFrameOpenMenu(frame, rows);
        // Moving on in the same call as the opening keeps the set-up above from running again
        // while the list opens.
        ShopFrameSetStepNo(frame, 10, 0);
        return false;
    case 10:
        if (!ShopFrameMenuOpen(frame))
            return false;
        // The caller installs its select step on this true, so the button is requested once for
        // each opening of the menu.
        VxShopShowHeaderButton(frame, 0);
        return true;
    default:
        return false;
    }
}

// The selection the net room and the museum share, for a tapped slot: back
// forgets the row and leaves with a return (cancel sound); a row of ours is
// remembered and leaves for its part (decide sound); any other slot brings
// the menu back.
void chooseRow(ShopFrame* frame, void* work, std::int32_t tapped, const std::int32_t* ids, const std::int32_t* parts,
               std::int32_t rows, std::int32_t& savedSelection, ShopStepFn leaving, ShopStepFn menu)
{
    // Done before the tap is sorted out, since every outcome needs the menu closed. The way back
    // to the menu step depends on it: rowMenuStep does nothing at step 0 until ShopFrameMenuClosed
    // holds.
    dropMenuFocus(frame);
    if (tapped == kShopBackSlot) {
        wndPlaySound(kSoundCancel);
        savedSelection = 0;
        ShopFrameSetNextPart(frame, -1);
        ShopFrameSetStep(frame, leaving, work);
        return;
    }
    // A slot that is neither back nor a row plays no sound and leaves the saved row as it was.
    const std::int32_t row = rowOf(ids, rows, tapped);
    if (row < 0) {
        ShopFrameSetStep(frame, menu, work);
        return;
    }
    wndPlaySound(kSoundDecide);
    savedSelection = row;
    // The row number indexes parts as well as ids, so both arrays must keep the same order and
    // hold at least rows entries.
    ShopFrameSetNextPart(frame, parts[row]);
    ShopFrameSetStep(frame, leaving, work);
}

// ---- net room --------------------------------------------------------------------------

VxNetroomWork* g_netroom = nullptr;
// In row order: row 0 leads to 24, row 1 to 25.
constexpr std::int32_t kNetroomParts[2] = {24, 25};

void netroomLeaving(void* arg)
{
    auto* work = static_cast<VxNetroomWork*>(arg);
    ShopFrameLeavingChain(&work->frame, dbGetStrWorld(40), dbGetStrWorld(42));
}

// Declared ahead because the select and menu steps install each other.
void netroomMenu(void* arg);

void netroomSelect(void* arg)
{
    auto* work = static_cast<VxNetroomWork*>(arg);
    ShopFrame* frame = &work->frame;
    // This step is run again and again until a tap arrives; a negative slot means there is none
    // yet.
    const std::int32_t tapped = frame->tapped;
    if (tapped < 0)
        return;
    // Only the two rows need an event. The back slot skips this test, so the player can leave
    // without one.
    if (rowOf(work->ids, 2, tapped) >= 0) {
        // Parts 24 and 25 exist only as doors to an event waiting at place
        // 7: without one the shift would be refused, so the row is refused
        // here and the menu stays.
        dbCreateEventList();
        if (dbGetEventAtPlace(kNetroomEventPlace) == nullptr) {
            wndPlaySound(kSoundRefusal);
            return;
        }
    }
    // Reached only by a tap that is acted on; a refused row has returned above with the window
    // still open. Clearing ringShown lets netroomMenu open the window again if chooseRow goes back
    // there.
    ringInfoWindowClose(&work->ring);
    work->ringShown = 0;
    chooseRow(frame, work, tapped, work->ids, kNetroomParts, 2, g_netroomSelection, netroomLeaving, netroomMenu);
}

void netroomMenu(void* arg)
{
    auto* work = static_cast<VxNetroomWork*>(arg);
    ShopFrame* frame = &work->frame;
    // Tests the same conditions as step 0 of rowMenuStep, so the ring window opens on the same
    // frame as the list. It has to come before that call, which moves the step number on to 10.
    // The ringShown flag guards against a second opening.
    if (ShopFrameGetStepNo(frame) == 0 && !ShopFrameFadeBusy(frame) && ShopFrameMenuClosed(frame) && !work->ringShown) {
        ringInfoSetPos(&work->ring, 560, 72);
        ringInfoWindowOpen(&work->ring, nullptr, nullptr, 0);
        work->ringShown = 1;
    }
    // Text 40 is the talk name, and the two rows take help texts 43 and 44.
    if (rowMenuStep(frame, 40, 43, 2, work->selection))
        ShopFrameSetStep(frame, netroomSelect, work);
}

void netroomOpening(void* arg)
{
    auto* work = static_cast<VxNetroomWork*>(arg);
    // The chain is called with the greeting until it reports true; only then does the menu step
    // take over.
    if (ShopFrameOpeningChain(&work->frame, dbGetStrWorld(41)))
        ShopFrameSetStep(&work->frame, netroomMenu, work);
}

void netroomSetup(void* memory)
{
    auto* work = static_cast<VxNetroomWork*>(memory);
    ShopFrame* frame = &work->frame;
    setupFrame(frame, work->sheet, "/Shop/netroom_sheet00.tid");
    char keeper[64] = {};
    dbPathGetCharaPicAlt1(0, keeper, sizeof keeper);
    ShopFrameSetShopkeeper(frame, keeper);
    ShopFrameSetShopkeeperPos(frame, 240, 0);
    ShopFrameSetShopkeeperShown(frame, true);
    // Needs the sheet, so it must follow setupFrame.
    addRows(frame, work->sheet, work->ids, 2);
    ShopFrameOpenTalkName(frame);
    ShopFrameOpenTalkMessage(frame);
    ringInfoInit(&work->ring, 0);
    work->cleared = 0;
    // A copy for this visit: chooseRow writes the new row to the saved variable, not to the work.
    work->selection = g_netroomSelection;
    gamePlayBGM(kFacilityMusic);
    ShopFrameSetStep(frame, netroomOpening, work);
    g_netroom = work;
}

void netroomRelease(void* memory)
{
    auto* work = static_cast<VxNetroomWork*>(memory);
    // After a choice netroomSelect has already closed this window, so the call can come a second
    // time.
    ringInfoWindowClose(&work->ring);
    // The frame goes before the sheet, whose texture its title plate and rows were given.
    ShopFrameRelease(&work->frame);
    releaseSheet(work->sheet);
    g_netroom = nullptr;
}

// The offset tells the shared facility code where the ShopFrame lies, since it is not the first
// member of the work. The other two descriptors do the same.
const ShopFacility kNetroom = {"VxExecNetroom", sizeof(VxNetroomWork), offsetof(VxNetroomWork, frame), netroomSetup,
                               netroomRelease, nullptr};

// ---- transfer --------------------------------------------------------------------------

VxTensouWork* g_tensou = nullptr;

void tensouLeaving(void* arg)
{
    auto* work = static_cast<VxTensouWork*>(arg);
    ShopFrameLeavingChain(&work->frame, nullptr, nullptr);
}

// Leaves after the 30 frames every way out of the transfer waits (it has no farewell).
void tensouLeave(VxTensouWork* work, std::int32_t nextPart)
{
    ShopFrameSetNextPart(&work->frame, nextPart);
    ShopFrameSetStep(&work->frame, tensouLeaving, work);
    // Set after the leaving step is installed, so that the number 10 and its wait belong to that
    // step.
    ShopFrameSetStepNo(&work->frame, 10, kShopFarewellFrames);
}

void tensouSelect(void* arg)
{
    auto* work = static_cast<VxTensouWork*>(arg);
    // Polls the area selection; any result but chosen or cancelled keeps this step in place for
    // the next call.
    switch (VxLinkResult(&work->link.header)) {
    case kAreaSelectChosen: {
        const std::int32_t area = work->link.chosen;
        const std::uint8_t* world = dbGetWorldRootData(static_cast<std::uint32_t>(area));
        dbSetWorldId(area);
        // An area without a world record starts at point 0; its world id is set all the same.
        dbSetPointId(world != nullptr ? static_cast<std::int32_t>(dbGetWorldRootStartPoint(world)) : 0);
        tensouLeave(work, kPartWorldMap);
        return;
    }
    case kAreaSelectCancelled:
        // A cancelled selection returns with the current world and point untouched.
        tensouLeave(work, -1);
        return;
    default:
        return;
    }
}

void tensouOpening(void* arg)
{
    auto* work = static_cast<VxTensouWork*>(arg);
    if (!ShopFrameOpeningChain(&work->frame, nullptr))
        return;
    // Opened only when the opening chain is done. The record lies in the work, so tensouSelect can
    // go on reading it until the facility is released.
    VxAreaSelectOpen(&work->link, kAreaSelectByGameFlag, -1);
    ShopFrameSetStep(&work->frame, tensouSelect, work);
}

void tensouSetup(void* memory)
{
    auto* work = static_cast<VxTensouWork*>(memory);
    // The transfer uses only the shared set-up: it has no shopkeeper, rows or talk window of its
    // own.
    setupFrame(&work->frame, work->sheet, "/Shop/tensou_sheet00.tid");
    gamePlayBGM(kFacilityMusic);
    ShopFrameSetStep(&work->frame, tensouOpening, work);
    g_tensou = work;
}

void tensouRelease(void* memory)
{
    auto* work = static_cast<VxTensouWork*>(memory);
    ShopFrameRelease(&work->frame);
    releaseSheet(work->sheet);
    g_tensou = nullptr;
}

const ShopFacility kTensou = {"VxExecTensou", sizeof(VxTensouWork), offsetof(VxTensouWork, frame), tensouSetup,
                              tensouRelease, nullptr};

// ---- museum ----------------------------------------------------------------------------

VxMuseumWork* g_museum = nullptr;
// In row order, as chooseRow expects: rows 0, 1 and 2 lead to 42, 43 and 44.
constexpr std::int32_t kMuseumParts[3] = {42, 43, 44};

void museumLeaving(void* arg)
{
    auto* work = static_cast<VxMuseumWork*>(arg);
    ShopFrameLeavingChain(&work->frame, dbGetStrWorld(48), dbGetStrWorld(50));
}

void museumMenu(void* arg);

void museumSelect(void* arg)
{
    auto* work = static_cast<VxMuseumWork*>(arg);
    const std::int32_t tapped = work->frame.tapped;
    // No event is needed here, so unlike the net room every tap goes straight to chooseRow.
    if (tapped >= 0)
        chooseRow(&work->frame, work, tapped, work->ids, kMuseumParts, 3, g_museumSelection, museumLeaving,
                  museumMenu);
}

void museumMenu(void* arg)
{
    auto* work = static_cast<VxMuseumWork*>(arg);
    // The three rows take help texts 51, 52 and 53, counted up from the first.
    if (rowMenuStep(&work->frame, 48, 51, 3, work->selection))
        ShopFrameSetStep(&work->frame, museumSelect, work);
}

void museumOpening(void* arg)
{
    auto* work = static_cast<VxMuseumWork*>(arg);
    if (ShopFrameOpeningChain(&work->frame, dbGetStrWorld(49)))
        ShopFrameSetStep(&work->frame, museumMenu, work);
}

void museumSetup(void* memory)
{
    auto* work = static_cast<VxMuseumWork*>(memory);
    ShopFrame* frame = &work->frame;
    setupFrame(frame, work->sheet, "/Shop/museum_sheet00.tid");
    char keeper[64] = {};
    dbPathGetCharaPicAlt3(0, keeper, sizeof keeper);
    ShopFrameSetShopkeeper(frame, keeper);
    ShopFrameSetShopkeeperPos(frame, 480, 0);
    ShopFrameSetShopkeeperShown(frame, true);
    addRows(frame, work->sheet, work->ids, 3);
    ShopFrameOpenTalkName(frame);
    ShopFrameOpenTalkMessage(frame);
    // Read once at set-up; the menu step puts the cursor on this row.
    work->selection = g_museumSelection;
    gamePlayBGM(kFacilityMusic);
    ShopFrameSetStep(frame, museumOpening, work);
    g_museum = work;
}

void museumRelease(void* memory)
{
    auto* work = static_cast<VxMuseumWork*>(memory);
    // As in the net room, the frame is released before the sheet it was given.
    ShopFrameRelease(&work->frame);
    releaseSheet(work->sheet);
    g_museum = nullptr;
}

const ShopFacility kMuseum = {"VxExecMuseum", sizeof(VxMuseumWork), offsetof(VxMuseumWork, frame), museumSetup,
                              museumRelease, nullptr};

} // namespace

// The part's two arguments are not used; the result is that of ShopFacilityStart.
bool VxExecNetroom(std::int32_t, void*) { return ShopFacilityStart(&kNetroom); }
bool VxExecTensou(std::int32_t, void*) { return ShopFacilityStart(&kTensou); }
bool VxExecMuseum(std::int32_t, void*) { return ShopFacilityStart(&kMuseum); }

VxNetroomWork* vxNetroomGetWork() { return g_netroom; }
VxTensouWork* vxTensouGetWork() { return g_tensou; }
VxMuseumWork* vxMuseumGetWork() { return g_museum; }
// Returned by reference, so a caller can set the remembered row as well as read it.
std::int32_t& vxNetroomSavedSelection() { return g_netroomSelection; }
std::int32_t& vxMuseumSavedSelection() { return g_museumSelection; }

