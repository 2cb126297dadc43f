// regexpr/brackets.cpp: the parser's bracket expressions: members, ranges, class
// escapes, and the Cyrillic ranges of modifier r.
#include <algorithm>
#include <string_view>

#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// At the upper end of a range these escapes end the range: the - becomes a member.
constexpr std::string_view ClassEscapeLetters = "DSWdsw";

// Escapes that other dialects give a meaning inside brackets; here each is its letter.
constexpr std::string_view BracketLetterEscapes = "bDSW";

// The Windows-1251 Russian alphabet, with ё and Ё in their alphabetical places.
constexpr std::string_view CyrillicLower =
    "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF";
constexpr std::string_view CyrillicUpper =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF";
constexpr uint8_t CyrillicLowerFirst = 0xE0;  // а
constexpr uint8_t CyrillicLowerLast = 0xFF;   // я
constexpr uint8_t CyrillicUpperFirst = 0xC0;  // А
constexpr uint8_t CyrillicUpperLast = 0xDF;   // Я

constexpr std::string_view DigitChars = "0123456789";

bool IsLetter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// A bracket expression, Pos just after its [.
Node Parser::ParseBracketExpression() {
    uint8_t kind = Caseless() ? SETINCI : SETIN;
    if (*Pos == '^') {
        ++Pos;
        kind = Caseless() ? SETOUTCI : SETOUT;
    }
    const Node node = Set.Begin(Emit, kind);
    const size_t notesBefore = Notes != nullptr ? Notes->size() : 0;
    BracketHasDigits = false;
    if (*Pos == ']') {
        Set.AddItem(']');
        ++Pos;
    }
    while (*Pos != 0 && *Pos != ']') {
        const uint8_t c = *Pos;
        if (c == '-' && Set.RangeOpen() && Pos[1] != 0 && Pos[1] != ']') {
            ParseBracketRange();
        } else if (c == '\\') {
            ParseBracketEscape();
        } else {
            if (c == '[' && Pos[1] == ':') NotePosixClass();
            Set.AddItem(c);
            ++Pos;
        }
    }
    Set.Finish(Emit);
    if (*Pos != ']') Fail(ErrorCode::UnmatchedBracket);
    ++Pos;
    // [\w\d] is the way to write word characters with digits here: nothing to say.
    if (Notes != nullptr && BracketHasDigits) {
        const auto first = Notes->begin() + static_cast<ptrdiff_t>(notesBefore);
        Notes->erase(std::remove_if(first, Notes->end(),
                                    [](const CompileNote& note) {
                                        return note.Kind == NoteKind::WordWithoutDigits;
                                    }),
                     Notes->end());
    }
    return node;
}

// The range whose '-' is at Pos; the item before it was its first character.
void Parser::ParseBracketRange() {
    uint8_t last = *++Pos;
    if (last == '\\') {
        if (Pos[1] != 0 &&
            ClassEscapeLetters.find(static_cast<char>(Pos[1])) != std::string_view::npos) {
            Set.AddChar('-');  // the class escape is read as an item of its own
            return;
        }
        ++Pos;
        NoteBracketEscape(*Pos);
        last = DecodeEscape();
    }
    const uint8_t first = Set.RangeStart();
    const bool cyrillic = (Modifiers & ModifierBitR) != 0;
    if (cyrillic && first == CyrillicLowerFirst && last == CyrillicLowerLast) {
        Set.AddString(CyrillicLower);
    } else if (cyrillic && first == CyrillicUpperFirst && last == CyrillicUpperLast) {
        Set.AddString(CyrillicUpper);
    } else if (cyrillic && first == CyrillicLowerFirst && last == CyrillicUpperLast) {
        Set.AddString(CyrillicLower);
        Set.AddString(CyrillicUpper);
    } else {
        if (first > last) Fail(ErrorCode::InvalidRange);
        Set.AddRange(first, last);
    }
    // A backslash that ended the text decoded as 0 and left the cursor on the
    // terminator, which must not be stepped over.
    if (*Pos != 0) ++Pos;
}

// An escape inside brackets, Pos on its backslash.
void Parser::ParseBracketEscape() {
    const uint8_t e = *++Pos;
    if (e == 0) Fail(ErrorCode::TrailingBackslashInBrackets);
    NoteBracketEscape(e);
    if (e == 'd') {
        Set.AddString(DigitChars);
    } else if (e == 's') {
        Set.AddString(Settings.SpaceChars);
    } else if (e == 'w') {
        Set.AddString(Settings.WordChars);
    } else {
        Set.AddItem(DecodeEscape());
    }
    ++Pos;
}

void Parser::NoteBracketEscape(uint8_t letter) {
    if (letter == 'd') BracketHasDigits = true;
    if (letter == 'w') Note(NoteKind::WordWithoutDigits, Pos - 1, 2);
    if (BracketLetterEscapes.find(static_cast<char>(letter)) != std::string_view::npos) {
        Note(NoteKind::BracketEscapedLetter, Pos - 1, 2);
    }
}

// "[:name:]" at Pos: a POSIX class elsewhere, a set of characters here.
void Parser::NotePosixClass() {
    const uint8_t* name = Pos + 2;
    const uint8_t* end = name;
    while (IsLetter(*end)) ++end;
    if (end > name && end[0] == ':' && end[1] == ']') {
        Note(
            NoteKind::PosixClassAsSet, Pos,
            std::string_view(reinterpret_cast<const char*>(name), static_cast<size_t>(end - name)));
    }
}

}  // namespace regexpr::detail
