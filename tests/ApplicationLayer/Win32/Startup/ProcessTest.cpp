// The program as a whole process: start-up failures, the single-instance
// guard, and a clean quit.
#include <gtest/gtest.h>

#include "Platform/InstanceLock.h"
#include "SampleData.h"
#include "support/BootArchives.h"
#include "support/BuiltProgram.h"
#include "support/TestSupport.h"

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// A private runtime folder (the lock) and data home (the settings) per test,
// so that tests running side by side never see each other's instance.
struct Sandbox {
    testsupport::TempDir root;
    std::filesystem::path game = root / "game";
    std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + (root / "run").string(),
                                         "XDG_DATA_HOME=" + (root / "home").string()};
    std::filesystem::path lockPath() const { return root / "run" / "Vorlanth.lock"; }
    std::filesystem::path settingsPath() const { return root / "home" / "vorlanth" / "Vorlanth.ini"; }

    Sandbox() { std::filesystem::create_directories(game); }
};

// Polls until the condition holds or 60 seconds pass (start-up under the
// sanitizers on a loaded machine can take a while).
template <typename Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 6000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Process, MissingDataFolderFailsWithNonZeroExitAndNamesIt)
{
    Sandbox sandbox;
    auto result = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, sandbox.environment);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("\"data\""), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find("start-up failed"), std::string::npos) << result.standardError;
}

// The program's command line reaches its start-up: a switch it does not know
// is named and the start-up goes on (here to the missing data folder).
TEST(Process, AnUnknownSwitchIsNamedAndTheStartUpGoesOn)
{
    Sandbox sandbox;
    auto result = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE"), "--card"}, sandbox.game,
                                          sandbox.environment);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("\"--card\" is unknown"), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find("\"data\""), std::string::npos) << result.standardError;
}

TEST(Process, WithoutADisplayStartUpFailsWithExitCode1AndSaysSo)
{
    // No driver asked for, and no display (or one nobody serves): SDL would
    // fall back to drawing into memory, and the game would run unseen.
    const std::vector<std::vector<std::string>> cases = {
        {"DISPLAY", "WAYLAND_DISPLAY"},
        {"DISPLAY=:7919", "WAYLAND_DISPLAY"},
    };
    for (const auto& display : cases) {
        Sandbox sandbox;
        std::filesystem::create_directories(sandbox.game / "data");
        std::vector<std::string> environment = sandbox.environment;
        environment.push_back("SDL_VIDEODRIVER");
        environment.insert(environment.end(), display.begin(), display.end());
        auto result = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, environment);
        EXPECT_EQ(result.exitCode, 1) << display[0] << ": " << result.standardError;
        EXPECT_NE(result.standardError.find("start-up failed: no display was found"), std::string::npos)
            << display[0] << ": " << result.standardError;
    }
}

TEST(Process, ASecondInstanceIsRefusedWhileTheFirstRunsOnAndTheFirstQuitsCleanly)
{
    Sandbox sandbox;
    ASSERT_TRUE(testsupport::writeBootArchives(sandbox.game / "data", {}));
    testsupport::ChildProcess first({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, sandbox.environment);
    ASSERT_TRUE(first.started());

    // The lock is held from the first moment; the settings file is written
    // once the window layer (and with it the signal handling) is up.
    ASSERT_TRUE(eventually([&] {
        platform::InstanceLock probe;
        return !first.running() || probe.acquire(sandbox.lockPath()) == platform::InstanceLock::Result::HeldElsewhere;
    }));
    ASSERT_TRUE(first.running()) << first.wait().standardError;

    auto second = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, sandbox.environment);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.standardError.find("Multiple load error."), std::string::npos) << second.standardError;
    EXPECT_NE(second.standardError.find("The game has already been loaded."), std::string::npos);
    EXPECT_TRUE(first.running()) << "the first instance runs on";

    ASSERT_TRUE(eventually([&] { return !first.running() || std::filesystem::exists(sandbox.settingsPath()); }));
    ASSERT_TRUE(first.running()) << first.wait().standardError;
    // Paced frames run now; the end of the session sets the quit flag and the
    // loop ends through the normal shut-down.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(first.running());
    first.signal(SIGTERM);
    auto result = first.wait();
    EXPECT_EQ(result.exitCode, 0) << result.standardError;

    // The lock is free again.
    platform::InstanceLock after;
    EXPECT_EQ(after.acquire(sandbox.lockPath()), platform::InstanceLock::Result::Acquired);
}

TEST(Process, AnArchiveThatDoesNotMountEndsTheBootWithNonZeroExitAndNamesIt)
{
    Sandbox sandbox;
    ASSERT_TRUE(testsupport::writeBootArchives(sandbox.game / "data", {}, nullptr, 4));
    auto result = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, sandbox.environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("data/SOUND.cpk"), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find("boot failed"), std::string::npos) << result.standardError;
}

TEST(Process, AnUnusableLockFolderIsAStartUpFailure)
{
    Sandbox sandbox;
    std::filesystem::create_directories(sandbox.game / "data");
    ASSERT_TRUE(testsupport::writeFile(sandbox.root / "run", std::string("not a folder")));
    auto result = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, sandbox.environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("single-instance lock"), std::string::npos) << result.standardError;
}

} // namespace

// A normal start says nothing: not the game, and not the GL driver about the
// command thread the game asks it for. It plays on the sample data the build
// wrote for the sample game's roads (tests/ApplicationLayer/Win32/Startup/
// sample), else on sample data written here.
TEST(Process, ANormalStartOnTheSampleDataPrintsNothing)
{
    Sandbox sandbox;
    const char* binaryDir = std::getenv("VORLANTH_BINARY_DIR");
    const std::filesystem::path built =
        binaryDir != nullptr ? std::filesystem::path(binaryDir) / "tests/ApplicationLayer/Win32/Startup/sample/sample-game"
                             : std::filesystem::path();
    if (!built.empty() && std::filesystem::exists(built / "written")) {
        std::error_code linked;
        std::filesystem::create_directory_symlink(built / "data", sandbox.game / "data", linked);
        ASSERT_FALSE(linked) << linked.message();
    } else {
        std::string error;
        ASSERT_TRUE(sampledata::writeSampleData(sandbox.game / "data", &error)) << error;
    }
    std::vector<std::string> environment = sandbox.environment;
    environment.insert(environment.end(), {"mesa_glthread", "MESA_DEBUG"}); // the game's own choice
    testsupport::ChildProcess game({testsupport::builtProgram("VORLANTH_EXE")}, sandbox.game, environment);
    ASSERT_TRUE(game.started());
    // The settings are written once the window and its GL context are up;
    // then the boot mounts its archives and runs the start-up parts. What
    // was printed by then is read with the program stopped where it stands.
    ASSERT_TRUE(eventually([&] { return !game.running() || std::filesystem::exists(sandbox.settingsPath()); }));
    ASSERT_TRUE(game.running()) << game.wait().standardError;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(game.running()) << game.wait().standardError;
    game.signal(SIGKILL);
    auto result = game.wait();
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
}
