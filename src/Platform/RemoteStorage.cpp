/*
 * Keeps whole files in one per-user folder through POSIX calls. The functions that reach a file by
 * name build its path with pathFor, which refuses bad names and looks the folder up afresh, so a
 * changed override counts from the next call. A write goes through a temporary file, flush, close,
 * rename and a flush of the folder, in that order. The files have no lock, so of two writes to one
 * name the later rename wins.
 */
#include "Platform/RemoteStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex g_folderLock;
std::filesystem::path g_folderOverride;
std::atomic<RemoteStorageFaultHook> g_faultHook{nullptr};

constexpr std::string_view kTemporaryPrefix = ".~write-";

bool injectedFault(RemoteStorageStep step, std::string_view name)
{
    // Loaded once, so the null test and the call use the same pointer even when another thread
    // swaps the hook in between.
    RemoteStorageFaultHook hook = g_faultHook.load();
    return hook != nullptr && hook(step, name);
}

// Makes a rename in the folder durable. The rename itself has been made and
// cannot be taken back, so a failure here is not reported.
void syncFolder(const std::filesystem::path& folder)
{
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

std::filesystem::path defaultFolder()
{
    // Only an absolute path counts: unset, empty or relative values fall through to the next
    // choice.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::filesystem::path(data) / "vorlanth";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share" / "vorlanth";
    return std::filesystem::temp_directory_path() / ("vorlanth-" + std::to_string(::getuid())) / "storage";
}

bool pathFor(std::string_view name, std::filesystem::path& path)
{
    if (!remoteStorageNameValid(name))
        return false;
    path = remoteStorageFolder() / std::string(name);
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at byte
        // 4 with 6 left.
        ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

std::filesystem::path remoteStorageFolder()
{
    {
        std::lock_guard lock(g_folderLock);
        if (!g_folderOverride.empty())
            return g_folderOverride;
    }
    return defaultFolder();
}

void remoteStorageSetFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(g_folderLock);
    g_folderOverride = folder;
}

bool remoteStorageNameValid(std::string_view name)
{
    // The temporaries' prefix is refused because remoteStorageRemoveTemporaries deletes files that
    // carry it.
    if (name.empty() || name == "." || name == ".." || name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix)
        return false;
    // The explicit length 3 keeps the NUL in the set; without it the view would end before that
    // character.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool remoteStorageRead(std::string_view name, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::filesystem::path path;
    if (!pathFor(name, path))
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    // Asked of the open descriptor, so type and size belong to the file being read even if a
    // rename replaces the name meanwhile.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        out.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < out.size()) {
            ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file before the expected size leaves got short, and the read fails; an empty
            // file skips the loop and succeeds.
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ok = got == out.size();
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

bool remoteStorageWrite(std::string_view name, const void* data, std::size_t size)
{
    std::filesystem::path path;
    if (!pathFor(name, path))
        return false;
    std::filesystem::path folder = path.parent_path();
    std::error_code error;
    // True only when a folder was made, so an existing one keeps its mode.
    if (std::filesystem::create_directories(folder, error))
        ::chmod(folder.c_str(), 0700);

    // Write a temporary file beside the target, flush it, then rename it over
    // the target: a crash or a full disk leaves the old file whole.
    std::string temporary = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    // Fills in the X characters in place, so temporary then holds the real name for the rename and
    // the unlink.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok;
    if (injectedFault(RemoteStorageStep::Write, name)) {
        writeAll(fd, data, size / 2);
        ok = false;
    } else {
        ok = writeAll(fd, data, size);
    }
    // The bytes must be on disk before the rename, or a crash could leave the name pointing at
    // incomplete data.
    ok = ok && !injectedFault(RemoteStorageStep::Flush, name) && ::fsync(fd) == 0;
    // close stands before ok so that the descriptor is closed after a failed step too.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = !injectedFault(RemoteStorageStep::Rename, name) && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool remoteStorageExists(std::string_view name)
{
    std::filesystem::path path;
    std::error_code error;
    return pathFor(name, path) && std::filesystem::is_regular_file(path, error);
}

std::uint64_t remoteStorageSize(std::string_view name)
{
    std::filesystem::path path;
    if (!pathFor(name, path))
        return 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    // The file can vanish after the check; the error then gives 0 instead of file_size's all-ones
    // value.
    std::uint64_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool remoteStorageDelete(std::string_view name)
{
    std::filesystem::path path;
    if (!pathFor(name, path))
        return false;
    if (::unlink(path.c_str()) != 0)
        return false;
    syncFolder(path.parent_path());
    return true;
}

bool remoteStorageRename(std::string_view from, std::string_view to)
{
    std::filesystem::path fromPath;
    std::filesystem::path toPath;
    std::error_code error;
    if (!pathFor(from, fromPath) || !pathFor(to, toPath) || !std::filesystem::is_regular_file(fromPath, error))
        return false;
    if (injectedFault(RemoteStorageStep::Rename, from) || ::rename(fromPath.c_str(), toPath.c_str()) != 0)
        return false;
    syncFolder(toPath.parent_path());
    return true;
}

bool remoteStorageCreateFolder()
{
    std::filesystem::path folder = remoteStorageFolder();
    std::error_code error;
    if (std::filesystem::create_directories(folder, error))
        ::chmod(folder.c_str(), 0700);
    // Asked separately because create_directories also answers false for a folder that already
    // exists.
    return std::filesystem::is_directory(folder, error);
}

void remoteStorageRemoveTemporaries()
{
    std::filesystem::path folder = remoteStorageFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = ::readdir(dir)) {
        // Entries are bare names, so they are removed relative to the open folder, not the working
        // directory.
        if (std::string_view(entry->d_name).substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

void remoteStorageSetFaultHook(RemoteStorageFaultHook hook)
{
    g_faultHook.store(hook);
}

} // namespace platform
