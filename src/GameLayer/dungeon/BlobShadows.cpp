/*
 * Gathers the ground shadows asked for during a frame and draws them layer by layer as flat
 * textured quads, and keeps a separate list of characters sorted into numbered buckets. Shadow
 * requests fill a fixed pool, the layers hold pointers into that pool, and the draw step empties
 * both, so a request lasts for one draw. The character list is built the same way, with entries in
 * one shared array and buckets pointing at them, but it stays filled until chrBucketReset. Both
 * keep their state in file-level objects.
 */
#include "GameLayer/dungeon/BlobShadows.h"

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

BlobShadows g_shadows;
ChrBucketList g_buckets;

// The first layer sits 0.03 above the shadow's height; each later layer
// 0.001 above the one before, whether or not that one held shadows.
constexpr float kLift = 0.03f;
constexpr float kLayerStep = 0.001f;

// The quad is centred on the shadow and size is its full edge, so size 2 at x 5 spans 4 to 6. The
// height is passed in because the layer's lift is added to the shadow's own y.
void drawShadow(const BlobShadow& s, float height, GptTexture* texture)
{
    const float half = s.size / 2.0f;
    const GptVertex quad[4] = {{s.x - half, height, s.z - half, 1, 1, 1, 1, s.alpha, 0, 0},
                               {s.x + half, height, s.z - half, 1, 1, 1, 1, s.alpha, 1, 0},
                               {s.x + half, height, s.z + half, 1, 1, 1, 1, s.alpha, 1, 1},
                               {s.x - half, height, s.z + half, 1, 1, 1, 1, s.alpha, 0, 1}};
    gptDrawPrim(kGptTriangleFan, quad, 2, texture);
}

void clearFrame()
{
    g_shadows.used = 0;
    for (BlobShadowLayer& layer : g_shadows.layers)
        layer.count = 0;
}

} // namespace

BlobShadows& blobShadows() { return g_shadows; }

void mapAddBlobShadow(float x, float y, float z, float size, float alpha, int layer)
{
    // The slot is taken before the layer is checked, so a request for a layer outside 0..3 still
    // uses up one of the pool's records.
    BlobShadow* shadow = g_shadows.used < kBlobShadowCount ? &g_shadows.pool[g_shadows.used++] : &g_shadows.spare;
    *shadow = BlobShadow{x, y, z, size, alpha};
    if (layer < 0 || layer >= kBlobShadowLayers)
        return;
    BlobShadowLayer& list = g_shadows.layers[layer];
    // Requests beyond the pool still add a pointer to the spare, so a layer needs its own limit.
    if (list.count < kBlobShadowCount)
        list.shadows[list.count++] = shadow;
}

void blobShadowsPrepareDraw()
{
    gptSetRenderPass(kGptMode3D, -1);
    gptSetWorldMatrix(nullptr);
    gptSetDepthMode(2, 1);
    gptSetCullMode(3);
    gptSetPrimShader(0);
}

void blobShadowsDraw()
{
    if (g_shadows.enabled != 0) {
        blobShadowsPrepareDraw();
        float offset = 0.0f;
        for (const BlobShadowLayer& layer : g_shadows.layers) {
            for (int i = 0; i < layer.count; ++i)
                drawShadow(*layer.shadows[i], layer.shadows[i]->y + offset + kLift, g_shadows.texture);
            offset += kLayerStep;
        }
    }
    // This also runs while disabled; otherwise requests would pile up and old shadows would appear
    // once drawing is enabled again.
    clearFrame();
}

void blobShadowsReset()
{
    // A texture still held would otherwise stay taken in the pool for good.
    blobShadowsRelease();
    for (BlobShadow& shadow : g_shadows.pool)
        shadow = BlobShadow{};
    g_shadows.spare = BlobShadow{};
    clearFrame();
    g_shadows.enabled = 1;
}

void blobShadowsLoadTexture()
{
    if (g_shadows.texture == nullptr)
        g_shadows.texture = gptCreateTextureLoadTid(kArchiveGame, kBlobShadowTexture, nullptr, 2, 0, 0);
}

void blobShadowsRelease()
{
    if (g_shadows.texture != nullptr)
        gptReleaseTexture(g_shadows.texture);
    g_shadows.texture = nullptr;
}

void blobShadowsSetEnabled(int flag) { g_shadows.enabled = flag; }

// ---- the bucketed character list ----

ChrBucketList& chrBucketList() { return g_buckets; }

void chrBucketReset()
{
    g_buckets.total = 0;
    for (std::int32_t& count : g_buckets.counts)
        count = 0;
}

void chrBucketSetCallback(ChrBucketCallback callback) { g_buckets.callback = callback; }

int chrBucketAdd(int bucket, CHR_BASE* character, int value)
{
    if (bucket < 0 || bucket >= kChrBuckets || g_buckets.total >= kChrBucketEntries ||
        g_buckets.counts[bucket] >= kChrBucketEntries)
        return g_buckets.total;
    // Entries never move before the next reset, which keeps the bucket's pointer to this one
    // valid.
    ChrBucketEntry& entry = g_buckets.entries[g_buckets.total++];
    entry = ChrBucketEntry{character, value};
    g_buckets.buckets[bucket][g_buckets.counts[bucket]++] = &entry;
    return g_buckets.counts[bucket];
}

void chrBucketWalk()
{
    if (g_buckets.callback == nullptr)
        return;
    for (int bucket = kChrBuckets - 1; bucket >= 0; --bucket)
        for (int i = 0; i < g_buckets.counts[bucket]; ++i)
            g_buckets.callback(g_buckets.buckets[bucket][i], g_buckets.buckets[bucket][i]->value);
}
