// Byte-wise Huffman decoding of pack archive data.
//
// One Huffman stream (one block):
//   bits, most significant first within each byte;
//   the code tree in pre-order: 1 = inner node (left subtree, then right),
//                               0 = leaf, followed by its 8-bit byte value;
//   then the coded bytes, bit-aligned with the end of the tree: from the
//   root, bit 0 goes left and bit 1 right until a leaf gives the byte.
//   A root that is a leaf codes every byte as that value with no bits.
//   There is no end marker: the caller says how many bytes to produce, and
//   bits asked for beyond the end of the input read as 0.
//
// Block-Huffman stream (little-endian, offsets from the stream's start):
//   0   u32  not read
//   4   u32  block count B
//   8   u32  block size S (decoded bytes of every block but the last)
//   12  u32  data offset D
//   16  12 × B block records {u32 decoded length, u32 coded length,
//                             u32 offset of the block's stream from D}
//   ... block data: one independent Huffman stream per block
//
// Decoding never reads outside the given input nor writes outside the given
// output. The one malformed shape the bit format can express, a tree with
// more than 255 inner nodes, is rejected; so is a block stream whose table
// points outside the stream or whose blocks decode past the output.
#pragma once

#include <cstddef>
#include <cstdint>

class CHuffman {
public:
    // Inner nodes are numbered from 256 upward in pre-order; a well-formed
    // tree has at most one fewer inner node than its 256 possible leaves.
    static constexpr int kMaxInnerNodes = 255;

    // Decodes one Huffman stream into exactly outputLength bytes. False only
    // for a malformed tree (nothing useful is then in the output).
    bool decode(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output, std::size_t outputLength);
};

// One 12-byte record of a block stream's table.
struct HuffmanBlock {
    std::uint32_t decodedLength = 0;
    std::uint32_t codedLength = 0;
    std::uint32_t offset = 0; // from the stream's data offset
};

class CDivideHuffman : public CHuffman {
public:
    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kBlockRecordSize = 12;

    struct Header {
        std::uint32_t blockCount = 0;
        std::uint32_t blockSize = 0;
        std::uint32_t dataOffset = 0;
    };

    // Reads the 16-byte header; false when fewer bytes are given or the block
    // table cannot fit in streamLength bytes.
    static bool readHeader(const std::uint8_t* stream, std::size_t available, std::size_t streamLength, Header& header);
    // Block record i of a table that readHeader accepted (stream holds at
    // least 16 + 12 × B bytes).
    static HuffmanBlock blockRecord(const std::uint8_t* stream, std::uint32_t index);
    // True when the block's coded bytes lie inside a stream of streamLength.
    static bool blockInside(const Header& header, const HuffmanBlock& block, std::size_t streamLength);

    // Decodes every block in order into output, one after the other. False
    // for a damaged stream or when the blocks would not fit in capacity;
    // written holds the number of bytes produced.
    bool decode(const std::uint8_t* stream, std::size_t streamLength, std::uint8_t* output, std::size_t capacity,
                std::size_t* written);

    // Decodes one block from its coded bytes (already taken from the stream)
    // into exactly block.decodedLength bytes at output.
    bool decodeBlock(const HuffmanBlock& block, const std::uint8_t* coded, std::uint8_t* output)
    {
        return CHuffman::decode(coded, block.codedLength, output, block.decodedLength);
    }
};
