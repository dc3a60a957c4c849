#include "GameLayer/system/TextData.h"

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr std::size_t kTableStart = 16;
constexpr std::size_t kEntrySize = 16;

// The loaded file: written by the end callback on the main thread, read by
// every screen on the main thread.
void* g_block = nullptr;
std::size_t g_size = 0;
std::int32_t g_textDataState = kTextDataNotRequested;

} // namespace

const char* textDataFind(const std::uint8_t* file, std::size_t size, std::int32_t id)
{
    if (file == nullptr || id < 0 || size < 4)
        return nullptr;
    std::uint32_t count = bytes::load_le32(file);
    if (static_cast<std::uint32_t>(id) >= count)
        return nullptr;
    // The entry's offset word, then the text and its terminator, must lie in
    // the file; each step is checked against what is left.
    std::size_t entry = kTableStart + kEntrySize * static_cast<std::size_t>(id);
    if (entry > size || 4 > size - entry)
        return nullptr;
    std::size_t offset = bytes::load_le32(file + entry);
    if (offset >= size)
        return nullptr;
    if (std::memchr(file + offset, 0, size - offset) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(file + offset);
}

bool textDataLoad()
{
    if (g_textDataState != kTextDataNotRequested)
        return false;
    std::uint64_t size = fsoGetFileSize(kArchiveGame, kTextDataPath);
    if (size == 0 || size > UINT32_MAX)
        return false;
    void* block = GameMemory::allocResource(static_cast<std::size_t>(size), "TextData");
    if (block == nullptr)
        return false;
    FsoLoadParams params;
    params.param[0] = static_cast<std::int32_t>(size);
    params.userPtr[0] = &g_block;
    params.userPtr[1] = &g_textDataState;
    params.endCallback = textDataOnLoaded;
    if (fsoCreateLoadRequest(kArchiveGame, kTextDataPath, block, &params, 1) == nullptr) {
        GameMemory::freeResource(block);
        return false;
    }
    g_textDataState = kTextDataRequested;
    return true;
}

int textDataOnLoaded(void* block, FsoLoadRequest* request)
{
    auto* blockSlot = static_cast<void**>(fsoRequestGetUserPtr(request, 0));
    auto* state = static_cast<std::int32_t*>(fsoRequestGetUserPtr(request, 1));
    if (blockSlot == nullptr || state == nullptr)
        return 1;
    if (block == nullptr) {
        // Aborted or failed: the block the request was given is not ours to
        // read, and the table stays unloaded.
        GameMemory::freeResource(fsoRequestGetBuffer(request));
        *state = kTextDataNotRequested;
        return 1;
    }
    g_size = static_cast<std::size_t>(fsoRequestGetSize(request));
    *blockSlot = block;
    *state = kTextDataLoaded;
    return 1;
}

const char* getTextDataString(std::int32_t id)
{
    if (g_textDataState != kTextDataLoaded)
        return nullptr;
    return textDataFind(static_cast<const std::uint8_t*>(g_block), g_size, id);
}

std::int32_t textDataGetState() { return g_textDataState; }
