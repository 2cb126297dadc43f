// cli/main.cpp: the entry point of the `regexpr` workbench; defines the command line
// with CLI11 and hands each subcommand to its Run function.
// Exports main; the option wiring stays private.
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace regexpr::cli;

constexpr const char* ExitStatusText =
    "Exit status: 0 when something matched (match) or the work is done (replace, dump),\n"
    "1 when nothing matched, 2 on an error.\n"
    "Put -- before an expression that begins with '-'.";

const std::map<std::string, ColourMode> ColourModes{
    {"auto", ColourMode::Auto}, {"always", ColourMode::Always}, {"never", ColourMode::Never}};

void AddEngineOptions(CLI::App& command, EngineSettings& settings) {
    command.add_flag("-i,--ignore-case", settings.IgnoreCase, "Turn modifier i on");
    command.add_flag("--no-r", settings.NoCyrillicRanges,
                     "Turn modifier r off (Cyrillic ranges in bracket expressions)");
    command.add_flag("--no-s", settings.NoDotMatchesLineFeed,
                     "Turn modifier s off (the dot then does not match line feed)");
}

void AddLimitOptions(CLI::App& command, EngineSettings& settings) {
    command
        .add_option("--backtrack-limit", settings.BacktrackLimit,
                    "Bound on the matcher's backtracking stack, in entries (error 1014)")
        ->check(CLI::PositiveNumber);
    command
        .add_option("--step-limit", settings.StepLimit,
                    "Bound on the matcher's steps per search, 0 = none (error 1016)")
        ->check(CLI::NonNegativeNumber);
}

void AddExpression(CLI::App& command, EngineSettings& settings) {
    command.add_option("EXPR", settings.Expression, "The regular expression")->required();
}

// Lines of mirev-local templates end with CR or CR LF and must pass unchanged.
void UseBinaryStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    UseBinaryStreams();
    std::ios::sync_with_stdio(false);

    CLI::App app{"Workbench for the regexpr regular-expression engine", "regexpr"};
    app.set_version_flag("--version", std::string("regexpr ") + REGEXPR_VERSION);
    app.require_subcommand(1);
    app.footer(ExitStatusText);

    MatchOptions match;
    CLI::App* matchCommand =
        app.add_subcommand("match", "Print the lines that match, with every match and its groups");
    AddEngineOptions(*matchCommand, match.Engine);
    matchCommand->add_flag("--json", match.Json, "One JSON object per match");
    std::string colour = "auto";
    matchCommand
        ->add_option("--color,--colour", colour,
                     "auto (on a terminal, unless NO_COLOR is set), always or never")
        ->check(CLI::IsMember(ColourModes));
    AddLimitOptions(*matchCommand, match.Engine);
    AddExpression(*matchCommand, match.Engine);
    matchCommand->add_option("FILE", match.Files, "Input files; standard input when none or -");

    ReplaceOptions replace;
    CLI::App* replaceCommand =
        app.add_subcommand("replace", "Replace every match in every line; lines end with CR LF");
    AddEngineOptions(*replaceCommand, replace.Engine);
    AddLimitOptions(*replaceCommand, replace.Engine);
    AddExpression(*replaceCommand, replace.Engine);
    replaceCommand->add_option("REPLACEMENT", replace.Replacement, "Inserted literally")
        ->required();
    replaceCommand->add_option("FILE", replace.Files, "Input files; standard input when none or -");

    DumpOptions dump;
    CLI::App* dumpCommand =
        app.add_subcommand("dump", "List the compiled program and its search hints");
    AddEngineOptions(*dumpCommand, dump.Engine);
    AddExpression(*dumpCommand, dump.Engine);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version exit 0; a command line that makes no sense is an error.
        return app.exit(error) == 0 ? ExitMatched : ExitError;
    }

    if (matchCommand->parsed()) {
        match.Colour = ColourModes.at(colour);
        return RunMatch(match, std::cout, std::cerr);
    }
    if (replaceCommand->parsed()) return RunReplace(replace, std::cout, std::cerr);
    return RunDump(dump, std::cout, std::cerr);
}
