// Pack archives spelled out field by field for reader tests: the decoded
// index, the index file around it (coded through the identity Huffman tree)
// and volume files. Names are given already normalised; the bucket of each is
// its CRC-16 unless a test places it elsewhere.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SystemLayer/core/PackArchive.h"
#include "support/ByteWriter.h"
#include "support/HuffmanFixtures.h"
#include "support/TestSupport.h"

namespace testsupport {

struct SpelledName {
    std::string name; // normalised, as stored
    std::uint32_t id; // volume << 16 | entry index
};

// Decoded index: magic, 8 unread bytes, 65536 buckets, then the names
// grouped by bucket (in the order given within a bucket).
inline std::vector<std::uint8_t> decodedIndex(const std::vector<SpelledName>& names)
{
    std::vector<SpelledName> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SpelledName& a, const SpelledName& b) {
        return packPathHash(a.name) < packPathHash(b.name);
    });
    std::vector<std::uint32_t> first(pack::kBucketCount, 0), count(pack::kBucketCount, 0);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        std::uint16_t bucket = packPathHash(sorted[i].name);
        if (count[bucket]++ == 0)
            first[bucket] = static_cast<std::uint32_t>(i);
    }
    ByteWriter out;
    out.text("DW_PACK", 8).zeros(8);
    for (std::size_t b = 0; b < pack::kBucketCount; ++b)
        out.u32(first[b]).u32(count[b]);
    for (const SpelledName& entry : sorted)
        out.text(entry.name, 260).u32(entry.id);
    return out.bytes();
}

// Index file: header {unread, body length, decoded length, unread} and the
// decoded index as a block stream of 4 KiB blocks.
inline std::vector<std::uint8_t> indexFile(const std::vector<std::uint8_t>& decoded)
{
    std::vector<std::uint8_t> body = identityBlockStream(decoded, 4096);
    ByteWriter out;
    out.u32(0).u32(static_cast<std::uint32_t>(body.size())).u32(static_cast<std::uint32_t>(decoded.size())).u32(0);
    out.raw(body);
    return out.bytes();
}

struct SpelledEntry {
    std::uint32_t storedSize;
    std::uint32_t fullSize;
    std::uint32_t coding;
    std::uint32_t offset; // from the data area
};

// Volume file: header {12 unread bytes, E, 4 unread bytes}, E entries of 288
// bytes (272 unread), then the data area.
inline std::vector<std::uint8_t> volumeFile(const std::vector<SpelledEntry>& entries,
                                            const std::vector<std::uint8_t>& dataArea)
{
    ByteWriter out;
    out.bytes().reserve(20 + 288 * entries.size() + dataArea.size());
    out.zeros(12).u32(static_cast<std::uint32_t>(entries.size())).zeros(4);
    for (const SpelledEntry& e : entries)
        out.zeros(272).u32(e.storedSize).u32(e.fullSize).u32(e.coding).u32(e.offset);
    out.raw(dataArea);
    return out.bytes();
}

inline std::string volumeName(const std::string& base, int volume)
{
    char number[8];
    std::snprintf(number, sizeof number, "%05d", volume);
    return base + number + ".pac";
}

// One file of a whole archive written by writeArchive.
struct SpelledFile {
    std::string path; // as callers ask for it; stored normalised
    std::vector<std::uint8_t> data;
    bool compressed = true;
    int volume = 0;
    std::uint32_t blockSize = 131072;
};

// Writes "<folder>/<base>.cpk" and its volumes: the files in the order given,
// compressed ones coded block by block through the identity tree.
inline void writeArchive(const std::filesystem::path& folder, const std::string& base,
                         const std::vector<SpelledFile>& files)
{
    struct Volume {
        std::vector<SpelledEntry> entries;
        std::vector<std::uint8_t> data;
    };
    std::map<int, Volume> volumes;
    std::vector<SpelledName> names;
    for (const SpelledFile& file : files) {
        Volume& volume = volumes[file.volume];
        std::vector<std::uint8_t> coded;
        if (file.compressed)
            coded = identityBlockStream(file.data, file.blockSize);
        const std::vector<std::uint8_t>& stored = file.compressed ? coded : file.data;
        volume.entries.push_back({static_cast<std::uint32_t>(stored.size()), static_cast<std::uint32_t>(file.data.size()),
                                  file.compressed ? 1u : 0u, static_cast<std::uint32_t>(volume.data.size())});
        volume.data.insert(volume.data.end(), stored.begin(), stored.end());
        char name[pack::kPathSize];
        int length = packNormalizePath(packStripPrefixes(file.path), name);
        names.push_back({std::string(name, static_cast<std::size_t>(std::max(length, 0))),
                         (static_cast<std::uint32_t>(file.volume) << 16) |
                             static_cast<std::uint32_t>(volume.entries.size() - 1)});
    }
    writeFile(folder / (base + ".cpk"), indexFile(decodedIndex(names)));
    for (const auto& [number, volume] : volumes)
        writeFile(folder / volumeName(base, number), volumeFile(volume.entries, volume.data));
}

} // namespace testsupport
