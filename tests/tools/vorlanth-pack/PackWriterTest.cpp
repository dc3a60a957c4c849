/*
 * Checks the pack writer against the reading side: encoded streams must decode with
 * CDivideHuffman, and finished archives must read back through PackArchive. The input comes from a
 * seeded generator, so a failing case repeats with the same bytes. The last test covers names that
 * must be refused and what the writer answers after such a refusal.
 */
#include "PackWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SystemLayer/core/Huffman.h"
#include "SystemLayer/core/PackArchive.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::uint8_t> sample(std::size_t length, int kind, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> data(length);
    for (std::size_t i = 0; i < length; ++i) {
        switch (kind) {
        case 0: data[i] = 'z'; break;                                       // one value
        case 1: data[i] = (rng() & 1) ? 'a' : 'b'; break;                   // two values
        case 2: data[i] = static_cast<std::uint8_t>(rng()); break;          // every value, evenly
        default: {                                                          // very uneven: long codes
            // Each step goes on with a chance of 3 in 4, so 0 turns up about 25 % of the time, 1
            // about 19 % and 10 about 1.4 %. The bound of 255 keeps v within a byte.
            int v = 0;
            while (v < 255 && (rng() & 3) != 0)
                ++v;
            data[i] = static_cast<std::uint8_t>(v);
        }
        }
    }
    return data;
}

// Reads a file in pieces of `chunk` bytes, or in one piece when chunk is 0. A failure comes back
// as marker bytes, DE AD for open and BA D0 for read, which then fail the caller's comparison with
// the expected data.
std::vector<std::uint8_t> readThrough(PackArchive& pack, const std::string& path, std::uint32_t chunk)
{
    std::vector<std::uint8_t> out;
    int handle = -1;
    if (!pack.open(path.c_str(), &handle))
        return {0xDE, 0xAD};
    std::uint32_t size = 0;
    pack.getSize(handle, &size);
    std::vector<std::uint8_t> part(chunk == 0 ? size : chunk);
    std::uint32_t got = 0;
    // Ends on an empty piece, a short piece or the full size. In pieces of 1000, a file of 5000
    // bytes stops on its size after five reads, and one of 1025 stops on the short second piece of
    // 25.
    do {
        if (!pack.read(handle, part.data(), static_cast<std::uint32_t>(part.size()), &got))
            return {0xBA, 0xD0};
        out.insert(out.end(), part.begin(), part.begin() + got);
    } while (got != 0 && got == part.size() && out.size() < size);
    pack.close(handle);
    return out;
}

} // namespace

TEST(PackWriter, EncodedBlocksDecodeToTheirData)
{
    for (int kind = 0; kind < 4; ++kind) {
        for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{1000}, std::size_t{70000}}) {
            std::vector<std::uint8_t> data = sample(length, kind, static_cast<std::uint32_t>(length));
            for (std::uint32_t blockSize : {1u, 7u, 4096u, 131072u}) {
                // Leaves out 70000 blocks of one byte each; the shorter lengths cover that block
                // size.
                if (blockSize == 1 && length > 1000)
                    continue;
                std::vector<std::uint8_t> stream = packwriter::encodeBlockStream(data.data(), data.size(), blockSize);
                std::vector<std::uint8_t> out(length);
                std::size_t written = 0;
                ASSERT_TRUE(CDivideHuffman().decode(stream.data(), stream.size(), out.data(), out.size(), &written))
                    << kind << " " << length << " " << blockSize;
                EXPECT_EQ(written, length);
                EXPECT_EQ(out, data) << kind << " " << length << " " << blockSize;
            }
        }
    }
    // Evenly spread bytes cost eight bits each; two values one bit each.
    std::vector<std::uint8_t> two = sample(8000, 1, 1);
    // 8000 values at one bit each are 1000 bytes, which leaves at most 9 for the rest of the
    // block.
    EXPECT_LT(packwriter::encodeBlock(two.data(), two.size()).size(), 1010u);
}

TEST(PackWriter, ArchiveOfSeveralVolumesReadsBackThroughTheReader)
{
    testsupport::TempDir dir;
    struct File {
        std::string name;
        std::vector<std::uint8_t> data;
    };
    std::vector<File> files;
    for (int i = 0; i < 24; ++i) {
        // The sizes lie around the block size of 1024: one below, exact and one above. Stored,
        // 5000 bytes also exceed the volume limit of 4096.
        std::size_t sizes[] = {0, 1, 1023, 1024, 1025, 5000};
        files.push_back({"Dir" + std::to_string(i % 3) + "/File" + std::to_string(i) + ".BIN",
                         sample(sizes[i % 6], i % 4, static_cast<std::uint32_t>(i))});
    }
    // In Shift-JIS both characters end in byte 5C, the code of the backslash, so a bytewise search
    // for separators would split the name in the wrong place.
    files.push_back({"\x95\x5C/\x83\x5C.txt", {'s', 'j'}}); // 表/ソ.txt

    for (bool compress : {true, false}) {
        packwriter::Options options;
        options.compress = compress;
        options.blockSize = 1024;
        options.volumeLimit = 4096;
        std::string name = compress ? "PACKED" : "STORED";
        packwriter::PackWriter writer(dir.path(), name, options);
        for (const File& file : files)
            ASSERT_TRUE(writer.add(file.name, file.data)) << writer.error();
        ASSERT_TRUE(writer.finish()) << writer.error();
        EXPECT_TRUE(std::filesystem::exists(dir / (name + "00002.pac")));

        PackArchive pack;
        pack.mount((dir / name).string().c_str());
        ASSERT_TRUE(pack.hasIndex());
        for (const File& file : files) {
            // Both spellings, with and without the leading slash, must reach the same entry. The
            // second read uses pieces of 1000, which do not line up with the 1024-byte blocks.
            EXPECT_EQ(readThrough(pack, "/" + file.name, 0), file.data) << file.name;
            EXPECT_EQ(readThrough(pack, file.name, 1000), file.data) << file.name;
        }
    }
}

TEST(PackWriter, RefusesNamesTheIndexCannotHold)
{
    testsupport::TempDir dir;
    struct Case {
        std::string first;
        std::string second;
    };
    const Case cases[] = {
        {"a/B.txt", "A//b.TXT"},         // the same normalised name
        {"ok.txt", std::string(260, 'x')}, // too long
        {"ok.txt", "/"},                  // empty
    };
    for (const Case& c : cases) {
        packwriter::PackWriter writer(dir.path(), "BAD", {});
        ASSERT_TRUE(writer.add(c.first, {1}));
        EXPECT_FALSE(writer.add(c.second, {2})) << c.second;
        EXPECT_FALSE(writer.error().empty());
        // A refused name spoils the whole archive: finish fails although the first file was
        // accepted.
        EXPECT_FALSE(writer.finish());
    }
}
