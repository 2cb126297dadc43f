// bench/child_search.cpp: implements child_search.hpp.
#include "child_search.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace bench {

// Runs one search in a child process; the child writes its outcome to a pipe.
Outcome Measure(const Search& search, const std::string& subject, double timeout) {
    int fds[2];
    if (pipe(fds) != 0) return {"error: pipe", 0};
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The child times only the search, so the seconds it reports leave out the fork, while the
        // parent's deadline counts from before it.
        const auto begin = std::chrono::steady_clock::now();
        const std::string text = search(subject);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // The time goes first because it holds no space: "0.012000 no match" splits at its first
        // space into 0.012 and "no match".
        const std::string line = std::to_string(seconds) + " " + text;
        (void)!write(fds[1], line.data(), line.size());
        // _exit skips the flush of stdio buffers copied by fork, which would print the parent's
        // pending output twice.
        _exit(0);
    }
    // While the parent held this write end open, read would never report end of file after the
    // child ends.
    close(fds[1]);
    std::string line;
    pollfd wait{fds[0], POLLIN, 0};
    bool timedOut = false;
    for (;;) {
        const double left =
            timeout -
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // The extra millisecond keeps a remainder such as 0.0004 s from becoming a zero wait that
        // spins.
        if (poll(&wait, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Tested before the signal, since the SIGKILL sent above would otherwise read as "crash
    // (signal 9)".
    if (timedOut) return {"timeout", timeout};
    if (WIFSIGNALED(status)) {
        return {"crash (signal " + std::to_string(WTERMSIG(status)) + ")",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
    }
    const size_t space = line.find(' ');
    if (space == std::string::npos) return {"error: no report", 0};
    return {line.substr(space + 1), std::strtod(line.c_str(), nullptr)};
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace bench
