/*
 * Builds small two-volume archives in memory, writes them to a temporary folder and reads them
 * back through PackArchive. A lookup normalises the path, hashes it to a bucket of the index and
 * gets an id that names a volume and an entry in it; reads then copy plain bytes or decode blocks.
 * Most tests mount the same intact archive through a fixture and check spelling, positions,
 * chunked reads and handle reuse. The last test damages one field at a time before mounting and
 * checks whether the mount, the open or the read is the step that fails.
 */
#include "SystemLayer/core/PackArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "support/HuffmanFixtures.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

// Shift-JIS: ア is 83 41 (an ASCII letter as trail byte), ソ is 83 5C (a
// backslash as trail byte).
const std::string kJapaneseAsked = "\x83\x41\x83\x5C/Data.BIN";
// The two trail bytes have to survive normalisation. Working byte by byte would lower-case 41 to
// 61, and would take the 5C for a separator and merge it with the real one behind it.
const std::string kJapaneseStored = "\x83\x41\x83\x5C\\data.bin";

const std::vector<std::uint8_t> kPlain = bytesOf("0123456789");
// 20 bytes in blocks of 8 make two full blocks and a last one of 4.
const std::vector<std::uint8_t> kSmallPacked = bytesOf("ABCDEFGHIJKLMNOPQRST"); // blocks of 8
// 1000 bytes in blocks of 64 make 15 full blocks (960 bytes) and a last one of 40.
const std::vector<std::uint8_t> kLargePacked = testsupport::patternedBytes(1000, 7);               // blocks of 64
const std::vector<std::uint8_t> kTail = bytesOf("abcdefghijklmnopqrstuvwx");     // third block damaged

// A hand-made archive of two volumes:
//   volume 0: entry 0 vorlanth\mapdata\map001.dat plain 10 bytes,
//             entry 1 data\packed.bin, 20 bytes in blocks of 8
//   volume 1: entry 0 the Japanese name, plain,
//             entry 1 data\large.bin, 1000 bytes in blocks of 64,
//             entry 2 data\tail.bin, 24 bytes in blocks of 8, block 2 damaged
struct Archive {
    // The upper 16 bits of an id are the volume and the lower 16 the entry in it: 0x00010002 is
    // entry 2 of volume 1. The ids have to agree with the order of the entries given to volumeFile
    // in the constructor.
    std::vector<SpelledName> names = {
        {"vorlanth\\mapdata\\map001.dat", 0x00000000},
        {"data\\packed.bin", 0x00000001},
        {kJapaneseStored, 0x00010000},
        {"data\\large.bin", 0x00010001},
        {"data\\tail.bin", 0x00010002},
    };
    // decoded is the index in plain form and index the finished file made from it. index stays
    // empty until write() or a test fills it, so changes to decoded made before then end up in the
    // file.
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> index;
    std::vector<std::uint8_t> volume0;
    std::vector<std::uint8_t> volume1;

    Archive()
    {
        decoded = decodedIndex(names);
        std::vector<std::uint8_t> small = identityBlockStream(kSmallPacked, 8);
        std::vector<std::uint8_t> data0 = kPlain;
        data0.insert(data0.end(), small.begin(), small.end());
        // Each entry gives stored size, full size, coding and offset. Coding 0 is plain, with both
        // sizes equal; coding 1 is in blocks. Offsets count from the start of the data, so the
        // packed file begins at 10, right after the 10 plain bytes.
        volume0 = volumeFile({{10, 10, 0, 0}, {static_cast<std::uint32_t>(small.size()), 20, 1, 10}}, data0);

        std::vector<std::uint8_t> japanese = bytesOf("shift-jis");
        std::vector<std::uint8_t> large = identityBlockStream(kLargePacked, 64);
        std::vector<std::uint8_t> tail = blockStream(
            {{8, identityStream(bytesOf("abcdefgh"))},
             {8, identityStream(bytesOf("ijklmnop"))},
             {8, std::vector<std::uint8_t>(40, 0xFF)}}, // a tree of endless inner nodes
            8);
        std::vector<std::uint8_t> data1 = japanese;
        // The offset has to be taken before the bytes are appended: "shift-jis" is 9 bytes long,
        // so the large file starts at 9, and the tail file follows where the large one ends.
        std::uint32_t largeAt = static_cast<std::uint32_t>(data1.size());
        data1.insert(data1.end(), large.begin(), large.end());
        std::uint32_t tailAt = static_cast<std::uint32_t>(data1.size());
        data1.insert(data1.end(), tail.begin(), tail.end());
        volume1 = volumeFile({{9, 9, 0, 0},
                              {static_cast<std::uint32_t>(large.size()), 1000, 1, largeAt},
                              {static_cast<std::uint32_t>(tail.size()), 24, 1, tailAt}},
                             data1);
    }

    void write(const std::filesystem::path& folder)
    {
        // An index that a test has already made, and perhaps damaged, is written as it is;
        // otherwise it is built here from decoded.
        if (index.empty())
            index = indexFile(decoded);
        writeFile(folder / "TEST.cpk", index);
        writeFile(folder / volumeName("TEST", 0), volume0);
        writeFile(folder / volumeName("TEST", 1), volume1);
    }
};

// Offset of field f (0 stored, 1 full, 2 coding, 3 offset) of volume entry i.
std::size_t fieldAt(std::size_t entry, std::size_t field)
{
    // Fields are 4 bytes each, so fieldAt(1, 3), the offset of data\packed.bin in volume 0, lies
    // 12 bytes after that entry's stored size.
    return pack::kVolumeHeaderSize + entry * pack::kVolumeEntrySize + pack::kVolumeEntryFieldsOffset + 4 * field;
}

class PackArchiveTest : public ::testing::Test {
protected:
    void mount(Archive& archive)
    {
        archive.write(dir.path());
        // The archive is named without extension or volume number; the index TEST.cpk and the
        // volumes are found from this common stem.
        pack.mount((dir.path() / "TEST").string().c_str());
    }
    // Reads a file in one call of exactly its full size and checks every step, including the
    // close, so a test can call it repeatedly without using up handles.
    std::vector<std::uint8_t> readAll(const char* path)
    {
        int handle = -1;
        std::uint32_t size = 0;
        EXPECT_TRUE(pack.open(path, &handle)) << path;
        EXPECT_TRUE(pack.getSize(handle, &size));
        std::vector<std::uint8_t> out(size);
        std::uint32_t got = 0;
        EXPECT_TRUE(pack.read(handle, out.data(), size, &got));
        EXPECT_EQ(got, size);
        EXPECT_TRUE(pack.close(handle));
        return out;
    }

    // Members are destroyed in reverse order, so pack goes first, before the folder that its files
    // live in.
    TempDir dir;
    PackArchive pack;
};

} // namespace

TEST(PackPath, HashIsCrc16Xmodem)
{
    // 0x31C3 is the published check value of CRC-16/XMODEM for the digits 1 to 9. That variant
    // starts from 0, which is why the empty path hashes to 0.
    EXPECT_EQ(packPathHash("123456789"), 0x31C3);
    EXPECT_EQ(packPathHash(""), 0);
    EXPECT_EQ(packPathHash("a"), 0x7C87);
}

TEST(PackPath, NormalisationAndPrefixes)
{
    struct Case {
        std::string asked;
        std::string stored;
    };
    const Case cases[] = {
        {"/Vorlanth//MapData/Map001.DAT", "vorlanth\\mapdata\\map001.dat"},
        {"vorlanth\\MapData\\map001.dat", "vorlanth\\mapdata\\map001.dat"},
        {"./vorlanth/mapdata/map001.dat", "vorlanth\\mapdata\\map001.dat"},
        {".\\vorlanth/mapdata/map001.dat", "vorlanth\\mapdata\\map001.dat"},
        {"//a//b", "a\\b"},
        {"\\a\\\\b", "a\\b"},
        {kJapaneseAsked, kJapaneseStored},
        {"x/\x83", "x\\\x83"}, // a lead byte right before the end is copied alone
        {"\x95\x5C\x95\x5C", "\x95\x5C\x95\x5C"},
    };
    for (const Case& c : cases) {
        char out[pack::kPathSize];
        // Prefixes such as "./" are stripped first, then separators are unified and runs of them
        // collapsed. A path that is too long gives -1, which the next line turns into an empty
        // string instead of a huge length.
        int length = packNormalizePath(packStripPrefixes(c.asked), out);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(std::max(length, 0))), c.stored) << c.asked;
    }
    char out[pack::kPathSize];
    // 259 characters are the longest path accepted; one more is refused with -1 and not cut short.
    EXPECT_EQ(packNormalizePath(std::string(259, 'a'), out), 259);
    EXPECT_EQ(packNormalizePath(std::string(260, 'a'), out), -1);
}

TEST_F(PackArchiveTest, FindsOneEntryUnderEverySpellingOfItsPath)
{
    Archive archive;
    mount(archive);
    ASSERT_TRUE(pack.hasIndex());
    for (const char* path : {"/Vorlanth//MapData/Map001.DAT", "vorlanth\\MapData\\map001.dat",
                             "./vorlanth/mapdata/map001.dat"})
        EXPECT_EQ(readAll(path), kPlain) << path;
    EXPECT_EQ(readAll(kJapaneseAsked.c_str()), bytesOf("shift-jis"));

    int handle = -1;
    EXPECT_FALSE(pack.open("vorlanth/mapdata/map002.dat", &handle));
    // This asks for a stored name without its last letter, which must not count as a match.
    EXPECT_FALSE(pack.open("data/packed.bi", &handle));
}

TEST_F(PackArchiveTest, PlainReadsStopAtTheEndOfTheFile)
{
    Archive archive;
    mount(archive);
    int handle = -1;
    ASSERT_TRUE(pack.open("vorlanth/mapdata/map001.dat", &handle));
    std::vector<std::uint8_t> out(100, 0);
    std::uint32_t got = 0;
    // Asking for 100 bytes of a 10-byte file succeeds with a short count, so callers have to look
    // at got and not just at the result.
    EXPECT_TRUE(pack.read(handle, out.data(), 100, &got));
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 10), kPlain);
    std::uint32_t position = 0;
    EXPECT_TRUE(pack.tell(handle, &position));
    EXPECT_EQ(position, 10u);
    // At the end: nothing left, and that is not an error.
    EXPECT_TRUE(pack.read(handle, out.data(), 5, &got));
    EXPECT_EQ(got, 0u);
    // Beyond the end: the read fails instead of wrapping around.
    EXPECT_TRUE(pack.seek(handle, 11));
    EXPECT_FALSE(pack.read(handle, out.data(), 5, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(pack.seek(handle, 4));
    EXPECT_TRUE(pack.read(handle, out.data(), 3, &got));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "456");
    EXPECT_TRUE(pack.close(handle));
    // A closed handle, a number that was not handed out and -1 are all refused with false.
    EXPECT_FALSE(pack.close(handle));
    EXPECT_FALSE(pack.read(handle, out.data(), 1, &got));
    EXPECT_FALSE(pack.read(42, out.data(), 1, &got));
    EXPECT_FALSE(pack.read(-1, out.data(), 1, &got));
}

TEST_F(PackArchiveTest, CompressedFilesReadWholeOrInAnyChunks)
{
    Archive archive;
    mount(archive);
    EXPECT_EQ(readAll("data/packed.bin"), kSmallPacked);
    EXPECT_EQ(readAll("data/large.bin"), kLargePacked);

    // The sizes lie below, on and above the block size of 64, so chunks start and end inside
    // blocks as well as on their edges.
    for (std::uint32_t chunk : {1u, 7u, 63u, 64u, 65u, 128u, 333u, 999u}) {
        int handle = -1;
        ASSERT_TRUE(pack.open("data/large.bin", &handle));
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> part(chunk);
        std::uint32_t got = 0;
        // The loop stops at the first short read. With chunks of 1, which divide 1000 evenly, that
        // is an extra read at the end that must succeed with 0 bytes; with 333 it is the fourth
        // read, which brings the last byte.
        do {
            ASSERT_TRUE(pack.read(handle, part.data(), chunk, &got)) << chunk;
            out.insert(out.end(), part.begin(), part.begin() + got);
        } while (got == chunk);
        EXPECT_EQ(out, kLargePacked) << "chunks of " << chunk;
        EXPECT_TRUE(pack.close(handle));
    }

    // Random access after a seek, crossing blocks.
    int handle = -1;
    ASSERT_TRUE(pack.open("data/large.bin", &handle));
    std::vector<std::uint8_t> part(200);
    std::uint32_t got = 0;
    // Position 900 lies in block 14 (896 to 959), so the read crosses into the last, short block
    // and stops after 100 bytes at the end of the file.
    ASSERT_TRUE(pack.seek(handle, 900));
    ASSERT_TRUE(pack.read(handle, part.data(), 200, &got));
    EXPECT_EQ(got, 100u);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 100, kLargePacked.begin() + 900));
    // Going backwards after reaching the end: bytes 50 to 249 start inside block 0 and finish
    // inside block 3.
    ASSERT_TRUE(pack.seek(handle, 50));
    ASSERT_TRUE(pack.read(handle, part.data(), 200, &got));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), kLargePacked.begin() + 50));
    EXPECT_TRUE(pack.close(handle));
}

TEST_F(PackArchiveTest, ReadEndingOnABlockBoundaryDecodesNothingBeyondIt)
{
    // data/tail.bin: blocks "abcdefgh", "ijklmnop" and a third that cannot be
    // decoded. Reads that stop at 16 never touch it.
    Archive archive;
    mount(archive);
    int handle = -1;
    ASSERT_TRUE(pack.open("data/tail.bin", &handle));
    std::vector<std::uint8_t> out(24);
    std::uint32_t got = 0;
    EXPECT_TRUE(pack.read(handle, out.data(), 8, &got));
    EXPECT_TRUE(pack.read(handle, out.data() + 8, 8, &got));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 16), "abcdefghijklmnop");
    // From 3, 13 bytes end exactly at 16, so the read covers parts of two blocks without needing
    // the third. The single byte asked for next is the first of the damaged block and has to fail.
    ASSERT_TRUE(pack.seek(handle, 3));
    EXPECT_TRUE(pack.read(handle, out.data(), 13, &got));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 13), "defghijklmnop");
    EXPECT_FALSE(pack.read(handle, out.data(), 1, &got));
    // After the failed read the handle still accepts a seek. Reading the whole file then fails
    // too, although its first two blocks are good.
    ASSERT_TRUE(pack.seek(handle, 0));
    EXPECT_FALSE(pack.read(handle, out.data(), 24, &got)); // the whole file
    EXPECT_TRUE(pack.close(handle));
}

TEST_F(PackArchiveTest, ArchivePathsAreCodePage932)
{
    // The folder is "表" on disk (UTF-8); the game names it in code page 932.
    Archive archive;
    // Both spellings name the same folder, one in UTF-8 and one in code page 932. The second byte
    // of the latter is 5C, so the path has to be converted as characters before anything looks for
    // a backslash in it.
    archive.write(dir / "\xE8\xA1\xA8");
    pack.mount((dir.path().string() + "/\x95\x5C/TEST").c_str());
    ASSERT_TRUE(pack.hasIndex());
    EXPECT_EQ(readAll("data/packed.bin"), kSmallPacked);
}

TEST_F(PackArchiveTest, MissingIndexMountsWithNothingToOpen)
{
    pack.mount((dir.path() / "NOTHERE").string().c_str());
    // mount reports nothing itself; hasIndex is how a caller learns that no index was loaded.
    EXPECT_FALSE(pack.hasIndex());
    int handle = -1;
    EXPECT_FALSE(pack.open("data/packed.bin", &handle));

    PackArchive unmounted;
    EXPECT_FALSE(unmounted.open("data/packed.bin", &handle));
    EXPECT_FALSE(unmounted.seek(0, 0));
}

TEST_F(PackArchiveTest, UnmountClosesEverything)
{
    Archive archive;
    mount(archive);
    int handle = -1;
    ASSERT_TRUE(pack.open("data/packed.bin", &handle));
    pack.unmount();
    std::uint32_t size = 0;
    // The handle was open when the archive was unmounted and is now refused like a closed one.
    // Calling release afterwards is allowed.
    EXPECT_FALSE(pack.getSize(handle, &size));
    EXPECT_FALSE(pack.open("data/packed.bin", &handle));
    pack.release();
    EXPECT_FALSE(pack.hasIndex());
}

TEST_F(PackArchiveTest, SlotsAreReused)
{
    Archive archive;
    mount(archive);
    int a = -1, b = -1, c = -1;
    ASSERT_TRUE(pack.open("data/packed.bin", &a));
    ASSERT_TRUE(pack.open("data/large.bin", &b));
    EXPECT_NE(a, b);
    ASSERT_TRUE(pack.close(a));
    ASSERT_TRUE(pack.open("data/tail.bin", &c));
    // The slot freed by closing a is given out again while b stays open, so an old handle number
    // can come to mean another file.
    EXPECT_EQ(c, a);
}

TEST(PackArchiveDamage, DamagedArchivesFailTheOpenOrTheRead)
{
    // Names the first step that notices the damage: the mount leaves no index, the open is
    // refused, or the open succeeds and the read fails.
    enum Expect { NoIndex, OpenFails, ReadFails };
    struct Case {
        const char* what;
        // Runs before the archive is written. A case that harms the index file itself builds
        // a.index first and then changes it; one that harms the contents changes a.decoded or a
        // volume and lets write() pack the result.
        std::function<void(Archive&)> damage;
        const char* path;
        Expect expect;
    };
    auto patch = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
        bytes::store_le32(bytes.data() + at, value);
    };
    // The bucket of a name, in the decoded index.
    auto bucketOf = [](const std::string& name) {
        return pack::kHashTableOffset + packPathHash(name) * pack::kBucketSize;
    };
    // The limits are tight where possible. Five names have indices 0 to 4, so a bucket pointing at
    // 5 is the first one out of range; volume 0 has two entries, so entry 2 is too. The three
    // blocks of data\packed.bin hold 20 bytes, so full sizes of 21 and 19 miss by one in either
    // direction, which shows when they are decoded.
    const Case cases[] = {
        {"index shorter than its header", [](Archive& a) { a.index = indexFile(a.decoded); a.index.resize(10); },
         "data/packed.bin", NoIndex},
        {"body longer than the index file",
         [&](Archive& a) { a.index = indexFile(a.decoded); patch(a.index, 4, 0x7FFFFFFF); }, "data/packed.bin", NoIndex},
        {"decoded length unlike the decoded index",
         [&](Archive& a) { a.index = indexFile(a.decoded); patch(a.index, 8, static_cast<std::uint32_t>(a.decoded.size() + 1)); },
         "data/packed.bin", NoIndex},
        {"no magic", [](Archive& a) { a.decoded[6] = 'X'; }, "data/packed.bin", NoIndex},
        {"index shorter than its fixed part", [](Archive& a) { a.decoded.resize(pack::kNameEntriesOffset - 1); },
         "data/packed.bin", NoIndex},
        {"bucket beyond the name entries",
         [&](Archive& a) { patch(a.decoded, bucketOf("data\\packed.bin"), 5); }, "data/packed.bin", OpenFails},
        {"bucket count beyond the name entries",
         [&](Archive& a) { patch(a.decoded, bucketOf("data\\packed.bin") + 4, 0xFFFFFFFF); }, "data/packed.bin",
         OpenFails},
        {"entry index beyond the volume's table",
         [](Archive& a) { a.names[1].id = 0x00000002; a.decoded = decodedIndex(a.names); }, "data/packed.bin",
         OpenFails},
        {"volume that does not exist",
         [](Archive& a) { a.names[1].id = 0x00090000; a.decoded = decodedIndex(a.names); }, "data/packed.bin",
         OpenFails},
        {"volume shorter than its header", [](Archive& a) { a.volume0.resize(19); }, "data/packed.bin", OpenFails},
        {"entry count beyond the volume",
         [&](Archive& a) { patch(a.volume0, 12, 0xFFFFFFFF); }, "data/packed.bin", OpenFails},
        {"entry offset beyond the volume",
         [&](Archive& a) { patch(a.volume0, fieldAt(1, 3), 0xFFFFFF00); }, "data/packed.bin", OpenFails},
        {"stored size beyond the volume",
         [&](Archive& a) { patch(a.volume0, fieldAt(1, 0), 0x7FFFFFFF); }, "data/packed.bin", OpenFails},
        {"blocks that do not add up to the full size",
         [&](Archive& a) { patch(a.volume0, fieldAt(1, 1), 21); }, "data/packed.bin", ReadFails},
        {"full size smaller than the blocks",
         [&](Archive& a) { patch(a.volume0, fieldAt(1, 1), 19); }, "data/packed.bin", ReadFails},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and a fresh archive, so one case's damage cannot reach the
        // next.
        TempDir dir;
        Archive archive;
        c.damage(archive);
        archive.write(dir.path());
        PackArchive pack;
        pack.mount((dir.path() / "TEST").string().c_str());
        EXPECT_EQ(pack.hasIndex(), c.expect != NoIndex) << c.what;
        int handle = -1;
        bool opened = pack.open(c.path, &handle);
        EXPECT_EQ(opened, c.expect == ReadFails) << c.what;
        if (!opened)
            continue;
        std::uint32_t size = 0, got = 0;
        ASSERT_TRUE(pack.getSize(handle, &size));
        std::vector<std::uint8_t> out(size);
        EXPECT_FALSE(pack.read(handle, out.data(), size, &got)) << c.what << " (whole)";
        // The second read starts at 1 and runs to the end, so the wrong size also has to be
        // noticed when the file is not read in one piece from its start.
        ASSERT_TRUE(pack.seek(handle, 1));
        EXPECT_FALSE(pack.read(handle, out.data(), size - 1, &got)) << c.what << " (part)";
    }
}
