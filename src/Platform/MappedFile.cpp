/*
 * Maps a regular file with mmap and unmaps it on close(), on a new open() or on destruction.
 */
#include "Platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const std::filesystem::path& path)
{
    close();
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status = {};
    // mmap refuses a length of zero, so an empty file counts as a failure.
    bool ok = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    if (ok) {
        // The view stays valid after the descriptor is closed.
        void* view = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        ok = view != MAP_FAILED;
        if (ok) {
            data_ = static_cast<const std::uint8_t*>(view);
            size_ = static_cast<std::size_t>(status.st_size);
        }
    }
    ::close(descriptor);
    return ok;
}

void MappedFile::close()
{
    if (data_ != nullptr)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    // Cleared so that a second close(), such as the destructor's, does not unmap the view twice.
    data_ = nullptr;
    size_ = 0;
}

} // namespace platform
