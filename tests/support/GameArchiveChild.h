// A GAME archive for tests that need the file layer. The file layer, once
// set up, lasts for the process, while the other tests of this program run
// without one: such a test runs its story in a child process of its own
// (EXPECT_EXIT with the thread-safe style), which mounts the archive, checks
// what it sees and exits with 0, or prints what differed and exits with 1.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SystemLayer/core/FileSystem.h"
#include "support/BootArchives.h"
#include "support/TestSupport.h"

namespace testsupport {

// In the child: the file layer with GAME holding these files; exits with 1
// when it cannot be had.
inline void mountGameArchiveOrExit(const std::vector<ArchiveFile>& files)
{
    static TempDir dir;
    std::string error;
    FsoInitParams params{172, 0, 155, 0};
    if (!writeBootArchives(dir.path(), files, &error) || !fsoInit(&params, 0) ||
        !fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0)) {
        std::fprintf(stderr, "no GAME archive: %s\n", error.c_str());
        std::exit(1);
    }
}

} // namespace testsupport
