// cli/main.cpp: the entry point of the `regexpr` workbench; defines the command line
// with CLI11 and hands each subcommand to its Run function.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.hpp"
#include "standard_output.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace regexpr::cli;

constexpr const char* ExitStatusText =
    "Exit status: 0 when a line was selected (match) or the work is done (replace, dump),\n"
    "1 when no line was selected, 2 on an error (for match -q: only when nothing was selected).\n"
    "Put -- before an expression that begins with '-'.";

// Serves twice: its keys are the values --color accepts, and Run looks the mode up in it after
// parsing. That lookup cannot miss, since the default "auto" is a key too.
const std::map<std::string, ColourMode> ColourModes{
    {"auto", ColourMode::Auto}, {"always", ColourMode::Always}, {"never", ColourMode::Never}};

// The hidden flag that --in-place without a suffix becomes (see WithColourDefault).
constexpr const char* InPlaceWithoutSuffix = "--in-place-without-suffix";

// grep takes --color alone as --color=auto, and a value only after '='; CLI11 would
// take the next argument as the value, so the lone forms are given theirs here.
std::vector<std::string> WithColourDefault(int argc, char** argv) {
    // Works on a copy that includes the program name, so argv keeps the words as typed.
    std::vector<std::string> args(argv, argv + argc);
    for (std::string& arg : args) {
        // What follows "--" is positional, so a "--color" there may be the expression itself and
        // must stay as it is.
        if (arg == "--") break;
        if (arg == "--color" || arg == "--colour") arg += "=auto";
        // --in-place alone takes no value, and the next argument is no suffix.
        if (arg == "--in-place") arg = InPlaceWithoutSuffix;
    }
    return args;
}

// The options write straight into settings when the line is parsed, so the object must live at
// least until then. All three subcommands call this, each with settings of its own.
void AddEngineOptions(CLI::App& command, EngineSettings& settings) {
    command.add_flag("-i,--ignore-case", settings.IgnoreCase, "Turn modifier i on");
    // As with grep, the last of -G and -E wins.
    command
        .add_flag_callback(
            "-G,--basic-regexp,--classic", [&settings] { settings.Classic = true; },
            "Read the expression in the classic dialect, as mirev-local does, over bytes "
            "(docs/syntax.md)")
        ->trigger_on_parse();
    // trigger_on_parse runs the callback at the flag's place on the command line. Without it CLI11
    // runs callbacks after parsing, in the order the options were added, and -E would win over -G
    // wherever it stood.
    command
        .add_flag_callback(
            "-E,--extended-regexp,-P,--perl-regexp", [&settings] { settings.Classic = false; },
            "Read the expression in the extended dialect, PCRE2's, over UTF-8 (the default)")
        ->trigger_on_parse();
    command.add_flag("--no-r", settings.NoCyrillicRanges,
                     "Turn modifier r off (Cyrillic ranges in bracket expressions)");
    command.add_flag("--no-s", settings.NoDotMatchesLineFeed,
                     "Turn modifier s off (the dot then does not match line feed)");
    command.add_flag("--no-utf8", settings.NoUtf8,
                     "Read the expression and the input as bytes, as (?-u) does: for "
                     "Windows-1251 or Latin-1 text (the classic dialect always does)");
    command.add_flag("--ucp", settings.UnicodeClasses,
                     "Give \\d, \\s, \\w, \\b and the POSIX classes their Unicode meanings, as "
                     "PCRE2's UCP or (*UCP) does (in UTF-8 mode)");
    command.add_flag("--no-notes", settings.NoNotes,
                     "No warnings on constructs that mean something else here than in other "
                     "dialects (\\w, \\b, ...), nor on sed's -i and \\1 in replace");
}

// A bound for a limit, said in words: CLI11's own checks print the type's whole
// range, a number of 309 digits.
CLI::Validator AtLeast(int64_t lowest) {
    // A CLI11 validator returns an empty string to accept a value and the message to refuse it.
    return CLI::Validator(
        [lowest](std::string& text) -> std::string {
            try {
                size_t used = 0;
                const long long value = std::stoll(text, &used);
                // stoll stops at the first character that is no digit, so the count of characters
                // used must equal the length: "12x" gives 12 with 2 of 3 used and is refused. Text
                // without a number and a number too large throw instead, and both end in the
                // message below.
                if (used == text.size() && value >= lowest) return {};
            } catch (const std::exception&) {
            }
            return "must be a whole number of at least " + std::to_string(lowest) + ", not " + text;
        },
        "N>=" + std::to_string(lowest));
}

void AddLimitOptions(CLI::App& command, EngineSettings& settings) {
    command
        .add_option("--backtrack-limit", settings.BacktrackLimit,
                    "Bound on the matcher's backtracking stack, in entries (error 1014)")
        ->check(AtLeast(1));
    // Zero is let through here but not for --backtrack-limit, because it selects the default rule
    // for the number of steps.
    command
        .add_option("--step-limit", settings.StepLimit,
                    "Bound on the matcher's steps per search (error 1016); 0 = the default rule")
        ->check(AtLeast(0));
}

void AddLineRules(CLI::App& command, InputOptions& input) {
    command.add_flag_callback(
        "--template-lines", [&input] { input.Rules = LineRules::Template; },
        "Read lines as mirev-local reads its template: CR or CR LF ends a line, LF stays "
        "inside, Ctrl-Z ends the input, the engine sees a line up to its first NUL; replace "
        "ends every line with CR LF");
}

void AddExpression(CLI::App& command, EngineSettings& settings) {
    command.add_option("EXPR", settings.Expression, "The regular expression")->required();
}

void AddFiles(CLI::App& command, std::vector<std::string>& files) {
    command.add_option("FILE", files, "Input files; standard input when none or -");
}

void AddWalkOptions(CLI::App& command, InputOptions& input) {
    command.add_flag(
        "-a,--text", input.Binary,
        "Search binary files (a NUL in the first block) as text, and print their lines");
    command.add_flag("--hidden", input.Hidden, "With -r, search hidden files and folders too");
    command.add_flag("--no-ignore", input.NoIgnore,
                     "With -r, search what .gitignore files name too");
    // CLI11 writes a flag's variable only when the flag is given, so the absent --hidden,
    // --no-ignore and --text do not undo what -u sets.
    command.add_flag_callback(
        "-u,--unrestricted", [&input] { input.Hidden = input.NoIgnore = input.Binary = true; },
        "With -r, search everything: hidden, ignored and binary files");
    // An option bound to a list would otherwise take the arguments after its value as further
    // values, and --include '*.c' foo would swallow the expression foo. Now each use takes one
    // value, and repeating the option adds more.
    command
        .add_option("--include", input.Filters.Include,
                    "With -r, search only files whose name matches the glob")
        ->allow_extra_args(false);
    command
        .add_option("--exclude", input.Filters.Exclude,
                    "With -r, skip files whose name matches the glob")
        ->allow_extra_args(false);
    command
        .add_option("--exclude-dir", input.Filters.ExcludeFolders,
                    "With -r, skip folders whose name matches the glob")
        ->allow_extra_args(false);
}

// grep's ways of giving the expression, and the flags accepted for grep's sake.
void AddExpressionOptions(CLI::App& command, MatchOptions& match) {
    // With one value per use, "-e a -e b notes.txt" gives two patterns and leaves notes.txt to the
    // positionals.
    command
        .add_option("-e,--regexp", match.Given.Patterns,
                    "An expression; give several to select lines that match any. The first "
                    "positional argument is then a FILE")
        ->allow_extra_args(false);
    command
        .add_option("-f,--file", match.Given.PatternFiles,
                    "Read expressions from a file, one per line")
        ->allow_extra_args(false);
    command.add_flag("-F,--fixed-strings", match.Given.Fixed,
                     "The expressions are plain text, every character as it stands");
    command.add_flag("-x,--line-regexp", match.Given.WholeLine,
                     "Select a line only when a match takes all of it");
    command.add_flag("-w,--word-regexp", match.Engine.WholeWords,
                     "Select matches that no letter, digit or '_' touches on either side");
    // Two positionals, not one list: CLI11 splits an argument in brackets given to a
    // list (the bracket expression [a,b]) into its items. main joins them again.
    command.add_option("EXPR", match.Given.First,
                       "The regular expression; with -e or -f, the first FILE");
    // Filled after EXPR, since CLI11 hands out positionals in the order they were added. Neither
    // is required, because -e or -f may give the expression and standard input may be the only
    // input.
    command.add_option("FILE", match.Given.Rest, "Input files; standard input when none or -");
}

void AddContextOptions(CLI::App& command, MatchOptions& match) {
    command
        .add_option("-A,--after-context", match.After, "Print NUM lines after each selected line")
        ->check(CLI::NonNegativeNumber);
    command
        .add_option("-B,--before-context", match.Before,
                    "Print NUM lines before each selected line")
        ->check(CLI::NonNegativeNumber);
    command
        .add_option_function<int64_t>(
            "-C,--context", [&match](int64_t lines) { match.Before = match.After = lines; },
            "Print NUM lines before and after each selected line")
        ->check(CLI::NonNegativeNumber);
    command
        .add_option("-m,--max-count", match.MaxCount,
                    "Stop reading a file after NUM selected lines")
        ->check(CLI::NonNegativeNumber);
}

// The colour is parsed into a string of its own, which the caller turns into a ColourMode once the
// line is accepted. The objects passed in must outlive the parse.
void AddMatchOptions(CLI::App& command, MatchOptions& match, std::string& colour) {
    AddEngineOptions(command, match.Engine);
    AddLineRules(command, match.Input);
    command.add_flag("-v,--invert-match", match.Invert, "Select the lines without a match");
    command.add_flag("-c,--count", match.CountOnly, "Print the number of selected lines per file");
    command.add_flag("-l,--files-with-matches", match.FilesWithMatches,
                     "Print the names of the files with a selected line");
    command.add_flag("-L,--files-without-match", match.FilesWithoutMatch,
                     "Print the names of the files without a selected line");
    command.add_flag("-q,--quiet,--silent", match.Quiet,
                     "Print nothing; the exit status tells whether a line was selected");
    command.add_flag("--line-buffered", match.LineBuffered,
                     "Write each line out at once, as on a terminal, for tail -f and pipes");
    command.add_flag("-n,--line-number", match.LineNumbers, "Prefix each line with its number");
    // As with grep, the last of -H and -h wins.
    command
        .add_flag_callback(
            "-H,--with-filename", [&match] { match.Names = FileNames::Always; },
            "Prefix each line with its file's name")
        ->trigger_on_parse();
    // trigger_on_parse is needed here as for -H: both write match.Names, and the flag that stands
    // later must write last.
    command
        .add_flag_callback(
            "-h,--no-filename", [&match] { match.Names = FileNames::Never; },
            "Never prefix lines with file names")
        ->trigger_on_parse();
    command.add_flag("-r,--recursive", match.Input.Recursive,
                     "Search the files in folders and below; the current folder when no FILE");
    CLI::Option* only = command.add_flag_callback(
        "-o,--only-matching", [&match] { match.Output = MatchOutput::OnlyMatching; },
        "Print each matched text on a line of its own");
    CLI::Option* details = command.add_flag_callback(
        "--details", [&match] { match.Output = MatchOutput::Details; },
        "Print each selected line escaped, then every match and capture group with its "
        "position and length");
    CLI::Option* json = command.add_flag_callback(
        "--json", [&match] { match.Output = MatchOutput::Json; },
        "One JSON object per match (see docs/workbench.md)");
    // The three forms write the same field, so a line that names two of them is refused. CLI11
    // makes an exclusion hold in both directions, so each pair is stated once.
    details->excludes(only);
    json->excludes(only)->excludes(details);
    command
        .add_option("--color,--colour", colour,
                    "Colour as grep, from GREP_COLORS: auto (on a terminal, unless NO_COLOR is "
                    "set; also --color alone), always "
                    "or never")
        ->check(CLI::IsMember(ColourModes));
    AddWalkOptions(command, match.Input);
    command.add_flag("-s,--no-messages", match.Input.NoMessages,
                     "Say nothing about files that cannot be opened or read");
    // Writes the same field as --template-lines. These callbacks run after parsing in the order
    // they were added, so -z decides when both are given.
    command.add_flag_callback(
        "-z,--null-data", [&match] { match.Input.Rules = LineRules::NulEnded; },
        "A NUL byte ends a line, and nothing else does");
    AddLimitOptions(command, match.Engine);
    AddContextOptions(command, match);
    AddExpressionOptions(command, match);
}

// Lines of mirev-local templates end with CR or CR LF and must pass unchanged.
void UseBinaryStreams() {
#ifdef _WIN32
    // In text mode the Windows runtime turns CR LF into LF on input and LF into CR LF on output,
    // and takes a Ctrl-Z as the end of the input.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// The subcommands, for the message on a command line that names none of them.
constexpr std::array<std::string_view, 3> CommandNames{"match", "replace", "dump"};

// A first argument that is no subcommand (`regexpr grep foo`, `regexpr foo`) gets a
// message that says what to type instead of CLI11's "A subcommand is required".
bool ReportUnknownCommand(int argc, char** argv, std::ostream& err) {
    // An empty command line, and below one that starts with an option such as --help, is left to
    // CLI11, which has its own answer to both.
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    if (first.empty() || first.front() == '-') return false;
    // A new subcommand needs its name in CommandNames as well as in Run; otherwise it is refused
    // here before CLI11 sees it.
    if (std::find(CommandNames.begin(), CommandNames.end(), first) != CommandNames.end()) {
        return false;
    }
    err << "regexpr: '" << first
        << "' is not a command; the commands are match, replace and dump\n";
    const bool grepLike = first == "grep" || first == "egrep" || first == "fgrep" || first == "rg";
    if (grepLike) {
        err << "  help: to search as grep does, type: regexpr match [OPTIONS] EXPR [FILE...]\n";
    } else if (first == "sed") {
        err << "  help: for sed's s/EXPR/TEXT/g, type: regexpr replace EXPR TEXT [FILE...]\n";
    } else {
        err << "  help: to search for '" << first << "', type: regexpr match '" << first
            << "' [FILE...]\n";
    }
    return true;
}

// A command line CLI11 refuses: its message, then where to find the options.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error, std::ostream& err) {
    err << "regexpr: " << error.what() << '\n';
    std::string command = "regexpr";
    // Without a filter, get_subcommands returns the subcommands found on the command line. An
    // error after "match" therefore points to 'regexpr match --help', and one before any
    // subcommand to 'regexpr --help'.
    for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    err << "  help: '" << command << " --help' lists the options";
    // ExtrasError means arguments were left over, which is what becomes of an expression like -foo
    // that is taken for an unknown option.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        err << "; put -- before an expression that begins with '-'";
    }
    err << '\n';
    return ExitError;
}

// Builds the whole command line first, then refuses unknown commands, parses, and hands over to
// one Run function. The option structs are locals declared here because CLI11 keeps references
// into them until the parse is over.
int Run(int argc, char** argv, std::ostream& out) {
    CLI::App app{"Workbench for the regexpr regular-expression engine", "regexpr"};
    app.set_version_flag("--version", std::string("regexpr ") + REGEXPR_VERSION);
    // -h is grep's "no file names", so help is --help alone, here and below.
    app.set_help_flag("--help", "Print this help message and exit");
    // Every subcommand's options at once, for the man page (help2man) and for reading.
    app.set_help_all_flag("--help-all", "Print the help of every subcommand and exit");
    // Exactly one subcommand must be given; the last return of this function relies on it.
    app.require_subcommand(1);
    app.footer(ExitStatusText);

    MatchOptions match;
    std::string colour = "auto";
    // A subcommand copies the help flag from app when it is added, so the flags above must be set
    // first. With CLI11's default of -h,--help, match could not define -h as --no-filename.
    CLI::App* matchCommand = app.add_subcommand(
        "match", "Print the lines that match, as grep does (--details: every match and group)");
    AddMatchOptions(*matchCommand, match, colour);

    ReplaceOptions replace;
    CLI::App* replaceCommand = app.add_subcommand(
        "replace", "Replace every match in every line; each line keeps its line end");
    AddEngineOptions(*replaceCommand, replace.Engine);
    AddLineRules(*replaceCommand, replace.Input);
    AddLimitOptions(*replaceCommand, replace.Engine);
    // The order of the positionals is the order of these calls: EXPR, then REPLACEMENT, then the
    // files. Moving one of them changes what an argument means.
    AddExpression(*replaceCommand, replace.Engine);
    replaceCommand->add_flag_callback(
        "--literal", [&replace] { replace.Mode = ReplaceMode::Literal; },
        "Insert REPLACEMENT as it stands, as mirev-local does");
    replaceCommand
        ->add_option("REPLACEMENT", replace.Replacement,
                     "The text for each match: $0 or $& the whole match, $1 to $9 and ${n} a "
                     "group, $$ a dollar sign")
        ->required();
    AddFiles(*replaceCommand, replace.Files);
    std::string inPlaceSuffix;
    CLI::Option* inPlace = replaceCommand->add_option(
        "--in-place", inPlaceSuffix,
        "Edit the files where they stand (through a temporary file and one rename); "
        "--in-place=SUFFIX keeps the old content in NAME+SUFFIX. -i is ignore-case here");
    bool inPlaceAlone = false;
    // An empty group keeps the flag out of the help. It is a separate flag because --in-place
    // itself expects a value.
    replaceCommand->add_flag(InPlaceWithoutSuffix, inPlaceAlone)->group("");
    replaceCommand->add_flag(
        "--dry-run", replace.DryRun,
        "Change nothing: print a unified diff (diff -u) of what would change; exit "
        "0 when something would, 1 when nothing would; wins over --in-place");
    replaceCommand->add_flag("-r,--recursive", replace.Input.Recursive,
                             "Replace in the files in folders and below, with match -r's filters");
    AddWalkOptions(*replaceCommand, replace.Input);

    DumpOptions dump;
    CLI::App* dumpCommand =
        app.add_subcommand("dump", "List the compiled program and its search hints");
    AddEngineOptions(*dumpCommand, dump.Engine);
    AddExpression(*dumpCommand, dump.Engine);
    CLI::Option* dot = dumpCommand->add_flag_callback(
        "--dot", [&dump] { dump.Form = DumpForm::Dot; },
        "Print the program as a Graphviz graph (dot -Tsvg draws it)");
    dumpCommand
        ->add_flag_callback(
            "--json", [&dump] { dump.Form = DumpForm::Json; },
            "Print the program's nodes as JSON: offset, opcode, operand, next, children")
        ->excludes(dot);

    if (ReportUnknownCommand(argc, argv, std::cerr)) return ExitError;
    std::vector<std::string> args = WithColourDefault(argc, argv);
    std::vector<char*> pointers;
    // The pointers lead into the strings of args, so the rewriting has to be finished before they
    // are taken, and args must not change until the parse is done.
    for (std::string& arg : args) pointers.push_back(arg.data());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& help) {
        // Help and version requests are thrown as types derived from ParseError, so their handlers
        // must stand before the one for ParseError; otherwise --help would be reported as an
        // error. The text goes to out, and the run counts as a success.
        app.exit(help, out, std::cerr);
        return ExitMatched;
    } catch (const CLI::CallForAllHelp& help) {
        app.exit(help, out, std::cerr);
        return ExitMatched;
    } catch (const CLI::CallForVersion& version) {
        app.exit(version, out, std::cerr);
        return ExitMatched;
    } catch (const CLI::ParseError& error) {
        return ReportParseError(app, error, std::cerr);
    }

    if (matchCommand->parsed()) {
        match.Colour = ColourModes.at(colour);
        // Asks whether the argument was given, not whether it is empty, so that an empty
        // expression still counts as one.
        if (matchCommand->get_option("EXPR")->count() > 0) {
            match.Given.Positionals.push_back(match.Given.First);
        }
        // Puts the two positionals back into one list in their order: for "match -e a f1 f2" First
        // is f1 and Rest holds f2, and Positionals becomes f1, f2.
        match.Given.Positionals.insert(match.Given.Positionals.end(), match.Given.Rest.begin(),
                                       match.Given.Rest.end());
        return RunMatch(match, out, std::cerr);
    }
    if (replaceCommand->parsed()) {
        if (inPlace->count() > 0) replace.InPlace = inPlaceSuffix;
        // Sets InPlace to an empty suffix instead of leaving it alone, so that --in-place without
        // a value still reaches RunReplace as a request to edit the files.
        if (inPlaceAlone) replace.InPlace = std::string();
        return RunReplace(replace, out, std::cerr);
    }
    // Only dump is left here, since the parse succeeds with exactly one subcommand.
    return RunDump(dump, out, std::cerr);
}

// A reader that went away (a closed pipe) ends the run quietly, as with grep; any
// other failed write is reported, since the output is then incomplete.
int ReportWriteFailure(int code) {
    // Only the message depends on the code; a closed pipe gives the error status as well.
    if (code != EPIPE) std::cerr << "regexpr: " << WriteFailure(code).what() << '\n';
    return ExitError;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before anything is read or written, as bytes that have already passed in text mode
    // stay converted.
    UseBinaryStreams();
    std::ios::sync_with_stdio(false);
    // Declared before the stream that uses it, so that it is destroyed after the stream.
    DescriptorBuffer buffer(StandardOutputDescriptor);
    std::ostream out(&buffer);
    // An output operator catches what its buffer throws and merely sets badbit, unless badbit is
    // in this mask; then the original exception goes on. This is how a WriteFailure gets through
    // << to the handler below.
    out.exceptions(std::ios::badbit);
    try {
        const int status = Run(argc, argv, out);
        // Flushed here and not left to a destructor, so that a failure to write the last bytes can
        // still change the exit status.
        out.flush();
        // A recorded write failure outweighs the status from Run: a match that was found but not
        // fully printed ends as an error.
        return buffer.Failure() != 0 ? ReportWriteFailure(buffer.Failure()) : status;
    } catch (const WriteFailure& failure) {
        return ReportWriteFailure(failure.Code());
    } catch (const std::bad_alloc&) {
        std::cerr << "regexpr: out of memory\n";
        return ExitError;
    }
}
