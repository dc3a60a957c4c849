// MGP2 polygon data: small textured meshes drawn through the gpt layer
// without the model runtime.
//
// File (little-endian; offsets from the start):
//     0  "MGP2"      4  byte-order mark ('B' once converted from big-endian)
//   512, 524, 536  three 3-vectors     548  a 32-bit value
//   568  32 table descriptors of 32 bytes: +0 entry count, +4 offset of the
//        table, +8 a value, +12 room for the table's address
// Tables: 0 parts (1144 bytes), 1 polygons (152 bytes), 2 vertex positions
// (x, y, z floats), 14 per-vertex records (64 bytes; the first float is the
// vertex's alpha), 15 the options word (bit 0 depth scaling on screen).
// Part: 524 first polygon  528 polygon count (0: skipped)  532 texture
//   reference  536 textured flag  1070 cull  1080 blend 0-7  1088 depth
//   1090 UV scrolling  1092, 1096 u and v scroll periods in seconds
// Polygon: 0 corner count (3 or 4)  2 four 16-bit vertex indices  12 four
//   (u, v)  44 four (r, g, b)  92 four corner normals  140 face normal
//
// Opening checks the tables against the file: every count and offset (no
// table over the header or another table), each part's polygon range, each
// polygon's corner count (at most 4) and vertex indices. Files must be little-endian: a big-endian file fails the checks.
// Texture references and table addresses are kept in the handle, not in
// the file's 32-bit fields.
#pragma once

#include <cstddef>
#include <cstdint>

struct GptTexture;

constexpr std::size_t kMgp2PartSize = 1144;
constexpr std::size_t kMgp2PolygonSize = 152;
constexpr std::size_t kMgp2VertexSize = 12;
constexpr std::size_t kMgp2VertexRecordSize = 64;
constexpr std::size_t kMgp2DescriptorsAt = 568;
constexpr std::size_t kMgp2DescriptorSize = 32;
constexpr std::size_t kMgp2HeaderSize = kMgp2DescriptorsAt + 32 * kMgp2DescriptorSize;

struct Mgp2Handle {
    std::uint8_t* data;
    std::uint8_t* copy; // the private copy, or null
    std::uint8_t* file;
    const std::uint8_t* parts; // each null when its table has no entries
    const std::uint8_t* polygons;
    std::uint8_t* vertices;
    const std::uint8_t* vertexRecords;
    const std::uint8_t* options;
    std::uint32_t one;
    std::uint32_t partCount;
    std::uint32_t polygonCount;
    std::uint32_t vertexCount;
    std::uint32_t vertexRecordCount;
    GptTexture** textures; // one per part, bound by the upload
};

// Draw object flags.
constexpr std::uint32_t kMgp2DrawScreen = 1;

struct Mgp2Draw {
    Mgp2Handle* handle;
    std::uint32_t flags;
    float time; // frames
    float tint[3];
    float uvOffset[2];
    float alpha;
    const float* matrix; // null: identity
};

// Option bit 0: work on a private copy ("Mgp2File"). The coordinates are
// fixed without byte swapping. Null for a refused file or when memory runs out.
Mgp2Handle* mgp2Open(std::uint32_t options, std::uint8_t* data, std::size_t length);
void mgp2Close(Mgp2Handle* handle);
// Checks the file's tables; false when any lies outside it or names what is not there.
bool mgp2Check(const std::uint8_t* data, std::size_t length);
// Negates z of the vertices and of the face and corner normals (swapping a
// big-endian file first when asked); false for a file that fails the checks.
bool mgp2FixCoordinates(std::uint8_t* data, std::size_t length, bool swap);
// Converts a big-endian file in place once (the mark stops a second pass);
// false when it is no MGP2 file or its swapped tables fail the checks.
bool mgp2Swap(std::uint8_t* data, std::size_t length);
// Binds a texture to part n; false when the part does not exist.
bool mgp2SetPartTexture(Mgp2Handle* handle, std::uint32_t part, GptTexture* texture);

void mgp2InitDraw(Mgp2Draw* object, Mgp2Handle* handle);
void mgp2SetTint(Mgp2Draw* object, float r, float g, float b);
void mgp2SetUVOffset(Mgp2Draw* object, float u, float v);
void mgp2SetAlpha(Mgp2Draw* object, float a);
void mgp2SetFlags(Mgp2Draw* object, std::uint32_t bits, bool on);
void mgp2SetMatrix(Mgp2Draw* object, const float* matrix);
void mgp2AddTime(Mgp2Draw* object, float frames);
void mgp2Draw(const Mgp2Draw* object);
