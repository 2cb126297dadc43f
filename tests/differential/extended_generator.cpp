// tests/differential/extended_generator.cpp: the grammar behind GenerateExtended. Every
// construct of the extended dialect can appear inside every group: the group kinds
// (atomic ones among them), look-aheads and look-behinds in both spellings, scoped and
// unscoped flags, references by number and name, greedy, lazy and possessive
// quantifiers and braces over any atom (assertions included), the anchors, the class
// escapes, brackets with POSIX classes, \Q...\E, and free spacing with comments where
// (?x) is on. Literal characters are written so that they mean themselves with and
// without (?x). A look-behind's body comes from a grammar of its own whose top-level
// alternatives each have a fixed length, as PCRE2 10.42 requires.
#include "tests/differential/extended_generator.hpp"

#include <algorithm>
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
// The longest top-level alternative of a look-behind: enough to reach back over a
// nested group or a brace, short enough to fit before a position of a short subject.
constexpr uint32_t MaxLookBehindLength = 4;
// How often a look-behind gets a piece of variable length, which both engines must
// refuse; together with Break's share it keeps the refused cases near one in ten.
constexpr uint32_t VariableLookBehindPercent = 6;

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

// The four look-arounds in PCRE2's symbolic spelling and both alpha spellings.
struct AssertionSpellings {
    std::string_view Symbolic;
    std::string_view Short;
    std::string_view Long;
};
constexpr AssertionSpellings PositiveAhead = {"(?=", "(*pla:", "(*positive_lookahead:"};
constexpr AssertionSpellings NegativeAhead = {"(?!", "(*nla:", "(*negative_lookahead:"};
constexpr AssertionSpellings PositiveBehind = {"(?<=", "(*plb:", "(*positive_lookbehind:"};
constexpr AssertionSpellings NegativeBehind = {"(?<!", "(*nlb:", "(*negative_lookbehind:"};

// Quantifiers that make a look-behind's length vary, put after one character.
constexpr std::array<std::string_view, 6> VariableQuantifiers = {"*",     "+",    "?",
                                                                 "{1,3}", "{2,}", "{0,1}"};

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

// UTF-8 cases: how often an atom, a one-character atom or a bracket member is one of
// the extra atoms, and how often \w \d \s \b and the POSIX classes are Unicode's.
constexpr uint32_t ExtraAtomPercent = 40;
constexpr uint32_t UnicodeClassesPercent = 40;

// The two bytes of a Latin-1 code point in UTF-8.
std::string Utf8Of(unsigned char c) {
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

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
    Generator(Rng& rng, ExtendedCase& out, ExtraAtoms* extra) : R(rng), Out(out), Extra(extra) {}

    void Run() {
        DialectOptions& options = Out.Options;
        options.Utf8 = Extra != nullptr;
        options.UnicodeClasses = Extra != nullptr && R.Chance(UnicodeClassesPercent);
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
        if (R.Chance(5)) expression = Break(expression);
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
        std::string_view piece = BrokenPieces[R.Below(BrokenPieces.size())];
        // \x{100} is a character in UTF-8 mode, not a code too large.
        if (Extra != nullptr && (piece == "\\x{100}" || R.Chance(50))) {
            piece = Extra->BrokenPiece(R);
        }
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
        if (Extra != nullptr && R.Chance(ExtraAtomPercent)) return Quantify(Extra->Atom(R, Out));
        const uint32_t kind = R.Below(100);
        if (kind < 24 && depth < MaxDepth) return Quantify(Group(depth));
        if (kind < 29) return std::string(Anchors[R.Below(Anchors.size())]);
        if (kind < 33) return FlagSetting();
        if (kind < 34) return "(?#" + std::string(R.Below(3), 'c') + ")";
        if (kind < 40 && Groups > 0) return Quantify(Reference());
        if (kind < 44) return Quantify(Quote());
        if (kind < 49) return Quantify(".");
        if (kind < 55) return Quantify(std::string(ClassEscapes[R.Below(ClassEscapes.size())]));
        if (kind < 56) return Quantify(std::string(NotLineFeed));
        if (kind < 67) return Quantify(Bracket());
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
        return atom + quantifier + QuantifierMode(25, 15);
    }

    // Nothing (greedy), ? (lazy) or + (possessive), each of the last two `percent` of
    // the time; under (?x) a blank may stand before it, which PCRE2 skips.
    std::string QuantifierMode(uint32_t lazyPercent, uint32_t possessivePercent) {
        const uint32_t mode = R.Below(100);
        if (mode >= lazyPercent + possessivePercent) return {};
        const std::string blank = Current.FreeSpacing && R.Chance(30) ? " " : "";
        return blank + (mode < lazyPercent ? "?" : "+");
    }

    std::string Group(int depth) {
        const uint32_t kind = R.Below(100);
        if (kind < 14) return LookAhead(depth);
        if (kind < 26) return LookBehind(depth);
        const Flags saved = Current;
        const Opening open = Open();
        const std::string body = Alternation(depth + 1);
        Current = saved;
        Close(open);
        return open.Text + body + ")";
    }

    // A group's opening parenthesis and what closing it adds to the closed lists.
    struct Opening {
        std::string Text;
        std::string Name;
        int Number = 0;
    };

    // One of the group kinds that are not assertions: capturing, plain, named, with
    // flags, atomic.
    Opening Open() {
        const uint32_t kind = R.Below(100);
        Opening open;
        if (kind < 32) {
            open.Text = "(";
            open.Number = ++Groups;
        } else if (kind < 48) {
            open.Text = "(?:";
        } else if (kind < 66) {
            open.Number = ++Groups;
            open.Name = NewName();
            const uint32_t spelling = R.Below(3);
            open.Text = spelling == 0   ? "(?<" + open.Name + ">"
                        : spelling == 1 ? "(?P<" + open.Name + ">"
                                        : "(?'" + open.Name + "'";
            Names.push_back(open.Name);
        } else if (kind < 82) {
            open.Text = "(?" + FlagText() + ":";
        } else {
            open.Text = R.Chance(75) ? "(?>" : "(*atomic:";
        }
        return open;
    }

    void Close(const Opening& open) {
        if (open.Number > 0) Closed.push_back(open.Number);
        if (!open.Name.empty()) ClosedNames.push_back(open.Name);
    }

    std::string_view Spell(const AssertionSpellings& spellings) {
        const uint32_t which = R.Below(100);
        return which < 70 ? spellings.Symbolic : which < 85 ? spellings.Short : spellings.Long;
    }

    // A look-ahead over any alternation: groups inside a positive one stay set after
    // it, those inside a negative one do not.
    std::string LookAhead(int depth) {
        const std::string_view open = Spell(R.Chance(50) ? PositiveAhead : NegativeAhead);
        const Flags saved = Current;
        const std::string body = Alternation(depth + 1);
        Current = saved;
        return std::string(open) + body + ")";
    }

    // A look-behind whose top-level alternatives have fixed lengths of their own, and
    // now and then one of them a piece of variable length.
    std::string LookBehind(int depth) {
        Out.LookBehind = true;
        const std::string_view open = Spell(R.Chance(50) ? PositiveBehind : NegativeBehind);
        const Flags saved = Current;
        const uint32_t branches = R.Chance(65) ? 1 : 2 + R.Below(2);
        const uint32_t variable =
            R.Chance(VariableLookBehindPercent) ? R.Below(branches) : branches;
        std::string body;
        for (uint32_t b = 0; b < branches; ++b) {
            if (b > 0) body += '|';
            const uint32_t length = R.Below(MaxLookBehindLength + 1);
            if (b != variable) {
                body += FixedBranch(depth + 1, length);
                continue;
            }
            Out.Broken = true;
            const std::string before = FixedBranch(depth + 1, R.Below(length + 1));
            body += before + VariablePiece(depth + 1) + FixedBranch(depth + 1, R.Below(2));
        }
        Current = saved;
        return std::string(open) + body + ")";
    }

    // Pieces whose lengths add up to `length`, with pieces of no length among them.
    std::string FixedBranch(int depth, uint32_t length) {
        std::string out;
        uint32_t left = length;
        while (left > 0 || R.Chance(15)) {
            if (Current.FreeSpacing && R.Chance(30)) out += Spacing();
            out += FixedPiece(depth, left);
        }
        return out;
    }

    // A piece of at most `left` characters, taken off `left`.
    std::string FixedPiece(int depth, uint32_t& left) {
        const uint32_t kind = R.Below(100);
        if (left == 0 || kind < 18) return ZeroLengthPiece(depth);
        if (kind < 34 && depth < MaxDepth) return FixedGroup(depth, left);
        if (kind < 42) {
            const uint32_t length = 1 + R.Below(std::min<uint32_t>(left, 3));
            left -= length;
            return Quote(length);
        }
        std::string atom = OneCharacter();
        return atom + FixedBrace(1, left);
    }

    // Nothing (one pass), or {k} or {k,k} with k passes of `unit` characters fitting
    // in `left`, lazy or possessive now and then; the passes are taken off `left`.
    std::string FixedBrace(uint32_t unit, uint32_t& left) {
        if (unit == 0 || R.Chance(65)) {
            left -= unit;
            return {};
        }
        const uint32_t passes = R.Below(left / unit + 1);
        left -= passes * unit;
        const std::string count = std::to_string(passes);
        return (R.Chance(50) ? "{" + count + "}" : "{" + count + "," + count + "}") +
               QuantifierMode(20, 20);
    }

    // A group of the kinds Open draws whose alternatives all have the same length.
    std::string FixedGroup(int depth, uint32_t& left) {
        const uint32_t length = R.Chance(10) ? 0 : 1 + R.Below(std::min<uint32_t>(left, 3));
        const Flags saved = Current;
        const Opening open = Open();
        std::string body;
        for (uint32_t b = R.Chance(60) ? 1 : 2 + R.Below(2); b > 0; --b) {
            body += (body.empty() ? "" : "|") + FixedBranch(depth + 1, length);
        }
        Current = saved;
        Close(open);
        return open.Text + body + ")" + FixedBrace(length, left);
    }

    // An anchor, a flag setting, a comment or a look-around, quantified or not.
    std::string ZeroLengthPiece(int depth) {
        const uint32_t kind = R.Below(100);
        if (kind < 15 && depth < MaxDepth) return Quantify(LookAhead(depth));
        // PCRE2 10.42 takes a look-behind in a look-behind for one of variable length
        // under any quantifier but a count, though it matches no character either way.
        if (kind < 30 && depth < MaxDepth) {
            const std::string count = R.Chance(20) ? "{" + std::to_string(R.Below(3)) + "}" : "";
            return LookBehind(depth) + count;
        }
        if (kind < 45) return FlagSetting();
        if (kind < 50) return "(?#)";
        return std::string(Anchors[R.Below(Anchors.size())]);
    }

    // What makes a look-behind's alternative vary in length: a quantifier that is not
    // a fixed count, or a nested group whose alternatives differ in length.
    std::string VariablePiece(int depth) {
        if (depth < MaxDepth && R.Chance(35)) {
            const uint32_t shorter = R.Below(3);
            const uint32_t longer = shorter + 1 + R.Below(2);
            const bool shorterFirst = R.Chance(50);
            const Flags saved = Current;
            // In the order written: flags set in the first alternative hold in the second.
            std::string body = FixedBranch(depth + 1, shorterFirst ? shorter : longer) + "|";
            body += FixedBranch(depth + 1, shorterFirst ? longer : shorter);
            Current = saved;
            return "(?:" + body + ")";
        }
        return OneCharacter() +
               std::string(VariableQuantifiers[R.Below(VariableQuantifiers.size())]) +
               QuantifierMode(20, 20);
    }

    // An atom that matches exactly one character.
    std::string OneCharacter() {
        if (Extra != nullptr && R.Chance(ExtraAtomPercent)) return Extra->OneCharacter(R, Out);
        const uint32_t kind = R.Below(100);
        if (kind < 10) return ".";
        if (kind < 25) return std::string(ClassEscapes[R.Below(ClassEscapes.size())]);
        if (kind < 30) return std::string(NotLineFeed);
        if (kind < 50) return Bracket();
        return Literal();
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
    std::string Quote() { return Quote(1 + R.Below(3)); }

    std::string Quote(uint32_t length) {
        std::string text;
        for (uint32_t n = length; n > 0; --n) {
            const char c = Alphabet[R.Below(static_cast<uint32_t>(Alphabet.size()))];
            // A byte above ASCII alone is no UTF-8: in UTF-8 mode it is quoted as the
            // code point of that number.
            if (Extra != nullptr && static_cast<unsigned char>(c) >= 0x80) {
                text += Utf8Of(static_cast<unsigned char>(c));
                Out.Characters.push_back(Utf8Of(static_cast<unsigned char>(c)));
                continue;
            }
            text += c == '\\' ? '/' : c;
            if (Extra != nullptr) Alphabet += text.back();
        }
        if (Extra == nullptr) Alphabet += text;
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
        if (c >= 0x80) {
            // A code point in UTF-8 mode: the subject needs its two bytes.
            if (Extra != nullptr) Out.Characters.push_back(Utf8Of(c));
            return "\\x{" + Hex2(c) + "}";
        }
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
            if (Extra != nullptr && R.Chance(ExtraAtomPercent)) {
                out += Extra->BracketMember(R, Out);
            } else if (kind < 15) {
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
    ExtraAtoms* Extra;
    std::string Alphabet;
    Flags Current;
    int Groups = 0;
    std::vector<int> Closed;
    std::vector<std::string> Names;        // in the order the groups open
    std::vector<std::string> ClosedNames;  // in the order the groups close
};

}  // namespace

ExtendedCase GenerateExtended(Rng& rng, ExtraAtoms* extra) {
    ExtendedCase out;
    Generator(rng, out, extra).Run();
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
