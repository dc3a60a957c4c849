/*
 * Turns a store package into gains for the player in two passes over the same collected list.
 * VxCC_ContentsGetCheck works out how many whole units fit under the limits and logs reasons for a
 * shortage; VxCC_ContentsGet then grants the number it is given, with no room check of its own. So
 * the check has to come first and its result be passed on, with the stocks unchanged in between.
 * Both use VxCCCollectContents, which merges repeated ids. How many units are due comes from a
 * replaceable function, which answers 0 until another is set.
 */
#include "GameLayer/cards/CommerceCheck/VxContents.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/StoreItems.h"

namespace {

constexpr std::uint32_t kEffectItem = 2;
enum EffectType : std::uint32_t {
    kTypeLevel = 0,
    kTypeCutin = 1,
    kTypeSecondCurrency = 3,
    kTypePrize = 4,
    kTypeStone = 5,
    kTypeTutorial = 8,
    kTypeCard = 9,
};
constexpr std::uint32_t kPrizeBits = 6;
constexpr std::uint32_t kStoneKinds = 5;
constexpr std::int64_t kOwnedLimit = 99;

// With this source the receive screen finds no package with units, so it grants nothing and goes
// on to its end.
std::int32_t defaultUnits(std::uint32_t, const std::uint8_t*) { return 0; }
VxCCUnitsSource g_units = defaultUnits;

char g_countText[256];

// A table text, empty when the table has none.
const char* vxContentsVx(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Callers multiply in 64 bits and narrow here, so a large product stops at the int limit and does
// not wrap: 3,000,000,000 becomes 2,147,483,647.
std::int32_t clampToInt(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// What a means depends on type: a level, a cut-in id, an amount, a prize bit, a stone kind or a
// card id. b is read only for stones, as the amount.
struct EffectArgs {
    std::uint32_t type, a, b, c;
};
EffectArgs effectArgs(const std::uint8_t* item)
{
    EffectArgs args{};
    dbGetItemRecordArgs(item, &args.type, &args.a, &args.b, &args.c);
    return args;
}

const char* cardName(std::uint32_t id) { return orEmpty(dbGetCardRootName(dbGetCardRootById(id))); }
const char* packName(std::uint32_t id) { return orEmpty(dbGetRecordText(kDbCardPacRoot, dbGetCardPacRootData(id), 4)); }

// Sums the counts of a repeated id, so that room is later divided by the full need of one unit. An
// item listed as 2 and 3 becomes one entry of 5; with room for 9, one unit fits, while two
// separate entries would have let 3 through.
void merge(VxCCEntry* entries, std::int32_t* count, std::int32_t id, std::int32_t n)
{
    for (std::int32_t i = 0; i < *count; ++i)
        if (entries[i].id == id) {
            entries[i].count = clampToInt(static_cast<std::int64_t>(entries[i].count) + n);
            return;
        }
    entries[(*count)++] = {id, n};
}

// c is the entry's count within one unit. A level already reached or a cut-in already owned adds
// no line, and the receive screen takes an empty log to mean that nothing arrived.
void grantEffect(const std::uint8_t* item, std::int32_t c, std::int32_t units, VxLogWork* log)
{
    const EffectArgs e = effectArgs(item);
    const char* name = orEmpty(dbGetItemRootName(item));
    switch (e.type) {
    case kTypeLevel:
        if (dbGetSystemParam(1) < static_cast<std::int64_t>(e.a)) {
            dbSetSystemParam(1, clampToInt(e.a));
            VxLogAdd(log, "%s%d%s", vxContentsVx(49), clampToInt(e.a), vxContentsVx(50));
        }
        return;
    case kTypeCutin: {
        const std::uint8_t* cutin = dbFindCutinChara(e.a);
        const std::uint32_t flag = dbRecordU32(cutin, 16);
        if (cutin != nullptr && !dbGetSystemFlag(flag)) {
            VxLogAdd(log, "%s%s%s", vxContentsVx(51), orEmpty(dbGetRecordText(kDbCutinChara, cutin, 4)), vxContentsVx(52));
            dbSetSystemFlagOn(flag);
        }
        return;
    }
    case kTypeSecondCurrency: {
        // The line shows the gain of one unit and the units apart, while the balance gets the
        // product: with c 2, a 100 and 3 units it logs 200 and 3 and adds 600.
        const std::int64_t perUnit = static_cast<std::int64_t>(c) * e.a;
        VxLogAdd(log, "%s%lld%s%d%s", vxContentsVx(53), static_cast<long long>(perUnit), vxContentsVx(54), units, vxContentsVx(55));
        dbAddRubp(clampToInt(perUnit * units));
        return;
    }
    case kTypePrize:
        if (e.a < kPrizeBits) {
            dbSetPrizeBit(static_cast<std::int32_t>(e.a));
            VxLogAdd(log, "%s%s%s", vxContentsVx(57), name, vxContentsVx(58));
        }
        return;
    case kTypeStone: {
        const std::int64_t perUnit = static_cast<std::int64_t>(c) * e.b;
        VxLogAdd(log, "%s%s%s", vxContentsVx(59), name, VxCountText(perUnit, units, 6));
        if (e.a < kStoneKinds)
            dbAddStone(static_cast<std::int32_t>(e.a), clampToInt(perUnit * units));
        return;
    }
    case kTypeTutorial:
        if (dbGetSystemParam(11) != 1) {
            VxLogAdd(log, "%s", vxContentsVx(60));
            dbSetSystemParam(11, 1);
        }
        return;
    case kTypeCard: {
        // One copy a unit of the entry: the owned counts are kept, so the card arrives.
        const std::int64_t copies = static_cast<std::int64_t>(c) * units;
        dbAddOwnedCount(e.a, clampToInt(copies));
        VxLogAdd(log, "%s%s%s%lld%s", vxContentsVx(63), cardName(e.a), vxContentsVx(64), static_cast<long long>(copies), vxContentsVx(65));
        return;
    }
    default: // 6 and 7 grant nothing
        return;
    }
}

} // namespace

const char* VxCCPackageName(const std::uint8_t* package) { return orEmpty(storeItemPackageName(package)); }

void VxCCCollectContents(const std::uint8_t* package, VxCCContents* contents)
{
    *contents = VxCCContents{};
    for (std::uint32_t i = 0; i < kVxContentSlots; ++i) {
        const std::int32_t id = storeItemListA1(package, i);
        const std::int32_t n = storeItemListA2(package, i);
        // Ids 0 and -1 mark an unused slot. Dropping counts below 1 also keeps every entry's count
        // above 0, which the check divides by.
        if (id != 0 && id != -1 && n > 0)
            merge(contents->contents, &contents->contentCount, id, n);
    }
    for (std::uint32_t i = 0; i < kVxPackSlots; ++i) {
        const std::int32_t id = storeItemListB1(package, i);
        const std::int32_t n = storeItemListB2(package, i);
        if (id != 0 && id != -1 && n > 0)
            merge(contents->packs, &contents->packCount, id, n);
    }
}

// Adds up what one unit brings to balances that several items share. Two items of 300 and 200
// currency must fit together as 500, which a check item by item would miss.
void VxCCSumSpecial(const std::uint8_t* item, std::int32_t count, VxCCTotals* totals)
{
    if (item == nullptr || dbGetItemRootKind(item) != kEffectItem)
        return;
    const EffectArgs e = effectArgs(item);
    if (e.type == kTypeLevel)
        totals->type0 += static_cast<std::int64_t>(count) * e.a;
    else if (e.type == kTypeSecondCurrency)
        totals->secondCurrency += static_cast<std::int64_t>(count) * e.a;
    else if (e.type == kTypeStone && e.a < kStoneKinds)
        totals->stones[e.a] += static_cast<std::int64_t>(count) * e.b;
}

// Starts at the units wanted and lowers r to the smallest room found. Each room is counted in
// whole units by integer division, so a unit that fits only in part does not count.
std::int32_t VxCC_ContentsGetCheck(const std::uint8_t* package, std::int32_t units, VxLogWork* log)
{
    VxCCContents contents;
    VxCCCollectContents(package, &contents);
    VxCCTotals totals{};
    std::int64_t r = units;
    for (std::int32_t i = 0; i < contents.contentCount; ++i) {
        const VxCCEntry& entry = contents.contents[i];
        const std::uint8_t* item = dbGetItemRootById(static_cast<std::uint32_t>(entry.id));
        if (item == nullptr)
            continue;
        VxCCSumSpecial(item, entry.count, &totals);
        const char* name = orEmpty(dbGetItemRootName(item));
        if (dbGetItemRootKind(item) != kEffectItem) {
            const OwnedEntry* owned = dbGetOwnedEntry(static_cast<std::uint32_t>(entry.id));
            // With 90 owned and 4 to a unit, (99 - 90) / 4 leaves room for 2 units; if 3 were
            // wanted, r drops to 2 and the line is logged.
            const std::int64_t room = (kOwnedLimit - (owned != nullptr ? owned->count : 0)) / entry.count;
            r = std::min(r, room);
            if (room < units)
                VxLogAdd(log, "%s%s%s", vxContentsVx(37), name, vxContentsVx(38));
            continue;
        }
        const EffectArgs e = effectArgs(item);
        // A prize bit already held rules out the whole package, not just this item, since units
        // are granted whole.
        if (e.type == kTypePrize && e.a < kPrizeBits && dbTestPrizeBit(static_cast<std::int32_t>(e.a))) {
            VxLogAdd(log, "%s%s%s", vxContentsVx(39), name, vxContentsVx(40));
            r = 0;
        } else if (e.type == kTypeCard) {
            // The grant adds a copy a unit of the entry: the card's room holds that many units.
            const std::int64_t room = dbGetOwnedRoom(e.a) / entry.count;
            // Unlike the other limits, a card logs a line only when not even one unit fits; a
            // partial shortage just lowers r.
            if (room < 1) {
                VxLogAdd(log, "%s%s%s%d%s", vxContentsVx(41), cardName(e.a), vxContentsVx(42), 99, vxContentsVx(43));
                r = 0;
            }
            r = std::min(r, room);
        }
    }
    // Tested after the loop, because the totals are complete only then.
    if (totals.secondCurrency > 0) {
        const std::int64_t room = (kVxSecondCurrencyLimit - dbGetRubp()) / totals.secondCurrency;
        r = std::min(r, room);
        if (room < units)
            VxLogAdd(log, "%s", vxContentsVx(44));
    }
    for (std::uint32_t stone = 0; stone < kStoneKinds; ++stone) {
        if (totals.stones[stone] <= 0)
            continue;
        // A stock past the limit leaves no room, never a negative one.
        const std::int64_t room = std::max<std::int64_t>(0, (kVxStoneLimit - dbGetStone(static_cast<std::int32_t>(stone))) /
                                                                totals.stones[stone]);
        r = std::min(r, room);
        if (room < units)
            VxLogAdd(log, "%s", vxContentsVx(45));
    }
    for (std::int32_t i = 0; i < contents.packCount; ++i) {
        const VxCCEntry& entry = contents.packs[i];
        const std::int64_t room = vxPackStockRoom(static_cast<std::uint32_t>(entry.id)) / entry.count;
        r = std::min(r, room);
        if (room < units)
            VxLogAdd(log, "%s%s%s", vxContentsVx(46), packName(static_cast<std::uint32_t>(entry.id)), vxContentsVx(47));
    }
    // An owned count above its limit can give a negative room; the result is then 0, and the
    // receive screen skips the grant.
    return clampToInt(std::max<std::int64_t>(r, 0));
}

std::int32_t VxCC_ContentsGet(const std::uint8_t* package, std::int32_t units, VxLogWork* log)
{
    VxCCContents contents;
    VxCCCollectContents(package, &contents);
    for (std::int32_t i = 0; i < contents.contentCount; ++i) {
        const VxCCEntry& entry = contents.contents[i];
        const std::uint8_t* item = dbGetItemRootById(static_cast<std::uint32_t>(entry.id));
        if (item == nullptr)
            continue;
        if (dbGetItemRootKind(item) == kEffectItem) {
            grantEffect(item, entry.count, units, log);
            continue;
        }
        dbAddOwnedCount(static_cast<std::uint32_t>(entry.id), clampToInt(static_cast<std::int64_t>(entry.count) * units));
        VxLogAdd(log, "%s%s%s", vxContentsVx(48), orEmpty(dbGetItemRootName(item)), VxCountText(entry.count, units, 6));
    }
    for (std::int32_t i = 0; i < contents.packCount; ++i) {
        const VxCCEntry& entry = contents.packs[i];
        const std::uint32_t pack = static_cast<std::uint32_t>(entry.id);
        // With 2 packs a unit and 3 units the stock gets 6, while the log text gives the 2 and the
        // 3 separately.
        vxPackStockAdd(pack, clampToInt(static_cast<std::int64_t>(entry.count) * units));
        char count[128];
        if (entry.count > 1)
            std::snprintf(count, sizeof count, "%s%d%s%d%s", vxContentsVx(4), entry.count, vxContentsVx(5), units, vxContentsVx(7));
        else
            std::snprintf(count, sizeof count, "%s%d%s", vxContentsVx(8), units, vxContentsVx(7));
        VxLogAdd(log, "%s%s%s", vxContentsVx(66), packName(pack), count);
    }
    return 1;
}

// Writes into one shared buffer, so the text holds only until the next call: use it at once, and
// not twice in one format call. For pieces of 1 or less only the units are shown.
const char* VxCountText(std::int64_t pieces, std::int32_t units, std::int32_t suffix)
{
    if (pieces > 1)
        std::snprintf(g_countText, sizeof g_countText, "%s%lld%s%d%s", vxContentsVx(4), static_cast<long long>(pieces), vxContentsVx(5),
                      units, vxContentsVx(suffix));
    else
        std::snprintf(g_countText, sizeof g_countText, "%s%d%s", vxContentsVx(8), units, vxContentsVx(suffix));
    return g_countText;
}

std::int32_t VxCCUnitsToDeliver(std::uint32_t index, const std::uint8_t* package) { return g_units(index, package); }

// Returns the source in force until now, so a caller can put it back later; null brings back the
// default of 0 units.
VxCCUnitsSource VxCCSetUnitsSource(VxCCUnitsSource source)
{
    VxCCUnitsSource previous = g_units;
    g_units = source != nullptr ? source : defaultUnits;
    return previous;
}
