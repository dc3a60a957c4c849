// ISM2 preparation and accessors over the fixture models and animation, in
// both byte orders.
#include "SystemLayer/graphics/Ism2File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "support/Ism2Writer.h"

namespace {

using testsupport::buildAnimationIsm2;
using testsupport::buildRigidIsm2;
using testsupport::buildSkinnedIsm2;
using testsupport::Ism2Builder;
using Id = Ism2Builder::Id;
using Word = Ism2Builder::Word;
using Fixture = std::vector<std::uint8_t> (*)(bool bigEndian, Ism2Builder* used);
constexpr Fixture kFixtures[] = {buildRigidIsm2, buildSkinnedIsm2, buildAnimationIsm2};

std::vector<std::uint8_t> prepared(Fixture build, bool bigEndian)
{
    std::vector<std::uint8_t> bytes = build(bigEndian, nullptr);
    EXPECT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
    return bytes;
}

float floatAt(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

TEST(Ism2, BothByteOrdersPrepareToTheSameBlockAndPreparingTwiceChangesNothing)
{
    for (Fixture build : kFixtures) {
        std::vector<std::uint8_t> little = prepared(build, false);
        std::vector<std::uint8_t> big = prepared(build, true);
        ASSERT_EQ(little.size(), big.size());
        EXPECT_EQ(big[8], 1); // the storage flag still reads big-endian
        big[8] = 0;
        EXPECT_EQ(little, big);
        big[8] = 1;
        EXPECT_TRUE(ism2IsPrepared(big.data()));
        std::vector<std::uint8_t> again = big;
        EXPECT_TRUE(ism2PrepareFile(again.data(), again.size()));
        EXPECT_EQ(again, big);
    }
}

TEST(Ism2, RigidModelIsFoundWithItsLinks)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::vector<std::uint8_t> bytes = prepared(buildRigidIsm2, bigEndian);
        const void* file = bytes.data();
        EXPECT_TRUE(ism2IsFile(file));
        EXPECT_STREQ(ism2GetString(file, 4), "body.tid");
        EXPECT_EQ(ism2GetString(file, 7), nullptr);
        EXPECT_EQ(ism2FindStringIndex(file, "lamp"), 6u);
        EXPECT_EQ(ism2FindStringIndex(file, ""), 0u); // the first string cannot be found
        EXPECT_EQ(ism2FindStringIndex(file, "missing"), 0u);
        EXPECT_NE(ism2FindSection(file, 999), nullptr);

        // Nodes.
        ASSERT_EQ(ism2GetNodeCount(file), 2u);
        const std::uint8_t* root = ism2FindNodeByName(file, 1);
        const std::uint8_t* lamp = ism2FindNodeByName(file, 6);
        ASSERT_EQ(root, ism2GetNode(file, 0));
        ASSERT_EQ(lamp, ism2GetNode(file, 1));
        EXPECT_EQ(ism2Resolve(file, ism2Word(lamp, 7)), root);
        EXPECT_EQ(ism2Word(lamp, 11), 129u);
        EXPECT_EQ(ism2Word(lamp, 13), 1u);
        EXPECT_EQ(bytes::load_le32(root + 56), 0x11223344u); // word 14 carried as stored
        const std::uint8_t* transforms = ism2Child(file, root, 0);
        ASSERT_EQ(ism2Word(transforms, 0), 91u);
        const std::uint8_t* rotate = ism2Child(file, transforms, 1);
        EXPECT_EQ(ism2Word(rotate, 0), 94u);
        EXPECT_EQ(ism2Float(rotate, 5), 90.0f);
        EXPECT_EQ(ism2Float(ism2Child(file, transforms, 0), 4), 3.0f);

        // The rigid mesh: geometry, binding, material, effect, shape.
        const std::uint8_t* mesh = ism2Child(file, root, 1);
        ASSERT_EQ(ism2Word(mesh, 0), 77u);
        const std::uint8_t* geometry = ism2FindGeometry(file, 100);
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(ism2Resolve(file, ism2Word(mesh, 4)), geometry);
        const std::uint8_t* binding = ism2Child(file, mesh, 0);
        const std::uint8_t* material = ism2FindMaterial(file, 200);
        EXPECT_EQ(ism2Resolve(file, ism2Word(binding, 5)), material);
        EXPECT_EQ(ism2Word(binding + 24 + 4 * 0, 0) != 0, true);
        const std::uint8_t* inputs = ism2Child(file, binding, 0);
        EXPECT_EQ(ism2Word(inputs, 3 + 2), 7u); // record 0, third word: vertex block 7
        EXPECT_EQ(ism2Resolve(file, ism2Word(material, 6)), ism2FindEffect(file, 300));
        const std::uint8_t* shape = ism2Child(file, geometry, 1);
        ASSERT_EQ(ism2Word(shape, 0), 70u);
        EXPECT_EQ(ism2Resolve(file, ism2Word(shape, 4)), binding);

        // Vertex data and indices in the machine's order.
        const std::uint8_t* block = ism2Child(file, geometry, 0);
        EXPECT_EQ(bytes::load_le16(block + 24), 7u);
        const std::uint8_t* position = ism2Resolve(file, ism2Word(block, 7));
        const std::uint8_t* data = ism2Resolve(file, ism2Word(position, 5));
        EXPECT_EQ(floatAt(data + 2 * 16 + 8), 6.0f); // vertex 2, z
        EXPECT_EQ(bytes::load_le16(data + 1 * 16 + 12), testsupport::halfOf(0.5f));
        const std::uint8_t* indexBuffer = ism2Child(file, shape, 0);
        const std::uint8_t* indices = ism2IndexData(file, indexBuffer);
        EXPECT_EQ((indices - static_cast<const std::uint8_t*>(file)) % 16, 0);
        EXPECT_EQ(bytes::load_le16(indices + 4), 2u);

        // Material parameters: texture reference, values, nested values.
        const std::uint8_t* group = ism2Child(file, ism2Child(file, material, 0), 0);
        const std::uint8_t* textureParam = ism2Child(file, group, 0);
        EXPECT_EQ(ism2Resolve(file, ism2Word(textureParam, 5)), ism2FindTextureById(file, 7));
        EXPECT_EQ(ism2FindTextureById(file, 7), ism2GetTextureEntry(file, 0));
        EXPECT_STREQ(ism2GetTextureName(file, 0), "body.tid");
        EXPECT_EQ(ism2GetTextureCount(file), 1u);
        EXPECT_EQ(ism2FindTextureById(file, 8), nullptr);
        EXPECT_EQ(floatAt(ism2Child(file, ism2Child(file, group, 1), 0) + 4), 0.25f);
        const std::uint8_t* inner = ism2Child(file, ism2Child(file, group, 2), 0);
        EXPECT_EQ(ism2Word(ism2Child(file, inner, 0), 0), 42u);

        // Effect block record named by the string table.
        const std::uint8_t* block17 = ism2Child(file, ism2Child(file, ism2FindEffect(file, 300), 0), 0);
        EXPECT_EQ(ism2Word(block17, 3), 2u);
        const std::uint8_t* record = ism2Child(file, block17, 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(ism2Resolve(file, ism2Word(record, 3))), "uColor");
        const std::uint8_t* value = ism2Resolve(file, ism2Word(record, 2));
        EXPECT_EQ(ism2Word(value, 3), 10u);
        EXPECT_EQ(floatAt(ism2Child(file, value, 0)), 1.0f);

        // Lights: the attachment's light and the last parameter with a key.
        ASSERT_EQ(ism2GetLightCount(file), 1u);
        const std::uint8_t* light = ism2GetLight(file, 0);
        EXPECT_EQ(ism2Resolve(file, ism2Word(ism2Child(file, lamp, 0), 4)), light);
        std::uint32_t word2 = 99, count = 0;
        const std::uint32_t* values = ism2FindLightParam(file, light, 1, &word2, &count);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(word2, 0u);
        float first;
        std::memcpy(&first, values, 4);
        EXPECT_EQ(first, 4.0f);
        EXPECT_EQ(ism2FindLightParam(file, light, 2, nullptr, nullptr), nullptr);
        EXPECT_EQ(ism2GetAnimation(file), nullptr);
        EXPECT_EQ(ism2GetAnimationEndFrame(file), 0.0f);
    }
}

TEST(Ism2, SkinnedModelLinksSkinGeometryAndJoints)
{
    for (bool bigEndian : {false, true}) {
        std::vector<std::uint8_t> bytes = prepared(buildSkinnedIsm2, bigEndian);
        const void* file = bytes.data();
        ASSERT_EQ(ism2GetNodeCount(file), 3u);
        const std::uint8_t* root = ism2GetNode(file, 0);
        const std::uint8_t* joint = ism2FindNodeByName(file, 2);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(ism2Word(joint, 0), 5u);
        EXPECT_EQ(ism2Word(joint, 11), 1u);
        EXPECT_EQ(ism2Word(root, 11), 0xFFFFFFFFu);
        EXPECT_EQ(ism2Resolve(file, ism2Word(joint, 7)), root);
        const std::uint8_t* list = ism2ChildAt(file, root, 64, 0);
        EXPECT_EQ(ism2ChildAt(file, list, 12, 0), joint);

        const std::uint8_t* skin = ism2FindSkin(file, 500);
        const std::uint8_t* geometry = ism2FindGeometry(file, 100);
        const std::uint8_t* attachment = ism2Child(file, ism2FindNodeByName(file, 3), 0);
        ASSERT_EQ(ism2Word(attachment, 0), 76u);
        EXPECT_EQ(ism2Resolve(file, ism2Word(attachment, 4)), skin);
        const std::uint8_t* part = ism2Child(file, skin, 0);
        EXPECT_EQ(ism2Resolve(file, ism2Word(part, 4)), geometry);
        EXPECT_EQ(ism2Word(geometry, 6), 2u);
        const std::uint8_t* shape = ism2Child(file, geometry, 2);
        EXPECT_EQ(ism2Resolve(file, ism2Word(shape, 4)), ism2Child(file, attachment, 0));
        EXPECT_EQ(ism2Resolve(file, ism2Word(ism2Child(file, attachment, 0), 5)), ism2FindMaterial(file, 200));
        EXPECT_EQ(ism2Word(ism2Child(file, geometry, 1), 3), 3u); // the skinned vertex block

        const std::uint8_t* matrices = ism2Child(file, part, 0);
        EXPECT_EQ(ism2Word(matrices, 4), 12u);
        EXPECT_EQ(ism2Word(matrices, 5), 16u);
        const std::uint8_t* data = ism2TypedArrayData(file, matrices);
        EXPECT_EQ((data - static_cast<const std::uint8_t*>(file)) % 16, 0);
        EXPECT_EQ(floatAt(data + 64 + 12 * 4), -1.0f);
        EXPECT_EQ(floatAt(data + 64 + 14 * 4), -3.0f);
    }
}

TEST(Ism2, AnimationFramesGroupsAndKeys)
{
    for (bool bigEndian : {false, true}) {
        std::vector<std::uint8_t> bytes = prepared(buildAnimationIsm2, bigEndian);
        const void* file = bytes.data();
        ASSERT_NE(ism2GetAnimation(file), nullptr);
        EXPECT_EQ(ism2GetAnimationStartFrame(file), 0.0f);
        EXPECT_EQ(ism2GetAnimationEndFrame(file), 30.0f);
        EXPECT_EQ(ism2GetAnimationFrameStep(file), 1.0f);
        const std::uint8_t* group = ism2GetSectionEntry(file, kIsm2SectionAnimation, 0);
        EXPECT_STREQ(ism2GetString(file, ism2Word(group, 3)), "joint");
        const std::uint8_t* envelope = ism2Child(file, group, 0);
        EXPECT_EQ(ism2Word(envelope, 11), 3u);
        EXPECT_EQ(ism2Word(envelope, 12), 2u);
        EXPECT_EQ(bytes::load_le32(envelope + 60), 0xABCD0000u); // word 15 carried as stored
        const std::uint8_t* keys = ism2EnvelopeKeys(envelope);
        EXPECT_EQ(ism2Word(keys, 5), 13u);
        const std::uint8_t* halves = ism2TypedArrayData(file, keys);
        EXPECT_EQ(bytes::load_le16(halves + 13 * 2), testsupport::halfOf(30.0f)); // key 1's time
        EXPECT_EQ(bytes::load_le16(halves + 13 * 2 + 2 * 12), testsupport::halfOf(23.0f));
    }
}

TEST(Ism2, VersionsAndUnpreparedBlocks)
{
    struct Case {
        std::uint8_t a, b, c;
        bool accepted;
    } cases[] = {{1, 0, 0, true}, {1, 7, 3, true}, {0, 1, 0, true}, {0, 2, 0, false}, {2, 1, 0, false}, {0, 1, 1, false}};
    for (const Case& c : cases) {
        Ism2Builder b(false);
        b.section(33, b.chunk({33, 0, 0}));
        std::vector<std::uint8_t> bytes = b.build(c.a, c.b, c.c);
        EXPECT_EQ(ism2PrepareFile(bytes.data(), bytes.size()), c.accepted) << int(c.a) << int(c.b) << int(c.c);
    }
    std::vector<std::uint8_t> bytes = buildRigidIsm2(false, nullptr);
    EXPECT_EQ(ism2GetNodeCount(bytes.data()), 0u); // not prepared yet
    EXPECT_EQ(ism2FindSection(nullptr, 3), nullptr);
    EXPECT_FALSE(ism2PrepareFile(nullptr, 0));
    EXPECT_FALSE(ism2PrepareFile(bytes.data(), 31));
    bytes[0] = 'X';
    EXPECT_FALSE(ism2IsFile(bytes.data()));
    EXPECT_FALSE(ism2PrepareFile(bytes.data(), bytes.size()));
}

TEST(Ism2, IndexDataAlignmentLightsOutOfRangeAndUnlinkedReferences)
{
    // An index buffer whose header ends on the alignment boundary: data right after it.
    Ism2Builder b(false);
    Id indices = b.chunk({69, 0, 1, 7, 4});
    b.words(indices, {5});
    Id shape = b.chunk({70, 0, 1, 1, 0xDEAD, 0, 0}, {indices}); // a stored binding word nothing links
    b.section(11, b.chunk({11, 0, 1}, {b.chunk({10, 0, 1, 1, 0, 0, 0, 1}, {shape}, 32)}));
    Id attachment = b.chunk({120, 0, 0, 3, 0xBEEF});
    b.section(3, b.chunk({3, 0, 1, 0, 0}, {b.chunk({4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {attachment})}));
    std::vector<std::uint8_t> bytes = b.build();
    ASSERT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
    const std::uint8_t* chunk = bytes.data() + b.offsetOf(indices);
    EXPECT_EQ(ism2IndexData(bytes.data(), chunk), chunk + 20);
    EXPECT_EQ(bytes::load_le32(chunk + 20), 5u);
    EXPECT_EQ(ism2Word(bytes.data() + b.offsetOf(attachment), 4), 0u); // light 3 of none
    EXPECT_EQ(ism2Word(bytes.data() + b.offsetOf(shape), 4), 0u);      // cleared, not kept
}

TEST(Ism2, EveryChunkKindEnumeratesExactlyTheChildOffsetsOfItsLayout)
{
    // The kinds (and sections) whose layout has a child offset list. Every
    // other chunk the fixtures write (index buffers, envelopes, typed arrays,
    // texture entries, input sets, transform records, attributes, light
    // parameters, 59 and 110 records, the child-node list) has none, even
    // where its word 2 is not 0.
    const std::set<std::uint32_t> listed = {3,  4,  5,  10, 11, 13, 17, 22, 33,  46,  48,  49,  50,  52,  57,  70, 75,
                                            76, 77, 80, 89, 91, 97, 98, 99, 100, 101, 106, 107, 108, 109, 120, 121};
    std::set<std::uint32_t> seen;
    for (Fixture build : kFixtures) {
        for (bool bigEndian : {false, true}) {
            Ism2Builder builder(bigEndian);
            std::vector<std::uint8_t> bytes = build(bigEndian, &builder);
            ASSERT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
            const std::uint8_t* base = bytes.data();
            // Records whose word 0 is a name, key or usage, not a type: the
            // children of parameter blocks (after an optional 109), lights
            // and vertex blocks. Nothing asks them for children.
            std::set<std::uint32_t> records;
            for (const Ism2Builder::Listing& chunk : builder.listings())
                if (chunk.type == 17 || chunk.type == 22 || chunk.type == 89)
                    for (std::uint32_t child : chunk.children)
                        if (ism2Word(base + child, 0) != 109)
                            records.insert(child);
            for (const Ism2Builder::Listing& chunk : builder.listings()) {
                SCOPED_TRACE(testing::Message() << "type " << chunk.type << " at " << chunk.offset);
                const std::uint8_t* at = base + chunk.offset;
                if (records.count(chunk.offset))
                    continue;
                if (!listed.count(chunk.type)) {
                    EXPECT_EQ(ism2Child(base, at, 0), nullptr);
                    continue;
                }
                std::uint32_t count = static_cast<std::uint32_t>(chunk.children.size());
                for (std::uint32_t i = 0; i < count; ++i)
                    EXPECT_EQ(ism2Child(base, at, i), base + chunk.children[i]) << "child " << i;
                EXPECT_EQ(ism2Child(base, at, count), nullptr);
                if (count > 0)
                    seen.insert(chunk.type);
            }
        }
    }
    EXPECT_EQ(seen, listed); // the fixtures hold every listed kind with children
}

TEST(Ism2, VertexBlockWithAHugeVertexCountListsOnlyItsAttributes)
{
    // Stride 0: every vertex shares one element, so the count bounds no data;
    // with vertices of no size the block claims no bytes either.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        Ism2Builder b(bigEndian);
        Id data = b.blob();
        b.floats(data, {1.5f});
        // {usage, components, data type, stride, offset in vertex, data}
        Id attribute = b.chunk({1, 1, 12, 0, 0, Word::ref(data)});
        // {89, word 1, attributes, kind, vertex count, vertex size, u16, u16}
        Id block = b.chunk({89, 0, 1, 1, 0x7FFFFFFFu, 0, Word::pair(0, 0)}, {attribute});
        b.section(11, b.chunk({11, 0, 1}, {b.chunk({10, 0, 1, 100, 0, 0, 1, 0}, {block}, 32)}));
        std::vector<std::uint8_t> bytes = b.build();
        ASSERT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
        const std::uint8_t* base = bytes.data();
        const std::uint8_t* blockAt = base + b.offsetOf(block);
        EXPECT_EQ(ism2Child(base, blockAt, 0), base + b.offsetOf(attribute));
        EXPECT_EQ(ism2Child(base, blockAt, 1), nullptr);
        EXPECT_EQ(floatAt(ism2Resolve(base, ism2Word(ism2Child(base, blockAt, 0), 5))), 1.5f);
    }
}

// The bytes a vertex block's counts claim must be in the file: a static or
// skinned block holds vertex count x vertex size bytes from its first
// attribute's data on, an input-set block component count x vertex count
// half floats of its usage-8 attribute. The attribute itself (stride 0, one
// shared float) always fits, so only the block's claim decides.
TEST(Ism2, VertexBlockCountsMustNotClaimMoreThanTheFileHolds)
{
    struct Case {
        const char* name;
        std::uint32_t kind, vertexCount, vertexSize, usage, components;
        bool accepted;
    } cases[] = {
        {"static block: 3 vertices of 16 bytes in 48 bytes", 1, 3, 16, 0, 1, true},
        {"static block: one byte more than its data", 1, 3, 17, 0, 1, false},
        {"static block: 3 vertices of 118 MB", 1, 3, 0x07100000u, 0, 1, false},
        {"static block: count x size past 32 bits", 1, 0x10000, 0x10000, 0, 1, false},
        {"skinned block: 3 vertices of 118 MB", 3, 3, 0x07100000u, 1, 1, false},
        {"input-set block: 12 vertices of 2 half floats in 48 bytes", 2, 12, 0, 8, 2, true},
        {"input-set block: 13 vertices of 2 half floats", 2, 13, 0, 8, 2, false},
        {"input-set block: 2^31 components", 2, 12, 0, 8, 0x80000000u, false},
        {"input-set block: other usages claim nothing", 2, 0x7FFFFFFFu, 0, 1, 2, true},
    };
    for (const Case& c : cases) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (bigEndian ? ", big-endian" : ", little-endian"));
            Ism2Builder b(bigEndian);
            Id attribute = b.reserve();
            // {89, word 1, attributes, kind, vertex count, vertex size, u16, u16}
            Id block = b.chunk({89, 0, 1, c.kind, c.vertexCount, c.vertexSize, Word::pair(0, 0)}, {attribute});
            b.section(11, b.chunk({11, 0, 1}, {b.chunk({10, 0, 1, 100, 0, 0, 1, 0}, {block}, 32)}));
            Id data = b.blob(); // made last: the 48 bytes that end the file
            b.words(data, std::vector<std::uint32_t>(12, 0));
            // {usage, components, data type, stride, offset in vertex, data}
            b.define(attribute, {c.usage, c.components, 2, 0, 0, Word::ref(data)});
            std::vector<std::uint8_t> bytes = b.build();
            ASSERT_EQ(b.offsetOf(data) + 48u, bytes.size());
            EXPECT_EQ(ism2PrepareFile(bytes.data(), bytes.size()), c.accepted);
        }
    }
}

// A rigid mesh attachment {77, word 1, bindings 0, geometry key 0, geometry}
// and an effect parameter record {name, word 1, value 0, name string} placed
// 4 bytes into it, so that the attachment's geometry word is the record's
// name word. The shared words are 0, the same in either byte order.
std::vector<std::uint8_t> attachmentUnderRecord(bool bigEndian, bool nameIsTheGeometry, Ism2Builder& b)
{
    Id geometry = b.chunk({10, 0, 0, 0, 0, 0, 0, 0});
    Id name = geometry; // its first bytes read as a string too
    if (!nameIsTheGeometry) {
        name = b.blob();
        b.text(name, "uColor");
    }
    b.section(33, b.chunk({33, 0, 1}, {name}));
    b.section(11, b.chunk({11, 0, 1}, {geometry}));
    Id attachment = b.chunk({77, 0, 0, 0, 0});
    b.section(3, b.chunk({3, 0, 1, 0, 0}, {b.chunk({4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {attachment})}));
    Id block = b.chunk({17, 0, 1, 2, 0, 0, 0, 0}, {b.inside(attachment, 4)});
    Id effect = b.chunk({99, 0, 1, 300, 2, 0, 0, 0, 0, 0, 0}, {b.chunk({57, 0, 1, 0}, {block})});
    b.section(98, b.chunk({98, 0, 1}, {effect}));
    return b.build();
}

TEST(Ism2, OverlappingChunksMustGiveASharedReferenceWordOneTarget)
{
    struct Case {
        const char* name;
        bool nameIsTheGeometry;
        bool accepted;
    } cases[] = {{"geometry and name string differ", false, false}, {"both are the geometry", true, true}};
    for (const Case& c : cases) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (bigEndian ? ", big-endian" : ", little-endian"));
            Ism2Builder b(bigEndian);
            std::vector<std::uint8_t> bytes = attachmentUnderRecord(bigEndian, c.nameIsTheGeometry, b);
            EXPECT_EQ(ism2PrepareFile(bytes.data(), bytes.size()), c.accepted);
            EXPECT_EQ(ism2IsPrepared(bytes.data()), c.accepted);
            if (!c.accepted)
                continue;
            const std::uint8_t* base = bytes.data();
            const std::uint8_t* geometry = ism2FindGeometry(base, 0);
            const std::uint8_t* attachment = ism2Child(base, ism2GetNode(base, 0), 0);
            const std::uint8_t* record = ism2Child(base, ism2Child(base, ism2Child(base, ism2FindEffect(base, 300), 0), 0), 0);
            ASSERT_EQ(record, attachment + 4);
            EXPECT_EQ(ism2Resolve(base, ism2Word(attachment, 4)), geometry);
            EXPECT_EQ(ism2Resolve(base, ism2Word(record, 3)), geometry);
        }
    }

    // Not an overlap: one field that linking fills twice keeps the later
    // value (two nodes attach one geometry, each with its own binding of
    // shape 1; the shape keeps the second node's binding).
    for (bool bigEndian : {false, true}) {
        Ism2Builder b(bigEndian);
        Id indices = b.chunk({69, 0, 1, 7, 0});
        b.words(indices, {0});
        Id shape = b.chunk({70, 0, 1, 1, 0, 0, 0}, {indices});
        b.section(11, b.chunk({11, 0, 1}, {b.chunk({10, 0, 1, 100, 0, 0, 0, 1}, {shape}, 32)}));
        std::vector<Id> bindings, nodes;
        for (std::uint32_t n = 0; n < 2; ++n) {
            bindings.push_back(b.chunk({75, 0, 0, 1, 200, 0}));
            Id mesh = b.chunk({77, 0, 1, 100, 0}, {bindings.back()});
            nodes.push_back(b.chunk({4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, n, 0, n, 0, 0}, {mesh}));
        }
        b.section(3, b.chunk({3, 0, 2, 0, 0}, nodes));
        std::vector<std::uint8_t> bytes = b.build();
        ASSERT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
        EXPECT_EQ(ism2Word(bytes.data() + b.offsetOf(shape), 4), b.offsetOf(bindings[1]));
    }
}

// Damaged files: each must fail to prepare (the test runs under the sanitizers).
TEST(Ism2, DamagedFilesFail)
{
    auto word = [](std::vector<std::uint8_t>& bytes, const std::uint8_t* at, std::size_t index, std::uint32_t value) {
        std::size_t offset = static_cast<std::size_t>(at - bytes.data()) + 4 * index;
        bytes::store_le32(bytes.data() + offset, value);
    };
    // Locate chunks through a prepared copy, then damage the stored file.
    std::vector<std::uint8_t> reference = prepared(buildRigidIsm2, false);
    auto offsetOf = [&](const std::uint8_t* p) { return static_cast<std::size_t>(p - reference.data()); };
    std::size_t lamp = offsetOf(ism2GetNode(reference.data(), 1));
    std::size_t geometry = offsetOf(ism2FindGeometry(reference.data(), 100));
    std::size_t material = offsetOf(ism2FindMaterial(reference.data(), 200));
    std::size_t vertexBlock = offsetOf(ism2Child(reference.data(), reference.data() + geometry, 0));
    std::size_t attribute = bytes::load_le32(reference.data() + vertexBlock + 28);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    } cases[] = {
        {"matrix index 130", [&](auto& b) { word(b, b.data() + lamp, 11, 130); }},
        {"node index past the node count", [&](auto& b) { word(b, b.data() + lamp, 13, 2); }},
        {"parent not a node", [&](auto& b) { word(b, b.data() + lamp, 7, static_cast<std::uint32_t>(geometry)); }},
        {"parent outside the file", [&](auto& b) { word(b, b.data() + lamp, 7, 0xFFFFFF00u); }},
        {"node child outside the file", [&](auto& b) { word(b, b.data() + lamp, 16, 0x7FFFFFFFu); }},
        {"node child in the header", [&](auto& b) { word(b, b.data() + lamp, 16, 8); }},
        {"node children fewer than announced", [&](auto& b) { word(b, b.data() + lamp, 10, 2); }},
        {"child count past the file", [&](auto& b) { word(b, b.data() + lamp, 2, 0x40000000u); }},
        {"geometry child of the wrong type", [&](auto& b) { word(b, b.data() + geometry, 6, 2); }},
        {"vertex data past the end", [&](auto& b) { word(b, b.data() + attribute, 3, 0x10000000u); }},
        {"vertex count huge", [&](auto& b) { word(b, b.data() + vertexBlock, 4, 0xFFFFFFFFu); }},
        {"vertex size huge", [&](auto& b) { word(b, b.data() + vertexBlock, 5, 0x07100000u); }},
        {"material child of the wrong type", [&](auto& b) { word(b, b.data() + material, 7, static_cast<std::uint32_t>(lamp)); }},
        {"section count past the file", [&](auto& b) { word(b, b.data(), 5, 0x10000000u); }},
        {"no effect list", [&](auto& b) {
             for (std::uint32_t s = 0; s < bytes::load_le32(b.data() + 20); ++s)
                 if (bytes::load_le32(b.data() + 32 + 8 * s) == 98)
                     word(b, b.data(), 8 + 2 * s, 1000);
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = buildRigidIsm2(false, nullptr);
        c.damage(bytes);
        EXPECT_FALSE(ism2PrepareFile(bytes.data(), bytes.size())) << c.name;
        EXPECT_FALSE(ism2IsPrepared(bytes.data())) << c.name;
    }
    // Every cut of both fixtures fails cleanly.
    for (bool bigEndian : {false, true}) {
        std::vector<std::uint8_t> whole = buildSkinnedIsm2(bigEndian, nullptr);
        for (std::size_t length = 0; length < whole.size(); length += 3) {
            std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            cut.resize(length + 1); // keeps data() non-null
            EXPECT_FALSE(ism2PrepareFile(cut.data(), length)) << length;
        }
    }
}

TEST(Ism2, BigEndianFileThatFailsToLinkIsNotTurnedAroundAgain)
{
    // Without its effect list the material cannot be linked: the file is
    // converted and checked, then refused; preparing it again refuses it the
    // same way and leaves its words in the machine's order.
    std::vector<std::uint8_t> bytes = buildRigidIsm2(true, nullptr);
    std::uint32_t sections = bytes::load_be32(bytes.data() + 20);
    for (std::uint32_t s = 0; s < sections; ++s)
        if (bytes::load_be32(bytes.data() + 32 + 8 * s) == 98)
            bytes::store_be32(bytes.data() + 32 + 8 * s, 1000);
    EXPECT_FALSE(ism2PrepareFile(bytes.data(), bytes.size()));
    std::vector<std::uint8_t> first = bytes;
    EXPECT_EQ(bytes::load_le32(bytes.data() + 20), sections);
    EXPECT_FALSE(ism2PrepareFile(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, first);
}

} // namespace
