// The model runtime: one CIsm2RuntimeDatabase per model instance turns a
// prepared ISM2 file into something the renderer draws. Build copies vertex
// and index data into GPU memory, reads every shape's material, and sets up
// the joint transforms animation drives; each frame the scene node hands in
// the camera, colour and blend override, runs the update (animation, then
// the shader parameters) and draws the shapes of the scene's phase.
//
// Every database opens the same named re-entrant mutex
// ("ism2thread_native_mutex"), so all models of the process share one lock:
// a model built on a loader thread keeps the main thread from updating or
// drawing any model meanwhile. The database operations below take the lock
// and do nothing (false, 0, null) when it cannot be had.
//
// Allocations go through the runtime's allocator pair (ism2SetAllocator;
// the engine's default hooks until one is installed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "SystemLayer/graphics/Ism2RuntimeImages.h"
#include "SystemLayer/graphics/Ism2RuntimeNodes.h"

class CShaderSet;
class CTexture;
struct GPUMemHandle;
struct LwMutex;
struct Ism2RuntimeAnimations;

// ---- allocation --------------------------------------------------------------------------

using Ism2AllocHook = void* (*)(std::size_t size, std::size_t alignment, const char* label);
using Ism2FreeHook = void (*)(void* block);
// Installs the pair; false (and nothing changes) when either is null.
bool ism2SetAllocator(Ism2AllocHook alloc, Ism2FreeHook free);
// Zero-filled, 16-byte aligned; null on failure.
void* ism2Alloc(std::size_t size, const char* label);
void ism2Free(void* block);
// count zero-filled records of T, each default-constructed (T is trivially
// destructible: ism2Free releases them); null for count 0 or on failure.
template <class T>
T* ism2New(const char* label, std::size_t count = 1)
{
    // NOLINTNEXTLINE(bugprone-sizeof-expression): sizeof(T) of the element type; T is a pointer type for the tables of pointers
    if (count == 0 || count > SIZE_MAX / sizeof(T))
        return nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): sizeof(T) of the element type; T is a pointer type for the tables of pointers
    T* items = static_cast<T*>(ism2Alloc(sizeof(T) * count, label));
    if (items != nullptr)
        for (std::size_t i = 0; i < count; ++i)
            new (items + i) T();
    return items;
}

// ---- records -------------------------------------------------------------------------

// One UV scroll (U or V) of a material.
struct Ism2UvAnimation {
    float start = 0;
    float minimum = 0;
    float maximum = 0;
    float step = 0;
    float period = 0;
    float value = 0;
    std::uint8_t enabled = 0;
    std::uint16_t wrapMode = 0;   // 0 clamp, 1 loop
    std::uint16_t updateMode = 0; // 0 stepped, 1 continuous
    float timer = 0;
};

// Blend modes of a material (and of the override).
enum : std::int32_t {
    kIsm2BlendNone = 0,
    kIsm2BlendNormal = 1,
    kIsm2BlendAdd = 2,
    kIsm2BlendSubtract = 3,
    kIsm2BlendReverseSubtract = 4,
    kIsm2BlendModeCount = 5,
};

// A shape's material, read from its material's parameters at build.
struct Ism2MaterialBlock {
    const std::uint8_t* material = nullptr;
    const std::uint8_t* effect = nullptr;
    float uvOffset[2] = {};
    CShaderSet* current = nullptr;
    std::int32_t fragmentKind = 0;
    std::uint8_t visible = 1;
    std::uint8_t doubleSided = 0;
    float edgeWidth = 0;
    Ism2UvAnimation u;
    Ism2UvAnimation v;
    float fogFactors[3] = {};
    std::int32_t blendMode = kIsm2BlendNone;
    std::uint32_t sortOrder = 0;
    float ambient[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float emission[4] = {};
    float shininess = 0.3f;
};

// One input set of a shape's binding: per component, the kind-2 vertex block
// that feeds it and the GPU copy of its texture coordinates.
struct Ism2RuntimeVertexInput {
    std::uint32_t count = 0;
    const std::uint8_t** blocks = nullptr;
    GPUMemHandle** buffers = nullptr;
    void** streams = nullptr;
    std::uint32_t* components = nullptr; // component count of each block's coordinates
};

struct Ism2RuntimeShape {
    const std::uint8_t* shape = nullptr;
    const std::uint8_t* indexBuffer = nullptr;
    GPUMemHandle* indexHandle = nullptr;
    void* indices = nullptr;
    std::uint32_t indexCount = 0;
    std::uint32_t indexType = 0; // 5 16-bit, 7 32-bit, else 8-bit (not drawn)
    std::uint32_t inputCount = 0;
    Ism2RuntimeVertexInput* inputs = nullptr;
    Ism2MaterialBlock material;
    CShaderSet* sets[kIsm2BlendModeCount] = {};
    CShaderSet* prepared[kIsm2BlendModeCount] = {};
    CShaderSet* shadowSet = nullptr;
    CShaderSet* shadowPrepared = nullptr;
    CShaderSet* edgeSets[kIsm2BlendModeCount] = {};
    CShaderSet* edgePrepared[kIsm2BlendModeCount] = {};
    CShaderSet* chosenEdge = nullptr;
    std::uint8_t hasEdge = 0;
    Ism2RuntimeShape* previous = nullptr; // the geometry's sorted shape list
    Ism2RuntimeShape* next = nullptr;
};

struct Ism2RuntimeVertexStream {
    const std::uint8_t* staticBlock = nullptr; // kind 1
    GPUMemHandle* staticHandle = nullptr;
    void* staticCopy = nullptr;
    const std::uint8_t* skinBlock = nullptr; // kind 3
    GPUMemHandle* skinHandle = nullptr;
    void* skinCopy = nullptr;
};

struct Ism2RuntimeGeometry {
    const std::uint8_t* geometry = nullptr;
    Ism2RuntimeVertexStream* stream = nullptr;
    std::uint32_t shapeCount = 0;
    Ism2RuntimeShape* shapes = nullptr;
    const void* file = nullptr;
    Ism2RuntimeGeometry* previous = nullptr; // the draw list
    Ism2RuntimeGeometry* next = nullptr;
    Ism2RuntimeShape* head = nullptr; // sorted: opaque first, then by sort order
    Ism2RuntimeShape* tail = nullptr;
};

// Per node: the pose the matrices are built from (rotation as a quaternion).
struct Ism2RuntimeTransformParameter {
    float rotation[4] = {0, 0, 0, 1}; // x, y, z, w
    float translation[3] = {};
    float scale[3] = {1, 1, 1};
    std::uint32_t nodeType = 0;
    std::int32_t matrixIndex = -1;
    std::int32_t parent = -1;
};

constexpr std::uint32_t kIsm2TrackCount = 2;

struct Ism2RuntimeJointTransforms {
    std::uint32_t nodeCount = 0;
    const std::uint8_t* inverseBind = nullptr; // 16-float matrices in the file, or null
    std::uint32_t inverseBindCount = 0;
    GPUMemHandle* jointHandle = nullptr;
    float* jointMatrices = nullptr; // kIsm2MatrixCount × 16
    float* nodeMatrices = nullptr;  // kIsm2MatrixCount × 16
    std::uint32_t trackCount = kIsm2TrackCount;
    Ism2RuntimeJointTransform* tracks[kIsm2TrackCount] = {};
    Ism2RuntimeTransformParameter* parameters = nullptr;
};

struct Ism2RuntimeLight {
    std::uint32_t kind = 0;
    const char* nodeName = nullptr;
    float position[3] = {};
    float direction[3] = {};
    float direction2[3] = {};
    float color[3] = {};
    float values[8] = {}; // keys 2, 3, 4, 7, 5, 6, 8, 10
};

struct Ism2RuntimeLights {
    std::uint32_t count = 0;
    Ism2RuntimeLight* lights = nullptr;
};

struct Ism2RenderParameter {
    float eyePosition[4] = {};
    float eyeDirection[4] = {};
    float modColor[4] = {1, 1, 1, 1};
    float shadowTexInvSize[2] = {};
    std::int32_t blendOverride = 0;
};

struct Ism2RuntimeModel {
    const void* file = nullptr;
    std::uint32_t geometryCount = 0;
    Ism2RuntimeGeometry* geometries = nullptr;
    std::uint32_t textureCount = 0;
    Ism2RuntimeImage* textures = nullptr;
    Ism2RuntimeAnimations* animations = nullptr;
    Ism2RuntimeLights* lights = nullptr;
    float position[3] = {};
    float rotation[3] = {}; // radians
    float scale[3] = {1, 1, 1};
    float matrix[16] = {};
    std::uint8_t shaderSetsBuilt = 0;
    std::uint8_t skinning = 0;
    float animationSpeed = 1;
    float timeFactor = 1;
    Ism2RuntimeGeometry* drawList = nullptr;  // the geometries that have shapes
    Ism2RuntimeJointTransforms* joints = nullptr;
    Ism2RenderParameter* render = nullptr;
    std::uint8_t dirty = 0; // a texture was bound since the last parameter upload
    std::uint8_t instancing = 0;
    std::int32_t drawHookValue = 0;           // instance count
    const void* drawHookPointer = nullptr;    // per-instance matrices
};

// ---- the database --------------------------------------------------------------------

class CIsm2RuntimeDatabase {
public:
    CIsm2RuntimeDatabase() = default;
    virtual ~CIsm2RuntimeDatabase();
    CIsm2RuntimeDatabase(const CIsm2RuntimeDatabase&) = delete;
    CIsm2RuntimeDatabase& operator=(const CIsm2RuntimeDatabase&) = delete;

    // Opens the shared mutex; false when it cannot be made.
    virtual bool init();
    // Release, then closes the mutex.
    virtual void term();
    virtual bool lock();
    virtual void unlock();
    // Builds the model from a prepared file. skinning: copy the skinned
    // vertex block (hardware skinning). False on any failure; the caller
    // releases what was made.
    virtual bool build(const void* file, bool skinning);
    virtual void release();
    // Lock, then the model (null, unlocked, when the lock fails or there is none).
    virtual Ism2RuntimeModel* lockModel();
    virtual void unlockModel(Ism2RuntimeModel** model);
    // The per-frame step: animation, then every shape's shader parameters.
    virtual void update();

    const void* file() const { return file_; }
    Ism2RuntimeModel* model() const { return model_; }
    CIsm2RuntimeDatabase* parentDatabase() const { return parent_; }
    std::uint32_t parentMatrixIndex() const { return parentMatrix_; }
    void setParent(CIsm2RuntimeDatabase* parent, std::uint32_t matrixIndex)
    {
        parent_ = parent;
        parentMatrix_ = matrixIndex;
    }

private:
    LwMutex* mutex_ = nullptr;
    const void* file_ = nullptr;
    Ism2RuntimeModel* model_ = nullptr;
    CIsm2RuntimeDatabase* parent_ = nullptr;
    std::uint32_t parentMatrix_ = 0;
};

std::uint32_t ism2DbGetTextureCount(CIsm2RuntimeDatabase* db);
const char* ism2DbGetTextureName(CIsm2RuntimeDatabase* db, std::uint32_t i);
// Bind a texture to the first entry whose name matches (see
// ism2TextureNameMatches); Once fails on an entry that already has one.
bool ism2DbSetTexture(CIsm2RuntimeDatabase* db, const char* name, CTexture* texture);
bool ism2DbSetTextureOnce(CIsm2RuntimeDatabase* db, const char* name, CTexture* texture);
bool ism2DbSetPosition(CIsm2RuntimeDatabase* db, float x, float y, float z);
bool ism2DbSetRotation(CIsm2RuntimeDatabase* db, float x, float y, float z); // radians
bool ism2DbSetScale(CIsm2RuntimeDatabase* db, float x, float y, float z);
bool ism2DbGetPosition(CIsm2RuntimeDatabase* db, float* out); // x, y, z, 1
bool ism2DbSetEyePosition(CIsm2RuntimeDatabase* db, const float* xyz);
bool ism2DbSetEyeDirection(CIsm2RuntimeDatabase* db, const float* xyz);
bool ism2DbSetModColor(CIsm2RuntimeDatabase* db, float r, float g, float b, float a);
bool ism2DbSetBlendOverride(CIsm2RuntimeDatabase* db, std::int32_t mode);
bool ism2DbSetDrawHook(CIsm2RuntimeDatabase* db, std::int32_t value, const void* pointer);
// The matrix index of the named node; false when the name or node is
// missing or the node has no matrix.
bool ism2DbGetNodeMatrixIndex(CIsm2RuntimeDatabase* db, const char* name, std::uint32_t* index);
// The node matrix at that index, null without joint transforms or past 129.
const float* ism2DbGetNodeMatrix(CIsm2RuntimeDatabase* db, std::uint32_t index);
// Follow the parent's node matrix of that joint; false when the joint is missing.
bool ism2DbAttachToParent(CIsm2RuntimeDatabase* db, CIsm2RuntimeDatabase* parent, const char* jointName);
void ism2DbDetachFromParent(CIsm2RuntimeDatabase* db);
const float* ism2DbGetParentMatrix(CIsm2RuntimeDatabase* db);
// Draws the shapes of the pass: 0 opaque, 1 blended.
void ism2DbDraw(CIsm2RuntimeDatabase* db, std::int32_t pass);

// The model runtime's own shader container (made by the global set-up;
// null before it).
class CShaderContainer;
CShaderContainer* ism2GetShaderContainer();

// ---- materials and shader sets (the material side of the runtime) -------------------------

// Reads a material's parameters into block (defaults first).
void ism2FillMaterialBlock(const void* file, const std::uint8_t* material, Ism2MaterialBlock* block);
// One frame of a UV scroll advanced by x.
void ism2AdvanceUvAnimation(Ism2UvAnimation* animation, float x);
// The light table of a built model; false when an allocation fails.
bool ism2BuildLights(Ism2RuntimeModel* model);
void ism2ReleaseLights(Ism2RuntimeModel* model);
// Makes every shape's shader sets from the runtime's shader container
// (ism2GetShaderContainer); false at the first set that cannot be made (the
// remaining shapes keep none and are not drawn).
bool ism2CreateShaderSets(Ism2RuntimeModel* model, bool instancing);
void ism2ReleaseShaderSets(Ism2RuntimeModel* model);
// Update step: every visible shape's uniforms.
void ism2UploadShaderParameters(Ism2RuntimeModel* model);
// The set names (for tests): "ism2[_instance][_skin]<fragment><blend>_shaderset".
void ism2ShaderSetName(char* out, std::size_t size, bool instancing, bool skinning, std::int32_t fragmentKind,
                       std::int32_t blendMode);
