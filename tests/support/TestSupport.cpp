/*
 * Gives the tests temporary folders, repeatable bytes, polling, file access and child programs. A
 * child's output goes to two files in its own temporary folder, and they are read back only after
 * the child has been reaped. runProcess is a ChildProcess that is waited for at once, so both ways
 * of starting a program share spawn and collect. Fork, wait status and the ended flag meet in
 * ChildProcess, whose calls depend on the child being reaped once.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlanth-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        std::abort();
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::vector<std::uint8_t> patternedBytes(std::size_t length, std::uint32_t seed)
{
    std::vector<std::uint8_t> data(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The product wraps modulo 2^32. The top byte is taken because the low bits of such a
        // sequence repeat after short periods. Seed 0 first gives 1013904223, whose top byte is
        // 60.
        seed = seed * 1664525u + 1013904223u;
        data[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return data;
}

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

bool waitFor(const std::function<bool()>& condition, double seconds)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero seconds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::filesystem::path windowFixture(const char* name)
{
    const char* sourceDir = std::getenv("VORLANTH_SOURCE_DIR");
    // An empty variable counts as unset.
    if (sourceDir == nullptr || *sourceDir == '\0')
        return name;
    return std::filesystem::path(sourceDir) / "tests" / "SystemLayer" / "window" / "fixtures" / name;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty vector, the same result as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // An error in making the folders is not reported here; the open below then fails and the
    // result is false.
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeFile(const std::filesystem::path& path, const std::string& text)
{
    return writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

namespace {

std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Zero is the end of the file and a negative value an error; both end the loop and keep
        // what was read so far.
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

} // namespace

namespace {

// Forks and execs argv in workingDirectory with its output going to files
// in captureFolder (a chatty child can never block on a full pipe).
int spawn(const std::vector<std::string>& argv, const std::filesystem::path& workingDirectory,
          const std::vector<std::string>& extraEnvironment, const std::filesystem::path& captureFolder)
{
    std::string outPath = (captureFolder / "stdout").string();
    std::string errPath = (captureFolder / "stderr").string();
    pid_t pid = ::fork();
    // The parent leaves here with the child's pid, or with -1 when fork failed, which started()
    // reports as false.
    if (pid != 0)
        return pid;
    // Opened before chdir, so a relative capture path still resolves against the parent's
    // directory.
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit code 127 stands for a failed setup as well as a failed exec. _exit skips the exit
    // handlers and the stdio buffers copied from the test process, which would otherwise be
    // flushed twice.
    if (out < 0 || err < 0 || ::chdir(workingDirectory.c_str()) != 0)
        ::_exit(127);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const auto& entry : extraEnvironment) {
        // Only the first equals sign splits, so "A=b=c" sets A to "b=c", and "A=" sets A to an
        // empty value.
        auto equals = entry.find('=');
        if (equals != std::string::npos)
            ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        else
            ::unsetenv(entry.c_str());
    }
    // execv wants a null-terminated array of pointers and does not search PATH. A relative argv[0]
    // is resolved from workingDirectory, since chdir has already happened.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Turns a wait status into a result: an exit with 3 gives 3, and a death by SIGKILL gives -9. An
// output file that cannot be opened leaves its text empty.
ProcessResult collect(int status, const std::filesystem::path& captureFolder)
{
    ProcessResult result;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = -WTERMSIG(status);
    int out = ::open((captureFolder / "stdout").c_str(), O_RDONLY);
    int err = ::open((captureFolder / "stderr").c_str(), O_RDONLY);
    if (out >= 0) {
        result.standardOutput = drain(out);
        ::close(out);
    }
    if (err >= 0) {
        result.standardError = drain(err);
        ::close(err);
    }
    return result;
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingDirectory,
                         const std::vector<std::string>& extraEnvironment)
{
    ChildProcess child(argv, workingDirectory, extraEnvironment);
    // The result is built before child is destroyed, and with it the folder that holds the output.
    return child.wait();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workingDirectory,
                           const std::vector<std::string>& extraEnvironment)
    : pid_(spawn(argv, workingDirectory, extraEnvironment, capture_.path()))
{
}

ChildProcess::~ChildProcess()
{
    if (started() && running()) {
        ::kill(pid_, SIGKILL);
        // Reaps the killed child so that no zombie stays behind; capture_ is removed only after
        // this body.
        wait();
    }
}

bool ChildProcess::running()
{
    if (!started() || ended_)
        return false;
    // WNOHANG returns 0 while the child runs. Once it returns the pid the child is reaped and
    // status_ is final, so ended_ must stop further waitpid calls.
    pid_t got = ::waitpid(pid_, &status_, WNOHANG);
    if (got == pid_)
        ended_ = true;
    return !ended_;
}

void ChildProcess::signal(int number)
{
    // After reaping, the system may give the pid to another process, so no signal is sent then.
    if (started() && !ended_)
        ::kill(pid_, number);
}

ProcessResult ChildProcess::wait()
{
    if (!started())
        return {};
    // The loop repeats a waitpid that a signal interrupted. If running() already reaped the child,
    // it is skipped and the stored status is used.
    while (!ended_) {
        if (::waitpid(pid_, &status_, 0) == pid_)
            ended_ = true;
    }
    return collect(status_, capture_.path());
}

} // namespace testsupport
