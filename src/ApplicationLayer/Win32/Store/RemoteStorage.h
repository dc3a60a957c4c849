// Remote storage of the store client: the only place where save data and the
// settings file live. Names are UTF-16 and are converted to Shift-JIS for the
// store client. Every operation answers false (or 0) when the client has not
// started, and for a name that would leave the storage folder ("/", "..").
#pragma once

#include <cstdint>

bool remoteFileExists(const char16_t* name);
// Size in bytes; 0 for a missing file.
std::int32_t remoteFileSize(const char16_t* name);
// Reads at most size bytes from the start of the file; the number read.
std::int32_t remoteFileRead(const char16_t* name, void* buffer, std::int32_t size);
// Reads the whole file into a new[] buffer the caller delete[]s. False (and
// null, 0) for a missing or empty file, or when not all of it came.
bool remoteFileReadAll(const char16_t* name, std::uint8_t** buffer, std::int32_t* size);
// Replaces the whole file. The new content is written under a temporary name,
// flushed and renamed over the old file: readers see the old file or the new
// one, never a part.
bool remoteFileWrite(const char16_t* name, const void* data, std::int32_t size);
bool remoteFileDelete(const char16_t* name);
// Renames a file, replacing the target; false when from does not exist.
bool remoteFileRename(const char16_t* from, const char16_t* to);
