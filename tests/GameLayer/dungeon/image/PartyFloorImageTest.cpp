// The party on a fixture floor: the player's avatar and a party member's
// avatar placed by their own updates, and an item lying on the floor as its
// icon, with the blob shadows the updates asked for drawn by the shadow layer
// (its texture here a dark disc). The status markers are fixture effects
// that draw nothing; the picture draws a small square 1.3 above the place
// each marker's effect was moved to, where a marker floats over its
// character.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PartyTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/model/ModelFixtures.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "ModelSceneFixture.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "support/CompositionWriter.h"
#include "support/EffectFixtures.h"
#include "support/EffectRuntime.h"
#include "support/MapFileWriter.h"

namespace {

using namespace modeltest;

class PartyFloorImage : public ModelSceneTest {
protected:
    PartyFloorImage() : ModelSceneTest(192, 108) {}

    void SetUp() override
    {
        ASSERT_TRUE(mountAvatarArchive());
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        runReset();
        progReset();
        // The map camera at rest, its axes the world's: the icons and the
        // markers face +z whatever the frame's own camera.
        m4MakeIdentity(mapCamGet()->view);
        playerWorkReset();
        TurnPhaseCtrl::Reset(false);
        mapResetChrSlots();
        itemIconsReset();
        blobShadowsReset();
    }
    void TearDown() override
    {
        getPlayerAvatar()->reset();
        optAvatarsReset();
        compTablesReset();
        mapResetChrSlots();
        itemIconsReset();
        blobShadowsReset();
        dunMapReset();
        playerWorkReset();
        *chrGetPlayer() = PC_CHR();
        *chrGetSupport(0) = SUP_CHR();
        ModelSceneTest::TearDown();
    }

    // An active character of the map-object kind on a cell, with a shadow
    // of the size, at scale 1 and without markers.
    static void standOnCell(CHR_BASE& chr, int objKind, float shadow, int x, int z)
    {
        chr.SetActive(1);
        chr.SetObjKind(objKind);
        chr.SetShadowSize(shadow);
        chr.SetHasShadow(1);
        chr.SetModelScale(1.0f);
        chr.cellX = static_cast<std::int16_t>(x);
        chr.cellZ = static_cast<std::int16_t>(z);
        chr.position[0] = chr.moveFrom[0] = chr.moveTo[0] = dunCellToWorld(x);
        chr.position[2] = chr.moveFrom[2] = chr.moveTo[2] = dunCellToWorld(z);
        chr.CChrRegEfc::Clear();
    }

    static void fan(const std::vector<GptVertex>& corners)
    {
        gptDrawPrim(kGptTriangleFan, corners.data(), static_cast<int>(corners.size()) - 2, nullptr);
    }

    // The floor's cells as a checker (walls dark), in the 3D pass.
    static void drawFloor(const std::vector<std::string_view>& rows)
    {
        for (std::size_t z = 0; z < rows.size(); ++z)
            for (std::size_t x = 0; x < rows[z].size(); ++x) {
                const float fx = static_cast<float>(x), fz = static_cast<float>(z);
                const bool wall = rows[z][x] == '#';
                const GptColour c = wall ? GptColour{0.2f, 0.2f, 0.25f, 1}
                                    : (x + z) % 2 == 0 ? GptColour{0.75f, 0.72f, 0.6f, 1}
                                                       : GptColour{0.6f, 0.58f, 0.48f, 1};
                fan({gptVertex(fx, 0, fz, c), gptVertex(fx + 1, 0, fz, c), gptVertex(fx + 1, 0, fz + 1, c),
                     gptVertex(fx, 0, fz + 1, c)});
            }
    }

    // The shadow texture: a dark disc, clear outside it.
    static GptTexture* shadowDisc()
    {
        constexpr int kSide = 16;
        std::vector<std::uint32_t> pixels(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - kSide / 2.0f;
                const float dy = static_cast<float>(y) + 0.5f - kSide / 2.0f;
                const bool inside = dx * dx + dy * dy <= (kSide / 2.0f) * (kSide / 2.0f);
                pixels[static_cast<std::size_t>(y) * kSide + x] = inside ? rgba(0, 0, 0, 140) : rgba(0, 0, 0, 0);
            }
        return poolTexture("shadow", kSide, kSide, pixels);
    }

    // Each marker effect: a small upright square over the place its effect
    // was moved to.
    static void drawMarkers(const std::vector<int>& handles)
    {
        const GptColour colours[] = {{0.95f, 0.2f, 0.2f, 1}, {0.2f, 0.85f, 0.3f, 1}, {0.3f, 0.5f, 1.0f, 1}};
        int i = 0;
        for (const int handle : handles) {
            const float* m = effectMgr().GetSlot(effectMgr().GetGroup(handle)->slots[0])->control.position;
            const GptColour c = colours[i++ % 3];
            const float y = m[1] + 1.3f;
            fan({gptVertex(m[0] - 0.1f, y - 0.1f, m[2], c), gptVertex(m[0] + 0.1f, y - 0.1f, m[2], c),
                 gptVertex(m[0] + 0.1f, y + 0.1f, m[2], c), gptVertex(m[0] - 0.1f, y + 0.1f, m[2], c)});
        }
    }
    // A marker: a fixture effect that draws nothing, with its handle.
    static int marker() { return effectMgr().StartAtPos(testsupport::kFixtureLong, 0, 0, 0, 0, 0, 0, 1, 1); }

};

TEST_F(PartyFloorImage, ThePlayerAPartyMemberAndALyingItemWithShadowsAndMarkers)
{
    const std::vector<std::string_view> rows = {"#######", "#.....#", "#.....#", "#.....#", "#######"};
    testsupport::MapFilePlan plan;
    plan.width = 7;
    plan.height = 5;
    for (std::string_view row : rows)
        for (char c : row)
            plan.cells.push_back(testsupport::asciiCell(c));
    const std::vector<std::uint8_t> map = testsupport::mapFile(plan);
    dunMapReset();
    ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));

    // Both avatars show character 1's fixture body.
    compTablesReset();
    const std::vector<std::uint8_t> table =
        compTable({CompTestRecord{}, compRecord("/vorlanth/ModelPC/pc01", "pc01.ism2", {}, {"bend.anm"})});
    ASSERT_TRUE(compLoadTableA(table.data(), static_cast<std::int32_t>(table.size())));
    ASSERT_TRUE(compLoadTableB(table.data(), static_cast<std::int32_t>(table.size())));
    progSetTripResult(0, 0);

    // The player on cell (2, 2) with two live markers.
    PC_CHR& player = *chrGetPlayer();
    player = PC_CHR();
    player.chrId = 1;
    standOnCell(player, 1, 1.0f, 2, 2);
    ASSERT_TRUE(testsupport::effectRuntimeStart());
    ASSERT_TRUE(testsupport::effectRuntimeLoad());
    player.handles[0] = marker();
    player.handles[1] = marker();
    CAvatar& avatar = *getPlayerAvatar();
    avatar.reset();
    avatar.selectPartsForCharacter();
    avatar.change(0);
    ASSERT_TRUE(pumpLoadsUntil([&] { return avatar.isLoaded(); }));

    // A party member on cell (4, 2) with one marker, dimmed.
    SUP_CHR& member = *chrGetSupport(0);
    member = SUP_CHR();
    standOnCell(member, 2, 0.8f, 4, 2);
    member.SetTurnActive(1);
    member.SetModelValue(0);
    member.handles[0] = marker();
    const std::vector<int> markers = {player.handles[0], player.handles[1], member.handles[0]};
    for (const int handle : markers)
        ASSERT_GE(handle, 0);
    optAvatarInit(0);
    getOptAvatar(0)->composition = 1;
    optAvatarSelectParts(0, 1, 1);
    ASSERT_TRUE(optAvatarChange(0));
    ASSERT_TRUE(pumpLoadsUntil([] { return getOptAvatar(0)->isLoaded(); }));
    getOptAvatar(0)->assemble(1.0f);
    getOptAvatar(0)->setSlotColor(0, 0.5f, 0.5f, 0.5f, 1.0f);

    // A herb lying on cell (3, 1), its icon a yellow square.
    ItemRecord herb;
    herb.InitFromId(1);
    const int slot = dunDropItemObject(1, 3, herb, -1, 1, 0);
    ASSERT_GE(slot, 90);
    CHR_BASE* object = mapGetChrSlot(slot);
    itemObjUpdate(object);
    GptTexture* icon = poolTexture("herb", 1, 1, {rgba(240, 210, 40)});
    ASSERT_NE(icon, nullptr);
    itemIconGet(object->modelSlot)->iconSetup(icon, 0, 0, 1, 1);
    blobShadows().texture = shadowDisc();
    ASSERT_NE(blobShadows().texture, nullptr);

    // One frame of each update: they place the avatars and the icon, ask
    // for the shadows and move the markers.
    playerArm(1);
    playerUpdate(0);
    playerAvatarUpdate();
    partyModelsAttach();
    chrSetCurrentSupport(0);
    supportTurnStep();
    partyModelsUpdate();
    itemObjUpdate(object);
    ASSERT_TRUE(ism2ObjSetFixedFrame(avatar.getModel(0)->object(), true, 0));
    ASSERT_TRUE(ism2ObjSetFixedFrame(getOptAvatar(0)->getModel(0)->object(), true, 0));

    // Looking down on the floor from its +z side.
    gptSetCameraOrbit(3.5f, 0.4f, 1.9f, -0.7f, 0, 0, 4.6f, 0.8f);
    CMapMdlBase floorModel; // a map model that reports itself loaded
    mapMdlSet(&floorModel);
    const testsupport::Image image = renderFrame([&] {
        gptSetRenderPass(kGptMode2D, 0);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        gptSetDepthMode(0, 0);
        const auto background = gptQuad(0, 0, 1920, 1080, GptColour{0.08f, 0.08f, 0.12f, 1});
        gptDrawPrim(kGptTriangleFan, background.data(), 2, nullptr);
        // The floor, the shadows and the markers meet the avatars' depth.
        gptSetRenderPass(kGptMode3D, -1);
        gptSetWorldMatrix(nullptr);
        gptSetPrimShader(kGptBlendMix);
        gptSetCullMode(0);
        gptSetDepthMode(2, 1);
        drawFloor(rows);
        itemIconsDraw();
        // The player's and the member's shadows in layer 3, the herb's in 0,
        // each at full alpha.
        const BlobShadows& shadows = blobShadows();
        ASSERT_EQ(shadows.layers[3].count, 2);
        ASSERT_EQ(shadows.layers[0].count, 1);
        EXPECT_FLOAT_EQ(shadows.layers[3].shadows[0]->size, 1.0f);
        EXPECT_FLOAT_EQ(shadows.layers[3].shadows[1]->size, 0.8f);
        for (const BlobShadow* s : {shadows.layers[3].shadows[0], shadows.layers[3].shadows[1],
                                    shadows.layers[0].shadows[0]})
            EXPECT_FLOAT_EQ(s->alpha, 1.0f);
        blobShadowsDraw();
        gptSetRenderPass(kGptMode3D, -1);
        gptSetWorldMatrix(nullptr);
        gptSetPrimShader(kGptBlendMix);
        gptSetCullMode(0);
        gptSetDepthMode(2, 1);
        drawMarkers(markers);
    });
    mapMdlSet(nullptr);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/dungeon", "party_on_floor"));
    gptReleaseTexture(icon);
    blobShadowsRelease();
    player.CChrRegEfc::Clear();
    member.CChrRegEfc::Clear();
    testsupport::effectRuntimeStop();
}

// The ghost's weapon parts (1..4) take its model scale times that of its
// character after a kind-5 trip; an ordinary member's weapon keeps the model
// scale, as does the ghost's body.
TEST_F(PartyFloorImage, TheGhostsWeaponTakesItsCharactersScaleAfterAKind5Trip)
{
    compTablesReset();
    const std::vector<std::uint8_t> table =
        compTable({CompTestRecord{}, compRecord("/vorlanth/ModelPC/pc01", "pc01.ism2", {}, {"bend.anm"})});
    ASSERT_TRUE(compLoadTableA(table.data(), static_cast<std::int32_t>(table.size())));
    ASSERT_TRUE(compLoadTableB(table.data(), static_cast<std::int32_t>(table.size())));
    std::vector<float> params(kParamCapacity, 0.0f);
    params[234] = 1.5f; // character 1's model scale
    ASSERT_TRUE(paramLoadTable(params.data(), static_cast<std::int32_t>(sizeof(float) * params.size())));

    optAvatarInit(0);
    getOptAvatar(0)->composition = 1;
    optAvatarSelectParts(0, 1, 1);
    ASSERT_TRUE(optAvatarChange(0));
    ASSERT_TRUE(pumpLoadsUntil([] { return getOptAvatar(0)->isLoaded(); }));
    ASSERT_TRUE(getOptAvatar(0)->getModel(1)->hasObject()) << "the fixture's weapon";
    partyModelsAttach();

    const auto scaleOf = [](int part) {
        return getOptAvatar(0)->getModel(part)->object()->database->model()->scale[0];
    };
    struct Case {
        int ghost;
        int prevTrip;
        float weapon;
    };
    const Case cases[] = {{1, 5, 3.0f}, {1, 3, 2.0f}, {0, 5, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ghost " << c.ghost << ", previous trip " << c.prevTrip);
        SUP_CHR& member = *chrGetSupport(0);
        member = SUP_CHR();
        standOnCell(member, 2, 0.8f, 2, 2);
        member.SetChrId(1);
        member.SetModelScale(2.0f);
        member.isGhost = c.ghost;
        progSetPrevTripResult(c.prevTrip);
        partyModelsUpdate();
        EXPECT_FLOAT_EQ(scaleOf(0), 2.0f);
        EXPECT_FLOAT_EQ(scaleOf(1), c.weapon);
    }
    params[234] = 0.0f;
    paramLoadTable(params.data(), static_cast<std::int32_t>(sizeof(float) * params.size()));
}

} // namespace
