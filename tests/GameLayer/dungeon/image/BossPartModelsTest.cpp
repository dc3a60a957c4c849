// The great boss's part models on real model files: loaded, placed by their
// slot-table entries and hung on the boss's model at their nodes; the floor
// load's thread leaves this work to the main thread. The boss's change into
// its next form brings its new model into the scene with its parts on it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/model/ModelFixtures.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Sys3d.h"
#include "SystemLayer/graphics/Ism2Animation.h"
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

// The object loader as the next form meets it: the model number asked for
// and the body of character 1's folder loaded into the model given, with
// the bend bound as its motion 0 once it is in.
struct NextFormLoader {
    static inline int entry = -1;
    static inline CModel* model = nullptr;
    static bool start(int e, CModel* m)
    {
        entry = e;
        model = m;
        m->init();
        return m->loadModel(3, kArchiveGame, "/vorlanth/ModelPC/pc01", "pc01.ism2", 0) == 1;
    }
    static bool loaded()
    {
        if (model == nullptr || !model->isModelLoaded())
            return false;
        if (ism2ObjGetAnimationBankCount(model->object()) == 0) {
            static std::vector<std::uint8_t> motion = testsupport::writeIsm2Animation(bend());
            ism2ObjCreateAnimationBank(model->object(), 1);
            ism2ObjSetAnimation(model->object(), 0, motion.data(), motion.size());
        }
        return true;
    }
};
const MapObjectModelLoader kNextFormLoader{NextFormLoader::start, NextFormLoader::loaded};

TEST_F(BossPartModels, TheNextFormStandsInTheSceneOnTheBossesCellWithItsPartsAndTheEnemiesStartOver)
{
    constexpr int kNextModel = 7;
    constexpr int kMinionModelSlot = 8;
    // Id 3, the next form, is great boss 1 too; its model number is 7.
    std::vector<testsupport::StatusRecordFields> records(4);
    records[kBossId].bossIndex = 1;
    records[kBossId + 1].bossIndex = 1;
    records[kBossId + 1].model = kNextModel;
    status_ = testsupport::statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));

    // The first form: the small blade as its body, with its parts on.
    body_->release();
    ASSERT_EQ(body_->loadModel(3, kArchiveGame, "/vorlanth/ModelPC/pc01", "pc01_weapon_add.ism2", 0), 1);
    ASSERT_TRUE(pumpUntil([&] { return body_->isModelLoaded(); }));
    body_->attach(nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([] { return !dunBossPartModelsStep(); }));
    auto cellAt = [](CHR_BASE& chr, int x, int z) {
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        chr.position[0] = dunCellToWorld(x);
        chr.position[1] = 0.0f;
        chr.position[2] = dunCellToWorld(z);
    };
    cellAt(*boss_, 4, 6);
    boss_->SetMotion(4);
    // An enemy beside it whose model stands turned, scaled and elsewhere.
    CHR_BASE& minion = *mapGetChrSlot(1);
    minion = CHR_BASE();
    minion.SetChrId(1);
    minion.SetObjKind(3);
    minion.SetActive(1);
    minion.modelSlot = kMinionModelSlot;
    minion.SetMotion(5);
    cellAt(minion, 5, 6);
    CModel* minionModel = getCharaModel(kMinionModelSlot);
    ASSERT_EQ(minionModel->loadModel(3, kArchiveGame, "/vorlanth/ModelPC/pc01", "pc01_weapon_s_add.ism2", 0), 1);
    ASSERT_TRUE(pumpUntil([&] { return minionModel->isModelLoaded(); }));
    minionModel->attach(nullptr, nullptr);
    sys3dSetModelPosition(minionModel->getModelWork(), 9.0f, 1.0f, 9.0f);
    sys3dSetModelRotationDegrees(minionModel->getModelWork(), 0.0f, 45.0f, 0.0f);
    sys3dSetModelScale(minionModel->getModelWork(), 2.0f, 2.0f, 2.0f);

    // The change of form, then the enemies' models started over, as the
    // boss's defeat runs them.
    mapSetObjectModelLoader(&kNextFormLoader);
    dunBossFormReset();
    ASSERT_TRUE(pumpUntil([] { return dunBossFormStep(); }));
    dunResetSlotModels(0, 50);

    EXPECT_EQ(boss_->GetChrId(), kBossId + 1);
    EXPECT_EQ(NextFormLoader::entry, kNextModel);
    EXPECT_EQ(NextFormLoader::model, body_);
    ASSERT_TRUE(body_->isModelLoaded());
    EXPECT_STREQ(body_->getModelWork()->name, "pc01.ism2") << "the next form's body";
    for (CModel* model : {body_, minionModel}) {
        const CHR_BASE& chr = model == body_ ? *boss_ : minion;
        EXPECT_EQ(model->getAttachState(), 1) << chr.cellX;
        EXPECT_EQ(model->getParent(), nullptr) << chr.cellX;
        EXPECT_TRUE(model->isVisible()) << chr.cellX;
        const Ism2RuntimeModel* placed = model->object()->database->model();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(placed->position[i], chr.position[i]) << chr.cellX;
            EXPECT_FLOAT_EQ(placed->rotation[i], 0.0f) << chr.cellX;
            EXPECT_FLOAT_EQ(placed->scale[i], 1.0f) << chr.cellX;
        }
        EXPECT_FLOAT_EQ(placed->animationSpeed, chrGetMotionSpeed(&chr, 0)) << chr.cellX;
        EXPECT_EQ(chr.GetMotion(), 0) << chr.cellX;
    }
    // The new body plays its motion 0; its parts hang on it again.
    EXPECT_EQ(ism2ObjGetTrackFlags(body_->object(), 0), static_cast<std::uint32_t>(kIsm2PlayStarted));
    for (const PartPlan& p : kParts) {
        ASSERT_NE(partOf(p.entry), nullptr) << p.entry;
        EXPECT_EQ(partOf(p.entry)->model.getParent(), body_) << p.entry;
        EXPECT_EQ(partOf(p.entry)->model.getAttachState(), 1) << p.entry;
    }

    // Among the objects a panel keeps its motion; a gate starts over.
    CHR_BASE& panel = *mapGetChrSlot(50);
    CHR_BASE& gate = *mapGetChrSlot(51);
    for (CHR_BASE* chr : {&panel, &gate}) {
        *chr = CHR_BASE();
        chr->SetActive(1);
        chr->SetMotion(3);
    }
    panel.SetObjKind(7);
    gate.SetObjKind(8);
    dunResetSlotModels(50, 20);
    EXPECT_EQ(panel.GetMotion(), 3);
    EXPECT_EQ(gate.GetMotion(), 0);

    minionModel->release();
    for (int slot : {1, 50, 51})
        *mapGetChrSlot(slot) = CHR_BASE();
}

} // namespace
