/*
 * Runs a single card list panel as a step machine whose state lives in g_work.
 * VxCardSerectRightOpen allocates the work and starts the layout load; from then on the layout
 * callback drives it: the built event fills the list, a tap picks the next step, and each
 * after-draw event runs that step once. A tapped card leads to the quantity dialog, and its polled
 * answer sells the cards or pays for the scratch. The opener has to keep polling, because
 * VxCardSerectRightPoll is what frees the work and makes room for the next panel.
 */
#include "GameLayer/cards/ShopBuy/CardSerectRight.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/cards/ShopBuy/ShopBuy.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/Utility/VxCardList.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kLayoutFile = "/TI_GUI/CardSerectRight.cl3";
constexpr const char* kWorkLabel = "Root\\GameLayer\\Member\\kavrell\\CardSerectRight\\CardSerectRight";
constexpr std::int32_t kPriority = -4510;
constexpr std::int32_t kListCapacity = 3001;
constexpr std::int32_t kPictureCache = 60;
constexpr std::int32_t kStones = 5;
// This number goes to wndPlaySound, while the two below go to vxPlaySystemSound, so they are not
// interchangeable.
constexpr std::int32_t kSoundDecide = 0;
constexpr std::int32_t kSoldSound = 164, kPaidSound = 131;
// Texts come in pairs: openDialog prints the card name between the first half and the end half.
constexpr std::int32_t kSellText = 114, kSellTextEnd = 115, kScratchText = 112, kScratchTextEnd = 113;
// The small card help beside the list.
constexpr float kHelpX = 248.0f, kHelpY = 225.0f, kHelpScale = 0.8f;
constexpr std::int32_t kHelpMode = 1;

// Set from a successful open until the poll that returns the result. The callbacks compare their
// user value with it and ignore an event that carries another work.
CardSerectRightWork* g_work = nullptr;

bool scratching(const CardSerectRightWork* work) { return work->mode == kCardSerectScratch; }

TiPart* part(const CardSerectRightWork* work, const char* name) { return tiFindLayoutPart(work->layout, name); }

// Row 0 and negative rows give null before the cast, so the -1 that stands for no chosen card
// never reaches the database as 4294967295.
const std::uint8_t* cardOfRow(std::int32_t row)
{
    return row > 0 ? dbGetCardRootData(static_cast<std::uint32_t>(row)) : nullptr;
}

// A missing text becomes an empty string, so the result can be handed straight to a %s.
const char* strVx(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}

// The entry is looked up by card id, not by row. A null card or a card without an entry counts as
// 0.
std::int32_t ownedCount(const std::uint8_t* card)
{
    const OwnedEntry* entry = card != nullptr ? dbGetOwnedEntry(dbGetCardRootId(card)) : nullptr;
    return entry != nullptr ? entry->count : 0;
}

// What one card costs or brings in this mode.
std::int32_t unitPrice(const CardSerectRightWork* work, const std::uint8_t* card)
{
    return scratching(work) ? static_cast<std::int32_t>(dbGetCardRootTransformCost(card)) : dbCardValue(card);
}

// Rebuilds the rows from the current sort slot, both when the layout is built and after a new sort
// is decided. The deck number matters only in scratch mode: deck 4 lists that deck, -1 falls
// through to the stock, and selling takes the stock whatever the deck says.
void fillList(CardSerectRightWork* work)
{
    if (work->list == nullptr)
        return;
    if (scratching(work) && work->deck >= 0)
        VxDeckListFill(kVxListTransformable | kVxListHideLocked, work->list, work->deck, work->sortSlot);
    else
        VxStockListFill(scratching(work) ? kVxListTransformable | kVxListHideLocked : kVxListSellable, work->list,
                        work->sortSlot, 0);
}

// Writes through the pointer given at open, so the opener's position must stay alive as long as
// the panel does.
void savePosition(CardSerectRightWork* work)
{
    if (work->saved != nullptr)
        tiListGetCursorPosition(work->list, work->saved);
}

// Switches the layout and the small help together. Each step that puts another window in front
// turns both off, and each return to the idle step has to turn them on again, or the panel would
// stay dead to touches.
void inputOn(CardSerectRightWork* work, bool on)
{
    if (on)
        tiEnableLayoutInput(work->layout);
    else
        tiDisableLayoutInput(work->layout);
    VxCardHelpMiniSetInput(&work->help, on);
}

// Draws one list row. The common list handler gets the message first and ends the work here when
// it returns non-zero; the rest runs only for an update message that brings row data.
std::int32_t itemDraw(TiPart* item, std::int32_t message, void*, std::uint8_t*, void* data, std::intptr_t user,
                      std::int32_t)
{
    auto* work = reinterpret_cast<CardSerectRightWork*>(user);
    if (work == nullptr || work != g_work || VxListItemCommon(item, message, data, 0) != 0 || data == nullptr ||
        message != kVxItemUpdate)
        return 0;
    const auto* row = static_cast<const VxCardListItem*>(data);
    const std::uint8_t* card = cardOfRow(row->card);
    // Only the sign of the limit is needed here, so no text buffer is passed; openDialog asks
    // again with one.
    if (scratching(work) && VxTransformLimit(row->card, work->deck, nullptr, 0) < 0)
        VxListItemDim(item);
    char path[64];
    // Pictures are requested by card id. An unknown card, or one for which no path can be built,
    // leaves this null and the sprite is drawn with a null texture.
    GptTexture* picture = card != nullptr && dbPathGetCardSmall(card, path, sizeof path)
                              ? VxLoadControlGet(work->pictures, dbGetCardRootId(card), path, kArchiveGame)
                              : nullptr;
    // Place, size, alpha and colour are copied from the layout part on each update, so the sprite
    // follows the row as it scrolls or changes tint.
    float position[3] = {};
    tiGetPartWorldPosition(item, position);
    UiSprite sprite;
    uiSpriteInit(&sprite);
    uiSpriteOrFlags(&sprite, kUiSpriteStandardView | (scratching(work) ? kUiSpriteBonusMark : 0u));
    uiSpriteSetPos(&sprite, position[0], position[1], position[2]);
    uiSpriteSetSize(&sprite, tiGetPartWidth(item), tiGetPartHeight(item));
    uiSpriteSetAlpha(&sprite, tiGetPartAlpha(item));
    uiSpriteSetColor(&sprite, tiGetPartColorR(item), tiGetPartColorG(item), tiGetPartColorB(item));
    uiSpriteSetCard(&sprite, card);
    uiSpriteSetTexture(&sprite, picture);
    uiSpriteDraw(&sprite);
    tiSetPartNumber(tiFindPart(item, "Num"), static_cast<std::uint32_t>(card != nullptr ? unitPrice(work, card) : 0), 0);
    return 0;
}

// Prepares the panel once its layout exists. The order matters: part() searches work->layout, so
// that is stored first, and the rows must be in the list before the saved cursor can be put back
// at the end.
void ready(CardSerectRightWork* work, TiLayout* layout)
{
    work->layout = layout;
    work->pictures = VxLoadControlCreate(kPictureCache);
    work->step = kCardSerectIdle;
    work->chosen = -1;
    work->count = 0;
    work->sortSlot = 0;
    work->list = tiGetListControl(part(work, "CardList"), kListCapacity, sizeof(VxCardListItem));
    tiSetPartCallback(part(work, "Item"), itemDraw);
    if (work->list != nullptr) {
        // The three backgrounds share one choice: pattern 0 for scratching, 1 for selling.
        const std::int32_t image = scratching(work) ? 0 : 1;
        if (scratching(work))
            tiSelectPattern(part(work, "title"), 0);
        else
            tiClearPattern(part(work, "title"));
        for (const char* name : {"RubG", "LubP_Bak", "NumBak"})
            tiSelectPattern(part(work, name), image);
        fillList(work);
    }
    VxCardHelpMiniOpen(&work->help, kHelpMode);
    sharedSetMembers32to40(&work->help, kHelpX, kHelpY, kHelpScale);
    if (!scratching(work)) {
        tiHidePart(part(work, "SealUse"));
        tiHidePart(part(work, "Seal"));
    }
    if (work->saved != nullptr)
        tiListRestoreCursor(work->list, work->saved);
}

// Starts the step that follows a tapped card. A sale goes straight to the dialog with the owned
// count as its maximum, while a scratch first asks for its limit and may end in a message box
// instead. Both ways lock the input until an answer comes back.
void openDialog(CardSerectRightWork* work, const std::uint8_t* card)
{
    char text[kVxMessageBoxTextSize];
    const char* name = dbGetCardRootName(card);
    if (!scratching(work)) {
        wndPlaySound(kSoundDecide);
        inputOn(work, false);
        std::snprintf(text, sizeof text, "%s%s%s", strVx(kSellText), name != nullptr ? name : "",
                      strVx(kSellTextEnd));
        VxShopBuyOpen(kShopBuyMoney, dbCardValue(card), ownedCount(card), text, nullptr);
        work->step = kCardSerectDialogOpening;
        return;
    }
    char message[2048];
    // The message serves twice. With a limit of 0 or less it is shown at once; otherwise it
    // travels with the dialog, which shows it when the player steps past the limit, for example
    // from 3 to 4 with a limit of 3.
    const std::int32_t maximum = VxTransformLimit(work->chosen, work->deck, message, sizeof message);
    if (maximum <= 0) {
        // The text is passed as an argument, so a percent sign in it is not read as a format.
        VxMessageBoxOpen(kVxMessageBoxOk, "%s", message);
        inputOn(work, false);
        work->step = kCardSerectMessage;
        return;
    }
    wndPlaySound(kSoundDecide);
    inputOn(work, false);
    std::snprintf(text, sizeof text, "%s%s%s", strVx(kScratchText), name != nullptr ? name : "",
                  strVx(kScratchTextEnd));
    // Both texts are local buffers; VxShopBuyOpen copies them into its own work, so they may end
    // with this call.
    VxShopBuyOpen(kShopBuyScratch, unitPrice(work, card), maximum, text, message);
    work->step = kCardSerectDialogOpening;
}

// Only finished taps in the idle step count. This also keeps work->chosen fixed while a dialog
// about that card is up.
void press(CardSerectRightWork* work, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped || work->step != kCardSerectIdle)
        return;
    if (tiPartNameIs(touch->part, "Sort")) {
        inputOn(work, false);
        wndPlaySound(kSoundDecide);
        VxSlotSelectOpen(&work->slotSelect, 1);
        work->step = kCardSerectSorting;
    } else if (tiPartNameIs(touch->part, "cancel")) {
        // The result is fixed now, but the layout closes only after frame() has run the two
        // closing steps.
        work->result = kCardSerectBack;
        work->step = kCardSerectClosing;
    } else if (tiPartNameIs(touch->part, "Item") && touch->item != nullptr) {
        const auto* row = static_cast<const VxCardListItem*>(touch->item);
        const std::uint8_t* card = cardOfRow(row->card);
        if (card == nullptr)
            return;
        // Stored before openDialog, which reads it to work out the transform limit.
        work->chosen = row->card;
        openDialog(work, card);
    }
}

// The dialog's answer.
void dialogAnswered(CardSerectRightWork* work, std::int32_t answer)
{
    const std::uint8_t* card = cardOfRow(work->chosen);
    if (answer != kShopBuyConfirmed || card == nullptr) {
        inputOn(work, true);
        work->step = kCardSerectIdle;
        return;
    }
    // A sale returns to the idle step for another choice. The owned count is read after
    // VxCardSell: selling 2 of 3 leaves the row in place, selling all 3 gives 0 and removes it.
    if (!scratching(work)) {
        VxCardSell(work->chosen, work->count);
        if (ownedCount(card) <= 0)
            tiListRemoveItem(work->list, work->chosen); // the stock's rows are keyed by the card row
        vxPlaySystemSound(kSoldSound);
        inputOn(work, true);
        savePosition(work);
        work->step = kCardSerectIdle;
        return;
    }
    // Costs come from the data: the products are taken in 64 bits and kept in range.
    auto total = [&](std::uint32_t cost) {
        // A cost of 500 for 4 cards gives 2000. A cost of 3000000 for 1000 cards would be
        // 3000000000, beyond 32 bits, and is held at 2147483647; wrapped, it could turn negative
        // and the negated payment would add points.
        const std::int64_t product = std::int64_t{cost} * work->count;
        return static_cast<std::int32_t>(product > INT32_MAX ? INT32_MAX : product);
    };
    dbAddRubp(-total(dbGetCardRootTransformCost(card)));
    // Stone costs are per card: a value of 2 with a count of 3 takes 6 of that stone. Stones the
    // card does not need are skipped.
    for (std::int32_t stone = 0; stone < kStones; ++stone)
        if (dbGetCardRootFiveValue(card, stone) != 0)
            dbAddStone(stone, -total(dbGetCardRootFiveValue(card, stone)));
    vxPlaySystemSound(kPaidSound);
    // The position has to be read before closing, because finish() drops the list pointer. Input
    // stays off, since the panel does not return to the idle step.
    savePosition(work);
    work->result = kCardSerectChosen;
    work->step = kCardSerectClosing;
}

// Runs each frame until closing starts, so currencies and counts follow a sale without a separate
// refresh. With no row under the cursor the help gets a null card and the count shows 0.
void showCursorCard(CardSerectRightWork* work)
{
    const auto* row = static_cast<const VxCardListItem*>(tiListGetCursorData(work->list));
    const std::uint8_t* card = row != nullptr ? cardOfRow(row->card) : nullptr;
    VxCardHelpMiniSetCard(&work->help, card);
    std::int32_t count = 0;
    // Inside a deck the copies are counted by the row itself; otherwise the owned count is shown.
    if (row != nullptr)
        count = scratching(work) && work->deck >= 0 ? row->count : ownedCount(card);
    tiSetPartNumber(part(work, "CardCount"), static_cast<std::uint32_t>(count), 0);
    if (scratching(work)) {
        TiPart* seals = part(work, "SealUse");
        // Cleared first, or the stones of the previous cursor card would stay lit beside the new
        // ones.
        tiClearPattern(seals);
        for (std::int32_t stone = 0; stone < kStones; ++stone)
            if (card != nullptr && dbGetCardRootFiveValue(card, stone) != 0)
                tiSetPatternBit(seals, stone, true);
        tiSetPartNumber(part(work, "RubPoint"), static_cast<std::uint32_t>(dbGetRubp()), 0);
        static constexpr const char* kCounters[kStones] = {"Count1", "Count2", "Count3", "Count4", "Count5"};
        for (std::int32_t stone = 0; stone < kStones; ++stone)
            tiSetPartNumber(part(work, kCounters[stone]), static_cast<std::uint32_t>(dbGetStone(stone)), 0);
    } else {
        tiSetPartNumber(part(work, "RubPoint"), static_cast<std::uint32_t>(dbGetMoney()), 0);
    }
}

// Advances the current step, once per after-draw event. Pictures are ticked before the switch so
// that loading goes on behind dialogs and during closing too.
void frame(CardSerectRightWork* work)
{
    VxLoadControlTick(work->pictures);
    switch (work->step) {
    case kCardSerectIdle:
        keyGuideRequest(0);
        keyGuideRequest(11);
        break;
    case kCardSerectSorting: {
        const std::int32_t answer = VxSlotSelectPoll(&work->slotSelect);
        // Only a decided sort refills the list; a cancelled one just gives the input back, keeping
        // the old slot.
        if (answer == kSlotSelectDecided) {
            work->sortSlot = VxSlotSelectGetSlot(&work->slotSelect);
            fillList(work);
        }
        if (answer == kSlotSelectDecided || answer == kSlotSelectCancelled) {
            inputOn(work, true);
            work->step = kCardSerectIdle;
        }
        break;
    }
    // Lasts one frame; the dialog is polled from the next one.
    case kCardSerectDialogOpening:
        VxCardHelpMiniSetInput(&work->help, false);
        work->step = kCardSerectDialog;
        break;
    case kCardSerectDialog: {
        // The poll has written count and flags by the time it returns an answer, so dialogAnswered
        // can rely on work->count.
        const std::int32_t answer = VxShopBuyPoll(&work->count, &work->flags);
        if (answer != 0 && answer != 1)
            dialogAnswered(work, answer);
        break;
    }
    case kCardSerectMessage:
        if (VxMessageBoxResult() != kVxMessageBoxUndecided) {
            inputOn(work, true);
            work->step = kCardSerectIdle;
        }
        break;
    // Asks the small help to end, then leaves the waiting to the next step.
    case kCardSerectClosing:
        sharedSetMember8One(&work->help);
        work->step = kCardSerectClosed;
        break;
    case kCardSerectClosed:
        // The small help lives in the work: the panel closes once it is gone.
        if (work->help.open == 0 || work->help.done != 0)
            tiCloseLayoutNow(work->layout);
        break;
    default:
        break;
    }
    // Relies on the step values being ordered: from 1000 upwards the help is ending and must not
    // be given cards.
    if (work->layout != nullptr && work->step < kCardSerectClosing)
        showCursorCard(work);
}

// Marks the work done without freeing it, which is left to the poll. A panel that was never built
// reports back, as its result would otherwise still be 0, the poll's value for no panel.
void finish(CardSerectRightWork* work, bool built)
{
    VxLoadControlRelease(work->pictures);
    work->pictures = nullptr;
    work->layout = nullptr;
    work->list = nullptr;
    if (!built)
        work->result = kCardSerectBack;
    work->done = 1;
}

} // namespace

void VxCardSerectRightOpen(std::int32_t mode, std::int32_t deck, TiListPosition* saved)
{
    if (g_work != nullptr)
        return;
    g_work = static_cast<CardSerectRightWork*>(mgsMemAlloc(sizeof(CardSerectRightWork), 0, 0, kWorkLabel));
    if (g_work == nullptr)
        return;
    // Clearing matters beyond tidiness: a null layout tells the callback that the panel is not
    // built yet, and a zero help.open lets the poll finish after a failed load.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    g_work->mode = mode;
    g_work->deck = deck;
    g_work->saved = saved;
    g_work->chosen = -1;
    CardSerectRightWork* work = g_work;
    work->handle = tilLoad(kArchiveGame, kLayoutFile, kPriority, CardSerectRight_CallbackFunc,
                           reinterpret_cast<std::intptr_t>(work));
    // Without this the poll would answer 1 forever. The opener sees a failed load as an ordinary
    // back.
    if (work->handle == nullptr) {
        diagPrint("CardSerectRight : Layout Load Error !!\n");
        finish(work, false);
    }
}

std::int32_t VxCardSerectRightPoll(std::int32_t* cardId, std::int32_t* count, std::uint32_t* flags)
{
    if (g_work == nullptr)
        return 0;
    // The small help writes into the work until it is gone.
    if (g_work->done != 1 || (g_work->help.open != 0 && g_work->help.done == 0))
        return 1;
    if (cardId != nullptr) {
        // The row is turned into the card id here. Go by the result before using it: after a
        // cancel, chosen may still name a card tapped earlier.
        const std::uint8_t* card = cardOfRow(g_work->chosen);
        *cardId = card != nullptr ? static_cast<std::int32_t>(dbGetCardRootId(card)) : -1;
    }
    if (count != nullptr)
        *count = g_work->count;
    if (flags != nullptr)
        *flags = g_work->flags;
    const std::int32_t result = g_work->result;
    mgsMemFree(g_work);
    g_work = nullptr;
    return result;
}

CardSerectRightWork* VxCardSerectRightGetWork() { return g_work; }

// Entry point for all layout events. The destroyed event is handled ahead of the common handler,
// so that handler cannot swallow the cleanup; touches and frames are ignored until the built event
// has stored the layout.
std::int32_t CardSerectRight_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                          TiPart*)
{
    auto* work = reinterpret_cast<CardSerectRightWork*>(user);
    if (work == nullptr || work != g_work)
        return 0;
    if (event == kTiEventDestroyed) {
        // The layout can go before the closing steps have run, so the help is told to end here as
        // well; the poll still waits for it.
        if (work->help.open != 0 && work->help.done == 0)
            sharedSetMember8One(&work->help);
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
