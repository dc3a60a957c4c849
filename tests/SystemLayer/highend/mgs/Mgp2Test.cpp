// MGP2 files: what opening checks and refuses, the coordinate fix, the
// big-endian conversion and the draw object's time.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/mgs/Mgp2.h"
#include "support/Mgp2Writer.h"

using namespace testsupport;

namespace {

// Builds one part that holds a single polygon over vertices 0, 1 and 2, with vertex 3 as a spare.
// The z values differ from one another, so a check on one offset cannot pass by reading a
// neighbouring vertex or normal.
Mgp2Writer triangle()
{
    Mgp2Writer w;
    w.vertices = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {5, 5, 4}};
    Mgp2Polygon& p = w.polygon({0, 1, 2});
    p.faceNormal = {0, 0, 1};
    p.normals[0] = {0, 0, 1};
    p.normals[2] = {0, 0, 5};
    w.part(0, 1);
    return w;
}

float floatAt(const std::uint8_t* p) { return bytes::loadFloat(p, false); }

TEST(Mgp2Test, OpeningFixesZOnAPrivateCopy)
{
    // The first open must leave these bytes alone, because the second open below reuses them. If
    // the first had negated z in the buffer, the second would turn it back and read +1 instead of
    // -1.
    std::vector<std::uint8_t> bytes = triangle().build();
    const std::vector<std::uint8_t> original = bytes;
    Mgp2Handle* h = mgp2Open(1, bytes.data(), bytes.size());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(bytes, original) << "the caller's data is untouched";
    EXPECT_NE(h->copy, nullptr);
    // Vertices are 12 bytes apart with z at byte 8, so vertex 2 has its z at 12 * 2 + 8 = 32 and 3
    // becomes -3.
    EXPECT_EQ(floatAt(h->vertices + 8), -1.0f);
    EXPECT_EQ(floatAt(h->vertices + 12 * 2 + 8), -3.0f);
    // In a polygon record the face normal starts at 140 and the corner normals at 92, 12 bytes
    // each. The z of normals[2] is at 92 + 24 + 8 = 124, where 5 becomes -5.
    EXPECT_EQ(floatAt(h->polygons + 140 + 8), -1.0f);
    EXPECT_EQ(floatAt(h->polygons + 92 + 12 * 2 + 8), -5.0f);
    EXPECT_EQ(h->partCount, 1u);
    EXPECT_EQ(h->vertexRecords, nullptr);
    EXPECT_EQ(h->one, 1u);
    mgp2Close(h);

    // With 0 as the first argument the handle has no copy and points into the caller's buffer, so
    // that buffer must outlive the handle.
    h = mgp2Open(0, bytes.data(), bytes.size());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->copy, nullptr);
    EXPECT_EQ(floatAt(bytes.data() + (h->vertices - bytes.data()) + 8), -1.0f) << "in place";
    mgp2Close(h);
}

// Stores four little-endian bytes without a range check; at + 4 must not exceed b.size().
void putWord32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { bytes::store_le32(&b[at], v); }

TEST(Mgp2Test, DamagedFilesAreRefused)
{
    const std::vector<std::uint8_t> good = triangle().build();
    // The descriptors are 32 bytes apart from 568, with the count in the first word and the
    // table's offset in the second: parts at 568, polygons at 600, vertices at 632.
    const std::size_t parts = bytes::load_le32(&good[568 + 4]);
    const std::size_t polygons = bytes::load_le32(&good[600 + 4]);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Each entry breaks one rule of a good file. A cut to 1500 bytes ends inside the descriptors,
    // which run to 568 + 32 * 32 = 1592. A vertex table 8 bytes before the end cannot hold four
    // vertices of 12 bytes. A part that starts at polygon 1 with a count of 1 passes the single
    // polygon 0. Vertex index 4 is the first one beyond 0 to 3.
    const Case cases[] = {
        {"shorter than the descriptors", [](auto& b) { b.resize(1500); }},
        {"no magic", [](auto& b) { b[3] = '3'; }},
        {"part table outside", [](auto& b) { putWord32(b, 568 + 4, 0xFFFFFFF0u); }},
        {"more polygons than fit", [](auto& b) { putWord32(b, 600, 0x10000000u); }},
        {"vertex table outside", [](auto& b) { putWord32(b, 632 + 4, static_cast<std::uint32_t>(b.size() - 8)); }},
        {"a part past the polygons", [&](auto& b) { putWord32(b, parts + 524, 1); }},
        {"a huge polygon count", [&](auto& b) { putWord32(b, parts + 528, 0xFFFFFFFFu); }},
        {"five corners", [&](auto& b) { bytes::store_le16(&b[polygons], 5); }},
        {"a vertex index past the vertices", [&](auto& b) { bytes::store_le16(&b[polygons + 4], 4); }},
        {"a fourth corner past the vertices", [&](auto& b) {
             // The corner count must become 4 first, since a triangle has no use for a fourth
             // index. That index lies at 2 + 2 * 3 = 8.
             bytes::store_le16(&b[polygons], 4);
             bytes::store_le16(&b[polygons + 8], 9);
         }},
        // The coordinate fix negates vertex words: over the header or a part
        // they would change ranges already checked.
        {"vertex table over the descriptors", [](auto& b) { putWord32(b, 632 + 4, 568); }},
        {"vertex table over the parts", [&](auto& b) { putWord32(b, 632 + 4, static_cast<std::uint32_t>(parts)); }},
        {"big-endian", [](auto& b) {
             // Reverses the descriptor words and nothing else. Opening has to refuse such a file,
             // as conversion is the separate job of mgp2Swap.
             for (std::size_t at = 568; at < 568 + 1024; at += 4)
                 std::swap(b[at], b[at + 3]), std::swap(b[at + 1], b[at + 2]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case keeps one damage from hiding the next.
        std::vector<std::uint8_t> bad = good;
        c.damage(bad);
        EXPECT_EQ(mgp2Open(1, bad.data(), bad.size()), nullptr);
    }
}

TEST(Mgp2Test, ABigEndianFileIsConvertedOnceAndMatchesItsTwin)
{
    Mgp2Writer w = triangle();
    // The alphas and options add the tables behind descriptors 14 (at 1016) and 15 (at 1048), so
    // the conversion has to reach them too.
    w.vertexAlphas = {0.5f, 1, 1, 1};
    w.withOptions = true;
    w.options = 1;
    w.parts[0].blend = 2;
    w.parts[0].periodU = 2.0f;
    const std::vector<std::uint8_t> little = w.build();
    // The twin: every field the conversion swaps, written big-endian.
    std::vector<std::uint8_t> big = little;
    auto swap32 = [&](std::size_t at) { std::swap(big[at], big[at + 3]), std::swap(big[at + 1], big[at + 2]); };
    auto swap16 = [&](std::size_t at) { std::swap(big[at], big[at + 1]); };
    for (std::size_t at = 512; at < 552; at += 4)
        swap32(at);
    // Three words of each 32-byte descriptor are swapped; the conversion must leave the remaining
    // 20 bytes as they are.
    for (int n = 0; n < 32; ++n)
        for (int k = 0; k < 3; ++k)
            swap32(568 + 32 * n + 4 * k);
    // Offsets are read from little throughout, because the same words in big are already reversed.
    const std::size_t part = bytes::load_le32(&little[568 + 4]);
    for (std::size_t at : {512u, 516u, 520u, 524u, 528u, 532u, 1048u, 1052u, 1056u, 1060u, 1064u, 1076u, 1092u, 1096u,
                           1100u, 1108u})
        swap32(part + at);
    for (std::size_t at : {1068u, 1070u, 1072u, 1074u, 1080u, 1082u, 1084u, 1086u, 1088u, 1090u, 1104u, 1112u})
        swap16(part + at);
    const std::size_t polygon = bytes::load_le32(&little[600 + 4]);
    // These halfwords are the corner count and four vertex indices; the one at 10 must come
    // through unswapped.
    for (std::size_t at = 0; at < 12; at += 2)
        if (at != 10)
            swap16(polygon + at);
    for (std::size_t at = 12; at < 152; at += 4)
        swap32(polygon + at);
    const std::size_t vertices = bytes::load_le32(&little[632 + 4]);
    for (std::size_t at = 0; at < 4 * 12; at += 4)
        swap32(vertices + at);
    const std::size_t records = bytes::load_le32(&little[1016 + 4]);
    // Records are 64 bytes apart and just the first word of each is swapped.
    for (int r = 0; r < 4; ++r)
        swap32(records + 64 * r);
    swap32(bytes::load_le32(&little[1048 + 4]));

    ASSERT_TRUE(mgp2Swap(big.data(), big.size()));
    EXPECT_EQ(big[4], 'B');
    std::vector<std::uint8_t> expected = little;
    // Apart from the mark in byte 4, the converted file must equal the little-endian one byte for
    // byte.
    expected[4] = 'B';
    EXPECT_EQ(big, expected);
    ASSERT_TRUE(mgp2Swap(big.data(), big.size())) << "the mark stops a second pass";
    EXPECT_EQ(big, expected);
}

TEST(Mgp2Test, DrawObjectsStartWhiteAndOpaqueAndTheirTimeReturnsToZeroPastTheLimit)
{
    std::vector<std::uint8_t> bytes = triangle().build();
    Mgp2Handle* h = mgp2Open(1, bytes.data(), bytes.size());
    Mgp2Draw d;
    mgp2InitDraw(&d, h);
    EXPECT_EQ(d.tint[1], 1.0f);
    EXPECT_EQ(d.alpha, 1.0f);
    EXPECT_EQ(d.matrix, nullptr);
    // The first step is kept in full. The next one starts again from zero and still adds its own
    // 5, so the result is neither 0 nor 9000005.
    mgp2AddTime(&d, 9000000.0f);
    EXPECT_EQ(d.time, 9000000.0f);
    mgp2AddTime(&d, 5.0f);
    EXPECT_EQ(d.time, 5.0f);
    mgp2SetFlags(&d, kMgp2DrawScreen, true);
    EXPECT_EQ(d.flags, kMgp2DrawScreen);
    mgp2SetFlags(&d, kMgp2DrawScreen, false);
    EXPECT_EQ(d.flags, 0u);
    // The triangle has part 0 alone, so index 1 is refused.
    EXPECT_FALSE(mgp2SetPartTexture(h, 1, nullptr));
    mgp2Close(h);
}

} // namespace
