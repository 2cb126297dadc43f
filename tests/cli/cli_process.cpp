// tests/cli/cli_process.cpp: implements RunCli, RunCliOnTerminal and ScratchDir.
// Private: the environment filter and file helpers.
#include "cli_process.hpp"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Starts the regexpr executable, or a shell that can find it, as a child process and collects its
// exit code and output in an Outcome. RunCli, RunCliIn and RunShell go through Spawn, which
// redirects the standard streams to files in a ScratchDir and reads them back after the child
// ends. The discarding and terminal runs launch the child themselves, one for peak memory and one
// for a pseudo-terminal. Each run builds its argument and environment strings first and reaps its
// child through ExitCodeOf.
extern char** environ;

namespace cli_test {

namespace {

// The equals sign belongs to the prefix, so a variable whose name merely begins with NO_COLOR
// stays in the environment.
constexpr std::string_view NoColourPrefix = "NO_COLOR=";
// The colours of the person running the tests are not the ones the tests expect.
constexpr std::string_view GrepColoursPrefix = "GREP_COLORS=";

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The current environment without NO_COLOR and GREP_COLORS, plus NO_COLOR=value
// when given.
std::vector<std::string> ChildEnvironment(const char* noColour) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with(NoColourPrefix) && !text.starts_with(GrepColoursPrefix)) {
            env.emplace_back(*entry);
        }
    }
    if (noColour != nullptr) env.push_back(std::string(NoColourPrefix) + noColour);
    return env;
}

// The pointers borrow from the strings, which must outlive the result and stay unchanged while it
// is in use. The closing null is how exec and spawn calls find the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> Argv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{REGEXPR_CLI_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Waits for the child; its exit code, or 128 + the signal that ended it.
int ExitCodeOf(pid_t pid, long* peakKilobytes = nullptr) {
    int status = 0;
    rusage usage{};
    // A signal caught by the test process can interrupt the wait, which is then simply repeated;
    // other errors throw.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("wait4 failed");
    }
    if (peakKilobytes != nullptr) *peakKilobytes = usage.ru_maxrss;
    // A child that exits with 2 gives 2; one killed by SIGSEGV, signal 11 on Linux, gives 128 + 11
    // = 139, as a shell reports it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "regexpr-cli-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // afterwards holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Root = pattern;
}

ScratchDir::~ScratchDir() {
    // The overload taking an error code reports failure without throwing, since an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

std::string ScratchDir::Write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = Root / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

Outcome RunCli(const std::vector<std::string>& args, std::string_view input) {
    return RunCliIn({}, args, input);
}

namespace {

// Runs `program` in `folder` (the current one when empty) with standard input from
// `inPath` and standard output and error into files; `mergeErr` sends standard
// error to the same file as standard output, in the order written.
Outcome Spawn(const char* program, std::vector<std::string> argv, std::vector<std::string> env,
              const std::filesystem::path& folder, std::string_view input, bool mergeErr) {
    // Must live until both files have been read back, because its destructor deletes them.
    const ScratchDir streams;
    const std::string inPath = streams.Write("stdin", input);
    const std::string outPath = (streams.Path() / "stdout").string();
    const std::string errPath = (streams.Path() / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (mergeErr) {
        // Duplicating the descriptor makes both streams share one file offset. Opening the same
        // path twice would give each its own offset, and they would overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // File actions run in the order added, so the streams are opened before the folder changes and
    // a relative temporary path still resolves from the parent's folder.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program, &actions, nullptr, Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so it is that value and not errno that is
    // turned into text.
    if (spawned != 0)
        throw std::runtime_error("posix_spawn failed: " + std::string(std::strerror(spawned)));

    Outcome outcome;
    // Waiting comes before reading, as the output files are complete only once the child has
    // ended.
    outcome.ExitCode = ExitCodeOf(pid);
    outcome.Out = ReadFile(outPath);
    if (!mergeErr) outcome.Err = ReadFile(errPath);
    return outcome;
}

}  // namespace

Outcome RunCliIn(const std::filesystem::path& folder, const std::vector<std::string>& args,
                 std::string_view input) {
    return Spawn(REGEXPR_CLI_EXECUTABLE, Argv(args), ChildEnvironment(nullptr), folder, input,
                 false);
}

Outcome RunCliDiscardingOutput(const std::vector<std::string>& args) {
    std::vector<std::string> argv = Argv(args);
    std::vector<std::string> env = ChildEnvironment(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, REGEXPR_CLI_EXECUTABLE, &actions, nullptr,
                                    Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("posix_spawn failed: " + std::string(std::strerror(spawned)));
    Outcome outcome;
    // Only this run asks for the peak; the others leave PeakKilobytes at 0.
    outcome.ExitCode = ExitCodeOf(pid, &outcome.PeakKilobytes);
    return outcome;
}

Outcome RunShell(const std::filesystem::path& folder, const std::string& command) {
    constexpr std::string_view PathPrefix = "PATH=";
    std::vector<std::string> env = ChildEnvironment(nullptr);
    const std::string programFolder =
        std::filesystem::path(REGEXPR_CLI_EXECUTABLE).parent_path().string();
    bool pathSet = false;
    for (std::string& entry : env) {
        if (entry.substr(0, PathPrefix.size()) != PathPrefix) continue;
        // PATH=/usr/bin becomes PATH=programFolder:/usr/bin, so the built regexpr is found before
        // an installed one.
        entry.insert(PathPrefix.size(), programFolder + ':');
        pathSet = true;
    }
    if (!pathSet) env.push_back(std::string(PathPrefix) + programFolder + ":/usr/bin:/bin");
    return Spawn("/bin/sh", {"/bin/sh", "-c", command}, std::move(env), folder, {}, true);
}

Outcome RunCliOnTerminal(const std::vector<std::string>& args, const char* noColour) {
    std::vector<std::string> argv = Argv(args);
    std::vector<std::string> env = ChildEnvironment(noColour);
    // The arrays are built before the fork, leaving the child nothing to allocate between fork and
    // exec.
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // Raw mode is set in the child before execve, so it already holds for the first byte
        // written; otherwise the terminal would turn each \n into \r\n.
        termios mode{};
        tcgetattr(STDIN_FILENO, &mode);
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        execve(REGEXPR_CLI_EXECUTABLE, argvPointers.data(), envPointers.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which would otherwise run or be flushed twice.
        _exit(127);
    }
    Outcome outcome;
    char buffer[4096];
    for (;;) {
        // The terminal is drained before the wait: its buffer is limited, and a child blocked on a
        // full one would never exit.
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            outcome.Out.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed the terminal
        }
    }
    close(master);
    outcome.ExitCode = ExitCodeOf(pid);
    return outcome;
}

std::string Printable(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& arg : args) {
        if (!out.empty()) out += ' ';
        for (const char ch : arg) {
            // Where char is signed, byte E9 would be negative and print as <FFFFFFE9>; the cast
            // keeps it at <E9>.
            const auto byte = static_cast<unsigned char>(ch);
            // The blank 0x20 is excluded too, so the single argument "a b" shows as a<20>b while
            // two arguments show as a b.
            if (byte > 0x20 && byte < 0x7F) {
                out += ch;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02X>", byte);
                out += hex;
            }
        }
    }
    return out;
}

}  // namespace cli_test
