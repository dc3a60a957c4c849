/*
 * Builds an archive in two layers: a Huffman coder that turns bytes into block streams, and a
 * writer that spreads files over numbered volumes and finally writes one index of their names.
 * Each added file is optionally coded, appended to the open volume's temporary data file and noted
 * in two lists, one for that volume's entry table and one for the index. Closing a volume puts the
 * table in front of the gathered data. add() may be called repeatedly, then finish() once; the
 * first error stops both from doing further work.
 */
#include "PackWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <queue>
#include <set>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/PackArchive.h"

namespace packwriter {

namespace {

// Codes longer than this are avoided by flattening the byte counts: it keeps
// every code in one 32-bit word here and short for the decoder's tables.
constexpr int kMaxCodeLength = 32;

// Appends bit strings to a byte vector, most significant bit first. Between calls fewer than 8
// bits are pending, so a put of 32 needs at most 39 bits of the 64-bit buffer. Bits already
// written stay above the pending ones until they are shifted out; the cast to a byte drops them.
class BitOutput {
public:
    explicit BitOutput(std::vector<std::uint8_t>& out) : out_(out) {}
    // count <= 32
    void put(std::uint32_t value, int count)
    {
        // A count of 32 has its own mask because shifting a 32-bit 1 by 32 is undefined.
        buffer_ = (buffer_ << count) | (value & ((count == 32) ? 0xFFFFFFFFu : ((1u << count) - 1)));
        used_ += count;
        while (used_ >= 8) {
            used_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(buffer_ >> used_));
        }
    }
    // Must be called after the last put, or up to 7 bits are lost. Pending bits 101 become the
    // byte 10100000.
    void flush()
    {
        if (used_ > 0)
            out_.push_back(static_cast<std::uint8_t>(buffer_ << (8 - used_)));
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t buffer_ = 0;
    int used_ = 0;
};

struct Node {
    std::uint64_t weight;
    int left = -1; // -1: a leaf
    int right = -1;
    int symbol = 0;
};

// Builds the Huffman tree of the non-zero counts; returns the root's index.
int buildTree(const std::uint64_t* counts, std::vector<Node>& nodes)
{
    nodes.clear();
    using Item = std::pair<std::uint64_t, int>; // weight, node (ties: lower node first)
    // The reversed comparison puts the lightest node on top. Ties fall to the lower index, so the
    // same counts give the same tree.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int symbol = 0; symbol < 256; ++symbol) {
        if (counts[symbol] == 0)
            continue;
        nodes.push_back({counts[symbol], -1, -1, symbol});
        queue.push({counts[symbol], static_cast<int>(nodes.size()) - 1});
    }
    // Joins the two lightest nodes until one is left. The first one taken becomes the left child.
    while (queue.size() > 1) {
        Item a = queue.top();
        queue.pop();
        Item b = queue.top();
        queue.pop();
        nodes.push_back({a.first + b.first, a.second, b.second, 0});
        queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
    }
    // The queue must hold a node here, so at least one count has to be non-zero; encodeBlock()
    // handles blocks with fewer than two distinct bytes before it calls this.
    return queue.top().second;
}

// Counts the edges on the longest path down to a leaf, which is the length of the longest code.
int depthOf(const std::vector<Node>& nodes, int node)
{
    if (nodes[node].left < 0)
        return 0;
    return 1 + std::max(depthOf(nodes, nodes[node].left), depthOf(nodes, nodes[node].right));
}

// The low length bits of bits are the code. Entries for bytes that do not occur keep length 0 and
// are not looked up.
struct Code {
    std::uint32_t bits = 0;
    int length = 0;
};

// Writes the tree in pre-order and notes each leaf's code (left 0, right 1).
void writeTree(const std::vector<Node>& nodes, int node, std::uint32_t code, int length, BitOutput& out, Code* codes)
{
    const Node& n = nodes[node];
    if (n.left < 0) {
        out.put(0, 1);
        out.put(static_cast<std::uint32_t>(n.symbol), 8);
        codes[n.symbol] = {code, length};
        return;
    }
    out.put(1, 1);
    writeTree(nodes, n.left, code << 1, length + 1, out, codes);
    writeTree(nodes, n.right, (code << 1) | 1, length + 1, out, codes);
}

} // namespace

// Takes the block aaab through these steps: b is lighter and becomes the left leaf with code 0, a
// gets code 1. The tree takes 19 bits (1, 0 and b, 0 and a), the data 1110 takes 4, and padding
// fills the third byte.
std::vector<std::uint8_t> encodeBlock(const std::uint8_t* data, std::size_t length)
{
    std::uint64_t counts[256] = {};
    for (std::size_t i = 0; i < length; ++i)
        ++counts[data[i]];
    int distinct = 0;
    for (std::uint64_t count : counts)
        distinct += count != 0;

    std::vector<std::uint8_t> out;
    // A tree of 256 leaves takes 256 x 9 + 255 bits, or 320 bytes, so the extra 400 covers the
    // largest tree.
    out.reserve(length / 2 + 400);
    BitOutput bits(out);
    if (distinct <= 1) {
        // A single leaf: every byte is that value and needs no bits.
        bits.put(0, 1);
        // An empty block has no first byte to read, so its leaf holds 0. The 9 bits fill two bytes
        // after padding.
        bits.put(length ? data[0] : 0, 8);
        bits.flush();
        return out;
    }

    std::vector<Node> nodes;
    int root = buildTree(counts, nodes);
    // Halving narrows the gaps between counts, and the low bit keeps each used byte in the tree:
    // 100 becomes 51, 4 becomes 3 and 1 stays 1. The loop ends because repeated halving brings
    // every count to 1, where the tree is at most 8 deep.
    while (depthOf(nodes, root) > kMaxCodeLength) {
        for (std::uint64_t& count : counts)
            if (count != 0)
                count = (count >> 1) | 1;
        root = buildTree(counts, nodes);
    }
    Code codes[256];
    writeTree(nodes, root, 0, 0, bits, codes);
    for (std::size_t i = 0; i < length; ++i)
        bits.put(codes[data[i]].bits, codes[data[i]].length);
    bits.flush();
    return out;
}

// Lays out a 16-byte header, one 12-byte record per block, then the coded blocks. With blocks of
// 131072 bytes, 300000 bytes make three blocks, the last of 37856, and the data starts at 16 + 36
// = 52. Empty data gives the header alone.
std::vector<std::uint8_t> encodeBlockStream(const std::uint8_t* data, std::size_t length, std::uint32_t blockSize)
{
    std::size_t blockCount = blockSize == 0 ? 0 : (length + blockSize - 1) / blockSize;
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i < blockCount; ++i) {
        std::size_t at = i * blockSize;
        blocks.push_back(encodeBlock(data + at, std::min<std::size_t>(blockSize, length - at)));
    }
    std::size_t dataOffset = 16 + 12 * blockCount;
    std::vector<std::uint8_t> out(dataOffset);
    bytes::store_le32(out.data() + 4, static_cast<std::uint32_t>(blockCount));
    bytes::store_le32(out.data() + 8, blockSize);
    bytes::store_le32(out.data() + 12, static_cast<std::uint32_t>(dataOffset));
    // Block offsets count from the start of the block data, not of the stream.
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < blockCount; ++i) {
        std::uint8_t* record = out.data() + 16 + 12 * i;
        std::size_t decoded = std::min<std::size_t>(blockSize, length - i * blockSize);
        bytes::store_le32(record, static_cast<std::uint32_t>(decoded));
        bytes::store_le32(record + 4, static_cast<std::uint32_t>(blocks[i].size()));
        bytes::store_le32(record + 8, offset);
        offset += static_cast<std::uint32_t>(blocks[i].size());
    }
    for (const auto& block : blocks)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

PackWriter::PackWriter(std::filesystem::path outDir, std::string name, Options options)
    : outDir_(std::move(outDir)), name_(std::move(name)), options_(options)
{
    // Zero stands for the default size, since encodeBlockStream() makes no blocks at all from a
    // block size of 0.
    if (options_.blockSize == 0)
        options_.blockSize = Options().blockSize;
}

// Clears away the temporary file of a volume that was not closed; closeVolume() empties dataPath_
// once it has removed the file itself. Volumes already closed stay on disk.
PackWriter::~PackWriter()
{
    if (data_.is_open())
        data_.close();
    if (!dataPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(dataPath_, ignored);
    }
}

// Keeps the first message, so a later call refused because of that error does not hide its cause.
// Returns false so callers can fail in one statement.
bool PackWriter::fail(std::string message)
{
    if (error_.empty())
        error_ = std::move(message);
    return false;
}

std::filesystem::path PackWriter::volumePath(int volume) const
{
    char number[8];
    std::snprintf(number, sizeof number, "%05d", volume);
    return outDir_ / (name_ + number + ".pac");
}

bool PackWriter::openVolume()
{
    ++volume_;
    // The volume number must fit the upper 16 bits of an index id.
    if (volume_ > 0xFFFF)
        return fail("too many volumes");
    entries_.clear();
    dataLength_ = 0;
    std::error_code error;
    // Its error is not examined, because a missing directory shows up when the file is opened
    // below.
    std::filesystem::create_directories(outDir_, error);
    dataPath_ = volumePath(volume_);
    dataPath_ += ".part";
    data_.open(dataPath_, std::ios::binary | std::ios::trunc);
    if (!data_)
        return fail("cannot write " + dataPath_.string());
    return true;
}

// The entry table comes before the data, but its size is known only once the volume is complete.
// That is why the data waits in the .part file and is copied behind the finished table here.
bool PackWriter::closeVolume()
{
    // Closing flushes buffered data, so a full disk may be noticed only now; the stream is tested
    // after it.
    data_.close();
    if (!data_)
        return fail("cannot write " + dataPath_.string());
    std::vector<std::uint8_t> head(pack::kVolumeHeaderSize + entries_.size() * pack::kVolumeEntrySize, 0);
    bytes::store_le32(head.data() + 12, static_cast<std::uint32_t>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::uint8_t* record = head.data() + pack::kVolumeHeaderSize + i * pack::kVolumeEntrySize;
        // The unread part carries the name, for people looking at the bytes.
        std::memcpy(record, entries_[i].name.data(), std::min<std::size_t>(entries_[i].name.size(), 271));
        std::uint8_t* fields = record + pack::kVolumeEntryFieldsOffset;
        bytes::store_le32(fields, entries_[i].storedSize);
        bytes::store_le32(fields + 4, entries_[i].fullSize);
        bytes::store_le32(fields + 8, entries_[i].coding);
        bytes::store_le32(fields + 12, entries_[i].offset);
    }
    std::filesystem::path path = volumePath(volume_);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    std::ifstream in(dataPath_, std::ios::binary);
    // Inserting an empty stream buffer sets the fail bit, which would make a volume of only empty
    // plain files look like a write error.
    if (dataLength_ > 0)
        out << in.rdbuf();
    out.close();
    in.close();
    std::error_code ignored;
    std::filesystem::remove(dataPath_, ignored);
    dataPath_.clear();
    if (!out)
        return fail("cannot write " + path.string());
    return true;
}

// Any failure here, even a duplicate name, is kept as the error and makes later calls to add() and
// finish() fail too.
bool PackWriter::add(const std::string& name, const std::vector<std::uint8_t>& data)
{
    if (finished_ || !error_.empty())
        return fail("the archive is already finished");
    char normalized[pack::kPathSize];
    int length = packNormalizePath(packStripPrefixes(name), normalized);
    if (length < 0)
        return fail("archive path too long (at most 259 bytes): " + name);
    if (length == 0)
        return fail("empty archive path");
    std::string stored(normalized, static_cast<std::size_t>(length));
    // Compares normalised names, so two spellings that normalise alike count as the same file.
    if (!storedNames_.insert(stored).second)
        return fail("two files with the archive path " + name);
    // File positions in a volume are 32-bit signed values.
    if (data.size() > 0x7F000000u)
        return fail("file too large for a volume: " + name);

    std::vector<std::uint8_t> coded;
    const std::vector<std::uint8_t>* bytes = &data;
    std::uint32_t coding = 0;
    if (options_.compress) {
        coded = encodeBlockStream(data.data(), data.size(), options_.blockSize);
        bytes = &coded;
        coding = pack::kCodingBlockHuffman;
    }

    if (volume_ < 0 && !openVolume())
        return false;
    // Size of the closed volume if this file joined it, with its table entry included.
    std::uint64_t grown = pack::kVolumeHeaderSize + (entries_.size() + 1) * pack::kVolumeEntrySize + dataLength_ +
                          bytes->size();
    // A volume's first file is accepted whatever the limit, otherwise a file larger than the limit
    // would fit nowhere. The cap of 0x10000 entries keeps the entry number within 16 bits.
    if (!entries_.empty() && (entries_.size() == 0x10000 || grown > options_.volumeLimit)) {
        if (!closeVolume() || !openVolume())
            return false;
    }
    entries_.push_back({static_cast<std::uint32_t>(bytes->size()), static_cast<std::uint32_t>(data.size()), coding,
                        static_cast<std::uint32_t>(dataLength_), stored});
    // The id holds the volume above the entry number: entry 5 of volume 2 is 0x00020005.
    names_.push_back({stored, (static_cast<std::uint32_t>(volume_) << 16) | static_cast<std::uint32_t>(entries_.size() - 1)});
    data_.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    dataLength_ += bytes->size();
    if (!data_)
        return fail("cannot write " + dataPath_.string());
    return true;
}

bool PackWriter::finish()
{
    if (finished_ || !error_.empty())
        return fail("the archive is already finished");
    // Set before the work starts, so a finish that fails cannot be repeated.
    finished_ = true;
    // An archive without files still gets volume 0, with an empty table.
    if (volume_ < 0 && !openVolume())
        return false;
    if (!closeVolume())
        return false;

    // Names grouped by bucket, in path order inside a bucket.
    std::vector<IndexName> sorted = names_;
    // A bucket stores only a first index and a count, so names sharing a hash must lie next to
    // each other.
    std::sort(sorted.begin(), sorted.end(), [](const IndexName& a, const IndexName& b) {
        std::uint16_t ha = packPathHash(a.name), hb = packPathHash(b.name);
        return ha != hb ? ha < hb : a.name < b.name;
    });
    std::vector<std::uint8_t> decoded(pack::kNameEntriesOffset + sorted.size() * pack::kIndexEntrySize, 0);
    std::memcpy(decoded.data(), "DW_PACK", 8);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        std::uint16_t hash = packPathHash(sorted[i].name);
        std::uint8_t* bucket = decoded.data() + pack::kHashTableOffset + std::size_t{hash} * pack::kBucketSize;
        // A count of 0 marks the bucket's first name. Sorted hashes 3, 3, 9 give bucket 3 {0, 2}
        // and bucket 9 {2, 1}.
        if (bytes::load_le32(bucket + 4) == 0)
            bytes::store_le32(bucket, static_cast<std::uint32_t>(i));
        bytes::store_le32(bucket + 4, bytes::load_le32(bucket + 4) + 1);
        std::uint8_t* entry = decoded.data() + pack::kNameEntriesOffset + i * pack::kIndexEntrySize;
        std::memcpy(entry, sorted[i].name.data(), sorted[i].name.size());
        bytes::store_le32(entry + pack::kIndexEntryIdOffset, sorted[i].id);
    }

    // The index is block-coded even when compress is off for the files.
    std::vector<std::uint8_t> body = encodeBlockStream(decoded.data(), decoded.size(), options_.blockSize);
    std::vector<std::uint8_t> header(pack::kIndexHeaderSize, 0);
    bytes::store_le32(header.data() + 4, static_cast<std::uint32_t>(body.size()));
    bytes::store_le32(header.data() + 8, static_cast<std::uint32_t>(decoded.size()));
    std::filesystem::path path = outDir_ / (name_ + ".cpk");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    out.close();
    if (!out)
        return fail("cannot write " + path.string());
    return true;
}

} // namespace packwriter
