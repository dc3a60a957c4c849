// Instanced models, camera-facing icons and the map's item icons.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GameLayer/model/Model.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapModel.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr std::size_t kMatrixBytes = 16 * sizeof(float);

struct ItemIconSet {
    CMdlIcon icons[kItemIconCount];
    GptTexture* textures[kItemIconTextures];
    std::int32_t textureCount;
    std::int32_t texturesLoaded;
    std::int32_t counter;
    float height;
};
ItemIconSet g_itemIcons{};

} // namespace

// ---- CMdlInst -----------------------------------------------------------------------------

CMdlInst::~CMdlInst()
{
    if (getModelWork()->obj != nullptr)
        sys3dRemoveModelFromScene(getModelWork());
    CModel::init();
    releaseBuffer();
}

// matrices_ points into the buffer, so it is nulled together with it; addInstance and
// instanceMatrix then refuse work.
void CMdlInst::releaseBuffer()
{
    if (buffer_ == nullptr)
        return;
    gpuMemFree(buffer_);
    gpuMemDestroyHandle(&buffer_);
    matrices_ = nullptr;
    count_ = 0;
}

// A buffer already there is kept whatever its size; setCapacity therefore belongs before the first
// init, or between release and the next one.
int CMdlInst::init()
{
    if (buffer_ != nullptr)
        return 1;
    // The product is formed in 64 bits because the allocator takes 32: capacity 100 gives 6400
    // bytes, while 67108864 gives exactly 2^32 and is refused. A capacity of 0 or below gives 0
    // bytes and fails too.
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity_ > 0 ? capacity_ : 0) * kMatrixBytes;
    // The tests run left to right, handle, memory, address, and stop at the first failure; release
    // then undoes whatever part was done.
    if (bytes == 0 || bytes > 0xFFFFFFFFu || !gpuMemCreateHandle(&buffer_) ||
        !gpuMemAlloc(static_cast<std::uint32_t>(bytes), buffer_, bufferKind_) ||
        (matrices_ = static_cast<float*>(gpuMemAddress(buffer_, 2))) == nullptr) {
        release();
        return 0;
    }
    count_ = 0;
    CModel::init();
    return 1;
}

void CMdlInst::release()
{
    if (getModelWork()->obj != nullptr)
        sys3dRemoveModelFromScene(getModelWork());
    CModel::init();
    releaseBuffer();
}

// Draws nothing itself: it hands the object the current count and matrices, so instances added
// afterwards are not in the count until the next call.
void CMdlInst::draw()
{
    ism2ObjSetDrawHook(getModelWork()->obj, count_, matrices_);
}

// Each call adds one more unturned copy; it does not move an earlier one.
void CMdlInst::setPosition(float x, float y, float z) { addInstance(x, y, z, 0.0f); }

void CMdlInst::setCapacity(std::int32_t capacity, std::int32_t bufferKind)
{
    capacity_ = capacity;
    bufferKind_ = bufferKind == 1 ? 1 : 0;
}

// Without a buffer, or once count_ reaches the capacity, the instance is dropped without a sign to
// the caller.
void CMdlInst::addInstance(float x, float y, float z, float angle)
{
    if (matrices_ == nullptr || count_ >= capacity_)
        return;
    float rotation[16];
    float translation[16];
    m4MakeRotationY(rotation, angle);
    m4MakeTranslation(translation, Vec3{x, y, z});
    // Turned first, then moved: the math library multiplies the other way round.
    m4Mul(matrices_ + static_cast<std::size_t>(count_) * 16, translation, rotation);
    ++count_;
}

// The hook is reset as well, since the object would otherwise keep the count and matrix pointer
// from the last draw.
void CMdlInst::clearInstances()
{
    count_ = 0;
    ism2ObjSetDrawHook(getModelWork()->obj, 0, nullptr);
}

void CMdlInst::resetInstances()
{
    Sys3dModel* work = getModelWork();
    // The model stands in the scene once however often it is reset: the
    // scene keeps a node added twice twice, and the release takes one out,
    // leaving the other to a freed model (the map icons' instances are reset
    // at every floor change).
    sys3dRemoveModelFromScene(work);
    sys3dAddModelToScene(work);
    ism2ObjSetPosition(work->obj, 0, 0, 0);
    ism2ObjSetRotation(work->obj, 0, 0, 0);
    ism2ObjSetScale(work->obj, 1, 1, 1);
    clearInstances();
}

const float* CMdlInst::instanceMatrix(std::int32_t i) const
{
    return i >= 0 && i < count_ && matrices_ != nullptr ? matrices_ + static_cast<std::size_t>(i) * 16 : nullptr;
}

// ---- CMdlIcon ------------------------------------------------------------------------------

int CMdlIcon::init()
{
    texture = nullptr;
    position[0] = position[1] = position[2] = 0;
    inUse = 0;
    shown = 0;
    left = top = right = bottom = 0;
    return 1;
}

void CMdlIcon::setPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

// Takes the texture part as corner and size but stores edges: x 0.25 with width 0.5 gives left
// 0.25, right 0.75. Setting inUse here is what claims the slot that itemIconFindFree offered.
void CMdlIcon::iconSetup(GptTexture* iconTexture, float x, float y, float width, float height)
{
    texture = iconTexture;
    inUse = 1;
    shown = 1;
    left = x;
    top = y;
    right = x + width;
    bottom = y + height;
}

// The square's corners in the camera plane, turned by the camera's matrix
// so that it always faces the camera, then moved to the icon.
void CMdlIcon::draw()
{
    static constexpr float kCorners[4][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}};
    const float uv[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const float* m = mapCamGetMatrix();
    GptVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float cx = kCorners[i][0];
        const float cy = kCorners[i][1];
        // The corner is a row vector with z 0, so rows 0 and 1 of the matrix turn it and row 3 is
        // added. With an identity matrix and the icon at (2, 1, 5), the first corner lands at
        // (1.7, 0.7, 5).
        vertices[i] = GptVertex{cx * m[0] + cy * m[4] + m[12] + position[0],
                                cx * m[1] + cy * m[5] + m[13] + position[1],
                                cx * m[2] + cy * m[6] + m[14] + position[2],
                                1.0f,
                                1.0f,
                                1.0f,
                                1.0f,
                                1.0f,
                                uv[i][0],
                                uv[i][1]};
    }
    gptDrawPrim(kGptTriangleFan, vertices, 2, texture);
}

// ---- the map's item icons ------------------------------------------------------------------

void itemIconsLoadTextures()
{
    if (g_itemIcons.texturesLoaded != 0)
        return;
    // Kind 0 has no picture; itemIconTexture sends bad kinds here, so they read null.
    g_itemIcons.textures[0] = nullptr;
    for (int kind = 1; kind < kItemIconTextures; ++kind) {
        char path[64];
        std::snprintf(path, sizeof path, "/vorlanth/Texture/itemicon/item_%02d.tid", kind);
        g_itemIcons.textures[kind] = gptCreateTextureLoadTidNormal(kArchiveGame, path, nullptr, 2, 0);
    }
    g_itemIcons.textureCount = kItemIconTextures;
    g_itemIcons.texturesLoaded = 1;
}

GptTexture* itemIconTexture(int kind)
{
    if (kind < 0 || kind >= g_itemIcons.textureCount)
        kind = 0;
    return g_itemIcons.textures[kind];
}

// Only looks: the slot stays free until iconSetup marks it, so two calls in a row return the same
// index.
int itemIconFindFree()
{
    for (int i = 0; i < kItemIconCount; ++i)
        if (g_itemIcons.icons[i].inUse == 0)
            return i;
    return -1;
}

CMdlIcon* itemIconGet(int index)
{
    return index >= 0 && index < kItemIconCount ? &g_itemIcons.icons[index] : nullptr;
}

// The textures survive this; itemIconsReset is what forgets them and lets them load again.
void itemIconsInit()
{
    for (CMdlIcon& icon : g_itemIcons.icons)
        icon.init();
    g_itemIcons.counter = 0;
    g_itemIcons.height = 0;
}

void itemIconsRelease()
{
    for (CMdlIcon& icon : g_itemIcons.icons)
        icon.release();
}

void itemIconsReset()
{
    for (CMdlIcon& icon : g_itemIcons.icons)
        icon.init();
    for (GptTexture*& texture : g_itemIcons.textures)
        texture = nullptr;
    g_itemIcons.textureCount = 0;
    g_itemIcons.texturesLoaded = 0;
    g_itemIcons.counter = 0;
    g_itemIcons.height = 0;
}

// The icons bob by 0.05 around 0.4 over 60 frames.
void itemIconsTick()
{
    ++g_itemIcons.counter;
    constexpr float kRadians = 3.14159f / 180.0f;
    // Widened before the multiplication so that a large counter cannot overflow. Frame 15 gives 90
    // degrees and height about 0.4, frame 30 gives 180 and 0.35, frame 60 wraps to 0 and 0.45.
    const int degrees = static_cast<int>((static_cast<long long>(g_itemIcons.counter) * 6) % 360);
    g_itemIcons.height = 0.4f + 0.05f * std::cos(static_cast<float>(degrees) * kRadians);
}

float itemIconsHeight() { return g_itemIcons.height; }

void itemIconsDraw()
{
    if (!mapMdlIsLoaded())
        return;
    gptSetRenderPass(kGptMode3D, -1);
    gptSetWorldMatrix(nullptr);
    gptSetDepthMode(2, 1);
    gptSetCullMode(3);
    gptSetPrimShader(0);
    for (CMdlIcon& icon : g_itemIcons.icons) {
        if (icon.inUse == 0 || icon.shown == 0)
            continue;
        // The shadow takes the resting position; the bob is added only around the icon's own draw
        // and taken out again.
        mapAddBlobShadow(icon.position[0], icon.position[1], icon.position[2], 1.0f, 1.0f, 0);
        icon.position[1] += g_itemIcons.height;
        icon.draw();
        icon.position[1] -= g_itemIcons.height;
    }
}
