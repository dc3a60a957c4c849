/*
 * Gives file access to the store client's storage under UTF-16 names. Each function converts its
 * names through StoreName and then makes the matching platform call; a name that does not convert
 * whole ends the operation with false or 0 before the client is asked. remoteFileReadAll combines
 * a size query with a read and is the one that allocates.
 */
#include "ApplicationLayer/Win32/Store/RemoteStorage.h"

#include <new>

#include "ApplicationLayer/Win32/Store/TextConversion.h"
#include "Platform/StoreClient.h"

namespace {

// The store client's form of a name; empty when the name does not convert
// whole (a shortened name would be another file).
struct StoreName {
    char text[kWideToSjisCapacity];
    bool ok;
    // The 512 bytes include the terminator, so 255 double-byte characters (510 bytes) fit and 256
    // are refused.
    explicit StoreName(const char16_t* name) : ok(wideToSjisExact(text, name, sizeof text)) {}
};

} // namespace

bool remoteFileExists(const char16_t* name)
{
    StoreName storeName(name);
    return storeName.ok && platform::storeFileExists(storeName.text);
}

std::int32_t remoteFileSize(const char16_t* name)
{
    StoreName storeName(name);
    return storeName.ok ? platform::storeFileSize(storeName.text) : 0;
}

std::int32_t remoteFileRead(const char16_t* name, void* buffer, std::int32_t size)
{
    StoreName storeName(name);
    return storeName.ok ? platform::storeFileRead(storeName.text, buffer, size) : 0;
}

bool remoteFileReadAll(const char16_t* name, std::uint8_t** buffer, std::int32_t* size)
{
    if (buffer == nullptr || size == nullptr)
        return false;
    *buffer = nullptr;
    *size = 0;
    StoreName storeName(name);
    if (!storeName.ok)
        return false;
    std::int32_t fileSize = platform::storeFileSize(storeName.text);
    if (fileSize <= 0)
        return false;
    auto* bytes = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(fileSize)];
    if (bytes == nullptr)
        return false;
    std::int32_t got = platform::storeFileRead(storeName.text, bytes, fileSize);
    // The size came from a separate call, so the read is checked against it; a short or failed
    // read frees the buffer and leaves the outputs at null and 0.
    if (got != fileSize) {
        // Nothing is handed over unless all of it came.
        delete[] bytes;
        return false;
    }
    *buffer = bytes;
    *size = fileSize;
    return true;
}

bool remoteFileWrite(const char16_t* name, const void* data, std::int32_t size)
{
    StoreName storeName(name);
    return storeName.ok && platform::storeFileWrite(storeName.text, data, size);
}

bool remoteFileDelete(const char16_t* name)
{
    StoreName storeName(name);
    return storeName.ok && platform::storeFileDelete(storeName.text);
}

bool remoteFileRename(const char16_t* from, const char16_t* to)
{
    // Both names are converted before the client is called, so a bad target name leaves the source
    // file untouched.
    StoreName fromName(from);
    StoreName toName(to);
    return fromName.ok && toName.ok && platform::storeFileRename(fromName.text, toName.text);
}
