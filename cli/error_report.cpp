// cli/error_report.cpp: an engine error for a person: the message, the text with a caret
// under the position, a line of help and a note on another dialect's construct.
#include "error_report.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "byte_text.hpp"
#include "dialect_notes.hpp"
#include "regexpr/common.hpp"
#include "unclosed_group.hpp"

namespace regexpr::cli {

namespace {

constexpr std::string_view Indent = "  ";

struct ErrorHelp {
    ErrorCode Code;
    std::string_view Text;
};

// The errors an expression or a replacement can cause, in plain words; the engine's
// own messages stay as its table has them.
constexpr std::array ErrorHelps{
    ErrorHelp{ErrorCode::UnclosedGroup, "a group opened before here is never closed: add a ')'"},
    ErrorHelp{ErrorCode::UnmatchedParenthesis,
              "this ')' closes no group; write \\) for the character"},
    ErrorHelp{ErrorCode::EmptyRepeatOperand,
              "the item repeated here can match the empty text, so it could repeat for ever"},
    ErrorHelp{ErrorCode::NestedQuantifier, "a quantifier cannot follow another quantifier"},
    ErrorHelp{ErrorCode::BadHexDigit,
              "\\x takes hexadecimal digits (0-9, a-f, A-F): \\x41 or \\x{41}"},
    ErrorHelp{ErrorCode::InvalidRange,
              "a range goes from the lower byte to the higher, as in [a-z]"},
    ErrorHelp{ErrorCode::TrailingBackslashInBrackets,
              "a backslash ends the expression inside [...]; write \\\\ for a backslash"},
    ErrorHelp{ErrorCode::NoHexCode,
              "\\x takes two hexadecimal digits, as in \\x41, or braces, as in \\x{41}"},
    ErrorHelp{ErrorCode::HexCodeTooBig, "a character code is at most FF"},
    ErrorHelp{ErrorCode::UnmatchedBracket, "the bracket expression is never closed: add a ']'"},
    ErrorHelp{ErrorCode::QuantifierFollowsNothing,
              "a quantifier needs an item before it; write \\*, \\+ or \\? for the character"},
    ErrorHelp{ErrorCode::TrailingBackslash,
              "a backslash ends the expression; write \\\\ for a backslash"},
    ErrorHelp{ErrorCode::BracesMinAboveMax,
              "in {n,m} the first bound cannot be greater than the second"},
    ErrorHelp{ErrorCode::UnclosedComment, "a comment (?#...) ends at a ')': add one"},
    ErrorHelp{ErrorCode::BracesOperandNotSingle,
              "braces repeat one character, '.', a [...] set or an escape; use * or + on a group"},
    ErrorHelp{ErrorCode::UnknownModifier,
              "after '(?' come only the modifiers i, r, s (with '-' to turn them off) and ')', "
              "or '#' and a comment"},
    ErrorHelp{ErrorCode::MissingGroupReference,
              "the expression has no group of that number; write $$ for a dollar sign"},
    ErrorHelp{ErrorCode::InvalidReference,
              "a '$' begins $0 to $9, ${n}, $& or $$ (a dollar sign); --literal takes the text "
              "as it stands"},
};

// The help for `code`; empty when there is none. The texts that state a limit take
// it from the engine.
std::string HelpFor(ErrorCode code) {
    if (code == ErrorCode::TooManyGroups) {
        return "an expression has at most " + std::to_string(CaptureGroupsMax) + " capture groups";
    }
    if (code == ErrorCode::BracesArgumentTooBig) {
        return "a bound in braces has at most " + std::to_string(BraceBoundDigitsMax) + " digits";
    }
    const auto* help = std::find_if(ErrorHelps.begin(), ErrorHelps.end(),
                                    [&](const ErrorHelp& h) { return h.Code == code; });
    return help == ErrorHelps.end() ? std::string() : std::string(help->Text);
}

void AppendLine(std::string& out, std::string_view label, std::string_view text) {
    out += Indent;
    out += label;
    out += text;
    out += '\n';
}

constexpr std::string_view UnclosedGroupHelp =
    "the group this '(' opens is never closed: add a ')', or write \\( for the character";

// The message; then, where the position belongs to `text`, the text with a caret
// under the place that is wrong and a line of help. The compiler notices an
// unclosed group at the end of the text; the caret goes to its '(' instead.
std::string Render(std::string_view text, const RegexError& error, bool hasPosition) {
    std::string out = "regexpr: ";
    out += error.what();
    out += '\n';
    if (!hasPosition) return out;
    size_t position = std::min(static_cast<size_t>(std::max(error.ErrorPos, 0)), text.size());
    std::string help = HelpFor(error.Code());
    if (error.Code() == ErrorCode::UnclosedGroup) {
        if (const auto opening = UnclosedGroupOpening(text.substr(0, position))) {
            position = *opening;
            help = UnclosedGroupHelp;
        }
    }
    const bool keepUtf8 = LocaleIsUtf8();
    AppendLine(out, "", DisplayText(text, keepUtf8));
    AppendLine(out,
               std::string(DisplayColumns(DisplayText(text.substr(0, position), keepUtf8)), ' '),
               "^");
    if (!help.empty()) AppendLine(out, "help: ", help);
    return out;
}

}  // namespace

std::string RenderRegexError(std::string_view expression, const RegexError& error, Dialect syntax) {
    std::string out = Render(expression, error, error.ErrorId < FirstSearchErrorCode);
    if (const auto note = DialectNote(expression, error, syntax)) {
        AppendLine(out, "note: ", *note);
    }
    return out;
}

std::string RenderReplacementError(std::string_view replacement, const RegexError& error) {
    return Render(replacement, error, true);
}

}  // namespace regexpr::cli
