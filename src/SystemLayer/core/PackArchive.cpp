/*
 * Resolves game paths to byte ranges inside volume files and serves reads from them, decoding
 * block-Huffman data on the way. Mounting loads the index into memory once; opening then hashes
 * the normalised path to a bucket, splits the id found there into volume and entry numbers, and
 * keeps an open descriptor in a slot whose number is the handle. Reads leave that slot by one of
 * three routes: plain bytes, a whole-file decode, or a block-by-block decode with a one-block
 * cache. The PackArchive methods take the file lock before they touch the reader, so the slots
 * carry no lock of their own. Unmounting ends every handle.
 */
#include "SystemLayer/core/PackArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Ini.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/Huffman.h"

namespace {

// Archive paths are code page 932; file names on this platform are UTF-8.
// A path that is not valid code page 932 text names no file.
bool nativePath(std::string_view path, std::string& out)
{
    // The reader already holds the file lock when it gets here, so the order is file lock first,
    // then conversion lock. Taking them the other way round elsewhere could deadlock.
    std::lock_guard<std::recursive_mutex> lock(textConversionLock());
    return platform::cp932ToUtf8(path, out);
}

std::unique_ptr<std::uint8_t[]> allocateBytes(std::size_t size)
{
    // A size of 0 still yields a one-byte buffer, so null means only that memory ran out. The
    // bytes are not initialised.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
}

// An open file of the operating system, read at explicit positions.
class DiskFile {
public:
    DiskFile() = default;
    ~DiskFile() { close(); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    // The source must give up its descriptor, or both destructors would close the same number, and
    // the second close could hit an unrelated file opened in between.
    DiskFile(DiskFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    DiskFile& operator=(DiskFile&& other) noexcept
    {
        // Without this test a self-move would close the descriptor and then keep -1.
        if (this != &other) {
            close();
            fd_ = other.fd_;
            size_ = other.size_;
            other.fd_ = -1;
        }
        return *this;
    }

    // path: code page 932
    bool open(std::string_view path)
    {
        // The earlier file is closed before anything can fail, so a failed open leaves the object
        // closed and not still attached to the old file.
        close();
        std::string native;
        if (!nativePath(path, native))
            return false;
        int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        // Opening a directory read-only succeeds on this platform, so the type is tested here. The
        // size that later bounds checks rely on is meaningful for regular files.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        size_ = static_cast<std::uint64_t>(info.st_size);
        return true;
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        size_ = 0;
    }
    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // Reads exactly length bytes at offset; false on a short read.
    bool readAt(std::uint64_t offset, void* destination, std::size_t length) const
    {
        auto* out = static_cast<std::uint8_t*>(destination);
        while (length > 0) {
            // pread may deliver fewer bytes than asked, so the loop continues from where it
            // stopped. Zero means end of file and a negative value an error; both fail, with the
            // destination possibly partly written.
            ssize_t got = ::pread(fd_, out, length, static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            out += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The four fields the reader takes from a 288-byte volume entry.
struct PackVolumeEntry {
    std::uint32_t storedSize = 0;
    std::uint32_t fullSize = 0;
    std::uint32_t coding = 0;
    std::uint32_t offset = 0;
};

// One slot of the handle table. It can be moved but not copied, since it owns a descriptor and
// buffers; growing the table moves the slots.
struct PackOpenEntry {
    std::uint32_t id = 0;
    DiskFile volume;
    bool inUse = false;
    PackVolumeEntry entry;
    std::uint64_t firstByte = 0; // of the file in its volume
    std::uint32_t position = 0;  // read position within the file
    // Block-Huffman files read in parts: the stream's header and block table
    // (16 + 12 × B bytes, checked once when loaded) and one decoded block.
    std::unique_ptr<std::uint8_t[]> blockTable;
    // Meaningful only while blockTable is set; loadBlockTable fills both together.
    CDivideHuffman::Header blockHeader;
    std::unique_ptr<std::uint8_t[]> blockCache;
    // Number of the block held in blockCache. It is wider than a block number and signed, so -1
    // can never equal a real block.
    std::int64_t cachedBlock = -1;

    // Assigning a fresh entry closes the volume through DiskFile's move assignment, frees both
    // buffers and marks the slot free.
    void reset() { *this = PackOpenEntry(); }
};

} // namespace

std::string_view packStripPrefixes(std::string_view path)
{
    // Each test runs once, on what the one before it left. "./\data" loses "./" and then "\",
    // giving "data", while "..\data" matches none of them and stays whole.
    if (path.starts_with('.')) {
        if (path.starts_with(".\\"))
            path.remove_prefix(2);
        if (path.starts_with("./"))
            path.remove_prefix(2);
    }
    if (path.starts_with("//"))
        path.remove_prefix(2);
    if (path.starts_with('\\'))
        path.remove_prefix(1);
    if (path.starts_with('/'))
        path.remove_prefix(1);
    return path;
}

int packNormalizePath(std::string_view path, char* out)
{
    // A NUL inside the view ends the path, as it would a C string.
    std::size_t end = path.find('\0');
    if (end != std::string_view::npos)
        path = path.substr(0, end);
    std::size_t length = 0;
    auto put = [&](char c) {
        // The last byte is kept for the terminator: with 258 characters stored one more fits, with
        // 259 the next is refused.
        if (length + 1 >= pack::kPathSize)
            return false;
        out[length++] = c;
        return true;
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto byte = static_cast<std::uint8_t>(path[i]);
        bool ok;
        // The second byte of a double-byte character can have the value of a backslash or a
        // capital letter, as in 0x83 0x5C. Copying the pair together keeps it from being folded. A
        // lead byte at the very end is copied alone.
        if (platform::isCp932LeadByte(byte)) {
            ok = put(path[i]);
            if (ok && i + 1 < path.size())
                ok = put(path[++i]);
        } else if ((byte == '/' || byte == '\\') && i + 1 < path.size() && path[i + 1] == path[i]) {
            // Only two equal separators collapse, and only in pairs: "a//b" gives "a\b", but
            // "a///b" gives two backslashes, one for the pair and one for the third slash.
            ok = put('\\');
            ++i;
        } else if (byte == '/') {
            ok = put('\\');
        } else {
            ok = put(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : path[i]);
        }
        if (!ok)
            return -1;
    }
    out[length] = '\0';
    return static_cast<int>(length);
}

std::uint16_t packPathHash(std::string_view normalized)
{
    // Built on the first call and kept; the language makes this initialisation run once even when
    // threads race for it.
    static const auto table = [] {
        struct Table {
            std::uint16_t value[256];
        } t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Bits shifted above bit 15 are harmless, because the test looks at bit 15 alone and
            // the cast below drops the rest. For i = 1, seven shifts turn 0x0100 into 0x8000, and
            // the eighth gives 0x11021, stored as 0x1021.
            std::uint32_t crc = i << 8;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
            t.value[i] = static_cast<std::uint16_t>(crc);
        }
        return t;
    }();
    std::uint16_t crc = 0;
    // Bytes enter at the high end of the CRC. The result has 16 bits, so it names one of the 65536
    // buckets without a further range check.
    for (char c : normalized)
        crc = static_cast<std::uint16_t>((crc << 8) ^ table.value[((crc >> 8) ^ static_cast<std::uint8_t>(c)) & 0xFF]);
    return crc;
}

bool packDecodeIndex(const std::uint8_t* file, std::size_t size, std::unique_ptr<std::uint8_t[]>& index,
                     std::size_t& length)
{
    // Both outputs are cleared first, so a failure never leaves an older index behind.
    index.reset();
    length = 0;
    if (size < pack::kIndexHeaderSize)
        return false;
    std::uint32_t bodyLength = bytes::load_le32(file + 4);
    std::uint32_t decodedLength = bytes::load_le32(file + 8);
    // The size test above keeps the subtraction from wrapping. Requiring the fixed part means the
    // whole bucket table is present, which is what lets packIndexLookup read the bucket of
    // whatever hash it gets.
    if (bodyLength > size - pack::kIndexHeaderSize || decodedLength < pack::kNameEntriesOffset)
        return false;
    std::unique_ptr<std::uint8_t[]> decoded = allocateBytes(decodedLength);
    if (!decoded)
        return false;
    std::size_t written = 0;
    if (!CDivideHuffman().decode(file + pack::kIndexHeaderSize, bodyLength, decoded.get(), decodedLength, &written) ||
        written != decodedLength)
        return false;
    // Eight bytes take in the terminating NUL as well as the seven characters.
    if (std::memcmp(decoded.get(), "DW_PACK", 8) != 0)
        return false;
    index = std::move(decoded);
    length = decodedLength;
    return true;
}

bool packIndexLookup(const std::uint8_t* index, std::size_t length, std::string_view path, std::uint32_t* id)
{
    if (!index || length < pack::kNameEntriesOffset)
        return false;
    char name[pack::kPathSize];
    int nameLength = packNormalizePath(packStripPrefixes(path), name);
    if (nameLength < 0)
        return false;
    std::uint16_t hash = packPathHash({name, static_cast<std::size_t>(nameLength)});
    // Hash 0x1021 (4129) lies at 16 + 4129 × 8 = 33048. The highest hash ends exactly where the
    // name entries begin, so the length test above covers them all.
    const std::uint8_t* bucket = index + pack::kHashTableOffset + std::size_t{hash} * pack::kBucketSize;
    std::uint32_t first = bytes::load_le32(bucket);
    std::uint32_t count = bytes::load_le32(bucket + 4);
    // The division rounds down, so an incomplete entry at the end is not counted.
    std::size_t entryCount = (length - pack::kNameEntriesOffset) / pack::kIndexEntrySize;
    // The range is tested by subtraction, so no sum of two values from the file is needed. With 10
    // entries, first 8 and count 3 fails because 3 > 2.
    if (first > entryCount || count > entryCount - first)
        return false;
    // Compared with the terminator: the stored name must end where ours does.
    const std::uint8_t* entry = index + pack::kNameEntriesOffset + std::size_t{first} * pack::kIndexEntrySize;
    for (std::uint32_t i = 0; i < count; ++i, entry += pack::kIndexEntrySize) {
        // At most 260 bytes are compared, which is the name field exactly, so the id behind it
        // never takes part.
        if (std::memcmp(entry, name, static_cast<std::size_t>(nameLength) + 1) == 0) {
            *id = bytes::load_le32(entry + pack::kIndexEntryIdOffset);
            return true;
        }
    }
    return false;
}

// Every call comes through PackArchive, which holds the process-wide file
// lock around it.
class PackReader {
public:
    explicit PackReader(std::string basePath) : basePath_(std::move(basePath)) {}

    void loadIndex();
    bool hasIndex() const { return index_ != nullptr; }
    bool open(const char* path, int* handle);
    bool read(int handle, void* destination, std::uint32_t count, std::uint32_t* bytesRead);
    bool seek(int handle, std::uint32_t position);
    bool tell(int handle, std::uint32_t* position);
    bool getSize(int handle, std::uint32_t* size);
    bool close(int handle);
    void unmount();

private:
    PackOpenEntry* entryOf(int handle);
    bool readPlain(PackOpenEntry& open, std::uint8_t* destination, std::uint32_t count);
    bool readWholeCompressed(PackOpenEntry& open, std::uint8_t* destination, std::uint32_t count);
    bool readPartCompressed(PackOpenEntry& open, std::uint8_t* destination, std::uint32_t count);
    bool loadBlockTable(PackOpenEntry& open);
    bool decodeBlock(PackOpenEntry& open, std::uint32_t block, std::uint8_t* destination);

    std::string basePath_;
    // Null when no index is loaded; open and hasIndex both go by this.
    std::unique_ptr<std::uint8_t[]> index_;
    std::size_t indexLength_ = 0;
    // A handle is a position in this vector. Closed slots stay in place so that other handles keep
    // their numbers, and appending may move the slots, so pointers from entryOf must not be held
    // across an open.
    std::vector<PackOpenEntry> entries_;
};

void PackReader::loadIndex()
{
    std::string path = basePath_ + ".cpk";
    DiskFile file;
    if (!file.open(path)) {
        diagPrint("pack: index %s cannot be opened\n", path.c_str());
        return;
    }
    std::uint8_t header[pack::kIndexHeaderSize];
    if (file.size() < sizeof header || !file.readAt(0, header, sizeof header)) {
        diagPrint("pack: index %s is shorter than its header\n", path.c_str());
        return;
    }
    // The body length is checked against the file before anything is
    // allocated for it.
    std::uint32_t bodyLength = bytes::load_le32(header + 4);
    if (bodyLength > file.size() - sizeof header) {
        diagPrint("pack: index %s is shorter than its body length %u\n", path.c_str(), bodyLength);
        return;
    }
    // Bytes beyond the stated body are ignored. The header is read again with the body because
    // packDecodeIndex expects the two together.
    std::size_t fileLength = sizeof header + bodyLength;
    std::unique_ptr<std::uint8_t[]> bytes = allocateBytes(fileLength);
    if (!bytes || !file.readAt(0, bytes.get(), fileLength)) {
        diagPrint("pack: index %s cannot be read\n", path.c_str());
        return;
    }
    // This writes straight into the members and clears them on failure, so a damaged index leaves
    // the reader without one.
    if (!packDecodeIndex(bytes.get(), fileLength, index_, indexLength_)) {
        diagPrint("pack: index %s is damaged\n", path.c_str());
        return;
    }
}

bool PackReader::open(const char* path, int* handle)
{
    std::uint32_t id = 0;
    if (!path || !handle || !index_ || !packIndexLookup(index_.get(), indexLength_, path, &id))
        return false;

    // The lowest free slot is reused: with 0, 1 and 2 open, closing 1 makes the next open return
    // 1. A handle kept after its close may therefore come to mean another file.
    std::size_t slot = 0;
    while (slot < entries_.size() && entries_[slot].inUse)
        ++slot;

    char volumeName[8];
    // The upper half of the id is at most 65535, so five digits and the terminator fit. Id
    // 0x00010003 means entry 3 of volume "00001".
    std::snprintf(volumeName, sizeof volumeName, "%05u", id >> 16);
    std::string volumePath = basePath_ + volumeName + ".pac";
    DiskFile volume;
    if (!volume.open(volumePath))
        return false;

    std::uint8_t header[pack::kVolumeHeaderSize];
    if (!volume.readAt(0, header, sizeof header))
        return false;
    std::uint32_t entryCount = bytes::load_le32(header + 12);
    std::uint32_t entryIndex = id & 0xFFFF;
    // Checked before the record's position is computed, since a larger index would take file data
    // for a table entry. Entry 3 starts at 20 + 3 × 288 = 884.
    if (entryIndex >= entryCount) {
        diagPrint("pack: %s entry %u is outside its table of %u\n", volumePath.c_str(), entryIndex, entryCount);
        return false;
    }
    std::uint8_t record[pack::kVolumeEntrySize];
    if (!volume.readAt(pack::kVolumeHeaderSize + std::uint64_t{entryIndex} * pack::kVolumeEntrySize, record,
                       sizeof record))
        return false;
    PackVolumeEntry entry;
    const std::uint8_t* fields = record + pack::kVolumeEntryFieldsOffset;
    entry.storedSize = bytes::load_le32(fields);
    entry.fullSize = bytes::load_le32(fields + 4);
    entry.coding = bytes::load_le32(fields + 8);
    entry.offset = bytes::load_le32(fields + 12);
    // 64-bit arithmetic: none of these sums can wrap.
    std::uint64_t firstByte =
        pack::kVolumeHeaderSize + std::uint64_t{entryCount} * pack::kVolumeEntrySize + entry.offset;
    // Only the stored size can be checked against the volume. The full size is tested later, when
    // compressed data is decoded, and plain reads are held to the stored size.
    if (firstByte > volume.size() || entry.storedSize > volume.size() - firstByte) {
        diagPrint("pack: %s entry %u lies beyond the end of its volume\n", volumePath.c_str(), entryIndex);
        return false;
    }

    // The table grows only after every check has passed, so a failed open changes neither the
    // slots nor the caller's handle.
    if (slot == entries_.size())
        entries_.emplace_back();
    PackOpenEntry& open = entries_[slot];
    open.reset();
    open.id = id;
    // The slot now owns the descriptor. Each handle has its own, even when several files come from
    // one volume.
    open.volume = std::move(volume);
    open.inUse = true;
    open.entry = entry;
    open.firstByte = firstByte;
    *handle = static_cast<int>(slot);
    return true;
}

PackOpenEntry* PackReader::entryOf(int handle)
{
    // Negative, out-of-range and closed handles all give null. After unmount the vector is empty,
    // so old handles fail here too.
    if (handle < 0 || static_cast<std::size_t>(handle) >= entries_.size() || !entries_[handle].inUse)
        return nullptr;
    return &entries_[static_cast<std::size_t>(handle)];
}

bool PackReader::read(int handle, void* destination, std::uint32_t count, std::uint32_t* bytesRead)
{
    // Zeroed first, so each failure below reports 0 bytes.
    if (bytesRead)
        *bytesRead = 0;
    PackOpenEntry* open = entryOf(handle);
    if (!open || open->position > open->entry.fullSize)
        return false;
    // The test above keeps this subtraction from wrapping.
    std::uint32_t n = std::min(count, open->entry.fullSize - open->position);
    // Reading at the end of the file, or asking for nothing, succeeds with 0 bytes and does not
    // need a destination.
    if (n == 0) {
        return true;
    }
    if (!destination)
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    bool ok;
    if (open->entry.coding != pack::kCodingBlockHuffman) {
        // A plain file stops at its stored size too.
        std::uint32_t stored = open->entry.storedSize;
        // With full size 100, stored size 80, position 60 and count 50, n is first cut to 40 and
        // then to the 20 bytes that are really stored.
        n = open->position < stored ? std::min(n, stored - open->position) : 0;
        ok = readPlain(*open, out, n);
    } else if (open->position == 0 && n == open->entry.fullSize) {
        // A read of the complete file from its start decodes in one pass and needs neither the
        // block table nor the cache.
        ok = readWholeCompressed(*open, out, n);
    } else {
        ok = readPartCompressed(*open, out, n);
    }
    if (!ok)
        return false;
    // The position moves only on success, so a failed read can be repeated, though the destination
    // may already be partly overwritten.
    open->position += n;
    if (bytesRead)
        *bytesRead = n;
    return true;
}

bool PackReader::readPlain(PackOpenEntry& open, std::uint8_t* destination, std::uint32_t count)
{
    return count == 0 || open.volume.readAt(open.firstByte + open.position, destination, count);
}

bool PackReader::readWholeCompressed(PackOpenEntry& open, std::uint8_t* destination, std::uint32_t count)
{
    // The coded stream goes into a temporary buffer and is decoded directly into the caller's
    // memory, where count equals the full size.
    std::unique_ptr<std::uint8_t[]> stream = allocateBytes(open.entry.storedSize);
    if (!stream || !open.volume.readAt(open.firstByte, stream.get(), open.entry.storedSize))
        return false;
    std::size_t written = 0;
    if (!CDivideHuffman().decode(stream.get(), open.entry.storedSize, destination, count, &written) ||
        written != count) {
        diagPrint("pack: entry %08x does not decode to its size %u\n", open.id, count);
        return false;
    }
    return true;
}

bool PackReader::loadBlockTable(PackOpenEntry& open)
{
    std::uint32_t stored = open.entry.storedSize;
    std::uint8_t head[CDivideHuffman::kHeaderSize];
    CDivideHuffman::Header header;
    // The header comes first because its block count determines how much more has to be read.
    if (stored < sizeof head || !open.volume.readAt(open.firstByte, head, sizeof head) ||
        !CDivideHuffman::readHeader(head, sizeof head, stored, header))
        return false;
    std::size_t tableLength = CDivideHuffman::kHeaderSize + std::size_t{header.blockCount} * CDivideHuffman::kBlockRecordSize;
    std::unique_ptr<std::uint8_t[]> table = allocateBytes(tableLength);
    // Read from the start of the stream again, header included, because blockRecord is handed the
    // start of the stream.
    if (!table || !open.volume.readAt(open.firstByte, table.get(), tableLength))
        return false;

    // Random access finds block i at i × S, so every block but the last must
    // hold exactly S bytes, and together exactly the file's size.
    if (header.blockCount == 0 || header.blockSize == 0)
        return false;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < header.blockCount; ++i) {
        HuffmanBlock block = CDivideHuffman::blockRecord(table.get(), i);
        bool last = i + 1 == header.blockCount;
        // With S = 4096, a file of 10000 bytes must have blocks of 4096, 4096 and 1808.
        if (!CDivideHuffman::blockInside(header, block, stored) ||
            (last ? block.decodedLength > header.blockSize : block.decodedLength != header.blockSize))
            return false;
        total += block.decodedLength;
    }
    if (total != open.entry.fullSize) {
        diagPrint("pack: entry %08x has blocks of %llu bytes for a size of %u\n", open.id,
                  static_cast<unsigned long long>(total), open.entry.fullSize);
        return false;
    }
    // Stored only after every check, so a non-null blockTable means a verified one. After a
    // failure the next partial read tries again.
    open.blockTable = std::move(table);
    open.blockHeader = header;
    return true;
}

// The destination must have room for the block's whole decoded length; the callers see to that.
bool PackReader::decodeBlock(PackOpenEntry& open, std::uint32_t index, std::uint8_t* destination)
{
    if (index >= open.blockHeader.blockCount)
        return false;
    HuffmanBlock block = CDivideHuffman::blockRecord(open.blockTable.get(), index);
    std::unique_ptr<std::uint8_t[]> coded = allocateBytes(block.codedLength);
    // Block offsets count from the stream's data area, which itself counts from the file's first
    // byte in the volume.
    if (!coded ||
        !open.volume.readAt(open.firstByte + open.blockHeader.dataOffset + block.offset, coded.get(), block.codedLength))
        return false;
    return CDivideHuffman().decodeBlock(block, coded.get(), destination);
}

bool PackReader::readPartCompressed(PackOpenEntry& open, std::uint8_t* destination, std::uint32_t count)
{
    if (!open.blockTable && !loadBlockTable(open))
        return false;
    // Not zero, since loadBlockTable refuses that, so the divisions below are defined.
    const std::uint32_t blockSize = open.blockHeader.blockSize;
    if (!open.blockCache) {
        // No block is longer than the file or than S.
        open.blockCache = allocateBytes(std::min(blockSize, open.entry.fullSize));
        if (!open.blockCache)
            return false;
    }
    auto blockLength = [&](std::uint32_t i) {
        return CDivideHuffman::blockRecord(open.blockTable.get(), i).decodedLength;
    };
    auto fillCache = [&](std::uint32_t i) {
        if (open.cachedBlock == i)
            return true;
        // Invalidated before decoding, because a failed decode may leave the buffer half
        // overwritten while the old number still claims it is valid.
        open.cachedBlock = -1;
        if (!decodeBlock(open, i, open.blockCache.get()))
            return false;
        open.cachedBlock = i;
        return true;
    };

    const std::uint64_t start = open.position;
    const std::uint64_t end = start + count; // at most the file's size
    // In a 10000-byte file with S = 4096, reading 9900 bytes at position 100 gives first 0 and
    // last 2: 3996 bytes from block 0, all 4096 of block 1, and 1808 from block 2.
    const std::uint32_t first = static_cast<std::uint32_t>(start / blockSize);
    const std::uint32_t last = static_cast<std::uint32_t>(end / blockSize);
    std::uint32_t done = 0;
    for (std::uint32_t i = first; i <= last && done < count; ++i) {
        // This branch also serves a read that lies within one block, where take is limited by
        // count.
        if (i == first) {
            std::uint32_t within = static_cast<std::uint32_t>(start % blockSize);
            if (!fillCache(i) || within > blockLength(i))
                return false;
            std::uint32_t take = std::min(blockLength(i) - within, count - done);
            std::memcpy(destination + done, open.blockCache.get() + within, take);
            done += take;
        } else if (i == last) {
            // A read that ends on a block boundary needs nothing of block
            // `last`: the loop has already stopped (done == count).
            if (!fillCache(i))
                return false;
            std::uint32_t take = std::min(blockLength(i), count - done);
            std::memcpy(destination + done, open.blockCache.get(), take);
            done += take;
        } else {
            // A whole block inside the range: straight into the destination.
            if (blockLength(i) > count - done || !decodeBlock(open, i, destination + done))
                return false;
            // The cache is not touched on this route, so the block it holds stays valid.
            done += blockLength(i);
        }
    }
    return done == count;
}

bool PackReader::seek(int handle, std::uint32_t position)
{
    PackOpenEntry* open = entryOf(handle);
    if (!open)
        return false;
    // No range check here: the exact end reads 0 bytes, and anything beyond makes read fail. The
    // cached block survives, as it is keyed by number and not by position.
    open->position = position;
    return true;
}

bool PackReader::tell(int handle, std::uint32_t* position)
{
    PackOpenEntry* open = entryOf(handle);
    if (!open || !position)
        return false;
    *position = open->position;
    return true;
}

bool PackReader::getSize(int handle, std::uint32_t* size)
{
    PackOpenEntry* open = entryOf(handle);
    if (!open || !size)
        return false;
    *size = open->entry.fullSize;
    return true;
}

bool PackReader::close(int handle)
{
    PackOpenEntry* open = entryOf(handle);
    if (!open)
        return false;
    // The slot remains in the table, free for the next open. A second close fails as long as the
    // slot has not been reused.
    open->reset();
    return true;
}

void PackReader::unmount()
{
    // Destroying the entries closes their volume files.
    entries_.clear();
    index_.reset();
    indexLength_ = 0;
    basePath_.clear();
}

std::unique_ptr<PackArchive> PackArchive::create()
{
    return std::make_unique<PackArchive>();
}

PackArchive::PackArchive() = default;

// Defined here because destroying reader_ needs the complete PackReader, which the header only
// declares.
PackArchive::~PackArchive()
{
    release();
}

void PackArchive::mount(const char* basePath)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    // The old reader goes first, so its files and index are released before the new index is
    // loaded, and handles from the earlier mount end.
    reader_.reset();
    reader_ = std::make_unique<PackReader>(basePath ? basePath : "");
    reader_->loadIndex();
}

bool PackArchive::hasIndex() const
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    return reader_ && reader_->hasIndex();
}

bool PackArchive::open(const char* path, int* handle)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    return reader_ && reader_->open(path, handle);
}

bool PackArchive::read(int handle, void* destination, std::uint32_t count, std::uint32_t* bytesRead)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    if (!reader_) {
        if (bytesRead)
            *bytesRead = 0;
        return false;
    }
    return reader_->read(handle, destination, count, bytesRead);
}

bool PackArchive::seek(int handle, std::uint32_t position)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    return reader_ && reader_->seek(handle, position);
}

bool PackArchive::tell(int handle, std::uint32_t* position)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    return reader_ && reader_->tell(handle, position);
}

bool PackArchive::getSize(int handle, std::uint32_t* size)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    return reader_ && reader_->getSize(handle, size);
}

bool PackArchive::close(int handle)
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    return reader_ && reader_->close(handle);
}

void PackArchive::unmount()
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    // The reader itself stays, without an index, so open fails until the next mount.
    if (reader_)
        reader_->unmount();
}

void PackArchive::release()
{
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    // Repeated calls do nothing more, so the destructor can follow an explicit release.
    if (reader_)
        reader_->unmount();
    reader_.reset();
}
