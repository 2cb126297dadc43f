// cli/replace_command.cpp: implements RunReplace, which rewrites every line with
// each match replaced, as sed 's/EXPR/REPLACEMENT/g' would, with $ references.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tool/platform.hpp"

#include "buffered_output.hpp"
#include "commands.hpp"
#include "error_report.hpp"
#include "input_files.hpp"
#include "searcher.hpp"
#include "unified_diff.hpp"

namespace regexpr::cli {

namespace {

// mirev-local ends every line it writes with CR LF, whatever the template had.
constexpr std::string_view TemplateLineEnd = "\r\n";

// A replacement that holds \1 means sed's group reference; here it is a backslash
// and a digit, and the group is $1.
bool HasSedReference(std::string_view replacement) {
    for (size_t k = 0; k + 1 < replacement.size(); ++k) {
        if (replacement[k] == '\\' && replacement[k + 1] >= '0' && replacement[k + 1] <= '9') {
            return true;
        }
    }
    return false;
}

void WarnAboutSedHabits(const ReplaceOptions& options, std::ostream& err) {
    if (options.Engine.NoNotes) return;
    if (options.Mode == ReplaceMode::References && HasSedReference(options.Replacement)) {
        err << "regexpr: warning: \\1 in REPLACEMENT is a backslash and a digit here; a group "
               "is written $1\n";
    }
    if (options.Engine.IgnoreCase && !options.InPlace && !options.Files.empty()) {
        err << "regexpr: warning: -i is ignore-case here, not sed's in-place edit: the files are "
               "not changed; write --in-place to edit them\n";
    }
}

// Hands every line of one input to `line`: its text and line end as read, and what
// it becomes with its line end; a line whose search fails stays unchanged. Returns
// whether every search succeeded.
using LineRewrite = std::function<void(std::string_view text, std::string_view end,
                                       std::string_view replaced, std::string_view newEnd)>;
bool RewriteEachLine(const ReplaceOptions& options, Searcher& searcher, std::string_view name,
                     LineReader& reader, std::ostream& err, const LineRewrite& line) {
    const bool templateLines = options.Input.Rules == LineRules::Template;
    bool allDone = true;
    std::string_view text;
    std::string replaced;
    LineEnd end = LineEnd::None;
    for (int64_t number = 1; reader.Next(text, end); ++number) {
        const std::string_view newEnd = templateLines ? TemplateLineEnd : LineEndBytes(end);
        try {
            searcher.Replace(text, options.Replacement, options.Mode, replaced);
            line(text, LineEndBytes(end), replaced, newEnd);
        } catch (const RegexError& error) {
            err << SearchFailureText(name, number, error);
            line(text, LineEndBytes(end), text, newEnd);
            allDone = false;
        }
    }
    return allDone;
}

// Rewrites every line of one input into `write`, each with its line end.
bool RewriteLines(const ReplaceOptions& options, Searcher& searcher, std::string_view name,
                  LineReader& reader, std::ostream& err,
                  const std::function<void(std::string_view)>& write) {
    return RewriteEachLine(options, searcher, name, reader, err,
                           [&write](std::string_view, std::string_view, std::string_view replaced,
                                    std::string_view newEnd) {
                               write(replaced);
                               write(newEnd);
                           });
}

// --dry-run: the lines of one input beside what they become, as a unified diff.
// Returns whether the input would change.
bool DiffLines(const ReplaceOptions& options, Searcher& searcher, std::string_view name,
               LineReader& reader, std::ostream& err, BufferedOutput& output, bool& searchesDone) {
    UnifiedDiff diff(name, [&output](std::string_view bytes) {
        output.Text() += bytes;
        output.LineDone();
    });
    std::string before;
    std::string after;
    searchesDone &= RewriteEachLine(options, searcher, name, reader, err,
                                    [&](std::string_view text, std::string_view end,
                                        std::string_view replaced, std::string_view newEnd) {
                                        before.assign(text).append(end);
                                        after.assign(replaced).append(newEnd);
                                        diff.Add(before, after);
                                    });
    return diff.Finish();
}

// --in-place: the new content goes to a temporary file beside the old one, which
// takes the old one's place in one rename once complete (mirev-local's own file
// replacement); with a suffix, the old content is kept under NAME+SUFFIX first.
bool RewriteInPlace(const ReplaceOptions& options, Searcher& searcher, std::string_view name,
                    LineReader& reader, std::ostream& err, bool& searchesDone) {
    const std::string path(name);
    try {
        mirev::platform::ReplacementFile file(path);
        searchesDone &=
            RewriteLines(options, searcher, name, reader, err,
                         [&file](std::string_view bytes) { file.WritePlainLines(bytes); });
        if (reader.Failed()) return false;
        if (!options.InPlace->empty()) {
            std::filesystem::copy_file(path, path + *options.InPlace,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        file.Commit();
        return true;
    } catch (const mirev::platform::IoError& error) {
        err << "regexpr: " << name << ": " << std::strerror(error.Code()) << '\n';
    } catch (const std::filesystem::filesystem_error& error) {
        err << "regexpr: " << name << ": " << error.code().message() << '\n';
    }
    return false;
}

}  // namespace

int RunReplace(const ReplaceOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<Searcher> searcher;
    if (!CompileReporting(options.Engine, err,
                          [&] { searcher.emplace(options.Engine, options.Input.Rules); })) {
        return ExitError;
    }
    try {
        searcher->CheckReplacement(options.Replacement, options.Mode);
    } catch (const RegexError& error) {
        err << RenderReplacementError(options.Replacement, error);
        return ExitError;
    }
    WarnAboutSedHabits(options, err);
    const bool readsStandardInput = (options.Files.empty() && !options.Input.Recursive) ||
                                    std::find(options.Files.begin(), options.Files.end(),
                                              StandardInputArgument) != options.Files.end();
    if (options.InPlace && readsStandardInput) {
        err << "regexpr: --in-place edits files; standard input has none to edit\n";
        return ExitError;
    }
    if (options.DryRun && options.Input.Rules == LineRules::Template) {
        // The template reader reports every line end as CR LF, so the old side of a
        // diff would not be the bytes of the file.
        err << "regexpr: --dry-run compares lines as diff reads them; it does not take "
               "--template-lines\n";
        return ExitError;
    }
    bool searchesDone = true;
    bool anyChange = false;
    bool allWritten = true;
    BufferedOutput output(out);
    const bool allRead = ForEachInput(
        options.Files, options.Input, err, [&](std::string_view name, LineReader& reader) {
            if (options.DryRun) {
                anyChange |= DiffLines(options, *searcher, name, reader, err, output, searchesDone);
                output.Flush();
                return true;
            }
            if (options.InPlace) {
                allWritten &= RewriteInPlace(options, *searcher, name, reader, err, searchesDone);
                return true;
            }
            searchesDone &= RewriteLines(options, *searcher, name, reader, err,
                                         [&output](std::string_view bytes) {
                                             output.Text() += bytes;
                                             output.LineDone();
                                         });
            // Open and read errors of the next input go to the other stream: keep the order.
            output.Flush();
            return true;
        });
    output.Flush();
    out.flush();
    if (!(searchesDone && allWritten && allRead)) return ExitError;
    // As diff: 0 when something would change, 1 when nothing would.
    if (options.DryRun) return anyChange ? ExitMatched : ExitNoMatch;
    return ExitMatched;
}

}  // namespace regexpr::cli
