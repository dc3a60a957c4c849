// Process start to the first presented title frame on the sample data (the
// first frame of part 61 that draws its layout), and to the first frame of
// the pre-title part (60) before it: each iteration starts this program again
// as a child that boots and ends itself at that frame. Process start to the
// first town frame: the child plays a new game into the town with the
// keyboard, each key pressed in the first frame the screen takes it. Beside
// each, the frames the child presented and their paced floor (at 60 frames a
// second they alone take that long, however fast a frame is). Beside them,
// the same child ending before start-up: the cost of starting a process at
// all; and the title standing still, its page faults and main-thread CPU a
// frame.
//
// The child is this program with "--pre-title-child <game folder>",
// "--title-child <game folder>" or "--town-child <game folder>"; the parent
// writes the sample data once and times fork, exec and the child's whole run.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/Town.h"
#include "Platform/InputInjection.h"
#include "Platform/ProcessHeap.h"
#include "Platform/RemoteStorage.h"
#include "SampleData.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/window/Fade.h"

extern char** environ;

namespace {

std::string g_self;

// ---- the child -------------------------------------------------------------------------------

int g_frames = 0; // frames presented

// The frame has been drawn when the present callback runs: the child tells
// the parent how many frames it presented and leaves without shut-down,
// which is not part of the figure.
void endHere()
{
    std::printf("%d\n", g_frames);
    std::fflush(stdout);
    std::_Exit(0);
}

int endAtPreTitle(std::uint32_t, std::uint32_t)
{
    ++g_frames;
    if (partGetCurrent() == kPartPreTitle)
        endHere();
    return 0;
}

int endAtTitle(std::uint32_t, std::uint32_t)
{
    ++g_frames;
    const TitleWork* title = titleGetWork();
    if (partGetCurrent() == kPartTitle && title != nullptr && title->ready != 0)
        endHere();
    return 0;
}

// A new game into the town, with the keyboard: a key goes down in the first
// frame its screen takes it and up in the next. The title's key, its menu's
// first row (New Game), "YES" to each question (left, then decide), and the
// character select's first partner. The child ends at the first frame of the
// town (part 80) that draws its layout.
constexpr int kKeyReturn = 40;
constexpr int kKeyLeft = 80;
constexpr int kFadeSlot = 6;
int g_heldKey = 0;
int g_menuFrames = 0;
bool g_answerLeft = false;

void pressKey(int usage)
{
    platform::injectKey(usage, true);
    g_heldKey = usage;
}

int playToTown(std::uint32_t, std::uint32_t)
{
    ++g_frames;
    if (partGetCurrent() == kPartTown && townGetLayout() != nullptr)
        endHere();
    if (g_heldKey != 0) {
        platform::injectKey(g_heldKey, false);
        g_heldKey = 0;
        return 0;
    }
    const TitleWork* title = titleGetWork();
    const VxMessageBoxWork* box = VxMessageBoxGetWork();
    const CharSelectWork* select = charSelectGetWork();
    g_menuFrames = title != nullptr && title->state == kTitleMenu ? g_menuFrames + 1 : 0;
    if (box != nullptr && box->ready != 0 && !popupAnimIsBusy(&box->anim)) {
        pressKey(g_answerLeft ? kKeyReturn : kKeyLeft);
        g_answerLeft = !g_answerLeft;
    } else if (title != nullptr && title->state == kTitlePressKey && fadeIsIdle(kFadeSlot)) {
        pressKey(kKeyReturn);
    } else if (g_menuFrames > 1) { // the menu's first frame takes no input
        pressKey(kKeyReturn);
    } else if (select != nullptr && select->ready != 0 && select->step.state == kCharSelectChoose &&
               !popupAnimIsBusy(&select->anim) && fadeIsIdle(kFadeSlot)) {
        pressKey(kKeyReturn);
    }
    return 0;
}

// The title standing still: from 60 frames after the title is ready (its
// first frames still build the rasteriser's shader variants), 120 frames are
// measured; the child prints their minor page faults and main-thread CPU
// milliseconds per frame. The drawing layer's own present hook (its frame
// rewind) runs first, as it would without the benchmark.
constexpr int kTitleWarmFrames = 60;
constexpr int kTitleMeasuredFrames = 120;
PresentCallback g_drawingLayerPresent = nullptr;
int g_titleReadyFrame = -1;
std::uint64_t g_faultsAtStart = 0;
double g_cpuMsAtStart = 0.0;

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

int measureTitle(std::uint32_t a, std::uint32_t b)
{
    if (g_drawingLayerPresent != nullptr)
        g_drawingLayerPresent(a, b);
    ++g_frames;
    const TitleWork* title = titleGetWork();
    if (g_titleReadyFrame < 0) {
        if (partGetCurrent() == kPartTitle && title != nullptr && title->ready != 0)
            g_titleReadyFrame = g_frames;
        return 0;
    }
    const int since = g_frames - g_titleReadyFrame;
    if (since == kTitleWarmFrames) {
        g_faultsAtStart = platform::minorPageFaults();
        g_cpuMsAtStart = threadCpuMs();
    } else if (since == kTitleWarmFrames + kTitleMeasuredFrames) {
        const double faults = static_cast<double>(platform::minorPageFaults() - g_faultsAtStart);
        std::printf("%f %f\n", faults / kTitleMeasuredFrames, (threadCpuMs() - g_cpuMsAtStart) / kTitleMeasuredFrames);
        std::fflush(stdout);
        std::_Exit(0);
    }
    return 0;
}

int bootChild(const char* gameFolder, PresentCallback endAtFrame)
{
    if (::chdir(gameFolder) != 0)
        return 2;
    // The new game writes the player's storage: its child starts each run
    // from an empty one of its own, as a new player does.
    std::filesystem::path storage = std::filesystem::path(gameFolder) / "storage";
    if (endAtFrame == playToTown) {
        storage = std::filesystem::path(gameFolder) / "town-storage";
        std::error_code ignored;
        std::filesystem::remove_all(storage, ignored);
    }
    platform::remoteStorageSetFolder(storage);
    if (!appStartup(nullptr, u"", 1))
        return 3;
    CFramework framework;
    if (!framework.start())
        return 4;
    const PresentCallback previous = gfxSetPresentCallback(endAtFrame, 0, 0);
    if (endAtFrame == measureTitle)
        g_drawingLayerPresent = previous;
    frameLoopRun(framework);
    return 5; // the loop ended before the frame
}

// ---- the parent -------------------------------------------------------------------------------

const std::filesystem::path& gameFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "vorlanth-bench-boot";
        std::filesystem::remove_all(path);
        std::string error;
        if (!sampledata::writeSampleData(path / "data", &error))
            return std::filesystem::path();
        return path;
    }();
    return folder;
}

// Runs the child to its end; its exit status, or -1. What it printed goes
// to output.
int runChild(const char* mode, std::string* output = nullptr)
{
    const std::string folder = gameFolder().string();
    char* argv[] = {g_self.data(), const_cast<char*>(mode), const_cast<char*>(folder.c_str()), nullptr};
    int pipeEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t n = 0; spawned == 0 && (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    if (output != nullptr)
        *output = printed;
    return WEXITSTATUS(status);
}

void bootToFrame(benchmark::State& state, const char* mode)
{
    if (gameFolder().empty()) {
        state.SkipWithError("the sample data could not be written");
        return;
    }
    std::string printed;
    for (auto _ : state) {
        const int status = runChild(mode, &printed);
        if (status != 0) {
            state.SkipWithError(("the child ended with " + std::to_string(status)).c_str());
            return;
        }
    }
    // The frames the child presented, and their paced floor: at 60 a second
    // they alone take frames / 60 seconds, however fast each frame is.
    const double frames = std::atof(printed.c_str());
    state.counters["frames"] = frames;
    state.counters["paced_floor_ms"] = frames * 1000.0 / 60.0;
}

void BM_ProcessStartToTitleFrame(benchmark::State& state) { bootToFrame(state, "--title-child"); }
BENCHMARK(BM_ProcessStartToTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ProcessStartToTownFrame(benchmark::State& state) { bootToFrame(state, "--town-child"); }
BENCHMARK(BM_ProcessStartToTownFrame)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ProcessStartToPreTitleFrame(benchmark::State& state) { bootToFrame(state, "--pre-title-child"); }
BENCHMARK(BM_ProcessStartToPreTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Minor page faults and main-thread CPU of a steady title frame, each
// iteration one child.
void BM_TitleSteadyFrame(benchmark::State& state)
{
    if (gameFolder().empty()) {
        state.SkipWithError("the sample data could not be written");
        return;
    }
    double faults = 0.0;
    double cpuMs = 0.0;
    for (auto _ : state) {
        std::string printed;
        const int status = runChild("--title-steady-child", &printed);
        double childFaults = 0.0;
        double childCpuMs = 0.0;
        if (status != 0 || std::sscanf(printed.c_str(), "%lf %lf", &childFaults, &childCpuMs) != 2) {
            state.SkipWithError(("the child ended with " + std::to_string(status)).c_str());
            return;
        }
        faults += childFaults;
        cpuMs += childCpuMs;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["minor_faults_per_frame"] = faults / runs;
    state.counters["main_thread_cpu_ms_per_frame"] = cpuMs / runs;
    double load = 0.0;
    if (platform::loadAverage(load))
        state.counters["load_1min"] = load;
}
BENCHMARK(BM_TitleSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ProcessStartOnly(benchmark::State& state)
{
    for (auto _ : state)
        if (runChild("--empty-child") != 0) {
            state.SkipWithError("the empty child failed");
            return;
        }
}
BENCHMARK(BM_ProcessStartOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The game's process start, for the parent and every child it boots.
    platform::heapKeepBetweenFrames();
    if (argc >= 3 && std::strcmp(argv[1], "--pre-title-child") == 0)
        return bootChild(argv[2], endAtPreTitle);
    if (argc >= 3 && std::strcmp(argv[1], "--title-child") == 0)
        return bootChild(argv[2], endAtTitle);
    if (argc >= 3 && std::strcmp(argv[1], "--town-child") == 0)
        return bootChild(argv[2], playToTown);
    if (argc >= 3 && std::strcmp(argv[1], "--title-steady-child") == 0)
        return bootChild(argv[2], measureTitle);
    if (argc >= 2 && std::strcmp(argv[1], "--empty-child") == 0)
        return 0;
    // The child runs without a display or a sound device.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    g_self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0)
        g_self.assign(path, static_cast<std::size_t>(length));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
