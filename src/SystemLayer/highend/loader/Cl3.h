// CL3 containers, read in place.
//
// A CL3 file holds named sections; FILE_COLLECTION lists the contained files
// (a contained file may itself be a CL3) and FILE_LINK records which file
// refers to which. Only the little-endian form exists: there is no swapping.
//
//   header (24 bytes)      0 "CL3"  3 byte order 'L'  4..11 unused
//                          12 section count  16 section table offset
//                          20 container kind word
//   section entry (80)     0 name[32]  32 record count  36 data size
//                          40 data offset (from the container start)  44..79 unused
//   FILE_COLLECTION (560)  0 name[512]  512 unused  516 data offset (from the
//                          section data)  520 size  524 first link  528 link count
//   FILE_LINK (32)         0 unused  4 target file index  8 slot  12..31 unused
//
// Every accessor takes the container's size and checks each count, offset and
// size against it: a damaged container answers null (or 0), never a read
// outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t kCl3HeaderSize = 24;
constexpr std::size_t kCl3SectionEntrySize = 80;
constexpr std::size_t kCl3FileRecordSize = 560;
constexpr std::size_t kCl3FileNameSize = 512;
constexpr std::size_t kCl3LinkRecordSize = 32;

// The FILE_COLLECTION of a container with its bounds, as found by cl3GetFiles.
struct Cl3Files {
    const std::uint8_t* container = nullptr;
    std::size_t containerSize = 0;
    const std::uint8_t* data = nullptr; // section data (the first record)
    std::uint32_t count = 0;            // number of contained files
};

// Address of the named section's data (names compared exactly, the first of
// equal names wins), with its record count and size; null when the container
// does not begin with "CL3", has no such section, or the section table or the
// section's data lie outside the container.
const std::uint8_t* cl3FindSection(const std::uint8_t* container, std::size_t containerSize,
                                   std::string_view name, std::uint32_t* count = nullptr,
                                   std::uint32_t* size = nullptr);

// The container's FILE_COLLECTION; false when it has none or its records do
// not fit in the container.
bool cl3GetFiles(const std::uint8_t* container, std::size_t containerSize, Cl3Files* files);

// The 560-byte record of file index; null when index is not below the count.
const std::uint8_t* cl3GetFileEntry(const Cl3Files& files, std::uint32_t index);
// The file's name; empty when the index is out of range or the name is not
// terminated inside its field.
std::string_view cl3GetFileName(const Cl3Files& files, std::uint32_t index);
// The file's data (section data + record offset); null when the index is out
// of range or the data does not lie wholly inside the container.
const std::uint8_t* cl3GetFileData(const Cl3Files& files, std::uint32_t index);
// The file's size; 0 whenever cl3GetFileData would give null.
std::uint32_t cl3GetFileSize(const Cl3Files& files, std::uint32_t index);

// FILE_LINK record n of file index; null when the container is not a CL3, has
// no FILE_COLLECTION or FILE_LINK, the file index is out of range, n is not
// below the file's link count (signed comparison) or the record lies outside
// the FILE_LINK records.
const std::uint8_t* cl3GetLink(const std::uint8_t* container, std::size_t containerSize,
                               std::uint32_t fileIndex, std::int32_t n);
// Fields of a FILE_LINK record returned by cl3GetLink.
std::uint32_t cl3GetLinkTarget(const std::uint8_t* link);
std::int32_t cl3GetLinkSlot(const std::uint8_t* link);

// True unless the first four bytes are "CL3L".
bool cl3IsNotLittleEndian(const std::uint8_t* container, std::size_t containerSize);
// The container kind word (header offset 20); 0 when the header is incomplete.
std::uint32_t cl3GetContainerKind(const std::uint8_t* container, std::size_t containerSize);
