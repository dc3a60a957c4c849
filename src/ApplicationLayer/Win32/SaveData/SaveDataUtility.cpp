#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "SystemLayer/core/SystemCallback.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

std::recursive_mutex saveLock;
SaveDataHooks hooks;

// The list dialog record, under the save lock.
struct ListDialog {
    std::int32_t open = 0;
    std::int32_t status = 0; // 1 running, 2 finished
    std::int32_t kind = 0;   // 1 save, 2 load, 3 delete
    std::int32_t selected = 0;
};
ListDialog listDialog;

constexpr int kNormalPriority = 160;

constexpr std::int32_t kListRunning = 1;
constexpr std::int32_t kListFinished = 2;

// Copies at most size - 1 characters and terminates. The callers' fields are
// fixed arrays of the same size that need not be terminated, so the source is
// never read past that either.
void copyText(char* out, std::size_t size, const char* text)
{
    std::size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
    if (length != 0)
        std::memcpy(out, text, length);
    out[length] = '\0';
}

// The failure a request reports when it ends without doing its work.
std::int32_t failureCode(std::int32_t workerMode)
{
    switch (workerMode & ~kSaveModeList) {
    case kSaveModeSave:
        return kSaveResultNoSpace;
    case kSaveModeLoad:
        return kSaveResultNothingRead;
    case kSaveModeDelete:
        return kSaveResultSlotFilesMissing;
    default:
        return kSaveResultNotFound;
    }
}

} // namespace

void saveDataSetHooks(const SaveDataHooks* installed)
{
    std::lock_guard<std::recursive_mutex> lock(saveLock);
    hooks = installed != nullptr ? *installed : SaveDataHooks{};
}

int saveLockInit()
{
    // The slot key is read here, at the save service's start-up step, so
    // every save request after it uses the configured key.
    saveSlotLoadKeySetting();
    return 0;
}

void saveLockTerm()
{
}

// ---- creation -------------------------------------------------------------------

IWinSaveDataUtility::IWinSaveDataUtility() = default;

IWinSaveDataUtility::~IWinSaveDataUtility()
{
    joinWorker();
    FreeSlotList();
}

IWinSaveDataUtility* saveDataUtilityCreate()
{
    void* block = hookAllocAligned(sizeof(IWinSaveDataUtility), 16, "SaveDataUtilityIstance");
    return block != nullptr ? new (block) IWinSaveDataUtility : nullptr;
}

int saveDataUtilityDelete(IWinSaveDataUtility** holder)
{
    if (holder == nullptr || *holder == nullptr)
        return 0;
    (*holder)->~IWinSaveDataUtility();
    hookFree(*holder);
    *holder = nullptr;
    return 0;
}

// ---- the worker ---------------------------------------------------------------------

// Worker threads are joined (and their records freed) before the next one
// starts and when the request or the service ends.
void IWinSaveDataUtility::joinWorker()
{
    if (workerThread_ != 0) {
        threadJoin(workerThread_);
        workerThread_ = 0;
    }
}

bool IWinSaveDataUtility::startWorker(std::int32_t workerMode)
{
    // The previous worker has published its end; let its thread finish.
    joinWorker();
    workerMode_ = workerMode;
    // Busy from this moment: a caller polling right after the request must
    // not see the idle state the worker has not yet replaced.
    static const char* const kNames[] = {"SaveDataWorkingThread_Save", "SaveDataWorkingThread_Load",
                                         "SaveDataWorkingThread_Delete", "SaveDataWorkingThread_Exist"};
    std::uint32_t id = 0;
    if (!threadCreate(&id, kNames[workerMode - kSaveModeSave], &IWinSaveDataUtility::workerEntry, nullptr,
                      kNormalPriority))
        return false;
    std::int32_t previousState = workerState.exchange(kSaveWorkerWorking);
    IWinSaveDataUtility* self = this;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    if (!threadStart(id, static_cast<std::int32_t>(sizeof self), &self)) {
        workerState.store(previousState);
        threadJoin(id);
        return false;
    }
    workerThread_ = id;
    return true;
}

void IWinSaveDataUtility::failWithoutWorker(std::int32_t workerMode)
{
    resultCode = failureCode(workerMode);
    resultValue = (workerMode & ~kSaveModeList) == kSaveModeSave ? dataSize + static_cast<std::int32_t>(kSaveSlotHeaderSize) : 0;
}

std::int32_t IWinSaveDataUtility::workerEntry(std::int32_t argumentSize, void* argument)
{
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    if (argument == nullptr || argumentSize != static_cast<std::int32_t>(sizeof(IWinSaveDataUtility*)))
        return -1;
    IWinSaveDataUtility* service;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&service, argument, sizeof service);
    service->workerState.store(kSaveWorkerWorking);
    switch (service->workerMode_) {
    case kSaveModeSave:
        service->runSave();
        break;
    case kSaveModeLoad:
        service->runLoad();
        break;
    case kSaveModeDelete:
        service->runDelete();
        break;
    default:
        service->runExist();
        break;
    }
    return 0;
}

// The result is stored before the final state is published: whoever sees
// the state may read the result.
void IWinSaveDataUtility::publish(std::int32_t finalState)
{
    bool listRequest = (mode & kSaveModeList) != 0;
    workerState.store(listRequest ? finalState : kSaveWorkerIdle, std::memory_order_release);
}

void IWinSaveDataUtility::runSave()
{
    char dataName[kSaveSlotNameSize];
    std::int32_t code = kSaveResultOk;
    std::int32_t value = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        if (!saveSlotDataFileName(requestFileName, slotNumber, dataName)) {
            code = kSaveResultNoSpace;
        } else if (saveSlotReadFile(dataName, nullptr, nullptr) == kSaveSlotDamaged &&
                   !saveSlotDelete(dataName)) {
            code = kSaveResultSlotFilesMissing;
        }
        if (code == kSaveResultOk) {
            SaveSlotRecord record{};
            record.slotNumber = slotNumber;
            // A long prefix is cut to the label's 63 characters.
            if (std::snprintf(record.block.label, sizeof record.block.label, "%s%d", listLabelPrefix, slotNumber) < 0)
                record.block.label[0] = '\0';
            copyText(record.block.title, sizeof record.block.title, requestTexts.title);
            copyText(record.block.detail, sizeof record.block.detail, requestTexts.detail);
            copyText(record.block.subTitle, sizeof record.block.subTitle, requestTexts.subTitle);
            SaveDataRecord dataRecord{dataName, data, dataSize};
            if (!saveSlotWrite(record, dataRecord))
                code = kSaveResultNoSpace;
        }
        if (code == kSaveResultNoSpace)
            value = dataSize + static_cast<std::int32_t>(kSaveSlotHeaderSize);
    }
    resultCode = code;
    resultValue = value;
    publish(code == kSaveResultOk ? kSaveWorkerLoaded : kSaveWorkerFinished);
}

void IWinSaveDataUtility::runLoad()
{
    void (*loadBegins)() = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        loadBegins = hooks.loadBegins;
    }
    if (loadBegins != nullptr)
        loadBegins();
    char dataName[kSaveSlotNameSize];
    std::int32_t code;
    std::vector<std::uint8_t> bytes;
    int state = saveSlotDataFileName(requestFileName, slotNumber, dataName)
                    ? saveSlotReadFile(dataName, nullptr, &bytes)
                    : kSaveSlotMissing;
    if (state == kSaveSlotMissing) {
        code = kSaveResultDataMissing;
    } else if (state == kSaveSlotDamaged || bytes.empty()) {
        code = kSaveResultNothingRead;
    } else {
        std::size_t wanted = static_cast<std::size_t>(dataSize);
        std::size_t got = bytes.size() < wanted ? bytes.size() : wanted;
        std::memcpy(data, bytes.data(), got);
        code = got == wanted ? kSaveResultOk : static_cast<std::int32_t>(got);
    }
    resultCode = code;
    resultValue = 0;
    // The framework hears of the load's end before the end is published:
    // whoever sees the worker idle finds the done flag set, and a flag the
    // main thread clears after that (for its next request) stays clear. The
    // hook is taken under the lock, as the main thread installs hooks.
    void (*writeDone)() = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        writeDone = hooks.writeDone;
    }
    if (writeDone != nullptr)
        writeDone();
    publish(code == kSaveResultOk ? kSaveWorkerLoaded : kSaveWorkerFinished);
}

void IWinSaveDataUtility::runDelete()
{
    char dataName[kSaveSlotNameSize];
    bool deleted;
    {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        deleted = saveSlotDataFileName(requestFileName, slotNumber, dataName) && saveSlotDelete(dataName);
    }
    resultCode = deleted ? kSaveResultOk : kSaveResultSlotFilesMissing;
    resultValue = 0;
    publish(deleted ? kSaveWorkerLoaded : kSaveWorkerFinished);
}

void IWinSaveDataUtility::runExist()
{
    // "Exists" means a load would find the pair: missing and damaged slots
    // both answer not found.
    char dataName[kSaveSlotNameSize];
    bool found = saveSlotDataFileName(requestFileName, slotNumber, dataName) &&
                 saveSlotReadFile(dataName, nullptr, nullptr) == kSaveSlotValid;
    resultCode = found ? kSaveResultOk : kSaveResultNotFound;
    workerState.store(kSaveWorkerIdle, std::memory_order_release);
}

// ---- direct requests ---------------------------------------------------------------

int IWinSaveDataUtility::Save(const SaveDataFile* file, std::int32_t size, const void* source)
{
    if (file == nullptr || file->texts == nullptr || size <= 0 || source == nullptr ||
        workerState.load() != kSaveWorkerIdle)
        return -1;
    copyText(requestFileName, sizeof requestFileName, file->name);
    slotNumber = file->slot;
    copyText(requestTexts.title, sizeof requestTexts.title, file->texts->title);
    copyText(requestTexts.detail, sizeof requestTexts.detail, file->texts->detail);
    copyText(requestTexts.subTitle, sizeof requestTexts.subTitle, file->texts->subTitle);
    dataSize = size;
    data = const_cast<void*>(source);
    mode = kSaveModeSave;
    if (!startWorker(kSaveModeSave)) {
        failWithoutWorker(kSaveModeSave);
        return -1;
    }
    return 0;
}

int IWinSaveDataUtility::Load(const SaveDataFile* file, std::int32_t size, void* buffer)
{
    if (file == nullptr || size <= 0 || buffer == nullptr || workerState.load() != kSaveWorkerIdle)
        return -1;
    copyText(requestFileName, sizeof requestFileName, file->name);
    slotNumber = file->slot;
    dataSize = size;
    data = buffer;
    mode = kSaveModeLoad;
    if (!startWorker(kSaveModeLoad)) {
        failWithoutWorker(kSaveModeLoad);
        return -1;
    }
    return 0;
}

int IWinSaveDataUtility::Delete(const SaveDataFile* file)
{
    if (file == nullptr || workerState.load() != kSaveWorkerIdle)
        return -1;
    copyText(requestFileName, sizeof requestFileName, file->name);
    slotNumber = file->slot;
    mode = kSaveModeDelete;
    if (!startWorker(kSaveModeDelete)) {
        failWithoutWorker(kSaveModeDelete);
        return -1;
    }
    return 0;
}

int IWinSaveDataUtility::Exist(const SaveDataFile* file)
{
    if (file == nullptr || workerState.load() != kSaveWorkerIdle)
        return -1;
    copyText(requestFileName, sizeof requestFileName, file->name);
    slotNumber = file->slot;
    mode = kSaveModeExist;
    if (!startWorker(kSaveModeExist)) {
        failWithoutWorker(kSaveModeExist);
        return -1;
    }
    return 0;
}

// ---- list requests ----------------------------------------------------------------------

void IWinSaveDataUtility::SetListParam(const char* labelPrefix, std::int32_t count, const char* title)
{
    mode = kSaveModeIdle;
    workerState.store(kSaveWorkerIdle);
    copyText(listLabelPrefix, sizeof listLabelPrefix, labelPrefix);
    copyText(listTitle, sizeof listTitle, title);
    slotListCount = count > 0 ? count : 0;
}

void IWinSaveDataUtility::FreeSlotList()
{
    if (slotList != nullptr)
        hookFree(slotList);
    slotList = nullptr;
    slotListCount = 0;
}

int IWinSaveDataUtility::StartDialog(std::int32_t listMode, const SaveDataFile* file, std::int32_t size,
                                     void* buffer)
{
    if (file == nullptr || workerState.load() != kSaveWorkerIdle)
        return -1;
    std::int32_t kind;
    switch (listMode) {
    case kSaveModeListSave:
        if (file->texts == nullptr)
            return -1;
        kind = 1;
        break;
    case kSaveModeListLoad:
        kind = 2;
        break;
    case kSaveModeListDelete:
        kind = 3;
        break;
    default:
        return -1;
    }
    if (hooks.fileListOpen == nullptr || hooks.fileListUpdate == nullptr || hooks.fileListClose == nullptr)
        return -1;

    if (slotList != nullptr)
        hookFree(slotList);
    slotList = nullptr;
    if (slotListCount != 0) {
        std::size_t bytes = sizeof(SaveDataSlotEntry) * static_cast<std::size_t>(slotListCount);
        slotList = static_cast<SaveDataSlotEntry*>(hookAllocAligned(bytes, 16, "SaveDataSlot"));
        if (slotList == nullptr)
            return -1;
        std::memset(slotList, 0, bytes);
        for (std::int32_t i = 0; i < slotListCount; ++i) {
            slotList[i].value = (kind != 3 && i == 0) ? -1 : i;
            slotList[i].block = (kind != 3 && i > 0) ? &selectedSlotBlock : nullptr;
        }
    }

    copyText(requestFileName, sizeof requestFileName, file->name);
    slotNumber = -1;
    if (kind == 1) {
        copyText(requestTexts.title, sizeof requestTexts.title, file->texts->title);
        copyText(requestTexts.detail, sizeof requestTexts.detail, file->texts->detail);
        copyText(requestTexts.subTitle, sizeof requestTexts.subTitle, file->texts->subTitle);
    }
    dataSize = size;
    data = buffer;
    selectedSlotBlock = SaveSlotBlock{};

    {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        listDialog = ListDialog{1, kListRunning, kind, 0};
        hooks.fileListOpen(kind == 1 ? 1 : 0);
    }
    if (!systemCallbackAdd("SaveDataDialog_CallbackFunc", &IWinSaveDataUtility::SaveDataDialog_CallbackFunc, this)) {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        hooks.fileListClose();
        listDialog = ListDialog{};
        return -1;
    }
    mode = listMode;
    listStep = 1;
    return 0;
}

int IWinSaveDataUtility::Finish()
{
    joinWorker();
    FreeSlotList();
    if ((mode & kSaveModeList) != 0) {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        if (hooks.fileListClose != nullptr)
            hooks.fileListClose();
        listDialog.open = 0;
    }
    mode = kSaveModeIdle;
    workerState.store(kSaveWorkerIdle);
    listStep = 0;
    return 0;
}

int IWinSaveDataUtility::SaveDataDialog_CallbackFunc(void* service)
{
    return static_cast<IWinSaveDataUtility*>(service)->listStepOnce();
}

// One frame of a list request. Returns -1 when the request has ended (the
// callback is then removed), 0 to be called again next frame.
int IWinSaveDataUtility::listStepOnce()
{
    bool haveSlot = false;
    bool blockPresent = false;
    std::int32_t selected = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(saveLock);
        if (listDialog.status == kListRunning) {
            int answer = hooks.fileListUpdate != nullptr ? hooks.fileListUpdate() : -2;
            if (answer == -2) {
                listDialog.selected = -1;
                listDialog.status = kListFinished;
            } else if (answer > 0) {
                listDialog.selected = answer;
                listDialog.status = kListFinished;
            }
            if (listDialog.status == kListRunning && hooks.quitRequested != nullptr && hooks.quitRequested())
                listDialog.status = kListFinished; // selected stays 0: no slot
        }
        if (listDialog.status != kListFinished)
            return 0;

        // The list's answer. Slot numbers start at 1: a cancel (-1) or a quit
        // (0) picks nothing, in a save list too. Only steps 1 and 2 look at
        // the picked slot: it is not read again while the worker runs.
        selected = listDialog.selected;
        if (selected > 0 && listStep <= 2) {
            if (listDialog.kind == 1) {
                haveSlot = true;
                blockPresent = true;
            } else {
                char dataName[kSaveSlotNameSize];
                SaveSlotBlock block{};
                if (saveSlotDataFileName(requestFileName, selected, dataName) &&
                    saveSlotReadFile(dataName, &block, nullptr) == kSaveSlotValid) {
                    selectedSlotBlock = block;
                    haveSlot = true;
                    blockPresent = true;
                }
            }
        }
    }

    switch (listStep) {
    case 1:
        if (selected <= 0) {
            // Cancelled: this request ends with its own result.
            resultCode = kSaveResultCancelled;
            resultValue = 0;
            workerState.store(kSaveWorkerFinished);
            listStep = 6;
        } else {
            slotNumber = selected;
            if (mode == kSaveModeListSave || blockPresent) {
                listStep = 2;
            } else {
                failWithoutWorker(mode);
                workerState.store(kSaveWorkerFinished);
                listStep = 5;
            }
        }
        return 0;
    case 2:
        if (!haveSlot || selectedSlotBlock.reserved0 == 1) {
            failWithoutWorker(mode);
            workerState.store(kSaveWorkerFinished);
            listStep = 5;
        } else if (!startWorker(mode & ~kSaveModeList)) {
            failWithoutWorker(mode);
            workerState.store(kSaveWorkerFinished);
            listStep = 3;
        } else {
            listStep = 3;
        }
        return 0;
    case 3: {
        std::int32_t state = workerState.load(std::memory_order_acquire);
        if (state != kSaveWorkerLoaded && state != kSaveWorkerFinished)
            return 0; // the worker has not published its end yet
        listStep = 5;
        return 0;
    }
    case 5:
        listStep = 6;
        return 0;
    default:
        Finish();
        return -1;
    }
}
