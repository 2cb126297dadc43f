// cli/dialect_notes.cpp: the texts of the compiler's dialect notes (CompileNotes): the
// compiler finds the constructs as it reads them, this file only words them.
#include "dialect_notes.hpp"

#include <algorithm>
#include <array>

#include "byte_text.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::cli {

namespace {

// Letter is the character after the backslash, compared with its case kept: Z and z have entries
// of their own.
struct LetterText {
    char Letter;
    std::string_view Text;
};

// For escapes outside brackets. Each text must keep the words " here", since InTheClassicDialect
// finds its place by them.
constexpr std::array EscapedLetterTexts{
    LetterText{'b', "\\b is the letter b here, not a word boundary: the only anchors are ^ and $"},
    LetterText{'B', "\\B is the letter B here, not a non-boundary: the only anchors are ^ and $"},
    LetterText{'A', "\\A is the letter A here: ^ is the start of the subject"},
    LetterText{'Z', "\\Z is the letter Z here: $ is the end of the subject"},
    LetterText{'z', "\\z is the letter z here: $ is the end of the subject"},
    LetterText{'G', "\\G is the letter G here, not an anchor"},
};

// Kept apart from the table above because the same letter needs another explanation inside
// brackets: \b is contrasted with a backspace, not a word boundary.
constexpr std::array BracketLetterTexts{
    LetterText{'b', "\\b inside brackets is the letter b here, not a backspace; write \\x08"},
    LetterText{'D', "\\D inside brackets is the letter D here, not \"any character but a digit\""},
    LetterText{'S',
               "\\S inside brackets is the letter S here, not \"any character but white space\""},
    LetterText{'W',
               "\\W inside brackets is the letter W here, not \"any character but a word "
               "character\""},
};

constexpr std::string_view NoDigitsInWord =
    "\\w has no digits here: it is a-z, A-Z and _; write [\\w\\d] to take digits too";
constexpr std::string_view NonWordTakesDigits =
    "\\W takes digits here, since \\w has none; write [^\\w\\d] to leave them out";

// Name is the bare word between the colons, as PosixClassWarning receives it; Instead is put after
// "write".
struct PosixClass {
    std::string_view Name;
    std::string_view Instead;
};

// A name missing from this table still gets the warning, only without the advice on what to write.
constexpr std::array PosixClasses{
    PosixClass{"digit", "\\d or [0-9]"}, PosixClass{"alpha", "[a-zA-Z]"},
    PosixClass{"alnum", "[a-zA-Z0-9]"},  PosixClass{"space", "\\s"},
    PosixClass{"upper", "[A-Z]"},        PosixClass{"lower", "[a-z]"},
    PosixClass{"xdigit", "[0-9a-fA-F]"}, PosixClass{"word", "[\\w\\d]"},
    PosixClass{"blank", "[ \\t]"},
};

// Begins with a semicolon because ErrorNoteText appends it to a finished clause about the
// construct.
constexpr std::string_view GroupsHere =
    "; this syntax has only capturing groups, (?i)-style modifiers and (?#...) comments";

// The text for an escape note, whose Text is the backslash and the letter.
template <size_t N>
std::optional<std::string> LetterWarning(const std::array<LetterText, N>& texts,
                                         const CompileNote& note) {
    // A Text of any other length gives the null character, which no table entry has, so the search
    // fails and there is no warning.
    const char letter = note.Text.size() == 2 ? note.Text[1] : '\0';
    const auto* found = std::find_if(texts.begin(), texts.end(),
                                     [letter](const LetterText& t) { return t.Letter == letter; });
    if (found == texts.end()) return std::nullopt;
    return std::string(found->Text);
}

// For digit the text explains that [[:digit:]] is a set of the characters in '[:digit:', and ends
// with "; write \d or [0-9]".
std::string PosixClassWarning(const std::string& name) {
    std::string text = "[[:" + name + ":]] is a set of characters here, not a class: '[:" + name +
                       ":' are its members and the ']' after them closes it";
    const auto* known = std::find_if(PosixClasses.begin(), PosixClasses.end(),
                                     [&](const PosixClass& c) { return c.Name == name; });
    if (known != PosixClasses.end()) text += "; write " + std::string(known->Instead);
    return text;
}

// A warning worded for the classic dialect ("... here"), reworded for someone who
// reads the expression in the extended one and may take it to mirev-local.
std::string InTheClassicDialect(std::string text) {
    // The leading blank keeps the search from matching inside a word such as "where".
    constexpr std::string_view Here = " here";
    constexpr std::string_view There = " in the classic dialect (-G, and mirev-local)";
    // Only the first occurrence is replaced, and a text without it comes back unchanged. "\w has
    // no digits here: it is" becomes "\w has no digits in the classic dialect (-G, and
    // mirev-local): it is".
    if (const size_t at = text.find(Here); at != std::string::npos) {
        text.replace(at, Here.size(), There);
    }
    return text;
}

// Words the notes on constructs that are read with another meaning. Other kinds give nullopt,
// which DialectWarnings skips; those that explain a failed compilation are worded by
// ErrorNoteText.
std::optional<std::string> WarningText(const CompileNote& note) {
    switch (note.Kind) {
        case NoteKind::EscapedLetter:
            return LetterWarning(EscapedLetterTexts, note);
        case NoteKind::BracketEscapedLetter:
            return LetterWarning(BracketLetterTexts, note);
        case NoteKind::WordWithoutDigits:
            return std::string(NoDigitsInWord);
        case NoteKind::NonWordWithDigits:
            return std::string(NonWordTakesDigits);
        case NoteKind::PosixClassAsSet:
            return PosixClassWarning(note.Text);
        default:
            return std::nullopt;
    }
}

// The note on the construct that stopped a compilation with `code`, if it is one of
// another dialect's.
std::optional<std::string> ErrorNoteText(NoteKind kind, ErrorCode code) {
    // The kind alone is not enough: the note may concern a construct other than the one that
    // failed. A group kind is therefore worded only when the code is UnknownModifier, and a
    // look-ahead note beside NestedQuantifier gives nullopt.
    const auto group = [code](std::string_view what) -> std::optional<std::string> {
        if (code != ErrorCode::UnknownModifier) return std::nullopt;
        return std::string(what) + std::string(GroupsHere);
    };
    // The same guard for the quantifier kinds, whose error is NestedQuantifier; their texts are
    // complete, so GroupsHere is not added.
    const auto quantifier = [code](std::string_view what) -> std::optional<std::string> {
        if (code != ErrorCode::NestedQuantifier) return std::nullopt;
        return std::string(what);
    };
    switch (kind) {
        case NoteKind::NonCapturingGroup:
            return group("(?:...) is a non-capturing group elsewhere");
        case NoteKind::LookAhead:
            return group("(?=...) and (?!...) are look-ahead elsewhere");
        case NoteKind::LookBehind:
            return group("(?<=...) and (?<!...) are look-behind elsewhere");
        case NoteKind::NamedGroup:
            return group("(?<name>...) is a named group elsewhere");
        case NoteKind::AtomicGroup:
            return group("(?>...) is an atomic group elsewhere");
        case NoteKind::ScopedModifiers:
            return group("(?i:...) is a group with its own modifiers elsewhere: write ((?i)...)");
        case NoteKind::LazyQuantifier:
            return quantifier("no lazy quantifiers: every quantifier is greedy");
        case NoteKind::PossessiveQuantifier:
            return quantifier(
                "no possessive quantifiers: every quantifier is greedy and gives back");
        default:
            return std::nullopt;
    }
}

// Pairs an error code with its whole explanation. In the extended dialect the code alone selects
// the text, with no need for a CompileNote.
struct CodeNote {
    ErrorCode Code;
    std::string_view Text;
};

// The extended dialect's refusals of PCRE2 constructs that a person can write another
// way here.
constexpr std::array ExtendedNotes{
    CodeNote{ErrorCode::NonAtomicLookAheadUnsupported,
             "(?*...) and (*napla:...) are non-atomic look-ahead, whose body the rest of the "
             "match may come back into for another way to match; (?=...) keeps the first way "
             "its body matches, and a group inside it keeps that text, as in (?=(\\w+))"},
    CodeNote{ErrorCode::NonAtomicLookBehindUnsupported,
             "(?<*...) and (*naplb:...) are non-atomic look-behind, whose body the rest of the "
             "match may come back into for another way to match; (?<=...) keeps the first way "
             "its body matches"},
    CodeNote{ErrorCode::LookBehindNotFixedLength,
             "each alternative of a look-behind needs one fixed length: no *, + or ?, braces "
             "with one count, no back-reference, and a group's alternatives all of one length; "
             "split a group of several lengths into alternatives of the look-behind, as "
             "(?<=ab(c|de)) into (?<=abc|abde)"},
    CodeNote{ErrorCode::LookBehindTooLong,
             "an alternative of a look-behind reaches at most 65535 characters back"},
    CodeNote{ErrorCode::UnknownProperty,
             "\\p and \\P take a general category (\\p{L}, \\p{Lu}), a script (\\p{Greek}, "
             "\\p{sc:Cyrillic}) or a binary property (\\p{Alphabetic})"},
};

// Error 222 comes from text in another encoding more often than from a typing
// error: mirev-local's users write Windows-1251, whose letters are single bytes
// above 127. Both ways to search such text are named.
std::string InvalidUtf8Note(std::string_view expression, int position) {
    std::string text = "the expression is not UTF-8 at byte " + std::to_string(position);
    // The sign is tested before the cast, because a negative position would turn into a huge
    // size_t. A position outside the expression only leaves out the byte's value; byte 0xCF at
    // position 3 reads "at byte 3 (\xCF)".
    if (position >= 0 && static_cast<size_t>(position) < expression.size()) {
        text += " (";
        AppendHexEscape(text, static_cast<unsigned char>(expression[position]));
        text += ')';
    }
    return text +
           "; to search for bytes, as in the Windows-1251 text of mirev-local's users, give "
           "--no-utf8 or begin the expression with (?-u); to read it as mirev-local does, "
           "give -G for the classic dialect";
}

// Codes without an entry give nullopt, so the caller gets no note for them.
std::optional<std::string> ExtendedNoteText(ErrorCode code) {
    const auto* found = std::find_if(ExtendedNotes.begin(), ExtendedNotes.end(),
                                     [code](const CodeNote& note) { return note.Code == code; });
    if (found == ExtendedNotes.end()) return std::nullopt;
    return std::string(found->Text);
}

}  // namespace

// Returns the warnings in the order their notes first appear, each text once. CompileNotes is
// given the expression alone, so the dialect changes the wording and not which constructs are
// noted.
std::vector<std::string> DialectWarnings(std::string_view expression, Dialect syntax) {
    std::vector<std::string> warnings;
    for (const CompileNote& note : CompileNotes(expression)) {
        std::optional<std::string> text = WarningText(note);
        // Rewording comes before the duplicate search, since the stored texts are already
        // reworded; the other way round, repeats would not be recognised in the extended dialect.
        if (text && syntax == Dialect::Extended) *text = InTheClassicDialect(*text);
        // Compares the final texts, not the notes, so two notes that come out in the same words
        // leave one warning.
        if (text && std::find(warnings.begin(), warnings.end(), *text) == warnings.end()) {
            warnings.push_back(std::move(*text));
        }
    }
    return warnings;
}

// Picks the explanation in order: an empty expression first, whatever the error; then invalid
// UTF-8, in either dialect; then the extended table by code. Only the classic dialect goes on to
// look for the construct through CompileNotes.
std::optional<std::string> DialectNote(std::string_view expression, const RegexError& error,
                                       Dialect syntax) {
    if (expression.empty()) {
        return std::string("empty expression: write at least one character; ^ matches every line");
    }
    const ErrorCode code = error.Code();
    if (code == ErrorCode::InvalidUtf8) return InvalidUtf8Note(expression, error.ErrorPos);
    if (syntax == Dialect::Extended) return ExtendedNoteText(code);
    // These are the only two codes ErrorNoteText answers, so for others the notes need not be
    // gathered. A code added there must be let through here too.
    if (code != ErrorCode::UnknownModifier && code != ErrorCode::NestedQuantifier) {
        return std::nullopt;
    }
    // The construct that stopped the compilation is the last note, when it is noted.
    const std::vector<CompileNote> notes = CompileNotes(expression);
    // back() on an empty vector is undefined, so this test must come before it.
    if (notes.empty()) return std::nullopt;
    // The last note's kind and the code must fit together: LookAhead with UnknownModifier gives
    // the look-ahead sentence followed by GroupsHere, while a kind that is only a warning gives
    // nullopt.
    return ErrorNoteText(notes.back().Kind, code);
}

}  // namespace regexpr::cli
