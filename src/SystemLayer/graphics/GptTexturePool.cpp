// The texture pool: records on four lists, the three ways a record gets its
// device texture, deferred destruction.
#include <cstring>
#include <new>
#include <type_traits>

#include "Platform/CodePage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/TidTexture.h"

namespace {

// Hands out texture records from one fixed array and tracks each one's progress by the list its
// node sits on. The creation functions pop a record from the free list, fill its description and
// device texture, and append it to the loading or loaded list; file loads finish later in
// gptLoadCallBack. gptUpdateTextures then settles finished loads, empties the release list and
// feeds the free list again. List membership is also a test: the load callback touches a record
// only while its node is on the loading list. All of this shares g_pool.
struct GptTexturePool {
    LinkList free;
    LinkList loaded;
    LinkList loading;
    LinkList release;
    // One block owned by the pool. The lists link nodes that lie inside it, so the array must not
    // move or grow while the pool exists.
    GptTexture* records = nullptr;
    std::uint32_t count = 0;
};

// Null while there is no pool.
GptTexturePool* g_pool = nullptr;

// Load buffers and private copies are 128-byte aligned.
constexpr std::size_t kBufferAlignment = 128;

// The node is the record's first member, so a node on a pool list is its record.
static_assert(std::is_standard_layout_v<GptTexture>);
GptTexture* recordOf(LinkListNode* node)
{
    return reinterpret_cast<GptTexture*>(node);
}

// Unlinking comes first because a record has a single node and so can be on one list at a time.
void moveTo(LinkList* list, GptTexture* record)
{
    linkListUnlink(&record->node);
    linkListAppend(list, &record->node);
}

// The first record of the free list, unlinked, with nothing left of its last use.
GptTexture* takeRecord()
{
    // The description in low is not cleared here. It is already blank, from construction or from
    // destroyLowTexture, which gptUpdateTextures runs before a record goes back to the free list.
    if (g_pool == nullptr)
        return nullptr;
    LinkListNode* node = linkListPopFront(&g_pool->free);
    if (node == nullptr)
        return nullptr;
    GptTexture* record = recordOf(node);
    record->flags = 0;
    record->loadHandle = nullptr;
    return record;
}

void copyName(char (&out)[32], const char* name)
{
    std::size_t length = name != nullptr ? std::strlen(name) : 0;
    // One byte is kept for the terminator: a name of 40 characters is cut to its first 31, with
    // the zero in out[31]. A null name gives an empty string.
    if (length > sizeof out - 1)
        length = sizeof out - 1;
    if (length > 0)
        std::memcpy(out, name, length);
    out[length] = '\0';
}

// The description of a TID image; the name is the first 31 characters of the
// one that begins its first entry (an entry lies wholly inside the file).
void fillFromTid(LowTexture& low, TidFile image)
{
    // Clearing everything first also nulls the texture pointer, so this must run before the device
    // texture is made. It also replaces the name a loading record carried.
    low = LowTexture{};
    low.width = tidGetWidth(image);
    low.height = tidGetHeight(image);
    low.mipCount = tidGetMipCount(image);
    low.swizzled = tidIsSwizzled(image) ? 1 : 0;
    low.linearFilter = tidIsLinearFilter(image) ? 1 : 0;
    low.attribute0 = static_cast<std::int32_t>(tidGetExtAttr0(image));
    low.attribute1 = static_cast<std::int32_t>(tidGetExtAttr1(image));
    low.bitsPerPixel = static_cast<std::int32_t>(tidGetBitsPerPixel(image));
    low.format = static_cast<std::int32_t>(tidGetFormat(image));
    low.uploadSize = tidGetUploadSize(image);
    if (const std::uint8_t* entry = tidGetFirstEntry(image)) {
        std::size_t length = 0;
        // Stops at 31 bytes even without a zero byte. The cleared array supplies the terminator,
        // as at most name[0] to name[30] are written.
        while (length < sizeof low.name - 1 && entry[length] != 0)
            ++length;
        std::memcpy(low.name, entry, length);
    }
    // Only a view of the data. Whoever calls this must clear tidData before the bytes are freed or
    // handed back.
    low.tidData = image;
}

// A device texture from TID data in place; the data is not kept.
bool createLowTextureFromTid(LowTexture& low, TidFile image)
{
    // True means the image was accepted, not that a texture exists: a failed tidCreateTexture also
    // ends in true. Callers therefore test low.ready as well.
    if (low.ready)
        return true;
    if (!tidIsFile(image))
        return false;
    // Reached for uncompressed images made in place; createFromCopy has no such check, so the same
    // format is accepted through a private copy. The message prints the name the record had before
    // fillFromTid replaces it.
    if (tidGetFormat(image) == kTidFormatRgba) {
        diagPrint("Texture Format is RGBA!! Upload very slow!! Upload Failed. --> name=%s\n"
                  "Please Change to ARGB Format \n",
                  low.name);
        return false;
    }
    fillFromTid(low, image);
    if (tidCreateTexture(low.name, low.tidData, &low.texture))
        low.ready = 1;
    // Drops the view, since the bytes belong to the caller, who may free them as soon as this
    // returns.
    low.tidData = TidFile{};
    return true;
}

// A device texture from the pool's private copy, which is freed once the
// texture is made (or could not be).
void createFromCopy(GptTexture* record, TidFile copy)
{
    // Takes ownership of the copy, which must come from hookAllocAligned. The record's list is
    // left alone: it stays on, or is then put on, the loading list until gptUpdateTextures sees
    // the texture or the failed flag.
    fillFromTid(record->low, copy);
    record->flags |= kGptTextureCopyPending;
    LowTexture& low = record->low;
    if (low.tidData.data != nullptr && tidCreateTexture(low.name, low.tidData, &low.texture))
        low.ready = 1;
    // The cast is needed because TidFile holds a const pointer, although this block is the pool's
    // own. It is freed on success and failure alike, so callers must not free it again.
    hookFree(const_cast<std::uint8_t*>(low.tidData.data));
    low.tidData = TidFile{};
    record->flags &= ~kGptTextureCopyPending;
    if (!low.ready)
        record->flags |= kGptTextureFailed;
}

bool createLowTextureDirect(LowTexture& low, const char* name, std::uint32_t width, std::uint32_t height)
{
    if (low.ready)
        return true;
    TextureLayerDesc layer{};
    layer.kind = 0;
    layer.width = width;
    layer.height = height;
    layer.mipCount = 1;
    layer.format = kPixelFormatBgra8;
    layer.minFilter = kFilterLinear;
    layer.magFilter = kFilterLinear;
    layer.mipmap = 0;
    layer.wrapS = kWrapRepeat;
    layer.wrapT = kWrapRepeat;
    // The texture has one layer with one mip level, and a null name is passed on as an empty
    // string.
    low.texture = createColorTexture(name != nullptr ? name : "", &layer, 1);
    if (low.texture == nullptr) {
        diagPrint("createLowTextureDirect failure [%s]\n", name != nullptr ? name : "");
        return false;
    }
    low.width = width;
    low.height = height;
    low.mipCount = 1;
    low.swizzled = 0;
    low.linearFilter = 0;
    low.attribute0 = 1;
    low.attribute1 = 1;
    low.bitsPerPixel = 32;
    low.format = kTidFormatRgba;
    // Four bytes per pixel: 256 by 128 gives 131072.
    low.uploadSize = width * height * 4;
    copyName(low.name, name);
    low.ready = 1;
    return true;
}

void destroyLowTexture(LowTexture& low)
{
    if (low.texture != nullptr)
        releaseTexture(&low.texture);
    // The reset matters for reuse: with ready left at 1, the next creation on this record would
    // return early and make no texture.
    low = LowTexture{};
}

// A record whose creation ended without a device texture: never drawn, listed
// as loaded so that owners stop waiting; only its owner releases it.
void markFailed(GptTexture* record)
{
    record->flags |= kGptTextureFailed;
    moveTo(&g_pool->loaded, record);
}

// Takes a pending load away from its record: the request no longer names the
// record (its end callback, now or later, only frees the buffer) and is aborted.
void abortLoad(GptTexture* record)
{
    if (record->loadHandle == nullptr)
        return;
    // A local copy of the handle, as the file layer may clear the record's field when the load
    // ends.
    FsoLoadRequest* request = record->loadHandle;
    // Must come before the abort, which can run the end callback at once. The callback then reads
    // a null record and does nothing but free the request's buffer.
    fsoRequestSetUserPtr(request, 0, nullptr);
    fsoLoadAbort(request, true);
    record->loadHandle = nullptr;
}

bool onLoadingList(const GptTexture* record)
{
    // The owner pointer of the node tells which list holds it, so no list has to be searched.
    return record != nullptr && g_pool != nullptr && record->node.owner == &g_pool->loading;
}

} // namespace

bool gptTextureIsFailed(const GptTexture* texture)
{
    return texture != nullptr && (texture->flags & kGptTextureFailed) != 0;
}

// ---- the pool ---------------------------------------------------------------------------------------

bool gptTexturePoolInit(std::uint32_t count)
{
    if (g_pool != nullptr)
        return false;
    void* memory = hookAlloc(sizeof(GptTexturePool), "GptTexturePool");
    if (memory == nullptr)
        return false;
    auto* pool = new (memory) GptTexturePool();
    void* records = count != 0 ? hookAllocAligned(static_cast<std::size_t>(count) * sizeof(GptTexture),
                                                  alignof(GptTexture), "GptTexture")
                               : nullptr;
    // A count of 0 ends here too, as records is then null, and the pool object is undone in the
    // same way as after a failed allocation.
    if (records == nullptr) {
        pool->~GptTexturePool();
        hookFree(memory);
        return false;
    }
    pool->records = static_cast<GptTexture*>(records);
    pool->count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        GptTexture* record = new (&pool->records[i]) GptTexture();
        // Appending in array order means a new pool hands out record 0 first, then record 1, and
        // so on.
        linkListAppend(&pool->free, &record->node);
    }
    // Published only once every record is built and on the free list, so a failed start leaves
    // g_pool null and can be tried again.
    g_pool = pool;
    return true;
}

void gptTexturePoolTerm()
{
    GptTexturePool* pool = g_pool;
    if (pool == nullptr)
        return;
    for (std::uint32_t i = 0; i < pool->count; ++i) {
        GptTexture& record = pool->records[i];
        // The load goes first because the request was given the address of the record's handle
        // field and must be finished with it before the record is destroyed.
        abortLoad(&record);
        destroyLowTexture(record.low);
        record.~GptTexture();
    }
    g_pool = nullptr;
    hookFree(pool->records);
    pool->~GptTexturePool();
    hookFree(pool);
}

GptTexturePoolLists gptTexturePoolLists()
{
    // Without a pool all four pointers are null. Otherwise they point into the pool object and are
    // valid only until gptTexturePoolTerm.
    if (g_pool == nullptr)
        return {};
    return {&g_pool->free, &g_pool->loaded, &g_pool->loading, &g_pool->release};
}

// ---- creation -----------------------------------------------------------------------------------------

int checkCreateTypeLowTexture2D(TidFile image)
{
    if (!tidIsFile(image))
        return 2;
    // Tested before the pixel size, so a DXT image is type 0 whatever its bits per pixel.
    if (tidIsDxt(image))
        return 0;
    // For example, an uncompressed image of 32 bits gives 1, while one of 16 bits gives 2 and is
    // refused.
    switch (tidGetBitsPerPixel(image)) {
    case 0:
    case 4:
    case 8:
    case 24:
    case 32: return 1;
    default: return 2;
    }
}

GptTexture* gptCreateTexture(const char* name, std::uint32_t width, std::uint32_t height)
{
    GptTexture* record = takeRecord();
    if (record == nullptr) {
        diagPrint("gptCreateTexture [ not Free res ] Error!\n");
        return nullptr;
    }
    // Nothing is pending for an empty texture, so the record skips the loading list.
    if (createLowTextureDirect(record->low, name, width, height))
        linkListAppend(&g_pool->loaded, &record->node);
    else
        record->flags |= kGptTextureFailed; // on no list until released
    return record;
}

GptTexture* gptCreateTextureDataTid(const char*, const void* image, std::uint32_t length, bool inPlace)
{
    if (image == nullptr)
        return nullptr;
    const TidFile file{static_cast<const std::uint8_t*>(image), length};
    // Checked before a record is taken, so an unusable image costs no record and needs no cleanup.
    const int type = checkCreateTypeLowTexture2D(file);
    if (type == 2)
        return nullptr;
    GptTexture* record = takeRecord();
    if (record == nullptr) {
        diagPrint("gptCreateTextureDataTid resource not free!\n");
        return nullptr;
    }
    if (type == 1 && !inPlace) {
        // A failed allocation is not an error: control falls through to the in-place path below.
        if (void* copy = hookAllocAligned(length, kBufferAlignment, "gptTextureCopy")) {
            std::memcpy(copy, image, length);
            createFromCopy(record, TidFile{static_cast<const std::uint8_t*>(copy), length});
            // The texture has already been made or has failed by now, and the caller's image is no
            // longer needed. The next gptUpdateTextures finds one of those two results and moves
            // the record to the loaded list.
            linkListAppend(&g_pool->loading, &record->node);
            return record;
        }
    }
    // DXT data, or in place: the caller's data, which the pool never frees.
    if (!createLowTextureFromTid(record->low, file) || !record->low.ready)
        record->flags |= kGptTextureFailed;
    // Failed records are listed as loaded too, so the owner must ask gptTextureIsFailed or
    // gptTextureIsDrawable rather than rely on the list.
    linkListAppend(&g_pool->loaded, &record->node);
    return record;
}

GptTexture* gptCreateTextureLoadTid(std::int32_t archiveId, const char* path, const char* name, std::int32_t priority,
                                    std::int32_t flagA, std::int32_t flagB)
{
    const std::uint64_t size = fsoGetFileSize(archiveId, path);
    if (size == 0 || size > UINT32_MAX)
        return nullptr;
    GptTexture* record = takeRecord();
    if (record == nullptr) {
        diagPrint("gptCreateTextureLoadTid resource not free!\n");
        return nullptr;
    }
    void* buffer = hookAllocAligned(static_cast<std::size_t>(size), kBufferAlignment, "gptTextureLoad");
    if (buffer == nullptr) {
        // The record is on no list and has no load yet. Releasing it queues it, so it can be
        // handed out again only after the next gptUpdateTextures.
        gptReleaseTexture(record);
        return nullptr;
    }
    FsoLoadParams params;
    params.param[0] = flagA != 0 ? 1 : 0;
    // This is how gptLoadCallBack finds the record again; abortLoad clears the same slot.
    params.userPtr[0] = record;
    params.endCallback = gptLoadCallBack;
    // Bit 0 (a threaded end callback) is never set: the callback runs in the
    // file pump on the main thread.
    params.flags = flagB != 0 ? 2 : 0;
    // On success the buffer passes to the request and gptLoadCallBack frees it, directly or
    // through createFromCopy. On failure it is still owned here, so it is freed at once.
    if (!fsoLoadFileHandleSafe(&record->loadHandle, archiveId, path, buffer, &params, priority)) {
        hookFree(buffer);
        gptReleaseTexture(record);
        return nullptr;
    }
    gptTextureBaseName(name, record->low.name);
    // Needed for the callback to accept the result: it ignores a record that is not on the loading
    // list and throws the data away.
    linkListAppend(&g_pool->loading, &record->node);
    return record;
}

GptTexture* gptCreateTextureLoadTidNormal(std::int32_t archiveId, const char* path, const char* name,
                                          std::int32_t priority, std::int32_t flagA)
{
    // The same load with flag B off, which leaves params.flags at 0.
    return gptCreateTextureLoadTid(archiveId, path, name, priority, flagA, 0);
}

int gptLoadCallBack(void* buffer, FsoLoadRequest* request)
{
    auto* record = static_cast<GptTexture*>(fsoRequestGetUserPtr(request, 0));
    // The record, when it still waits for this load (a released record's
    // request no longer names it).
    GptTexture* waiting = onLoadingList(record) ? record : nullptr;
    if (buffer == nullptr) {
        // Aborted by its owner, or the file could not be read.
        if (waiting != nullptr) {
            char path[64];
            fsoGetRequestPath(request, path, sizeof path);
            diagPrint("gptLoadCallBack: the load of %s failed\n", path);
            markFailed(waiting);
        }
        // The buffer argument is null here, so the block allocated for the load is fetched from
        // the request. This runs for a released record as well, or its buffer would leak.
        hookFree(fsoRequestGetBuffer(request));
        return 1;
    }
    // The file was read but its record no longer waits for it, so the data is dropped without
    // making a texture.
    if (waiting == nullptr) {
        hookFree(fsoRequestGetBuffer(request));
        return 1;
    }
    const TidFile file{static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(fsoRequestGetSize(request))};
    switch (checkCreateTypeLowTexture2D(file)) {
    case 1:
        // Made now, loaded at the next update; the copy is freed.
        createFromCopy(waiting, file);
        break;
    case 0:
        if (!createLowTextureFromTid(waiting->low, file) || !waiting->low.ready)
            waiting->flags |= kGptTextureFailed;
        // The buffer can go at once: createLowTextureFromTid keeps no view of it. The record moves
        // to the loaded list even when the texture could not be made.
        hookFree(buffer);
        moveTo(&g_pool->loaded, waiting);
        break;
    default:
        diagPrint("gptLoadCallBack NG checkCreateTypeLowTexture2D Format Error!\n");
        hookFree(buffer);
        markFailed(waiting);
        break;
    }
    return 1;
}

// ---- release and upkeep ---------------------------------------------------------------------------------

bool gptReleaseTexture(GptTexture* texture)
{
    if (texture == nullptr)
        return false;
    // Off its list first: an abort of a queued load calls back at once, and
    // that callback must not take the record for a failed load.
    linkListUnlink(&texture->node);
    abortLoad(texture);
    if (g_pool != nullptr)
        linkListAppend(&g_pool->release, &texture->node);
    return true;
}

bool gptUpdateTextures()
{
    if (g_pool == nullptr)
        return true;
    for (LinkListNode* node = g_pool->loading.first; node != nullptr;) {
        // Read before the record moves, because appending it to another list rewrites its links
        // and the walk would carry on there.
        LinkListNode* next = node->next;
        GptTexture* record = recordOf(node);
        // A record with neither a texture nor the failed flag is still waiting for its file and
        // stays where it is.
        if (record->low.texture != nullptr || (record->flags & kGptTextureFailed))
            moveTo(&g_pool->loaded, record);
        node = next;
    }
    for (LinkListNode* node = g_pool->release.first; node != nullptr;) {
        LinkListNode* next = node->next;
        GptTexture* record = recordOf(node);
        // A record with its copy still pending is left on the release list for a later update.
        if (!(record->flags & kGptTextureCopyPending)) {
            linkListUnlink(node);
            destroyLowTexture(record->low);
            record->flags = 0;
            // Joins at the end, so the records that have been free longest are reused first.
            linkListAppend(&g_pool->free, node);
        }
        node = next;
    }
    return true;
}

std::uint32_t gptGetLoadedTextureCount()
{
    return g_pool != nullptr ? g_pool->loaded.count : 0;
}

GptTexture* gptGetLoadedTexture(std::uint32_t n)
{
    if (g_pool == nullptr)
        return nullptr;
    LinkListNode* node = g_pool->loaded.first;
    // With two loaded records, n = 1 stops on the second, while n = 2 runs off the end and gives
    // null. The index is only a position: it shifts when an earlier record leaves the list.
    for (std::uint32_t i = 0; i < n && node != nullptr; ++i)
        node = node->next;
    return node != nullptr ? recordOf(node) : nullptr;
}

// ---- sampling -------------------------------------------------------------------------------------------

bool gptSetTextureFilter(LowTexture* texture, std::int32_t minification, std::int32_t magnification)
{
    static constexpr std::int32_t kFilters[2] = {kFilterNearest, kFilterLinear};
    if (texture == nullptr || texture->texture == nullptr)
        return true;
    // Each filter is checked by itself, and an index out of range leaves that setting as it was:
    // (5, 1) changes only the magnification filter, to linear.
    if (minification >= 0 && minification < 2)
        texture->texture->setMinFilter(0u, kFilters[minification]);
    if (magnification >= 0 && magnification < 2)
        texture->texture->setMagFilter(0u, kFilters[magnification]);
    return true;
}

bool gptSetTextureWrap(LowTexture* texture, std::int32_t wrapS, std::int32_t wrapT)
{
    static constexpr std::int32_t kWraps[3] = {kWrapClamp, kWrapClamp, kWrapRepeat};
    if (texture == nullptr || texture->texture == nullptr)
        return true;
    // As with the filters, the two directions are independent: (2, -1) sets S to repeat and leaves
    // T alone.
    if (wrapS >= 0 && wrapS < 3)
        texture->texture->setWrapS(0u, kWraps[wrapS]);
    if (wrapT >= 0 && wrapT < 3)
        texture->texture->setWrapT(0u, kWraps[wrapT]);
    return true;
}

// ---- names ----------------------------------------------------------------------------------------------

void gptTextureBaseName(const char* name, char (&out)[32])
{
    out[0] = '\0';
    if (name == nullptr)
        return;
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* base = text;
    for (const unsigned char* p = text; *p != 0;) {
        // Steps over both bytes of a character. In 0x83 0x5C the second byte equals a backslash
        // and would otherwise cut the name in the middle of the character. A lead byte right
        // before the terminator fails the range test, so the walk cannot skip past the end.
        if (platform::isCp932LeadByte(p[0]) && p[1] >= 0x40 && p[1] <= 0xFC) {
            p += 2;
            continue;
        }
        if (*p == '\\' || *p == '/')
            base = p + 1;
        ++p;
    }
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(base));
    // Unlike copyName, a long name is not cut: 31 bytes still fit with the terminator, while 32
    // leave out empty.
    if (length >= sizeof out)
        return;
    std::memcpy(out, base, length + 1);
}
