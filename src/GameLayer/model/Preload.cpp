/*
 * Reads the files of several model compositions on a worker thread and builds models from them on
 * the main thread. preloadStart hands over the list, the worker fills the entry table one file at
 * a time through a single shared loader, preloadIsDone then makes the textures, and
 * preloadBuildModel puts models together from the entries. Each read ends in a callback run by the
 * file pump on the main thread, so a main thread that waits for the worker must keep pumping. The
 * done flags are the hand-over points, set after the data they cover.
 */
#include "GameLayer/model/Preload.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelComposition.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr std::int32_t kFilePriority = 3;
constexpr std::int32_t kTexturePriority = 2;

// One file in flight. The end callback runs in the file pump (main thread);
// the thread that asked polls `done`.
struct FileLoad {
    // Starts at 1 so that a loader not yet used counts as finished and waits on it end at once.
    std::atomic<int> done{1};
    std::atomic<int> failed{0};
    GptTexture* texture = nullptr;
    void* image = nullptr;
    std::int32_t size = 0;
    bool isTexture = false;
    FsoLoadHandle request = nullptr;
};

struct PreloadWork {
    FileLoad loader;
    std::vector<CModel*> built;
    PreloadEntry entries[kPreloadEntries];
    std::vector<int> compositions;
    std::uint32_t thread = 0;
    std::atomic<int> done{0};
    bool texturesMade = false;
};
PreloadWork g_work;

int fileLoaded(void* buffer, FsoLoadRequest* request)
{
    auto* load = static_cast<FileLoad*>(fsoRequestGetUserPtr(request, 0));
    if (load == nullptr)
        return 1;
    // A null buffer means the read failed. The image is freed and its pointer cleared before done
    // is set, so the waiting thread cannot pick up a freed block.
    if (buffer == nullptr) {
        hookFree(load->image);
        load->image = nullptr;
        load->failed.store(1, std::memory_order_release);
    }
    // Stored last: the release pairs with the acquire load of the waiting thread, which then also
    // sees image and failed.
    load->done.store(1, std::memory_order_release);
    return 1;
}

// A file into a block of its size; false when it cannot be had.
bool startFile(FileLoad& load, const char* path, int archiveId)
{
    const std::uint64_t size = fsoGetFileSize(archiveId, path);
    if (size == 0 || size > 0x7FFFFFFF)
        return false;
    load.image = hookAllocAligned(static_cast<std::size_t>(size), 16, "TestLoad");
    if (load.image == nullptr)
        return false;
    load.size = static_cast<std::int32_t>(size);
    // Both flags are reset before the request goes out, since the main thread may run the callback
    // as soon as the worker has queued it; a later reset could wipe out the result and leave the
    // wait without an end.
    load.done.store(0, std::memory_order_release);
    load.failed.store(0, std::memory_order_release);
    FsoLoadParams params;
    params.endCallback = fileLoaded;
    params.userPtr[0] = &load;
    if (!fsoLoadFileHandleSafe(&load.request, archiveId, path, load.image, &params, kFilePriority)) {
        hookFree(load.image);
        load.image = nullptr;
        load.done.store(1, std::memory_order_release);
        return false;
    }
    return true;
}

void releaseEntry(PreloadEntry& entry)
{
    if (entry.texture != nullptr)
        gptReleaseTexture(entry.texture);
    if (entry.image != nullptr)
        hookFree(entry.image);
    entry = PreloadEntry{};
}

// The compositions' files, one after another; every wait ends with its load.
std::int32_t loadDataThread(std::int32_t, void*)
{
    for (int id : g_work.compositions) {
        const CompTable* table = compGetTableA();
        const int count = compGetHeaderField(table, id, kCompEntryCount);
        const int first = compGetHeaderField(table, id, kCompPreloadFirst);
        char folder[kPreloadPathSize] = {};
        for (int j = 0; j < count && j < kCompEntries; ++j) {
            const CompEntry* entry = compGetEntry(table, id, j);
            if (entry == nullptr)
                continue;
            if (entry->kind == kCompKindFolder) {
                if (std::strlen(entry->name) >= sizeof folder) {
                    diagPrint("LoadDataThr : folder %s is too long\n", entry->name);
                    folder[0] = 0;
                    continue;
                }
                std::memcpy(folder, entry->name, std::strlen(entry->name) + 1);
                continue;
            }
            // Folder entries use up a slot number too. With first 10 and the entries folder,
            // model, texture, the files land in slots 11 and 12, and slot 10 is not written.
            const int slot = first + j;
            char path[kPreloadPathSize];
            const int written = std::snprintf(path, sizeof path, "%s/%s", folder, entry->name);
            if (slot < 0 || slot >= kPreloadEntries || written <= 0 || written >= kPreloadPathSize) {
                diagPrint("LoadDataThr : composition %d entry %d refused (slot %d, path %s/%s)\n", id, j, slot, folder,
                          entry->name);
                continue;
            }
            FileLoad& load = g_work.loader;
            if (!startFile(load, path, entry->param)) {
                diagPrint("LoadDataThr : %s cannot be loaded\n", path);
                // Gives up the rest of this composition and goes on with the next one; a read that
                // fails later skips just its own entry.
                break;
            }
            // The loader is shared by all the files, so the next request has to wait for this one
            // to end. The callback comes from the main thread's pump; without pumping there, this
            // loop would not end.
            while (load.done.load(std::memory_order_acquire) == 0)
                threadSleep(300);
            if (load.failed.load(std::memory_order_acquire) != 0)
                continue;
            PreloadEntry& out = g_work.entries[slot];
            releaseEntry(out);
            out.image = load.image;
            out.size = load.size;
            out.kind = entry->kind == kCompKindAttachment ? 1 : 0;
            std::memcpy(out.path, path, static_cast<std::size_t>(written) + 1);
            // The block now belongs to the entry; clearing the pointer keeps preloadReleaseAll
            // from freeing it a second time.
            load.image = nullptr;
        }
    }
    // Set after the last entry is written, so a thread that reads 1 here with acquire sees the
    // finished entries.
    g_work.done.store(1, std::memory_order_release);
    return 0;
}

void joinThread()
{
    if (g_work.thread == 0)
        return;
    // A bare join could deadlock, because the worker may be waiting for a callback that runs from
    // this pump.
    while (g_work.done.load(std::memory_order_acquire) == 0)
        modelPumpLoads();
    threadJoin(g_work.thread);
    g_work.thread = 0;
}

// The texture images the thread read become textures (main thread); the
// image stays with its entry until the entry is released.
void makeTextures()
{
    for (PreloadEntry& entry : g_work.entries) {
        if (entry.kind != 1 || entry.image == nullptr || entry.texture != nullptr)
            continue;
        entry.texture = gptCreateTextureDataTid(entry.path, entry.image, static_cast<std::uint32_t>(entry.size));
        if (entry.texture == nullptr)
            diagPrint("LoadDataThr : %s is no texture\n", entry.path);
    }
}

bool texturesSettled()
{
    // Entries without a texture do not count, and a failed texture counts as settled, so a bad
    // file cannot hold the preload up.
    for (const PreloadEntry& entry : g_work.entries)
        if (entry.texture != nullptr && !gptTextureIsDrawable(entry.texture) && !gptTextureIsFailed(entry.texture))
            return false;
    return true;
}

const PreloadEntry* entryAt(int slot)
{
    return slot >= 0 && slot < kPreloadEntries ? &g_work.entries[slot] : nullptr;
}

} // namespace

bool preloadLoadFile(const char* path, int archiveId, bool texture)
{
    FileLoad& load = g_work.loader;
    load.isTexture = texture;
    if (texture) {
        load.texture = gptCreateTextureLoadTidNormal(archiveId, path, nullptr, kTexturePriority, 0);
        return load.texture != nullptr;
    }
    return startFile(load, path, archiveId);
}

bool preloadFileDone()
{
    const FileLoad& load = g_work.loader;
    if (load.isTexture)
        return load.texture == nullptr || gptTextureIsDrawable(load.texture) || gptTextureIsFailed(load.texture);
    return load.done.load(std::memory_order_acquire) != 0;
}

bool preloadStart(const int* compositions, int count)
{
    // A running worker walks the composition list and fills the entries, so it has to end before
    // the list is replaced.
    joinThread();
    g_work.done.store(0, std::memory_order_release);
    if (compositions == nullptr || count <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const int id = compositions[i];
        bool hasFile = false;
        for (int j = 0; j < kCompEntries && !hasFile; ++j) {
            const CompEntry* entry = compGetEntry(compGetTableA(), id, j);
            hasFile = entry != nullptr && entry->kind != kCompKindFolder;
        }
        if (!hasFile) {
            diagPrint("preloadStart : composition %d has no files\n", id);
            return false;
        }
    }
    g_work.compositions.assign(compositions, compositions + count);
    g_work.texturesMade = false;
    g_work.thread = threadCreateStart("LoadDataThr", loadDataThread, nullptr, 0, 0);
    return g_work.thread != 0;
}

bool preloadIsDone()
{
    if (g_work.thread == 0)
        return preloadFileDone();
    if (g_work.done.load(std::memory_order_acquire) == 0)
        return false;
    // Runs once for each preload, on the first poll after the worker has ended. Textures need time
    // to settle, so that poll may still answer false; later ones go straight to the check below.
    if (!g_work.texturesMade) {
        threadJoin(g_work.thread);
        makeTextures();
        g_work.texturesMade = true;
    }
    return texturesSettled();
}

bool preloadBuildModel(int composition, CModel* model, int flag)
{
    const CompTable* table = compGetTableA();
    if (model == nullptr || compGetRecord(table, composition) == nullptr)
        return false;
    const int first = compGetHeaderField(table, composition, kCompPreloadFirst);
    const PreloadEntry* main = entryAt(first + compGetHeaderField(table, composition, kCompMainIndex));
    model->init();
    Sys3dModel* work = model->getModelWork();
    if (main == nullptr || main->image == nullptr ||
        !load_3d_modelEx(work, main->image, static_cast<std::uint32_t>(main->size), 1, flag))
        return false;
    const int textures = compGetHeaderField(table, composition, kCompKind1Count);
    // Header indexes count from the composition's first slot: with first 20, kCompKind1First 2 and
    // a count of 3, slots 22, 23 and 24 supply textures 0, 1 and 2.
    const int texturesFirst = first + compGetHeaderField(table, composition, kCompKind1First);
    const int motions = compGetHeaderField(table, composition, kCompKind2Count);
    const int motionsFirst = first + compGetHeaderField(table, composition, kCompKind2First);
    // The texture count must equal the model's own, and a negative motion count is refused before
    // it is cast to unsigned for the animation bank.
    bool built = textures == static_cast<int>(ism2ObjGetTextureCount(work->obj)) && motions >= 0 &&
                 motions <= kModelAnimationSlots;
    for (int j = 0; built && j < textures; ++j) {
        const PreloadEntry* entry = entryAt(texturesFirst + j);
        built = entry != nullptr && modelWorkSetTexture(work, j, entry->texture);
    }
    if (built && motions > 0) {
        built = ism2ObjCreateAnimationBank(work->obj, static_cast<std::uint32_t>(motions));
        for (int j = 0; built && j < motions; ++j) {
            const PreloadEntry* entry = entryAt(motionsFirst + j);
            built = entry != nullptr && entry->image != nullptr &&
                    load_3d_animation(work, model->getAnimationWork(j), j, entry->image,
                                      static_cast<std::uint32_t>(entry->size), 1);
        }
        built = built && ism2ObjPlayAnimation(work->obj, 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0);
    }
    if (!built) {
        diagPrint("preloadBuildModel : composition %d cannot be built\n", composition);
        model->init();
        return false;
    }
    // Reached when all parts are bound; a failed build has returned above and does not enter the
    // built list. That list holds plain pointers, so a model must stay alive until the list is
    // released or reset.
    work->flags |= kSys3dComplete;
    // A model built again stays in the list once.
    if (std::find(g_work.built.begin(), g_work.built.end(), model) == g_work.built.end())
        g_work.built.push_back(model);
    return true;
}

void preloadJoin()
{
    joinThread();
}

void preloadReleaseModels()
{
    for (CModel* model : g_work.built)
        model->release();
    g_work.built.clear();
}

void preloadReleaseAll()
{
    // The worker must have ended before its entries go, and the models go before the textures
    // bound to them.
    joinThread();
    preloadReleaseModels();
    for (PreloadEntry& entry : g_work.entries)
        releaseEntry(entry);
    // What the single-file loader still holds once its load has ended.
    FileLoad& load = g_work.loader;
    // A read still under way writes into load.image, so the block is freed after it has ended;
    // pumping runs the callback that ends it.
    while (load.done.load(std::memory_order_acquire) == 0)
        modelPumpLoads();
    if (load.texture != nullptr)
        gptReleaseTexture(load.texture);
    if (load.image != nullptr)
        hookFree(load.image);
    load.texture = nullptr;
    load.image = nullptr;
    load.isTexture = false;
    g_work.texturesMade = false;
    g_work.done.store(0, std::memory_order_release);
}

void preloadReset()
{
    // Even here the thread is waited for, since it would go on writing to the entries. The
    // single-file loader is not touched.
    joinThread();
    for (PreloadEntry& entry : g_work.entries)
        entry = PreloadEntry{};
    g_work.built.clear();
    g_work.texturesMade = false;
    g_work.done.store(0, std::memory_order_release);
}

const PreloadEntry* preloadGetEntry(int i) { return entryAt(i); }
