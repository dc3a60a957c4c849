#include "SystemLayer/core/Huffman.h"

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"

namespace {

// Decoding looks the next kTableBits bits up in one table instead of walking
// the tree bit by bit. An entry gives up to two bytes whose codes fit in
// those bits together; a code longer than the table continues from the inner
// node the entry names. The output is exactly what walking the tree bit by
// bit would give.
//
// Entry: bits 0-7 first byte, 8-15 second byte, 16-20 bits used by both,
// 21-22 number of bytes (1 or 2), 24-28 bits of the first code alone;
// kInnerEntry and the inner node's number - 256 in bits 0-7 for a longer code.
constexpr int kTableBits = 11;
constexpr std::uint32_t kInnerEntry = 0x80000000u;
// With at least 56 bits buffered, this many lookups need no refill.
constexpr int kLookupsPerRefill = 56 / kTableBits;

// Bits of the input, most significant first, kept at the top of a 64-bit
// buffer. Past the end of the input every bit reads as 0.
class BitReader {
public:
    BitReader(const std::uint8_t* input, std::size_t length) : next_(input), end_(input + length) {}

    // Afterwards at least 56 bits are buffered.
    void refill()
    {
        if (end_ - next_ >= 8) {
            // Loads whole bytes below the buffered bits; the partly loaded
            // last byte is loaded again, at the same place, next time.
            buffer_ |= bytes::load_be64(next_) >> count_;
            next_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        while (count_ < 56) {
            std::uint64_t byte = next_ < end_ ? *next_++ : 0;
            buffer_ |= byte << (56 - count_);
            count_ += 8;
        }
    }
    std::uint32_t peek(int bits) const { return static_cast<std::uint32_t>(buffer_ >> (64 - bits)); }
    void consume(int bits)
    {
        buffer_ <<= bits;
        count_ -= bits;
    }
    std::uint32_t take(int bits)
    {
        if (count_ < bits)
            refill();
        std::uint32_t value = peek(bits);
        consume(bits);
        return value;
    }
    int buffered() const { return count_; }

private:
    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
};

struct Tree {
    // Children of inner node n at [n - 256]; values below 256 are leaves.
    std::uint16_t left[CHuffman::kMaxInnerNodes];
    std::uint16_t right[CHuffman::kMaxInnerNodes];
    int nextNode = 256;
};

// Reads a subtree in pre-order; -1 when the tree has too many inner nodes.
// The depth of the recursion is bounded by the inner-node limit.
int readSubtree(BitReader& bits, Tree& tree)
{
    if (bits.take(1) == 0)
        return static_cast<int>(bits.take(8));
    if (tree.nextNode - 256 >= CHuffman::kMaxInnerNodes)
        return -1;
    int node = tree.nextNode++;
    int left = readSubtree(bits, tree);
    if (left < 0)
        return -1;
    int right = readSubtree(bits, tree);
    if (right < 0)
        return -1;
    tree.left[node - 256] = static_cast<std::uint16_t>(left);
    tree.right[node - 256] = static_cast<std::uint16_t>(right);
    return node;
}

// One code per prefix first: a leaf reached within the prefix (value |
// code length << 8) or, after all kTableBits bits, an inner node (the flag |
// node - 256).
void buildSingleTable(const Tree& tree, int root, std::uint32_t* single)
{
    struct Pending {
        int node;
        int depth;
        std::uint32_t code;
    };
    Pending stack[2 * kTableBits + 2];
    int top = 0;
    stack[top++] = {root, 0, 0};
    while (top > 0) {
        Pending item = stack[--top];
        if (item.node < 256) {
            int spare = kTableBits - item.depth;
            std::uint32_t first = item.code << spare;
            std::uint32_t entry = static_cast<std::uint32_t>(item.node) | (static_cast<std::uint32_t>(item.depth) << 8);
            for (std::uint32_t i = 0; i < (1u << spare); ++i)
                single[first + i] = entry;
        } else if (item.depth == kTableBits) {
            single[item.code] = kInnerEntry | static_cast<std::uint32_t>(item.node - 256);
        } else {
            stack[top++] = {tree.right[item.node - 256], item.depth + 1, (item.code << 1) | 1};
            stack[top++] = {tree.left[item.node - 256], item.depth + 1, item.code << 1};
        }
    }
}

// Pairs each first code with the code that follows it when both fit in the
// prefix. The second lookup fills the bits past the prefix with zeros, so
// its answer is used only when its code ends inside the prefix.
void buildTable(const Tree& tree, int root, std::uint32_t* table)
{
    std::uint32_t single[1u << kTableBits];
    buildSingleTable(tree, root, single);
    const std::uint32_t mask = (1u << kTableBits) - 1;
    for (std::uint32_t prefix = 0; prefix <= mask; ++prefix) {
        std::uint32_t first = single[prefix];
        if (first & kInnerEntry) {
            table[prefix] = first;
            continue;
        }
        std::uint32_t firstLength = (first >> 8) & 0xFF;
        std::uint32_t entry = (first & 0xFF) | (firstLength << 16) | (1u << 21) | (firstLength << 24);
        std::uint32_t second = single[(prefix << firstLength) & mask];
        std::uint32_t secondLength = (second >> 8) & 0xFF;
        if (!(second & kInnerEntry) && firstLength + secondLength <= kTableBits)
            entry = (first & 0xFF) | ((second & 0xFF) << 8) | ((firstLength + secondLength) << 16) | (2u << 21) |
                    (firstLength << 24);
        table[prefix] = entry;
    }
}

// Continues a code longer than the table from inner node `node`.
inline std::uint8_t walkLongCode(BitReader& bits, const Tree& tree, int node)
{
    while (node >= 256) {
        if (bits.buffered() == 0)
            bits.refill();
        node = bits.peek(1) ? tree.right[node - 256] : tree.left[node - 256];
        bits.consume(1);
    }
    return static_cast<std::uint8_t>(node);
}

} // namespace

bool CHuffman::decode(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                      std::size_t outputLength)
{
    BitReader bits(input, inputLength);
    Tree tree;
    bits.refill();
    int root = readSubtree(bits, tree);
    if (root < 0)
        return false;
    if (root < 256) {
        if (outputLength != 0)
            std::memset(output, root, outputLength);
        return true;
    }

    std::uint32_t table[1u << kTableBits];
    buildTable(tree, root, table);

    // Each lookup may store two bytes, so the fast loop keeps room for them.
    std::uint8_t* out = output;
    std::uint8_t* end = output + outputLength;
    while (end - out >= 2 * kLookupsPerRefill) {
        bits.refill();
        for (int i = 0; i < kLookupsPerRefill; ++i) {
            std::uint32_t entry = table[bits.peek(kTableBits)];
            if (entry & kInnerEntry) {
                bits.consume(kTableBits);
                *out++ = walkLongCode(bits, tree, 256 + static_cast<int>(entry & 0xFF));
                break; // the walk may have used any number of bits
            }
            out[0] = static_cast<std::uint8_t>(entry);
            out[1] = static_cast<std::uint8_t>(entry >> 8);
            out += (entry >> 21) & 3;
            bits.consume(static_cast<int>((entry >> 16) & 0x1F));
        }
    }
    while (out < end) {
        bits.refill();
        std::uint32_t entry = table[bits.peek(kTableBits)];
        if (entry & kInnerEntry) {
            bits.consume(kTableBits);
            *out++ = walkLongCode(bits, tree, 256 + static_cast<int>(entry & 0xFF));
        } else {
            *out++ = static_cast<std::uint8_t>(entry);
            bits.consume(static_cast<int>((entry >> 24) & 0x1F));
        }
    }
    return true;
}

bool CDivideHuffman::readHeader(const std::uint8_t* stream, std::size_t available, std::size_t streamLength,
                                Header& header)
{
    if (available < kHeaderSize || streamLength < kHeaderSize)
        return false;
    header.blockCount = bytes::load_le32(stream + 4);
    header.blockSize = bytes::load_le32(stream + 8);
    header.dataOffset = bytes::load_le32(stream + 12);
    return header.blockCount <= (streamLength - kHeaderSize) / kBlockRecordSize;
}

HuffmanBlock CDivideHuffman::blockRecord(const std::uint8_t* stream, std::uint32_t index)
{
    const std::uint8_t* record = stream + kHeaderSize + std::size_t{index} * kBlockRecordSize;
    return {bytes::load_le32(record), bytes::load_le32(record + 4), bytes::load_le32(record + 8)};
}

bool CDivideHuffman::blockInside(const Header& header, const HuffmanBlock& block, std::size_t streamLength)
{
    if (header.dataOffset > streamLength)
        return false;
    std::size_t data = streamLength - header.dataOffset;
    return block.offset <= data && block.codedLength <= data - block.offset;
}

bool CDivideHuffman::decode(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* output,
                            std::size_t capacity, std::size_t* written)
{
    *written = 0;
    Header header;
    if (!readHeader(stream, streamLength, streamLength, header))
        return false;
    std::size_t done = 0;
    for (std::uint32_t i = 0; i < header.blockCount; ++i) {
        HuffmanBlock block = blockRecord(stream, i);
        if (!blockInside(header, block, streamLength) || block.decodedLength > capacity - done)
            return false;
        const std::uint8_t* coded = stream + header.dataOffset + block.offset;
        if (!decodeBlock(block, coded, output + done))
            return false;
        done += block.decodedLength;
        *written = done;
    }
    return true;
}
