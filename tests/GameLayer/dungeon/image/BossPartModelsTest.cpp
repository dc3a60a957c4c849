// The great boss's part models on real model files: loaded, placed by their
// slot-table entries and hung on the boss's model at their nodes; the floor
// load's thread leaves this work to the main thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/model/ModelFixtures.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/DunRunState.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "support/ChrTableWriters.h"
#include "support/ObjectModelFake.h"
#include "support/SlotTableWriter.h"

namespace {

using namespace modeltest;

constexpr int kBossId = 2;
constexpr int kBossModelSlot = 7;

// The boss's row (great-boss index 1): three parts on the body's "weapon"
// node, entries 2, 5 and 9, in groups 0, 1 and 1.
struct PartPlan {
    int entry;
    int group;
    const char* model;
    std::array<std::int16_t, 3> rotation;
    std::array<std::int16_t, 3> position;
};
const PartPlan kParts[] = {
    {2, 0, "pc01_weapon_add.ism2", {90, 0, -45}, {150, -20, 5}},
    {5, 1, "pc01_weapon_s_add.ism2", {0, 180, 0}, {0, 0, 0}},
    {9, 1, "pc01_weapon_add.ism2", {0, 0, 30}, {-100, 0, 0}},
};

class BossPartModels : public ModelRendererTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountAvatarArchive());
        ModelRendererTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<testsupport::StatusRecordFields> records(3);
        records[kBossId].bossIndex = 1;
        status_ = testsupport::statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));

        testsupport::SlotTablePlan plan;
        plan.records.resize(2);
        plan.records[1].name = "/vorlanth/ModelPC/pc01";
        for (const PartPlan& p : kParts)
            plan.records[1].entries[static_cast<std::size_t>(p.entry)] = {
                1, static_cast<std::uint8_t>(p.group), p.model, "weapon", p.rotation, p.position};
        slots_ = testsupport::writeSlotTable(plan);
        ASSERT_TRUE(modelTablesLoadSlotTable(slots_.data(), static_cast<std::int32_t>(slots_.size())));

        runReset();
        effectMgr().Reset();
        efcClearBossPartEffects();
        dunCutInReset();
        mapObjModelsInit();
        boss_ = mapGetChrSlot(0);
        *boss_ = CHR_BASE();
        boss_->SetChrId(kBossId);
        boss_->SetObjKind(3);
        boss_->SetActive(1);
        boss_->modelSlot = kBossModelSlot;
        chrSetVorlanth(boss_);
        body_ = getCharaModel(kBossModelSlot);
        ASSERT_EQ(body_->loadModel(3, kArchiveGame, "/vorlanth/ModelPC/pc01", "pc01.ism2", 0), 1);
        ASSERT_TRUE(pumpUntil([&] { return body_->isModelLoaded(); }));
        body_->attach(nullptr, nullptr);
    }
    void TearDown() override
    {
        mapObjModelsReleaseAll();
        mapObjGroupsClear();
        if (body_ != nullptr) {
            body_->detach();
            body_->release();
        }
        chrSetVorlanth(nullptr);
        if (boss_ != nullptr)
            *boss_ = CHR_BASE();
        modelTablesReset();
        runReset();
        effectMgr().Reset();
        efcClearBossPartEffects();
        dunCutInReset();
        ModelRendererTest::TearDown();
    }

    // The map-object model that holds the part of a slot-table entry.
    static MapObjModel* partOf(int entry)
    {
        for (int i = 0; i < kMapObjModels; ++i)
            if (!mapObjModelIsFree(i) && mapObjModelGet(i)->value == entry)
                return mapObjModelGet(i);
        return nullptr;
    }

    static float radians(std::int16_t degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

    std::vector<std::uint8_t> status_;
    std::vector<std::uint8_t> slots_;
    // The boss's own model stays as the fixture loaded it.
    testsupport::ObjectModelFakeScope objectModels_;
    CHR_BASE* boss_ = nullptr;
    CModel* body_ = nullptr;
};

TEST_F(BossPartModels, EachPartHangsOnTheBossPlacedByItsEntryUnlessItsPartIsBroken)
{
    std::int32_t broken = 1;
    runGet().head.SetPartFlag(9, &broken);
    ASSERT_TRUE(pumpUntil([] { return !dunBossPartModelsStep(); }));

    for (const PartPlan& p : kParts) {
        MapObjModel* part = partOf(p.entry);
        ASSERT_NE(part, nullptr) << p.entry;
        ASSERT_TRUE(part->model.isModelLoaded()) << p.entry;
        const bool hung = p.entry != 9;
        EXPECT_EQ(part->model.getAttachState(), hung ? 1 : 0) << p.entry;
        EXPECT_EQ(part->model.getParent(), hung ? body_ : nullptr) << p.entry;
        EXPECT_TRUE(!hung || part->model.isVisible()) << p.entry;
        const Ism2RuntimeModel* placed = part->model.object()->database->model();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(placed->scale[i], 1.0f) << p.entry;
            EXPECT_NEAR(placed->rotation[i], radians(p.rotation[static_cast<std::size_t>(i)]), 1e-5f) << p.entry;
            EXPECT_FLOAT_EQ(placed->position[i], p.position[static_cast<std::size_t>(i)] / 100.0f) << p.entry;
        }
    }
    EXPECT_EQ(mapObjGroupGetCount(0), 1);
    EXPECT_EQ(mapObjGroupGetCount(1), 2);
    // A part shows while one of its models hangs: group 1 by entry 5 alone.
    EXPECT_TRUE(mapObjGroupAttached(0));
    EXPECT_TRUE(mapObjGroupAttached(1));
    EXPECT_FALSE(mapObjGroupAttached(2)) << "no model";
    EXPECT_FALSE(mapObjGroupAttached(-1));
    partOf(5)->model.detach();
    EXPECT_FALSE(mapObjGroupAttached(1)) << "entry 9 never hung";
    EXPECT_EQ(dunCutInGetCharacter(), boss_);
    EXPECT_EQ(dunModelPrepSkipped(), 0);
}

TEST_F(BossPartModels, TheLoadThreadLeavesTheBossStepsToTheMainThread)
{
    // The part effect of the record's entry 3 starts with the parts.
    runGet().head.partEffects[3] = {1, 4, 60};
    std::atomic<bool> done{false};
    std::thread load([&] {
        while (dunModelPrepStep())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
    });

    // Until the main thread serves it, no model is made off the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(mapObjModelIsFree(0));
    EXPECT_EQ(efcBossPartEffectHandle(0), -1);

    const bool finished = pumpUntil([&] { return done.load(); });
    while (!done.load()) // the thread must end before the test does
        pumpUntil([&] { return done.load(); });
    load.join();
    ASSERT_TRUE(finished);
    for (const PartPlan& p : kParts) {
        ASSERT_NE(partOf(p.entry), nullptr) << p.entry;
        EXPECT_EQ(partOf(p.entry)->model.getParent(), body_) << p.entry;
    }
    // Its value, 60, plays on the boss in the first part-effect place.
    const int handle = efcBossPartEffectHandle(0);
    ASSERT_GE(handle, 0);
    int requests = 0;
    for (const EffectRequest& r : effectMgr().requests)
        if (r.active != 0) {
            ++requests;
            EXPECT_EQ(r.effectId, 60);
            EXPECT_EQ(r.character, boss_);
            EXPECT_EQ(r.group, handle);
        }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(efcBossPartEffectHandle(1), -1);
}

TEST_F(BossPartModels, APartThatNeverLoadsIsSkippedAfterTheTimeOut)
{
    // Without the main thread's file pump no part ever loads: each waits the
    // time-out, is left out and reported, and the step still ends.
    const int skippedBefore = dunModelPrepSkipped();
    int frames = 0;
    while (dunBossPartModelsStep() && frames < 10 * kWaitLimitFrames)
        ++frames;
    EXPECT_GE(frames, 3 * kWaitLimitFrames);
    EXPECT_LT(frames, 10 * kWaitLimitFrames);
    EXPECT_EQ(dunModelPrepSkipped() - skippedBefore, 3);
    for (const PartPlan& p : kParts)
        EXPECT_EQ(partOf(p.entry)->model.getAttachState(), 0) << p.entry;
    EXPECT_EQ(dunCutInGetCharacter(), boss_);
}

} // namespace
