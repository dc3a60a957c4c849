// The request events of the dungeon test program: one GAME archive holds the
// ".evt" files of the request-event tests and of the dungeon's endings, as
// the file layer lasts for the process. A test that runs request events
// mounts it first; loads complete when it pumps the file layer.
#pragma once

#include <vector>

#include "support/RequestEventArchive.h"

// Defined by the test files that use them.
std::vector<testsupport::EvtFile> requestEventTestFiles();
std::vector<testsupport::EvtFile> dungeonEndingsEventFiles();

inline bool mountDungeonTestEvents()
{
    std::vector<testsupport::EvtFile> files = requestEventTestFiles();
    for (testsupport::EvtFile& file : dungeonEndingsEventFiles())
        files.push_back(std::move(file));
    // An event in a volume of its own, which a test cuts to make its read fail.
    std::vector<testsupport::SpelledFile> others = {
        {testsupport::evtPath(0, 999), testsupport::EvtWriter().op(testsupport::kHvStart).end().build(), false, 1}};
    return testsupport::mountRequestEvents(files, others);
}
