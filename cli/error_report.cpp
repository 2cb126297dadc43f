// cli/error_report.cpp: implements RenderRegexError.
// Private: the help texts of the compile errors.
#include "error_report.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "byte_text.hpp"
#include "dialect_notes.hpp"

namespace regexpr::cli {

namespace {

// Codes from here on belong to searching and carry no position in the expression.
constexpr int32_t FirstSearchError = 1000;

constexpr std::string_view Indent = "  ";

struct ErrorHelp {
    int32_t Code;
    std::string_view Text;
};

// The compile errors an expression can cause, in plain words; the engine's own
// messages stay as its table has them.
constexpr std::array ErrorHelps{
    ErrorHelp{102, "an expression has at most 14 capture groups"},
    ErrorHelp{103, "a group opened before here is never closed: add a ')'"},
    ErrorHelp{104, "this ')' closes no group; write \\) for the character"},
    ErrorHelp{106, "the item repeated here can match the empty text, so it could repeat for ever"},
    ErrorHelp{107, "a quantifier cannot follow another quantifier"},
    ErrorHelp{108, "\\x takes hexadecimal digits (0-9, a-f, A-F): \\x41 or \\x{41}"},
    ErrorHelp{109, "a range goes from the lower byte to the higher, as in [a-z]"},
    ErrorHelp{110, "a backslash ends the expression inside [...]; write \\\\ for a backslash"},
    ErrorHelp{111, "\\x takes two hexadecimal digits, as in \\x41, or braces, as in \\x{41}"},
    ErrorHelp{112, "a character code is at most FF"},
    ErrorHelp{113, "the bracket expression is never closed: add a ']'"},
    ErrorHelp{115, "a quantifier needs an item before it; write \\*, \\+ or \\? for the character"},
    ErrorHelp{116, "a backslash ends the expression; write \\\\ for a backslash"},
    ErrorHelp{122, "a bound in braces has at most 8 digits"},
    ErrorHelp{124, "in {n,m} the first bound cannot be greater than the second"},
    ErrorHelp{125, "a comment (?#...) ends at a ')': add one"},
    ErrorHelp{126,
              "braces repeat one character, '.', a [...] set or an escape; use * or + on a group"},
    ErrorHelp{127,
              "after '(?' come only the modifiers i, r, s (with '-' to turn them off) and ')', "
              "or '#' and a comment"},
};

std::string_view HelpFor(int32_t code) {
    const auto* help = std::find_if(ErrorHelps.begin(), ErrorHelps.end(),
                                    [&](const ErrorHelp& h) { return h.Code == code; });
    return help == ErrorHelps.end() ? std::string_view() : help->Text;
}

void AppendLine(std::string& out, std::string_view label, std::string_view text) {
    out += Indent;
    out += label;
    out += text;
    out += '\n';
}

}  // namespace

std::string RenderRegexError(std::string_view expression, const RegexError& error) {
    std::string out = "regexpr: ";
    out += error.what();
    out += '\n';
    if (error.ErrorId < FirstSearchError) {
        const size_t position =
            std::min(static_cast<size_t>(std::max(error.ErrorPos, 0)), expression.size());
        AppendLine(out, "", DisplayBytes(expression));
        AppendLine(out, std::string(DisplayBytes(expression.substr(0, position)).size(), ' '), "^");
        if (const std::string_view help = HelpFor(error.ErrorId); !help.empty()) {
            AppendLine(out, "help: ", help);
        }
    }
    if (const auto note = DialectNote(expression, error.ErrorId, error.ErrorPos)) {
        AppendLine(out, "note: ", *note);
    }
    return out;
}

}  // namespace regexpr::cli
