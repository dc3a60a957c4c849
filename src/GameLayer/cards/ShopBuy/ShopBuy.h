// The buy-or-scratch dialog ("/TI_GUI/ShopBuy.cl3"): a small count picker
// that shows the unit price, the total and the player's funds (the money
// when selling or buying, the second currency when scratching). "R" and
// "L" (held: on the first frame, then every third frame from the 21st) and
// the pad's right and left step the count; up sets it to the maximum (once
// there, one more, which is refused), down to 1. In scratch mode a count
// past the maximum shows the limit message, and "SkipScratch" offers to
// skip the scratch game by spending one skip ticket (item 45) a card.
//
// Results: 2 confirmed (with the count and the out flags, bit 0 set when
// the scratch is skipped), 3 cancelled. A count above the maximum is never
// confirmed: "OK" then buzzes. One dialog at a time. Main thread only.
#pragma once

#include <cstdint>

struct TiLayout;
struct TiPart;
struct TI_LOAD_HANDLE;

// Kinds: 1 a scratch (paid in the second currency), 2 a purchase or sale for money.
inline constexpr std::int32_t kShopBuyScratch = 1;
inline constexpr std::int32_t kShopBuyMoney = 2;
inline constexpr std::int32_t kShopBuyConfirmed = 2;
inline constexpr std::int32_t kShopBuyCancelled = 3;
inline constexpr std::uint32_t kShopBuySkipped = 0x1;
// The skip ticket.
inline constexpr std::uint32_t kShopBuyTicketItem = 45;

struct ShopBuyWork {
    std::int32_t done;
    std::int32_t result;
    std::int32_t step;          // 0, 100, 110, 200, 210, 1000
    std::int32_t count;
    std::int32_t kind;          // kShopBuyScratch or kShopBuyMoney
    std::uint32_t outFlags;
    std::int32_t unitPrice;
    std::int32_t maximum;
    std::int32_t holdR, holdL;  // frames held, 0 when up
    TiLayout* layout;
    char text[2048];
    char message[2048];         // the limit message, may be empty
};

// Null while a dialog is open (or when it cannot be made).
TI_LOAD_HANDLE* VxShopBuyOpen(std::int32_t kind, std::int32_t unitPrice, std::int32_t maximum, const char* text,
                              const char* message);
// 0 none, 1 open, else the result after writing the count and the flags (each optional).
std::int32_t VxShopBuyPoll(std::int32_t* count, std::uint32_t* flags);
// Brings the count back into 1..maximum after a step.
void VxShopBuyStepCount(TiLayout* layout);
ShopBuyWork* VxShopBuyGetWork();

std::int32_t ShopBuy_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                  TiPart* part);
