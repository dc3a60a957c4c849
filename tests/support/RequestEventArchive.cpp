/*
 * Writes the GAME archive into a temporary folder, mounts it through the file layer and pumps that
 * layer until it is idle. Folder and mount result are function-local statics, so they are made on
 * first use and last for the process.
 */
#include "support/RequestEventArchive.h"

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/TestSupport.h"

namespace testsupport {

const std::filesystem::path& requestEventArchiveDir()
{
    static TempDir dir;
    return dir.path();
}

bool mountRequestEvents(const std::vector<EvtFile>& events, const std::vector<SpelledFile>& others)
{
    // The first call decides: later ones ignore their arguments, and a failure is not retried.
    static const bool mounted = [&] {
        const std::filesystem::path& dir = requestEventArchiveDir();
        GameMemory::init(); // -1 when an earlier test built the heaps: they serve as well
        std::vector<SpelledFile> files = others;
        for (const EvtFile& event : events)
            files.push_back({evtPath(event.kind, event.id), event.bytes});
        writeArchive(dir, "GAME", files);
        FsoInitParams params{172, 0, 155, 0};
        return fsoInit(&params, 0) && fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").string().c_str(), nullptr, 0, 0);
    }();
    return mounted;
}

void pumpFiles()
{
    waitFor([] {
        fsoPump();
        return !fsoIsBusy();
    });
    fsoPump();
}

} // namespace testsupport
