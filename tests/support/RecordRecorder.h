// A recording fake of every group of the record services for tests: it keeps
// what it is given (character and item images as bytes) and answers from
// that. A test installs it for the groups it wants to script or read
// (systemtest::Records installs it for all of them); the game never does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GameLayer/system/RecordServices.h"

// Keeps what it is given. Its fields are public: a test sets them and reads
// what the records wrote.
class RecordRecorder final : public PlayerServices,
                            public ItemServices,
                            public GrowthServices,
                            public BossServices,
                            public BattleFacts,
                            public FrameworkServices,
                            public CardParamServices {
public:
    // Gives both stocks their fixed capacity; the other containers are sized by their initializers
    // below.
    RecordRecorder();

    // Player and tables.
    std::vector<std::uint8_t> playerImage = std::vector<std::uint8_t>(kPcChrImageSize);
    std::uint64_t omoi = 0;
    int chrIdOfPlayer = 1;
    std::string name;
    std::string supportName;
    // setPlayerTraining ignores a param outside 0 to 5 and clamps the value to 0..9999; a direct
    // write by a test does neither.
    int training[6] = {};
    int heart = 0;
    std::map<int, int> skillPercents;                      // ability code -> percentage
    // An unknown id answers 0 for both kind and group.
    std::map<std::uint16_t, std::pair<int, int>> skills; // id -> {kind, group}
    std::map<int, std::string> nameTable;                  // character id -> name
    // The next three are returned unchanged by the count methods, so a test can move a limit
    // without building any table.
    int enemyKinds = 200;
    int itemDefinitions = 1500;
    int supportRecords = 30;

    // Items, stocks, money.
    std::vector<std::uint8_t> bag = std::vector<std::uint8_t>(kBagCapacity * kItemImageSize);
    // One count for each kItemImageSize-byte record of bag; exportBag and importBag move the two
    // together.
    std::vector<std::uint16_t> bagCounts = std::vector<std::uint16_t>(kBagCapacity);
    std::vector<std::uint8_t> storage = std::vector<std::uint8_t>(kStorageCapacity * kItemImageSize);
    std::vector<std::uint16_t> storageCounts = std::vector<std::uint16_t>(kStorageCapacity);
    // setMoney caps what it stores here, but money() returns the field as it is, so a test can set
    // a larger sum directly.
    std::uint64_t wallet = 0;
    // ids and counts run in parallel: counts[i] belongs to ids[i], and both must keep the same
    // length because importStockIds indexes one by the size of the other. stackable is passed
    // through by exportStock and importStock, while importStockIds sets it to 1.
    struct Stock {
        std::vector<std::uint16_t> ids;
        std::vector<std::uint16_t> counts;
        std::uint8_t stackable = 0;
    };
    Stock stocks[2];

    // Replaced as a whole by setGrowthValues; there is no merging of single values.
    GrowthSaveValues growth{};

    // Great bosses.
    std::map<int, int> bossIds;      // index -> character id
    std::vector<std::uint8_t> bossRecords = std::vector<std::uint8_t>(kBossRecordsImageSize);
    // Counts resetHead calls; the record passed in is left unchanged.
    int headResets = 0;

    // Characters in battle, by address.
    struct Fighter {
        // These zeros are also the answer for a character that has no entry in fighters.
        int kind = 0;
        int chrId = 0;
        std::uint64_t damage = 0;
        std::uint64_t hp = 0;
        std::uint64_t maxHp = 0;
        int enemyKind = 0;
    };
    // Only the address serves as key and the character is never dereferenced, so a test may use
    // any distinct pointer. An entry outlives its character: erase it before the address is used
    // again for another.
    std::map<const CHR_BASE*, Fighter> fighters;
    // Independent of fighters: a boss set here still reports zeros until it gets an entry there.
    const CHR_BASE* slot1Boss = nullptr;

    // Framework.
    std::vector<int> languageSwitches;
    // The parts asked for, in call order, repeats included.
    std::vector<int> partShifts;

    // Shared by systemParam and setSystemParam; a number never set reads as 0.
    std::map<int, std::int32_t> cardParams;

    void writePlayerImage(std::uint8_t* out) override;
    void readPlayerImage(const std::uint8_t* in) override;
    std::uint64_t playerOmoi() override { return omoi; }
    int playerChrId() override { return chrIdOfPlayer; }
    // The pointer leads into name and is good only until name changes, for example through
    // setPlayerNameFromTable.
    const char* playerName() override { return name.c_str(); }
    void setPlayerNameFromTable() override;
    // A null text is stored as empty, since a std::string must not be assigned from a null
    // pointer.
    void setSupportName(const char* text) override { supportName = text != nullptr ? text : ""; }
    void setPlayerTraining(int param, int value) override;
    int playerHeart() override { return heart; }
    bool playerSkillPercent(int abilityCode, int* percent) override;
    int skillKind(std::uint16_t skillId) override;
    int skillGroup(std::uint16_t skillId) override;
    int enemyKindCount() override { return enemyKinds; }
    int itemDefinitionCount() override { return itemDefinitions; }
    int supportRecordCount() override { return supportRecords; }

    void exportBag(std::uint8_t* records, std::uint16_t* counts) override;
    void importBag(const std::uint8_t* records, const std::uint16_t* counts) override;
    void exportStorage(std::uint8_t* records, std::uint16_t* counts) override;
    void importStorage(const std::uint8_t* records, const std::uint16_t* counts) override;
    std::uint64_t money() override { return wallet; }
    void setMoney(std::uint64_t amount) override;
    void exportStock(int stock, std::uint16_t* ids, std::uint16_t* counts, std::uint8_t* stackable) override;
    void importStock(int stock, const std::uint16_t* ids, const std::uint16_t* counts,
                     std::uint8_t stackable) override;
    void importStockIds(int stock, const std::uint16_t* ids) override;

    GrowthSaveValues growthValues() override { return growth; }
    void setGrowthValues(const GrowthSaveValues& values) override { growth = values; }

    int bossChrId(int n) override;
    // Relies on bossIndexOf returning 0 for no match, so real bosses need an index other than 0 in
    // bossIds.
    bool isBoss(int chrId) override { return bossIndexOf(chrId) != 0; }
    int bossIndexOf(int chrId) override;
    void resetHead(VorlanthRecord& head) override;
    void saveBossRecords(std::uint8_t* out) override;
    void loadBossRecords(const std::uint8_t* in) override;

    // This and the next five look the character up anew on each call, so a change to fighters
    // shows at once.
    int mapObjectKind(const CHR_BASE* character) override { return fighter(character).kind; }
    int chrId(const CHR_BASE* character) override { return fighter(character).chrId; }
    std::uint64_t recordedDamage(const CHR_BASE* character) override { return fighter(character).damage; }
    std::uint64_t hp(const CHR_BASE* character) override { return fighter(character).hp; }
    std::uint64_t maxHp(const CHR_BASE* character) override { return fighter(character).maxHp; }
    int enemyKind(const CHR_BASE* character) override { return fighter(character).enemyKind; }
    const CHR_BASE* bossInSlot1() override { return slot1Boss; }

    void setLanguageSwitch(int on) override { languageSwitches.push_back(on); }
    bool partShift(int part) override
    {
        // Logs the request and then reports success whatever the part.
        partShifts.push_back(part);
        return true;
    }

    std::int32_t systemParam(int n) override;
    void setSystemParam(int n, std::int32_t value) override { cardParams[n] = value; }

private:
    // Returns a copy, so an unknown character can be answered with defaults without adding an
    // entry to the map.
    Fighter fighter(const CHR_BASE* character) const;
};

// The process's one recorder.
RecordRecorder& recordRecorder();
