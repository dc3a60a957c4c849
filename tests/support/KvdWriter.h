// Builds KV data files (.KVD) from named records, keys, commands and
// resource entries, so a test reads as the animation it describes.
//
//   KvdWriter w;
//   KvdRecord& r = w.record("walker");
//   r.flags = kvdStart | kvdEndWithTimeline;
//   r.track(0).push_back(kvdKey(0, {0, 0, 0}));
//   r.track(0).push_back(kvdKey(10, {10, 0, 0}));
//   r.commands.push_back(kvdCommand(5, 1, {...}));   // time, number, words
//   std::vector<std::uint8_t> bytes = w.build();
//
// Layout written: the 444-byte header, the records, the resource entries,
// the command records, then the keys (the key section has no count and runs
// to the end of the data).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// Record flags.
constexpr std::uint32_t kvdStart = 1u << 0;
constexpr std::uint32_t kvdEndWithTimeline = 1u << 3;
constexpr std::uint32_t kvdMode1 = 1u << 4;
constexpr std::uint32_t kvdLayerIndex1 = 1u << 6;
constexpr std::uint32_t kvdDetach = 1u << 10;

struct KvdKey {
    std::int32_t time = 0;
    float values[3] = {0, 0, 0};
    std::uint8_t flags = 0; // bit 0 curve, bit 1 step
};
inline KvdKey kvdKey(std::int32_t time, std::initializer_list<float> values, std::uint8_t flags = 0)
{
    KvdKey key;
    key.time = time;
    int i = 0;
    for (float v : values)
        key.values[i++] = v;
    key.flags = flags;
    return key;
}

// One 32-bit word of command data: an integer or a float.
struct KvdWord {
    KvdWord(std::int32_t i) : bits(static_cast<std::uint32_t>(i)) {}
    static KvdWord f(float v)
    {
        KvdWord w(0);
        std::memcpy(&w.bits, &v, sizeof v);
        return w;
    }
    std::uint32_t bits;
};

struct KvdCommand {
    std::int32_t time = 0;
    std::uint32_t number = 0;
    std::vector<KvdWord> words; // command data from byte 8, in the order the format names the fields
};
inline KvdCommand kvdCommand(std::int32_t time, std::uint32_t number, std::vector<KvdWord> words)
{
    return {time, number, std::move(words)};
}

struct KvdRecord {
    std::int32_t type = 0; // 0 plain, 2 3D camera, 3 2D camera
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t runOrder = 0;
    std::int32_t layerIndex = 0; // 0-3: draw layers 2, 4, 5, 6
    std::map<int, std::vector<KvdKey>> tracks; // value tracks 0-5
    std::vector<KvdCommand> commands;          // the command track (8), in time order
    std::vector<KvdKey>& track(int n) { return tracks[n]; }
};

struct KvdResource {
    std::string shortName; // a sound entry's cue number in text
    std::string fileName;
    std::uint32_t keepExtension = 0;
    std::int32_t kind = 0; // 1 MGP2 model, 5 TI layout
};

class KvdWriter {
public:
    float width = 1920.0f;
    float height = 1080.0f;
    std::vector<KvdRecord> records;
    std::vector<KvdResource> resources;

    KvdRecord& record(const std::string& name)
    {
        records.emplace_back();
        records.back().name = name;
        return records.back();
    }

    std::vector<std::uint8_t> build() const
    {
        constexpr std::size_t kHeader = 444;
        constexpr std::size_t kRecord = 316, kResource = 848, kKey = 76;
        // Number the keys: each record's value tracks, then its commands.
        struct PlacedKey {
            KvdKey key;
            std::int32_t next, previous;
            std::int32_t command; // index into commands, -1 for value keys
        };
        std::vector<PlacedKey> keys;
        std::vector<const KvdCommand*> commands;
        std::vector<std::vector<std::int32_t>> firstKeys(records.size(), std::vector<std::int32_t>(32, -1));
        for (std::size_t r = 0; r < records.size(); ++r) {
            auto chain = [&](int track, std::size_t count, auto keyOf, auto commandOf) {
                std::int32_t first = static_cast<std::int32_t>(keys.size());
                for (std::size_t k = 0; k < count; ++k) {
                    std::int32_t at = static_cast<std::int32_t>(keys.size());
                    keys.push_back({keyOf(k), k + 1 < count ? at + 1 : -1, k > 0 ? at - 1 : -1, commandOf(k)});
                }
                if (count > 0)
                    firstKeys[r][track] = first;
            };
            for (const auto& track : records[r].tracks) {
                const auto& list = track.second;
                chain(track.first, list.size(), [&](std::size_t k) { return list[k]; }, [](std::size_t) { return -1; });
            }
            const auto& list = records[r].commands;
            chain(8, list.size(),
                  [&](std::size_t k) {
                      KvdKey key;
                      key.time = list[k].time;
                      return key;
                  },
                  [&](std::size_t k) {
                      commands.push_back(&list[k]);
                      return static_cast<std::int32_t>(commands.size() - 1);
                  });
        }

        const std::size_t recordsAt = 448;
        const std::size_t resourcesAt = recordsAt + records.size() * kRecord;
        const std::size_t commandsAt = resourcesAt + resources.size() * kResource;
        std::vector<std::size_t> commandOffsets;
        std::size_t at = commandsAt;
        for (const KvdCommand* c : commands) {
            commandOffsets.push_back(at);
            at += 8 + 4 * c->words.size();
        }
        const std::size_t keysAt = (at + 15) & ~std::size_t{15};

        ByteWriter out;
        out.raw("KVD", 3).zeros(61);
        out.f32(width).f32(height);
        out.zeros(352 - out.size());
        out.u32(static_cast<std::uint32_t>(records.size()));
        // Section table: records, keys, resources, then seven absent entries.
        out.u32(1).u32(static_cast<std::uint32_t>(recordsAt));
        out.u32(1).u32(static_cast<std::uint32_t>(keysAt));
        out.u32(1).u32(static_cast<std::uint32_t>(resourcesAt));
        out.zeros(7 * 8 + 4);
        out.u32(static_cast<std::uint32_t>(resources.size()));
        out.zeros(recordsAt - kHeader);
        for (std::size_t r = 0; r < records.size(); ++r) {
            const KvdRecord& rec = records[r];
            out.u32(0).s32(rec.type).text(rec.name, 64).u32(rec.flags).zeros(36);
            for (std::int32_t k : firstKeys[r])
                out.s32(k);
            out.s32(rec.runOrder).zeros(12).s32(rec.layerIndex).zeros(56);
        }
        for (const KvdResource& e : resources)
            out.text(e.shortName, 68).text(e.fileName, 512).u32(e.keepExtension).s32(e.kind).zeros(4).u32(0).zeros(252);
        for (const KvdCommand* c : commands) {
            out.u32(c->number).u32(0);
            for (KvdWord w : c->words)
                out.u32(w.bits);
        }
        out.zeros(keysAt - out.size());
        for (const PlacedKey& k : keys) {
            out.u32(0).s32(k.key.time).u32(0);
            out.u32(k.command >= 0 ? static_cast<std::uint32_t>(commandOffsets[static_cast<std::size_t>(k.command)]) : 0);
            out.u32(0).s32(k.next).s32(k.previous);
            for (float v : k.key.values)
                out.f32(v);
            out.zeros(4).u8(k.key.flags).zeros(kKey - 45);
        }
        return out.bytes();
    }
};

} // namespace testsupport
