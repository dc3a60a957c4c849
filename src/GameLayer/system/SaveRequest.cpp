/*
 * Runs one save-data request at a time as a task. smpSaveDataUtility fills the single request
 * record and creates the task; the create phase makes the save service, later calls advance
 * step(), which polls the service instead of waiting for it, and the destroy phase releases the
 * record. Results stay readable until the next accepted request resets them, so callers wait for
 * smpIsFinished before they read the code, the value, the chosen slot or the scan flags.
 */
#include "GameLayer/system/SaveRequest.h"

#include <cstring>

#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/system/ImageFields.h"
#include "GameLayer/system/SaveIcons.h"
#include "GameLayer/system/SaveSlotTexts.h"
#include "GameLayer/system/TextData.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"

namespace {

constexpr int kTextListTitle = 803;
constexpr int kTextSaveFailed = 319;

// The one request. Written on the main thread only; the service object's
// worker reads the request block, the texts and the record buffer from the
// start of a save until the service is idle again.
struct Request {
    bool busy = false;
    int type = 0;
    int slot = 0;
    int mode = 0;
    int slotCount = 0;
    // 0 waits for an idle service, 1 starts the operation, 2 waits for its result.
    int step = 0;
    bool finished = false;
    std::int32_t resultCode = 0;
    std::int32_t resultValue = 0;
    int chosenSlot = -1;
    bool found[2] = {};
    // 0 while slots under kSaveName are probed, 1 for kSaveNameBackup; it is also the index into
    // found. scanCounter is the slot being probed.
    int scanIndex = 0;
    int scanCounter = 0;
    IWinSaveDataUtility* service = nullptr;
    SaveDataTexts texts{};
    SaveDataFile file{};
};

Request g_request;

void setName(const char* name)
{
    // Clearing the whole field first and copying at most size - 1 characters keeps the name
    // terminated and leaves no rest of a longer earlier name.
    std::memset(g_request.file.name, 0, sizeof g_request.file.name);
    std::strncpy(g_request.file.name, name, sizeof g_request.file.name - 1);
}

void buildSlotTexts()
{
    std::memset(&g_request.texts, 0, sizeof g_request.texts);
    saveSlotTitle(g_request.texts.title, sizeof g_request.texts.title);
    saveSlotDetail(g_request.texts.detail, sizeof g_request.texts.detail);
    // The subTitle field carries the icon's path, not a text to read.
    saveGetIconPath(g_request.texts.subTitle, sizeof g_request.texts.subTitle);
}

// The acquire load makes whatever the worker wrote before a release store of the idle state
// visible here, so results may be read once this is true.
bool serviceIdle() { return g_request.service->workerState.load(std::memory_order_acquire) == kSaveWorkerIdle; }

// State 1: the request's operation. True when it started.
bool startOperation()
{
    Request& r = g_request;
    IWinSaveDataUtility* service = r.service;
    setName(r.mode == 1 ? kSaveNameBackup : kSaveName);
    r.file.slot = r.slot;
    // The texts live in the static request, so this pointer stays valid while the worker uses it
    // after this function has returned.
    r.file.texts = &r.texts;
    const std::int32_t size = static_cast<std::int32_t>(kGameSaveRecordSize);
    switch (r.type) {
    case 3:
        return service->StartDialog(kSaveModeListLoad, &r.file, size, saveRecord()) == 0;
    case 4:
        buildSlotTexts();
        return service->StartDialog(kSaveModeListSave, &r.file, size, saveRecord()) == 0;
    case 5:
        return service->Load(&r.file, size, saveRecord()) == 0;
    case 6:
        buildSlotTexts();
        return service->Save(&r.file, size, saveRecord()) == 0;
    case 8:
        return service->StartDialog(kSaveModeListDelete, &r.file, 0, nullptr) == 0;
    case 9:
        // The scan picks its own name and slot, overriding those set above from the mode and slot
        // of the request.
        setName(r.scanIndex == 0 ? kSaveName : kSaveNameBackup);
        r.file.slot = r.scanCounter;
        return service->Exist(&r.file) == 0;
    default: // 7 and 0x10000: the slot is deleted directly
        return service->Delete(&r.file) == 0;
    }
}

bool isDialog(int type) { return type == 3 || type == 4 || type == 8; }

// One step of the request; true when it is done.
bool step()
{
    Request& r = g_request;
    // The create phase lets the task live on without a service, so that this first step can report
    // the failure to the caller.
    if (r.service == nullptr) {
        r.resultCode = kSmpResultNoService;
        return true;
    }
    switch (r.step) {
    case 0:
        if (serviceIdle())
            r.step = 1;
        return false;
    case 1:
        // Types 1 and 2 start no service operation: type 1 only waits for the service to be idle,
        // and type 2 also fills the slot texts. Their result code stays 0.
        if (r.type == 1)
            return true;
        if (r.type == 2) {
            buildSlotTexts();
            return true;
        }
        if (!startOperation() && r.type != 9) {
            // Nothing runs: the request ends with the refusal, never with a
            // result the service kept from before. (A refused probe of the
            // scan reads as a slot not found.)
            std::int32_t code = r.service->GetResultCode();
            r.resultCode = code != kSaveResultOk ? code : kSmpResultRefused;
            r.resultValue = r.service->GetResultValue();
            return true;
        }
        r.step = 2;
        return false;
    default:
        break;
    }
    if (r.type == 9) {
        if (!serviceIdle())
            return false;
        // Each probe goes through steps 0, 1 and 2 again, so a scan takes at least three task
        // calls per slot probed.
        r.step = 0;
        if (r.service->GetResultCode() == kSaveResultOk) {
            r.found[r.scanIndex] = true;
            // One hit settles this name. The counter is moved to the limit, so the increment below
            // ends the inner scan and goes on to the next name.
            r.scanCounter = kScanSlots;
        }
        if (++r.scanCounter < kScanSlots)
            return false;
        r.scanCounter = 0;
        // Returns before the result code is copied: a scan reports through found only, and its
        // result code stays 0.
        return ++r.scanIndex >= 2;
    }
    if (isDialog(r.type)) {
        // The list has ended once the service closed it (its per-frame step
        // is gone); only then may the service object go.
        if (r.service->listStep != 0 || r.service->mode != kSaveModeIdle)
            return false;
        r.chosenSlot = r.service->slotNumber;
    } else if (!serviceIdle()) {
        return false;
    }
    r.resultCode = r.service->GetResultCode();
    r.resultValue = r.service->GetResultValue();
    return true;
}

std::int32_t requestTask(TaskManager*, std::int32_t phase, Task*)
{
    Request& r = g_request;
    switch (phase) {
    case kTaskPhaseCreate: {
        r.step = 0;
        r.scanIndex = 0;
        r.scanCounter = 0;
        r.finished = false;
        // Every request gets its own service object, made here and deleted in the last step or in
        // the destroy phase.
        r.service = saveDataUtilityCreate();
        if (r.service == nullptr) {
            diagPrint("save request: no save service\n");
            return 0;
        }
        const char* title = getTextDataString(kTextListTitle);
        r.service->SetListParam(title != nullptr ? title : "", r.slotCount, kSaveDialogIcon);
        return 0;
    }
    case kTaskPhaseDestroy:
        // Ended before its last step (its parent went): the service's worker
        // is joined and the service freed here.
        if (r.service != nullptr) {
            r.service->Finish();
            saveDataUtilityDelete(&r.service);
        }
        // The only place that sets finished and, once the task exists, clears busy. A caller that
        // polls them therefore waits for this phase, not just for the last step.
        r.finished = true;
        r.busy = false;
        return 0;
    default:
        if (!step())
            return kTaskResultContinue;
        if (r.service != nullptr) {
            // The service is finished before it is deleted, because its worker may still use the
            // request and the record buffer until then.
            r.service->Finish();
            r.service->FreeSlotList();
            saveDataUtilityDelete(&r.service);
        }
        return kTaskResultEnd;
    }
}

} // namespace

bool smpSaveDataUtility(int type, int slot, int mode)
{
    Request& r = g_request;
    // A refused call leaves the running request and its results untouched.
    if (r.busy)
        return false;
    bool known = (type >= 1 && type <= 9) || type == kSaveRequestDirectDelete;
    if (!known || TaskRoots::manager == nullptr)
        return false;
    r.busy = true;
    // Loads zero the header word so that a load that delivers nothing is not taken for a save by
    // smpLoadedIsSave; saves store 1 for a later load to find. The word has already changed if
    // creating the task fails below.
    if (type == 1 || type == 3 || type == 5)
        image::put<std::uint32_t>(saveRecord(), kSaveHeaderWordAt, 0);
    else if (type == 2 || type == 4 || type == 6)
        image::put<std::uint32_t>(saveRecord(), kSaveHeaderWordAt, 1);
    r.type = type;
    r.slot = slot;
    r.mode = mode;
    // Used only as the length of the slot list handed to the service.
    r.slotCount = mode == 1 ? 42 : 21;
    r.finished = false;
    r.resultCode = 0;
    r.resultValue = 0;
    r.found[0] = r.found[1] = false;
    r.scanIndex = 0;
    r.scanCounter = 0;
    r.chosenSlot = -1;
    // Everything above is filled in before this call because the task's create phase already reads
    // the request, for example slotCount.
    if (TaskRoots::manager->createTask(TaskRoots::work, 0, "smpSaveDataUtility", 0, 0, requestTask, nullptr) ==
        nullptr) {
        diagPrint("save request: no task for request type %d\n", type);
        // No task means no destroy phase to clear busy, so it is released here; otherwise later
        // requests would be refused for good.
        r.busy = false;
        return false;
    }
    return true;
}

bool smpIsBusy() { return g_request.busy; }
bool smpIsFinished() { return g_request.finished; }
std::int32_t smpGetResult() { return g_request.resultCode; }
// Stays -1 unless a list dialog (types 3, 4 and 8) ran to its end.
int smpGetChosenSlot() { return g_request.chosenSlot; }
std::int32_t smpGetResultValue() { return g_request.resultValue; }
// Index 0 tells whether a slot exists under kSaveName, 1 under kSaveNameBackup. Meaningful only
// after a type 9 request and before the next one, which clears both.
bool smpSlotSetExists(int i) { return i >= 0 && i < 2 && g_request.found[i]; }

bool smpLoadedIsSave()
{
    const Request& r = g_request;
    bool load = r.type == 1 || r.type == 3 || r.type == 5;
    // Requests in mode 1, which use the backup name, give false even when the header word is 1.
    return load && r.mode == 0 && image::get<std::uint32_t>(saveRecord(), kSaveHeaderWordAt) == 1;
}

int smpGetErrorText(char* out, std::size_t size)
{
    // The same text serves every failure; the result code does not influence it.
    textCopyCut(out, size, getTextDataString(kTextSaveFailed));
    return 1;
}
