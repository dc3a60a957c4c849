/*
 * Holds treasure rows, item groups and enemy lists as raw bytes and decodes a value each time one
 * is asked for. The load functions fill two static buffers that start zeroed, so values not
 * loaded, or past the end of a short sub-file, read as 0. Accessors get a byte address from a
 * helper, which replaces a bad index or returns null, and load the field at its offset.
 * groupChooseItem builds on them to draw a weighted item and, for money, an amount.
 */
#include "GameLayer/item/ItemGroupTables.h"

#include <cstring>

#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/system/CopyTable.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// 4 leading bytes and 9 slots of 8 bytes: 4 + 72 = 76.
constexpr std::size_t kTreasureRowSize = 76;
constexpr std::size_t kTreasureBlockSize = kTreasureRows * kTreasureRowSize; // 15,200
constexpr std::size_t kGroupRowSize = 16;
constexpr std::size_t kPairsOffset = 2416;
constexpr std::size_t kPairSize = 8;
constexpr std::size_t kItemGroupBlockSize = 10616;
constexpr std::size_t kEnemyListsOffset = 10720;
constexpr std::size_t kEnemyListSize = 28;
constexpr std::int32_t kMoneyItemId = 276;
constexpr std::size_t kGroupBlockSize = kEnemyListsOffset + kEnemyLists * kEnemyListSize;

// 2,416 + 1,024 * 8 = 10,608, so the last pair ends 8 bytes before the longest accepted sub-file
// does.
static_assert(kPairsOffset + kItemGroupPairs * kPairSize <= kItemGroupBlockSize);
static_assert(kItemGroups * kGroupRowSize + kGroupRowSize == kPairsOffset);

struct GroupTables {
    std::uint8_t treasure[kTreasureBlockSize];
    std::uint8_t groups[kGroupBlockSize];
};

GroupTables& tables()
{
    static GroupTables state{};
    return state;
}

std::int32_t load32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(bytes::load_le32(p));
}

std::int16_t load16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(bytes::load_le16(p));
}

float loadFloat(const std::uint8_t* p)
{
    return bytes::loadFloat(p, false);
}

bool copyRawBlock(std::uint8_t* block, std::size_t blockSize, const void* data, std::int32_t length)
{
    // The sign is tested before the cast, which would turn a negative length into a huge one. A
    // length of 0 passes and leaves the block all zero.
    if (!data || length < 0 || static_cast<std::size_t>(length) > blockSize)
        return false;
    // Cleared whole, so a shorter sub-file leaves no values of an earlier load behind its end.
    std::memset(block, 0, blockSize);
    std::memcpy(block, data, static_cast<std::size_t>(length));
    return true;
}

const std::uint8_t* treasureSlot(int row, int slot)
{
    // One bad index resets both: row 200 with slot 3 reads row 0, slot 0, not row 0, slot 3.
    if (row < 0 || row >= kTreasureRows || slot < 0 || slot >= kTreasureSlots)
        row = slot = 0;
    return tables().treasure + static_cast<std::size_t>(row) * kTreasureRowSize + 4 + 8 * static_cast<std::size_t>(slot);
}

const std::uint8_t* treasureRow(int row)
{
    if (row < 0 || row >= kTreasureRows)
        row = 0;
    return tables().treasure + static_cast<std::size_t>(row) * kTreasureRowSize;
}

const std::uint8_t* groupRow(int group)
{
    if (group < 0 || group >= kItemGroups)
        group = 0;
    return tables().groups + static_cast<std::size_t>(group) * kGroupRowSize;
}

// Pair i of a group; pair 0 when the stored first index plus i leaves the pairs.
const std::uint8_t* groupPair(int group, int i)
{
    // Added in 64 bits: a stored first index near the 32-bit limit plus i would overflow before
    // the range test.
    std::int64_t index = std::int64_t{load32(groupRow(group))} + i;
    if (index < 0 || index >= kItemGroupPairs)
        index = 0;
    return tables().groups + kPairsOffset + static_cast<std::size_t>(index) * kPairSize;
}

const std::uint8_t* enemyList(int floor)
{
    // Floors count from 1: floor 1 starts at 10,720 and floor 450 at 23,292, the last 28 bytes of
    // the block.
    if (floor < 1 || floor > kEnemyLists)
        return nullptr;
    return tables().groups + kEnemyListsOffset + static_cast<std::size_t>(floor - 1) * kEnemyListSize;
}

} // namespace

bool groupLoadTreasureTable(const void* data, std::int32_t length)
{
    return copyRawBlock(tables().treasure, kTreasureBlockSize, data, length);
}

bool groupLoadItemGroups(const void* data, std::int32_t length)
{
    // Needed besides the check in copyRawBlock, whose limit here is the larger 10,720. The enemy
    // lists behind that offset are not touched, so sub-files 8 and 9 can load in either order.
    if (!data || length < 0 || static_cast<std::size_t>(length) > kItemGroupBlockSize)
        return false;
    // The bytes up to the enemy lists belong to the groups.
    return copyRawBlock(tables().groups, kEnemyListsOffset, data, length);
}

bool groupLoadEnemyLists(const void* data, std::int32_t length)
{
    // Settled before the lists are cleared, so a refused sub-file leaves the old ones in place.
    int records = copyTableRecords(data, length, kEnemyListSize, kEnemyLists);
    if (records < 0)
        return false;
    std::uint8_t* lists = tables().groups + kEnemyListsOffset;
    std::memset(lists, 0, kEnemyLists * kEnemyListSize);
    std::memcpy(lists, data, static_cast<std::size_t>(records) * kEnemyListSize);
    return true;
}

std::int32_t groupGetTreasureItem(int row, int slot)
{
    return load32(treasureSlot(row, slot));
}

float groupGetTreasureChance(int row, int slot)
{
    return loadFloat(treasureSlot(row, slot) + 4);
}

int groupGetChestKind(int row)
{
    // Read as signed: a byte of 0xFF gives -1.
    return static_cast<std::int8_t>(treasureRow(row)[2]);
}

int groupGetChestValue(int row)
{
    return static_cast<std::int8_t>(treasureRow(row)[3]);
}

std::int32_t groupGetPairCount(int group)
{
    // Returned as stored, possibly negative or above 1,024, so a loop over it needs its own bound.
    return load32(groupRow(group) + 4);
}

std::int32_t groupGetMoneyMin(int group)
{
    return load32(groupRow(group) + 8);
}

std::int32_t groupGetMoneyMax(int group)
{
    return load32(groupRow(group) + 12);
}

std::int32_t groupGetPairItem(int group, int i)
{
    return load32(groupPair(group, i));
}

float groupGetPairWeight(int group, int i)
{
    return loadFloat(groupPair(group, i) + 4);
}

int groupGetEnemyCount(int floor)
{
    const std::uint8_t* list = enemyList(floor);
    if (!list)
        return 0;
    int count = load16(list + 2);
    // A stored 20 gives 12 and a stored -1 gives 0, so a loop up to the count stays within the
    // ids.
    return count < 0 ? 0 : count > kEnemyListIds ? kEnemyListIds : count;
}

int groupGetEnemyId(int floor, int i)
{
    const std::uint8_t* list = enemyList(floor);
    if (!list || i < 0 || i >= kEnemyListIds)
        return 0;
    return load16(list + 4 + 2 * static_cast<std::size_t>(i));
}

std::int32_t groupChooseItem(int group, std::int32_t* money)
{
    if (money)
        *money = 0;
    // With weights 200, 300 and 500, a roll of 450 passes the first pair (sum 200) and stops at
    // the second (sum 500). If the weights sum to 600 only, rolls 601 to 1000 give no item.
    int roll = mgsRandInt(1, 1000);
    std::int64_t first = load32(groupRow(group));
    std::int32_t count = groupGetPairCount(group);
    std::int64_t sum = 0;
    std::int32_t chosen = 0;
    // Whatever the stored count, the walk ends at pair 1023 and so visits at
    // most 1,024 pairs.
    for (int i = 0; i < count && i < kItemGroupPairs && first + i < kItemGroupPairs; ++i) {
        // Each weight is truncated on its own, so 0.9 adds nothing. A pair that adds 0 is never
        // chosen, since the sum before it was already below the roll.
        sum += truncToInt32(groupGetPairWeight(group, i)); // NaN counts 0, the rest saturates
        if (sum >= roll) {
            chosen = groupGetPairItem(group, i);
            break;
        }
    }
    // Without a money pointer the second random number is not drawn, which changes what later
    // draws return.
    if (chosen == kMoneyItemId && money)
        *money = mgsRandInt(groupGetMoneyMin(group), groupGetMoneyMax(group));
    return chosen;
}
