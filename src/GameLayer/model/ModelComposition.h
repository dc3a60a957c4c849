// Model compositions: which files make up model number i. Two tables of
// fixed 1938-byte records come from the master table: table A (row 23) for
// the model objects and the preload, table B (row 24) for the player avatar.
//
// Record (little-endian):
//   +0   i16 x 7   entry count, main-model index, first and count of the
//                  kind-1 run, first and count of the kind-2 run, first
//                  preload slot
//   +14  37 x 52   entries: name (48 bytes, zero-terminated, code page 932),
//                  i16 kind (3 folder; 0, 1, 2 files), i16 load parameter
//
// The records are data: every lookup checks its indices against the 37
// entries and the record's entry count, and a name that does not end inside
// its field reads as the empty entry, so a reader always gets a valid name.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kCompEntries = 37;
constexpr std::size_t kCompNameSize = 48;

enum : std::int16_t { kCompKindFile = 0, kCompKindAttachment = 1, kCompKindMotion = 2, kCompKindFolder = 3 };

enum CompHeaderField : int {
    kCompEntryCount = 0,
    kCompMainIndex = 1,
    kCompKind1First = 2,
    kCompKind1Count = 3,
    kCompKind2First = 4,
    kCompKind2Count = 5,
    kCompPreloadFirst = 6,
};

struct CompEntry {
    char name[kCompNameSize];
    std::int16_t kind;
    std::int16_t param;
};
static_assert(sizeof(CompEntry) == 52);

struct CompRecord {
    std::int16_t header[7];
    CompEntry entries[kCompEntries];
};
static_assert(sizeof(CompRecord) == 1938);

// A table handle; an empty table points at an all-zero record with count 0.
struct CompTable {
    const CompRecord* records;
    std::int32_t count;
    bool owned;
};

// Master-table handlers of rows 23 (A) and 24 (B): a length of 0 or not a
// multiple of 1938 is refused and the table stays as it was.
bool compLoadTableA(const void* data, std::int32_t length);
bool compLoadTableB(const void* data, std::int32_t length);
// Both tables back to empty (the boot's module reset).
void compTablesReset();
const CompTable* compGetTableA();
const CompTable* compGetTableB();

// Record i, null when i is not below the count.
const CompRecord* compGetRecord(const CompTable* table, int i);
// Header field 0..6 of record i; 0 for a bad record or field.
int compGetHeaderField(const CompTable* table, int i, int field);
// Entry (kind-2 first + n) of record i when n is inside the kind-2 run and
// the entry is in use and of kind 2; else the empty entry.
const CompEntry* compGetKind2Entry(const CompTable* table, int i, int n);
// The first in-use entry of kind 0, else the empty entry.
const CompEntry* compGetFirstKind0Entry(const CompTable* table, int i);
// The name of the first in-use entry of kind 3, else "".
const char* compGetFolder(const CompTable* table, int i);
// Entry j of record i when j is below both the record's entry count and 37
// and its name ends inside its field; else null.
const CompEntry* compGetEntry(const CompTable* table, int i, int j);
// The empty entry (empty name, kind 0).
const CompEntry* compEmptyEntry();
