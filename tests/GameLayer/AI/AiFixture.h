// A world for the AI tests: the battle world (a walled 12 x 12 room, the
// static characters, the recorder) with the AI's tables loaded from named
// fields: status records by character id, condition rows, and the rule
// blocks of great boss 1 (character id 20 unless a test says otherwise).
#pragma once

#include <vector>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/battle/BattleFixture.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "support/AiRuleWriters.h"
#include "support/BossChain.h"
#include "support/ChrTableWriters.h"

constexpr int kBossChrId = 20;

class AiWorld : public BattleWorld {
protected:
    AiWorld()
    {
        aiClearRules();
        aiClearConditionRows();
        records_.resize(kBossChrId + 2);
        records_[kBossChrId].bossIndex = 1;
        loadStatus();
    }
    ~AiWorld() override
    {
        aiClearRules();
        aiClearConditionRows();
    }

    // Status record of character id; reload with loadStatus after changes.
    testsupport::StatusRecordFields& status(int id)
    {
        if (static_cast<std::size_t>(id) >= records_.size())
            records_.resize(static_cast<std::size_t>(id) + 1);
        return records_[static_cast<std::size_t>(id)];
    }
    void loadStatus() { statusRecords(records_); }

    void conditions(const std::vector<testsupport::ConditionRowFields>& rows)
    {
        conditionBytes_ = testsupport::conditionRows(rows);
        ASSERT_TRUE(aiLoadConditionRows(conditionBytes_.data(), conditionBytes_.size()));
    }

    // Great boss 1's data (entry 1 of the collection).
    void bossData(const testsupport::BossRulePlan& plan)
    {
        ASSERT_TRUE(testsupport::loadGreatBossData(bossBytes_, plan));
    }

    // A boss root in map slot 0 on (x, z), made the current great boss.
    CHR_BASE& bossRoot(int x, int z, std::uint64_t hp = 1000)
    {
        CHR_BASE& root = foe(0, x, z, 30, 1, hp, kBossChrId);
        chrSetVorlanth(&root);
        return root;
    }
    // A part in map slot `slot` linked at the end of the root's chain.
    CHR_BASE& bossPart(CHR_BASE& root, int slot, int actionSlot, int actKind, int x, int z)
    {
        CHR_BASE& part = foe(slot, x, z, 30, 1, 1000, kBossChrId);
        testsupport::linkBossPart(root, part, actionSlot, actKind);
        return part;
    }

private:
    std::vector<testsupport::StatusRecordFields> records_;
    std::vector<std::uint8_t> conditionBytes_;
    std::vector<std::uint8_t> bossBytes_;
};
