// A whole file mapped read-only into memory, for the data the program keeps
// in place while it uses it (in-memory wave banks are read where they lie).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file; false when it is missing, not a regular file, empty or
    // cannot be mapped. A mapping already held is dropped first.
    bool open(const std::filesystem::path& path);
    void close();

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace platform
