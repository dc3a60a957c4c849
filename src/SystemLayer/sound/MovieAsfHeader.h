// The play duration of an ASF file, read from its header.
//
// Header object (little-endian):
//   0   16  GUID 75B22630-668E-11CF-A6D9-00AA0062CE6C
//   16  u64 object size (the whole header, its objects included)
//   24  u32 object count
//   28  2   reserved
//   30      objects: {16 GUID, u64 size (24 and up, header included), data}
//
// File properties object (GUID 8CABDCA1-A947-11CF-8EE4-00C00C205365), data:
//   0   16  file id
//   16  u64 file size
//   24  u64 creation date
//   32  u64 data packet count
//   40  u64 play duration (100 ns units, preroll included)
//   48  u64 send duration
//   56  u64 preroll (milliseconds)
//   64  u32 flags: bit 0 broadcast (no duration known), bit 1 seekable
//   68  u32 minimum packet size, u32 maximum packet size, u32 maximum bit rate
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes a header may span at most before a file is taken as damaged.
constexpr std::uint64_t kAsfHeaderLimit = 16u << 20;

// The header's total size from its first 30 bytes; 0 when they are not an
// ASF header object or its size is below 30 or above kAsfHeaderLimit.
std::uint64_t asfHeaderSize(const std::uint8_t* bytes, std::size_t size);

// The file's "Duration" (play duration less preroll, 100 ns units) from the
// whole header object. False when the header is damaged, has no file
// properties, or the file is a broadcast stream.
bool asfReadDuration(const std::uint8_t* header, std::size_t size, std::int64_t* duration);
