#include "GameLayer/system/MemoryCard.h"

#include <cstring>
#include <string>

#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/core/text/UtlFormat.h"

namespace {

MemoryCardWork* g_work = nullptr;

// How a request start ended. Only a busy service is worth another try.
enum class Start { Started, Busy, Refused };

const char* systemText(int n)
{
    const char* text = dbGetStrSystem(n);
    return text != nullptr ? text : "";
}

// Code page 932 text as UTF-8 into out, cut after the last whole character
// that fits; an empty text when it does not convert.
void toUtf8(char* out, std::size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return;
    std::string utf8;
    if (text == nullptr || !platform::cp932ToUtf8(text, utf8))
        utf8.clear();
    std::size_t keep = utf8.size() < size ? utf8.size() : size - 1;
    // Never end inside a character: step back over continuation bytes to the
    // lead byte of the character that did not fit.
    if (keep < utf8.size())
        while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80)
            --keep;
    std::memcpy(out, utf8.data(), keep);
    out[keep] = '\0';
}

void copyName(SaveDataFile& file, const char* name)
{
    std::memset(file.name, 0, sizeof file.name);
    std::strncpy(file.name, name, sizeof file.name - 1);
}

// Every request first configures the save list: its title, slot count and icon.
void setListParam(IWinSaveDataUtility* service)
{
    char title[kMcListTitleSize];
    toUtf8(title, sizeof title, systemText(kMcTextListTitle));
    service->SetListParam(title, kMcListSlotCount, kMcIconEmpty);
}

// True while a request holds the service. A given-up request is released
// once its worker has ended.
bool serviceBusy(MemoryCardWork* w)
{
    if (w->service == nullptr)
        return false;
    if (!w->abandoned || w->service->workerState.load(std::memory_order_acquire) != kSaveWorkerIdle)
        return true;
    mcCloseService();
    w->abandoned = false;
    return false;
}

// Makes the request's service object, fills the request block and starts the
// operation; a refused start releases the object again.
template <typename Operation>
Start startRequest(const char* name, std::int32_t slot, Operation operation)
{
    MemoryCardWork* w = g_work;
    if (w == nullptr)
        return Start::Refused;
    if (serviceBusy(w))
        return Start::Busy;
    w->service = saveDataUtilityCreate();
    if (w->service == nullptr)
        return Start::Refused;
    setListParam(w->service);
    copyName(w->file, name);
    w->file.slot = slot;
    w->file.texts = &w->texts;
    if (operation(*w->service, w->file) != 0) {
        mcCloseService();
        return Start::Refused;
    }
    return Start::Started;
}

Start startSaveSystemData()
{
    SaveDataSystem* area = dbGetSaveDataSystem();
    MemoryCardWork* w = g_work;
    if (area == nullptr || w == nullptr)
        return Start::Refused;
    if (w->systemNotLoaded) {
        diagPrint("mcSaveSystemData : the system data was not loaded; the stored one is not saved over !!\n");
        return Start::Refused;
    }
    if (serviceBusy(w))
        return Start::Busy;
    SaveDataTexts& texts = w->texts;
    std::memset(&texts, 0, sizeof texts);
    std::strncpy(texts.title, kMcSystemDataText, sizeof texts.title - 1);
    std::strncpy(texts.detail, kMcSystemDataText, sizeof texts.detail - 1);
    std::strncpy(texts.subTitle, kMcIconEmpty, sizeof texts.subTitle - 1);
    Start started = startRequest(kCardSystemDataName, 0, [area](IWinSaveDataUtility& s, const SaveDataFile& f) {
        return s.Save(&f, static_cast<std::int32_t>(kSaveDataSystemSize), area);
    });
    if (started == Start::Started)
        partShiftEffectSetIndicator(true);
    return started;
}

const char* nameOf(std::int32_t slot) { return slot != 0 ? kCardSaveDataName : kCardSystemDataName; }
bool validSlot(std::int32_t slot) { return slot >= 0 && slot <= kMcGameSlotCount; }

// Reads the finished request's result and releases its service object. A
// system-area load that succeeded hands its data to the area here.
int takeResult()
{
    MemoryCardWork* w = g_work;
    std::int32_t code = w->service->GetResultCode();
    int answer = kMcDone;
    if (code != kSaveResultOk) {
        w->resultValue = w->service->GetResultValue();
        answer = kMcFailed;
    } else if (w->systemLoad != nullptr) {
        SaveDataSystem* area = dbGetSaveDataSystem();
        if (area != nullptr) {
            std::memcpy(static_cast<void*>(area), w->systemLoad, sizeof *area);
            w->systemNotLoaded = false;
        } else {
            answer = kMcFailed; // the area went while it loaded
        }
    }
    mcCloseService();
    return answer;
}

void releaseSystemLoad(MemoryCardWork* w)
{
    GameMemory::freeInterface(w->systemLoad);
    w->systemLoad = nullptr;
}

// The autosave's poll of its direct save, then the failure message.
int autosavePoll()
{
    MemoryCardWork* w = g_work;
    if (w->pollStep == 0) {
        int result = mcPollResult();
        if (result == kMcDone) {
            partShiftEffectSetIndicator(false);
            return kMcDone;
        }
        if (result == kMcFailed) {
            partShiftEffectSetIndicator(false);
            mcShowError();
            w->pollStep = 1;
        }
        return kMcBusy;
    }
    // Whatever closes the box (its OK, a cancel, or a box that could not be
    // built) ends the wait; a wait for one answer only could last for ever.
    if (VxMessageBoxResult() == kVxMessageBoxUndecided)
        return kMcBusy;
    w->pollStep = 0;
    return kMcFailed;
}

} // namespace

bool mcCreate()
{
    if (g_work != nullptr)
        return false;
    g_work = static_cast<MemoryCardWork*>(GameMemory::allocInterface(sizeof(MemoryCardWork), "memMemoryCard"));
    if (g_work == nullptr)
        return false;
    std::memset(g_work, 0, sizeof *g_work);
    return true;
}

void mcDestroy()
{
    if (g_work == nullptr)
        return;
    if (g_work->service != nullptr) {
        if (g_work->service->listStep != 0) {
            // A save list still open has its per-frame step registered with
            // the object: it cannot be freed under it, so it is left to the
            // process end (this happens only when the program ends).
            g_work->service = nullptr;
        } else {
            // Finish waits for a worker still reading the area or the request.
            g_work->service->Finish();
            mcCloseService();
        }
    }
    releaseSystemLoad(g_work);
    GameMemory::freeInterface(g_work);
    g_work = nullptr;
}

MemoryCardWork* mcGetWork() { return g_work; }

bool mcSaveGameData(std::int32_t slot)
{
    SaveDataGame* area = dbGetSaveDataGame();
    if (area == nullptr || g_work == nullptr || serviceBusy(g_work))
        return false;
    mcBuildGameSlotTexts(&g_work->texts);
    return startRequest(kCardSaveDataName, slot, [area](IWinSaveDataUtility& s, const SaveDataFile& f) {
               return s.StartDialog(kSaveModeListSave, &f, static_cast<std::int32_t>(kSaveDataGameSize), area);
           }) == Start::Started;
}

bool mcLoadGameData()
{
    SaveDataGame* area = dbGetSaveDataGame();
    if (area == nullptr)
        return false;
    return startRequest(kCardSaveDataName, 0, [area](IWinSaveDataUtility& s, const SaveDataFile& f) {
               return s.StartDialog(kSaveModeListLoad, &f, static_cast<std::int32_t>(kSaveDataGameSize), area);
           }) == Start::Started;
}

bool mcSaveSystemData() { return startSaveSystemData() == Start::Started; }

bool mcLoadSystemData()
{
    MemoryCardWork* w = g_work;
    if (dbGetSaveDataSystem() == nullptr || w == nullptr || serviceBusy(w))
        return false;
    // The worker reads into a block of its own: the area is the game's, and
    // a load given up at the wait limit may still end long after.
    auto* load = static_cast<SaveDataSystem*>(GameMemory::allocInterface(kSaveDataSystemSize, "memMemoryCardSystemLoad"));
    if (load == nullptr)
        return false;
    w->systemLoad = load;
    const Start started = startRequest(kCardSystemDataName, 0, [load](IWinSaveDataUtility& s, const SaveDataFile& f) {
        return s.Load(&f, static_cast<std::int32_t>(kSaveDataSystemSize), load);
    });
    if (started != Start::Started)
        releaseSystemLoad(w);
    return started == Start::Started;
}

bool mcExistCheck(std::int32_t slot)
{
    return validSlot(slot) &&
           startRequest(nameOf(slot), slot, [](IWinSaveDataUtility& s, const SaveDataFile& f) { return s.Exist(&f); }) ==
               Start::Started;
}

bool mcDelete(std::int32_t slot)
{
    return validSlot(slot) &&
           startRequest(nameOf(slot), slot, [](IWinSaveDataUtility& s, const SaveDataFile& f) { return s.Delete(&f); }) ==
               Start::Started;
}

void mcAbandon()
{
    if (g_work != nullptr && g_work->service != nullptr && g_work->service->mode < kSaveModeList)
        g_work->abandoned = true;
}

int mcPollResult()
{
    MemoryCardWork* w = g_work;
    if (w == nullptr || w->service == nullptr ||
        w->service->workerState.load(std::memory_order_acquire) != kSaveWorkerIdle)
        return kMcBusy;
    return takeResult();
}

int mcGetResult() { return mcPollResult(); }

int mcPollDialog()
{
    MemoryCardWork* w = g_work;
    if (w == nullptr || w->service == nullptr)
        return kMcBusy;
    IWinSaveDataUtility& s = *w->service;
    std::int32_t state = s.workerState.load(std::memory_order_acquire);
    // The list has closed once the service has finished it (its per-frame
    // step is gone); a cancel passes the done state within one frame.
    bool listClosed = s.listStep == 0 && s.mode == kSaveModeIdle;
    if (w->autosaveStep == 0) {
        if (state != kSaveWorkerLoaded && state != kSaveWorkerFinished && !listClosed)
            return kMcBusy;
        w->autosaveStep = 1;
    }
    if (!listClosed || state != kSaveWorkerIdle)
        return kMcBusy;
    std::int32_t code = s.GetResultCode();
    if (code != kSaveResultOk)
        w->resultValue = s.GetResultValue();
    mcFinish();
    mcCloseService();
    return code == kSaveResultOk ? kMcDone : kMcFailed;
}

void mcSetSystemDataNotLoaded()
{
    if (g_work != nullptr)
        g_work->systemNotLoaded = true;
}

void mcSetSystemDataCurrent()
{
    if (g_work != nullptr)
        g_work->systemNotLoaded = false;
}

bool mcSystemDataNotLoaded() { return g_work != nullptr && g_work->systemNotLoaded; }

bool mcShowError()
{
    if (g_work != nullptr) {
        std::memset(g_work->messageText, 0, sizeof g_work->messageText);
        utlSnprintf(g_work->messageText, sizeof g_work->messageText, "%s", systemText(kMcTextSaveFailed));
        VxMessageBoxOpen(kVxMessageBoxOk, "%s", g_work->messageText);
    } else {
        VxMessageBoxOpen(kVxMessageBoxOk, "%s", systemText(kMcTextSaveFailed));
    }
    return true;
}

int mcAutoSaveSystemData()
{
    MemoryCardWork* w = g_work;
    if (w == nullptr)
        return kMcBusy;
    switch (w->autosaveStep) {
    case 0:
        dbUpdatePlayTime();
        w->autosaveStep = 1;
        return kMcBusy;
    case 1:
        switch (startSaveSystemData()) {
        case Start::Busy:
            return kMcBusy; // another request holds the service: try again next frame
        case Start::Refused:
            // Nothing will start on a later try: the failure is reported as
            // a failed save is, after the player has seen the message.
            mcShowError();
            w->pollStep = 1;
            break;
        case Start::Started:
            break;
        }
        w->autosaveStep = 2;
        return kMcBusy;
    default: {
        int result = autosavePoll();
        if (result != kMcBusy)
            w->autosaveStep = 0;
        return result;
    }
    }
}

void mcFinish()
{
    MemoryCardWork* w = g_work;
    if (w == nullptr)
        return;
    if (w->service != nullptr)
        w->service->Finish();
    w->pollStep = 0;
    w->autosaveStep = 0;
}

void mcCloseService()
{
    MemoryCardWork* w = g_work;
    if (w == nullptr || w->service == nullptr)
        return;
    w->service->FreeSlotList();
    // The delete joins the worker: only then is the load block free.
    saveDataUtilityDelete(&w->service);
    releaseSystemLoad(w);
}

void mcBuildGameSlotTexts(SaveDataTexts* texts)
{
    if (texts == nullptr)
        return;
    std::memset(texts, 0, sizeof *texts);
    // The chapter title fills its field to the end of the area when it is
    // not terminated: read no further than the field.
    char chapter[sizeof(SaveDataGame::chapterTitle) + 1] = {};
    if (const SaveDataGame* game = dbGetSaveDataGame())
        std::memcpy(chapter, game->chapterTitle, strnlen(game->chapterTitle, sizeof game->chapterTitle));
    const char* place = nullptr;
    if (partGetPrevious() == kPartWorldMap)
        place = dbGetWorldRootName(dbGetCurrentWorldRoot());
    if (place == nullptr)
        place = systemText(kMcTextPlaceElsewhere);

    char composed[1024];
    utlSnprintf(composed, sizeof composed, "%s %s", chapter, place);
    toUtf8(texts->title, sizeof texts->title, composed);

    const unsigned long long seconds = dbGetPlayTimeSeconds();
    utlSnprintf(composed, sizeof composed, "%s %llu:%02llu", systemText(kMcTextPlayTime), seconds / 3600,
                (seconds / 60) % 60);
    toUtf8(texts->detail, sizeof texts->detail, composed);
    std::strncpy(texts->subTitle, kMcIconGame, sizeof texts->subTitle - 1);
}
