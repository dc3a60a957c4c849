// The contents receive screen (part 5 of the start-up road, and a dialog of
// the online shop): for each package of the store-item table with units to
// deliver it works out how many fit, grants them, reports what arrived and
// what did not fit, saves, and ends with the ring-complete screen. Layout
// "/TI_GUI/CommerceCheck.cl3".
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxLayoutScreen.h"

struct TI_LOAD_HANDLE;
struct TiLayout;
struct TiPart;
struct VxLogWork;

enum CommerceOpener : std::int32_t {
    kCommerceFromShop = 0,     // the work stays for CommercePoll
    kCommerceFromPart5 = 1,    // then part 6
    kCommerceFromOtherPart = 2, // then partReturn
};

inline constexpr std::int32_t kCommerceCancelled = 2;
inline constexpr std::int32_t kCommerceLogSize = 1048576;

enum CommerceState : std::int32_t {
    kCommerceStart = 0,
    kCommerceNextPackage = 100,
    kCommerceGrant = 300,
    kCommerceSaveGrant = 310,
    kCommerceGrantBox = 320,
    kCommerceShortfall = 400,
    kCommerceShortfallBox = 410,
    kCommercePackageDone = 500,
    kCommerceAllDone = 1000,
    kCommerceSaveAll = 1010,
    kCommerceClearText = 1150,
    kCommerceRing = 1100,
    kCommerceRingWait = 1110,
    kCommerceClose = 1200,
};

struct CommerceCheckWork {
    std::int32_t opener;
    std::int32_t closed;      // 1 once the layout is gone
    std::int32_t closeResult; // 2 after a cancel, else 0
    std::int32_t state;
    std::int32_t packageIndex;
    std::int32_t units;       // n: to deliver
    std::int32_t receivable;  // r: that fit
    const std::uint8_t* package;
    VxLogWork* limitsLog;
    VxLogWork* grantLog;
    std::int32_t received;
    std::int32_t saveFrames;  // frames the current save has answered busy
    TiLayout* layout;
    char message[4096];
};

// Part 5's entry: the screen when the card layer's system data exists
// (system flag 0), else straight on to part 6.
bool VxContentsReceivePart(std::int32_t arg, void* object);
// Opens the screen; null while one is open. A layout that cannot be loaded
// ends the screen at once as cancelled.
TI_LOAD_HANDLE* CommerceCheck(std::int32_t opener);
// 0 with no screen, 1 while open, then its close result once (the work is freed).
std::int32_t CommercePoll();
CommerceCheckWork* CommerceCheckGetWork();

std::int32_t CommerceCheck_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart* part);
