// A fixture that starts every character test from the program's start-up
// state: empty tables, fresh stand-in services, no skill table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStandIns.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ChrTableWriters.h"

class ChrTestWorld : public ::testing::Test {
protected:
    ChrTestWorld() { resetWorld(); }
    ~ChrTestWorld() override
    {
        mgsRandTestReset();
        resetWorld();
    }

    static void resetWorld()
    {
        chrClearTables();
        linkedItemsClear();
        chrLoadSpeedRows(nullptr, 0);
        chrseam::resetStandIns();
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

    static void setParam(int n, float value) { chrseam::standIns().params[static_cast<std::size_t>(n)] = value; }

private:
    std::vector<std::uint8_t> skillData_;
};
