// The ring complete screen: once all six ring pieces (prize bits 0-5) are
// held, the player takes one reward of seven (a card pack, one of five
// stones, or an amount of the second currency that grows with every ring);
// the timed form takes the currency by itself when its minute runs out.
// Taking it clears the pieces and counts the ring. Layout
// "/TI_GUI/RingComplete.cl3".
#pragma once

#include <cstdint>

struct GptTexture;
struct TiLayout;
struct TiPart;

inline constexpr std::int32_t kRingChoices = 7;
inline constexpr std::int32_t kRingPackChoice = 0;
inline constexpr std::int32_t kRingCurrencyChoice = 6;
inline constexpr std::int32_t kRingTaken = 2;
inline constexpr std::int64_t kRingTimeUs = 60000000;
inline constexpr std::int64_t kRingGrantWaitUs = 2000000;

enum RingStep : std::int32_t {
    kRingChoose = 0,
    kRingDecided = 100,
    kRingWait = 110,
    kRingGrant = 120,
    kRingClose = 1000,
    kRingClosing = 1010,
};

struct RingCompleteWork {
    std::int32_t done;
    std::int32_t result;
    std::int32_t step;
    std::int32_t timed;
    std::int32_t prize;        // second currency
    std::uint32_t packId;
    GptTexture* packTexture;
    std::uint8_t available[kRingChoices];
    std::int32_t cursor;
    std::uint64_t lastTimeUs;
    std::int64_t remainingUs;  // the timed form's minute; then the wait before the grant
    TiLayout* layout;
};

// The part names of the choices, in choice order.
inline constexpr const char* kRingChoiceParts[kRingChoices] = {"CardWaku", "Stone1", "Stone2", "Stone3",
                                                               "Stone4",   "Stone5", "KosP"};

// Opens the screen when all six prize bits are set and none is open.
void VxRingCompleteOpen(std::int32_t timed);
// 0 none, 1 open, then its result once (the work is freed).
std::int32_t VxRingCompletePoll();
RingCompleteWork* VxRingCompleteGetWork();

std::int32_t RingComplete_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
