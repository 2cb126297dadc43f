// tests/hostile/child_process.hpp: runs mirev-local as a real process in a sandbox
// directory of its own. Exports ChildResult, RunChild and ToolSandbox; fork, exec,
// the pipes and the mount calls stay in child_process.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hostile {

struct ChildResult {
    int ExitCode = -1;       // -1 when a signal ended the child
    int Signal = 0;          // the signal that ended it, or 0
    std::string Console;     // standard output and standard error, interleaved
    long PeakMemoryKiB = 0;  // ru_maxrss of the child
};

// Starts `program` with `arguments` (argv[0] excluded), standard input from
// /dev/null, and waits for it.
ChildResult RunChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments);

// A fresh directory holding a copy of mirev-local and an empty config/ folder, as
// the tool expects beside itself; removed, with anything mounted in it, at the end.
class ToolSandbox {
  public:
    explicit ToolSandbox(const std::filesystem::path& toolBinary);
    ~ToolSandbox();
    ToolSandbox(const ToolSandbox&) = delete;
    ToolSandbox& operator=(const ToolSandbox&) = delete;

    // The directory as the tool sees it: its replacement text.
    const std::filesystem::path& Directory() const { return Root; }
    std::filesystem::path Tool() const { return Root / "mirev-local"; }
    std::filesystem::path Template() const { return Root / "mirev_local_template.zvk"; }
    std::filesystem::path Config() const { return Root / "config"; }
    std::filesystem::path Output() const { return Config() / "mirev_local.zvk"; }

    ChildResult Run(const std::string& expression) const;

    // Mounts a tmpfs of `bytes` over config/; false when this process may not
    // mount (not root, or no such right in this container).
    bool MountSmallFilesystemOnConfig(size_t bytes);

  private:
    std::filesystem::path Root;
    bool Mounted = false;
};

}  // namespace hostile
