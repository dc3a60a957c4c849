/*
 * Turns the files of a CL3 container into objects and keeps them in one handle, with one record
 * per file. uploadCl3 offers each file to the create functions of the type table until one returns
 * an object, then picks the main record and runs the bind functions over the finished records.
 * While the records are made, a temporary name index keeps their names unique through
 * uploadNameCurrentRecord. The type table is shared by all uploads and records point into it, so
 * uploadInstallTypeRow belongs before the first upload. uploadCl3Release undoes an upload through
 * the same rows.
 */
#include "SystemLayer/highend/loader/Upload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/CodePage.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "SystemLayer/highend/loader/UploadRows.h"

// The taken record names of one upload, so that naming a record costs the
// same whether the container's names are all different or all equal: an
// open-addressed table of record indices keyed by name, where the entry of
// a name also remembers the next counter to try for it (every smaller one is
// taken, and names are never given back during an upload).
struct UploadNameIndex {
    // The name itself is not stored: record leads to it, and the kept hash spares most string
    // compares.
    struct Slot {
        std::int32_t record; // -1 empty
        std::uint32_t hash;
        std::uint32_t nextCounter;
    };
    Slot* slots;
    std::uint32_t mask;
    // Set by uploadNameCurrentRecord; applied when the record is kept.
    bool named;
    // The entry whose nextCounter is to move on, or null when the name was free without a suffix.
    Slot* counterSlot;
    std::uint32_t counterUsed;
};

namespace {

// Creates are tried from top to bottom, and the row of type 0 ends the table. The second number is
// the rank used to pick the main record, where the highest wins. Rows without a create are passed
// over until uploadInstallTypeRow fills them.
UploadTypeRow g_rows[] = {
    {kUploadTypeKvData, 8, nullptr, nullptr, nullptr},
    {kUploadTypeMgp2, 5, nullptr, nullptr, nullptr},
    {kUploadTypeLayout, 5, uploadLayoutCreate, uploadLayoutBind, uploadLayoutRelease},
    {kUploadTypeScriptGroup, 9, uploadScriptGroupCreate, uploadScriptGroupBind, uploadScriptGroupRelease},
    {kUploadTypeTexture, 1, uploadTextureCreate, nullptr, uploadTextureRelease},
    {kUploadTypeSoundBank, 1, uploadSoundBankCreate, nullptr, uploadSoundBankRelease},
    {kUploadTypeMa, 5, nullptr, nullptr, nullptr},
    {0, 0, nullptr, nullptr, nullptr},
};

std::uint32_t nameHash(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    // This is the 32-bit FNV-1a hash, whose product wraps in unsigned arithmetic. The cast keeps
    // bytes above 127 from being sign-extended where char is signed.
    for (char c : name)
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

// Probes from the hash's home slot up to the first empty one. This ends because the table is at
// most half full, and it misses nothing because entries are never removed.
UploadNameIndex::Slot* findName(const Cl3UploadHandle* handle, std::string_view name, std::uint32_t hash)
{
    UploadNameIndex* index = handle->names;
    for (std::uint32_t i = hash & index->mask;; i = (i + 1) & index->mask) {
        UploadNameIndex::Slot& slot = index->slots[i];
        if (slot.record < 0)
            return nullptr;
        if (slot.hash == hash && name == handle->records[slot.record].name)
            return &slot;
    }
}

// Does not look for duplicates: the name must have been settled by uploadNameCurrentRecord. The
// counter begins at 1 because no suffix has been tried for this name yet.
void insertName(Cl3UploadHandle* handle, std::uint32_t record)
{
    UploadNameIndex* index = handle->names;
    std::string_view name = handle->records[record].name;
    std::uint32_t hash = nameHash(name);
    std::uint32_t i = hash & index->mask;
    while (index->slots[i].record >= 0)
        i = (i + 1) & index->mask;
    index->slots[i] = {static_cast<std::int32_t>(record), hash, 1};
}

// Room for every record at a load of at most one half.
UploadNameIndex* makeNameIndex(std::uint32_t count)
{
    std::uint32_t capacity = 16;
    // The capacity stays a power of two, so that hash & mask gives a slot. For example, 8 files
    // fit the initial 16 slots, while 9 files need 18 and get 32.
    while (capacity < 2 * count)
        capacity *= 2;
    auto* index = static_cast<UploadNameIndex*>(
        hookAlloc(sizeof(UploadNameIndex) + sizeof(UploadNameIndex::Slot) * capacity, kUploadLabel));
    if (!index)
        return nullptr;
    *index = {};
    // The slots lie directly behind the index in the same block, so one hookFree returns both.
    index->slots = reinterpret_cast<UploadNameIndex::Slot*>(index + 1);
    index->mask = capacity - 1;
    for (std::uint32_t i = 0; i < capacity; ++i)
        index->slots[i] = {-1, 0, 0};
    return index;
}

void writeName(char* field, std::string_view name)
{
    // The caller must have cut the name so that the terminator still fits the field.
    std::memcpy(field, name.data(), name.size());
    field[name.size()] = '\0';
}

// The record's file is the record of the same index.
const std::uint8_t* linkOf(const Cl3UploadHandle* handle, std::uint32_t fileIndex, std::uint32_t n)
{
    // cl3GetLink takes a signed number, so a larger n is refused before the cast could make it
    // negative. A handle whose container was cleared has no links.
    if (!handle || !handle->container || n > static_cast<std::uint32_t>(INT32_MAX))
        return nullptr;
    return cl3GetLink(handle->container, handle->containerSize, fileIndex, static_cast<std::int32_t>(n));
}

} // namespace

// Names the record that uploadCl3 is working on, so it belongs inside a create function. Three
// files that ask for "a" get "a", "a_(1)" and "a_(2)": the second is the first to try counter 1,
// and once it is kept the entry of "a" holds 2, where the third begins. After the upload there is
// no index, and the name is written without a check for duplicates.
void uploadNameCurrentRecord(Cl3UploadHandle* handle, std::string_view base)
{
    if (!handle || handle->current >= handle->count)
        return;
    char* field = handle->records[handle->current].name;
    if (base.size() > kUploadNameCut)
        base = base.substr(0, kUploadNameCut);
    UploadNameIndex* index = handle->names;
    if (!index) {
        writeName(field, base);
        return;
    }
    // A second call within the same create replaces the first one's choice, so the counter entry
    // is cleared as well.
    index->named = true;
    index->counterSlot = nullptr;
    UploadNameIndex::Slot* taken = findName(handle, base, nameHash(base));
    if (!taken) {
        writeName(field, base);
        return;
    }
    char candidate[kUploadNameSize];
    for (std::uint32_t counter = taken->nextCounter;; ++counter) {
        char suffix[16];
        int suffixLength = std::snprintf(suffix, sizeof suffix, "_(%u)", counter);
        // The base gives way to the suffix, not the other way round: "_(12)" has 5 characters, so
        // at most kUploadNameSize - 6 of the base are kept.
        std::size_t keep = kUploadNameSize - 1 - static_cast<std::size_t>(suffixLength);
        std::string_view cut = base.substr(0, base.size() < keep ? base.size() : keep);
        std::memcpy(candidate, cut.data(), cut.size());
        std::memcpy(candidate + cut.size(), suffix, static_cast<std::size_t>(suffixLength) + 1);
        std::string_view name(candidate, cut.size() + static_cast<std::size_t>(suffixLength));
        // Even an unused counter needs this check, since a file may carry such a name itself, or
        // another long base may be cut to the same text.
        if (!findName(handle, name, nameHash(name))) {
            writeName(field, name);
            // The pointer stays good until the record is kept, as the table never grows or moves.
            index->counterSlot = taken;
            index->counterUsed = counter;
            return;
        }
    }
}

// Returns the index behind the last separator: 4 for "dir/a.b", 0 without a separator, and the
// path's size when it ends in one.
std::size_t uploadFileNameStart(std::string_view path)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto byte = static_cast<unsigned char>(path[i]);
        // In code page 932 the second byte of a character can be 0x5C, the value of a backslash.
        // Stepping over it keeps such a character from being taken for a separator.
        if (platform::isCp932LeadByte(byte) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (byte == '/' || byte == '\\')
            start = i + 1;
    }
    return start;
}

void uploadFileNameWithUpperExtension(std::string_view entryName, char* out, std::size_t outSize)
{
    if (!out || outSize == 0)
        return;
    std::string_view file = entryName.substr(uploadFileNameStart(entryName));
    // The dot is searched in the whole name, before it is cut to the output size. "dir/abc.tid"
    // gives "abc.TID", and with an outSize of 6 it gives "abc.T". A name without a dot is copied
    // unchanged.
    std::size_t dot = file.rfind('.');
    std::size_t length = file.size() < outSize - 1 ? file.size() : outSize - 1;
    for (std::size_t i = 0; i < length; ++i) {
        char c = file[i];
        if (dot != std::string_view::npos && i > dot && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out[i] = c;
    }
    out[length] = '\0';
}

// Returns a view into the container, valid only as long as that memory is. A name field with no
// terminator within kCl3FileNameSize gives an empty name, so nothing is read beyond the field.
std::string_view uploadEntryName(const std::uint8_t* fileEntry)
{
    if (!fileEntry)
        return {};
    const void* end = std::memchr(fileEntry, 0, kCl3FileNameSize);
    if (!end)
        return {};
    return {reinterpret_cast<const char*>(fileEntry),
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - fileEntry)};
}

// The handle keeps the container pointer without copying the data. A caller that frees the buffer
// must clear container and containerSize, as scriptLoaderUpload does, or later link lookups would
// read freed memory. An upload in which no file was recognised still returns a handle, with
// mainRecord at -1.
Cl3UploadHandle* uploadCl3(const std::uint8_t* container, std::size_t size, std::intptr_t group,
                           void** firstScriptGroup)
{
    if (firstScriptGroup)
        *firstScriptGroup = nullptr;
    if (cl3IsNotLittleEndian(container, size))
        return nullptr;
    Cl3Files files;
    if (!cl3GetFiles(container, size, &files) || files.count == 0)
        return nullptr;

    // The file count is bounded by the container's size (560 bytes a record).
    std::size_t bytes = sizeof(Cl3UploadHandle) + sizeof(UploadRecord) * std::size_t{files.count};
    auto* handle = static_cast<Cl3UploadHandle*>(hookAlloc(bytes, kUploadLabel));
    if (!handle)
        return nullptr;
    std::memset(static_cast<void*>(handle), 0, bytes);
    // The records share the handle's block, so a single hookFree returns them all. The zero fill
    // matters too: a null row marks a file that no type has taken.
    handle->records = reinterpret_cast<UploadRecord*>(handle + 1);
    handle->container = container;
    handle->containerSize = size;
    handle->count = files.count;
    handle->mainRecord = -1;
    handle->names = makeNameIndex(files.count);
    if (!handle->names) {
        hookFree(handle);
        return nullptr;
    }

    for (std::uint32_t i = 0; i < files.count; ++i) {
        handle->current = i;
        UploadRecord& record = handle->records[i];
        record.type = 0;
        record.object = nullptr;
        record.group = group;
        record.size = cl3GetFileSize(files, i);
        const std::uint8_t* data = cl3GetFileData(files, i);
        const std::uint8_t* entry = cl3GetFileEntry(files, i);
        if (!data) {
            diagPrint("upload: file %u of the container lies outside it; skipped\n", i);
            // The record stays in place with a null row, because links address records by file
            // index.
            continue;
        }
        for (const UploadTypeRow* row = g_rows; row->type != 0; ++row) {
            if (!row->create)
                continue;
            // Cleared before each attempt, so that a name given by a create that then refused the
            // file does not stick.
            record.name[0] = '\0';
            handle->names->named = false;
            handle->names->counterSlot = nullptr;
            void* object = row->create(data, record.size, group, entry, handle);
            if (!object)
                continue;
            record.type = row->type;
            record.row = row;
            record.object = object;
            break;
        }
        if (!record.row) {
            record.name[0] = '\0';
            continue;
        }
        // The name is taken only now that the record is kept. A create that names its record and
        // then returns null uses up neither a name nor a counter.
        if (handle->names->named) {
            if (handle->names->counterSlot)
                handle->names->counterSlot->nextCounter = handle->names->counterUsed + 1;
            insertName(handle, i);
        }
        if (firstScriptGroup && !*firstScriptGroup && record.type == kUploadTypeScriptGroup)
            *firstScriptGroup = record.object;
    }
    hookFree(handle->names);
    // Null tells uploadNameCurrentRecord that names are no longer tracked.
    handle->names = nullptr;

    std::int32_t best = -1;
    for (std::uint32_t i = 0; i < files.count; ++i) {
        const UploadTypeRow* row = handle->records[i].row;
        // The comparison is strict, so the lowest index wins among equals: a texture (1) followed
        // by two layouts (5) gives record 1.
        if (row && (best < 0 || row->order > handle->records[best].row->order))
            best = static_cast<std::int32_t>(i);
    }
    handle->mainRecord = best;

    // Binding needs a pass of its own, because a link may lead to a record further on, whose
    // object must exist by then.
    for (std::uint32_t i = 0; i < files.count; ++i) {
        UploadRecord& record = handle->records[i];
        if (record.row && record.row->bind)
            record.row->bind(handle, &record, group, i);
    }
    return handle;
}

void uploadCl3Release(Cl3UploadHandle* handle)
{
    if (!handle)
        return;
    for (std::uint32_t i = 0; i < handle->count; ++i) {
        UploadRecord& record = handle->records[i];
        // Rows without a release simply have their object pointer dropped.
        if (record.row && record.object && record.row->release)
            record.row->release(&record);
        record.object = nullptr;
    }
    hookFree(handle);
}

UploadRecord* uploadGetRecord(Cl3UploadHandle* handle, std::uint32_t index)
{
    if (!handle || index >= handle->count)
        return nullptr;
    return &handle->records[index];
}

UploadRecord* uploadGetMainRecord(Cl3UploadHandle* handle)
{
    if (!handle || handle->mainRecord < 0)
        return nullptr;
    return uploadGetRecord(handle, static_cast<std::uint32_t>(handle->mainRecord));
}

// Counts only records of the wanted type, from 0: with types texture, layout, texture, asking for
// texture number 1 gives record 2.
UploadRecord* uploadFindRecordOfType(Cl3UploadHandle* handle, std::int32_t type, std::uint32_t n)
{
    if (!handle)
        return nullptr;
    for (std::uint32_t i = 0; i < handle->count; ++i) {
        if (handle->records[i].row && handle->records[i].type == type) {
            if (n == 0)
                return &handle->records[i];
            --n;
        }
    }
    return nullptr;
}

std::uint32_t uploadGetLinkCount(const Cl3UploadHandle* handle, std::uint32_t fileIndex)
{
    if (!handle || !handle->container)
        return 0;
    Cl3Files files;
    if (!cl3GetFiles(handle->container, handle->containerSize, &files))
        return 0;
    const std::uint8_t* entry = cl3GetFileEntry(files, fileIndex);
    std::uint32_t records = 0, linkBytes = 0;
    if (!entry || !cl3FindSection(handle->container, handle->containerSize, "FILE_LINK", &records, &linkBytes))
        return 0;
    // A file's count is only as good as the FILE_LINK records behind its
    // first one: a damaged count must not make its walk take billions of steps.
    std::uint32_t available = std::min<std::uint32_t>(records, linkBytes / kCl3LinkRecordSize);
    std::uint32_t first = bytes::load_le32(entry + 524);
    auto count = static_cast<std::int32_t>(bytes::load_le32(entry + 528));
    if (count <= 0 || first >= available)
        return 0;
    // With 10 link records in the section, a first of 8 and a count of 5, the result is 2. Zero
    // and negative counts have already returned 0 above.
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(count), available - first);
}

// The outputs are written only on success and may each be null. The object can be null even then,
// when the link leads to a file that no type has taken.
const std::uint8_t* uploadGetLink(Cl3UploadHandle* handle, std::uint32_t fileIndex, std::uint32_t n,
                                  std::int32_t* slot, void** object, UploadRecord** record)
{
    const std::uint8_t* link = linkOf(handle, fileIndex, n);
    if (!link)
        return nullptr;
    std::uint32_t target = cl3GetLinkTarget(link);
    if (target >= handle->count)
        return nullptr;
    if (slot)
        *slot = cl3GetLinkSlot(link);
    if (object)
        *object = handle->records[target].object;
    if (record)
        *record = &handle->records[target];
    return link;
}

// Only these three types can be changed. A row is replaced in place and records keep a pointer to
// it, so a record made earlier would be released through the new functions. A null create switches
// the type off for later uploads.
bool uploadInstallTypeRow(std::int32_t type, UploadCreate create, UploadBind bind, UploadRelease release)
{
    if (type != kUploadTypeKvData && type != kUploadTypeMgp2 && type != kUploadTypeMa)
        return false;
    for (UploadTypeRow* row = g_rows; row->type != 0; ++row) {
        if (row->type == type) {
            row->create = create;
            row->bind = bind;
            row->release = release;
            return true;
        }
    }
    return false;
}

const UploadTypeRow* uploadTypeTable() { return g_rows; }
