// Model composition tables written from named fields: each record lists its
// entries (name, kind, load parameter) and the header's indices; counts
// default to what the entries give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct CompTestEntry {
    std::string name; // written into 48 bytes; longer names fill the field unterminated
    std::int16_t kind = 0;
    std::int16_t param = 0;
};

struct CompTestRecord {
    std::vector<CompTestEntry> entries;
    std::int16_t entryCount = -1; // -1: the number of entries
    std::int16_t mainIndex = 0;
    std::int16_t kind1First = 0;
    std::int16_t kind1Count = 0;
    std::int16_t kind2First = 0;
    std::int16_t kind2Count = 0;
    std::int16_t preloadFirst = 0;
};

// A record laid out as the game's data has them: the folder, the main
// model, its textures (kind 1) and its motions (kind 2), every file read
// from archive `archive`.
inline CompTestRecord compRecord(const std::string& folder, const std::string& model,
                                 const std::vector<std::string>& textures, const std::vector<std::string>& motions,
                                 std::int16_t archive = 2, std::int16_t preloadFirst = 0)
{
    CompTestRecord r;
    r.entries.push_back({folder, 3, archive});
    r.mainIndex = 1;
    r.entries.push_back({model, 0, archive});
    r.kind1First = static_cast<std::int16_t>(r.entries.size());
    r.kind1Count = static_cast<std::int16_t>(textures.size());
    for (const std::string& t : textures)
        r.entries.push_back({t, 1, archive});
    r.kind2First = static_cast<std::int16_t>(r.entries.size());
    r.kind2Count = static_cast<std::int16_t>(motions.size());
    for (const std::string& m : motions)
        r.entries.push_back({m, 2, archive});
    r.preloadFirst = preloadFirst;
    return r;
}

inline void writeCompRecord(ByteWriter& out, const CompTestRecord& r)
{
    const auto count = r.entryCount >= 0 ? r.entryCount : static_cast<std::int16_t>(r.entries.size());
    for (std::int16_t v : {count, r.mainIndex, r.kind1First, r.kind1Count, r.kind2First, r.kind2Count, r.preloadFirst})
        out.u16(static_cast<std::uint16_t>(v));
    for (std::size_t i = 0; i < 37; ++i) {
        CompTestEntry e = i < r.entries.size() ? r.entries[i] : CompTestEntry{};
        std::string name = e.name.substr(0, 48);
        out.raw(name.data(), name.size()).zeros(48 - name.size());
        out.u16(static_cast<std::uint16_t>(e.kind)).u16(static_cast<std::uint16_t>(e.param));
    }
}

inline std::vector<std::uint8_t> compTable(const std::vector<CompTestRecord>& records)
{
    ByteWriter out;
    for (const CompTestRecord& r : records)
        writeCompRecord(out, r);
    return out.bytes();
}

} // namespace testsupport
