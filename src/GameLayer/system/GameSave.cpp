/*
 * Moves the live game state in and out of one flat little-endian save record held in a static
 * buffer. saveBuildRecord gathers the player, progress, items, stocks, growth, bosses and run
 * state from their services into the record, and saveApplyLoaded brings an older layout up to date
 * and then hands the same fields back. A caller fills the buffer from saveRecord() before applying
 * it. Behind these fields lies a carry-over block with growth totals, money, the storage box and
 * the owned stock; building a record preserves it, and the saveCarryBlock functions fill it or put
 * it into effect separately.
 */
#include "GameLayer/system/GameSave.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/PartnerRoster.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

// ---- record offsets ------------------------------------------------------------------------------
constexpr std::size_t kBagAt = 18776;
constexpr std::size_t kStorageAt = 22712;
constexpr std::size_t kBagCountsAt = 153912;
constexpr std::size_t kStorageCountsAt = 153960;
constexpr std::size_t kMoneyAt = 155560;
constexpr std::size_t kPartyIdsAt = 155568;
constexpr std::size_t kOwnedIdsAt = 155578;
constexpr std::size_t kPartyCountsAt = 155678;
constexpr std::size_t kOwnedCountsAt = 155688;
constexpr std::size_t kPartyFlagAt = 155788;
// 0 marks the old owned list, which has ids without usable counts; restoreFields branches on it.
constexpr std::size_t kOwnedFlagAt = 155789;
constexpr std::size_t kHutCounterAt = 155790;
constexpr std::size_t kGrowthStateAt = 155792;
constexpr std::size_t kRosterAt = 155800;
constexpr std::size_t kBossRecordsAt = 155848;
constexpr std::size_t kBossChrIdAt = 158280;
constexpr std::size_t kBossIndexAt = 158284;
constexpr std::size_t kStageStepAt = 158288;
constexpr std::size_t kStageAt = 158289;
constexpr std::size_t kStagePointAt = 158292;
constexpr std::size_t kTownStockAt = 158296;
constexpr std::size_t kGameSaveTripResultAt = 158298;
constexpr std::size_t kGameSavePrevTripResultAt = 158300;
constexpr std::size_t kGameSaveKind1RepeatsAt = 158302;
constexpr std::size_t kGameSaveKind3RunAt = 158304;
constexpr std::size_t kGameSaveKind5RunAt = 158306;
constexpr std::size_t kDungeonKindAt = 158308;
constexpr std::size_t kTrainCountAt = 158312;
constexpr std::size_t kStartFloorIdAt = 158316;
constexpr std::size_t kItemUseCountAt = 158320;
constexpr std::size_t kRevengeTargetAt = 158322;
constexpr std::size_t kLearnedSkillsAt = 158324;
constexpr std::size_t kLearnedCountAt = 158624;
constexpr std::size_t kOmoiGainedAt = 158632;
constexpr std::size_t kMarkersAt = 158640;
constexpr std::size_t kAddonAt = 158650;
constexpr std::size_t kAddonSize = 16;

// These asserts chain each area to the end of the one before, so a changed capacity or image size
// stops the build instead of shifting saved data. For example, 22712 plus 800 storage items of 164
// bytes gives 153912, where the bag counts start.
static_assert(kSaveProgressAt == kSavePlayerAt + kPcChrImageSize);
static_assert(kBagAt == kSaveProgressAt + kGameProgressImageSize);
static_assert(kStorageAt == kBagAt + kBagCapacity * kItemImageSize);
static_assert(kBagCountsAt == kStorageAt + kStorageCapacity * kItemImageSize);
static_assert(kStorageCountsAt == kBagCountsAt + 2 * kBagCapacity && kMoneyAt == kStorageCountsAt + 2 * kStorageCapacity);
static_assert(kOwnedIdsAt == kPartyIdsAt + 2 * kPartyStockCapacity && kPartyCountsAt == kOwnedIdsAt + 2 * kOwnedStockCapacity);
static_assert(kOwnedCountsAt == kPartyCountsAt + 2 * kPartyStockCapacity && kPartyFlagAt == kOwnedCountsAt + 2 * kOwnedStockCapacity);
static_assert(kBossRecordsAt == kRosterAt + 4 * 12 && kBossChrIdAt == kBossRecordsAt + kBossRecordsImageSize);
static_assert(kLearnedCountAt == kLearnedSkillsAt + 2 * kLearnedSkillCapacity);
// 158650 + 16 + 6 puts the block at 158672, and its old place is 158656. The old block therefore
// begins inside the add-on bytes, which matters when a record is converted.
static_assert(kAddonAt + kAddonSize + 6 == kCarryBlockAt && kCarryBlockAt == kOldCarryBlockAt + 16);
static_assert(kCarryBlockAt + kCarryBlockSize + 34800 + 12 == kSaveVersionAt && kSaveVersionAt + 4 == kGameSaveRecordSize);

// ---- carry-over block offsets (relative) --------------------------------------------------------
constexpr std::size_t kCarryTotalsAt = 0;
// Offsets from the start of the block, not of the record, so the same reads work at the old and
// the new position.
constexpr std::size_t kCarryMoneyAt = 48;
constexpr std::size_t kCarryItemsAt = 56;
constexpr std::size_t kCarryCountsAt = 131256;
constexpr std::size_t kCarryOwnedIdsAt = 132856;
constexpr std::size_t kCarryOwnedCountsAt = 132956;
constexpr std::size_t kCarryOwnedFlagAt = 133056;
static_assert(kCarryCountsAt == kCarryItemsAt + kStorageCapacity * kItemImageSize);
static_assert(kCarryOwnedIdsAt == kCarryCountsAt + 2 * kStorageCapacity);
static_assert(kCarryOwnedFlagAt + 8 == kCarryBlockSize);

// Upper bound of each of the six growth totals, used both when the block is filled and when it is
// checked.
constexpr std::uint64_t kCarryGrowthMax = 99999;
constexpr std::uint64_t kMoneyMax = 9'999'999;
constexpr int kGameSaveParamKind1RepeatsMax = 302;
constexpr int kTextSupportName = 1;

// The single working record, shared by building, loading and the carry-block functions. Its
// carry-over block outlives a build, so it also holds state between calls.
std::uint8_t g_record[kGameSaveRecordSize] = {};
SaveAddonFields g_addon{};
// Outcome of the layout check in the last saveApplyLoaded that got past the busy test; until then
// it reads as the current layout.
int g_conversionState = kSaveCurrentLayout;
// Carries the decision made during conversion across restoreFields to the rebuild step, and is
// down again when saveApplyLoaded returns true.
bool g_rebuildCarryBlock = false;

using image::get;
using image::put;

// N is taken from the array argument, so the number of bytes written, 2 * N, always follows the
// array's declared capacity.
template <std::size_t N>
void putCounts(std::uint8_t* at, const std::uint16_t (&counts)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        put<std::uint16_t>(at, 2 * i, counts[i]);
}

template <std::size_t N>
void getCounts(const std::uint8_t* at, std::uint16_t (&counts)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        counts[i] = get<std::uint16_t>(at, 2 * i);
}

// Item boxes and stocks go through local arrays: the services fill and read
// plain counts, the record holds them little-endian.
void writeBox(std::uint8_t* records, std::uint8_t* countsAt, bool storage)
{
    if (storage) {
        // Zeroed first, so a slot the service does not fill is saved with count 0.
        std::uint16_t counts[kStorageCapacity] = {};
        itemServices().exportStorage(records, counts);
        putCounts(countsAt, counts);
    } else {
        std::uint16_t counts[kBagCapacity] = {};
        itemServices().exportBag(records, counts);
        putCounts(countsAt, counts);
    }
}

// The mirror of writeBox: the item images are handed over straight from the record, and only the
// counts are decoded into a local array first.
void readBox(const std::uint8_t* records, const std::uint8_t* countsAt, bool storage)
{
    if (storage) {
        std::uint16_t counts[kStorageCapacity];
        getCounts(countsAt, counts);
        itemServices().importStorage(records, counts);
    } else {
        std::uint16_t counts[kBagCapacity];
        getCounts(countsAt, counts);
        itemServices().importBag(records, counts);
    }
}

// N must be the capacity of the chosen stock, because it sizes both the id and the count list in
// the record.
template <std::size_t N>
void writeStock(int stock, std::uint8_t* idsAt, std::uint8_t* countsAt, std::uint8_t* flagAt)
{
    std::uint16_t ids[N] = {};
    std::uint16_t counts[N] = {};
    std::uint8_t flag = 0;
    itemServices().exportStock(stock, ids, counts, &flag);
    putCounts(idsAt, ids);
    putCounts(countsAt, counts);
    *flagAt = flag;
}

template <std::size_t N>
void readStock(int stock, const std::uint8_t* idsAt, const std::uint8_t* countsAt, std::uint8_t flag)
{
    std::uint16_t ids[N];
    std::uint16_t counts[N];
    getCounts(idsAt, ids);
    getCounts(countsAt, counts);
    itemServices().importStock(stock, ids, counts, flag);
}

// Writes only the named fields and leaves the gaps between them alone, so the caller must clear
// the record first. restoreFields has to read each field at the same offset and width.
void buildFields(std::uint8_t* r)
{
    playerServices().writePlayerImage(r + kSavePlayerAt);
    progWriteImage(progGet(), r + kSaveProgressAt);
    writeBox(r + kBagAt, r + kBagCountsAt, false);
    writeBox(r + kStorageAt, r + kStorageCountsAt, true);
    put<std::uint64_t>(r, kMoneyAt, itemServices().money());
    writeStock<kPartyStockCapacity>(kPartyStock, r + kPartyIdsAt, r + kPartyCountsAt, r + kPartyFlagAt);
    writeStock<kOwnedStockCapacity>(kOwnedStock, r + kOwnedIdsAt, r + kOwnedCountsAt, r + kOwnedFlagAt);
    // One set of growth values is spread over three places: the hut counter and state here, the
    // revenge target further down among the run fields.
    GrowthSaveValues growth = growthServices().growthValues();
    put<std::uint16_t>(r, kHutCounterAt, growth.hutCounter);
    std::memcpy(r + kGrowthStateAt, growth.state, sizeof growth.state);
    std::int32_t roster[kRosterEntries] = {};
    rosterSaveTo(roster);
    // Entries 0 and 1 are not saved; their eight bytes keep whatever the caller's clearing left
    // there.
    for (int i = 2; i < kRosterEntries; ++i)
        put<std::int32_t>(r, kRosterAt + 4 * static_cast<std::size_t>(i), roster[i]);
    bossServices().saveBossRecords(r + kBossRecordsAt);

    // Narrowed to 16 bits and then sign-extended into the 32-bit field, so 65535 would be stored
    // as -1.
    put<std::int32_t>(r, kBossChrIdAt, static_cast<std::int16_t>(runGetBossChrId()));
    put<std::int32_t>(r, kBossIndexAt, runGetBossIndex());
    put<std::uint8_t>(r, kStageStepAt, static_cast<std::uint8_t>(runGetStageStep()));
    put<std::uint8_t>(r, kStageAt, static_cast<std::uint8_t>(runGetStage()));
    put<std::int32_t>(r, kStagePointAt, runGetStagePoint());
    put<std::int16_t>(r, kTownStockAt, static_cast<std::int16_t>(runGetTownStock()));
    // The trip result and its streaks are also part of the progress image. On loading, these
    // separate copies are applied after that image.
    put<std::int16_t>(r, kGameSaveTripResultAt, static_cast<std::int16_t>(progGetTripResult()));
    put<std::int16_t>(r, kGameSavePrevTripResultAt, static_cast<std::int16_t>(progGetPrevTripResult()));
    put<std::int16_t>(r, kGameSaveKind1RepeatsAt, static_cast<std::int16_t>(progGetKind1Repeats()));
    put<std::int16_t>(r, kGameSaveKind3RunAt, static_cast<std::int16_t>(progGetKind3Run()));
    put<std::int16_t>(r, kGameSaveKind5RunAt, static_cast<std::int16_t>(progGetKind5Run()));
    put<std::int16_t>(r, kDungeonKindAt, static_cast<std::int16_t>(runGetDungeonKind()));
    put<std::int32_t>(r, kTrainCountAt, runGetTrainCount());
    put<std::int32_t>(r, kStartFloorIdAt, runGetStartFloorId());
    put<std::uint8_t>(r, kItemUseCountAt, static_cast<std::uint8_t>(runGetItemUseCount()));
    put<std::uint16_t>(r, kRevengeTargetAt, growth.revengeTarget);
    for (int i = 0; i < kLearnedSkillCapacity; ++i)
        put<std::uint16_t>(r, kLearnedSkillsAt + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(runGetLearnedSkill(i)));
    put<std::uint16_t>(r, kLearnedCountAt, static_cast<std::uint16_t>(runGetLearnedSkillCount()));
    put<std::uint64_t>(r, kOmoiGainedAt, runGetOmoiGained());
    for (int i = 0; i < 5; ++i)
        put<std::int16_t>(r, kMarkersAt + 2 * static_cast<std::size_t>(i), static_cast<std::int16_t>(runGetMarker(i)));
    put<std::uint8_t>(r, kAddonAt, g_addon.valueA);
    put<std::uint8_t>(r, kAddonAt + 1, g_addon.valueB);
    std::memcpy(r + kAddonAt + 2, g_addon.block, sizeof g_addon.block);
}

// Takes a writable record because an old owned list is rewritten in place. The order matters:
// later steps read back the player and progress restored by the first one.
void restoreFields(std::uint8_t* r)
{
    // 1. The player, the omoi it starts the trip with, the progress record.
    playerServices().readPlayerImage(r + kSavePlayerAt);
    // Asks the player just restored, so it has to stay after readPlayerImage.
    runSetOmoiAtStart(playerServices().playerOmoi());
    progReadImage(progGet(), r + kSaveProgressAt);
    // 2. Items.
    readBox(r + kBagAt, r + kBagCountsAt, false);
    readBox(r + kStorageAt, r + kStorageCountsAt, true);
    // 3. Money (the wallet clamps).
    itemServices().setMoney(get<std::uint64_t>(r, kMoneyAt));
    // 4. Stocks. An owned list in the old form holds one of each id: it is
    // taken that way and the record's list is cleared and marked new.
    readStock<kPartyStockCapacity>(kPartyStock, r + kPartyIdsAt, r + kPartyCountsAt, r[kPartyFlagAt]);
    if (r[kOwnedFlagAt] == 0) {
        std::uint16_t ids[kOwnedStockCapacity];
        getCounts(r + kOwnedIdsAt, ids);
        itemServices().importStockIds(kOwnedStock, ids);
        // The ids now live only in the item service; the next saveBuildRecord writes them back
        // together with their counts.
        std::memset(r + kOwnedIdsAt, 0, 2 * kOwnedStockCapacity);
        std::memset(r + kOwnedCountsAt, 0, 2 * kOwnedStockCapacity);
        r[kOwnedFlagAt] = 1;
    } else {
        readStock<kOwnedStockCapacity>(kOwnedStock, r + kOwnedIdsAt, r + kOwnedCountsAt, r[kOwnedFlagAt]);
    }
    // 5. Growth state, roster, great bosses.
    GrowthSaveValues growth{};
    // All three parts are collected before the single setGrowthValues call, since that call takes
    // the whole set at once.
    growth.hutCounter = get<std::uint16_t>(r, kHutCounterAt);
    std::memcpy(growth.state, r + kGrowthStateAt, sizeof growth.state);
    growth.revengeTarget = get<std::uint16_t>(r, kRevengeTargetAt);
    growthServices().setGrowthValues(growth);
    // Entries 0 and 1 are passed on as 0, matching what buildFields leaves out.
    std::int32_t roster[kRosterEntries] = {};
    for (int i = 2; i < kRosterEntries; ++i)
        roster[i] = get<std::int32_t>(r, kRosterAt + 4 * static_cast<std::size_t>(i));
    rosterLoadFrom(roster);
    bossServices().loadBossRecords(r + kBossRecordsAt);
    // 6. The current great boss; the index is 1..3 whatever the file says.
    runSetBossChrId(get<std::int32_t>(r, kBossChrIdAt));
    runSetBossIndex(std::clamp(get<std::int32_t>(r, kBossIndexAt), 1, 3));
    // 7. Sound, language, names.
    sndSetBgmVolume(progGetBgmVolume());
    frameworkServices().setLanguageSwitch(progGetOption0() != 0 ? 1 : 0);
    playerServices().setPlayerNameFromTable();
    const char* support = getTextDataString(kTextSupportName);
    playerServices().setSupportName(support != nullptr ? support : "");
    // 8. Run state and streaks.
    runSetStageStep(get<std::uint8_t>(r, kStageStepAt));
    runSetStage(get<std::uint8_t>(r, kStageAt));
    runSetStagePoint(get<std::int32_t>(r, kStagePointAt));
    runSetTownStock(get<std::int16_t>(r, kTownStockAt));
    // Limits the kind to 0..5: a stored 7 becomes 5 and a stored -1 becomes 0.
    runSetDungeonKind(std::clamp<int>(get<std::int16_t>(r, kDungeonKindAt), 0, 5));
    runSetTrainCount(get<std::int32_t>(r, kTrainCountAt));
    runSetStartFloorId(get<std::int32_t>(r, kStartFloorIdAt));
    // Commit 0 only stores the result. With 1 the call would count as another finished trip,
    // moving the old result to the previous one and changing the streaks.
    progSetTripResult(get<std::int16_t>(r, kGameSaveTripResultAt), 0);
    progSetPrevTripResult(get<std::int16_t>(r, kGameSavePrevTripResultAt));
    progSetKind1Repeats(get<std::int16_t>(r, kGameSaveKind1RepeatsAt));
    progSetKind3Run(get<std::int16_t>(r, kGameSaveKind3RunAt));
    progSetKind5Run(get<std::int16_t>(r, kGameSaveKind5RunAt));
    runSetItemUseCount(get<std::uint8_t>(r, kItemUseCountAt));
    // 9. Learned skills, omoi, markers, add-on state.
    for (int i = 0; i < kLearnedSkillCapacity; ++i)
        runAddUniqueEntry(get<std::uint16_t>(r, kLearnedSkillsAt + 2 * static_cast<std::size_t>(i)));
    // Set after the entries have been added, so the stored count stands whatever the adds did to
    // it.
    runSetLearnedSkillCount(get<std::uint16_t>(r, kLearnedCountAt));
    std::uint64_t omoi = get<std::uint64_t>(r, kOmoiGainedAt);
    // The limit is applied while the value is still unsigned; a huge stored number cast first
    // would turn negative and slip under it.
    runAddOmoiGained(static_cast<std::int64_t>(std::min<std::uint64_t>(omoi, kOmoiGainedMax)));
    for (int i = 0; i < 5; ++i)
        runSetMarker(get<std::int16_t>(r, kMarkersAt + 2 * static_cast<std::size_t>(i)));
    g_addon.valueA = r[kAddonAt];
    g_addon.valueB = r[kAddonAt + 1];
    std::memcpy(g_addon.block, r + kAddonAt + 2, sizeof g_addon.block);
}

// A game-clear save, or one made with clear data, carries a block.
bool carriesBlock(const std::uint8_t* r)
{
    // Looks at the progress image inside the record rather than the live progress, so it can be
    // asked before anything has been restored.
    return progGetSaveKindOf(r + kSaveProgressAt) == 2 || progHasClearDataOf(r + kSaveProgressAt);
}

} // namespace

// The live add-on values: buildFields copies them into the record and restoreFields overwrites
// them from it.
SaveAddonFields& saveAddonFields() { return g_addon; }

std::uint8_t* saveRecord() { return g_record; }

int saveGetConversionState() { return g_conversionState; }

// Checks a block wherever it lies and changes nothing. It covers the storage ids, the owned ids
// and counts, the money and the growth totals; the first value out of range refuses the whole
// block, as does null.
bool saveValidateCarryBlock(const std::uint8_t* block)
{
    if (block == nullptr)
        return false;
    const int itemIds = playerServices().itemDefinitionCount();
    const int supportIds = playerServices().supportRecordCount();
    for (std::size_t i = 0; i < kStorageCapacity; ++i) {
        std::uint16_t count = get<std::uint16_t>(block, kCarryCountsAt + 2 * i);
        std::uint16_t id = get<std::uint16_t>(block, kCarryItemsAt + kItemImageSize * i);
        // A filled slot needs an id from 1 to the definition count less one, and an empty slot
        // needs id 0. With 500 definitions, 499 passes and 500 does not. The id is the first
        // 16-bit value of each item image.
        if (count != 0 ? (id < 1 || id > itemIds - 1) : id != 0)
            return false;
    }
    for (std::size_t i = 0; i < kOwnedStockCapacity; ++i) {
        std::uint16_t count = get<std::uint16_t>(block, kCarryOwnedCountsAt + 2 * i);
        std::uint16_t id = get<std::uint16_t>(block, kCarryOwnedIdsAt + 2 * i);
        if (count > 99)
            return false;
        if (count != 0 ? (id < 1 || id > supportIds - 1) : id != 0)
            return false;
    }
    if (get<std::uint64_t>(block, kCarryMoneyAt) > kMoneyMax)
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        std::uint64_t total = get<std::uint64_t>(block, kCarryTotalsAt + 8 * i);
        // Totals must be 1..99999. Because 0 is refused, a block of nothing but zeros passes the
        // earlier checks and fails here.
        if (total < 1 || total > kCarryGrowthMax)
            return false;
    }
    return true;
}

// Returns false with the record untouched while smpIsBusy() holds; otherwise the whole record is
// built anew around the existing carry-over block.
bool saveBuildRecord()
{
    if (smpIsBusy())
        return false;
    // The block is not derived from live state here, so it is set aside before the record is
    // cleared and copied back afterwards. Without this, every save would wipe it.
    std::vector<std::uint8_t> carry(g_record + kCarryBlockAt, g_record + kCarryBlockAt + kCarryBlockSize);
    std::memset(g_record, 0, sizeof g_record);
    sysDataTickClock();
    // The elapsed time is added before buildFields, because the play time is written as part of
    // the progress image.
    progAddTotal64(sysDataGetElapsed());
    buildFields(g_record);
    std::memcpy(g_record + kCarryBlockAt, carry.data(), kCarryBlockSize);
    put<std::uint32_t>(g_record, kSaveVersionAt, kGameSaveVersion);
    return true;
}

// Expects a loaded record in the buffer. Returns false, with neither record nor game state
// changed, while smpIsBusy() holds; the caller has to try again.
bool saveApplyLoaded()
{
    if (smpIsBusy())
        return false;
    std::uint8_t* r = g_record;
    g_rebuildCarryBlock = false;
    // 1. The layout. An older record kept its block 16 bytes lower; it is
    // checked where it lies, without a copy of the record.
    if (get<std::uint32_t>(r, kSaveVersionAt) == kGameSaveVersion) {
        g_conversionState = kSaveCurrentLayout;
    } else {
        // An older record that carries no block counts as valid, as there is nothing to check.
        bool valid = !carriesBlock(r) || saveValidateCarryBlock(r + kOldCarryBlockAt);
        g_conversionState = valid ? kSaveConvertedValid : kSaveConvertedInvalid;
    }
    // 2. Conversion.
    if (g_conversionState != kSaveCurrentLayout) {
        if (carriesBlock(r)) {
            if (g_conversionState == kSaveConvertedValid) {
                // The two places overlap, shifted by only 16 bytes, so this has to be memmove.
                std::memmove(r + kCarryBlockAt, r + kOldCarryBlockAt, kCarryBlockSize);
                // The last 10 of these 16 bytes were the start of the old block. They are cleared
                // before restoreFields runs, or block data would be taken for add-on values.
                std::memset(r + kAddonAt, 0, kAddonSize);
            } else if (!saveValidateCarryBlock(r + kCarryBlockAt)) {
                // Reached only when neither the old nor the new position holds a block that
                // passes. The rebuild waits until the restore is done, since it draws on live
                // state.
                g_rebuildCarryBlock = true;
            }
        }
        // Stamped as current so that applying the same buffer again does not shift the block a
        // second time.
        put<std::uint32_t>(r, kSaveVersionAt, kGameSaveVersion);
    }
    // 3. Restore.
    restoreFields(r);
    // 4. A block that would not validate is made again from what was restored.
    if (g_rebuildCarryBlock) {
        std::memset(r + kAddonAt, 0, kAddonSize);
        saveCarryBlockFill();
        g_rebuildCarryBlock = false;
    }
    return true;
}

// Brings the block up to date from live state. The growth totals already in it are the base and
// the partners' growth is added on top, so each call adds that growth again; money, storage and
// owned stock are simply replaced. The bag is not part of the block.
void saveCarryBlockFill()
{
    std::uint8_t* block = g_record + kCarryBlockAt;
    for (int j = 0; j < 6; ++j) {
        std::uint64_t stored = get<std::uint64_t>(block, kCarryTotalsAt + 8 * static_cast<std::size_t>(j));
        std::int64_t total = static_cast<std::int64_t>(std::min(stored, kCarryGrowthMax));
        // Partners whose character flag is 1 are left out. The limit applies after every partner,
        // not once at the end: from 5, a growth of -10 gives 0, and a following +3 gives 3.
        for (int c = 2; c <= 11; ++c)
            if (progIsCharaFlagSet(c) != 1)
                total = std::clamp<std::int64_t>(total + progGetCharaValue(c, j), 0, kCarryGrowthMax);
        put<std::uint64_t>(block, kCarryTotalsAt + 8 * static_cast<std::size_t>(j), static_cast<std::uint64_t>(total));
    }
    put<std::uint64_t>(block, kCarryMoneyAt, itemServices().money());
    writeBox(block + kCarryItemsAt, block + kCarryCountsAt, true);
    writeStock<kOwnedStockCapacity>(kOwnedStock, block + kCarryOwnedIdsAt, block + kCarryOwnedCountsAt,
                                    block + kCarryOwnedFlagAt);
}

// Replaces the live money, storage and owned stock with the block's. The growth totals are left to
// saveCarryBlockApplyGrowth, and the bag is not touched.
void saveCarryBlockRestore()
{
    const std::uint8_t* block = g_record + kCarryBlockAt;
    itemServices().setMoney(get<std::uint64_t>(block, kCarryMoneyAt));
    readBox(block + kCarryItemsAt, block + kCarryCountsAt, true);
    readStock<kOwnedStockCapacity>(kOwnedStock, block + kCarryOwnedIdsAt, block + kCarryOwnedCountsAt,
                                   block[kCarryOwnedFlagAt]);
}

void saveCarryBlockApplyGrowth()
{
    const std::uint8_t* block = g_record + kCarryBlockAt;
    for (int j = 0; j < 6; ++j) {
        std::uint64_t total = get<std::uint64_t>(block, kCarryTotalsAt + 8 * static_cast<std::size_t>(j));
        // A tenth of the total becomes the training value, rounded down: 12345 gives 1234, and the
        // largest total saveCarryBlockFill stores, 99999, gives 9999. The cap of 1,000,000 keeps
        // the cast to int in range for a block that was never validated.
        playerServices().setPlayerTraining(j, static_cast<int>(std::min<std::uint64_t>(total / 10, 1'000'000)));
    }
}
