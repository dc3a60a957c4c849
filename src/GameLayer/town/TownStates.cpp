// townMenuStep: the town's state machine, once a frame while its PopupAnim
// is idle. A day runs 0 -> 1 -> 2 -> 3 -> (4) -> 5, the player's choices,
// one activity, then 36 -> 75 -> 76 -> 6 -> (7) -> 26, which starts the next
// day in 0 or ends the time limit through 63 or 68 and 70 into 64 or 69.
// States that open a screen run once and close the town's layout; the
// screen's close reloads it in the state they answered.
#include <algorithm>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/MovieGallery.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/blacksmith/Blacksmith.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/mainMenu/Status.h"
#include "GameLayer/myRoom/EquipSetting.h"
#include "GameLayer/myRoom/MainItemBox.h"
#include "GameLayer/myRoom/MrSoundTest.h"
#include "GameLayer/myRoom/OptChrSetting.h"
#include "GameLayer/myRoom/VorlanthInfo.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/Shop.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/town/TownInternal.h"
#include "GameLayer/myRoom/ItemConsumption.h"
#include "GameLayer/town/ValleyHut.h"
#include "GameLayer/town/townAction/TownFeverAndRevenge.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::uint32_t kTownStatesListFlags = 0x224; // left/right, scrolling, wrap
constexpr ScreenRowRects kListRows = {70, 775, 200, 200, 222, 0};
constexpr std::int32_t kMainEntries = 10;
constexpr std::int32_t kMainVisible = 8;
// The last top that still fills the carousel: 10 entries less 8 visible. The page arrows and the
// wheel jump between top 0 and this one.
constexpr std::int32_t kMainLastTop = 2;
constexpr std::uint32_t kPadStatus = 0x8000;
constexpr float kSlideStep = 23.333334f; // 700 units in 30 frames
constexpr std::int32_t kSlideFrames = 30;

// Progress flags.
constexpr int kFlagShop = 15;
constexpr int kFlagCompanions = 22;
constexpr int kFlagEighthTraining = 61;
constexpr int kTownStatesFlagFinalTrip = 62;
constexpr int kFlagNoRewards = 322;

// Conditions 3 and 4 bar both training and the valley hut from the main menu; refused() later
// tells the two apart for its text. Without a player nothing is barred.
bool hasTrainingBlock(const PC_CHR* player)
{
    return player != nullptr && (player->HasCondition(3) || player->HasCondition(4));
}

// The entry's index in the whole list, not on the visible page: top 2 with row 5 is entry 7. In
// the sub-lists entry 0 is the way back.
std::int32_t townStatesSelected(const TownListCursor& list) { return list.cursor.top + list.cursor.row; }

void resetCursor(TownListCursor& list) { menuCursorSet(&list.cursor, 0, 0); }

// False means no event was started; callers then skip the wait state and go straight to what
// follows.
bool startEvent(std::int32_t kind, std::int32_t number) { return reqEveStart(kind, number); }

// The question also drives the event through reqEveUpdate, so a waiting state has to ask it again
// on each step.
bool eventRunning() { return reqEveUpdate(); }

// A list of the town: nothing while a sub-screen runs.
std::int32_t listInput(TownWork* work, TownListCursor& list, std::int32_t count)
{
    if (work->subScreenOpen != 0)
        return kScreenListNone;
    // The count is given both as the visible rows and as the entries, so these lists show
    // everything and have nothing to scroll. The main menu calls screenListInput itself because
    // its 10 entries exceed its 8 rows.
    return screenListInput(&list.cursor, count, count, kTownStatesListFlags, kListRows);
}

// ---- opening screens -----------------------------------------------------------------------------------

// The link prepared, the town marked as closed for a sub-screen, the entry
// called. True when the entry took the open; a refused entry leaves the town
// where it is (nothing would ever reopen it).
bool openScreen(TownWork* work, ScreenLink& link, bool (*entry)(ScreenLink*))
{
    screenLinkPrepare(&link, townReopen);
    work->subScreen = 1;
    work->subScreenOpen = 1;
    if (entry(&link))
        return true;
    diagPrint("town: a screen refused to open; the town stays\n");
    // Both flags go back to 0, or listInput and mainMenu would ignore input for a screen that
    // isn't there.
    work->subScreen = 0;
    work->subScreenOpen = 0;
    return false;
}

// The same steps as openScreen, kept apart because the hut is opened with its own work, which
// holds the link, and not with a bare ScreenLink.
bool openValleyHut(TownWork* work)
{
    screenLinkPrepare(&work->valleyHut.link, townReopen);
    // Cleared before opening, so a departure chosen on an earlier visit does not carry over into
    // this one.
    work->valleyHut.depart = 0;
    work->subScreen = 1;
    work->subScreenOpen = 1;
    if (valleyHutOpen(&work->valleyHut))
        return true;
    work->subScreen = 0;
    work->subScreenOpen = 0;
    return false;
}

// The status screen over the town's own background.
bool openStatusScreen(ScreenLink* link) { return statusOpen(link, 0); }
bool openOptions(ScreenLink* link) { return optionOpen(link, 0); }
bool openHelp(ScreenLink* link) { return gamehelpOpen(link, 0); }

// One opening state: the screen's link slot in the town's work, the function that opens it, and
// the state the town is left in for its return.
struct ScreenOpening {
    std::uint32_t state;
    TownScreen screen;
    bool (*entry)(ScreenLink*);
    std::uint32_t resume;
};

// Each resume state is the menu the choice was made in, so closing a gallery leads to the gallery
// list and closing the shop to the main menu. The status screen has a row for the character list;
// its shortcut state is handled in openForState, since its return varies.
constexpr ScreenOpening kOpenings[] = {
    {kTownStateOpenShop, kTownScreenShop, shopOpen, kTownStateMainMenu},
    {kTownStateOpenItemConsumption, kTownScreenItemConsumption, mrItemConsumptionOpen, kTownStateMainMenu},
    {kTownStateOpenTrainingScreen, kTownScreenTraining, strengthOpen, kTownStateMainMenu},
    {kTownStateOpenSoundTest, kTownScreenSoundTest, mrSoundTestOpen, kTownStateLibraryList},
    {kTownStateOpenItemBox, kTownScreenItemBox, mainItemBoxOpen, kTownStateCharacterList},
    {kTownStateOpenStatus, kTownScreenStatus, openStatusScreen, kTownStateCharacterList},
    {kTownStateOpenEquipment, kTownScreenEquipment, mrEquipSettingOpen, kTownStateCharacterList},
    {kTownStateOpenCompanion, kTownScreenCompanion, mrOptChrSettingOpen, kTownStateCharacterList},
    {kTownStateOpenOptions, kTownScreenOptions, openOptions, kTownStateSystemList},
    {kTownStateOpenHelp, kTownScreenHelp, openHelp, kTownStateSystemList},
    {kTownStateOpenBlacksmith, kTownScreenBlacksmith, blacksmithStrengthOpen, kTownStateMainMenu},
    {kTownStateOpenPresentDictionary, kTownScreenPresentDictionary, presentDictionaryOpen,
     kTownStateDictionaryList},
    {kTownStateOpenMonsterDictionary, kTownScreenMonsterDictionary, enemyDictionaryOpen,
     kTownStateDictionaryList},
    {kTownStateOpenCgGallery, kTownScreenCgGallery, imageStillDictionaryOpen, kTownStateGalleryList},
    {kTownStateOpenMovieGallery, kTownScreenMovieGallery, moiveViewingOpen, kTownStateGalleryList},
    {kTownStateOpenBossInformation, kTownScreenBossInformation, mrVorlanthInfoOpen,
     kTownStateLibraryList},
};

// Null when the state has no row. The pointer refers to the constant table, so it stays valid and
// nobody frees it.
const ScreenOpening* openingOf(std::uint32_t state)
{
    for (const ScreenOpening& opening : kOpenings)
        if (opening.state == state)
            return &opening;
    return nullptr;
}

// The valley hut and the status shortcut have no table row and are named here. A state added here
// without a row also needs its own branch in openForState, which uses the table's answer without a
// null check.
bool opensScreen(std::uint32_t state)
{
    return openingOf(state) != nullptr || state == kTownStateOpenValleyHut || state == kTownStateOpenStatusScreen;
}

// The state to resume in, and whether the town's layout closes for the screen.
std::uint32_t openForState(TownWork* work, bool* opened)
{
    if (work->state == kTownStateOpenValleyHut) {
        *opened = openValleyHut(work);
        // The resume state is returned even when the hut refused; townMenuStep then uses it as an
        // ordinary next state, so the player lands in the main menu either way.
        return kTownStateMainMenu;
    }
    if (work->state == kTownStateOpenStatusScreen) {
        *opened = openScreen(work, work->screens[kTownScreenStatus], openStatusScreen);
        // statusReturn is set just before the shortcut is taken: 1 by the training list, 2 by the
        // rest list, 0 by the main menu.
        return work->statusReturn == 1   ? kTownStateTrainingList
               : work->statusReturn == 2 ? kTownStateRestList
                                         : kTownStateMainMenu;
    }
    const ScreenOpening* opening = openingOf(work->state);
    *opened = openScreen(work, work->screens[opening->screen], opening->entry);
    return opening->resume;
}

// ---- boxes -------------------------------------------------------------------------------------------------

void openSystemBox(std::int32_t text, bool decideCloses)
{
    // A text number without a string opens an empty box instead of passing null on.
    const char* message = getTextDataString(text);
    systemMessageBoxOpen(message != nullptr ? message : "", kSystemMessageBoxNoTimeout, decideCloses);
}

// ---- the states -------------------------------------------------------------------------------------------

std::uint32_t notices(TownWork* work)
{
    if (work->frames == 0) {
        townEnsureBgm();
        // Nothing was cured, so the state passes on in its first step without a box.
        if (runGetCuredCount() == 0)
            return kTownStateFeverNotice;
        // The text follows the cured condition's number: 3 gives text 775. The box is opened with
        // decideCloses false, so the decide press is handled below.
        openSystemBox(772 + runGetCuredCondition(0), false);
        work->activity.boxOpen = 0;
        return kTownStateNotices;
    }
    // boxOpen is 0 while the box waits for the press and 1 once it was given, which keeps the
    // sound and the answer from being repeated while the box closes.
    if (work->activity.boxOpen == 0 && screenDecidePressed()) {
        systemSoundPlay(1);
        systemMessageBoxSetValue(true);
        work->activity.boxOpen = 1;
    }
    if (systemMessageBoxResult() == 1) {
        // Cleared after the box has answered, so the first step still had the condition to name
        // and the next pass through this state finds a count of 0.
        runClearCuredConditions();
        return kTownStateFeverNotice;
    }
    return kTownStateNotices;
}

std::uint32_t feverNotice(TownWork* work)
{
    GrowthState& growth = growthGetState();
    const int kind = growth.GetNoticeKind();
    // Kinds other than 1 and 2 have no notice and go straight to the slide.
    if (kind != 1 && kind != 2)
        return kTownStateSlideIn;
    // The notice flag makes this a one-time opening: a later visit with the flag already set skips
    // the block and waits just for a link that is still open.
    if (work->frames == 0 && growth.GetNoticeFlag() == 0) {
        growth.SetNoticeFlag(1);
        // Prepared without townReopen, because the notice runs over the town and the town's layout
        // was not closed for it.
        screenLinkPrepare(&work->fever.link, nullptr);
        work->fever.kind = static_cast<std::uint8_t>(kind);
        growth.SetRevengeFlag(1);
        // The town is hidden only if the notice really opened; a refusal leaves it visible.
        work->hideAll = townFeverAndRevengeOpen(&work->fever) ? 1 : 0;
    }
    if (work->fever.link.open != 0)
        return kTownStateFeverNotice;
    work->hideAll = 0;
    return kTownStateSlideIn;
}

std::uint32_t slideIn(TownWork* work)
{
    if (work->frames == 0) {
        townAssignSupporters(work);
        mmStopSE(false);
        const PC_CHR* player = chrGetPlayer();
        // Stamina is tested before heart, so a player who reaches both limits gets voice 5. With
        // neither, or with no player, voice 3 plays.
        if (player != nullptr && player->GetStamina() >= paramGetFloat(231))
            townPlayerVoice(5);
        else if (player != nullptr && player->GetHeart() >= paramGetFloat(232))
            townPlayerVoice(4);
        else
            townPlayerVoice(3);
        work->showCharacter = 1;
        return kTownStateSlideIn;
    }
    // The first step returned above without moving, so the moves fall on frames 1 to 30: 30 steps
    // of 23.333334 make the 700 units. Changing kSlideFrames alone would make the character stop
    // at another place.
    if (work->frames <= kSlideFrames)
        work->characterX -= kSlideStep;
    return work->frames >= kSlideFrames ? kTownStateDayEvent : kTownStateSlideIn;
}

std::uint32_t dayEvent(TownWork* work)
{
    bool started = false;
    // Shop level 3 is the one level that tries event 41; with level 2, for example, the day goes
    // straight to the main menu.
    if (progGetShopLevel() == 3) {
        work->facilityIndex = 41;
        started = startEvent(0, 41);
    }
    // The day's town event lists are reset and rebuilt whether or not the request event started,
    // so restChoice draws from lists made for this day.
    townEventReset();
    townEventBuildLists();
    return started ? kTownStateDayEventWait : kTownStateMainMenu;
}

// A wait for a request event, the town BGM kept playing.
std::uint32_t waitEvent(std::uint32_t state, std::uint32_t next)
{
    if (eventRunning())
        return state;
    // Asked for when the event is over and before the next state runs, so that state begins with
    // the town's music.
    townEnsureBgm();
    return next;
}

std::uint32_t mainMenu(TownWork* work)
{
    TownListCursor& list = work->lists[kTownListMain];
    if (work->frames == 0) {
        work->showCharacter = 1;
        // The training list sets bgCut when it is entered. Coming back here clears it and requests
        // the change once; arriving from other menus leaves the background alone.
        if (work->bgCut != 0) {
            work->bgCut = 0;
            work->bgCutRequest = 1;
        }
    }
    if (work->subScreenOpen != 0)
        return kTownStateMainMenu;
    const VxPadState* pad = VxPad_Get(0);
    MouseState& mouse = mouseStateGet();
    // The pad's status button and mouse button 1 do the same. This is tested before the list, so a
    // status request wins over a list input in the same step.
    if (VxPad_IsTriggered(pad, kPadStatus) != 0 || mouse.pressed[1] != 0) {
        work->statusReturn = 0;
        return kTownStateOpenStatusScreen;
    }
    // The carousel's two pages: arrows and the wheel.
    std::int32_t page = -1;
    if (mouse.clicked[0] != 0 && mouseInRect(1868, 845, 60, 125))
        page = kMainLastTop;
    else if (mouse.clicked[0] != 0 && mouseInRect(8, 845, 37, 125))
        page = 0;
    else if (mouse.wheel != 0) {
        // A positive wheel goes to the last page and a negative one to the first. The value is set
        // to 0 so the same turn is not read twice.
        page = mouse.wheel > 0 ? kMainLastTop : 0;
        mouse.wheel = 0;
        systemSoundPlay(2);
    }
    if (page >= 0) {
        // The row is kept while the top changes: on row 5, flipping from top 0 to top 2 moves the
        // choice from entry 5 to entry 7. Returning here leaves the list input for the next step.
        menuCursorSet(&list.cursor, page, list.cursor.row);
        return kTownStateMainMenu;
    }
    if (screenListInput(&list.cursor, kMainVisible, kMainEntries, kTownStatesListFlags, kListRows) != kScreenListDecided)
        return kTownStateMainMenu;
    const std::int32_t entry = townStatesSelected(list);
    // facilityEvent uses this as the event number, and for a training or a trip other states
    // overwrite it later.
    work->facilityIndex = entry;
    const PC_CHR* player = chrGetPlayer();
    // Indexed by the entry, so the order has to match the menu's rows. The entry numbers tested
    // below and in facilityEvent depend on the same order.
    static const std::uint32_t kNext[kMainEntries] = {kTownStateTrainingList,      kTownStateRestList,
                                                      kTownStateOpenValleyHut,     kTownStateOpenTrainingScreen,
                                                      kTownStateCharacterList,     kTownStateOpenItemConsumption,
                                                      kTownStateOpenShop,          kTownStateOpenBlacksmith,
                                                      kTownStateLibraryList,       kTownStateSystemList};
    // Entry 0 is the training list and entry 2 the valley hut. Both refusals return before
    // nextState is set, because the refusal states lead back to the main menu themselves.
    if ((entry == 0 || entry == 2) && hasTrainingBlock(player)) {
        systemSoundPlay(6);
        return entry == 0 ? kTownStateTrainingRefused : kTownStateValleyRefused;
    }
    // While flag 15 is unset the shop only gives the refusal sound. The path still goes through
    // facilityEvent, which passes entry 6 on at once to nextState, here the main menu.
    if (entry == 6 && progTestFlag(kFlagShop) == 0) {
        systemSoundPlay(3);
        work->nextState = kTownStateMainMenu;
        return kTownStateFacilityEvent;
    }
    systemSoundPlay(1);
    // The clamp keeps the index inside the table. The target is stored and not returned, so a
    // facility's event can play before it is entered.
    work->nextState = static_cast<std::int32_t>(kNext[std::clamp(entry, 0, kMainEntries - 1)]);
    return kTownStateFacilityEvent;
}

std::uint32_t facilityEvent(TownWork* work)
{
    const std::int32_t entry = work->facilityIndex;
    const auto next = static_cast<std::uint32_t>(work->nextState);
    // These five entries open a screen of their own and have no event here. The entries that lead
    // to lists, 0, 1, 4, 8 and 9, try event 0 with the entry as its number.
    if (entry == 2 || entry == 3 || entry == 5 || entry == 6 || entry == 7)
        return next;
    // When no event starts, the wait is skipped and the chosen list follows directly.
    return startEvent(0, entry) ? kTownStateFacilityEventWait : next;
}

std::uint32_t trainingList(TownWork* work)
{
    TownListCursor& list = work->lists[kTownListTraining];
    if (work->frames == 0) {
        // The main menu looks at this mark to undo the change when the player goes back.
        work->bgCut = 1;
        work->bgCutRequest = 1;
    }
    if (work->subScreenOpen == 0 && VxPad_IsTriggered(VxPad_Get(0), kPadStatus) != 0) {
        work->statusReturn = 1;
        return kTownStateOpenStatusScreen;
    }
    // Row 0 leads back, so 7 rows hold six trainings and 8 rows hold seven.
    const std::int32_t count = progTestFlag(kFlagEighthTraining) != 0 ? 8 : 7;
    const std::int32_t answer = listInput(work, list, count);
    const std::int32_t entry = townStatesSelected(list);
    if (answer == kScreenListDecided && entry >= 1) {
        systemSoundPlay(1);
        // The chosen row becomes the number of the kind 7 event in trainingEvent. The gain is
        // zeroed here so the coming training doesn't start from the last one's value.
        work->facilityIndex = entry;
        work->trainingGain = 0;
        return kTownStateTrainingEvent;
    }
    if (answer == kScreenListNone)
        return kTownStateTrainingList;
    // Back, unless a town event forces the training.
    if (townEventGetPicker().GetSkipNext() != 0)
        return kTownStateTrainingList;
    // Row 0 sounds like a decision and cancel like a cancel, though both lead back.
    systemSoundPlay(answer == kScreenListDecided ? 1 : 3);
    resetCursor(list);
    return kTownStateMainMenu;
}

std::uint32_t trainingEvent(TownWork* work)
{
    const bool started = startEvent(7, work->facilityIndex);
    // The fade starts whether or not the event did, since both ways lead on to the preparation.
    townFadeTaskStart(work, false);
    return started ? kTownStateTrainingEventWait : kTownStateTrainingPrepare;
}

// A sub-list: entries 1.. go on, entry 0 and cancel go back (cursor reset).
std::uint32_t subList(TownWork* work, TownListCursor& list, std::int32_t count, std::uint32_t state,
                      std::uint32_t onEntry, std::uint32_t back)
{
    const std::int32_t answer = listInput(work, list, count);
    if (answer == kScreenListNone)
        return state;
    // No sound here: the choice state that follows plays it, because it may still refuse the
    // entry. The cursor is kept too, so the list comes back on the same row.
    if (answer == kScreenListDecided && townStatesSelected(list) >= 1)
        return onEntry;
    systemSoundPlay(answer == kScreenListDecided ? 1 : 3);
    resetCursor(list);
    return back;
}

std::uint32_t restList(TownWork* work)
{
    if (work->subScreenOpen == 0 && VxPad_IsTriggered(VxPad_Get(0), kPadStatus) != 0) {
        // Makes openForState resume in the rest list and not in the main menu.
        work->statusReturn = 2;
        return kTownStateOpenStatusScreen;
    }
    return subList(work, work->lists[kTownListRest], 5, kTownStateRestList, kTownStateRestChoice,
                   kTownStateMainMenu);
}

std::uint32_t restChoice(TownWork* work)
{
    TownListCursor& list = work->lists[kTownListRest];
    const std::int32_t entry = townStatesSelected(list);
    // The chance has to be set before townEventChoose is called for entries 2 and 3 below.
    townEventSetChance(static_cast<int>(paramGetFloat(216)));
    // Entry 4, the gacha tickets, is left out: it gets no sound here and its cursor stays on the
    // row.
    if (entry <= 3) {
        systemSoundPlay(1);
        resetCursor(list);
    }
    switch (entry) {
    case 1: return kTownStateRest;
    case 2:
        // A town event takes the place of the usual activity. eventFollowUp then remembers which
        // result comes after it: 1 for communication, 0 for work. Without an event the normal
        // state runs.
        if (townEventChoose(1)) {
            work->eventFollowUp = 1;
            return kTownStateEventFollowUp;
        }
        return kTownStateCommunicationEvent;
    case 3:
        if (townEventChoose(1)) {
            work->eventFollowUp = 0;
            return kTownStateEventFollowUp;
        }
        return kTownStateWork;
    case 4: return kTownStateGachaTickets;
    default: return kTownStateMainMenu;
    }
}

std::uint32_t libraryChoice(TownWork* work)
{
    // The choice acts on its first step. Coming here with a later frame means the sound test was
    // refused or the state was resumed, so the list takes over again.
    if (work->frames != 0)
        return kTownStateLibraryList;
    switch (townStatesSelected(work->lists[kTownListLibrary])) {
    case 1: systemSoundPlay(1); return kTownStateOpenBossInformation;
    case 2: systemSoundPlay(1); return kTownStateGalleryList;
    case 3: systemSoundPlay(1); return kTownStateDictionaryList;
    case 4:
        // Without clear data the entry gives the refusal sound and stays for one step; on the next
        // one frames is no longer 0 and the test at the top returns to the list.
        if (!progHasClearData()) {
            systemSoundPlay(3);
            return kTownStateLibraryChoice;
        }
        systemSoundPlay(1);
        return kTownStateOpenSoundTest;
    default: systemSoundPlay(1); return kTownStateMainMenu;
    }
}

std::uint32_t newDay(TownWork*)
{
    townEnsureBgm();
    // The state repeats until the message box answers yes, so the day's checks below run once, on
    // the step that sees the answer.
    if (VxMessageBoxResult() != kVxMessageBoxYes)
        return kTownStateNewDay;
    // Tested before the cycle's first day, so the end of the time limit takes precedence over a
    // boss notice.
    if (progGetCycle() == 0 && progGetDay() == 0)
        return kTownStateTimeUp;
    // The first day of a new cycle: the boss, or at the last boss a level more.
    if (progGetDay() == townDaysPerCycle()) {
        // Boss index 3 brings no notice: the level goes up by one and the day starts as usual with
        // the notices. The other indices go to the boss notice, and the level is left as it is.
        if (runGetBossIndex() != 3)
            return kTownStateBossNotice;
        progAddLevel(1);
    }
    return kTownStateNotices;
}

std::uint32_t characterList(TownWork* work)
{
    // The fifth row, the companions, appears when flag 22 is exactly 1; with 4 rows entry 4 cannot
    // be chosen.
    const std::int32_t count = progTestFlag(kFlagCompanions) == 1 ? 5 : 4;
    return subList(work, work->lists[kTownListCharacter], count, kTownStateCharacterList, kTownStateCharacterChoice,
                   kTownStateMainMenu);
}

std::uint32_t characterChoice(TownWork* work)
{
    // The choice is made on the first step; a later frame falls back to the list.
    if (work->frames != 0)
        return kTownStateCharacterList;
    systemSoundPlay(1);
    switch (townStatesSelected(work->lists[kTownListCharacter])) {
    case 1: return kTownStateOpenStatus;
    case 2: return kTownStateOpenEquipment;
    case 3: return kTownStateOpenItemBox;
    case 4: return kTownStateOpenCompanion;
    default: return kTownStateMainMenu;
    }
}

std::uint32_t systemChoice(TownWork* work)
{
    if (work->frames != 0)
        return kTownStateSystemList;
    systemSoundPlay(1);
    switch (townStatesSelected(work->lists[kTownListSystem])) {
    // The save state works in steps, so its counter is set back before it is entered.
    case 1: work->saveStep = 0; return kTownStateSave;
    case 2: return kTownStateOpenHelp;
    case 3: return kTownStateOpenOptions;
    // The question is opened here, once. returnToTitle then just polls its answer, and opening it
    // there would repeat it on each step.
    case 4: screenAsk(508); return kTownStateReturnToTitle;
    default: return kTownStateMainMenu;
    }
}

std::uint32_t returnToTitle(TownWork* work)
{
    switch (screenBoxAnswer()) {
    // The state stays the same on purpose: townMenuStep checks quitToTitle together with this
    // state and ends the step with 0.
    case 1: work->quitToTitle = 1; return kTownStateReturnToTitle;
    case -1: return kTownStateSystemList;
    default: return kTownStateReturnToTitle;
    }
}

std::uint32_t eventFollowUp(TownWork* work)
{
    // Repeats until the town event has finished; the rewards and the flags below are read after
    // that, when the event has had its say.
    if (townEventFinish() == 0)
        return kTownStateEventFollowUp;
    townEnsureBgm();
    TownEventPicker& picker = townEventGetPicker();
    // With flag 322 set the special reward is neither granted nor cleared. Otherwise it is set to
    // 0 after the switch, so one event pays once.
    if (progTestFlag(kFlagNoRewards) == 0) {
        switch (picker.GetSpecial()) {
        // One more than the tuning value is stored: a value of 3 sets the counter to 4.
        case 3: progSetCounterA(static_cast<int>(paramGetFloat(221)) + 1); break;
        case 4: progSetCounterB(progGetDay() + 1); break; // the sell bonus lasts the day and one more
        case 12: progAddPoints(1); break;
        default: break;
        }
        picker.SetSpecial(0);
    }
    // The order ranks the outcomes: a trip the event starts comes first, then a forced training,
    // and only then the result of the activity the event replaced.
    if (picker.GetStartRun() != 0)
        return kTownStateEventTripChoice;
    if (picker.GetSkipNext() != 0)
        return kTownStateTrainingList;
    // 0 was stored for work and 1 for communication in restChoice; other values end the day.
    switch (work->eventFollowUp) {
    case 0: return kTownStateWorkResult;
    case 1: return kTownStateCommunicationResult;
    default: return kTownStateDayEnd;
    }
}

// The trip of a boss notice or of the time's end: the run's kind, floor and
// entry, the system box, then the trip's request event.
std::uint32_t tripNotice(TownWork* work, std::int32_t kind, std::int32_t text, std::uint32_t state,
                         std::uint32_t trip)
{
    // The run is set up on the first step, before the box opens, so its kind, start floor and
    // entry are in place when the trip begins.
    if (work->frames == 0) {
        runSetDungeonKind(kind);
        runSetStartFloorId(dunGetStartFloor());
        runSetEntryPoint(0);
        openSystemBox(text, true);
        return state;
    }
    if (systemMessageBoxResult() != 1)
        return state;
    // Left for tripEvent: it starts event 40 and then goes to the trip given here.
    work->nextState = static_cast<std::int32_t>(trip);
    work->facilityIndex = 40;
    return kTownStateTripEvent;
}

std::uint32_t tripEvent(TownWork* work)
{
    const auto next = static_cast<std::uint32_t>(work->nextState);
    // Starting and waiting share one state, told apart by the frame: the first step starts the
    // event and stays, later steps wait. If the event doesn't start, the trip follows at once.
    if (work->frames == 0)
        return startEvent(0, work->facilityIndex) ? kTownStateTripEvent : next;
    return waitEvent(kTownStateTripEvent, next);
}

// A refused facility: the box names the condition and its remaining days.
std::uint32_t refused(TownWork* work, std::uint32_t state, std::int32_t textCondition3, std::int32_t textCondition4)
{
    if (work->frames == 0) {
        const PC_CHR* player = chrGetPlayer();
        // Condition 3 wins when both are present. In a training refusal, condition 4 with a count
        // of 2 shows text 733 with "2" put in. Without a player the count is 0.
        const int condition = player != nullptr && player->HasCondition(3) ? 3 : 4;
        const int count = player != nullptr ? player->GetConditionCount(condition) : 0;
        screenNotice(condition == 3 ? textCondition3 : textCondition4, std::to_string(count).c_str());
        return state;
    }
    // The box was opened on the first step; until it is answered the state returns itself.
    return screenBoxAnswer() == 1 ? kTownStateMainMenu : state;
}

// Runs one step of the current state and returns the state for the next one. Returning the same
// state means staying in it, and a handler's first step is the one with frames at 0.
std::uint32_t handle(TownWork* work)
{
    switch (work->state) {
    case kTownStateNotices: return notices(work);
    case kTownStateFeverNotice: return feverNotice(work);
    case kTownStateSlideIn: return slideIn(work);
    case kTownStateDayEvent: return dayEvent(work);
    case kTownStateDayEventWait: return waitEvent(kTownStateDayEventWait, kTownStateMainMenu);
    case kTownStateMainMenu: return mainMenu(work);
    case kTownStateDaybreakEvent:
        // The event number in facilityIndex has to be set before this state is entered. If no such
        // event starts, the new day comes directly.
        return startEvent(0, work->facilityIndex) ? kTownStateDaybreakEventWait : kTownStateNewDay;
    case kTownStateDaybreakEventWait: return waitEvent(kTownStateDaybreakEventWait, kTownStateNewDay);
    case kTownStateFacilityEvent: return facilityEvent(work);
    case kTownStateFacilityEventWait:
        return waitEvent(kTownStateFacilityEventWait, static_cast<std::uint32_t>(work->nextState));
    case kTownStateTrainingList: return trainingList(work);
    case kTownStateTrainingPrepare: return townStateTrainingPrepare(work);
    case kTownStateTrainingAnimation: return townStateTrainingAnimation(work);
    case kTownStateTrainingResult: return townStateTrainingResult(work);
    case kTownStateTrainingEvent: return trainingEvent(work);
    case kTownStateTrainingEventWait: return waitEvent(kTownStateTrainingEventWait, kTownStateTrainingPrepare);
    case kTownStateRestList: return restList(work);
    case kTownStateRestChoice: return restChoice(work);
    case kTownStateLibraryList:
        return subList(work, work->lists[kTownListLibrary], 5, kTownStateLibraryList, kTownStateLibraryChoice,
                       kTownStateMainMenu);
    case kTownStateLibraryChoice: return libraryChoice(work);
    case kTownStateRest: return townStateRest(work);
    case kTownStateRestResult: return townStateRestResult(work);
    case kTownStateCommunication: return townStateCommunication(work);
    case kTownStateCommunicationResult: return townStateCommunicationResult(work);
    case kTownStateCommunicationEvent:
        // Event 42 is tried before communication; the activity itself runs either way, with the
        // wait in between when the event plays.
        return startEvent(0, 42) ? kTownStateCommunicationEventWait : kTownStateCommunication;
    case kTownStateCommunicationEventWait: return waitEvent(kTownStateCommunicationEventWait, kTownStateCommunication);
    case kTownStateNewDay: return newDay(work);
    case kTownStateDictionaryList: {
        // Three rows, the first of them back. There is no choice state behind this list, so the
        // sound is played and the screen picked right here.
        const std::int32_t answer = listInput(work, work->zukanCursor, 3);
        if (answer == kScreenListNone)
            return kTownStateDictionaryList;
        const std::int32_t entry = townStatesSelected(work->zukanCursor);
        if (answer == kScreenListDecided && entry >= 1) {
            systemSoundPlay(1);
            return entry == 1 ? kTownStateOpenPresentDictionary : kTownStateOpenMonsterDictionary;
        }
        systemSoundPlay(answer == kScreenListDecided ? 1 : 3);
        resetCursor(work->zukanCursor);
        // Back leads one level up to the library list, whose own cursor was kept and still stands
        // on the row for the dictionaries.
        return kTownStateLibraryList;
    }
    case kTownStateDayEnd: return townStateDayEnd(work);
    case kTownStateGachaTickets: return townStateGachaTickets(work);
    case kTownStateGachaDraws: return townStateGachaDraws(work);
    case kTownStateCharacterList: return characterList(work);
    case kTownStateCharacterChoice: return characterChoice(work);
    case kTownStateSystemList:
        return subList(work, work->lists[kTownListSystem], 5, kTownStateSystemList, kTownStateSystemChoice,
                       kTownStateMainMenu);
    case kTownStateSystemChoice: return systemChoice(work);
    case kTownStateSave: return townStateSave(work);
    case kTownStateReturnToTitle: return returnToTitle(work);
    case kTownStateWork: return townStateWork(work);
    case kTownStateWorkResult: return townStateWorkResult(work);
    case kTownStateEventFollowUp: return eventFollowUp(work);
    case kTownStateGalleryList: {
        const std::int32_t answer = listInput(work, work->albumCursor, 3);
        if (answer == kScreenListNone)
            return kTownStateGalleryList;
        const std::int32_t entry = townStatesSelected(work->albumCursor);
        if (answer == kScreenListDecided && entry >= 1) {
            systemSoundPlay(1);
            // Row 1 opens the CG gallery and row 2 the movies; both openings resume in this list.
            return entry == 1 ? kTownStateOpenCgGallery : kTownStateOpenMovieGallery;
        }
        systemSoundPlay(answer == kScreenListDecided ? 1 : 3);
        resetCursor(work->albumCursor);
        return kTownStateLibraryList;
    }
    // A boss trip is a run of kind 2 announced by text 512; after the trip's event the state
    // becomes the boss trip, at which townMenuStep stops.
    case kTownStateBossNotice: return tripNotice(work, 2, 512, kTownStateBossNotice, kTownStateBossTrip);
    case kTownStateEventTripChoice:
        // Cleared before the decision, so eventFollowUp will not start the same trip again. With
        // flag 322 set the trip is dropped and the day ends.
        townEventGetPicker().SetStartRun(0);
        return progTestFlag(kFlagNoRewards) != 0 ? kTownStateDayEnd : kTownStateEventTrip;
    case kTownStateContinue: return kTownStateDayEnd;
    case kTownStateTimeUp:
        // The final run has kind 5 once flag 62 is set and kind 1 before that; the text and the
        // path to the final trip are the same.
        return tripNotice(work, progTestFlag(kTownStatesFlagFinalTrip) != 0 ? 5 : 1, 511, kTownStateTimeUp,
                          kTownStateFinalTrip);
    case kTownStateTripEvent: return tripEvent(work);
    case kTownStateTrainingRefused: return refused(work, kTownStateTrainingRefused, 732, 733);
    case kTownStateValleyRefused: return refused(work, kTownStateValleyRefused, 738, 739);
    case kTownStateDayEndMessage: return townStateDayEndMessage(work);
    case kTownStateDaybreak: return townStateDaybreak(work);
    default: return work->state; // a state without a handler changes nothing
    }
}

} // namespace

// One step of the town. 1 means it goes on; 0 means it stops here, because a screen took over, a
// trip or the leaving state was reached, or the player quits to the title.
std::int32_t townMenuStep(TownWork* work)
{
    achTrigger25();
    const std::uint32_t state = work->state;
    if (state == 31 || state == 33 || state == 34 || state == 35 || state == 36)
        msgWindowCloseAfter(0);
    // Opening states are taken out before handle, which has no case for them and would return the
    // same state forever.
    if (opensScreen(state)) {
        bool opened = false;
        const std::uint32_t resume = openForState(work, &opened);
        if (opened) {
            // The handler runs once: the town resumes there when it is shown again.
            work->state = resume;
            return 0;
        }
        // The open was refused: the menu the choice came from is stored like an ordinary next
        // state and the town goes on, so a refused shop ends in the main menu.
        screenStepStore(work->state, work->frames, resume);
        return 1;
    }
    // End states: nothing runs in them, and the state is left as it is to tell which way the town
    // was left.
    if (state == kTownStateLeave || state == kTownStateBossTrip || state == kTownStateEventTrip ||
        state == kTownStateFinalTrip)
        return 0;
    // Numbers past the last handled state do nothing, and the town stays open.
    if (state > kTownStateDaybreak)
        return 1;
    const std::uint32_t next = handle(work);
    // Quitting writes the state directly and stops, while an unanswered or declined question takes
    // the ordinary path below.
    if (state == kTownStateReturnToTitle && work->quitToTitle != 0) {
        work->state = next;
        return 0;
    }
    screenStepStore(work->state, work->frames, next);
    return 1;
}
