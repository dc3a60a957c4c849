// The round shadows under the dungeon's characters, and the bucketed list
// of characters that the HUD walks to draw its turn markers in priority
// order.
//
// Shadows are asked for anew every frame: each character's update adds its
// shadow to one of four layers, and the character update's draw step draws
// the layers in order, each a little higher than the one before, so that
// overlapping shadows of different layers never fight for depth. The pool
// holds 100 shadows; every further shadow of a frame overwrites one spare
// record, whose last values all of those layer entries then show.
//
// Main thread only.
#pragma once

#include <cstdint>

class CHR_BASE;
struct GptTexture;

inline constexpr int kBlobShadowCount = 100;
inline constexpr int kBlobShadowLayers = 4;
inline constexpr const char* kBlobShadowTexture = "/vorlanth/Texture/obj_sh_01_c.tid";

struct BlobShadow {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float size = 0.0f;
    float alpha = 0.0f;
};

struct BlobShadowLayer {
    const BlobShadow* shadows[kBlobShadowCount] = {};
    std::int32_t count = 0;
};

struct BlobShadows {
    GptTexture* texture = nullptr;
    BlobShadow pool[kBlobShadowCount];
    std::int32_t used = 0;
    BlobShadow spare;
    BlobShadowLayer layers[kBlobShadowLayers];
    std::int32_t enabled = 1;
};

BlobShadows& blobShadows();

// Adds a shadow for this frame in layer 0..3 (other layers are never drawn).
void mapAddBlobShadow(float x, float y, float z, float size, float alpha, int layer);
// Draws the frame's shadows when enabled, then empties the pool and the
// layers (also when disabled).
void blobShadowsDraw();
// Empties the pool, the spare and the layers, lets go of the texture;
// enabled again.
void blobShadowsReset();
// Starts loading the shadow texture when none is held.
void blobShadowsLoadTexture();
void blobShadowsRelease();
void blobShadowsSetEnabled(int flag);
// The draw state of shadows: the 3D pass, no world matrix, depth mode
// (2, 1), cull mode 3, primitive shader 0.
void blobShadowsPrepareDraw();

// ---- the bucketed character list ----

inline constexpr int kChrBucketEntries = 50;
inline constexpr int kChrBuckets = 10;

struct ChrBucketEntry {
    CHR_BASE* character = nullptr;
    std::int32_t value = 0;
};

using ChrBucketCallback = void (*)(ChrBucketEntry* entry, std::int32_t value);

struct ChrBucketList {
    ChrBucketEntry entries[kChrBucketEntries];
    std::int32_t total = 0;
    ChrBucketEntry* buckets[kChrBuckets][kChrBucketEntries] = {};
    std::int32_t counts[kChrBuckets] = {};
    ChrBucketCallback callback = nullptr;
};

ChrBucketList& chrBucketList();
void chrBucketReset();
void chrBucketSetCallback(ChrBucketCallback callback);
// The bucket's new count; the total, adding nothing, when the list or the
// bucket is full or the bucket is not 0..9.
int chrBucketAdd(int bucket, CHR_BASE* character, int value);
// The callback for every entry, bucket 9 down to 0, each in the order added.
void chrBucketWalk();
