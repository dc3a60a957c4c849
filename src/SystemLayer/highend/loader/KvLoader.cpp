/*
 * Loads KV packages in the background and runs them through a fixed pool of works. kvlLoad takes a
 * work from the free list and starts the file load; kvLoadEnd uploads the arrived buffer and flags
 * the work ready or failed; kvLoaderTaskProc then moves it to the loaded list, where kvlStart
 * accepts it. kvlRelease only queues a work for release, and the next execute phase tears it down
 * and returns it to the free list. The list a work hangs in is its state, and the lists, pool and
 * load count live in g_loader, so kvlInit must come first. The kvControl functions at the end work
 * on caller-owned control blocks instead.
 */
#include "SystemLayer/highend/loader/KvLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

namespace {

// Registry blocks of the loader: fixed, zero-filled, from the high end.
constexpr std::uint32_t kRegistryHeapFlags = 26;

struct KvLoader {
    LinkList free;
    LinkList loading;
    LinkList loaded;
    LinkList release;
    KvFileWork* works;
    int workCount;
    // Counts aborted loads too until their end callback has come; kvlTerm waits on it.
    int outstanding; // loads started and not yet ended
};

KvLoader* g_loader = nullptr;

// The cast holds only while node is the first member of KvFileWork.
KvFileWork* workOf(LinkListNode* node) { return reinterpret_cast<KvFileWork*>(node); }

bool isLoaderWork(const KvFileWork* work)
{
    // Compares addresses only, so a stale or foreign pointer is never dereferenced by this test.
    return g_loader && work >= g_loader->works && work < g_loader->works + g_loader->workCount;
}

bool loaded(const KvFileWork* work)
{
    // Failed works are moved to the loaded list as well, so being in that list is not enough.
    return work && g_loader && work->node.owner == &g_loader->loaded && !(work->flags & kKvWorkFailed);
}

void clearWork(KvFileWork* work)
{
    // The node is saved because the work may be linked in a list; wiping it would break the chain.
    LinkListNode node = work->node;
    *work = KvFileWork{};
    work->node = node;
}

// The file has arrived: its package is uploaded with the work as group.
void upload(KvFileWork* work, std::uint8_t* buffer)
{
    work->upload = uploadCl3(buffer, static_cast<std::size_t>(work->fileSize), reinterpret_cast<std::intptr_t>(work));
    if (work->upload) {
        work->upload->container = nullptr; // the buffer goes with the file layer
        work->upload->containerSize = 0;
        // Ready is set even when the package has no KV file as its main record; kvlStart then
        // refuses the work.
        work->flags |= kKvWorkUploaded | kKvWorkReady;
        if (KvFile* file = kvlGetFile(work)) {
            char label[96];
            std::snprintf(label, sizeof label, "KV_FileWork_%s", work->name);
            auto** block = static_cast<KvFile**>(
                // NOLINTNEXTLINE(bugprone-sizeof-expression): the registry entry holds one pointer to the file
                GameMemory::resourceRegistry().allocNamed(label, work, kRegistryHeapFlags, sizeof(KvFile*)));
            // A failed registry allocation only leaves nameBlock unset; the work stays usable.
            if (block) {
                *block = file;
                work->nameBlock = block;
            }
        }
    } else {
        diagPrint("kvl: %s is no little-endian CL3 package with files\n", work->name);
        // The failed flag also lets the task move the work out of the loading list.
        work->flags |= kKvWorkFailed;
    }
}

// This pair is handed to the file layer for the load buffer, which is why nothing here frees the
// buffer after the upload.
void* loadAlloc(std::uint32_t size) { return std::malloc(size); }
void loadFree(void* buffer) { std::free(buffer); }

int kvLoadEnd(void* buffer, FsoLoadRequest* request)
{
    auto* work = static_cast<KvFileWork*>(fsoRequestGetUserPtr(request, 0));
    // Also covers an end that comes after kvlTerm has cleared g_loader.
    if (!isLoaderWork(work))
        return 1;
    // Counted down before the tests below, since the end of an aborted load must count as well.
    --g_loader->outstanding;
    // The end of an aborted load may come after its work was taken again.
    if (work->pending != request)
        return 1;
    work->pending = nullptr;
    // A work released in the meantime is no longer in the loading list, and its late data must not
    // be uploaded.
    if (work->node.owner != &g_loader->loading || (work->flags & kKvWorkUploaded))
        return 1;
    if (!buffer) {
        // An abort or a failed read: a work left waiting would wait for ever.
        diagPrint("kvl: %s could not be loaded\n", work->name);
        work->flags |= kKvWorkFailed;
        return 1;
    }
    upload(work, static_cast<std::uint8_t*>(buffer));
    return 1;
}

// One release step; true once finished.
bool releaseStep(KvFileWork* work)
{
    // State 0 waits for the owner's scripts to stop, state 1 releases what they made, and 2 means
    // finished. A work moves on by at most one state per call.
    switch (work->releaseState) {
    case 0:
        if (stcm2OwnerStopped(work->owner, (work->flags & kKvWorkForceEnd) != 0))
            work->releaseState = 1;
        return false;
    case 1:
        jsReleaseOwnerObjects(work->owner);
        // Without this flag only the owner's objects go and the upload stays, which is how kvlStop
        // leaves a work ready to start again.
        if (work->flags & kKvWorkAutoRelease) {
            uploadCl3Release(work->upload);
            GameMemory::resourceRegistry().freeOwner(work);
            // clearWork would wipe these two, and kvLoadEnd still compares pending with the
            // request that ends.
            const FsoLoadHandle load = work->load;
            FsoLoadRequest* pending = work->pending;
            clearWork(work);
            work->load = load;
            work->pending = pending;
        }
        // Must follow clearWork, which resets this field along with the rest.
        work->releaseState = 2;
        return false;
    default:
        return true;
    }
}

void runRelease(KvFileWork* work)
{
    // Runs all steps inside the call, so it returns only if state 0 can finish: callers force the
    // end unless the owner is already idle.
    while (!releaseStep(work)) {
    }
}

void tearDown(KvFileWork* work)
{
    linkListUnlink(&work->node);
    // Makes state 1 free the upload and the registry blocks whatever the caller chose in kvlLoad.
    work->flags |= kKvWorkAutoRelease;
    // State 2 here means the work was started, or already went through a stop, so the steps have
    // to begin again from 0.
    if (work->releaseState == 2) {
        work->flags |= kKvWorkForceEnd;
        work->playState = kKvStopped;
        work->releaseState = 0;
    } else {
        // Forced whether or not it was started, so the steps always finish.
        work->flags |= kKvWorkForceEnd;
        work->releaseState = 0;
    }
    runRelease(work);
    // This time load and pending are wiped too, so a late end of the old request no longer matches
    // the work once it is reused.
    clearWork(work);
    linkListAppend(&g_loader->free, &work->node);
}

} // namespace

bool kvlInit(int workCount)
{
    if (g_loader || workCount <= 0)
        return false;
    auto* loader = static_cast<KvLoader*>(std::calloc(1, sizeof(KvLoader)));
    auto* works = static_cast<KvFileWork*>(std::calloc(static_cast<std::size_t>(workCount), sizeof(KvFileWork)));
    // Either allocation may have failed; freeing a null pointer does nothing.
    if (!loader || !works) {
        std::free(loader);
        std::free(works);
        return false;
    }
    loader->works = works;
    loader->workCount = workCount;
    for (int i = 0; i < workCount; ++i) {
        works[i] = KvFileWork{};
        linkListAppend(&loader->free, &works[i].node);
    }
    // Published last, when the pool is complete.
    g_loader = loader;
    return true;
}

void kvlTerm()
{
    KvLoader* loader = g_loader;
    if (!loader)
        return;
    for (LinkList* list : {&loader->loading, &loader->loaded}) {
        while (LinkListNode* node = list->first) {
            KvFileWork* work = workOf(node);
            // One release is then enough, however many references are held. It also takes the node
            // off this list, which is what ends the loop.
            work->references = 1;
            kvlRelease(work);
        }
    }
    // Torn down directly instead of waiting for the next run of the task.
    while (LinkListNode* node = loader->release.first)
        tearDown(workOf(node));
    // Pumps the file layer so that the remaining ends arrive while the loader still exists; a
    // false answer from fsoPump gives up the wait. The second test skips the sleep when the last
    // end has just come.
    while (loader->outstanding > 0 && fsoPump() && loader->outstanding > 0)
        threadSleep(1000);
    g_loader = nullptr;
    std::free(loader->works);
    std::free(loader);
}

KvFileWork* kvlLoad(std::int32_t archiveId, const char* path, std::int32_t priority, bool autoRelease, bool)
{
    if (!g_loader || !path)
        return nullptr;
    std::uint64_t size = fsoGetFileSize(archiveId, path);
    // loadAlloc takes a 32-bit size, so larger files are refused. This happens before a work is
    // taken, so a refusal costs nothing from the pool.
    if (size == 0 || size > UINT32_MAX)
        return nullptr;
    LinkListNode* node = linkListPopFront(&g_loader->free);
    if (!node)
        return nullptr;
    KvFileWork* work = workOf(node);
    clearWork(work);
    work->references = 1;
    work->playState = kKvNotStarted;
    // The work's own address serves as owner, which later lets scripts, objects and sounds be
    // stopped for this work alone.
    work->owner = reinterpret_cast<JsOwner>(work);
    work->flags = autoRelease ? kKvWorkAutoRelease : 0u;
    std::string_view name = path;
    name = name.substr(uploadFileNameStart(name));
    // Cuts at the last dot only: "a.b.cl3" becomes "a.b".
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    // Long names are cut to leave one byte over; clearWork has zeroed the field, so that byte ends
    // the string.
    const std::size_t length = name.size() < sizeof work->name - 1 ? name.size() : sizeof work->name - 1;
    std::memcpy(work->name, name.data(), length);
    work->fileSize = size;
    FsoLoadParams params;
    params.userPtr[0] = work;
    params.endCallback = kvLoadEnd;
    if (!fsoLoadFileAllocSafe(&work->load, archiveId, path, loadAlloc, loadFree, &params, priority)) {
        work->references = 0;
        // A work whose load did not start goes through the release list, and the next teardown
        // returns it to the free list.
        linkListAppend(&g_loader->release, &work->node);
        return nullptr;
    }
    // Marks the one request whose end kvLoadEnd will accept for this work.
    work->pending = work->load;
    ++g_loader->outstanding;
    linkListAppend(&g_loader->loading, &work->node);
    return work;
}

bool kvlRelease(KvFileWork* work)
{
    // A work already queued for release is refused, so a surplus call cannot bring its count below
    // zero.
    if (!work || !isLoaderWork(work) || work->node.owner == &g_loader->free || work->node.owner == &g_loader->release)
        return false;
    // With two references the first call leaves 1 and the work carries on; the second call queues
    // it.
    if (--work->references > 0)
        return true;
    // Unlinked before the abort, so an end delivered during that call does not find the work still
    // loading.
    linkListUnlink(&work->node);
    if (work->load)
        fsoLoadAbort(work->load, true);
    linkListAppend(&g_loader->release, &work->node);
    return true;
}

bool kvlIsLoaded(const KvFileWork* work)
{
    // A failed load answers true so that a caller polling for completion does not wait for ever;
    // kvlGetFile tells whether there is anything to use. A ready work answers false until the task
    // has moved it.
    if (!work || (work->flags & kKvWorkFailed))
        return true;
    return g_loader && work->node.owner == &g_loader->loaded;
}

bool kvlIsRunning(const KvFileWork* work)
{
    return !work || !stcm2IsOwnerIdle(work->owner);
}

bool kvlIsEnd(KvFileWork* work)
{
    if (!loaded(work))
        return true;
    switch (work->playState) {
    case kKvStarted:
        if (!stcm2IsOwnerIdle(work->owner))
            return false;
        // More than a query: once the owner is idle, an auto-release work loses a reference here
        // and may go to the release list, so the caller should not go on using it.
        if (work->flags & kKvWorkAutoRelease)
            kvlRelease(work);
        return true;
    case kKvEnded:
        return true;
    default:
        // A work that was not started or was stopped has not ended, so polling it keeps giving
        // false.
        return false;
    }
}

KvFile* kvlGetFile(const KvFileWork* work)
{
    if (!work || !work->upload)
        return nullptr;
    UploadRecord* main = uploadGetMainRecord(work->upload);
    // The type is tested before the cast, since the main record may hold another kind of object.
    return main && main->type == kUploadTypeKvData ? static_cast<KvFile*>(main->object) : nullptr;
}

int kvlStart(KvFileWork* work, const char*, KvLoaderControl* control, const float* position)
{
    if (!loaded(work))
        return -1;
    KvFile* file = kvlGetFile(work);
    if (!file)
        return -1;
    if (kvStartData(0, file, work->owner, nullptr, control ? &control->control : nullptr, position, -1) < 0)
        return -1;
    // Switches set by kvlSetEnables before the start are applied again, now that the start has
    // gone through.
    if (work->noDraw || work->noUpdate)
        jsSetOwnerEnables(work->owner, work->noDraw != 0, work->noUpdate != 0, work->noUpdate != 0);
    work->playState = kKvStarted;
    // Tells kvlStop and tearDown that there is something to stop, and makes them begin the release
    // steps anew.
    work->releaseState = 2;
    return 0;
}

int kvlStartDefault(KvFileWork* work, KvLoaderControl* control, const float* position)
{
    return kvlStart(work, nullptr, control, position);
}

void kvlStop(KvFileWork* work, bool stopSounds)
{
    if (!loaded(work))
        return;
    if (stopSounds)
        kvSoundStopOwner(work->owner, 7);
    const std::uint32_t flags = work->flags;
    // Taken away for the duration of the steps, so that state 1 keeps the upload and the work can
    // be started again.
    work->flags &= ~kKvWorkAutoRelease;
    if (work->releaseState == 2) {
        work->flags |= kKvWorkForceEnd;
        work->playState = kKvStopped;
        work->releaseState = 0;
    } else if (!stcm2IsOwnerIdle(work->owner)) {
        work->flags |= kKvWorkForceEnd; // never waits inside the call
    }
    runRelease(work);
    // Puts auto-release back and drops the force flag unless it was set before the call.
    work->flags = flags;
    work->noDraw = work->noUpdate = 0;
}

void kvlSetEnables(KvFileWork* work, bool noDraw, bool noUpdate)
{
    if (!work)
        return;
    // Remembered for kvlStart as well as applied at once; kvlStop clears both.
    work->noDraw = noDraw;
    work->noUpdate = noUpdate;
    jsSetOwnerEnables(work->owner, noDraw, noUpdate, noUpdate);
}

std::int32_t kvlGetGlobalFlag(const KvFileWork* work, int n)
{
    KvFile* file = kvlGetFile(work);
    // 0 stands both for a flag that is 0 and for a missing file or an index out of range.
    return file && n >= 0 && n < kKvGlobalFlags ? file->globalFlags[n] : 0;
}

void kvlSetGlobalFlag(KvFileWork* work, int n, std::int32_t value)
{
    if (KvFile* file = kvlGetFile(work); file && n >= 0 && n < kKvGlobalFlags)
        file->globalFlags[n] = value;
}

std::int32_t kvlGetControlFlag(const KvLoaderControl* control, int n)
{
    return control && n >= 0 && n < 4 ? static_cast<std::int32_t>(control->control.controlFlags[n]) : 0;
}

void kvlSetControlFlag(KvLoaderControl* control, int n, std::int32_t value)
{
    // Writes outside the four flags are ignored, matching the 0 that the getter gives for them.
    if (control && n >= 0 && n < 4)
        control->control.controlFlags[n] = static_cast<std::uint32_t>(value);
}

void kvControlInit(KvLoaderControl* control)
{
    if (!control)
        return;
    // The loop below gives the neutral transform: no offset, no rotation, scale 1.
    kvControlReset(&control->control);
    for (int k = 0; k < 3; ++k) {
        control->position[k] = 0.0f;
        control->rotation[k] = 0.0f;
        control->scale[k] = 1.0f;
    }
}

// A negative firstObject means that no object hangs on the control.
bool kvControlIsPlaying(const KvLoaderControl* control) { return control && control->control.firstObject >= 0; }

void kvControlStop(KvLoaderControl* control, bool stopSounds)
{
    if (!control)
        return;
    if (stopSounds)
        kvSoundStopControl(&control->control, 7);
    jsReleaseControlObjects(&control->control);
}

void kvControlSetEnables(KvLoaderControl* control, bool noDraw, bool noUpdate)
{
    if (control)
        jsSetControlEnables(&control->control, noDraw, noUpdate);
}

void kvControlUpdateMatrix(KvLoaderControl* control, const float* parent, bool parentFirst)
{
    if (!control)
        return;
    float m[16];
    mgsMatrixSetTRS(m, control->position[0], control->position[1], control->position[2], control->rotation[0],
                    control->rotation[1], control->rotation[2], control->scale[0], control->scale[1], control->scale[2]);
    // Without a parent the three parts are passed on as they are, and the matrix built above is
    // not used.
    if (!parent) {
        kvControlSetTRS(&control->control, control->position, control->rotation, control->scale);
        return;
    }
    float out[16];
    // Matrix products depend on their order, so the flag decides which side the parent stands on.
    // The result goes to a separate array because both operands are still being read.
    if (parentFirst)
        mgsMatrixMul(out, parent, m);
    else
        mgsMatrixMul(out, m, parent);
    kvControlSetMatrix(&control->control, out);
}

std::int32_t kvLoaderTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute || !g_loader)
        return kTaskResultContinue;
    for (LinkListNode* node = g_loader->loading.first; node;) {
        // Fetched first, because moving the node to the other list changes its links.
        LinkListNode* next = node->next;
        // Works change list here and not in the load callback, so they become startable only in
        // the execute phase.
        if (workOf(node)->flags & (kKvWorkFailed | kKvWorkReady)) {
            linkListUnlink(node);
            linkListAppend(&g_loader->loaded, node);
        }
        node = next;
    }
    // Each teardown takes its node off this list and forces the end, so the queue is emptied in a
    // single run.
    while (LinkListNode* node = g_loader->release.first)
        tearDown(workOf(node));
    return kTaskResultContinue;
}
