/*
 * Runs two card detail dialogs whose state lives in a record supplied by the opener. An open call
 * clears the record and loads the layout with the record's address as its user value. The built
 * event wires the part callbacks; touches and flicks then change the tab or the cursor, and part
 * updates fill the panels from that state. After drawing, the list dialog also steps through a
 * small state machine for its trips into the scratch and the full-screen picture. The destroyed
 * event sets done, so the record has to stay alive and in place until then.
 */
#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CardGallery/VxCardPanel.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/SuperBigView/SuperBigView.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kHelpLayout = "/TI_GUI/CardGalleryHelp.cl3";
constexpr const char* kMiniLayout = "/TI_GUI/CardHelpMini.cl3";
constexpr const char* kCardGalleryHelpScreenBackground = "/Kosuri/MonsterSelectBG.CL3";
constexpr std::int32_t kHelpPriority = -100001;
constexpr std::int32_t kHelpCapacity = 3001;
constexpr std::int32_t kHelpPictures = 3;
constexpr std::int32_t kCardGalleryHelpCardSelectBgm = 23;
// This size has nearly the shape of the full-size region below (256 / 358 = 0.715, 1097 / 1536 =
// 0.714), so the large picture shrinks into it without visible stretching.
constexpr float kCardGalleryHelpPictureWidth = 256.0f, kCardGalleryHelpPictureHeight = 358.0f;
// The full-size picture fills the top-left 1097 x 1536 texels of its texture.
constexpr float kFullPictureWidth = 1097.0f, kFullPictureHeight = 1536.0f;
constexpr std::uint32_t kSpriteNoShine = 0x8;
constexpr float kQuarterTurn = -1.5707950f;

enum : std::int32_t { kFlickRight = 0, kFlickLeft = 1, kFlickUp = 2, kFlickDown = 3 };

// A unit on the row wins over the row's own card pointer, so a battlefield row shows the card its
// unit reports. Null when there is no row, or when the row has neither.
const std::uint8_t* cardOfRow(const VxCardHelpItem* row)
{
    if (row == nullptr)
        return nullptr;
    return row->unit != nullptr ? batGetUnitCard(row->unit) : row->card;
}

// The card's row in the card table. A lookup result of 0 or below becomes 0, which
// VxCardHelpMiniSetCard and VxDrawCardAbilityRanges both treat as no card.
std::int32_t cardRow(const std::uint8_t* card)
{
    const std::int32_t row = dbGetCardRootIndexOf(card);
    return row > 0 ? row : 0;
}

// A card a free scratch may start on: its status byte 1 is 1.
bool freelyScratchable(const std::uint8_t* card)
{
    return card != nullptr && dbGetCardStatusByte(dbGetCardStatus(dbGetCardRootIndexOf(card)), 1) == 1;
}

// Chooses where the figures come from: the unit's current values when the row has one, otherwise
// the card's own. A null row is passed on as a null card, which yields card 0 and makes the panel
// hide itself.
void fillInfo(const VxCardHelpItem* row, VxCardInfo* info)
{
    if (row != nullptr && row->unit != nullptr)
        VxCardInfoFromUnit(row->unit, info);
    else
        VxCardInfoFromCard(row != nullptr ? row->card : nullptr, info);
}

// Before a frame's parts: a flick not seen again in the last frame has ended.
void flickFrameStart(VxFlickLatch* latch)
{
    // Has to run before the frame's flick events. A flick reported in frames 1 and 2 is taken in 1
    // and refused in 2; the start of frame 3 still finds seen set by frame 2, and the start of
    // frame 4 finds it clear and releases the latch.
    if (!latch->seen)
        latch->held = false;
    latch->seen = false;
}
// True for the first report of a flick.
bool flickTaken(VxFlickLatch* latch)
{
    // Set even when the report is refused, because this is what keeps the latch held into the next
    // frame while the gesture lasts.
    latch->seen = true;
    if (latch->held)
        return false;
    latch->held = true;
    return true;
}

// The added tab count keeps the remainder from going negative: with three tabs, a step of -1 from
// tab 0 gives (0 - 1 + 3) % 3 = 2.
std::int32_t nextTab(std::int32_t tab, std::int32_t step) { return (tab + step + kVxTabCount) % kVxTabCount; }

// ---- card help view ------------------------------------------------------------------------------------

VxCardHelpRecord* helpOf(std::intptr_t user) { return reinterpret_cast<VxCardHelpRecord*>(user); }

const VxCardHelpItem* cursorRow(const VxCardHelpRecord* record)
{
    return static_cast<const VxCardHelpItem*>(tiListGetCursorData(record->list));
}

// Switches which panel root is visible; the new tab's contents come from helpPanel, which reads
// record->tab at its next update.
void changeTab(VxCardHelpRecord* record, std::int32_t step)
{
    record->tab = nextTab(record->tab, step);
    wndPlaySound(4);
    VxCardPanelShow(record->layout, record->tab);
}

std::int32_t helpCardPicture(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item,
                             std::intptr_t user, std::int32_t)
{
    VxCardHelpRecord* record = helpOf(user);
    if (message != kTiMsgUpdate || record == nullptr || tiIsPartHidden(part) != 0)
        return 0;
    // A call without a row falls back to the cursor card, so the same callback also serves a part
    // that lies outside the list rows.
    const auto* row = item != nullptr ? static_cast<const VxCardHelpItem*>(item) : cursorRow(record);
    const std::uint8_t* card = cardOfRow(row);
    if (card == nullptr)
        return 0;
    // Browse mode uses the full-size picture from the patch archive, the other modes the smaller
    // one from the game archive. Both are asked for by card id at every update, so a picture still
    // loading turns up in a later frame.
    const bool browse = record->mode == kCardHelpBrowse;
    char path[64];
    const bool named = browse ? dbPathGetCardSuperBig(card, path, sizeof path) : dbPathGetCardBig(card, path, sizeof path);
    GptTexture* texture = named ? VxLoadControlGet(record->pictures, dbGetCardRootId(card), path,
                                                   browse ? kArchivePatch : kArchiveGame)
                                : nullptr;
    float position[3] = {};
    tiGetPartWorldPosition(part, position);
    const float alpha = tiGetPartAlpha(part);
    if (!browse) {
        UiSprite sprite;
        uiSpriteInit(&sprite);
        uiSpriteSetPos(&sprite, position[0], position[1], position[2]);
        uiSpriteSetSize(&sprite, kCardGalleryHelpPictureWidth, kCardGalleryHelpPictureHeight);
        uiSpriteSetAlpha(&sprite, alpha);
        uiSpriteOrFlags(&sprite, kSpriteNoShine);
        uiSpriteSetCard(&sprite, card);
        uiSpriteSetTexture(&sprite, texture);
        uiSpriteDraw(&sprite);
        return 0;
    }
    std::uint32_t width = 0, height = 0;
    // Drawing by texture coordinates needs the real texture size, so nothing is drawn until the
    // texture is ready. The size check below also keeps a zero out of the divisions.
    if (texture == nullptr || !sysTextureReady(texture, false))
        return 0;
    wndGraphics().textureSize(texture, &width, &height);
    if (width == 0 || height == 0)
        return 0;
    // The picture covers only part of its texture, so the far corner is a fraction of it: in a
    // 2048 x 2048 texture it would be 1097 / 2048 = 0.536 across and 1536 / 2048 = 0.75 down.
    sysDrawUV(texture, position[0], position[1], position[0] + kCardGalleryHelpPictureWidth, position[1] + kCardGalleryHelpPictureHeight, 0.0f,
              0.0f, kFullPictureWidth / static_cast<float>(width), kFullPictureHeight / static_cast<float>(height),
              position[2], 1.0f, 1.0f, 1.0f, alpha);
    return 0;
}

std::int32_t helpPanel(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t user,
                       std::int32_t row)
{
    VxCardHelpRecord* record = helpOf(user);
    if (message != kTiMsgUpdate || record == nullptr)
        return 0;
    // Starts zeroed because a null row sets the card field alone. The row number goes on as the
    // text box, so the texts of different rows are written under different numbers.
    VxCardInfo info{};
    fillInfo(static_cast<const VxCardHelpItem*>(item), &info);
    VxCardPanelFill(part, &info, record->tab, row);
    return 0;
}

std::int32_t helpAbilityRanges(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                               std::int32_t)
{
    VxCardHelpRecord* record = helpOf(user);
    // Answers a different message from the panel callbacks and draws directly instead of setting
    // parts, so it has to check for itself that the ability tab is current and the part visible.
    if (message == kTiMsgUpdated && record != nullptr && record->tab == kVxTabAbility && tiIsPartHidden(part) == 0)
        VxDrawCardAbilityRanges(part, cardRow(cardOfRow(cursorRow(record))));
    return 0;
}

void helpReady(VxCardHelpRecord* record, TiLayout* layout)
{
    record->layout = layout;
    // A close requested while the layout was still loading could only leave its mark in result; it
    // is carried out here, before any list or picture control is made.
    if (record->result == kCardHelpClosed) {
        tiCloseLayoutNow(layout);
        return;
    }
    // The list must exist before the fill callback runs, since VxCardHelpAddCard adds to
    // record->list. Each row reserves room for one VxCardHelpItem.
    record->list = tiGetListControl(tiFindLayoutPart(layout, "CardList"), kHelpCapacity, sizeof(VxCardHelpItem));
    if (record->fill != nullptr && record->list != nullptr)
        record->fill(record, record->fillUser);
    tiSetPartCallback(tiFindLayoutPart(layout, "Bak"), helpPanel);
    tiSetPartCallback(tiFindLayoutPart(layout, "Ability"), helpAbilityRanges);
    tiSetPartCallback(tiFindLayoutPart(layout, "Card"), helpCardPicture);
    VxCardPanelShow(layout, record->tab);
    record->pictures = VxLoadControlCreate(kHelpPictures);
    // Checked after the fill, when the row count is final. With fewer than two cards there is
    // nowhere to move, so the arrows are hidden.
    if (record->list == nullptr || record->list->count < 2) {
        tiHidePart(tiFindLayoutPart(layout, "Up"));
        tiHidePart(tiFindLayoutPart(layout, "Dn"));
    }
}

// One card along the column, wrapping; the list scrolls to show it (its
// panel is the one under the view's frame).
void moveCard(VxCardHelpRecord* record, std::int32_t step)
{
    tiListMoveCursorRow(false, record->list, step);
}

void helpPress(VxCardHelpRecord* record, const TiTouchRecord* touch)
{
    // Taps count only while idle. During a scratch or the full-screen picture the layout still
    // exists, and a tap let through could start a second one or close the view underneath.
    if (touch->phase != kTiTouchTapped || record->step != kCardHelpIdle)
        return;
    const std::uint8_t* card = cardOfRow(cursorRow(record));
    if (tiPartNameIs(touch->part, "cancel")) {
        record->result = kCardHelpClosed;
        // Read before closing, because helpEnded clears the list pointer and VxCardHelpPoll hands
        // this key out only after that.
        record->cursorAtClose = tiListGetCursorKey(record->list);
        tiCloseLayoutNow(record->layout);
    } else if (tiPartNameIs(touch->part, "Up")) {
        moveCard(record, -1);
    } else if (tiPartNameIs(touch->part, "Dn")) {
        moveCard(record, 1);
    } else if (tiPartNameIs(touch->part, "R")) {
        changeTab(record, 1);
    } else if (tiPartNameIs(touch->part, "L")) {
        changeTab(record, -1);
    } else if (tiPartNameIs(touch->part, "FreeScratch") && record->mode == kCardHelpBrowse &&
               freelyScratchable(card)) {
        // The status is tested again on the tap rather than relying on the button being hidden, as
        // helpFrame updates its visibility only after drawing.
        wndPlaySound(0);
        // Unlike tiCloseLayoutNow on cancel, this close is undone by tiLayoutOpen in
        // helpShowAgain. The step set below tells helpFrame what to wait for before it does so.
        tiLayoutClose(record->layout);
        VxExecKosuri(&record->scratch, card, kKosuriFree);
        record->step = kCardHelpScratch;
    } else if (tiPartNameIs(touch->part, "Card") && record->mode == kCardHelpBrowse && card != nullptr) {
        tiLayoutClose(record->layout);
        wndPlaySound(0);
        char path[64];
        // The record owns this texture from here on; it is released after the full-screen view has
        // ended. Without a path it stays null.
        record->fullPicture =
            dbPathGetCardSuperBig(card, path, sizeof path) ? gptCreateTextureLoadTid(kArchivePatch, path, path, 0, 0, 0)
                                                           : nullptr;
        record->step = kCardHelpPictureLoading;
    }
}

// The content follows the finger: a flick to the right brings back the previous tab, a flick
// upwards moves on to the next card. Flicks outside the idle step are dropped.
void helpFlick(VxCardHelpRecord* record, const TiFlickRecord* flick)
{
    if (record->step != kCardHelpIdle)
        return;
    switch (flick->direction) {
    case kFlickRight: changeTab(record, -1); break;
    case kFlickLeft: changeTab(record, 1); break;
    case kFlickUp: moveCard(record, 1); break;
    case kFlickDown: moveCard(record, -1); break;
    default: break;
    }
}

// The view comes back as it was: the same card under the cursor, the same tab.
void helpShowAgain(VxCardHelpRecord* record)
{
    tiLayoutOpen(record->layout);
    VxSetBgEffect(kBgEffectScreenSlot, kCardGalleryHelpScreenBackground);
}

// Runs once per frame after drawing. The idle step refreshes key guides and the scratch button;
// the others wait for what helpPress started and then return to idle.
void helpFrame(VxCardHelpRecord* record)
{
    VxLoadControlTick(record->pictures);
    switch (record->step) {
    case kCardHelpIdle: {
        keyGuideRequest(9);
        keyGuideRequest(45);
        if (record->mode != 0)
            keyGuideRequest(29);
        if (record->mode != kCardHelpBrowse)
            break;
        keyGuideRequest(8);
        TiPart* scratch = tiFindLayoutPart(record->layout, "FreeScratch");
        // Tested anew every idle frame, since moving the cursor changes the card, and a finished
        // scratch may have changed its status.
        if (freelyScratchable(cardOfRow(cursorRow(record)))) {
            tiShowPart(scratch);
        } else {
            tiHidePart(scratch);
            tiSetPartColor(scratch, 1.0f, 1.0f, 1.0f);
        }
        break;
    }
    case kCardHelpScratch:
        // A final result of 0 means the scratch is still running. Once it ends, the tab's panel,
        // the layout, the background, the music and the unrotated view are all set up again before
        // input is accepted.
        if (record->scratch.finalResult == 0)
            break;
        VxCardPanelShow(record->layout, record->tab);
        helpShowAgain(record);
        gamePlayBGM(kCardGalleryHelpCardSelectBgm);
        vxRotatedView = 0;
        record->step = kCardHelpIdle;
        break;
    case kCardHelpPictureLoading:
        keyGuideHide();
        // This step lasts one frame: it opens the view and passes on at once to the step that
        // polls it.
        VxSuperBigViewOpen(record->fullPicture);
        record->step = kCardHelpPictureShown;
        break;
    case kCardHelpPictureShown:
        if (VxSuperBigViewPoll() == 1)
            break;
        // Released only after the poll says the view has ended, as the view was given this
        // texture. Clearing the pointer keeps helpEnded from releasing it a second time.
        if (record->fullPicture != nullptr)
            gptReleaseTexture(record->fullPicture);
        record->fullPicture = nullptr;
        helpShowAgain(record);
        record->step = kCardHelpIdle;
        break;
    default:
        break;
    }
}

// Shared by the destroyed event and a failed load. If the layout was not fully built, result is
// forced to closed, so the opener gets an answer instead of waiting forever. The layout and list
// pointers are cleared because what they pointed to is gone.
void helpEnded(VxCardHelpRecord* record, bool built)
{
    VxLoadControlRelease(record->pictures);
    record->pictures = nullptr;
    if (record->fullPicture != nullptr && VxSuperBigViewPoll() != 1) {
        gptReleaseTexture(record->fullPicture);
        record->fullPicture = nullptr;
    }
    if (!built)
        record->result = kCardHelpClosed;
    record->done = 1;
    record->layout = nullptr;
    record->list = nullptr;
}

// ---- small card help --------------------------------------------------------------------------------------

VxCardHelpMiniRecord* miniOf(std::intptr_t user) { return reinterpret_cast<VxCardHelpMiniRecord*>(user); }

bool miniHasCard(const VxCardHelpMiniRecord* record) { return record->card != nullptr || record->unit != nullptr; }

std::int32_t miniPanel(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                       std::int32_t row)
{
    VxCardHelpMiniRecord* record = miniOf(user);
    if (message != kTiMsgUpdate || record == nullptr)
        return 0;
    // The single card is wrapped as a list row so that fillInfo treats it the same way. With
    // neither card nor unit the panel is hidden.
    const VxCardHelpItem shown{record->card, record->unit};
    VxCardInfo info{};
    fillInfo(&shown, &info);
    VxCardPanelFill(part, &info, record->tab, row);
    tiSetPartColor(part, 1.0f, 1.0f, 1.0f);
    return 0;
}

std::int32_t miniAbilityRanges(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t user,
                               std::int32_t)
{
    VxCardHelpMiniRecord* record = miniOf(user);
    if (message != kTiMsgUpdated || record == nullptr || record->tab != kVxTabAbility || !miniHasCard(record))
        return 0;
    const VxCardHelpItem shown{record->card, record->unit};
    VxDrawCardAbilityRanges(part, cardRow(cardOfRow(&shown)));
    return 0;
}

// Applies the mode once, when the layout is built. Modes 3 and 5 replace the starting tab; modes 3
// and 4 also hide the tab buttons, leaving mode 4 with flicks alone. VxCardPanelShow comes last
// because it needs the final tab.
void miniReady(VxCardHelpMiniRecord* record, TiLayout* layout)
{
    record->layout = layout;
    tiSetPartCallback(tiFindLayoutPart(layout, "Bak"), miniPanel);
    tiSetPartCallback(tiFindLayoutPart(layout, "Ability"), miniAbilityRanges);
    switch (record->mode) {
    case kCardHelpMiniAbilityOnly:
        record->tab = kVxTabAbility;
        tiHidePart(tiFindLayoutPart(layout, "R"));
        tiHidePart(tiFindLayoutPart(layout, "L"));
        break;
    case kCardHelpMiniTurned:
        if (TiPart* base = tiFindLayoutPart(layout, "Base")) {
            // The rotation is written straight into the part, so the dirty flag has to be raised
            // by hand for the change to be picked up.
            base->rotation[2] = kQuarterTurn;
            base->flags |= kTiPartDirty;
        }
        tiHidePart(tiFindLayoutPart(layout, "R"));
        tiHidePart(tiFindLayoutPart(layout, "L"));
        break;
    case kCardHelpMiniAbilityFirst:
        record->tab = kVxTabAbility;
        break;
    default:
        break;
    }
    VxCardPanelShow(layout, record->tab);
}

// Buttons ask for the sound, flicks do not.
void miniChangeTab(VxCardHelpMiniRecord* record, std::int32_t step, bool sound)
{
    record->tab = nextTab(record->tab, step);
    if (sound)
        wndPlaySound(4);
    VxCardPanelShow(record->layout, record->tab);
}

// The turned panel uses up and down where the upright one uses left and right. The caller has
// latched the gesture already, so a flick begun while input was off does nothing even if input
// comes on before it ends.
void miniFlick(VxCardHelpMiniRecord* record, const TiFlickRecord* flick)
{
    if (record->inputEnabled == 0 || record->mode == kCardHelpMiniAbilityOnly || !miniHasCard(record))
        return;
    const bool turned = record->mode == kCardHelpMiniTurned;
    const std::int32_t next = turned ? kFlickUp : kFlickLeft;
    const std::int32_t previous = turned ? kFlickDown : kFlickRight;
    if (flick->direction == next)
        miniChangeTab(record, 1, false);
    else if (flick->direction == previous)
        miniChangeTab(record, -1, false);
}

} // namespace

// ---- card help view ------------------------------------------------------------------------------------

TI_LOAD_HANDLE* VxCardHelpOpen(VxCardHelpRecord* record, std::int32_t mode, VxCardHelpFill fill, void* user)
{
    if (record == nullptr)
        return nullptr;
    *record = VxCardHelpRecord{};
    // The whole record has just been cleared, which also gives the idle step and tab 0. It must
    // therefore not be one whose dialog is still open, as its list, pictures and texture would be
    // lost.
    record->result = kCardHelpOpen;
    record->cursorAtClose = -1;
    record->mode = mode;
    record->fill = fill;
    record->fillUser = user;
    record->handle = tilLoad(kArchivePatch, kHelpLayout, kHelpPriority, CardGalleryHelp_CallbackFunc,
                             reinterpret_cast<std::intptr_t>(record));
    if (record->handle == nullptr) {
        diagPrint("VxCardHelpOpen : Layout Load Error !!\n");
        // Finishes the record at once, so the first poll already answers closed although no
        // destroyed event will come from a layout.
        helpEnded(record, false);
    }
    return record->handle;
}

// Goes by done, not by result: after cancel the result already says closed while the layout still
// exists and uses the record. A null record reads as open.
std::int32_t VxCardHelpPoll(const VxCardHelpRecord* record, std::int32_t* cursor)
{
    if (record == nullptr || record->done == 0)
        return 1;
    if (cursor != nullptr)
        *cursor = record->cursorAtClose;
    return record->result;
}

void VxCardHelpClose(VxCardHelpRecord* record)
{
    if (record == nullptr)
        return;
    // If the layout is not built yet, this mark makes helpReady close it on arrival. The cursor
    // key is not read here, so it stays -1 unless cancel was tapped.
    record->result = kCardHelpClosed;
    tiCloseLayoutNow(record->layout);
}

VxCardHelpItem* VxCardHelpAddCard(VxCardHelpRecord* record, std::uint32_t cardId)
{
    const std::uint8_t* card = dbGetCardRootById(cardId);
    if (record == nullptr || card == nullptr)
        return nullptr;
    // The card id doubles as the row's key; VxCardHelpSelectCard searches for it and cursorAtClose
    // returns it.
    auto* item = static_cast<VxCardHelpItem*>(tiListAddItem(record->list, static_cast<std::int32_t>(cardId), -1, -1));
    if (item != nullptr)
        *item = VxCardHelpItem{card, nullptr};
    return item;
}

void VxCardHelpSelectCard(VxCardHelpRecord* record, std::uint32_t cardId)
{
    if (record != nullptr)
        tiListSetCursorToItem(record->list, tiListFindItem(record->list, static_cast<std::int32_t>(cardId)));
}

std::int32_t CardGalleryHelp_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                          TiPart* part)
{
    VxCardHelpRecord* record = helpOf(user);
    if (record == nullptr)
        return 0;
    // Handled ahead of the common events, so that nothing there can swallow it and leave done
    // unset.
    if (event == kTiEventDestroyed) {
        helpEnded(record, layout != nullptr && record->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    if (event == kTiEventBuilt) {
        helpReady(record, layout);
        return 0;
    }
    // After a close has been requested, remaining events must not move the cursor, change tabs or
    // start a new step.
    if (record->layout == nullptr || record->result == kCardHelpClosed)
        return 0;
    // In the flick test flickTaken comes last, so flicks on other parts do not touch the latch.
    if (event == kTiEventTouch && argument != nullptr)
        helpPress(record, static_cast<const TiTouchRecord*>(argument));
    else if (event == kTiEventFlick && argument != nullptr && tiPartNameIs(part, "Bak") && flickTaken(&record->flick))
        helpFlick(record, static_cast<const TiFlickRecord*>(argument));
    else if (event == kTiEventBeforeDraw)
        flickFrameStart(&record->flick);
    else if (event == kTiEventAfterDraw)
        helpFrame(record);
    return 0;
}

// ---- small card help --------------------------------------------------------------------------------------

TI_LOAD_HANDLE* VxCardHelpMiniOpen(VxCardHelpMiniRecord* record, std::int32_t mode)
{
    if (record == nullptr)
        return nullptr;
    *record = VxCardHelpMiniRecord{};
    record->open = 1;
    record->mode = mode;
    record->inputEnabled = 1;
    // Place and size used until the opener sets its own through sharedSetMembers32to40.
    record->x = 240.0f;
    record->y = 240.0f;
    record->scale = 0.8f;
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, kMiniLayout, kHelpPriority, CardHelpMini_CallbackFunc,
                                     reinterpret_cast<std::intptr_t>(record));
    if (handle == nullptr) {
        diagPrint("VxCardHelpMiniOpen : Layout Load Error !!\n");
        record->done = 1;
    }
    return handle;
}

void VxCardHelpMiniSetCard(VxCardHelpMiniRecord* record, const std::uint8_t* card)
{
    if (record == nullptr)
        return;
    // Replaces a unit as well, since cardOfRow would otherwise keep preferring the old unit over
    // the new card.
    record->card = cardRow(card) != 0 ? card : nullptr;
    record->unit = nullptr;
}

void VxCardHelpMiniSetInput(VxCardHelpMiniRecord* record, bool on)
{
    if (record != nullptr)
        record->inputEnabled = on ? 1 : 0;
}

// Stores the values only; the callback applies them to "Base" before the next draw, so this may be
// called before the layout is built.
void sharedSetMembers32to40(VxCardHelpMiniRecord* record, float x, float y, float scale)
{
    if (record == nullptr)
        return;
    record->x = x;
    record->y = y;
    record->scale = scale;
}

void sharedSetMember8One(VxCardHelpMiniRecord* record)
{
    // Only a mark: the callback closes the layout after a draw. A request made during loading
    // waits until the layout is there.
    if (record != nullptr)
        record->closeRequest = 1;
}

std::int32_t CardHelpMini_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part)
{
    VxCardHelpMiniRecord* record = miniOf(user);
    if (record == nullptr)
        return 0;
    if (event == kTiEventDestroyed) {
        record->done = 1;
        record->layout = nullptr;
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    if (event == kTiEventBuilt) {
        miniReady(record, layout);
        return 0;
    }
    if (record->layout == nullptr)
        return 0;
    switch (event) {
    case kTiEventBeforeDraw: {
        flickFrameStart(&record->flick);
        if (record->inputEnabled != 0 && record->mode != kCardHelpMiniAbilityOnly &&
            record->mode != kCardHelpMiniTurned)
            keyGuideRequest(45);
        // Reapplied every frame, so the opener can move the panel at any time. The rotation set by
        // the turned mode is not touched.
        TiPart* base = tiFindLayoutPart(layout, "Base");
        tiSetPartPosition(base, record->x, record->y, 0.0f);
        tiSetPartScale(base, record->scale, record->scale, 1.0f);
        break;
    }
    case kTiEventAfterDraw:
        if (record->closeRequest != 0)
            tiCloseLayoutNow(layout);
        break;
    case kTiEventTouch: {
        const auto* touch = static_cast<const TiTouchRecord*>(argument);
        // With input off or no card the buttons do nothing, so the tab cannot change behind an
        // empty panel.
        if (touch == nullptr || touch->phase != kTiTouchTapped || record->inputEnabled == 0 || !miniHasCard(record))
            break;
        if (tiPartNameIs(touch->part, "R"))
            miniChangeTab(record, 1, true);
        else if (tiPartNameIs(touch->part, "L"))
            miniChangeTab(record, -1, true);
        break;
    }
    case kTiEventFlick:
        if (argument != nullptr && tiPartNameIs(part, "Bak") && flickTaken(&record->flick))
            miniFlick(record, static_cast<const TiFlickRecord*>(argument));
        break;
    default:
        break;
    }
    return 0;
}
