/*
 * Backs the record services with plain containers, so what one call stores can be read back
 * through its counterpart or straight from the public fields. Images travel as raw bytes: an
 * export copies a whole vector into the caller's buffer, an import replaces the vector from it.
 * Keyed lookups search a map and fall back to a default for an unknown key. All callers of
 * recordRecorder() share one object, so values stay until something overwrites them.
 */
#include "support/RecordRecorder.h"

#include <algorithm>
#include <cstring>

namespace {

void copyImages(std::uint8_t* out, const std::vector<std::uint8_t>& from)
{
    // Copies as many bytes as the vector holds now, so a test that resizes a public image field
    // changes how much room out needs.
    std::memcpy(out, from.data(), from.size());
}

} // namespace

RecordRecorder& recordRecorder()
{
    static RecordRecorder recorder;
    return recorder;
}

RecordRecorder::RecordRecorder()
{
    // These lengths also decide how many elements importStock and importStockIds read from the
    // caller's arrays.
    stocks[kPartyStock].ids.assign(kPartyStockCapacity, 0);
    stocks[kPartyStock].counts.assign(kPartyStockCapacity, 0);
    stocks[kOwnedStock].ids.assign(kOwnedStockCapacity, 0);
    stocks[kOwnedStock].counts.assign(kOwnedStockCapacity, 0);
}

void RecordRecorder::writePlayerImage(std::uint8_t* out) { copyImages(out, playerImage); }

void RecordRecorder::readPlayerImage(const std::uint8_t* in) { playerImage.assign(in, in + kPcChrImageSize); }

void RecordRecorder::setPlayerNameFromTable()
{
    // An id without a table entry clears the name instead of keeping the old one.
    auto entry = nameTable.find(chrIdOfPlayer);
    name = entry != nameTable.end() ? entry->second : std::string();
}

void RecordRecorder::setPlayerTraining(int param, int value)
{
    if (param >= 0 && param < 6)
        training[param] = std::clamp(value, 0, 9999);
}

bool RecordRecorder::playerSkillPercent(int abilityCode, int* percent)
{
    auto entry = skillPercents.find(abilityCode);
    // On a miss *percent stays untouched; the caller must look at the result first.
    if (entry == skillPercents.end())
        return false;
    *percent = entry->second;
    return true;
}

int RecordRecorder::skillKind(std::uint16_t skillId)
{
    auto entry = skills.find(skillId);
    return entry != skills.end() ? entry->second.first : 0;
}

int RecordRecorder::skillGroup(std::uint16_t skillId)
{
    auto entry = skills.find(skillId);
    return entry != skills.end() ? entry->second.second : 0;
}

void RecordRecorder::exportBag(std::uint8_t* records, std::uint16_t* counts)
{
    copyImages(records, bag);
    std::copy(bagCounts.begin(), bagCounts.end(), counts);
}

void RecordRecorder::importBag(const std::uint8_t* records, const std::uint16_t* counts)
{
    // The end pointer is computed from the current size before assign replaces the contents, so
    // the bag keeps its length.
    bag.assign(records, records + bag.size());
    bagCounts.assign(counts, counts + kBagCapacity);
}

void RecordRecorder::exportStorage(std::uint8_t* records, std::uint16_t* counts)
{
    copyImages(records, storage);
    std::copy(storageCounts.begin(), storageCounts.end(), counts);
}

void RecordRecorder::importStorage(const std::uint8_t* records, const std::uint16_t* counts)
{
    storage.assign(records, records + storage.size());
    storageCounts.assign(counts, counts + kStorageCapacity);
}

// Larger amounts stop at the cap: 10,000,000 is stored as 9,999,999.
void RecordRecorder::setMoney(std::uint64_t amount) { wallet = std::min<std::uint64_t>(amount, 9'999'999); }

void RecordRecorder::exportStock(int stock, std::uint16_t* ids, std::uint16_t* counts, std::uint8_t* stackable)
{
    // Any number other than kPartyStock selects the second stock.
    const Stock& s = stocks[stock == kPartyStock ? 0 : 1];
    std::copy(s.ids.begin(), s.ids.end(), ids);
    std::copy(s.counts.begin(), s.counts.end(), counts);
    *stackable = s.stackable;
}

void RecordRecorder::importStock(int stock, const std::uint16_t* ids, const std::uint16_t* counts,
                                std::uint8_t stackable)
{
    Stock& s = stocks[stock == kPartyStock ? 0 : 1];
    s.ids.assign(ids, ids + s.ids.size());
    s.counts.assign(counts, counts + s.counts.size());
    s.stackable = stackable;
}

void RecordRecorder::importStockIds(int stock, const std::uint16_t* ids)
{
    Stock& s = stocks[stock == kPartyStock ? 0 : 1];
    s.ids.assign(ids, ids + s.ids.size());
    // This form brings no counts, so they are rebuilt from the ids: {5, 0, 7} gives {1, 0, 1}.
    for (std::size_t i = 0; i < s.ids.size(); ++i)
        s.counts[i] = s.ids[i] != 0 ? 1 : 0;
    s.stackable = 1;
}

int RecordRecorder::bossChrId(int n)
{
    auto entry = bossIds.find(n);
    return entry != bossIds.end() ? entry->second : 0;
}

int RecordRecorder::bossIndexOf(int id)
{
    // The map runs in ascending index order, so the lowest index wins when two share an id. Id 0
    // never matches, and 0 is also the answer for an unknown id.
    for (const auto& [index, bossId] : bossIds)
        if (bossId == id && id != 0)
            return index;
    return 0;
}

void RecordRecorder::resetHead(VorlanthRecord&) { ++headResets; }

void RecordRecorder::saveBossRecords(std::uint8_t* out) { copyImages(out, bossRecords); }

void RecordRecorder::loadBossRecords(const std::uint8_t* in) { bossRecords.assign(in, in + kBossRecordsImageSize); }

RecordRecorder::Fighter RecordRecorder::fighter(const CHR_BASE* character) const
{
    auto entry = fighters.find(character);
    return entry != fighters.end() ? entry->second : Fighter{};
}

std::int32_t RecordRecorder::systemParam(int n)
{
    auto entry = cardParams.find(n);
    return entry != cardParams.end() ? entry->second : 0;
}
