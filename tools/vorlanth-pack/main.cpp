// vorlanth-pack: builds pack archives from a folder and looks inside them.
//
//   vorlanth-pack create OUT_DIR NAME SRC_DIR [--store]
//       writes OUT_DIR/NAME.cpk and its volumes from every file under SRC_DIR;
//       archive paths are the relative paths with '/', file names are taken
//       as UTF-8 and stored in code page 932; block-Huffman coded unless
//       --store
//   vorlanth-pack list INDEX.cpk
//       one line per file: its archive path (UTF-8), a tab, its size
//   vorlanth-pack extract INDEX.cpk PATH OUT_FILE
//       writes that file's bytes
//
// Any failure (a damaged or unreadable archive, a missing path, a file that
// cannot be read or written) is one line on stderr and exit code 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PackWriter.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/PackArchive.h"

namespace {

// Returns the exit code itself, so a caller can report and leave in one statement, and main passes
// the value on.
int failure(const std::string& message)
{
    std::fprintf(stderr, "vorlanth-pack: %s\n", message.c_str());
    return 1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: vorlanth-pack create OUT_DIR NAME SRC_DIR [--store]\n"
                 "       vorlanth-pack list INDEX.cpk\n"
                 "       vorlanth-pack extract INDEX.cpk PATH OUT_FILE\n");
    return 1;
}

// Replaces whatever out held. An empty file gives an empty vector and still counts as read.
bool readWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// "data/GAME.cpk" -> "data/GAME"; false without the ending.
bool baseOf(const std::string& index, std::string& base)
{
    // Without this check size() - 4 would wrap around for a shorter name such as "a.c".
    if (index.size() < 4)
        return false;
    std::string ending = index.substr(index.size() - 4);
    // Only the two uniform spellings pass; "GAME.Cpk" is refused.
    if (ending != ".cpk" && ending != ".CPK")
        return false;
    base = index.substr(0, index.size() - 4);
    return true;
}

// A stored name for people: separators back to '/' (not the trail bytes of
// double-byte characters), then UTF-8.
bool displayName(std::string_view stored, std::string& out)
{
    std::string slashed;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        auto byte = static_cast<std::uint8_t>(stored[i]);
        bool lead = platform::isCp932LeadByte(byte);
        // The second byte of a double-byte character can be 0x5C, the value of a backslash. The
        // pair 0x83 0x5C is therefore copied whole, or the character would be torn apart. A lead
        // byte with nothing after it takes the other branch and is left for the conversion below
        // to judge.
        if (lead && i + 1 < stored.size()) {
            slashed += stored[i];
            slashed += stored[++i];
        } else {
            slashed += byte == '\\' ? '/' : stored[i];
        }
    }
    return platform::cp932ToUtf8(slashed, out);
}

int create(const std::filesystem::path& outDir, const std::string& name, const std::filesystem::path& source,
           bool store)
{
    std::error_code error;
    if (!std::filesystem::is_directory(source, error))
        return failure("not a folder: " + source.string());
    std::vector<std::filesystem::path> files;
    // increment(error) stands in for ++, which would throw. A failed step also ends the loop, so
    // the check after it is what tells a read error from the normal end.
    for (std::filesystem::recursive_directory_iterator it(source, error), end; !error && it != end;
         it.increment(error)) {
        // Folders are walked but not recorded, so an empty one leaves no trace in the archive.
        if (it->is_regular_file(error))
            files.push_back(it->path().lexically_relative(source));
    }
    if (error)
        return failure("cannot read the folder " + source.string() + ": " + error.message());
    // Directory iteration has no specified order; sorting hands the writer the same sequence for
    // the same set of paths.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.generic_string() < b.generic_string(); });

    packwriter::Options options;
    options.compress = !store;
    packwriter::PackWriter writer(outDir, name, options);
    for (const std::filesystem::path& relative : files) {
        std::string archivePath;
        if (!platform::utf8ToCp932(relative.generic_string(), archivePath))
            return failure("file name not representable in code page 932: " + relative.generic_string());
        std::vector<std::uint8_t> data;
        if (!readWhole(source / relative, data))
            return failure("cannot read " + (source / relative).string());
        if (!writer.add(archivePath, data))
            return failure(writer.error());
    }
    // Comes once, after the last add; each earlier failure returns without reaching it.
    if (!writer.finish())
        return failure(writer.error());
    return 0;
}

// Names come from the decoded index and sizes from the mounted archive, so listing also checks
// that each name can be opened.
int list(const std::string& index)
{
    std::string base;
    if (!baseOf(index, base))
        return failure("an index file name ends in .cpk: " + index);
    std::vector<std::uint8_t> file;
    if (!readWhole(index, file))
        return failure("cannot read " + index);
    std::unique_ptr<std::uint8_t[]> decoded;
    std::size_t length = 0;
    if (!packDecodeIndex(file.data(), file.size(), decoded, length))
        return failure("damaged index: " + index);

    PackArchive archive;
    archive.mount(base.c_str());
    BinaryReader names(decoded.get(), length, index);
    names.seek(pack::kNameEntriesOffset);
    std::vector<std::string> lines;
    // A tail shorter than one entry ends the loop and is not read as a name.
    while (names.remaining() >= pack::kIndexEntrySize) {
        std::string_view stored = names.fixedString(pack::kIndexEntryIdOffset);
        names.skip(4);
        // One check covers both reads above and comes before the name is used.
        if (!names.ok())
            return failure("damaged index: a name is not terminated in " + index);
        int handle = -1;
        std::uint32_t size = 0;
        // A string_view need not end in a null, so the name is copied before it is passed as a C
        // string. The lookup uses the stored bytes, not the display form.
        bool opened = archive.open(std::string(stored).c_str(), &handle);
        if (!opened || !archive.getSize(handle, &size))
            return failure("damaged archive: " + std::string(stored) + " cannot be opened in " + index);
        archive.close(handle);
        std::string shown;
        if (!displayName(stored, shown))
            return failure("damaged index: a name is not code page 932 text in " + index);
        // Lines are held back until the whole index has been walked, so a damaged archive prints
        // no partial list.
        lines.push_back(shown + "\t" + std::to_string(size));
    }
    // The tab sorts below printable characters, so "a" with its size comes before "a.txt".
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}

int extract(const std::string& index, const std::string& path, const std::filesystem::path& outFile)
{
    std::string base;
    if (!baseOf(index, base))
        return failure("an index file name ends in .cpk: " + index);
    PackArchive archive;
    archive.mount(base.c_str());
    // Asked before the lookup, so that an unreadable index is not reported as a missing path.
    if (!archive.hasIndex())
        return failure("cannot read the archive index " + index);
    std::string archivePath;
    // The same conversion as in create, so a path typed in UTF-8 becomes the bytes that were given
    // to the writer.
    if (!platform::utf8ToCp932(path, archivePath))
        return failure("path not representable in code page 932: " + path);
    int handle = -1;
    std::uint32_t size = 0;
    if (!archive.open(archivePath.c_str(), &handle) || !archive.getSize(handle, &size))
        return failure("no file " + path + " in " + index);
    std::vector<std::uint8_t> data(size);
    std::uint32_t got = 0;
    // A read that succeeds but delivers fewer bytes than getSize promised also counts as damage.
    if (!archive.read(handle, data.data(), size, &got) || got != size)
        return failure("damaged archive: " + path + " cannot be read from " + index);
    archive.close(handle);
    // Opened only once all bytes are in memory: truncating earlier would destroy an existing file
    // even when the extraction fails.
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is tested
    // afterwards for that reason.
    out.close();
    if (!out)
        return failure("cannot write " + outFile.string());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // The fifth argument has already been compared with --store here, so the count alone can serve
    // as the flag below. Any other fifth word falls through to the usage text.
    if (args.size() >= 4 && args[0] == "create" && (args.size() == 4 || (args.size() == 5 && args[4] == "--store")))
        return create(args[1], args[2], args[3], args.size() == 5);
    if (args.size() == 2 && args[0] == "list")
        return list(args[1]);
    if (args.size() == 4 && args[0] == "extract")
        return extract(args[1], args[2], args[3]);
    return usage();
}
