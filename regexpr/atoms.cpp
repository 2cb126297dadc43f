// regexpr/atoms.cpp: the lowest level of the compiler: atoms and escapes.
// Exports ParseAtom, DecodeEscape, HexDigitValue and EmitCharLiteral. Private: the
// fixed tables (MetaChars, ClassEscapeLetters, the Windows-1251 Russian alphabet),
// bracket expressions and modifier letters.
#include <array>
#include <string_view>

#include "regexpr/compiler.hpp"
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
bool IsQuantifier(uint8_t c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}

// At the upper end of a range these escapes end the range: the - becomes a member.
constexpr std::string_view ClassEscapeLetters = "DSWdsw";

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
constexpr std::string_view NewlineChars = "\n";

// Applies modifier letters to a modifier word; false at the first letter that is
// none of i, r, s (either case) and -. A - switches to clearing for good.
bool ApplyModifierLetters(std::string_view letters, int32_t& modifiers) {
    bool setting = true;
    for (char c : letters) {
        int32_t bit = 0;
        switch (c) {
            case '-':
                setting = false;
                continue;
            case 'i':
            case 'I':
                bit = ModifierBitI;
                break;
            case 'r':
            case 'R':
                bit = ModifierBitR;
                break;
            case 's':
            case 'S':
                bit = ModifierBitS;
                break;
            default:
                return false;
        }
        modifiers = setting ? (modifiers | bit) : (modifiers & ~bit);
    }
    return true;
}

}  // namespace

Compiler::Node Compiler::ParseAtom(int& flags) {
    flags = 0;
    const uint8_t c = *ParsePos++;
    const bool caseless = (ParseModifiers & ModifierBitI) != 0;
    switch (c) {
        case 0:
        case ')':
        case '|':
            Fail(ErrorCode::InternalUrp);
            return nullptr;
        case '^':
            return AppendNode(LINEBEGIN);
        case '$':
            return AppendNode(LINEEND);
        case '*':
        case '+':
        case '?':
            Fail(ErrorCode::QuantifierFollowsNothing);
            return nullptr;
        case '.': {
            flags = NONEMPTY | SINGLECHAR;
            if (ParseModifiers & ModifierBitS) return AppendNode(ANYCHAR);
            Node node = BeginSet(SETOUT);
            AddSetString(NewlineChars);
            FinishSet();
            return node;
        }
        case '(': {
            if (*ParsePos != '?') {
                int groupFlags = 0;
                Node node = ParseReg(true, groupFlags);
                flags = groupFlags & (NONEMPTY | STARSTART);
                return node;
            }
            if (ParsePos[1] == '#') {
                ParsePos += 2;
                while (*ParsePos != 0 && *ParsePos != ')') ++ParsePos;
                if (*ParsePos == 0) {
                    Fail(ErrorCode::UnclosedComment);
                    return nullptr;
                }
                ++ParsePos;
                return AppendNode(REMARK);
            }
            ++ParsePos;
            const uint8_t* close = ParsePos;
            while (*close != 0 && *close != ')') ++close;
            if (*close == 0) {
                ParsePos = close;
                Fail(ErrorCode::UnknownModifier);
                return nullptr;
            }
            const std::string_view letters(reinterpret_cast<const char*>(ParsePos),
                                           static_cast<size_t>(close - ParsePos));
            if (!ApplyModifierLetters(letters, ParseModifiers)) {
                ParsePos = close;
                Fail(ErrorCode::UnknownModifier);
                return nullptr;
            }
            ParsePos = close + 1;
            return AppendNode(REMARK);
        }
        case '[':
            flags = NONEMPTY | SINGLECHAR;
            return ParseBracketExpression();
        case '\\': {
            const uint8_t e = *ParsePos;
            if (e == 0) {
                Fail(ErrorCode::TrailingBackslash);
                return nullptr;
            }
            flags = NONEMPTY | SINGLECHAR;
            Node node = nullptr;
            if (e >= '1' && e <= '9') {
                // Compiled whatever groups exist: an unset group simply fails to match.
                node = AppendNode(caseless ? BACKREFCI : BACKREF);
                AppendByte(static_cast<uint8_t>(e - '0'));
            } else if (e == 'd') {
                node = AppendNode(DIGIT);
            } else if (e == 'D') {
                node = AppendNode(NONDIGIT);
            } else if (e == 's' || e == 'S' || e == 'w' || e == 'W') {
                // Class escapes are never caseless.
                node = BeginSet((e == 's' || e == 'w') ? SETIN : SETOUT);
                AddSetString((e == 's' || e == 'S') ? Out->Settings.SpaceChars
                                                    : Out->Settings.WordChars);
                FinishSet();
            } else {
                uint8_t value = 0;
                if (!DecodeEscape(value)) return nullptr;
                node = EmitCharLiteral(value);
            }
            ++ParsePos;
            return node;
        }
        default:
            break;
    }

    // A literal run: up to the next MetaChar, a { at its start included.
    --ParsePos;
    size_t n = 0;
    while (ParsePos[n] != 0 && !IsMetaChar(ParsePos[n])) ++n;
    if (n == 0) {
        if (*ParsePos != '{') {
            Fail(ErrorCode::InternalDisaster);
            return nullptr;
        }
        n = 1;
        while (ParsePos[n] != 0 && !IsMetaChar(ParsePos[n])) ++n;
    }
    // Leave the last character for the next atom, so a quantifier applies to it alone.
    if (n > 1 && IsQuantifier(ParsePos[n])) --n;
    flags = NONEMPTY | (n == 1 ? SINGLECHAR : 0);
    Node node = AppendNode(caseless ? LITERALCI : LITERAL);
    for (size_t i = 0; i < n; ++i) AppendByte(ParsePos[i]);
    AppendByte(0);
    ParsePos += n;
    return node;
}

// A bracket expression, ParsePos just after its [.
Compiler::Node Compiler::ParseBracketExpression() {
    const bool caseless = (ParseModifiers & ModifierBitI) != 0;
    uint8_t kind = caseless ? SETINCI : SETIN;
    if (*ParsePos == '^') {
        ++ParsePos;
        kind = caseless ? SETOUTCI : SETOUT;
    }
    Node node = BeginSet(kind);
    if (node == nullptr) return nullptr;
    Set.RangeOpen = false;
    if (*ParsePos == ']') {
        AddSetItem(']');
        ++ParsePos;
    }
    while (*ParsePos != 0 && *ParsePos != ']') {
        const uint8_t c = *ParsePos;
        if (c == '-' && Set.RangeOpen && ParsePos[1] != 0 && ParsePos[1] != ']') {
            ++ParsePos;
            uint8_t last = *ParsePos;
            if (last == '\\') {
                if (ParsePos[1] != 0 && ClassEscapeLetters.find(static_cast<char>(ParsePos[1])) !=
                                            std::string_view::npos) {
                    AddSetChar('-');  // the class escape is read as an item of its own
                    continue;
                }
                ++ParsePos;
                if (!DecodeEscape(last)) return nullptr;
            }
            const uint8_t first = Set.RangeStart;
            const bool cyrillic = (ParseModifiers & ModifierBitR) != 0;
            if (cyrillic && first == CyrillicLowerFirst && last == CyrillicLowerLast) {
                AddSetString(CyrillicLower);
            } else if (cyrillic && first == CyrillicUpperFirst && last == CyrillicUpperLast) {
                AddSetString(CyrillicUpper);
            } else if (cyrillic && first == CyrillicLowerFirst && last == CyrillicUpperLast) {
                AddSetString(CyrillicLower);
                AddSetString(CyrillicUpper);
            } else {
                if (first > last) {
                    Fail(ErrorCode::InvalidRange);
                    return nullptr;
                }
                AddSetRange(first, last);
            }
            // A backslash that ended the text decoded as 0 and left the cursor on
            // the terminator, which must not be stepped over.
            if (*ParsePos != 0) ++ParsePos;
            continue;
        }
        if (c == '\\') {
            ++ParsePos;
            const uint8_t e = *ParsePos;
            if (e == 0) {
                Fail(ErrorCode::TrailingBackslashInBrackets);
                return nullptr;
            }
            if (e == 'd') {
                AddSetString(DigitChars);
            } else if (e == 's') {
                AddSetString(Out->Settings.SpaceChars);
            } else if (e == 'w') {
                AddSetString(Out->Settings.WordChars);
            } else {
                uint8_t value = 0;
                if (!DecodeEscape(value)) return nullptr;
                AddSetItem(value);
            }
            ++ParsePos;
            continue;
        }
        AddSetItem(c);
        ++ParsePos;
    }
    FinishSet();
    if (*ParsePos != ']') {
        Fail(ErrorCode::UnmatchedBracket);
        return nullptr;
    }
    ++ParsePos;
    return node;
}

// Decodes the escape whose first character (after the backslash) is at ParsePos and
// leaves ParsePos on its last character, so errors report where decoding stopped.
bool Compiler::DecodeEscape(uint8_t& value) {
    switch (*ParsePos) {
        case 'a':
            value = 0x07;
            return true;
        case 'e':
            value = 0x1B;
            return true;
        case 'f':
            value = 0x0C;
            return true;
        case 'n':
            value = 0x0A;
            return true;
        case 'r':
            value = 0x0D;
            return true;
        case 't':
            value = 0x09;
            return true;
        case 'x':
            break;
        default:
            value = *ParsePos;
            return true;
    }
    ++ParsePos;
    if (*ParsePos == 0) {
        Fail(ErrorCode::NoHexCode);
        return false;
    }
    if (*ParsePos == '{') {
        // Any number of leading zeros, at most two significant digits.
        uint32_t code = 0;
        for (;;) {
            ++ParsePos;
            if (*ParsePos == 0) {
                Fail(ErrorCode::NoHexCode);
                return false;
            }
            if (*ParsePos == '}') break;
            if (code >= 16) {
                Fail(ErrorCode::HexCodeTooBig);
                return false;
            }
            uint8_t digit = 0;
            if (!HexDigitValue(*ParsePos, digit)) return false;
            code = code * 16 + digit;
        }
        value = static_cast<uint8_t>(code);
        return true;
    }
    uint8_t high = 0;
    uint8_t low = 0;
    if (!HexDigitValue(*ParsePos, high)) return false;
    ++ParsePos;
    if (*ParsePos == 0) {
        Fail(ErrorCode::NoHexCode);
        return false;
    }
    if (!HexDigitValue(*ParsePos, low)) return false;
    value = static_cast<uint8_t>(high * 16 + low);
    return true;
}

bool Compiler::HexDigitValue(uint8_t c, uint8_t& value) {
    if (c >= '0' && c <= '9') {
        value = static_cast<uint8_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<uint8_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<uint8_t>(c - 'a' + 10);
    } else {
        Fail(ErrorCode::BadHexDigit);
        return false;
    }
    return true;
}

// One escaped character. The value 0 cannot live in a literal (its operand ends at
// the first 0 byte), so it becomes the empty set, which matches nothing: a subject
// never holds a NUL before its end.
Compiler::Node Compiler::EmitCharLiteral(uint8_t c) {
    if (c == 0) {
        Node node = BeginSet(SETIN);
        FinishSet();
        return node;
    }
    Node node = AppendNode((ParseModifiers & ModifierBitI) ? LITERALCI : LITERAL);
    AppendByte(c);
    AppendByte(0);
    return node;
}

}  // namespace regexpr::detail
