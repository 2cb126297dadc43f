// cli/dialect_notes.cpp: implements DialectWarnings and DialectNote.
// Private: the walk that finds escapes, POSIX classes and "(?" groups as the
// compiler reads them, and the texts.
#include "dialect_notes.hpp"

#include <algorithm>
#include <array>

namespace regexpr::cli {

namespace {

enum class ConstructKind {
    Escape,         // \X outside brackets; Text is X
    BracketEscape,  // \X inside brackets; Text is X
    PosixClass,     // [:name:] inside brackets; Text is name
    SpecialGroup,   // "(?" other than a comment; Text is what follows "(?"
};

struct Construct {
    ConstructKind Kind;
    size_t Position;
    std::string_view Text;
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Steps over the bracket expression that opens at `at`, collecting its escapes and
// POSIX-looking classes; returns the position after its closing ']' (the end of
// the text when it has none). A ']' right after '[' or "[^" is a member, as the
// compiler takes it, and so is an escaped one.
size_t WalkBracket(std::string_view e, size_t at, std::vector<Construct>& found) {
    const size_t first = found.size();
    size_t i = at + 1;
    if (i < e.size() && e[i] == '^') ++i;
    if (i < e.size() && e[i] == ']') ++i;
    while (i < e.size() && e[i] != ']') {
        if (e[i] == '\\' && i + 1 < e.size()) {
            found.push_back({ConstructKind::BracketEscape, i, e.substr(i + 1, 1)});
            i += 2;
            continue;
        }
        if (e[i] == '[' && i + 1 < e.size() && e[i + 1] == ':') {
            size_t end = i + 2;
            while (end < e.size() && IsLetter(e[end])) ++end;
            if (end > i + 2 && e.substr(end, 2) == ":]") {
                found.push_back({ConstructKind::PosixClass, i, e.substr(i + 2, end - i - 2)});
            }
        }
        ++i;
    }
    // [\w\d] is the way to write word characters with digits here: nothing to say.
    const auto escape = [&](char letter) {
        return [letter](const Construct& c) {
            return c.Kind == ConstructKind::BracketEscape && c.Text.front() == letter;
        };
    };
    if (std::any_of(found.begin() + first, found.end(), escape('d'))) {
        found.erase(std::remove_if(found.begin() + first, found.end(), escape('w')), found.end());
    }
    return std::min(i + 1, e.size());
}

std::vector<Construct> Constructs(std::string_view e) {
    std::vector<Construct> found;
    for (size_t i = 0; i < e.size();) {
        if (e[i] == '\\') {
            if (i + 1 < e.size()) found.push_back({ConstructKind::Escape, i, e.substr(i + 1, 1)});
            i += 2;
        } else if (e[i] == '[') {
            i = WalkBracket(e, i, found);
        } else if (e.substr(i, 3) == "(?#") {
            // A comment ends at its first ')'; nothing in it counts.
            const size_t close = e.find(')', i + 3);
            i = close == std::string_view::npos ? e.size() : close + 1;
        } else if (e.substr(i, 2) == "(?") {
            found.push_back({ConstructKind::SpecialGroup, i, e.substr(i + 2)});
            i += 2;
        } else {
            ++i;
        }
    }
    return found;
}

struct EscapeWarning {
    ConstructKind Kind;
    char Letter;
    std::string_view Text;
};

constexpr std::string_view NoDigitsInWord =
    "\\w has no digits here: it is a-z, A-Z and _; write [\\w\\d] to take digits too";

constexpr std::array EscapeWarnings{
    EscapeWarning{ConstructKind::Escape, 'b',
                  "\\b is the letter b here, not a word boundary: the only anchors are ^ and $"},
    EscapeWarning{ConstructKind::Escape, 'B',
                  "\\B is the letter B here, not a non-boundary: the only anchors are ^ and $"},
    EscapeWarning{ConstructKind::Escape, 'A',
                  "\\A is the letter A here: ^ is the start of the subject"},
    EscapeWarning{ConstructKind::Escape, 'Z',
                  "\\Z is the letter Z here: $ is the end of the subject"},
    EscapeWarning{ConstructKind::Escape, 'z',
                  "\\z is the letter z here: $ is the end of the subject"},
    EscapeWarning{ConstructKind::Escape, 'G', "\\G is the letter G here, not an anchor"},
    EscapeWarning{ConstructKind::Escape, 'w', NoDigitsInWord},
    EscapeWarning{ConstructKind::Escape, 'W',
                  "\\W takes digits here, since \\w has none; write [^\\w\\d] to leave them out"},
    EscapeWarning{ConstructKind::BracketEscape, 'w', NoDigitsInWord},
    EscapeWarning{ConstructKind::BracketEscape, 'b',
                  "\\b inside brackets is the letter b here, not a backspace; write \\x08"},
    EscapeWarning{ConstructKind::BracketEscape, 'D',
                  "\\D inside brackets is the letter D here, not \"any character but a digit\""},
    EscapeWarning{
        ConstructKind::BracketEscape, 'S',
        "\\S inside brackets is the letter S here, not \"any character but white space\""},
    EscapeWarning{ConstructKind::BracketEscape, 'W',
                  "\\W inside brackets is the letter W here, not \"any character but a word "
                  "character\""},
};

struct PosixClass {
    std::string_view Name;
    std::string_view Instead;
};

constexpr std::array PosixClasses{
    PosixClass{"digit", "\\d or [0-9]"}, PosixClass{"alpha", "[a-zA-Z]"},
    PosixClass{"alnum", "[a-zA-Z0-9]"},  PosixClass{"space", "\\s"},
    PosixClass{"upper", "[A-Z]"},        PosixClass{"lower", "[a-z]"},
    PosixClass{"xdigit", "[0-9a-fA-F]"}, PosixClass{"word", "[\\w\\d]"},
    PosixClass{"blank", "[ \\t]"},
};

std::string PosixClassWarning(std::string_view name) {
    std::string text = "[[:" + std::string(name) +
                       ":]] is a set of characters here, not a class: '[:" + std::string(name) +
                       ":' are its members and the ']' after them closes it";
    const auto* known = std::find_if(PosixClasses.begin(), PosixClasses.end(),
                                     [&](const PosixClass& c) { return c.Name == name; });
    if (known != PosixClasses.end()) text += "; write " + std::string(known->Instead);
    return text;
}

constexpr std::string_view GroupsHere =
    "; this syntax has only capturing groups, (?i)-style modifiers and (?#...) comments";

// What "(?" followed by `rest` is in the dialects that have it; empty when unknown.
std::string_view ForeignGroup(std::string_view rest) {
    const auto starts = [&](std::string_view prefix) {
        return rest.substr(0, prefix.size()) == prefix;
    };
    if (starts(":")) return "(?:...) is a non-capturing group elsewhere";
    if (starts("<=") || starts("<!")) return "(?<=...) and (?<!...) are look-behind elsewhere";
    if (starts("=") || starts("!")) return "(?=...) and (?!...) are look-ahead elsewhere";
    if (starts("<") || starts("P<") || starts("'"))
        return "(?<name>...) is a named group elsewhere";
    if (starts(">")) return "(?>...) is an atomic group elsewhere";
    const size_t letters = rest.find_first_not_of("imsxrn-");
    if (letters != std::string_view::npos && letters > 0 && rest[letters] == ':') {
        return "(?i:...) is a group with its own modifiers elsewhere: write ((?i)...)";
    }
    return {};
}

}  // namespace

std::vector<std::string> DialectWarnings(std::string_view expression) {
    std::vector<std::string> warnings;
    const auto add = [&](std::string text) {
        if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) {
            warnings.push_back(std::move(text));
        }
    };
    for (const Construct& c : Constructs(expression)) {
        if (c.Kind == ConstructKind::PosixClass) {
            add(PosixClassWarning(c.Text));
            continue;
        }
        for (const EscapeWarning& w : EscapeWarnings) {
            if (w.Kind == c.Kind && c.Text.front() == w.Letter) add(std::string(w.Text));
        }
    }
    return warnings;
}

std::optional<std::string> DialectNote(std::string_view expression, ErrorCode code,
                                       int32_t position) {
    if (expression.empty()) {
        return std::string("empty expression: write at least one character; ^ matches every line");
    }
    const auto at = static_cast<size_t>(std::max(position, 0));
    if (code == ErrorCode::NestedQuantifier && at < expression.size()) {
        if (expression[at] == '?')
            return std::string("no lazy quantifiers: every quantifier is greedy");
        if (expression[at] == '+') {
            return std::string(
                "no possessive quantifiers: every quantifier is greedy and gives back");
        }
        return std::nullopt;
    }
    if (code != ErrorCode::UnknownModifier) return std::nullopt;
    // The compiler stands somewhere inside the group that it could not read: the
    // last "(?" at or before that place is the one.
    std::optional<Construct> group;
    for (const Construct& c : Constructs(expression)) {
        if (c.Kind == ConstructKind::SpecialGroup && c.Position <= at) group = c;
    }
    if (!group) return std::nullopt;
    const std::string_view what = ForeignGroup(group->Text);
    if (what.empty()) return std::nullopt;
    return std::string(what) + std::string(GroupsHere);
}

}  // namespace regexpr::cli
