// regexpr/atoms.cpp: the lowest level of the parser: atoms, groups and escapes.
#include <array>
#include <optional>
#include <string_view>

#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// A literal run ends before any of these; } and ] are ordinary outside brackets.
constexpr std::string_view MetaChars = "^$.[()|?+*\\{";

constexpr auto MetaTable = [] {
    std::array<bool, 256> table{};
    for (char c : MetaChars) table[static_cast<uint8_t>(c)] = true;
    return table;
}();

bool IsMetaChar(uint8_t c) {
    return MetaTable[c];
}

// Escapes that other dialects read as anchors; here each is its letter.
constexpr std::string_view AnchorLetters = "bBAZzG";

constexpr std::string_view NewlineChars = "\n";

// Applies modifier letters to a modifier word; false at the first letter that is
// none of i, r, s (either case) and -. A - switches to clearing for good.
bool ApplyModifierLetters(std::string_view letters, int32_t& modifiers) {
    bool setting = true;
    for (char c : letters) {
        if (c == '-') {
            setting = false;
            continue;
        }
        const int32_t bit = ModifierBitOfLetter(c);
        if (bit == 0) return false;
        modifiers = setting ? (modifiers | bit) : (modifiers & ~bit);
    }
    return true;
}

// What other dialects make of "(?" followed by `rest`, when it is one of theirs.
std::optional<NoteKind> ForeignGroup(std::string_view rest) {
    const auto starts = [rest](std::string_view prefix) { return rest.starts_with(prefix); };
    if (starts(":")) return NoteKind::NonCapturingGroup;
    if (starts("<=") || starts("<!")) return NoteKind::LookBehind;
    if (starts("=") || starts("!")) return NoteKind::LookAhead;
    if (starts("<") || starts("P<") || starts("'")) return NoteKind::NamedGroup;
    if (starts(">")) return NoteKind::AtomicGroup;
    const size_t letters = rest.find_first_not_of("imsxrn-");
    if (letters != std::string_view::npos && letters > 0 && rest[letters] == ':') {
        return NoteKind::ScopedModifiers;
    }
    return std::nullopt;
}

}  // namespace

Node Parser::ParseAtom(int& flags) {
    flags = 0;
    const uint8_t c = *Pos++;
    switch (c) {
        case 0:
        case ')':
        case '|':
            Fail(ErrorCode::InternalUrp);
        case '^':
            return Emit.AppendNode(LINEBEGIN);
        case '$':
            return Emit.AppendNode(LINEEND);
        case '*':
        case '+':
        case '?':
            Fail(ErrorCode::QuantifierFollowsNothing);
        case '.': {
            flags = NONEMPTY | SINGLECHAR;
            if (Modifiers & ModifierBitS) return Emit.AppendNode(ANYCHAR);
            const Node node = Set.Begin(Emit, SETOUT);
            Set.AddString(NewlineChars);
            Set.Finish(Emit);
            return node;
        }
        case '(': {
            if (*Pos == '?') return ParseSpecialGroup();
            int groupFlags = 0;
            const Node node = ParseReg(GroupKind::Capture, groupFlags);
            flags = groupFlags & (NONEMPTY | STARSTART);
            return node;
        }
        case '[':
            flags = NONEMPTY | SINGLECHAR;
            return ParseBracketExpression();
        case '\\':
            return ParseEscapeAtom(flags);
        default:
            --Pos;
            return ParseLiteralRun(flags);
    }
}

// A comment (?#...) or a modifier group (?irs-irs), Pos on its '?'. Both match the
// empty string; a modifier holds to the end of the enclosing group.
Node Parser::ParseSpecialGroup() {
    const uint8_t* open = Pos - 1;
    if (Pos[1] == '#') {
        Pos += 2;
        while (*Pos != 0 && *Pos != ')') ++Pos;
        if (*Pos == 0) Fail(ErrorCode::UnclosedComment);
        ++Pos;
        return Emit.AppendNode(REMARK);
    }
    ++Pos;
    const uint8_t* close = Pos;
    while (*close != 0 && *close != ')') ++close;
    const std::string_view letters(reinterpret_cast<const char*>(Pos),
                                   static_cast<size_t>(close - Pos));
    if (*close == 0 || !ApplyModifierLetters(letters, Modifiers)) {
        Pos = close;
        const std::string_view rest(reinterpret_cast<const char*>(open + 2));
        if (const auto kind = ForeignGroup(rest)) Note(*kind, open, 2);
        Fail(ErrorCode::UnknownModifier);
    }
    Pos = close + 1;
    return Emit.AppendNode(REMARK);
}

// An escape outside brackets, Pos just after its backslash.
Node Parser::ParseEscapeAtom(int& flags) {
    const uint8_t e = *Pos;
    if (e == 0) Fail(ErrorCode::TrailingBackslash);
    flags = NONEMPTY | SINGLECHAR;
    Node node = NoNode;
    if (e >= '1' && e <= '9') {
        // Compiled whatever groups exist: an unset group simply fails to match.
        node = Emit.AppendNode(Caseless() ? BACKREFCI : BACKREF);
        Emit.AppendByte(static_cast<uint8_t>(e - '0'));
    } else if (e == 'd') {
        node = Emit.AppendNode(DIGIT);
    } else if (e == 'D') {
        node = Emit.AppendNode(NONDIGIT);
    } else if (e == 's' || e == 'S' || e == 'w' || e == 'W') {
        if (e == 'w') Note(NoteKind::WordWithoutDigits, Pos - 1, 2);
        if (e == 'W') Note(NoteKind::NonWordWithDigits, Pos - 1, 2);
        // Class escapes are never caseless.
        node = Set.Begin(Emit, (e == 's' || e == 'w') ? SETIN : SETOUT);
        Set.AddString((e == 's' || e == 'S') ? Settings.SpaceChars : Settings.WordChars);
        Set.Finish(Emit);
    } else {
        if (AnchorLetters.find(static_cast<char>(e)) != std::string_view::npos) {
            Note(NoteKind::EscapedLetter, Pos - 1, 2);
        }
        node = EmitCharLiteral(DecodeEscape());
    }
    ++Pos;
    return node;
}

// A literal run: up to the next MetaChar, a { at its start included.
Node Parser::ParseLiteralRun(int& flags) {
    size_t n = 0;
    while (Pos[n] != 0 && !IsMetaChar(Pos[n])) ++n;
    if (n == 0) {
        if (*Pos != '{') Fail(ErrorCode::InternalDisaster);
        n = 1;
        while (Pos[n] != 0 && !IsMetaChar(Pos[n])) ++n;
    }
    // Leave the last character for the next atom, so a quantifier applies to it alone.
    if (n > 1 && IsQuantifier(Pos[n])) --n;
    return EmitLiteralRun(n, flags);
}

// Decodes the escape whose first character (after the backslash) is at Pos and
// leaves Pos on its last character, so errors report where decoding stopped.
uint8_t Parser::DecodeEscape() {
    if (const int control = ControlEscape(*Pos); control >= 0) return static_cast<uint8_t>(control);
    return *Pos == 'x' ? ParseHexEscape() : *Pos;
}

// \xHH or \x{H...}, Pos on the x.
uint8_t Parser::ParseHexEscape() {
    if (*++Pos == 0) Fail(ErrorCode::NoHexCode);
    if (*Pos == '{') {
        // Any number of leading zeros, at most two significant digits.
        uint32_t code = 0;
        for (;;) {
            if (*++Pos == 0) Fail(ErrorCode::NoHexCode);
            if (*Pos == '}') break;
            if (code >= 16) Fail(ErrorCode::HexCodeTooBig);
            code = code * 16 + HexDigitValue(*Pos);
        }
        return static_cast<uint8_t>(code);
    }
    const uint8_t high = HexDigitValue(*Pos);
    if (*++Pos == 0) Fail(ErrorCode::NoHexCode);
    return static_cast<uint8_t>(high * 16 + HexDigitValue(*Pos));
}

uint8_t Parser::HexDigitValue(uint8_t c) {
    if (IsDigit(c)) return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    Fail(ErrorCode::BadHexDigit);
}

// One escaped character. The value 0 cannot live in a literal (its operand ends at
// the first 0 byte), so it becomes the empty set, which matches nothing: a subject
// never holds a NUL before its end.
Node Parser::EmitCharLiteral(uint8_t c) {
    if (c == 0) {  // in the extended dialect the set of the one member 0
        const Node node = Set.Begin(Emit, SETIN);
        if (Extended()) Set.AddChar(0);
        Set.Finish(Emit);
        return node;
    }
    return Emit.AppendTextNode(Caseless() ? LITERALCI : LITERAL, {&c, 1});
}

}  // namespace regexpr::detail
