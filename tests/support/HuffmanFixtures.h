// Hand-spelled Huffman streams for tests: bits written as text or as values,
// the complete depth-8 tree that codes every byte as its own eight bits, and
// the block-stream framing. These do not use the archive writer's encoder, so
// a reader test built on them checks the reader against the format itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// Collects bits most significant first; the last byte is padded with zeros.
class BitWriter {
public:
    // "1 0 01100001": '0' and '1' are bits, anything else is ignored.
    BitWriter& bits(std::string_view text)
    {
        for (char c : text)
            if (c == '0' || c == '1')
                bit(c == '1');
        return *this;
    }
    BitWriter& value(std::uint32_t v, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((v >> i) & 1);
        return *this;
    }
    BitWriter& bit(bool set)
    {
        if (used_ % 8 == 0)
            bytes_.push_back(0);
        if (set)
            bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80 >> (used_ % 8)));
        ++used_;
        return *this;
    }
    // Whole bytes, eight bits each, as value(byte, 8) would write them.
    BitWriter& wholeBytes(const std::uint8_t* data, std::size_t count)
    {
        int shift = static_cast<int>(used_ % 8);
        if (shift == 0) {
            bytes_.insert(bytes_.end(), data, data + count);
        } else {
            std::size_t at = bytes_.size() - 1;
            bytes_.resize(bytes_.size() + count);
            std::uint8_t* out = bytes_.data() + at;
            for (std::size_t i = 0; i < count; ++i) {
                out[i] = static_cast<std::uint8_t>(out[i] | (data[i] >> shift));
                out[i + 1] = static_cast<std::uint8_t>(data[i] << (8 - shift));
            }
        }
        used_ += 8 * count;
        return *this;
    }
    // Pre-order tree: a leaf is 0 and its eight value bits.
    BitWriter& leaf(std::uint8_t v) { return bit(false).value(v, 8); }
    BitWriter& inner() { return bit(true); }

    std::size_t bitCount() const { return used_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

// The complete tree of depth 8 with the leaves 0..255 from left to right:
// 255 inner nodes, and every byte's code is the byte itself.
inline void writeIdentityTree(BitWriter& out, int depth = 0, std::uint32_t prefix = 0)
{
    if (depth == 8) {
        out.leaf(static_cast<std::uint8_t>(prefix));
        return;
    }
    out.inner();
    writeIdentityTree(out, depth + 1, prefix << 1);
    writeIdentityTree(out, depth + 1, (prefix << 1) | 1);
}

// One Huffman stream that decodes to data (through the identity tree).
inline std::vector<std::uint8_t> identityStream(const std::vector<std::uint8_t>& data)
{
    BitWriter out;
    writeIdentityTree(out);
    out.wholeBytes(data.data(), data.size());
    return out.take();
}

// One block of a block stream: its decoded length and its coded bytes.
struct SpelledBlock {
    std::uint32_t decodedLength;
    std::vector<std::uint8_t> coded;
};

// The block-stream framing around already coded blocks, data right after the
// table, blocks in order.
inline std::vector<std::uint8_t> blockStream(const std::vector<SpelledBlock>& blocks, std::uint32_t blockSize)
{
    ByteWriter out;
    std::size_t total = 16 + 12 * blocks.size();
    for (const SpelledBlock& block : blocks)
        total += block.coded.size();
    out.bytes().reserve(total);
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(blocks.size()));
    out.u32(blockSize);
    out.u32(static_cast<std::uint32_t>(16 + 12 * blocks.size()));
    std::uint32_t offset = 0;
    for (const SpelledBlock& block : blocks) {
        out.u32(block.decodedLength).u32(static_cast<std::uint32_t>(block.coded.size())).u32(offset);
        offset += static_cast<std::uint32_t>(block.coded.size());
    }
    for (const SpelledBlock& block : blocks)
        out.raw(block.coded);
    return out.bytes();
}

// data cut into blocks of blockSize, each coded through the identity tree,
// except that a block of one repeated byte is a single leaf (two bytes).
inline std::vector<std::uint8_t> identityBlockStream(const std::vector<std::uint8_t>& data, std::uint32_t blockSize)
{
    std::vector<SpelledBlock> blocks;
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
        std::size_t length = std::min<std::size_t>(blockSize, data.size() - at);
        const std::uint8_t* first = data.data() + at;
        const std::uint8_t* last = first + length;
        BitWriter coded;
        if (std::all_of(first, last, [&](std::uint8_t byte) { return byte == *first; })) {
            coded.leaf(*first);
        } else {
            writeIdentityTree(coded);
            coded.wholeBytes(first, length);
        }
        blocks.push_back({static_cast<std::uint32_t>(length), coded.take()});
    }
    return blockStream(blocks, blockSize);
}

} // namespace testsupport
