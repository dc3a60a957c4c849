// The program as a whole process: what it does before any service is up.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(Process, MissingDataFolderFailsWithNonZeroExitAndNamesIt)
{
    testsupport::TempDir workingDirectory;
    auto result = testsupport::runProcess({VORLANTH_EXE}, workingDirectory.path());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("\"data\""), std::string::npos) << result.standardError;
}
