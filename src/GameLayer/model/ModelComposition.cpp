/*
 * Keeps two tables of fixed-size composition records, each copied from a raw byte image, and
 * answers bounds-checked lookups into them. A load checks and copies the image before the old
 * table goes, so a refused load leaves the previous contents in place. Lookups go from table to
 * record to entry, and each step rechecks its index, because counts and names come straight from
 * the loaded bytes.
 */
#include "GameLayer/model/ModelComposition.h"

#include <cstring>
#include <new>

#include "SystemLayer/core/Diagnostics.h"

namespace {

const CompRecord kEmptyRecord{};
const CompEntry kEmptyEntry{};

// With a count of 0 no index passes compGetRecord, and owned false keeps the static record away
// from delete[].
CompTable g_tableA{&kEmptyRecord, 0, false};
CompTable g_tableB{&kEmptyRecord, 0, false};

void release(CompTable& table)
{
    if (table.owned)
        delete[] table.records;
    table = {&kEmptyRecord, 0, false};
}

bool load(CompTable& table, const void* data, std::int32_t length, const char* which)
{
    constexpr auto kSize = static_cast<std::int32_t>(sizeof(CompRecord));
    // Only whole records are accepted. An empty image is refused too, so clearing a table takes
    // compTablesReset.
    if (data == nullptr || length <= 0 || length % kSize != 0) {
        diagPrint("composition table %s: %d bytes refused\n", which, length);
        return false;
    }
    const std::int32_t count = length / kSize;
    auto* copy = new (std::nothrow) CompRecord[static_cast<std::size_t>(count)];
    if (copy == nullptr)
        return false;
    std::memcpy(static_cast<void*>(copy), data, static_cast<std::size_t>(length));
    // Frees the old records, so record and entry pointers handed out earlier dangle from here on.
    release(table);
    table = {copy, count, true};
    return true;
}

bool nameEnds(const CompEntry& entry)
{
    // A name filling its whole field has no terminator, and reading it as a string would run on
    // past it.
    return std::memchr(entry.name, 0, kCompNameSize) != nullptr;
}

// Entries of record i that lookups may walk: its entry count within 37.
int entriesInUse(const CompRecord& record)
{
    const int count = record.header[kCompEntryCount];
    // A stored count of 40 gives 37, and -1 gives 0.
    return count < 0 ? 0 : count > kCompEntries ? kCompEntries : count;
}

} // namespace

bool compLoadTableA(const void* data, std::int32_t length) { return load(g_tableA, data, length, "A"); }
bool compLoadTableB(const void* data, std::int32_t length) { return load(g_tableB, data, length, "B"); }

void compTablesReset()
{
    release(g_tableA);
    release(g_tableB);
}

// The address stays the same across loads and resets; only the contents change.
const CompTable* compGetTableA() { return &g_tableA; }
const CompTable* compGetTableB() { return &g_tableB; }

const CompRecord* compGetRecord(const CompTable* table, int i)
{
    if (table == nullptr || i < 0 || i >= table->count)
        return nullptr;
    return &table->records[i];
}

int compGetHeaderField(const CompTable* table, int i, int field)
{
    const CompRecord* record = compGetRecord(table, i);
    if (record == nullptr || field < 0 || field > kCompPreloadFirst)
        return 0;
    return record->header[field];
}

const CompEntry* compEmptyEntry() { return &kEmptyEntry; }

const CompEntry* compGetEntry(const CompTable* table, int i, int j)
{
    const CompRecord* record = compGetRecord(table, i);
    if (record == nullptr || j < 0 || j >= entriesInUse(*record) || !nameEnds(record->entries[j]))
        return nullptr;
    return &record->entries[j];
}

const CompEntry* compGetKind2Entry(const CompTable* table, int i, int n)
{
    const CompRecord* record = compGetRecord(table, i);
    if (record == nullptr || n < 0 || n >= record->header[kCompKind2Count])
        return &kEmptyEntry;
    // With a first index of 5 and a count of 3, n = 2 reads entry 7 and n = 3 is already refused
    // above. compGetEntry checks the sum against the entries in use.
    const CompEntry* entry = compGetEntry(table, i, record->header[kCompKind2First] + n);
    return entry != nullptr && entry->kind == kCompKindMotion ? entry : &kEmptyEntry;
}

namespace {

// The first in-use entry of the kind; the empty entry when there is none or
// its name does not end inside its field.
const CompEntry* firstOfKind(const CompTable* table, int i, std::int16_t kind)
{
    const CompRecord* record = compGetRecord(table, i);
    const int count = record != nullptr ? entriesInUse(*record) : 0;
    for (int j = 0; j < count; ++j) {
        const CompEntry& entry = record->entries[j];
        // The search ends at the first match even when its name is bad; later entries of that kind
        // are not tried.
        if (entry.kind == kind)
            return nameEnds(entry) ? &entry : &kEmptyEntry;
    }
    return &kEmptyEntry;
}

} // namespace

const CompEntry* compGetFirstKind0Entry(const CompTable* table, int i) { return firstOfKind(table, i, kCompKindFile); }

// Safe to dereference, since firstOfKind gives the empty entry rather than null.
const char* compGetFolder(const CompTable* table, int i) { return firstOfKind(table, i, kCompKindFolder)->name; }
