/*
 * Runs the shop screen as a small state machine. Once per frame beforeDraw calls step, which hands
 * the current state to its handler and stores the state it returns. A trade goes from the list
 * through an optional count box and a yes/no question to executeStep, which alone moves money and
 * goods. The handlers leave their results in the ShopWork that g_shop points at, and the node
 * callbacks read it from there to fill the layout. The shown list holds indexes into a source box
 * or stock, so rebuildList has to run after each change of mode, tab or source contents.
 */
#include "GameLayer/town/Shop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kLayout = "shop.CL3";
constexpr const char* kBackground = "/vorlanth/Texture/BG/101200.tid";
constexpr int kRequestEvent = 6;
constexpr int kKeeper = 8;
constexpr int kFlagThirdTab = 22;
constexpr int kParamItemOmoi = 23, kParamItemSaleOmoi = 24, kParamSupportOmoi = 25, kParamSupportSaleOmoi = 26;

// Texts.
constexpr int kTextKeeperComment = 79, kTextKeeperName = 230, kTextKeeperOtherComment = 840;
constexpr int kTextHelp[3] = {80, 81, 82};
constexpr int kTextHelpThirdTab[2] = {822, 823};
constexpr int kTextBuyAsk = 83, kTextSellAsk = 84, kTextSupportBuyAsk = 85, kTextSupportSellAsk = 86;
constexpr int kTextMoneyShort = 87, kTextBuyTitle = 577, kTextSellTitle = 578;

// Voice lists, each + 8 x the keeper variant.
constexpr int kVoiceGreeting = 5, kVoiceBuy = 6, kVoiceSell = 7, kVoiceConfirmed = 8, kVoiceMoneyShort = 9;
constexpr int kVoiceAsk = 10, kVoiceAgain = 11, kVoiceFarewell = 12;

constexpr int kSoundDecide = 1, kSoundCursor = 2, kSoundCancel = 3;
constexpr std::uint32_t kButtonPreviousTab = 0x100, kButtonNextTab = 0x200, kButtonDetails = 0x8000;
constexpr int kMouseLeftButton = 0, kMouseMiddleButton = 2;
constexpr std::uint32_t kListFlags = 0x134;
// The text field spans bytes 88 to 215 of a support record, so kSupRecordSize has to be at least
// 216 for supportDescription to stay inside its buffer.
constexpr std::size_t kSupportDescriptionAt = 88, kSupportDescriptionSize = 128;

// The one open shop. The node callbacks get no usable work argument and depend on this pointer;
// each that reads it tests it for null first. shopOpen sets it, and end or a failed open clears
// it.
ShopWork* g_shop = nullptr;
GptTexture* g_background = nullptr;
// Kept at file scope because its address is passed to the set-up task, so it must not be a local
// of shopOpen.
ScreenFacilitySetUp g_setUp{};

std::int64_t paramInt(int n) { return truncToInt64(paramGetFloat(n)); }

// The eight voice lists 5 to 12 repeat for each keeper variant, 8 apart, so the ranges meet
// without overlapping. The greeting is list 5 for variant 0, 13 for variant 1 and 21 for variant
// 2.
void voice(const ShopWork* work, int list) { voiceUsePlacePlayShared(list + 8 * work->keeperVariant); }

bool buying(const ShopWork* work) { return work->mode == kShopModeBuy; }

// The position in the shown list, not in the source: top is the first visible entry and row the
// line on screen. With top 3 and row 2 the selected entry is 5.
std::int32_t selectedEntry(const ShopWork* work) { return work->list.top + work->list.row; }

// The source index behind the selected shown entry, -1 when none.
std::int32_t selectedSource(const ShopWork* work)
{
    // An empty list fails the range test whatever the cursor holds, so the callers get -1 and need
    // no separate check for emptiness.
    const std::int32_t entry = selectedEntry(work);
    return entry >= 0 && entry < work->shown.count ? work->shown.entries[entry] : -1;
}

// Null on the support tab, as selectedKind is -1 on the other tabs. At most one of the two
// therefore names a selection, and descriptionCallback can try one and then the other.
const ItemRecord* selectedItem(const ShopWork* work)
{
    const std::int32_t source = selectedSource(work);
    return source >= 0 && work->tab != kShopTabSupport && work->itemSource != nullptr
               ? work->itemSource->GetItem(source)
               : nullptr;
}

std::int32_t selectedKind(const ShopWork* work)
{
    const std::int32_t source = selectedSource(work);
    return source >= 0 && work->tab == kShopTabSupport && work->supportSource != nullptr
               ? work->supportSource->GetId(source)
               : -1;
}

std::string supportDescription(int kind)
{
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, kind);
    // The first two bytes form a signed 16-bit number, low byte first. Bytes 05 00 give 5 and
    // pass; 00 00 gives 0 and FF FF gives -1, and both count as no record.
    if (static_cast<std::int16_t>(record[0] | record[1] << 8) <= 0)
        return "";
    const char* text = reinterpret_cast<const char*>(record + kSupportDescriptionAt);
    // The length is capped at the field size because a text that fills all 128 bytes has no
    // terminator to stop at.
    return std::string(text, strnlen(text, kSupportDescriptionSize));
}

bool supportRecordValid(int kind)
{
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, kind);
    return static_cast<std::int16_t>(record[0] | record[1] << 8) > 0;
}

// ---- the list and its rows -----------------------------------------------------------------------

void fillRows(ShopWork* work)
{
    // Refills the visible rows from list.top onward, without changing which entries are in the
    // list. This is enough after the cursor scrolls; when the source, tab or mode changes,
    // rebuildList must first renew the indexes in shown.
    tiListClear(work->rowList);
    work->rowCount = 0;
    const bool buy = buying(work);
    ShopLineups& lineups = shopGetLineups();
    ItemBox* storage = itemGetStorage();
    OptChrStock* owned = optChrGetOwnedStock();
    for (std::int32_t row = 0; row < kShopRows; ++row) {
        const std::int32_t entry = work->list.top + row;
        if (entry >= work->shown.count)
            break;
        // From here on the source index is what counts: with top 8 and row 2 this reads
        // shown.entries[10], and the value found there addresses the box or stock.
        const std::int32_t source = work->shown.entries[entry];
        ShopRow& shown = work->rows[row];
        shown = ShopRow{};
        if (work->tab == kShopTabSupport) {
            const int kind = work->supportSource->GetId(source);
            std::snprintf(shown.name, sizeof shown.name, "%s", chrGetSupName(kind));
            shown.kind = -1;
            shown.price = shopSupportPrice(kind, buy);
            const int held = owned->Find(kind);
            shown.held = static_cast<std::uint16_t>(held >= 0 ? owned->GetCount(held) : 0);
            // The new marks are indexed by position in the lineup. When selling, source is a
            // position in the player's own goods instead, so the buy test has to come before the
            // lookup.
            shown.isNew = buy && lineups.supportNew[source] != 0 ? 1 : 0;
            shown.iconKey = static_cast<std::uint16_t>(kind);
        } else {
            const ItemRecord* record = work->itemSource->GetItem(source);
            if (record == nullptr)
                continue;
            const ItemDefinition& definition = itemGetDefinition(record->id);
            record->FormatName(shown.name, sizeof shown.name);
            shown.kind = static_cast<std::int16_t>(definition.GetKind());
            shown.price = shopItemPrice(*record, buy);
            // A record that is not in storage gives a negative index, which becomes a held count
            // of 0; rowCallback then hides the possession part.
            const int held = storage->FindRecord(*record);
            shown.held = static_cast<std::uint16_t>(held >= 0 ? storage->GetCount(held) : 0);
            shown.isNew = buy && lineups.itemNew[source] != 0 ? 1 : 0;
            shown.iconKey = definition.defaultAbility;
        }
        // The list item carries just the row number. rowCallback copies it back out and uses it to
        // index work->rows, so both sides must agree on a 32-bit integer.
        void* data = tiListAddItem(work->rowList, row, -1, -1);
        if (data != nullptr)
            std::memcpy(data, &row, sizeof row);
        ++work->rowCount;
    }
}

void rebuildList(ShopWork* work)
{
    // Both sources are passed along, and tab decides which one the rows are read from. topStep
    // sets the two pointers together before its first call, so switching tabs later needs no new
    // source.
    shopBuildList(&work->shown, work->mode, work->tab, work->itemSource, work->supportSource);
    fillRows(work);
}

// ---- the steps -----------------------------------------------------------------------------------------------

std::uint32_t topStep(ShopWork* work)
{
    // frames is 0 on the first step in a state. The list cursor goes back to the start here, and
    // greeted selects the shorter path on later returns: the first entry plays the greeting, the
    // following ones the "again" voice.
    if (work->frames == 0) {
        menuCursorSet(&work->list, 0, 0);
        voice(work, work->greeted != 0 ? kVoiceAgain : kVoiceGreeting);
        work->greeted = 1;
    }
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    menuCursorMove(&work->menu, 3, 3, kListFlags, pad);
    bool pointerDecide = false;
    for (std::int32_t i = 0; i < 3; ++i) {
        // The three entries are laid out on a slant, each 62 further right and 126 lower than the
        // one before: entry 0 starts at (141, 598) and entry 2 at (265, 850).
        if (!mouseInRect(141 + 62 * i, 598 + 126 * i, 439, 100))
            continue;
        // Hovering selects an entry only while the mouse moves. Without that test a pointer
        // resting on one entry would pull the cursor back each frame and the pad could not leave
        // it.
        if (mouse.moved != 0 && work->menu.row != i) {
            systemSoundPlay(kSoundCursor);
            menuCursorSet(&work->menu, 0, i);
        }
        if (mouse.clicked[kMouseLeftButton] != 0) {
            menuCursorSet(&work->menu, 0, i);
            systemSoundPlay(kSoundDecide);
            pointerDecide = true;
        }
    }
    if (menuCursorDecidePressed(pad, true) || pointerDecide) {
        work->chosen = 1;
        switch (work->menu.top + work->menu.row) {
        case 0:
            voice(work, kVoiceBuy);
            work->mode = kShopModeBuy;
            work->tab = kShopTabItems;
            work->viewSwitch = 1;
            // Buying reads the lineups that init built when the shop opened. The pointers go
            // straight to them, so they must not be rebuilt while a list still holds their
            // indexes.
            work->itemSource = &shopGetLineups().items.box;
            work->supportSource = &shopGetLineups().support.stock;
            work->details = 0;
            rebuildList(work);
            return kShopBuyList;
        case 1:
            voice(work, kVoiceSell);
            work->mode = kShopModeSell;
            work->tab = kShopTabItems;
            work->viewSwitch = 1;
            // Both sorts have to come before rebuildList. The shown list stores positions in these
            // containers, and sorting afterwards would leave its entries pointing at other goods.
            itemGetStorage()->Sort();
            work->itemSource = itemGetStorage();
            optChrGetOwnedStock()->Sort();
            work->supportSource = optChrGetOwnedStock();
            work->details = 0;
            rebuildList(work);
            return kShopSellList;
        default:
            work->mode = kShopModeLeave;
            return kShopLeave;
        }
    }
    if (menuCursorCancelPressed(pad, 0, true)) {
        work->mode = kShopModeLeave;
        return kShopLeave;
    }
    return kShopTop;
}

// The cursor must be reset before the rebuild, because fillRows starts from list.top and the new
// tab may have fewer entries than the old one. Support characters open with their values shown,
// the other tabs with the description.
void changeTab(ShopWork* work, std::int32_t tab)
{
    work->tab = tab;
    work->details = tab == kShopTabSupport ? 1 : 0;
    menuCursorSet(&work->list, 0, 0);
    rebuildList(work);
    systemSoundPlay(kSoundDecide);
}

// Opens the notice and moves to the state that waits for it; messageStep then returns to the list
// that matches the mode. The support tab asks for no voice, the item tabs do.
std::uint32_t openNotice(ShopWork* work, bool withVoice)
{
    if (withVoice)
        voice(work, kVoiceMoneyShort);
    screenNotice(kTextMoneyShort);
    return kShopMessage;
}

// Checks that the selected goods can be paid for and stored, then fills in what the question
// needs. A support character is bought one at a time and goes straight to the question, while
// items ask for a count first. A refusal for lack of room returns to the list without a notice.
std::uint32_t buyDecide(ShopWork* work)
{
    const std::int64_t money = getMoneyCounter()->GetAmount();
    if (work->tab == kShopTabSupport) {
        const int kind = selectedKind(work);
        if (kind < 0)
            return kShopBuyList;
        const std::int64_t price = shopSupportPrice(kind, true);
        if (money < price)
            return openNotice(work, false);
        if (!optChrGetOwnedStock()->CanAdd(kind, 1))
            return kShopBuyList;
        work->count = 1;
        work->unitPrice = price;
        work->total = price;
        std::snprintf(work->name, sizeof work->name, "%s", chrGetSupName(kind));
        return kShopConfirm;
    }
    const ItemRecord* record = selectedItem(work);
    if (record == nullptr)
        return kShopBuyList;
    const std::int64_t price = shopItemPrice(*record, true);
    if (money < price)
        return openNotice(work, true);
    // This becomes the upper limit of the number box, so it must be at least 1 before the box
    // opens. It is worked out from the money, the price, the storage and the record.
    const std::int32_t largest = shopLargestPurchase(money, price, *itemGetStorage(), *record);
    if (largest <= 0)
        return kShopBuyList;
    // numberStep multiplies this stored price by the chosen count, so it has to be set before the
    // box opens.
    work->unitPrice = price;
    record->FormatName(work->name, sizeof work->name);
    const ItemDefinition& definition = itemGetDefinition(record->id);
    VxNumberBoxOpenSimple(getTextDataString(kTextBuyTitle), work->name, definition.GetKind(), largest, 0,
                          definition.defaultAbility, static_cast<std::int32_t>(price), 0, true);
    return kShopNumber;
}

// The counterpart of buyDecide, without a money or room check. Here the number box is limited by
// the count held in the selected slot, and a support character whose record is not valid cannot be
// offered.
std::uint32_t sellDecide(ShopWork* work)
{
    if (work->tab == kShopTabSupport) {
        const int kind = selectedKind(work);
        if (kind < 0 || !supportRecordValid(kind))
            return kShopSellList;
        work->count = 1;
        work->unitPrice = shopSupportPrice(kind, false);
        work->total = work->unitPrice;
        std::snprintf(work->name, sizeof work->name, "%s", chrGetSupName(kind));
        return kShopConfirm;
    }
    const ItemRecord* record = selectedItem(work);
    if (record == nullptr)
        return kShopSellList;
    // The count comes from the source index, not the cursor position: the shown list is a
    // selection from the box, so the two can differ.
    const std::int32_t source = selectedSource(work);
    work->unitPrice = shopItemPrice(*record, false);
    record->FormatName(work->name, sizeof work->name);
    const ItemDefinition& definition = itemGetDefinition(record->id);
    VxNumberBoxOpenSimple(getTextDataString(kTextSellTitle), work->name, definition.GetKind(),
                          work->itemSource->GetCount(source), 0, definition.defaultAbility,
                          static_cast<std::int32_t>(work->unitPrice), 0, true);
    return kShopNumber;
}

// Serves both lists; the mode decides which state it stays in and which decide function it calls.
// Input is taken in a fixed order: cursor, tabs, details, then decide or cancel. A tab change ends
// the step, so a decide pressed in the same frame cannot act on the new tab.
std::uint32_t listStep(ShopWork* work)
{
    const std::uint32_t self = buying(work) ? kShopBuyList : kShopSellList;
    if (work->frames == 0 && buying(work)) {
        work->count = 0;
        work->total = 0;
        work->name[0] = '\0';
    }
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t count = work->shown.count;
    bool pointerDecide = false;
    if (count > 0) {
        menuCursorMove(&work->list, kShopRows, count, kListFlags, pad);
        // Only rows that hold an entry react to the mouse. With 3 entries the loop tests 3 rows,
        // so a click below them cannot move the cursor past the end.
        for (std::int32_t i = 0; i < std::min(count, kShopRows); ++i) {
            if (!mouseInRect(133, 355 + 72 * i, 963, 65))
                continue;
            if (mouse.moved != 0 && work->list.row != i) {
                systemSoundPlay(kSoundCursor);
                work->list.row = i;
            }
            if (mouse.clicked[kMouseLeftButton] != 0) {
                work->list.row = i;
                systemSoundPlay(kSoundDecide);
                pointerDecide = true;
            }
        }
        // The count > 1 test keeps a one-entry list from dividing by zero. With 17 entries the
        // value is 8 / 16 = 0.5.
        const float thumb = count > 1 ? 8.0f / static_cast<float>(count - 1) : 1.0f;
        const std::int32_t steps = mouseScrollBarDrag(1118, 380, 16, 511, thumb, count, selectedEntry(work), true);
        if (steps != 0) {
            screenScrollCursor(&work->list, kShopRows, count, steps);
            systemSoundPlay(kSoundCursor);
        }
    }
    // Tabs.
    const std::int32_t tabs = shopTabCount();
    const bool press = mouse.clicked[kMouseLeftButton] != 0;
    std::int32_t tab = work->tab;
    // The click tests only collect a candidate in tab; the change happens once, below. A next or
    // previous input overrides a tab clicked directly, and next wins if both arrive together.
    for (std::int32_t i = 0; i < tabs; ++i)
        if (press && i != work->tab && mouseInRect(643 + 108 * i, 163, 87, 81))
            tab = i;
    // Both directions wrap around. With 3 tabs, next from tab 2 gives 3 % 3 = 0, and previous from
    // tab 0 gives 2 % 3 = 2. Adding tabs before subtracting keeps the left side of the remainder
    // from going negative.
    if (VxPad_IsTriggered(pad, kButtonNextTab) != 0 || (press && mouseInRect(951, 185, 70, 40)))
        tab = (work->tab + 1) % tabs;
    else if (VxPad_IsTriggered(pad, kButtonPreviousTab) != 0 || (press && mouseInRect(562, 185, 70, 40)))
        tab = (work->tab + tabs - 1) % tabs;
    if (tab != work->tab) {
        changeTab(work, tab);
        return self;
    }
    // The items tab has no value panel, so details stays 0 there. Were it switched on,
    // descriptionCallback would hide the text with nothing to take its place.
    if ((VxPad_IsTriggered(pad, kButtonDetails) != 0 || mouse.clicked[kMouseMiddleButton] != 0) &&
        work->tab != kShopTabItems) {
        work->details = work->details != 0 ? 0 : 1;
        systemSoundPlay(kSoundDecide);
    }
    std::uint32_t next = self;
    // The count test covers the pad, which can press decide on an empty list; the mouse cannot,
    // since no row is tested then.
    if ((menuCursorDecidePressed(pad, false) || pointerDecide) && count > 0)
        next = buying(work) ? buyDecide(work) : sellDecide(work);
    else if (menuCursorCancelPressed(pad, 0, true)) {
        work->viewSwitch = 1;
        next = kShopTop;
    }
    // Needed on each pass because the cursor or the scroll bar may have changed list.top, and the
    // rows hold copies of what was visible before.
    fillRows(work);
    return next;
}

std::uint32_t listState(const ShopWork* work) { return buying(work) ? kShopBuyList : kShopSellList; }

std::uint32_t numberStep(ShopWork* work)
{
    std::int32_t count = 0;
    const std::int32_t result = VxNumberBoxResult(&count, nullptr, nullptr);
    if (result == kVxNumberBoxRunning)
        return kShopNumber;
    // A box closed without a decision and a decision of 0 both fall through to the list, so a
    // question about zero items is never asked.
    if (result == kVxNumberBoxDecided && count > 0) {
        work->count = count;
        // The total in 64 bits from the price shown.
        work->total = work->unitPrice * count;
        return kShopConfirm;
    }
    return listState(work);
}

// The first step opens the question and later ones poll it. Opening it outside the frames test
// would start a new box each frame. An answer of 0 means still open, 1 goes on to the trade, and
// any other value returns to the list.
std::uint32_t confirmStep(ShopWork* work)
{
    if (work->frames == 0) {
        char message[kVxMessageBoxTextSize];
        const std::string total = std::to_string(work->total);
        if (work->tab == kShopTabSupport)
            screenFormatText(message, sizeof message, buying(work) ? kTextSupportBuyAsk : kTextSupportSellAsk,
                             work->name, total.c_str());
        else
            screenFormatText(message, sizeof message, buying(work) ? kTextBuyAsk : kTextSellAsk, work->name,
                             std::to_string(work->count).c_str(), total.c_str());
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", message);
        VxMessageBoxSetDefault(3);
        VxMessageBoxSetDecideSound(40);
        voice(work, kVoiceAsk);
        return kShopConfirm;
    }
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return kShopConfirm;
    if (answer == 1) {
        voice(work, kVoiceConfirmed);
        return kShopExecute;
    }
    return listState(work);
}

// The clamp has to come before the cast: a negative amount turned into an unsigned number would
// become huge, -1 giving 18446744073709551615. Without a player character the points are dropped.
void gainOmoi(std::int64_t amount)
{
    if (PC_CHR* player = chrGetPlayer())
        player->AddOmoi(static_cast<std::uint64_t>(std::max<std::int64_t>(0, amount)), true);
}

// After a sale the cursor follows a list that became shorter, never above its start.
void followShorterList(ShopWork* work, std::int32_t before)
{
    // Selling part of a stack leaves the entry in place, and the cursor with it. When an entry
    // goes, scrolling back is preferred to moving the row: with 10 entries, top 2 and row 7 select
    // entry 9; after the sale top 1 and row 7 select entry 8, the last of 9.
    if (work->shown.count >= before)
        return;
    if (work->list.top > 0)
        --work->list.top;
    else if (work->list.row > 0)
        --work->list.row;
}

// Carries out the confirmed trade in one step. The cursor and tab can still be trusted to name the
// goods agreed on, because listStep, which moves them, does not run during the count box or the
// question.
std::uint32_t executeStep(ShopWork* work)
{
    Wallet* money = getMoneyCounter();
    if (buying(work)) {
        // The price may have changed since the question: back to the list.
        if (money->GetAmount() < work->total) {
            systemSoundPlay(kSoundCancel);
            return kShopBuyList;
        }
        const int kind = selectedKind(work);
        const ItemRecord* record = selectedItem(work);
        bool added = false;
        if (work->tab == kShopTabSupport)
            added = kind >= 0 && optChrGetOwnedStock()->Add(kind, 1);
        else
            added = record != nullptr && itemGetStorage()->Add(*record, true, work->count);
        if (!added)
            return kShopBuyList;
        // Payment follows a successful add, so a full storage or stock costs nothing. The rebuild
        // comes after both, which renews the held counts in the rows.
        money->Subtract(work->total);
        rebuildList(work);
        // Read before it is raised, so the points are worked out from the number of earlier
        // purchases: the first purchase passes 0. One trade counts as one purchase whatever its
        // item count.
        const std::int64_t purchases = runGetShopPurchaseCount();
        gainOmoi(shopPurchaseOmoi(paramInt(work->tab == kShopTabSupport ? kParamSupportOmoi : kParamItemOmoi),
                                  purchases));
        runSetShopPurchaseCount(static_cast<int>(purchases + 1));
        return kShopBuyList;
    }
    // Taken before the removal so that followShorterList can tell whether the sale made the list
    // shorter.
    const std::int32_t before = work->shown.count;
    const std::int32_t source = selectedSource(work);
    if (work->tab == kShopTabSupport) {
        const int kind = selectedKind(work);
        if (kind < 0 || !supportRecordValid(kind))
            return kShopSellList;
        money->Add(work->total);
        work->supportSource->Remove(source, true, 1);
        gainOmoi(paramInt(kParamSupportSaleOmoi));
    } else {
        const ItemRecord* record = selectedItem(work);
        // An empty slot is turned away before any money is added, since the payment below is not
        // undone.
        if (record == nullptr || record->id == 0)
            return kShopSellList;
        money->Add(work->total);
        work->itemSource->RemoveCount(source, true, work->count);
        gainOmoi(paramInt(kParamItemSaleOmoi));
    }
    rebuildList(work);
    followShorterList(work, before);
    // rebuildList has already filled the rows, but from the old top; if the cursor moved back,
    // they must be read again from the new one.
    fillRows(work);
    return kShopSellList;
}

std::uint32_t messageStep(ShopWork* work)
{
    return screenBoxAnswer() == 1 ? listState(work) : kShopMessage;
}

// Returns false once, when the shop is left. beforeDraw then sets ended and stops calling it,
// which keeps the farewell voice from playing again each frame.
bool step(ShopWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kShopTop: next = topStep(work); break;
    case kShopBuyList:
    case kShopSellList: next = listStep(work); break;
    case kShopNumber: next = numberStep(work); break;
    case kShopConfirm: next = confirmStep(work); break;
    case kShopExecute: next = executeStep(work); break;
    case kShopLeave: voice(work, kVoiceFarewell); return false;
    case kShopMessage: next = messageStep(work); break;
    default: break;
    }
    // Takes state and frames together, because the handlers use frames == 0 to recognise their
    // first step after a change.
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ---------------------------------------------------------------------------------------------

bool listShown(const ShopWork* work) { return work->state != kShopTop && work->state != kShopLeave; }

// Gives the node callbacks one shared signature and names just the arguments they use.
#define SHOP_NODE(name)                                                                                             \
    std::int32_t name(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,          \
                      std::int32_t drawnRow)

SHOP_NODE(rowCallback)
{
    if (message != kTiMsgUpdate || item == nullptr || g_shop == nullptr)
        return 0;
    std::int32_t row = 0;
    std::memcpy(&row, item, sizeof row);
    // Guards the index into rows: a list item may carry a number from before the last refill.
    if (row < 0 || row >= g_shop->rowCount)
        return 0;
    const ShopRow& shown = g_shop->rows[row];
    const bool selected = row == g_shop->list.row && listShown(g_shop);
    tiShowPartIf(tiFindPart(part, "frame2"), selected);
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    tiSetPartText(tiFindPart(part, "item_name"), shown.name, drawnRow);
    layoutSelectPattern(tiFindPart(part, "icon"), itemIconNumber(shown.kind, shown.iconKey));
    tiShowPartIf(tiFindPart(part, "new"), shown.isNew != 0);
    layoutSetNumber(tiFindPart(tiFindPart(part, "price"), "common_number"), shown.price);
    TiPart* held = tiFindPart(part, "possession");
    tiShowPartIf(held, shown.held != 0);
    layoutSetNumber(tiFindPart(held, "common_number"), shown.held);
    return 0;
}

SHOP_NODE(tabCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    layoutSelectPattern(tiFindPart(part, "category_text"), g_shop->tab);
    // The part names count from 1 and the tabs from 0, so category1 belongs to tab 0. Pattern 0
    // marks the open tab and pattern 1 the others.
    for (std::int32_t n = 1; n <= 3; ++n)
        layoutSelectPattern(layoutFindNumbered(part, "category%d", n), n - 1 == g_shop->tab ? 0 : 1);
    return 0;
}

SHOP_NODE(charaCallback)
{
    if (message == kTiMsgUpdate && g_shop != nullptr)
        layoutSelectPattern(part, g_shop->keeperFlag == 1 ? 0 : 1);
    return 0;
}

SHOP_NODE(menuCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    for (std::int32_t n = 1; n <= 3; ++n) {
        TiPart* entry = layoutFindNumbered(part, "item%d", n);
        const bool selected = g_shop->menu.top + g_shop->menu.row == n - 1;
        tiShowPartIf(tiFindPart(entry, "flame_on"), selected);
        tiShowPartIf(tiFindPart(entry, "cursol"), selected);
        tiShowPartIf(tiFindPart(entry, "flame_off"), !selected);
    }
    return 0;
}

SHOP_NODE(commentCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    // The keeper's comment stays until topStep records the first menu choice. This code does not
    // set chosen back to 0, so the comment does not return with the top menu.
    tiShowPartIf(part, g_shop->chosen == 0);
    if (g_shop->chosen != 0)
        return 0;
    if (g_shop->keeperFlag == 1) {
        tiSetPartText(tiFindPart(part, "name"), chrGetName(kKeeper), 0);
        screenSetSystemText(tiFindPart(part, "text"), kTextKeeperComment);
    } else {
        screenSetSystemText(tiFindPart(part, "name"), kTextKeeperName);
        screenSetSystemText(tiFindPart(part, "text"), kTextKeeperOtherComment);
    }
    return 0;
}

SHOP_NODE(titleCallback)
{
    if (message == kTiMsgUpdate && g_shop != nullptr)
        layoutSelectPattern(tiFindPart(part, "titletext"), g_shop->mode);
    return 0;
}

SHOP_NODE(scrollCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    // The bar gets the last index, not the count, to match the zero-based selected entry. An empty
    // list passes -1.
    const ScreenScrollBar bar = screenScrollBar(kShopRows, selectedEntry(g_shop), g_shop->shown.count - 1);
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

SHOP_NODE(helpCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    // The clamp keeps the index inside the three help texts. The other set covers just buy and
    // sell, so entry 2, leave, uses its ordinary text whether or not the flag is set.
    const std::int32_t entry = std::clamp(g_shop->menu.top + g_shop->menu.row, 0, 2);
    const bool third = progTestFlag(kFlagThirdTab) != 0;
    screenSetSystemText(tiFindPart(part, "text"), third && entry < 2 ? kTextHelpThirdTab[entry] : kTextHelp[entry]);
    return 0;
}

SHOP_NODE(descriptionCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    const bool shown = listShown(g_shop) && g_shop->details == 0;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    std::string text;
    if (const ItemRecord* record = selectedItem(g_shop))
        text = std::string(itemGetDefinition(record->id).GetText());
    else if (const int kind = selectedKind(g_shop); kind >= 0)
        text = supportDescription(kind);
    char line[256];
    // Text that does not fit is cut. The prefix "#Color[29]" takes 10 characters and the
    // terminator 1, which leaves 245 of the 256 bytes for the description.
    std::snprintf(line, sizeof line, "#Color[%d]%s", 29, text.c_str());
    tiSetPartText(tiFindPart(part, "text"), line, 0);
    return 0;
}

void showValue(TiPart* parent, const char* name, std::int64_t value)
{
    layoutSetNumber(tiFindPart(tiFindPart(parent, name), "common_number"), value);
}

SHOP_NODE(supportInfoCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    const int kind = selectedKind(g_shop);
    // The tests before kind matter as much as kind itself: details can also be 1 on the
    // accessories tab, where accessoryInfoCallback shows its own panel.
    const bool shown = listShown(g_shop) && g_shop->details != 0 && g_shop->tab == kShopTabSupport && kind >= 0;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    const SupRecord record = chrGetSupRecord(kind);
    showValue(part, "HP", record.hp());
    showValue(part, "ATK", record.atk());
    showValue(part, "DEF", record.def());
    showValue(part, "CAP", record.cap());
    showValue(part, "INT", record.intel());
    showValue(part, "RES", record.res());
    showValue(part, "SPD", record.spd());
    return 0;
}

SHOP_NODE(accessoryInfoCallback)
{
    if (message != kTiMsgUpdate || g_shop == nullptr)
        return 0;
    const ItemRecord* record = selectedItem(g_shop);
    const bool shown =
        listShown(g_shop) && g_shop->details != 0 && g_shop->tab == kShopTabAccessories && record != nullptr;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    // An accessory shows six values and no HP, so the label and number of that line are hidden and
    // the other lines are filled in.
    TiPart* hp = tiFindPart(part, "HP");
    tiHidePart(tiFindPart(hp, "text"));
    tiHidePart(tiFindPart(hp, "common_number"));
    showValue(part, "ATK", record->GetAtk());
    showValue(part, "DEF", record->GetDef());
    showValue(part, "CAP", record->GetCap());
    showValue(part, "INT", record->GetInt());
    showValue(part, "RES", record->GetRes());
    showValue(part, "SPD", record->GetSpd());
    return 0;
}

SHOP_NODE(backgroundCallback)
{
    if (message == kTiMsgUpdated && tiIsPartHidden(part) == 0)
        screenDrawBackgroundPicture(part, g_background);
    return 0;
}

SHOP_NODE(guideCallback)
{
    // Shown on the same tabs where listStep accepts the details button, and hidden at the top
    // menu, where the button does nothing.
    if (message == kTiMsgUpdate && g_shop != nullptr)
        tiShowPartIf(part, g_shop->state != kShopTop && g_shop->tab != kShopTabItems);
    return 0;
}

#undef SHOP_NODE

// ---- the layout ------------------------------------------------------------------------------------------------

void releaseBackground()
{
    gptReleaseTexture(g_background);
    g_background = nullptr;
}

// Prepares the work before the layout exists. The lineups are built once per opening, so what is
// for sale stays the same until the shop closes. itemSource is not set here; topStep fills it when
// buy or sell is chosen.
void init(ShopWork* work)
{
    menuCursorSet(&work->menu, 0, 0);
    menuCursorSet(&work->list, 0, 0);
    work->mode = kShopModeNone;
    work->tab = kShopTabItems;
    shopBuildItemLineup();
    shopBuildSupportLineup();
    const int flag = progIsCharaFlagSet(kKeeper);
    work->keeperFlag = static_cast<std::uint8_t>(flag);
    // Flag value 1 is the case in which kKeeper stands at the counter, with a second voice set if
    // any listed flag is on. Values 0, 2 and 4 use variant 2, and the remaining ones fall back to
    // variant 0.
    if (flag == 1)
        work->keeperVariant = progAnyListedFlagSet() ? 1 : 0;
    else if (flag == 0 || flag == 2 || flag == 4)
        work->keeperVariant = 2;
    else
        work->keeperVariant = 0;
    work->details = 0;
    // The old picture is released only after the new one has loaded, so a failed load leaves the
    // previous pointer in place.
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, kBackground, nullptr, 2, 0, 1)) {
        releaseBackground();
        g_background = texture;
    }
}

// Connects the built layout to the work. rowList must be fetched before rebuildList, which clears
// and fills it. At a first opening itemSource is still null and no list is built; if a source is
// already chosen, the rows are filled for the new layout.
void onBuilt(TiLayout* layout, ShopWork* work)
{
    work->layout = layout;
    TiPart* lineup = tiFindPart(tiFindLayoutPart(layout, "itemlist"), "lineup");
    work->rowList = tiGetListControl(lineup, kShopRows, 138);
    tiSetPartCallback(tiFindPart(lineup, "item"), rowCallback);
    const struct {
        const char* name;
        TiPartCallback callback;
    } callbacks[] = {
        {"tab", tabCallback},
        {"money", layoutMoneyCallback},
        {"chara", charaCallback},
        {"menu", menuCallback},
        {"comment", commentCallback},
        {"midashi_bg", titleCallback},
        {"scroll_bar", scrollCallback},
        {"help", helpCallback},
        {"infomation", descriptionCallback},
        {"information_devil", supportInfoCallback},
        {"information_acc", accessoryInfoCallback},
        {"omoi_gauge", layoutOmoiCallback},
        {"bg_obj1", backgroundCallback},
        {"guid2", guideCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallback(tiFindLayoutPart(layout, entry.name), entry.callback);
    if (work->itemSource != nullptr)
        rebuildList(work);
    work->anim = PopupAnim{};
}

void end(ShopWork* work)
{
    // The shared pointers are cleared before the memory is freed, so a callback that runs later
    // finds null instead of a freed work. The comparison leaves them alone if they belong to
    // another work.
    if (g_shop == work) {
        g_shop = nullptr;
        g_setUp.work = nullptr;
    }
    mgsMemFree(work);
    releaseBackground();
}

// Event 3: the step, the introduction beside it, then the view switch.
void beforeDraw(TiLayout* layout, ShopWork* work)
{
    if (!popupAnimHoldsInput(&work->anim, layout) && work->closing == 0) {
        if (work->ended == 0 && !step(work))
            work->ended = 1;
        // The introduction runs beside the menu, and a press of decide counts for both: it chooses
        // an entry and also sets the counter to 90, which ends the introduction in the same frame.
        if (work->introductionDone == 0) {
            if (menuCursorDecidePressed(VxPad_Get(0), false))
                work->introductionCounter = kShopIntroductionFrames;
            else if (work->introductionCounter < kShopIntroductionFrames)
                ++work->introductionCounter;
            if (work->introductionCounter >= kShopIntroductionFrames) {
                tiPlayAnimToEnd(layout, 0);
                work->introductionDone = 1;
            }
        } else if (work->viewSwitch != 0) {
            // Reached only once the introduction is over. A switch requested earlier, for example
            // by a mouse click, stays pending until then. The step has already stored the new
            // state, so animation 2 leads back to the top menu and 1 to a list.
            work->viewSwitch = 0;
            screenPlayLayoutAnimation(layout, work->state == kShopTop ? 2 : 1);
        }
    }
    if (work->ended != 0 && work->closing == 0) {
        // closing makes this run once and also blocks the step above, so no input is taken during
        // the closing animation that popupAnimStep carries on.
        popupAnimRequestClose(&work->anim);
        work->closing = 1;
        // The screen goes to black at once as it closes.
        fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
    }
    popupAnimStep(&work->anim, layout);
}

constexpr ScreenLayoutHandlers<ShopWork> kHandlers{kLayout, onBuilt, beforeDraw, nullptr, end};

} // namespace

bool shopOpen(ScreenLink* link)
{
    if (g_shop != nullptr)
        return false;
    auto* work = static_cast<ShopWork*>(screenEntryAllocate(link, sizeof(ShopWork), "town/shop"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // Set before init and the task creation, so the callbacks find the work as soon as the layout
    // starts to call them.
    g_shop = work;
    init(work);
    g_setUp = {0, kRequestEvent, kLayout, screenLayoutCallback<ShopWork, kHandlers>, work};
    // If the task cannot be made, end will not run for this work, so the same clean-up is done
    // here: the pointers are cleared first, then the picture is released and the work handed back
    // through the link.
    if (screenCreateFacilitySetUpTask("ShopSetUpSub", &g_setUp) == nullptr) {
        g_shop = nullptr;
        g_setUp.work = nullptr;
        releaseBackground();
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

ShopWork* shopGetWork() { return g_shop; }
