/*
 * Finds named sections, contained files and file links inside a CL3 buffer without copying them
 * out. Lookups start from the section table: cl3GetFiles turns the FILE_COLLECTION section into a
 * small Cl3Files view, and the per-file calls work from that view and an index. The pointers and
 * names handed out point into the caller's buffer, so it must stay alive and in place while they
 * are used. Offsets read from the file are checked against the container size before a pointer is
 * formed from them.
 */
#include "SystemLayer/highend/loader/Cl3.h"

#include <cstring>

#include "SystemLayer/core/BinaryReader.h"

namespace {

bool hasMagic(const std::uint8_t* container, std::size_t containerSize)
{
    return container != nullptr && containerSize >= kCl3HeaderSize && std::memcmp(container, "CL3", 3) == 0;
}

} // namespace

const std::uint8_t* cl3FindSection(const std::uint8_t* container, std::size_t containerSize,
                                   std::string_view name, std::uint32_t* count, std::uint32_t* size)
{
    if (!hasMagic(container, containerSize))
        return nullptr;
    BinaryReader header(container, containerSize, "CL3");
    header.seek(12);
    std::uint32_t sectionCount = header.u32();
    std::uint32_t tableOffset = header.u32();
    if (!header.containsArray(tableOffset, sectionCount, kCl3SectionEntrySize))
        return nullptr;

    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        BinaryReader entry(container, containerSize, "CL3");
        // Entry i starts at tableOffset + i * 80, so with the table at 24, entry 2 is read from
        // 184.
        entry.seek(tableOffset + std::size_t{i} * kCl3SectionEntrySize);
        std::string_view sectionName = entry.fixedString(32);
        // An entry whose name cannot be read is passed over, so one bad name does not hide the
        // sections after it.
        if (!entry.ok() || sectionName != name)
            continue;
        std::uint32_t records = entry.u32();
        std::uint32_t dataSize = entry.u32();
        std::uint32_t dataOffset = entry.u32();
        // The first section of that name answers, damaged or not.
        if (!entry.ok() || !entry.contains(dataOffset, dataSize))
            return nullptr;
        // The outputs are written on success alone; after a null answer the caller's variables
        // keep their old values.
        if (count)
            *count = records;
        if (size)
            *size = dataSize;
        return container + dataOffset;
    }
    return nullptr;
}

bool cl3GetFiles(const std::uint8_t* container, std::size_t containerSize, Cl3Files* files)
{
    std::uint32_t count = 0;
    const std::uint8_t* data = cl3FindSection(container, containerSize, "FILE_COLLECTION", &count);
    if (!data)
        return false;
    std::size_t offset = static_cast<std::size_t>(data - container);
    BinaryReader reader(container, containerSize);
    // Checking the whole array here is what lets cl3GetFileEntry get by with an index test.
    if (!reader.containsArray(offset, count, kCl3FileRecordSize))
        return false;
    files->container = container;
    files->containerSize = containerSize;
    files->data = data;
    files->count = count;
    return true;
}

const std::uint8_t* cl3GetFileEntry(const Cl3Files& files, std::uint32_t index)
{
    if (!files.data || index >= files.count)
        return nullptr;
    return files.data + std::size_t{index} * kCl3FileRecordSize;
}

std::string_view cl3GetFileName(const Cl3Files& files, std::uint32_t index)
{
    const std::uint8_t* entry = cl3GetFileEntry(files, index);
    if (!entry)
        return {};
    // The reader is limited to the name field, so a name without terminator cannot run on into the
    // fields behind it.
    BinaryReader reader(entry, kCl3FileNameSize);
    std::string_view name = reader.fixedString(kCl3FileNameSize);
    return reader.ok() ? name : std::string_view{};
}

namespace {

// The file's data range, checked against the container; false when outside.
bool fileRange(const Cl3Files& files, std::uint32_t index, const std::uint8_t** data, std::uint32_t* size)
{
    const std::uint8_t* entry = cl3GetFileEntry(files, index);
    if (!entry)
        return false;
    std::uint32_t offset = bytes::load_le32(entry + 516);
    std::uint32_t length = bytes::load_le32(entry + 520);
    // The record's offset counts from the section data, not from the container start. With section
    // data at 1000 and an offset of 2240, the range checked begins at 3240.
    std::size_t sectionOffset = static_cast<std::size_t>(files.data - files.container);
    BinaryReader reader(files.container, files.containerSize);
    if (!reader.contains(sectionOffset + offset, length))
        return false;
    *data = files.data + offset;
    *size = length;
    return true;
}

} // namespace

const std::uint8_t* cl3GetFileData(const Cl3Files& files, std::uint32_t index)
{
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    return fileRange(files, index, &data, &size) ? data : nullptr;
}

std::uint32_t cl3GetFileSize(const Cl3Files& files, std::uint32_t index)
{
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    // An empty file also gives 0, so the data pointer is what tells it from a refused one.
    return fileRange(files, index, &data, &size) ? size : 0;
}

const std::uint8_t* cl3GetLink(const std::uint8_t* container, std::size_t containerSize,
                               std::uint32_t fileIndex, std::int32_t n)
{
    Cl3Files files;
    if (!cl3GetFiles(container, containerSize, &files))
        return nullptr;
    std::uint32_t linkCount = 0;
    const std::uint8_t* links = cl3FindSection(container, containerSize, "FILE_LINK", &linkCount);
    if (!links)
        return nullptr;
    const std::uint8_t* entry = cl3GetFileEntry(files, fileIndex);
    if (!entry)
        return nullptr;
    // A stored count with its top bit set turns negative here, and then no n passes the test
    // below.
    std::int32_t fileLinks = static_cast<std::int32_t>(bytes::load_le32(entry + 528));
    if (n < 0 || n >= fileLinks)
        return nullptr;
    // Added in 64 bits so that a huge first link cannot wrap round to a small record number. First
    // link 5 and n 2 give record 7, which needs a linkCount of at least 8 and lies 224 bytes into
    // the section.
    std::uint64_t record = std::uint64_t{bytes::load_le32(entry + 524)} + static_cast<std::uint64_t>(n);
    std::size_t linksOffset = static_cast<std::size_t>(links - container);
    BinaryReader reader(container, containerSize);
    if (record >= linkCount || !reader.containsArray(linksOffset, record + 1, kCl3LinkRecordSize))
        return nullptr;
    return links + record * kCl3LinkRecordSize;
}

std::uint32_t cl3GetLinkTarget(const std::uint8_t* link)
{
    // Nothing is checked here: link must be a non-null record from cl3GetLink, which has checked
    // its 32 bytes.
    return bytes::load_le32(link + 4);
}

std::int32_t cl3GetLinkSlot(const std::uint8_t* link)
{
    return static_cast<std::int32_t>(bytes::load_le32(link + 8));
}

bool cl3IsNotLittleEndian(const std::uint8_t* container, std::size_t containerSize)
{
    return container == nullptr || containerSize < 4 || std::memcmp(container, "CL3L", 4) != 0;
}

std::uint32_t cl3GetContainerKind(const std::uint8_t* container, std::size_t containerSize)
{
    if (container == nullptr || containerSize < kCl3HeaderSize)
        return 0;
    // The magic is not looked at, so the caller has to know already that this is a CL3.
    return bytes::load_le32(container + 20);
}
