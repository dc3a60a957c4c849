// GST string tables: records pairing a 32-bit key with a string, laid out as
// a GBN table with its 64-byte layout block at the start of the file
// (RecordTable.h). Opening a table prepares it in place and hashes its keys
// into an open-addressing table of prime size.
//
//   record: 4 key (int32)  8 string (string field: pool offset, -1 none)
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/core/math/Prime.h" // nextPrime sizes the hash

struct GstBucket {
    const std::uint8_t* record; // null when empty
    std::int32_t index;         // record number, -1 when empty
};

struct GstHandle {
    std::uint8_t* table;
    std::size_t size;
    bool owned; // made by gstOpen, freed by gstClose
    std::int32_t minKey;
    std::int32_t maxKey;
    std::uint32_t bucketCount;
    GstBucket* buckets; // bucketCount entries, in the same block as the handle
    // The records, as checked when the table was opened.
    std::uint32_t recordsOffset;
    std::uint32_t recordCount;
    std::uint32_t recordSize;
    std::uint32_t stringPool;
    bool bigEndian; // fields still in big-endian order (never after preparing)
};

enum GstError : int {
    kGstOk = 0,
    kGstNotTable = -1, // not a GST table, or a damaged one
    kGstBigEndian = -2, // success on a table that was big-endian
    kGstNullArgument = -3,
    kGstHashFull = -4, // the hash does not fit in the handle memory
};


// Bytes of handle memory gstInit needs for a table of recordCount records.
std::size_t gstHandleSize(std::uint32_t recordCount);

// Opens a table on handle memory from the allocation hooks; null on failure
// with the error code in *error (when given).
GstHandle* gstOpen(std::uint8_t* table, std::size_t size, int* error);
// Opens a table on caller memory of memorySize bytes. Prepares the table once
// (byte order; it is marked so a second open does not swap again) and builds
// the hash on every open. Returns the handle, or null with the error code.
GstHandle* gstInit(std::uint8_t* table, std::size_t size, void* memory, std::size_t memorySize, int* error);
// Frees a handle made by gstOpen; other handles are left to their owner.
void gstClose(GstHandle* handle);

// The string of record n; null when n is out of range or the record has none.
const char* gstGetRecord(const GstHandle* handle, std::int32_t n);
// The key of record n; -1 when n is out of range.
std::int32_t gstGetKey(const GstHandle* handle, std::int32_t n);
// The record number holding key, or -1.
std::int32_t gstFindIndex(const GstHandle* handle, std::int32_t key);

// Groups of handles, kept as a chain of nodes behind a head without handle.
struct GstGroupNode {
    GstHandle* handle;
    GstGroupNode* next;
    GstGroupNode* previous;
};

GstGroupNode* gstGroupCreate();
// With checkDuplicates, reports through the diagnostic output every key of
// handle that an earlier handle of the group, whose key range holds the new
// handle's whole range, already has; then appends handle unless present.
void gstGroupAdd(GstGroupNode* group, GstHandle* handle, bool checkDuplicates);
// Frees every node of the chain (not the handles).
void gstGroupFree(GstGroupNode* group);
