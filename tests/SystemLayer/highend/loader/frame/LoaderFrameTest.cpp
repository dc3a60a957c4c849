// The resource loaders, the layout loader and the script loader over fixture
// pack archives, driven frame by frame by the real frame loop after the real
// start-up, with the real layout library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"
#include "SystemLayer/highend/loader/ScriptLoader.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/loader/UploadLayout.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/Cl3Writer.h"
#include "support/LoaderFixtures.h"
#include "support/PackFixtures.h"
#include "support/Stcm2Assembler.h"
#include "support/TestSupport.h"
#include "support/TiLayoutWriter.h"

using namespace testsupport;

namespace {

constexpr std::int32_t kArchiveBroken = 9; // every file of it fails to read

std::vector<std::uint8_t> tid(const std::string& entryName) { return smallTid(entryName); }

// "main" lives three frames: two yields, then the end of the thread.
std::vector<std::uint8_t> script(std::uint32_t resources = 0)
{
    Stcm2Assembler a;
    a.resources(resources).exportLabel("main").op(2).op(2).op(0);
    return a.build();
}

// An event container: the script group with a texture and a layout bound to
// its resource entries 0 and 1.
std::vector<std::uint8_t> eventContainer()
{
    // The container keeps the default kind, so the layout takes its texture from the link. The
    // tests rely on the order: script 0, texture 1, layout 2.
    Cl3Writer w;
    std::uint32_t group = w.addFile("main.stc", script(2));
    std::uint32_t texture = w.addFile("event/face.tid", tid("face"));
    std::uint32_t layout = w.addFile("event/frame.til", layoutBlock({"face.tid"}));
    w.addLink(group, texture, 0).addLink(group, layout, 1).addLink(layout, texture, 0);
    return w.build();
}

// A layout container: the layout names its textures, one of them resident
// and one that the pool cannot make.
std::vector<std::uint8_t> menuContainer()
{
    // There are no links, so the layout's entries are filled by name. The tests read "back" as
    // record 1 and "broken" as record 2, so the order of the files matters.
    Cl3Writer w;
    w.kind(4);
    w.addFile("menu/menu.til", layoutBlock({"menu/back.tid", "menu/broken.tid", "resident.tid"}));
    w.addFile("menu/back.tid", tid("back"));
    w.addFile("menu/broken.tid", smallTid("broken", true));
    return w.build();
}

// A layout the layout library refuses: its part names a parent past the table.
std::vector<std::uint8_t> refusedLayoutContainer()
{
    TiLayoutPlan plan;
    plan.part("orphan", kTiGroupKind, 99);
    Cl3Writer w;
    w.addFile("menu/refused.til", buildTiLayout(plan));
    return w.build();
}

// A screen with one button over the top-left quarter, drawn from its
// texture, taking touches and the decide button (pad number 5).
std::vector<std::uint8_t> buttonContainer()
{
    // Half of each side makes a quarter of the picture, so 960 by 540 goes with a picture of 1920
    // by 1080. The name in the texture list has to match the entry name below, since the container
    // binds by name.
    TiLayoutPlan plan;
    plan.textures = {"menu/button.tid"};
    TiPartPlan& button = plan.part("button", 0);
    button.width = 960;
    button.height = 540;
    button.flags = 0x4;
    button.padButton = 5;
    plan.giveImages(0, {tiImage(0, 0, 0, 2, 2)});
    Cl3Writer w;
    w.kind(4);
    w.addFile("menu/button.til", buildTiLayout(plan));
    w.addFile("menu/button.tid", tid("button"));
    return w.build();
}

std::vector<std::uint8_t> bigEndianContainer()
{
    Cl3Writer w;
    w.byteOrder('B').addFile("main.stc", script());
    return w.build();
}

std::vector<std::uint8_t> truncatedContainer()
{
    // A third of a good container: the beginning is intact, but the data ends long before the
    // container does.
    std::vector<std::uint8_t> bytes = eventContainer();
    bytes.resize(bytes.size() / 3);
    return bytes;
}

std::vector<std::string>& reports()
{
    static std::vector<std::string> texts;
    return texts;
}

// ---- the game, started once per process ---------------------------------------------

std::int32_t runScripts(TaskManager*, std::int32_t phase, Task*)
{
    // Scripts advance once per frame, in the execute phase only. The task always asks to continue,
    // so it lasts as long as the process.
    if (phase == kTaskPhaseExecute)
        stcm2RunAll(stcm2GetSystem());
    return kTaskResultContinue;
}

// The running game that all tests share: a temporary folder, the framework after the real
// start-up, three mounted archives, and the script systems with their tasks. The constructor stops
// at the first start-up step that fails and leaves ready false, which the fixture checks before
// every test. What a test leaves in the pools or task lists is seen by the next, so each has to
// clean up after itself.
struct Game {
    // Declared first, so the folder is removed only after the other members have been destroyed.
    TempDir dir;
    std::filesystem::path previous = std::filesystem::current_path();
    CFramework framework;
    bool ready = false;

    Game()
    {
        // The storage folder and the working directory are set before appStartup, so everything
        // the start-up does already sees the temporary folders.
        platform::remoteStorageSetFolder(dir / "storage");
        std::filesystem::create_directories(dir / "game" / "data");
        if (::chdir((dir / "game").c_str()) != 0 || !appStartup(nullptr, u"", 1) || !framework.start())
            return;
        writeArchive(dir.path(), "SCRIPT",
                     {{"EVENT/SCRIPT/0001/main.CL3", eventContainer()},
                      {"EVENT/SCRIPT/0002/main.stc", script(), false},
                      {"EVENT/SCRIPT/bad/cl3b.CL3", bigEndianContainer()},
                      {"EVENT/SCRIPT/bad/cut.CL3", truncatedContainer()},
                      {"EVENT/SCRIPT/bad/foreign.bin", bytesOf("neither a script nor a container")}});
        writeArchive(dir.path(), "GAME",
                     {{"TI_GUI/menu.CL3", menuContainer()},
                      {"TI_GUI/cl3b.CL3", bigEndianContainer()},
                      {"TI_GUI/cut.CL3", truncatedContainer()},
                      {"TI_GUI/foreign.bin", bytesOf("no container")},
                      {"TI_GUI/empty.CL3", Cl3Writer().build()},
                      {"TI_GUI/refused.CL3", refusedLayoutContainer()},
                      {"TI_GUI/button.CL3", buttonContainer()},
                      {"data/table.bin", patternedBytes(3000, 8)}});
        writeBrokenArchive();
        // The chain stops at the first archive that cannot be mounted, and a failure here also
        // keeps the systems below from being started.
        bool mounted = fsoEntryArchive(kArchiveScript, (dir / "SCRIPT.cpk").c_str(), nullptr, 0, 0) &&
                       fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").c_str(), nullptr, 0, 0) &&
                       fsoEntryArchive(kArchiveBroken, (dir / "BROKEN.cpk").c_str(), nullptr, 0, 0);
        ready = mounted && jsSystemInit({64, 256}) && stcm2SystemInit({64, 100}) &&
                TaskRoots::manager->createTask(TaskRoots::work, 0, "ScriptLoader", 80000, -5,
                                               scriptLoaderTaskProc, nullptr) &&
                TaskRoots::manager->createTask(TaskRoots::work, 0, "Scripts", 80000, -10, runScripts, nullptr);
        // Installed after the start-up and left in place for the rest of the process, so reports
        // from starting the game are not collected.
        diagSetSink([](const char* text) { reports().emplace_back(text); });
        // New tasks wait one walk of their list: the roots made at start-up
        // run from the second frame, the tasks under them from the third.
        for (int i = 0; i < 3; ++i)
            frameRunBody(framework);
    }

    // Every file of it is one entry whose second block does not decode.
    void writeBrokenArchive()
    {
        std::vector<SpelledName> names;
        // Both paths are brought into the form the index stores and point at the same entry 0, so
        // one damaged file serves the script tests and the layout tests.
        for (const char* path : {"/EVENT/SCRIPT/bad/unreadable.CL3", "/TI_GUI/unreadable.CL3"}) {
            char name[pack::kPathSize];
            int length = packNormalizePath(packStripPrefixes(path), name);
            names.push_back({std::string(name, static_cast<std::size_t>(length)), 0});
        }
        writeFile(dir / "BROKEN.cpk", indexFile(decodedIndex(names)));
        // The first block decodes to the eight characters given, and the second is 40 bytes of
        // 0xFF that do not decode. Two blocks of 8 bytes make the 16 given to the volume. The file
        // can therefore be found and its load started, and the failure comes only while reading.
        std::vector<std::uint8_t> stream =
            blockStream({{8, identityStream(bytesOf("CL3L...."))}, {8, std::vector<std::uint8_t>(40, 0xFF)}}, 8);
        writeFile(dir / volumeName("BROKEN", 0),
                  volumeFile({{static_cast<std::uint32_t>(stream.size()), 16, 1, 0}}, stream));
    }
};

Game& game()
{
    // Built on the first call and kept until the process exits, because the start-up is meant to
    // run once.
    static Game instance;
    return instance;
}

// Drives the shared game frame by frame. Loads finish on another thread, so tests wait with
// framesUntil and use a fixed number of frames only where the count itself matters.
class LoaderFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This call also starts the game on first use. The reports are cleared afterwards, so
        // nothing from the start-up frames is taken for a test's own.
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        reports().clear();
    }
    void TearDown() override
    {
        // Whatever a test left behind is given back before the next one.
        frames(3);
        EXPECT_EQ(poolTexturesInUse(), 0u);
        EXPECT_EQ(TaskRoots::manager->findTask(TaskRoots::work, "TIL_Load_Task", 0, 7, tilLoadTaskProc), 0);
    }

    static void frame() { frameRunBody(game().framework); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Frames until the condition holds (loads finish on the loader thread).
    static bool framesUntil(const std::function<bool()>& condition)
    {
        // The condition is tested only after a frame has run, so at least one frame passes even if
        // it held beforehand.
        return waitFor([&] {
            frame();
            return condition();
        });
    }
    static bool reported(const std::string& part)
    {
        for (const std::string& text : reports())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    static std::string groupLabel(const ScriptWork* work)
    {
        // The group of a script is the address of its work, so the registry name can be worked out
        // from the pointer alone.
        char label[64];
        std::snprintf(label, sizeof label, "STCM2SCRIPT_GROUP%" PRIdPTR, reinterpret_cast<std::intptr_t>(work));
        return label;
    }
    // Torn down and back on the free list.
    static bool isFree(const ScriptWork* work) { return work->owner == 0 && work->node.owner != nullptr; }
};

// ---- the script loader --------------------------------------------------------------

TEST_F(LoaderFrames, EventContainerRunsMainOwnedByItsWorkWithItsLinksBound)
{
    ScriptWork* work = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0001/main.CL3", 2, 2);
    ASSERT_NE(work, nullptr);
    // The call only queues the load. No frame has run yet, so the work cannot be loaded at this
    // point.
    EXPECT_FALSE(sclIsLoaded(work));
    ASSERT_TRUE(framesUntil([&] { return sclIsLoaded(work); }));
    ASSERT_TRUE(work->flags & kScriptFlagContainer);
    EXPECT_EQ(work->loadBuffer, nullptr) << "freed after the upload";

    UploadRecord* group = uploadFindRecordOfType(work->upload, kUploadTypeScriptGroup, 0);
    ASSERT_NE(group, nullptr);
    // The work does not copy the script. It uses the upload's own object, so the image lives only
    // as long as the upload.
    EXPECT_EQ(work->image, group->object);
    EXPECT_EQ(GameMemory::resourceRegistry().findNamed(groupLabel(work).c_str(), work), work->image);
    // The two resource entries follow the container's links: slot 0 holds the texture of record 1
    // and slot 1 the layout of record 2.
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(work->image, work->imageSize, 0)),
              uploadGetRecord(work->upload, 1)->object);
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(work->image, work->imageSize, 1)),
              uploadGetRecord(work->upload, 2)->object);
    EXPECT_EQ(poolTexturesInUse(), 1u);

    int thread = sclStartScript(work, "main", 3);
    ASSERT_GE(thread, 0);
    // Each thread carries its work as owner, which is how the threads of a work can be found when
    // it is torn down.
    EXPECT_EQ(jsGetObject(thread)->owner, reinterpret_cast<JsOwner>(work));
    EXPECT_EQ(work->playState, kScriptRunning);
    EXPECT_FALSE(sclIsEnd(work));

    // Not kept: the first sclIsEnd after its thread ended frees it.
    ASSERT_TRUE(framesUntil([&] { return !jsObjectInUse(thread); }));
    // This call does more than answer: it also marks the work for release. The teardown itself
    // happens in the next frame, so the work is not free yet on the line after.
    EXPECT_TRUE(sclIsEnd(work));
    EXPECT_FALSE(isFree(work));
    frame();
    EXPECT_TRUE(isFree(work));
    EXPECT_EQ(GameMemory::resourceRegistry().findByName(groupLabel(work).c_str()), nullptr);
    EXPECT_EQ(poolTexturesInUse(), 0u);
}

TEST_F(LoaderFrames, PlainScriptIsARegistryBlockAndAKeptWorkStaysUntilFreed)
{
    ScriptWork* work = sclLoadScript(kArchiveScript, "EVENT/SCRIPT/0002/main.stc", 2, kScriptOptionKeep);
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(framesUntil([&] { return sclIsLoaded(work); }));
    // Without a container there is no upload to own the image, so the work holds its own registry
    // block under the same kind of label.
    EXPECT_FALSE(work->flags & kScriptFlagContainer);
    EXPECT_EQ(GameMemory::resourceRegistry().findNamed(groupLabel(work).c_str(), work), work->image);
    EXPECT_EQ(work->imageSize, script().size());

    // Set before the thread is started, and the new thread's object already has its draw bit off.
    work->noDraw = 1;
    int thread = sclRunScript(work, "main", 0);
    ASSERT_GE(thread, 0);
    EXPECT_FALSE(jsGetObject(thread)->state & kJsDraw) << "the switches reach the thread's object";
    ASSERT_TRUE(framesUntil([&] { return !jsObjectInUse(thread); }));
    EXPECT_TRUE(sclIsEnd(work));
    // These frames would have freed a work loaded without the keep option, as sclIsEnd has just
    // reported its end.
    frames(2);
    EXPECT_FALSE(isFree(work)) << "kept";

    // Started again and freed while it runs: its thread ends by force.
    thread = sclStartScript(work, "main", 0);
    ASSERT_GE(thread, 0);
    // The request is accepted while the thread is running, and the next frame both ends the thread
    // and frees the work.
    EXPECT_TRUE(sclFreeScript(work));
    frame();
    EXPECT_TRUE(isFree(work));
    EXPECT_FALSE(jsObjectInUse(thread));
    EXPECT_EQ(GameMemory::resourceRegistry().findByName(groupLabel(work).c_str()), nullptr);
}

TEST_F(LoaderFrames, FreeScriptAbortsALoadingWork)
{
    // Queued: aborted at once. Running: its end callback comes with the next pumps.
    ScriptWork* queued = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0001/main.CL3", 2, 0);
    ASSERT_NE(queued, nullptr);
    EXPECT_TRUE(sclFreeScript(queued));
    EXPECT_EQ(queued->load, nullptr);
    ScriptWork* running = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0001/main.CL3", 2, 0);
    ASSERT_NE(running, nullptr);
    // Starts the request, so the free below meets a load that is already under way and cannot drop
    // it on the spot.
    fsoPump();
    EXPECT_TRUE(sclFreeScript(running));
    // The running load still reports its end in a later pump. Waiting for the file system to be
    // idle as well makes sure nothing arrives for a work that has gone back to the list.
    EXPECT_TRUE(framesUntil([&] { return isFree(queued) && isFree(running) && !fsoIsBusy(); }));
    EXPECT_FALSE(reported("could not be loaded")) << "an abort is no failure";
}

std::vector<const ScriptWork*>& released()
{
    // Works in the order their hooks were called; the same work appears twice if two hooks fire
    // for it.
    static std::vector<const ScriptWork*> works;
    return works;
}
void recordRelease(ScriptWork* work) { released().push_back(work); }

TEST_F(LoaderFrames, TermEndsEveryWorkAndCallsTheReleaseHooksOfLoadedOnes)
{
    released().clear();
    // Hooks set here belong to the loader and are called for each loaded work. A work can have one
    // of its own as well.
    ASSERT_TRUE(sclSetReleaseHook(0, recordRelease));
    EXPECT_FALSE(sclSetReleaseHook(1, recordRelease)) << "one slot at start-up";
    // Four states meet the shutdown: a work with a running thread, one that is loaded but not
    // started, one whose load failed, and, further down, one still in the queue.
    ScriptWork* started = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0001/main.CL3", 2, 0);
    ScriptWork* loaded = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0002/main.stc", 2, 0);
    ScriptWork* failed = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/bad/foreign.bin", 2, 0);
    ASSERT_TRUE(started && loaded && failed);
    // sclIsLoaded means that loading is over, whether or not it worked, so it becomes true for the
    // failed work too.
    ASSERT_TRUE(framesUntil([&] { return sclIsLoaded(started) && sclIsLoaded(loaded) && sclIsLoaded(failed); }));
    started->releaseHook = recordRelease;
    int thread = sclStartScript(started, "main", 0);
    ASSERT_GE(thread, 0);
    ScriptWork* queued = sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0001/main.CL3", 2, 0);
    ASSERT_NE(queued, nullptr);
    std::string startedLabel = groupLabel(started);

    sclTerm();
    EXPECT_FALSE(jsObjectInUse(thread));
    EXPECT_EQ(GameMemory::resourceRegistry().findByName(startedLabel.c_str()), nullptr);
    // No frame has run since the shutdown, so the textures still count as in use. All of them have
    // to be on the release list by now.
    EXPECT_EQ(poolTexturesInUse(), gptTexturePoolLists().release->count) << "every texture given back";
    // The failed and the queued work are missing from the list: hooks are called only for works
    // that really had a script.
    EXPECT_EQ(released(), (std::vector<const ScriptWork*>{started, started, loaded})) << "hook of the work, then the loader's";
    EXPECT_FALSE(fsoIsBusy());
    EXPECT_EQ(sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/0002/main.stc", 2, 0), nullptr);

    // Brings the loader back for the tests that follow, again with a single hook slot. A second
    // call while it is running is refused.
    ASSERT_TRUE(sclInit(512, 1));
    EXPECT_FALSE(sclInit(512, 1));
}

// A file that can be opened but not used, with part of the report it must cause. The script tests
// and the layout tests share it.
struct BadFile {
    std::int32_t archive;
    const char* path;
    const char* report;
};

TEST_F(LoaderFrames, ScriptsThatCannotBeLoadedEndFailedWithAReport)
{
    // A path that is not in the archive is refused at once with null. The files below do exist, so
    // they give a work first and fail later.
    EXPECT_EQ(sclLoadScript(kArchiveScript, "/EVENT/SCRIPT/9999/main.CL3", 2, 0), nullptr) << "missing";
    const std::vector<BadFile> files = {
        {kArchiveBroken, "/EVENT/SCRIPT/bad/unreadable.CL3", "could not be loaded"},
        {kArchiveScript, "/EVENT/SCRIPT/bad/cut.CL3", "no little-endian CL3"},
        {kArchiveScript, "/EVENT/SCRIPT/bad/cl3b.CL3", "no little-endian CL3"},
        {kArchiveScript, "/EVENT/SCRIPT/bad/foreign.bin", "neither an STCM2 image nor a CL3"},
    };
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.path);
        reports().clear();
        ScriptWork* work = sclLoadScript(file.archive, file.path, 2, 0);
        ASSERT_NE(work, nullptr);
        ASSERT_TRUE(framesUntil([&] { return sclIsLoaded(work); }));
        // Loading is over, but the flag tells this apart from success. Callers that only wait for
        // sclIsLoaded would miss it.
        EXPECT_TRUE(work->flags & kScriptFlagFailed);
        EXPECT_TRUE(reported(file.report));
        EXPECT_EQ(work->loadBuffer, nullptr);
        EXPECT_EQ(sclStartScript(work, "main", 0), -1);
        EXPECT_EQ(work->playState, kScriptStartFailed);
        // A failed work counts as ended, so code waiting for the end of a script does not wait for
        // ever.
        EXPECT_TRUE(sclIsEnd(work));
        EXPECT_TRUE(sclFreeScript(work));
        frame();
        EXPECT_TRUE(isFree(work));
    }
}

// ---- layouts ---------------------------------------------------------------------------

// What the owner of a layout hears: each event with its value (event 7),
// phase (event 1) or 0.
struct Events {
    // All events in the order they came, including the two drawing events of each frame.
    std::vector<std::int32_t> events;
    std::vector<std::pair<std::int32_t, std::int32_t>> valued; // events other than 3 and 4
    // Runs parallel to events: entry i tells whether event i came with a layout.
    std::vector<bool> withLayout;
    static std::int32_t callback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user, TiPart*)
    {
        // The user value is the address of the recorder, so the recorder has to outlive the
        // layout. The tests see the layout destroyed before their local recorder goes away.
        auto* self = reinterpret_cast<Events*>(user);
        self->events.push_back(event);
        self->withLayout.push_back(layout != nullptr);
        std::int32_t value = 0;
        // The type behind the argument depends on the event: a plain integer for a change, a touch
        // record for a touch. Reading it without checking the event first would misread memory.
        if (event == kTiEventChange && argument)
            value = *static_cast<std::int32_t*>(argument);
        if (event == kTiEventTouch && argument)
            value = static_cast<TiTouchRecord*>(argument)->phase;
        // Drawing events come with every frame and would make the list depend on how many frames a
        // test happens to run.
        if (event != kTiEventBeforeDraw && event != kTiEventAfterDraw)
            self->valued.emplace_back(event, value);
        return 0;
    }
    std::intptr_t user() { return reinterpret_cast<std::intptr_t>(this); }
    void clear()
    {
        events.clear();
        valued.clear();
        withLayout.clear();
    }
};
using Valued = std::vector<std::pair<std::int32_t, std::int32_t>>;

TEST_F(LoaderFrames, LayoutIsBuiltOnceItsTexturesAreSettledRunsAndIsFreedWhenItEnds)
{
    // A resident texture of the pool, made in place on data kept here.
    static const std::vector<std::uint8_t> residentImage = smallTid("resident");
    GptTexture* resident =
        gptCreateTextureDataTid(nullptr, residentImage.data(), static_cast<std::uint32_t>(residentImage.size()), true);
    ASSERT_TRUE(gptTextureIsDrawable(resident));
    Events events;
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, "/TI_GUI/menu.CL3", 7, Events::callback, events.user());
    ASSERT_NE(handle, nullptr);
    // Uploaded in this frame's file pump: the task has not looked yet.
    ASSERT_TRUE(framesUntil([&] { return handle->container->upload != nullptr; }));
    Cl3UploadHandle* upload = handle->container->upload;
    auto* back = static_cast<GptTexture*>(uploadGetRecord(upload, 1)->object);
    auto* broken = static_cast<GptTexture*>(uploadGetRecord(upload, 2)->object);
    ASSERT_TRUE(gptTextureIsDrawable(back));
    // The broken texture has already failed, which counts as settled. Only "back" can still hold
    // up the layout.
    ASSERT_TRUE(gptTextureIsFailed(broken));

    // While a texture's device texture is still being made, nothing is built.
    back->low.ready = 0;
    frames(2);
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(cl3IsUploaded(handle->container), 0);
    back->low.ready = 1;
    frame();
    ASSERT_EQ(handle->state, kTilRunning);
    EXPECT_EQ(handle->flags & kTilFlagBuilt, kTilFlagBuilt);
    EXPECT_TRUE(reported("texture menu/broken has no device texture"));
    const void* block = cl3GetMainObject(handle->container);
    // The layout works directly on the container's main object, so the container must not be
    // released before the layout is destroyed.
    EXPECT_EQ(handle->layout->block.data, block);
    // The owner hears that the layout is built before it hears of the opening, and both happen
    // within the single frame above.
    EXPECT_EQ(events.valued, (Valued{{kTiEventBuilt, 0}, {kTiEventChange, kTiChangeOpening}}));
    EXPECT_EQ(uploadGetLayoutTexture(block, 0), back);
    // The failed texture is still bound to its entry. Its absence from the device is reported but
    // does not stop the layout.
    EXPECT_EQ(uploadGetLayoutTexture(block, 1), broken);
    EXPECT_EQ(uploadGetLayoutTexture(block, 2), resident);
    events.clear();
    frames(2);
    // Each frame gives one pair, before and after drawing, so two frames give exactly four events.
    EXPECT_EQ(events.events, (std::vector<std::int32_t>{kTiEventBeforeDraw, kTiEventAfterDraw, kTiEventBeforeDraw,
                                                        kTiEventAfterDraw}));

    events.clear();
    // Three calls with no frame in between: each change is told to the owner in the order it was
    // asked for, and the destruction comes last.
    tilCloseLayout(handle);
    tilOpenLayout(handle);
    tilCloseLayoutNow(handle);
    frames(3);
    EXPECT_EQ(events.valued, (Valued{{kTiEventChange, kTiChangeClosing},
                                     {kTiEventChange, kTiChangeOpening},
                                     {kTiEventChange, kTiChangeClosing},
                                     {kTiEventDestroyed, 0}}));
    EXPECT_EQ(TaskRoots::manager->findTask(TaskRoots::work, "TIL_Load_Task", 0, 7, tilLoadTaskProc), 0);
    // The task's end also releases the container, so the block's address is no longer known.
    EXPECT_FALSE(uploadGetLayoutBlock(block, nullptr));
    EXPECT_EQ(poolTexturesInUse(), 1u) << "only the resident texture is left";
    gptReleaseTexture(resident);
}

TEST_F(LoaderFrames, LayoutsThatCannotBeBuiltTellTheOwnerOnceWithANullLayout)
{
    // The user value is 0 here, which the callback could not handle. A missing file is refused
    // before any event is sent, so it is never called.
    EXPECT_EQ(tilLoad(kArchiveGame, "/TI_GUI/none.CL3", 7, Events::callback, 0), nullptr) << "missing";
    // All but the last fail at the container: an unreadable file, a cut one, one in the other byte
    // order, one of no known format, one without files, and a plain script. The last uploads
    // properly and is turned down only by the layout library.
    const std::vector<BadFile> files = {
        {kArchiveBroken, "/TI_GUI/unreadable.CL3", "did not load or upload"},
        {kArchiveGame, "/TI_GUI/cut.CL3", "did not load or upload"},
        {kArchiveGame, "/TI_GUI/cl3b.CL3", "did not load or upload"},
        {kArchiveGame, "/TI_GUI/foreign.bin", "did not load or upload"},
        {kArchiveGame, "/TI_GUI/empty.CL3", "did not load or upload"},
        {kArchiveScript, "/EVENT/SCRIPT/0002/main.stc", "did not load or upload"},
        {kArchiveGame, "/TI_GUI/refused.CL3", "refused the block"},
    };
    for (const BadFile& file : files) {
        SCOPED_TRACE(file.path);
        reports().clear();
        Events events;
        TI_LOAD_HANDLE* handle = tilLoad(file.archive, file.path, 7, Events::callback, events.user());
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(framesUntil([&] { return !events.events.empty(); }));
        // Further frames after the first event, so that a second notice would be caught.
        frames(2);
        EXPECT_EQ(events.events, std::vector<std::int32_t>{kTiEventDestroyed});
        EXPECT_EQ(events.withLayout, std::vector<bool>{false});
        EXPECT_TRUE(reported(file.report));
        EXPECT_EQ(TaskRoots::manager->findTask(TaskRoots::work, "TIL_Load_Task", 0, 7, tilLoadTaskProc), 0);
    }
}

TEST_F(LoaderFrames, ALayoutStillNotUploadedWhenTheWaitRunsOutTellsTheOwnerOnceWithANullLayout)
{
    reports().clear();
    Events events;
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, "/TI_GUI/menu.CL3", 7, Events::callback, events.user());
    ASSERT_NE(handle, nullptr);
    // The task's own steps, with no frame between them: the file pump never
    // runs, so the container is still on its way at every one.
    Task* task = handle->task;
    // One step short of the limit, and each has to ask for another frame. If the limit were 10,
    // steps 1 to 9 would continue and the tenth, below, would end the task.
    for (int i = 1; i < kWaitLimitFrames; ++i)
        ASSERT_EQ(tilLoadTaskProc(TaskRoots::manager, kTaskPhaseExecute, task), kTaskResultContinue) << i;
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(tilLoadTaskProc(TaskRoots::manager, kTaskPhaseExecute, task), kTaskResultEnd);
    EXPECT_EQ(events.events, std::vector<std::int32_t>{kTiEventDestroyed});
    EXPECT_EQ(events.withLayout, std::vector<bool>{false});
    EXPECT_TRUE(reported("not uploaded in time"));
    // The step above was called by hand, so the task is still in the manager's list. These frames
    // let the manager end it, which must not tell the owner again.
    frames(2);
    EXPECT_EQ(events.events.size(), 1u) << "once";
    EXPECT_EQ(TaskRoots::manager->findTask(TaskRoots::work, "TIL_Load_Task", 0, 7, tilLoadTaskProc), 0);
}

TEST_F(LoaderFrames, ALayoutLoadEndedBeforeItsLayoutIsBuiltTellsTheOwnerOnceWithANullLayout)
{
    // Ended before the container arrived, and ended while the upload is in
    // but the layout not yet built: the owner hears of each once, with no layout.
    for (const bool uploaded : {false, true}) {
        SCOPED_TRACE(uploaded);
        Events events;
        TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, "/TI_GUI/menu.CL3", 7, Events::callback, events.user());
        ASSERT_NE(handle, nullptr);
        // The wait stops in the frame in which the upload arrives. The task has not acted on it
        // yet, so its state is still waiting when it is killed.
        if (uploaded) {
            ASSERT_TRUE(framesUntil([&] { return handle->container->upload != nullptr; }));
        }
        ASSERT_EQ(handle->state, kTilWaiting);
        TaskRoots::manager->killTask(handle->task);
        // The notice comes from inside killTask, before any further frame has run.
        EXPECT_EQ(events.events, std::vector<std::int32_t>{kTiEventDestroyed});
        EXPECT_EQ(events.withLayout, std::vector<bool>{false});
        frames(2);
        EXPECT_EQ(events.events.size(), 1u) << "once";
    }
    // Ended once built: the layout's own destruction tells the owner, once.
    Events events;
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, "/TI_GUI/menu.CL3", 7, Events::callback, events.user());
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(framesUntil([&] { return handle->state == kTilRunning; }));
    // Drops the built and opening events, so that only what the kill causes is compared.
    events.clear();
    TaskRoots::manager->killTask(handle->task);
    frames(2);
    EXPECT_EQ(events.events, std::vector<std::int32_t>{kTiEventDestroyed});
    // Unlike the two cases above, the layout exists by now, so the owner gets it along with the
    // event.
    EXPECT_EQ(events.withLayout, std::vector<bool>{true});
}

// A frame as the loop runs it, with the window's messages pumped first:
// input counts only in an active window.
void inputFrame()
{
    platform::pumpEvents();
    // One pump may leave more messages behind, so the queue is emptied completely. Input sent just
    // before therefore counts in this same frame.
    while (platform::pendingWindowMessages() > 0)
        libWinPumpMessage();
    frameRunBody(game().framework);
}

void inputFrames(int n)
{
    for (int i = 0; i < n; ++i)
        inputFrame();
}

TEST_F(LoaderFrames, AClickAndADecideTapTheButtonAndClosingEndsTheTask)
{
    platform::WindowMessage activate;
    activate.type = platform::WindowMessageType::Activate;
    // The message is handed straight to the window procedure, so the window is active before any
    // input is sent.
    libWinProc(activate);
    Events events;
    TI_LOAD_HANDLE* handle = tilLoad(kArchiveGame, "/TI_GUI/button.CL3", 7, Events::callback, events.user());
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(framesUntil([&] { return handle->state == kTilRunning; }));
    inputFrame();
    EXPECT_EQ(events.valued, (Valued{{kTiEventBuilt, 0}, {kTiEventChange, kTiChangeOpening}}));

    // A click in the middle of the button's quarter of the picture.
    float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, screenWidth = 0, screenHeight = 0;
    libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &screenWidth, &screenHeight);
    // With a width of zero the point worked out below would fall on the centre of the screen
    // instead of inside the button.
    ASSERT_GT(drawWidth, 0.0f);
    // The picture's left edge is half its width left of the centre, and the button reaches from
    // there to the centre, so its middle is a quarter of the width away. For a picture 1920 wide
    // that is 480 left of the centre; the height works the same way.
    const int x = static_cast<int>(centreX - drawWidth / 4);
    const int y = static_cast<int>(centreY - drawHeight / 4);
    platform::injectMouseInWindow(true);
    platform::injectMouseMotion(x, y, 0, 0);
    inputFrames(2);
    // Moving the pointer onto the button may send events of its own, and these must not be counted
    // as part of the click.
    events.clear();
    platform::injectMouseButton(platform::kMouseLeft, true, x, y);
    // The button is held for three frames but gives a single press. The tap and the end of the
    // touch follow once it is let go.
    inputFrames(3);
    platform::injectMouseButton(platform::kMouseLeft, false, x, y);
    inputFrames(3);
    EXPECT_EQ(events.valued, (Valued{{kTiEventTouch, kTiTouchPressed},
                                     {kTiEventTouch, kTiTouchTapped},
                                     {kTiEventTouch, kTiTouchEnded}}));

    // The decide key: pad number 5.
    constexpr int kUsageReturn = 40;
    events.clear();
    platform::injectKey(kUsageReturn, true);
    inputFrame();
    platform::injectKey(kUsageReturn, false);
    inputFrames(2);
    // The key gives the same three events as the click, so an owner does not need to tell the two
    // apart.
    EXPECT_EQ(events.valued, (Valued{{kTiEventTouch, kTiTouchPressed},
                                     {kTiEventTouch, kTiTouchTapped},
                                     {kTiEventTouch, kTiTouchEnded}}));

    events.clear();
    tilCloseLayout(handle);
    inputFrame();
    EXPECT_EQ(events.valued, (Valued{{kTiEventChange, kTiChangeClosing}}));
    // Closed is not destroyed: the layout and its texture stay until tilCloseLayoutNow, and only
    // that ends the task.
    EXPECT_EQ(tiGetLayoutState(handle->layout), kTiLayoutClosed);
    EXPECT_EQ(poolTexturesInUse(), 1u);
    tilCloseLayoutNow(handle);
    inputFrames(3);
    EXPECT_EQ(events.valued.back(), (std::pair<std::int32_t, std::int32_t>{kTiEventDestroyed, 0}));
    EXPECT_EQ(TaskRoots::manager->findTask(TaskRoots::work, "TIL_Load_Task", 0, 7, tilLoadTaskProc), 0);
    EXPECT_EQ(poolTexturesInUse(), 0u) << "the button's texture is released with its container";
}

// ---- whole-file loads ---------------------------------------------------------------------

TEST_F(LoaderFrames, BinaryLoadsEndLoadedOrFailedAndFreeAtAnyTime)
{
    EXPECT_EQ(BinaryLoad(kArchiveGame, "/data/none.bin", 0), nullptr);
    // A null handle counts as a failed load, so the result of BinaryLoad can be passed on without
    // a check of its own.
    EXPECT_EQ(binaryGetLoadState(nullptr), kBinaryFailed);
    EXPECT_EQ(binaryFree(nullptr), 0);

    BinaryLoadHandle* table = BinaryLoad(kArchiveGame, "/data/table.bin", 0);
    BinaryLoadHandle* broken = BinaryLoad(kArchiveBroken, "/TI_GUI/unreadable.CL3", 0);
    // The same file as the first load. Dropping this one must not disturb the other.
    BinaryLoadHandle* dropped = BinaryLoad(kArchiveGame, "/data/table.bin", 0);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(binaryGetLoadState(table), kBinaryLoading);
    EXPECT_EQ(binaryFree(dropped), 1) << "a pending load is aborted";
    // Both loads have to leave the loading state, one by success and one by failure, so the wait
    // asks only whether they are still loading.
    ASSERT_TRUE(framesUntil([&] { return binaryGetLoadState(table) != kBinaryLoading &&
                                         binaryGetLoadState(broken) != kBinaryLoading; }));
    EXPECT_EQ(binaryGetLoadState(table), kBinaryLoaded);
    EXPECT_EQ(std::vector<std::uint8_t>(table->data, table->data + table->size), patternedBytes(3000, 8));
    EXPECT_EQ(binaryGetLoadState(broken), kBinaryFailed);
    // A failed load holds no partial data, but its handle still exists and has to be freed like
    // the others.
    EXPECT_EQ(broken->data, nullptr);
    EXPECT_EQ(binaryFree(table), 1);
    EXPECT_EQ(binaryFree(broken), 1);
}

TEST_F(LoaderFrames, ContainerLoadsReportTheirUploadAndReleaseAtAnyTime)
{
    // Three answers are possible: 1 for uploaded, 0 for still on its way and -1 for failed, which
    // is also the answer for null.
    EXPECT_EQ(cl3IsUploaded(nullptr), -1);
    EXPECT_EQ(cl3GetMainObject(nullptr), nullptr);
    EXPECT_EQ(cl3Release(nullptr), 0);

    Cl3LoadHandle* menu = CL3_Load(kArchiveGame, "/TI_GUI/menu.CL3", 1);
    Cl3LoadHandle* bigEndian = CL3_Load(kArchiveGame, "/TI_GUI/cl3b.CL3", 1);
    Cl3LoadHandle* dropped = CL3_Load(kArchiveGame, "/TI_GUI/menu.CL3", 1);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(bigEndian, nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(cl3IsUploaded(menu), 0);
    // Released while still loading. TearDown later checks that no texture of this copy is left in
    // the pool.
    EXPECT_EQ(cl3Release(dropped), 1);
    ASSERT_TRUE(framesUntil([&] { return cl3IsUploaded(menu) != 0 && cl3IsUploaded(bigEndian) != 0; }));
    // The container holds a texture that failed, and it still counts as uploaded.
    EXPECT_EQ(cl3IsUploaded(menu), 1);
    EXPECT_EQ(menu->data, nullptr) << "freed once uploaded";
    // The layout outranks the textures beside it, so record 0 is the main one.
    EXPECT_EQ(cl3GetMainObject(menu), uploadGetRecord(menu->upload, 0)->object);
    EXPECT_EQ(cl3IsUploaded(bigEndian), -1);
    EXPECT_EQ(cl3GetMainObject(bigEndian), nullptr);
    EXPECT_EQ(cl3Release(menu), 1);
    // A container that failed is still a live handle and has to be released by its owner.
    EXPECT_EQ(cl3Release(bigEndian), 1);
}

} // namespace
