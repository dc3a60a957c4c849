// Pack archives: the one way game data is read from disk.
//
// An archive is an index file "<base>.cpk" and volume files "<base>%05d.pac"
// (data/GAME.cpk, data/GAME00000.pac, data/GAME00001.pac, ...).
//
// Index file (little-endian):
//   0   u32  not read
//   4   u32  body length
//   8   u32  decoded index length
//   12  u32  not read
//   16  body: a block-Huffman stream (Huffman.h) that decodes to the index
//
// Decoded index:
//   0       8 bytes  "DW_PACK" and a NUL
//   8       8 bytes  not read
//   16      65536 buckets of {u32 first name entry, u32 name entry count},
//           bucket n for the CRC-16 of a normalised path
//   524304  264-byte name entries: the normalised path, NUL-terminated in
//           bytes 0-259, and the u32 entry id at 260 (volume number in the
//           high 16 bits, entry index in that volume in the low 16 bits)
//
// Volume file (little-endian):
//   0   12 bytes  not read
//   12  u32       entry count E
//   16  4 bytes   not read
//   20  288 × E   entries: bytes 0-271 not read, then u32 stored size,
//                 u32 full size, u32 coding (1 = block-Huffman, else plain),
//                 u32 offset of the file's bytes from the data area
//   20 + 288 × E  data area
//
// Every operation of every PackArchive in the process runs under the
// process-wide file lock. Every count, offset and id read from an index or a
// volume is checked: a damaged archive makes mount find no files, or makes
// open or read fail, and never reads or writes outside a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace pack {

constexpr std::size_t kIndexHeaderSize = 16;
constexpr std::size_t kBucketCount = 65536;
constexpr std::size_t kBucketSize = 8;
constexpr std::size_t kHashTableOffset = 16;
constexpr std::size_t kNameEntriesOffset = kHashTableOffset + kBucketCount * kBucketSize; // 524304
constexpr std::size_t kIndexEntrySize = 264;
constexpr std::size_t kIndexEntryIdOffset = 260;
constexpr std::size_t kVolumeHeaderSize = 20;
constexpr std::size_t kVolumeEntrySize = 288;
constexpr std::size_t kVolumeEntryFieldsOffset = 272;
constexpr std::uint32_t kCodingBlockHuffman = 1;
// A normalised path and its terminator fit in this many bytes.
constexpr std::size_t kPathSize = 260;

} // namespace pack

// Drops the leading "./" or ".\", "//", "\" and "/" that a lookup ignores.
std::string_view packStripPrefixes(std::string_view path);

// Normalises a path the way the index stores names: double-byte Shift-JIS
// characters copied unchanged, "//", "\\" and "/" each turned into one "\",
// other bytes lower-cased (ASCII only). Writes a terminated name of at most
// 259 bytes into out (pack::kPathSize bytes); -1 when it does not fit.
int packNormalizePath(std::string_view path, char* out);

// CRC-16 (polynomial 0x1021, initial value 0, no reflection, no final XOR)
// of a normalised path without its terminator: the index bucket.
std::uint16_t packPathHash(std::string_view normalized);

// Decodes an index file's bytes into the decoded index; false when the file
// is shorter than its header and body, the body does not decode to exactly
// the stated length, the index is shorter than its fixed part, or the magic
// is missing. `index` is allocated here (length in `length`).
bool packDecodeIndex(const std::uint8_t* file, std::size_t size, std::unique_ptr<std::uint8_t[]>& index,
                     std::size_t& length);

// Looks a path up in a decoded index (as packDecodeIndex makes it): strips
// the prefixes, normalises, hashes and compares the names of one bucket.
// False when the name is not there or its bucket lies outside the index.
bool packIndexLookup(const std::uint8_t* index, std::size_t length, std::string_view path, std::uint32_t* id);

class PackReader;

class PackArchive {
public:
    // An archive with no reader.
    static std::unique_ptr<PackArchive> create();
    PackArchive();
    ~PackArchive();
    PackArchive(const PackArchive&) = delete;
    PackArchive& operator=(const PackArchive&) = delete;

    // Creates the reader and loads "<basePath>.cpk" (code page 932). A failed
    // load leaves a reader without an index, on which every open fails.
    void mount(const char* basePath);
    // True when the archive has a reader with a loaded index.
    bool hasIndex() const;

    // Opens a file by path; its slot number goes to handle.
    bool open(const char* path, int* handle);
    // Reads up to count bytes from the current position, never past the end
    // of the file, and advances the position; bytesRead (optional) gets the
    // count read. A position beyond the end, or damaged data, fails.
    bool read(int handle, void* destination, std::uint32_t count, std::uint32_t* bytesRead);
    // Sets the read position (a position beyond the end fails the next read).
    bool seek(int handle, std::uint32_t position);
    bool tell(int handle, std::uint32_t* position);
    // The file's full (decoded) size.
    bool getSize(int handle, std::uint32_t* size);
    bool close(int handle);

    // Closes every open entry and frees the index.
    void unmount();
    // Unmounts and destroys the reader.
    void release();

private:
    std::unique_ptr<PackReader> reader_;
};
