/*
 * Shows a scrolling list of card pictures, either as a full part screen or as a dialog that hands
 * one card id back to its opener. openGallery makes the single shared work and starts the layout
 * load; from then on CardGallery_CallbackFunc drives everything, passing the built event to ready,
 * touches to press, the after-draw event to frame and the destroyed event to finish. The mode
 * fixes which cards are listed and what a tap on one does. While the sort popup or the card help
 * is open, subState leaves idle, which blocks touches until frame sees the popup end.
 */
#include "GameLayer/cards/CardGallery/CardGallery.h"

#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CardGallery/VxCardPanel.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kLayoutFile = "/TI_GUI/CardGallery.cl3";
constexpr const char* kWorkLabel = "Root\\GameLayer\\Member\\kavrell\\CardGallery\\CardGalleryMain";
constexpr const char* kScreenBackground = "/Kosuri/MonsterSelectBG.CL3";
constexpr std::int32_t kPriority = -4510;
constexpr std::int32_t kListCapacity = 3001;
constexpr std::int32_t kPictureCache = 60;
constexpr std::int32_t kCardSelectBgm = 23;
constexpr float kPictureWidth = 100.0f, kPictureHeight = 139.0f;
constexpr std::int32_t kPartBrowse = 13, kPartOwned = 26;

CardGalleryWork* g_work = nullptr;

// Rows carry an index into the card root data, not a card id, so ids handed outside are converted
// here. Index 0 or below means no card and gives -1.
std::int32_t cardIdOfRow(std::int32_t row)
{
    return row > 0 ? static_cast<std::int32_t>(dbGetCardRootId(dbGetCardRootData(static_cast<std::uint32_t>(row))))
                   : -1;
}

// Kind 0 has its own string; kinds 1 to 8 use system strings 24 to 31, so kind 3 reads string 26.
// Without a string the part is printed empty, which removes the previous kind's name.
void writeKindText(CardGalleryWork* work)
{
    const char* text = nullptr;
    if (work->kind == 0)
        text = dbGetStrVx(134);
    else if (work->kind >= 1 && work->kind <= 8)
        text = dbGetStrSystem(23 + work->kind);
    tiPrintPartText(tiFindLayoutPart(work->layout, "kindMonsterTxt"), "%s", text != nullptr ? text : "");
}

void showToggle(CardGalleryWork* work)
{
    tiSelectPattern(tiFindLayoutPart(work->layout, "chara"), work->onePerPicture != 0 ? 1 : 0);
}

// Draws one cell by hand: the sprite is rebuilt on each update from the part's position, alpha and
// colour, so it follows whatever the layout does to the cell. Other messages, and those
// VxListItemCommon answers with nonzero, draw nothing.
std::int32_t itemDraw(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t user,
                      std::int32_t)
{
    auto* work = reinterpret_cast<CardGalleryWork*>(user);
    if (work == nullptr || VxListItemCommon(part, message, item, 0) != 0 || item == nullptr ||
        message != kVxItemUpdate)
        return 0;
    const auto* row = static_cast<const VxCardListItem*>(item);
    const std::uint8_t* card = row->card > 0 ? dbGetCardRootData(static_cast<std::uint32_t>(row->card)) : nullptr;
    char path[64];
    // A row without a card, or a card without a small-picture path, gives a null picture. Cached
    // pictures are keyed by card id.
    GptTexture* picture = card != nullptr && dbPathGetCardSmall(card, path, sizeof path)
                              ? VxLoadControlGet(work->pictures, dbGetCardRootId(card), path, kArchiveGame)
                              : nullptr;
    float position[3] = {};
    tiGetPartWorldPosition(part, position);
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteSetPos(&sprite, position[0], position[1], position[2]);
    uiSpriteSetSize(&sprite, kPictureWidth, kPictureHeight);
    uiSpriteSetAlpha(&sprite, tiGetPartAlpha(part));
    uiSpriteSetColor(&sprite, tiGetPartColorR(part), tiGetPartColorG(part), tiGetPartColorB(part));
    // onePerPicture starts at 1 in every mode, so the owned and item lists also draw without
    // details unless it is toggled.
    if (work->onePerPicture != 0)
        uiSpriteOrFlags(&sprite, kUiSpriteNoDetails);
    uiSpriteSetCard(&sprite, card);
    uiSpriteSetTexture(&sprite, picture);
    uiSpriteDraw(&sprite);
    TiPart* rubbed = tiFindPart(part, "RubOK");
    switch (work->mode) {
    case kGalleryOwned:
        tiSetPartNumber(tiFindPart(part, "CardCount"), static_cast<std::uint32_t>(row->count), 0);
        tiHidePart(rubbed);
        break;
    case kGalleryVoiceItem:
        tiHidePart(rubbed);
        break;
    // Browsing and the scratch item share this case: the mark shows only when status byte 1 of the
    // card is exactly 1.
    default:
        if (dbGetCardStatusByte(dbGetCardStatus(row->card), 1) == 1)
            tiShowPart(rubbed);
        else
            tiHidePart(rubbed);
        break;
    }
    return 0;
}

// Runs once the layout is built. The sort slot and kind are reset before the list is filled, since
// the fill reads both.
void ready(CardGalleryWork* work, TiLayout* layout)
{
    // Also serves as the sign that the layout was built: the callback ignores touches and draws
    // while it is null, and at destruction finish is told by it whether the screen ever appeared.
    work->layout = layout;
    work->pictures = VxLoadControlCreate(kPictureCache);
    work->subState = kGalleryIdle;
    VxSetBgEffect(kBgEffectScreenSlot, kScreenBackground);
    work->chosen = -1;
    work->sortSlot = 0;
    work->kind = 0;
    work->list = tiGetListControl(tiFindLayoutPart(layout, "CardList"), kListCapacity, sizeof(VxCardListItem));
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), itemDraw);
    if (work->list != nullptr)
        CardGalleryFillList(work);
    writeKindText(work);
    TiPart* title = tiFindLayoutPart(layout, "Title");
    TiPart* chara = tiFindLayoutPart(layout, "chara");
    switch (work->mode) {
    case kGalleryBrowse:
        tiSelectPattern(title, 0);
        tiShowPart(chara);
        break;
    case kGalleryOwned:
        tiSelectPattern(title, 1);
        tiShowPart(tiFindLayoutPart(layout, "CardCount"));
        break;
    default:
        tiSelectPattern(title, 2);
        tiHidePart(chara);
        break;
    }
    if (work->mode != kGalleryOwned)
        showToggle(work);
    gamePlayBGM(kCardSelectBgm);
}

// The result is stored before the close because the destroyed event leads to finish, which frees
// the work of a part screen. Callers must not use work after this.
void closeWith(CardGalleryWork* work, std::int32_t result)
{
    work->result = result;
    tiCloseLayoutNow(work->layout);
}

void press(CardGalleryWork* work, const TiTouchRecord* touch)
{
    // A result other than 1 means the gallery is already closing, so a further tap cannot
    // overwrite the answer.
    if (touch->phase != kTiTouchTapped || work->subState != kGalleryIdle || work->result != 1)
        return;
    if (tiPartNameIs(touch->part, "R") || tiPartNameIs(touch->part, "L")) {
        // Going left adds kGalleryKinds - 1 instead of subtracting 1, so the sum stays positive
        // for the remainder: from kind 0 it lands on the last kind.
        const std::int32_t step = tiPartNameIs(touch->part, "R") ? 1 : kGalleryKinds - 1;
        work->kind = (work->kind + step) % kGalleryKinds;
        CardGalleryFillList(work);
        writeKindText(work);
        wndPlaySound(4);
    } else if (tiPartNameIs(touch->part, "Sort")) {
        // Input stays off until frame gets the popup's answer and enables it again.
        tiDisableLayoutInput(work->layout);
        wndPlaySound(0);
        VxSlotSelectOpen(&work->slotSelect, 1);
        work->subState = kGallerySorting;
    } else if (tiPartNameIs(touch->part, "cancel")) {
        if (work->outCard != nullptr)
            *work->outCard = -1;
        closeWith(work, kGalleryCancelled);
    } else if (tiPartNameIs(touch->part, "Item") && touch->item != nullptr) {
        tiLayoutClose(work->layout);
        // Set before the help opens, because CardGalleryHelpFill selects this card.
        work->chosen = cardIdOfRow(static_cast<const VxCardListItem*>(touch->item)->card);
        // Only browsing stays open after a tap and shows the card help; the other modes return the
        // card id and close.
        if (work->mode == kGalleryBrowse) {
            VxCardHelpOpen(&work->help, kCardHelpBrowse, CardGalleryHelpFill, work);
            work->subState = kGalleryHelpOpen;
        } else {
            if (work->outCard != nullptr)
                *work->outCard = work->chosen;
            closeWith(work, kGalleryChosen);
        }
        wndPlaySound(0);
    } else if (tiPartNameIs(touch->part, "chara")) {
        work->onePerPicture = work->onePerPicture != 0 ? 0 : 1;
        showToggle(work);
        CardGalleryFillList(work);
    }
}

// Pictures are ticked even while a popup is open, so the cache keeps being served; the card panel
// and key guides below are refreshed only when idle.
void frame(CardGalleryWork* work)
{
    VxLoadControlTick(work->pictures);
    if (work->subState == kGallerySorting) {
        const std::int32_t answer = VxSlotSelectPoll(&work->slotSelect);
        // Any other answer means the popup is still open. A cancel keeps the old sort slot, so the
        // list needs no refill.
        if (answer == kSlotSelectDecided || answer == kSlotSelectCancelled) {
            tiEnableLayoutInput(work->layout);
            if (answer == kSlotSelectDecided) {
                work->sortSlot = VxSlotSelectGetSlot(&work->slotSelect);
                CardGalleryFillList(work);
            }
            work->subState = kGalleryIdle;
        }
    } else if (work->subState == kGalleryHelpOpen) {
        // The help is open as long as the poll gives 1. Anything else reopens the layout that
        // press closed, and the panel is refreshed in this same frame.
        if (VxCardHelpPoll(&work->help, nullptr) != 1) {
            tiLayoutOpen(work->layout);
            work->subState = kGalleryIdle;
        }
    }
    if (work->subState != kGalleryIdle)
        return;
    const auto* row = static_cast<const VxCardListItem*>(tiListGetCursorData(work->list));
    VxCardInfo info{};
    // A list without a cursor row, or a row without a card, passes null, so the panel is updated
    // from that instead of keeping the last card.
    VxCardInfoFromCard(row != nullptr && row->card > 0 ? dbGetCardRootData(static_cast<std::uint32_t>(row->card)) : nullptr,
                       &info);
    VxCardPanelStatus(tiFindLayoutPart(work->layout, "CardState"), &info, 0);
    keyGuideRequest(0);
    keyGuideRequest(10);
    keyGuideRequest(22);
    if (work->mode == kGalleryBrowse)
        keyGuideRequest(work->onePerPicture != 0 ? 20 : 21);
}

// The layout is gone, or never came. A part screen frees its work and goes
// back; a dialog keeps it for its opener's poll.
void finish(CardGalleryWork* work, bool built)
{
    VxLoadControlRelease(work->pictures);
    work->pictures = nullptr;
    work->layout = nullptr;
    work->list = nullptr;
    // No choice could be made, so the opener gets the same answer as for a cancel: -1 and the
    // cancelled result.
    if (!built) {
        work->result = kGalleryCancelled;
        if (work->outCard != nullptr)
            *work->outCard = -1;
    }
    work->done = 1;
    if (!work->partScreen)
        return;
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    mgsMemFree(work);
    // Cleared before partReturn, so that a gallery opened afterwards is not refused by the check
    // in openGallery.
    g_work = nullptr;
    partReturn();
}

// Only one gallery can exist: a second open returns null while g_work is set, which for a dialog
// lasts beyond the closing of its layout.
TI_LOAD_HANDLE* openGallery(std::int32_t mode, std::int32_t* outCard, std::uint32_t filter, bool partScreen)
{
    if (g_work != nullptr)
        return nullptr;
    g_work = static_cast<CardGalleryWork*>(mgsMemAlloc(sizeof(CardGalleryWork), 0, 0, kWorkLabel));
    if (g_work == nullptr)
        return nullptr;
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->mode = mode;
    g_work->outCard = outCard;
    g_work->onePerPicture = 1;
    g_work->partScreen = partScreen;
    // 1 means still undecided; press accepts touches only while it stands.
    g_work->result = 1;
    g_work->chosen = -1;
    g_work->filter = filter;
    CardGalleryWork* work = g_work;
    work->handle = tilLoad(kArchiveGame, kLayoutFile, kPriority, CardGallery_CallbackFunc,
                           reinterpret_cast<std::intptr_t>(work));
    if (work->handle == nullptr) {
        diagPrint("CardGalleryMain : Layout Load Error !!\n");
        // For a part screen this frees the work and goes back to the previous part, so work must
        // not be read after it.
        finish(work, false);
        return nullptr;
    }
    return work->handle;
}

bool browsePart(std::int32_t, void*)
{
    openGallery(kGalleryBrowse, nullptr, 0, true);
    return true;
}

// The part's object is the integer that receives the chosen card id, or -1 on cancel; it must stay
// valid until the gallery closes.
bool ownedPart(std::int32_t, void* object)
{
    openGallery(kGalleryOwned, static_cast<std::int32_t*>(object), 0, true);
    return true;
}

} // namespace

TI_LOAD_HANDLE* CardGalleryMain(std::int32_t mode, std::int32_t* outCard, std::uint32_t filter)
{
    // Browsing always runs as a part screen and frees its own work; other modes opened here are
    // dialogs whose work outlives the layout so the result can be polled.
    return openGallery(mode, outCard, filter, mode == kGalleryBrowse);
}

std::int32_t CardGalleryPoll() { return VxScreenPoll(g_work, &CardGalleryWork::done, &CardGalleryWork::result); }

CardGalleryWork* CardGalleryGetWork() { return g_work; }

// Rebuilds the rows from the current sort slot and kind, so it must be called after either
// changes. The item modes pass true for one card per picture whatever the toggle says, and only
// the voice item uses the opener's filter.
void CardGalleryFillList(CardGalleryWork* work)
{
    if (work == nullptr || work->list == nullptr)
        return;
    switch (work->mode) {
    case kGalleryBrowse:
        VxCardListFill(work->list, work->sortSlot, work->kind, work->onePerPicture != 0, kVxCardListAll, 0);
        break;
    case kGalleryOwned:
        VxStockListFill(0, work->list, work->sortSlot, work->kind);
        break;
    case kGalleryVoiceItem:
        VxCardListFill(work->list, work->sortSlot, work->kind, true, kVxCardListNoVoice, work->filter);
        break;
    case kGalleryScratchItem:
        VxCardListFill(work->list, work->sortSlot, work->kind, true, kVxCardListNotRubbed, 0);
        break;
    default:
        break;
    }
}

// Adds the cards in list order, so the help follows the current sorting and kind. Rows without a
// valid id are left out, and the chosen card is selected last, once the cards are in the record.
void CardGalleryHelpFill(VxCardHelpRecord* record, void* user)
{
    auto* work = static_cast<CardGalleryWork*>(user);
    if (work == nullptr || work->list == nullptr)
        return;
    for (const TiListItem* item = tiListGetFirstItem(work->list); item != nullptr; item = item->next) {
        const auto* row = static_cast<const VxCardListItem*>(tiListGetItemData(work->list, item));
        const std::int32_t id = cardIdOfRow(row->card);
        if (id > 0)
            VxCardHelpAddCard(record, static_cast<std::uint32_t>(id));
    }
    VxCardHelpSelectCard(record, static_cast<std::uint32_t>(work->chosen));
}

void cardGalleryRegisterParts()
{
    partRegisterEntry(kPartBrowse, browsePart);
    partRegisterEntry(kPartOwned, ownedPart);
}

std::int32_t CardGallery_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart*)
{
    auto* work = reinterpret_cast<CardGalleryWork*>(user);
    // Drops events that belong to a work no longer current. The pointer is only compared before
    // this test, so a freed work is not read.
    if (work == nullptr || work != g_work)
        return 0;
    // Handled ahead of the common events, so nothing there can keep finish from running. A null
    // layout here means the load ended without a screen.
    if (event == kTiEventDestroyed) {
        finish(work, layout != nullptr && work->layout != nullptr);
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, 0))
        return 0;
    if (event == kTiEventBuilt) {
        ready(work, layout);
        return 0;
    }
    if (work->layout == nullptr)
        return 0;
    if (event == kTiEventTouch && argument != nullptr)
        press(work, static_cast<const TiTouchRecord*>(argument));
    else if (event == kTiEventAfterDraw)
        frame(work);
    return 0;
}
