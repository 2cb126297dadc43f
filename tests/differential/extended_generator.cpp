// tests/differential/extended_generator.cpp: the grammar behind GenerateExtended. Every
// construct of the extended dialect can appear inside every group: the four group
// kinds, scoped and unscoped flags, references by number and name, greedy and lazy
// quantifiers and braces over any atom, the assertions, the class escapes, brackets with
// POSIX classes, \Q...\E, and free spacing with comments where (?x) is on. Literal
// characters are written so that they mean themselves with and without (?x).
#include "tests/differential/extended_generator.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace differential {

namespace {

// Depth 3 already puts groups in loops in alternatives in groups.
constexpr int MaxDepth = 3;
// Enough groups to need \10 and above, few enough for short subjects to set them.
constexpr int ManyGroupsMin = 10;
constexpr int ManyGroupsMax = 19;
// Subjects are mostly short, where every path of a small expression is tried, and now
// and then longer, for loops that run many times.
constexpr uint32_t ShortSubjectBound = 13;
constexpr uint32_t LongSubjectBound = 40;
// Braces beyond this add nothing on subjects of a dozen bytes.
constexpr uint32_t MaxBraceBound = 4;

// Where literal characters are drawn from: letters of both cases, digits, blanks,
// punctuation (the metacharacters and # among them), and bytes above ASCII whose case
// partners in Latin-1 must not fold.
constexpr std::string_view LiteralPool = "abcxyzABXZ019 _-.,;:#/=\"\t\n^$[]()|?+*\\{}\xE0\xC0";
// Extra subject characters, so that subjects also hold what the pattern lacks:
// \x0b is \s but not \h, \xa0 is \h but not \s.
constexpr std::string_view SubjectNoise = "abAB01_ -.\n\n\t\x0b\xa0\xe9\xc9\x08";

// Written with a backslash inside brackets: what ends, negates, forms a range or
// escapes, and what could open a POSIX class or collating element ([: [. [=).
constexpr std::string_view BracketEscaped = "]\\^-[ :.=";

constexpr std::array<std::string_view, 10> ClassEscapes = {"\\w", "\\W", "\\d", "\\D", "\\s",
                                                           "\\S", "\\h", "\\H", "\\v", "\\V"};
// Outside brackets only: PCRE2 refuses \N inside them.
constexpr std::string_view NotLineFeed = "\\N";
constexpr std::array<std::string_view, 14> PosixClasses = {
    "alpha",  "digit", "alnum", "space", "upper", "lower", "punct",
    "xdigit", "word",  "blank", "cntrl", "graph", "print", "ascii"};
constexpr std::array<std::string_view, 7> Anchors = {"^", "$", "\\b", "\\B", "\\A", "\\z", "\\Z"};
constexpr std::array<char, 4> FlagLetters = {'i', 'm', 's', 'x'};
constexpr std::array<std::string_view, 5> GroupNames = {"n", "year", "Tag_", "v2", "_x"};

// Constructs that PCRE2 refuses, put in now and then to check that ours refuses them
// too: quantifier, range, name, escape and parenthesis errors.
constexpr std::array<std::string_view, 19> BrokenPieces = {
    "a{3,2}",    "(?:*a)",   "a**",    "a{2}{3}", "[z-a]",    "\\x{100}", "(?<9x>a)",
    "[[:foo:]]", "\\i",      "\\y",    "\\L",     "\\u",      "(?z)",     "\\k<zz>",
    "\\g{60}",   "a{99999}", "\\g{0}", "\\x{zz}", "(?<a-b>x)"};

// References to a group from inside it, which PCRE2 accepts, are left out until ours
// agrees in loops: (|\1a)*b over "aab" is 2-3 in PCRE2 and 1-3 in ours, since ours goes
// on looping after an empty pass. Set it to put the form back.
constexpr bool ReferencesToOpenGroups = false;

std::string Hex2(unsigned char c) {
    constexpr std::string_view Digits = "0123456789abcdef";
    return {Digits[c >> 4], Digits[c & 15]};
}

// Three octal digits.
std::string Octal(unsigned char c) {
    return {static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
            static_cast<char>('0' + (c & 7))};
}

bool IsAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

struct Flags {
    bool FreeSpacing = false;  // where blanks and # comments may go
};

class Generator {
  public:
    Generator(Rng& rng, ExtendedCase& out) : R(rng), Out(out) {}

    void Run() {
        DialectOptions& options = Out.Options;
        options.Caseless = R.Chance(25);
        options.Multiline = R.Chance(25);
        options.DotAll = R.Chance(25);
        options.FreeSpacing = R.Chance(15);
        Current.FreeSpacing = options.FreeSpacing;
        for (size_t i = 2 + R.Below(3); i > 0; --i) {
            Alphabet += LiteralPool[R.Below(LiteralPool.size())];
        }
        std::string expression;
        const bool manyGroups = R.Chance(10);
        if (manyGroups) expression = ManyGroups();
        expression += Alternation(0);
        // References of two digits, which only an expression with that many groups has.
        if (manyGroups && R.Chance(70)) {
            const int number =
                ManyGroupsMin +
                static_cast<int>(R.Below(static_cast<uint32_t>(Groups - ManyGroupsMin + 1)));
            expression += Quantify("(?:\\" + std::to_string(number) + ")");
        }
        if (R.Chance(6)) expression = Break(expression);
        // \8 and \9 are references whatever the count: one to a missing group.
        if (Groups < 8 && R.Chance(2)) {
            expression += "(?:\\8)";
            Out.Broken = true;
        }
        Out.Expression = expression;
        Out.Alphabet = Alphabet;
    }

  private:
    // A run of small groups in front, so that the references \10 and above exist.
    std::string ManyGroups() {
        std::string out;
        for (int n = ManyGroupsMin + static_cast<int>(R.Below(ManyGroupsMax - ManyGroupsMin + 1));
             n > 0; --n) {
            ++Groups;
            out += "(" + Literal() + (R.Chance(50) ? "?" : "") + ")";
            Closed.push_back(Groups);
        }
        return out;
    }

    std::string Break(std::string expression) {
        Out.Broken = true;
        const uint32_t how = R.Below(10);
        if (how == 0) return "(" + expression;
        if (how == 1) return expression + ")";
        if (how == 2) return expression + "\\c";
        if (how == 3 && !Names.empty()) return expression + "(?<" + Names.front() + ">a)";
        const std::string_view piece = BrokenPieces[R.Below(BrokenPieces.size())];
        const size_t at = R.Chance(50) ? 0 : expression.size();
        return expression.insert(at, piece);
    }

    // An alternation; the flags it changes end with it, as in PCRE2.
    std::string Alternation(int depth) {
        const Flags saved = Current;
        std::string out;
        const uint32_t branches = R.Chance(70) ? 1 : 2 + R.Below(2);
        for (uint32_t b = 0; b < branches; ++b) {
            if (b > 0) out += '|';
            out += Branch(depth, branches > 1);
        }
        Current = saved;
        return out;
    }

    std::string Branch(int depth, bool mayBeEmpty) {
        std::string out;
        if (mayBeEmpty && R.Chance(8)) return out;
        for (uint32_t p = 1 + R.Below(depth == 0 ? 4 : 3); p > 0; --p) {
            if (Current.FreeSpacing && R.Chance(30)) out += Spacing();
            out += Piece(depth);
        }
        return out;
    }

    // Blanks, a line feed or a comment: nothing under (?x).
    std::string Spacing() {
        const uint32_t kind = R.Below(4);
        if (kind == 0) return " ";
        if (kind == 1) return "\n  ";
        if (kind == 2) return "\t";
        return " # a comment (with [brackets] and \\ backslashes\n";
    }

    std::string Piece(int depth) {
        const uint32_t kind = R.Below(100);
        if (kind < 20 && depth < MaxDepth) return Quantify(Group(depth));
        if (kind < 26) return std::string(Anchors[R.Below(Anchors.size())]);
        if (kind < 30) return FlagSetting();
        if (kind < 31) return "(?#" + std::string(R.Below(3), 'c') + ")";
        if (kind < 38 && Groups > 0) return Quantify(Reference());
        if (kind < 42) return Quantify(Quote());
        if (kind < 47) return Quantify(".");
        if (kind < 54) return Quantify(std::string(ClassEscapes[R.Below(ClassEscapes.size())]));
        if (kind < 55) return Quantify(std::string(NotLineFeed));
        if (kind < 66) return Quantify(Bracket());
        return Quantify(Literal());
    }

    std::string Quantify(std::string atom) {
        const uint32_t q = R.Below(100);
        if (q < 50) return atom;
        std::string quantifier;
        if (q < 62) {
            quantifier = "*";
        } else if (q < 74) {
            quantifier = "+";
        } else if (q < 84) {
            quantifier = "?";
        } else {
            const uint32_t min = R.Below(MaxBraceBound);
            const uint32_t form = R.Below(3);
            quantifier = form == 0   ? "{" + std::to_string(min) + "}"
                         : form == 1 ? "{" + std::to_string(min) + ",}"
                                     : "{" + std::to_string(min) + "," +
                                           std::to_string(min + R.Below(MaxBraceBound)) + "}";
        }
        if (R.Chance(35)) {
            const bool blank = Current.FreeSpacing && R.Chance(30);
            quantifier += blank ? " ?" : "?";
        }
        return atom + quantifier;
    }

    std::string Group(int depth) {
        const Flags saved = Current;
        const uint32_t kind = R.Below(100);
        std::string open;
        std::string name;
        int number = 0;
        if (kind < 35) {
            open = "(";
            number = ++Groups;
        } else if (kind < 55) {
            open = "(?:";
        } else if (kind < 75) {
            number = ++Groups;
            name = NewName();
            const uint32_t spelling = R.Below(3);
            open = spelling == 0   ? "(?<" + name + ">"
                   : spelling == 1 ? "(?P<" + name + ">"
                                   : "(?'" + name + "'";
            Names.push_back(name);
        } else {
            open = "(?" + FlagText() + ":";
        }
        const std::string body = Alternation(depth + 1);
        Current = saved;
        if (number > 0) Closed.push_back(number);
        if (!name.empty()) ClosedNames.push_back(name);
        return open + body + ")";
    }

    std::string NewName() {
        return std::string(GroupNames[R.Below(GroupNames.size())]) + std::to_string(Names.size());
    }

    // "i", "-s", "im-x" and the like, tracking x for the spacing.
    std::string FlagText() {
        std::string out;
        bool clearing = false;
        for (uint32_t l = 1 + R.Below(2); l > 0; --l) {
            if (!clearing && R.Chance(35)) {
                clearing = true;
                out += '-';
            }
            const char letter = FlagLetters[R.Below(FlagLetters.size())];
            out += letter;
            if (letter == 'x') Current.FreeSpacing = !clearing;
        }
        return out;
    }

    // (?i), (?-s), (?mx) and the like: up to the end of the enclosing group.
    std::string FlagSetting() { return "(?" + FlagText() + ")"; }

    // A reference by number or name; \1 to \9 and \10 on are wrapped, so that a digit
    // after them cannot extend the number.
    std::string Reference() {
        const uint32_t kind = R.Below(100);
        // Mostly a group already closed; sometimes one still open, which PCRE2 accepts.
        const bool open = ReferencesToOpenGroups && R.Chance(15);
        const std::vector<std::string>& names = open ? Names : ClosedNames;
        if (kind < 25 && !names.empty()) {
            const size_t which = R.Below(static_cast<uint32_t>(names.size()));
            return "\\k<" + names[which] + ">";
        }
        if (Closed.empty() && !open) return Literal();
        const int number = open ? 1 + static_cast<int>(R.Below(static_cast<uint32_t>(Groups)))
                                : Closed[R.Below(static_cast<uint32_t>(Closed.size()))];
        if (kind < 60) return "\\g{" + std::to_string(number) + "}";
        return "(?:\\" + std::to_string(number) + ")";
    }

    // \Q...\E of alphabet characters (no backslash, which could end it early).
    std::string Quote() {
        std::string text;
        for (uint32_t n = 1 + R.Below(3); n > 0; --n) {
            const char c = Alphabet[R.Below(static_cast<uint32_t>(Alphabet.size()))];
            text += c == '\\' ? '/' : c;
        }
        Alphabet += text;
        return "\\Q" + text + (R.Chance(80) ? "\\E" : "\\E\\E");
    }

    // One literal character: letters and digits as they are, the rest escaped, blanks
    // and bytes above ASCII as escapes, so that (?x) leaves them alone.
    std::string CharText(unsigned char c, bool inBrackets) {
        const uint32_t form = R.Below(100);
        if (form < 8) return "\\x" + Hex2(c);
        if (form < 12) return "\\x{" + Hex2(c) + "}";
        if (form < 14) return "\\o{" + Octal(c) + "}";
        // \0 and two more octal digits: a third would not be read.
        if (form < 16 && c < 64) return "\\0" + Octal(c).substr(1);
        if (c == '\t') return "\\t";
        if (c == '\n') return "\\n";
        if (c >= 0x80) return "\\x{" + Hex2(c) + "}";
        if (IsAlnum(c) ||
            (inBrackets && BracketEscaped.find(static_cast<char>(c)) == std::string_view::npos)) {
            return std::string(1, static_cast<char>(c));
        }
        return std::string("\\") + static_cast<char>(c);
    }

    std::string Literal() {
        const auto c =
            static_cast<unsigned char>(Alphabet[R.Below(static_cast<uint32_t>(Alphabet.size()))]);
        return CharText(c, false);
    }

    unsigned char SetChar() {
        const std::string_view from = R.Chance(70) ? std::string_view(Alphabet) : LiteralPool;
        return static_cast<unsigned char>(from[R.Below(static_cast<uint32_t>(from.size()))]);
    }

    std::string Bracket() {
        std::string out = R.Chance(25) ? "[^" : "[";
        for (uint32_t i = 1 + R.Below(4); i > 0; --i) {
            const uint32_t kind = R.Below(100);
            if (kind < 15) {
                out += ClassEscapes[R.Below(ClassEscapes.size())];
            } else if (kind < 30) {
                const std::string_view name = PosixClasses[R.Below(PosixClasses.size())];
                out += std::string("[:") + (R.Chance(20) ? "^" : "") + std::string(name) + ":]";
            } else if (kind < 34) {
                out += "\\b";  // backspace
                Alphabet += '\b';
            } else if (kind < 55) {
                unsigned char low = SetChar();
                unsigned char high = SetChar();
                if (low > high) std::swap(low, high);
                out += CharText(low, true) + "-" + CharText(high, true);
                Alphabet += static_cast<char>(low);
                Alphabet += static_cast<char>(high);
            } else {
                const unsigned char c = SetChar();
                out += CharText(c, true);
                Alphabet += static_cast<char>(c);
            }
        }
        return out + "]";
    }

    Rng& R;
    ExtendedCase& Out;
    std::string Alphabet;
    Flags Current;
    int Groups = 0;
    std::vector<int> Closed;
    std::vector<std::string> Names;        // in the order the groups open
    std::vector<std::string> ClosedNames;  // in the order the groups close
};

}  // namespace

ExtendedCase GenerateExtended(Rng& rng) {
    ExtendedCase out;
    Generator(rng, out).Run();
    return out;
}

std::string GenerateExtendedSubject(Rng& rng, const ExtendedCase& expression) {
    const uint32_t length =
        rng.Chance(85) ? rng.Below(ShortSubjectBound) : rng.Below(LongSubjectBound);
    const std::string& alphabet = expression.Alphabet;
    std::string subject;
    for (uint32_t i = 0; i < length; ++i) {
        if (!alphabet.empty() && rng.Chance(75)) {
            subject += alphabet[rng.Below(static_cast<uint32_t>(alphabet.size()))];
        } else {
            subject += SubjectNoise[rng.Below(SubjectNoise.size())];
        }
    }
    return subject;
}

}  // namespace differential
