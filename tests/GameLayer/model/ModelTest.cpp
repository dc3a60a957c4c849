// Model objects through the file pump from a pack archive: a model loads,
// attaches to the scene and to another model's joint, animates through its
// "Load Anm" thread; works made from file images; instances and icons.
#include "GameLayer/model/Model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "ModelFixtures.h"
#include "SystemLayer/graphics/Ism2Animation.h"

namespace {

using namespace modeltest;

// Mounts the archive before the renderer is set up, as the models are read from it. A failed mount
// ends SetUp at once, and GoogleTest then skips the test body.
class ModelTest : public ModelRendererTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mountModelArchive());
        ModelRendererTest::SetUp();
    }
};

TEST_F(ModelTest, AModelLoadsAttachesAndAnimates)
{
    CModel model;
    CModel sword;
    // Neither attaching nor detaching an empty model may change its state.
    model.attach(nullptr, nullptr);
    EXPECT_EQ(model.getAttachState(), 0) << "nothing loaded";
    model.detach();
    EXPECT_EQ(model.getAttachState(), 0);

    // A result of 1 means only that the load has started. The object appears while the pump runs,
    // so the attach that follows at once must still be turned down.
    ASSERT_EQ(model.loadModel(0, kArchiveSystem, "chr", "body.ism2", 0), 1);
    ASSERT_EQ(sword.loadModel(0, kArchiveSystem, "chr", "sword.ism2", 0), 1);
    model.attach(nullptr, nullptr);
    EXPECT_EQ(model.getAttachState(), 0) << "not loaded yet: stays free, to be retried";
    ASSERT_TRUE(pumpUntil([&] { return model.isModelLoaded() && sword.isModelLoaded(); }));
    EXPECT_TRUE(model.hasObject());

    model.attach(nullptr, nullptr);
    EXPECT_EQ(model.getAttachState(), 1);
    // A failed attach leaves the sword free, so the same call can be made again with a joint that
    // the model has.
    sword.attach(&model, "elbow");
    EXPECT_EQ(sword.getAttachState(), 0) << "no such joint";
    sword.attach(&model, "lower");
    EXPECT_EQ(sword.getAttachState(), 1);
    EXPECT_EQ(sword.getParent(), &model);
    // The link exists twice, between the CModel objects and between their scene nodes. Detaching
    // has to undo both, which is checked further down.
    EXPECT_EQ(sword.object()->node->parent(), model.object()->node);

    model.setVisible(1);
    EXPECT_TRUE(model.isVisible());
    model.setVisible(0);
    EXPECT_FALSE(model.isVisible());
    model.setVisible(1);

    const char* motions[] = {"bend.anm", "missing.anm"};
    ASSERT_TRUE(model.loadAnimations(motions, 2, "chr/ANIME", kArchiveSystem));
    ASSERT_TRUE(pumpUntil([&] { return model.isAnimationsLoaded(); }));
    // The bank has a slot for each requested motion, the missing one included, so motion numbers
    // keep matching the order of the names.
    EXPECT_EQ(ism2ObjGetAnimationBankCount(model.object()), 2u);
    EXPECT_NE(model.getAnimationWork(0)->flags & kSys3dComplete, 0u);
    EXPECT_EQ(model.getAnimationWork(1)->data, nullptr) << "a missing motion leaves its slot empty";
    // Loading does not start a motion; the model counts as stopped until one is played.
    EXPECT_TRUE(model.isAnimationStopped());
    ASSERT_TRUE(ism2ObjPlayAnimation(model.object(), 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0));
    EXPECT_FALSE(model.isAnimationStopped());

    sword.detach();
    EXPECT_EQ(sword.getAttachState(), 0);
    EXPECT_EQ(sword.getParent(), nullptr);
    EXPECT_EQ(sword.object()->node->parent(), nullptr);
    // The model is released while it is attached and a motion is playing. The release alone has to
    // bring the object, the attach state and the animation slots back to empty.
    model.release();
    EXPECT_FALSE(model.hasObject());
    EXPECT_EQ(model.getAttachState(), 0);
    EXPECT_FALSE(model.isAnimationsLoaded());
    EXPECT_EQ(model.getAnimationWork(0)->data, nullptr);
    sword.release();
}

// The failures that end a wait: a damaged model settles without an object,
// a model without a bank still reports its animations loaded.
TEST_F(ModelTest, FailedLoadsEndEveryWait)
{
    // The file exists, so the load starts and returns 1; the damage only shows when the model is
    // built. A wait must therefore ask for settled, since loaded would stay false for good.
    CModel junk;
    ASSERT_EQ(junk.loadModel(0, kArchiveSystem, "chr", "junk.ism2", 0), 1);
    ASSERT_TRUE(pumpUntil([&] { return junk.isModelSettled(); }));
    EXPECT_FALSE(junk.isModelLoaded());
    EXPECT_FALSE(junk.hasObject());
    const char* motions[] = {"bend.anm"};
    ASSERT_TRUE(junk.loadAnimations(motions, 1, "chr/ANIME", kArchiveSystem));
    ASSERT_TRUE(pumpUntil([&] { return junk.isAnimationsLoaded(); })) << "no bank: the flag is still set";
    junk.release();

    // A file that is not in the archive fails at the call itself, and the model is settled without
    // any pumping.
    CModel missing;
    EXPECT_EQ(missing.loadModel(0, kArchiveSystem, "chr", "none.ism2", 0), 0);
    EXPECT_TRUE(missing.isModelSettled());
    EXPECT_FALSE(missing.isModelLoaded());
    const char* tooMany[33] = {};
    EXPECT_FALSE(missing.loadAnimations(tooMany, 33, "chr/ANIME", kArchiveSystem));

    // A load on a worker thread, joined by a release while it runs.
    CModel threaded;
    // The release follows at once and may meet the worker at any stage of its load. The same
    // object then takes a second load, so nothing of the first may be left to disturb it.
    ASSERT_EQ(threaded.loadModelThread(kArchiveSystem, "chr", "body.ism2", 0), 1);
    threaded.release();
    EXPECT_FALSE(threaded.hasObject());
    ASSERT_EQ(threaded.loadModelThread(kArchiveSystem, "chr", "body.ism2", 0), 1);
    ASSERT_TRUE(pumpUntil([&] { return threaded.isModelSettled(); }));
    EXPECT_TRUE(threaded.isModelLoaded());
    threaded.release();
}

TEST_F(ModelTest, TheCharacterModelPool)
{
    charaModelsInit();
    // The first, a middle and the last index of the pool; 100 and -1 below are the nearest ones
    // outside it.
    for (int i : {0, 57, 99}) {
        ASSERT_NE(getCharaModel(i), nullptr);
        EXPECT_EQ(getCharaModel(i)->poolIndex, i);
    }
    EXPECT_EQ(getCharaModel(100), nullptr);
    EXPECT_EQ(getCharaModel(-1), nullptr);
    // A marked model shows that releasing the pool resets its entries, which can still be fetched
    // afterwards.
    getCharaModel(3)->userWord = 5;
    charaModelsRelease();
    EXPECT_EQ(getCharaModel(3)->userWord, 0);
}

// Works built from file images the caller holds, with textures of their own.
TEST_F(ModelTest, WorksMadeFromFileImages)
{
    std::vector<std::uint8_t> image = writeIsm2Model(texturedSquare(1.0f, {"a.tid", "b.tid"}));
    std::vector<std::uint8_t> motion = writeIsm2Animation(bend());
    // One work goes through the refused loads and then the good one, so a refusal has to leave it
    // as empty as it started.
    Sys3dModel work{};
    EXPECT_FALSE(load_3d_modelEx(&work, nullptr, 10, 1, 0));
    std::vector<std::uint8_t> junk = bytesOf("nothing like a model");
    EXPECT_FALSE(load_3d_modelEx(&work, junk.data(), static_cast<std::uint32_t>(junk.size()), 1, 0));
    EXPECT_EQ(work.flags, 0u);
    // With 1 as the fourth argument the work takes its own copy of the image. With 0, as for the
    // plain work below, it points into the caller's buffer, which then has to outlive the work.
    ASSERT_TRUE(load_3d_modelEx(&work, image.data(), static_cast<std::uint32_t>(image.size()), 1, 0));
    EXPECT_NE(work.data, static_cast<void*>(image.data())) << "copied";
    EXPECT_EQ(work.textureCount, 2u);

    std::vector<std::uint8_t> tidA = solidTid(255, 0, 0);
    std::vector<std::uint8_t> tidB = solidTid(0, 255, 0);
    GptTexture* a = gptCreateTextureDataTid("a", tidA.data(), static_cast<std::uint32_t>(tidA.size()));
    GptTexture* b = gptCreateTextureDataTid("b", tidB.data(), static_cast<std::uint32_t>(tidB.size()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    gptUpdateTextures();
    // Slot 16 is out of range, and a refused texture must not leave a bit in the mask.
    EXPECT_FALSE(modelWorkSetTexture(&work, 16, a));
    EXPECT_EQ(work.boundMask, 0u);
    ASSERT_TRUE(modelWorkSetTexture(&work, 0, a));
    EXPECT_FALSE(modelWorkSetTexture(&work, 0, b)) << "a filled slot";
    // Bit n of the mask stands for slot n: slot 0 gives 1, and adding slot 1 gives 1 | 2 = 3. The
    // refused second texture for slot 0 changes nothing.
    EXPECT_EQ(work.boundMask, 1u);
    ASSERT_TRUE(modelWorkSetTexture(&work, 1, b));
    EXPECT_EQ(work.boundMask, 3u);
    EXPECT_NE(work.flags & kModelTexturesNotOwned, 0u);
    EXPECT_NE(work.flags & kSys3dComplete, 0u);

    Sys3dAnime animation{};
    // The bank gets a single slot, so index 3 is refused and index 0 accepted. It has to exist
    // before a motion is loaded into it.
    ASSERT_TRUE(ism2ObjCreateAnimationBank(work.obj, 1));
    EXPECT_FALSE(load_3d_animation(&work, &animation, 3, motion.data(), static_cast<std::uint32_t>(motion.size()), 1));
    EXPECT_NE(animation.flags & kSys3dFailed, 0u);
    // The refused load left its failure flag behind, so the work is zeroed before it is used
    // again.
    animation = Sys3dAnime{};
    ASSERT_TRUE(load_3d_animation(&work, &animation, 0, motion.data(), static_cast<std::uint32_t>(motion.size()), 0));
    EXPECT_EQ(animation.flags, 0x91u);
    EXPECT_EQ(animation.data, static_cast<void*>(motion.data())) << "not copied";

    // The animations go first because the bank belongs to the object, and releasing the work
    // clears the pointer to that object.
    ism2ObjReleaseAnimations(work.obj);
    modelWorkRelease(&work);
    EXPECT_EQ(work.flags, 0u);
    EXPECT_EQ(work.obj, nullptr);
    EXPECT_FALSE(gptTextureIsFailed(a)) << "the textures belong to whoever loaded them";
    gptReleaseTexture(a);
    gptReleaseTexture(b);

    Sys3dModel plain{};
    // The first load worked on a copy, so the same image can serve a second work.
    ASSERT_TRUE(load_3d_modelEx(&plain, image.data(), static_cast<std::uint32_t>(image.size()), 0, 0));
    EXPECT_EQ(plain.data, static_cast<void*>(image.data()));
    modelWorkRelease(&plain);
    EXPECT_EQ(plain.data, nullptr);

    Sys3dModel bare{};
    std::vector<std::uint8_t> untextured = writeIsm2Model(texturedSquare(1.0f, {}));
    ASSERT_TRUE(load_3d_modelEx(&bare, untextured.data(), static_cast<std::uint32_t>(untextured.size()), 1, 0));
    std::vector<std::uint8_t> tidC = solidTid(0, 0, 255);
    GptTexture* c = gptCreateTextureDataTid("c", tidC.data(), static_cast<std::uint32_t>(tidC.size()));
    EXPECT_FALSE(modelWorkSetTexture(&bare, 0, c)) << "the model names no textures";
    // The refused texture was never bound, so it is still the test's to release.
    gptReleaseTexture(c);
    modelWorkRelease(&bare);
}

TEST_F(ModelTest, InstancesUpToTheirCapacity)
{
    CMdlInst field;
    EXPECT_EQ(field.capacity(), 700);
    ASSERT_EQ(field.init(), 1);
    // Five more than fit: the last five calls are dropped without disturbing the 700 instances
    // before them.
    for (int i = 0; i < 705; ++i)
        field.addInstance(static_cast<float>(i), 0, 2, 0);
    EXPECT_EQ(field.instanceCount(), 700) << "nothing past the capacity";
    field.clearInstances();
    EXPECT_EQ(field.instanceCount(), 0);
    // Setting the position accounts for the first of the two instances counted below, so the added
    // one has index 1.
    field.setPosition(1, 2, 3);
    field.addInstance(4, 5, 6, 3.14159f / 2);
    ASSERT_EQ(field.instanceCount(), 2);
    const float* turned = field.instanceMatrix(1);
    ASSERT_NE(turned, nullptr);
    // A point one unit along x turns to -z, then moves to (4, 5, 6).
    const float p[4] = {1, 0, 0, 1};
    float out[3] = {};
    // The point is a row vector multiplied from the left, with the translation in the matrix's
    // last row. For (1, 0, 0, 1) the sum is the first row plus the last.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            out[c] += p[r] * turned[r * 4 + c];
    EXPECT_NEAR(out[0], 4.0f, 1e-4f);
    EXPECT_NEAR(out[1], 5.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(out[2] - 6.0f), 1.0f, 1e-4f);
    EXPECT_EQ(field.instanceMatrix(2), nullptr);

    CMdlInst none;
    // Without a buffer init reports 0, and adding an instance afterwards has to be ignored.
    none.setCapacity(0, 1);
    EXPECT_EQ(none.init(), 0) << "no buffer: the caller tries again";
    none.addInstance(0, 0, 0, 0);
    EXPECT_EQ(none.instanceCount(), 0);
}

TEST_F(ModelTest, ItemIcons)
{
    itemIconsReset();
    itemIconsInit();
    // The search returns the lowest free icon. Setting up icon i takes it, even without a model,
    // so the next round has to find i + 1.
    for (int i = 0; i < kItemIconCount; ++i) {
        ASSERT_EQ(itemIconFindFree(), i);
        itemIconGet(i)->iconSetup(nullptr, 0, 0, 1, 1);
    }
    EXPECT_EQ(itemIconFindFree(), -1);
    EXPECT_EQ(itemIconGet(70), nullptr);
    EXPECT_EQ(itemIconGet(-1), nullptr);
    EXPECT_EQ(itemIconTexture(12), nullptr);
    EXPECT_EQ(itemIconTexture(-3), nullptr);
    itemIconsRelease();
    EXPECT_EQ(itemIconFindFree(), 0);

    // The start values lie outside the range of heights, so the first frame replaces both. Sixty
    // frames cover the whole swing, 0.05 to either side of 0.4.
    float highest = -1;
    float lowest = 1;
    for (int frame = 0; frame < 60; ++frame) {
        itemIconsTick();
        highest = std::max(highest, itemIconsHeight());
        lowest = std::min(lowest, itemIconsHeight());
    }
    EXPECT_NEAR(highest, 0.45f, 1e-4f);
    EXPECT_NEAR(lowest, 0.35f, 1e-4f);

    // Drawn only with the floor's map model; one blob shadow each.
    itemIconGet(4)->iconSetup(nullptr, 0, 0, 1, 1);
    itemIconGet(4)->setPosition(1, 0, 2);
    // Starting from no shadows, the draw without a map model must add none, although icon 4 is set
    // up.
    blobShadowsReset();
    itemIconsDraw();
    EXPECT_EQ(blobShadows().used, 0);
    CMapMdlBase floorModel; // a map model that reports itself loaded
    mapMdlSet(&floorModel);
    itemIconsDraw();
    // The shared pointer is cleared before the checks, because a failed ASSERT returns early and
    // would leave it pointing at a local object that is gone.
    mapMdlSet(nullptr);
    ASSERT_EQ(blobShadows().layers[0].count, 1);
    EXPECT_FLOAT_EQ(blobShadows().layers[0].shadows[0]->x, 1.0f);
    EXPECT_FLOAT_EQ(blobShadows().layers[0].shadows[0]->z, 2.0f);
    EXPECT_FLOAT_EQ(blobShadows().layers[0].shadows[0]->size, 1.0f);
    EXPECT_FLOAT_EQ(blobShadows().layers[0].shadows[0]->alpha, 1.0f);
    blobShadowsReset();
    EXPECT_FLOAT_EQ(itemIconGet(4)->position[1], 0.0f) << "moved back after drawing";
    itemIconsInit();
}

// A loader thread may still wait for the main thread when the game quits (a
// floor load in flight): the process must end all the same.
TEST(ModelMainThreadJobs, TheProcessEndsWhileALoaderThreadStillWaitsForTheMainThread)
{
    // The threadsafe style runs the test binary anew for the child process instead of continuing
    // from a bare fork, which suits a test that deals with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, where the main thread never serves the queued job. Exit
    // code 0 means that std::exit got through while the loader was still waiting; a hang there
    // would hang the test.
    EXPECT_EXIT(
        {
            static std::atomic<bool> asking{false};
            std::thread([] {
                // The flag is raised just before the call that blocks, so the main thread knows
                // the loader is about to wait. The pause after it gives the loader time to get
                // there.
                asking = true;
                modelRunOnMainThread([](void*) {}, nullptr);
            }).detach();
            while (!asking)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // into its wait
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
