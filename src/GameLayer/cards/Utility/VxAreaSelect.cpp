/*
 * Runs two list dialogs, one to pick an area and one to pick a beaten enemy of a given area. An
 * open call resets the caller's record, stores the arguments and loads a layout with the record's
 * address as the callback's user value, so the record must stay in place until the dialog reports
 * its end. The built event fills the list, each after-draw event polls the pad and refreshes the
 * screen, and taps arrive as touch events. Choosing or cancelling writes header.result and closes
 * the layout; the destroyed event then clears the pointers and sets header.done, after which the
 * caller can read the outcome.
 */
#include "GameLayer/cards/Utility/VxAreaSelect.h"

#include <cstdio>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kAreaLayout = "/TI_GUI/AreaSelect.cl3";
constexpr const char* kEnemyLayout = "/TI_GUI/EnemySelect.cl3";
constexpr std::int32_t kPriority = -4510;
constexpr std::int32_t kAreaPictures = 2;
// Added on all four sides of the map picture, so the frame is 18 larger than the picture in each
// direction.
constexpr float kMapFrameMargin = 9.0f;
constexpr int kDeckEntries = 40;

// Scans the enemy table until the first match. areaReady calls it per area, so the cost is areas
// times enemies, paid once when the list is built.
bool areaHasBeatenEnemy(std::uint32_t areaId)
{
    const std::uint32_t enemies = dbGetEnemyRootCount();
    for (std::uint32_t i = 0; i < enemies; ++i) {
        const std::uint8_t* enemy = dbGetEnemyRootData(i);
        if (enemy != nullptr && dbGetEnemyRootArea(enemy) == areaId && dbIsEnemyBeaten(enemy))
            return true;
    }
    return false;
}

// Final step of both dialogs, also used when the layout fails to load. A dialog that was never
// built counts as cancelled; otherwise the result already in the header stays, which is 0 if
// nothing was decided.
template <typename Record>
void dialogEnded(Record* record, bool built)
{
    if (!built)
        record->header.result = kAreaSelectCancelled;
    record->header.done = 1;
    record->layout = nullptr;
    record->list = nullptr;
}

// Shared end of a choice by tap or by pad. The result is written before the close, so a destroyed
// event finds it in place, and a result other than 0 stops the frame functions from taking another
// pad press.
template <typename Record>
void choose(Record* record, const VxAreaListItem* row)
{
    record->chosen = row->index;
    record->header.result = kAreaSelectChosen;
    tiCloseLayoutNow(record->layout);
}

// The index is the record's place in its database table, not its place in the list. If the listed
// enemies are table entries 3 and 7, picking the second row puts 7 in chosen. Returns false when
// the list gives no item, and the callers then stop filling.
bool addRow(TiListControl* list, const std::uint8_t* record, std::int32_t index)
{
    auto* item = static_cast<VxAreaListItem*>(tiListAddItem(list, index, -1, -1));
    if (item == nullptr)
        return false;
    item->record = record;
    item->index = index;
    item->choosable = 1;
    return true;
}

// A negative choosable draws the row at half brightness; 0 and above keep full colour.
void shadeRow(TiPart* part, const VxAreaListItem* row)
{
    const float shade = row->choosable < 0 ? 0.5f : 1.0f;
    tiSetPartColor(part, shade, shade, shade);
}

// ---- area select ----------------------------------------------------------------------------------------

std::int32_t areaRow(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                     std::int32_t row)
{
    // The common handler sees every message first; a nonzero return means nothing more is done
    // here. The text is set only on the update message.
    if (VxListItemCommon(part, message, item, 0) != 0 || item == nullptr || message != kVxItemUpdate)
        return 0;
    const auto* entry = static_cast<const VxAreaListItem*>(item);
    const char* name = dbGetWorldRootName(entry->record);
    tiSetPartText(tiFindPart(part, "Name"), name != nullptr ? name : "", row);
    shadeRow(part, entry);
    return 0;
}

// Draws the map of the area under the cursor, centred on the MAP part, after that part's children.
// The user value is the dialog's record, the one given to tilLoad.
std::int32_t areaMap(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                     std::int32_t)
{
    auto* record = reinterpret_cast<VxAreaSelectRecord*>(user);
    if (message != kVxItemAfterChildren || record == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    TiPart* frame = tiFindLayoutPart(record->layout, "CardWaku");
    const auto* cursor = static_cast<const VxAreaListItem*>(tiListGetCursorData(record->list));
    GptTexture* picture = nullptr;
    char path[64];
    // Areas from 19 on have no map picture: the path builder refuses them.
    if (cursor != nullptr && dbPathGetWorldMapSmall(cursor->record, path, sizeof path))
        picture = VxLoadControlGet(record->pictures, static_cast<std::uint32_t>(cursor->index), path, kArchiveGame);
    // The sizes stay 0 when there is no cursor row, no picture path or a texture that is not ready
    // yet. All these cases end in the same way: the frame is hidden and nothing is drawn.
    std::uint32_t width = 0, height = 0;
    if (picture != nullptr && sysTextureReady(picture, false))
        wndGraphics().textureSize(picture, &width, &height);
    if (width == 0 || height == 0) {
        tiHidePart(frame);
        return 0;
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    tiShowPart(frame);
    // The frame is centred on its origin. A 200 by 100 picture puts it at -109, -59 with size 218
    // by 118.
    tiSetPartPosition(frame, -w / 2.0f - kMapFrameMargin, -h / 2.0f - kMapFrameMargin, 0.0f);
    tiSetPartSize(frame, w + 2.0f * kMapFrameMargin, h + 2.0f * kMapFrameMargin);
    float position[3] = {};
    tiGetPartWorldPosition(part, position);
    // Half the size is cut to a whole number before the subtraction, so an odd size adds no half
    // pixel to the position: a width of 101 moves the picture left by 50, not 50.5.
    const float x = position[0] - static_cast<float>(static_cast<std::int32_t>(w / 2.0f));
    const float y = position[1] - static_cast<float>(static_cast<std::int32_t>(h / 2.0f));
    sysDrawUV(picture, x, y, x + w, y + h, 0.0f, 0.0f, 1.0f, 1.0f, position[2], 1.0f, 1.0f, 1.0f, tiGetPartAlpha(part));
    return 0;
}

void areaReady(VxAreaSelectRecord* record, TiLayout* layout)
{
    record->layout = layout;
    const std::uint32_t count = dbGetWorldRootCount();
    record->list = tiGetListControl(tiFindLayoutPart(layout, "List"), static_cast<std::int32_t>(count),
                                    sizeof(VxAreaListItem));
    if (record->list != nullptr) {
        // Starts at 1, so area record 0 is never listed.
        for (std::uint32_t i = 1; i < count; ++i) {
            const std::uint8_t* area = dbGetWorldRootData(i);
            if (area == nullptr)
                continue;
            // The two modes use different keys: the game flag is looked up by table index, the
            // beaten test by the record's own id.
            const bool listed = record->mode == kAreaSelectByGameFlag ? dbGetGameFlag(i)
                                                                       : areaHasBeatenEnemy(getRecordId(area));
            if (listed && !addRow(record->list, area, static_cast<std::int32_t>(i)))
                break;
        }
        if (record->initialKey >= 0)
            tiListSetCursorByKey(record->list, record->initialKey);
    }
    record->pictures = VxLoadControlCreate(kAreaPictures);
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), areaRow);
    tiSetPartCallback(tiFindLayoutPart(layout, "MAP"), areaMap);
    record->chosen = 0;
}

void areaChoose(VxAreaSelectRecord* record, const VxAreaListItem* row)
{
    systemSoundPlay(record->mode != kAreaSelectByGameFlag ? 71 : 17);
    choose(record, row);
}

void areaFrame(VxAreaSelectRecord* record)
{
    VxLoadControlTick(record->pictures);
    // The pad counts only while the layout is fully open and no result is set, so a press during
    // opening or closing is ignored.
    if (tiGetLayoutState(record->layout) == kTiLayoutOpen && record->header.result == 0 &&
        VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0) {
        const auto* row = static_cast<const VxAreaListItem*>(tiListGetCursorData(record->list));
        if (row != nullptr && row->index >= 0) {
            areaChoose(record, row);
            // Leaves at once because the layout has just been told to close; the key guides are
            // not requested for this frame.
            return;
        }
    }
    keyGuideRequest(0);
    keyGuideRequest(9);
}

// ---- enemy select ------------------------------------------------------------------------------------

std::int32_t enemyRow(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                      std::int32_t row)
{
    if (VxListItemCommon(part, message, item, 0) != 0 || item == nullptr || message != kVxItemUpdate)
        return 0;
    const auto* entry = static_cast<const VxAreaListItem*>(item);
    const char* name = dbGetEnemyRootName(entry->record);
    tiSetPartText(tiFindPart(part, "Name"), name != nullptr ? name : "", row);
    shadeRow(part, entry);
    return 0;
}

void enemyReady(VxEnemySelectRecord* record, TiLayout* layout)
{
    record->layout = layout;
    const std::uint32_t count = dbGetEnemyRootCount();
    record->list = tiGetListControl(tiFindLayoutPart(layout, "List"), static_cast<std::int32_t>(count),
                                    sizeof(VxAreaListItem));
    if (record->list != nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* enemy = dbGetEnemyRootData(i);
            // Three filters: the entry exists, belongs to the requested area and has been beaten.
            if (enemy == nullptr || dbGetEnemyRootArea(enemy) != record->area || !dbIsEnemyBeaten(enemy))
                continue;
            if (!addRow(record->list, enemy, static_cast<std::int32_t>(i)))
                break;
        }
        // A key of 0 leaves the cursor where the list put it, while the area dialog passes 0 on as
        // a key.
        if (record->initialKey > 0)
            tiListSetCursorByKey(record->list, record->initialKey);
    }
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), enemyRow);
    record->chosen = 0;
}

void enemyChoose(VxEnemySelectRecord* record, const VxAreaListItem* row)
{
    wndPlaySound(0);
    choose(record, row);
    // Called on every choice, by tap or by pad.
    VxTrophyUnlock18();
}

// Passing null to a %s of snprintf is undefined, so a missing string becomes an empty one.
const char* strVxOrEmpty(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}

// The cursor enemy's record, deck cost and make-up.
void showEnemy(TiLayout* layout, const VxAreaListItem* row)
{
    // With no cursor row these zeros and the empty text are still written out below, which clears
    // the panel. Index 0 of types is unused so that card types 1 to 4 index it directly.
    std::uint32_t cost = 0, cards = 0, types[5] = {};
    char text[1024] = "";
    if (row != nullptr) {
        const std::uint8_t* body = dbGetEnemyAIBody(dbGetEnemyAIData(dbGetEnemyRootAiId(row->record)));
        for (int i = 0; i < kDeckEntries; ++i) {
            // Id 0 marks an empty slot, which adds nothing to the cost or the counts.
            const std::uint32_t id = dbGetEnemyAIPairFirst(body, i);
            if (id == 0)
                continue;
            const std::uint8_t* card = dbGetCardRootById(id);
            cost += static_cast<std::uint32_t>(dbGetCardRootMana(card));
            ++cards;
            const int type = dbGetCardRootType(card);
            // A card of another type still adds to the cost and the total, but to none of the four
            // type counts. Cards costing 2, 3 and 5 with types 1, 1 and 4 give Cost 10, Count 3, A
            // 2 and BS 1.
            if (type >= 1 && type <= 4)
                ++types[type];
        }
        // The battle record is kept by the enemy number, as the battle writes it.
        const auto n = static_cast<std::int32_t>(dbGetEnemyRootNumber(row->record));
        // The money and points shown are a third of the base values with the fraction dropped, so
        // a base of 100 shows 33. Longer text is cut to fit the buffer.
        std::snprintf(text, sizeof text, "%s%d%s%d%s#n%s%s#n%s%d#n%s%d", strVxOrEmpty(118),
                      static_cast<int>(dbGetCardStatUseCount(n)), strVxOrEmpty(119),
                      static_cast<int>(dbGetCardStatSecondCount(n)), strVxOrEmpty(120), strVxOrEmpty(121),
                      VxRankLetter(dbGetCardStatBest(n)), strVxOrEmpty(122),
                      static_cast<int>(dbGetEnemyRootMoneyBase(row->record) / 3), strVxOrEmpty(123),
                      static_cast<int>(dbGetEnemyRootPointsBase(row->record) / 3));
    }
    tiSetPartText(tiFindLayoutPart(layout, "txt"), text, 0);
    tiSetPartNumber(tiFindLayoutPart(layout, "Cost"), cost, 0);
    static constexpr const char* kTypeParts[4] = {"A", "ST", "D", "BS"};
    for (int type = 1; type <= 4; ++type)
        tiSetPartNumber(tiFindLayoutPart(layout, kTypeParts[type - 1]), types[type], 0);
    tiSetPartNumber(tiFindLayoutPart(layout, "Count"), cards, 0);
}

void enemyFrame(VxEnemySelectRecord* record)
{
    const auto* row = static_cast<const VxAreaListItem*>(tiListGetCursorData(record->list));
    // The row is tested here but also used below: without a row the function goes on, and
    // showEnemy empties the panel.
    if (row != nullptr && tiGetLayoutState(record->layout) == kTiLayoutOpen && record->header.result == 0 &&
        VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0 && row->index >= 0) {
        enemyChoose(record, row);
        // Returns before showEnemy, so no parts are written on a layout that is closing.
        return;
    }
    keyGuideRequest(0);
    keyGuideRequest(9);
    showEnemy(record->layout, row);
}

// What both dialogs do with their layout's events: its end, the common
// events, ready, the "cancel" and "Item" presses and the frame.
template <typename Record>
std::int32_t listDialogEvent(Record* record, TiLayout* layout, std::int32_t event, void* argument,
                             void (*ready)(Record*, TiLayout*), void (*chooseRow)(Record*, const VxAreaListItem*),
                             void (*frame)(Record*))
{
    if (record == nullptr)
        return 0;
    // Handled before the common events so that they cannot swallow it; without this step
    // header.done would stay unset. The built test reads record->layout before dialogEnded clears
    // it.
    if (event == kTiEventDestroyed) {
        dialogEnded(record, layout != nullptr && record->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    switch (event) {
    case kTiEventBuilt:
        ready(record, layout);
        break;
    case kTiEventTouch: {
        const auto* touch = static_cast<const TiTouchRecord*>(argument);
        // record->layout is null until the built event, so taps before that are dropped, as is the
        // frame call below.
        if (touch == nullptr || record->layout == nullptr || touch->phase != kTiTouchTapped)
            break;
        if (tiPartNameIs(touch->part, "cancel")) {
            record->header.result = kAreaSelectCancelled;
            tiCloseLayoutNow(record->layout);
        } else if (tiPartNameIs(touch->part, "Item") && touch->item != nullptr) {
            // The tapped row comes from the touch itself, not from the list cursor.
            chooseRow(record, static_cast<const VxAreaListItem*>(touch->item));
        }
        break;
    }
    case kTiEventAfterDraw:
        if (record->layout != nullptr)
            frame(record);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// 0 to 3 give C, B, A and S, 4 and above give SS, and negative ranks fall back to C.
const char* VxRankLetter(std::int32_t rank)
{
    static constexpr const char* kLetters[4] = {"C", "B", "A", "S"};
    return rank >= 0 && rank < 4 ? kLetters[rank] : rank >= 4 ? "SS" : "C";
}

void VxAreaSelectOpen(VxAreaSelectRecord* record, std::int32_t mode, std::int32_t initialKey)
{
    if (record == nullptr)
        return;
    *record = VxAreaSelectRecord{};
    // The arguments go in after the reset, which would wipe them, and before the load, because the
    // callback reads them from the record.
    record->mode = mode;
    record->initialKey = initialKey;
    record->handle =
        tilLoad(kArchiveGame, kAreaLayout, kPriority, AreaSelect_CallbackFunc, reinterpret_cast<std::intptr_t>(record));
    if (record->handle == nullptr) {
        diagPrint("VxAreaSelectOpen : Layout Load Error !!\n");
        // No layout means no destroyed event, so the end is reported here; a caller waiting for
        // header.done sees a cancelled dialog.
        dialogEnded(record, false);
    }
}

void VxEnemySelectOpen(VxEnemySelectRecord* record, std::int32_t mode, std::uint32_t area, std::int32_t initialKey)
{
    if (record == nullptr)
        return;
    *record = VxEnemySelectRecord{};
    record->mode = mode;
    record->area = area;
    record->initialKey = initialKey;
    record->handle = tilLoad(kArchiveGame, kEnemyLayout, kPriority, EnemySelect_CallbackFunc,
                             reinterpret_cast<std::intptr_t>(record));
    if (record->handle == nullptr) {
        diagPrint("VxEnemySelectOpen : Layout Load Error !!\n");
        dialogEnded(record, false);
    }
}

std::int32_t AreaSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart*)
{
    auto* record = reinterpret_cast<VxAreaSelectRecord*>(user);
    if (record != nullptr && event == kTiEventDestroyed) {
        // The pictures belong to the area dialog alone, so they are released here before the
        // shared handler marks the record done. After that the caller may reuse the record.
        VxLoadControlRelease(record->pictures);
        record->pictures = nullptr;
    }
    return listDialogEvent(record, layout, event, argument, areaReady, areaChoose, areaFrame);
}

std::int32_t EnemySelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart*)
{
    return listDialogEvent(reinterpret_cast<VxEnemySelectRecord*>(user), layout, event, argument, enemyReady,
                           enemyChoose, enemyFrame);
}
