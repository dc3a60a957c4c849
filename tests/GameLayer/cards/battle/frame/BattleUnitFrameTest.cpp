// Battle units in the booted game: a unit's model loads from the pack
// archive, its eight motions load and bind, it stands in the scene, plays
// motions and slides 24 frames; a missing model, a missing animation, an
// animation the model cannot take and a missing ability effect each end
// their wait. The ability effect loads from the game archive when the patch
// archive lacks it. An ability's UNIT effect slot plays on its target's
// cell and on nothing without one.
#include "BootedGame.h"

#include <string>
#include <vector>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "support/CardDataBaseWriter.h"
#include "support/Ism2ModelWriter.h"
#include "support/KvEffects.h"

using namespace bootedgame;

namespace {

// Card rows and their model numbers: 1002 whole, 1003 without motion 5,
// 1004 without a model, 1005 with motion 3 not an animation at all, 1006
// with a model file that is not a model.
constexpr std::uint32_t kModels[5] = {1002, 1003, 1004, 1005, 1006};

std::vector<std::uint8_t> walk()
{
    Ism2TestAnimation animation;
    animation.groups = {{"root", {{1, 1, 1, {{0, 0, 1, 0, 0}, {30, 1, 1, 0, 0}}}}}};
    return writeIsm2Animation(animation);
}

class BattleUnitFrames : public BootedGameTest {
protected:
    static void SetUpTestSuite()
    {
        GameOptions& options = gameOptions();
        if (!options.files.empty())
            return;
        testsupport::Tables t;
        for (std::uint32_t i = 0; i < 5; ++i) {
            testsupport::CardPlan card;
            card.key = i + 1;
            card.id = 100001 + i;
            card.race = 1;
            card.param = {10, 0, 0, 10, 1, 1, 1, 1};
            card.model = kModels[i];
            t.cards.push_back(card);
        }
        options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[kDbCardRoot] + ".gbin", t.table(kDbCardRoot)});
        const std::vector<std::uint8_t> model = writeIsm2Model(texturedSquare(0.5f, {}));
        const std::vector<std::uint8_t> motion = walk();
        for (std::uint32_t number : {1002u, 1003u, 1005u}) {
            char folder[64];
            std::snprintf(folder, sizeof folder, "MODEL/CHARA/UNIT/%02u_%03u", number / 1000, number % 1000);
            options.files.push_back({2, std::string(folder) + "/MODEL/model.ism2", model});
            for (int i = 0; i < 8; ++i) {
                if (number == 1003 && i == 5)
                    continue;
                char path[96];
                std::snprintf(path, sizeof path, "%s/ANIME/%03d.ism2", folder, i);
                options.files.push_back(
                    {2, path, number == 1005 && i == 3 ? bytesOf("words, not an animation") : motion});
            }
        }
        options.files.push_back({2, "MODEL/CHARA/UNIT/01_006/MODEL/model.ism2", bytesOf("words, not a model")});
        options.files.push_back({2, "Effect/0455.CL3", blinkEffectPackage()});
        options.files.push_back({2, "Effect/0401.CL3", blinkEffectPackage()});
    }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready);
        ASSERT_TRUE(batCreateMainData());
    }
    void TearDown() override
    {
        batReleaseEffects();
        batReleaseUnitModels();
        batDeleteMainData();
    }
    // A unit of player 0 from card row i at (c, r).
    static BattleUnit* unitOf(std::uint32_t row, int c, int r)
    {
        BattleUnit* unit = batGetFreeUnit(batGetField0());
        const BattleCardEntry entry{100001 + row, row, 0};
        if (unit == nullptr || !batSetUnitFromCard(unit, &entry))
            return nullptr;
        batSetUnitCell(unit, c, r, false);
        batSetFieldCell(batGetField0(), c, r, unit);
        return unit;
    }
    // Loads the unit's model and motions as the battle's loading state does, a frame at a time.
    static bool standUp(BattleUnit* unit)
    {
        batLoadUnitModel(unit);
        if (!framesUntil([&] { return batWaitUnitModel(unit); }))
            return false;
        batLoadUnitAnime(unit);
        return framesUntil([&] { return batWaitUnitLoadAnime(unit); });
    }
};

TEST_F(BattleUnitFrames, AUnitLoadsBindsStandsPlaysAndSlides)
{
    BattleUnit* unit = unitOf(0, 1, 1);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(standUp(unit));
    BattleUnitModel* slot = unit->model;
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->flags & kModelLoaded, 0u);
    EXPECT_NE(slot->flags & kModelInScene, 0u);
    EXPECT_EQ(slot->requestedMask, 0xFF);
    EXPECT_EQ(slot->boundMask, 0xFF);
    EXPECT_EQ(ism2ObjGetAnimationBankCount(slot->model.obj), 8u);
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(slot->anime[i].flags & kSys3dComplete, kSys3dComplete) << i;
    EXPECT_EQ(slot->currentAnime, kMotionAppear) << "placed with its appearance";

    batPlayUnitMotion(unit, kMotionAttack);
    EXPECT_EQ(slot->currentAnime, kMotionAttack);
    frames(2);

    // A slide to the next column takes 24 frames of 16 ms and ends idle.
    batStartUnitSlide(unit, 2, 1);
    int frameCount = 0;
    bool sliding = true;
    while (sliding && frameCount < 100) {
        frame();
        sliding = batStepUnitSlides();
        ++frameCount;
    }
    EXPECT_EQ(frameCount, 24);
    EXPECT_EQ(unit->state & kUnitSliding, 0u);
    EXPECT_EQ(slot->currentAnime, kMotionIdle);

    batReleaseUnitModels();
    EXPECT_EQ(slot->flags, 0u);
    EXPECT_EQ(slot->model.obj, nullptr);
}

TEST_F(BattleUnitFrames, MissingDataEndsEveryWait)
{
    // No model file: the unit goes on without a model, and its slot stays free.
    BattleUnit* bare = unitOf(2, 0, 0);
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(standUp(bare));
    EXPECT_EQ(bare->model, nullptr);
    batPlayUnitMotion(bare, kMotionAttack); // nothing to play
    batPlaceUnitModel(bare);
    for (const BattleUnitModel& slot : batGetMainData()->models)
        EXPECT_EQ(slot.flags, 0u);

    // A model file that is not a model: its load ends failed, the unit stands without it.
    BattleUnit* broken = unitOf(4, 0, 1);
    ASSERT_TRUE(standUp(broken));
    ASSERT_NE(broken->model, nullptr);
    EXPECT_NE(broken->model->flags & kModelUnusable, 0u);
    EXPECT_EQ(broken->model->flags & kModelInScene, 0u);
    batPlayUnitMotion(broken, kMotionAttack);
    EXPECT_EQ(broken->model->currentAnime, 0u);

    // A motion file missing: its load never starts, the other seven bind.
    BattleUnit* sixLegs = unitOf(1, 1, 0);
    ASSERT_TRUE(standUp(sixLegs));
    EXPECT_EQ(sixLegs->model->requestedMask, 0xDF);
    EXPECT_NE(sixLegs->model->flags & kModelInScene, 0u);

    // A motion file the bank refuses: given up, the unit stands.
    BattleUnit* odd = unitOf(3, 2, 0);
    ASSERT_TRUE(standUp(odd));
    EXPECT_EQ(odd->model->requestedMask, 0xFF);
    EXPECT_NE(odd->model->flags & kModelInScene, 0u);

    // The ability effect: kind 0 from the game archive (the patch archive
    // has none), played to its end; kind 1 has no file anywhere.
    ASSERT_TRUE(batLoadAbilityEffect(0));
    ASSERT_TRUE(framesUntil([] { return batStartAbilityEffect(); }));
    ASSERT_TRUE(framesUntil([] { return batReleaseAbilityEffectIfDone(); }));
    EXPECT_FALSE(batLoadAbilityEffect(1));
    EXPECT_TRUE(batStartAbilityEffect()) << "a failed load has nothing to wait for";
    EXPECT_TRUE(batReleaseAbilityEffectIfDone());
}

TEST_F(BattleUnitFrames, AUnitEffectSlotPlaysOnItsTargetsCellOnly)
{
    // Type 1 (Atk + 1) on the source cell's own unit, its first slot a UNIT
    // effect (file 0401, sound 2000: never played).
    testsupport::AbilityPlan plan;
    plan.key = 1;
    plan.kind = 1;
    plan.type = 1;
    plan.args = {1, 0, 0};
    plan.targetFlags = 0x1;
    plan.targetIndex = 2;
    plan.effects[0] = {2, 401, 2000};
    const std::vector<std::uint8_t> table = testsupport::abilityTable({plan});
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(table.size(), "test abilities"));
    std::memcpy(image, table.data(), table.size());
    ASSERT_TRUE(dbInstallTableImage(kDbAbilityRoot, image, table.size()));
    BattleUnit* unit = unitOf(2, 1, 1);
    ASSERT_NE(unit, nullptr);
    const int cell = batCellEffectIndex(unit);
    SysState state{};
    for (int column : {1, 0}) {
        SCOPED_TRACE(column == 1 ? "the unit's own cell" : "an empty cell");
        AbilityWork* work = batGetAbilityWork();
        batAbilityClear(work);
        work->side = 0;
        work->trigger = kAbilityItem; // no source unit
        work->ability = dbFindAbilityRoot(1);
        work->column = static_cast<std::int16_t>(column);
        work->row = static_cast<std::int16_t>(column);
        sysStateSet(&state, nullptr);
        ASSERT_TRUE(framesUntil([&] {
            batUpdateCamera(); // as the battle task does
            return batAbilityRun(&state) || work->step == 11;
        }));
        ASSERT_EQ(work->step, 11);
        const SysEffect* sub = batGetAbilitySubEffect(0);
        ASSERT_NE(sub->work, nullptr) << "the slot's effect loaded";
        EXPECT_EQ(batIsAbilitySubEffectPlaying(0), column == 1);
        EXPECT_EQ(batGetEffectData()->cells[cell].work == sub->work, column == 1);
        ASSERT_TRUE(framesUntil([&] {
            batUpdateCamera();
            return batAbilityRun(&state);
        }));
        batAbilityRelease();
        EXPECT_EQ(batGetEffectData()->cells[cell].work, nullptr) << "released with the slot";
    }
    EXPECT_EQ(batGetUnitAtk(unit), 11);
}

} // namespace
