// tests/differential/pattern_generator.cpp: the grammar behind GeneratePattern.
//
// Translation rules, our syntax -> PCRE2: every literal character becomes \x{hh}; `^` ->
// \A and `$` -> \z (there is no multi-line mode); `.` -> the explicit set of every byte
// (modifier s) or of every byte but LF; \d \D \s \S \w \W and bracket expressions ->
// explicit sets of the members our compiler collects (PCRE2's \s and \w differ from
// ours); \n -> \g{n}; groups, alternation, quantifiers, comments and (?i) carry over as
// written, since both engines scope an option change to the rest of the enclosing group,
// later alternatives included.
#include "tests/differential/pattern_generator.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace differential {

uint64_t Rng::Next() {
    State += 0x9E3779B97F4A7C15ULL;
    uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

namespace {

// Nesting beyond this adds little: the matcher's behaviour at depth 3 already
// covers groups in loops in alternatives.
constexpr int MaxDepth = 3;

// Our engine numbers at most 14 groups and writes back-references \1 to \9.
constexpr int MaxGroups = 14;
constexpr int MaxBackrefGroup = 9;

// Characters of our syntax that need a backslash to stand for themselves.
constexpr std::string_view MetaChars = "^$.[()|?+*\\{";
// Inside brackets: the ones that end, negate, form a range or escape.
constexpr std::string_view BracketSpecials = "]\\^-";

// Where literal characters are drawn from: letters of both cases, digits, blanks,
// punctuation (including our metacharacters), a tab and a line feed.
constexpr std::string_view LiteralPool = "abcxyzABXZ019 _-.,;:\t\n^$[]()|?+*\\{}";
// Extra subject characters, so that subjects also hold what the pattern lacks.
constexpr std::string_view SubjectNoise = "abxAB0_ -.\n\t";

constexpr std::string_view DigitChars = "0123456789";
constexpr std::string_view SpaceChars = " \t\n\r\f";
constexpr std::string_view WordChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

using Members = std::array<bool, 256>;

struct Fragment {
    std::string Ours;
    std::string Pcre;
    bool NonEmpty = false;  // our compiler's NONEMPTY flag
};

std::string Hex2(unsigned char c) {
    constexpr std::string_view Digits = "0123456789abcdef";
    return {Digits[c >> 4], Digits[c & 15]};
}

std::string PcreChar(unsigned char c) {
    return "\\x{" + Hex2(c) + "}";
}

std::string PcreSet(const Members& members, bool negated) {
    std::string out = negated ? "[^" : "[";
    for (int c = 1; c < 256; ++c) {
        if (members[static_cast<size_t>(c)]) out += PcreChar(static_cast<unsigned char>(c));
    }
    return out + "]";
}

void AddMembers(Members& members, std::string_view chars) {
    for (char c : chars) members[static_cast<unsigned char>(c)] = true;
}

class Generator {
  public:
    Generator(Rng& rng, GeneratedPattern& out) : R(rng), Out(out) {}

    void Run() {
        Out.Caseless = R.Chance(30);
        Out.DotAll = R.Chance(50);
        Out.Cyrillic = R.Chance(70);
        DotAll = Out.DotAll;
        const size_t letters = 2 + R.Below(3);
        for (size_t i = 0; i < letters; ++i) Alphabet += LiteralPool[R.Below(LiteralPool.size())];
        Out.Alphabet = Alphabet;
        const Fragment top = Alternation(0, false);
        Out.Ours = top.Ours;
        Out.Pcre = top.Pcre;
    }

  private:
    // An alternation; the modifiers it changes end with it, as in both engines.
    Fragment Alternation(int depth, bool repeated) {
        const bool savedDotAll = DotAll;
        Fragment result;
        result.NonEmpty = true;
        const uint32_t branches = R.Chance(70) ? 1 : 2 + R.Below(2);
        for (uint32_t b = 0; b < branches; ++b) {
            const Fragment branch = Branch(depth, repeated, branches > 1);
            if (b > 0) {
                result.Ours += '|';
                result.Pcre += '|';
            }
            result.Ours += branch.Ours;
            result.Pcre += branch.Pcre;
            result.NonEmpty = result.NonEmpty && branch.NonEmpty;
        }
        DotAll = savedDotAll;
        return result;
    }

    Fragment Branch(int depth, bool repeated, bool mayBeEmpty) {
        Fragment result;
        if (mayBeEmpty && R.Chance(8)) return result;
        const uint32_t pieces = 1 + R.Below(depth == 0 ? 4 : 3);
        for (uint32_t p = 0; p < pieces; ++p) {
            const Fragment piece = Piece(depth, repeated);
            result.Ours += piece.Ours;
            result.Pcre += piece.Pcre;
            result.NonEmpty = result.NonEmpty || piece.NonEmpty;
        }
        return result;
    }

    Fragment Piece(int depth, bool repeated) {
        const uint32_t kind = R.Below(100);
        if (kind < 17 && depth < MaxDepth && Groups < MaxGroups) return GroupPiece(depth, repeated);
        if (kind < 20) return Anchor();
        if (kind < 23) return ModifierGroup();
        if (kind < 24) return Comment();
        Fragment atom;
        if (kind < 32 && !repeated && !ClosedGroups.empty()) {
            atom = Backref();
        } else if (kind < 40) {
            atom = Dot();
        } else if (kind < 47) {
            atom = ClassEscape();
        } else if (kind < 58) {
            atom = BracketSet();
        } else {
            atom = Literal();
        }
        return Quantify(atom);
    }

    // A single-character atom (or back-reference) with any quantifier.
    Fragment Quantify(Fragment atom) {
        const uint32_t q = R.Below(100);
        std::string quantifier;
        bool nonEmpty = atom.NonEmpty;
        if (q < 55) {
        } else if (q < 67) {
            quantifier = "*";
            nonEmpty = false;
        } else if (q < 79) {
            quantifier = "+";
        } else if (q < 88) {
            quantifier = "?";
            nonEmpty = false;
        } else {
            const uint32_t min = R.Below(4);
            const uint32_t form = R.Below(3);
            if (form == 0) {
                quantifier = "{" + std::to_string(min) + "}";
            } else if (form == 1) {
                quantifier = "{" + std::to_string(min) + ",}";
            } else {
                quantifier =
                    "{" + std::to_string(min) + "," + std::to_string(min + R.Below(4)) + "}";
            }
            nonEmpty = nonEmpty && min > 0;
        }
        atom.Ours += quantifier;
        atom.Pcre += quantifier;
        atom.NonEmpty = nonEmpty;
        return atom;
    }

    // A group, possibly starred, plussed or optional. The quantifier is chosen
    // first so that the body knows whether it repeats (no back-references there).
    Fragment GroupPiece(int depth, bool repeated) {
        const uint32_t q = R.Below(100);
        std::string quantifier = q < 60 ? "" : q < 73 ? "*" : q < 86 ? "+" : "?";
        const bool loops = quantifier == "*" || quantifier == "+";
        const int number = ++Groups;
        const Fragment body = Alternation(depth + 1, repeated || loops);
        ClosedGroups.push_back(number);
        // Our compiler refuses * and + over a group that may match nothing.
        if (loops && !body.NonEmpty) quantifier = R.Chance(50) ? "?" : "";
        Fragment result;
        result.Ours = "(" + body.Ours + ")" + quantifier;
        result.Pcre = "(" + body.Pcre + ")" + quantifier;
        result.NonEmpty = body.NonEmpty && (quantifier.empty() || quantifier == "+");
        return result;
    }

    Fragment Anchor() {
        if (R.Chance(50)) return {"^", "\\A", false};
        return {"$", "\\z", false};
    }

    // (?i), (?-i), (?s) and the like; s is folded into the translation of the dot,
    // r has no effect on ASCII, i carries over to PCRE2 as written.
    Fragment ModifierGroup() {
        std::string ours = "(?";
        std::string pcre;
        bool clearing = false;
        const uint32_t letters = 1 + R.Below(2);
        for (uint32_t l = 0; l < letters; ++l) {
            if (!clearing && R.Chance(40)) {
                clearing = true;
                ours += '-';
            }
            const uint32_t which = R.Below(3);
            const bool upper = R.Chance(20);
            if (which == 0) {
                ours += upper ? 'I' : 'i';
                pcre += clearing ? "(?-i)" : "(?i)";
            } else if (which == 1) {
                ours += upper ? 'S' : 's';
                DotAll = !clearing;
            } else {
                ours += upper ? 'R' : 'r';
            }
        }
        return {ours + ")", pcre, false};
    }

    Fragment Comment() {
        std::string text;
        for (uint32_t n = R.Below(4); n > 0; --n) text += static_cast<char>('a' + R.Below(26));
        return {"(?#" + text + ")", "(?#" + text + ")", false};
    }

    Fragment Backref() {
        std::vector<int> usable;
        for (int n : ClosedGroups) {
            if (n <= MaxBackrefGroup) usable.push_back(n);
        }
        if (usable.empty()) return Literal();
        const int n = usable[R.Below(static_cast<uint32_t>(usable.size()))];
        return {"\\" + std::to_string(n), "\\g{" + std::to_string(n) + "}", true};
    }

    Fragment Dot() {
        if (!DotAll) Out.Alphabet += '\n';
        return {".", DotAll ? "[\\x{00}-\\x{ff}]" : "[^\\n]", true};
    }

    Fragment ClassEscape() {
        static constexpr std::array<char, 6> Letters = {'d', 'D', 's', 'S', 'w', 'W'};
        const char letter = Letters[R.Below(Letters.size())];
        Members members{};
        const char lower = static_cast<char>(letter | 0x20);
        const std::string_view chars = lower == 'd'   ? DigitChars
                                       : lower == 's' ? SpaceChars
                                                      : WordChars;
        AddMembers(members, chars);
        Out.Alphabet += chars[R.Below(chars.size())];
        return {std::string("\\") + letter, PcreSet(members, letter != lower), true};
    }

    // One character in our syntax: escaped where it is special, sometimes as a
    // hexadecimal code.
    std::string OursChar(unsigned char c, std::string_view specials) {
        const uint32_t form = R.Below(100);
        if (form < 8) return "\\x" + Hex2(c);
        if (form < 11) return "\\x{" + Hex2(c) + "}";
        if (c == '\t' && form < 30) return "\\t";
        if (c == '\n' && form < 30) return "\\n";
        if (specials.find(static_cast<char>(c)) != std::string_view::npos) {
            return std::string("\\") + static_cast<char>(c);
        }
        return std::string(1, static_cast<char>(c));
    }

    Fragment Literal() {
        const auto c = static_cast<unsigned char>(Alphabet[R.Below(Alphabet.size())]);
        return {OursChar(c, MetaChars), PcreChar(c), true};
    }

    unsigned char SetChar() {
        if (R.Chance(70)) return static_cast<unsigned char>(Alphabet[R.Below(Alphabet.size())]);
        return static_cast<unsigned char>(LiteralPool[R.Below(LiteralPool.size())]);
    }

    Fragment BracketSet() {
        Members members{};
        const bool negated = R.Chance(25);
        std::string ours = negated ? "[^" : "[";
        const uint32_t items = 1 + R.Below(4);
        for (uint32_t i = 0; i < items; ++i) {
            const uint32_t kind = R.Below(100);
            if (kind < 15) {
                static constexpr std::array<char, 3> Letters = {'d', 's', 'w'};
                const char letter = Letters[R.Below(Letters.size())];
                ours += std::string("\\") + letter;
                AddMembers(members, letter == 'd'   ? DigitChars
                                    : letter == 's' ? SpaceChars
                                                    : WordChars);
            } else if (kind < 40) {
                unsigned char low = SetChar();
                unsigned char high = SetChar();
                if (low > high) std::swap(low, high);
                ours += OursChar(low, BracketSpecials) + "-" + OursChar(high, BracketSpecials);
                for (int c = low; c <= high; ++c) members[static_cast<size_t>(c)] = true;
                Out.Alphabet += static_cast<char>(low);
                Out.Alphabet += static_cast<char>(high);
            } else {
                const unsigned char c = SetChar();
                ours += OursChar(c, BracketSpecials);
                members[c] = true;
                Out.Alphabet += static_cast<char>(c);
            }
        }
        return {ours + "]", PcreSet(members, negated), true};
    }

    Rng& R;
    GeneratedPattern& Out;
    std::string Alphabet;  // literal characters of this pattern
    bool DotAll = true;    // modifier s where the generator stands
    int Groups = 0;
    std::vector<int> ClosedGroups;
};

}  // namespace

GeneratedPattern GeneratePattern(Rng& rng) {
    GeneratedPattern pattern;
    Generator(rng, pattern).Run();
    return pattern;
}

std::string GenerateSubject(Rng& rng, const GeneratedPattern& pattern) {
    const uint32_t length = rng.Chance(85) ? rng.Below(16) : rng.Below(64);
    std::string subject;
    for (uint32_t i = 0; i < length; ++i) {
        if (!pattern.Caseless && rng.Chance(2)) {
            static constexpr std::array<unsigned char, 3> HighBytes = {0xC0, 0xE0, 0xFF};
            subject += static_cast<char>(HighBytes[rng.Below(HighBytes.size())]);
        } else if (rng.Chance(80)) {
            subject += pattern.Alphabet[rng.Below(static_cast<uint32_t>(pattern.Alphabet.size()))];
        } else {
            subject += SubjectNoise[rng.Below(SubjectNoise.size())];
        }
    }
    return subject;
}

}  // namespace differential
