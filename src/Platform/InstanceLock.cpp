#include "Platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& path)
{
    if (held())
        return Result::Acquired;
    if (path.has_parent_path()) {
        std::error_code error;
        if (std::filesystem::create_directories(path.parent_path(), error))
            ::chmod(path.parent_path().c_str(), 0700);
    }
    // Not inherited by child processes, and never through a planted symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    // A file left by something else with wider rights is narrowed to the user.
    ::fchmod(fd, 0600);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release()
{
    if (fd_ < 0)
        return;
    // The file stays: removing it would let a third instance lock a fresh
    // file while a second one still waits on the old one.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::filesystem::path InstanceLock::defaultPath(std::string_view name)
{
    std::string file = std::string(name) + ".lock";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
        return std::filesystem::path(runtime) / file;
    std::filesystem::path cache;
    if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); xdgCache != nullptr && xdgCache[0] == '/')
        cache = xdgCache;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        cache = std::filesystem::path(home) / ".cache";
    else
        cache = std::filesystem::temp_directory_path() / ("vorlanth-" + std::to_string(::getuid()));
    return cache / "vorlanth" / file;
}

} // namespace platform
