// A world of characters for the tests: the character, skill and item tables
// filled from named fields, the static characters fresh, a recorder for what
// they present.
//
// Skills: skill id 300 + k carries ability key k (its values are set per
// test through abilitySkill); ids below 300 are plain skills.
// Items: 1 the default weapon of character 1 (kind 1, ATK 20, four slots),
// 2 a sword of kind 23 (ATK 40), 3 a ring (kind 3, DEF 5, two slots),
// 295 the omoi keeper (kind 3), 7 a linked item; abilities 0..119 accept any kind.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ChrTestWorld.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "support/ItemTableWriter.h"
#include "support/PresentationRecorder.h"

constexpr int kAbilitySkillBase = 300;

class CharacterWorld : public ChrTestWorld {
protected:
    CharacterWorld()
    {
        resetCharacters();
        skills_.resize(620);
        loadItems();
        shown.name(chrGetPlayer(), "player");
        for (int i = 0; i < kSupportSlots; ++i)
            shown.name(chrGetSupport(i), "support" + std::to_string(i));
        shown.name(chrGetGhost(), "ghost");
        setParam(249, 300); // every derived statistic may reach three times its stored value
    }
    ~CharacterWorld() override { resetCharacters(); }

    static void resetCharacters()
    {
        *chrGetPlayer() = PC_CHR();
        for (int i = 0; i < kSupportSlots; ++i)
            *chrGetSupport(i) = SUP_CHR();
        *chrGetGhost() = SUP_CHR();
        for (int i = 0; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        chrSetCurrentSupport(0);
        itemBoxResetAll();
        itemResetTables();
    }

    // The record of skill id; reload with loadSkillTable after changes.
    testsupport::SkillRecordFields& skill(int id) { return skills_.at(static_cast<std::size_t>(id)); }
    // The skill carrying ability key k, with values by statistic kind.
    testsupport::SkillRecordFields& abilitySkill(int k) { return skill(kAbilitySkillBase + k); }
    void loadSkillTable()
    {
        for (int k = 0; k < 120; ++k)
            abilitySkill(k).abilityKey = static_cast<std::uint16_t>(k);
        loadSkills(skills_);
    }

    void loadItems()
    {
        std::vector<testsupport::ItemDefinitionFields> items(300);
        items[1].kind = 1;
        items[1].atk = 20;
        items[1].baseSlots = 4;
        items[2].kind = 23;
        items[2].atk = 40;
        items[2].baseSlots = 4;
        items[3].kind = 3;
        items[3].def = 5;
        items[3].baseSlots = 2;
        items[7].kind = 6;
        items[295].kind = 3;
        itemData_ = testsupport::itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(itemData_.data(), static_cast<std::int32_t>(itemData_.size())));
        std::vector<testsupport::AbilityFields> abilities(120);
        abilityData_ = testsupport::abilityFile(abilities);
        ASSERT_TRUE(itemLoadAbilities(abilityData_.data(), static_cast<std::int32_t>(abilityData_.size())));
    }

    static ItemRecord item(std::uint16_t id, std::initializer_list<std::uint16_t> abilities = {})
    {
        ItemRecord record;
        record.InitFromId(id);
        int slot = 0;
        for (std::uint16_t a : abilities)
            EXPECT_TRUE(record.SetAbility(slot++, a)) << "ability " << a << " on item " << id;
        return record;
    }

    // A fresh enemy in map slot i: kind 3, map-object kind 3, hit points hp of max.
    static CHR_BASE& enemy(int slot, int chrId, std::uint64_t hp, std::uint64_t maxHp)
    {
        CHR_BASE& e = *mapGetChrSlot(slot);
        e.PrepareSetup();
        e.SetKind(kChrEnemy);
        e.SetObjKind(3);
        e.SetChrId(chrId);
        e.SetBaseMaxHp(maxHp);
        e.SetHp(hp, 0);
        e.SetCapacity(8);
        return e;
    }

    testsupport::PresentationRecorder shown;

private:
    std::vector<testsupport::SkillRecordFields> skills_;
    std::vector<std::uint8_t> itemData_;
    std::vector<std::uint8_t> abilityData_;
};
