/*
 * Runs the menu shown before a trip while the floor load goes on behind it. After each draw
 * prepareMenuStep advances a state machine: a state in kOpenings opens a sub-screen, kPrepareClose
 * ends the menu, and other states go to handle, which returns the next state. Opening a sub-screen
 * closes the layout but keeps the PrepareMenuWork, and prepareMenuReopen later builds the layout
 * again over the same work, with the state already set to the list to resume. The part callbacks
 * only draw what the state and cursors in g_work say. The work ends in freeWork, on departure, on
 * return to the title or when the layout fails.
 */
#include "GameLayer/prepareMenu/PrepareMenu.h"

#include <cstdio>
#include <initializer_list>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/MovieGallery.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/blacksmith/Blacksmith.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/front/DimTask.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/myRoom/EquipSetting.h"
#include "GameLayer/myRoom/MainItemBox.h"
#include "GameLayer/myRoom/MrSoundTest.h"
#include "GameLayer/myRoom/OptChrSetting.h"
#include "GameLayer/myRoom/VorlanthInfo.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/Shop.h"
#include "GameLayer/town/TownMenuParts.h"
#include "GameLayer/myRoom/ItemConsumption.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr std::int32_t kPartLoadingScreen = 83;
constexpr std::int32_t kBgmScene = 8;
constexpr std::uint32_t kListFlags = 0x224; // left/right, scrolling, wrap
constexpr ScreenRowRects kListRows = {70, 775, 200, 200, 222, 0};
// Used for the input range, the rows drawn and the size of the icon table. The switch in mainMenu
// and the help text row follow the same order of eight entries.
constexpr std::int32_t kMainEntries = 8;
constexpr std::uint32_t kPadStatus = 0x8000;
constexpr std::int32_t kDepthMode2D = 4;
constexpr int kFlagShop = 15;
constexpr int kFlagCompanions = 22;
constexpr int kFacilityCharacters = 4;
constexpr int kFacilityLibrary = 8;
constexpr int kFacilitySystem = 9;
constexpr int kVoiceDeparture = 58;

// Doubles as the lock against a second menu: prepareMenuOpen refuses while it is set. It stays set
// while a sub-screen is open, because prepareMenuReopen needs it.
PrepareMenuWork* g_work = nullptr;
GptTexture* g_background = nullptr;

// ---- the work and the background ------------------------------------------------------------------------

void releaseBackground()
{
    gptReleaseTexture(g_background);
    g_background = nullptr;
}

void freeWork(PrepareMenuWork* work)
{
    // The background and the dim task are ended first, since the task's handle is stored in the
    // memory freed below.
    releaseBackground();
    dimTaskEnd(work->fadeTask);
    if (g_work == work)
        g_work = nullptr;
    mgsMemFree(work);
}

// A menu that cannot show itself still sends the trip on: the floor load
// runs on into the loading screen.
void departWithoutMenu(PrepareMenuWork* work)
{
    diagPrint("prepare menu: the layout cannot be shown; the trip goes on to the loading screen\n");
    // The part shift is requested before the work is freed. Callers must not touch the work after
    // this function returns.
    partShift(kPartLoadingScreen, 0, nullptr);
    freeWork(work);
}

// On failure the work is already freed when this returns, so callers do nothing more with it.
void loadLayout(PrepareMenuWork* work)
{
    if (screenLoadLayout(kTownLayout, kScreenPriorityFull, prepareMenuLayoutCallback, work) == nullptr)
        departWithoutMenu(work);
}

// ---- the layout's events ----------------------------------------------------------------------------------

void prepareMenuInit(PrepareMenuWork* work)
{
    // The cursors are reset only for a fresh menu. After a sub-screen they are kept, so the player
    // returns to the entry that opened it; the flag is then cleared for the next build.
    if (work->subScreen == 0)
        for (int list : {kPrepareListMain, kPrepareListCharacter, kPrepareListSystem, kPrepareListLibrary,
                         kPrepareListGallery})
            work->lists[list] = TownListCursor{};
    work->subScreen = 0;
    if (fadeIsIdle(6))
        fadeInScreen(0, 0.0f, 0.0f, 0.0f);
    const int kind = runGetDungeonKind();
    const int boss = chrGetRunBossChrId();
    if (kind == 1 || kind == 5) {
        // The boss's record is copied into the run's head first, because the rebuild of the parts
        // reads that head. This runs at each build of the layout, so the return from a sub-screen
        // refreshes it too.
        vorlanthRecordTable().CopyOut(boss, &runGet().head);
        chrRebuildBossParts(runGet().head);
    } else if (kind == 2) {
        vorlanthRecordTable().CopyOut(boss, &runGet().head);
        chrStartVorlanthHp(boss);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/vorlanth/Texture/%s", prepareMenuBackgroundName());
    // The old picture is released only when the new one could be created.
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1)) {
        releaseBackground();
        g_background = texture;
    }
    townHealPlayer();
    sndPlayBgm(sndGetSceneBgm(kBgmScene));
}

// Declared here for onBuilt; its body needs the part callbacks, which in turn need the state
// helpers further down.
void attachNodeCallbacks(TiLayout* layout);

void onBuilt(TiLayout* layout, PrepareMenuWork* work)
{
    work->layout = layout;
    prepareMenuInit(work);
    attachNodeCallbacks(layout);
    tiHidePart(tiFindLayoutPart(layout, "traning_list"));
    tiHidePart(tiFindLayoutPart(layout, "rest_list"));
    // The help text is moved by 15 on y in the layout itself, for example from 100 to 85. The
    // other two coordinates are passed back unchanged.
    if (TiPart* text = tiFindPart(tiFindLayoutPart(layout, "help"), "text"))
        tiSetPartPosition(text, text->position[0], text->position[1] - 15.0f, text->position[2]);
    work->anim = PopupAnim{};
}

void onDestroyed(PrepareMenuWork* work)
{
    // Cleared first so that a prepareMenuReopen arriving from now on loads a layout directly
    // instead of waiting for this event again.
    work->layout = nullptr;
    // The sub-screen ended before the old layout was gone. The new layout is loaded only now, and
    // the return keeps the code below from treating this as the end of the menu.
    if (work->reopen != 0) {
        work->reopen = 0;
        work->closing = 0;
        releaseBackground();
        loadLayout(work);
        return;
    }
    if (work->closing == 0)
        return;
    work->closing = 0;
    if (work->link != nullptr) {
        work->link->open = 0;
        work->link->done = 1;
    }
    releaseBackground();
    // The answers given in departure and returnToTitle are read here, long after the question,
    // once the closing layout is really gone. Departure is tested first.
    if (work->depart != 0) {
        partShift(kPartLoadingScreen, 0, nullptr);
        freeWork(work);
    } else if (work->quitToTitle == 1) {
        partShift(kPartPreTitle, 0, nullptr);
        freeWork(work);
    }
    // Otherwise a sub-screen closed the layout: the work stays for the reload.
}

bool entry(std::int32_t, void*) { return prepareMenuOpen(nullptr); }

} // namespace

bool prepareMenuOpen(ScreenLink* link)
{
    if (g_work != nullptr)
        return false;
    auto* work = static_cast<PrepareMenuWork*>(
        screenEntryAllocate(link, sizeof(PrepareMenuWork), "prepareMenu/prepareMenu"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // The dungeon is started before its floor load gets a first update, so the load can use the
    // time the player spends in the menu. abortLoad is what takes this back.
    dunStart(0);
    dunFloorLoadUpdate();
    g_work = work;
    systemSoundPlay(runGetDungeonKind() == 2 ? 83 : 15);
    // A failed load has already freed the work and sent the trip on, so the answer is true either
    // way and the work is not used again here.
    loadLayout(work);
    return true;
}

void prepareMenuReopen()
{
    if (g_work == nullptr)
        return;
    // The layout this sub-screen closed goes first: both would share the work.
    if (g_work->layout != nullptr)
        g_work->reopen = 1;
    else
        loadLayout(g_work);
}

std::int32_t prepareMenuLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<PrepareMenuWork*>(user);
    if (work == nullptr)
        return 0;
    // Tested before the events are told apart, because the work is freed in this case and none of
    // the handlers may see it.
    if (screenLayoutNeverBuilt(layout, event, kTownLayout)) {
        departWithoutMenu(work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: onBuilt(layout, work); break;
    case kTiEventAfterDraw:
        // The step's 0 tells screenRunStep that the layout should go; any other value keeps the
        // menu running.
        screenRunStep(layout, work, [](PrepareMenuWork* w) { return prepareMenuStep(w) != 0; });
        break;
    case kTiEventDestroyed: onDestroyed(work); break;
    default: break;
    }
    return 0;
}

// The dungeon kind is asked before the boss index, so kind 2 gets its own picture whatever the
// index is. An index other than 2 or 3 falls back to the first boss picture.
const char* prepareMenuBackgroundName()
{
    if (runGetDungeonKind() == 2)
        return "battle_mokujin.tid";
    switch (runGetBossIndex()) {
    case 2: return "battle_vorlanth2.tid";
    case 3: return "battle_vorlanth3.tid";
    default: return "battle_vorlanth1.tid";
    }
}

PrepareMenuWork* prepareMenuGetWork() { return g_work; }

void prepareMenuRegisterPart() { partRegisterEntry(kPartPrepareMenu, entry); }

// ---- the states ---------------------------------------------------------------------------------------------

namespace {

std::int32_t selected(const TownListCursor& list) { return townListSelected(list); }
void resetCursor(TownListCursor& list) { menuCursorSet(&list.cursor, 0, 0); }

// A sub-list's frame: -1 nothing chosen; 0 back (entry 0 or cancel: the
// sound, the cursor reset); else the entry decided (no sound yet).
std::int32_t subList(TownListCursor& list, std::int32_t count)
{
    const std::int32_t answer = screenListInput(&list.cursor, count, count, kListFlags, kListRows);
    if (answer == kScreenListNone)
        return -1;
    // A chosen entry is returned without a sound because the caller may still refuse it, as
    // libraryList does with entry 4, and then plays sound 3 instead of 1.
    if (answer == kScreenListDecided && selected(list) >= 1)
        return selected(list);
    systemSoundPlay(answer == kScreenListDecided ? 1 : 3);
    resetCursor(list);
    return 0;
}

// A sub-list whose entries 1.. lead to the states given (sound 1), 0 back.
std::uint32_t pick(TownListCursor& list, std::uint32_t state, std::uint32_t back,
                   std::initializer_list<std::uint32_t> states)
{
    // Entry 0 is the way back, so the list has one row more than there are states. With three
    // states there are 4 rows, and entry 2 leads to the state at index 1.
    const std::int32_t entry = subList(list, static_cast<std::int32_t>(states.size()) + 1);
    if (entry < 0)
        return state;
    if (entry == 0)
        return back;
    systemSoundPlay(1);
    return states.begin()[entry - 1];
}

// A list entered through its facility's request event starts at its top.
std::uint32_t throughFacility(PrepareMenuWork* work, int event, std::uint32_t next, PrepareMenuList list)
{
    // The target state is parked in the work while the event runs over several frames;
    // facilityEvent reads it when the event ends.
    work->facilityEvent = static_cast<std::int16_t>(event);
    work->nextState = static_cast<std::int32_t>(next);
    resetCursor(work->lists[list]);
    return kPrepareFacilityEvent;
}

std::uint32_t mainMenu(PrepareMenuWork* work)
{
    const MouseState& mouse = mouseStateGet();
    // This shortcut uses its own state instead of the one in the character list. Both open the
    // same status screen, but this one resumes in the main menu.
    if (VxPad_IsTriggered(VxPad_Get(0), kPadStatus) != 0 || mouse.pressed[1] != 0)
        return kPrepareOpenStatusScreen;
    TownListCursor& list = work->lists[kPrepareListMain];
    // Cancel is ignored here: any answer but a decision keeps the main menu, so the menu is left
    // only through its entries.
    if (screenListInput(&list.cursor, kMainEntries, kMainEntries, kListFlags, kListRows) != kScreenListDecided)
        return kPrepareMainMenu;
    const std::int32_t entry = selected(list);
    // Refused before the common decide sound, so a shop that is not yet open gives sound 3 alone.
    if (entry == 4 && progTestFlag(kFlagShop) == 0) {
        systemSoundPlay(3);
        return kPrepareMainMenu;
    }
    systemSoundPlay(1);
    switch (entry) {
    case 0: return kPrepareDeparture;
    case 1: return kPrepareOpenTrainingScreen;
    case 2: return throughFacility(work, kFacilityCharacters, kPrepareCharacterList, kPrepareListCharacter);
    case 3: return kPrepareOpenItemConsumption;
    case 4: return kPrepareOpenShop;
    case 5: return kPrepareOpenBlacksmith;
    case 6: return throughFacility(work, kFacilityLibrary, kPrepareLibraryList, kPrepareListLibrary);
    case 7: return throughFacility(work, kFacilitySystem, kPrepareSystemList, kPrepareListSystem);
    default: return kPrepareMainMenu;
    }
}

std::uint32_t libraryList(PrepareMenuWork* work)
{
    const std::int32_t entry = subList(work->lists[kPrepareListLibrary], 5);
    switch (entry) {
    case -1: return kPrepareLibraryList;
    case 0: return kPrepareMainMenu;
    // The sound test needs clear data. Without it the list stays open with its cursor on the
    // entry.
    case 4:
        if (!progHasClearData()) {
            systemSoundPlay(3);
            return kPrepareLibraryList;
        }
        systemSoundPlay(1);
        return kPrepareOpenSoundTest;
    default:
        systemSoundPlay(1);
        return entry == 1 ? kPrepareOpenBossInformation : entry == 2 ? kPrepareGalleryList : kPrepareDictionaryList;
    }
}

// Waits for the open message box: 1 is yes, -1 is no and any other answer keeps the state. Yes
// also sets the caller's flag, which onDestroyed reads to choose where the trip goes.
std::uint32_t question(std::uint32_t state, std::uint8_t& answerYes, std::uint32_t yes,
                       std::uint32_t no)
{
    switch (screenBoxAnswer()) {
    case 1: answerYes = 1; return yes;
    case -1: return no;
    default: return state;
    }
}

std::uint32_t departure(PrepareMenuWork* work)
{
    // The box is opened once, on the state's first frame; the answer is read from the next frame
    // on. The decide sound is set after screenAsk so that it applies to this box.
    if (work->frames == 0) {
        screenAsk(683);
        VxMessageBoxSetDecideSound(16);
        if (runGetDungeonKind() == 1)
            if (const PC_CHR* player = chrGetPlayer())
                voiceUsePlacePick(player->GetChrId(), kVoiceDeparture);
        return kPrepareDeparture;
    }
    return question(kPrepareDeparture, work->depart, kPrepareClose, kPrepareMainMenu);
}

std::uint32_t returnToTitle(PrepareMenuWork* work)
{
    if (work->frames == 0) {
        screenAsk(508);
        return kPrepareReturnToTitle;
    }
    return question(kPrepareReturnToTitle, work->quitToTitle, kPrepareAbortLoad, kPrepareSystemList);
}

// The floor load is told to stop; the dungeon stops once it has.
std::uint32_t abortLoad(PrepareMenuWork* work)
{
    // The abort is requested once, then the state waits. dunStop comes only after the loader
    // reports both done and aborted, as stopping earlier would take the dungeon away under a
    // running load.
    if (work->frames == 0) {
        dunFloorLoadSetAbort(1);
        return kPrepareAbortLoad;
    }
    if (dunFloorLoadDone() == 0 || dunFloorLoadAborted() == 0)
        return kPrepareAbortLoad;
    dunStop();
    return kPrepareClose;
}

std::uint32_t facilityEvent(PrepareMenuWork* work)
{
    const auto next = static_cast<std::uint32_t>(work->nextState);
    // An event that does not start leads straight to the list, in the same frame.
    if (work->frames == 0)
        return reqEveStart(0, work->facilityEvent) ? kPrepareFacilityEvent : next;
    if (reqEveUpdate())
        return kPrepareFacilityEvent;
    // The music is started again only if the event left silence, so a tune that is still playing
    // is not cut off and restarted.
    if (!sndIsBgmPlaying())
        sndPlayBgm(sndGetSceneBgm(kBgmScene));
    return next;
}

std::uint32_t handle(PrepareMenuWork* work)
{
    switch (work->state) {
    case kPrepareMainMenu: return mainMenu(work);
    case kPrepareCharacterList: {
        const std::uint32_t choices[] = {kPrepareOpenStatus, kPrepareOpenEquipment, kPrepareOpenItemBox,
                                         kPrepareOpenCompanion};
        // The two calls differ in length because the number of states also sets the number of
        // rows: 5 with the companion flag, 4 without. characterListCallback must draw the same
        // count.
        if (progTestFlag(kFlagCompanions) == 1)
            return pick(work->lists[kPrepareListCharacter], kPrepareCharacterList, kPrepareMainMenu,
                        {choices[0], choices[1], choices[2], choices[3]});
        return pick(work->lists[kPrepareListCharacter], kPrepareCharacterList, kPrepareMainMenu,
                    {choices[0], choices[1], choices[2]});
    }
    case kPrepareSystemList:
        // Saving is singled out because its step counter must start at 0 each time; the other
        // choices go on unchanged.
        if (const std::uint32_t next = pick(work->lists[kPrepareListSystem], kPrepareSystemList, kPrepareMainMenu,
                                            {kPrepareSave, kPrepareOpenHelp, kPrepareOpenOptions,
                                             kPrepareReturnToTitle});
            next != kPrepareSave) {
            return next;
        }
        work->saveStep = 0;
        return kPrepareSave;
    case kPrepareSave:
        return townSaveStep(work->saveStep, work->fadeTask, 1, {323, 324, 325}) ? kPrepareSystemList : kPrepareSave;
    case kPrepareReturnToTitle: return returnToTitle(work);
    case kPrepareAbortLoad: return abortLoad(work);
    case kPrepareDeparture: return departure(work);
    case kPrepareLibraryList: return libraryList(work);
    case kPrepareGalleryList:
        return pick(work->lists[kPrepareListGallery], kPrepareGalleryList, kPrepareLibraryList,
                    {kPrepareOpenCgGallery, kPrepareOpenMovieGallery});
    case kPrepareDictionaryList:
        return pick(work->lists[kPrepareListDictionary], kPrepareDictionaryList, kPrepareLibraryList,
                    {kPrepareOpenPresentDictionary, kPrepareOpenMonsterDictionary});
    case kPrepareFacilityEvent: return facilityEvent(work);
    default: return work->state; // a state without a handler changes nothing
    }
}

// ---- opening screens ----------------------------------------------------------------------------------------

bool openStatusScreen(ScreenLink* link) { return statusOpen(link, 0); }
// optionOpen takes a second argument, so this wrapper fixes it at 0 to fit the one-argument entry
// of ScreenOpening. The status and help screens are wrapped for the same reason.
bool openOptions(ScreenLink* link) { return optionOpen(link, 0); }
bool openHelp(ScreenLink* link) { return gamehelpOpen(link, 0); }

// One row of the table that turns a state into a sub-screen: the link slot it uses, the function
// that opens it, the state to go on with afterwards, and whether open message windows are closed
// first.
struct ScreenOpening {
    std::uint32_t state;
    PrepareMenuScreen screen;
    bool (*entry)(ScreenLink*);
    std::uint32_t resume;
    bool closesMessages;
};

// A new sub-screen needs a row here, otherwise handle keeps its state unchanged and the menu
// stands still. Two rows share the status screen's link slot, one for each place it is opened
// from.
constexpr ScreenOpening kOpenings[] = {
    {kPrepareOpenItemConsumption, kPrepareScreenItemConsumption, mrItemConsumptionOpen, kPrepareMainMenu,
     true},
    {kPrepareOpenTrainingScreen, kPrepareScreenTraining, strengthOpen, kPrepareMainMenu, true},
    {kPrepareOpenStatus, kPrepareScreenStatus, openStatusScreen, kPrepareCharacterList, false},
    {kPrepareOpenItemBox, kPrepareScreenItemBox, mainItemBoxOpen, kPrepareCharacterList, false},
    {kPrepareOpenEquipment, kPrepareScreenEquipment, mrEquipSettingOpen, kPrepareCharacterList, false},
    {kPrepareOpenCompanion, kPrepareScreenCompanion, mrOptChrSettingOpen, kPrepareCharacterList, false},
    {kPrepareOpenShop, kPrepareScreenShop, shopOpen, kPrepareMainMenu, false},
    {kPrepareOpenBlacksmith, kPrepareScreenBlacksmith, blacksmithStrengthOpen, kPrepareMainMenu, false},
    {kPrepareOpenOptions, kPrepareScreenOptions, openOptions, kPrepareSystemList, false},
    {kPrepareOpenHelp, kPrepareScreenHelp, openHelp, kPrepareSystemList, false},
    {kPrepareOpenBossInformation, kPrepareScreenBossInformation, mrVorlanthInfoOpen, kPrepareLibraryList, false},
    {kPrepareOpenCgGallery, kPrepareScreenCgGallery, imageStillDictionaryOpen, kPrepareGalleryList, false},
    {kPrepareOpenMovieGallery, kPrepareScreenMovieGallery, moiveViewingOpen, kPrepareGalleryList, false},
    {kPrepareOpenSoundTest, kPrepareScreenSoundTest, mrSoundTestOpen, kPrepareLibraryList, false},
    {kPrepareOpenPresentDictionary, kPrepareScreenPresentDictionary, presentDictionaryOpen,
     kPrepareDictionaryList, false},
    {kPrepareOpenMonsterDictionary, kPrepareScreenMonsterDictionary, enemyDictionaryOpen,
     kPrepareDictionaryList, false},
    {kPrepareOpenStatusScreen, kPrepareScreenStatus, openStatusScreen, kPrepareMainMenu, true},
};

// Null means that the state is not an opening one, and prepareMenuStep then handles it as a list
// or a question.
const ScreenOpening* openingOf(std::uint32_t state)
{
    for (const ScreenOpening& opening : kOpenings)
        if (opening.state == state)
            return &opening;
    return nullptr;
}

// The link prepared, the menu marked as closed for a sub-screen, the entry
// called. False when the entry refused (the menu stays where it is).
bool openScreen(PrepareMenuWork* work, const ScreenOpening& opening)
{
    if (opening.closesMessages)
        msgWindowCloseAfter(0);
    if (opening.screen == kPrepareScreenItemBox)
        work->itemBoxWord = 0;
    ScreenLink& link = work->screens[opening.screen];
    // The link carries prepareMenuReopen, which brings this menu back when the sub-screen closes.
    // The link and the subScreen mark are set before the entry is called, so both are in place if
    // it acts at once.
    screenLinkPrepare(&link, prepareMenuReopen);
    work->subScreen = 1;
    if (opening.entry(&link))
        return true;
    diagPrint("prepare menu: a screen refused to open; the menu stays\n");
    // The mark is taken back because no rebuild follows a refusal; left set, it would make a later
    // build keep old cursors.
    work->subScreen = 0;
    return false;
}

} // namespace

std::int32_t prepareMenuStep(PrepareMenuWork* work)
{
    if (const ScreenOpening* opening = openingOf(work->state)) {
        const bool opened = openScreen(work, *opening);
        // The resume state is stored even when the screen refused, so the menu falls back to its
        // list instead of trying again each frame. When it opened, the rebuilt layout starts in
        // that state: a shop visit returns to the main menu.
        screenStepStore(work->state, work->frames, opening->resume);
        return opened ? 0 : 1;
    }
    // The state is not changed here, so the answer stays 0 until the layout is gone.
    if (work->state == kPrepareClose) {
        msgWindowCloseAfter(0);
        return 0;
    }
    // The handlers test frames for 0 to find a state's first frame. The counter is therefore
    // stored together with the state, in this one call.
    screenStepStore(work->state, work->frames, handle(work));
    return 1;
}

std::int32_t prepareMenuHelpText(const PrepareMenuWork* work)
{
    if (work == nullptr)
        return 0;
    // A cursor outside the row gives 0, which the caller shows as an empty line. Texts are in the
    // order of the entries, so in the main menu entry 3 gives 476.
    auto row = [](const TownListCursor& list, std::initializer_list<std::int32_t> texts) {
        const std::int32_t entry = selected(list);
        return entry >= 0 && entry < static_cast<std::int32_t>(texts.size()) ? texts.begin()[entry] : 0;
    };
    switch (work->state) {
    case kPrepareMainMenu: {
        // The shop's text depends on two flags: 814 while it is closed, 815 once flag 15 is set,
        // and 477 when flag 22 is set as well.
        std::int32_t shop = 814;
        if (progTestFlag(kFlagShop) != 0)
            shop = progTestFlag(kFlagCompanions) != 0 ? 477 : 815;
        return row(work->lists[kPrepareListMain], {682, 474, 475, 476, shop, 478, 479, 480});
    }
    case kPrepareCharacterList: return row(work->lists[kPrepareListCharacter], {470, 492, 494, 493, 495});
    // The question and the abort keep the system list's text, as that list stays visible behind
    // them.
    case kPrepareSystemList:
    case kPrepareReturnToTitle:
    case kPrepareAbortLoad: return row(work->lists[kPrepareListSystem], {470, 505, 509, 506, 507});
    case kPrepareLibraryList:
        return row(work->lists[kPrepareListLibrary], {470, 500, 496, 497, progHasClearData() ? 498 : 499});
    case kPrepareGalleryList: return row(work->lists[kPrepareListGallery], {470, 501, 502});
    case kPrepareDictionaryList: return row(work->lists[kPrepareListDictionary], {470, 503, 504});
    default: return 0;
    }
}

// ---- node callbacks -----------------------------------------------------------------------------------------

namespace {

// Also guards against a part that is updated after the work was freed. inStates reads g_work
// without a test, so it may be called only after this returned true.
bool updating(std::int32_t message) { return message == kTiMsgUpdate && g_work != nullptr; }

bool inStates(std::initializer_list<std::uint32_t> states)
{
    for (const std::uint32_t state : states)
        if (g_work->state == state)
            return true;
    return false;
}

std::int32_t drawBackground(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    // Acts on the message after the update, unlike the other callbacks here, and sets the depth
    // mode before it draws.
    if (message == kTiMsgUpdated) {
        gptSetDepthMode(kDepthMode2D, 1);
        townMenuDrawBackground(part, g_background);
    }
    return 0;
}

std::int32_t limitTimeCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (updating(message))
        townMenuLimitTime(part, false);
    return 0;
}

std::int32_t mainMenuCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (updating(message)) {
        // Hidden again at each update of the part.
        tiHidePart(tiFindPart(part, "l_arrow"));
        tiHidePart(tiFindPart(part, "r_arrow"));
    }
    return 0;
}

std::int32_t menuListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (!updating(message))
        return 0;
    // An opening state chosen in one step is acted on only in the next, so the callbacks see it
    // for a frame in between. Listing it here keeps the list from vanishing during that frame.
    const bool shown = inStates({kPrepareMainMenu, kPrepareOpenItemConsumption, kPrepareOpenShop,
                                 kPrepareOpenBlacksmith});
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    // The town's icons of the same facilities.
    static constexpr std::int32_t kPatterns[kMainEntries] = {10, 3, 4, 5, 6, 7, 8, 9};
    // The mask has one bit for each row: without the shop flag it is 1 << 4 = 16, which marks the
    // same entry that mainMenu refuses.
    townMenuShowRows(part, kMainEntries, kMainEntries, 0, selected(g_work->lists[kPrepareListMain]), kPatterns,
                     progTestFlag(kFlagShop) != 0 ? 0u : 1u << 4);
    return 0;
}

std::int32_t characterListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                   std::int32_t)
{
    if (!updating(message))
        return 0;
    // A range test, so it depends on the order of the enum: the states from the character list to
    // the companion screen must stay next to each other.
    const bool shown = g_work->state >= kPrepareCharacterList && g_work->state <= kPrepareOpenCompanion;
    tiShowPartIf(part, shown);
    if (shown)
        townMenuShowList(part, 5, progTestFlag(kFlagCompanions) == 1 ? 5 : 4, g_work->lists[kPrepareListCharacter]);
    return 0;
}

std::int32_t libraryListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (!updating(message))
        return 0;
    // One part serves three lists. All three cursors are passed each time and the view says which
    // list shows; in any other state the part is hidden.
    TownLibraryView view = TownLibraryView::Hidden;
    if (g_work->state == kPrepareLibraryList)
        view = TownLibraryView::Own;
    else if (g_work->state == kPrepareGalleryList)
        view = TownLibraryView::Galleries;
    else if (g_work->state == kPrepareDictionaryList)
        view = TownLibraryView::Dictionaries;
    townMenuLibraryList(part, view, g_work->lists[kPrepareListLibrary], g_work->lists[kPrepareListDictionary],
                        g_work->lists[kPrepareListGallery]);
    return 0;
}

std::int32_t systemListCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (!updating(message))
        return 0;
    // The list stays up behind the question about the title and while the load is being aborted.
    // Its five rows are the way back and the four choices in handle.
    const bool shown = inStates({kPrepareSystemList, kPrepareOpenOptions, kPrepareReturnToTitle, kPrepareAbortLoad});
    tiShowPartIf(part, shown);
    if (shown)
        townMenuShowList(part, 5, 5, g_work->lists[kPrepareListSystem]);
    return 0;
}

std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (!updating(message))
        return 0;
    const std::int32_t text = prepareMenuHelpText(g_work);
    // Both a missing text number and a text that cannot be found end as an empty line, which wipes
    // the help of the state before.
    const char* line = text != 0 ? getTextDataString(text) : nullptr;
    tiSetPartText(tiFindPart(part, "text"), line != nullptr ? line : "", 0);
    return 0;
}

std::int32_t hiddenCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (updating(message))
        tiHidePart(part);
    return 0;
}

std::int32_t feverLampCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (updating(message))
        townMenuFeverLamps(part, false);
    return 0;
}

std::int32_t statusCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (updating(message))
        townMenuConditions(part, false);
    return 0;
}

std::int32_t guideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    // The guide belongs to the main menu only, so it goes as soon as a sub-list, a question or an
    // opening state takes over.
    if (updating(message))
        tiShowPartIf(part, g_work->state == kPrepareMainMenu);
    return 0;
}

void attachNodeCallbacks(TiLayout* layout)
{
    // Parts are bound by name, and the binding belongs to one layout, so onBuilt repeats it after
    // each rebuild. The gauge and money callbacks come from the shared layout helpers.
    const struct {
        const char* name;
        TiPartCallback callback;
    } callbacks[] = {
        {"BG", drawBackground},
        {"limit_time", limitTimeCallback},
        {"main_menu", mainMenuCallback},
        {"menu_list", menuListCallback},
        {"character_list", characterListCallback},
        {"satan_room_list", libraryListCallback},
        {"system_list", systemListCallback},
        {"sutamina_gauge2", layoutStaminaCallback},
        {"heart_gauge", layoutHeartCallback},
        {"omoi_gauge", layoutOmoiCallback},
        {"money", layoutMoneyCallback},
        {"help", helpCallback},
        {"chara_icon", hiddenCallback},
        {"feverlamp", feverLampCallback},
        {"status", statusCallback},
        {"guid", guideCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallbackByName(layout, entry.name, entry.callback);
}

} // namespace
