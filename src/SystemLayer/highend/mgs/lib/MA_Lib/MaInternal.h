// What the MA library's translation units share: the file's field offsets,
// the opened file and the instance's records.
#pragma once

#include <cstdint>
#include <cstring>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiAnim.h"

namespace ma {

// Record sizes.
constexpr std::uint32_t kHeaderSize = 48;
constexpr std::uint32_t kTextureSize = 780;
constexpr std::uint32_t kGroupSize = 180;
constexpr std::uint32_t kLayerSize = 520;
constexpr std::uint32_t kVertexSize = 64;
constexpr std::uint32_t kQuadSize = 16;
constexpr std::uint32_t kEdgeSize = 8;
constexpr std::uint32_t kBoneSize = 592;
constexpr std::uint32_t kPatternTableSize = 76;
constexpr std::uint32_t kPatternTrackSize = 76;
constexpr std::uint32_t kPatternFrameSize = 108;

// Header fields.
constexpr std::uint32_t kTextureTable = 16, kTextureCount = 20, kGroupTable = 24, kGroupCount = 28;
constexpr std::uint32_t kBoneTable = 32, kBoneCount = 36, kWholeAnimation = 40, kWholeAnimationPresent = 44;
// Texture entry, group, layer, vertex and bone fields.
constexpr std::uint32_t kTextureName = 0, kTextureNameSize = 640, kTextureWidth = 640, kTextureHeight = 644;
constexpr std::uint32_t kGroupSkip = 32, kGroupTexture = 36, kGroupLayerTable = 40, kGroupLayerCount = 44;
constexpr std::uint32_t kLayerDepthScale = 32, kLayerAmplitude = 36, kLayerKind = 40, kLayerS = 44, kLayerD = 48;
constexpr std::uint32_t kLayerParam52 = 52, kLayerParam56 = 56, kLayerParam60 = 60, kLayerParam64 = 64;
constexpr std::uint32_t kLayerVertexTable = 300, kLayerVertexCount = 304, kLayerQuadTable = 312, kLayerQuadCount = 316;
constexpr std::uint32_t kLayerEdgeTable = 324, kLayerEdgeCount = 328, kLayerFlags = 336;
constexpr std::uint32_t kLayerScrollU = 348, kLayerScrollV = 352, kLayerOffsetX = 356, kLayerOffsetY = 360;
constexpr std::uint32_t kLayerOffsetZ = 364, kLayerScaleX = 368, kLayerScaleY = 372;
constexpr std::uint32_t kLayerPatternTable = 376, kLayerPatternCount = 380, kLayerForceLimit = 384;
constexpr std::uint32_t kLayerAnimation = 392;
constexpr std::uint32_t kVertexX = 0, kVertexY = 4, kVertexZ = 16, kVertexWeight = 20, kVertexBoneWeights = 24;
constexpr std::uint32_t kVertexBones = 56;
constexpr std::uint32_t kBoneAnimation = 32, kBonePivot = 40, kBoneParent = 68, kBoneFlags = 76;
constexpr std::uint8_t kNoBone = 255;
constexpr int kBoneSlots = 8;

inline std::uint32_t u32(const std::uint8_t* p) { return bytes::load_le32(p); }
inline std::int32_t s32(const std::uint8_t* p) { return static_cast<std::int32_t>(bytes::load_le32(p)); }
inline float f32(const std::uint8_t* p)
{
    float value;
    std::uint32_t bits = bytes::load_le32(p);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace ma

// An opened file: its checked copy, the textures bound to its entries, and
// the totals an instance is measured from.
struct MaFile {
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t textureCount;
    GptTexture** textures;
    std::uint32_t groupCount;
    std::uint32_t layerCount;  // over all groups, skipped ones included
    std::uint32_t vertexCount; // over all layers
    std::uint32_t quadCount;
    std::uint32_t boneCount;
    std::uint32_t maxPatternTracks; // of any pattern table of any layer
};

// Physics and animation state of a bone.
struct MaBoneState {
    TiAnimState animation;
    float translation[3];
    float rotation[3];
    float scale[3];
    float follow[2];   // the parent's joint point as followed (swinging bones)
    float swing;       // extra z rotation
    std::uint32_t followed; // follow[] holds a point
};

struct MaPatternTrackState {
    std::int32_t frame;
    std::int32_t counter;
};

// One per layer, in group order.
struct MaLayerBlock {
    std::uint32_t layerOffset;
    std::uint32_t group;
    std::uint32_t firstVertex;
    std::uint32_t vertexCount;
    std::uint32_t firstIndex;
    std::uint32_t quadCount;
    std::uint32_t skipped;
    std::int32_t pattern;        // -1 none
    std::uint32_t patternTracks; // tracks of the current pattern
    float patternValues[2][4];   // slot 0 the UV offset, slot 1 the pattern force
    float uvOffset[2];
    float scroll[2];
    float amplitude;
    float animatedForce[3];
    TiAnimState animation;
};

// Kind work records.
struct MaSpringPoint { // kind 1, one a layer (48 bytes)
    float displacement[3];
    float velocity[3];
    float reserved[6];
};
struct MaMeshVertex { // kind 2, one a vertex (48 bytes)
    float position[3];
    float velocity[3];
    float reserved[6];
};
struct MaSwayPhases { // kind 3, one a layer (8 bytes)
    float phase1, phase2;
};
struct MaVertexSpring { // kinds 4 and 5, one a vertex (64 bytes)
    float displacement[3];
    float velocity[3];
    float previousBase[3];
    std::uint32_t hasPrevious;
    float reserved[6];
};
static_assert(sizeof(MaSpringPoint) == 48 && sizeof(MaMeshVertex) == 48 && sizeof(MaSwayPhases) == 8 &&
              sizeof(MaVertexSpring) == 64);

constexpr std::uint32_t kMaMaxActiveForces = 11;

struct MaInstance {
    std::uint32_t updateCount;
    std::uint32_t stateFlags; // bit 0 animation just selected
    MaForceSlot* forceSlots;
    std::uint32_t forceSlotCount;
    const MaForceSlot** activeForces;
    std::uint32_t activeForceCount;
    const MaFile* file;
    MaMeasure measure;
    std::int32_t animation;
    MaBoneState* bones;
    float* boneMatrices;       // 16 floats a bone
    float* boneRenderMatrices; // with breathing
    float breathing;
    float speed;
    float phase;
    TiAnimState whole;
    float pulse;
    std::uint32_t options;
    std::uint16_t* indices;
    float* vertices; // x, y, z, u, v
    float* positions; // animated positions, 3 floats a vertex
    float stiffnessFactor, dampingFactor, forceLimitFactor;
    MaLayerBlock* layers;
    std::uint8_t* kindWork;
    std::uint32_t* kindWorkAt; // offset of each layer's work in kindWork
    std::uint32_t* patternAt;  // index of each layer's first pattern track state
    MaPatternTrackState* patternStates; // maxPatternTracks a layer
    MaDrawCommand* commands;
    float tint[4]; // colour and alpha multipliers of the draw
    // Draws queued and not yet run; a destroyed instance is freed by the last.
    std::uint32_t queuedDraws;
    std::uint32_t destroyed;
};

namespace ma {

inline const std::uint8_t* layerAt(const MaInstance* instance, const MaLayerBlock& block)
{
    return instance->file->data + block.layerOffset;
}
inline const std::uint8_t* blockAt(const MaFile* file, std::uint32_t offset)
{
    return offset == 0 ? nullptr : file->data + offset;
}

// Physics of one layer: moves its animated positions into the vertex buffer.
void runLayerKind(MaInstance* instance, std::uint32_t layerIndex, const float drivingForce[3]);
// Kind work bytes of a layer (0 for kinds without work).
std::uint32_t kindWorkBytes(std::int32_t kind, std::uint32_t vertexCount);
// Sets up a layer's kind work after its positions exist.
void initLayerKind(MaInstance* instance, std::uint32_t layerIndex);

} // namespace ma
