// The whole program on archives without the title layout: the boot and the
// start-up parts run, the title cannot be shown, and the game quits with
// exit code 1 naming the layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BootArchives.h"
#include "support/BuiltProgram.h"
#include "support/TestSupport.h"

namespace {

TEST(TitleProcess, ATitleLayoutThatCannotBeLoadedEndsTheGameWithExitCode1)
{
    // Its own lock and settings folders, so that nothing else running sees it.
    testsupport::TempDir root;
    const std::filesystem::path game = root / "game";
    ASSERT_TRUE(testsupport::writeBootArchives(game / "data", {}));
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + (root / "run").string(),
                                               "XDG_DATA_HOME=" + (root / "home").string()};
    const testsupport::ProcessResult result = testsupport::runProcess({testsupport::builtProgram("VORLANTH_EXE")}, game, environment);
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_NE(result.standardError.find("the title layout /vorlanth/TI_GUI/title.CL3 cannot be loaded"),
              std::string::npos)
        << result.standardError;
}

} // namespace
