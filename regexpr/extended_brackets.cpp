// regexpr/extended_brackets.cpp: the extended dialect's sets in byte mode: the class escapes
// outside brackets, and bracket expressions with their members, ranges, class escapes and
// their negations, POSIX classes, \b as backspace, \Q...\E.
#include <array>
#include <optional>
#include <string_view>

#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

struct PosixClass {
    std::string_view Name;
    std::string_view Ranges;  // pairs of first and last character
};

// PCRE2's classes without Unicode: ASCII alone.
constexpr std::array<PosixClass, 14> PosixClasses{{
    {"alpha", "AZaz"},
    {"digit", "09"},
    {"alnum", "09AZaz"},
    {"upper", "AZ"},
    {"lower", "az"},
    {"space", "\t\r  "},
    {"blank", "\t\t  "},
    {"punct", "!/:@[`{~"},
    {"print", " ~"},
    {"graph", "!~"},
    {"cntrl", std::string_view("\0\x1F\x7F\x7F", 4)},
    {"xdigit", "09AFaf"},
    {"word", "09AZ__az"},
    {"ascii", std::string_view("\0\x7F", 2)},
}};

// The members of \d, and the horizontal and vertical white space of \h and \v, as PCRE2
// has them in bytes.
constexpr CharSet DigitMap = MapOfText("0123456789");
constexpr CharSet HorizontalSpaceMap = MapOfText("\t \xA0");
constexpr CharSet VerticalSpaceMap = MapOfText("\n\v\f\r\x85");

bool IsLower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

std::string_view PosixClassRanges(std::string_view name) {
    for (const PosixClass& entry : PosixClasses) {
        if (entry.Name == name) return entry.Ranges;
    }
    throw CompileStop{ErrorCode::UnknownPosixClass};
}

// A class escape (\d \D \w \W \s \S \h \H \v \V), \N or the dot (N), or C: any byte.
Node Parser::EmitClassEscape(uint8_t letter) {
    if (letter == 'C') return Emit.AppendNode(ANYCHAR);
    if (letter == 'd') return Emit.AppendNode(DIGIT);
    if (letter == 'D') return Emit.AppendNode(NONDIGIT);
    const bool negated = letter == 'N' || (letter >= 'A' && letter <= 'Z');
    const uint8_t kind = negated ? SETOUT : SETIN;
    if (letter != 'N')
        return Set.EmitMap(Emit, kind, *ClassEscapeMembers(static_cast<uint8_t>(letter | 0x20)));
    const Node node = Set.Begin(Emit, kind);
    Set.AddChar('\n');
    Set.Finish(Emit);
    return node;
}

// A bracket expression, Pos just after its [.
Node Parser::ParseExtendedBrackets() {
    uint8_t kind = Caseless() ? SETINCI : SETIN;
    if (*Pos == '^') {
        ++Pos;
        kind = Caseless() ? SETOUTCI : SETOUT;
    }
    const Node node = Set.Begin(Emit, kind);
    for (bool first = true;; first = false) {
        // Under xx, a space or tab inside brackets is left out.
        while ((Modifiers & ModifierBitXX) && (*Pos == ' ' || *Pos == '\t')) ++Pos;
        if (*Pos == 0) Fail(ErrorCode::UnmatchedBracket);
        if (*Pos == ']' && !first) break;
        if (Pos[0] == '\\' && (Pos[1] == 'Q' || Pos[1] == 'E')) {
            // A quote inside brackets: its characters are members.
            const bool opens = Pos[1] == 'Q';
            Pos += 2;
            while (opens && *Pos != 0 && !(Pos[0] == '\\' && Pos[1] == 'E')) Set.AddChar(*Pos++);
            if (opens && *Pos != 0) Pos += 2;
            first = false;
            continue;
        }
        if (Pos[0] == '[' && (Pos[1] == ':' || Pos[1] == '.' || Pos[1] == '=')) {
            AddPosixClass();
            continue;
        }
        bool isClass = false;
        const uint8_t c = ReadBracketChar(isClass);
        const bool range = *Pos == '-' && Pos[1] != ']' && Pos[1] != 0;
        if (isClass) {
            if (range) Fail(ErrorCode::InvalidRange);  // [\d-z]
            continue;
        }
        if (!range) {
            Set.AddChar(c);
            continue;
        }
        ++Pos;
        if (Pos[0] == '[' && Pos[1] == ':') Fail(ErrorCode::InvalidRange);
        bool lastIsClass = false;
        const uint8_t last = ReadBracketChar(lastIsClass);
        if (lastIsClass || c > last) Fail(ErrorCode::InvalidRange);
        Set.AddRange(c, last);
    }
    ++Pos;
    Set.Finish(Emit);
    return node;
}

// An escape as a member, Pos on its backslash. A class escape adds its members itself
// and sets `isClass`.
uint8_t Parser::ReadBracketEscape(bool& isClass) {
    const uint8_t e = *++Pos;
    if (e == 0) Fail(ErrorCode::TrailingBackslashInBrackets);
    if (AddBracketClassEscape(e)) {
        ++Pos;
        isClass = true;
        return 0;
    }
    if (e == 'b') {  // backspace, as everywhere inside brackets
        ++Pos;
        return 0x08;
    }
    if (e >= '1' && e <= '7') {  // octal inside brackets: never a back-reference
        uint32_t code = 0;
        for (int digits = 0; digits < 3 && *Pos >= '0' && *Pos <= '7'; ++digits) {
            code = code * 8 + (*Pos++ - '0');
        }
        if (code > 0xFF) Fail(ErrorCode::CodePointTooBig);
        return static_cast<uint8_t>(code);
    }
    switch (e) {
        case 'N':
        case 'p':
        case 'P':
        case 'X':
            --Pos;  // at the backslash
            Fail(ErrorCode::EscapeUnsupported);
        default:
            return DecodeExtendedChar();
    }
}

// Adds the members of the class escape `letter` (\d \w \s \h \v and their upper-case
// negations) to the set; false for any other letter.
bool Parser::AddBracketClassEscape(uint8_t letter) {
    const std::optional<CharSet> members = ClassEscapeMembers(static_cast<uint8_t>(letter | 0x20));
    if (!members) return false;
    if (IsLower(letter)) {
        Set.AddMap(*members);
    } else {
        AddComplement(*members);
    }
    return true;
}

// The members of the class escape \d \w \s \h or \v by its lower-case letter; nothing
// for any other letter.
std::optional<CharSet> Parser::ClassEscapeMembers(uint8_t lower) const {
    switch (lower) {
        case 'd':
            return DigitMap;
        case 'w':
            return Previous.WordSet;  // made from Settings.WordChars
        case 's':
            return MapOfMembers(Settings.SpaceChars);
        case 'h':
            return HorizontalSpaceMap;
        case 'v':
            return VerticalSpaceMap;
        default:
            return std::nullopt;
    }
}

// The characters outside `in`. Under i, as PCRE2 has it, the class is closed under
// the case flip first, so [[:^upper:]] leaves out the lower-case letters too.
void Parser::AddComplement(CharSet in) {
    if (Caseless()) {
        const CharSet open = in;
        for (int c = 0; c < 256; ++c) {
            if (BitmapHas(open.data(), static_cast<uint8_t>(c)))
                BitmapSet(in.data(), Previous.FlipTable()[static_cast<size_t>(c)]);
        }
    }
    for (int c = 0; c < 256; ++c) {
        if (!BitmapHas(in.data(), static_cast<uint8_t>(c))) Set.AddChar(static_cast<uint8_t>(c));
    }
}

// [:name:] or [:^name:] at Pos; [.x.] and [=x=] are refused as PCRE2 refuses them.
void Parser::AddPosixClass() {
    const std::optional<PosixClassName> found = ReadPosixClassName();
    if (!found) {
        Set.AddChar(*Pos++);  // not a class: the [ is a member
        return;
    }
    const std::string_view ranges = PosixClassRanges(found->Name);
    CharSet in{};
    for (size_t i = 0; i + 1 < ranges.size(); i += 2) {
        for (int c = static_cast<uint8_t>(ranges[i]); c <= static_cast<uint8_t>(ranges[i + 1]);
             ++c) {
            BitmapSet(in.data(), static_cast<uint8_t>(c));
        }
    }
    if (found->Negated) {
        AddComplement(in);
    } else {
        for (int c = 0; c < 256; ++c) {
            if (BitmapHas(in.data(), static_cast<uint8_t>(c))) Set.AddChar(static_cast<uint8_t>(c));
        }
    }
    Pos = found->After;
}

// The class [:name:] or [:^name:] at Pos, which stays where it is; nothing when the text
// there is no class. [.x.] and [=x=] are refused as PCRE2 refuses them.
std::optional<Parser::PosixClassName> Parser::ReadPosixClassName() const {
    const uint8_t kind = Pos[1];
    const uint8_t* name = Pos + 2;
    const bool negated = kind == ':' && *name == '^';
    if (negated) ++name;
    const uint8_t* end = name;
    while (IsLower(*end)) ++end;
    if (end[0] != kind || end[1] != ']') return std::nullopt;
    if (kind != ':') Fail(ErrorCode::UnknownPosixClass);
    return PosixClassName{
        std::string_view(reinterpret_cast<const char*>(name), static_cast<size_t>(end - name)),
        negated, end + 2};
}

}  // namespace regexpr::detail
