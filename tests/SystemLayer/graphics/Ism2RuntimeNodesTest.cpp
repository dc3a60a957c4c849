// The runtime's reading of a model's node tree: joint transforms per node
// index and node lookup by name.
#include "SystemLayer/graphics/Ism2RuntimeNodes.h"

#include <gtest/gtest.h>

#include <vector>

#include "SystemLayer/graphics/Ism2File.h"
#include "support/Ism2Writer.h"

namespace {

using testsupport::buildRigidIsm2;
using testsupport::buildSkinnedIsm2;
using testsupport::Ism2Builder;
using Id = Ism2Builder::Id;
using Word = Ism2Builder::Word;

// Read back through a signed matrix index this is -1, which the tests take as a node without a
// matrix.
constexpr std::uint32_t kNoMatrix = 0xFFFFFFFFu;

// Node header words by name; the rest stay 0.
struct NodeFields {
    // A test sets just the fields it is about by designated initializers; the defaults give a
    // parentless node without child list, transform groups or matrix.
    std::uint32_t type = 4;
    std::uint32_t name = 0;
    Id parent = -1;
    bool childList = false;
    std::uint32_t groups = 0;
    std::uint32_t matrix = kNoMatrix;
    std::uint32_t index = 0;
};

// Ids of children and parent must already exist, so chunks are built innermost first and a parent
// node before its child nodes. The word for groups is written as given and not derived from
// children, so the caller keeps the two in step.
Id node(Ism2Builder& b, const NodeFields& f, const std::vector<Id>& children)
{
    // A negative id can't be referenced, so a node without a parent gets a plain 0 word.
    const Word parent = f.parent < 0 ? Word(0) : Word::ref(f.parent);
    return b.chunk({f.type, 0, static_cast<std::uint32_t>(children.size()), f.name, 0, 0, 0, parent,
                    f.childList ? 1u : 0u, f.groups, 0, f.matrix, 0, f.index, 0, 0},
                   children);
}

// The three floats before the angle stay 0, so the axis a test expects can only come from the
// kind.
Id rotation(Ism2Builder& b, std::uint32_t kind, float degrees)
{
    return b.chunk({kind, 0, Word::f32(0), Word::f32(0), Word::f32(0), Word::f32(degrees)});
}

// Takes its own copy because preparing works on the buffer itself. A failure is recorded with
// EXPECT_TRUE, as gtest's fatal assertions can't be used in a function that returns a value.
std::vector<std::uint8_t> preparedFile(std::vector<std::uint8_t> bytes)
{
    EXPECT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
    return bytes;
}

// The parameter is the byte order the builders write: true for big endian, false for little
// endian.
class Ism2RuntimeNodes : public ::testing::TestWithParam<bool> {};

TEST_P(Ism2RuntimeNodes, RigidModelNodesGiveTheirPoseParentAndMatrixAtTheirIndex)
{
    const std::vector<std::uint8_t> file = preparedFile(buildRigidIsm2(GetParam()));
    Ism2RuntimeJointTransform joints[3];
    ASSERT_TRUE(ism2FillJointTransforms(file.data(), joints, 3));

    const Ism2RuntimeJointTransform& root = joints[0];
    EXPECT_EQ(root.nodeType, 4u);
    EXPECT_EQ(root.matrixIndex, 0);
    EXPECT_EQ(root.parent, -1);
    EXPECT_FLOAT_EQ(root.translation[0], 1.0f);
    EXPECT_FLOAT_EQ(root.translation[1], 2.0f);
    EXPECT_FLOAT_EQ(root.translation[2], 3.0f);
    EXPECT_FLOAT_EQ(root.rotation[0], 0.0f);
    EXPECT_FLOAT_EQ(root.rotation[1], 90.0f);
    EXPECT_FLOAT_EQ(root.rotation[2], 0.0f);
    for (float s : root.scale)
        EXPECT_FLOAT_EQ(s, 2.0f);

    // The lamp has no transform group: defaults, under the root.
    const Ism2RuntimeJointTransform& lamp = joints[1];
    // 129 doesn't fit a signed byte, so an index narrowed to one would show here as -127.
    EXPECT_EQ(lamp.matrixIndex, 129);
    EXPECT_EQ(lamp.parent, 0);
    for (float s : lamp.scale)
        EXPECT_FLOAT_EQ(s, 1.0f);
    for (float t : lamp.translation)
        EXPECT_FLOAT_EQ(t, 0.0f);

    // A slot no node names keeps its defaults.
    EXPECT_EQ(joints[2].matrixIndex, -1);
    EXPECT_EQ(joints[2].nodeType, 0u);
}

TEST_P(Ism2RuntimeNodes, TransformGroupsAfterAChildNodeListAreRead)
{
    const std::vector<std::uint8_t> file = preparedFile(buildSkinnedIsm2(GetParam()));
    Ism2RuntimeJointTransform joints[3];
    ASSERT_TRUE(ism2FillJointTransforms(file.data(), joints, 3));
    EXPECT_EQ(joints[1].nodeType, 5u);
    EXPECT_EQ(joints[1].parent, 0);
    EXPECT_EQ(joints[1].matrixIndex, 1);
    EXPECT_FLOAT_EQ(joints[1].translation[1], 1.0f);
    EXPECT_EQ(joints[0].matrixIndex, -1);
    EXPECT_EQ(joints[2].parent, -1);
}

// Six different angles, one per kind, make a swapped axis or a mix-up of rotation and rotation2
// visible.
TEST_P(Ism2RuntimeNodes, EveryRotationKindFillsItsAxisAndNodesPastTheArrayAreSkipped)
{
    Ism2Builder b(GetParam());
    b.section(33, testsupport::stringTable(b, {"", "spin"}));
    const Id group = b.chunk({91, 0, 6}, {rotation(b, 93, 10), rotation(b, 94, 20), rotation(b, 95, 30),
                                          rotation(b, 103, 40), rotation(b, 104, 50), rotation(b, 105, 60)});
    const Id spin = node(b, {.type = 5, .name = 1, .groups = 1, .matrix = 3, .index = 0}, {group});
    // Index 1 lies past the one-element array below. Its matrix 4 differs from spin's 3, so a
    // write into slot 0 by mistake would fail the last check.
    const Id far = node(b, {.parent = spin, .matrix = 4, .index = 1}, {});
    b.section(3, b.chunk({3, 0, 2, 0, 0}, {spin, far}));
    const std::vector<std::uint8_t> file = preparedFile(b.build());

    Ism2RuntimeJointTransform joint;
    // The node that doesn't fit is skipped without making the whole call fail.
    ASSERT_TRUE(ism2FillJointTransforms(file.data(), &joint, 1));
    EXPECT_FLOAT_EQ(joint.rotation[0], 10.0f);
    EXPECT_FLOAT_EQ(joint.rotation[1], 20.0f);
    EXPECT_FLOAT_EQ(joint.rotation[2], 30.0f);
    EXPECT_FLOAT_EQ(joint.rotation2[0], 40.0f);
    EXPECT_FLOAT_EQ(joint.rotation2[1], 50.0f);
    EXPECT_FLOAT_EQ(joint.rotation2[2], 60.0f);
    EXPECT_EQ(joint.matrixIndex, 3);
}

TEST_P(Ism2RuntimeNodes, NodeLookupByNameAnswersOnlyNodesWithAMatrix)
{
    const std::vector<std::uint8_t> file = preparedFile(buildSkinnedIsm2(GetParam()));
    struct Case {
        const char* name;
        bool found;
        std::uint32_t matrix;
    };
    const Case cases[] = {
        {"joint", true, 1},
        {"root", false, 0},     // matrix -1: nothing to attach to
        {"nowhere", false, 0},  // not in the string table
        {"body.tid", false, 0}, // a string no node is named by
        {"", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        // 77 is a marker no case expects as a matrix: a failed lookup must return false and also
        // leave the output as it was.
        std::uint32_t matrix = 77;
        EXPECT_EQ(ism2FindNodeMatrixIndex(file.data(), c.name, &matrix), c.found) << (c.name ? c.name : "null");
        EXPECT_EQ(matrix, c.found ? c.matrix : 77u) << (c.name ? c.name : "null");
    }
}

// Runs each TEST_P above once per byte order, with the order's name in the test name.
INSTANTIATE_TEST_SUITE_P(ByteOrders, Ism2RuntimeNodes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

// A plain TEST, since the byte order is fixed here. The bytes come straight from the builder
// without ism2PrepareFile, and both readers must refuse them; a null file is refused by the same
// false result.
TEST(Ism2RuntimeNodes, UnpreparedFilesAreRefused)
{
    std::vector<std::uint8_t> bytes = buildRigidIsm2(false);
    Ism2RuntimeJointTransform joint;
    std::uint32_t matrix = 0;
    EXPECT_FALSE(ism2FillJointTransforms(bytes.data(), &joint, 1));
    EXPECT_FALSE(ism2FindNodeMatrixIndex(bytes.data(), "root", &matrix));
    EXPECT_FALSE(ism2FillJointTransforms(nullptr, &joint, 1));
}

} // namespace
