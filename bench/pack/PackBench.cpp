// Pack archive speed: block-Huffman decoding against zlib's inflate on the
// same data, and path lookups in indexes of growing size.
//
// The data is a mix that stands in for game files: text in the manner of
// scripts and string tables, tables of small integers and floats, and
// image-like rows of smooth values with noise. Throughput is decoded bytes
// per second for both decoders.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "SystemLayer/core/Huffman.h"
#include "SystemLayer/core/PackArchive.h"

namespace {

// Appends whole words, each followed by a separator, until the buffer reaches `length`, then cuts
// the overshoot, so the last word may be incomplete. The output depends on the state of `rng` at
// the call.
std::vector<std::uint8_t> makeText(std::size_t length, std::mt19937& rng)
{
    static const char* words[] = {"the",   "party", "enters", "floor", "and",    "a",       "battle", "begins",
                                  "#n",    "you",   "gained", "gold",  "skill",  "attack",  "magic",  "points",
                                  "item",  "of",    "to",     "is",    "enemy",  "dungeon", "town",   "shop",
                                  "heal",  "level", "up",     "with",  "choice", "voice",   "event",  "scene"};
    std::vector<std::uint8_t> out;
    while (out.size() < length) {
        // Zipf-like choice: early words far more often.
        std::size_t w = static_cast<std::size_t>(std::pow(static_cast<double>(rng() % 1000) / 1000.0, 3.0) * 32);
        // Cubing the draw crowds the index towards 0: a draw of 500 gives 0.125 * 32 = 4, "and",
        // and the largest, 999, gives 31. The remainder therefore changes nothing as long as the
        // factor above equals the number of words.
        const char* word = words[w % 32];
        out.insert(out.end(), word, word + std::strlen(word));
        out.push_back(rng() % 12 == 0 ? '\n' : ' ');
    }
    out.resize(length);
    return out;
}

// Builds 20-byte records of four 32-bit integers and a float, in the machine's own byte order. 256
// KiB holds 13,107 whole records and the first 4 bytes of another, which the final resize cuts.
// The ids restart at 0 on each call.
std::vector<std::uint8_t> makeTable(std::size_t length, std::mt19937& rng)
{
    std::vector<std::uint8_t> out;
    std::uint32_t id = 0;
    while (out.size() < length) {
        std::uint32_t fields[4] = {id++, static_cast<std::uint32_t>(rng() % 100), static_cast<std::uint32_t>(rng() % 8),
                                   static_cast<std::uint32_t>(rng() % 3 == 0 ? rng() % 1000 : 0)};
        // Sixteen possible values in quarter steps, 0 to 3.75, so the float bytes repeat often.
        float scale = static_cast<float>(rng() % 16) * 0.25f;
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(fields),
                   reinterpret_cast<const std::uint8_t*>(fields) + sizeof fields);
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(&scale),
                   reinterpret_cast<const std::uint8_t*>(&scale) + sizeof scale);
    }
    out.resize(length);
    return out;
}

std::vector<std::uint8_t> makeImage(std::size_t length, std::mt19937& rng)
{
    std::vector<std::uint8_t> out(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Rows are 1024 bytes wide, so a 256 KiB part has 256 of them.
        std::size_t x = i % 1024, y = i / 1024;
        double v = 128 + 60 * std::sin(static_cast<double>(x) / 40.0) + 40 * std::cos(static_cast<double>(y) / 25.0);
        // The waves stay within 28 to 228 and the noise adds -4 to 4, so the clamp matters only if
        // those amplitudes grow. The draw becomes a double before 4 is taken off, as an unsigned
        // subtraction would wrap.
        out[i] = static_cast<std::uint8_t>(std::clamp(v + static_cast<double>(rng() % 9) - 4, 0.0, 255.0));
    }
    return out;
}

// Built on first use and then shared, so both decoders work on identical bytes and generation
// stays out of the timed loops.
const std::vector<std::uint8_t>& sampleData()
{
    static const std::vector<std::uint8_t> data = [] {
        // A fixed seed repeats the same data on every run, which keeps the figures comparable.
        std::mt19937 rng(2024);
        std::vector<std::uint8_t> all;
        for (int round = 0; round < 4; ++round) {
            // Braced lists are evaluated left to right, so the three makers draw from `rng` in a
            // fixed order; reordering them changes the data.
            for (auto part : {makeText(512 * 1024, rng), makeTable(256 * 1024, rng), makeImage(256 * 1024, rng)})
                all.insert(all.end(), part.begin(), part.end());
        }
        return all; // 4 MiB
    }();
    return data;
}

void BM_BlockHuffmanDecode(benchmark::State& state)
{
    const auto& data = sampleData();
    std::vector<std::uint8_t> stream = packwriter::encodeBlockStream(data.data(), data.size(), 128 * 1024);
    std::vector<std::uint8_t> out(data.size());
    for (auto _ : state) {
        std::size_t written = 0;
        // A new decoder is made for each pass, so its construction is part of the measured time.
        CDivideHuffman().decode(stream.data(), stream.size(), out.data(), out.size(), &written);
        benchmark::DoNotOptimize(out.data());
    }
    // Comparing after the loop keeps the check out of the timing.
    if (out != data)
        state.SkipWithError("the decoded bytes differ from the data");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    // Encoded size over original size: lower means better compression.
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_BlockHuffmanDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state)
{
    const auto& data = sampleData();
    // `bound` goes in as the buffer's capacity and comes back from compress2 as the size written,
    // to which the stream is then cut.
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> stream(bound);
    compress2(stream.data(), &bound, data.data(), static_cast<uLong>(data.size()), static_cast<int>(state.range(0)));
    stream.resize(bound);
    std::vector<std::uint8_t> out(data.size());
    for (auto _ : state) {
        // uncompress overwrites `length` with the size it produced, so the capacity is set again
        // for each pass.
        uLongf length = static_cast<uLongf>(out.size());
        uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (out != data)
        state.SkipWithError("the inflated bytes differ from the data");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(data.size());
}
// Level 1 (fast, few matches) and level 6 (zlib's default).
BENCHMARK(BM_ZlibInflate)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// Gives 40, for example, the name "Vorlanth/MapData03/Map000040.DAT", as 40 % 37 is 3. The writer
// and the lookups both take their names from here, so they have to agree.
std::string nameOf(std::int64_t i)
{
    char name[64];
    std::snprintf(name, sizeof name, "Vorlanth/MapData%02d/Map%06lld.DAT", static_cast<int>(i % 37),
                  static_cast<long long>(i));
    return name;
}

// The decoded index of an archive of `count` empty files, written and
// decoded the way a mount does.
std::vector<std::uint8_t> indexOf(std::int64_t count)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/vorlanth-bench-pack-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return {};
    std::filesystem::path folder = pattern;
    packwriter::Options options;
    options.compress = false;
    packwriter::PackWriter writer(folder, "BENCH", options);
    for (std::int64_t i = 0; i < count; ++i)
        writer.add(nameOf(i), {});
    // The archive is read back from disk below, so it has to be finished first.
    writer.finish();
    std::ifstream in(folder / "BENCH.cpk", std::ios::binary);
    // The braces make this a variable; with parentheses it could be parsed as a function
    // declaration.
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With an error code, remove_all reports a failed clean-up here instead of throwing, and the
    // benchmark goes on.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::unique_ptr<std::uint8_t[]> index;
    std::size_t length = 0;
    if (!packDecodeIndex(file.data(), file.size(), index, length))
        return {};
    // Copies the bytes out, since `index` frees its buffer on return.
    return {index.get(), index.get() + length};
}

void BM_PathLookup(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    std::vector<std::uint8_t> index = indexOf(count);
    std::vector<std::string> paths;
    std::mt19937 rng(7);
    // Picks 4,096 paths at random, repeats allowed, before timing starts. Each has a leading slash
    // that the names given to the writer lack.
    for (int i = 0; i < 4096; ++i)
        paths.push_back("/" + nameOf(static_cast<std::int64_t>(rng() % static_cast<std::uint32_t>(count))));
    std::size_t next = 0, found = 0;
    for (auto _ : state) {
        std::uint32_t id = 0;
        found += packIndexLookup(index.data(), index.size(), paths[next], &id);
        next = (next + 1) % paths.size();
    }
    // Each successful lookup adds one, so a single miss makes the totals differ.
    if (found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a path was not found");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PathLookup)->Arg(1000)->Arg(20000)->Arg(100000);

} // namespace
