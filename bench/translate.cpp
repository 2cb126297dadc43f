// bench/translate.cpp: implements Translate.
// Private: a one-pass scanner over this engine's syntax, the expansion of bracket
// expressions into a member table (with the engine's own case flip and Cyrillic ranges),
// and the writers for literals and sets in each peer dialect.
#include "translate.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <stack>
#include <stdexcept>
#include <string>

#include "regexpr/regex.hpp"

namespace bench {
namespace {

using CharSet = std::bitset<256>;

// Characters that need a backslash outside brackets in every peer dialect.
constexpr std::string_view PeerMetaChars = "^$\\.*+?()[]{}|";

// Characters that need a hexadecimal escape inside brackets in some dialect:
// \ ] ^ - have meaning there, and [ could begin a POSIX class in perl syntax.
constexpr std::string_view PeerSetSpecials = "\\]^-[";

// After a range's "-", these letters begin a class escape and end the range attempt.
constexpr std::string_view ClassEscapeLetters = "DSWdsw";

constexpr std::string_view DigitChars = "0123456789";

// The Windows-1251 Russian letters that the engine's Cyrillic range rule adds: E0-E5,
// B8 (yo), E6-FF for the lower case and C0-C5, A8, C6-DF for the upper case.
constexpr std::array<uint8_t, 33> CyrillicLetters(uint8_t first, uint8_t yo) {
    std::array<uint8_t, 33> letters{};
    size_t n = 0;
    for (int c = first; c <= first + 5; ++c) letters[n++] = static_cast<uint8_t>(c);
    letters[n++] = yo;
    for (int c = first + 6; c <= first + 31; ++c) letters[n++] = static_cast<uint8_t>(c);
    return letters;
}
constexpr auto CyrillicLower = CyrillicLetters(0xE0, 0xB8);
constexpr auto CyrillicUpper = CyrillicLetters(0xC0, 0xA8);

struct Modifiers {
    bool I = false;
    bool R = true;
    bool S = true;
};

std::string HexEscape(uint8_t c) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {'\\', 'x', digits[c >> 4], digits[c & 15]};
}

bool IsAsciiAlnum(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint8_t Flip(uint8_t c) {
    return regexpr::FlipCase(nullptr, c);
}

[[noreturn]] void Invalid(std::string_view what) {
    throw std::invalid_argument("not an expression this engine compiles: " + std::string(what));
}

class Translator {
  public:
    Translator(std::string_view expression, bool caseless, Dialect dialect)
        : Text(expression), Syntax(dialect) {
        Current.I = caseless;
    }

    std::string Run() {
        while (Pos < Text.size()) Step();
        if (!Scopes.empty()) Invalid("unclosed group");
        return Out;
    }

  private:
    uint8_t At(size_t i) const { return static_cast<uint8_t>(Text[i]); }
    bool More() const { return Pos < Text.size(); }

    void Step() {
        const uint8_t c = At(Pos++);
        switch (c) {
            case '(':
                return OpenGroup();
            case ')':
                if (Scopes.empty()) Invalid("unmatched )");
                Current = Scopes.top();
                Scopes.pop();
                Out += ')';
                CanQuantify = true;
                return;
            case '|':
                Out += '|';
                CanQuantify = false;
                return;
            case '^':
                Out += Syntax == Dialect::Ecma ? "^" : "\\A";
                CanQuantify = false;
                return;
            case '$':
                Out += Syntax == Dialect::Ecma ? "$" : "\\z";
                CanQuantify = false;
                return;
            case '*':
            case '+':
            case '?':
                if (!CanQuantify) Invalid("quantifier without an operand");
                Out += static_cast<char>(c);
                CanQuantify = false;
                return;
            case '{':
                return Brace();
            case '.':
                // Perl and RE2 get dot-all from the compile flags and (?-s) inline.
                if (Syntax == Dialect::Ecma) {
                    Out += Current.S ? "[\\s\\S]" : "[^\\n]";
                } else {
                    Out += '.';
                }
                CanQuantify = true;
                return;
            case '[': {
                bool negated = false;
                const CharSet members = BracketExpression(negated);
                Out += SetText(members, negated);
                CanQuantify = true;
                return;
            }
            case '\\':
                return Escape();
            default:
                Out += LiteralText(c);
                CanQuantify = true;
        }
    }

    void OpenGroup() {
        if (!More() || At(Pos) != '?') {
            Scopes.push(Current);
            Out += '(';
            CanQuantify = false;
            return;
        }
        const size_t close = Text.find(')', Pos);
        if (close == std::string_view::npos) Invalid("unclosed (?");
        if (Pos + 1 < Text.size() && At(Pos + 1) == '#') {
            Pos = close + 1;  // a comment leaves nothing behind
        } else {
            ModifierGroup(Text.substr(Pos + 1, close - Pos - 1));
            Pos = close + 1;
        }
        CanQuantify = false;
    }

    // Our modifier groups last to the end of the enclosing group, as perl's do, so
    // Perl and RE2 get the same group inline (without r, which only we know).
    void ModifierGroup(std::string_view letters) {
        const Modifiers before = Current;
        bool setting = true;
        for (char letter : letters) {
            switch (letter) {
                case '-':
                    setting = false;
                    break;
                case 'i':
                case 'I':
                    Current.I = setting;
                    break;
                case 'r':
                case 'R':
                    Current.R = setting;
                    break;
                case 's':
                case 'S':
                    Current.S = setting;
                    break;
                default:
                    Invalid("unknown modifier letter");
            }
        }
        if (before.I == Current.I && before.S == Current.S) return;
        if (Syntax == Dialect::Ecma) {
            if (before.I != Current.I) throw Unsupported("ECMAScript has no inline (?i)");
            return;  // s is applied where each dot is written
        }
        std::string on, off;
        if (before.I != Current.I) (Current.I ? on : off) += 'i';
        if (before.S != Current.S) (Current.S ? on : off) += 's';
        Out += "(?" + on + (off.empty() ? "" : "-" + off) + ")";
    }

    // A { begins a quantifier only after an atom and only as {n}, {n,} or {n,m};
    // anything else is a literal {.
    void Brace() {
        const size_t length = CanQuantify ? BraceQuantifierLength(Pos - 1) : 0;
        if (length == 0) {
            Out += LiteralText('{');
            CanQuantify = true;
            return;
        }
        Out += Text.substr(Pos - 1, length);
        Pos += length - 1;
        CanQuantify = false;
    }

    size_t BraceQuantifierLength(size_t open) const {
        size_t i = open + 1;
        const size_t firstDigit = i;
        while (i < Text.size() && DigitChars.find(Text[i]) != std::string_view::npos) ++i;
        if (i == firstDigit || i >= Text.size()) return 0;
        if (Text[i] == ',') {
            ++i;
            while (i < Text.size() && DigitChars.find(Text[i]) != std::string_view::npos) ++i;
            if (i >= Text.size()) return 0;
        }
        return Text[i] == '}' ? i - open + 1 : 0;
    }

    void Escape() {
        if (!More()) Invalid("trailing backslash");
        const uint8_t e = At(Pos);
        CanQuantify = true;
        if (e >= '1' && e <= '9') {
            if (Syntax == Dialect::Re2) throw Unsupported("RE2 has no back-references");
            ++Pos;
            // Our reference is one digit; a digit after it is a literal, which a
            // group keeps from joining the peer's reference number.
            const bool digitFollows = More() && At(Pos) >= '0' && At(Pos) <= '9';
            Out += digitFollows ? "(?:\\" : "\\";
            Out += static_cast<char>(e);
            if (digitFollows) Out += ')';
            return;
        }
        switch (e) {
            case 'd':
                Out += "\\d";
                ++Pos;
                return;
            case 'D':
                Out += "\\D";
                ++Pos;
                return;
            case 's':
            case 'S':
                Out += SetText(CharsOf(regexpr::DefaultSpaceChars), e == 'S');
                ++Pos;
                return;
            case 'w':
            case 'W':
                Out += SetText(CharsOf(regexpr::DefaultWordChars), e == 'W');
                ++Pos;
                return;
            default:
                Out += LiteralText(DecodeEscape());
        }
    }

    static CharSet CharsOf(std::string_view chars) {
        CharSet set;
        for (char c : chars) set.set(static_cast<uint8_t>(c));
        return set;
    }

    // Called with Pos on the character after a backslash; leaves Pos past the escape.
    uint8_t DecodeEscape() {
        const uint8_t c = At(Pos++);
        uint8_t value = c;
        switch (c) {
            case 'a':
                value = 0x07;
                break;
            case 'e':
                value = 0x1B;
                break;
            case 'f':
                value = 0x0C;
                break;
            case 'n':
                value = 0x0A;
                break;
            case 'r':
                value = 0x0D;
                break;
            case 't':
                value = 0x09;
                break;
            case 'x':
                value = HexCode();
                break;
            default:
                break;
        }
        if (value == 0) throw Unsupported("an escape of value 0 has no settled meaning");
        return value;
    }

    uint8_t HexCode() {
        if (!More()) Invalid("\\x at the end");
        unsigned code = 0;
        if (At(Pos) == '{') {
            for (++Pos;; ++Pos) {
                if (!More()) Invalid("unclosed \\x{");
                if (At(Pos) == '}') break;
                if (code >= 16) Invalid("\\x{} above FF");
                code = code * 16 + HexDigit(At(Pos));
            }
            ++Pos;
            return static_cast<uint8_t>(code);
        }
        code = HexDigit(At(Pos++));
        if (!More()) Invalid("\\x with one digit");
        code = code * 16 + HexDigit(At(Pos++));
        return static_cast<uint8_t>(code);
    }

    static unsigned HexDigit(uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        Invalid("bad hexadecimal digit");
    }

    // Reads a bracket expression (Pos just past the '[') exactly as the engine's set
    // builder does and returns its members, flipped cases included under i.
    CharSet BracketExpression(bool& negated) {
        CharSet members;
        const bool caseless = Current.I;
        bool rangeOpen = false;
        uint8_t rangeStart = 0;
        auto addChar = [&](uint8_t c) {
            if (c == 0) throw Unsupported("a set member of value 0 has no settled meaning");
            rangeOpen = false;
            members.set(c);
            if (caseless) members.set(Flip(c));
        };
        auto addItem = [&](uint8_t c) {
            addChar(c);
            rangeStart = c;
            rangeOpen = true;
        };
        auto addString = [&](auto&& chars) {
            for (auto c : chars) addChar(static_cast<uint8_t>(c));
        };

        negated = More() && At(Pos) == '^';
        if (negated) ++Pos;
        if (More() && At(Pos) == ']') addItem(At(Pos++));
        while (More() && At(Pos) != ']') {
            const uint8_t c = At(Pos);
            if (c == '-' && rangeOpen && Pos + 1 < Text.size() && At(Pos + 1) != ']') {
                ++Pos;
                if (At(Pos) == '\\' && Pos + 1 < Text.size() &&
                    ClassEscapeLetters.find(Text[Pos + 1]) != std::string_view::npos) {
                    addChar('-');  // the class escape is read as an item of its own
                    continue;
                }
                uint8_t high = At(Pos++);
                if (high == '\\') {
                    if (!More()) Invalid("range ends in a backslash");
                    high = DecodeEscape();
                }
                const uint8_t low = rangeStart;
                if (Current.R && low == 0xE0 && high == 0xFF) {
                    addString(CyrillicLower);
                } else if (Current.R && low == 0xC0 && high == 0xDF) {
                    addString(CyrillicUpper);
                } else if (Current.R && low == 0xE0 && high == 0xDF) {
                    addString(CyrillicLower);
                    addString(CyrillicUpper);
                } else {
                    if (low > high) Invalid("reversed range");
                    for (unsigned x = low; x <= high; ++x) addChar(static_cast<uint8_t>(x));
                }
            } else if (c == '\\') {
                ++Pos;
                if (!More()) Invalid("backslash at the end of a set");
                switch (At(Pos)) {
                    case 'd':
                        addString(DigitChars);
                        ++Pos;
                        break;
                    case 's':
                        addString(regexpr::DefaultSpaceChars);
                        ++Pos;
                        break;
                    case 'w':
                        addString(regexpr::DefaultWordChars);
                        ++Pos;
                        break;
                    default:
                        addItem(DecodeEscape());
                }
            } else {
                addItem(c);
                ++Pos;
            }
        }
        if (!More()) Invalid("unclosed [");
        ++Pos;
        return members;
    }

    static std::string SetChar(uint8_t c) {
        const bool plain = c > 0x20 && c < 0x7F &&
                           PeerSetSpecials.find(static_cast<char>(c)) == std::string_view::npos;
        return plain || IsAsciiAlnum(c) ? std::string(1, static_cast<char>(c)) : HexEscape(c);
    }

    // Writes the members as runs; the peers' own caseless flag has nothing left to add,
    // since every flipped case the engine would add is already a member.
    static std::string SetText(const CharSet& members, bool negated) {
        if (members.none()) throw Unsupported("an empty set");
        std::string text = negated ? "[^" : "[";
        for (unsigned c = 1; c < 256;) {
            if (!members.test(c)) {
                ++c;
                continue;
            }
            unsigned end = c;
            while (end + 1 < 256 && members.test(end + 1)) ++end;
            text += SetChar(static_cast<uint8_t>(c));
            if (end > c + 1) text += '-';
            if (end > c) text += SetChar(static_cast<uint8_t>(end));
            c = end + 1;
        }
        return text + ']';
    }

    std::string LiteralText(uint8_t c) const {
        // The peers fold only ASCII letters; the engine's flip also pairs the
        // Windows-1251 letters, so those become two-member sets.
        if (Current.I && c >= 0x80 && Flip(c) != c) {
            CharSet pair;
            pair.set(c);
            pair.set(Flip(c));
            return SetText(pair, false);
        }
        if (IsAsciiAlnum(c) || c == ' ') return std::string(1, static_cast<char>(c));
        if (PeerMetaChars.find(static_cast<char>(c)) != std::string_view::npos) {
            return std::string{'\\', static_cast<char>(c)};
        }
        if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
        return HexEscape(c);
    }

    std::string_view Text;
    Dialect Syntax;
    size_t Pos = 0;
    Modifiers Current;
    std::stack<Modifiers> Scopes;
    bool CanQuantify = false;
    std::string Out;
};

}  // namespace

PeerPattern Translate(std::string_view expression, bool caseless, Dialect dialect) {
    if (dialect == Dialect::Native) return {std::string(expression), caseless};
    return {Translator(expression, caseless, dialect).Run(), caseless};
}

}  // namespace bench
