// The header file's bytes: what a writer produces and what a reader accepts.
#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"

#include <gtest/gtest.h>
#include <nettle/md5.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace {

// Checks the 884-byte slot header against a second, independent construction of it, then checks
// the reader against altered copies. The tests share one sample block and ten data bytes; a header
// is built from them, changed or not, and given to the verifier together with the data. A header
// holds 40 bytes of magic, version and two digests, followed by the 844-byte block, so tests reach
// a block field at 40 plus its offset. One digest guards the block and the other the data, so a
// change on either side has to show.
SaveSlotBlock sampleBlock()
{
    SaveSlotBlock block{};
    std::strcpy(block.label, "FILE 3");
    std::strcpy(block.title, "Floor 12");
    std::strcpy(block.detail, "Party of four");
    std::strcpy(block.subTitle, "Chapter 2");
    block.year = 2024;
    block.month = 3;
    block.day = 5;
    block.hour = 14;
    block.minute = 7;
    block.second = 9;
    block.microseconds = 123000;
    return block;
}

// The builder writes into the caller's buffer, so the vector must already have the full header
// size before the call.
std::vector<std::uint8_t> header(const SaveSlotBlock& block, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> bytes(kSaveSlotHeaderSize);
    saveSlotBuildHeader(block, data.data(), data.size(), bytes.data());
    return bytes;
}

const std::vector<std::uint8_t> kData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

} // namespace

TEST(SaveSlotFormat, HeaderLayoutFieldByField)
{
    SaveSlotBlock block = sampleBlock();
    std::vector<std::uint8_t> bytes = header(block, kData);

    // The same header written from the layout's named fields.
    testsupport::ByteWriter slot;
    // The offsets follow from the widths: label at 4, title at 68, detail at 196, subtitle at 708,
    // eight zero bytes at 772. The six time fields start at 780, the microseconds at 792, and 48
    // reserved bytes fill up to 844.
    slot.u32(0).text("FILE 3", 64).text("Floor 12", 128).text("Party of four", 512).text("Chapter 2", 64).zeros(8);
    slot.u16(2024).u16(3).u16(5).u16(14).u16(7).u16(9).u32(123000).zeros(48);
    ASSERT_EQ(slot.size(), kSaveSlotBlockSize);

    md5_ctx md5;
    std::uint8_t headerDigest[16], dataDigest[16];
    md5_init(&md5);
    md5_update(&md5, slot.size(), slot.bytes().data());
    // The header digest runs over the block and then eight key bytes that are not stored in the
    // header; the data digest below takes no key.
    md5_update(&md5, 8, reinterpret_cast<const std::uint8_t*>("VorlSlot"));
    md5_digest(&md5, 16, headerDigest);
    md5_init(&md5);
    md5_update(&md5, kData.size(), kData.data());
    md5_digest(&md5, 16, dataDigest);

    testsupport::ByteWriter expected;
    expected.raw("SAVE", 4).raw("0001", 4).raw(headerDigest, 16).raw(dataDigest, 16).raw(slot.bytes());
    EXPECT_EQ(bytes, expected.bytes());

    SaveSlotBlock back{};
    ASSERT_EQ(saveSlotVerify(bytes.data(), bytes.size(), kData.data(), kData.size(), &back), kSaveSlotValid);
    // A comparison of the whole struct also covers the unused tails of the strings and the
    // reserved bytes, which are zero because the sample block starts value-initialised.
    EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);
}

TEST(SaveSlotFormat, DamageIsDetected)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>& header, std::vector<std::uint8_t>& data)> change;
        int expected;
    };
    // Indices below 40 hit the prefix: 0 the magic, 6 and 7 the version digits, 8 the first byte
    // of the header digest, 39 the last of the data digest. In the block, 68 is the first title
    // byte, 790 lies in the seconds and 843 is the last reserved byte.
    const Case cases[] = {
        {"untouched", [](auto&, auto&) {}, kSaveSlotValid},
        {"one byte of the title", [](auto& h, auto&) { h[40 + 68] ^= 1; }, kSaveSlotDamaged},
        {"one byte of the time stamp", [](auto& h, auto&) { h[40 + 790] ^= 0x80; }, kSaveSlotDamaged},
        {"one reserved byte", [](auto& h, auto&) { h[40 + 843] = 7; }, kSaveSlotDamaged},
        {"the header digest", [](auto& h, auto&) { h[8] ^= 1; }, kSaveSlotDamaged},
        {"the data digest", [](auto& h, auto&) { h[39] ^= 1; }, kSaveSlotDamaged},
        {"one byte of the data", [](auto&, auto& d) { d[4] ^= 1; }, kSaveSlotDamaged},
        {"data one byte longer", [](auto&, auto& d) { d.push_back(0); }, kSaveSlotDamaged},
        {"data one byte shorter", [](auto&, auto& d) { d.pop_back(); }, kSaveSlotDamaged},
        {"header of 883 bytes", [](auto& h, auto&) { h.pop_back(); }, kSaveSlotDamaged},
        {"header of 885 bytes", [](auto& h, auto&) { h.push_back(0); }, kSaveSlotDamaged},
        {"wrong magic", [](auto& h, auto&) { h[0] = 'X'; }, kSaveSlotDamaged},
        {"unknown version 0002", [](auto& h, auto&) { h[7] = '2'; }, kSaveSlotDamaged},
        {"version not digits", [](auto& h, auto&) { h[6] = 'x'; }, kSaveSlotDamaged},
        {"empty header", [](auto& h, auto&) { h.clear(); }, kSaveSlotDamaged},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data = kData;
        std::vector<std::uint8_t> bytes = header(sampleBlock(), data);
        c.change(bytes, data);
        SaveSlotBlock out{};
        // A fill that no valid label starts with here shows whether the verifier wrote to the
        // block before it rejected the slot.
        std::memset(&out, 0x5A, sizeof out);
        int state = saveSlotVerify(bytes.data(), bytes.size(), data.data(), data.size(), &out);
        EXPECT_EQ(state, c.expected) << c.what;
        if (state != kSaveSlotValid) {
            EXPECT_EQ(out.label[0], 0x5A) << c.what << ": a damaged slot leaves the caller's block alone";
        }
    }
}

TEST(SaveSlotFormat, VersionZeroDigestCoversTheFirst40BytesOfTheBlock)
{
    std::vector<std::uint8_t> bytes = header(sampleBlock(), kData);
    std::memcpy(bytes.data() + 4, "0000", 4);
    md5_ctx md5;
    md5_init(&md5);
    // Version 0 digests only block bytes 0 to 39, without the key. The result replaces the digest
    // at offset 8, while the data digest at 24 stays as built.
    md5_update(&md5, 40, bytes.data() + 40);
    md5_digest(&md5, 16, bytes.data() + 8);
    EXPECT_EQ(saveSlotVerify(bytes.data(), bytes.size(), kData.data(), kData.size(), nullptr), kSaveSlotValid);

    bytes[40 + 39] ^= 1; // inside the 40 bytes
    EXPECT_EQ(saveSlotVerify(bytes.data(), bytes.size(), kData.data(), kData.size(), nullptr), kSaveSlotDamaged);
    // Flipping the same bit again restores the byte, so the last check sees a single change, at
    // the first byte outside the digest.
    bytes[40 + 39] ^= 1;
    bytes[40 + 40] ^= 1; // beyond them: version 0 never covered it
    EXPECT_EQ(saveSlotVerify(bytes.data(), bytes.size(), kData.data(), kData.size(), nullptr), kSaveSlotValid);
}

TEST(SaveSlotFormat, EmptyDataHasItsOwnDigest)
{
    std::vector<std::uint8_t> bytes(kSaveSlotHeaderSize);
    saveSlotBuildHeader(sampleBlock(), nullptr, 0, bytes.data());
    EXPECT_EQ(saveSlotVerify(bytes.data(), bytes.size(), nullptr, 0, nullptr), kSaveSlotValid);
    EXPECT_EQ(saveSlotVerify(bytes.data(), bytes.size(), kData.data(), kData.size(), nullptr), kSaveSlotDamaged);
}
