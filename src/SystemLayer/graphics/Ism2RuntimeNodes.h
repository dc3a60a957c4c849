// Reading a prepared model's node tree into the runtime's per-instance form:
// the joint transforms animation starts from and node lookup by name for
// attachments.
#pragma once

#include <cstddef>
#include <cstdint>

// One node's pose as stored in the file, per node index (node word 13) and
// per animation track. Rotation angles are in degrees.
struct Ism2RuntimeJointTransform {
    float translation[3] = {};
    std::int32_t matrixIndex = -1; // node word 11: 0 to 129, or -1 for none
    float rotation[3] = {};
    std::int32_t parent = -1; // the parent's node index, -1 for a root
    float scale[3] = {1.0f, 1.0f, 1.0f};
    std::uint32_t nodeType = 0; // 4 or 5
    float rotation2[3] = {}; // applied after the first rotation
};

// Fills transforms[0 .. count) from the nodes of a prepared file: each node at
// its node index, slots no node names keep their defaults. Nodes whose index
// is not below count are skipped. False for a file that is not prepared.
bool ism2FillJointTransforms(const void* file, Ism2RuntimeJointTransform* transforms, std::size_t count);

// The matrix index (node word 11) of the node with that name. False when the
// name is not in the string table, no node has it, or the node has no matrix
// (-1): an attachment to it would have no matrix to follow.
bool ism2FindNodeMatrixIndex(const void* file, const char* name, std::uint32_t* matrixIndex);
