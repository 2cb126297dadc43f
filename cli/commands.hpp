// cli/commands.hpp: the three subcommands of the workbench.
// Exports the option structs, the exit codes and RunMatch, RunReplace, RunDump.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine_setup.hpp"

namespace regexpr::cli {

// Exit codes as grep has them.
inline constexpr int ExitMatched = 0;  // also: replace and dump succeeded
inline constexpr int ExitNoMatch = 1;
inline constexpr int ExitError = 2;

enum class ColourMode { Auto, Always, Never };

struct MatchOptions {
    EngineSettings Engine;
    bool Json = false;
    ColourMode Colour = ColourMode::Auto;
    std::vector<std::string> Files;
};

struct ReplaceOptions {
    EngineSettings Engine;
    std::string Replacement;
    std::vector<std::string> Files;
};

struct DumpOptions {
    EngineSettings Engine;
};

int RunMatch(const MatchOptions& options, std::ostream& out, std::ostream& err);
int RunReplace(const ReplaceOptions& options, std::ostream& out, std::ostream& err);
int RunDump(const DumpOptions& options, std::ostream& out, std::ostream& err);

}  // namespace regexpr::cli
