/*
 * Plays the event scripts' sound effects through a tree of tasks, in which the task links
 * themselves are the lists of entries and players. Opcode 3030 makes and kills these tasks, while
 * each player's task procedure takes its sound from waiting for the sheet through playing to the
 * end. Task data is allocated in the create phase and freed in the destroy phase, so killing a
 * task is what cleans up after it. Sounds have to stop before their sheet leaves its slot, and the
 * sheet has to leave before its memory is freed.
 */
#include "GameLayer/adv/AdvSe.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

enum SeCommand : std::int32_t {
    kSeInstall = 10000,
    kSeLoad = 10100,
    kSePlay = 20000,
    kSeWait = 30000,
    kSeStop = 40000,
    kSeRelease = 50000,
};

constexpr std::int32_t kLastSlot = kMmSheets - 1;

TaskManager* tasks() { return TaskRoots::manager; }

Task* managerTask() { return advGetManagerTask(kAdvSlotSe); }

AdvSeEntry* entryOf(const Task* task) { return static_cast<AdvSeEntry*>(tasks()->getTaskData(task)); }
ADV_SE* playerOf(const Task* task) { return static_cast<ADV_SE*>(tasks()->getTaskData(task)); }

// Walks the manager's children and skips tasks whose data could not be allocated. The walk has no
// early exit, so callers that search or test keep their result in a captured variable.
template <typename F>
void forEachEntry(F&& f)
{
    Task* manager = managerTask();
    if (manager == nullptr || tasks() == nullptr)
        return;
    for (Task* task = manager->firstChild; task != nullptr;) {
        Task* next = task->next; // f may end the entry
        if (AdvSeEntry* entry = entryOf(task))
            f(*entry);
        task = next;
    }
}

template <typename F>
void forEachPlayer(AdvSeEntry& entry, F&& f)
{
    for (Task* task = entry.task->firstChild; task != nullptr;) {
        // Read before the call because stopPlayer may kill this player's task.
        Task* next = task->next;
        if (ADV_SE* player = playerOf(task))
            f(*player);
        task = next;
    }
}

// Clearing the pointer makes a second call do nothing. That matters because a player's handle is
// released when its sound ends or is stopped, and the destroy phase then calls this again.
void releaseHandle(ADV_SE& player)
{
    if (player.handle == nullptr)
        return;
    mmHandleClearSystemFlag(player.handle);
    mmHandleRelease(player.handle);
    player.handle = nullptr;
}

// ---- players --------------------------------------------------------------------------------------

std::int32_t playerTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* player = static_cast<ADV_SE*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        player = static_cast<ADV_SE*>(GameMemory::allocInterfaceTop(sizeof(ADV_SE), manager->getTaskName(task)));
        if (player == nullptr)
            return kTaskResultContinue; // ends on its first frame
        *player = ADV_SE{};
        player->task = task;
        // Placeholder until createPlayer fills in the slot, cue and volume, which it does right
        // after createTask returns.
        player->slot = -1;
        player->state = kAdvSeWaitSheet;
        manager->setTaskData(task, player);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        // The data is null here when the create phase could not allocate it.
        if (player != nullptr) {
            releaseHandle(*player);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(player);
        }
        return kTaskResultContinue;
    default:
        break;
    }
    if (player == nullptr)
        return kTaskResultEnd;
    // Looked up again on each call, so a sheet that fails while the player waits is noticed on the
    // player's next run.
    const AdvSeEntry* entry = task->parent != nullptr ? entryOf(task->parent) : nullptr;
    switch (player->state) {
    case kAdvSeWaitSheet:
        // A sheet that never came is never heard.
        if (entry == nullptr || entry->failed) {
            player->state = kAdvSeEnded;
            return kTaskResultEnd;
        }
        // A player may be made while its sheet is still loading; it stays in this state until the
        // slot reports the sheet.
        if (!mmIsAcbLoaded(player->slot))
            return kTaskResultContinue;
        player->handle =
            mmPlaySEDetailed(player->slot, player->cue, 0, false, player->volume, player->volume, 0, false, 0);
        // The state moves on even when no handle came back. The next run then takes the null
        // handle for a finished sound and ends the player.
        player->state = kAdvSePlaying;
        return kTaskResultContinue;
    case kAdvSePlaying:
        if (player->handle != nullptr && mmHandleIsPlaying(player->handle))
            return kTaskResultContinue;
        // Falls through so that the handle is released and the task ends in the same run that
        // finds the sound finished.
        player->state = kAdvSeStop;
        [[fallthrough]];
    case kAdvSeStop:
        releaseHandle(*player);
        player->state = kAdvSeEnded;
        return kTaskResultEnd;
    default:
        return kTaskResultEnd;
    }
}

// The script's cue number goes into the task's name alone; what sounds is the cue numbered like
// the entry. For entry 12 and cue 3 the task is "ADV_SE_12_3" and cue 12 plays.
Task* createPlayer(AdvSeEntry& entry, std::int32_t cue)
{
    char name[TaskManager::kNameSize];
    std::snprintf(name, sizeof name, "ADV_SE_%d_%d", entry.id, cue);
    Task* task = tasks()->createTask(entry.task, 0, name, 0, 0, playerTaskProc, nullptr);
    // The data is read straight after createTask, which relies on the create phase having run
    // inside that call.
    ADV_SE* player = task != nullptr ? playerOf(task) : nullptr;
    if (player == nullptr)
        return task;
    player->slot = entry.acbSlot;
    player->cue = entry.id;
    // Read once, when the player is made, and used when its sound starts.
    player->volume = progGetSeVolume();
    return task;
}

// Stops a player: its sound fades to silence (the player ends when it has
// stopped) or it is released and ends at once.
void stopPlayer(ADV_SE& player, bool fade)
{
    // A player still waiting for its sheet has no handle to fade, so it takes the immediate path
    // even when a fade was asked for.
    if (fade && player.handle != nullptr) {
        mmHandleSetVolume(player.handle, 0.0f, true);
        player.fading = true;
        return;
    }
    releaseHandle(player);
    player.state = kAdvSeEnded;
    tasks()->killTask(player.task);
}

void stopPlayers(AdvSeEntry& entry, bool fade)
{
    forEachPlayer(entry, [fade](ADV_SE& player) { stopPlayer(player, fade); });
}

// ---- entries --------------------------------------------------------------------------------------

// The sheet's file is copied into a block of its own and installed in the
// entry's slot. A failed load or install marks the entry failed, so that
// nothing waits for it.
int sheetLoaded(void* buffer, FsoLoadRequest* request)
{
    // User pointer 0 is the entry that load() put there. It is null once advResourceLoadRelease
    // has cleared it, and then just the file buffer is freed.
    auto* entry = static_cast<AdvSeEntry*>(fsoRequestGetUserPtr(request, 0));
    void* fileBuffer = buffer != nullptr ? buffer : fsoRequestGetBuffer(request);
    if (entry != nullptr) {
        // A failed load counts as size 0, so no block is allocated and the entry ends up marked
        // failed below.
        const std::uint64_t size = buffer != nullptr ? fsoRequestGetSize(request) : 0;
        void* block = size > 0 ? GameMemory::allocResource(static_cast<std::size_t>(size), entry->load.path) : nullptr;
        if (block != nullptr) {
            std::memcpy(block, buffer, static_cast<std::size_t>(size));
            // Recorded before the install is tried, so that the destroy phase frees the block even
            // if the install fails.
            entry->load.block = block;
            entry->load.size = static_cast<std::int64_t>(size);
        }
        if (block == nullptr ||
            !mmInstMemoryACB(entry->acbSlot, block, static_cast<std::size_t>(size), nullptr, nullptr)) {
            diagPrint("Err AdvSe sheet not installed[%s]\n", entry->load.path);
            entry->failed = true;
        }
    }
    // The file layer's buffer is given back on each path, since the entry keeps its own copy.
    GameMemory::freeResource(fileBuffer);
    return 1;
}

std::int32_t entryTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* entry = static_cast<AdvSeEntry*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        entry = static_cast<AdvSeEntry*>(GameMemory::allocInterfaceTop(sizeof(AdvSeEntry), manager->getTaskName(task)));
        if (entry == nullptr)
            return kTaskResultContinue;
        *entry = AdvSeEntry{};
        entry->task = task;
        // The slot and id stay at -1 until createEntry assigns them.
        entry->acbSlot = -1;
        entry->id = -1;
        manager->setTaskData(task, entry);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (entry != nullptr) {
            // Players still left (the kill of an entry ends them first) stop now.
            stopPlayers(*entry, false);
            // The order counts: the players are stopped, then the sheet leaves its slot, and only
            // then is the block it was installed from freed. The release also aborts a load that
            // is still running.
            if (mmIsAcbLoaded(entry->acbSlot))
                mmUninstACB(entry->acbSlot);
            advResourceLoadRelease(entry->load);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(entry);
        }
        return kTaskResultContinue;
    default:
        // An entry with data does nothing per frame and lives until it is killed; one without data
        // ends at once.
        return entry == nullptr ? kTaskResultEnd : kTaskResultContinue;
    }
}

// A new entry in a free slot; null when no slot is free or no task can be made.
AdvSeEntry* createEntry(std::int32_t id, std::int32_t group)
{
    Task* manager = managerTask();
    const std::int32_t slot = advSeFreeSlot();
    if (manager == nullptr || slot < 0)
        return nullptr;
    char name[TaskManager::kNameSize];
    std::snprintf(name, sizeof name, "AdvSe_%d_%d_%d", slot, id, group);
    Task* task = tasks()->createTask(manager, 0, name, 0, 0, entryTaskProc, nullptr);
    AdvSeEntry* entry = task != nullptr ? entryOf(task) : nullptr;
    // A task without data is of no use as an entry, so it is killed here and the caller sees null.
    if (entry == nullptr) {
        tasks()->killTask(task);
        return nullptr;
    }
    entry->acbSlot = slot;
    entry->id = id;
    entry->group = group;
    return entry;
}

// Tells whether the load command still has to wait for this entry. Failed entries must count as
// settled, or the script would yield forever on a sheet that cannot arrive.
bool entryPending(const AdvSeEntry& entry)
{
    if (entry.state != 1 || entry.failed)
        return false;
    return entry.load.handle != nullptr || !mmIsAcbLoaded(entry.acbSlot);
}

// ---- 3030 -----------------------------------------------------------------------------------------

int install(Stcm2Vm* vm, std::int32_t id, std::int32_t group)
{
    const void* block = stcm2GetArg(vm, 3);
    const std::uint32_t length = block != nullptr ? stcm2GetDataSize(vm, block) : 0;
    // An id that already has an entry keeps its sheet; the new data is ignored and the script goes
    // on.
    if (advSeFindEntry(id) != nullptr)
        return kStcm2Advance;
    AdvSeEntry* entry = createEntry(id, group);
    if (entry == nullptr)
        return kStcm2Advance;
    // The script's data is installed where it lies, without a copy. load.block stays null, so the
    // entry does not take ownership of the script's memory.
    if (length == 0 || !mmInstMemoryACB(entry->acbSlot, block, length, nullptr, nullptr)) {
        diagPrint("Err AdvSe sheet not installed[%d]\n", id);
        tasks()->killTask(entry->task);
        return kStcm2Advance;
    }
    entry->state = 1;
    return kStcm2Advance;
}

// Runs over several calls, with the script's step word keeping the place. Step 0 starts the file
// load and yields; later calls yield until no entry is pending and then advance. A file that is
// missing or cannot be started advances at once, with its entry killed again.
int load(Stcm2Vm* vm, std::int32_t id, std::int32_t group)
{
    std::uint32_t& step = *stcm2GetStepWord(vm);
    if (step == 0) {
        if (advSeFindEntry(id) != nullptr)
            return kStcm2Advance;
        AdvSeEntry* entry = createEntry(id, group);
        if (entry == nullptr)
            return kStcm2Advance;
        entry->load.archiveId = kAdvSeArchive;
        // The number is padded to four digits: id 7 gives "/EVENT/SE/0007.acb", while 12345 keeps
        // its five.
        std::snprintf(entry->load.path, sizeof entry->load.path, "/EVENT/SE/%04u.acb", static_cast<std::uint32_t>(id));
        const std::uint64_t size = fsoGetFileSize(kAdvSeArchive, entry->load.path);
        if (size == 0)
            diagPrint("WARNING ADV_FILE GetFileSize[size:%d][%u][%s]\n", 0, static_cast<std::uint32_t>(kAdvSeArchive),
                      entry->load.path);
        FsoLoadParams completion;
        completion.endCallback = sheetLoaded;
        // sheetLoaded finds its entry through this pointer, so the entry must clear it before it
        // goes away; advResourceLoadRelease does that.
        completion.userPtr[0] = entry;
        if (size == 0 ||
            !readAdvResource(&entry->load.handle, &completion, kAdvSeArchive, entry->load.path, kAdvSeLoadPriority)) {
            tasks()->killTask(entry->task);
            return kStcm2Advance;
        }
        // From here on entryPending counts the entry.
        entry->state = 1;
        step = 1;
        return kStcm2Yield;
    }
    bool pending = false;
    // The wait covers the sheets of all entries, not just the one this command started.
    forEachEntry([&pending](AdvSeEntry& entry) { pending = pending || entryPending(entry); });
    if (pending)
        return kStcm2Yield;
    step = 2;
    return kStcm2Advance;
}

// Yields while a player of the entry is still to be heard. Finished players end their tasks and
// drop out of the walk, so an entry without players lets the script go on at once, as does
// skipping.
int wait(std::int32_t handle, std::int32_t id)
{
    if (advIsSkipping())
        return kStcm2Advance;
    // A script's number is no sound handle of this system: nothing plays under it.
    if (handle != 0)
        return kStcm2Advance;
    AdvSeEntry* entry = advSeFindEntry(id);
    if (entry == nullptr)
        return kStcm2Advance;
    bool busy = false;
    forEachPlayer(*entry, [&busy](ADV_SE& player) {
        // A null handle counts as busy because the player may still be waiting for its sheet.
        busy = busy || player.handle == nullptr || mmHandleIsPlaying(player.handle);
    });
    return busy ? kStcm2Yield : kStcm2Advance;
}

void stop(std::int32_t handle, std::int32_t id, std::int32_t group, bool fade)
{
    if (handle != 0)
        return; // no sound handle of ours goes by a script's number
    forEachEntry([&](AdvSeEntry& entry) {
        // A positive id decides alone; otherwise the group does, and a negative group means
        // everything. Id 5 with group 2 stops entry 5 whatever its group, id 0 with group 2 stops
        // group 2, and id 0 with group -1 stops all. The entries and their sheets stay in place.
        const bool chosen = id > 0 ? entry.id == id : group < 0 || entry.group == group;
        if (chosen)
            stopPlayers(entry, fade);
    });
}

} // namespace

std::int32_t advSeManageTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    // The work block holds no list of entries, since they are the task's children. Its existence
    // tells advOpSe that the manager is running.
    auto* work = static_cast<AdvSeManageWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvSeManageWork*>(
            GameMemory::allocInterfaceTop(sizeof(AdvSeManageWork), manager->getTaskName(task)));
        if (work == nullptr)
            return kTaskResultContinue;
        work->task = task;
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        // The entries, ended first as children, have stopped and removed everything.
        if (work != nullptr) {
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        return work == nullptr ? kTaskResultEnd : kTaskResultContinue;
    }
}

AdvSeEntry* advSeFindEntry(std::int32_t id)
{
    AdvSeEntry* found = nullptr;
    forEachEntry([&](AdvSeEntry& entry) {
        // The walk goes on after a match, so the test for null is what keeps the first one.
        if (found == nullptr && entry.id == id)
            found = &entry;
    });
    return found;
}

std::int32_t advSeFreeSlot()
{
    const MmAcbSlot* slots = mmGetAcbSlots();
    for (std::int32_t slot = kLastSlot; slot >= 0; --slot) {
        // This check covers sheets put into the table by other users of the multimedia layer,
        // installed or on their way.
        if (slots != nullptr && (slots[slot].data != nullptr || slots[slot].pending != nullptr))
            continue;
        bool taken = false;
        // An entry holds its slot from creation, before its sheet reaches the table. If slot 255
        // is empty in the table but belongs to an entry whose file is still loading, the search
        // goes on to 254.
        forEachEntry([&](AdvSeEntry& entry) { taken = taken || entry.acbSlot == slot; });
        if (!taken)
            return slot;
    }
    return -1;
}

void advSeSetPaused(bool paused)
{
    forEachEntry([paused](AdvSeEntry& entry) {
        forEachPlayer(entry, [paused](ADV_SE& player) {
            // Players still waiting for their sheet have no sound to pause.
            if (player.handle != nullptr)
                mmHandleSetPause(player.handle, paused);
        });
    });
}

// Without a manager, and for an unknown sub-command, the script simply advances, so it cannot hang
// here. Argument 3 is read inside the cases because its meaning changes with the sub-command.
int advOpSe(Stcm2Vm* vm)
{
    if (advGetSeManageWork() == nullptr)
        return kStcm2Advance;
    const std::int32_t handle = stcm2GetArgInt(vm, 1);
    const std::int32_t id = stcm2GetArgInt(vm, 2);
    const std::int32_t group = stcm2GetArgInt(vm, 4);
    switch (stcm2GetArgInt(vm, 0)) {
    case kSeInstall:
        return install(vm, id, group);
    case kSeLoad:
        return load(vm, id, group);
    case kSePlay:
        if (AdvSeEntry* entry = advSeFindEntry(id))
            createPlayer(*entry, stcm2GetArgInt(vm, 3));
        return kStcm2Advance;
    case kSeWait:
        return wait(handle, id);
    case kSeStop:
        stop(handle, id, group, stcm2GetArgInt(vm, 5) != 0);
        return kStcm2Advance;
    case kSeRelease:
        // Killing the entry also ends its players, and its destroy phase removes the sheet from
        // the slot.
        if (AdvSeEntry* entry = advSeFindEntry(id))
            tasks()->killTask(entry->task);
        return kStcm2Advance;
    default:
        return kStcm2Advance;
    }
}
