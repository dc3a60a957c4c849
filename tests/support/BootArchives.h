// The seven archives the boot mounts, written into a game's "data" folder
// with the files a test gives each of them (the pack writer of vorlanth-pack
// builds them). An archive given no file holds a placeholder, so that every
// archive mounts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PackWriter.h"

namespace testsupport {

struct ArchiveFile {
    std::int32_t archiveId;
    std::string path; // inside the archive, "vorlanth/table.cl3"
    std::vector<std::uint8_t> data;
};

inline const std::map<std::int32_t, std::string>& bootArchiveNames()
{
    static const std::map<std::int32_t, std::string> names = {{0, "SYSTEM"}, {2, "GAME"},  {3, "MOVIE"},
                                                              {4, "SOUND"},  {5, "PATCH"}, {7, "MA"},
                                                              {8, "SCRIPT"}};
    return names;
}

// False (with the writer's message in error) when an archive cannot be
// written. skipArchive leaves that archive out.
inline bool writeBootArchives(const std::filesystem::path& dataDir, const std::vector<ArchiveFile>& files,
                              std::string* error = nullptr, std::int32_t skipArchive = -1)
{
    std::filesystem::create_directories(dataDir);
    for (const auto& [id, name] : bootArchiveNames()) {
        if (id == skipArchive)
            continue;
        packwriter::PackWriter writer(dataDir, name, {});
        bool any = false;
        for (const ArchiveFile& file : files) {
            if (file.archiveId != id)
                continue;
            any = true;
            if (!writer.add(file.path, file.data)) {
                if (error != nullptr)
                    *error = writer.error();
                return false;
            }
        }
        if ((!any && !writer.add("placeholder.txt", {'x'})) || !writer.finish()) {
            if (error != nullptr)
                *error = writer.error();
            return false;
        }
    }
    return true;
}

} // namespace testsupport
