// Model and animation loads through the file pump from a pack archive: the
// shared texture cache, texture sets, a missing texture, a damaged model, a
// refused request, and an animation played on a loaded model.
#include "GameLayer/system/Sys3d.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GameLayer/system/TextureCache.h"
#include "Platform/Resources.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemTestSupport.h"
#include "support/Ism2ModelWriter.h"
#include "support/ModelRendererSetup.h"
#include "support/PackFixtures.h"
#include "support/TidWriter.h"
#include "support/image/ImageTest.h"

namespace {

using namespace testsupport;

// A square model whose texture entries carry these names.
std::vector<std::uint8_t> model(const std::vector<std::string>& textures)
{
    return writeIsm2Model(texturedSquare(1.0f, textures));
}

// A 2 by 2 texture in one colour. The red value differs from file to file, so no two textures in
// the archive have the same content.
std::vector<std::uint8_t> tid(std::uint8_t red)
{
    return buildArgbTid("t", 2, 2, 0xFF, red, 0x00, 0x00);
}

// The models and textures, in archive SYSTEM (0) next to the game-system
// tests' own GAME archive.
struct ModelArchive {
    // Owns the folder that holds the archive file, so it has to live as long as the archive is
    // mounted.
    TempDir dir;
    bool ready = false;
    ModelArchive()
    {
        Ism2TestAnimation walk;
        walk.groups = {{"root", {{1, 1, 1, {{0, 0, 1, 0, 0}, {30, 1, 1, 0, 0}}}}}};
        // The folder decides which texture a model gets: TEXTURE00 serves set 0, TEXTURE01 set 1,
        // and plain TEXTURE the threaded loader. Models ask for "skin.png" while the archive holds
        // skin.tid, so these tests also cover the change of extension. TEXTURE has no cloth and
        // "missing.tid" is in no folder; the tests for missing textures depend on both gaps.
        writeArchive(dir.path(), "SYSTEM",
                     {{"chr/MODEL/body.ism", model({"skin.png", "cloth.tid"})},
                      {"chr/MODEL/other.ism", model({"skin.png"})},
                      {"chr/MODEL/bare.ism", model({"skin.png", "missing.tid"})},
                      {"chr/MODEL/junk.ism", bytesOf("not a model at all, just some words")},
                      {"chr/TEXTURE00/skin.tid", tid(0x10)},
                      {"chr/TEXTURE00/cloth.tid", tid(0x20)},
                      {"chr/TEXTURE01/skin.tid", tid(0x30)},
                      {"chr/TEXTURE01/cloth.tid", tid(0x40)},
                      {"chr/TEXTURE/skin.tid", tid(0x50)},
                      {"chr/ANIM/walk.ism", writeIsm2Animation(walk)}});
        // The SYSTEM archive is entered only if the GAME archive was mounted; ready is true when
        // both steps worked.
        ready = systemtest::mountFixtureArchive() &&
                fsoEntryArchive(kArchiveSystem, (dir.path() / "SYSTEM.cpk").string().c_str(), nullptr, 0, 0);
    }
};

// Built on first use and shared by all tests of the fixture, so the archive is written and mounted
// once per run. Being static, it keeps its folder until the program ends.
ModelArchive& archive()
{
    static ModelArchive instance;
    return instance;
}

class Sys3dTest : public ModelRendererSetup {
protected:
    void SetUp() override
    {
        // Checked first: without the archives every load below would be refused for the wrong
        // reason.
        ASSERT_TRUE(archive().ready);
        ModelRendererSetup::SetUp();
    }

    // Pumps the file layer and the pool until every work has ended.
    static bool finish(std::initializer_list<Sys3dModel*> works)
    {
        // Ended covers failure as well as success, so a true result does not mean that a model is
        // usable; callers look at the flags afterwards. False means the wait ran out.
        return waitFor([&] {
            fsoPump();
            gptUpdateTextures();
            bool done = true;
            // The check is called before done is looked at. Written the other way round, the &&
            // would skip the remaining works as soon as one was unfinished, and their loads would
            // not be checked in that pass.
            for (Sys3dModel* work : works)
                done = sys3dCheckLoadModel(work) && done;
            return done;
        });
    }

    // The texture held in the model's own entry, as opposed to the one the work lists. The tests
    // compare the two to see that binding has taken place.
    static CTexture* bound(const Sys3dModel& work, std::uint32_t i)
    {
        return work.obj->database->model()->textures[i].texture;
    }
};

TEST_F(Sys3dTest, ModelsShareCachedTexturesWithinATextureSetAndBindThem)
{
    // The braces zero the works. Zero flags mark a work as idle, and a load is accepted only on a
    // work that holds nothing.
    Sys3dModel body{}, other{}, variant{};
    ASSERT_TRUE(sys3dLoadModel(0, &body, kArchiveSystem, "chr", "body.ism", false));
    ASSERT_TRUE(sys3dLoadModel(0, &other, kArchiveSystem, "chr", "other.ism", false));
    ASSERT_TRUE(sys3dLoadModel(1, &variant, kArchiveSystem, "chr", "body.ism", false));
    EXPECT_FALSE(sys3dLoadModel(0, &body, kArchiveSystem, "chr", "body.ism", false)) << "the work holds data";
    EXPECT_FALSE(sys3dAddModelToScene(&body)) << "not complete yet";
    ASSERT_TRUE(finish({&body, &other, &variant}));

    for (Sys3dModel* work : {&body, &other, &variant}) {
        // Compared as a whole rather than bit by bit, so an unexpected kSys3dFailed would show up
        // too.
        EXPECT_EQ(work->flags, kSys3dStarted | kSys3dDataLoaded | kSys3dTexturesRequested | kSys3dTexturesReady |
                                   kSys3dComplete);
        for (std::uint32_t i = 0; i < work->textureCount; ++i)
            EXPECT_EQ(bound(*work, i), work->textures[i]->low.texture) << i;
    }
    EXPECT_EQ(body.textureCount, 2u);
    EXPECT_EQ(body.textures[0], other.textures[0]) << "\"skin.png\" of set 0 is loaded once";
    EXPECT_NE(body.textures[0], variant.textures[0]) << "set 1 has its own";
    EXPECT_NE(body.textures[1], variant.textures[1]);
    EXPECT_EQ(texCacheFind(0, "skin.png"), body.textures[0]);

    EXPECT_TRUE(sys3dAddModelToScene(&body));
    EXPECT_EQ(ism2ObjGetDrawType(body.obj), kDrawModeAlways);
    sys3dRemoveModelFromScene(&body);

    // Kept aside because releasing the work gives up its texture list, and the pointer is needed
    // for the comparison afterwards.
    GptTexture* skin = body.textures[0];
    // The order of the releases is the test: body and other share the skin of set 0, so the cache
    // must keep it after the first release and drop it after the second. Set 1 goes with variant,
    // its one user.
    sys3dReleaseModel(&body);
    EXPECT_EQ(body.flags, 0u);
    EXPECT_EQ(body.data, nullptr);
    EXPECT_EQ(texCacheFind(0, "skin.png"), skin) << "the other model still holds it";
    sys3dReleaseModel(&other);
    sys3dReleaseModel(&variant);
    EXPECT_EQ(texCacheFind(0, "skin.png"), nullptr);
    EXPECT_EQ(texCacheFind(1, "cloth.tid"), nullptr);
}

TEST_F(Sys3dTest, AMissingTextureIsReportedAndTheModelCompletesWithoutIt)
{
    Sys3dModel bare{};
    ASSERT_TRUE(sys3dLoadModel(0, &bare, kArchiveSystem, "chr", "bare.ism", false));
    ASSERT_TRUE(finish({&bare}));
    EXPECT_NE(bare.flags & kSys3dComplete, 0u);
    EXPECT_NE(bare.textures[0], nullptr);
    // The missing texture leaves a null at its own index and the list is not closed up, so index i
    // still means the model's i-th texture entry. Code that walks the list has to expect null.
    EXPECT_EQ(bare.textures[1], nullptr);
    EXPECT_EQ(bound(bare, 1), nullptr);
    EXPECT_TRUE(sys3dAddModelToScene(&bare));
    sys3dReleaseModel(&bare);
}

TEST_F(Sys3dTest, ADamagedModelEndsFailedAndIsNeverAddedToTheScene)
{
    Sys3dModel junk{};
    ASSERT_TRUE(sys3dLoadModel(0, &junk, kArchiveSystem, "chr", "junk.ism", false));
    ASSERT_TRUE(finish({&junk}));
    // The file itself arrived, hence kSys3dDataLoaded. The failure comes when its bytes are read
    // as a model, before any texture is requested.
    EXPECT_EQ(junk.flags, kSys3dStarted | kSys3dDataLoaded | kSys3dFailed);
    EXPECT_EQ(junk.obj, nullptr);
    EXPECT_FALSE(sys3dAddModelToScene(&junk));
    sys3dReleaseModel(&junk);
    EXPECT_EQ(junk.flags, 0u);

    Sys3dModel missing{};
    // A file that is not in the archive is refused by the call itself and the work stays idle.
    // Both calls below answer true for an idle work: true from the add does not prove that there
    // is a model, nor true from the check that a load took place.
    EXPECT_FALSE(sys3dLoadModel(0, &missing, kArchiveSystem, "chr", "nothing.ism", false));
    EXPECT_TRUE(sys3dAddModelToScene(&missing)) << "an idle work";
    EXPECT_TRUE(sys3dCheckLoadModel(&missing));
}

TEST_F(Sys3dTest, ARefusedRequestLeavesTheWorkClear)
{
    // Every request of the file layer taken by loads that are never pumped.
    std::vector<std::uint8_t> scratch(4096);
    // An upper bound that must exceed the number of requests the file layer can hold. All loads
    // share the one scratch buffer, since nobody looks at its content.
    std::vector<FsoLoadHandle> held(2048, nullptr);
    std::size_t taken = 0;
    FsoLoadParams params;
    while (taken < held.size() &&
           fsoLoadFileHandleSafe(&held[taken], kArchiveSystem, "chr/TEXTURE00/skin.tid", scratch.data(), &params, 3))
        ++taken;
    // Shows that the loop ended on a refusal and not because the handles ran out; otherwise the
    // load below could still find a free request.
    ASSERT_LT(taken, held.size());
    Sys3dModel work{};
    EXPECT_FALSE(sys3dLoadModel(0, &work, kArchiveSystem, "chr", "body.ism", false));
    EXPECT_EQ(work.flags, 0u);
    EXPECT_EQ(work.data, nullptr);
    // The requests refer to local buffers, so they are aborted and the file layer is pumped until
    // idle before scratch and held go out of scope.
    for (std::size_t i = 0; i < taken; ++i)
        if (held[i] != nullptr)
            fsoLoadAbort(held[i], true);
    EXPECT_TRUE(waitFor([] {
        fsoPump();
        return !fsoIsBusy();
    }));
}

TEST_F(Sys3dTest, AnAnimationLoadsAndPlaysOnALoadedModel)
{
    Sys3dModel body{};
    Sys3dAnime walk{};
    ASSERT_TRUE(sys3dLoadModel(0, &body, kArchiveSystem, "chr", "other.ism", false));
    ASSERT_TRUE(sys3dLoadAnime(&walk, kArchiveSystem, "chr/ANIM/walk.ism"));
    // Same rule as for models: a work already in use refuses a second load.
    EXPECT_FALSE(sys3dLoadAnime(&walk, kArchiveSystem, "chr/ANIM/walk.ism"));
    ASSERT_TRUE(finish({&body}));
    // Animations end through a call of their own, so finish(), which takes models, cannot wait for
    // them.
    ASSERT_TRUE(waitFor([&] {
        fsoPump();
        return sys3dCloseAnimeThread(&walk);
    }));
    EXPECT_EQ(walk.flags, kSys3dStarted | kSys3dComplete);
    // The order matters: the bank is created first, then the animation is put in slot 0, then slot
    // 0 is played.
    ASSERT_TRUE(ism2ObjCreateAnimationBank(body.obj, 2));
    ASSERT_TRUE(ism2ObjSetAnimation(body.obj, 0, walk.data, walk.size));
    EXPECT_TRUE(ism2ObjPlayAnimation(body.obj, 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0));
    EXPECT_EQ(ism2ObjGetTrackFlags(body.obj, 0), static_cast<std::uint32_t>(kIsm2PlayStarted));
    // The model goes first, so it is gone before the animation bytes it was given are released.
    sys3dReleaseModel(&body);
    sys3dReleaseAnimeWork(&walk);
    EXPECT_EQ(walk.data, nullptr);

    Sys3dAnime none{};
    // An animation that is not in the archive is refused at once, and closing the idle work
    // reports that there is nothing to wait for.
    EXPECT_FALSE(sys3dLoadAnime(&none, kArchiveSystem, "chr/ANIM/run.ism"));
    EXPECT_TRUE(sys3dCloseAnimeThread(&none));
}

TEST_F(Sys3dTest, TheThreadedLoaderCompletesAndFailsInTheFrameLoop)
{
    Sys3dModel body{}, junk{};
    ASSERT_TRUE(sys3dLoadModelThread(0, &body, kArchiveSystem, "chr", "body.ism", false));
    ASSERT_TRUE(sys3dLoadModelThread(0, &junk, kArchiveSystem, "chr", "junk.ism", false));
    EXPECT_FALSE(sys3dLoadModelThread(0, &body, kArchiveSystem, "chr", "body.ism", false));
    // The frame loop's share: file pump, system callbacks, texture upkeep.
    ASSERT_TRUE(waitFor([&] {
        fsoPump();
        systemCallbackRunAll();
        gptUpdateTextures();
        // Both results are taken before they are combined; a direct && would leave junk unchecked
        // until body had ended.
        const bool bodyEnded = sys3dEndLoadModelThread(&body);
        const bool junkEnded = sys3dEndLoadModelThread(&junk);
        return bodyEnded && junkEnded;
    }));
    // Unlike the unthreaded loader, this one does not leave kSys3dDataLoaded set on a damaged
    // model.
    EXPECT_EQ(junk.flags, kSys3dStarted | kSys3dFailed);
    EXPECT_NE(body.flags & kSys3dComplete, 0u);
    // The thread is given up once the end has been seen, and zero stands for none.
    EXPECT_EQ(body.thread, 0u);
    ASSERT_EQ(body.textureCount, 2u);
    // The threaded loader reads the "TEXTURE" folder, outside the cache; the
    // cloth is missing there and the model completes without it.
    ASSERT_NE(body.textures[0], nullptr);
    EXPECT_EQ(bound(body, 0), body.textures[0]->low.texture);
    // The skin is loaded, yet the cache does not know it, so two threaded loads do not share
    // textures through the cache.
    EXPECT_EQ(texCacheFind(0, "skin.png"), nullptr);
    EXPECT_EQ(body.textures[1], nullptr);
    sys3dReleaseModel(&body);
    sys3dReleaseModel(&junk);
    EXPECT_EQ(body.flags, 0u);
}

} // namespace
