/*
 * Brings script files into a fixed pool of works and sees each one through to its teardown.
 * sclLoadScript takes a free work and hands its buffer to the file layer; the end callback turns
 * the arrived bytes into an image and marks the work, and the task callback then moves it to the
 * loaded list. Freeing is split the same way: sclFreeScript only queues the work, and
 * scriptLoaderTearDown does the release on the next task run or in sclTerm. The state hangs off
 * g_scriptLoader, so sclInit must come first, and the list that holds a work tells its stage.
 */
#include "SystemLayer/highend/loader/ScriptLoader.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

namespace {

// Registry blocks of the loader: fixed, zero-filled, from the high end.
constexpr std::uint32_t kScriptLoaderRegistryHeapFlags = 26;

struct ScriptLoader {
    LinkList free;
    LinkList loading;
    LinkList loaded;
    LinkList release;
    ScriptWork* works;
    int workCount;
    ScriptReleaseHook* hooks;
    int hookCount;
    // Loads started and not yet ended; sclTerm waits for the aborted ones.
    int outstanding;
};

ScriptLoader* g_scriptLoader = nullptr;

// The cast relies on node being the first member of ScriptWork, so that a list node and its work
// share one address. Moving that field would break the list walks here.
ScriptWork* scriptWorkOf(LinkListNode* node) { return reinterpret_cast<ScriptWork*>(node); }

// Whether a work pointer names a work of the live loader: an end callback
// may come after sclTerm or long after its work was recycled.
bool scriptLoaderIsLoaderWork(const ScriptWork* work)
{
    // Only addresses are compared, so a stale pointer is never read through. Without a loader the
    // answer is false.
    return g_scriptLoader && work >= g_scriptLoader->works && work < g_scriptLoader->works + g_scriptLoader->workCount;
}

void freeLoadBuffer(ScriptWork* work)
{
    std::free(work->loadBuffer);
    work->loadBuffer = nullptr;
}

// The file has arrived (buffer b, the file's size): the work gets its image.
void scriptLoaderUpload(ScriptWork* work, std::uint8_t* buffer, std::uint32_t size)
{
    if (work->flags & kScriptFlagUploaded)
        return;
    // A plain image is copied into a registry block owned by the work. It therefore outlives the
    // load buffer, and freeOwner returns it at teardown.
    if (stcm2IsImage(buffer, size)) {
        if (!work->image) {
            char label[48];
            // The longest label is 17 characters, a 64-bit number of up to 20 and the terminator:
            // 38 of the 48 bytes.
            std::snprintf(label, sizeof label, "STCM2SCRIPT_GROUP%" PRIdPTR, work->owner);
            auto* block = static_cast<std::uint8_t*>(GameMemory::resourceRegistry().allocNamed(
                label, work, kScriptLoaderRegistryHeapFlags, size));
            if (block) {
                std::memcpy(block, buffer, size);
                work->image = block;
                work->imageSize = size;
            } else {
                diagPrint("scl: no memory for the script image %s (%u bytes)\n", label, size);
                work->flags |= kScriptFlagFailed;
            }
        }
    } else if (size >= 3 && std::memcmp(buffer, "CL3", 3) == 0) {
        work->flags |= kScriptFlagContainer;
        void* group = nullptr;
        work->upload = uploadCl3(buffer, size, reinterpret_cast<std::intptr_t>(work), &group);
        if (work->upload) {
            // Number 0 of this type is the record whose object came back in group, as both
            // searches take the lowest index. A container without a script group is not marked as
            // failed: image stays null, imageSize is 0, and a later sclStartScript returns -1.
            UploadRecord* record = uploadFindRecordOfType(work->upload, kUploadTypeScriptGroup, 0);
            work->image = static_cast<std::uint8_t*>(group);
            work->imageSize = record ? record->size : 0;
        } else {
            diagPrint("scl: the script container is no little-endian CL3 with files\n");
            work->flags |= kScriptFlagFailed;
        }
    } else {
        diagPrint("scl: the loaded file is neither an STCM2 image nor a CL3 container\n");
        work->flags |= kScriptFlagFailed;
    }
    if (!(work->flags & kScriptFlagKeepBuffer)) {
        freeLoadBuffer(work);
        if (work->upload) {
            // The container's data is gone: so are its links.
            work->upload->container = nullptr;
            work->upload->containerSize = 0;
        }
    }
    // Set after a failure too. Ready means that the attempt is over, which lets the task move the
    // work on; the failed flag tells how it went.
    work->flags |= kScriptFlagUploaded | kScriptFlagReady;
}

// Ends a load in one of three ways: a work outside the live loader only has the buffer freed, an
// aborted or failed load frees it without an upload, and a good one goes on to scriptLoaderUpload.
// The buffer is taken from the request because sclFreeScript has already cleared the work's own
// pointer when an aborted load ends.
int scriptLoadEnd(void* buffer, FsoLoadRequest* request)
{
    auto* work = static_cast<ScriptWork*>(fsoRequestGetUserPtr(request, 0));
    auto* requestBuffer = static_cast<std::uint8_t*>(fsoRequestGetBuffer(request));
    if (!scriptLoaderIsLoaderWork(work)) {
        std::free(requestBuffer);
        return 1;
    }
    --g_scriptLoader->outstanding;
    // sclFreeScript unlinks a work before it aborts the load, so a work found outside the loading
    // list was given up by its user and is not marked as failed.
    bool loading = work->node.owner == &g_scriptLoader->loading;
    if (!buffer || !loading) {
        // The work must forget the buffer before it is freed, or its teardown would free the same
        // memory again.
        if (work->loadBuffer == requestBuffer)
            work->loadBuffer = nullptr;
        std::free(requestBuffer);
        if (loading) {
            char path[kFsoPathSize + 1];
            fsoGetRequestPath(request, path, sizeof path);
            diagPrint("scl: %s could not be loaded\n", path);
            work->flags |= kScriptFlagFailed;
        }
        return 1;
    }
    scriptLoaderUpload(work, requestBuffer, static_cast<std::uint32_t>(work->fileSize));
    return 1;
}

// One release step; true once finished.
bool scriptLoaderReleaseStep(ScriptWork* work)
{
    Stcm2Vm* vm = stcm2GetSystem();
    // State 0 waits until the owner's threads have stopped, state 1 frees everything, and state 2
    // is the end. scriptLoaderTearDown picks the state to begin with.
    switch (work->releaseState) {
    case 0:
        if (stcm2OwnerStopped(work->owner, (work->flags & kScriptFlagForceEnd) != 0))
            work->releaseState = 1;
        return false;
    case 1:
        // The full release. Hooks hear only of works that had an image.
        if (work->image && vm)
            stcm2EndThreadsOfImage(vm, work->image);
        freeLoadBuffer(work);
        // The hooks run while image and upload are still set, so they can look at what is about to
        // go. The releases below must stay after them.
        if (work->image) {
            if (work->releaseHook)
                work->releaseHook(work);
            for (int i = 0; g_scriptLoader && i < g_scriptLoader->hookCount; ++i)
                if (g_scriptLoader->hooks[i])
                    g_scriptLoader->hooks[i](work);
        }
        // Covers both kinds of image: the upload holds a container's script group, and freeOwner
        // returns the block that a plain image was copied to.
        uploadCl3Release(work->upload);
        work->upload = nullptr;
        work->image = nullptr;
        GameMemory::resourceRegistry().freeOwner(work);
        work->releaseState = 2;
        return false;
    default:
        return true;
    }
}

// Runs the whole release in one call and puts the work back on the free list. A work with an image
// begins at state 0, so that its threads stop first; one without begins at state 1, which still
// frees a load buffer or an upload that gave no script.
void scriptLoaderTearDown(ScriptWork* work)
{
    linkListUnlink(&work->node);
    work->flags &= ~kScriptFlagKeep;
    if (work->image) {
        // A 2 found here was left by sclStartScript and means that a start was tried. It has to be
        // read before releaseState is reset for the release steps.
        if (work->releaseState == 2)
            work->playState = kScriptStopped;
        // Forced whether or not it was started, so that the loop below
        // always finishes.
        work->flags |= kScriptFlagForceEnd;
        work->releaseState = 0;
    } else {
        // Nothing runs, but what was loaded is released.
        work->releaseState = 1;
    }
    while (!scriptLoaderReleaseStep(work)) {
    }
    // The node is carried over the reset, which wipes all the other fields. sclLoadScript depends
    // on that: a loadBuffer that is not null would be taken as ready for use, whatever its size.
    LinkListNode node = work->node;
    *work = ScriptWork{};
    work->node = node;
    linkListAppend(&g_scriptLoader->free, &work->node);
}

} // namespace

bool sclInit(int workCount, int releaseHookSlots)
{
    if (g_scriptLoader || workCount <= 0 || releaseHookSlots < 0)
        return false;
    auto* loader = static_cast<ScriptLoader*>(std::calloc(1, sizeof(ScriptLoader)));
    auto* works = static_cast<ScriptWork*>(std::calloc(static_cast<std::size_t>(workCount), sizeof(ScriptWork)));
    // One slot more than asked for, so that a request for no hooks still has a nonzero size and a
    // null result means that memory ran out. hookCount keeps the requested number, so the extra
    // slot is never used.
    auto* hooks = static_cast<ScriptReleaseHook*>(
        std::calloc(static_cast<std::size_t>(releaseHookSlots) + 1, sizeof(ScriptReleaseHook)));
    if (!loader || !works || !hooks) {
        std::free(loader);
        std::free(works);
        std::free(hooks);
        return false;
    }
    loader->works = works;
    loader->workCount = workCount;
    loader->hooks = hooks;
    loader->hookCount = releaseHookSlots;
    for (int i = 0; i < workCount; ++i) {
        works[i] = ScriptWork{};
        linkListAppend(&loader->free, &works[i].node);
    }
    g_scriptLoader = loader;
    return true;
}

void sclTerm()
{
    ScriptLoader* loader = g_scriptLoader;
    if (!loader)
        return;
    for (LinkList* list : {&loader->loading, &loader->loaded}) {
        // sclFreeScript moves the first node to the release list, so each pass sees a new first
        // node until the list is empty.
        while (LinkListNode* node = list->first)
            sclFreeScript(scriptWorkOf(node));
    }
    while (LinkListNode* node = loader->release.first)
        scriptLoaderTearDown(scriptWorkOf(node));
    // An aborted load that was already running ends at a later file pump,
    // and the file layer then still clears its slot inside the work.
    while (loader->outstanding > 0 && fsoPump() && loader->outstanding > 0)
        threadSleep(1000);
    // Cleared only after the wait, because scriptLoadEnd counts outstanding down through this
    // pointer.
    g_scriptLoader = nullptr;
    std::free(loader->hooks);
    std::free(loader->works);
    std::free(loader);
}

bool sclSetReleaseHook(int slot, ScriptReleaseHook hook)
{
    if (!g_scriptLoader || slot < 0 || slot >= g_scriptLoader->hookCount)
        return false;
    g_scriptLoader->hooks[slot] = hook;
    return true;
}

ScriptWork* sclLoadScript(std::int32_t archiveId, const char* path, std::int32_t priority, std::uint32_t options)
{
    // Options bits 1 and 2 chose where the upload ran; it always runs in
    // the end callback.
    if (!g_scriptLoader)
        return nullptr;
    std::uint64_t size = fsoGetFileSize(archiveId, path);
    // The upload takes a 32-bit size, so a larger file is turned away before a work is taken from
    // the pool.
    if (size == 0 || size > UINT32_MAX)
        return nullptr;
    LinkListNode* node = linkListPopFront(&g_scriptLoader->free);
    if (!node)
        return nullptr;
    ScriptWork* work = scriptWorkOf(node);
    work->playState = kScriptNotStarted;
    work->owner = reinterpret_cast<JsOwner>(work);
    work->flags = kScriptFlagUploadInCallback | ((options & kScriptOptionKeep) ? kScriptFlagKeep : 0u);
    if (!work->loadBuffer)
        work->loadBuffer = static_cast<std::uint8_t*>(std::malloc(size));
    if (!work->loadBuffer) {
        // The work has already left the free list, so it returns by way of the release list and
        // can be used again after the next task run.
        sclFreeScript(work);
        return nullptr;
    }
    work->fileSize = size;
    FsoLoadParams params;
    params.userPtr[0] = work;
    params.endCallback = scriptLoadEnd;
    if (!fsoLoadFileHandleSafe(&work->load, archiveId, path, work->loadBuffer, &params, priority)) {
        freeLoadBuffer(work);
        sclFreeScript(work);
        return nullptr;
    }
    // Counted and linked only once the request exists. End callbacks run in the file pump, so none
    // can come in between.
    ++g_scriptLoader->outstanding;
    linkListAppend(&g_scriptLoader->loading, &work->node);
    return work;
}

// Only queues the work: its image and threads live on until the teardown. The unlink must come
// before the abort, because a queued load's end callback runs inside fsoLoadAbort and must not
// find the work in the loading list.
bool sclFreeScript(ScriptWork* work)
{
    if (!work || !scriptLoaderIsLoaderWork(work))
        return false;
    linkListUnlink(&work->node);
    if (work->load) {
        // From here the buffer belongs to the request: its end callback
        // (now for a queued load, at a later pump for a running one) frees it.
        work->loadBuffer = nullptr;
        fsoLoadAbort(work->load, true);
    }
    linkListAppend(&g_scriptLoader->release, &work->node);
    return true;
}

// A failed work counts as loaded so that polling comes to an end; the failed flag tells the two
// apart. A good load turns true only when the task has moved the work, which can be later than its
// image is ready.
bool sclIsLoaded(const ScriptWork* work)
{
    if (!work || (work->flags & kScriptFlagFailed))
        return true;
    return g_scriptLoader && work->node.owner == &g_scriptLoader->loaded;
}

// Polling can free the work: once a running work that is not kept has returned true, the caller
// must drop the pointer. A loaded work that nobody has started returns false.
bool sclIsEnd(ScriptWork* work)
{
    if (!work || !g_scriptLoader || work->node.owner != &g_scriptLoader->loaded || (work->flags & kScriptFlagFailed))
        return true;
    switch (work->playState) {
    case kScriptRunning:
        if (!stcm2IsOwnerIdle(work->owner))
            return false;
        if (!(work->flags & kScriptFlagKeep))
            sclFreeScript(work);
        return true;
    // Not freed here even without the keep flag, so the caller has to pass it to sclFreeScript.
    case kScriptStartFailed:
        return true;
    default:
        return false;
    }
}

int sclStartScript(ScriptWork* work, const char* label, std::int32_t argument)
{
    if (!work)
        return -1;
    Stcm2Vm* vm = stcm2GetSystem();
    // Stays -1 for a failed work, a missing image or a missing script system, so all of these end
    // as kScriptStartFailed.
    int thread = -1;
    if (!(work->flags & kScriptFlagFailed) && work->image && vm)
        thread = stcm2StartThread(vm, work->image, work->imageSize, label, work->owner, argument);
    work->playState = thread >= 0 ? kScriptRunning : kScriptStartFailed;
    // No release has taken place: the value tells scriptLoaderTearDown that a start was tried,
    // even one that failed.
    work->releaseState = 2;
    return thread;
}

int sclRunScript(ScriptWork* work, const char* label, std::int32_t argument)
{
    if (!work)
        return 0;
    int thread = sclStartScript(work, label, argument);
    // With both switches at zero the call is left out, and the object keeps the enables it already
    // has.
    if (thread >= 0 && (work->noDraw || work->noUpdate))
        jsSetObjectEnables(thread, work->noDraw != 0, work->noUpdate != 0, work->noUpdate != 0);
    return thread;
}

std::int32_t scriptLoaderTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute || !g_scriptLoader)
        return kTaskResultContinue;
    for (LinkListNode* node = g_scriptLoader->loading.first; node;) {
        // Read before the move, because appending the node to the loaded list changes its links.
        LinkListNode* next = node->next;
        if (scriptWorkOf(node)->flags & (kScriptFlagFailed | kScriptFlagReady)) {
            linkListUnlink(node);
            linkListAppend(&g_scriptLoader->loaded, node);
        }
        node = next;
    }
    // Each teardown unlinks its node first, so the list drains. A work that a release hook frees
    // meanwhile is appended and torn down in the same run.
    while (LinkListNode* node = g_scriptLoader->release.first)
        scriptLoaderTearDown(scriptWorkOf(node));
    return kTaskResultContinue;
}
