// Writes the item sub-files of the master table from named fields: item
// definitions (244-byte records), abilities (164), ability-skill links (4),
// presents (44), treasure rows (76), item groups and enemy lists (28), the
// shop lineups (6 and 8) and the gacha prizes (8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// Members start at zero so that a test sets just what it needs; hitSound alone starts at -1, which
// goes out as 0xFFFF.
struct ItemDefinitionFields {
    std::string name;
    std::string text;
    std::uint8_t kind = 0;
    std::int16_t hitSound = -1;
    std::uint16_t model = 0;
    std::uint16_t atk = 0, intel = 0, def = 0, res = 0, spd = 0, cap = 0;
    std::uint16_t defaultAbility = 0;
    std::uint8_t baseSlots = 0;
    std::uint16_t effectCode = 0;
    std::int16_t effectValues[5] = {}; // the rest of the 12-byte effect block
    std::int16_t price = 0;
    std::int16_t price2 = 0;
    std::int16_t visualEffect = 0;
    std::uint16_t strengthenPrice = 0;
};

// Rows follow one another with no header or count, so row n starts at byte 244 * n and an empty
// list writes nothing.
inline std::vector<std::uint8_t> itemDefinitionFile(const std::vector<ItemDefinitionFields>& rows)
{
    ByteWriter w;
    for (const ItemDefinitionFields& row : rows) {
        // The two text fields have fixed widths and take 192 bytes, so kind is at +192 and its
        // three padding bytes bring hitSound to +196.
        w.text(row.name, 64).text(row.text, 128);
        w.u8(row.kind).zeros(3);
        w.u16(static_cast<std::uint16_t>(row.hitSound)).u16(row.model);
        w.u16(row.atk).u16(row.intel).u16(row.def).u16(row.res).u16(row.spd).u16(row.cap);
        // The six stats end at +212. These zeros put defaultAbility at +218 and baseSlots at +220,
        // and the last three bring the effect block to +224.
        w.zeros(6).u16(row.defaultAbility).u8(row.baseSlots).zeros(3);
        w.u16(row.effectCode);
        for (std::int16_t value : row.effectValues)
            w.u16(static_cast<std::uint16_t>(value));
        // The casts keep the bit pattern of negative values. These four words fill +236 to +243
        // and close the record, so a width changed above shifts them and every later row.
        w.u16(static_cast<std::uint16_t>(row.price)).u16(static_cast<std::uint16_t>(row.price2));
        w.u16(static_cast<std::uint16_t>(row.visualEffect)).u16(row.strengthenPrice);
    }
    return w.bytes();
}

struct AbilityFields {
    std::string name; // +0, the text the screens show
    std::uint8_t kindA = 0;
    std::uint8_t kindB = 0;
    std::uint16_t iconGroup = 0;
};

// The name fills +0 to +63 and the zeros +64 to +159, which puts kindA at +160, kindB at +161 and
// iconGroup at +162.
inline std::vector<std::uint8_t> abilityFile(const std::vector<AbilityFields>& rows)
{
    ByteWriter w;
    for (const AbilityFields& row : rows)
        w.text(row.name, 64).zeros(96).u8(row.kindA).u8(row.kindB).u16(row.iconGroup);
    return w.bytes();
}

struct AbilitySkillFields {
    std::uint16_t ability = 0;
    std::uint16_t skill = 0;
};

// Links go out in the order given, neither sorted nor checked, and duplicates are kept.
inline std::vector<std::uint8_t> abilitySkillFile(const std::vector<AbilitySkillFields>& rows)
{
    ByteWriter w;
    for (const AbilitySkillFields& row : rows)
        w.u16(row.ability).u16(row.skill);
    return w.bytes();
}

struct PresentFields {
    std::uint16_t key = 0;
    std::uint16_t values[11] = {};
    std::int32_t longValues[5] = {};
};

// A row is 2 + 11 * 2 + 5 * 4 = 44 bytes, with longValues starting at +24.
inline std::vector<std::uint8_t> presentFile(const std::vector<PresentFields>& rows)
{
    ByteWriter w;
    for (const PresentFields& row : rows) {
        w.u16(row.key);
        for (std::uint16_t value : row.values)
            w.u16(value);
        for (std::int32_t value : row.longValues)
            w.s32(value);
    }
    return w.bytes();
}

struct TreasureSlot {
    std::int32_t item = 0;
    float chance = 0;
};

struct TreasureRowFields {
    std::int8_t chestKind = 0;
    std::int8_t chestValue = 0;
    // Slots left unset are still written, as item 0 with chance 0, which keeps the row size fixed.
    TreasureSlot slots[9] = {};
};

inline std::vector<std::uint8_t> treasureFile(const std::vector<TreasureRowFields>& rows)
{
    ByteWriter w;
    for (const TreasureRowFields& row : rows) {
        // The chest bytes sit at +2 and +3, so slot n starts at 4 + 8 * n: slot 8 is at +68 and
        // ends the row at 76.
        w.zeros(2).u8(static_cast<std::uint8_t>(row.chestKind)).u8(static_cast<std::uint8_t>(row.chestValue));
        for (const TreasureSlot& slot : row.slots)
            w.s32(slot.item).f32(slot.chance);
    }
    return w.bytes();
}

// Nothing checks firstPair and pairCount against the pairs passed beside them; the caller must
// keep them in step.
struct ItemGroupFields {
    std::int32_t firstPair = 0;
    std::int32_t pairCount = 0;
    std::int32_t moneyMin = 0;
    std::int32_t moneyMax = 0;
};

struct ItemPairFields {
    std::int32_t item = 0;
    float weight = 0;
};

// The whole item-group sub-file: 150 group rows (missing ones zero), the
// unaddressed row, 1,024 pairs (missing ones zero) and 8 trailing bytes.
inline std::vector<std::uint8_t> itemGroupFile(const std::vector<ItemGroupFields>& groups,
                                               const std::vector<ItemPairFields>& pairs)
{
    ByteWriter w;
    // The pairs have to start at 151 * 16 = 2,416. The g < 150 test keeps the last row zero even
    // when the caller passes more groups, which are dropped.
    for (std::size_t g = 0; g < 151; ++g) {
        ItemGroupFields row = g < groups.size() && g < 150 ? groups[g] : ItemGroupFields{};
        w.s32(row.firstPair).s32(row.pairCount).s32(row.moneyMin).s32(row.moneyMax);
    }
    // Filling up to 1,024 pairs makes the file 2,416 + 8,192 + 8 = 10,616 bytes whatever the
    // caller passes. Further pairs are dropped without an error.
    for (std::size_t p = 0; p < 1024; ++p) {
        ItemPairFields pair = p < pairs.size() ? pairs[p] : ItemPairFields{};
        w.s32(pair.item).f32(pair.weight);
    }
    w.zeros(8);
    return w.bytes();
}

struct EnemyListFields {
    // Written as given and not taken from ids.size(), so a test must set both.
    std::int16_t count = 0;
    std::vector<std::int16_t> ids; // up to 12
};

inline std::vector<std::uint8_t> enemyListFile(const std::vector<EnemyListFields>& rows)
{
    ByteWriter w;
    for (const EnemyListFields& row : rows) {
        w.u16(0).u16(static_cast<std::uint16_t>(row.count));
        // Twelve ids are written for each row: missing ones become 0 and those past the twelfth
        // are dropped.
        for (std::size_t i = 0; i < 12; ++i)
            w.u16(static_cast<std::uint16_t>(i < row.ids.size() ? row.ids[i] : 0));
    }
    return w.bytes();
}

// Sub-file 10, the shop's item lineup (6-byte records).
struct ShopItemLineupFields {
    std::uint16_t item = 0;
    std::uint16_t level = 0;
    std::int16_t seenFlag = 0;
};

inline std::vector<std::uint8_t> shopItemLineupFile(const std::vector<ShopItemLineupFields>& rows)
{
    ByteWriter w;
    for (const ShopItemLineupFields& row : rows)
        w.u16(row.item).u16(row.level).u16(static_cast<std::uint16_t>(row.seenFlag));
    return w.bytes();
}

// Sub-file 32, the shop's support lineup (8-byte records).
struct ShopSupportLineupFields {
    std::uint16_t kind = 0;
    std::uint16_t level = 0;
    // The default goes out as 0xFFFF, unlike seenFlag, whose default is 0.
    std::int16_t unlockFlag = -1;
    std::int16_t seenFlag = 0;
};

inline std::vector<std::uint8_t> shopSupportLineupFile(const std::vector<ShopSupportLineupFields>& rows)
{
    ByteWriter w;
    for (const ShopSupportLineupFields& row : rows)
        w.u16(row.kind).u16(row.level).u16(static_cast<std::uint16_t>(row.unlockFlag))
            .u16(static_cast<std::uint16_t>(row.seenFlag));
    return w.bytes();
}

// Sub-file 25, the gacha's prizes (8-byte records).
struct GachaPrizeFields {
    std::uint16_t item = 0;
    std::uint16_t bound = 0; // cumulative weight
    std::uint16_t rarity = 0;
};

// The bounds are not summed here: weights 10, 30 and 60 must be passed as 10, 40 and 100. The zero
// word at +2 puts bound at +4 and rarity at +6.
inline std::vector<std::uint8_t> gachaPrizeFile(const std::vector<GachaPrizeFields>& rows)
{
    ByteWriter w;
    for (const GachaPrizeFields& row : rows)
        w.u16(row.item).u16(0).u16(row.bound).u16(row.rarity);
    return w.bytes();
}

} // namespace testsupport
