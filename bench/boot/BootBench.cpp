// Process start to the first presented title frame on the sample data (the
// first frame of part 61 that draws its layout), and to the first frame of
// the pre-title part (60) before it: each iteration starts this program again
// as a child that boots and ends itself at that frame. Beside them, the same
// child ending before start-up: the cost of starting a process at all.
//
// The child is this program with "--pre-title-child <game folder>" or
// "--title-child <game folder>"; the parent writes the sample data once and
// times fork, exec and the child's whole run.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/system/PartShift.h"
#include "Platform/RemoteStorage.h"
#include "SampleData.h"
#include "SystemLayer/graphics/GraphicsDevice.h"

extern char** environ;

namespace {

std::string g_self;

// ---- the child -------------------------------------------------------------------------------

// The frame has been drawn when the present callback runs: the child leaves
// without shut-down, which is not part of the figure.
int endAtPreTitle(std::uint32_t, std::uint32_t)
{
    if (partGetCurrent() == kPartPreTitle)
        std::_Exit(0);
    return 0;
}

int endAtTitle(std::uint32_t, std::uint32_t)
{
    const TitleWork* title = titleGetWork();
    if (partGetCurrent() == kPartTitle && title != nullptr && title->ready != 0)
        std::_Exit(0);
    return 0;
}

int bootChild(const char* gameFolder, PresentCallback endAtFrame)
{
    if (::chdir(gameFolder) != 0)
        return 2;
    platform::remoteStorageSetFolder(std::filesystem::path(gameFolder) / "storage");
    if (!appStartup(nullptr, u"", 1))
        return 3;
    CFramework framework;
    if (!framework.start())
        return 4;
    gfxSetPresentCallback(endAtFrame, 0, 0);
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

// Runs the child to its end; its exit status, or -1.
int runChild(const char* mode)
{
    const std::string folder = gameFolder().string();
    char* argv[] = {g_self.data(), const_cast<char*>(mode), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void bootToFrame(benchmark::State& state, const char* mode)
{
    if (gameFolder().empty()) {
        state.SkipWithError("the sample data could not be written");
        return;
    }
    for (auto _ : state) {
        const int status = runChild(mode);
        if (status != 0) {
            state.SkipWithError(("the child ended with " + std::to_string(status)).c_str());
            return;
        }
    }
}

void BM_ProcessStartToTitleFrame(benchmark::State& state) { bootToFrame(state, "--title-child"); }
BENCHMARK(BM_ProcessStartToTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ProcessStartToPreTitleFrame(benchmark::State& state) { bootToFrame(state, "--pre-title-child"); }
BENCHMARK(BM_ProcessStartToPreTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
    if (argc >= 3 && std::strcmp(argv[1], "--pre-title-child") == 0)
        return bootChild(argv[2], endAtPreTitle);
    if (argc >= 3 && std::strcmp(argv[1], "--title-child") == 0)
        return bootChild(argv[2], endAtTitle);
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
