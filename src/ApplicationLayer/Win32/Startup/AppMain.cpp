#include "ApplicationLayer/Win32/Startup/AppMain.h"

#include "ApplicationLayer/Win32/Startup/Boot.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/HumanInterfaceDevice.h"
#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"
#include "ApplicationLayer/Win32/Store/StoreClient.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveWriteDone.h"
#include "GameLayer/system/SoundHooks.h"
#include "Platform/InstanceLock.h"
#include "Platform/MessageBox.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/MessageManager.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/ZrFs.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/highend/loader/KvLoader.h"
#include "SystemLayer/highend/loader/ScriptLoader.h"
#include "SystemLayer/highend/loader/UploadServices.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/WndSystem.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kFallbackWidth = 1280;
constexpr int kFallbackHeight = 720;
constexpr float kVirtualWidth = 1920.0f;
constexpr float kVirtualHeight = 1080.0f;

const char* g_failedStep = nullptr;

// A road that reaches a part whose owner is not in the program yet (its id
// has no entry) would stand there for ever on a black screen, deaf to keys.
// Once a frame: after kWaitLimitFrames in such a part the game names it on
// standard error and ends, and appMain answers 1.
struct PartWatch {
    int part = -1;
    int frames = 0;
    char failure[128] = {};
};
PartWatch g_partWatch;

std::int32_t watchPart(void*)
{
    if (g_partWatch.failure[0] != '\0' || !partCurrentStartsNothing()) {
        g_partWatch.frames = 0;
        return 0;
    }
    const int part = partGetCurrent();
    if (part != g_partWatch.part) {
        g_partWatch.part = part;
        g_partWatch.frames = 0;
    }
    if (++g_partWatch.frames < kWaitLimitFrames)
        return 0;
    std::snprintf(g_partWatch.failure, sizeof g_partWatch.failure,
                  "the game reached part %d, which this program does not have yet", part);
    std::fprintf(stderr, "vorlanth: %s; it ends\n", g_partWatch.failure);
    libWinRequestQuit();
    return 0;
}

// The GLSL sources embedded at build time become the window layer's "SHADER" resources.
void registerShaderResources()
{
    static std::vector<LibWinShaderResource> table;
    table.clear();
    for (const platform::EmbeddedResource* resource = platform::resourcesOfType("SHADER");
         resource != nullptr && resource->type != nullptr; ++resource)
        table.push_back({resource->id, resource->data, resource->size});
    libWinSetShaderResources(table.data(), table.size());
}

// The command line's one switch, "--cards": the boot's opening movie hands
// over to the card layer's title instead of the dungeon game's pre-title, so
// that a player starts in the card game. Words are separated by spaces; any
// other word is named on standard error and left alone.
void readSwitches(const char16_t* commandLine)
{
    bool cards = false;
    std::u16string word;
    for (const char16_t* c = commandLine;; ++c) {
        const bool end = c == nullptr || *c == u'\0';
        if (!end && *c != u' ' && *c != u'\t') {
            word.push_back(*c);
            continue;
        }
        if (word == u"--cards") {
            cards = true;
        } else if (!word.empty()) {
            std::string shown;
            for (char16_t w : word)
                shown.push_back(w >= 0x20 && w < 0x7F ? static_cast<char>(w) : '?');
            std::fprintf(stderr, "vorlanth: the switch \"%s\" is unknown and ignored (the one switch is --cards)\n",
                         shown.c_str());
        }
        word.clear();
        if (end)
            break;
    }
    vxSetOpeningLeadsToCardTitle(cards);
}

bool fail(const char* step)
{
    g_failedStep = step;
    return false;
}

mmHandle* handle(KvSoundHandle h) { return static_cast<mmHandle*>(h); }

// Sounds of KV data and scripts play on the multimedia layer; their links
// steer its handles.
void installKvSoundServices()
{
    static const KvSoundServices kServices{
        [](std::int32_t bank, std::int32_t cue, float volume) -> KvSoundHandle { return mmPlaySE(bank, cue, volume); },
        [](std::int32_t bank, std::int32_t cue) { mmPlaySystemSE(bank, cue); },
        [](void* soundData, std::int32_t cue, std::int32_t repeat, std::int32_t priority) -> KvSoundHandle {
            return mmPlaySEMemory(static_cast<MmMemoryAcb*>(soundData), cue, repeat, priority);
        },
        [](std::int32_t bank, std::int32_t cue, std::int32_t repeat, std::int32_t priority) -> KvSoundHandle {
            return mmPlaySEPriority(bank, cue, repeat, priority);
        },
        [](std::int32_t number, std::int32_t jingle, std::int32_t streamingTarget) -> KvSoundHandle {
            return mmPlayBGMNumber(number, jingle != 0, streamingTarget);
        },
        [](std::int32_t number, std::int32_t slot, std::int32_t mainVoice, std::int32_t streamingTarget) -> KvSoundHandle {
            return mmPlayVOICENumber(number, slot, mainVoice != 0, streamingTarget);
        },
        [](KvSoundHandle h) { return mmHandleIsPlaying(handle(h)); },
        [](KvSoundHandle h) { mmHandleStop(handle(h)); },
        [](KvSoundHandle h, float volume, bool fade) { return mmHandleSetVolume(handle(h), volume, fade); },
        [](KvSoundHandle h) { return mmHandleGetVolume(handle(h)); },
        [](KvSoundHandle h) { return mmHandleGetCueId(handle(h)); },
        [](KvSoundHandle h) { return reinterpret_cast<std::intptr_t>(getWorkStep(handle(h))); },
        sndGetSeVolume,
        sndGetVoiceVolume,
    };
    kvSetSoundServices(&kServices);
}

} // namespace

const char* appStartupFailedStep() { return g_failedStep; }

const char* appPartFailure() { return g_partWatch.failure[0] != '\0' ? g_partWatch.failure : nullptr; }

// Every service is created once, in one straight sequence; nothing is torn
// down on a failure (the process ends right after).
bool appStartup(void* instance, const char16_t* commandLine, int showCommand)
{
    g_failedStep = nullptr;
    readSwitches(commandLine);

    // The archives and sound banks are read from "data" in the working
    // directory; without it nothing of the game can load.
    std::error_code error;
    if (!std::filesystem::is_directory("data", error))
        return fail("the game data folder \"data\" is missing from the working directory "
                    "(scripts/play --sample boots on the sample data, a small data folder of our own)");

    // (The apartment-threaded COM initialisation has nothing to do here.)
    logSystemInit();
    if (!St_Init())
        return fail("the store client could not be started");
    saveLockInit();
    // What the save-data service asks of the rest of the program.
    SaveDataHooks saveDataHooks;
    saveDataHooks.fileListOpen = fileListOpen;
    saveDataHooks.fileListUpdate = fileListUpdate;
    saveDataHooks.fileListClose = fileListClose;
    saveDataHooks.quitRequested = libWinIsQuitRequested;
    saveDataHooks.writeDone = saveSetWriteDone;
    saveDataSetHooks(&saveDataHooks);

    char16_t title[kLibWinTitleLength] = {};
    for (std::size_t i = 0; i + 1 < kLibWinTitleLength && kProductName[i] != u'\0'; ++i)
        title[i] = kProductName[i];
    libWinSetAppParams(instance, commandLine, showCommand, kLibWinIconId, title);

    if (GameMemory::init() < 0)
        return fail("the game heaps (memInterface 64 MiB, memResource 256 MiB) could not be made");
    setAllocatorHooks(customMamAlloc, customMemAlign, customMemFree);
    setSmallStorageHooks(customSmallStrageAlloc, customSmallStrageAlign, customSmallStrageFree);
    if (!threadSystemInit())
        return fail("the thread service could not be started");

    if (!libWinInit(kFallbackWidth, kFallbackHeight, 0, 0)) {
        if (!platform::videoReady() && platform::videoFailure() != nullptr)
            return fail(platform::videoFailure());
        return fail("the window with its OpenGL 3.3 context could not be made");
    }
    registerShaderResources();
    gfxSetPresentRectHook(libWinGetScreenMetrics);
    gfxSetShaderSourceHook(libWinLoadShaderResource);

    if (TaskRoots::init() != 0)
        return fail("the task tree could not be made");
    if (!messageManagerCreate(1024))
        return fail("the message manager could not be made");
    HidParameters hid;
    hid.words[0] = 306;
    hid.words[1] = 1;
    if (!hidCreate(&hid))
        return fail("the input devices could not be started");
    if (!createGpuMemManager())
        return fail("the GPU memory manager could not be made");
    if (!createGraphicsDevice())
        return fail("the graphics device could not be made");

    auto scale = libWinGetRenderScale();
    auto width = static_cast<std::uint32_t>(kVirtualWidth * scale);
    auto height = static_cast<std::uint32_t>(kVirtualHeight * scale);
    GraphicsDeviceDesc device = {width, height, width, height, 3, 6, 65538, 0};
    if (!gfxInitDevice(&device))
        return fail("the graphics device could not be initialised");
    if (!createMatrixStack())
        return fail("the matrix stack could not be made");
    if (!sceneGraphCreate())
        return fail("the scene graph could not be made");
    RenderTargetDesc screen = {width, height, 6, 2, 0x10002};
    RenderTargetDesc shadow = {1024, 1024, 0, 0, 0};
    if (!renderEnvCreate(&screen, &shadow))
        return fail("the render environment could not be made");

    MmAllocatorPair heaps = {&GameMemory::interfaceHeap(), &GameMemory::resourceHeap()};
    if (!mmInit(&heaps))
        return fail("the multimedia core could not be started");
    // The sound helpers read the player's options; containers load their
    // cue sheets through the multimedia layer.
    gameInstallSoundHooks();
    static const UploadSoundServices kSoundBanks{
        [](void* record, const void* data, std::uint32_t size) {
            return mmCreateMemoryACB(static_cast<MmMemoryAcb*>(record), data, size);
        },
        [](void* record) { mmReleaseMemoryACB(static_cast<MmMemoryAcb*>(record)); }, sizeof(MmMemoryAcb)};
    uploadSetSoundServices(&kSoundBanks);
    installKvSoundServices();
    FsoInitParams files = {172, 0, 155, 0};
    if (!fsoInit(&files, 0))
        return fail("the file-system layer could not be started");

    std::uint32_t workSize = wndGetWorkSize();
    void* work = GameMemory::allocResource(workSize, "wndSystemWork");
    if (work == nullptr)
        return fail("the window system's work could not be allocated");
    WndInitParams windows = {work, workSize, &GameMemory::interfaceHeap(), &GameMemory::resourceHeap(),
                             kVirtualWidth, kVirtualHeight, 0};
    if (!wndInit(&windows))
        return fail("the window system could not be started");

    if (!sclInit(512, 1))
        return fail("the script loader could not be started");
    if (!kvlInit(128))
        return fail("the KV loader could not be started");
    return true;
}

int appMain(void* instance, void* previousInstance, const char16_t* commandLine, int showCommand)
{
    (void)previousInstance;
    // The single-instance guard: held until the process ends (the system
    // releases it even after a crash).
    platform::InstanceLock instanceLock;
    std::string lockName;
    for (const char16_t* c = kProductName; *c != u'\0'; ++c)
        lockName.push_back(static_cast<char>(*c));
    std::filesystem::path lockPath = platform::InstanceLock::defaultPath(lockName);
    switch (instanceLock.acquire(lockPath)) {
    case platform::InstanceLock::Result::Acquired: break;
    case platform::InstanceLock::Result::HeldElsewhere: {
        platform::MessageBoxRequest refusal;
        refusal.caption = "Multiple load error.";
        refusal.text = "The game has already been loaded.";
        platform::showMessageBox(refusal);
        return 0;
    }
    case platform::InstanceLock::Result::Failed:
        std::fprintf(stderr, "vorlanth: start-up failed: the single-instance lock file %s could not be created\n",
                     lockPath.c_str());
        return 1;
    }

    if (!appStartup(instance, commandLine, showCommand)) {
        ZrFs_Stop();
        std::fprintf(stderr, "vorlanth: start-up failed: %s\n", appStartupFailedStep());
        return 1;
    }

    void* memory = hookAllocAligned(sizeof(CFramework), 16, "FrameworkInstance");
    if (memory == nullptr) {
        saveLockTerm();
        St_Shutdown();
        ZrFs_Stop();
        std::fprintf(stderr, "vorlanth: start-up failed: the framework could not be allocated\n");
        return 1;
    }
    CFramework* framework = new (memory) CFramework;
    if (!framework->start()) {
        framework->~CFramework();
        hookFree(memory);
        saveLockTerm();
        St_Shutdown();
        ZrFs_Stop();
        std::fprintf(stderr, "vorlanth: start-up failed: the drawing layer's vertex, index and command memories "
                             "and its texture pool could not be made\n");
        return 1;
    }

    g_partWatch = PartWatch{};
    // Its node stays registered until the process ends, like the heap it came from.
    systemCallbackAdd("PartWatch", watchPart, nullptr);
    frameLoopRun(*framework);

    framework->shutdown();
    framework->~CFramework();
    hookFree(memory);
    saveLockTerm();
    St_Shutdown();
    // The file layer's loader is the last thread the game started.
    ZrFs_Stop();
    instanceLock.release();
    // A boot that could not go on, a screen the game cannot go on without
    // (the title, the town) that could not be shown, or a road that reached a
    // part the program does not have, has named its cause on standard error.
    return bootGetFailure() != nullptr || screenGetFatalFailure() != nullptr || appPartFailure() != nullptr ? 1 : 0;
}
