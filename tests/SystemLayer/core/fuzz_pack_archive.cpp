// Fuzzes the pack archive reader and its Huffman decoder with damaged bytes.
// The first input byte picks what the rest is:
//   0  a block-Huffman stream, decoded whole and block by block;
//   1  volume 0 of an archive whose index is fixed and well formed, naming
//      entries inside and outside that volume;
//   2  u32 index length, the index file, then the bytes of volume 0.
// Every file found is opened and read whole, in chunks and after seeks.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Huffman.h"
#include "SystemLayer/core/PackArchive.h"
#include "support/PackFixtures.h"

namespace {

// Reads of files larger than this are skipped: a damaged entry may claim
// gigabytes, and buffers that size only slow the fuzzer down.
constexpr std::uint32_t kReadLimit = 1u << 20;
constexpr std::uint32_t kIndexLimit = 2u << 20;

std::string folder;
// Mounted once: mode 1 replaces only its volume between runs.
PackArchive* fixedArchive = nullptr;

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void exercise(PackArchive& pack, const char* path, std::uint32_t chunk)
{
    int handle = -1;
    if (!pack.open(path, &handle))
        return;
    std::uint32_t size = 0, got = 0, position = 0;
    pack.getSize(handle, &size);
    if (size <= kReadLimit) {
        std::vector<std::uint8_t> whole(size);
        pack.read(handle, whole.data(), size, &got);
        std::vector<std::uint8_t> part(chunk);
        pack.seek(handle, 0);
        for (int i = 0; i < 64 && pack.read(handle, part.data(), chunk, &got) && got != 0; ++i) {
        }
        pack.seek(handle, size / 3);
        pack.read(handle, part.data(), chunk, &got);
        pack.seek(handle, size + 1);
        pack.read(handle, part.data(), chunk, &got);
        pack.tell(handle, &position);
    }
    pack.close(handle);
}

void fuzzStream(const std::uint8_t* data, std::size_t size)
{
    static std::vector<std::uint8_t> out(1u << 20);
    std::size_t written = 0;
    CDivideHuffman().decode(data, size, out.data(), out.size(), &written);
    CDivideHuffman::Header header;
    if (!CDivideHuffman::readHeader(data, size, size, header))
        return;
    for (std::uint32_t i = 0; i < header.blockCount && i < 16; ++i) {
        HuffmanBlock block = CDivideHuffman::blockRecord(data, i);
        if (CDivideHuffman::blockInside(header, block, size) && block.decodedLength <= out.size())
            CDivideHuffman().decodeBlock(block, data + header.dataOffset + block.offset, out.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/vorlanth-fuzz-pack-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    std::vector<std::uint8_t> fixedIndex = testsupport::indexFile(testsupport::decodedIndex({
        {"a", 0x00000000},
        {"b", 0x00000001},
        {"c", 0x00000002},
        {"d", 0x00000007},
        {"e", 0x00010000},
    }));
    writeBytes(folder + "/FIXED.cpk", fixedIndex.data(), fixedIndex.size());
    fixedArchive = new PackArchive();
    fixedArchive->mount((folder + "/FIXED").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::uint8_t mode = data[0] % 3;
    const std::uint8_t* rest = data + 1;
    std::size_t restSize = size - 1;
    if (mode == 0) {
        fuzzStream(rest, restSize);
        return 0;
    }

    const std::string base = folder + (mode == 1 ? "/FIXED" : "/FUZZ");
    const std::uint8_t* volume = rest;
    std::size_t volumeSize = restSize;
    if (mode == 2) {
        if (restSize < 4)
            return 0;
        std::uint32_t indexSize = bytes::load_le32(rest);
        if (indexSize > restSize - 4)
            return 0;
        const std::uint8_t* index = rest + 4;
        // Skip indexes that claim more than the limit once decoded.
        if (indexSize >= 12 && bytes::load_le32(index + 8) > kIndexLimit)
            return 0;
        writeBytes(base + ".cpk", index, indexSize);
        volume = index + indexSize;
        volumeSize = restSize - 4 - indexSize;
    }
    writeBytes(base + "00000.pac", volume, volumeSize);

    std::uint32_t chunk = 1 + (size % 5000);
    if (mode == 1) {
        for (const char* name : {"a", "b", "c", "d", "e", "/A"})
            exercise(*fixedArchive, name, chunk);
        return 0;
    }
    PackArchive pack;
    pack.mount(base.c_str());
    // Every name of the fuzzed index (the first 64).
    std::vector<std::uint8_t> file(rest + 4, rest + 4 + bytes::load_le32(rest));
    std::unique_ptr<std::uint8_t[]> decoded;
    std::size_t length = 0;
    if (!packDecodeIndex(file.data(), file.size(), decoded, length))
        return 0;
    for (std::size_t at = pack::kNameEntriesOffset, n = 0; n < 64 && pack::kIndexEntrySize <= length - at;
         at += pack::kIndexEntrySize, ++n) {
        char name[pack::kPathSize];
        std::memcpy(name, decoded.get() + at, sizeof name - 1);
        name[sizeof name - 1] = '\0';
        exercise(pack, name, chunk);
    }
    return 0;
}
