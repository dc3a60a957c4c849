// Replays fuzz inputs without libFuzzer: every file named on the command line
// after the target's name, or found in a folder named there, goes through the
// target's LLVMFuzzerTestOneInput once. The ordinary test build uses this so
// each target's corpus (seeds plus every crash ever found) runs as a
// regression test.
//   fuzz_replay TARGET FILE-OR-FOLDER...
#include "FuzzReplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void runOne(const FuzzReplayTarget& target, const std::vector<std::uint8_t>& bytes)
{
    // An empty vector's data() may be null; libFuzzer never passes null.
    static const std::uint8_t empty = 0;
    target.run(bytes.empty() ? &empty : bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    const FuzzReplayTarget* found = nullptr;
    for (std::size_t i = 0; argc > 1 && i < kFuzzReplayTargetCount; ++i)
        if (std::string(kFuzzReplayTargets[i].name) == argv[1])
            found = &kFuzzReplayTargets[i];
    if (found == nullptr) {
        std::fprintf(stderr, "fuzz replay: name a target first:");
        for (std::size_t i = 0; i < kFuzzReplayTargetCount; ++i)
            std::fprintf(stderr, " %s", kFuzzReplayTargets[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const FuzzReplayTarget& target = *found;
    // The target sees the command line as its own program would: the
    // program's name, then the inputs.
    argv[1] = argv[0];
    ++argv;
    --argc;
    if (target.initialize != nullptr)
        target.initialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());

    runOne(target, {}); // the empty input is always worth one run
    for (const auto& path : inputs)
        runOne(target, readWhole(path));
    std::printf("fuzz replay: %s: %zu inputs ran clean\n", target.name, inputs.size() + 1);
    return 0;
}
