/*
 * Stores a save slot as a data file and a header file in remote storage and keeps a backup of the
 * old data while a save is replacing it. Writing, reading and deleting each derive the slot's
 * names with makeNames, then hold the file lock across the whole sequence of file calls, so that
 * another holder of the lock cannot see a half-changed pair. Writing and reading first settle what
 * an interrupted save left behind; deleting removes the backup instead. The digests depend on the
 * slot key, so the key setting must be loaded before the first read or write.
 */
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "ApplicationLayer/Win32/Ini.h"
#include "ApplicationLayer/Win32/Store/RemoteStorage.h"
#include "ApplicationLayer/Win32/Store/TextConversion.h"

namespace {

// The UTF-16 names of one slot: data, header and the backup of the data.
struct SlotNames {
    char16_t data[kSaveSlotNameSize];
    char16_t header[kSaveSlotNameSize];
    char16_t backup[kSaveSlotNameSize];
};

// Both suffixes add four characters, so a data name may have at most 123: 123 + 4 = 127, plus the
// terminator fills the 128 bytes. A longer name is refused rather than cut, because a cut name
// could point at another slot's file. An empty or null name is refused too.
bool makeNames(const char* dataFileName, SlotNames& names)
{
    if (dataFileName == nullptr)
        return false;
    char header[kSaveSlotNameSize];
    char backup[kSaveSlotNameSize];
    int headerLength = std::snprintf(header, sizeof header, "%sslot", dataFileName);
    int backupLength = std::snprintf(backup, sizeof backup, "%s.bak", dataFileName);
    if (dataFileName[0] == '\0' || headerLength < 0 || backupLength < 0 ||
        static_cast<std::size_t>(headerLength) >= sizeof header ||
        static_cast<std::size_t>(backupLength) >= sizeof backup)
        return false;
    return sjisToWideExact(names.data, dataFileName, kSaveSlotNameSize) &&
           sjisToWideExact(names.header, header, kSaveSlotNameSize) &&
           sjisToWideExact(names.backup, backup, kSaveSlotNameSize);
}

// Owns the array that remoteFileReadAll hands back and frees it with delete[]. Copying is disabled
// so that two objects never free the same array. Each object here reads one file only.
struct FileBytes {
    std::uint8_t* bytes = nullptr;
    std::int32_t size = 0;
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() { delete[] bytes; }
    bool read(const char16_t* name) { return remoteFileReadAll(name, &bytes, &size); }
};

// Reads and checks the pair as it stands on storage.
int readPair(const SlotNames& names, SaveSlotBlock* blockOut, std::vector<std::uint8_t>* dataOut)
{
    // The header's size is known before it is read: anything but 884 bytes is
    // damaged (an empty file counts as no file).
    std::int32_t headerSize = remoteFileSize(names.header);
    if (headerSize <= 0)
        return kSaveSlotMissing;
    if (static_cast<std::size_t>(headerSize) != kSaveSlotHeaderSize) {
        // A header of the wrong size counts as damage only when there is data beside it; without
        // data the slot is reported as missing.
        if (!remoteFileExists(names.data) || remoteFileSize(names.data) <= 0)
            return kSaveSlotMissing;
        return kSaveSlotDamaged;
    }
    FileBytes header;
    if (!header.read(names.header))
        return kSaveSlotMissing;
    FileBytes data;
    if (!data.read(names.data))
        return kSaveSlotMissing;
    int state = saveSlotVerify(header.bytes, static_cast<std::size_t>(header.size), data.bytes,
                               static_cast<std::size_t>(data.size), blockOut);
    // The caller's vector is touched only after both digests match, so a missing or damaged pair
    // leaves it as it was.
    if (state == kSaveSlotValid && dataOut != nullptr)
        dataOut->assign(data.bytes, data.bytes + data.size);
    return state;
}

// Finishes a save that stopped half-way (see SaveSlot.h): a backup left behind
// goes when the pair checks out, and comes back otherwise.
void recoverInterruptedSave(const SlotNames& names)
{
    if (!remoteFileExists(names.backup))
        return;
    // With the new data beside the old header, the data digest does not match, so the backup
    // returns over the new data. With no data file at all the pair reads as missing and the backup
    // returns as well. Only a matching pair makes the backup superfluous.
    if (readPair(names, nullptr, nullptr) == kSaveSlotValid)
        remoteFileDelete(names.backup);
    else
        remoteFileRename(names.backup, names.data);
}

void stampLocalTime(SaveSlotBlock& block)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    block.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    block.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    block.day = static_cast<std::uint16_t>(local.tm_mday);
    block.hour = static_cast<std::uint16_t>(local.tm_hour);
    block.minute = static_cast<std::uint16_t>(local.tm_min);
    block.second = static_cast<std::uint16_t>(local.tm_sec);
    // Integer division drops the part below a millisecond: 123456 becomes 123 and is stored as
    // 123000.
    block.microseconds = static_cast<std::uint32_t>(now.tv_usec / 1000) * 1000;
}

} // namespace

bool saveSlotDataFileName(const char* name, int slotNumber, char out[kSaveSlotNameSize])
{
    if (name == nullptr)
        return false;
    // Four digits are a minimum width: slot 3 gives "_0003", slot 12345 gives "_12345". snprintf
    // returns the length it wanted to write, so a length of 128 or more means the name was cut.
    int length = std::snprintf(out, kSaveSlotNameSize, "%s_%04d.%s", name, slotNumber, "sav");
    return length > 0 && static_cast<std::size_t>(length) < kSaveSlotNameSize;
}

void saveSlotNames(int slotNumber, char* dataName, char* headerName)
{
    std::snprintf(dataName, kSaveSlotNameSize, "SaveData_%04d.sav", slotNumber);
    std::snprintf(headerName, kSaveSlotNameSize, "SaveData_%04d.savslot", slotNumber);
}

bool saveSlotWrite(const SaveSlotRecord& slot, const SaveDataRecord& data)
{
    if (data.size < 0 || (data.data == nullptr && data.size != 0))
        return false;
    SlotNames names;
    if (!makeNames(data.dataFileName, names))
        return false;

    // The stamp goes into a copy, so the caller's record keeps its own time. The slot number in
    // the record is not used; the file names come from data.dataFileName alone.
    SaveSlotBlock block = slot.block;
    stampLocalTime(block);
    std::uint8_t header[kSaveSlotHeaderSize];
    saveSlotBuildHeader(block, data.data, static_cast<std::size_t>(data.size), header);

    std::lock_guard<std::recursive_mutex> lock(fileLock());
    // This must come before the rename below. A leftover backup may be the only good data of the
    // slot, and moving the current data file onto its name would put it at risk.
    recoverInterruptedSave(names);

    // The old data file steps aside (not away) until the new pair is complete.
    bool hadData = remoteFileExists(names.data);
    if (hadData && !remoteFileRename(names.data, names.backup))
        return false;
    // Undoes a failed write. The old header is still the one that matches the old data, so
    // returning the data file is enough to restore the pair; a slot that had no data just loses
    // the new file.
    auto putBack = [&] {
        if (hadData)
            remoteFileRename(names.backup, names.data);
        else
            remoteFileDelete(names.data);
    };
    if (!remoteFileWrite(names.data, data.data, data.size)) {
        putBack();
        return false;
    }
    // The header is the commit: once it is in place the new pair checks out.
    if (!remoteFileWrite(names.header, header, static_cast<std::int32_t>(kSaveSlotHeaderSize))) {
        putBack();
        return false;
    }
    // The result is not checked because the save is already complete: a backup that stays behind
    // is removed by the next read or write, which finds the pair valid.
    if (hadData)
        remoteFileDelete(names.backup);
    return true;
}

int saveSlotReadFile(const char* dataFileName, SaveSlotBlock* blockOut, std::vector<std::uint8_t>* dataOut)
{
    SlotNames names;
    if (!makeNames(dataFileName, names))
        return kSaveSlotMissing;
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    recoverInterruptedSave(names);
    return readPair(names, blockOut, dataOut);
}

int saveSlotRead(int slotNumber, SaveSlotBlock* blockOut)
{
    char dataName[kSaveSlotNameSize];
    // Filled only because saveSlotNames writes both names; the header name used for reading is
    // derived again from the data name.
    char headerName[kSaveSlotNameSize];
    saveSlotNames(slotNumber, dataName, headerName);
    return saveSlotReadFile(dataName, blockOut, nullptr);
}

bool saveSlotDelete(const char* dataFileName)
{
    SlotNames names;
    if (!makeNames(dataFileName, names))
        return false;
    std::lock_guard<std::recursive_mutex> lock(fileLock());
    // Both deletions are attempted; a backup of an interrupted save goes too.
    bool dataDeleted = remoteFileDelete(names.data);
    bool headerDeleted = remoteFileDelete(names.header);
    // If the backup stayed, the next read would find no valid pair and rename it to the data name,
    // bringing back a data file without a header. Its removal does not affect the result.
    if (remoteFileExists(names.backup))
        remoteFileDelete(names.backup);
    return dataDeleted && headerDeleted;
}

void saveSlotLoadKeySetting()
{
    char16_t fileName[kIniPathLength];
    iniGetFileName(fileName);
    char16_t value[32] = {};
    std::size_t length = iniReadString(u"SYSTEM", u"SaveSlotKey", u"", value, 32, fileName);

    std::uint8_t key[kSaveSlotKeySize];
    std::memcpy(key, kSaveSlotDefaultKey, kSaveSlotKeySize);
    // The buffer holds more than eight characters so that a longer value shows up by its length
    // instead of passing as its first eight. One space, control or non-ASCII character rejects the
    // whole value; the key is never a mix of setting and default.
    if (length == kSaveSlotKeySize) {
        bool ascii = true;
        for (std::size_t i = 0; i < kSaveSlotKeySize; ++i)
            ascii = ascii && value[i] > 0x20 && value[i] < 0x7F;
        if (ascii)
            for (std::size_t i = 0; i < kSaveSlotKeySize; ++i)
                key[i] = static_cast<std::uint8_t>(value[i]);
    }
    saveSlotSetKey(key);
}
