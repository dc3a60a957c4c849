// A KV package from a pack archive in the real frame loop after the real
// start-up: loaded into a work, started, stopped, restarted and released,
// its objects updated by the KV core tasks in their layers, its work torn
// down by the "KelvoraLoader" task.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "GameLayer/system/SysEffect.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/KvLoader.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/Mgp2.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/Cl3Writer.h"
#include "support/KvEffects.h"
#include "support/KvdWriter.h"
#include "support/LoaderFixtures.h"
#include "support/Mgp2Writer.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Two records: "walker" moves x by 1 a frame in draw layer 2 and carries the
// package's model; "front" sits in the window front (layer 6).
std::vector<std::uint8_t> kvData()
{
    KvdWriter w;
    KvdRecord& walker = w.record("walker");
    walker.flags = kvdStart;
    // Track 0 rises from 0 at frame 0 to 1000 at frame 1000, so its value equals the frame number:
    // at frame 5 it is 5. The long span also keeps the record far from its last key for the few
    // frames the tests play.
    walker.track(0) = {kvdKey(0, {0}), kvdKey(1000, {1000})};
    walker.commands.push_back(kvdCommand(0, 3, {0, 0, 0}));
    KvdRecord& front = w.record("front");
    front.flags = kvdStart;
    // Layer index 3 is what puts the object into draw layer 6, which the first test checks.
    front.layerIndex = 3;
    // The order matters: the model is resource 0 and the texture resource 1. The package's links
    // and the tests' lookups use these same numbers.
    w.resources.push_back({"model", "fx/ring.mgp", 0, 1});
    w.resources.push_back({"texture", "fx/ring.tid", 0, 0});
    return w.build();
}

std::vector<std::uint8_t> model()
{
    Mgp2Writer m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.polygon({0, 1, 2});
    // The part has to be marked as textured, because the first test expects the loaded model to
    // hold a texture in its slot 0.
    m.part(0, 1).textured = 1;
    return m.build();
}

std::vector<std::uint8_t> package()
{
    Cl3Writer w;
    std::uint32_t kv = w.addFile("fx/ring.kvd", kvData());
    std::uint32_t mgp = w.addFile("fx/ring.mgp", model());
    std::uint32_t texture = w.addFile("fx/ring.tid", smallTid("ring"));
    w.addFile("fx/ring.til", layoutBlock({"ring.tid"}));
    // The last argument matches the resource order of the KV data: 0 for the model and 1 for the
    // texture. The link from the model to the texture is what fills the model's own texture slot
    // 0.
    w.addLink(kv, mgp, 0).addLink(kv, texture, 1).addLink(mgp, texture, 0);
    return w.build();
}

// Holds the started game for the whole test program. The framework is declared after the temporary
// folder, so it is destroyed first, while the folder still exists. If a start-up step fails, ready
// stays false and SetUp stops each test.
struct Game {
    TempDir dir;
    CFramework framework;
    bool ready = false;

    Game()
    {
        platform::remoteStorageSetFolder(dir / "storage");
        std::filesystem::create_directories(dir / "game" / "data");
        // The steps run left to right and stop at the first failure, so the framework starts only
        // after the working directory has moved into the temporary folder and appStartup has
        // succeeded.
        if (::chdir((dir / "game").c_str()) != 0 || !appStartup(nullptr, u"", 1) || !framework.start())
            return;
        // One package that plays for long, one that ends quickly, and one entry that exists in the
        // archive but is no package.
        writeArchive(dir.path(), "GAME",
                     {{"KV_GUI/ring.CL3", package()},
                      {"KV_GUI/blink.CL3", blinkEffectPackage()},
                      {"KV_GUI/foreign.bin", bytesOf("no package here")}});
        // The archive must be registered before any load by name can find its entries. The loader
        // task comes last, and without it a released work would not be torn down.
        ready = fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").c_str(), nullptr, 0, 0) && gameCoreSetup() &&
                TaskRoots::manager->createTask(TaskRoots::work, 0, "KelvoraLoader", 80000, -5, kvLoaderTaskProc,
                                               nullptr);
        for (int i = 0; i < 3; ++i)
            frameRunBody(framework);
    }
};

Game& game()
{
    // Built on the first call and shared by all tests of the fixture, so start-up runs once per
    // process. Each test therefore has to release the works it loads.
    static Game instance;
    return instance;
}

class KvFrames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game().ready) << appStartupFailedStep(); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frameRunBody(game().framework);
    }
    static bool framesUntil(const std::function<bool()>& condition)
    {
        // Each poll runs one frame before it looks at the condition, because the load moves on
        // only while frames run.
        return waitFor([&] {
            frames(1);
            return condition();
        });
    }
    static std::vector<int> objectsOf(const KvFileWork* work)
    {
        std::vector<int> found;
        // Goes through the object slots in ascending order, so the result is ordered by index. The
        // first test relies on this to tell the two records apart.
        for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
            if (jsObjectInUse(static_cast<int>(i)) && jsGetObject(static_cast<int>(i))->owner == work->owner)
                found.push_back(static_cast<int>(i));
        return found;
    }
};

TEST_F(KvFrames, APackageLoadsStartsStopsRestartsAndIsFreedByTheLoaderTask)
{
    KvFileWork* work = kvlLoad(kArchiveGame, "KV_GUI/ring.CL3", 2, false, false);
    ASSERT_NE(work, nullptr);
    EXPECT_STREQ(work->name, "ring");
    EXPECT_FALSE(kvlIsLoaded(work));
    EXPECT_EQ(kvlStartDefault(work, nullptr, nullptr), -1) << "not loaded yet";
    ASSERT_TRUE(framesUntil([&] { return kvlIsLoaded(work); }));
    KvFile* file = kvlGetFile(work);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(GameMemory::resourceRegistry().findByName("KV_FileWork_ring"), nullptr);
    // Resource 0 is the model entry, so the untyped pointer can be cast to a model handle.
    auto* ring = static_cast<Mgp2Handle*>(kvFileBoundResource(file, 0));
    ASSERT_NE(ring, nullptr);
    EXPECT_NE(ring->textures[0], nullptr) << "the model's part has its texture";
    // The folder and the extension are dropped: "fx/ring.tid" becomes "ring".
    EXPECT_STREQ(kvFileResourceFileName(file, 1), "ring");

    KvLoaderControl control;
    kvControlInit(&control);
    // Elements 12 to 14 of the matrix hold x, y and z, so position[1] arrives in element 13, once
    // the matrix has been updated.
    control.position[1] = 5.0f;
    kvControlUpdateMatrix(&control, nullptr, false);
    EXPECT_EQ(control.control.matrix[13], 5.0f);
    ASSERT_EQ(kvlStart(work, nullptr, &control, nullptr), 0);
    std::vector<int> objects = objectsOf(work);
    ASSERT_EQ(objects.size(), 2u);
    // The walker was written first and is expected in the lower slot, so it is objects[0] and the
    // front record is objects[1].
    const int walker = objects[0];
    EXPECT_TRUE(kvControlIsPlaying(&control));
    EXPECT_EQ(jsGetObject(objects[1])->drawLayer, 6);

    frames(5);
    // One update a frame in its layer, and more when a slow frame asks for
    // catch-up passes.
    EXPECT_GE(kvGetInstance(walker)->time, 5.0f);
    EXPECT_GE(jsGetObject(walker)->joints[7].slots[0], 0) << "the model drawable";
    EXPECT_FALSE(kvlIsEnd(work));

    // No frame runs between the stop and the checks: the objects must be gone when the call
    // returns, unlike after a release, which waits for the loader task.
    kvlStop(work, true);
    EXPECT_TRUE(objectsOf(work).empty());
    EXPECT_FALSE(kvControlIsPlaying(&control));
    EXPECT_EQ(kvlGetFile(work), file) << "the upload is kept";

    ASSERT_EQ(kvlStart(work, nullptr, &control, nullptr), 0) << "restarted without reloading";
    frames(2);
    EXPECT_EQ(objectsOf(work).size(), 2u);
    kvlSetGlobalFlag(work, 3, 9);
    EXPECT_EQ(kvlGetGlobalFlag(work, 3), 9);
    EXPECT_EQ(kvlGetGlobalFlag(work, 64), 0);

    EXPECT_TRUE(kvlRelease(work));
    EXPECT_EQ(objectsOf(work).size(), 2u) << "released on the task's next pass, not before";
    frames(1);
    EXPECT_TRUE(objectsOf(work).empty());
    // An owner of 0 marks a free work. The pointer is still read after the release, so the tests
    // count on the work's memory staying in place.
    EXPECT_EQ(work->owner, 0);
    EXPECT_EQ(GameMemory::resourceRegistry().findByName("KV_FileWork_ring"), nullptr);
    frames(2);
}

TEST_F(KvFrames, FailedAndMissingPackagesAndReleasesWhileLoading)
{
    EXPECT_EQ(kvlLoad(kArchiveGame, "KV_GUI/missing.CL3", 2, false, false), nullptr);
    KvFileWork* foreign = kvlLoad(kArchiveGame, "KV_GUI/foreign.bin", 2, false, false);
    ASSERT_NE(foreign, nullptr);
    // Loaded here means that loading is over, whether it succeeded or not, so the wait also ends
    // for a bad file. Only the failed flag tells the two cases apart.
    ASSERT_TRUE(framesUntil([&] { return kvlIsLoaded(foreign); }));
    EXPECT_TRUE(foreign->flags & kKvWorkFailed);
    EXPECT_EQ(kvlStartDefault(foreign, nullptr, nullptr), -1);
    EXPECT_TRUE(kvlIsEnd(foreign));
    kvlRelease(foreign);

    // A release while loading aborts the request: the work comes back free.
    KvFileWork* early = kvlLoad(kArchiveGame, "KV_GUI/ring.CL3", 2, false, false);
    ASSERT_NE(early, nullptr);
    kvlRelease(early);
    frames(3);
    EXPECT_EQ(early->owner, 0);
    EXPECT_EQ(early->upload, nullptr);
    frames(2);
}

TEST_F(KvFrames, AnAutoReleaseWorkIsFreedOnceItsDataHasEnded)
{
    // The fourth argument asks for the automatic release, so this test never calls kvlRelease
    // itself.
    KvFileWork* work = kvlLoad(kArchiveGame, "KV_GUI/blink.CL3", 2, true, false);
    ASSERT_TRUE(framesUntil([&] { return kvlIsLoaded(work); }));
    ASSERT_EQ(kvlStartDefault(work, nullptr, nullptr), 0);
    EXPECT_FALSE(kvlIsEnd(work)) << "its object lives until its first update";
    frames(1);
    // This query has a side effect: on an auto-release work it also requests the release once the
    // data has ended. The loader task then frees the work on the following frame.
    EXPECT_TRUE(kvlIsEnd(work)) << "ended, and released in the same call";
    frames(1);
    EXPECT_EQ(work->owner, 0);
    EXPECT_TRUE(objectsOf(work).empty());
}

TEST_F(KvFrames, AnEffectPlaysOnItsOwnControlUntilItsObjectsEnd)
{
    SysEffect effect{};
    EXPECT_TRUE(sysEffectIsLoaded(&effect)) << "no work: nothing to wait for";
    EXPECT_FALSE(sysEffectLoad(&effect, kArchiveGame, "KV_GUI/missing.CL3"));
    std::int32_t flags[4] = {};
    EXPECT_FALSE(sysEffectGetControlFlags(&effect, flags));

    ASSERT_TRUE(sysEffectLoad(&effect, kArchiveGame, "KV_GUI/ring.CL3"));
    EXPECT_FALSE(sysEffectIsLoaded(&effect));
    ASSERT_TRUE(framesUntil([&] { return sysEffectIsLoaded(&effect); }));
    ASSERT_TRUE(sysEffectStart(&effect, 1, 2, 3));
    EXPECT_TRUE(kvControlIsPlaying(&effect.control));
    EXPECT_EQ(effect.control.control.matrix[12], 1.0f);
    EXPECT_EQ(effect.control.control.matrix[14], 3.0f);
    sysEffectSetScale(&effect, 2, 2, 2);
    // The position replaces the one given at the start and is not multiplied by the scale of 2:
    // element 12 becomes 4, not 8. Both setters show in the matrix without a frame in between.
    sysEffectSetPosition(&effect, 4, 0, 0);
    EXPECT_EQ(effect.control.control.matrix[0], 2.0f);
    EXPECT_EQ(effect.control.control.matrix[12], 4.0f);
    sysEffectSetColor(&effect, 0.5f, 0.25f, 1);
    EXPECT_EQ(effect.control.control.colour[1], 0.25f);
    EXPECT_EQ(effect.control.control.alpha, 1.0f);

    sysEffectSetControlFlag(&effect, 2, 7);
    frames(2);
    ASSERT_TRUE(sysEffectGetControlFlags(&effect, flags));
    EXPECT_EQ(flags[2], 7);

    sysEffectStop(&effect);
    EXPECT_FALSE(kvControlIsPlaying(&effect.control));
    EXPECT_FALSE(sysEffectGetControlFlags(&effect, flags)) << "a control that no longer plays";
    // Kept aside because the release clears effect.work, while the work itself is freed only on a
    // later frame.
    KvFileWork* work = effect.work;
    sysEffectRelease(&effect);
    EXPECT_EQ(effect.work, nullptr);
    frames(2);
    EXPECT_EQ(work->owner, 0) << "freed by the loader task";
}

} // namespace
