// tests/tool/process.hpp: exports RunProcess, which starts an executable with
// given arguments and standard streams and waits for its exit code.
#pragma once

#include <string>
#include <vector>

namespace mirev::test {

// Runs executable with arguments (argv[0] is the executable's path), standard
// input from /dev/null and the given descriptors as standard output and error,
// in this process's environment with the NAME=VALUE entries of environment
// added. Returns the exit code, or 128 + the signal number when a signal ended
// it.
int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               int standardOutput, int standardError,
               const std::vector<std::string>& environment = {});

}  // namespace mirev::test
