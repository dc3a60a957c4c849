/*
 * Loads whole files in the background, each through a heap-allocated handle that the caller polls
 * and finally releases. startLoad queues the request with the handle as its user pointer, and an
 * end callback stores the result or the failure in that handle. Who frees the handle depends on
 * its load slot: while a request is pending, the release functions only mark the handle and abort,
 * leaving the freeing to the callback; afterwards they free it themselves.
 */
#include "SystemLayer/highend/loader/ResourceLoad.h"

#include <cstdint>
#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/Upload.h"

namespace {

constexpr const char* kLoadLabel = "Root\\SystemLayer\\highend\\loader\\ResourceLoad";

// The file's size when it can be loaded into one block, else 0.
std::uint32_t loadableSize(std::int32_t archiveId, const char* path)
{
    // A file too big for a 32-bit size is turned into 0 and so refused like an empty one, instead
    // of being cut to a smaller size.
    std::uint64_t size = fsoGetFileSize(archiveId, path);
    return size <= UINT32_MAX ? static_cast<std::uint32_t>(size) : 0;
}

// A handle with the file's load queued into its data block; null (with
// nothing left allocated) when the file is missing or empty, memory runs out
// or the request cannot be made.
template <typename Handle>
Handle* startLoad(std::int32_t archiveId, const char* path, std::int32_t priority, FsoEndCallback endCallback)
{
    std::uint32_t size = loadableSize(archiveId, path);
    if (size == 0)
        return nullptr;
    auto* handle = static_cast<Handle*>(hookAlloc(sizeof(Handle), kLoadLabel));
    if (!handle)
        return nullptr;
    *handle = Handle{};
    handle->data = static_cast<std::uint8_t*>(hookAlloc(size, kLoadLabel));
    handle->size = size;
    FsoLoadParams params;
    // The end callbacks get only the buffer and the request, so this pointer is their way back to
    // the handle.
    params.userPtr[0] = handle;
    params.endCallback = endCallback;
    // A failed data allocation and a refused request share the clean-up below, so data may be null
    // there.
    if (handle->data && fsoLoadFileHandleSafe(&handle->load, archiveId, path, handle->data, &params, priority))
        return handle;
    hookFree(handle->data);
    hookFree(handle);
    return nullptr;
}

// Aborts the handle's pending load; its end callback then frees the handle
// (perhaps before the abort returns). False when no load is pending.
template <typename Handle>
bool abortPendingLoad(Handle* handle)
{
    if (!handle->load)
        return false;
    // Set before the abort, since the end callback may run inside it and reads this flag to decide
    // whether to free the handle. After the call the handle may be gone and must not be touched.
    handle->released = true;
    fsoLoadAbort(handle->load, true);
    return true;
}

void reportFailedLoad(const char* what, FsoLoadRequest* request)
{
    char path[kFsoPathSize + 1];
    fsoGetRequestPath(request, path, sizeof path);
    diagPrint("%s: %s could not be loaded\n", what, path);
}

// A null buffer means the load failed. Data that arrives for a handle already released is dropped
// in the same way as a failure, but without a report.
int binaryLoadEnd(void* buffer, FsoLoadRequest* request)
{
    auto* handle = static_cast<BinaryLoadHandle*>(fsoRequestGetUserPtr(request, 0));
    if (buffer && !handle->released) {
        handle->state = kBinaryLoaded;
        return 1;
    }
    hookFree(handle->data);
    handle->data = nullptr;
    handle->state = kBinaryFailed;
    // A released handle has no owner left, so it goes here; otherwise it stays with the failed
    // state for the caller to read and free.
    if (handle->released)
        hookFree(handle);
    else
        reportFailedLoad("BinaryLoad", request);
    return 1;
}

// The container is freed on every path, so the upload must not keep pointing into it. A released
// handle skips the upload and is simply freed, which is why no upload needs releasing here.
int cl3LoadEnd(void* buffer, FsoLoadRequest* request)
{
    auto* handle = static_cast<Cl3LoadHandle*>(fsoRequestGetUserPtr(request, 0));
    if (buffer && !handle->released) {
        handle->upload = uploadCl3(handle->data, handle->size, 0);
        if (!handle->upload) {
            char path[kFsoPathSize + 1];
            fsoGetRequestPath(request, path, sizeof path);
            diagPrint("CL3_Load: %s is no little-endian CL3 container with files; nothing uploaded\n", path);
            handle->failed = true;
        } else {
            // The container's data is gone after this: the links with it.
            handle->upload->container = nullptr;
            handle->upload->containerSize = 0;
        }
    } else if (!handle->released) {
        reportFailedLoad("CL3_Load", request);
        handle->failed = true;
    }
    hookFree(handle->data);
    handle->data = nullptr;
    if (handle->released)
        hookFree(handle);
    return 1;
}

} // namespace

BinaryLoadHandle* BinaryLoad(std::int32_t archiveId, const char* path, std::int32_t priority)
{
    return startLoad<BinaryLoadHandle>(archiveId, path, priority, binaryLoadEnd);
}

std::int32_t binaryGetLoadState(const BinaryLoadHandle* handle)
{
    return handle ? handle->state : kBinaryFailed;
}

// The data belongs to the handle, so pointers into it end with this call.
std::int32_t binaryFree(BinaryLoadHandle* handle)
{
    if (!handle)
        return 0;
    if (!abortPendingLoad(handle)) {
        hookFree(handle->data);
        hookFree(handle);
    }
    return 1;
}

Cl3LoadHandle* CL3_Load(std::int32_t archiveId, const char* path, std::int32_t priority)
{
    return startLoad<Cl3LoadHandle>(archiveId, path, priority, cl3LoadEnd);
}

// Meant to be polled: one unsettled texture makes the answer 0, and the next call scans again from
// the start.
std::int32_t cl3IsUploaded(Cl3LoadHandle* handle)
{
    if (!handle || handle->failed)
        return -1;
    if (!handle->upload)
        return 0;
    // Once settled, the scans are skipped, which also keeps each failed texture from being
    // reported on every poll.
    if (handle->settled)
        return 1;
    Cl3UploadHandle* upload = handle->upload;
    for (std::uint32_t i = 0; i < upload->count; ++i) {
        const UploadRecord& record = upload->records[i];
        if (record.type != kUploadTypeTexture || !record.object)
            continue;
        auto* texture = static_cast<const GptTexture*>(record.object);
        if (!gptTextureIsDrawable(texture) && !gptTextureIsFailed(texture))
            return 0;
    }
    // Reached only when no texture is still waiting, so the failures are reported together, once.
    for (std::uint32_t i = 0; i < upload->count; ++i) {
        const UploadRecord& record = upload->records[i];
        if (record.type == kUploadTypeTexture && gptTextureIsFailed(static_cast<const GptTexture*>(record.object)))
            diagPrint("CL3_Load: texture %s has no device texture; it is not drawn\n", record.name);
    }
    handle->settled = true;
    return 1;
}

void* cl3GetMainObject(Cl3LoadHandle* handle)
{
    UploadRecord* record = handle ? uploadGetMainRecord(handle->upload) : nullptr;
    return record ? record->object : nullptr;
}

std::int32_t cl3Release(Cl3LoadHandle* handle)
{
    if (!handle)
        return 0;
    // With a load pending there is no upload yet, and the end callback frees the data and the
    // handle. Otherwise the uploaded objects are released first, because the handle holds the
    // pointer to them.
    if (!abortPendingLoad(handle)) {
        uploadCl3Release(handle->upload);
        hookFree(handle->data);
        hookFree(handle);
    }
    return 1;
}
