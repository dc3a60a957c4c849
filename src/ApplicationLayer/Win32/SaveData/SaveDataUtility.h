// The save-data service: saves, loads, deletes and tests save slots in
// remote storage, directly for a slot the caller names or through the
// save/load file list where the player picks one. The file work of every
// request runs on a worker thread; the caller polls workerState (non-zero:
// busy) and then takes an HRESULT-style result code.
//
// One request at a time: a request starts only while workerState is 0.
//
//   direct:  Save / Load / Delete / Exist -> worker -> result, workerState 0
//   list:    StartDialog -> per-frame "SaveDataDialog_CallbackFunc": the file
//            list runs until a pick or a cancel, then the worker, then Finish
//
// Every request names its files by its own name and slot ("%s_%04d.sav" and
// the header beside it): the existence test, the check before a save, the
// load and the delete all look at the same pair. A load checks both digests;
// a damaged pair loads nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"

// ---- result codes -------------------------------------------------------------

inline constexpr std::int32_t kSaveResultOk = 0;
// A delete did not remove both files, or a damaged slot could not be deleted
// before a save.
inline constexpr std::int32_t kSaveResultSlotFilesMissing = static_cast<std::int32_t>(0x80100641u);
// A save could not write its files; the result value is the size + 884.
inline constexpr std::int32_t kSaveResultNoSpace = static_cast<std::int32_t>(0x80100643u);
// Exist: the slot is not there (or would not load).
inline constexpr std::int32_t kSaveResultNotFound = static_cast<std::int32_t>(0x80010002u);
// Load: nothing could be read (the pair is damaged).
inline constexpr std::int32_t kSaveResultNothingRead = static_cast<std::int32_t>(0x80010009u);
// Load: the slot's data file is missing.
inline constexpr std::int32_t kSaveResultDataMissing = -1;
// The player cancelled the list, or the game quit while it was open.
inline constexpr std::int32_t kSaveResultCancelled = static_cast<std::int32_t>(0x800704C7u);

// ---- modes and states -----------------------------------------------------------

enum SaveDataMode : std::int32_t {
    kSaveModeIdle = 0,
    kSaveModeSave = 1,
    kSaveModeLoad = 2,
    kSaveModeDelete = 3,
    kSaveModeExist = 4,
    kSaveModeList = 0x10000,
    kSaveModeListSave = 0x10001,
    kSaveModeListLoad = 0x10002,
    kSaveModeListDelete = 0x10003,
};

enum SaveWorkerState : std::int32_t {
    kSaveWorkerIdle = 0,
    kSaveWorkerWorking = 2,
    kSaveWorkerLoaded = 3,
    kSaveWorkerFinished = 4,
};

// ---- what a request names ----------------------------------------------------------

struct SaveDataTexts {
    char title[128];
    char detail[512];
    char subTitle[64];
};

struct SaveDataFile {
    char name[64];             // "SaveData", "SDataBP", ...
    std::int32_t slot;
    const SaveDataTexts* texts; // saves only
};

// One entry of the slot list kept during a list request.
struct SaveDataSlotEntry {
    std::int32_t value;
    std::int32_t reserved[2];
    SaveSlotBlock* block;
};

// ---- the parts of the game the service calls --------------------------------------

struct SaveDataHooks {
    // The save/load file list: open (1 save list, 0 load list), a per-frame
    // update answering the picked slot, -1 while running or -2 when cancelled,
    // and close.
    void (*fileListOpen)(int saveMode) = nullptr;
    int (*fileListUpdate)() = nullptr;
    void (*fileListClose)() = nullptr;
    // Tells the game framework that a load worker has finished.
    void (*writeDone)() = nullptr;
    // Called on a load worker before it reads, outside every lock of the
    // service and the file layer (the game sets none; a test may hold a load
    // there to make it slow).
    void (*loadBegins)() = nullptr;
    // The window's quit flag.
    bool (*quitRequested)() = nullptr;
};

// Installs the hooks (null: none; a list request then cannot start).
void saveDataSetHooks(const SaveDataHooks* hooks);

// ---- the service ---------------------------------------------------------------------

class IWinSaveDataUtility {
public:
    IWinSaveDataUtility();
    virtual ~IWinSaveDataUtility();
    IWinSaveDataUtility(const IWinSaveDataUtility&) = delete;
    IWinSaveDataUtility& operator=(const IWinSaveDataUtility&) = delete;

    // 0, or -1 when something is missing, a request is under way or the
    // worker could not start (the result code then says so too).
    int Save(const SaveDataFile* file, std::int32_t size, const void* data);
    int Load(const SaveDataFile* file, std::int32_t size, void* buffer);
    int Delete(const SaveDataFile* file);
    int Exist(const SaveDataFile* file);
    int StartDialog(std::int32_t mode, const SaveDataFile* file, std::int32_t size, void* data);
    void SetListParam(const char* labelPrefix, std::int32_t count, const char* title);
    std::int32_t GetResultCode() const { return resultCode; }
    std::int32_t GetResultValue() const { return resultValue; }
    int Finish();
    void FreeSlotList();

    // Read directly by the caller: non-zero while a request is under way.
    std::atomic<std::int32_t> workerState{kSaveWorkerIdle};

    std::int32_t mode = kSaveModeIdle;
    std::int32_t listStep = 0;
    char listTitle[64] = {};
    char listLabelPrefix[64] = {};
    std::int32_t slotListCount = 0;
    SaveDataSlotEntry* slotList = nullptr;
    SaveSlotBlock selectedSlotBlock{};
    SaveDataTexts requestTexts{};
    char requestFileName[64] = {};
    std::int32_t slotNumber = 0;
    std::int32_t dataSize = 0;
    void* data = nullptr;
    std::int32_t resultCode = 0;
    std::int32_t resultValue = 0;

    // The per-frame list steps (registered by StartDialog).
    static int SaveDataDialog_CallbackFunc(void* service);

private:
    bool startWorker(std::int32_t workerMode);
    void joinWorker();
    void failWithoutWorker(std::int32_t workerMode);
    static std::int32_t workerEntry(std::int32_t argumentSize, void* argument);
    void runSave();
    void runLoad();
    void runDelete();
    void runExist();
    void publish(std::int32_t finalState);
    int listStepOnce();

    std::uint32_t workerThread_ = 0; // 0: none to join
    std::int32_t workerMode_ = 0;
};

IWinSaveDataUtility* saveDataUtilityCreate();
// 0 for an empty holder; else destroys the service, frees it, clears the holder.
int saveDataUtilityDelete(IWinSaveDataUtility** holder);

// The save lock: the list dialog record, the file list calls and the hand-over
// between workers and list steps.
int saveLockInit();
void saveLockTerm();
