// The single-instance guard: an exclusive advisory lock on a file that only
// the user may read and write. The lock lives as long as the object (or the
// process: the system drops it when the holder exits or crashes).
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this object now holds the lock
        HeldElsewhere, // another instance holds it
        Failed,        // the lock file could not be opened or created
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the file (mode 0600, and its folder 0700) when missing and
    // takes the lock without waiting. A second acquire on a held object
    // answers Acquired.
    Result acquire(const std::filesystem::path& path);
    void release();
    bool held() const { return fd_ >= 0; }

    // "<name>.lock" in $XDG_RUNTIME_DIR, or in a per-user folder under
    // $XDG_CACHE_HOME (~/.cache) when there is no runtime folder.
    static std::filesystem::path defaultPath(std::string_view name);

private:
    int fd_ = -1;
};

} // namespace platform
