// The store client's folder and its remote-storage files.
#include "Platform/StoreClient.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Platform/StoreInternal.h"

namespace platform {

namespace {

constexpr const char* kTemporaryPrefix = ".~write-";

std::mutex folderMutex;
std::string folderInUse;
std::string folderForTesting;
std::atomic<StoreFileFaultHook> faultHook{nullptr};

bool injectedFault(StoreFileStep step, const std::string& name)
{
    StoreFileFaultHook hook = faultHook.load();
    return hook != nullptr && hook(step, name.c_str());
}

std::string defaultFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return {};
    return base + "/Vorlanth/RemoteStorage";
}

// mkdir -p, private to the user.
bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A write that never finished leaves its temporary file; only one process
// uses the folder at a time, so every such file at start is stale.
void removeStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes a rename or unlink in the folder durable. Once the rename has been
// made it cannot be taken back, so a failure here is not reported.
void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

// ---- names -------------------------------------------------------------------

bool storeNameToPath(const char* name, std::string& path)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    std::string utf8;
    if (!shiftJisToUtf8(name, utf8) || utf8.empty())
        return false;
    if (utf8.find('/') != std::string::npos || utf8.find("..") != std::string::npos)
        return false;
    if (utf8.size() > NAME_MAX || utf8 == "." || utf8.rfind(kTemporaryPrefix, 0) == 0)
        return false;
    std::string folder = storeFolder();
    if (folder.empty())
        return false;
    path = folder + "/" + utf8;
    return true;
}

// ---- folder ------------------------------------------------------------------

void storeSetFolderForTesting(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex);
    folderForTesting = folder;
}

std::string storeFolder()
{
    std::lock_guard<std::mutex> lock(folderMutex);
    return folderInUse;
}

bool storeOpenFolder()
{
    std::lock_guard<std::mutex> lock(folderMutex);
    std::string folder = folderForTesting.empty() ? defaultFolder() : folderForTesting;
    if (!makeFolders(folder))
        return false;
    removeStaleTemporaries(folder);
    folderInUse = folder;
    return true;
}

void storeCloseFolder()
{
    std::lock_guard<std::mutex> lock(folderMutex);
    folderInUse.clear();
}

void storeSetFileFaultHook(StoreFileFaultHook hook)
{
    faultHook.store(hook);
}

// ---- files -------------------------------------------------------------------

bool storeFileExists(const char* name)
{
    std::string path;
    struct stat info{};
    return storeNameToPath(name, path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::int32_t storeFileSize(const char* name)
{
    std::string path;
    struct stat info{};
    if (!storeNameToPath(name, path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    if (info.st_size > INT32_MAX)
        return 0;
    return static_cast<std::int32_t>(info.st_size);
}

std::int32_t storeFileRead(const char* name, void* buffer, std::int32_t size)
{
    std::string path;
    if (buffer == nullptr || size <= 0 || !storeNameToPath(name, path))
        return 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t total = 0;
    while (total < static_cast<std::size_t>(size)) {
        ssize_t got = ::read(fd, out + total, static_cast<std::size_t>(size) - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return static_cast<std::int32_t>(total);
}

bool storeFileWrite(const char* name, const void* data, std::int32_t size)
{
    std::string path;
    if (size < 0 || (data == nullptr && size != 0) || !storeNameToPath(name, path))
        return false;
    std::string folder = path.substr(0, path.rfind('/'));
    std::string temporary = folder + "/" + kTemporaryPrefix + "XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bool ok;
    if (injectedFault(StoreFileStep::Write, name)) {
        writeAll(fd, bytes, static_cast<std::size_t>(size) / 2); // a short write, as on a full disk
        ok = false;
    } else {
        ok = writeAll(fd, bytes, static_cast<std::size_t>(size));
    }
    if (ok)
        ok = !injectedFault(StoreFileStep::Flush, name) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = !injectedFault(StoreFileStep::Rename, name) && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool storeFileDelete(const char* name)
{
    std::string path;
    if (!storeNameToPath(name, path))
        return false;
    if (::unlink(path.c_str()) != 0)
        return false;
    syncFolder(path.substr(0, path.rfind('/')));
    return true;
}

bool storeFileRename(const char* from, const char* to)
{
    std::string fromPath, toPath;
    if (!storeNameToPath(from, fromPath) || !storeNameToPath(to, toPath))
        return false;
    struct stat info{};
    if (::stat(fromPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (injectedFault(StoreFileStep::Rename, from) || ::rename(fromPath.c_str(), toPath.c_str()) != 0)
        return false;
    syncFolder(toPath.substr(0, toPath.rfind('/')));
    return true;
}

} // namespace platform
