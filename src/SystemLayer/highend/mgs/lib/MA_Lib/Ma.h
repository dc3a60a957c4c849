// MA 2D mesh animation: pictures cut into textured quads, layer by layer,
// optionally skinned to a small bone tree, with keyframed patterns, UV
// scrolling, texture cross-fades and one of six physics kinds per layer that
// answers to up to ten force points (pokes, drags, wind).
//
// File (little-endian; every offset from the start of the file):
//   header   0 "MA"   16 texture table  20 texture count  24 group table
//           28 group count  32 bone table  36 bone count
//           40 whole-picture animation block  44 present when not 0
//   texture (780)  0 file name (NUL-ended)  640 width  644 height
//           648 32-bit reference (unused here: bound textures live in
//           the file object)
//   group (180)    32 skip  36 texture number  40 layer table  44 layer count
//   layer (520)    32 depth scale  36 physics amplitude  40 kind 0-5
//           44 s  48 d  52, 56, 60, 64 kind parameters
//           300 vertex table  304 count  312 quad table  316 count
//           324 edge table  328 count  336 flags  348, 352 UV speed
//           356, 360, 364 position offset  368, 372 position scale
//           376 pattern tables  380 count  384 force limit
//           392 animation block (0 none)
//   vertex (64)    0 x  4 y (0..1, texture coordinates)  16 z  20 physics
//           weight  24 eight bone weights  56 eight bone numbers (255 ends)
//   quad (16)      four u32 vertex numbers, drawn as 0,1,3 and 1,2,3
//   edge (8)       two u32 vertex numbers
//   bone (592)     32 animation block (0 none)  40 pivot x, y, z
//           68 parent (-1 none)  76 flags (0x1 breathes, 0x2 swings)
//   pattern table (76, one per animation number)  0 track table  4 count
//   pattern track (76)  0 value slot  4 frame table  8 frame count
//   pattern frame (108) 0 flags (0x1 interpolate)  4 duration  8 next
//           (-1 the following one)  12 four floats
// Animation blocks are the keyframe blocks of the layout library.
//
// Opening checks the whole file before anything reads it: every table and
// block lies inside the file, texture, vertex, bone, parent (no cycles),
// pattern frame and next-frame numbers name what exists, the layers' counts
// together fit the file, and the drawn vertices fit 16-bit indices. A file
// that fails gives no object. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct GptTexture;

constexpr int kMaForceSlots = 10;
constexpr std::uint32_t kMaMaxVertices = 65536;

// Layer flags.
enum : std::uint32_t {
    kMaLayerHasZ = 0x1,
    kMaLayerScrollUV = 0x2,
    kMaLayerTakesForces = 0x4,
    kMaLayerKeepPattern = 0x8,
    kMaLayerSpring3D = 0x10,
    kMaLayerRenormaliseWeights = 0x20,
    kMaLayerUVJumpFades = 0x40,
};

// An opened file: a private copy and the textures bound to its entries.
struct MaFile;

// A force point set by the game (40 bytes).
struct MaForceSlot {
    float force[3];
    std::uint32_t reserved0;
    float x, y; // position in the picture's units
    std::uint32_t reserved1[2];
    float radius;
    std::uint32_t reserved2;
};
static_assert(sizeof(MaForceSlot) == 40);

// One per layer (64 bytes); the draw reads these.
struct MaDrawCommand {
    std::uint32_t layerFlags;
    std::uint32_t firstIndex;
    std::uint32_t indexCount; // 6 a quad
    std::uint32_t firstVertex;
    float crossFade;          // R: the weight of the outgoing picture
    float secondAlpha;
    float alpha;
    float uvOffset[2];
    std::int32_t texture;
    float previousAlpha;
    float secondUVOffset[2];
    std::int32_t secondTexture;
    std::uint32_t textureCount; // 1 single, 2 dual
    std::uint32_t layerOffset;  // of the layer in the file
};
static_assert(sizeof(MaDrawCommand) == 64);

// Where the instance's parts lie (byte offsets from its start) and how many.
struct MaMeasure {
    std::uint32_t size;
    std::uint32_t forceSlotsAt, activeForcesAt, boneStatesAt, boneMatricesAt, boneRenderMatricesAt;
    std::uint32_t layerBlocksAt, kindWorkAt, patternStatesAt, drawCommandsAt;
    std::uint32_t indexBufferAt, vertexBufferAt; // 0 with private buffers
    std::uint32_t forceSlotCount, boneCount, layerCount, vertexCount, indexCount;
};

// Option bits of measure and build.
constexpr std::uint32_t kMaPrivateBuffers = 1;

struct MaInstance;

// ---- files ----------------------------------------------------------------------------------

// A checked private copy of the file, labelled `label`; null when it fails the checks.
MaFile* maFileOpen(const std::uint8_t* data, std::size_t size, const char* label);
void maFileClose(MaFile* file);
bool maFileCheck(const std::uint8_t* data, std::size_t size);
// Binds a texture to entry n; false when the entry does not exist.
bool maFileSetTexture(MaFile* file, std::uint32_t entry, GptTexture* texture);
GptTexture* maFileGetTexture(const MaFile* file, std::uint32_t entry);
std::uint32_t maFileTextureCount(const MaFile* file);
// The file name stored in texture entry n (its first 640 bytes up to a NUL);
// empty for no entry or a name that does not end inside its field.
std::string_view maFileTextureName(const MaFile* file, std::uint32_t entry);
// Moves layer n (counted over all groups) to the position offset (x, y, z):
// the offset its vertices are placed from at the next update. False when
// the layer does not exist.
bool maFileSetLayerOffset(MaFile* file, std::uint32_t layer, float x, float y, float z);

// ---- instances ------------------------------------------------------------------------------

// Measures with private buffers and ten force slots, allocates, builds and
// selects animation 0; null when the allocation or a buffer fails.
MaInstance* maCreateInstance(const MaFile* file);
// Frees the instance; while a queued draw has not run yet, the free waits
// for it.
void maDestroyInstance(MaInstance* instance);
// The instance's size in bytes (and its parts in `out`); 0 for no file.
std::uint32_t maMeasureInstance(const MaFile* file, MaMeasure* out, std::uint32_t options, std::uint32_t forceSlots);
// 1, or 0 when a private buffer cannot be made. `memory` holds the measured size.
int maBuildInstance(const MaFile* file, void* memory, std::uint32_t options, std::uint32_t forceSlots);

void maSetAnimation(MaInstance* instance, std::int32_t number);
// Multiplies every layer's colour by (r, g, b) and its alpha by a, from the
// next queued draw on (1, 1, 1, 1 at build). A layer whose alpha so
// multiplied is below 0.01 is not drawn.
void maSetTint(MaInstance* instance, float r, float g, float b, float a);
void maUpdate(MaInstance* instance);
// Queues the instance's draw on the current gpt pass: 1, or 0 when no
// command could be queued. It draws through the pass's model matrix, as
// 2D primitives do, with its own blend and depth states.
int maDraw(MaInstance* instance);

// Slot n, null for n not below the instance's slot count.
MaForceSlot* maGetForceSlot(MaInstance* instance, std::int32_t n);
void maSetStiffness(MaInstance* instance, float factor);
void maSetDamping(MaInstance* instance, float factor);
void maSetForceLimit(MaInstance* instance, float factor);
// Layers carry no variant table in the files this reads, so no layer
// changes; kept for callers.
void maSelectVariant(MaInstance* instance, std::int32_t key);

const std::uint16_t* maGetIndexBuffer(const MaInstance* instance);
// Five floats a vertex: x, y, z, u, v.
const float* maGetVertexBuffer(const MaInstance* instance);
const MaDrawCommand* maGetDrawCommands(const MaInstance* instance);
const MaMeasure* maGetMeasure(const MaInstance* instance);

// State a caller may read (tests, tools).
std::uint32_t maGetUpdateCount(const MaInstance* instance);
float maGetPhase(const MaInstance* instance);
std::int32_t maGetAnimation(const MaInstance* instance);
std::uint32_t maGetActiveForceCount(const MaInstance* instance);
// The pattern a layer plays (-1 none), layers counted over all groups.
std::int32_t maGetLayerPattern(const MaInstance* instance, std::uint32_t layer);
// Bone n's matrix (16 floats, column-major) and its render matrix.
const float* maGetBoneMatrix(const MaInstance* instance, std::uint32_t bone);
const float* maGetBoneRenderMatrix(const MaInstance* instance, std::uint32_t bone);

// ---- shaders --------------------------------------------------------------------------------

// The two vertex and four fragment programs and the four sets
// "Set_MA_<single 0 / dual 1>_<one 0 / two-layer 1 textures>"; 0 on any failure.
int maCreateShaderSets();
void maReleaseShaderSets();
