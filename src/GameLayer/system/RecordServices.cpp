#include "GameLayer/system/RecordServices.h"

#include <algorithm>
#include <cstring>

#include "ApplicationLayer/Win32/Store/Achievements.h"
#include "GameLayer/chr/ChrRecordServices.h"
#include "GameLayer/chr/GrowthRecordServices.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/item/ItemRecordServices.h"
#include "GameLayer/system/RecordStandIn.h"

namespace {

// The store client itself.
class StoreClientServices final : public StoreServices {
public:
    int trophyCreate() override { return ::trophyCreate(); }
    int trophyIsReady() override { return ::trophyIsReady(); }
    int trophyQueueUnlock(int id) override { return ::trophyQueueUnlock(id); }
    bool steamSetAchievement(int id) override { return ::steamSetAchievement(id); }
    bool trophyUnlockAllClear() override { return ::trophyUnlockAllClear(); }
};

StoreClientServices g_storeClient;

// The great-boss records of the character layer.
class CharacterBossServices final : public BossServices {
public:
    int bossChrId(int n) override { return chrGetVorlanthChrId(n); }
    bool isBoss(int chrId) override { return chrIsVorlanth(chrId); }
    int bossIndexOf(int chrId) override { return chrGetVorlanthIndex(chrId); }
    void resetHead(VorlanthRecord& head) override { head.Reset(); }
    void saveBossRecords(std::uint8_t* out) override { vorlanthRecordTable().SaveTo(out); }
    void loadBossRecords(const std::uint8_t* in) override { vorlanthRecordTable().LoadFrom(in); }
};

CharacterBossServices g_characterBosses;

PlayerServices* g_player = nullptr;
ItemServices* g_items = nullptr;
GrowthServices* g_growth = nullptr;
BossServices* g_bosses = nullptr;
BattleFacts* g_battle = nullptr;
FrameworkServices* g_framework = nullptr;
StoreServices* g_store = nullptr;
CardParamServices* g_cardParams = nullptr;

template <typename Group>
Group& orDefault(Group* installed)
{
    if (installed != nullptr)
        return *installed;
    return recordStandIn();
}

void copyImages(std::uint8_t* out, const std::vector<std::uint8_t>& from)
{
    std::memcpy(out, from.data(), from.size());
}

} // namespace

RecordStandIn& recordStandIn()
{
    static RecordStandIn standIn;
    return standIn;
}

PlayerServices& playerServices() { return g_player != nullptr ? *g_player : characterPlayerServices(); }
ItemServices& itemServices() { return g_items != nullptr ? *g_items : itemBoxServices(); }
GrowthServices& growthServices() { return g_growth != nullptr ? *g_growth : growthStateServices(); }
BossServices& bossServices() { return g_bosses != nullptr ? *g_bosses : g_characterBosses; }
BattleFacts& battleFacts() { return g_battle != nullptr ? *g_battle : characterBattleFacts(); }
FrameworkServices& frameworkServices() { return orDefault(g_framework); }
StoreServices& storeServices() { return g_store != nullptr ? *g_store : g_storeClient; }
CardParamServices& cardParamServices() { return orDefault(g_cardParams); }

void installPlayerServices(PlayerServices* services) { g_player = services; }
void installItemServices(ItemServices* services) { g_items = services; }
void installGrowthServices(GrowthServices* services) { g_growth = services; }
void installBossServices(BossServices* services) { g_bosses = services; }
void installBattleFacts(BattleFacts* services) { g_battle = services; }
void installFrameworkServices(FrameworkServices* services) { g_framework = services; }
void installStoreServices(StoreServices* services) { g_store = services; }
void installCardParamServices(CardParamServices* services) { g_cardParams = services; }

// ---- the stand-in ------------------------------------------------------------------------------

RecordStandIn::RecordStandIn()
{
    stocks[kPartyStock].ids.assign(kPartyStockCapacity, 0);
    stocks[kPartyStock].counts.assign(kPartyStockCapacity, 0);
    stocks[kOwnedStock].ids.assign(kOwnedStockCapacity, 0);
    stocks[kOwnedStock].counts.assign(kOwnedStockCapacity, 0);
}

void RecordStandIn::writePlayerImage(std::uint8_t* out) { copyImages(out, playerImage); }

void RecordStandIn::readPlayerImage(const std::uint8_t* in) { playerImage.assign(in, in + kPcChrImageSize); }

void RecordStandIn::setPlayerNameFromTable()
{
    auto entry = nameTable.find(chrIdOfPlayer);
    name = entry != nameTable.end() ? entry->second : std::string();
}

void RecordStandIn::setPlayerTraining(int param, int value)
{
    if (param >= 0 && param < 6)
        training[param] = std::clamp(value, 0, 9999);
}

bool RecordStandIn::playerSkillPercent(int abilityCode, int* percent)
{
    auto entry = skillPercents.find(abilityCode);
    if (entry == skillPercents.end())
        return false;
    *percent = entry->second;
    return true;
}

int RecordStandIn::skillKind(std::uint16_t skillId)
{
    auto entry = skills.find(skillId);
    return entry != skills.end() ? entry->second.first : 0;
}

int RecordStandIn::skillGroup(std::uint16_t skillId)
{
    auto entry = skills.find(skillId);
    return entry != skills.end() ? entry->second.second : 0;
}

void RecordStandIn::exportBag(std::uint8_t* records, std::uint16_t* counts)
{
    copyImages(records, bag);
    std::copy(bagCounts.begin(), bagCounts.end(), counts);
}

void RecordStandIn::importBag(const std::uint8_t* records, const std::uint16_t* counts)
{
    bag.assign(records, records + bag.size());
    bagCounts.assign(counts, counts + kBagCapacity);
}

void RecordStandIn::exportStorage(std::uint8_t* records, std::uint16_t* counts)
{
    copyImages(records, storage);
    std::copy(storageCounts.begin(), storageCounts.end(), counts);
}

void RecordStandIn::importStorage(const std::uint8_t* records, const std::uint16_t* counts)
{
    storage.assign(records, records + storage.size());
    storageCounts.assign(counts, counts + kStorageCapacity);
}

void RecordStandIn::setMoney(std::uint64_t amount) { wallet = std::min<std::uint64_t>(amount, 9'999'999); }

void RecordStandIn::exportStock(int stock, std::uint16_t* ids, std::uint16_t* counts, std::uint8_t* stackable)
{
    const Stock& s = stocks[stock == kPartyStock ? 0 : 1];
    std::copy(s.ids.begin(), s.ids.end(), ids);
    std::copy(s.counts.begin(), s.counts.end(), counts);
    *stackable = s.stackable;
}

void RecordStandIn::importStock(int stock, const std::uint16_t* ids, const std::uint16_t* counts,
                                std::uint8_t stackable)
{
    Stock& s = stocks[stock == kPartyStock ? 0 : 1];
    s.ids.assign(ids, ids + s.ids.size());
    s.counts.assign(counts, counts + s.counts.size());
    s.stackable = stackable;
}

void RecordStandIn::importStockIds(int stock, const std::uint16_t* ids)
{
    Stock& s = stocks[stock == kPartyStock ? 0 : 1];
    s.ids.assign(ids, ids + s.ids.size());
    for (std::size_t i = 0; i < s.ids.size(); ++i)
        s.counts[i] = s.ids[i] != 0 ? 1 : 0;
    s.stackable = 1;
}

int RecordStandIn::bossChrId(int n)
{
    auto entry = bossIds.find(n);
    return entry != bossIds.end() ? entry->second : 0;
}

int RecordStandIn::bossIndexOf(int id)
{
    for (const auto& [index, bossId] : bossIds)
        if (bossId == id && id != 0)
            return index;
    return 0;
}

void RecordStandIn::resetHead(VorlanthRecord&) { ++headResets; }

void RecordStandIn::saveBossRecords(std::uint8_t* out) { copyImages(out, bossRecords); }

void RecordStandIn::loadBossRecords(const std::uint8_t* in) { bossRecords.assign(in, in + kBossRecordsImageSize); }

RecordStandIn::Fighter RecordStandIn::fighter(const CHR_BASE* character) const
{
    auto entry = fighters.find(character);
    return entry != fighters.end() ? entry->second : Fighter{};
}

std::int32_t RecordStandIn::systemParam(int n)
{
    auto entry = cardParams.find(n);
    return entry != cardParams.end() ? entry->second : 0;
}
