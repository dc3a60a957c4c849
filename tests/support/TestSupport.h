// Small helpers shared by the test programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// length bytes of a fixed pseudo-random pattern (a linear congruential
// sequence from seed): data that no coding compresses by accident.
std::vector<std::uint8_t> patternedBytes(std::size_t length, std::uint32_t seed);

// The bytes of a text, without a terminator.
std::vector<std::uint8_t> bytesOf(std::string_view text);

// Polls the condition (every 200 microseconds) until it holds; false when it
// still does not after the given number of seconds. The default only stops a
// hang: frame tests on the software GL driver run a few frames a second on a
// machine busy with parallel builds, and must not fail for that.
bool waitFor(const std::function<bool()>& condition, double seconds = 120);

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// A file of the window tests' shared fixtures (tests/SystemLayer/window/
// fixtures), found through the source folder ctest names in the environment;
// the bare name when the program runs outside ctest.
std::filesystem::path windowFixture(const char* name);

// A byte buffer's length as the 32-bit sizes the game's loaders take.
inline std::int32_t lengthOf(const std::vector<std::uint8_t>& bytes)
{
    return static_cast<std::int32_t>(bytes.size());
}

inline constexpr std::uint32_t kMiB = 1u << 20;
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
bool writeFile(const std::filesystem::path& path, const std::string& text);

// Result of running a program to its end: exit code (or -signal) and output.
struct ProcessResult {
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

// Runs argv[0] with the given arguments in workingDirectory, with the extra
// environment entries ("NAME=value") added to the test's own; an entry
// "NAME" alone removes that variable.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingDirectory,
                         const std::vector<std::string>& extraEnvironment = {});

// A program running beside the test (started like runProcess). The
// destructor kills and reaps it if it still runs.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workingDirectory,
                 const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // True until the program has ended.
    bool running();
    void signal(int number);
    // Waits for the end; exit code (or -signal) and the output.
    ProcessResult wait();

private:
    TempDir capture_; // first: the output files must exist before the child starts
    int pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

} // namespace testsupport
