// The multimedia layer: start-up, the allocators, cue-sheet slots, handle
// operations, queries, stops and master volumes. Playing is in
// MultimediaPlay.cpp, the per-frame sound update in MultimediaUpdate.cpp and
// the movie handles in MultimediaMovie.cpp.
#include "SystemLayer/sound/MultimediaInternal.h"

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/sound/LowMovie.h"
#include "SystemLayer/sound/MsaAtomEx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// The one context of the layer, null while it is not running. The public functions test it first
// and do nothing, or give a neutral answer, without it. mmInit builds it in a block of the first
// allocator and mmShutdown takes it down; everything else here reaches pools, slots and allocators
// through it.
MmContext* g_mm = nullptr;

namespace {

constexpr std::uint32_t kBlockFlags = HeapFlags::Fixed | HeapFlags::ZeroFill;
constexpr int kMovieSystemWorkSize = 64;

} // namespace

// ---- allocators ------------------------------------------------------------------------

void* mmAllocFirst(std::size_t size, const char* label)
{
    // Gives null both when the layer is not running and when the heap has no room, so callers need
    // a single test.
    return g_mm != nullptr ? g_mm->first->allocate(kBlockFlags, size, label) : nullptr;
}

// Takes null. The heap is found through g_mm, so a block must be given back while the context
// still exists; after that the call does nothing.
void mmFreeFirst(void* block)
{
    if (g_mm != nullptr && block != nullptr)
        g_mm->first->free(block);
}

void* mmAllocSecond(std::size_t size, const char* label)
{
    return g_mm != nullptr ? g_mm->second->allocate(kBlockFlags, size, label) : nullptr;
}

// Takes null like mmFreeFirst. The failure paths of the sheet loaders rely on it: they free each
// block without asking which allocation succeeded.
void mmFreeSecond(void* block)
{
    if (g_mm != nullptr && block != nullptr)
        g_mm->second->free(block);
}

// ---- file kinds ------------------------------------------------------------------------

std::int32_t mmFileKind(const char* path)
{
    if (path == nullptr)
        return kMmFileOther;
    // The last dot of the whole path counts, even one in a folder name: "a.b/file" gives the
    // extension "b/file", which matches no kind and ends as kMmFileOther.
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr || std::strlen(dot + 1) >= 32)
        return kMmFileOther;
    // Ignores case on the path's side only, so the extensions passed in must be written in
    // capitals. Both strings must end together: "acb" matches "ACB", but "ac" and "acbx" do not.
    auto is = [dot](const char* extension) {
        const char* a = dot + 1;
        for (; *a != '\0' && *extension != '\0'; ++a, ++extension) {
            if (std::toupper(static_cast<unsigned char>(*a)) != *extension)
                return false;
        }
        return *a == '\0' && *extension == '\0';
    };
    if (is("ACB"))
        return kMmFileAcb;
    if (is("AWB"))
        return kMmFileAwb;
    if (is("ADX"))
        return kMmFileAdx;
    if (is("HCA")) {
        // An HCA file whose name ends in "mx", in either case, is a kind of its own:
        // "theme_mx.hca" gives kMmFileHcaMx, "theme.hca" gives kMmFileHca. The length test comes
        // first so that a short path such as "x.hca" is not read before its start.
        if (dot - path >= 2 && std::toupper(static_cast<unsigned char>(dot[-2])) == 'M' &&
            std::toupper(static_cast<unsigned char>(dot[-1])) == 'X')
            return kMmFileHcaMx;
        return kMmFileHca;
    }
    if (is("USM"))
        return kMmFileUsm;
    return kMmFileOther;
}

// Sorts kinds by how they are played: 0 for a cue sheet (an unset kind 0 counts as one), 1 for a
// stand-alone stream, -1 for the rest, such as AWB (2) or USM (6). The range test needs the ADX,
// HCA and HCA-MX values to stay consecutive.
int mmKindClass(std::int32_t kind)
{
    if (kind == 0 || kind == kMmFileAcb)
        return 0;
    if (kind >= kMmFileAdx && kind <= kMmFileHcaMx)
        return 1;
    return -1;
}

// ---- start-up --------------------------------------------------------------------------

namespace {

// Resets the handle, then ties a player to it for the life of the layer. Player records are never
// given back, so they are taken once here, 26 of the 128 for the three sound pools, and not per
// request.
bool makeSoundHandle(mmHandle& handle, MmKind kind)
{
    handle = mmHandle{};
    handle.kind = kind;
    void* work = mmAllocFirst(static_cast<std::size_t>(MD_msaAtomExPlayer_CalculateWorkSize()), "mmAdx2SoundHandle");
    if (work == nullptr)
        return false;
    handle.player = MD_msaAtomExPlayer_Create(work, MD_msaAtomExPlayer_CalculateWorkSize());
    // The tag tells the player's category: 0 for BGM, 1 for effects, 3 for voices.
    if (handle.player != nullptr)
        handle.player->kindTag = kind == MmKind::Bgm ? 0 : kind == MmKind::Effect ? 1 : 3;
    return handle.player != nullptr;
}

// A movie handle gets a decoder and its player stays null, so the player helpers must not be
// called on it. Its work comes from the second allocator, unlike that of the sound handles.
bool makeMovieHandle(mmHandle& handle)
{
    handle = mmHandle{};
    handle.kind = MmKind::Movie;
    void* work = mmAllocSecond(static_cast<std::size_t>(mmLowMovie_CalculateHandleWorkSize()), "mmAdx2MovieHandle");
    if (work == nullptr)
        return false;
    handle.decoder = mmLowMovie_PlayerCreate(work, mmLowMovie_CalculateHandleWorkSize());
    return handle.decoder != nullptr;
}

// The order matters: the sound engine must exist before players are taken from it, and the movie
// system must be initialized before decoders are created. The first failure ends the work, and
// mmInit then drops the whole context.
bool makePools()
{
    if (!MD_msaAtomEx_Initialize())
        return false;
    for (mmHandle& handle : g_mm->effect) {
        if (!makeSoundHandle(handle, MmKind::Effect))
            return false;
    }
    for (mmHandle& handle : g_mm->bgm) {
        if (!makeSoundHandle(handle, MmKind::Bgm))
            return false;
    }
    for (mmHandle& handle : g_mm->voice) {
        if (!makeSoundHandle(handle, MmKind::Voice))
            return false;
    }
    g_mm->movieSystemWork = mmAllocSecond(kMovieSystemWorkSize, "mmAdx2MovieSystemWork");
    if (g_mm->movieSystemWork == nullptr || !mmLowMovie_Initialize())
        return false;
    for (mmHandle& handle : g_mm->movie) {
        if (!makeMovieHandle(handle))
            return false;
    }
    return true;
}

} // namespace

bool mmInit(const MmAllocatorPair* pair)
{
    if (g_mm != nullptr || pair == nullptr || (pair->interfaceHeap == nullptr && pair->resourceHeap == nullptr))
        return false;
    // Each allocator falls back to the other. With only one given, both pointers name the same
    // heap, and the rest of the code need not know.
    CLibAmasNamed* first = pair->interfaceHeap != nullptr ? pair->interfaceHeap : pair->resourceHeap;
    CLibAmasNamed* second = pair->resourceHeap != nullptr ? pair->resourceHeap : pair->interfaceHeap;
    void* block = first->allocate(kBlockFlags, sizeof(MmContext), "mm_core_con");
    if (block == nullptr)
        return false;
    // g_mm must be set, with both allocators, before makePools runs, because mmAllocFirst and
    // mmAllocSecond find their heaps through it.
    g_mm = new (block) MmContext();
    g_mm->first = first;
    g_mm->second = second;
    // The duck depth is 1 - x for x clamped to 0..1, with x = 0.5.
    g_mm->duckDepth = 1.0f - std::clamp(0.5f, 0.0f, 1.0f);
    // g_mm goes back to null after a failure, so a later mmInit is not refused as a second start.
    if (!makePools()) {
        diagPrint("mmInit: the handle pools could not be made\n");
        g_mm->~MmContext();
        first->free(block);
        g_mm = nullptr;
        return false;
    }
    return true;
}

// Takes things down in order of dependence: sheets first, which also aborts their loads and
// releases the handles that use their data, then the remaining handles, the settings load, the
// engine, and last the context. The load callbacks and the free functions need g_mm, so it is
// cleared at the very end.
void mmShutdown()
{
    if (g_mm == nullptr)
        return;
    for (int sheet = 0; sheet < kMmSheets; ++sheet)
        mmUninstACB(sheet);
    // The pools are plain arrays seen through pointers, so the length must be chosen by comparing
    // the pointer. A new pool needs an entry both here and in the chain below.
    for (mmHandle* pool : {g_mm->bgm, g_mm->voice, g_mm->effect, g_mm->movie}) {
        int count = pool == g_mm->bgm ? kMmBgmHandles
                    : pool == g_mm->voice ? kMmVoiceHandles
                    : pool == g_mm->effect ? kMmEffectHandles
                                           : kMmMovieHandles;
        for (int i = 0; i < count; ++i)
            mmHandleRelease(&pool[i]);
    }
    if (g_mm->settingsLoad != nullptr)
        fsoLoadAbort(g_mm->settingsLoad, true);
    MD_msaAtomEx_Finalize();
    // The heap pointer lives inside the context, so it is copied out before the context is
    // destroyed.
    CLibAmasNamed* first = g_mm->first;
    g_mm->~MmContext();
    first->free(g_mm);
    g_mm = nullptr;
}

void mmUpdateSystem()
{
    MD_msaAtomEx_ExecuteMain();
    mmLowMovie_ExecuteMain();
}

std::int32_t multimediaTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    // Both calls only begin loads, which end later in their callbacks. Their results are not
    // looked at: without the files the task still runs, with no settings and sheet slot 1 empty.
    if (phase == kTaskPhaseCreate) {
        mmLoadACF(kArchiveGame, "/vorlanth/sound/vorlanth.acf");
        mmInstFile(1, kArchiveGame, "/vorlanth/sound/se/SE.acb", 3);
    } else if (phase == kTaskPhaseExecute) {
        // The measured frame rate turns fade times into steps per frame. The sound and movie
        // updates run before mmUpdateSystem, so what they set this frame is there when the engine
        // and the movie layer are updated.
        float rate = gfxGetAverageFps();
        mmUpdateSound(rate);
        mmUpdateMovies(rate);
        mmUpdateSystem();
    }
    return 0;
}

// ---- cue sheets ------------------------------------------------------------------------

namespace {

// Places of the values in a load request's parameters; param[3] also carries the archive id.
// mmInstFile writes them and sheetLoaded reads them, so both must use the same places.
constexpr int kLoadSize = 0;
constexpr int kLoadSheet = 1;
constexpr int kLoadKind = 2;
constexpr int kLoadBuffer = 0; // user pointers
constexpr int kLoadPath = 1;

// ACB files are read into a malloc block that lives only until mmInstMemoryACB has copied it;
// other files are read straight into the second heap, where they stay as the slot's data. The kind
// must be the one the buffer was allocated under, or it goes back to the wrong heap.
void freeLoadBuffer(std::int32_t kind, void* buffer)
{
    if (kind == kMmFileAcb)
        std::free(buffer);
    else
        mmFreeSecond(buffer);
}

// The end of a cue-sheet file load (file layer's pump, main thread).
int sheetLoaded(void* buffer, FsoLoadRequest* request)
{
    const std::int32_t sheet = fsoRequestGetParam(request, kLoadSheet);
    const std::int32_t kind = fsoRequestGetParam(request, kLoadKind);
    const auto size = static_cast<std::size_t>(static_cast<std::uint32_t>(fsoRequestGetParam(request, kLoadSize)));
    // The block is taken from the request and not from the buffer argument, since that is null
    // when the load failed or was aborted and the memory must still be freed.
    void* block = fsoRequestGetUserPtr(request, kLoadBuffer);
    char* path = static_cast<char*>(fsoRequestGetUserPtr(request, kLoadPath));
    if (g_mm == nullptr || sheet < 0 || sheet >= kMmSheets) {
        if (kind == kMmFileAcb)
            std::free(block);
        std::free(path);
        return 1;
    }
    AcbSlot& slot = g_mm->slots[sheet];
    // The request ends here: installing below empties the slot, which must
    // not abort the very load being completed.
    if (slot.pending == request)
        slot.pending = nullptr;
    // A load that failed or was aborted gives its memory back and installs nothing.
    if (buffer == nullptr) {
        freeLoadBuffer(kind, block);
    } else if (kind == kMmFileAcb) {
        // The streaming companion: the path without its extension + "_streamfiles.awb".
        std::string base = path != nullptr ? path : "";
        // For example, "/vorlanth/sound/se/SE.acb" becomes
        // "/vorlanth/sound/se/SE_streamfiles.awb". A path that is only an extension leaves an
        // empty base, and then no sheet is installed.
        std::size_t dot = base.rfind('.');
        if (dot != std::string::npos)
            base.resize(dot);
        if (base.empty()) {
            std::free(block);
        } else {
            std::string streaming = base + "_streamfiles.awb";
            // The installer makes its own copy of the bytes, so the load block is freed below
            // whether it succeeds or not.
            if (mmInstMemoryACB(sheet, block, size, fsoGetVolumeBinder(fsoRequestGetParam(request, 3)), streaming.c_str()))
                g_mm->slots[sheet].acb->base = 0; // bank requests on a loaded sheet go ahead
            std::free(block);
        }
    } else {
        // A file that is not an ACB is kept as it was read. The slot now owns the block, and
        // mmUninstACB frees it; acb and work stay null.
        slot.data = block;
        slot.kind = kind;
    }
    std::free(path);
    return 1;
}

// Finds users of a sheet by the address of its data, so it must run before that memory is freed.
// Handles playing from a path hold their own path copy as data and do not match.
void releaseHandlesOfData(const void* data)
{
    for (mmHandle* pool : {g_mm->bgm, g_mm->voice, g_mm->effect}) {
        int count = pool == g_mm->bgm ? kMmBgmHandles : pool == g_mm->voice ? kMmVoiceHandles : kMmEffectHandles;
        for (int i = 0; i < count; ++i) {
            if (pool[i].data == data)
                mmHandleRelease(&pool[i]);
        }
    }
}

} // namespace

// True means only that the load has begun; mmIsAcbLoaded turns true once the file has been
// installed. The old content of the slot goes first, so a call that then fails on the new file
// leaves the slot empty.
bool mmInstFile(std::int32_t sheet, std::int32_t archive, const char* path, std::int32_t priority)
{
    if (g_mm == nullptr || sheet < 0 || sheet >= kMmSheets || path == nullptr)
        return false;
    AcbSlot& slot = g_mm->slots[sheet];
    if (slot.data != nullptr || slot.pending != nullptr)
        mmUninstACB(sheet);
    // A size of 0 is refused, and so is anything above 2147483647, because the size travels to
    // sheetLoaded in a signed 32-bit parameter.
    const std::uint64_t size = fsoGetFileSize(archive, path);
    if (size == 0 || size > 0x7FFFFFFF)
        return false;
    const std::int32_t kind = mmFileKind(path);
    void* buffer = nullptr;
    if (kind == kMmFileAcb) {
        buffer = std::malloc(static_cast<std::size_t>(size));
    } else {
        char label[32];
        std::snprintf(label, sizeof label, "mmInstFile%02d", sheet);
        buffer = mmAllocSecond(static_cast<std::size_t>(size), label);
    }
    // The load outlasts this call, so the request carries its own copy of the path, which
    // sheetLoaded frees.
    char* pathCopy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (buffer == nullptr || pathCopy == nullptr) {
        freeLoadBuffer(kind, buffer);
        std::free(pathCopy);
        return false;
    }
    std::strcpy(pathCopy, path);
    FsoLoadParams params;
    params.param[kLoadSize] = static_cast<std::int32_t>(size);
    params.param[kLoadSheet] = sheet;
    params.param[kLoadKind] = kind;
    params.param[3] = archive;
    params.userPtr[kLoadBuffer] = buffer;
    params.userPtr[kLoadPath] = pathCopy;
    params.endCallback = sheetLoaded;
    // If the request is not accepted, both blocks are freed here; once it is accepted they belong
    // to sheetLoaded, and this function must not touch them again.
    if (!fsoLoadFileHandleSafe(&slot.pending, archive, path, buffer, &params, priority)) {
        slot.pending = nullptr;
        freeLoadBuffer(kind, buffer);
        std::free(pathCopy);
        return false;
    }
    return true;
}

// Copies the bytes, so the caller may free its own afterwards. The slot is emptied before the copy
// is made, so data must not point into the sheet being replaced, and a failure leaves the slot
// empty.
bool mmInstMemoryACB(std::int32_t sheet, const void* data, std::size_t size, const void* loader,
                     const char* streamingPath)
{
    if (g_mm == nullptr || sheet < 0 || sheet >= kMmSheets || data == nullptr)
        return false;
    mmUninstACB(sheet);
    AcbSlot& slot = g_mm->slots[sheet];
    char label[40];
    std::snprintf(label, sizeof label, "mmInstMemoryAcbData_%02d", sheet);
    void* copy = mmAllocSecond(size, label);
    std::snprintf(label, sizeof label, "mmInstMemoryAcbWork_%02d", sheet);
    const int workSize = MD_msaAtomExAcb_CalculateWorkSizeForLoadAcbData();
    void* work = mmAllocSecond(static_cast<std::size_t>(workSize), label);
    AcbHandle* acb = nullptr;
    if (copy != nullptr && work != nullptr) {
        std::memcpy(copy, data, size);
        acb = MD_msaAtomExAcb_LoadAcbData(copy, size, loader, streamingPath, work, workSize);
    }
    // Covers a failed copy, failed work and a refused sheet alike. The slot is written only after
    // this point, so it never shows a half-made sheet.
    if (acb == nullptr) {
        mmFreeSecond(copy);
        mmFreeSecond(work);
        return false;
    }
    slot.data = copy;
    slot.work = work;
    slot.acb = acb;
    slot.kind = kMmFileAcb;
    return true;
}

// Like mmInstMemoryACB, but for a record the caller owns instead of a slot. The record is
// overwritten without being released, so one still in use must go through mmReleaseMemoryACB
// first. Each block is stored as soon as it is made, so after a failure the record still names
// what was allocated; loaded becomes 1 only when every step has succeeded.
bool mmCreateMemoryACB(MmMemoryAcb* record, const void* data, std::size_t size)
{
    if (record == nullptr)
        return false;
    *record = MmMemoryAcb{};
    if (data == nullptr || g_mm == nullptr)
        return false;
    record->data = mmAllocSecond(size, "mmCreateMemoryAcbData");
    if (record->data == nullptr)
        return false;
    std::memcpy(record->data, data, size);
    const int workSize = MD_msaAtomExAcb_CalculateWorkSizeForLoadAcbData();
    record->work = mmAllocSecond(static_cast<std::size_t>(workSize), "mmCreateMemoryAcbWork");
    if (record->work == nullptr)
        return false;
    record->acb = MD_msaAtomExAcb_LoadAcbData(record->data, size, nullptr, nullptr, record->work, workSize);
    if (record->acb == nullptr)
        return false;
    record->loaded = 1;
    return true;
}

void mmReleaseMemoryACB(MmMemoryAcb* record)
{
    if (record == nullptr)
        return;
    // Handles go first, then the sheet, then its memory: a handle must not keep pointing at data
    // that has been freed.
    if (g_mm != nullptr && record->data != nullptr)
        releaseHandlesOfData(record->data);
    MD_msaAtomExAcb_Release(record->acb);
    mmFreeSecond(record->work);
    mmFreeSecond(record->data);
    *record = MmMemoryAcb{};
}

// False only for a bad number or when the layer is not running; emptying an empty slot succeeds.
bool mmUninstACB(std::int32_t sheet)
{
    if (g_mm == nullptr || sheet < 0 || sheet >= kMmSheets)
        return false;
    AcbSlot& slot = g_mm->slots[sheet];
    // A slot with a load on the way holds no data yet, because both installers empty it before
    // filling it, so aborting is all there is to do. The pointer is cleared before the abort so
    // that the callback finds the slot already detached from the request.
    if (slot.pending != nullptr) {
        // The load's end is told of the abort and frees its buffer.
        FsoLoadRequest* pending = slot.pending;
        slot.pending = nullptr;
        fsoLoadAbort(pending, true);
        slot = AcbSlot{};
        return true;
    }
    // Same order as for a memory record: handles that use the data, the sheet made from it, then
    // the blocks themselves.
    if (slot.data != nullptr)
        releaseHandlesOfData(slot.data);
    if (slot.acb != nullptr)
        MD_msaAtomExAcb_Release(slot.acb);
    mmFreeSecond(slot.data);
    mmFreeSecond(slot.work);
    slot = AcbSlot{};
    return true;
}

// False while the file is still coming, since data is set only at the end of a load. True also for
// a stand-alone stream file, so it does not promise that the slot has an AcbHandle.
bool mmIsAcbLoaded(std::int32_t sheet)
{
    return g_mm != nullptr && sheet >= 0 && sheet < kMmSheets && g_mm->slots[sheet].data != nullptr;
}

// Points at the live slots, not at a copy: the contents change as sheets come and go, and the
// pointer is dead after mmShutdown.
const MmAcbSlot* mmGetAcbSlots() { return g_mm != nullptr ? g_mm->slots : nullptr; }

namespace {

int settingsLoaded(void* buffer, FsoLoadRequest*)
{
    // On success the bytes are already in g_mm->settings. After a failure the block is dropped,
    // which lets mmLoadACF be called again.
    if (buffer == nullptr && g_mm != nullptr) {
        mmFreeSecond(g_mm->settings);
        g_mm->settings = nullptr;
    }
    return 1;
}

} // namespace

// The settings pointer is set before the load begins, so a second call is refused both while the
// file is coming and after it has arrived.
bool mmLoadACF(std::int32_t archive, const char* path)
{
    if (g_mm == nullptr || path == nullptr || g_mm->settings != nullptr)
        return false;
    const std::uint64_t size = fsoGetFileSize(archive, path);
    if (size == 0 || size > 0x7FFFFFFF)
        return false;
    g_mm->settings = mmAllocSecond(static_cast<std::size_t>(size), "mmLoadACF");
    if (g_mm->settings == nullptr)
        return false;
    FsoLoadParams params;
    params.param[0] = static_cast<std::int32_t>(size);
    params.endCallback = settingsLoaded;
    if (!fsoLoadFileHandleSafe(&g_mm->settingsLoad, archive, path, g_mm->settings, &params, 3)) {
        mmFreeSecond(g_mm->settings);
        g_mm->settings = nullptr;
        return false;
    }
    return true;
}

// ---- players ---------------------------------------------------------------------------

std::int32_t mmPlayerState(const mmHandle* handle) { return MD_msaAtomExPlayer_GetStatus(handle->player); }

// The player helpers use the handle and its player without a test, so they are for sound handles
// only. This stop lets the cue's authored release run, so sound may go on for a moment.
void mmStopPlayer(mmHandle* handle) { MD_msaAtomExPlayer_Stop(handle->player); }

// Only stores the value in the player; mmApplyPlayerVolume is the separate step that applies it.
void mmSetPlayerVolume(mmHandle* handle, float volume) { handle->player->volume = volume; }

void mmApplyPlayerVolume(mmHandle* handle) { MD_msaAtomExPlayer_ApplyVolume(handle->player); }

void mmResumePlayer(mmHandle* handle)
{
    handle->player->paused = false;
    if (XactCore* core = XactCore::instance())
        core->SetPause(handle->player, false);
}

void mmFadeStep(mmHandle* handle, float frameRate)
{
    // A rate of zero (no measurement yet) counts as full speed.
    const float rate = frameRate > 0.0f ? frameRate : 60.0f;
    // fadeTime is the time in seconds of a full fade between 0 and 1. With 0.8 seconds at 60
    // frames a second the step is 1/48; a fade from 1 to 0.5 then takes 24 frames, half the time.
    // At 30 frames a second the step doubles, so the duration stays the same.
    const float step = 1.0f / (g_mm->fadeTime * rate);
    // Steps that leave less than a rounding error to go arrive: 48 steps of
    // 1/48 make a whole fade, though in floats they add up to just under 1.
    const float slack = step * 1.0e-3f;
    // The last step lands exactly on the target instead of passing it, so the two values can be
    // compared for equality to see that a fade is over.
    if (handle->current > handle->target)
        handle->current = handle->current - step <= handle->target + slack ? handle->target : handle->current - step;
    else if (handle->current < handle->target)
        handle->current = handle->current + step >= handle->target - slack ? handle->target : handle->current + step;
}

// ---- handles ---------------------------------------------------------------------------

bool mmHandleIsPlaying(const mmHandle* handle)
{
    if (handle == nullptr)
        return false;
    // For movies the decoder alone decides, without inUse: each status other than idle and ended
    // counts as playing.
    if (handle->kind == MmKind::Movie) {
        std::int32_t status = mmLowMovie_GetStatus(handle->decoder);
        return status != kMovieIdle && status != kMovieEnded;
    }
    if (!handle->inUse)
        return false;
    // A player still preparing counts too, so a handle reads as playing before anything is heard.
    std::int32_t state = mmPlayerState(handle);
    return state == kPlayerPreparing || state == kPlayerPlaying;
}

std::int32_t mmHandleIsReady(const mmHandle* handle)
{
    // -1 means the question does not apply: no handle, not in use, or not held. For a held handle
    // the answer is 0 while it is still preparing and 1 once it can start.
    if (handle == nullptr || !handle->inUse || handle->state != kMmHeld)
        return -1;
    if (handle->kind == MmKind::Movie) {
        std::int32_t status = mmLowMovie_GetStatus(handle->decoder);
        return status == 4 || status == kMoviePlaying ? 1 : 0;
    }
    return mmPlayerState(handle) == kPlayerPlaying ? 1 : 0;
}

// Releases a held handle, but only once it is ready. Before that nothing changes, and 0 is
// returned all the same, so a caller must ask mmHandleIsReady first or call again. The sound does
// not begin here: the state change leaves that to the next update.
std::int32_t mmHandleStart(mmHandle* handle, bool system)
{
    if (handle == nullptr)
        return -1;
    if (mmHandleIsReady(handle) == 1) {
        handle->state = kMmStarted;
        handle->system = system;
    }
    return 0;
}

void mmHandleStop(mmHandle* handle)
{
    if (handle == nullptr || !handle->inUse)
        return;
    // A movie changes state here. A sound handle keeps its state and data, and only its player is
    // told to stop.
    if (handle->kind == MmKind::Movie) {
        mmLowMovie_Stop(handle->decoder);
        handle->state = kMmStopped;
        return;
    }
    mmStopPlayer(handle);
}

void mmHandleSetPause(mmHandle* handle, bool pause)
{
    if (handle == nullptr || !handle->inUse)
        return;
    if (handle->kind == MmKind::Movie) {
        // The decoder is called only when the pause state really changes.
        if (mmLowMovie_IsPaused(handle->decoder) != pause)
            mmLowMovie_Pause(handle->decoder, pause);
        return;
    }
    handle->player->paused = pause;
    if (XactCore* core = XactCore::instance())
        core->SetPause(handle->player, pause);
}

// With a fade only the target moves, and mmFadeStep brings the current volume there frame by
// frame; without one both are set and the change is immediate. The value is not clamped.
std::int32_t mmHandleSetVolume(mmHandle* handle, float volume, bool fade)
{
    if (handle == nullptr)
        return -1;
    handle->target = volume;
    if (!fade)
        handle->current = volume;
    return 1;
}

float mmHandleGetVolume(const mmHandle* handle)
{
    if (handle == nullptr)
        return 0.0f;
    // A handle not in use answers 2, which a caller must not take for a level.
    return handle->inUse ? handle->current : 2.0f;
}

std::uint32_t mmHandleGetTime(const mmHandle* handle)
{
    // Movie handles have no player, so their time reads 0.
    if (handle == nullptr || !handle->inUse || handle->player == nullptr)
        return 0;
    return MD_msaAtomExPlayer_GetTime(handle->player);
}

// 0 stands for no handle as well as for cue 0.
std::int32_t mmHandleGetCueId(const mmHandle* handle) { return handle != nullptr ? handle->cueId : 0; }

const AcbHandle* getWorkStep(const mmHandle* handle) { return handle != nullptr ? handle->acb : nullptr; }

// System handles are passed over by the category-wide stops and by mmSetBGMVolume; after this call
// the handle is subject to them like any other.
void mmHandleClearSystemFlag(mmHandle* handle)
{
    if (handle != nullptr)
        handle->system = false;
}

// ---- queries, stops, volumes -----------------------------------------------------------

std::int32_t mmIsBGMPlaying()
{
    if (g_mm == nullptr)
        return 0;
    std::int32_t count = 0;
    // A count, not a flag. System sounds, jingles and music already fading out are left out, while
    // music that is paused or held still counts, because holding data is the test.
    for (const mmHandle& handle : g_mm->bgm) {
        if (handle.data != nullptr && !handle.system && !handle.jingle && handle.state != kMmFadingOut)
            ++count;
    }
    return count;
}

std::int32_t mmIsVOICEPlaying(std::int32_t slot)
{
    if (g_mm == nullptr)
        return 0;
    // With a slot the answer is 0 or 1, and a slot past the pool gives 0; a negative slot gives
    // the number of voices holding data. Unlike mmIsBGMPlaying, system voices and those fading out
    // are counted.
    if (slot >= 0)
        return slot < kMmVoiceHandles && g_mm->voice[slot].data != nullptr ? 1 : 0;
    std::int32_t count = 0;
    for (const mmHandle& handle : g_mm->voice)
        count += handle.data != nullptr ? 1 : 0;
    return count;
}

namespace {

// Fade out (state 2 toward 0) or stop at once.
void fadeOrStop(mmHandle& handle, bool fade)
{
    if (fade) {
        handle.state = kMmFadingOut;
        handle.target = 0.0f;
    } else {
        mmStopPlayer(&handle);
    }
}

} // namespace

// The jingle argument selects the group: false touches only ordinary music, true only jingles. A
// request parked in a handle is not cleared here, so it may still play once the handle is free.
void mmStopBGM(bool fade, bool jingle)
{
    if (g_mm == nullptr)
        return;
    for (mmHandle& handle : g_mm->bgm) {
        if (!handle.system && handle.data != nullptr && handle.jingle == jingle)
            fadeOrStop(handle, fade);
    }
}

void mmSetBGMVolume(float volume, bool fade, bool jingle)
{
    if (g_mm == nullptr)
        return;
    for (mmHandle& handle : g_mm->bgm) {
        if (!handle.system && handle.data != nullptr && handle.jingle == jingle)
            mmHandleSetVolume(&handle, volume, fade);
    }
}

void mmStopVOICE(bool fade, std::int32_t slot)
{
    if (g_mm == nullptr)
        return;
    // A negative slot means every voice but the system ones. A slot named outright is stopped even
    // when it is a system voice.
    if (slot < 0) {
        for (mmHandle& handle : g_mm->voice) {
            if (!handle.system && handle.data != nullptr)
                fadeOrStop(handle, fade);
        }
    } else if (slot < kMmVoiceHandles && g_mm->voice[slot].data != nullptr) {
        fadeOrStop(g_mm->voice[slot], fade);
    }
}

// Stops without a fade; system voices are included only when all is true.
void mmStopAllVOICE(bool all)
{
    if (g_mm == nullptr)
        return;
    for (mmHandle& handle : g_mm->voice) {
        if (handle.data != nullptr && (all || !handle.system))
            mmStopPlayer(&handle);
    }
}

// Same rule as mmStopAllVOICE, for effects: system effects survive unless all is true.
void mmStopSE(bool all)
{
    if (g_mm == nullptr)
        return;
    for (mmHandle& handle : g_mm->effect) {
        if (handle.inUse && handle.data != nullptr && (all || !handle.system))
            mmStopPlayer(&handle);
    }
}

void mmStopSECue(std::int32_t bank, std::int32_t cue)
{
    if (g_mm == nullptr)
        return;
    // A negative bank means every effect but the system ones, whatever the cue. Otherwise cue -1
    // matches the whole bank: (3, -1) stops all cues of bank 3, (3, 7) only cue 7.
    if (bank < 0) {
        mmStopSE(false);
        return;
    }
    for (mmHandle& handle : g_mm->effect) {
        if (handle.inUse && handle.data != nullptr && !handle.system && handle.bank == bank &&
            (cue == -1 || handle.cue == cue))
            mmStopPlayer(&handle);
    }
}

// The four master setters clamp to 0..1, so 1.5 is stored as 1. They only store the figure; the
// handles' own volumes stay as they are.
void mmSetBGMMasterVolume(float volume)
{
    if (g_mm != nullptr)
        g_mm->bgmMaster = std::clamp(volume, 0.0f, 1.0f);
}

void mmSetVOICEMasterVolume(float volume)
{
    if (g_mm != nullptr)
        g_mm->voiceMaster = std::clamp(volume, 0.0f, 1.0f);
}

void mmSetSEMasterVolume(float volume)
{
    if (g_mm != nullptr)
        g_mm->seMaster = std::clamp(volume, 0.0f, 1.0f);
}

void mmSetMOVIEMasterVolume(float volume)
{
    if (g_mm != nullptr)
        g_mm->movieMaster = std::clamp(volume, 0.0f, 1.0f);
}

mmHandle* mmGetHandle(MmKind kind, int index)
{
    if (g_mm == nullptr || index < 0)
        return nullptr;
    // The index is checked against the pool of its own kind: 5 is the last voice, but for BGM it
    // gives null.
    switch (kind) {
    case MmKind::Bgm: return index < kMmBgmHandles ? &g_mm->bgm[index] : nullptr;
    case MmKind::Voice: return index < kMmVoiceHandles ? &g_mm->voice[index] : nullptr;
    case MmKind::Effect: return index < kMmEffectHandles ? &g_mm->effect[index] : nullptr;
    case MmKind::Movie: return index < kMmMovieHandles ? &g_mm->movie[index] : nullptr;
    }
    return nullptr;
}

// Without a context the answer is 1, while mmGetMasterVolume answers 0.
float mmGetDuckLevel() { return g_mm != nullptr ? g_mm->duckLevel : 1.0f; }

float mmGetMasterVolume(MmKind kind)
{
    if (g_mm == nullptr)
        return 0.0f;
    switch (kind) {
    case MmKind::Bgm: return g_mm->bgmMaster;
    case MmKind::Voice: return g_mm->voiceMaster;
    case MmKind::Effect: return g_mm->seMaster;
    case MmKind::Movie: return g_mm->movieMaster;
    }
    return 0.0f;
}
