// tests/cli/cli_process.hpp: runs the built `regexpr` executable for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cli_test {

struct Outcome {
    std::string Out;
    std::string Err;
    int ExitCode = -1;
    long PeakKilobytes = 0;  // the child's peak resident memory, as getrusage tells it
};

// Runs regexpr with `args`, `input` on standard input (a file) and standard output
// and error captured in files, so neither is a terminal. NO_COLOR and GREP_COLORS
// are removed from the environment.
Outcome RunCli(const std::vector<std::string>& args, std::string_view input = {});

// The same, with `folder` as the working folder.
Outcome RunCliIn(const std::filesystem::path& folder, const std::vector<std::string>& args,
                 std::string_view input = {});

// Runs regexpr with `args`, standard input empty and standard output and error
// thrown away: for a run whose output would be large, when only its exit code and
// peak memory matter.
Outcome RunCliDiscardingOutput(const std::vector<std::string>& args);

// Runs `command` with /bin/sh in `folder`, with the folder of the regexpr
// executable first on PATH and standard input empty. Out holds standard output and
// error together, in the order written.
Outcome RunShell(const std::filesystem::path& folder, const std::string& command);

// Runs regexpr with standard output on a pseudo-terminal in raw mode (no newline
// translation); `noColour`, when not null, is the value NO_COLOR gets, otherwise it
// is removed. Err stays empty: standard error shares the terminal.
Outcome RunCliOnTerminal(const std::vector<std::string>& args, const char* noColour);

// A fresh temporary folder, removed with everything in it at the end of the test.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes `bytes` exactly into a file of that name and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;
    const std::filesystem::path& Path() const { return Root; }

  private:
    std::filesystem::path Root;
};

// Arguments as one readable line for test names: bytes outside printable ASCII as
// <HH>, arguments separated by blanks.
std::string Printable(const std::vector<std::string>& args);

}  // namespace cli_test
