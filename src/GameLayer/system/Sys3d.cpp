// Model and animation loading: the file load, the model handle made in its
// completion, the textures through the shared cache, binding.
#include "GameLayer/system/Sys3d.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/system/TextureCache.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr std::int32_t kPriority = 3;
// Room for any folder and name joined; what is used must still fit in
// kSys3dPathSize.
constexpr std::size_t kJoinedSize = 2 * kSys3dPathSize + 32;

// Refuses a null text or one that leaves no room for the terminator, and then leaves out
// untouched. A text of exactly size characters is already too long.
bool copyText(char* out, std::size_t size, const char* text)
{
    if (text == nullptr || std::strlen(text) >= size)
        return false;
    std::memcpy(out, text, std::strlen(text) + 1);
    return true;
}

// "<folder>/<set folder>/<texture name>" with the name's extension (from its
// first '.') replaced by ".tid"; false when it does not fit.
bool texturePath(char* out, std::size_t size, const Sys3dModel* work, const char* textureName)
{
    // The first dot ends the base name, so "face.a.dds" becomes "face.tid"; a name without a dot
    // is used whole.
    const char* dot = std::strchr(textureName, '.');
    const int base = dot != nullptr ? static_cast<int>(dot - textureName) : static_cast<int>(std::strlen(textureName));
    const int written = std::snprintf(out, size, "%s/%s/%.*s.tid", work->folder, texCacheSetFolder(work->textureSet),
                                      base, textureName);
    // snprintf returns the length it wanted to write, so a cut path shows up here as a value not
    // below the limit.
    return written > 0 && static_cast<std::size_t>(written) < std::min(size, kSys3dPathSize);
}

// Only marks and reports the failure. The data block and the request stay in the record until it
// is released. On the threaded path the caller holds g_threadLock, since this changes flags.
void fail(Sys3dModel* work, const char* what)
{
    diagPrint("sys3dExecLoadModel : %s/MODEL/%s %s\n", work->folder, work->name, what);
    work->flags |= kSys3dFailed;
}

// Every texture entry of the model: from the cache, or a new pool load that
// the cache then keeps.
void requestTextures(Sys3dModel* work)
{
    std::uint32_t count = ism2ObjGetTextureCount(work->obj);
    // The index selects both a slot of textures and a bit of the masks, so the count is clamped
    // before either is used. Textures beyond the limit are reported and left out.
    if (count > kSys3dMaxTextures) {
        diagPrint("TEXTURE OVER.\n");
        count = kSys3dMaxTextures;
    }
    work->textureCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* name = ism2ObjGetTextureName(work->obj, i);
        char path[kJoinedSize];
        GptTexture* texture = name != nullptr ? texCacheFind(work->textureSet, name) : nullptr;
        if (texture == nullptr && name != nullptr && texturePath(path, sizeof path, work, name))
            texture = gptCreateTextureLoadTidNormal(work->archiveId, path, nullptr, kPriority, 0);
        if (texture == nullptr) {
            diagPrint("sys3dExecLoadModel : texture %u (%s) cannot be loaded\n", i, name != nullptr ? name : "");
            // A texture that cannot be had counts as settled. Without this bit sys3dCheckLoadModel
            // would wait for it on every poll and the model would never complete.
            work->loadedMask |= 1u << i;
            continue;
        }
        work->textures[i] = texture;
        // A texture the full cache refuses stays this model's own.
        if (texCacheAdd(work->textureSet, name, texture))
            work->cachedMask |= 1u << i;
    }
    work->fromCache = 1;
    // Set after the loop, because sys3dCheckLoadModel looks at the texture slots only once this
    // flag is there.
    work->flags |= kSys3dTexturesRequested;
}

// Completion of the load started by sys3dLoadModel. It makes the model handle from the block just
// filled and requests the textures at once; waiting for them and binding them is left to
// sys3dCheckLoadModel.
int modelLoaded(void* buffer, FsoLoadRequest* request)
{
    auto* work = static_cast<Sys3dModel*>(fsoRequestGetUserPtr(request, 0));
    if (work == nullptr)
        return 1;
    if (buffer == nullptr) {
        fail(work, "cannot be read");
        return 1;
    }
    work->flags |= kSys3dDataLoaded;
    work->obj = ism2ObjCreate(work->data, work->size, 0, work->instancing != 0);
    if (work->obj == nullptr) {
        fail(work, "is no usable model");
        return 1;
    }
    requestTextures(work);
    return 1;
}

// Walks all slots instead of textureCount, skipping empty ones. cachedMask tells who gives a
// texture up: the cache for those it accepted, the texture pool for those the model kept as its
// own.
void releaseTextures(Sys3dModel* work)
{
    for (std::uint32_t i = 0; i < kSys3dMaxTextures; ++i) {
        GptTexture* texture = work->textures[i];
        if (texture == nullptr)
            continue;
        if ((work->cachedMask & (1u << i)) != 0)
            texCacheRelease(texture);
        else
            gptReleaseTexture(texture);
        work->textures[i] = nullptr;
    }
}


// ---- the threaded loader ------------------------------------------------------------------
//
// Threaded works change their flags only under this lock; the loader thread
// waits on the wake-up for the file pump's completion and then for the main
// thread's texture steps, which the system callback serves once a frame.

std::mutex g_threadLock;
// Shared by all loader threads, which is why wake-ups use notify_all and each waiter tests the
// flags of its own work.
std::condition_variable g_threadWake;
std::vector<Sys3dModel*> g_threadJobs; // works waiting for their main-thread steps
// Stays false when the registration fails, so the next call of sys3dEnableLoadThreads tries again.
bool g_callbackAdded = false;

// An animation's flags are written here, on the file pump, and polled by the
// thread that waits to parse it ("Load Anm"): both under the threads' lock, so
// the poller that sees the load complete also sees its data.
int animeLoaded(void* buffer, FsoLoadRequest* request)
{
    auto* work = static_cast<Sys3dAnime*>(fsoRequestGetUserPtr(request, 0));
    if (work != nullptr) {
        std::lock_guard<std::mutex> hold(g_threadLock);
        work->flags |= buffer != nullptr ? kSys3dComplete : kSys3dFailed;
    }
    return 1;
}

// Completion of the load started by loadThread. The handle is made before the lock is taken, so
// that parsing a model does not hold up other loads. Unlike modelLoaded it requests no textures;
// it only records their number, clamped to the slots, for serveWork.
int threadModelLoaded(void* buffer, FsoLoadRequest* request)
{
    auto* work = static_cast<Sys3dModel*>(fsoRequestGetUserPtr(request, 0));
    if (work == nullptr)
        return 1;
    Ism2Obj* obj = buffer != nullptr ? ism2ObjCreate(work->data, work->size, 0, work->instancing != 0) : nullptr;
    std::lock_guard<std::mutex> hold(g_threadLock);
    if (obj == nullptr) {
        fail(work, buffer == nullptr ? "cannot be read" : "is no usable model");
    } else {
        work->obj = obj;
        work->textureCount = std::min(ism2ObjGetTextureCount(obj), kSys3dMaxTextures);
        work->loadedMask = 0;
        work->flags |= kSys3dDataLoaded;
    }
    // Sent on failure too, since the loader thread waits for either outcome.
    g_threadWake.notify_all();
    return 1;
}

// Body of one loader thread, which lives as long as its load. It requests the file, waits for
// threadModelLoaded, queues the work for the main thread, waits until serveWork has bound the
// textures and then marks the work complete. A failure ends it early, with the failed flag already
// set for sys3dEndLoadModelThread to see.
std::int32_t loadThread(std::int32_t, void* argument)
{
    Sys3dModel* work = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&work, argument, sizeof work);
    char path[kJoinedSize];
    std::snprintf(path, sizeof path, "%s/MODEL/%s", work->folder, work->name);
    FsoLoadParams params;
    params.endCallback = threadModelLoaded;
    params.userPtr[0] = work;
    // Requested without the lock, because threadModelLoaded takes the same lock and may run before
    // this call returns.
    const bool requested = fsoLoadFileHandleSafe(&work->request, work->archiveId, path, work->data, &params, kPriority);
    std::unique_lock<std::mutex> hold(g_threadLock);
    if (!requested) {
        fail(work, "cannot be requested");
        return 0;
    }
    // The condition is tested before sleeping, so a load that finished before the lock was taken
    // is not missed.
    g_threadWake.wait(hold, [work] { return (work->flags & (kSys3dDataLoaded | kSys3dFailed)) != 0; });
    if ((work->flags & kSys3dFailed) != 0)
        return 0;
    // The work is queued under the lock; the wait below then gives the lock up, which lets
    // sys3dServeLoadThreads in to serve it.
    g_threadJobs.push_back(work);
    g_threadWake.wait(hold, [work] { return (work->flags & kSys3dTexturesReady) != 0; });
    work->flags |= kSys3dComplete;
    return 0;
}

// One work's main-thread steps: start the texture loads, then, once every
// texture has settled, filters and binding. True when the work is done with.
bool serveWork(Sys3dModel* work)
{
    // The requested flag makes this block run once per work; later frames go straight to checking
    // the textures.
    if ((work->flags & kSys3dTexturesRequested) == 0) {
        for (std::uint32_t i = 0; i < work->textureCount; ++i) {
            const char* name = ism2ObjGetTextureName(work->obj, i);
            char path[kJoinedSize];
            const char* dot = name != nullptr ? std::strchr(name, '.') : nullptr;
            const int base = name == nullptr ? 0 : dot != nullptr ? static_cast<int>(dot - name) : static_cast<int>(std::strlen(name));
            const int written = std::snprintf(path, sizeof path, "%s/TEXTURE/%.*s.tid", work->folder, base, name != nullptr ? name : "");
            GptTexture* texture = nullptr;
            if (name != nullptr && written > 0 && static_cast<std::size_t>(written) < kSys3dPathSize)
                texture = gptCreateTextureLoadTidNormal(work->archiveId, path, nullptr, kPriority, 0);
            if (texture == nullptr) {
                diagPrint("sys3dLoadModelThread : texture %u (%s) cannot be loaded\n", i, name != nullptr ? name : "");
                work->loadedMask |= 1u << i;
            }
            // The slot may receive null here. Its loadedMask bit is then already set, so the check
            // below skips it and does not ask a null texture for its state.
            work->textures[i] = texture;
        }
        work->flags |= kSys3dTexturesRequested;
    }
    for (std::uint32_t i = 0; i < work->textureCount; ++i) {
        GptTexture* texture = work->textures[i];
        if ((work->loadedMask & (1u << i)) != 0)
            continue;
        // A failed texture counts as settled like a drawable one, so one bad file does not hold
        // the model back; it is merely not bound later.
        if (gptTextureIsFailed(texture)) {
            diagPrint("sys3dLoadModelThread : texture %u of %s failed\n", i, work->name);
            work->loadedMask |= 1u << i;
        } else if (gptTextureIsDrawable(texture)) {
            work->loadedMask |= 1u << i;
        }
    }
    // One bit for each texture: with three textures all is 7, and a loadedMask of 5 means that
    // texture 1 is still loading.
    const std::uint32_t all = (1u << work->textureCount) - 1;
    if ((work->loadedMask & all) != all)
        return false;
    for (std::uint32_t i = 0; i < work->textureCount; ++i) {
        GptTexture* texture = work->textures[i];
        // Leaves out textures that never started or that failed; the model goes on without them.
        if (texture == nullptr || !gptTextureIsDrawable(texture))
            continue;
        if (!ism2ObjSetTexture(work->obj, i, texture))
            diagPrint("sys3dLoadModelThread : setIsm2Texture( %u ) is false !\n", i);
        else
            work->boundMask |= 1u << i;
        gptSetTextureWrap(&texture->low, 2, 2);
        gptSetTextureFilter(&texture->low, 1, 1);
    }
    work->flags |= kSys3dTexturesReady;
    return true;
}

// Both model loads start alike: a free work record takes the folder and name,
// and a block of the model file's size waits for the data. path receives
// "<folder>/MODEL/<name>". False, with the record cleared, when the record is
// in use, a name does not fit, the file is missing or empty, or the block
// cannot be had.
bool startModelWork(std::int32_t textureSet, Sys3dModel* work, std::int32_t archiveId, const char* folder,
                    const char* name, bool instancing, char (&path)[kJoinedSize])
{
    if (work == nullptr)
        return false;
    // A set data pointer marks the record as in use, so a record must be cleared before its first
    // load and is free again only after a release.
    if (work->data != nullptr) {
        diagPrint("sys3dLoadModel : data is not NULL !\n");
        return false;
    }
    *work = Sys3dModel{};
    if (!copyText(work->folder, sizeof work->folder, folder) || !copyText(work->name, sizeof work->name, name)) {
        *work = Sys3dModel{};
        return false;
    }
    const int written = std::snprintf(path, sizeof path, "%s/MODEL/%s", folder, name);
    const std::uint64_t size =
        written > 0 && static_cast<std::size_t>(written) < kSys3dPathSize ? fsoGetFileSize(archiveId, path) : 0;
    // A path that is too long was given size 0 above and ends here like a missing file. The upper
    // bound is there because the record keeps the size in 32 bits.
    if (size == 0 || size > 0xFFFFFFFFu) {
        diagPrint("sys3dExecLoadModel : %s/MODEL/%s file size is 0 !\n", folder, name);
        *work = Sys3dModel{};
        return false;
    }
    work->data = hookAllocAligned(static_cast<std::size_t>(size), 16, "load_3d_model");
    if (work->data == nullptr) {
        diagPrint("sys3dExecLoadModel : memory allocate failed !\n");
        *work = Sys3dModel{};
        return false;
    }
    work->size = static_cast<std::uint32_t>(size);
    work->textureSet = textureSet;
    work->archiveId = archiveId;
    work->instancing = instancing ? 1 : 0;
    return true;
}

std::int32_t serveCallback(void*)
{
    sys3dServeLoadThreads();
    return 0;
}

} // namespace

void sys3dClearModelWork(Sys3dModel* work)
{
    if (work != nullptr)
        *work = Sys3dModel{};
}

// Starts a load that the caller drives by polling. The file's completion runs modelLoaded, which
// makes the handle and requests the textures; repeated calls of sys3dCheckLoadModel then settle
// and bind them. The record must stay in place meanwhile, since the request holds its address.
bool sys3dLoadModel(std::int32_t textureSet, Sys3dModel* work, std::int32_t archiveId, const char* folder,
                    const char* name, bool instancing)
{
    char path[kJoinedSize];
    if (!startModelWork(textureSet, work, archiveId, folder, name, instancing, path))
        return false;
    FsoLoadParams params;
    params.endCallback = modelLoaded;
    params.userPtr[0] = work;
    // A refused request leaves nothing behind.
    if (!fsoLoadFileHandleSafe(&work->request, archiveId, path, work->data, &params, kPriority)) {
        // Freed before the record is cleared, as clearing drops the only pointer to the block.
        hookFree(work->data);
        sys3dClearModelWork(work);
        return false;
    }
    work->flags |= kSys3dStarted;
    return true;
}

// Advances the load by one step per call and returns true when there is nothing left to wait for.
// That includes a null, unused or failed record, so a true result alone does not mean the model is
// usable. The call that binds the textures still returns false; the next one finds the complete
// flag and returns true.
bool sys3dCheckLoadModel(Sys3dModel* work)
{
    if (work == nullptr || work->flags == 0 || (work->flags & kSys3dFailed) != 0)
        return true;
    if ((work->flags & kSys3dComplete) != 0)
        return true;
    if ((work->flags & kSys3dTexturesRequested) != 0 && (work->flags & kSys3dTexturesReady) == 0) {
        for (std::uint32_t i = 0; i < work->textureCount; ++i) {
            GptTexture* texture = work->textures[i];
            if ((work->loadedMask & (1u << i)) != 0 || texture == nullptr)
                continue;
            if (gptTextureIsFailed(texture)) {
                diagPrint("sys3dCheckLoadModel : texture %u of %s failed\n", i, work->name);
                work->loadedMask |= 1u << i;
            } else if (gptTextureIsDrawable(texture)) {
                gptSetTextureWrap(&texture->low, 2, 2);
                gptSetTextureFilter(&texture->low, 0, 0);
                work->loadedMask |= 1u << i;
            }
        }
        // Shifting a 32-bit value by 32 is undefined, so a full set of 32 textures takes the
        // ready-made mask.
        const std::uint32_t all = work->textureCount >= 32 ? ~0u : (1u << work->textureCount) - 1;
        if ((work->loadedMask & all) != all)
            return false;
        work->flags |= kSys3dTexturesReady;
    }
    if ((work->flags & kSys3dTexturesReady) != 0) {
        for (std::uint32_t i = 0; i < work->textureCount; ++i) {
            GptTexture* texture = work->textures[i];
            if ((work->boundMask & (1u << i)) != 0 || texture == nullptr || !gptTextureIsDrawable(texture))
                continue;
            if (!ism2ObjSetTexture(work->obj, i, texture))
                diagPrint("sys3dCheckLoadModel : setIsm2Texture( %u,%s ) is false !\n", i,
                          ism2ObjGetTextureName(work->obj, i));
            // Set even when the model refused the texture, so that a refusal is reported once.
            work->boundMask |= 1u << i;
        }
        work->flags |= kSys3dComplete;
    }
    return false;
}

// Returns true for a null or unused record, where there is nothing to add, and false while the
// load is unfinished or after it failed.
bool sys3dAddModelToScene(Sys3dModel* work)
{
    if (work == nullptr || work->flags == 0)
        return true;
    if ((work->flags & kSys3dComplete) == 0 || (work->flags & kSys3dFailed) != 0)
        return false;
    ism2ObjSetDrawType(work->obj, kDrawModeAlways);
    return ism2ObjAddToScene(work->obj);
}

void sys3dRemoveModelFromScene(Sys3dModel* work)
{
    if (work != nullptr && (work->flags & kSys3dStarted) != 0)
        ism2ObjRemoveFromScene(work->obj);
}

// The request is aborted first, while the block and the record it refers to still exist. Then the
// handle goes, before the textures bound to it and the block it was made from. A loader thread is
// not joined here: after sys3dLoadModelThread, wait until sys3dEndLoadModelThread returns true, as
// the thread still uses the record until then.
void sys3dReleaseModel(Sys3dModel* work)
{
    if (work == nullptr || (work->flags & kSys3dStarted) == 0)
        return;
    if (work->request != nullptr)
        fsoLoadAbort(work->request, true);
    ism2ObjRelease(&work->obj);
    releaseTextures(work);
    if (work->data != nullptr)
        hookFree(work->data);
    sys3dClearModelWork(work);
}

void sys3dSetModelPosition(Sys3dModel* work, float x, float y, float z)
{
    if (work != nullptr)
        ism2ObjSetPosition(work->obj, x, y, z);
}

void sys3dSetModelScale(Sys3dModel* work, float x, float y, float z)
{
    if (work != nullptr)
        ism2ObjSetScale(work->obj, x, y, z);
}

void sys3dSetModelRotationDegrees(Sys3dModel* work, float x, float y, float z)
{
    // Turns degrees into radians: 90 becomes about 1.5708.
    constexpr float kRadians = 3.14159f / 180.0f;
    if (work != nullptr)
        ism2ObjSetRotation(work->obj, x * kRadians, y * kRadians, z * kRadians);
}

void sys3dSetModelDrawType(Sys3dModel* work, std::int32_t mode)
{
    // Modes other than 1 and 2 fall back to 0.
    if (work != nullptr)
        ism2ObjSetDrawType(work->obj, mode == 1 || mode == 2 ? mode : 0);
}

bool sys3dLoadAnime(Sys3dAnime* work, std::int32_t archiveId, const char* path)
{
    if (work == nullptr || work->data != nullptr)
        return false;
    *work = Sys3dAnime{};
    // A null or overlong path gives size 0 and so shares the branch for a missing or empty file.
    const std::uint64_t size = copyText(work->path, sizeof work->path, path) ? fsoGetFileSize(archiveId, path) : 0;
    if (size == 0 || size > 0xFFFFFFFFu) {
        diagPrint("sys3dLoadAnime : file size is 0 !\n");
        *work = Sys3dAnime{};
        return false;
    }
    work->archiveId = archiveId;
    work->data = hookAllocAligned(static_cast<std::size_t>(size), 16, "load_3d_anime");
    if (work->data == nullptr) {
        *work = Sys3dAnime{};
        return false;
    }
    work->size = static_cast<std::uint32_t>(size);
    FsoLoadParams params;
    params.endCallback = animeLoaded;
    params.userPtr[0] = work;
    // Started before the request: a loader thread may ask, and the file
    // pump can then complete the load before the request call returns.
    {
        std::lock_guard<std::mutex> hold(g_threadLock);
        work->flags = kSys3dStarted;
    }
    if (!fsoLoadFileHandleSafe(&work->request, archiveId, path, work->data, &params, kPriority)) {
        hookFree(work->data);
        *work = Sys3dAnime{};
        return false;
    }
    return true;
}

// Polls under the lock that animeLoaded writes under. True means only that the load has ended: a
// failed load and an unused record answer true as well.
bool sys3dCloseAnimeThread(Sys3dAnime* work)
{
    if (work == nullptr)
        return true;
    std::lock_guard<std::mutex> hold(g_threadLock);
    return work->flags == 0 || (work->flags & (kSys3dComplete | kSys3dFailed)) != 0;
}

void sys3dReleaseAnimeWork(Sys3dAnime* work)
{
    if (work == nullptr)
        return;
    // Aborted before the block is freed, because the load writes into that block and its
    // completion writes into the record.
    if (work->request != nullptr)
        fsoLoadAbort(work->request, true);
    if (work->data != nullptr)
        hookFree(work->data);
    *work = Sys3dAnime{};
}

void sys3dEnableLoadThreads()
{
    if (!g_callbackAdded)
        g_callbackAdded = systemCallbackAdd("sys3dLoadModelThread", serveCallback, nullptr);
}

bool sys3dLoadModelThread(std::int32_t textureSet, Sys3dModel* work, std::int32_t archiveId, const char* folder,
                          const char* name, bool instancing)
{
    char path[kJoinedSize];
    if (!startModelWork(textureSet, work, archiveId, folder, name, instancing, path))
        return false;
    // The callback has to be registered for the thread to finish: it is what serves the queued
    // work and sets the flag the thread waits for.
    sys3dEnableLoadThreads();
    // Written without the lock, since no other thread knows this record before the thread below is
    // created.
    work->flags = kSys3dStarted;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    work->thread = threadCreateStart("sys3dLoadModelThread", loadThread, &work, sizeof work, 160);
    if (work->thread == 0) {
        diagPrint("sys3dLoadModelThread : create thread false !\n");
        hookFree(work->data);
        sys3dClearModelWork(work);
        return false;
    }
    return true;
}

// Polled until true, and it never waits for the load itself. The thread is joined only when the
// work is complete or failed, when it has no more than its return left.
bool sys3dEndLoadModelThread(Sys3dModel* work)
{
    if (work == nullptr)
        return true;
    {
        std::lock_guard<std::mutex> hold(g_threadLock);
        if (work->flags == 0)
            return true;
        if ((work->flags & (kSys3dComplete | kSys3dFailed)) == 0)
            return false;
    }
    // Joined after the lock is released: a thread woken by a failed load must take the lock again
    // to leave its wait, so joining under the lock would block both for good.
    if (work->thread != 0)
        threadJoin(work->thread);
    // Cleared so that a further call does not join the same thread twice.
    work->thread = 0;
    return true;
}

// Gives each queued work one step per call, on the thread that runs the system callback. The lock
// is held throughout, so loader threads cannot add to the list while it is being walked.
void sys3dServeLoadThreads()
{
    std::lock_guard<std::mutex> hold(g_threadLock);
    // remove_if calls serveWork exactly once for each work, which matters because the call itself
    // does the texture steps; finished works drop out and the others stay for the next frame.
    const auto done = std::remove_if(g_threadJobs.begin(), g_threadJobs.end(), serveWork);
    if (done != g_threadJobs.end()) {
        g_threadJobs.erase(done, g_threadJobs.end());
        // Needed only when a work was finished, as nothing else changes what the waiting threads
        // test.
        g_threadWake.notify_all();
    }
}
