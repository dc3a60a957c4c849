/*
 * Runs the enemy dictionary screen: a scrolling list of enemies with the name, text and picture of
 * the selected one, where enemies not met yet show the unknown text. enemyDictionaryOpen allocates
 * the work and loads the layout, and onBuilt hangs the callbacks on its parts. After a draw, step
 * moves the cursor and rebuilds the visible rows, which the part callbacks copy into the layout at
 * the next update. Those callbacks reach the work through g_dictionary, so one dictionary can be
 * open at a time.
 */
#include "GameLayer/LibraryRoom/EnemyDictionary.h"

#include <algorithm>

#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"

namespace {

constexpr const char* kLayout = "monster_dictionary.CL3";
constexpr const char* kPictureFolder = "/vorlanth/Texture/enemy/en";
// While this game mode bit is set every enemy counts as met, completion reads 100, and building
// the rows also writes the game progress.
constexpr std::int32_t kEverythingOpenBit = 27;
constexpr LibraryListArea kListArea = {124, 258, 668, 57, 75, 807, 258, 24, 722};

EnemyDictionaryWork* g_dictionary = nullptr;
GptTexture* g_picture = nullptr;

std::int32_t selectedRecord(const EnemyDictionaryWork* work) { return work->cursor.top + work->cursor.row; }

// The row of the list the cursor is on (the rows are the visible window).
const EnemyDictionaryRow* selectedRow(const EnemyDictionaryWork* work)
{
    return work->cursor.row >= 0 && work->cursor.row < work->rowCount ? &work->rows[work->cursor.row] : nullptr;
}

// Kind -1 marks an enemy not met. A met one without a name gives an empty text, not the unknown
// text.
const char* kindName(const EnemyDictionaryRow* row)
{
    if (row == nullptr || row->kind < 0)
        return libraryUnknownText();
    const char* name = chrGetName(row->kind);
    return name != nullptr ? name : "";
}

void rebuild(EnemyDictionaryWork* work)
{
    work->rowCount = enemyDictBuildRows(work->cursor.top, work->rows);
    libraryFillRowList(work->list, work->rowCount);
}

// ---- the step ---------------------------------------------------------------------------------------

bool step(EnemyDictionaryWork* work)
{
    if (work->state == kEnemyDictionaryLeave)
        return false;
    // No record has number -1, so a value kept from before cannot equal the record under the
    // cursor on the first frame.
    if (work->frames == 0)
        work->previousRow = -1;
    // The input may change cursor.top, so the rows are rebuilt after it and the selected row is
    // read after that. scrollSize is what the scroll bar callback stored at its last update.
    libraryDictionaryInput(&work->cursor, enemyDictCount(), work->scrollSize, kListArea);
    rebuild(work);
    const EnemyDictionaryRow* row = selectedRow(work);
    const bool hasPicture = row != nullptr && row->picture != 0;
    libraryShowEntryPicture(&g_picture, &work->previousRow, selectedRecord(work), hasPicture, kPictureFolder, 2,
                            hasPicture ? row->kind : 0);
    std::uint32_t next = kEnemyDictionaryList;
    if (menuCursorCancelPressed(VxPad_Get(0), 0, true))
        next = kEnemyDictionaryLeave;
    // The leave state is stored and false returned in the same frame; the test at the top answers
    // a later call without reading input.
    screenStepStore(work->state, work->frames, next);
    return next != kEnemyDictionaryLeave;
}

// ---- node callbacks ----------------------------------------------------------------------------------

bool updating(TiPart* part, std::int32_t message)
{
    return message == kTiMsgUpdate && g_dictionary != nullptr && tiIsPartHidden(part) == 0;
}

std::int32_t completeCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (updating(part, message))
        layoutSetNumber(tiFindPart(part, "%"), g_dictionary->complete);
    return 0;
}

std::int32_t contentsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (!updating(part, message))
        return 0;
    const EnemyDictionaryRow* row = selectedRow(g_dictionary);
    const EnemyDictRecord* record = row != nullptr && row->kind >= 0 ? enemyDictRecord(row->record) : nullptr;
    tiSetPartText(tiFindPart(part, "text"), record != nullptr ? record->text : libraryUnknownText(), 0);
    return 0;
}

std::int32_t imageCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    // Two messages are served here, the name on kTiMsgUpdate and the picture on kTiMsgUpdated. The
    // helper updating would reject the second, hence the separate checks.
    if (g_dictionary == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    const EnemyDictionaryRow* row = selectedRow(g_dictionary);
    if (message == kTiMsgUpdate)
        tiSetPartText(tiFindPart(part, "name"), kindName(row), 0);
    else if (message == kTiMsgUpdated && row != nullptr && row->picture != 0)
        libraryDrawPicture(part, "monster", g_picture);
    return 0;
}

std::int32_t itemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                          std::int32_t window)
{
    if (!updating(part, message) || item == nullptr)
        return 0;
    // The list item points to one byte, the row's index in the visible window. An index past the
    // built rows leaves the part untouched.
    const std::int32_t index = *static_cast<const std::uint8_t*>(item);
    if (index >= g_dictionary->rowCount)
        return 0;
    const bool chosen = index == g_dictionary->cursor.row;
    tiSetPartText(tiFindPart(part, "item_name"), kindName(&g_dictionary->rows[index]), window);
    tiShowPartIf(tiFindPart(part, "cursol"), chosen);
    tiShowPartIf(tiFindPart(part, "item_base_select"), chosen);
    tiShowPartIf(tiFindPart(part, "item_base"), !chosen);
    return 0;
}

std::int32_t scrollBarCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    // Whether the part is hidden is not tested here, unlike in the other callbacks, so scrollSize
    // stays current for the next step.
    if (message == kTiMsgUpdate && g_dictionary != nullptr)
        g_dictionary->scrollSize =
            libraryDictionaryScrollBar(part, enemyDictCount(), selectedRecord(g_dictionary));
    return 0;
}

// ---- the layout ---------------------------------------------------------------------------------------

void end(EnemyDictionaryWork* work)
{
    if (g_dictionary == work)
        g_dictionary = nullptr;
    mgsMemFree(work);
    // The picture hangs on a global, not on the work, so freeing the work does not let go of it.
    libraryLoadPicture(&g_picture, nullptr);
}

void onBuilt(TiLayout* layout, EnemyDictionaryWork* work)
{
    work->layout = layout;
    TiPart* book = tiFindLayoutPart(layout, "book");
    TiPart* list = tiFindPart(book, "list_left");
    work->list = list != nullptr ? tiGetListControl(list, kLibraryDictionaryRows, 1) : nullptr;
    tiSetPartCallback(tiFindPart(list, "item"), itemCallback);
    tiSetPartCallback(tiFindPart(book, "scroll_bar"), scrollBarCallback);
    tiSetPartCallbackByName(layout, "Contents", contentsCallback);
    tiSetPartCallbackByName(layout, "image", imageCallback);
    tiSetPartCallbackByName(layout, "complete", completeCallback);
    // enemyDictionaryOpen built the rows before there was a list, so the list is filled here, once
    // work->list is set.
    rebuild(work);
    work->anim = PopupAnim{};
}

std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<EnemyDictionaryWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kLayout, work, end))
        return 0;
    switch (event) {
    case kTiEventBuilt: onBuilt(layout, work); break;
    // Stepping after the draw means that input read now shows at the next update.
    case kTiEventAfterDraw: screenRunStep(layout, work, step); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, end); break;
    default: break;
    }
    return 0;
}

} // namespace

bool enemyDictIsMet(std::int32_t kind)
{
    return gameModeTestBit(kEverythingOpenBit) || progGetEnemyCount(kind) != 0;
}

std::int32_t enemyDictComplete()
{
    if (gameModeTestBit(kEverythingOpenBit))
        return 100;
    const std::int32_t count = enemyDictCount();
    if (count == 0)
        return 0;
    std::int32_t met = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (enemyDictIsMet(enemyDictRecord(i)->kind))
            ++met;
    // Integer division rounds down: 7 met of 30 gives 700 / 30 = 23, and 299 of 300 gives 99, so
    // 100 needs every enemy.
    return met * 100 / count;
}

std::int32_t enemyDictBuildRows(std::int32_t top, EnemyDictionaryRow rows[kLibraryDictionaryRows])
{
    const std::int32_t count = enemyDictCount();
    if (count == 0)
        return 0;
    // Changes the game progress, not just the rows. rebuild comes here on each step, and the zero
    // test keeps existing counts from being added to every frame.
    if (gameModeTestBit(kEverythingOpenBit))
        for (std::int32_t i = 0; i < count; ++i)
            if (progGetEnemyCount(enemyDictRecord(i)->kind) == 0)
                progAddEnemyCount(enemyDictRecord(i)->kind);
    for (std::int32_t n = 0; n < kLibraryDictionaryRows; ++n) {
        // Rows past the end repeat the last record: with 100 records and top 97, n = 2 and n = 3
        // both give 99. The early return for an empty dictionary also keeps the upper bound from
        // falling below the lower.
        const std::int32_t index = std::clamp(top + n, 0, count - 1);
        const std::int32_t kind = enemyDictRecord(index)->kind;
        const bool met = enemyDictIsMet(kind);
        rows[n] = {met ? kind : -1, index, static_cast<std::uint8_t>(met ? 1 : 0)};
    }
    return kLibraryDictionaryRows;
}

bool enemyDictionaryOpen(ScreenLink* link)
{
    if (g_dictionary != nullptr)
        return false;
    auto* work = static_cast<EnemyDictionaryWork*>(
        screenEntryAllocate(link, sizeof(EnemyDictionaryWork), "LibraryRoom/enemyDictionary"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    menuCursorSet(&work->cursor, 0, 0);
    work->previousRow = -1;
    work->rowCount = enemyDictBuildRows(0, work->rows);
    work->complete = enemyDictComplete();
    // Set before the load because the callbacks read it, and cleared again on failure so that a
    // later open is not refused. After a successful load the work lives as long as the layout, and
    // end frees it.
    g_dictionary = work;
    if (screenLoadLayout(kLayout, kScreenPriorityFull, layoutCallback, work) == nullptr) {
        g_dictionary = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

EnemyDictionaryWork* enemyDictionaryGetWork() { return g_dictionary; }

GptTexture* enemyDictionaryGetPicture() { return g_picture; }
