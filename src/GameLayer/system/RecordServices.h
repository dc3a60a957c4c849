// What the game records ask of their neighbours: the player character and
// the character tables, the item containers and the money, the town growth
// state, the great-boss records, the facts of characters in battle, sound and
// the 2D runtime's language switch, the part shift, the store client's
// achievements and the card layer's system parameters.
//
// Each group is a small interface that its owner answers by default: the
// character layer (the player, the great bosses, the characters in battle),
// the item boxes, the town growth state, the game framework, the store client
// and the card database. A test may install its own answer for any group
// (null restores the owner's).
#pragma once

#include <cstddef>
#include <cstdint>

class CHR_BASE;
struct VorlanthRecord;

inline constexpr std::size_t kPcChrImageSize = 7144;
inline constexpr std::size_t kItemImageSize = 164;
inline constexpr std::size_t kBossRecordsImageSize = 8 * 304;
inline constexpr int kBagCapacity = 24;
inline constexpr int kStorageCapacity = 800;
inline constexpr int kPartyStockCapacity = 5;
inline constexpr int kOwnedStockCapacity = 50;

// The six training parameters in their fixed order.
enum TrainingParam : int { kStrength = 0, kMind, kTechnique, kCharm, kSense, kAgility };

// ---- the player character, the skill table and the character tables --------------
class PlayerServices {
public:
    virtual ~PlayerServices() = default;
    // The player as its 7144-byte stored image, and back.
    virtual void writePlayerImage(std::uint8_t* out) = 0;
    virtual void readPlayerImage(const std::uint8_t* in) = 0;
    virtual std::uint64_t playerOmoi() = 0;
    virtual int playerChrId() = 0;
    virtual const char* playerName() = 0;
    // The player's name from the character-name table of its character id.
    virtual void setPlayerNameFromTable() = 0;
    virtual void setSupportName(const char* name) = 0;
    // One training parameter, clamped to 0..9999 by the character.
    virtual void setPlayerTraining(int param, int value) = 0;
    virtual int playerHeart() = 0;
    // The percentage of the player's skill with the ability code; false when
    // the player holds none.
    virtual bool playerSkillPercent(int abilityCode, int* percent) = 0;
    // The kind byte and the group value of a skill record.
    virtual int skillKind(std::uint16_t skillId) = 0;
    virtual int skillGroup(std::uint16_t skillId) = 0;
    virtual int enemyKindCount() = 0;
    virtual int itemDefinitionCount() = 0;
    virtual int supportRecordCount() = 0;
};

// ---- item containers, support-character stocks and money -----------------------------
enum StockKind : int { kPartyStock = 0, kOwnedStock = 1 };

class ItemServices {
public:
    virtual ~ItemServices() = default;
    // The first count records of the bag (24) or the storage (800) as stored
    // images with their counts; importing clears the box first.
    virtual void exportBag(std::uint8_t* records, std::uint16_t* counts) = 0;
    virtual void importBag(const std::uint8_t* records, const std::uint16_t* counts) = 0;
    virtual void exportStorage(std::uint8_t* records, std::uint16_t* counts) = 0;
    virtual void importStorage(const std::uint8_t* records, const std::uint16_t* counts) = 0;
    virtual std::uint64_t money() = 0;
    // Clamped by the wallet to 0..9,999,999.
    virtual void setMoney(std::uint64_t amount) = 0;
    // Party (5) or owned (50) support-character stock: ids, counts and the
    // stackable flag; importing clears the stock first. importStockIds takes
    // one of each id, stackable.
    virtual void exportStock(int stock, std::uint16_t* ids, std::uint16_t* counts, std::uint8_t* stackable) = 0;
    virtual void importStock(int stock, const std::uint16_t* ids, const std::uint16_t* counts,
                             std::uint8_t stackable) = 0;
    virtual void importStockIds(int stock, const std::uint16_t* ids) = 0;
};

// ---- the town growth state -------------------------------------------------------------------
struct GrowthSaveValues {
    std::uint16_t hutCounter;
    std::uint8_t state[6]; // fever count, revenge count, notice kind, notice flag, revenge flag, sixth byte
    std::uint16_t revengeTarget;
};

class GrowthServices {
public:
    virtual ~GrowthServices() = default;
    virtual GrowthSaveValues growthValues() = 0;
    virtual void setGrowthValues(const GrowthSaveValues& values) = 0;
};

// ---- great bosses ------------------------------------------------------------------------------
class BossServices {
public:
    virtual ~BossServices() = default;
    // The character id of great boss n (1-based).
    virtual int bossChrId(int n) = 0;
    virtual bool isBoss(int chrId) = 0;
    // The great-boss index of a character id (0 when it is none).
    virtual int bossIndexOf(int chrId) = 0;
    // Rebuilds the head's part values, flags and HP for its character id.
    virtual void resetHead(VorlanthRecord& head) = 0;
    // The eight great-boss records as their 2432 stored bytes, and back.
    virtual void saveBossRecords(std::uint8_t* out) = 0;
    virtual void loadBossRecords(const std::uint8_t* in) = 0;
};

// ---- characters in battle ---------------------------------------------------------------------
class BattleFacts {
public:
    virtual ~BattleFacts() = default;
    // 1 player, 3 enemy.
    virtual int mapObjectKind(const CHR_BASE* character) = 0;
    virtual int chrId(const CHR_BASE* character) = 0;
    // The 64-bit damage recorded in the character for its last hit.
    virtual std::uint64_t recordedDamage(const CHR_BASE* character) = 0;
    virtual std::uint64_t hp(const CHR_BASE* character) = 0;
    virtual std::uint64_t maxHp(const CHR_BASE* character) = 0;
    // The enemy-kind number of the character's status record.
    virtual int enemyKind(const CHR_BASE* character) = 0;
    // The great boss in character slot 1, null when none.
    virtual const CHR_BASE* bossInSlot1() = 0;
};

// ---- the 2D runtime and the part shift ----------------------------------------------------------
class FrameworkServices {
public:
    virtual ~FrameworkServices() = default;
    virtual void setLanguageSwitch(int on) = 0;
    virtual bool partShift(int part) = 0;
};

// ---- the store client's achievements ----------------------------------------------------------
class StoreServices {
public:
    virtual ~StoreServices() = default;
    virtual int trophyCreate() = 0;
    virtual int trophyIsReady() = 0;
    // 0 queued; -1 refused.
    virtual int trophyQueueUnlock(int id) = 0;
    virtual bool steamSetAchievement(int id) = 0;
    virtual bool trophyUnlockAllClear() = 0;
};

// ---- the card layer's system parameters ------------------------------------------------------
class CardParamServices {
public:
    virtual ~CardParamServices() = default;
    virtual std::int32_t systemParam(int n) = 0;
    virtual void setSystemParam(int n, std::int32_t value) = 0;
};

// The installed answer of each group; null restores the default.
PlayerServices& playerServices();
ItemServices& itemServices();
GrowthServices& growthServices();
BossServices& bossServices();
BattleFacts& battleFacts();
FrameworkServices& frameworkServices();
StoreServices& storeServices();
CardParamServices& cardParamServices();
void installPlayerServices(PlayerServices* services);
void installItemServices(ItemServices* services);
void installGrowthServices(GrowthServices* services);
void installBossServices(BossServices* services);
void installBattleFacts(BattleFacts* services);
void installFrameworkServices(FrameworkServices* services);
void installStoreServices(StoreServices* services);
void installCardParamServices(CardParamServices* services);

