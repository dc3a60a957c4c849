/*
 * Loads an event's talk table, checks it and hands its records to the talk player. AdvBin() starts
 * the read; talkDataLoaded() puts a copy of the file in the task's work; a later frame of
 * advBinTaskProc() sees the finished load and passes the copy to setupGbinEventTalk(), which
 * accepts or refuses the layout. A script can supply the table instead through advOpTalkData(),
 * which also starts a record and then polls until the players are gone. The table does not own its
 * bytes: it points into the loaded copy or into the script's data block, so it must be reset when
 * that memory goes.
 */
#include "GameLayer/adv/AdvBin.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/adv/AdvPart.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

namespace {

constexpr std::int32_t kLoadPriority = 2;
constexpr std::int32_t kSubTakeFromScript = 100;
constexpr std::int32_t kSubPlay = 200;

// The load's end: the file is copied into a block of its own, labelled with
// its path, and the file layer's buffer freed. A failed or aborted load
// leaves no block (the table then stays empty).
int talkDataLoaded(void* buffer, FsoLoadRequest* request)
{
    auto* work = static_cast<AdvBinWork*>(fsoRequestGetUserPtr(request, 0));
    // A failed load passes no buffer; whatever the request still holds is then freed below
    // instead.
    void* fileBuffer = buffer != nullptr ? buffer : fsoRequestGetBuffer(request);
    if (work != nullptr && buffer != nullptr) {
        const std::uint64_t size = fsoRequestGetSize(request);
        // With a size of 0 or a failed allocation the block stays null, and setupGbinEventTalk()
        // later refuses it.
        void* block = size > 0 ? GameMemory::allocResource(static_cast<std::size_t>(size), work->load.path) : nullptr;
        if (block != nullptr) {
            std::memcpy(block, buffer, static_cast<std::size_t>(size));
            work->load.block = block;
            work->load.size = static_cast<std::int64_t>(size);
        }
    }
    GameMemory::freeResource(fileBuffer);
    return 1;
}

std::int32_t advBinTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvBinWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvBinWork*>(GameMemory::allocInterfaceTop(sizeof(AdvBinWork), manager->getTaskName(task)));
        if (work == nullptr)
            return kTaskResultEnd;
        *work = AdvBinWork{};
        work->task = task;
        // AdvBin() fetches this work right after createTask(), so it has to be attached in the
        // create phase.
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseExecute:
        // The completed load clears the handle; a failed setup still ends the wait.
        if (work != nullptr && work->status == kAdvBinLoading && work->load.handle == nullptr) {
            setupGbinEventTalk(work, static_cast<std::uint8_t*>(work->load.block), work->load.size);
            work->status = kAdvBinReady;
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            // The load goes before the work: its completion writes through the work pointer given
            // as userPtr[0].
            advResourceLoadRelease(work->load);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        return kTaskResultContinue;
    }
}

std::int32_t fieldAt(const std::uint8_t* record, std::uint32_t offset)
{
    return static_cast<std::int32_t>(bytes::load_le32(record + offset));
}

} // namespace

Task* AdvBin(Task* parent, std::int32_t archiveId, const char* path)
{
    if (TaskRoots::manager == nullptr)
        return nullptr;
    Task* task = TaskRoots::manager->createTask(parent != nullptr ? parent : TaskRoots::work, 0, "AdvBin", 0, 0,
                                                advBinTaskProc, nullptr);
    AdvBinWork* work = advBinGetWork(task);
    // Without a path the task is still returned, at status none; a script can then fill its table.
    if (work == nullptr || path == nullptr || path[0] == '\0')
        return task;
    work->load.archiveId = archiveId;
    // The path is copied because talkDataLoaded() reads it as the block's label, which can be
    // after this function has returned.
    std::snprintf(work->load.path, sizeof work->load.path, "%s", path);
    FsoLoadParams completion;
    completion.endCallback = talkDataLoaded;
    completion.userPtr[0] = work;
    if (readAdvResource(&work->load.handle, &completion, archiveId, work->load.path, kLoadPriority))
        work->status = kAdvBinLoading;
    return task;
}

AdvBinWork* advBinGetWork(const Task* task)
{
    if (task == nullptr || TaskRoots::manager == nullptr)
        return nullptr;
    return static_cast<AdvBinWork*>(TaskRoots::manager->getTaskData(task));
}

std::int32_t advBinStatus(const Task* task)
{
    const AdvBinWork* work = advBinGetWork(task);
    return work != nullptr ? work->status : kAdvBinNone;
}

AdvBinWork* advBinSceneWork()
{
    const ADV_PART* part = advGetPart();
    return part != nullptr ? advBinGetWork(part->talkDataTask) : nullptr;
}

bool setupGbinEventTalk(AdvBinWork* work, std::uint8_t* data, std::int64_t size)
{
    if (work == nullptr || data == nullptr || size <= 0)
        return false;
    const auto bytes = static_cast<std::size_t>(size);
    // This has to come first: the footer read below relies on the block having been accepted,
    // since in a block shorter than a footer that address would lie before the data.
    if (gbnPrepare(data, bytes) != 0) {
        diagPrint("Err setupGbinEventTalk\n");
        return false;
    }
    if (!gbnIsLittleEndian(data + bytes - kGbnFooterSize)) {
        diagPrint("Err setupGbinEventTalk Endian\n");
        return false;
    }
    // The records are read at offset 0 with a stride of 36: a table laid out
    // otherwise would be read as other fields, or past its end.
    GbnTable table;
    if (!gbnGetTable(data, bytes, &table) || table.records != data || table.recordSize != kAdvTalkRecordSize) {
        diagPrint("Err setupGbinEventTalk Layout\n");
        return false;
    }
    // Written after the last check, so a refused block leaves work->table as it was.
    work->table = table;
    return true;
}

void advBinDropTable(AdvBinWork* work)
{
    if (work == nullptr)
        return;
    // The records are forgotten before the memory they may point into is released. The status is
    // not touched.
    work->table = GbnTable{};
    advResourceLoadRelease(work->load);
}

std::uint32_t advBinRecordCount(const AdvBinWork* work) { return work != nullptr ? work->table.recordCount : 0; }

bool advBinFindRecord(const AdvBinWork* work, std::int32_t key, AdvTalkRecord* out)
{
    if (work == nullptr || out == nullptr)
        return false;
    const GbnTable& table = work->table;
    // A linear search in table order, so with duplicate keys the lowest index wins.
    for (std::uint32_t i = 0; i < table.recordCount; ++i) {
        const std::uint8_t* record = gbnGetRecord(table, i);
        if (record == nullptr || fieldAt(record, 0) != key)
            continue;
        *out = AdvTalkRecord{fieldAt(record, 0),
                             fieldAt(record, 4),
                             fieldAt(record, 8),
                             fieldAt(record, 12),
                             fieldAt(record, 16),
                             gbnGetString(table, record, 20),
                             fieldAt(record, 24),
                             fieldAt(record, 28),
                             gbnGetString(table, record, 32)};
        return true;
    }
    return false;
}

int advOpTalkData(Stcm2Vm* vm)
{
    AdvBinWork* work = advBinSceneWork();
    if (work == nullptr)
        return kStcm2Advance;
    const std::int32_t sub = stcm2GetArgInt(vm, 0);
    const std::int32_t a = stcm2GetArgInt(vm, 1);
    if (sub == kSubPlay) {
        // The step word lasts across the repeated calls of the opcode: 0 starts the player, 1
        // marks it as started so that later calls just poll.
        std::uint32_t& step = *stcm2GetStepWord(vm);
        if (step == 0) {
            advBinStartRecord(work, a, stcm2GetArgInt(vm, 2), false);
            step = 1;
        }
        // Players are children of this task, so the wait ends when the last one has gone. A key
        // without a record still makes a player, which ends in its first frame.
        return TaskRoots::manager != nullptr && TaskRoots::manager->getChildCount(work->task) > 0 ? kStcm2Yield
                                                                                                  : kStcm2Advance;
    }
    if (sub == kSubTakeFromScript && a == 1) {
        auto* block = static_cast<std::uint8_t*>(stcm2GetArg(vm, 2));
        const std::uint32_t length = block != nullptr ? stcm2GetDataSize(vm, block) : 0;
        if (length > 0) {
            // The drop comes before the new block is checked: if that block is then refused, the
            // old table is gone as well.
            if (stcm2GetArgInt(vm, 3) > 0)
                advBinDropTable(work);
            // The script's block is used in place, not copied, so it has to stay loaded while the
            // table is in use.
            if (work->table.data == nullptr)
                setupGbinEventTalk(work, block, length);
        }
    }
    return kStcm2Advance;
}
