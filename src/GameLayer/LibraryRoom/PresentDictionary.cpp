/*
 * Runs the present dictionary screen from one work record that a file-level pointer names. Opening
 * it allocates the work, fills the first page and the completion figure, and loads a layout whose
 * events drive the rest: built hooks up the part callbacks, after-draw runs one step, destroyed
 * ends the work. Each step moves the cursor, rebuilds the visible rows from the present list and
 * the game progress, then updates the picture and checks for cancel. The part callbacks read those
 * rows through the shared pointer and do nothing once it is null.
 */
#include "GameLayer/LibraryRoom/PresentDictionary.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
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

constexpr const char* kPresentDictionaryLayout = "item_dictionary.CL3";
constexpr const char* kPresentDictionaryPictureFolder = "/vorlanth/Texture/gacha_item/item";
constexpr std::int32_t kPresentDictionaryEverythingOpenBit = 27;
constexpr std::uint16_t kNotInReactionTable = 0xFFFF;
constexpr LibraryListArea kPresentDictionaryListArea = {123, 264, 664, 55, 73, 808, 258, 24, 722};

// Set once a work is completely filled, and cleared when it ends or its layout fails to load.
// While it is set, a second open is refused.
PresentDictionaryWork* g_presentDictionaryDictionary = nullptr;
GptTexture* g_presentDictionaryPicture = nullptr;

// The cursor's row counts from the top of the page: with top 20 and row 3 the entry is 23, while
// its data sits in rows[3].
std::int32_t selectedEntry(const PresentDictionaryWork* work) { return work->cursor.top + work->cursor.row; }

// Null when the cursor's row has no built row behind it, as with an empty list, where rowCount is
// 0; callers then show blanks.
const PresentDictionaryRow* presentDictionarySelectedRow(const PresentDictionaryWork* work)
{
    return work->cursor.row >= 0 && work->cursor.row < work->rowCount ? &work->rows[work->cursor.row] : nullptr;
}

// The length is passed in because the item text is a string view, which need not end in a
// terminator. At most 127 bytes are taken, so a 200-byte text loses its last 73.
void copyText(char (&out)[kPresentTextSize], const char* text, std::size_t length)
{
    const std::size_t n = std::min(length, sizeof out - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void presentDictionaryRebuild(PresentDictionaryWork* work)
{
    work->rowCount = presentDictBuildRows(work->cursor.top, work->rows);
    libraryFillRowList(work->list, work->rowCount);
}

// ---- the step ---------------------------------------------------------------------------------------

bool presentDictionaryStep(PresentDictionaryWork* work)
{
    if (work->state == kPresentDictionaryLeave)
        return false;
    if (work->frames == 0)
        work->previousRow = -1;
    // The cursor moves before the rebuild so that rows, picture and selection all belong to the
    // same entry in this frame. The scroll size is the one the scroll bar callback last stored.
    libraryDictionaryInput(&work->cursor, presentListCount(), work->scrollSize, kPresentDictionaryListArea);
    presentDictionaryRebuild(work);
    const PresentDictionaryRow* row = presentDictionarySelectedRow(work);
    const bool hasPicture = row != nullptr && row->picture != 0;
    libraryShowEntryPicture(&g_presentDictionaryPicture, &work->previousRow, selectedEntry(work), hasPicture, kPresentDictionaryPictureFolder, 3,
                            hasPicture ? row->id : 0);
    std::uint32_t next = kPresentDictionaryList;
    if (menuCursorCancelPressed(VxPad_Get(0), 0, true))
        next = kPresentDictionaryLeave;
    screenStepStore(work->state, work->frames, next);
    return next != kPresentDictionaryLeave;
}

// ---- node callbacks ----------------------------------------------------------------------------------

bool presentDictionaryUpdating(TiPart* part, std::int32_t message)
{
    return message == kTiMsgUpdate && g_presentDictionaryDictionary != nullptr && tiIsPartHidden(part) == 0;
}

const char* rowName(const PresentDictionaryRow* row) { return row != nullptr ? row->name : ""; }

std::int32_t presentDictionaryCompleteCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (presentDictionaryUpdating(part, message))
        layoutSetNumber(tiFindPart(part, "%"), g_presentDictionaryDictionary->complete);
    return 0;
}

std::int32_t presentDictionaryContentsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (!presentDictionaryUpdating(part, message))
        return 0;
    const PresentDictionaryRow* row = presentDictionarySelectedRow(g_presentDictionaryDictionary);
    tiSetPartText(tiFindPart(part, "text"), row != nullptr ? row->text : "", 0);
    TiPart* reaction = tiFindPart(part, "reaction");
    for (std::int32_t place = 0; place < kPresentCharacters; ++place) {
        // Places are filled from the left without gaps. If only the second and fifth characters'
        // bits are set, places 0 and 1 hold 3 and 6, which select patterns 2 and 5, and the other
        // seven places are cleared.
        const std::int32_t character = row != nullptr ? row->characters[place] : -1;
        const std::int32_t heart = presentDictHeartPattern(row != nullptr ? row->hearts[place] : -1);
        TiPart* chara = layoutFindNumbered(reaction, "chara%d", place + 1);
        if (character < 0)
            layoutClearPattern(chara);
        else
            layoutSelectPattern(chara, character - 1);
        TiPart* mark = layoutFindNumbered(reaction, "%d", place + 1);
        if (heart < 0)
            layoutClearPattern(mark);
        else
            layoutSelectPattern(mark, heart);
    }
    return 0;
}

std::int32_t presentDictionaryImageCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (g_presentDictionaryDictionary == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    const PresentDictionaryRow* row = presentDictionarySelectedRow(g_presentDictionaryDictionary);
    if (message == kTiMsgUpdate)
        tiSetPartText(tiFindPart(part, "name"), rowName(row), 0);
    else if (message == kTiMsgUpdated && row != nullptr && row->picture != 0)
        libraryDrawPicture(part, "item", g_presentDictionaryPicture);
    return 0;
}

std::int32_t presentDictionaryItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                          std::int32_t window)
{
    if (!presentDictionaryUpdating(part, message) || item == nullptr)
        return 0;
    // The item's first byte is its row on the page. Indexes at or past rowCount are dropped, since
    // those rows may still hold an earlier page.
    const std::int32_t index = *static_cast<const std::uint8_t*>(item);
    if (index >= g_presentDictionaryDictionary->rowCount)
        return 0;
    const PresentDictionaryRow& row = g_presentDictionaryDictionary->rows[index];
    const bool chosen = index == g_presentDictionaryDictionary->cursor.row;
    tiSetPartText(tiFindPart(part, "item_name"), row.name, window);
    tiShowPartIf(tiFindPart(part, "cursol"), chosen);
    layoutSelectPattern(tiFindPart(part, "icon"), row.picture != 0 ? 0 : 1);
    tiShowPartIf(tiFindPart(part, "item_base_select"), chosen);
    tiShowPartIf(tiFindPart(part, "item_base"), !chosen);
    return 0;
}

std::int32_t presentDictionaryScrollBarCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    // The size kept here is handed to the input routine in the next step, so the scroll bar and
    // the cursor code share it through the work.
    if (message == kTiMsgUpdate && g_presentDictionaryDictionary != nullptr)
        g_presentDictionaryDictionary->scrollSize = libraryDictionaryScrollBar(part, presentListCount(), selectedEntry(g_presentDictionaryDictionary));
    return 0;
}

// ---- the layout ---------------------------------------------------------------------------------------

void presentDictionaryEnd(PresentDictionaryWork* work)
{
    // The pointer goes before the memory does, so a callback arriving later finds null instead of
    // a freed work. Clearing it also lets the dictionary be opened again.
    if (g_presentDictionaryDictionary == work)
        g_presentDictionaryDictionary = nullptr;
    mgsMemFree(work);
    libraryLoadPicture(&g_presentDictionaryPicture, nullptr);
}

void presentDictionaryOnBuilt(TiLayout* layout, PresentDictionaryWork* work)
{
    work->layout = layout;
    TiPart* list = tiFindLayoutPart(layout, "list_left");
    work->list = list != nullptr ? tiGetListControl(list, kLibraryDictionaryRows, 1) : nullptr;
    tiSetPartCallback(tiFindPart(list, "item"), presentDictionaryItemCallback);
    tiSetPartCallbackByName(layout, "scroll_bar", presentDictionaryScrollBarCallback);
    tiSetPartCallbackByName(layout, "Contents", presentDictionaryContentsCallback);
    tiSetPartCallbackByName(layout, "image", presentDictionaryImageCallback);
    tiSetPartCallbackByName(layout, "complete", presentDictionaryCompleteCallback);
    presentDictionaryRebuild(work);
    work->anim = PopupAnim{};
}

std::int32_t presentLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<PresentDictionaryWork*>(user);
    if (work == nullptr)
        return 0;
    // The same end function is handed to this check and to the destroyed event, so the work ends
    // alike on either path. A true answer finishes the handling of this event here.
    if (screenClosedUnbuilt(layout, event, kPresentDictionaryLayout, work, presentDictionaryEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: presentDictionaryOnBuilt(layout, work); break;
    case kTiEventAfterDraw: screenRunStep(layout, work, presentDictionaryStep); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, presentDictionaryEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

bool presentDictIsObtained(std::uint16_t item)
{
    return gameModeTestBit(kPresentDictionaryEverythingOpenBit) || progTestFlag2(item) != 0;
}

std::int32_t presentDictComplete()
{
    if (gameModeTestBit(kPresentDictionaryEverythingOpenBit))
        return 100;
    const std::int32_t count = presentListCount();
    if (count == 0)
        return 0;
    std::int32_t obtained = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint16_t item = presentListItem(i);
        if (item != 0 && presentDictIsObtained(item))
            ++obtained;
    }
    // Integer division rounds down: 2 of 3 gives 66 and 199 of 200 gives 99, so 100 needs obtained
    // to equal count.
    return obtained * 100 / count;
}

void presentDictCheckCompletion()
{
    // With the bit set the share is 100 whatever has been collected, so passing it on would not
    // reflect real progress.
    if (gameModeTestBit(kPresentDictionaryEverythingOpenBit))
        return;
    achTrigger17(presentDictComplete());
}

std::int32_t presentDictBuildRows(std::int32_t top, PresentDictionaryRow rows[kLibraryDictionaryRows])
{
    const std::int32_t count = presentListCount();
    const bool everything = gameModeTestBit(kPresentDictionaryEverythingOpenBit);
    std::int32_t built = 0;
    // The page stops at the end of the list: with 23 entries and top 20, rows 0 to 2 are built and
    // 3 is returned. A negative top builds none. Rows beyond the returned count are left
    // untouched.
    for (std::int32_t n = 0; n < kLibraryDictionaryRows && top + n >= 0 && top + n < count; ++n, ++built) {
        PresentDictionaryRow& row = rows[n];
        // The array is reused from page to page, so each row is blanked before one of the early
        // exits below can leave it as it stands.
        row.id = -1;
        row.name[0] = row.text[0] = '\0';
        row.picture = 0;
        std::fill(std::begin(row.characters), std::end(row.characters), std::int16_t{-1});
        std::fill(std::begin(row.hearts), std::end(row.hearts), std::int16_t{-1});
        const std::uint16_t item = presentListItem(top + n);
        // An empty entry still counts as a built row, which keeps row n in step with list entry
        // top + n.
        if (item == 0)
            continue;
        if (!presentDictIsObtained(item)) {
            copyText(row.name, libraryUnknownText(), std::strlen(libraryUnknownText()));
            copyText(row.text, libraryUnknownText(), std::strlen(libraryUnknownText()));
            continue;
        }
        row.id = static_cast<std::int16_t>(item);
        row.picture = 1;
        ItemRecord record;
        record.id = item;
        record.FormatName(row.name, sizeof row.name);
        const std::string_view text = itemGetDefinition(item).GetText();
        copyText(row.text, text.data(), text.size());
        // The reaction bits are kept by the present's row in the reaction
        // table; a present without one has no reactions to show or record.
        const std::uint16_t index = itemPresentRow(item);
        if (index == kNotInReactionTable)
            continue;
        std::int32_t place = 0;
        // One character has several numbers here: for j = 4 the reaction bit is 3, the value is
        // looked up with 4 and the stored character is 5, which the contents callback turns into
        // pattern 4.
        for (std::int32_t j = 1; j <= kPresentCharacters; ++j) {
            // Set before the test that follows, so the reaction shows in this same pass. This
            // writes to the game progress itself, and nothing here clears it again when the mode
            // bit goes off.
            if (everything && progTestItemDictBit(index, j - 1) == 0)
                progSetItemDictBit(index, j - 1, true);
            if (progTestItemDictBit(index, j - 1) == 0)
                continue;
            row.characters[place] = static_cast<std::int16_t>(j + 1);
            row.hearts[place] = static_cast<std::int16_t>(itemPresentValue(item, j));
            ++place;
        }
    }
    return built;
}

std::int32_t presentDictHeartPattern(std::int32_t kind)
{
    // Only -1 means no heart; an unlisted kind such as 0 or 5 still yields pattern 0, which is
    // shown.
    switch (kind) {
    case -1: return -1;
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4: return 3;
    default: return 0;
    }
}

PresentDictionaryWork* presentDictionaryCreateWork(ScreenLink* link)
{
    if (g_presentDictionaryDictionary != nullptr)
        return nullptr;
    auto* work = static_cast<PresentDictionaryWork*>(
        screenEntryAllocate(link, sizeof(PresentDictionaryWork), "LibraryRoom/presentDictionary"));
    if (work == nullptr)
        return nullptr;
    screenLinkHold(work->link, link);
    menuCursorSet(&work->cursor, 0, 0);
    work->previousRow = -1;
    work->rowCount = presentDictBuildRows(0, work->rows);
    // Worked out once at opening; the steps do not refresh it, so the figure on screen is that of
    // the moment of opening.
    work->complete = presentDictComplete();
    presentDictCheckCompletion();
    // Published last, when the rows and figures the callbacks read are complete.
    g_presentDictionaryDictionary = work;
    return work;
}

bool presentDictionaryOpen(ScreenLink* link)
{
    PresentDictionaryWork* work = presentDictionaryCreateWork(link);
    if (work == nullptr)
        return false;
    if (screenLoadLayout(kPresentDictionaryLayout, kScreenPriorityFull, presentLayoutCallback, work) == nullptr) {
        // The pointer must not outlive the failed open, or presentDictionaryCreateWork would
        // refuse each later one.
        g_presentDictionaryDictionary = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

std::int32_t presentDictionaryLayoutCallback(TiLayout* layout, std::int32_t event, void* argument,
                                             std::intptr_t user, TiPart* part)
{
    return presentLayoutCallback(layout, event, argument, user, part);
}

PresentDictionaryWork* presentDictionaryGetWork() { return g_presentDictionaryDictionary; }

GptTexture* presentDictionaryGetPicture() { return g_presentDictionaryPicture; }
