#include "SystemLayer/core/Huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "support/ByteWriter.h"
#include "support/HuffmanFixtures.h"
#include "support/TestSupport.h"

using testsupport::BitWriter;
using testsupport::bytesOf;

namespace {

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& input, std::size_t length, bool* ok = nullptr)
{
    std::vector<std::uint8_t> out(length, 0xEE);
    bool result = CHuffman().decode(input.data(), input.size(), out.data(), out.size());
    if (ok)
        *ok = result;
    return out;
}

// A chain tree of `inner` inner nodes: every inner node has the leaf
// (its number) on the left and the rest of the chain on the right, so leaf i
// codes as i ones and a zero, the last leaf as `inner` ones.
BitWriter chainTree(int inner)
{
    BitWriter out;
    for (int i = 0; i < inner; ++i)
        out.inner().leaf(static_cast<std::uint8_t>(i));
    out.leaf(static_cast<std::uint8_t>(inner));
    return out;
}

void chainCode(BitWriter& out, int leaf, int inner)
{
    for (int i = 0; i < leaf; ++i)
        out.bit(true);
    if (leaf < inner)
        out.bit(false);
}

// The format decoded the slow, obvious way: one bit at a time, tree walked
// node by node. The table decoder must agree with it on every input.
struct ReferenceDecoder {
    const std::vector<std::uint8_t>& in;
    std::size_t bit = 0;
    std::vector<int> left, right;

    int next()
    {
        std::size_t byte = bit / 8;
        int value = byte < in.size() ? (in[byte] >> (7 - bit % 8)) & 1 : 0;
        ++bit;
        return value;
    }
    int subtree()
    {
        if (next() == 0) {
            int v = 0;
            for (int i = 0; i < 8; ++i)
                v = (v << 1) | next();
            return v;
        }
        int node = 256 + static_cast<int>(left.size());
        left.push_back(0);
        right.push_back(0);
        int l = subtree();
        int r = subtree();
        left[static_cast<std::size_t>(node - 256)] = l;
        right[static_cast<std::size_t>(node - 256)] = r;
        return node;
    }
    std::vector<std::uint8_t> run(std::size_t length)
    {
        int root = subtree();
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < length; ++i) {
            int node = root;
            while (node >= 256)
                node = next() ? right[static_cast<std::size_t>(node - 256)] : left[static_cast<std::size_t>(node - 256)];
            out.push_back(static_cast<std::uint8_t>(node));
        }
        return out;
    }
};

void randomTree(BitWriter& out, std::mt19937& rng, int depth, int& innerLeft)
{
    // Deep, lopsided trees are likely, so codes longer than the lookup table
    // come up often.
    bool inner = innerLeft > 0 && depth < 40 && rng() % 100 < 58;
    if (!inner) {
        out.leaf(static_cast<std::uint8_t>(rng()));
        return;
    }
    --innerLeft;
    out.inner();
    randomTree(out, rng, depth + 1, innerLeft);
    randomTree(out, rng, depth + 1, innerLeft);
}

} // namespace

TEST(Huffman, SingleLeafTreeRepeatsItsValueWhateverFollows)
{
    BitWriter stream;
    stream.leaf('Q').bits("1011 0110 1111 0000 1010");
    EXPECT_EQ(decode(stream.bytes(), 7), bytesOf("QQQQQQQ"));
    // The value's eight bits may straddle a byte boundary: 0 then 'Q'.
    EXPECT_EQ(decode(BitWriter().leaf('Q').bytes(), 3), bytesOf("QQQ"));
}

TEST(Huffman, TwoLeafTreeCodesEveryByteInOneBit)
{
    BitWriter stream;
    stream.inner().leaf('a').leaf('b').bits("0110 1001 0");
    EXPECT_EQ(decode(stream.bytes(), 9), bytesOf("abbabaaba"));
}

TEST(Huffman, BitsBeyondTheInputReadAsZero)
{
    // Tree (19 bits) and one coded '1': the remaining bits of the last byte and
    // everything after it are zeros, which lead to the left leaf.
    BitWriter stream;
    stream.inner().leaf('x').leaf('y').bit(true);
    ASSERT_EQ(stream.bytes().size(), 3u);
    EXPECT_EQ(decode(stream.bytes(), 6), bytesOf("yxxxxx"));
    // An empty input is a single leaf 0.
    EXPECT_EQ(decode({}, 4), std::vector<std::uint8_t>(4, 0));
}

TEST(Huffman, IdentityTreeRoundTripsEveryByteValue)
{
    std::vector<std::uint8_t> data;
    for (int round = 0; round < 40; ++round)
        for (int v = 0; v < 256; ++v)
            data.push_back(static_cast<std::uint8_t>((v * 37 + round) & 0xFF));
    EXPECT_EQ(decode(testsupport::identityStream(data), data.size()), data);
}

TEST(Huffman, CodesLongerThanAnyLookupAreDecoded)
{
    // 255 inner nodes in a chain: code lengths from 1 to 255 bits.
    const int inner = CHuffman::kMaxInnerNodes;
    BitWriter stream = chainTree(inner);
    std::vector<std::uint8_t> expected;
    for (int leaf : {255, 0, 200, 3, 254, 11, 12, 13, 1, 255, 255, 64, 2}) {
        chainCode(stream, leaf, inner);
        expected.push_back(static_cast<std::uint8_t>(leaf));
    }
    EXPECT_EQ(decode(stream.bytes(), expected.size()), expected);
}

TEST(Huffman, TreeWithMoreInnerNodesThanTheFormatAllowsIsRejected)
{
    bool ok = true;
    decode(chainTree(CHuffman::kMaxInnerNodes + 1).bytes(), 16, &ok);
    EXPECT_FALSE(ok);
    // An input of all ones asks for inner nodes without end.
    decode(std::vector<std::uint8_t>(600, 0xFF), 16, &ok);
    EXPECT_FALSE(ok);
}

TEST(Huffman, TableDecoderAgreesWithBitByBitWalkOnRandomTrees)
{
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 300; ++trial) {
        BitWriter stream;
        int innerLeft = CHuffman::kMaxInnerNodes;
        randomTree(stream, rng, 0, innerLeft);
        std::size_t codedBytes = rng() % 300;
        for (std::size_t i = 0; i < codedBytes; ++i)
            stream.value(rng() & 0xFF, 8);
        // Ask for more output than the bits hold now and then.
        std::size_t length = rng() % 600;
        ReferenceDecoder reference{stream.bytes(), 0, {}, {}};
        std::vector<std::uint8_t> expected = reference.run(length);
        bool ok = false;
        ASSERT_EQ(decode(stream.bytes(), length, &ok), expected) << "trial " << trial;
        ASSERT_TRUE(ok);
    }
}

TEST(DivideHuffman, DecodesBlocksInOrderIncludingAShortLastBlock)
{
    std::vector<std::uint8_t> data = bytesOf("block one!block two!tail");
    std::vector<std::uint8_t> stream = testsupport::identityBlockStream(data, 10);
    std::vector<std::uint8_t> out(data.size());
    std::size_t written = 0;
    ASSERT_TRUE(CDivideHuffman().decode(stream.data(), stream.size(), out.data(), out.size(), &written));
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(out, data);

    // One block shorter than the block size, with its own single-leaf tree.
    std::vector<std::uint8_t> single =
        testsupport::blockStream({{5, BitWriter().leaf('z').bytes()}}, 65536);
    ASSERT_TRUE(CDivideHuffman().decode(single.data(), single.size(), out.data(), out.size(), &written));
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "zzzzz");
}

TEST(DivideHuffman, DamagedStreamsFailWithoutReadingOrWritingOutside)
{
    const std::vector<std::uint8_t> good = testsupport::identityBlockStream(bytesOf("abcdefghij"), 4);
    struct Case {
        const char* what;
        std::size_t at;      // byte offset of the u32 to patch (or SIZE_MAX: cut)
        std::uint32_t value; // new value, or the length to cut to
        std::size_t capacity;
    };
    const Case cases[] = {
        {"shorter than its header", SIZE_MAX, 15, 10},
        {"block table longer than the stream", 4, 0x40000000, 10},
        {"block table cut short", SIZE_MAX, 40, 10},
        {"data offset past the end", 12, 0xFFFFFFF0, 10},
        {"block offset past the end", 16 + 12 + 8, 0xFFFFFFFF, 10},
        {"coded length past the end", 16 + 4, 0x7FFFFFFF, 10},
        {"blocks decode past the output", 16 + 24, 1000, 10},
        {"output smaller than the stream says", 0, 0, 9},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> stream = good;
        if (c.at == SIZE_MAX)
            stream.resize(c.value);
        else
            bytes::store_le32(stream.data() + c.at, c.value);
        std::vector<std::uint8_t> out(c.capacity);
        std::size_t written = 0;
        EXPECT_FALSE(CDivideHuffman().decode(stream.data(), stream.size(), out.data(), out.size(), &written)) << c.what;
        EXPECT_LE(written, out.size()) << c.what;
    }
}
