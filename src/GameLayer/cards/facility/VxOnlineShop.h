// The card layer's online shops: part 15, the card shop
// ("/TI_GUI/OnlineCardShop.cl3", package pictures), and part 16, the item
// shop ("/TI_GUI/OnlineItemShop.cl3", prices). Both list the add-on products
// of a fixed catalogue by category, only those whose store code a record of
// the store-item table matches; "R" and "L" step through the categories, a
// chosen product shows its description. On leaving, the contents receive
// screen runs so that whatever was bought is delivered, then the part
// returns. Buying is the store's business. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/cards/facility/VxOnlineCatalogue.h"

struct TiLayout;
struct TiListControl;
struct TiPart;
struct TI_LOAD_HANDLE;
struct VxLoadControl;
struct VxLogWork;

inline constexpr std::int32_t kPartOnlineCardShop = 15;
inline constexpr std::int32_t kPartOnlineItemShop = 16;

struct VxOnlineCategory {
    char name[100];
    const VxOnlineProduct* items;
    std::int32_t count;  // set by VxOnlineCatalogueInit
};

inline constexpr std::int32_t kVxOnlineCategories = 4;

// ---- catalogue (a null category is the top level) --------------------------------------------------

void VxOnlineCatalogueInit();
std::int32_t VxOnlineSubCategoryCount(const VxOnlineCategory* parent);
const VxOnlineCategory* VxOnlineSubCategory(const VxOnlineCategory* parent, std::int32_t i);
// The top level's entries are its categories (VxOnlineSubCategory).
std::int32_t VxOnlineItemCount(const VxOnlineCategory* category);
const VxOnlineProduct* VxOnlineItem(const VxOnlineCategory* category, std::int32_t i);
// "$0.69", or "FREE" for a price of 0: 1, or -1 (nothing written) for no item.
std::int32_t VxOnlinePriceText(const VxOnlineProduct* item, char* buffer, std::size_t size);
const char* VxOnlineItemCode(const VxOnlineProduct* item);
// Copies at most size - 1 bytes and the terminator: 0, or -1 without a source.
std::int32_t VxCopyText(const char* source, char* destination, std::size_t size);

// ---- shop ------------------------------------------------------------------------------------------

// The category's products that a store-item record matches (its code begins
// the product's code).
std::int32_t VxOnlineAvailableItems(const VxOnlineCategory* category);
// The categories with at least one such product, and the n-th of them.
std::int32_t VxOnlineCategoryCount();
const VxOnlineCategory* VxOnlineCategoryAt(std::int32_t n);

// A row of the shop's list (key: the product's row in its category).
struct VxOnlineListEntry {
    std::int32_t variant;            // package picture 1-6
    char price[256];
    char name[1024];
    const VxOnlineProduct* item;
    const std::uint8_t* record;      // the matching store-item record
};

enum VxOnlineShopMode : std::int32_t { kOnlineCardShop = 0, kOnlineItemShop = 1 };

enum VxOnlineShopState : std::int32_t {
    kOnlineStart = 0,
    kOnlineList = 10,          // sub-states 0 fill, 100 reopen, 110 the player chooses, 200 refill
    kOnlineCancel = 150,
    kOnlineNothing = 300,      // nothing to sell: the notice
    kOnlineLeave = 400,        // then 410-417, one a frame
    kOnlineInfo = 500,
    kOnlineInfoWait = 510,
    kOnlineReceive = 800,
    kOnlineReceiveWait = 810,
    kOnlineEnd = 1000,
    kOnlineClosing = 1010,
};
enum VxOnlineListStep : std::int32_t {
    kOnlineFill = 0,
    kOnlineReopen = 100,
    kOnlineChoosing = 110,
    kOnlineRefill = 200,
};

struct VxOnlineShopWork {
    std::int32_t mode;               // VxOnlineShopMode
    std::int32_t closed;
    std::int32_t result;
    std::int32_t state;              // VxOnlineShopState
    std::int32_t subState;           // VxOnlineListStep
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;                // while built
    TiListControl* list;             // of "List": VxOnlineListEntry rows
    VxLoadControl* packages;         // card shop: the package pictures, by variant
    std::int32_t category;
    const VxOnlineListEntry* chosen;
    char message[256];
    VxLogWork* log;
};

// Fills the list with the n-th category's products and writes its name (strVx
// 1 when there is no such category): 1, or -1 without a list.
std::int32_t VxOnlineFillList(VxOnlineShopWork* shop, std::int32_t n, char* name, std::size_t size);

// Null while a shop is open, or when it cannot load.
TI_LOAD_HANDLE* OnlineShop(std::int32_t mode);
std::int32_t OnlineShop_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);
// The open shop's work, null when closed (tests).
VxOnlineShopWork* VxOnlineShopGetWork();

// Registers parts 15 and 16 with the part shift.
void vxRegisterOnlineShopParts();
