// Drawable ISM2 models and animations for the model runtime's tests, written
// from named fields over Ism2Builder.
//
// A model is one geometry (key 100) whose static vertex block holds, per
// vertex (48 bytes): position f32 x3 (usage 0), normal f32 x3 plus u (usage
// 2), tangent f32 x3 plus v (usage 14), colour u8 x4 (usage 3). A skinned
// model adds a skinned block (20 bytes a vertex): weights f32 x4 (usage 1),
// joint matrix indices u8 x4 (usage 7), and skin 500 whose one part holds the
// inverse bind matrices. Nodes come in the given order; the mesh hangs on the
// node named by meshNode (a rigid attachment, or a skinned one for a skinned
// model). Each shape binds its material by key; each material (effect key =
// material key + 1000, an effect of kind 2) binds its texture id, when it has
// one, as "AlbedoTexture1".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Ism2TestVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{0, 0, 1};
    std::array<float, 3> tangent{1, 0, 0};
    std::array<float, 2> uv{};
    std::array<std::uint8_t, 4> colour{255, 255, 255, 255};
    std::array<float, 4> weights{1, 0, 0, 0};
    std::array<std::uint8_t, 4> joints{};
};

// A material parameter: kind and its value words (floats or integers).
struct Ism2TestParameter {
    std::uint32_t kind;
    std::vector<float> floats;             // used when words is empty
    std::vector<std::uint32_t> words = {};
};

struct Ism2TestMaterial {
    std::uint32_t key = 200;
    std::int32_t textureId = -1; // the texture entry bound as "AlbedoTexture1", -1 for none
    std::vector<Ism2TestParameter> parameters;
};

struct Ism2TestShape {
    std::uint32_t key = 1;
    std::uint32_t materialKey = 200;
    std::vector<std::uint16_t> indices;
};

struct Ism2TestNode {
    std::string name;
    std::int32_t parent = -1; // index into the node list
    std::int32_t matrixIndex = -1;
    bool joint = false; // a skinning joint (type 5)
    std::array<float, 3> translation{};
    std::array<float, 3> rotation{}; // degrees about X, Y, Z
    std::array<float, 3> scale{1, 1, 1};
};

struct Ism2TestTexture {
    std::uint32_t id;
    std::string name;
};

struct Ism2TestModel {
    std::vector<Ism2TestVertex> vertices;
    std::vector<Ism2TestShape> shapes;
    std::vector<Ism2TestMaterial> materials;
    std::vector<Ism2TestTexture> textures;
    std::vector<Ism2TestNode> nodes;
    std::string meshNode;
    bool skinned = false;
    // Per joint matrix index: 16 floats (math library layout); empty for none.
    std::vector<std::array<float, 16>> inverseBind;
};

std::vector<std::uint8_t> writeIsm2Model(const Ism2TestModel& model, bool bigEndian = false);

// One envelope: keys of {time, then four control values per channel}.
struct Ism2TestEnvelope {
    std::uint32_t interpolation = 1;
    std::uint32_t targetKind = 1;
    std::uint32_t channels = 1;
    std::vector<std::vector<float>> keys;
};

struct Ism2TestGroup {
    std::string target;
    std::vector<Ism2TestEnvelope> envelopes;
};

struct Ism2TestAnimation {
    float start = 0;
    float end = 30;
    float step = 1;
    std::vector<Ism2TestGroup> groups;
};

std::vector<std::uint8_t> writeIsm2Animation(const Ism2TestAnimation& animation, bool bigEndian = false);

// A square of side 2 facing +z at the origin (four vertices, two triangles)
// with uv (0,0) top left to (1,1) bottom right.
std::vector<Ism2TestVertex> squareVertices(float half = 1.0f);
std::vector<std::uint16_t> squareIndices(std::uint16_t first = 0);
// That square with the given half side as a model of one node: shape 1 in
// material 200, which binds the first of the named textures (none when none
// are named).
Ism2TestModel texturedSquare(float half, const std::vector<std::string>& textures);

// A box from (-halfX, bottom, -halfZ) to (halfX, top, halfZ) as a model of
// one node: its top, its four sides and, when it stands above the ground
// (bottom above 0), its underside, each facing out, with each face's uv over
// the whole texture; shape 1 in material 200 binds the first of the named
// textures.
Ism2TestModel texturedBox(float halfX, float halfZ, float bottom, float top, const std::vector<std::string>& textures);

// A strip of width 1 from y = -1 to 1 skinned to two joints: the lower half
// on joint "upper" (origin (0, -1)) under "root", the top edge on joint
// "lower" (origin (0, 0)); front faces only, normals along +z, no texture or
// material.
Ism2TestModel skinnedStrip();
// The strip's "lower" joint turning by 90 degrees over 30 frames.
Ism2TestAnimation bendLower();

} // namespace testsupport
