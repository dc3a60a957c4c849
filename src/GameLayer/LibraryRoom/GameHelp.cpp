/*
 * Runs a full-screen help list around one work block, which the part callbacks reach through
 * g_gameHelpHelp. gamehelpOpen allocates and publishes the block and loads the layout;
 * gameHelpLayoutCallback then connects the parts when the layout is built, runs gameHelpStep after
 * a draw and ends the work when the layout is destroyed. The step alternates between the list and
 * the chosen record's event scene until the player cancels. helpBuildRows turns the cursor's top
 * record into a snapshot of rows that the step acts on and the callbacks display, so it has to be
 * rebuilt when the window or the unlock state changes.
 */
#include "GameLayer/LibraryRoom/GameHelp.h"

#include <algorithm>
#include <cstdio>

#include "GameLayer/LibraryRoom/LibraryScreens.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kGameHelpLayout = "tutorial.CL3";
constexpr const char* kBattleBackground = "/vorlanth/Texture/battle_BG.tid";
constexpr const char* kCommonBackground = "/vorlanth/Texture/common.tid";
// While this game-mode bit is set, helpIsUnlocked accepts any record of the table without testing
// its own flag.
constexpr std::int32_t kGameHelpEverythingOpenBit = 27;
constexpr std::int32_t kLockedText = 709;
constexpr std::int32_t kGameHelpSceneMusic = 2;
constexpr std::int32_t kGameHelpSoundDecide = 1, kGameHelpSoundRefused = 6;

GameHelpWork* g_gameHelpHelp = nullptr;
GptTexture* g_background = nullptr;
// Latch for a pointer click on a row: set by the hit test in stepList and cleared later in the
// same step, so one click decides once.
bool g_gameHelpClicked = false;

const GameHelpRow* gameHelpSelectedRow(const GameHelpWork* work)
{
    // The cursor's row counts within the visible window, so it indexes rows directly, without top.
    // An empty table leaves rowCount at 0 and the answer is null.
    return work->cursor.row >= 0 && work->cursor.row < work->rowCount ? &work->rows[work->cursor.row] : nullptr;
}

void gameHelpRebuild(GameHelpWork* work)
{
    work->rowCount = helpBuildRows(work->cursor.top, work->rows);
    work->listValid = 1;
    libraryFillRowList(work->list, work->rowCount);
}

// ---- the step ---------------------------------------------------------------------------------------

std::uint32_t stepList(GameHelpWork* work)
{
    const std::int32_t count = helpCount();
    if (work->frames == 0) {
        // A valid selection is 0 or more, so -1 forces the comparison below to rebuild the rows on
        // the first step of the list.
        work->previousRow = -1;
        if (!sndIsBgmPlaying())
            sndPlayBgm(sndGetSceneBgm(kGameHelpSceneMusic));
    }
    const VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->cursor, kGameHelpRows, count, 0x114, pad);
    if (mouseListHitTest(118, 250, 960, 99, kGameHelpRows, 114, &work->cursor, count, 0, 2))
        g_gameHelpClicked = true;
    mouseListScroll(1113, 243, 33, 685, work->scrollSize, count, work->cursor.top + work->cursor.row, &work->cursor,
                    kGameHelpRows, false);
    // Read after the pad, the pointer and the scroll bar, since all three are given the same
    // cursor to move.
    const std::int32_t selected = work->cursor.top + work->cursor.row;
    if (selected != work->previousRow || work->listValid == 0) {
        work->previousRow = selected;
        gameHelpRebuild(work);
    }
    const bool clicked = g_gameHelpClicked;
    g_gameHelpClicked = false;
    if (menuCursorDecidePressed(pad, false) || clicked) {
        const GameHelpRow* row = gameHelpSelectedRow(work);
        // A null row means an empty table, a negative topic a locked record. Both are refused and
        // the list stays open.
        if (row == nullptr || row->topic < 0) {
            systemSoundPlay(kGameHelpSoundRefused);
            return kGameHelpList;
        }
        systemSoundPlay(kGameHelpSoundDecide);
        // A topic of 0 or more came from an existing record, so helpRecord does not answer null
        // here. Event and record are kept in the work because stepScene needs them on later steps,
        // when the row is no longer at hand.
        work->event = helpRecord(row->record)->event;
        work->sceneRecord = row->record;
        return kGameHelpScene;
    }
    if (menuCursorCancelPressed(pad, 0, true))
        return kGameHelpClose;
    return kGameHelpList;
}

std::uint32_t stepScene(GameHelpWork* work)
{
    // Starts the event on the state's first step; the steps after it just wait for the event to
    // finish.
    if (work->frames == 0) {
        reqEveSetFlag(0);
        advStartEvent(work->event);
    }
    // If the event is not active right after the start, the first step falls through: the record
    // is marked seen and the list returns at once.
    if (advIsActive())
        return kGameHelpScene;
    progSetHelpSeen(work->sceneRecord, true);
    // The rows still hold the unlock states read before the scene, so they are read again before
    // the list is shown.
    gameHelpRebuild(work);
    return kGameHelpList;
}

bool gameHelpStep(GameHelpWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kGameHelpList: next = stepList(work); break;
    case kGameHelpScene: next = stepScene(work); break;
    // Closing takes two calls: the one in which stepList answers kGameHelpClose still returns
    // true, and the next finds the state here and returns false.
    case kGameHelpClose:
    default: return false;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ----------------------------------------------------------------------------------

std::int32_t helpTextCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (message != kTiMsgUpdate || g_gameHelpHelp == nullptr)
        return 0;
    const GameHelpRow* row = gameHelpSelectedRow(g_gameHelpHelp);
    TiPart* text = tiFindPart(part, "text");
    // A locked topic and an empty table both end in the same system text.
    if (row != nullptr && row->topic >= 0)
        tiSetPartText(text, helpRecord(row->record)->text, 0);
    else
        screenSetSystemText(text, kLockedText);
    return 0;
}

std::int32_t gameHelpItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                          std::int32_t window)
{
    if (message != kTiMsgUpdate || g_gameHelpHelp == nullptr || item == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    // The item's data is the one-byte row index written by libraryFillRowList, not a record
    // number; the record comes from the row it names.
    const std::int32_t index = *static_cast<const std::uint8_t*>(item);
    if (index >= g_gameHelpHelp->rowCount)
        return 0;
    const GameHelpRow& row = g_gameHelpHelp->rows[index];
    // Compared by row, not by record: a short table repeats record 0 in several rows, and just one
    // of them should be highlighted.
    const bool chosen = index == g_gameHelpHelp->cursor.row;
    tiShowPartIf(tiFindPart(part, "frame_select"), chosen);
    tiShowPartIf(tiFindPart(part, "cursol_item"), chosen);
    TiPart* name = tiFindPart(part, "item_name");
    if (row.topic >= 0) {
        char text[kHelpTitleSize + 16];
        // Topic 3 puts "03." before the title. The buffer holds the longest case: 128 title bytes,
        // five digits, the dot and the terminator take 135 of its 144 bytes.
        std::snprintf(text, sizeof text, "%02d.%s", row.topic, helpRecord(row.record)->title);
        tiSetPartText(name, text, window);
    } else {
        tiSetPartText(name, libraryUnknownText(), window);
    }
    // Asked anew at each update instead of being kept in the row, so the mark follows the progress
    // data directly.
    tiShowPartIf(tiFindPart(part, "NEW"), helpShowsNew(row.record));
    return 0;
}

std::int32_t gameHelpScrollBarCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (message != kTiMsgUpdate || g_gameHelpHelp == nullptr)
        return 0;
    // The last index is the divisor: with 31 records and record 15 selected, the thumb is 6 / 30 =
    // 0.2 long and sits at 15 / 30 = 0.5.
    const ScreenScrollBar gauge =
        screenScrollBar(kGameHelpRows, g_gameHelpHelp->cursor.top + g_gameHelpHelp->cursor.row, helpCount() - 1);
    tiSetPartGauge(part, gauge.fill, gauge.offset);
    // stepList hands this to mouseListScroll, so dragging works with the thumb size last shown.
    g_gameHelpHelp->scrollSize = gauge.fill;
    return 0;
}

std::int32_t backgroundCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    // 960 x 544 texels of the sheet, stretched to twice their size.
    if (message == kTiMsgUpdated && g_gameHelpHelp != nullptr && tiIsPartHidden(part) == 0)
        screenDrawSheetRegion(part, g_background, 0.0f, 0.0f, 960.0f, 544.0f, 1920.0f, 1088.0f);
    return 0;
}

// ---- the layout ---------------------------------------------------------------------------------------

void gameHelpEnd(GameHelpWork* work)
{
    // Cleared before the block is freed, because the callbacks take a non-null pointer as a live
    // work. The comparison leaves the pointer alone if it belongs to a different work.
    if (g_gameHelpHelp == work)
        g_gameHelpHelp = nullptr;
    mgsMemFree(work);
    libraryLoadPicture(&g_background, nullptr);
}

void gameHelpOnBuilt(TiLayout* layout, GameHelpWork* work)
{
    work->layout = layout;
    TiPart* list = tiFindLayoutPart(layout, "list");
    work->list = list != nullptr ? tiGetListControl(list, kGameHelpRows, 1) : nullptr;
    tiSetPartCallback(tiFindPart(list, "item"), gameHelpItemCallback);
    tiSetPartCallbackByName(layout, "help", helpTextCallback);
    tiSetPartCallbackByName(layout, "scroll_bar", gameHelpScrollBarCallback);
    tiSetPartCallbackByName(layout, "BG", backgroundCallback);
    // The rebuild in gamehelpOpen ran before there was a list control, so the list items are
    // filled here for the first time.
    gameHelpRebuild(work);
    work->anim = PopupAnim{};
}

std::int32_t gameHelpLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<GameHelpWork*>(user);
    if (work == nullptr)
        return 0;
    // Tested before the switch: it is given gameHelpEnd, which frees the work, so nothing may use
    // the work once this answers true.
    if (screenClosedUnbuilt(layout, event, kGameHelpLayout, work, gameHelpEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: gameHelpOnBuilt(layout, work); break;
    case kTiEventAfterDraw: screenRunStep(layout, work, gameHelpStep); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, gameHelpEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

bool helpIsUnlocked(std::int32_t record)
{
    const HelpRecord* help = helpRecord(record);
    // A record outside the table stays locked even when the game-mode bit is set.
    return help != nullptr && (gameModeTestBit(kGameHelpEverythingOpenBit) || progTestFlag(help->unlockFlag) != 0);
}

bool helpShowsNew(std::int32_t record)
{
    const HelpRecord* help = helpRecord(record);
    return help != nullptr && help->newMark == 1 && helpIsUnlocked(record) && progTestHelpSeen(record) == 0;
}

std::int32_t helpBuildRows(std::int32_t top, GameHelpRow rows[kGameHelpRows])
{
    const std::int32_t count = helpCount();
    if (count == 0)
        return 0;
    for (std::int32_t n = 0; n < kGameHelpRows; ++n) {
        // Rows past the end fall back to record 0, so a row always names an existing record: with
        // 10 records and top 7 the rows are 7, 8, 9, 0, 0, 0.
        const std::int32_t index = top + n >= 0 && top + n < count ? top + n : 0;
        rows[n] = {helpIsUnlocked(index) ? helpRecord(index)->topic : -1, index};
    }
    return kGameHelpRows;
}

bool gamehelpOpen(ScreenLink* link, int argument)
{
    // One help list at a time, as the callbacks find their work through this single pointer.
    if (g_gameHelpHelp != nullptr)
        return false;
    auto* work = static_cast<GameHelpWork*>(screenEntryAllocate(link, sizeof(GameHelpWork), "LibraryRoom/gamehelp"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->argument = argument;
    menuCursorSet(&work->cursor, 0, 0);
    work->previousRow = -1;
    g_gameHelpClicked = false;
    // Any argument other than 1 gets the common background.
    libraryLoadPicture(&g_background, argument == 1 ? kBattleBackground : kCommonBackground);
    gameHelpRebuild(work);
    // Published before the load, so the callbacks find the work as soon as the layout can call
    // them; a failed load has to take it back along with the picture.
    g_gameHelpHelp = work;
    if (screenLoadLayout(kGameHelpLayout, kScreenPriorityFull, gameHelpLayoutCallback, work) == nullptr) {
        g_gameHelpHelp = nullptr;
        libraryLoadPicture(&g_background, nullptr);
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

GameHelpWork* gamehelpGetWork() { return g_gameHelpHelp; }

GptTexture* gamehelpGetBackground() { return g_background; }
