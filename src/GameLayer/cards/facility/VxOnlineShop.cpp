/*
 * Runs the online card shop and item shop as one layout screen, a state machine stepped once a
 * frame. Opening stores the mode, shopReady prepares the list and log, and shopFrame then builds
 * the catalogue, fills the list and waits for shopPress to change the state. Leaving passes
 * through a short run of steps and the commerce check before the layout closes and shopFinish
 * frees the work and returns the part. The single running shop is reached through a global, which
 * the row callback depends on. Page numbers count only categories with at least one product in the
 * store-item table.
 */
#include "GameLayer/cards/facility/VxOnlineShop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CommerceCheck/CommerceCheck.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/StoreItems.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxOnlineShopArchive = 2;
constexpr std::int32_t kShopPriority = -4510;
// Indexed by the shop mode, so the two mode values must stay 0 and 1 in this order.
constexpr const char* kLayouts[2] = {"/TI_GUI/OnlineCardShop.cl3", "/TI_GUI/OnlineItemShop.cl3"};
constexpr const char* kShopBackground = "/Kosuri/MonsterSelectBG.CL3";
constexpr std::int32_t kListCapacity = 1025;
constexpr std::int32_t kLogSize = 262144;
constexpr std::int32_t kPackageCache = 6;
// Variants run from 1 to 6 and give the picture names 0001 to 0006.
constexpr std::int32_t kPackageVariants = 6;
// The package picture's used region of its sheet.
constexpr float kPackageU = 0.6875f, kPackageV = 0.875f;
constexpr std::int32_t kNoCategoryText = 1, kNothingToSellText = 2, kNoHelpText = 128;
constexpr std::int32_t kVxOnlineShopSoundDecide = 0, kSoundPage = 4;
constexpr std::int32_t kLeaveSteps = 8; // 400, then 410-417
// The description's box: no buttons; decide or cancel closes it unanswered.
constexpr std::int32_t kVxOnlineInfoBox = 4;

// A category is identified by its address in this table. The count stays 0 until
// VxOnlineCatalogueInit has run, so lookups before that find no category.
VxOnlineCategory g_categories[kVxOnlineCategories] = {};
std::int32_t g_categoryCount = 0;
// The row callback makes no use of its user argument and finds the shop here; null means none is
// running.
VxOnlineShopWork* g_vxOnlineShopShop = nullptr;

// Turns a missing text into an empty one, because the result is passed to a %s format, which must
// not get null.
const char* vxText(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}

// Compares addresses and never reads through the argument, so callers can test a pointer before
// using its fields. Null and copies of a category are refused.
bool isCategory(const VxOnlineCategory* category)
{
    for (const VxOnlineCategory& c : g_categories)
        if (&c == category)
            return true;
    return false;
}

const std::uint8_t* storeRecordOf(const VxOnlineProduct* item)
{
    return item != nullptr ? storeItemFindByPrefix(item->code) : nullptr;
}

// ---- list rows -------------------------------------------------------------------------------------

void drawPackage(VxOnlineShopWork* work, TiPart* package, const VxOnlineListEntry* entry)
{
    // A hidden package part is skipped before its picture is requested.
    if (package == nullptr || tiIsPartHidden(package) != 0)
        return;
    char path[32];
    std::snprintf(path, sizeof path, "/CardPackage/%04d.tid", static_cast<int>(entry->variant));
    // The variant is the cache key, so products 1 and 7, both variant 1, ask for the same picture.
    GptTexture* picture =
        VxLoadControlGet(work->packages, static_cast<std::uint32_t>(entry->variant), path, kVxOnlineShopArchive);
    // A picture still loading is left out for this draw, and the row asks again at the next one.
    if (picture == nullptr || !sysTextureReady(picture, false))
        return;
    float position[3] = {};
    tiGetPartWorldPosition(package, position);
    // The far corner is the position plus the size: a part at x 100 with width 50 reaches x 150.
    // Passing the part's alpha lets the picture fade with it.
    sysDrawUV(picture, position[0], position[1], position[0] + tiGetPartWidth(package),
              position[1] + tiGetPartHeight(package), 0.0f, 0.0f, kPackageU, kPackageV, position[2], 1.0f, 1.0f,
              1.0f, tiGetPartAlpha(package));
}

std::int32_t shopRow(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                     std::int32_t row)
{
    VxOnlineShopWork* work = g_vxOnlineShopShop;
    // Without a shop there is no mode or category to draw by, and a row without data has nothing
    // to show.
    if (work == nullptr || item == nullptr)
        return 0;
    const bool cards = work->mode == kOnlineCardShop;
    // In the card shop the package picture carries the cursor's highlight.
    if (VxListItemCommon(part, message, item, cards ? kVxItemNoHighlight : 0) != 0)
        return 0;
    // The cast holds because shopReady creates the list with this entry type's size.
    const auto* entry = static_cast<const VxOnlineListEntry*>(item);
    if (message == kVxItemUpdate) {
        if (cards) {
            tiSetPartText(tiFindPart(part, "PackageName"), entry->name, row);
            // The product's number in its category.
            const VxOnlineCategory* category = VxOnlineCategoryAt(work->category);
            // Both pointers lie in the same product array, so their difference is the index: the
            // third product gives 2 + 1 = 3. Products left out for want of a record still count,
            // so the numbers shown can have gaps.
            if (category != nullptr && entry->item != nullptr)
                tiSetPartNumber(tiFindPart(part, "ListNum"), static_cast<std::uint32_t>(entry->item - category->items + 1),
                                0);
        } else {
            tiSetPartText(tiFindPart(part, "price"), entry->price, row);
            tiSetPartText(tiFindPart(part, "ItemText"), entry->name, row);
        }
    } else if (message == kVxItemAfterChildren && cards) {
        TiPart* package = tiFindPart(part, "Package");
        drawPackage(work, package, entry);
        // The row under the cursor is found by comparing data pointers. The highlight comes after
        // the picture, so that it is not covered by it.
        if (tiGetListCursorDataOfPart(part) == item && package != nullptr)
            VxDrawCursorHighlight(package);
    }
    return 0;
}

// Refills the list as well: heading and rows come from the same call, so they always belong to the
// same category.
void showCategoryName(VxOnlineShopWork* work)
{
    char name[100];
    VxOnlineFillList(work, work->category, name, sizeof name);
    tiSetPartText(tiFindLayoutPart(work->layout, "CategoryText"), name, 0);
}

// ---- screen ----------------------------------------------------------------------------------------

void shopReady(VxOnlineShopWork* work, TiLayout* layout)
{
    work->layout = layout;
    work->state = kOnlineStart;
    work->category = 0;
    work->log = VxLogWorkCreate(kLogSize);
    work->list = tiGetListControl(tiFindLayoutPart(layout, "List"), kListCapacity, sizeof(VxOnlineListEntry));
    // Only card rows draw package pictures, so the item shop creates no cache.
    if (work->mode == kOnlineCardShop)
        work->packages = VxLoadControlCreate(kPackageCache);
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), shopRow);
    VxSetBgEffect(kBgEffectScreenSlot, kShopBackground);
    // Hidden until the list is filled.
    tiLayoutClose(layout);
}

void shopPress(VxOnlineShopWork* work, const TiTouchRecord* touch)
{
    // Taps count only while the player is choosing. This keeps a tap from changing the category
    // behind the info box or breaking into the leaving steps.
    if (touch->phase != kTiTouchTapped || work->state != kOnlineList || work->subState != kOnlineChoosing)
        return;
    if (tiPartNameIs(touch->part, "cancel")) {
        work->state = kOnlineCancel;
    } else if (tiPartNameIs(touch->part, "Item") && touch->item != nullptr) {
        wndPlaySound(kVxOnlineShopSoundDecide);
        // The entry stays usable while the box is open, because paging, which refills the list, is
        // refused until the list is back.
        work->chosen = static_cast<const VxOnlineListEntry*>(touch->item);
        tiLayoutClose(work->layout);
        work->state = kOnlineInfo;
        work->subState = kOnlineRefill;
    } else if (tiPartNameIs(touch->part, "R") || tiPartNameIs(touch->part, "L")) {
        // Paging wraps at both ends: with four categories, R on 3 goes to 0 and L on 0 goes to 3.
        // With none, the category stays 0.
        const std::int32_t count = VxOnlineCategoryCount();
        if (tiPartNameIs(touch->part, "R"))
            work->category = work->category + 1 >= count ? 0 : work->category + 1;
        else
            work->category = work->category - 1 < 0 ? (count > 0 ? count - 1 : 0) : work->category - 1;
        showCategoryName(work);
        if (count > 0)
            wndPlaySound(kSoundPage);
    }
}

void openInfo(VxOnlineShopWork* work)
{
    // Cleared first, so lines of the description shown before do not mix with the new ones.
    VxLogClear(work->log);
    // Without a description the log stays empty and the box shows its heading alone.
    const char* description = work->chosen != nullptr ? storeItemHelp(work->chosen->record) : nullptr;
    if (description != nullptr)
        VxOnlineShopUtf8(description, work->log);
    // The box shows the description's lines under its heading.
    std::string text = "Info\n";
    // A line break goes before each line except the first, so lines A and B give "Info\nA\nB" with
    // no break at the end.
    for (std::uint32_t line = VxLogFirstLine(work->log); line != kVxLogNone; line = VxLogNextLine(work->log, line)) {
        if (line != VxLogFirstLine(work->log))
            text += '\n';
        text += VxLogLineText(work->log, line);
    }
    // The text goes through %s so that a percent sign in a description is not read as a format.
    VxMessageBoxOpen(kVxOnlineInfoBox, "%s", text.c_str());
}

// Takes at most one step of the state machine per call, since each case returns.
void shopFrame(VxOnlineShopWork* work)
{
    VxLoadControlTick(work->packages);
    switch (work->state) {
    case kOnlineStart:
        // Must come before the first category count, which would otherwise be 0 and end in the
        // nothing-to-sell box.
        VxOnlineCatalogueInit();
        work->state = kOnlineList;
        work->subState = kOnlineFill;
        return;
    case kOnlineList:
        switch (work->subState) {
        case kOnlineFill:
            if (VxOnlineCategoryCount() > 0) {
                showCategoryName(work);
                // Opening the layout is a step of its own, so the return from the info box can use
                // it without refilling the list.
                work->subState = kOnlineReopen;
            } else {
                VxMessageBoxOpen(kVxMessageBoxOk, "%s", vxText(kNothingToSellText));
                tiLayoutClose(work->layout);
                work->state = kOnlineNothing;
            }
            return;
        case kOnlineReopen:
            tiLayoutOpen(work->layout);
            work->subState = kOnlineChoosing;
            return;
        case kOnlineChoosing: {
            keyGuideRequest(45);
            keyGuideRequest(30);
            keyGuideRequest(9);
            keyGuideRequest(0);
            const auto* entry = static_cast<const VxOnlineListEntry*>(tiListGetCursorData(work->list));
            // Looked up again each frame, because the cursor can move without a tap being handled
            // here. An empty list or a record without help shows the default text.
            const char* help = entry != nullptr ? storeItemHelp(entry->record) : nullptr;
            tiSetPartText(tiFindLayoutPart(work->layout, "ItemHelpText"), help != nullptr ? help : vxText(kNoHelpText),
                          0);
            return;
        }
        default:
            work->subState = kOnlineFill;
            return;
        }
    case kOnlineCancel:
        tiLayoutClose(work->layout);
        work->state = kOnlineLeave;
        return;
    case kOnlineNothing:
        if (VxMessageBoxResult() != kVxMessageBoxUndecided)
            work->state = kOnlineLeave;
        return;
    case kOnlineInfo:
        openInfo(work);
        work->state = kOnlineInfoWait;
        return;
    case kOnlineInfoWait:
        // The info box has no buttons: decide and cancel close it unanswered.
        if (VxMessageBoxGetWork() == nullptr) {
            // Goes to reopening and not to filling, so the category and rows stay as the player
            // left them.
            work->state = kOnlineList;
            work->subState = kOnlineReopen;
        }
        return;
    case kOnlineReceive:
        CommerceCheck(kCommerceFromShop);
        work->state = kOnlineReceiveWait;
        return;
    case kOnlineReceiveWait:
        // Only the value 1 keeps waiting. Any other result, a failure included, ends the shop, so
        // the player cannot get stuck here.
        if (CommercePoll() != 1)
            work->state = kOnlineEnd;
        return;
    case kOnlineEnd:
        work->state = kOnlineClosing;
        // Written before the close, because the layout's end leads to shopFinish, which frees the
        // work. Nothing may use the work after the close.
        work->result = 2;
        tiCloseLayoutNow(work->layout);
        return;
    // From 400 the first call sets 410, seven more count up to 417, and the ninth moves on to the
    // receive state. A state that fits none of the branches is left unchanged.
    default:
        // 400 and 410-417: one step a frame, then the receive screen.
        if (work->state == kOnlineLeave)
            work->state = kOnlineLeave + 10;
        else if (work->state > kOnlineLeave && work->state < kOnlineLeave + 10 + kLeaveSteps - 1)
            ++work->state;
        else if (work->state == kOnlineLeave + 10 + kLeaveSteps - 1)
            work->state = kOnlineReceive;
        return;
    }
}

void shopFinish(VxOnlineShopWork* work)
{
    // The log and the cache are reached through the work, so they must go before the work itself
    // is freed.
    VxLogFree(work->log);
    VxLoadControlRelease(work->packages);
    // Null takes away the background that shopReady set.
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    work->closed = 1;
    // Cleared only if it still points to this shop, so the entry of another one would not be lost.
    if (g_vxOnlineShopShop == work)
        g_vxOnlineShopShop = nullptr;
    mgsMemFree(work);
    // Comes last, when the shop's memory and its global pointer are already gone.
    partReturn();
}

// A shop that cannot open would leave nothing running: the part returns.
bool shopPart(std::int32_t mode)
{
    // Read before the open call, which can change the global. A null result while a shop was
    // already running is not taken as a failure, so the part is not returned under that shop.
    const bool open = g_vxOnlineShopShop != nullptr;
    if (OnlineShop(mode) == nullptr && !open)
        partReturn();
    return true;
}
bool cardShopPart(std::int32_t, void*) { return shopPart(kOnlineCardShop); }
bool itemShopPart(std::int32_t, void*) { return shopPart(kOnlineItemShop); }

} // namespace

// Copies the names but only points at the constant products. Running it again writes the same
// values, so each shop start can call it.
void VxOnlineCatalogueInit()
{
    for (std::int32_t i = 0; i < kVxOnlineCategories; ++i) {
        const vxonline::CatalogueCategory& source = vxonline::kCatalogue[i];
        VxCopyText(source.name, g_categories[i].name, sizeof g_categories[i].name);
        g_categories[i].items = source.products;
        g_categories[i].count = source.count;
    }
    g_categoryCount = kVxOnlineCategories;
}

// The catalogue is one level deep: null stands for the root, and no category has sub-categories.
std::int32_t VxOnlineSubCategoryCount(const VxOnlineCategory* parent) { return parent == nullptr ? g_categoryCount : 0; }

const VxOnlineCategory* VxOnlineSubCategory(const VxOnlineCategory* parent, std::int32_t i)
{
    return parent == nullptr && i >= 0 && i < g_categoryCount ? &g_categories[i] : nullptr;
}

// Null asks for the root and gives the number of categories, not 0. Loops over products must
// therefore test for null themselves.
std::int32_t VxOnlineItemCount(const VxOnlineCategory* category)
{
    if (category == nullptr)
        return g_categoryCount;
    return isCategory(category) ? category->count : 0;
}

const VxOnlineProduct* VxOnlineItem(const VxOnlineCategory* category, std::int32_t i)
{
    // The membership test comes first, since the count may be read only from a category of the
    // table.
    if (!isCategory(category) || i < 0 || i >= category->count)
        return nullptr;
    return &category->items[i];
}

std::int32_t VxOnlinePriceText(const VxOnlineProduct* item, char* buffer, std::size_t size)
{
    if (item == nullptr)
        return -1;
    if (item->price == 0.0f)
        std::snprintf(buffer, size, "FREE");
    else
        std::snprintf(buffer, size, "$%.2f", static_cast<double>(item->price));
    return 1;
}

const char* VxOnlineItemCode(const VxOnlineProduct* item) { return item != nullptr ? item->code : nullptr; }

// Cuts a long text to fit and still returns 0: "SPHERE" into 4 bytes becomes "SPH". Only a null
// source gives -1, with the destination left as it was.
std::int32_t VxCopyText(const char* source, char* destination, std::size_t size)
{
    if (source == nullptr)
        return -1;
    // Also keeps size - 1 below from wrapping around when the size is 0.
    if (destination == nullptr || size == 0)
        return 0;
    const std::size_t length = std::min(std::strlen(source), size - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
    return 0;
}

std::int32_t VxOnlineAvailableItems(const VxOnlineCategory* category)
{
    std::int32_t available = 0;
    const std::int32_t count = VxOnlineItemCount(category);
    // The null test is needed because the count for null is the number of categories, not of
    // products.
    for (std::int32_t i = 0; category != nullptr && i < count; ++i)
        if (storeRecordOf(VxOnlineItem(category, i)) != nullptr)
            ++available;
    return available;
}

// Gives the number of pages, the upper bound for the numbers VxOnlineCategoryAt accepts.
std::int32_t VxOnlineCategoryCount()
{
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < VxOnlineSubCategoryCount(nullptr); ++i)
        if (VxOnlineAvailableItems(VxOnlineSubCategory(nullptr, i)) > 0)
            ++count;
    return count;
}

const VxOnlineCategory* VxOnlineCategoryAt(std::int32_t n)
{
    for (std::int32_t i = 0; i < VxOnlineSubCategoryCount(nullptr); ++i) {
        const VxOnlineCategory* category = VxOnlineSubCategory(nullptr, i);
        // The number is lowered only at categories with products, since the right side of && is
        // skipped for the others. If SPHERE had none, 1 would pass CARD (1 to 0), skip SPHERE and
        // return POINT. A negative number matches nothing.
        if (VxOnlineAvailableItems(category) > 0 && n-- == 0)
            return category;
    }
    return nullptr;
}

std::int32_t VxOnlineFillList(VxOnlineShopWork* shop, std::int32_t n, char* name, std::size_t size)
{
    if (shop == nullptr || shop->list == nullptr)
        return -1;
    const VxOnlineCategory* category = VxOnlineCategoryAt(n);
    // With no category at this number, the name becomes the fallback text and the list ends up
    // empty, yet the call still returns 1.
    VxCopyText(category != nullptr ? category->name : vxText(kNoCategoryText), name, size);
    tiListClear(shop->list);
    const std::int32_t count = VxOnlineItemCount(category);
    for (std::int32_t i = 0; category != nullptr && i < count; ++i) {
        const VxOnlineProduct* item = VxOnlineItem(category, i);
        const std::uint8_t* record = storeRecordOf(item);
        if (record == nullptr)
            continue;
        auto* entry = static_cast<VxOnlineListEntry*>(tiListAddItem(shop->list, i, -1, -1));
        // When no further row can be added, the rows so far are kept.
        if (entry == nullptr)
            break;
        // Uses the catalogue index and not the row, so a product keeps its picture when others are
        // left out: index 5 gives 6, index 6 gives 1 again.
        entry->variant = i % kPackageVariants + 1;
        VxCopyText(item->name, entry->name, sizeof entry->name);
        VxOnlinePriceText(item, entry->price, sizeof entry->price);
        // Both pointers are borrowed: the product lies in the constant catalogue and the record in
        // the store-item table.
        entry->item = item;
        entry->record = record;
    }
    return 1;
}

TI_LOAD_HANDLE* OnlineShop(std::int32_t mode)
{
    // Any mode other than the item shop becomes the card shop, which keeps the layout index within
    // its two entries.
    const std::int32_t shop = mode == kOnlineItemShop ? kOnlineItemShop : kOnlineCardShop;
    // The mode is set by the function passed here, because shopReady already needs it to decide on
    // the picture cache.
    return VxOpenLayoutScreen(g_vxOnlineShopShop, "Root\\GameLayer\\Member\\kavrell\\OnlineShop\\OnlineShop", "OnlineShop",
                              kVxOnlineShopArchive, kLayouts[shop], kShopPriority, OnlineShop_CallbackFunc,
                              [shop](VxOnlineShopWork* work) { work->mode = shop; });
}

std::int32_t OnlineShop_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user, TiPart*)
{
    // The user value carries the work pointer. The four handlers cover the end, the setup, touches
    // and the frame step.
    return VxLayoutScreenEvent(reinterpret_cast<VxOnlineShopWork*>(user), g_vxOnlineShopShop, layout, event, argument, shopFinish,
                               shopReady, shopPress, shopFrame);
}

VxOnlineShopWork* VxOnlineShopGetWork() { return g_vxOnlineShopShop; }

// Both parts end in shopPart and differ only in the mode they pass.
void vxRegisterOnlineShopParts()
{
    partRegisterEntry(kPartOnlineCardShop, cardShopPart);
    partRegisterEntry(kPartOnlineItemShop, itemShopPart);
}
