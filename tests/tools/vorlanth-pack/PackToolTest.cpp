/*
 * Runs the built packing tool as a child process and checks what its user sees: exit code, output,
 * error text and the files left on disk. One test packs a source tree, lists it and extracts it
 * again; the other feeds the tool broken inputs, several of them derived from one good archive.
 * Both start from the same tree, each in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BuiltProgram.h"
#include "support/TestSupport.h"

using testsupport::runProcess;
using testsupport::TempDir;

namespace {

testsupport::ProcessResult tool(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    std::vector<std::string> argv = {testsupport::builtProgram("VORLANTH_PACK_TOOL")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, folder);
}

// A source folder: nested folders, an empty file, a Japanese name (UTF-8 on
// disk) and a file of a few blocks.
void writeSource(const std::filesystem::path& source)
{
    testsupport::writeFile(source / "vorlanth/MapData/map001.dat", std::string("MAP 0123456789"));
    testsupport::writeFile(source / "empty.bin", std::vector<std::uint8_t>{});
    testsupport::writeFile(source / "表/ソース.txt", std::string("shift-jis name"));
    std::vector<std::uint8_t> big(300000);
    // i * 7 alone repeats every 256 bytes; the xor with i >> 9 changes the pattern every 512, so
    // neighbouring stretches of the file differ and a swapped pair of them would show.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    testsupport::writeFile(source / "big.dat", big);
}

} // namespace

TEST(PackTool, CreateListExtractRoundTrip)
{
    TempDir dir;
    writeSource(dir / "src");
    // An empty mode adds no argument. Both passes create into the same folder, so the second also
    // writes over an existing archive.
    for (const char* mode : {"", "--store"}) {
        std::vector<std::string> args = {"create", (dir / "out").string(), "GAME", (dir / "src").string()};
        if (*mode)
            args.push_back(mode);
        auto created = tool(args, dir.path());
        ASSERT_EQ(created.exitCode, 0) << created.standardError;

        auto listed = tool({"list", (dir / "out/GAME.cpk").string()}, dir.path());
        ASSERT_EQ(listed.exitCode, 0) << listed.standardError;
        // Stored names are normalised: lower case, and listed with '/'.
        EXPECT_EQ(listed.standardOutput, "big.dat\t300000\n"
                                         "empty.bin\t0\n"
                                         "vorlanth/mapdata/map001.dat\t14\n"
                                         "表/ソース.txt\t14\n");

        // The paths keep their source spelling, with capitals in MapData, so extract has to find
        // the lower-case stored name. empty.bin comes after big.dat into the same target, where
        // any leftover of the 300000 bytes would fail the comparison.
        for (const char* path : {"vorlanth/MapData/map001.dat", "表/ソース.txt", "big.dat", "empty.bin"}) {
            auto extracted = tool({"extract", (dir / "out/GAME.cpk").string(), path, (dir / "got").string()}, dir.path());
            ASSERT_EQ(extracted.exitCode, 0) << path << ": " << extracted.standardError;
            EXPECT_EQ(testsupport::readFile(dir / "got"), testsupport::readFile(dir / "src" / path)) << path;
        }
    }
}

TEST(PackTool, FailuresAreOneLineAndExitCodeOne)
{
    TempDir dir;
    writeSource(dir / "src");
    ASSERT_EQ(tool({"create", (dir / "out").string(), "GAME", (dir / "src").string()}, dir.path()).exitCode, 0);
    std::string index = (dir / "out/GAME.cpk").string();
    std::vector<std::uint8_t> good = testsupport::readFile(index);

    // A cut index, and a volume that is gone.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    testsupport::writeFile(dir / "cut/GAME.cpk", cut);
    // Only the index is copied, so the volumes it refers to are not beside it.
    std::filesystem::create_directories(dir / "novolume");
    std::filesystem::copy_file(index, dir / "novolume/GAME.cpk");
    testsupport::writeFile(dir / "emoji/\xF0\x9F\x98\x80.txt", std::string("not in code page 932"));

    struct Case {
        std::vector<std::string> args;
    };
    // list has to fail without its volume too, although it prints just names and sizes.
    // src/big.dat stands for a file that exists but is no index.
    const Case cases[] = {
        {{"list", (dir / "missing/GAME.cpk").string()}},
        {{"list", (dir / "cut/GAME.cpk").string()}},
        {{"list", (dir / "novolume/GAME.cpk").string()}},
        {{"list", (dir / "src/big.dat").string()}},
        {{"extract", index, "not/there.txt", (dir / "x").string()}},
        {{"extract", (dir / "cut/GAME.cpk").string(), "big.dat", (dir / "x").string()}},
        {{"extract", (dir / "novolume/GAME.cpk").string(), "big.dat", (dir / "x").string()}},
        {{"create", (dir / "out2").string(), "GAME", (dir / "nowhere").string()}},
        {{"create", (dir / "out3").string(), "GAME", (dir / "emoji").string()}},
    };
    for (const Case& c : cases) {
        auto result = tool(c.args, dir.path());
        std::string shown = c.args[0] + " " + c.args[1];
        EXPECT_EQ(result.exitCode, 1) << shown;
        // Exactly one newline is wanted: a silent failure counts 0, and a second message or a
        // longer usage text counts more.
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << shown << ": "
                                                                                              << result.standardError;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(result.standardError.rfind("vorlanth-pack: ", 0), 0u) << result.standardError;
    }
    EXPECT_EQ(tool({"unpack"}, dir.path()).exitCode, 1);
}
