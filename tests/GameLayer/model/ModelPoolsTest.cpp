// The model pools: map-object models and their groups, the weapons on the
// great bosses through the frame loop (load, placement on the owner's
// joint, removal with the owner, glints), the reload slots of battle
// actions, and a character's pool model.
#include "GameLayer/model/ModelPools.h"

#include <gtest/gtest.h>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/BattleActSlots.h"
#include "ModelFixtures.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "support/EffectFixtures.h"
#include "support/EffectRuntime.h"
#include "support/ObjectModelFake.h"
#include "support/SlotTableWriter.h"

namespace {

using namespace modeltest;

TEST(ModelPools, MapObjectsAndTheirGroups)
{
    modelTablesReset();
    mapObjModelsInit();
    int owner = 0;
    // Entries are handed out in index order, and each keeps its own index as its value, which the
    // lookup of entry 5 below relies on.
    for (int i = 0; i < kMapObjModels; ++i)
        ASSERT_EQ(mapObjModelTake(&owner, nullptr, i), i);
    EXPECT_EQ(mapObjModelTake(&owner, nullptr, 0), -1) << "all 32 in use";
    EXPECT_FALSE(mapObjModelIsFree(3));
    // An index outside the pool counts as not free, so a caller cannot take it for a usable entry.
    EXPECT_FALSE(mapObjModelIsFree(32));
    EXPECT_EQ(mapObjModelGet(32), mapObjModelGet(-1)) << "the fallback";
    EXPECT_EQ(mapObjModelGet(5)->value, 5);
    int detached = 0;
    mapObjModelIsDetached(5, &detached);
    EXPECT_EQ(detached, 1);

    // Character kind 1: entry value v in group v % 12 when v is even (groups
    // 10 and 11 are past the ten groups).
    testsupport::SlotTablePlan plan;
    // Records are indexed by character kind, so kind 1 needs two of them. Value 14 falls in group
    // 14 % 12 = 2, next to value 2; values 10 and 22 both fall in group 10.
    plan.records.resize(2);
    for (int v = 0; v < 32; v += 2)
        plan.records[1].entries[static_cast<std::size_t>(v)] = {1, static_cast<std::uint8_t>(v % 12)};
    const std::vector<std::uint8_t> table = testsupport::writeSlotTable(plan);
    ASSERT_TRUE(modelTablesLoadSlotTable(table.data(), static_cast<std::int32_t>(table.size())));
    // The full pool must be emptied first so that the five values below land in entries 0 to 4, in
    // the order listed.
    mapObjModelsReleaseAll();
    for (int v : {2, 14, 10, 3, 22})
        mapObjModelTake(&owner, nullptr, v);
    mapObjGroupsBuild(1);
    EXPECT_EQ(mapObjModelGroups()->chrKind, 1);
    EXPECT_EQ(mapObjGroupGetCount(2), 2) << "values 2 and 14, in index order";
    EXPECT_EQ(mapObjGroupGetModel(2, 0), &mapObjModelGet(0)->model);
    EXPECT_EQ(mapObjGroupGetModel(2, 1), &mapObjModelGet(1)->model);
    EXPECT_EQ(mapObjGroupGetCount(0), 1) << "value 3 is no used entry: group 0";
    EXPECT_EQ(mapObjGroupGetCount(10), 0) << "value 10 and 22 are past the ten groups";
    // A place past the group's count, a group past the last and a negative group all end at the
    // same fallback model, so callers get no null.
    EXPECT_EQ(mapObjGroupGetModel(2, 2), mapObjGroupGetModel(11, 0)) << "the fallback's model";
    EXPECT_EQ(mapObjGroupGetModel(-1, 0), mapObjGroupGetModel(2, 2));
    mapObjGroupsClear();
    EXPECT_EQ(mapObjGroupGetCount(2), 0);
    mapObjModelsReleaseAll();
    EXPECT_TRUE(mapObjModelIsFree(0));
    modelTablesReset();
}

TEST(ModelPools, ACharactersModel)
{
    charaModelsInit();
    CHR_BASE* chr = mapGetChrSlot(4);
    chr->modelSlot = 7;
    EXPECT_EQ(chrGetModel(chr), getCharaModel(7));
    // -1 means no model, and it also leaves the shared character slot without one for later tests.
    chr->modelSlot = -1;
    EXPECT_EQ(chrGetModel(chr), nullptr);
    EXPECT_EQ(chrGetModel(nullptr), nullptr);
}

TEST(ModelPools, ReloadSlots)
{
    testsupport::ObjectModelFakeScope loader;
    // The fake loader keeps its load pending until hangs is cleared, which holds the slot in its
    // waiting state for as long as the test needs.
    loader.fake().hangs = true;
    charaModelsInit();
    battleActSlotsClear();
    BattleActSlot* slot = battleActSlotGet(1);
    // A number out of range gets slot 0, and the search for a free slot passes slot 0 over: all
    // are idle here, yet it answers 1.
    EXPECT_EQ(battleActSlotGet(5), battleActSlotGet(0));
    EXPECT_EQ(battleActSlotFindFree(), 1);
    // Place 18 is the last of the list; 19 is refused and leaves the slot idle.
    EXPECT_FALSE(battleActSlotSet(slot, 19, 3, 1));
    EXPECT_TRUE(battleActSlotIsIdle(slot));

    // A list of nothing but empty places finishes at once.
    ASSERT_TRUE(battleActSlotSet(slot, 18, -1, 1));
    EXPECT_EQ(battleActSlotFindFree(), 2);
    // The first update walks the whole list, finds no character and reaches state 4; the second
    // finishes and returns the slot to idle.
    battleActSlotsUpdate();
    EXPECT_EQ(slot->state, 4);
    battleActSlotsUpdate();
    EXPECT_TRUE(battleActSlotIsIdle(slot));
    EXPECT_TRUE(battleActSlotIsDone(slot));

    // Characters 3 and 5 reload one after another; place 2 names no map
    // character and is passed over.
    mapGetChrSlot(3)->modelSlot = 3;
    mapGetChrSlot(5)->modelSlot = 5;
    // A motion other than 0 is needed for the return to rest at the end to be visible.
    mapGetChrSlot(5)->SetMotion(4);
    // Character 5 carries an aura, requested at twice the size.
    effectMgr().Reset();
    CHR_BASE* aura = mapGetChrSlot(5);
    // Old handles are dropped first, so the aura is the one effect this character carries.
    aura->CChrRegEfc::Clear();
    aura->handles[2] = effectMgr().RequestOnChr(2, aura, 2.0f, 1.0f);
    ASSERT_GE(aura->handles[2], 0);
    for (auto [i, chrSlot] : {std::pair{1, 3}, {2, 200}, {3, 5}})
        ASSERT_TRUE(battleActSlotSet(slot, i, chrSlot, 1));
    // Filling the list again withdraws the done mark left by the empty run.
    EXPECT_FALSE(battleActSlotIsDone(slot));
    // State 3 waits for a load, state 2 goes on to the next place. One update finds character 3
    // and starts its load at once.
    battleActSlotsUpdate();
    EXPECT_EQ(slot->state, 3);
    EXPECT_EQ(loader.fake().lastModel, chrGetModel(mapGetChrSlot(3)));
    battleActSlotsUpdate();
    EXPECT_EQ(slot->state, 3) << "waits for the dungeon's load";
    loader.fake().hangs = false;
    // The finished load takes one update to reach state 2. The next update passes over place 2 and
    // starts character 5, so the loader counts two loads, not three.
    battleActSlotsUpdate();
    EXPECT_EQ(slot->state, 2);
    battleActSlotsUpdate();
    EXPECT_EQ(loader.fake().lastModel, chrGetModel(mapGetChrSlot(5)));
    EXPECT_EQ(loader.fake().loads, 2);
    // Three more updates see the second load through, reach the end of the list and return the
    // slot to idle.
    for (int frame = 0; frame < 3; ++frame)
        battleActSlotsUpdate();
    EXPECT_TRUE(battleActSlotIsIdle(slot));
    EXPECT_TRUE(battleActSlotIsDone(slot));
    EXPECT_EQ(mapGetChrSlot(5)->motion, 0) << "put back to rest";
    // Stopping the old aura ends its request and frees its handle, so the
    // aura requested again takes the first request and group once more.
    int activeRequests = 0;
    for (const EffectRequest& request : effectMgr().requests)
        activeRequests += request.active;
    EXPECT_EQ(activeRequests, 1) << "the old aura stopped";
    EXPECT_EQ(effectMgr().requests[0].active, 1) << "and requested again";
    EXPECT_EQ(effectMgr().requests[0].effectId, 2);
    // The aura comes back at scale 1, not at the 2 it was first requested with.
    EXPECT_FLOAT_EQ(effectMgr().requests[0].scale, 1.0f);
    EXPECT_EQ(aura->handles[2], effectMgr().requests[0].group);
    aura->CChrRegEfc::Clear();
    effectMgr().Reset();
    // The list was set with reset-after, so its places are back at -1.
    EXPECT_EQ(slot->chrSlots[3], -1);

    // Without reset-after the list stays and done stays 0.
    ASSERT_TRUE(battleActSlotSet(slot, 0, -1, 0));
    for (int frame = 0; frame < 3; ++frame)
        battleActSlotsUpdate();
    EXPECT_TRUE(battleActSlotIsIdle(slot));
    EXPECT_FALSE(battleActSlotIsDone(slot));
    battleActSlotsClear();
    // The character slots are shared by the program and must not keep pointing at these models.
    mapGetChrSlot(3)->modelSlot = -1;
    mapGetChrSlot(5)->modelSlot = -1;
}

class WeaponPoolTest : public ModelRendererTest {
protected:
    void SetUp() override
    {
        // The archive has to be mounted before the body can be requested from it.
        ASSERT_TRUE(mountAvatarArchive());
        ModelRendererTest::SetUp();
        modelTablesReset();
        weaponPoolInit();
        // The result 1 only says that the load was accepted; the model is there once the pump has
        // served the loader.
        ASSERT_EQ(body.loadModel(3, kArchiveGame, "/vorlanth/ModelPC/pc01", "pc01.ism2", 0), 1);
        ASSERT_TRUE(pumpUntil([&] { return body.isModelLoaded(); }));
        body.attach(nullptr, nullptr);
        owner.character = mapGetChrSlot(0);
        owner.character->chrId = 1;
        owner.character->state = 0;
        owner.parent = &body;
    }
    void TearDown() override
    {
        // Weapons go before the body because they hang on it, and the renderer is taken down last,
        // after every model has been released.
        weaponPoolReleaseAll();
        body.release();
        modelTablesReset();
        ModelRendererTest::TearDown();
    }

    // One frame of the dungeon's loop until the entry reaches the state.
    bool updateUntilState(int entry, int state)
    {
        // The load advances in the pump and the entry's state in the pool's update, so both run on
        // every pass.
        return pumpUntil([&] {
            weaponPoolUpdate();
            return weaponPoolGet(entry)->state == state;
        });
    }

    CModel body;
    WeaponOwner owner;
};

TEST_F(WeaponPoolTest, AWeaponHangsOnItsJointAndGoesWithItsOwner)
{
    // Row 0 of the joint table names "weapon" for slot 0; table 0's
    // placement of slot 0, kind 0: position (0.5, 0, 0), scale 2.
    testsupport::ByteWriter joints;
    joints.u32(0).u32(1).u32(12).u32(1);
    // The name is padded with zeros to 68 bytes.
    joints.raw("weapon", 6).zeros(62);
    const std::vector<std::uint8_t> jointBytes = joints.bytes();
    ASSERT_TRUE(modelTablesLoadJointTable(jointBytes.data(), static_cast<std::int32_t>(jointBytes.size())));
    testsupport::ByteWriter offsets;
    // All ten placements are alike: three position, three middle and three scale values, stored in
    // hundredths, so 50 is 0.5 and 200 is 2.
    for (int p = 0; p < 10; ++p)
        for (int v : {50, 0, 0, 0, 0, 0, 200, 200, 200})
            offsets.u16(static_cast<std::uint16_t>(v));
    const std::vector<std::uint8_t> offsetBytes = offsets.bytes();
    ASSERT_TRUE(modelTablesLoadWeaponOffsets0(offsetBytes.data(), static_cast<std::int32_t>(offsetBytes.size())));

    const int entry = weaponPoolAdd(&owner, nullptr, 0, 0, 0);
    ASSERT_EQ(entry, 0);
    std::int32_t info[3] = {};
    weaponPoolGetInfo(entry, info);
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(weaponPoolRegisteredCount(), 1);
    // The first update requests the model and moves the entry to state 2. State 3 follows once the
    // model is loaded and attached to the body.
    weaponPoolUpdate();
    EXPECT_EQ(weaponPoolGet(entry)->state, 2);
    ASSERT_TRUE(updateUntilState(entry, 3));
    CModel& weapon = weaponPoolGet(entry)->model;
    EXPECT_EQ(weapon.getParent(), &body);
    EXPECT_TRUE(weapon.isVisible());

    // The glint: every 30 frames, effect 21 on the owner, placed by the
    // weapon's joint.
    ASSERT_TRUE(testsupport::effectRuntimeStart());
    ASSERT_TRUE(testsupport::effectRuntimeLoad());
    auto glints = [] {
        int n = 0;
        for (const EffectSlot& s : effectMgr().slots)
            n += s.active != 0 && s.resource == testsupport::kFixtureGlint ? 1 : 0;
        return n;
    };
    // The loop stops at the first glint, so exactly one is active when they are counted.
    for (int frame = 0; frame < 30 && glints() == 0; ++frame)
        weaponPoolUpdate();
    EXPECT_EQ(glints(), 1);
    EXPECT_EQ(weaponPoolGlintPosition(), 0);
    const float* joint = ism2ObjGetNodeMatrix(body.object(), "weapon");
    ASSERT_NE(joint, nullptr);
    for (const EffectSlot& s : effectMgr().slots) {
        if (s.active == 0)
            continue;
        // Elements 12 to 14 hold the translation, so the glint must sit exactly at the joint.
        for (int k = 12; k < 15; ++k)
            EXPECT_FLOAT_EQ(s.control.control.matrix[k], joint[k]) << k;
    }
    testsupport::effectRuntimeStop();

    // State 99 makes the owner count as gone. The reference to the weapon stays usable because it
    // names the pool's own entry, whose object alone is released.
    owner.character->state = 99;
    weaponPoolUpdate();
    EXPECT_EQ(weaponPoolGet(entry)->state, 0) << "gone in the same frame as its owner";
    EXPECT_FALSE(weapon.hasObject());
    EXPECT_EQ(weaponPoolRegisteredCount(), 0);
}

TEST_F(WeaponPoolTest, TheRegistryAndAFullPool)
{
    // Entry 3 repeats slot 1, so ten entries register nine different slots.
    for (int i = 0; i < kWeaponPoolEntries; ++i)
        ASSERT_EQ(weaponPoolAdd(&owner, nullptr, i == 3 ? 1 : i, 0, 0), i);
    EXPECT_EQ(weaponPoolAdd(&owner, nullptr, 0, 0, 0), -1) << "no entry free";
    EXPECT_EQ(weaponPoolRegisteredCount(), 9) << "slot 1 is registered once";
    // Numbers on either side of the pool share one fallback entry, whose info reads as not in use.
    EXPECT_EQ(weaponPoolGet(10), weaponPoolGet(-1));
    std::int32_t info[3] = {};
    weaponPoolGetInfo(10, info);
    EXPECT_EQ(info[0], 0);
    weaponPoolReleaseAll();
    EXPECT_EQ(weaponPoolRegisteredCount(), 0);

    // A weapon whose model cannot be had frees its entry instead of waiting.
    weaponPoolInit();
    // Kind 10 takes its model from pc10, a folder the mounted archive does not have, so the load
    // fails and both the entry and its registration are given up.
    const int entry = weaponPoolAdd(&owner, nullptr, 2, 10, 0);
    ASSERT_TRUE(updateUntilState(entry, 0));
    EXPECT_EQ(weaponPoolRegisteredCount(), 0);
}

TEST(ModelPools, WeaponModelsByKind)
{
    struct Case {
        int kind;
        const char* folder;
        const char* file;
    };
    // The file name follows no single pattern, so kinds 4, 8 and 10 each check a different ending.
    // Kind 0 and the kinds outside the range, 11 and -1, get the weapon of kind 1.
    const Case cases[] = {
        {0, "/vorlanth/ModelPC/pc01", "pc01_weapon_add.ism2"},
        {1, "/vorlanth/ModelPC/pc01", "pc01_weapon_add.ism2"},
        {4, "/vorlanth/ModelPC/pc04", "pc04_r_weapon_add.ism2"},
        {8, "/vorlanth/ModelPC/pc08", "pc08_weapon_close_add.ism2"},
        {10, "/vorlanth/ModelPC/pc10", "pc10_weapon.ism2"},
        {11, "/vorlanth/ModelPC/pc01", "pc01_weapon_add.ism2"},
        {-1, "/vorlanth/ModelPC/pc01", "pc01_weapon_add.ism2"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(weaponModelFolder(c.kind), c.folder) << c.kind;
        EXPECT_STREQ(weaponModelFile(c.kind), c.file) << c.kind;
    }
}

} // namespace
