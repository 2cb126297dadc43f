// tests/tool/process.cpp: implements process.hpp with posix_spawn.
#include "tests/tool/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

// Starts one child process and blocks until it ends. The argument and environment arrays come
// first, as null-terminated lists of pointers into strings that must outlive the spawn; then a
// list of file actions wires up descriptors 0 to 2; posix_spawn takes all three, and waitpid
// collects the status. Failing to start or to wait throws std::system_error, so a returned number
// always describes a child that ran.
extern char** environ;

namespace mirev::test {

namespace {

// Signal deaths are reported the way shells report them.
constexpr int SignalExitBase = 128;

// Ties the destroy call to scope, so the throw after a failed posix_spawn releases the list as
// well. Copying is deleted because two owners would destroy one list twice.
class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&Actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&Actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &Actions; }

  private:
    posix_spawn_file_actions_t Actions{};
};

}  // namespace

int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               int standardOutput, int standardError, const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // A variable of `environment` replaces the inherited one of the same name: with
    // two, the child's getenv would see the inherited one first.
    const auto overridden = [&environment](std::string_view entry) {
        // The name keeps its '=', so an entry HOME=/x is replaced by HOME=/y but not by
        // HOMEDIR=/y.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        for (const auto& e : environment) {
            if (std::string_view(e).starts_with(name)) return true;
        }
        return false;
    };
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!overridden(*entry)) envp.push_back(*entry);
    }
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.Get(), standardOutput, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), standardError, STDERR_FILENO);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the exception is built from rc and not from
    // errno.
    if (const int rc =
            posix_spawn(&pid, executable.c_str(), actions.Get(), nullptr, argv.data(), envp.data());
        rc != 0) {
        throw std::system_error(rc, std::generic_category(), "posix_spawn " + executable);
    }
    int status = 0;
    // A signal handled in this process can interrupt the wait while the child still runs; EINTR
    // therefore means wait again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    // The exit code is defined only for a normal exit, so the signal case comes first: SIGKILL, 9,
    // gives 137.
    if (WIFSIGNALED(status)) return SignalExitBase + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace mirev::test
