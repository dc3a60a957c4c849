// The store client's remote storage: a per-user folder holding the settings
// file, the save data and the achievement records, each a whole file read and
// written at once.
//
// Names are plain file names (no folders): a name that is empty, ".", "..",
// or holds '/', '\\' or a NUL is refused, so nothing outside the folder can
// be reached; so is a name of the temporaries below. A write replaces the
// file as a whole: it goes to a temporary file (".~write-" and six random
// characters) that is flushed and renamed over the old file, so the old
// content stays until the new one is complete on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

// $XDG_DATA_HOME/vorlanth, else ~/.local/share/vorlanth (or the folder set
// with remoteStorageSetFolder).
std::filesystem::path remoteStorageFolder();

// Points the storage at another folder (tests); an empty path restores the default.
void remoteStorageSetFolder(const std::filesystem::path& folder);

bool remoteStorageNameValid(std::string_view name);

// The whole file; false when it is missing, not a regular file or unreadable.
bool remoteStorageRead(std::string_view name, std::vector<std::uint8_t>& out);

// Creates or replaces the file (mode 0600; the folder is made 0700 when missing).
bool remoteStorageWrite(std::string_view name, const void* data, std::size_t size);

bool remoteStorageExists(std::string_view name);

// Size in bytes; 0 for a missing file.
std::uint64_t remoteStorageSize(std::string_view name);

bool remoteStorageDelete(std::string_view name);

// Renames from over to, replacing to; false when from is not a regular file.
bool remoteStorageRename(std::string_view from, std::string_view to);

// Makes the folder (0700) when it is missing; false when it cannot be made.
bool remoteStorageCreateFolder();

// Removes the temporaries of writes that never finished (a process killed
// half-way). Only for a moment when no write runs: the store client's start.
void remoteStorageRemoveTemporaries();

// The steps of a write or rename that can fail. Tests install a hook that
// answers true for the step that is to fail (a failing write step leaves
// part of the bytes in the temporary file, as a full disk would). Null
// removes it.
enum class RemoteStorageStep { Write, Flush, Rename };
using RemoteStorageFaultHook = bool (*)(RemoteStorageStep step, std::string_view name);
void remoteStorageSetFaultHook(RemoteStorageFaultHook hook);

} // namespace platform
