// One item instance: the 164-byte value held in the bag, the storage, a
// character's equipment, a thrown item, a map object and the save data.
// Records are always copied by value; the definition they name lives in the
// item definition table (ItemTables.h).
//
// Layout (little-endian, also the save format):
//   0 u16 id         2 u8 damaged      3 i8 level     4 i32 money
//   8 u16 abilities[8]                 24 u8 equipped 25 u8 mark
//  26 u8 mark2      27 u8 (zero)      28 i16 extraSlots
//  30 i16 priceAdjust                 32 i16 price2Adjust
//  34 u8 reserved[130], zero in every record the game makes, copied along
#pragma once

#include <cstddef>
#include <cstdint>

struct ItemRecord {
    static constexpr std::size_t kSize = 164;
    static constexpr int kAbilitySlots = 8;
    static constexpr std::uint16_t kMoneyItemId = 276;
    static constexpr std::int32_t kMoneyMax = 999999;
    static constexpr int kLevelMax = 99;

    std::uint16_t id;
    std::uint8_t damaged;
    std::int8_t level;
    std::int32_t money;
    std::uint16_t abilities[kAbilitySlots];
    std::uint8_t equipped;
    std::uint8_t mark;
    std::uint8_t mark2;
    std::uint8_t zero27;
    std::int16_t extraSlots;
    std::int16_t priceAdjust;
    std::int16_t price2Adjust;
    std::uint8_t reserved[130];

    ItemRecord() { Clear(); }

    // All 164 bytes to zero.
    void Clear();
    void Reset() { Clear(); }

    // Clears the record, stores id and puts the definition's default ability in
    // slot 0 when CanSetAbility (0, it) accepts it. Registers nothing.
    void InitFromId(std::uint16_t itemId);
    // InitFromId; with registerItem the id is marked as obtained in the game
    // progress and equipment of class 1 or 2 is offered to both best-item records.
    void Create(std::uint16_t itemId, bool registerItem);
    // Copies the definition of this record's id (definition 0 for an id past the table).
    void CopyDefinition(struct ItemDefinition* out) const;

    // Statistic bonuses: the definition's value plus the level where the kind
    // earns it (atk: kind 1; int: kinds 1, 2; def and res: kind 3).
    std::uint16_t GetAtk() const;
    std::uint16_t GetInt() const;
    std::uint16_t GetDef() const;
    std::uint16_t GetRes() const;
    std::uint16_t GetSpd() const;
    std::uint16_t GetCap() const;

    // Kinds 1 and 2 are class 1, kind 3 class 2, every other kind class 0.
    int GetClass() const;
    bool IsEquipment() const;  // kinds 1 to 3
    bool CanBeDamaged() const; // not kind 5 nor kinds 11 to 16

    bool IsDamaged() const { return damaged != 0; }
    // On: sets the mark unless already set or the item can never be damaged.
    // Off: clears it only when it is exactly 1.
    void SetDamaged(bool on);

    // The equipped mark, honoured for kinds 1 to 3 only.
    bool IsEquipped() const;
    // False when not equipped, or when damaged and not forced; else takes it off.
    bool Unequip(bool force);

    int GetLevel() const { return level; }
    // Stores the level clamped to 0..99; with record, equipment of class 1 or
    // 2 is then offered to both best-item records.
    void SetLevel(int value, bool record);
    // Stores n clamped to 0..999,999.
    void SetMoneyAmount(std::int64_t n);

    bool GetMark() const { return mark != 0; }
    void SetMark(std::uint8_t value) { mark = value; }
    bool GetMark2() const { return mark2 != 0; }
    void SetMark2(std::uint8_t value) { mark2 = value; }

    // Usable ability slots: the definition's base slots plus extraSlots, 0..8.
    int GetSlotCount() const;
    int GetExtraSlots() const { return extraSlots; }
    // True while base plus extra slots is below 8.
    bool CanGainSlot() const;
    // Slot i (0 for i of 8 or more); unless raw, 0 for a slot past the usable count.
    std::uint16_t GetAbility(int i, bool raw) const;
    // Filled slots among the usable ones.
    int CountAbilities() const;
    // The slot, kind, duplicate and exclusive-pair rules for putting ability in slot i.
    bool CanSetAbility(int i, std::uint16_t ability) const;
    // Stores the ability when CanSetAbility accepts it; returns that answer.
    bool SetAbility(int i, std::uint16_t ability);
    // Closes up the empty usable slots, keeping the order.
    void PackAbilities();
    // i when slot i holds an ability, else the first empty usable slot, else i.
    int FindFreeSlot(int i) const;

    // The display name: the definition's name, with "+" or "-" and the level
    // in wide digits when the level is not 0. Always terminated within size;
    // a null buffer does nothing.
    void FormatName(char* buffer, std::size_t size) const;

    // Shop prices: 1 for a damaged item, else the definition's price plus the
    // adjustment, clamped to 1..9,999,999.
    std::uint16_t GetPrice() const;
    std::uint16_t GetPrice2() const;

    // Equality for stacking: id, damaged (as a truth value), level, money,
    // equipped (as IsEquipped), both marks, the usable slot count and the
    // eight raw ability slots.
    bool Equals(const ItemRecord& other) const;

    // The best-item rules, applied to a stored record by the game progress.
    // Only a candidate of class 1 or 2 counts. KeepHighest replaces an empty
    // record, a lower level, or an equal level with a lower definition atk,
    // and sets statistics counter 10 to the new level; KeepLowest is the
    // mirror image with counter 11. Ties keep the stored record.
    void KeepHighest(ItemRecord candidate);
    void KeepLowest(ItemRecord candidate);

    // The record as its 164 stored bytes, and back (field by field).
    void WriteBytes(std::uint8_t* out) const;
    void ReadBytes(const std::uint8_t* in);
};

static_assert(sizeof(ItemRecord) == ItemRecord::kSize);
static_assert(offsetof(ItemRecord, money) == 4);
static_assert(offsetof(ItemRecord, abilities) == 8);
static_assert(offsetof(ItemRecord, equipped) == 24);
static_assert(offsetof(ItemRecord, extraSlots) == 28);
static_assert(offsetof(ItemRecord, price2Adjust) == 32);
static_assert(offsetof(ItemRecord, reserved) == 34);

// a + b clamped to 0..99.
int itemClampLevel(int a, int b);

// Marks the id as obtained in the game progress (once).
void itemMarkObtained(std::uint16_t id);
// Offers equipment of class 1 or 2 to both best-item records of the progress.
void itemOfferBestItems(const ItemRecord& record);
