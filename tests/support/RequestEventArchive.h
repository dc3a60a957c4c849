// The GAME archive of a test program that runs request events without the
// booted game: written once with the program's ".evt" files (and any other
// file it needs) and mounted through the file layer, which then lasts for
// the process. Loads complete when the test pumps the file layer.
#pragma once

#include <filesystem>
#include <vector>

#include "support/EvtWriter.h"
#include "support/PackFixtures.h"

namespace testsupport {

// (kind, id, file) of a request event.
struct EvtFile {
    int kind;
    int id;
    std::vector<std::uint8_t> bytes;
};

// The folder of the archive ("GAME.cpk" and its volumes).
const std::filesystem::path& requestEventArchiveDir();
// Mounts GAME with the files the first time (later calls keep that archive);
// false when it cannot be mounted.
bool mountRequestEvents(const std::vector<EvtFile>& events, const std::vector<SpelledFile>& others = {});
// Pumps the file layer until nothing is queued or running.
void pumpFiles();

} // namespace testsupport
