/*
 * Opens GST string tables and looks up their strings by record number or by key. gstOpen and
 * gstInit check the layout and then share initHandle, which brings the table into machine order
 * once, marks it prepared and hashes the keys into buckets stored right behind the handle. The
 * buckets point at records inside the table, so the table must outlive the handle and must not
 * move. Handles can be chained into groups, which refer to them without owning them.
 */
#include "SystemLayer/highend/loader/Gst.h"

#include <climits>
#include <cstring>
#include <new>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/loader/GstMemory.h"
#include "SystemLayer/highend/loader/RecordTable.h"

namespace {

constexpr std::uint32_t kKeyOffset = 4;
constexpr std::uint32_t kStringOffset = 8;
// The string field starts at 8 and is read as 4 bytes, hence 12.
constexpr std::uint32_t kRecordMinimum = 12;

std::size_t handleHeaderSize()
{
    // Rounds the handle size up to the bucket alignment, because the bucket array begins at this
    // offset in the same block. A size of 61 with alignment 8 would give 68 / 8 * 8 = 64.
    return (sizeof(GstHandle) + alignof(GstBucket) - 1) / alignof(GstBucket) * alignof(GstBucket);
}

std::int32_t loadSigned32(const std::uint8_t* p, bool bigEndian)
{
    return static_cast<std::int32_t>(bytes::load32(p, bigEndian));
}

const std::uint8_t* recordAt(const GstHandle* handle, std::uint32_t n)
{
    return handle->table + handle->recordsOffset + std::size_t{n} * handle->recordSize;
}

// Home bucket of a key; negative keys fold into the table like positive ones.
std::uint32_t homeBucket(std::int32_t key, std::uint32_t bucketCount)
{
    // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): every caller passes a count of at least 1: nextPrime answers 2 or more, the lookup refuses 0
    std::int64_t home = static_cast<std::int64_t>(key) % bucketCount;
    // The remainder takes the sign of the key: with 7 buckets, key -3 gives -3 and is moved to
    // bucket 4.
    if (home < 0)
        home += bucketCount;
    return static_cast<std::uint32_t>(home);
}

bool readTableLayout(std::uint8_t* table, std::size_t size, recordtable::Layout* layout)
{
    // The size test comes first because byte 6 may lie outside a short buffer. The answer decides
    // whether readLayout also checks the strings; for a prepared table they are checked when read.
    bool prepared = size >= recordtable::kLayoutSize && (table[6] & recordtable::kStatePrepared) != 0;
    if (!recordtable::readLayout(table, size, 0, size, !prepared, layout))
        return false;
    // Every record carries its key and string.
    return layout->recordCount == 0 || layout->recordSize >= kRecordMinimum;
}

bool isGst(const std::uint8_t* table, std::size_t size)
{
    return table != nullptr && size >= recordtable::kLayoutSize && std::memcmp(table, "GST", 3) == 0;
}

// Builds the handle on memory for a table whose layout was read and checked:
// prepares the table once and hashes its keys.
GstHandle* initHandle(std::uint8_t* table, std::size_t size, recordtable::Layout& layout, void* memory,
                      std::size_t memorySize, int* code)
{
    // The handle sits at the very start of the block, so memory must be aligned for it and
    // gstClose can free the block through the handle pointer.
    GstHandle* handle = new (memory) GstHandle{};
    handle->table = table;
    handle->size = size;
    // Starting values for the range scan below; an empty table keeps them, with the minimum above
    // the maximum.
    handle->minKey = INT_MAX;
    handle->maxKey = -1;

    std::uint32_t bucketCount = nextPrime(layout.recordCount);
    // Tested before the table is touched, so too little memory leaves it unprepared. The
    // subtraction cannot wrap: gstInit refuses memory smaller than the header, and gstOpen
    // allocates header and buckets together.
    if (std::size_t{bucketCount} * sizeof(GstBucket) > memorySize - handleHeaderSize()) {
        *code = kGstHashFull;
        return nullptr;
    }
    if ((table[6] & recordtable::kStatePrepared) == 0) {
        // The swapped bit keeps a table whose fields were already turned from being turned back.
        if (table[3] == 'B' && (table[6] & recordtable::kStateSwapped) == 0) {
            recordtable::swapTable(layout);
            layout.bigEndian = false;
        }
        table[6] |= recordtable::kStatePrepared;
    }

    handle->recordsOffset = layout.recordsOffset;
    handle->recordCount = layout.recordCount;
    handle->recordSize = layout.recordSize;
    handle->stringPool = layout.poolOffset;
    handle->bigEndian = layout.bigEndian;
    handle->bucketCount = bucketCount;
    handle->buckets = reinterpret_cast<GstBucket*>(static_cast<std::uint8_t*>(memory) + handleHeaderSize());
    // Caller memory may hold anything, and a null record is what marks a bucket as free.
    for (std::uint32_t b = 0; b < bucketCount; ++b)
        handle->buckets[b] = {nullptr, -1};

    // Every open hashes, prepared table or not, so each handle can look up.
    for (std::uint32_t i = 0; i < layout.recordCount; ++i) {
        const std::uint8_t* record = recordAt(handle, i);
        std::int32_t key = loadSigned32(record + kKeyOffset, handle->bigEndian);
        if (key < handle->minKey)
            handle->minKey = key;
        if (key > handle->maxKey)
            handle->maxKey = key;
        // Linear probing from the home bucket. With 7 buckets, keys 3 and 10 both start at 3, so
        // the later one lands in 4. Of two records with the same key, the lower record number
        // comes first on the probe path and is the one gstFindIndex returns.
        std::uint32_t b = homeBucket(key, bucketCount);
        std::uint32_t probes = 0;
        while (handle->buckets[b].record != nullptr) {
            // A full circle without a free bucket ends the attempt instead of looping for ever.
            if (++probes == bucketCount) {
                *code = kGstHashFull;
                return nullptr;
            }
            b = b + 1 == bucketCount ? 0 : b + 1;
        }
        handle->buckets[b] = {record, static_cast<std::int32_t>(i)};
    }
    *code = table[3] == 'B' ? kGstBigEndian : kGstOk;
    // The code may be kGstBigEndian here although the open succeeded, so callers should judge by
    // the handle and not by a nonzero code.
    return handle;
}

} // namespace

std::size_t gstHandleSize(std::uint32_t recordCount)
{
    // Must use the same header size and nextPrime count as initHandle, or a block of this size
    // could be refused there.
    return handleHeaderSize() + std::size_t{nextPrime(recordCount)} * sizeof(GstBucket);
}

GstHandle* gstOpen(std::uint8_t* table, std::size_t size, int* error)
{
    int ignored = 0;
    int* code = error ? error : &ignored;
    if (!table) {
        *code = kGstNullArgument;
        return nullptr;
    }
    recordtable::Layout layout;
    if (!isGst(table, size) || !readTableLayout(table, size, &layout)) {
        *code = kGstNotTable;
        return nullptr;
    }
    // The count is bounded by the table's size, so the allocation is too.
    std::size_t bytes = gstHandleSize(layout.recordCount);
    void* memory = gstMemoryAllocate(bytes);
    if (!memory) {
        *code = kGstHashFull;
        // A failed allocation shares its code with a hash that does not fit.
        return nullptr;
    }
    GstHandle* handle = initHandle(table, size, layout, memory, bytes, code);
    if (!handle) {
        gstMemoryFree(memory);
        return nullptr;
    }
    // Set only here: a handle from gstInit stays unowned, and gstClose leaves its memory alone.
    handle->owned = true;
    return handle;
}

GstHandle* gstInit(std::uint8_t* table, std::size_t size, void* memory, std::size_t memorySize, int* error)
{
    int ignored = 0;
    int* code = error ? error : &ignored;
    // Memory too small even for the handle is reported as a null argument; room for the buckets is
    // tested later in initHandle.
    if (!table || !memory || memorySize < handleHeaderSize()) {
        *code = kGstNullArgument;
        return nullptr;
    }
    recordtable::Layout layout;
    if (!isGst(table, size) || !readTableLayout(table, size, &layout)) {
        *code = kGstNotTable;
        return nullptr;
    }
    return initHandle(table, size, layout, memory, memorySize, code);
}

void gstClose(GstHandle* handle)
{
    if (handle && handle->owned)
        gstMemoryFree(handle);
}

const char* gstGetRecord(const GstHandle* handle, std::int32_t n)
{
    if (!handle || n < 0 || static_cast<std::uint32_t>(n) >= handle->recordCount)
        return nullptr;
    const std::uint8_t* record = recordAt(handle, static_cast<std::uint32_t>(n));
    std::int32_t offset = loadSigned32(record + kStringOffset, handle->bigEndian);
    // The result points into the table and is not a copy.
    return recordtable::resolveString(handle->table, handle->size, handle->stringPool, offset);
}

std::int32_t gstGetKey(const GstHandle* handle, std::int32_t n)
{
    if (!handle || n < 0 || static_cast<std::uint32_t>(n) >= handle->recordCount)
        return -1;
    // A stored key may itself be -1, so that value alone does not prove that n was out of range.
    return loadSigned32(recordAt(handle, static_cast<std::uint32_t>(n)) + kKeyOffset, handle->bigEndian);
}

std::int32_t gstFindIndex(const GstHandle* handle, std::int32_t key)
{
    if (!handle || handle->bucketCount == 0)
        return -1;
    // Empty buckets do not end the search: a miss looks at every bucket.
    std::uint32_t b = homeBucket(key, handle->bucketCount);
    for (std::uint32_t probes = 0; probes < handle->bucketCount; ++probes) {
        const GstBucket& bucket = handle->buckets[b];
        if (bucket.record && loadSigned32(bucket.record + kKeyOffset, handle->bigEndian) == key)
            return bucket.index;
        b = b + 1 == handle->bucketCount ? 0 : b + 1;
    }
    return -1;
}

GstGroupNode* gstGroupCreate()
{
    void* memory = gstMemoryAllocate(sizeof(GstGroupNode));
    if (!memory)
        return nullptr;
    // The head carries no handle; the loops over a group therefore start at its next node.
    return new (memory) GstGroupNode{nullptr, nullptr, nullptr};
}

void gstGroupAdd(GstGroupNode* group, GstHandle* handle, bool checkDuplicates)
{
    if (!group || !handle)
        return;
    if (checkDuplicates) {
        for (GstGroupNode* node = group->next; node; node = node->next) {
            const GstHandle* earlier = node->handle;
            // An earlier range of 10 to 50 is compared with a new one of 20 to 40, but not with 20
            // to 60, even though their keys may overlap.
            if (!earlier || earlier == handle || earlier->minKey > handle->minKey || handle->maxKey > earlier->maxKey)
                continue;
            for (std::uint32_t i = 0; i < handle->recordCount; ++i) {
                std::int32_t key = gstGetKey(handle, static_cast<std::int32_t>(i));
                std::int32_t j = gstFindIndex(earlier, key);
                if (j < 0)
                    continue;
                const char* earlierText = gstGetRecord(earlier, j);
                const char* newText = gstGetRecord(handle, static_cast<std::int32_t>(i));
                // Missing strings are printed as empty text because %s needs a real pointer.
                // Duplicates are only reported; the handle is still added below.
                diagPrint("gstr duplicate: GroupHandle[%s,%d], InsertHandle[%s,%d]\n", earlierText ? earlierText : "",
                          gstGetKey(earlier, j), newText ? newText : "", key);
            }
        }
    }
    GstGroupNode* last = group;
    // One walk both finds the handle if it is already present and leaves last on the tail, which
    // is the head itself for an empty group.
    for (GstGroupNode* node = group->next; node; node = node->next) {
        if (node->handle == handle)
            return;
        last = node;
    }
    void* memory = gstMemoryAllocate(sizeof(GstGroupNode));
    if (!memory)
        return;
    last->next = new (memory) GstGroupNode{handle, nullptr, last};
}

void gstGroupFree(GstGroupNode* group)
{
    while (group) {
        // The link is read before its node is freed.
        GstGroupNode* next = group->next;
        gstMemoryFree(group);
        group = next;
    }
}
