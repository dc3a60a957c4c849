// Save slots in remote storage: a data file and its header file, written,
// checked and deleted as a pair.
//
// Names: a save request writes "<name>_<slot:04>.sav" and the header file is
// that name with "slot" appended ("SaveData_0003.sav", "SaveData_0003.savslot").
//
// A save never loses the previous one. The old data file is first renamed to
// "<data name>.bak"; the new data file and then the new header are each
// written under a temporary name, flushed and renamed into place; only then is
// the backup removed. A failure at any step puts the backup back. A process
// that dies half-way leaves the backup behind, and the next read, write or
// delete of that slot finishes the job: when the pair on storage checks out
// the save had completed and the backup goes, otherwise the backup returns.
// Either way the slot is the old save or the new one, complete.
//
// Every call takes the file lock; names pass through the text conversion as
// every remote-storage name does.
#pragma once

#include <cstdint>
#include <vector>

#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"

struct SaveSlotRecord {
    std::int32_t slotNumber;
    SaveSlotBlock block;
};

struct SaveDataRecord {
    const char* dataFileName; // "SaveData_0003.sav"
    const void* data;
    std::int32_t size;
};

// Longest data or header name a slot can have, with the terminator.
inline constexpr std::size_t kSaveSlotNameSize = 128;

// Writes the pair: the block gets the local time, the header its digests.
// False leaves the slot as it was.
bool saveSlotWrite(const SaveSlotRecord& slot, const SaveDataRecord& data);

// The "SaveData" pair of a slot number: kSaveSlotValid (block copied when
// blockOut is given), kSaveSlotMissing or kSaveSlotDamaged.
int saveSlotRead(int slotNumber, SaveSlotBlock* blockOut);

// The same for a pair named by its data file; dataOut, when given, receives
// the checked data file.
int saveSlotReadFile(const char* dataFileName, SaveSlotBlock* blockOut, std::vector<std::uint8_t>* dataOut);

// Deletes both files (and a backup left by an interrupted save); true when
// both the data and the header file were deleted.
bool saveSlotDelete(const char* dataFileName);

// "SaveData_%04d.sav" and "SaveData_%04d.savslot" into buffers of
// kSaveSlotNameSize bytes.
void saveSlotNames(int slotNumber, char* dataName, char* headerName);

// "%s_%04d.sav" for a request's file name; false when it does not fit.
bool saveSlotDataFileName(const char* name, int slotNumber, char out[kSaveSlotNameSize]);

// Reads the slot key from the settings file (section SYSTEM, key SaveSlotKey:
// eight ASCII characters) and installs it; a missing or malformed value keeps
// the default key. Start-up calls it once, before any save request runs.
void saveSlotLoadKeySetting();
