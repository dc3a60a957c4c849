/*
 * Reads event files through the file layer into buffers from the resource heap, and undoes such
 * loads. The buffer passes from readAdvResource to the caller's completion function, whose own
 * copy then stays in the load record until advResourceLoadRelease. The texture test stands apart
 * from this path.
 */
#include "GameLayer/adv/AdvResourceFile.h"

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"

bool readAdvResource(FsoLoadHandle* handle, const FsoLoadParams* completion, std::int32_t archiveId, const char* path,
                     std::int32_t priority)
{
    if (handle == nullptr || path == nullptr)
        return false;
    const std::uint64_t size = fsoGetFileSize(archiveId, path);
    // A size above 0x7FFFFFFF is refused as well, so the cast to int in the message below cannot
    // overflow.
    if (size == 0 || size > 0x7FFFFFFFu)
        return false;
    void* buffer = GameMemory::allocResourceTop(static_cast<std::size_t>(size), path);
    if (buffer == nullptr) {
        diagPrint("readAdvResource mlrRearAlloc Error![size:%d]\n", static_cast<int>(size));
        return false;
    }
    if (!fsoLoadFileHandleSafe(handle, archiveId, path, buffer, completion, priority)) {
        diagPrint("readAdvResource fsoLoadFile Error!\n");
        // The load did not start, so the buffer is still owned here and has to be freed here.
        GameMemory::freeResource(buffer);
        return false;
    }
    return true;
}

void advResourceLoadRelease(AdvResourceLoad& record)
{
    if (record.handle != nullptr) {
        for (int i = 0; i < 4; ++i)
            fsoRequestSetUserPtr(record.handle, i, nullptr);
        fsoLoadAbort(record.handle, true);
    }
    GameMemory::freeResource(record.block);
    record = AdvResourceLoad{};
}

int checkAdvTexture(const GptTexture* texture)
{
    // A texture whose creation failed is never drawn and never becomes
    // ready: its users see it as none rather than wait for it.
    if (texture == nullptr || gptTextureIsFailed(texture))
        return -1;
    return gptTextureIsDrawable(texture) ? 1 : 0;
}
