// The CL3 upload: every file of a container becomes a runtime object through
// one table of per-type handlers, the links between the files are bound, and
// the container's main object is picked.
//
// Rows of the type table are tried in a fixed order (types 4, 2, 3, 5, 6, 8,
// 7); the first whose create accepts a file wins it. Types 4 (KV data),
// 2 (MGP2) and 7 (MA) belong to the KV and MA libraries, which install their
// handlers with uploadInstallTypeRow; until then those rows accept nothing.
//
// The container's data belongs to the caller, and the loaders free it right
// after the upload: a create must copy whatever its object keeps. The links
// are readable (uploadGetLink) only while the caller still holds the data;
// the loaders detach it (container null) when they free it.
//
// Uploads run on the main thread (inside the file layer's end callbacks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Cl3UploadHandle;
struct UploadTypeRow;

constexpr std::size_t kUploadNameSize = 128;
// Longest base of a record name; a counter suffix "_(n)" still fits the field.
constexpr std::size_t kUploadNameCut = 121;

// Types of the rows (the record's type word).
enum UploadType : std::int32_t {
    kUploadTypeMgp2 = 2,
    kUploadTypeLayout = 3,
    kUploadTypeKvData = 4,
    kUploadTypeScriptGroup = 5,
    kUploadTypeTexture = 6,
    kUploadTypeMa = 7,
    kUploadTypeSoundBank = 8,
};

// One record per contained file, in file order.
struct UploadRecord {
    char name[kUploadNameSize]; // unique within the handle, or empty
    std::int32_t type;          // of the row that accepted the file, 0 for none
    void* object;               // the runtime object, null for none
    const UploadTypeRow* row;   // null when no row accepted the file
    std::intptr_t group;        // the group argument of the upload
    std::uint32_t size;         // the contained file's size in bytes
};

// create (file data, size, group, FILE_COLLECTION record, handle) -> the
// object or null when the row does not take the file. The record being made
// is handle->records[handle->current]; a create names it with
// uploadNameCurrentRecord.
using UploadCreate = void* (*)(const std::uint8_t* data, std::uint32_t size, std::intptr_t group,
                               const std::uint8_t* fileEntry, Cl3UploadHandle* handle);
// bind (handle, record, group, record index): resolves the file's links.
using UploadBind = void (*)(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t group, std::uint32_t index);
// release (record): destroys the record's object.
using UploadRelease = void (*)(UploadRecord* record);

struct UploadTypeRow {
    std::int32_t type;
    std::int32_t order; // the main record is the one of the highest order
    UploadCreate create;
    UploadBind bind;
    UploadRelease release;
};

struct UploadNameIndex;

struct Cl3UploadHandle {
    UploadRecord* records;
    const std::uint8_t* container; // the caller's data; null once detached
    std::size_t containerSize;
    std::uint32_t current;      // index of the record being created
    std::uint32_t count;        // FILE_COLLECTION record count
    std::int32_t mainRecord;    // -1 none
    UploadNameIndex* names;     // taken names, only while uploading
};

// Uploads a little-endian container ("CL3L") with at least one file. Null
// when the container is refused or memory runs out. When firstScriptGroup is
// given it receives the object of the first script group (type 5), or null.
Cl3UploadHandle* uploadCl3(const std::uint8_t* container, std::size_t size, std::intptr_t group,
                           void** firstScriptGroup = nullptr);
// Releases every record's object through its row and frees the handle; null
// is accepted.
void uploadCl3Release(Cl3UploadHandle* handle);

// Record `index`, or null when the index is not below the count.
UploadRecord* uploadGetRecord(Cl3UploadHandle* handle, std::uint32_t index);
UploadRecord* uploadGetMainRecord(Cl3UploadHandle* handle);
// The n-th record (from 0) of that type, or null.
UploadRecord* uploadFindRecordOfType(Cl3UploadHandle* handle, std::int32_t type, std::uint32_t n);
// Number of FILE_LINK records of the file (0 when the data is detached or
// the file has none).
std::uint32_t uploadGetLinkCount(const Cl3UploadHandle* handle, std::uint32_t fileIndex);
// FILE_LINK record n of the file with its slot, the target record's object
// and the target record. Null past the file's links, for a target index not
// below the record count, or once the data is detached.
const std::uint8_t* uploadGetLink(Cl3UploadHandle* handle, std::uint32_t fileIndex, std::uint32_t n,
                                  std::int32_t* slot, void** object, UploadRecord** record);

// Names the record being created: base cut to 121 characters, and when an
// earlier record of the handle has that name (exact comparison), the base
// followed by "_(n)" with the smallest counter n from 1 that is free. A
// counter too long for the field shortens the base instead.
void uploadNameCurrentRecord(Cl3UploadHandle* handle, std::string_view base);
// Where the file part of a path begins: after its last single-byte '/' or
// '\' (a trail byte 0x5C of a double-byte character is no separator).
std::size_t uploadFileNameStart(std::string_view path);
// The record-name rule of KV data and layouts: the entry's file name without
// its folders, with its extension upper-cased. Writes at most outSize - 1
// characters and the terminator.
void uploadFileNameWithUpperExtension(std::string_view entryName, char* out, std::size_t outSize);
// The entry name of a FILE_COLLECTION record (empty when not terminated).
std::string_view uploadEntryName(const std::uint8_t* fileEntry);

// Installs the handlers of type 4, 2 or 7 (all null uninstalls them). False
// for any other type: the remaining rows are built in.
bool uploadInstallTypeRow(std::int32_t type, UploadCreate create, UploadBind bind, UploadRelease release);
// The table, ended by a row of zeros.
const UploadTypeRow* uploadTypeTable();
