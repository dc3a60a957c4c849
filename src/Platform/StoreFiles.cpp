// The store client's remote-storage files: Shift-JIS names over the folder
// of RemoteStorage.h.
#include "Platform/StoreClient.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "Platform/CodePage.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreInternal.h"

namespace platform {

namespace {

// Atomic, so the file functions can check it without storeMutex, which loadStats and
// storeStoreStats already hold when they call them.
std::atomic<bool> filesOpen{false};

} // namespace

// Every file function passes its names through here, so a closed folder refuses them all. The
// length limit counts UTF-8 bytes: a kana takes three.
bool storeNameToUtf8(const char* name, std::string& utf8)
{
    if (!filesOpen.load() || name == nullptr || !cp932ToUtf8(name, utf8))
        return false;
    // No folders, no way up: a name never holds "..", even between other
    // characters.
    return remoteStorageNameValid(utf8) && utf8.find("..") == std::string::npos && utf8.size() <= NAME_MAX;
}

bool storeOpenFolder()
{
    if (!remoteStorageCreateFolder())
        return false;
    // Leftovers go before the files open, while no write through these functions can be under way.
    remoteStorageRemoveTemporaries();
    filesOpen.store(true);
    return true;
}

void storeCloseFolder()
{
    // Turns away later calls only; one already past the check runs to its end.
    filesOpen.store(false);
}

bool storeFileExists(const char* name)
{
    std::string utf8;
    return storeNameToUtf8(name, utf8) && remoteStorageExists(utf8);
}

std::int32_t storeFileSize(const char* name)
{
    std::string utf8;
    if (!storeNameToUtf8(name, utf8))
        return 0;
    std::uint64_t size = remoteStorageSize(utf8);
    // A size that does not fit the return type is answered with 0.
    return size > INT32_MAX ? 0 : static_cast<std::int32_t>(size);
}

std::int32_t storeFileRead(const char* name, void* buffer, std::int32_t size)
{
    std::string utf8;
    std::vector<std::uint8_t> bytes;
    if (buffer == nullptr || size <= 0 || !storeNameToUtf8(name, utf8) || !remoteStorageRead(utf8, bytes))
        return 0;
    // The whole file is read first, then cut to the buffer: of 10 bytes, a size of 4 copies 4 and
    // a size of 64 copies 10.
    std::size_t count = bytes.size() < static_cast<std::size_t>(size) ? bytes.size() : static_cast<std::size_t>(size);
    if (count != 0)
        std::memcpy(buffer, bytes.data(), count);
    return static_cast<std::int32_t>(count);
}

bool storeFileWrite(const char* name, const void* data, std::int32_t size)
{
    std::string utf8;
    // Null data is accepted only together with size 0.
    if (size < 0 || (data == nullptr && size != 0) || !storeNameToUtf8(name, utf8))
        return false;
    return remoteStorageWrite(utf8, data, static_cast<std::size_t>(size));
}

bool storeFileDelete(const char* name)
{
    std::string utf8;
    return storeNameToUtf8(name, utf8) && remoteStorageDelete(utf8);
}

bool storeFileRename(const char* from, const char* to)
{
    std::string fromUtf8;
    std::string toUtf8;
    return storeNameToUtf8(from, fromUtf8) && storeNameToUtf8(to, toUtf8) && remoteStorageRename(fromUtf8, toUtf8);
}

} // namespace platform
