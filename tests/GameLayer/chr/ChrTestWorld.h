// A fixture that starts every character test from the program's start-up
// state: empty tables, fresh stand-in services, no skill table.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/model/ModelTables.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ChrTableWriters.h"

// A store client that takes every achievement unlock and counts them.
class AcceptingStore : public StoreServices {
public:
    int trophyCreate() override { return 0; }
    int trophyIsReady() override { return 1; }
    int trophyQueueUnlock(int id) override
    {
        ++queued[id];
        return 0;
    }
    bool steamSetAchievement(int) override { return true; }
    bool trophyUnlockAllClear() override { return true; }

    std::map<int, int> queued;
};

class ChrTestWorld : public ::testing::Test {
protected:
    ChrTestWorld()
    {
        installStoreServices(&store);
        resetWorld();
    }
    ~ChrTestWorld() override
    {
        mgsRandTestReset();
        resetWorld();
        installStoreServices(nullptr);
    }

    static void resetWorld()
    {
        chrClearTables();
        linkedItemsClear();
        chrLoadSpeedRows(nullptr, 0);
        dunLoopSetRunning(false);
        modelTablesReset();
        progReset();
        runReset();
        params().fill(0.0f);
        paramLoadTable(params().data(), static_cast<std::int32_t>(sizeof(float) * params().size()));
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
        vorlanthDataTable().Clear();
        chrBuildVorlanthBlock();
        chrResetVorlanthHpTables();
        chrSetVorlanth(nullptr);
    }

    // The skill table over records 0..n-1 (kept alive by the fixture).
    void loadSkills(const std::vector<testsupport::SkillRecordFields>& records)
    {
        skillData_ = testsupport::skillRecords(records);
        ASSERT_TRUE(skillTable().Load(skillData_.data(), skillData_.size()));
    }

    // Tuning parameter n, through the parameter table's own handler.
    static void setParam(int n, float value)
    {
        params()[static_cast<std::size_t>(n)] = value;
        paramLoadTable(params().data(), static_cast<std::int32_t>(sizeof(float) * params().size()));
    }
    static std::array<float, kParamCapacity>& params()
    {
        static std::array<float, kParamCapacity> values{};
        return values;
    }

    // Achievement unlocks the store was asked for, by achievement.
    AcceptingStore store;

private:
    std::vector<std::uint8_t> skillData_;
};
