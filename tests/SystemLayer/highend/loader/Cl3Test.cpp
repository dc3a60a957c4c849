/*
 * Containers are built in memory with Cl3Writer and read back through the cl3 functions, both
 * intact and damaged. cl3GetFiles locates the file collection and fills a Cl3Files that points
 * into the container's bytes, so the vector has to outlive it. Names, data and sizes are then
 * asked for by file index, while sections and links are looked up from the raw bytes and their
 * length on each call. The damage tests patch single fields in copies of a good container and
 * expect a false, null or empty result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "support/Cl3Writer.h"
#include "support/TestSupport.h"

using testsupport::bytesOf;
using testsupport::Cl3Writer;

namespace {

// A null result becomes "<null>", so that a refused file shows up in the failure message and no
// string is built from a null pointer. The length comes from the container, as file data has no
// terminator to rely on.
std::string fileText(const Cl3Files& files, std::uint32_t index)
{
    const std::uint8_t* data = cl3GetFileData(files, index);
    return data ? std::string(reinterpret_cast<const char*>(data), cl3GetFileSize(files, index)) : "<null>";
}

} // namespace

TEST(Cl3, ReadsFilesDuplicateNamesAndNestedContainers)
{
    Cl3Writer inner;
    inner.addFile("deep.bin", bytesOf("inside"));
    std::vector<std::uint8_t> nested = inner.build();

    Cl3Writer outer;
    outer.kind(4);
    outer.addFile("ui/a.tid", bytesOf("first"));
    // The same name again must stay a separate file: files are told apart by index, in the order
    // they were added.
    outer.addFile("ui/a.tid", bytesOf("second"));
    outer.addFile("group.cl3", nested);
    std::vector<std::uint8_t> bytes = outer.build();

    Cl3Files files;
    ASSERT_TRUE(cl3GetFiles(bytes.data(), bytes.size(), &files));
    ASSERT_EQ(files.count, 3u);
    EXPECT_EQ(cl3GetFileName(files, 0), "ui/a.tid");
    EXPECT_EQ(cl3GetFileName(files, 1), "ui/a.tid");
    EXPECT_EQ(fileText(files, 0), "first");
    EXPECT_EQ(fileText(files, 1), "second");
    EXPECT_EQ(cl3GetContainerKind(bytes.data(), bytes.size()), 4u);
    EXPECT_FALSE(cl3IsNotLittleEndian(bytes.data(), bytes.size()));
    // Three files have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(cl3GetFileEntry(files, 3), nullptr);
    EXPECT_EQ(cl3GetFileData(files, 3), nullptr);

    // The contained container is read in place through its own bounds.
    Cl3Files deep;
    ASSERT_TRUE(cl3GetFiles(cl3GetFileData(files, 2), cl3GetFileSize(files, 2), &deep));
    EXPECT_EQ(cl3GetFileName(deep, 0), "deep.bin");
    EXPECT_EQ(fileText(deep, 0), "inside");
}

TEST(Cl3, WalksEachFilesLinksUntilNull)
{
    Cl3Writer w;
    std::uint32_t layout = w.addFile("layout.tib", bytesOf("L"));
    std::uint32_t plain = w.addFile("plain.bin", bytesOf("P"));
    std::uint32_t texture = w.addFile("tex.tid", bytesOf("T"));
    // A link joins two file indexes, as returned by addFile, with a signed slot; -1 has to come
    // back as -1 and not as a large unsigned number.
    w.addLink(layout, texture, 3).addLink(layout, plain, -1);
    w.addLink(texture, layout, 7);
    std::vector<std::uint8_t> bytes = w.build();

    std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
    // Links are numbered per file from 0 and null is the only end mark. For layout, 0 gives
    // texture with slot 3, 1 gives plain with slot -1, and 2 gives null.
    for (std::int32_t n = 0;; ++n) {
        const std::uint8_t* link = cl3GetLink(bytes.data(), bytes.size(), layout, n);
        if (!link)
            break;
        seen.emplace_back(cl3GetLinkTarget(link), cl3GetLinkSlot(link));
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{texture, 3}, {plain, -1}}));
    EXPECT_EQ(cl3GetLink(bytes.data(), bytes.size(), plain, 0), nullptr); // a file without links
    const std::uint8_t* back = cl3GetLink(bytes.data(), bytes.size(), texture, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(cl3GetLinkSlot(back), 7);
    EXPECT_EQ(cl3GetLink(bytes.data(), bytes.size(), texture, 1), nullptr);
    // A negative number must be refused as well, not used to step back into another file's links.
    EXPECT_EQ(cl3GetLink(bytes.data(), bytes.size(), texture, -1), nullptr);

    // Works on a copy of the writer. Without a link section the lookup gives null, just as for a
    // file that has no links.
    std::vector<std::uint8_t> noLinks = Cl3Writer(w).withoutLinks().build();
    EXPECT_EQ(cl3GetLink(noLinks.data(), noLinks.size(), layout, 0), nullptr);
}

TEST(Cl3, FirstSectionOfANameWinsAndBigEndianIsReported)
{
    std::vector<std::uint8_t> decoy(560, 0);
    Cl3Writer w;
    // Added before any file, so it is listed ahead of the real collection. Its one record is all
    // zeros, which is why file 0 has an empty name below instead of "real.bin".
    w.addRawSection("FILE_COLLECTION", 1, decoy);
    w.addFile("real.bin", bytesOf("x"));
    w.byteOrder('B');
    std::vector<std::uint8_t> bytes = w.build();

    std::uint32_t count = 0, size = 0;
    ASSERT_NE(cl3FindSection(bytes.data(), bytes.size(), "FILE_COLLECTION", &count, &size), nullptr);
    EXPECT_EQ(size, 560u); // the decoy, listed first
    Cl3Files files;
    ASSERT_TRUE(cl3GetFiles(bytes.data(), bytes.size(), &files));
    EXPECT_EQ(cl3GetFileName(files, 0), "");
    EXPECT_TRUE(cl3IsNotLittleEndian(bytes.data(), bytes.size()));
    // One letter short of the real name: a section must match in full, not by prefix.
    EXPECT_EQ(cl3FindSection(bytes.data(), bytes.size(), "FILE_COLLECTIO"), nullptr);
}

TEST(Cl3, RefusesDamagedContainers)
{
    Cl3Writer w;
    std::uint32_t a = w.addFile("a.bin", bytesOf("abc"));
    std::uint32_t b = w.addFile("b.bin", bytesOf("def"));
    w.addLink(a, b, 0);
    const std::vector<std::uint8_t> good = w.build();
    Cl3Files probe;
    ASSERT_TRUE(cl3GetFiles(good.data(), good.size(), &probe));
    // The header holds the offset of the section table at byte 16. The collection's offset is the
    // distance between two pointers, as probe points into the same buffer.
    const std::size_t table = bytes::load_le32(good.data() + 16);
    const std::size_t collection = static_cast<std::size_t>(probe.data - good.data());

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Section records are 80 bytes long, with the count at 32, the data size at 36 and the data
    // offset at 40. Values close to the 32-bit limit catch bounds checks that wrap: 0xFFFFFFF0 +
    // 0x20 is 0x10 in 32 bits and would look in range.
    const Case cases[] = {
        {"section count past the end", 12, 0x10000000},
        {"section table offset past the end", 16, 0xFFFFFFF0},
        {"section data offset past the end", table + 40, 0xFFFFFF00},
        {"section data size past the end", table + 36, 0x7FFFFFFF},
        {"file count too large", table + 32, 0x00FFFFFF},
    };
    // Each case starts from a fresh copy, so that a refusal comes from that one field. Link lookup
    // must refuse the same damage by itself, as it does not go through files.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bytes::store_le32(bad.data() + c.at, c.value);
        Cl3Files files;
        EXPECT_FALSE(cl3GetFiles(bad.data(), bad.size(), &files)) << c.what;
        EXPECT_EQ(cl3GetLink(bad.data(), bad.size(), a, 0), nullptr) << c.what;
    }

    struct FileCase {
        const char* what;
        std::size_t field;
        std::uint32_t value;
    };
    // A file record begins with 512 bytes of name; 516 and 520 are the data offset and size of
    // file 0.
    const FileCase fileCases[] = {
        {"file data offset past the end", 516, 0xFFFFFFF0},
        {"file size past the end", 520, 0x7FFFFFFF},
    };
    for (const FileCase& c : fileCases) {
        std::vector<std::uint8_t> bad = good;
        bytes::store_le32(bad.data() + collection + c.field, c.value);
        Cl3Files files;
        // Damage to one file does not close the container: file 0 gives null and size 0 while file
        // 1 stays readable.
        ASSERT_TRUE(cl3GetFiles(bad.data(), bad.size(), &files));
        EXPECT_EQ(cl3GetFileData(files, 0), nullptr) << c.what;
        EXPECT_EQ(cl3GetFileSize(files, 0), 0u) << c.what;
        EXPECT_NE(cl3GetFileData(files, 1), nullptr) << c.what;
    }

    // Link indexes beyond the FILE_LINK records, and an unterminated name.
    std::vector<std::uint8_t> bad = good;
    // Byte 524 holds the number of the file's first link; 5 is out of range, as the container has
    // a single link.
    bytes::store_le32(bad.data() + collection + 524, 5);
    EXPECT_EQ(cl3GetLink(bad.data(), bad.size(), a, 0), nullptr);
    bad = good;
    // The second section record starts 80 bytes into the table, and its count is 32 bytes further
    // on.
    bytes::store_le32(bad.data() + table + 80 + 32, 0); // FILE_LINK claims no records
    EXPECT_EQ(cl3GetLink(bad.data(), bad.size(), a, 0), nullptr);
    bad = good;
    // Fills the whole name field, leaving no terminator. The name must come back empty and not run
    // on into the fields behind it.
    std::fill(bad.begin() + static_cast<std::ptrdiff_t>(collection),
              bad.begin() + static_cast<std::ptrdiff_t>(collection + 512), 'n');
    Cl3Files files;
    ASSERT_TRUE(cl3GetFiles(bad.data(), bad.size(), &files));
    EXPECT_EQ(cl3GetFileName(files, 0), "");

    // Truncated headers and foreign data.
    EXPECT_EQ(cl3FindSection(good.data(), 10, "FILE_COLLECTION"), nullptr);
    EXPECT_EQ(cl3FindSection(nullptr, 0, "FILE_COLLECTION"), nullptr);
    const std::uint8_t foreign[32] = {'T', 'I', 'B'};
    EXPECT_EQ(cl3FindSection(foreign, sizeof foreign, "FILE_COLLECTION"), nullptr);
    // True here only means that the data is not a little-endian container; data of another format
    // gives the same answer as a big-endian one.
    EXPECT_TRUE(cl3IsNotLittleEndian(foreign, sizeof foreign));
}
