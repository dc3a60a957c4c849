// The preload over a pack archive: three compositions read on "LoadDataThr"
// and built into models from their images; compositions that cannot be
// started or built; missing files and damaged textures end the wait.
#include "GameLayer/model/Preload.h"

#include <gtest/gtest.h>

#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelComposition.h"
#include "ModelFixtures.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "support/CompositionWriter.h"

namespace {

using namespace modeltest;

// Preload entries and composition tables are shared state, so both are reset for each test. On the
// way out the preload is released before the renderer's own TearDown, while the renderer its
// textures were made with is still up.
class PreloadTest : public ModelRendererTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountModelArchive());
        ModelRendererTest::SetUp();
        preloadReset();
        compTablesReset();
    }
    void TearDown() override
    {
        preloadReleaseAll();
        compTablesReset();
        ModelRendererTest::TearDown();
    }

    // An ASSERT only returns from this helper, so a test goes on after a failed load and fails at
    // its next step.
    static void loadTable(const std::vector<CompTestRecord>& records)
    {
        const std::vector<std::uint8_t> bytes = compTable(records);
        ASSERT_TRUE(compLoadTableA(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    static bool finish()
    {
        return pumpUntil([] { return preloadIsDone(); });
    }
};

TEST_F(PreloadTest, ThreeCompositionsLoadAndBuildModels)
{
    // The last argument is the composition's first entry: 0, 10 and 20. The model lands at first +
    // 1, the texture at first + 2 and the motions from first + 3, so entry 24 is the third
    // composition's second motion. The sword has no motion, which leaves entry 13 empty.
    loadTable({compRecord("pre", "body.ism2", {"skin.tid"}, {"bend.anm"}, kArchiveSystem, 0),
               compRecord("pre", "sword.ism2", {"blade.tid"}, {}, kArchiveSystem, 10),
               compRecord("pre", "body.ism2", {"skin.tid"}, {"bend.anm", "bend.anm"}, kArchiveSystem, 20)});
    const int ids[] = {0, 1, 2};
    ASSERT_TRUE(preloadStart(ids, 3));
    ASSERT_TRUE(finish());
    EXPECT_STREQ(preloadGetEntry(1)->path, "pre/body.ism2") << "entry j of a composition lands at first + j";
    EXPECT_EQ(preloadGetEntry(2)->kind, 1);
    EXPECT_NE(preloadGetEntry(2)->texture, nullptr);
    EXPECT_STREQ(preloadGetEntry(13)->path, "");
    EXPECT_STREQ(preloadGetEntry(24)->path, "pre/bend.anm");

    CModel models[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(preloadBuildModel(i, &models[i], 0)) << i;
        EXPECT_TRUE(models[i].hasObject());
        EXPECT_EQ(models[i].getModelWork()->boundMask, 1u);
        models[i].attach(nullptr, nullptr);
        EXPECT_EQ(models[i].getAttachState(), 1) << i;
    }
    EXPECT_EQ(ism2ObjGetAnimationBankCount(models[0].object()), 1u);
    EXPECT_EQ(ism2ObjGetAnimationBankCount(models[2].object()), 2u);
    EXPECT_FALSE(models[0].isAnimationStopped()) << "motion 0 plays";
    EXPECT_NE(models[0].getModelWork()->data, preloadGetEntry(1)->image) << "the model keeps a copy";

    // The call takes no arguments: the preload remembers the models it built. They have to stay
    // alive until this point.
    preloadReleaseModels();
    for (CModel& model : models) {
        EXPECT_FALSE(model.hasObject());
        EXPECT_EQ(model.getAttachState(), 0);
    }
    EXPECT_NE(preloadGetEntry(1)->image, nullptr) << "the images stay until everything is released";
    preloadReleaseAll();
    EXPECT_EQ(preloadGetEntry(1)->image, nullptr);
    EXPECT_EQ(preloadGetEntry(2)->texture, nullptr);
}

TEST_F(PreloadTest, CompositionsThatCannotStartOrBuild)
{
    CompTestRecord folderOnly;
    folderOnly.entries = {{"pre", 3, kArchiveSystem}};
    CompTestRecord twoTextureNames = compRecord("pre", "body.ism2", {"skin.tid", "skin.tid"}, {}, kArchiveSystem, 0);
    // Starting at 198 puts the model in entry 199, the last one, and its texture one past the end.
    CompTestRecord pastTheEntries = compRecord("pre", "sword.ism2", {"blade.tid"}, {}, kArchiveSystem, 198);
    CompTestRecord missing = compRecord("pre", "sword.ism2", {"nothing.tid"}, {}, kArchiveSystem, 30);
    CompTestRecord damaged = compRecord("pre", "sword.ism2", {"junk.tid"}, {}, kArchiveSystem, 40);
    // Folder, slash and file name make 75 characters.
    CompTestRecord longPath = compRecord(std::string(40, 'p'), "a-name-long-enough-to-pass-64.ism2", {}, {},
                                         kArchiveSystem, 50);
    loadTable({folderOnly, twoTextureNames, pastTheEntries, missing, damaged, longPath});

    // Composition 1 could start, but composition 0 has only its folder, and one such member
    // refuses the whole request.
    const int none[] = {1, 0};
    EXPECT_FALSE(preloadStart(none, 2)) << "a composition without files";
    EXPECT_TRUE(preloadIsDone()) << "then the idle single-file loader answers";
    const int outside[] = {9};
    EXPECT_FALSE(preloadStart(outside, 1));

    // The ids are composition numbers, and the builds below use the same numbers, not positions in
    // this list: building 1 means the record with two texture names.
    const int ids[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(preloadStart(ids, 5));
    ASSERT_TRUE(finish()) << "missing files and damaged textures end the wait";
    EXPECT_STREQ(preloadGetEntry(199)->path, "pre/sword.ism2");
    // The model file is kept although its texture is missing; only the build fails.
    EXPECT_STREQ(preloadGetEntry(31)->path, "pre/sword.ism2");
    EXPECT_EQ(preloadGetEntry(32)->image, nullptr) << "the missing texture's entry stays empty";
    EXPECT_STREQ(preloadGetEntry(51)->path, "") << "a path of 64 characters is refused";

    // One model is offered to every build, so each refusal must leave it fit for the next.
    CModel model;
    EXPECT_FALSE(preloadBuildModel(1, &model, 0)) << "the model names one texture, the composition two";
    EXPECT_FALSE(model.hasObject());
    EXPECT_FALSE(preloadBuildModel(2, &model, 0)) << "its texture was refused past entry 199";
    EXPECT_FALSE(preloadBuildModel(3, &model, 0)) << "its texture is missing";
    EXPECT_FALSE(preloadBuildModel(4, &model, 0)) << "its texture is damaged";
    EXPECT_FALSE(preloadBuildModel(7, &model, 0)) << "no such composition";
}

TEST_F(PreloadTest, TheSingleFileLoader)
{
    // The call only starts the read, so it cannot be done before the pump runs.
    ASSERT_TRUE(preloadLoadFile("pre/bend.anm", kArchiveSystem, false));
    EXPECT_FALSE(preloadFileDone());
    ASSERT_TRUE(pumpUntil([] { return preloadFileDone(); }));
    ASSERT_TRUE(preloadLoadFile("pre/skin.tid", kArchiveSystem, true));
    ASSERT_TRUE(pumpUntil([] { return preloadFileDone(); }));
    // A single missing file is refused at the start, whereas in a composition it just leaves its
    // entry empty.
    EXPECT_FALSE(preloadLoadFile("pre/none.anm", kArchiveSystem, false));
}

} // namespace
