// The texture pool of the gpt drawing layer.
//
// Every texture game code draws with is a GptTexture record taken from one
// fixed array made at start-up (512 records). A record gets its device texture
// in one of three ways: made empty in a given size (gptCreateTexture), made
// from TID data already in memory (gptCreateTextureDataTid) or loaded from a
// TID file through the file-request layer and made when the load ends
// (gptCreateTextureLoadTid). Callers keep the record pointer, draw with it and
// give it back with gptReleaseTexture.
//
// The pool keeps every record on one of four lists:
//   free     records waiting to be handed out (released ones join at the end);
//   loading  records whose device texture is still on its way;
//   loaded   records whose creation has ended: with a device texture, or
//            failed (see gptTextureIsFailed);
//   release  records given back this frame.
// Released records are destroyed only by gptUpdateTextures, which the frame
// loop runs after the frame has been drawn and presented, so that draw
// commands recorded earlier in the frame still find their texture.
//
// Main thread only: the load callbacks run in the file pump on the main thread.
#pragma once

#include <cstdint>

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/LinkList.h"
#include "SystemLayer/graphics/Tid.h"

class CTexture;

// A texture's description.
struct LowTexture {
    std::uint32_t width = 0;       // pixels
    std::uint32_t height = 0;
    CTexture* texture = nullptr;   // the device texture, null until made
    char name[32] = {};            // at most 31 characters
    TidFile tidData;               // the TID image being made into the texture (only during creation)
    std::uint32_t mipCount = 0;
    std::uint8_t swizzled = 0;
    std::uint8_t linearFilter = 0;
    std::int32_t attribute0 = 0;   // the two attribute bytes of the TID's first extended entry
    std::int32_t attribute1 = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t format = 0;       // TID format code
    std::uint32_t uploadSize = 0;  // bytes
    std::uint8_t ready = 0;        // 1 once the device texture exists
};

// Record flags.
constexpr std::uint32_t kGptTextureCopyPending = 0x1; // a creation from a private copy is under way
constexpr std::uint32_t kGptTextureFailed = 0x2;      // the creation ended without a device texture

struct GptTexture {
    LinkListNode node;                // on one of the pool's lists, or on none
    LowTexture low;
    std::uint32_t flags = 0;
    FsoLoadHandle loadHandle = nullptr; // the pending load; the file layer clears it when the load ends
};

// Drawable: ready and holding a device texture.
inline bool gptTextureIsDrawable(const GptTexture* texture)
{
    return texture != nullptr && texture->low.ready == 1 && texture->low.texture != nullptr;
}

// True when the record's creation has ended without a device texture: a load
// that failed, a file that is no usable TID, a device texture that could not
// be made. Such a record is never drawn; its owner releases it as usual.
bool gptTextureIsFailed(const GptTexture* texture);

// Makes the pool with this many records: false when a pool exists or memory is short.
bool gptTexturePoolInit(std::uint32_t count);
// Destroys the pool, its records and their device textures (tests; the game
// keeps its pool until exit). Pending loads are aborted first.
void gptTexturePoolTerm();

// An empty RGBA8 texture of this size, on the loaded list. Null when no record
// is free. When the device texture cannot be made the record is still
// returned, marked failed and on no list; releasing it gives it back.
GptTexture* gptCreateTexture(const char* name, std::uint32_t width, std::uint32_t height);

// A texture from a TID file image of `length` bytes already in memory (the
// name argument is not read: the record takes the TID's own name). DXT images
// are made in place at once and the record is loaded; other images are copied
// and made at once, the record becoming loaded at the next gptUpdateTextures.
// With `inPlace` (or when no copy buffer can be had) an uncompressed image is
// made on the caller's data, which the pool never frees. Null for a null or
// unusable image or when no record is free.
GptTexture* gptCreateTextureDataTid(const char* name, const void* image, std::uint32_t length, bool inPlace = false);

// Starts loading a TID file of the archive; the record stays on the loading
// list until its device texture is made (DXT: in the load callback; others:
// at the next gptUpdateTextures). While it loads the record is named by the
// base name of `name` (empty when null). Null when the file is missing or
// empty, no record is free, or the request cannot be made. Flags A and B only
// go into the load parameters.
GptTexture* gptCreateTextureLoadTid(std::int32_t archiveId, const char* path, const char* name, std::int32_t priority,
                                    std::int32_t flagA, std::int32_t flagB);
GptTexture* gptCreateTextureLoadTidNormal(std::int32_t archiveId, const char* path, const char* name,
                                          std::int32_t priority, std::int32_t flagA);
// The end callback of the pool's loads (run by the file pump); always 1.
int gptLoadCallBack(void* buffer, FsoLoadRequest* request);

// Gives a record back: aborts its pending load and queues it for destruction
// at the next gptUpdateTextures. False for null.
bool gptReleaseTexture(GptTexture* texture);
// Once per frame, after present: moves finished loads to the loaded list and
// destroys released records. True.
bool gptUpdateTextures();

std::uint32_t gptGetLoadedTextureCount();
// The n-th record of the loaded list (from 0), null when n is out of range.
GptTexture* gptGetLoadedTexture(std::uint32_t n);

// Filter indices: 0 nearest, 1 linear. Wrap indices: 0 and 1 clamp, 2 repeat.
// Layer 0 of the device texture; nothing without one. True.
bool gptSetTextureFilter(LowTexture* texture, std::int32_t minification, std::int32_t magnification);
bool gptSetTextureWrap(LowTexture* texture, std::int32_t wrapS, std::int32_t wrapT);

// How a TID image can be made into a texture: 0 in place (DXT), 1 from a
// private copy (0, 4, 8, 24 or 32 bits per pixel), 2 not at all.
int checkCreateTypeLowTexture2D(TidFile image);

// The name a loading record carries: the text after the last '\' or '/' of
// `name`, where the second byte of a two-byte Shift-JIS character never
// separates; empty when that part has 32 bytes or more. `out` holds 32 bytes.
void gptTextureBaseName(const char* name, char (&out)[32]);

// The pool's four lists (for tests and the loaders' bookkeeping).
struct GptTexturePoolLists {
    const LinkList* free;
    const LinkList* loaded;
    const LinkList* loading;
    const LinkList* release;
};
GptTexturePoolLists gptTexturePoolLists();
