// Writes pack archives: an index "<NAME>.cpk" and volumes "<NAME>%05d.pac"
// in the layout PackArchive reads (see src/SystemLayer/core/PackArchive.h),
// with files stored plainly or as block-Huffman streams. Used by the
// vorlanth-pack tool, by tests for fixtures and by the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace packwriter {

// Huffman-codes one block: the code tree in pre-order, then the codes of the
// bytes, most significant bit first, the last byte padded with zeros.
std::vector<std::uint8_t> encodeBlock(const std::uint8_t* data, std::size_t length);

// The block-Huffman stream of data cut into blocks of blockSize bytes.
std::vector<std::uint8_t> encodeBlockStream(const std::uint8_t* data, std::size_t length, std::uint32_t blockSize);

struct Options {
    bool compress = true;                   // block-Huffman coding, else plain
    std::uint32_t blockSize = 128 * 1024;   // decoded bytes per block
    std::uint64_t volumeLimit = 1ull << 30; // a volume is closed before it grows past this
};

// Builds one archive file by file. Names are archive paths in code page 932
// ("vorlanth/MapData/map001.dat"); they are stored normalised.
class PackWriter {
public:
    PackWriter(std::filesystem::path outDir, std::string name, Options options);
    ~PackWriter();
    PackWriter(const PackWriter&) = delete;
    PackWriter& operator=(const PackWriter&) = delete;

    // Adds a file; false (with error()) for a name that is too long, empty or
    // already present, a file too large for a volume, or a write failure.
    bool add(const std::string& name, const std::vector<std::uint8_t>& data);
    // Closes the last volume and writes the index.
    bool finish();
    const std::string& error() const { return error_; }

private:
    struct Entry {
        std::uint32_t storedSize;
        std::uint32_t fullSize;
        std::uint32_t coding;
        std::uint32_t offset;
        std::string name; // normalised
    };
    struct IndexName {
        std::string name;
        std::uint32_t id;
    };

    bool openVolume();
    bool closeVolume();
    bool fail(std::string message);
    std::filesystem::path volumePath(int volume) const;

    std::filesystem::path outDir_;
    std::string name_;
    Options options_;
    std::string error_;
    std::vector<IndexName> names_;
    std::set<std::string> storedNames_;
    int volume_ = -1;
    std::vector<Entry> entries_;   // of the open volume
    std::uint64_t dataLength_ = 0; // of the open volume
    std::filesystem::path dataPath_;
    std::ofstream data_;
    bool finished_ = false;
};

} // namespace packwriter
