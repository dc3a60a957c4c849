/*
 * Keeps the game's progress in one global record, g_progress, and converts it to and from a byte
 * image with fixed offsets. progReset builds the starting state; progCopyOut and progCopyIn move
 * the record through progWriteImage and progReadImage, which share one table of offsets, and
 * progCarryOver takes chosen fields from an older image. The remaining functions read and change
 * single fields in place, checking indices and, for some fields, holding the value to a fixed
 * limit or a tuning parameter. Nothing here locks the record.
 */
#include "GameLayer/system/GameProgress.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "GameLayer/chr/ChrImage.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/TuningParams.h"

namespace {

// ---- image offsets ------------------------------------------------------------------------------
constexpr std::size_t kEnemyCountsAt = 0;
// At two bytes a count, ending at 400 means 200 enemy kind slots.
constexpr std::size_t kReserved400At = 400;
constexpr std::size_t kOptionsAt = 430;
constexpr std::size_t kReserved439At = 439;
constexpr std::size_t kBestItemAAt = 440;
// The two item images fill 440 to 768, so each takes 164 bytes and the second starts at 604.
constexpr std::size_t kBestItemBAt = kBestItemAAt + kItemImageSize;
constexpr std::size_t kStatsAt = 768;
constexpr std::size_t kFlagsAt = 848;
constexpr std::size_t kAchievementBitsAt = 1296;
constexpr std::size_t kItemObtainedBitsAt = 1312;
constexpr std::size_t kHelpSeenBitsAt = 2528;
constexpr std::size_t kItemGradeBitsAt = 2598;
constexpr std::size_t kSkillBitsAt = 3110;
constexpr std::size_t kReserved3254At = 3254;
constexpr std::size_t kPlayTimeAt = 3256;
constexpr std::size_t kReserved3264At = 3264;
constexpr std::size_t kSaveSlotAt = 3268;
constexpr std::size_t kAutosavePendingAt = 3272;
constexpr std::size_t kEnemyKindsSeenAt = 3276;
constexpr std::size_t kItemsObtainedCountAt = 3280;
constexpr std::size_t kCharaGrowthAt = 3284;
constexpr std::size_t kReserved3572At = 3572;
// These 576 bytes are the member reserved3576, the one reserved field that progCarryOver takes
// along.
constexpr std::size_t kKeptBytesAt = 3576;
constexpr std::size_t kTownCountersAt = 4152;
constexpr std::size_t kShopLevelAt = 4180;
constexpr std::size_t kTownGaugeAt = 4184;
constexpr std::size_t kCharaBitsAt = 4188;
constexpr std::size_t kCharaFlagsAt = 4190;
constexpr std::size_t kShopBitsAAt = 4202;
constexpr std::size_t kShopBitsBAt = 4266;
constexpr std::size_t kSaveKindAt = 4330;
constexpr std::size_t kReserved4331At = 4331;
// Four bytes a slot, a 16-bit character id and then a 16-bit state; ten slots end at 4372.
constexpr std::size_t kPartySlotsAt = 4332;
constexpr std::size_t kTripResultAt = 4372;
constexpr std::size_t kPrevTripResultAt = 4374;
constexpr std::size_t kKind1RepeatsAt = 4376;
constexpr std::size_t kKind3RunAt = 4378;
constexpr std::size_t kKind5RunAt = 4380;
constexpr std::size_t kReserved4382At = 4382;
constexpr std::size_t kPcChrAt = 4384;
constexpr std::size_t kCycleAt = 11528;
constexpr std::size_t kDayAt = 11529;
constexpr std::size_t kTownLimitAt = 11530;
constexpr std::size_t kClearCountAt = 11531;
constexpr std::size_t kTripCounterAt = 11532;
constexpr std::size_t kCarriedValueAt = 11536;
constexpr std::size_t kIdListAt = 11540;
constexpr std::size_t kIdListCountAt = 11600;
constexpr std::size_t kPointsAt = 11602;
constexpr std::size_t kCounterAAt = 11604;
constexpr std::size_t kCounterBAt = 11606;
constexpr std::size_t kGrowthWordAt = 11608;
constexpr std::size_t kClearStateAt = 11610;
constexpr std::size_t kReserved11611At = 11611;
constexpr std::size_t kGameOverMarkAt = 11612;
constexpr std::size_t kTownVisitsAt = 11616;
constexpr std::size_t kLevelAt = 11618;
constexpr std::size_t kLevel2At = 11620;
constexpr std::size_t kReserved11622At = 11622;

// Each field ends where the next begins; the last ends at the image's size.
static_assert(kReserved400At == kEnemyCountsAt + 2 * kEnemyKindSlots);
// Changing an array's size without moving the offsets after it would make neighbouring fields
// overlap in the image. These checks fail the build for the sizes named in them.
static_assert(kOptionsAt == kReserved400At + 30 && kReserved439At == kOptionsAt + 9);
static_assert(kStatsAt == kBestItemBAt + kItemImageSize);
static_assert(kFlagsAt == kStatsAt + 4 * kStatCount);
// The flags take 448 bytes, so their numbers run from 0 to 3583.
static_assert(kAchievementBitsAt == kFlagsAt + kProgressFlagCount / 8);
static_assert(kItemObtainedBitsAt == kAchievementBitsAt + 16 && kHelpSeenBitsAt == kItemObtainedBitsAt + 2 * 608);
static_assert(kItemGradeBitsAt == kHelpSeenBitsAt + 70 && kSkillBitsAt == kItemGradeBitsAt + 512);
static_assert(kReserved3254At == kSkillBitsAt + 144 && kPlayTimeAt == kReserved3254At + 2);
static_assert(kCharaGrowthAt + 4 * 12 * 6 == kReserved3572At && kKeptBytesAt + 576 == kTownCountersAt);
static_assert(kShopLevelAt == kTownCountersAt + 4 * 7 && kCharaFlagsAt + 12 == kShopBitsAAt);
static_assert(kPartySlotsAt + 4 * kPartySlotCount == kTripResultAt);
static_assert(kPcChrAt + kPcChrImageSize == kCycleAt);
static_assert(kIdListAt + 2 * kIdListCapacity == kIdListCountAt);
static_assert(kReserved11622At + 2 == kGameProgressImageSize);

// Where each option type lives among the nine option bytes.
constexpr int kOptionPosition[9] = {3, 2, 0, 1, 4, 5, 7, 8, 6};
// Types and bytes are ordered differently: type 2 sits in byte 0, type 3 in byte 1, type 1 in byte
// 2 and type 0 in byte 3. The table must stay a permutation of 0 to 8, or two types would share a
// byte.
constexpr int kOptionTypeBgm = 2;
constexpr int kOptionTypeSe = 3;
constexpr int kOptionTypeVoice = 1;

// Numbers of tuning parameters, fetched on each use instead of being kept here. 339 bounds both
// the town limit and the trip counter.
constexpr int kParamKind1RepeatsMax = 302;
constexpr int kParamTownLimitMax = 339;
constexpr int kParamShopLevelMax = 530;

GameProgress g_progress{};
// Lives outside GameProgress, so the image functions neither save nor restore it and progReset has
// to clear it separately.
std::int32_t g_value1058 = 0;

// ---- bit helpers ----------------------------------------------------------------------------------
template <std::size_t N>
int testWordBit(const std::uint16_t (&words)[N], int n)
{
    // N comes from the array's declared size, so the accepted range follows the field; a number
    // outside it reads as 0.
    if (n < 0 || static_cast<std::size_t>(n) >= N * 16)
        return 0;
    // Flag 42 is word 2, bit 10: 42 >> 4 is 2 and 42 & 15 is 10.
    return words[n >> 4] >> (n & 15) & 1;
}

template <std::size_t N>
void setWordBit(std::uint16_t (&words)[N], int n, bool on)
{
    if (n < 0 || static_cast<std::size_t>(n) >= N * 16)
        return;
    std::uint16_t mask = static_cast<std::uint16_t>(1u << (n & 15));
    // The operands widen to int, so ~mask also has its high bits set; the cast back keeps the low
    // 16.
    words[n >> 4] = static_cast<std::uint16_t>(on ? words[n >> 4] | mask : words[n >> 4] & ~mask);
}

// The same scheme on bytes: bit 93 is byte 11, bit 5.
template <std::size_t N>
int testByteBit(const std::uint8_t (&bytes)[N], int n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= N * 8)
        return 0;
    return bytes[n >> 3] >> (n & 7) & 1;
}

template <std::size_t N>
void setByteBit(std::uint8_t (&bytes)[N], int n, bool on)
{
    if (n < 0 || static_cast<std::size_t>(n) >= N * 8)
        return;
    std::uint8_t mask = static_cast<std::uint8_t>(1u << (n & 7));
    bytes[n >> 3] = static_cast<std::uint8_t>(on ? bytes[n >> 3] | mask : bytes[n >> 3] & ~mask);
}

// A tuning parameter as a bound of an integer field.
std::int64_t paramBound(int number)
{
    float value = paramGetFloat(number);
    // The negated comparison also catches NaN, which would pass a plain test for value <= 0 and
    // reach the cast below.
    if (!(value > 0.0f))
        return 0;
    // As a float this limit is 2147483648, so values from there up become the largest 32-bit
    // integer. Below it the cast drops the fraction: 99.9 gives 99.
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(value);
}

// Row 0 of the growth table is never reached through this check, though the image stores all 12
// rows.
bool validChara(int c, int j) { return c >= 1 && c <= 11 && j >= 0 && j <= 5; }

// A level that is set is held to 0..99, while addLevel has no floor at 0: level 3 plus -5 is
// stored as -2.
std::int16_t clampLevel(int value) { return static_cast<std::int16_t>(std::clamp(value, 0, 99)); }

// level + value, at most 99 (and never below what the field holds).
std::int16_t addLevel(std::int16_t level, int value)
{
    // Summed in 64 bits so that an extreme value can't overflow; 95 plus 10 gives 99.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t(level) + value, INT16_MIN, 99));
}

} // namespace

// Hands out the live record, so writes through the reference skip the limits the setters below
// apply.
GameProgress& progGet() { return g_progress; }

// ---- the image ------------------------------------------------------------------------------------

void progWriteImage(const GameProgress& p, std::uint8_t* out)
{
    using namespace image;
    // Each field has its own fixed offset, so the order of these calls doesn't matter. The list of
    // fields must match progReadImage's: one written here but not read there would be lost on
    // loading.
    putArray(out, kEnemyCountsAt, p.enemyCounts);
    putArray(out, kReserved400At, p.reserved400);
    putArray(out, kOptionsAt, p.options);
    putArray(out, kReserved439At, p.reserved439);
    putArray(out, kBestItemAAt, p.bestItemA);
    putArray(out, kBestItemBAt, p.bestItemB);
    putArray(out, kStatsAt, p.stats);
    putArray(out, kFlagsAt, p.flags);
    putArray(out, kAchievementBitsAt, p.achievementBits);
    putArray(out, kItemObtainedBitsAt, p.itemObtainedBits);
    putArray(out, kHelpSeenBitsAt, p.helpSeenBits);
    putArray(out, kItemGradeBitsAt, p.itemGradeBits);
    putArray(out, kSkillBitsAt, p.skillBits);
    putArray(out, kReserved3254At, p.reserved3254);
    put(out, kPlayTimeAt, p.playTimeUs);
    putArray(out, kReserved3264At, p.reserved3264);
    put(out, kSaveSlotAt, p.saveSlot);
    put(out, kAutosavePendingAt, p.autosavePending);
    put(out, kEnemyKindsSeenAt, p.enemyKindsSeen);
    put(out, kItemsObtainedCountAt, p.itemsObtainedCount);
    // A row is six 32-bit values, 24 bytes, so row 2 starts at 3284 + 48 = 3332.
    for (int c = 0; c < 12; ++c)
        putArray(out, kCharaGrowthAt + 24 * static_cast<std::size_t>(c), p.charaGrowth[c]);
    putArray(out, kReserved3572At, p.reserved3572);
    putArray(out, kKeptBytesAt, p.reserved3576);
    putArray(out, kTownCountersAt, p.townCounters);
    put(out, kShopLevelAt, p.shopLevel);
    put(out, kTownGaugeAt, p.townGauge);
    put(out, kCharaBitsAt, p.charaBits);
    putArray(out, kCharaFlagsAt, p.charaFlags);
    putArray(out, kShopBitsAAt, p.shopBitsA);
    putArray(out, kShopBitsBAt, p.shopBitsB);
    put(out, kSaveKindAt, p.saveKind);
    putArray(out, kReserved4331At, p.reserved4331);
    // Slot 3 has its id at 4344 and its state at 4346.
    for (int i = 0; i < kPartySlotCount; ++i) {
        put(out, kPartySlotsAt + 4 * static_cast<std::size_t>(i), p.partySlots[i].chrId);
        put(out, kPartySlotsAt + 4 * static_cast<std::size_t>(i) + 2, p.partySlots[i].state);
    }
    put(out, kTripResultAt, p.tripResult);
    put(out, kPrevTripResultAt, p.prevTripResult);
    put(out, kKind1RepeatsAt, p.kind1Repeats);
    put(out, kKind3RunAt, p.kind3Run);
    put(out, kKind5RunAt, p.kind5Run);
    putArray(out, kReserved4382At, p.reserved4382);
    putArray(out, kPcChrAt, p.pcChr);
    put(out, kCycleAt, p.cycle);
    put(out, kDayAt, p.day);
    put(out, kTownLimitAt, p.townLimit);
    put(out, kClearCountAt, p.clearCount);
    put(out, kTripCounterAt, p.tripCounter);
    put(out, kCarriedValueAt, p.carriedValue);
    putArray(out, kIdListAt, p.idList);
    put(out, kIdListCountAt, p.idListCount);
    put(out, kPointsAt, p.points);
    put(out, kCounterAAt, p.counterA);
    put(out, kCounterBAt, p.counterB);
    put(out, kGrowthWordAt, p.growthWord);
    put(out, kClearStateAt, p.clearState);
    putArray(out, kReserved11611At, p.reserved11611);
    put(out, kGameOverMarkAt, p.gameOverMark);
    put(out, kTownVisitsAt, p.townVisits);
    put(out, kLevelAt, p.level);
    put(out, kLevel2At, p.level2);
    putArray(out, kReserved11622At, p.reserved11622);
}

void progReadImage(GameProgress& p, const std::uint8_t* in)
{
    using namespace image;
    // Overwrites the same fields progWriteImage stores. Apart from the id list's count, values are
    // taken as they stand in the image, without the limits the setters apply.
    getArray(in, kEnemyCountsAt, p.enemyCounts);
    getArray(in, kReserved400At, p.reserved400);
    getArray(in, kOptionsAt, p.options);
    getArray(in, kReserved439At, p.reserved439);
    getArray(in, kBestItemAAt, p.bestItemA);
    getArray(in, kBestItemBAt, p.bestItemB);
    getArray(in, kStatsAt, p.stats);
    getArray(in, kFlagsAt, p.flags);
    getArray(in, kAchievementBitsAt, p.achievementBits);
    getArray(in, kItemObtainedBitsAt, p.itemObtainedBits);
    getArray(in, kHelpSeenBitsAt, p.helpSeenBits);
    getArray(in, kItemGradeBitsAt, p.itemGradeBits);
    getArray(in, kSkillBitsAt, p.skillBits);
    getArray(in, kReserved3254At, p.reserved3254);
    p.playTimeUs = get<std::uint64_t>(in, kPlayTimeAt);
    getArray(in, kReserved3264At, p.reserved3264);
    p.saveSlot = get<std::int32_t>(in, kSaveSlotAt);
    p.autosavePending = get<std::int32_t>(in, kAutosavePendingAt);
    p.enemyKindsSeen = get<std::int32_t>(in, kEnemyKindsSeenAt);
    p.itemsObtainedCount = get<std::int32_t>(in, kItemsObtainedCountAt);
    for (int c = 0; c < 12; ++c)
        getArray(in, kCharaGrowthAt + 24 * static_cast<std::size_t>(c), p.charaGrowth[c]);
    getArray(in, kReserved3572At, p.reserved3572);
    getArray(in, kKeptBytesAt, p.reserved3576);
    getArray(in, kTownCountersAt, p.townCounters);
    p.shopLevel = get<std::uint32_t>(in, kShopLevelAt);
    p.townGauge = get<std::int32_t>(in, kTownGaugeAt);
    p.charaBits = get<std::uint16_t>(in, kCharaBitsAt);
    getArray(in, kCharaFlagsAt, p.charaFlags);
    getArray(in, kShopBitsAAt, p.shopBitsA);
    getArray(in, kShopBitsBAt, p.shopBitsB);
    p.saveKind = get<std::uint8_t>(in, kSaveKindAt);
    getArray(in, kReserved4331At, p.reserved4331);
    for (int i = 0; i < kPartySlotCount; ++i) {
        p.partySlots[i].chrId = get<std::uint16_t>(in, kPartySlotsAt + 4 * static_cast<std::size_t>(i));
        p.partySlots[i].state = get<std::uint16_t>(in, kPartySlotsAt + 4 * static_cast<std::size_t>(i) + 2);
    }
    p.tripResult = get<std::int16_t>(in, kTripResultAt);
    p.prevTripResult = get<std::int16_t>(in, kPrevTripResultAt);
    p.kind1Repeats = get<std::int16_t>(in, kKind1RepeatsAt);
    p.kind3Run = get<std::int16_t>(in, kKind3RunAt);
    p.kind5Run = get<std::int16_t>(in, kKind5RunAt);
    getArray(in, kReserved4382At, p.reserved4382);
    getArray(in, kPcChrAt, p.pcChr);
    p.cycle = get<std::uint8_t>(in, kCycleAt);
    p.day = get<std::uint8_t>(in, kDayAt);
    p.townLimit = get<std::uint8_t>(in, kTownLimitAt);
    p.clearCount = get<std::uint8_t>(in, kClearCountAt);
    p.tripCounter = get<std::int32_t>(in, kTripCounterAt);
    p.carriedValue = get<std::int32_t>(in, kCarriedValueAt);
    getArray(in, kIdListAt, p.idList);
    // The count indexes the list: a stored count outside it is cut to it.
    p.idListCount = static_cast<std::int16_t>(std::clamp<int>(get<std::int16_t>(in, kIdListCountAt), 0, kIdListCapacity));
    p.points = get<std::int16_t>(in, kPointsAt);
    p.counterA = get<std::int16_t>(in, kCounterAAt);
    p.counterB = get<std::int16_t>(in, kCounterBAt);
    p.growthWord = get<std::int16_t>(in, kGrowthWordAt);
    p.clearState = get<std::uint8_t>(in, kClearStateAt);
    getArray(in, kReserved11611At, p.reserved11611);
    p.gameOverMark = get<std::int32_t>(in, kGameOverMarkAt);
    p.townVisits = get<std::int16_t>(in, kTownVisitsAt);
    p.level = get<std::int16_t>(in, kLevelAt);
    p.level2 = get<std::int16_t>(in, kLevel2At);
    getArray(in, kReserved11622At, p.reserved11622);
}

// ---- whole record -----------------------------------------------------------------------------------

void progReset()
{
    // The option calls have to follow this assignment, since it wipes the option bytes too. The
    // record is overwritten in place, so pointers from progGetPcChrImage and progGetBestItemImage
    // stay valid.
    g_progress = GameProgress{};
    g_value1058 = 0;
    progSetOption(kOptionTypeBgm, 60);
    progSetOption(kOptionTypeSe, 60);
    progSetOption(kOptionTypeVoice, 80);
    // Type 0 also reaches the framework as setLanguageSwitch(0), so a reset has an effect outside
    // the record.
    progSetOption(0, 0);
    progSetOption(4, 0);
    progSetOption(5, 0);
    progSetOption(6, 0);
    progSetOption(7, 1);
    progSetOption(8, 3);
}

// The caller provides room for kGameProgressImageSize bytes, which is 11624; a null pointer is
// ignored.
void progCopyOut(std::uint8_t* destination)
{
    if (destination != nullptr)
        progWriteImage(g_progress, destination);
}

// Needs no progReset first. The option bytes are written directly, so setLanguageSwitch is not
// called here, and g_value1058 keeps its value.
void progCopyIn(const std::uint8_t* source)
{
    if (source != nullptr)
        progReadImage(g_progress, source);
}

void progCarryOver(const std::uint8_t* oldImage)
{
    if (oldImage == nullptr)
        return;
    // The old image is decoded into a separate record, so only the fields copied below change
    // g_progress. Flags, levels, party slots and the town values keep what they hold at the call.
    GameProgress old{};
    progReadImage(old, oldImage);
    GameProgress& p = g_progress;
    std::memcpy(p.enemyCounts, old.enemyCounts, sizeof p.enemyCounts);
    // Every option but the language (option type 0), which keeps its default.
    for (int type = 1; type <= 8; ++type)
        p.options[kOptionPosition[type]] = old.options[kOptionPosition[type]];
    std::memcpy(p.stats, old.stats, sizeof p.stats);
    std::memcpy(p.achievementBits, old.achievementBits, sizeof p.achievementBits);
    std::memcpy(p.itemObtainedBits, old.itemObtainedBits, sizeof p.itemObtainedBits);
    std::memcpy(p.helpSeenBits, old.helpSeenBits, sizeof p.helpSeenBits);
    std::memcpy(p.itemGradeBits, old.itemGradeBits, sizeof p.itemGradeBits);
    std::memcpy(p.skillBits, old.skillBits, sizeof p.skillBits);
    p.saveSlot = old.saveSlot;
    std::memcpy(p.reserved3576, old.reserved3576, sizeof p.reserved3576);
    p.charaBits = old.charaBits;
    p.carriedValue = old.carriedValue;
}

// Points into g_progress itself: writing through it changes the record, and a later progReset or
// progCopyIn changes what it shows.
std::uint8_t* progGetPcChrImage() { return g_progress.pcChr; }

void PC_CHR_copyFromProgress(PC_CHR& out) { pcChrReadImage(out, g_progress.pcChr); }

void progSetPcChr(const PC_CHR& chr) { pcChrWriteImage(chr, g_progress.pcChr); }

// Zeroes the character image and the two best-item images in place. Flags, counters and options
// survive, unlike in progReset.
void progDestroy()
{
    std::memset(g_progress.pcChr, 0, sizeof g_progress.pcChr);
    std::memset(g_progress.bestItemA, 0, sizeof g_progress.bestItemA);
    std::memset(g_progress.bestItemB, 0, sizeof g_progress.bestItemB);
}

// Reads one byte at its offset, without decoding the rest of the image or touching g_progress. It
// comes back as stored, so it can lie outside the 0 to 3 that progSetSaveKind keeps to.
int progGetSaveKindOf(const std::uint8_t* image)
{
    return image != nullptr ? image::get<std::uint8_t>(image, kSaveKindAt) : 0;
}

bool progHasClearDataOf(const std::uint8_t* image)
{
    if (image == nullptr)
        return false;
    // The same rule as progHasClearData, applied to an image that need not be loaded; the two have
    // to change together.
    std::uint8_t state = image::get<std::uint8_t>(image, kClearStateAt);
    return state == 1 || state == 2;
}

// ---- flags and bit arrays --------------------------------------------------------------------------

int progTestFlag(int n) { return testWordBit(g_progress.flags, n); }
void progSetFlag(int n) { setWordBit(g_progress.flags, n, true); }
void progClearFlag(int n) { setWordBit(g_progress.flags, n, false); }
int progTestFlagZero() { return progTestFlag(0); }

bool progAnyListedFlagSet()
{
    for (int n = 40; n <= 44; ++n)
        if (progTestFlag(n) != 0)
            return true;
    return false;
}

int progTestAchievement(int n) { return testWordBit(g_progress.achievementBits, n); }

void progSetAchievement(int n)
{
    // The bit goes in before achCheckAllUnlocked runs, so progTestAchievement already reports it
    // during that check. The check runs on each call, even when the bit was set before or n is out
    // of range.
    setWordBit(g_progress.achievementBits, n, true);
    achCheckAllUnlocked();
}

int progTestFlag2(int n) { return testWordBit(g_progress.itemObtainedBits, n); }

void progSetFlag2(int n, bool on)
{
    // Without this guard a number past the end would read as 0, be ignored by setWordBit and still
    // raise the count. The limit is 608 words of 16 bits, 9728.
    if (n < 0 || n >= 608 * 16)
        return;
    int was = progTestFlag2(n);
    setWordBit(g_progress.itemObtainedBits, n, on);
    // The count moves only when the bit changes, so setting the same number twice adds one. The
    // test against 0 keeps it from going negative if a loaded count is lower than the number of
    // set bits.
    if (on && was == 0)
        ++g_progress.itemsObtainedCount;
    else if (!on && was != 0 && g_progress.itemsObtainedCount > 0)
        --g_progress.itemsObtainedCount;
}

int progTestHelpSeen(int n) { return testByteBit(g_progress.helpSeenBits, n); }
void progSetHelpSeen(int n, bool on) { setByteBit(g_progress.helpSeenBits, n, on); }

// Bit item * 9 + grade; -1 (outside the array) for negative or huge numbers.
static int itemGradeBit(int item, int grade)
{
    // Item 10, grade 3 gives 93. The 64-bit product keeps large item numbers from overflowing.
    // Grades must stay within 0 to 8, since an item owns nine bits: item 1, grade 9 would give 18,
    // the bit of item 2, grade 0.
    std::int64_t bit = std::int64_t(item) * 9 + grade;
    return item >= 0 && grade >= 0 && bit < std::int64_t(sizeof(GameProgress::itemGradeBits)) * 8 ? static_cast<int>(bit) : -1;
}

// For -1 testByteBit answers 0 and setByteBit does nothing, so these two need no range check of
// their own.
int progTestItemDictBit(int item, int grade) { return testByteBit(g_progress.itemGradeBits, itemGradeBit(item, grade)); }

void progSetItemDictBit(int item, int grade, bool on)
{
    setByteBit(g_progress.itemGradeBits, itemGradeBit(item, grade), on);
}

int progTestSkillBit(int n) { return testByteBit(g_progress.skillBits, n); }
void progSetSkillBit(int n, bool on) { setByteBit(g_progress.skillBits, n, on); }

int progTestCharaBit(int n)
{
    // This field is one 16-bit word, not an array, so the range is checked here instead of in the
    // bit helpers.
    if (n < 0 || n >= 16)
        return 0;
    return g_progress.charaBits >> n & 1;
}

void progSetCharaBit(int n, bool on)
{
    if (n < 0 || n >= 16)
        return;
    std::uint16_t mask = static_cast<std::uint16_t>(1u << n);
    g_progress.charaBits = static_cast<std::uint16_t>(on ? g_progress.charaBits | mask : g_progress.charaBits & ~mask);
}

int progTestShopBitA(int n) { return testByteBit(g_progress.shopBitsA, n); }
void progSetShopBitA(int n, bool on) { setByteBit(g_progress.shopBitsA, n, on); }
int progTestShopBitB(int n) { return testByteBit(g_progress.shopBitsB, n); }
void progSetShopBitB(int n, bool on) { setByteBit(g_progress.shopBitsB, n, on); }

// ---- counters and values -------------------------------------------------------------------------

int progGetEnemyCount(int i) { return i >= 0 && i < kEnemyKindSlots ? g_progress.enemyCounts[i] : 0; }

void progAddEnemyCount(int i)
{
    if (i < 0 || i >= kEnemyKindSlots)
        return;
    std::uint16_t& count = g_progress.enemyCounts[i];
    // The first count of a kind raises enemyKindsSeen, so this test has to come before the
    // increment. Slots above enemyKindCount() are counted but don't add to the kinds seen.
    if (count == 0 && i <= playerServices().enemyKindCount())
        ++g_progress.enemyKindsSeen;
    // Stopping at 65535 protects enemyKindsSeen as well: a wrap to 0 would make the next call take
    // the kind for a new one.
    if (count < std::numeric_limits<std::uint16_t>::max())
        ++count;
}

std::uint32_t progGetStat(int i) { return i >= 0 && i < kStatCount ? g_progress.stats[i] : 0; }

void progIncStat(int i)
{
    if (i >= 0 && i < kStatCount && g_progress.stats[i] < kStatMax)
        ++g_progress.stats[i];
}

void progSetStat(int i, std::uint32_t value)
{
    if (i >= 0 && i < kStatCount)
        g_progress.stats[i] = std::min(value, kStatMax);
}

void progAddTotal64(std::uint64_t value)
{
    // Compares value with the room left before adding, since the sum itself could wrap. With the
    // total 5 below the maximum, adding 10 gives the maximum.
    std::uint64_t& total = g_progress.playTimeUs;
    total = value > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                      : total + value;
}

std::uint64_t progGetTotal64() { return g_progress.playTimeUs; }

int progGetCharaValue(int c, int j) { return validChara(c, j) ? g_progress.charaGrowth[c][j] : 0; }

void progAddCharaValue(int c, int j, int value)
{
    if (!validChara(c, j))
        return;
    // Added in 64 bits and then cut to the 32-bit range, so a large gain stops at 2147483647
    // instead of turning negative.
    std::int64_t sum = std::int64_t(g_progress.charaGrowth[c][j]) + value;
    g_progress.charaGrowth[c][j] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void progClearCharaValue(int c, int j)
{
    if (validChara(c, j))
        g_progress.charaGrowth[c][j] = 0;
}

int progGetLevel() { return g_progress.level; }
void progSetLevel(int value) { g_progress.level = clampLevel(value); }
void progAddLevel(int value) { g_progress.level = addLevel(g_progress.level, value); }
int progGetLevel2() { return g_progress.level2; }
void progSetLevel2(int value) { g_progress.level2 = clampLevel(value); }
void progAddLevel2(int value) { g_progress.level2 = addLevel(g_progress.level2, value); }

std::uint32_t progGetShopLevel() { return g_progress.shopLevel; }

void progAddShopLevel(int value)
{
    // A negative value lowers the level, to 0 at the least. paramBound never answers below 0,
    // which keeps the clamp's limits in order. A level already above the bound is cut to it even
    // when value is 0.
    std::int64_t sum = std::int64_t(g_progress.shopLevel) + value;
    g_progress.shopLevel = static_cast<std::uint32_t>(std::clamp<std::int64_t>(sum, 0, paramBound(kParamShopLevelMax)));
}

int progGetTownLimit() { return g_progress.townLimit; }

void progSetTownLimit(int value)
{
    // Two limits apply, the tuning bound and then the byte's 255: with a bound of 500, 300 is
    // stored as 255 and -5 as 0.
    std::int64_t bounded = std::min<std::int64_t>(value, paramBound(kParamTownLimitMax));
    g_progress.townLimit = static_cast<std::uint8_t>(std::clamp<std::int64_t>(bounded, 0, 255));
}

std::int32_t progGetTripCounter() { return g_progress.tripCounter; }

void progSetTripCounter(std::int32_t value)
{
    // Compared unsigned, as the counter always was: -1 is above any bound.
    std::uint32_t bound = static_cast<std::uint32_t>(paramBound(kParamTownLimitMax));
    // The bound fits a signed 32-bit integer, so the stored counter lies between 0 and the bound:
    // with a bound of 9, both 12 and -1 give 9.
    g_progress.tripCounter = static_cast<std::int32_t>(std::min(static_cast<std::uint32_t>(value), bound));
}

std::int32_t progGetTownGauge() { return g_progress.townGauge; }
void progAddTownGauge(std::int32_t value)
{
    // Adding as unsigned makes an overflow wrap, where signed addition would be undefined: one
    // past 2147483647 becomes -2147483648.
    g_progress.townGauge = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_progress.townGauge) + static_cast<std::uint32_t>(value));
}
void progSetTownGauge(std::int32_t value) { g_progress.townGauge = value; }

int progGetPoints() { return g_progress.points; }
void progAddPoints(int value) { g_progress.points = static_cast<std::int16_t>(g_progress.points + value); }
// There is no floor at 0: taking 5 from 3 leaves -2, for which progHasPoints answers false.
void progSubPoints(int value) { g_progress.points = static_cast<std::int16_t>(g_progress.points - value); }
bool progHasPoints() { return g_progress.points > 0; }

// Kept in 16 bits and counted down only while above 0, so a zero or negative setting stays as it
// is. Counter B works the same way.
void progSetCounterA(int value) { g_progress.counterA = static_cast<std::int16_t>(value); }
bool progHasCounterA() { return g_progress.counterA > 0; }
void progDecCounterA()
{
    if (g_progress.counterA > 0)
        --g_progress.counterA;
}
void progSetCounterB(int value) { g_progress.counterB = static_cast<std::int16_t>(value); }
bool progHasCounterB() { return g_progress.counterB > 0; }
void progDecCounterB()
{
    if (g_progress.counterB > 0)
        --g_progress.counterB;
}

void progIncCounter7(int i)
{
    // Seven counters, 0 to 6; one at the 32-bit maximum stays there instead of starting again from
    // 0.
    if (i >= 0 && i < 7 && g_progress.townCounters[i] < std::numeric_limits<std::uint32_t>::max())
        ++g_progress.townCounters[i];
}
std::uint32_t progGetCounter7(int i) { return i >= 0 && i < 7 ? g_progress.townCounters[i] : 0; }

int progGetTownVisits() { return g_progress.townVisits; }
void progSetTownVisits(int value) { g_progress.townVisits = static_cast<std::int16_t>(value); }
int progGetGrowthWord() { return g_progress.growthWord; }
void progSetGrowthWord(int value) { g_progress.growthWord = static_cast<std::int16_t>(value); }
std::int32_t progGetAutosavePending() { return g_progress.autosavePending; }
void progSetAutosavePending(std::int32_t value) { g_progress.autosavePending = value; }
std::int32_t progGetSaveSlot() { return g_progress.saveSlot; }
void progSetSaveSlot(std::int32_t value) { g_progress.saveSlot = value; }
int progGetCycle() { return g_progress.cycle; }
// Only the low eight bits of value are kept, so 256 is stored as 0. The day, clear count and clear
// state are cut the same way.
void progSetCycle(int value) { g_progress.cycle = static_cast<std::uint8_t>(value); }
int progGetDay() { return g_progress.day; }
void progSetDay(int value) { g_progress.day = static_cast<std::uint8_t>(value); }
int progGetClearCount() { return g_progress.clearCount; }
void progSetClearCount(int value) { g_progress.clearCount = static_cast<std::uint8_t>(value); }
int progGetClearState() { return g_progress.clearState; }
void progSetClearState(int value) { g_progress.clearState = static_cast<std::uint8_t>(value); }
// States 1 and 2 both count as clear data, but progIsCleared accepts only 1.
bool progHasClearData() { return g_progress.clearState == 1 || g_progress.clearState == 2; }
bool progIsCleared() { return g_progress.clearState == 1; }
std::int32_t progGetGameOverMark() { return g_progress.gameOverMark; }
void progSetGameOverMark(std::int32_t value) { g_progress.gameOverMark = value; }
int progGetSaveKind() { return g_progress.saveKind; }
void progSetSaveKind(int value)
{
    // A kind outside 0 to 3 becomes 0; it is not cut to the nearest limit.
    g_progress.saveKind = static_cast<std::uint8_t>(value >= 0 && value <= 3 ? value : 0);
}
std::int32_t progGetCarriedValue() { return g_progress.carriedValue; }
void progSetCarriedValue(std::int32_t value) { g_progress.carriedValue = value; }
std::int32_t progGetValue1058() { return g_value1058; }
void progSetValue1058(std::int32_t value) { g_value1058 = value; }

// Characters count from 1 and the bytes from 0, hence c - 1, unlike charaGrowth, which c indexes
// directly. The answer is the stored byte and need not be 1, so compare it with 0.
int progIsCharaFlagSet(int c) { return c >= 1 && c <= 12 ? g_progress.charaFlags[c - 1] : 0; }

void progSetCharaFlag(int c, int value)
{
    if (c >= 1 && c <= 12)
        g_progress.charaFlags[c - 1] = static_cast<std::uint8_t>(value);
}

int progFirstFlaggedPartner()
{
    // Each pair is a progress flag and a character, and both that flag and the character's own
    // byte must be set. The table's order decides between several matches: it runs by rising
    // character number, so 2 wins over 3.
    static const int kPairs[][2] = {{55, 2}, {51, 3}, {56, 4}, {53, 5}, {52, 6},
                                    {54, 7}, {59, 8}, {57, 9}, {58, 10}, {60, 11}};
    for (const auto& pair : kPairs)
        if (progTestFlag(pair[0]) != 0 && progIsCharaFlagSet(pair[1]) != 0)
            return pair[1];
    // Character 1 has no pair and is never the answer; -1 means no pair matched.
    return -1;
}

int progCountFreeCharas()
{
    int free = 0;
    // Character 12 has a flag byte too but is left out, so with every flag clear the result is 11.
    for (int c = 1; c <= 11; ++c)
        if (progIsCharaFlagSet(c) == 0)
            ++free;
    return free;
}

int progAnyOfThreeFlagged()
{
    return progIsCharaFlagSet(3) != 0 || progIsCharaFlagSet(5) != 0 || progIsCharaFlagSet(6) != 0 ? 1 : 0;
}

bool progIdListContains(int id)
{
    // progGet gives direct access to the count, so it is cut to 0..30 again before it limits the
    // search.
    int count = std::clamp<int>(g_progress.idListCount, 0, kIdListCapacity);
    // Compared in 16 bits, the form the list stores: id 65537 would match a stored 1.
    for (int i = 0; i < count; ++i)
        if (g_progress.idList[i] == static_cast<std::uint16_t>(id))
            return true;
    return false;
}

bool progAddIdToList(int id)
{
    // The count is also the index of the first free entry, so a full list of 30 is refused before
    // the write. Duplicates are not looked for; a caller that wants an id only once asks
    // progIdListContains first.
    if (g_progress.idListCount < 0 || g_progress.idListCount >= kIdListCapacity)
        return false;
    g_progress.idList[g_progress.idListCount++] = static_cast<std::uint16_t>(id);
    return true;
}

void progClearIdList()
{
    // The unused entries go into the image as well, so they are zeroed along with the count.
    std::memset(g_progress.idList, 0, sizeof g_progress.idList);
    g_progress.idListCount = 0;
}

int progGetIdListCount() { return g_progress.idListCount; }

void progGetPartySlot(int i, int* chrId, int* state)
{
    // With a bad index neither output is written, so callers should give them starting values.
    // Either pointer may be null if that half isn't wanted.
    if (i < 0 || i >= kPartySlotCount)
        return;
    if (chrId != nullptr)
        *chrId = g_progress.partySlots[i].chrId;
    if (state != nullptr)
        *state = g_progress.partySlots[i].state;
}

void progSetPartySlot(int chrId, int i, int state)
{
    if (i < 0 || i >= kPartySlotCount)
        return;
    // The parameters take the id first and the slot second, the reverse of progGetPartySlot. An id
    // outside 1 to 11 becomes 1, and a state outside 0 to 2 becomes 0.
    g_progress.partySlots[i].chrId = static_cast<std::uint16_t>(chrId >= 1 && chrId <= 11 ? chrId : 1);
    g_progress.partySlots[i].state = static_cast<std::uint16_t>(state >= 0 && state <= 2 ? state : 0);
}

// Leaves id 0 in the slots, a value progSetPartySlot never stores.
void progClearPartySlots() { std::memset(g_progress.partySlots, 0, sizeof g_progress.partySlots); }

int progCountPartyState2()
{
    int count = 0;
    for (const GameProgress::PartySlot& slot : g_progress.partySlots)
        if (slot.state == 2)
            ++count;
    return count;
}

int progGetTripResult() { return g_progress.tripResult; }

void progSetTripResult(int kind, int commit)
{
    GameProgress& p = g_progress;
    int k = kind >= 0 && kind <= 5 ? kind : 0;
    // Without a commit only the current result changes; the previous one and the runs stay. The
    // next commit still takes it as the old result, so 3 set without commit and then 3 committed
    // counts as a repeat.
    if (commit != 1) {
        p.tripResult = static_cast<std::int16_t>(k);
        return;
    }
    // Read before tripResult is replaced at the end, because the runs compare old and new. The
    // range check covers a value that came from an image.
    int old = p.tripResult >= 0 && p.tripResult <= 5 ? p.tripResult : 0;
    p.prevTripResult = static_cast<std::int16_t>(old);
    // The runs count repeats, not results: from result 0, committing 3, 3, 3 and 5 takes kind3Run
    // through 0, 1, 2 and 0.
    if (k == 1 && old == 1) {
        int next = p.kind1Repeats + 1;
        // At the tuning bound the count stays put: with a bound of 4, a fifth repeat leaves 4.
        if (next <= paramBound(kParamKind1RepeatsMax))
            p.kind1Repeats = static_cast<std::int16_t>(next);
        p.kind3Run = 0;
        p.kind5Run = 0;
    } else {
        // A negative parameter freezes a count of 0 or more: it is not cleared here, and as
        // paramBound then gives 0, it doesn't grow in the branch above.
        if (paramGetFloat(kParamKind1RepeatsMax) >= 0.0f)
            p.kind1Repeats = 0;
        if (k == 3 && old == 3) {
            p.kind3Run = static_cast<std::int16_t>(p.kind3Run + 1);
            p.kind5Run = 0;
        } else {
            p.kind3Run = 0;
            p.kind5Run = static_cast<std::int16_t>(k == 5 && old == 5 ? p.kind5Run + 1 : 0);
        }
    }
    p.tripResult = static_cast<std::int16_t>(k);
}

int progGetPrevTripResult() { return g_progress.prevTripResult; }
void progSetPrevTripResult(int value)
{
    g_progress.prevTripResult = static_cast<std::int16_t>(value >= 0 && value <= 5 ? value : 0);
}
int progGetKind1Repeats() { return g_progress.kind1Repeats; }
void progSetKind1Repeats(int value)
{
    // A value above the bound is dropped and the old count kept, unlike in progSetTownLimit, which
    // cuts it to the bound.
    if (value <= paramBound(kParamKind1RepeatsMax))
        g_progress.kind1Repeats = static_cast<std::int16_t>(value);
}
int progGetKind3Run() { return g_progress.kind3Run; }
void progSetKind3Run(int value) { g_progress.kind3Run = static_cast<std::int16_t>(value); }
int progGetKind5Run() { return g_progress.kind5Run; }
void progSetKind5Run(int value) { g_progress.kind5Run = static_cast<std::int16_t>(value); }

// 0 gives the first image and any other number the second. The pointer leads into g_progress, so
// writes through it change the record.
std::uint8_t* progGetBestItemImage(int which) { return which == 0 ? g_progress.bestItemA : g_progress.bestItemB; }

// ---- options --------------------------------------------------------------------------------------

int progGetOption(int type) { return type >= 0 && type <= 8 ? g_progress.options[kOptionPosition[type]] : 0; }

void progSetOption(int type, int value)
{
    if (type < 0 || type > 8)
        return;
    g_progress.options[kOptionPosition[type]] = static_cast<std::uint8_t>(value);
    // Comes after the store, so progGetOption0 already answers the new value while the framework
    // handles the switch.
    if (type == 0)
        frameworkServices().setLanguageSwitch(value != 0 ? 1 : 0);
}

int progGetOption0() { return progGetOption(0); }
// The option is a percentage: the reset value 60 gives 0.6. Nothing caps it here, so a stored 120
// gives 1.2.
float progGetBgmVolume() { return static_cast<float>(progGetOption(kOptionTypeBgm)) / 100.0f; }
float progGetSeVolume() { return static_cast<float>(progGetOption(kOptionTypeSe)) / 100.0f; }
float progGetVoiceVolume() { return static_cast<float>(progGetOption(kOptionTypeVoice)) / 100.0f; }
