// The four item tables of the master data: item definitions, abilities,
// ability-to-skill links and presents. Each is filled once at boot by its
// handler from a sub-file of the master table and read by id; an id outside
// a table falls back to record 0 (row 0, entry 0), so no lookup fails.
//
// Rows are fixed-width little-endian records whose layout is the sub-file's:
// a handler copies whole records and nothing else reads the file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "table rows are read in place as little-endian records");

// One item id's definition (244 bytes).
struct ItemDefinition {
    static constexpr std::size_t kSize = 244;
    static constexpr std::size_t kEffectSize = 12;

    char name[64];          // Shift-JIS display name
    char text[128];         // description
    std::uint8_t kind;
    std::uint8_t unread193[3];
    std::int16_t hitSound;  // -1 none
    std::uint16_t model;    // model of the item lying on the map
    std::uint16_t atk;
    std::uint16_t int_;
    std::uint16_t def;
    std::uint16_t res;
    std::uint16_t spd;
    std::uint16_t cap;
    std::uint8_t unread212[6];
    std::uint16_t defaultAbility;
    std::uint8_t baseSlots;
    std::uint8_t unread221[3];
    std::uint8_t effect[kEffectSize]; // use effect block: u16 code first
    std::int16_t price;
    std::int16_t price2;
    std::int16_t visualEffect; // 0 or less plays nothing
    std::uint16_t strengthenPrice; // the blacksmith's price of a level

    int GetKind() const { return kind; }
    // The texts end at their terminator or at the end of their field.
    std::string_view GetName() const;
    std::string_view GetText() const;
    void GetEffect(std::uint8_t* out) const; // copies the 12-byte block
    std::uint16_t GetEffectCode() const;
    int GetSlotByte() const { return baseSlots; }
    std::uint16_t GetModel() const { return model; }
    std::int16_t GetHitSound() const { return hitSound; }
    std::int16_t GetVisualEffect() const { return visualEffect; }
    std::uint16_t GetStrengthenPrice() const { return strengthenPrice; }
};
static_assert(sizeof(ItemDefinition) == ItemDefinition::kSize);
static_assert(offsetof(ItemDefinition, kind) == 192);
static_assert(offsetof(ItemDefinition, hitSound) == 196);
static_assert(offsetof(ItemDefinition, atk) == 200);
static_assert(offsetof(ItemDefinition, defaultAbility) == 218);
static_assert(offsetof(ItemDefinition, baseSlots) == 220);
static_assert(offsetof(ItemDefinition, effect) == 224);
static_assert(offsetof(ItemDefinition, price) == 236);
static_assert(offsetof(ItemDefinition, strengthenPrice) == 242);

// One ability (164 bytes); the screens read the texts and values in front.
struct AbilityRecord {
    static constexpr std::size_t kSize = 164;

    std::uint8_t screenData[160];
    std::uint8_t kindA;      // the one item kind allowed; 0 = any
    std::uint8_t kindB;      // a second allowed kind; 0 = none
    std::uint16_t iconGroup; // 1..4, for abilities on items of kind 22
};
static_assert(sizeof(AbilityRecord) == AbilityRecord::kSize);
static_assert(offsetof(AbilityRecord, iconGroup) == 162);

// An ability's link to a skill of the skill table.
struct AbilitySkillEntry {
    std::uint16_t ability;
    std::uint16_t skill;
};
static_assert(sizeof(AbilitySkillEntry) == 4);

// A present row (44 bytes), read by key and column.
struct PresentRow {
    static constexpr std::size_t kSize = 44;
    static constexpr int kShortColumns = 11;
    static constexpr int kLongColumns = 5;

    std::uint16_t key; // an item id
    std::uint16_t values[kShortColumns];
    std::int32_t longValues[kLongColumns];
};
static_assert(sizeof(PresentRow) == PresentRow::kSize);
static_assert(offsetof(PresentRow, longValues) == 24);

constexpr int kItemDefinitionCapacity = 1500;
constexpr int kAbilityCapacity = 1000;
constexpr int kAbilitySkillCapacity = 200; // entry 0 plus 199 from the file
constexpr int kPresentCapacity = 200;

// Handlers of the master-table sub-files 0, 1, 2 and 33. Each refuses a null
// block, a length of 0 or one that is no multiple of its record size (the
// table keeps what it had); otherwise it clears the table, copies the records
// (the ability-skill links after the zero entry 0) up to the table's capacity
// (a longer sub-file keeps its first records) and sets the count.
bool itemLoadDefinitions(const void* block, std::int32_t length);
bool itemLoadAbilities(const void* block, std::int32_t length);
bool itemLoadAbilitySkills(const void* block, std::int32_t length);
bool itemLoadPresents(const void* block, std::int32_t length);

// Empties the definition and ability tables (the game's full reset); the
// ability-skill and present tables stay.
void itemResetTables();

// The definition of id; definition 0 when id is not below the count.
const ItemDefinition& itemGetDefinition(std::uint32_t id);
void itemCopyDefinition(ItemDefinition* out, std::uint32_t id);
int itemGetDefinitionCount();

// The ability record of id; record 0 when id is not below the count.
const AbilityRecord& itemGetAbility(std::uint32_t id);
void itemCopyAbility(AbilityRecord* out, std::uint32_t id);
int itemGetAbilityCount();

// The first entry (0 to count-1) naming the ability; entry 0 when none does.
AbilitySkillEntry itemAbilitySkill(std::uint16_t ability);

// Present values of the first row whose key matches (row 0 when none does):
// short column 0..10, long column 0..4 (sign-extended); a column outside the
// row reads 0. itemPresentRow gives the row index, 0xFFFF when none matches.
std::uint16_t itemPresentValue(std::uint16_t key, int column);
std::int64_t itemPresentLong(std::uint16_t key, int column);
std::uint16_t itemPresentRow(std::uint16_t key);
