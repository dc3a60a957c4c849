/*
 * Decides who answers each group of questions the game records ask. Every group has a pointer that
 * starts as null; its accessor returns the installed object if there is one, else the owner's
 * default. The store and great-boss defaults are thin adapters defined here, while the other six
 * come from their owners' modules. The choice is made on each accessor call, so an install takes
 * effect from the next call on.
 */
#include "GameLayer/system/RecordServices.h"

#include <algorithm>
#include <cstring>

#include "ApplicationLayer/Win32/Store/Achievements.h"
#include "GameLayer/chr/ChrRecordServices.h"
#include "GameLayer/chr/GrowthRecordServices.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/item/ItemRecordServices.h"
#include "GameLayer/system/GameFramework.h"
#include "GameLayer/system/database/DataBaseSave.h"

namespace {

// The store client itself.
class StoreClientServices final : public StoreServices {
public:
    // The leading :: is needed in these forwards: without it the name would find the member itself
    // and the call would recurse without end.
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
    // Both directions go through the one shared record table, so loading replaces state that the
    // character layer uses as well, not a private copy.
    void saveBossRecords(std::uint8_t* out) override { vorlanthRecordTable().SaveTo(out); }
    void loadBossRecords(const std::uint8_t* in) override { vorlanthRecordTable().LoadFrom(in); }
};

CharacterBossServices g_characterBosses;

// These pointers do not own their objects. An installed object must stay alive until it is
// replaced or null is installed.
PlayerServices* g_player = nullptr;
ItemServices* g_items = nullptr;
GrowthServices* g_growth = nullptr;
BossServices* g_bosses = nullptr;
BattleFacts* g_battle = nullptr;
FrameworkServices* g_framework = nullptr;
StoreServices* g_store = nullptr;
CardParamServices* g_cardParams = nullptr;

} // namespace

// A reference obtained here is not updated by a later install, so fetch it again for each use
// instead of storing it across installs.
PlayerServices& playerServices() { return g_player != nullptr ? *g_player : characterPlayerServices(); }
ItemServices& itemServices() { return g_items != nullptr ? *g_items : itemBoxServices(); }
GrowthServices& growthServices() { return g_growth != nullptr ? *g_growth : growthStateServices(); }
BossServices& bossServices() { return g_bosses != nullptr ? *g_bosses : g_characterBosses; }
BattleFacts& battleFacts() { return g_battle != nullptr ? *g_battle : characterBattleFacts(); }
FrameworkServices& frameworkServices() { return g_framework != nullptr ? *g_framework : gameFrameworkServices(); }
StoreServices& storeServices() { return g_store != nullptr ? *g_store : g_storeClient; }
// This default arrives as a pointer, unlike the others, and must be non-null whenever no card
// service is installed.
CardParamServices& cardParamServices() { return g_cardParams != nullptr ? *g_cardParams : *dbCardParamServices(); }

// The installers do not return the previous object, so nested replacements cannot be undone one by
// one; null goes straight back to the default.
void installPlayerServices(PlayerServices* services) { g_player = services; }
void installItemServices(ItemServices* services) { g_items = services; }
void installGrowthServices(GrowthServices* services) { g_growth = services; }
void installBossServices(BossServices* services) { g_bosses = services; }
void installBattleFacts(BattleFacts* services) { g_battle = services; }
void installFrameworkServices(FrameworkServices* services) { g_framework = services; }
void installStoreServices(StoreServices* services) { g_store = services; }
void installCardParamServices(CardParamServices* services) { g_cardParams = services; }
