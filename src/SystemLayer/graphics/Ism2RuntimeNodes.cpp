/*
 * Turns the node tree of a prepared file into a flat array of poses and looks up a node's matrix
 * by name. For the poses, each node is reset to defaults, given its header words, and then changed
 * by the transform records found in its groups. Both entry points refuse an unprepared file before
 * they read any node.
 */
#include "SystemLayer/graphics/Ism2RuntimeNodes.h"

#include "SystemLayer/graphics/Ism2File.h"


namespace {

// Node header words.
constexpr std::size_t kNodeName = 3;
constexpr std::size_t kNodeParent = 7;
constexpr std::size_t kNodeHasChildList = 8;
constexpr std::size_t kNodeGroupCount = 9;
constexpr std::size_t kNodeMatrixIndex = 11;
constexpr std::size_t kNodeIndex = 13;

constexpr std::uint32_t kTransformGroup = 91;
constexpr std::uint32_t kNoMatrix = 0xFFFFFFFFu;

void readXyz(const std::uint8_t* record, float* out)
{
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = ism2Float(record, 2 + i);
}

// Transform records: {kind, word 1, x, y, z} for translation and scale,
// {kind, word 1, a, b, c, angle} for the rotations, the angle in degrees.
void applyTransformRecord(const std::uint8_t* record, Ism2RuntimeJointTransform& out)
{
    const std::uint32_t kind = ism2Word(record, 0);
    switch (kind) {
    case 20:
        readXyz(record, out.translation);
        break;
    case 21:
        readXyz(record, out.scale);
        break;
    case 93:
    case 94:
    case 95:
        // The kind alone picks the axis slot, so 94 writes rotation[1]; a, b and c in words 2 to 4
        // are not read.
        out.rotation[kind - 93] = ism2Float(record, 5);
        break;
    case 103:
    case 104:
    case 105:
        out.rotation2[kind - 103] = ism2Float(record, 5);
        break;
    default:
        break;
    }
}

void fillNode(const void* file, const std::uint8_t* node, Ism2RuntimeJointTransform& out)
{
    out = Ism2RuntimeJointTransform{};
    // The file's 0xFFFFFFFF for no matrix becomes -1 through this cast.
    out.matrixIndex = static_cast<std::int32_t>(ism2Word(node, kNodeMatrixIndex));
    out.nodeType = ism2Word(node, 0);
    if (const std::uint8_t* parent = ism2Resolve(file, ism2Word(node, kNodeParent)))
        out.parent = static_cast<std::int32_t>(ism2Word(parent, kNodeIndex));

    // Children: the child-node list when flagged, then the transform groups.
    const std::uint32_t first = ism2Word(node, kNodeHasChildList) == 1 ? 1u : 0u;
    const std::uint32_t groups = ism2Word(node, kNodeGroupCount);
    // The child list, when present, takes child 0 and is not part of the group count: with it and
    // three groups, children 1, 2 and 3 are visited.
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint8_t* group = ism2Child(file, node, first + g);
        if (group == nullptr || ism2Word(group, 0) != kTransformGroup)
            continue;
        // There is no record count to go by; the first null child ends the loop. If a kind occurs
        // twice, the later record wins.
        for (std::uint32_t r = 0; const std::uint8_t* record = ism2Child(file, group, r); ++r)
            applyTransformRecord(record, out);
    }
}

} // namespace

bool ism2FillJointTransforms(const void* file, Ism2RuntimeJointTransform* transforms, std::size_t count)
{
    if (!ism2IsPrepared(file))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        transforms[i] = Ism2RuntimeJointTransform{};
    const std::uint32_t nodes = ism2GetNodeCount(file);
    for (std::uint32_t i = 0; i < nodes; ++i) {
        const std::uint8_t* node = ism2GetNode(file, i);
        if (node == nullptr)
            continue;
        const std::uint32_t index = ism2Word(node, kNodeIndex);
        // The slot comes from the node's own index word, not from i, because parent links use that
        // same numbering. Should two nodes share an index, the later one replaces the earlier.
        if (index < count)
            fillNode(file, node, transforms[index]);
    }
    return true;
}

bool ism2FindNodeMatrixIndex(const void* file, const char* name, std::uint32_t* matrixIndex)
{
    if (name == nullptr || !ism2IsPrepared(file))
        return false;
    const std::uint32_t nameIndex = ism2FindStringIndex(file, name);
    // Index 0 is the lookup's answer for a name that was not found.
    if (nameIndex == 0)
        return false;
    const std::uint8_t* node = ism2FindNodeByName(file, nameIndex);
    if (node == nullptr)
        return false;
    const std::uint32_t index = ism2Word(node, kNodeMatrixIndex);
    if (index == kNoMatrix)
        return false;
    if (matrixIndex != nullptr)
        *matrixIndex = index;
    return true;
}
