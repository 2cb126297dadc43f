// tests/hostile/child_process.cpp: process and sandbox handling for the tool tests.
// Exports what child_process.hpp declares.
#include "tests/hostile/child_process.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hostile {

namespace {

// Exit code of a child whose exec failed: tells the test the binary is missing.
constexpr int ExecFailedExitCode = 127;

// Reads errno, so it must be called directly after the failing call, before anything else can
// change it.
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// Forks with both output streams on one pipe, reads that pipe to its end, and only then reaps the
// child. Waiting first could hang: a child that fills the pipe blocks until someone reads.
ChildResult RunChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // Both pipe ends close at exec, while the copies made by dup2 do not carry the flag. The
    // program thus keeps the pipe only as its standard output and standard error.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) ThrowErrno("pipe2");
    std::vector<std::string> strings{program.string()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into `strings`, so they are taken after its last insertion, which could
    // have moved the texts. All of this is built before the fork because the child may not
    // allocate.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) ThrowErrno("fork");
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
            ::dup2(pipeEnds[1], STDOUT_FILENO) < 0 || ::dup2(pipeEnds[1], STDERR_FILENO) < 0) {
            ::_exit(ExecFailedExitCode);
        }
        ::execv(argv[0], argv.data());
        ::_exit(ExecFailedExitCode);
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    // Reading ends with 0 once no write end is open any more, which is why the parent closes its
    // own first. An interrupted read is repeated; other errors end the loop.
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            result.Console.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 also fills in the child's resource usage, from which the peak memory is taken.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) ThrowErrno("wait4");
    }
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
    result.PeakMemoryKiB = usage.ru_maxrss;
    return result;
}

ToolSandbox::ToolSandbox(const std::filesystem::path& toolBinary) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "regexpr-hostile-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` holds the name of the real
    // directory afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) ThrowErrno("mkdtemp");
    // The tool reports its directory as the system resolves it.
    Root = std::filesystem::canonical(pattern);
    std::filesystem::copy_file(toolBinary, Tool());
    std::filesystem::create_directory(Config());
}

ToolSandbox::~ToolSandbox() {
    // The mount has to go before the tree is removed, since a mount point cannot be deleted.
    // MNT_DETACH works even while the filesystem is busy, and the error code keeps remove_all from
    // throwing out of the destructor.
    if (Mounted) ::umount2(Config().c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

ChildResult ToolSandbox::Run(const std::string& expression) const {
    return RunChild(Tool(), {expression});
}

bool ToolSandbox::MountSmallFilesystemOnConfig(size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    // The result is kept so that the destructor unmounts only what was mounted. A refusal is
    // returned as false, not thrown, which lets the caller decide.
    Mounted = ::mount("tmpfs", Config().c_str(), "tmpfs", 0, options.c_str()) == 0;
    return Mounted;
}

}  // namespace hostile
