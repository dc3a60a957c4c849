// Movie archives for the movie tests: files packed (uncoded, as movies are)
// into a "MOVIE" archive in a test folder and mounted.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PackWriter.h"
#include "SystemLayer/core/PackArchive.h"
#include "SystemLayer/core/ZrFs.h"
#include "support/TestSupport.h"

namespace movietest {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

inline bool pack(const testsupport::TempDir& folder, const Files& files)
{
    packwriter::Options options;
    options.compress = false;
    packwriter::PackWriter writer(folder.path(), "MOVIE", options);
    for (const auto& [name, bytes] : files) {
        if (!writer.add(name, bytes)) {
            ADD_FAILURE() << writer.error();
            return false;
        }
    }
    return writer.finish();
}

inline std::unique_ptr<PackArchive> packAndMount(const testsupport::TempDir& folder, const Files& files)
{
    if (!pack(folder, files))
        return nullptr;
    auto archive = PackArchive::create();
    archive->mount((folder.path() / "MOVIE").string().c_str());
    if (!archive->hasIndex())
        return nullptr;
    return archive;
}

// A binder holding the mounted archive, as the movie player is given one.
inline std::unique_ptr<ZrFsBinder> binderOf(std::unique_ptr<PackArchive> archive)
{
    auto binder = std::make_unique<ZrFsBinder>();
    binder->inUse = true;
    binder->archive = std::move(archive);
    return binder;
}

} // namespace movietest
