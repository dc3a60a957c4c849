/*
 * Runs the card shop as step handlers on its shop frame: shopMenu builds the main menu or a
 * two-row sub-menu, and shopSelect turns a tap into a deeper menu, a departure or one of four
 * trading flows. The pack and item flows go from a list to a quantity dialog, then change stock
 * and money, auto-save and reopen the list; card sales are left to their own panel. The flows end
 * in backToSubMenu. The mode, kind and sub selection steer the menus, with a static copy kept
 * between visits. The limit functions at the end bound the quantities offered.
 */
#include "GameLayer/cards/facility/VxCardshop.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/ShopBuy/CardSerectRight.h"
#include "GameLayer/cards/ShopBuy/ShopBuy.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/facility/PackScreenChain.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxCardshopFacilityMusic = 23;
constexpr std::int32_t kVxCardshopRowWidth = 224, kVxCardshopRowHeight = 48;
constexpr std::int32_t kVxCardshopSoundDecide = 1, kVxCardshopSoundCancel = 2;
constexpr std::int32_t kVxCardshopTalkName = 18, kVxCardshopGreeting = 19, kVxCardshopFarewell = 20;
constexpr std::int32_t kBoughtSound = 98, kSoldSound = 164;
constexpr std::int32_t kMoneyLimit = 99999999;
constexpr std::int32_t kOnlineShopPart = 16;

// Entries carry no part number, since shopSelect decides by index what each one does.
struct MainEntry {
    std::uint32_t flag;
    std::int32_t texelTop;
    std::int32_t help;
};
// The index of the first two entries becomes the work's kind, which selects the row pair in
// kSubRows, so reordering the table would mix up the sub-menus.
constexpr MainEntry kVxCardshopMainMenu[kCardshopMainEntries] = {{227, 64, 21}, {228, 112, 22}, {229, 160, 23}};
// The sub-menus' rows by kind: texel top and help.
constexpr std::int32_t kSubRows[2][2][2] = {{{64, 24}, {112, 25}}, {{160, 26}, {112, 27}}};

std::int32_t g_vxCardshopSaved[3] = {0, 0, 0}; // mode, kind, sub selection
VxCardshopWork* g_shop = nullptr;

// Kind 2 is saved just with mode 0. With mode 1 the kind has to be 0 or 1, as kSubRows has two
// pairs.
void vxCardshopSaveWords(std::int32_t mode, std::int32_t kind, std::int32_t sub)
{
    g_vxCardshopSaved[0] = mode;
    g_vxCardshopSaved[1] = kind;
    g_vxCardshopSaved[2] = sub;
}

// Takes 64 bits so that a product can be formed before it is cut to the money range: 50,000 times
// 50,000 is 2,500,000,000, too large for 32 bits, and comes out as 99,999,999. Negative values
// become 0.
std::int32_t clampCount(std::int64_t n) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, kMoneyLimit)); }

// Declared ahead because the selection starts these steps and they lead back to the menu.
void shopMenu(void* arg);
void shopPackPurchase(void* arg);
void shopItemPurchase(void* arg);
void shopItemSale(void* arg);
void shopCardSale(void* arg);

void shopLeaving(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    ShopFrameLeavingChain(&work->frame, dbGetStrWorld(kVxCardshopTalkName), dbGetStrWorld(kVxCardshopFarewell));
}

// Every flow's end: the sub-menu again on its row, under the shopkeeper.
void backToSubMenu(VxCardshopWork* work, std::int32_t sub)
{
    ShopFrame* frame = &work->frame;
    // The mode is still 1 and the kind unchanged here, so setting the row is enough for shopMenu
    // to rebuild the same sub-menu.
    work->subSelection = sub;
    ShopFrameOpenTalkName(frame);
    ShopFrameOpenTalkMessage(frame);
    ShopFrameShowCounters(frame, true, false);
    ShopFrameFadeShopkeeper(frame, true);
    ShopFrameSetStep(frame, shopMenu, work);
}

// Closes the menu on a tap and chooses the next step by mode, kind and row. Slots it does not know
// lead back to shopMenu, as the menu would otherwise stay closed.
void shopSelect(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    ShopFrame* frame = &work->frame;
    const std::int32_t tapped = frame->tapped;
    if (tapped < 0)
        return;
    VxShopHideHeaderButtons(frame);
    ShopFrameCloseMenu(frame);
    if (work->mode == 0) {
        std::int32_t entry = -1;
        for (std::int32_t i = 0; i < kCardshopMainEntries; ++i)
            if (work->ids[i] >= 0 && work->ids[i] == tapped)
                entry = i;
        if (tapped == kShopBackSlot) {
            wndPlaySound(kVxCardshopSoundCancel);
            vxCardshopSaveWords(0, 0, 0);
            ShopFrameSetNextPart(frame, -1);
            ShopFrameSetStep(frame, shopLeaving, work);
        } else if (entry == 0 || entry == 1) {
            wndPlaySound(kVxCardshopSoundDecide);
            work->mode = 1;
            work->kind = entry;
            // Opening a sub-menu does not touch the saved words; they change once a row in it is
            // chosen.
            work->subSelection = 0;
            ShopFrameSetStep(frame, shopMenu, work);
        } else if (entry == 2) {
            wndPlaySound(kVxCardshopSoundDecide);
            // Kind 2 puts the cursor back on this entry at the next visit.
            vxCardshopSaveWords(0, 2, 0);
            ShopFrameSetNextPart(frame, kOnlineShopPart);
            ShopFrameSetStep(frame, shopLeaving, work);
        } else {
            ShopFrameSetStep(frame, shopMenu, work);
        }
        return;
    }
    if (tapped == kShopBackAltSlot || tapped == kShopBackSlot) {
        wndPlaySound(kVxCardshopSoundCancel);
        // The kind is left alone, so the main menu's cursor returns to the entry this sub-menu
        // came from.
        work->mode = 0;
        ShopFrameSetStep(frame, shopMenu, work);
        return;
    }
    // Sub-menu rows are not recorded in ids. Both are added right after the commands are cleared,
    // so their slots count up from the first row slot.
    const std::int32_t row = tapped - kShopFirstRowSlot;
    if (row != 0 && row != 1) {
        ShopFrameSetStep(frame, shopMenu, work);
        return;
    }
    wndPlaySound(kVxCardshopSoundDecide);
    // Saved before the flow begins, so a later visit opens in this sub-menu, unless the player
    // backs out through the main menu, which clears the words.
    vxCardshopSaveWords(1, work->kind, row);
    work->subSelection = row;
    VxShopCloseAllText(frame);
    ShopFrameFadeShopkeeper(frame, false);
    // Kind 0 buys and kind 1 sells; row 0 is packs or cards, row 1 is items. The item list is
    // shared by both kinds and is told by its argument, 0 or 1, which one it serves.
    if (work->kind == 0 && row == 0) {
        work->list.Open(0);
        ShopFrameSetStep(frame, shopPackPurchase, work);
    } else if (row == 1) {
        work->items.Open(work->kind == 0 ? 0 : 1);
        ShopFrameSetStep(frame, work->kind == 0 ? shopItemPurchase : shopItemSale, work);
    } else {
        VxCardSerectRightOpen(kCardSerectSell, -1, nullptr);
        ShopFrameSetStep(frame, shopCardSale, work);
    }
}

// Step 0 waits for the old menu to close and rebuilds the rows, step 10 waits for them to open and
// then accepts taps.
void shopMenu(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        if (ShopFrameFadeBusy(frame) || !ShopFrameMenuClosed(frame))
            return;
        std::fill(std::begin(work->ids), std::end(work->ids), -1);
        VxShopClearCommands(frame);
        std::int32_t added = 0, cursor = 0;
        if (work->mode == 0) {
            for (std::int32_t i = 0; i < kCardshopMainEntries; ++i) {
                if (!dbGetSystemFlag(kVxCardshopMainMenu[i].flag))
                    continue;
                // The cursor counts displayed rows, not entries. With the first entry's flag off
                // and kind 2, the online entry is the second row added and the cursor becomes 1.
                // If the entry itself is hidden, the cursor stays on 0.
                if (i == work->kind)
                    cursor = added;
                work->ids[i] = ShopFrameAddMenuEntry(frame, 0, kVxCardshopMainMenu[i].texelTop, kVxCardshopRowWidth, kVxCardshopRowHeight,
                                                     work->sheet);
                ShopFrameSetHelpText(frame, added, dbGetStrWorld(kVxCardshopMainMenu[i].help));
                ++added;
            }
        } else {
            for (std::int32_t r = 0; r < 2; ++r) {
                ShopFrameAddMenuEntry(frame, 224, kSubRows[work->kind][r][0], kVxCardshopRowWidth, kVxCardshopRowHeight, work->sheet);
                ShopFrameSetHelpText(frame, r, dbGetStrWorld(kSubRows[work->kind][r][1]));
            }
            added = 2;
            cursor = work->subSelection;
        }
        ShopFrameSetTalkName(frame, dbGetStrWorld(kVxCardshopTalkName));
        frame->lastHelp = -1;
        ShopFrameSetMenuCursor(frame, cursor, 0);
        ShopFrameOpenMenu(frame, std::min(added, 4));
        ShopFrameSetStepNo(frame, 10, 0);
        return;
    }
    case 10:
        if (!ShopFrameMenuOpen(frame))
            return;
        VxShopShowHeaderButton(frame, work->mode == 0 ? 0 : 1);
        ShopFrameSetKeyGuideVariant(frame, work->mode == 0 ? 0 : 1);
        ShopFrameSetStep(frame, shopSelect, work);
        return;
    default:
        return;
    }
}

// The quantity dialog for the chosen pack or item.
void askCount(VxCardshopWork* work, const char* name, const char* tail, std::int32_t price, std::int32_t limit)
{
    // The text is built in the work, so it outlives this call while the dialog is open. A long
    // name is cut to the buffer, and a null name leaves the gap empty.
    std::snprintf(work->question, sizeof work->question, "How many %s %s", name != nullptr ? name : "", tail);
    VxShopBuyOpen(kShopBuyMoney, price, limit, work->question, nullptr);
}

// Step 0 waits for the list, 5 runs it, 10 polls the quantity dialog, 15 saves, and from 20 on the
// pack screen chain takes over.
void shopPackPurchase(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0:
        if (VxCardPackList::IsReady())
            ShopFrameSetStepNo(frame, 5, 0);
        return;
    case 5: {
        const std::int32_t result = work->list.Update();
        // Result 1 means the player left the list and 2 that a pack was chosen; anything else
        // keeps the list running.
        if (result == 1) {
            work->list.ResetItems();
            backToSubMenu(work, 0);
        } else if (result == 2) {
            work->chosen = work->list.GetSelected();
            const std::int32_t room = vxPackStockRoom(getRecordId(work->chosen));
            const std::int64_t price = dbGetCardPacPrice(work->chosen);
            askCount(work, dbGetRecordText(kDbCardPacRoot, work->chosen, 4), "do you want?",
                     clampCount(price), vxShopBuyLimit(room, price, dbGetMoney()));
            ShopFrameSetStepNo(frame, 10, 0);
        }
        return;
    }
    case 10: {
        std::int32_t n = 0;
        const std::int32_t answer = VxShopBuyPoll(&n, nullptr);
        // Answers 0 and 1 leave the step as it is, so the dialog is polled again. Anything else
        // but a confirmation reopens the list.
        if (answer == kShopBuyConfirmed) {
            vxPackStockAdd(getRecordId(work->chosen), n);
            // The quantity limit already keeps the total within the player's money; the clamp also
            // keeps the product in range before it is negated.
            dbAddMoney(-clampCount(static_cast<std::int64_t>(dbGetCardPacPrice(work->chosen)) * n));
            vxPlaySystemSound(kBoughtSound);
            ShopFrameSetStepNo(frame, 15, 0);
        } else if (answer != 0 && answer != 1) {
            // Back to the pack list, open again.
            work->list.Open(0);
            ShopFrameSetStepNo(frame, 0, 0);
        }
        return;
    }
    case 15:
        // Packs and money have both changed by now, so the save holds the whole purchase before
        // any pack is opened.
        if (vxAutoSaveStep(&work->saveFrames, "VxExecCardshop"))
            ShopFrameSetStepNo(frame, 20, 0);
        return;
    default:
        // The packs bought are opened on the card pack screen; then the list again.
        if (vxPackScreenChain(frame, &work->packs, 20)) {
            work->list.Open(0);
            ShopFrameSetStepNo(frame, 0, 0);
        }
        return;
    }
}

// Works like the pack purchase without the opening screen: step 0 runs the list, 10 polls the
// dialog, 20 saves and then reopens the list.
void shopItemPurchase(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        const std::int32_t result = work->items.Update();
        if (result == 1) {
            work->items.ResetList();
            backToSubMenu(work, 1);
        } else if (result == 2) {
            work->chosen = work->items.GetChosen();
            const auto id = static_cast<std::int32_t>(getRecordId(work->chosen));
            // Stone items have a store and a room of their own. The same test is made again on
            // confirmation, so that the limit and the addition refer to the same store.
            const std::int32_t room = VxIsStoneItem(id) ? VxStoneRoom(id) : dbGetOwnedRoom(getRecordId(work->chosen));
            const std::int64_t price = dbGetItemRootPrice(work->chosen);
            askCount(work, dbGetItemRootName(work->chosen), "do you want?", clampCount(price),
                     vxShopBuyLimit(room, price, dbGetMoney()));
            ShopFrameSetStepNo(frame, 10, 0);
        }
        return;
    }
    case 10: {
        std::int32_t n = 0;
        const std::int32_t answer = VxShopBuyPoll(&n, nullptr);
        if (answer == kShopBuyConfirmed) {
            const auto id = static_cast<std::int32_t>(getRecordId(work->chosen));
            if (VxIsStoneItem(id))
                VxStoneAdd(id, n);
            else
                dbAddOwnedCount(getRecordId(work->chosen), n);
            dbAddMoney(-clampCount(static_cast<std::int64_t>(dbGetItemRootPrice(work->chosen)) * n));
            vxPlaySystemSound(kBoughtSound);
            ShopFrameSetStepNo(frame, 20, 0);
        } else if (answer != 0 && answer != 1) {
            work->items.Open(0);
            ShopFrameSetStepNo(frame, 0, 0);
        }
        return;
    }
    case 20:
        if (!vxAutoSaveStep(&work->saveFrames, "VxExecCardshop"))
            return;
        // The list reopens once the save has finished, so another purchase cannot start while it
        // runs.
        work->items.Open(0);
        ShopFrameSetStepNo(frame, 0, 0);
        return;
    default:
        return;
    }
}

// The card selection panel sells the cards itself and stays open until the player leaves it.
void shopCardSale(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    const std::int32_t answer = VxCardSerectRightPoll(nullptr, nullptr, nullptr);
    // Answer 1 means the panel is still open. Any other answer returns to row 0, the row that
    // opened it.
    if (answer != 1)
        backToSubMenu(work, 0);
}

// Mirrors the item purchase with the signs reversed: owned count down, money up, and the list
// reopened in its selling mode.
void shopItemSale(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    ShopFrame* frame = &work->frame;
    switch (ShopFrameGetStepNo(frame)) {
    case 0: {
        const std::int32_t result = work->items.Update();
        if (result == 1) {
            work->items.ResetList();
            backToSubMenu(work, 1);
        } else if (result == 2) {
            work->chosen = work->items.GetChosen();
            // An item without an owned entry counts as zero held, which makes the limit 0.
            const OwnedEntry* owned = dbGetOwnedEntry(getRecordId(work->chosen));
            const std::int32_t value = vxItemSellValue(work->chosen);
            askCount(work, dbGetItemRootName(work->chosen), "do you want to sell?", value,
                     vxShopSellLimit(owned != nullptr ? owned->count : 0, value, dbGetMoney()));
            ShopFrameSetStepNo(frame, 10, 0);
        }
        return;
    }
    case 10: {
        std::int32_t n = 0;
        const std::int32_t answer = VxShopBuyPoll(&n, nullptr);
        if (answer == kShopBuyConfirmed) {
            dbAddOwnedCount(getRecordId(work->chosen), -n);
            // The quantity was limited so that the sum stays within the money limit; the clamp
            // bounds the amount added, not the resulting balance.
            dbAddMoney(clampCount(static_cast<std::int64_t>(vxItemSellValue(work->chosen)) * n));
            vxPlaySystemSound(kSoldSound);
            ShopFrameSetStepNo(frame, 20, 0);
        } else if (answer != 0 && answer != 1) {
            work->items.Open(1);
            ShopFrameSetStepNo(frame, 0, 0);
        }
        return;
    }
    case 20:
        if (!vxAutoSaveStep(&work->saveFrames, "VxExecCardshop"))
            return;
        work->items.Open(1);
        ShopFrameSetStepNo(frame, 0, 0);
        return;
    default:
        return;
    }
}

void shopOpening(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    if (ShopFrameOpeningChain(&work->frame, dbGetStrWorld(kVxCardshopGreeting)))
        ShopFrameSetStep(&work->frame, shopMenu, work);
}

void shopDrawHook(void* arg)
{
    auto* work = static_cast<VxCardshopWork*>(arg);
    work->list.Draw();
    work->packs.Draw();
    work->items.Draw();
}

// Restores the menu position from the saved words and readies the three panels, each with Init
// before Load, so the flows can open them at once.
void shopSetup(void* memory)
{
    auto* work = static_cast<VxCardshopWork*>(memory);
    ShopFrame* frame = &work->frame;
    char keeper[64] = {};
    const bool hasKeeper = dbPathGetCharaPicAlt2(0, keeper, sizeof keeper);
    vxSetUpPackFacilityFrame(frame, hasKeeper ? keeper : nullptr, "/Shop/cardshop_sheet00.tid", &work->sheet, &work->openSheet,
                             true, false);
    ShopFrameSetStep(frame, shopOpening, work);
    ShopFrameSetDrawHook(frame, shopDrawHook, work);
    work->mode = g_vxCardshopSaved[0];
    work->kind = g_vxCardshopSaved[1];
    work->subSelection = g_vxCardshopSaved[2];
    std::fill(std::begin(work->ids), std::end(work->ids), -1);
    work->list.Init();
    work->list.Load();
    work->packs.Init();
    work->packs.Load();
    work->items.Init();
    work->items.Load();
    gamePlayBGM(kVxCardshopFacilityMusic);
    g_shop = work;
}

// Releases the panels in the reverse of their setup order, then the frame, and last the textures
// its menu rows were added with.
void shopRelease(void* memory)
{
    auto* work = static_cast<VxCardshopWork*>(memory);
    work->items.Release();
    work->packs.Release();
    work->list.Release();
    ShopFrameRelease(&work->frame);
    for (GptTexture** sheet : {&work->sheet, &work->openSheet}) {
        if (*sheet != nullptr)
            wndGraphics().releaseTexture(*sheet);
        *sheet = nullptr;
    }
    g_shop = nullptr;
}

const ShopFacility kCardshop = {"VxExecCardshop", sizeof(VxCardshopWork), offsetof(VxCardshopWork, frame), shopSetup,
                                shopRelease, nullptr};

} // namespace

// The largest quantity that fits both the room and the money. With room 99, price 300 and money
// 1000, the full 29,700 is too much, so the limit is 1000 / 300 = 3. Negative room or money counts
// as 0.
std::int32_t vxShopBuyLimit(std::int32_t room, std::int64_t price, std::int64_t money)
{
    std::int64_t limit = std::max(room, 0);
    // A free pack or item is bounded by its room alone.
    if (price > 0 && money < limit * price)
        limit = std::max<std::int64_t>(money, 0) / price;
    return static_cast<std::int32_t>(limit);
}

// The largest quantity whose proceeds keep the money within kMoneyLimit. Holding 10 at value 500
// with 99,998,000 in hand, all ten would reach 100,003,000, so the limit is 1,999 / 500 = 3.
std::int32_t vxShopSellLimit(std::int32_t held, std::int64_t value, std::int64_t money)
{
    std::int64_t limit = std::max(held, 0);
    // The value test also guards the division; an item worth nothing is bounded by the held count
    // alone.
    if (value > 0 && money + limit * value > kMoneyLimit)
        limit = std::max<std::int64_t>(kMoneyLimit - money, 0) / value;
    return static_cast<std::int32_t>(limit);
}

bool VxExecCardshop(std::int32_t, void*) { return ShopFacilityStart(&kCardshop); }
VxCardshopWork* vxCardshopGetWork() { return g_shop; }
// Hands out the live array that shopSetup reads, so writing to it moves the next visit's starting
// menu. A mode of 1 needs a kind of 0 or 1.
std::int32_t* vxCardshopSavedWords() { return g_vxCardshopSaved; }
