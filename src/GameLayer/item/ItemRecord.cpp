/*
 * Holds the rules of a single item record: creation, derived statistics and prices, ability slots,
 * the name text, equality and the stored byte form. A record keeps only what is particular to the
 * instance, and everything else is looked up in the definition table by id at each call, so id
 * must be set before any other method gives a meaningful answer. Creating an item with
 * registration, or setting its level with recording, offers it to ItemProgress, which decodes the
 * stored best items and calls KeepHighest and KeepLowest on them.
 */
#include "GameLayer/item/ItemRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameLayer/item/ItemProgress.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

const ItemDefinition& itemRecordDefinitionOf(const ItemRecord& record)
{
    return itemGetDefinition(record.id);
}

bool isEquipmentClass(int itemClass)
{
    return itemClass == 1 || itemClass == 2;
}

// The partner an ability may not share an item with, 0 for none.
std::uint16_t exclusivePartner(std::uint16_t ability)
{
    switch (ability) {
    case 3: return 53;
    case 53: return 3;
    case 13: return 54;
    case 54: return 13;
    default: return 0;
    }
}

// Two signed 16-bit values add up to at most 65,534, so the result fits the unsigned return type.
// The lower bound matters when the adjustment outweighs the price: 100 with an adjustment of -150
// gives 1, not a negative number.
std::uint16_t priceOf(const ItemRecord& record, std::int16_t price, std::int16_t adjust)
{
    if (record.IsDamaged())
        return 1;
    std::int32_t sum = static_cast<std::int32_t>(price) + adjust;
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(sum, 1, 9999999));
}

// The addition is done as int and then narrowed. A value of 12 at level 3 gives 15 when earns is
// true and 12 otherwise.
std::uint16_t withLevel(std::uint16_t value, const ItemRecord& record, bool earns)
{
    return static_cast<std::uint16_t>(earns ? value + record.level : value);
}

constexpr int kStatBestHigh = 10;
constexpr int kStatBestLow = 11;

// The best-item rule: with direction +1 a higher level (then a higher
// definition atk) wins, with -1 a lower one; an empty record always takes the
// candidate and ties keep what is stored. Only equipment counts.
void itemRecordKeepBest(ItemRecord& stored, const ItemRecord& candidate, int counter, int direction)
{
    if (!isEquipmentClass(candidate.GetClass()))
        return;
    // Multiplying by the direction lets one test serve both rankings, since a positive order
    // always means the candidate wins. With -1, a candidate of level 3 against a stored level 5
    // gives (3 - 5) * -1 = 2 and replaces it.
    int levelOrder = (candidate.level - stored.level) * direction;
    int atkOrder = (static_cast<std::int16_t>(itemRecordDefinitionOf(candidate).atk) -
                    static_cast<std::int16_t>(itemRecordDefinitionOf(stored).atk)) * direction;
    // The test for an empty record is needed above all by the lowest ranking: an empty record has
    // level 0, so a first candidate of level 2 would otherwise lose to it.
    if (stored.id == 0 || levelOrder > 0 || (levelOrder == 0 && atkOrder > 0)) {
        stored = candidate;
        progSetStat(counter, static_cast<std::uint32_t>(candidate.level));
    }
}

} // namespace

void ItemRecord::Clear()
{
    // The whole object is zeroed, the reserved bytes included, because these are copied and stored
    // with the rest. The cast to void* marks the raw write over a type with a constructor as
    // intended.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void ItemRecord::InitFromId(std::uint16_t itemId)
{
    Clear();
    id = itemId;
    std::uint16_t ability = itemRecordDefinitionOf(*this).defaultAbility;
    // The id is stored first because both the definition lookup and CanSetAbility read it. On a
    // cleared record slot 0 is in range and no ability is filled, so only the ability's kind rule
    // can refuse the default.
    if (CanSetAbility(0, ability))
        abilities[0] = ability;
}

void ItemRecord::Create(std::uint16_t itemId, bool registerItem)
{
    InitFromId(itemId);
    if (!registerItem)
        return;
    itemMarkObtained(id);
    // The item is offered at level 0 here, as InitFromId has just cleared it. SetLevel with record
    // set offers it again at its new level.
    itemOfferBestItems(*this);
}

void ItemRecord::CopyDefinition(ItemDefinition* out) const
{
    itemCopyDefinition(out, id);
}

std::uint16_t ItemRecord::GetAtk() const
{
    return withLevel(itemRecordDefinitionOf(*this).atk, *this, itemRecordDefinitionOf(*this).kind == 1);
}

std::uint16_t ItemRecord::GetInt() const
{
    int kind = itemRecordDefinitionOf(*this).kind;
    return withLevel(itemRecordDefinitionOf(*this).int_, *this, kind == 1 || kind == 2);
}

std::uint16_t ItemRecord::GetDef() const
{
    return withLevel(itemRecordDefinitionOf(*this).def, *this, itemRecordDefinitionOf(*this).kind == 3);
}

std::uint16_t ItemRecord::GetRes() const
{
    return withLevel(itemRecordDefinitionOf(*this).res, *this, itemRecordDefinitionOf(*this).kind == 3);
}

std::uint16_t ItemRecord::GetSpd() const
{
    return itemRecordDefinitionOf(*this).spd;
}

std::uint16_t ItemRecord::GetCap() const
{
    return itemRecordDefinitionOf(*this).cap;
}

int ItemRecord::GetClass() const
{
    switch (itemRecordDefinitionOf(*this).kind) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

bool ItemRecord::IsEquipment() const
{
    int kind = itemRecordDefinitionOf(*this).kind;
    return kind >= 1 && kind <= 3;
}

bool ItemRecord::CanBeDamaged() const
{
    int kind = itemRecordDefinitionOf(*this).kind;
    return kind != 5 && !(kind >= 11 && kind <= 16);
}

void ItemRecord::SetDamaged(bool on)
{
    if (on) {
        // Any non-zero mark reads as damaged, but a mark of 2 or more is changed by neither
        // branch.
        if (damaged == 0 && CanBeDamaged())
            damaged = 1;
    } else if (damaged == 1) {
        damaged = 0;
    }
}

bool ItemRecord::IsEquipped() const
{
    return IsEquipment() && equipped != 0;
}

bool ItemRecord::Unequip(bool force)
{
    if (!IsEquipped() || (IsDamaged() && !force))
        return false;
    equipped = 0;
    return true;
}

void ItemRecord::SetLevel(int value, bool record)
{
    // The clamp comes before the narrowing: 300 becomes 99, where a direct cast to 8 bits would
    // give 44. The level is stored before the offer, so the rankings see the new one.
    level = static_cast<std::int8_t>(std::clamp(value, 0, kLevelMax));
    if (record)
        itemOfferBestItems(*this);
}

void ItemRecord::SetMoneyAmount(std::int64_t n)
{
    money = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, kMoneyMax));
}

int ItemRecord::GetSlotCount() const
{
    // extraSlots is signed and may push the sum outside the array: 2 base slots with 8 extra give
    // 8, and 1 with -3 gives 0. Loops over the usable slots rely on this bound.
    int slots = itemRecordDefinitionOf(*this).baseSlots + extraSlots;
    return std::clamp(slots, 0, kAbilitySlots);
}

bool ItemRecord::CanGainSlot() const
{
    return itemRecordDefinitionOf(*this).baseSlots + extraSlots < kAbilitySlots;
}

std::uint16_t ItemRecord::GetAbility(int i, bool raw) const
{
    if (i < 0 || i >= kAbilitySlots)
        return 0;
    // Abilities past the usable count stay in the record and are merely hidden here; raw reads
    // them.
    if (!raw && i >= GetSlotCount())
        return 0;
    return abilities[i];
}

int ItemRecord::CountAbilities() const
{
    int usable = GetSlotCount();
    int count = 0;
    for (int i = 0; i < usable; ++i)
        count += abilities[i] != 0;
    return count;
}

bool ItemRecord::CanSetAbility(int i, std::uint16_t ability) const
{
    if (i < 0 || i >= kAbilitySlots)
        return false;
    // An index equal to the usable count is accepted: an item without usable
    // slots still takes its default ability at creation.
    if (i > GetSlotCount())
        return false;
    const AbilityRecord& rule = itemGetAbility(ability);
    int kind = itemRecordDefinitionOf(*this).kind;
    // A kindA of 0 admits every kind, and kindB then plays no part. With kindA 1 and kindB 2,
    // kinds 1 and 2 pass and kind 3 is refused; with kindB 0 only kind 1 passes.
    if (rule.kindA != 0 && rule.kindA != kind && !(rule.kindB != 0 && rule.kindB == kind))
        return false;
    // The scan reads as many slots from the front as are filled, so it relies on the abilities
    // being packed, which PackAbilities restores. Slot i itself is not exempt: setting an ability
    // it already holds is refused as a duplicate.
    int filled = CountAbilities();
    std::uint16_t partner = exclusivePartner(ability);
    for (int slot = 0; slot < filled; ++slot) {
        if (abilities[slot] == ability)
            return false;
        if (partner != 0 && abilities[slot] == partner)
            return false;
    }
    return true;
}

bool ItemRecord::SetAbility(int i, std::uint16_t ability)
{
    if (!CanSetAbility(i, ability))
        return false;
    abilities[i] = ability;
    return true;
}

void ItemRecord::PackAbilities()
{
    int usable = GetSlotCount();
    int to = 0;
    // The write position never overtakes the read position, so the move works in place. With four
    // usable slots, 5, 0, 7, 0 becomes 5, 7, 7, 0 and the second loop then clears the tail to 5,
    // 7, 0, 0. Slots past the usable count are left alone.
    for (int from = 0; from < usable; ++from)
        if (abilities[from] != 0)
            abilities[to++] = abilities[from];
    for (; to < usable; ++to)
        abilities[to] = 0;
}

int ItemRecord::FindFreeSlot(int i) const
{
    // An i outside the array reads as 0 and goes on to the search. If no slot is free it comes
    // back unchanged, and SetAbility refuses it.
    if (GetAbility(i, true) != 0)
        return i;
    int usable = GetSlotCount();
    for (int slot = 0; slot < usable; ++slot)
        if (abilities[slot] == 0)
            return slot;
    return i;
}

void ItemRecord::FormatName(char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return;
    std::string_view name = itemRecordDefinitionOf(*this).GetName();
    const char* sign = "";
    char digits[64] = "";
    if (level != 0) {
        // The sign is kept apart because the formatter takes only numbers of 0 or more. A level of
        // -3 therefore yields "-" and the digit 3, and level 0 leaves both parts empty.
        sign = level > 0 ? "+" : "-";
        // The level in the wide digits: the formatter's second table.
        digitTextFormat(level > 0 ? level : -level, digits, sizeof digits, true);
    }
    // The name is a view that need not end in a zero byte, so its length is passed as the
    // precision.
    std::snprintf(buffer, size, "%.*s%s%s", static_cast<int>(name.size()), name.data(), sign, digits);
}

std::uint16_t ItemRecord::GetPrice() const
{
    const ItemDefinition& definition = itemRecordDefinitionOf(*this);
    return priceOf(*this, definition.price, priceAdjust);
}

std::uint16_t ItemRecord::GetPrice2() const
{
    const ItemDefinition& definition = itemRecordDefinitionOf(*this);
    return priceOf(*this, definition.price2, price2Adjust);
}

bool ItemRecord::Equals(const ItemRecord& other) const
{
    // The price adjustments and reserved bytes are not compared, so records that differ only there
    // count as equal. The memory comparison also covers abilities hidden past the usable count.
    return id == other.id && IsDamaged() == other.IsDamaged() && level == other.level && money == other.money &&
           IsEquipped() == other.IsEquipped() && mark == other.mark && mark2 == other.mark2 &&
           GetSlotCount() == other.GetSlotCount() &&
           std::memcmp(abilities, other.abilities, sizeof abilities) == 0;
}

void ItemRecord::KeepHighest(ItemRecord candidate)
{
    itemRecordKeepBest(*this, candidate, kStatBestHigh, +1);
}

void ItemRecord::KeepLowest(ItemRecord candidate)
{
    itemRecordKeepBest(*this, candidate, kStatBestLow, -1);
}

// out must have room for all 164 bytes. Offsets and byte order are written out, so the stored form
// does not depend on the host; a changed offset must be changed in ReadBytes too.
void ItemRecord::WriteBytes(std::uint8_t* out) const
{
    bytes::store_le16(out + 0, id);
    out[2] = damaged;
    out[3] = static_cast<std::uint8_t>(level);
    bytes::store_le32(out + 4, static_cast<std::uint32_t>(money));
    for (int i = 0; i < kAbilitySlots; ++i)
        bytes::store_le16(out + 8 + 2 * i, abilities[i]);
    out[24] = equipped;
    out[25] = mark;
    out[26] = mark2;
    out[27] = zero27;
    bytes::store_le16(out + 28, static_cast<std::uint16_t>(extraSlots));
    bytes::store_le16(out + 30, static_cast<std::uint16_t>(priceAdjust));
    bytes::store_le16(out + 32, static_cast<std::uint16_t>(price2Adjust));
    std::memcpy(out + 34, reserved, sizeof reserved);
}

// Values are taken as stored, without the limits that SetLevel and SetMoneyAmount apply.
void ItemRecord::ReadBytes(const std::uint8_t* in)
{
    id = bytes::load_le16(in + 0);
    damaged = in[2];
    level = static_cast<std::int8_t>(in[3]);
    money = static_cast<std::int32_t>(bytes::load_le32(in + 4));
    for (int i = 0; i < kAbilitySlots; ++i)
        abilities[i] = bytes::load_le16(in + 8 + 2 * i);
    equipped = in[24];
    mark = in[25];
    mark2 = in[26];
    zero27 = in[27];
    extraSlots = static_cast<std::int16_t>(bytes::load_le16(in + 28));
    priceAdjust = static_cast<std::int16_t>(bytes::load_le16(in + 30));
    price2Adjust = static_cast<std::int16_t>(bytes::load_le16(in + 32));
    std::memcpy(reserved, in + 34, sizeof reserved);
}

int itemClampLevel(int a, int b)
{
    // Widening to 64 bits keeps the sum of two large values from overflowing: 2,147,483,647 + 1
    // gives 99.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, 0, ItemRecord::kLevelMax));
}

void itemMarkObtained(std::uint16_t id)
{
    if (!progTestFlag2(id))
        progSetFlag2(id, true);
}

void itemOfferBestItems(const ItemRecord& record)
{
    // The ranking rule tests the class again; testing it here spares other items the decoding and
    // rewriting of both stored images.
    if (!isEquipmentClass(record.GetClass()))
        return;
    progRecordBestItem1(record);
    progRecordBestItem2(record);
}
