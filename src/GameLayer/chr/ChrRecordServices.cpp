#include "GameLayer/chr/ChrRecordServices.h"

#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrImage.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/ItemTables.h"

namespace {

// A skill's group is the first skill of its replacement chain; an enemy's
// kind is its character id when the monster dictionary lists it. The number
// of enemy kinds is the monster dictionary's record count.
class CharacterPlayer final : public PlayerServices {
public:
    void writePlayerImage(std::uint8_t* out) override { pcChrWriteImage(*chrGetPlayer(), out); }
    void readPlayerImage(const std::uint8_t* in) override { pcChrReadImage(*chrGetPlayer(), in); }
    std::uint64_t playerOmoi() override { return chrGetPlayer()->GetOmoi(); }
    int playerChrId() override { return chrGetPlayer()->GetChrId(); }
    const char* playerName() override { return chrGetPlayer()->GetName(); }
    void setPlayerNameFromTable() override
    {
        PC_CHR* player = chrGetPlayer();
        player->SetName(chrGetName(player->GetChrId()));
    }
    void setSupportName(const char* name) override { chrGetCurrentSupport()->SetName(name != nullptr ? name : ""); }
    void setPlayerTraining(int param, int value) override { chrGetPlayer()->SetTraining(param, value); }
    int playerHeart() override { return chrGetPlayer()->GetHeart(); }
    // The percentage of an ability's skill is its first value.
    bool playerSkillPercent(int abilityCode, int* percent) override
    {
        std::uint16_t id = chrGetPlayer()->FindByAbility(abilityCode);
        if (id == 0)
            return false;
        *percent = skillGetRecord(id).value(0);
        return true;
    }
    int skillKind(std::uint16_t skillId) override { return skillGetRecord(skillId).kind(); }
    int skillGroup(std::uint16_t skillId) override { return skillGroupOf(skillId); }
    int enemyKindCount() override { return enemyDictCount(); }
    int itemDefinitionCount() override { return itemGetDefinitionCount(); }
    int supportRecordCount() override { return chrGetSupRecordCount(); }
};

// A character's hit points are read through its own operations, which are
// not const: they keep the stored points within the maximum.
CHR_BASE& fighter(const CHR_BASE* character) { return *const_cast<CHR_BASE*>(character); }

class CharacterBattleFacts final : public BattleFacts {
public:
    int mapObjectKind(const CHR_BASE* character) override { return character->GetObjKind(); }
    int chrId(const CHR_BASE* character) override { return character->GetChrId(); }
    // A recorded heal is no damage.
    std::uint64_t recordedDamage(const CHR_BASE* character) override
    {
        return character->lastDamage > 0 ? static_cast<std::uint64_t>(character->lastDamage) : 0;
    }
    std::uint64_t hp(const CHR_BASE* character) override { return fighter(character).GetHp(); }
    std::uint64_t maxHp(const CHR_BASE* character) override { return fighter(character).GetMaxHp(); }
    int enemyKind(const CHR_BASE* character) override { return enemyDictKindOf(character->GetChrId()); }
    // Map character slot 1 while it is in use.
    const CHR_BASE* bossInSlot1() override
    {
        const CHR_BASE* slot = mapGetChrSlot(1);
        return slot != nullptr && slot->IsActive() != 0 ? slot : nullptr;
    }
};

CharacterPlayer g_player;
CharacterBattleFacts g_battle;

} // namespace

PlayerServices& characterPlayerServices() { return g_player; }
BattleFacts& characterBattleFacts() { return g_battle; }
