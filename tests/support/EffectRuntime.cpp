#include "support/EffectRuntime.h"

#include <cstdint>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/model/Model.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/loader/KvLoader.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/EffectFixtures.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"

namespace testsupport {

// Mounts a GAME archive of the fixture effects, for a program without a file
// layer of its own (once per process, which the file layer lasts).
bool mountEffectArchive()
{
    static TempDir dir;
    static const bool mounted = [] {
        std::vector<SpelledFile> files;
        for (auto& [path, bytes] : fixtureEffectFiles())
            files.push_back({path, bytes});
        writeArchive(dir.path(), "GAME", files);
        FsoInitParams params{172, 0, 155, 0};
        return fsoInit(&params, 0) &&
               fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0);
    }();
    return mounted;
}

namespace {

// What effectRuntimeStart brought up, for effectRuntimeStop to take down.
struct EffectRuntimeOwned {
    bool kvCore = false;
    bool loader = false;
};
EffectRuntimeOwned& effectRuntimeOwned()
{
    static EffectRuntimeOwned owned;
    return owned;
}

} // namespace

// The KV core and its upload rows and a KV loader of 32 works (each unless
// the program has one), over a file layer the test has mounted.
bool effectRuntimeStart(bool gameSizedCore)
{
    EffectRuntimeOwned& owned = effectRuntimeOwned();
    if (!jsSystemExists()) {
        const bool made = gameSizedCore
                              ? jsSystemInit({kKvObjects, kKvKindSlots}) && stcm2SystemInit({kKvThreads, kKvRunOrders})
                              : jsSystemInit({64, 512}) && stcm2SystemInit({64, 16});
        if (!made)
            return false;
        kvSystemDataCreate();
        kvSoundLinkTableCreate(26);
        kvTimeStepReset(1.0f);
        owned.kvCore = true;
    }
    kvInstallUploadRows();
    modelEnableLoaderThreads();
    owned.loader = kvlInit(32);
    return true;
}

// Ends the effects (efcShutdown), and the loader and the KV core when
// effectRuntimeStart made them.
void effectRuntimeStop()
{
    EffectRuntimeOwned& owned = effectRuntimeOwned();
    effectMgr().Reset();
    efcShutdown();
    if (owned.loader)
        kvlTerm();
    owned.loader = false;
    if (!owned.kvCore)
        return;
    for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
        jsReleaseObject(static_cast<int>(i));
    stcm2SystemTerm();
    jsSystemTerm();
    kvSoundLinkTableRelease();
    kvSystemDataRelease();
    owned.kvCore = false;
}

// One frame's share for effects: the file pump, the loader threads' main
// thread steps, the KV loader's task, the KV core (objects advance a frame)
// and the effect manager's update.
void effectRuntimeFrame()
{
    fsoPump();
    modelServeMainThread();
    kvLoaderTaskProc(nullptr, kTaskPhaseExecute, nullptr);
    kvCoreStart(stcm2GetSystem(), 1.0f);
    effectMgr().Update();
    threadSleep(1000);
}

// Frames until the condition holds (false after 6000 frames).
bool effectRuntimeFramesUntil(bool (*condition)())
{
    for (int frame = 0; frame < 6000; ++frame) {
        if (condition())
            return true;
        effectRuntimeFrame();
    }
    return condition();
}

// Starts the resident effects' load and runs frames until it has ended.
bool effectRuntimeLoad()
{
    efcStartLoadThread();
    return effectRuntimeFramesUntil([] { return efcIsLoaded(); });
}

} // namespace testsupport
