// cli/expression_args.cpp: implements ResolveExpression and EscapeFixed.
#include "expression_args.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "byte_text.hpp"

namespace regexpr::cli {

namespace {

bool IsAsciiAlphanumeric(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9');
}

// A pattern file's lines, as grep reads them: LF ends one, a CR before it goes.
bool ReadPatternFile(const std::string& path, std::vector<std::string>& patterns,
                     std::ostream& err) {
    // Cleared first so that the text reported below does not come from an earlier failed call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "regexpr: " << path << ": " << std::strerror(errno) << '\n';
        return false;
    }
    // An empty line stays as an empty pattern, and so as an empty alternative; a final LF adds no
    // pattern after it.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        patterns.push_back(line);
    }
    return true;
}

constexpr std::string_view UnicodeClassesVerb = "(*UCP)";

}  // namespace

std::string EscapeFixed(std::string_view text, bool utf8) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, "a.b" becomes "a\.b".
        if (IsAsciiAlphanumeric(byte) || (utf8 && byte >= 0x80)) {
            out += c;
        } else if (byte > 0x20 && byte < 0x7F) {
            // A backslash makes any special character ordinary; letters are left
            // bare since some of them are special after one.
            out += '\\';
            out += c;
        } else {
            AppendHexEscape(out, byte);
        }
    }
    return out;
}

// Reads settings.Classic and settings.NoUtf8, so both must be set before the call. When it gives
// false, settings.Expression has not been set.
bool ResolveExpression(const ExpressionArgs& args, EngineSettings& settings,
                       std::vector<std::string>& files, std::ostream& err) {
    std::vector<std::string> patterns = args.Patterns;
    for (const std::string& path : args.PatternFiles) {
        if (!ReadPatternFile(path, patterns, err)) return false;
    }
    files = args.Positionals;
    // Asks whether -e or -f was given, not whether they yielded patterns: after -f with an empty
    // file the first positional is still a file to search.
    if (args.Patterns.empty() && args.PatternFiles.empty()) {
        if (files.empty()) {
            err << "regexpr: no expression given\n"
                << "  help: regexpr match [OPTIONS] EXPR [FILE...], or -e EXPR, or -f FILE\n";
            return false;
        }
        patterns.push_back(files.front());
        files.erase(files.begin());
    }
    // With one pattern and no -x the text stays at the very start, so a leading verb is left there
    // for the engine to read.
    const bool moved = patterns.size() > 1 || args.WholeLine;
    std::string expression;
    for (size_t k = 0; k < patterns.size(); ++k) {
        if (k > 0) expression += '|';
        std::string_view pattern = patterns[k];
        // The setting holds for the whole joined expression, not just for the alternative that
        // carried the verb. Under -F the verb is plain text and gets escaped.
        if (moved && !args.Fixed && !settings.Classic && pattern.starts_with(UnicodeClassesVerb)) {
            pattern.remove_prefix(UnicodeClassesVerb.size());
            settings.UnicodeClasses = true;
        }
        expression += args.Fixed ? EscapeFixed(pattern, StartsInUtf8(settings)) : pattern;
    }
    if (args.WholeLine) {
        // Without the group, "a|b" would become "^a|b$", where each anchor binds one alternative
        // only. The added group takes number 1, so the user's own groups start at 2, which
        // HiddenGroups records.
        expression = "^(" + expression + ")$";
        settings.HiddenGroups = 1;
    }
    settings.Expression = expression;
    return true;
}

}  // namespace regexpr::cli
