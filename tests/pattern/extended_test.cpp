// tests/pattern/extended_test.cpp: the extended dialect through Pattern: matches and groups
// of every construct as PCRE2 gives them (the expected walks were taken from PCRE2 10.42
// with DOLLAR_ENDONLY, stepping one byte on after an empty match, as Pattern does), the
// errors with their codes and positions, the listing of the new nodes, and the search
// hints of programs that match the empty string.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/walk.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

struct MatchRow {
    const char* Group;
    const char* Expression;
    const char* Subject;
    const char* Walk;  // every match: [slot:start-end ...], an unset group as slot:-
};

const MatchRow MatchRows[] = {
    // Groups
    {"Groups", R"((?:ab)+c)", "xababc abc", "[0:1-6] [0:7-10]"},
    {"Groups", R"((?<year>\d{4})-(?P<month>\d\d)-(?'day'\d\d))", "on 2024-05-17.",
     "[0:3-13 1:3-7 2:8-10 3:11-13]"},
    {"Groups", R"((?i:ab)c)", "ABc ABC abc", "[0:0-3] [0:8-11]"},
    {"Groups", R"(a(?i)b)", "aB AB ab", "[0:0-2] [0:6-8]"},
    {"Groups", R"((?i)a(?-i)b)", "Ab AB", "[0:0-2]"},
    {"Groups", R"((a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)\16)", "abcdefghijklmnopp",
     "[0:0-17 1:0-1 2:1-2 3:2-3 4:3-4 5:4-5 6:5-6 7:6-7 8:7-8 9:8-9 10:9-10 11:10-11 12:11-12 "
     "13:12-13 14:13-14 15:14-15 16:15-16]"},
    {"Groups", R"((a)|(b))", "b", "[0:0-1 1:- 2:0-1]"},
    {"Groups", R"(((a)|b)+)", "abab", "[0:0-4 1:3-4 2:2-3]"},
    // Quantifiers
    {"Quantifiers", R"(a+?)", "aaa", "[0:0-1] [0:1-2] [0:2-3]"},
    {"Quantifiers", R"(a*?b)", "aaab", "[0:0-4]"},
    {"Quantifiers", R"(a??b)", "ab b", "[0:0-2] [0:3-4]"},
    {"Quantifiers", R"(<.+?>)", "<a><bb>", "[0:0-3] [0:3-7]"},
    {"Quantifiers", R"((ab){2,3})", "abababab", "[0:0-6 1:4-6]"},
    {"Quantifiers", R"((ab){2,3}?)", "abababab", "[0:0-4 1:2-4] [0:4-8 1:6-8]"},
    {"Quantifiers", R"((a|bc){2,})", "abcbca", "[0:0-6 1:5-6]"},
    {"Quantifiers", R"((?:a|b){0,2}c)", "abbc ac c", "[0:1-4] [0:5-7] [0:8-9]"},
    {"Quantifiers", R"((a){0}b)", "ab", "[0:1-2 1:-]"},
    {"Quantifiers", R"(\d{2,3}?x)", "1234x", "[0:1-5]"},
    {"Quantifiers", R"((a+?){2})", "aaaa", "[0:0-2 1:1-2] [0:2-4 1:3-4]"},
    {"Quantifiers", R"(x{,3})", "x{,3}", "[0:0-5]"},
    {"Quantifiers", R"(a{)", "a{ a{1", "[0:0-2] [0:3-5]"},
    // Assertions
    {"Assertions", R"(\bcat\b)", "cat concat cat_ cats cat", "[0:0-3] [0:21-24]"},
    {"Assertions", R"(\Bat\B)", "cat bath at", "[0:5-7]"},
    {"Assertions", R"(\Aab)", "abab", "[0:0-2]"},
    {"Assertions", R"(ab\z)", "abab", "[0:2-4]"},
    {"Assertions", R"(ab\Z)", "ab\n", "[0:0-2]"},
    {"Assertions", R"(ab$)", "ab\n", ""},
    {"Assertions", R"((?m)^\w+$)", "one\ntwo\n", "[0:0-3] [0:4-7]"},
    {"Assertions", R"((?m)$)", "a\nb\n", "[0:1-1] [0:3-3] [0:4-4]"},
    {"Assertions", R"((?m)^)", "a\nb\n", "[0:0-0] [0:2-2]"},
    {"Assertions", R"(^)", "", "[0:0-0]"},
    {"Assertions", R"($)", "abc", "[0:3-3]"},
    // Classes
    {"Classes", R"(\w+)", "ab_12-x", "[0:0-5] [0:6-7]"},
    {"Classes", R"(\W+)", "ab, 12", "[0:2-4]"},
    {"Classes", R"(\s+)",
     "a \t\n\x0B"
     "\x0C"
     "\rb",
     "[0:1-7]"},
    {"Classes", R"(\h+)", "a \t\nb", "[0:1-3]"},
    {"Classes", R"(\v+)",
     "a\n\x0B"
     "b",
     "[0:1-3]"},
    {"Classes", R"([[:alpha:]]+)", "ab1c", "[0:0-2] [0:3-4]"},
    {"Classes", R"([[:^digit:]]+)", "ab12cd", "[0:0-2] [0:4-6]"},
    {"Classes", R"([[:punct:][:digit:]]+)", "a!1?b", "[0:1-4]"},
    {"Classes", R"([\d-]+)", "12-34x", "[0:0-5]"},
    {"Classes", R"([\b])",
     "a\x08"
     "b",
     "[0:1-2]"},
    {"Classes", R"([^\n]+)", "ab\ncd", "[0:0-2] [0:3-5]"},
    {"Classes", R"([\w.-]+@[\w-]+\.\w+)", "mail ann.lee@ex-ample.org now", "[0:5-25]"},
    // Escapes
    {"Escapes", R"(\x41\x{42}\103)", "ABC", "[0:0-3]"},
    {"Escapes", R"(\Qa.b*\E+)", "a.b** a.b", "[0:0-5]"},
    {"Escapes", R"(a\.b)", "a.b axb", "[0:0-3]"},
    {"Escapes", R"(\t)", "a\tb", "[0:1-2]"},
    // TheDot
    {"TheDot", R"(a.c)", "abc a\nc", "[0:0-3]"},
    {"TheDot", R"((?s)a.c)", "abc a\nc", "[0:0-3] [0:4-7]"},
    {"TheDot", R"(\N+)", "ab\ncd", "[0:0-2] [0:3-5]"},
    // FreeSpacing
    {"FreeSpacing", R"((?x) a b c # comment)", "abc", "[0:0-3]"},
    {"FreeSpacing", R"((?x) \d+ [ ] \d+)", "12 34", "[0:0-5]"},
    {"FreeSpacing", R"((?x)a\ b)", "a b", "[0:0-3]"},
    // Caseless
    {"Caseless", R"((?i)straße)",
     "STRA\xC3\x9F"
     "E",
     "[0:0-7]"},
    {"Caseless", R"((?i)[a-c]+)", "ABCabcD", "[0:0-6]"},
    {"Caseless", R"((?i)(a)\1)", "aA", "[0:0-2 1:0-1]"},
    // LookAhead
    {"LookAhead", R"(\w+(?=ing\b))", "singing sing ring", "[0:0-4] [0:8-9] [0:13-14]"},
    {"LookAhead", R"(^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{8,}$)", "abcDEF12", "[0:0-8]"},
    {"LookAhead", R"(^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{8,}$)", "abcdefg1", ""},
    {"LookAhead", "(?=(a+))a*b", "aaab", "[0:0-4 1:0-3]"},
    {"LookAhead", R"((?=(\w))\w+)", "ab cd", "[0:0-2 1:0-1] [0:3-5 1:3-4]"},
    {"LookAhead", "a(?!b)", "ab ac a", "[0:3-4] [0:6-7]"},
    {"LookAhead", R"((?!(a))\w)", "ab", "[0:1-2 1:-]"},
    {"LookAhead", "(?=a)*b", "ab b", "[0:1-2] [0:3-4]"},
    {"LookAhead", "(?:(?=a)a|b)+", "aabx", "[0:0-3]"},
    {"LookAhead", "(?=)", "ab", "[0:0-0] [0:1-1] [0:2-2]"},
    {"LookAhead", "(?!)|x", "axb", "[0:1-2]"},
    {"LookAhead", "(?i)(?=AB)..", "xaby", "[0:1-3]"},
    {"LookAhead", R"((*pla:a)\w)", "ab", "[0:0-1]"},
    {"LookAhead", R"((*negative_lookahead:a)\w)", "ab", "[0:1-2]"},
    // LookBehind
    {"LookBehind", R"((?<=user=)\w+)", "id=1 user=bob x", "[0:10-13]"},
    {"LookBehind", R"((?<![\w.])\d+(?![\w.]))", "a1 22 3.4 x55 66", "[0:3-5] [0:14-16]"},
    {"LookBehind", "(?<=a|bc)d", "ad bcd cd", "[0:1-2] [0:5-6]"},
    {"LookBehind", R"((?<=^|,)\w*)", "a,,bc", "[0:0-1] [0:2-2] [0:3-5]"},
    {"LookBehind", "(?<=(a))b", "ab", "[0:1-2 1:0-1]"},
    {"LookBehind", "(?<!(a))b", "ab cb", "[0:4-5 1:-]"},
    {"LookBehind", R"((?<=\d{3})x)", "12x 123x", "[0:7-8]"},
    {"LookBehind", "(?<=a(?=b)b)c", "abc", "[0:2-3]"},
    {"LookBehind", "(?<=ab(?<=b))c", "abc", "[0:2-3]"},
    {"LookBehind", "^(?!-)[A-Za-z0-9-]{1,63}(?<!-)$", "host-1", "[0:0-6]"},
    {"LookBehind", "^(?!-)[A-Za-z0-9-]{1,63}(?<!-)$", "host-", ""},
    {"LookBehind", R"((?<=\b)\w)", "ab cd", "[0:0-1] [0:3-4]"},
    {"LookBehind", "(?<=(?:ab|cd))e", "abe cde xe", "[0:2-3] [0:6-7]"},
    {"LookBehind", "(?<=(?>ab|cd))e", "abe cde", "[0:2-3] [0:6-7]"},
    {"LookBehind", "(?<=x{0})a", "a", "[0:0-1]"},
    {"LookBehind", "(?<=(a){0}b)c", "bc ac", "[0:1-2 1:-]"},
    {"LookBehind", "(*plb:a)b", "ab", "[0:1-2]"},
    // Atomic
    {"Atomic", "(?>a+)b", "aaab", "[0:0-4]"},
    {"Atomic", "(?>a|ab)c", "abc ac", "[0:4-6]"},
    {"Atomic", "(?>a*)a", "aaa", ""},
    {"Atomic", "(?>(a+))b", "aab", "[0:0-3 1:0-2]"},
    {"Atomic", R"("(?>[^"\\]+|\\.)*")", R"(x "a\"b" y)", "[0:2-8]"},
    {"Atomic", R"((?>x(a)|x(b))\w)", "xb", ""},
    {"Atomic", "(?:ab|a)(?>b*)b", "abbbd", ""},
    {"Atomic", "(?>.*?x)y", "axbxy", "[0:2-5]"},
    {"Atomic", "(*atomic:a|ab)c", "abc", ""},
    // Possessive
    {"Possessive", "a*+a", "aaa", ""},
    {"Possessive", "a++b", "aab", "[0:0-3]"},
    {"Possessive", R"(\d++(?!\.))", "12.5 34", "[0:3-4] [0:5-7]"},
    {"Possessive", "a?+a", "a aa", "[0:2-4]"},
    {"Possessive", "(ab)*+ab", "ababab", ""},
    {"Possessive", "(?:a|b)*+b", "abab", ""},
    {"Possessive", "a{1,2}+a", "aaa", "[0:0-3]"},
    {"Possessive", "(a|ab)++c", "abc", ""},
    {"Possessive", "x*+", "ab", "[0:0-0] [0:1-1] [0:2-2]"},
    // Memo: marks a submatch must take back, which only a memo running from the first
    // step meets on subjects this short: a look-around's match leaves the marks of its
    // path, an atomic group's the untried ends of a repeat it committed inside.
    {"Memo", "(?=a*!)a", "aaa!", "[0:0-1] [0:1-2] [0:2-3]"},
    {"Memo", "(?!a*b)a", "aaab aaa", "[0:5-6] [0:6-7] [0:7-8]"},
    {"Memo", "(?:(?=(?:a|aa)*b)a)+", "aaab aab", "[0:0-3] [0:5-7]"},
    {"Memo", "(?>(?:a|aa)*)b", "aaab", "[0:0-4]"},
    {"Memo", "(?:(?>a*)|b)c", "aabc", "[0:2-4]"},
    {"Memo", "(?=a*+b)a", "aab", "[0:0-1] [0:1-2]"},
    {"Memo", "(?:a(?=b)|a)*c", "aac", "[0:0-3]"},
    {"Memo", "((?=(a))a)*b", "aab", "[0:0-3 1:1-2 2:1-2]"},
    // A later look-ahead that meets a mark of an earlier one's matching path takes the
    // groups that path set after it; a group it opened itself keeps its own start.
    {"Memo", R"((?=(\w*b))\w)", "aab", "[0:0-1 1:0-3] [0:1-2 1:1-3] [0:2-3 1:2-3]"},
    {"Memo", R"((?=(a)(\w*b))\w)", "aab", "[0:0-1 1:0-1 2:1-3] [0:1-2 1:1-2 2:2-3]"},
    {"Memo", "(?:a|aa)*+b", "aaa!b", "[0:4-5]"},
    {"Memo", "(?>a*)b", "aaa!b", "[0:4-5]"},
    // EmptyLoopBodies
    {"EmptyLoopBodies", R"((a|)+b)", "ab", "[0:0-2 1:1-1]"},
    {"EmptyLoopBodies", R"((|a)*)", "aa", "[0:0-0 1:0-0] [0:1-1 1:1-1] [0:2-2 1:2-2]"},
    {"EmptyLoopBodies", R"((a?)*?b)", "aab", "[0:0-3 1:1-2]"},
    {"EmptyLoopBodies", R"((?:a*)+c)", "aac", "[0:0-3]"},
    {"EmptyLoopBodies", R"(((a)|b?)+)", "ab", "[0:0-2 1:2-2 2:0-1] [0:2-2 1:2-2 2:-]"},
    // SearchesTryTheEnd
    {"SearchesTryTheEnd", R"(x*)", "ab", "[0:0-0] [0:1-1] [0:2-2]"},
    {"SearchesTryTheEnd", R"([^,]*)", "a,b,", "[0:0-1] [0:1-1] [0:2-3] [0:3-3] [0:4-4]"},
    {"SearchesTryTheEnd", R"(\b)", "ab cd", "[0:0-0] [0:2-2] [0:3-3] [0:5-5]"},
    {"SearchesTryTheEnd", R"((?:))", "ab", "[0:0-0] [0:1-1] [0:2-2]"},

    // FormerBugs: a pass of a loop over an empty body counts, and its captures stand;
    // \101 is octal where fewer than 101 groups come before.
    {"FormerBugs", R"(\101\12x)", "A\nx", "[0:0-3]"},
    {"FormerBugs", R"((a*)*b)", "aab b", "[0:0-3 1:2-2] [0:4-5 1:4-4]"},
    // A back-reference inside its group reads the pass before, as PCRE2 commits a
    // capture when its group closes; a negated POSIX class under i leaves out both
    // cases; under x a blank may stand before the lazy mark; \_ is an underscore;
    // an escaped line feed can start a range.
    {"FormerBugs", R"((b|\1)+)", "bbab aA1_ baba\n__",
     "[0:0-2 1:1-2] [0:3-4 1:3-4] [0:10-11 1:10-11] [0:12-13 1:12-13]"},
    {"FormerBugs", R"((?i)[[:^upper:]])", "bbab aA1_ baba\n__",
     "[0:4-5] [0:7-8] [0:8-9] [0:9-10] [0:14-15] [0:15-16] [0:16-17]"},
    {"FormerBugs", R"((?x)a* ?b)", "bbab aA1_ baba\n__",
     "[0:0-1] [0:1-2] [0:2-4] [0:10-11] [0:11-13]"},
    {"FormerBugs", R"((?xx)[a b]+)", "a b ab",
     "[0:0-1] [0:2-3] [0:4-6]"},  // xx: blanks in brackets
    {"FormerBugs", R"(\_+)", "bbab aA1_ baba\n__", "[0:8-9] [0:15-17]"},
    {"FormerBugs", R"([\n-a]+)", "bbab aA1_ baba\n__", "[0:2-3] [0:4-10] [0:11-12] [0:13-17]"},
};

// The walk over every match, as the rows write it.
// Each row also runs without the failure memo and with it from the first step: no
// result may depend on it.
TEST(ExtendedSyntax, MatchesAndGroupsAsPcre2) {
    const PatternOptions memoOff{.MemoBudget = 0};
    const PatternOptions memoFirst{.MemoStart = 0};
    for (const MatchRow& row : MatchRows) {
        SCOPED_TRACE(std::string(row.Group) + ": " + row.Expression);
        EXPECT_EQ(Walk(Pattern(row.Expression), row.Subject), row.Walk);
        EXPECT_EQ(Walk(Pattern(row.Expression, memoOff), row.Subject), row.Walk) << "memo off";
        EXPECT_EQ(Walk(Pattern(row.Expression, memoFirst), row.Subject), row.Walk)
            << "memo from the first step";
    }
}

struct ErrorRow {
    const char* Expression;
    ErrorCode Code;
    int32_t Position;
};

// What the dialect refuses, and where: a construct it lacks at its parenthesis or
// backslash, a quantifier where it stands.
const ErrorRow ErrorRows[] = {
    {"a(?*b)", ErrorCode::NonAtomicLookAheadUnsupported, 1},
    {"(*napla:a)", ErrorCode::NonAtomicLookAheadUnsupported, 0},
    {"(?<*a)b", ErrorCode::NonAtomicLookBehindUnsupported, 0},
    {"(*non_atomic_positive_lookbehind:a)", ErrorCode::NonAtomicLookBehindUnsupported, 0},
    {"x(?<=a+)y", ErrorCode::LookBehindNotFixedLength, 1},
    {"(?<=ab(c|de))", ErrorCode::LookBehindNotFixedLength, 0},
    {"(?<=a(?<=b+)c)", ErrorCode::LookBehindNotFixedLength, 5},
    {"(?<=a{2,3})", ErrorCode::LookBehindNotFixedLength, 0},
    {"(?<=(a)\\1)", ErrorCode::LookBehindNotFixedLength, 0},
    {"(?<=a|b*)", ErrorCode::LookBehindNotFixedLength, 0},
    {"(?<=a{65535}b)", ErrorCode::LookBehindTooLong, 0},
    {"a*+*", ErrorCode::QuantifierFollowsNothing, 3},
    {"x(?1)", ErrorCode::RecursionUnsupported, 1},
    {"\\g<1>(a)", ErrorCode::RecursionUnsupported, 2},
    {"(?(1)a)", ErrorCode::ConditionalUnsupported, 0},
    {"(?C1)", ErrorCode::CalloutUnsupported, 0},
    {"a(*FAIL)", ErrorCode::VerbUnsupported, 1},
    {"(?|a)", ErrorCode::BranchResetUnsupported, 0},
    {"ab\\K", ErrorCode::EscapeUnsupported, 2},
    {"(?-u)\\p{L}", ErrorCode::EscapeUnsupported, 5},
    {"(?-u)[\\p{L}]", ErrorCode::EscapeUnsupported, 6},
    {"a\\y", ErrorCode::UnknownEscape, 1},
    {"(a)\\2", ErrorCode::MissingGroup, 3},
    {"\\k<n>(?<m>a)", ErrorCode::MissingGroup, 0},
    {"\\g{-2}(a)", ErrorCode::MissingGroup, 0},
    {"(?<n>a)(?<n>b)", ErrorCode::DuplicateGroupName, 12},
    {"(?<1n>a)", ErrorCode::BadGroupName, 3},
    {"(?<n", ErrorCode::MissingTerminator, 4},
    {"(a)\\g{-1", ErrorCode::MissingTerminator, 8},  // once reported past the end
    {"(?z)", ErrorCode::UnknownFlag, 2},
    {"a{70000}", ErrorCode::QuantifierTooBig, 6},
    {"a{3,2}", ErrorCode::BracesMinAboveMax, 5},
    {"[[:foo:]]", ErrorCode::UnknownPosixClass, 1},
    {"(?-u)\\x{100}", ErrorCode::CodePointTooBig, 11},
    {"[\\d-z]", ErrorCode::InvalidRange, 3},
    {"a**", ErrorCode::QuantifierFollowsNothing, 2},
    {"\\b+", ErrorCode::QuantifierFollowsNothing, 2},
    {"(?i)*", ErrorCode::QuantifierFollowsNothing, 4},
    {"{2}", ErrorCode::QuantifierFollowsNothing, 0},
    {"(ab", ErrorCode::UnclosedGroup, 3},
    // A look-behind is measured once written; an error anywhere else comes first.
    {"(?<=a+)(", ErrorCode::UnclosedGroup, 8},
    {"(?<=a+)\\k<n>", ErrorCode::MissingGroup, 7},
    {"ab)", ErrorCode::UnmatchedParenthesis, 2},
};

TEST(ExtendedSyntax, RefusesWithCodeAndPosition) {
    for (const ErrorRow& row : ErrorRows) {
        SCOPED_TRACE(row.Expression);
        try {
            const Pattern pattern(row.Expression);
            ADD_FAILURE() << "compiled";
        } catch (const RegexError& error) {
            EXPECT_EQ(error.Code(), row.Code);
            EXPECT_EQ(error.ErrorPos, row.Position);
        }
    }
}

// A name referred to before its group compiles as the group's number would, also when
// braces copy the reference.
TEST(ExtendedSyntax, ResolvesANameReferredToBeforeItsGroup) {
    for (const auto& [named, numbered] : {
             std::pair{R"((?:\k<n>b|a)(?<n>x))", R"((?:\g{1}b|a)(x))"},
             std::pair{R"((?:\k<n>{2}|a){2}(?<m>y)(?<n>x))", R"((?:\g{2}{2}|a){2}(y)(x))"},
             std::pair{R"((?<n>x)\k<n>(?:\k<m>|b)(?<m>y))", R"((x)\g{1}(?:\g{2}|b)(y))"},
         }) {
        SCOPED_TRACE(named);
        EXPECT_EQ(Pattern(named).ProgramBytes(), Pattern(numbered).ProgramBytes());
    }
}

// Parentheses nest to a bound, so that no expression can exhaust the compiler's stack,
// and braces over braces build copies up to a bound on the program.
TEST(ExtendedSyntax, BoundsWhatAnExpressionCanBuild) {
    const std::string deep = std::string(300, '(') + std::string(300, ')');
    EXPECT_THROW(Pattern{deep}, RegexError);
    try {
        const Pattern nested("((a{1000}){1000}){1000}");
        ADD_FAILURE() << "compiled";
    } catch (const RegexError& error) {
        EXPECT_EQ(error.Code(), ErrorCode::ProgramTooBig);
    }
    std::string many;
    for (int n = 0; n < 300; ++n) many += "(a)";
    EXPECT_EQ(Pattern(many + "\\300").GroupCount(), 300);
}

TEST(ExtendedSyntax, ListsTheNewNodes) {
    EXPECT_EQ(Pattern(R"(\bab(?:c|d)*?\Z)").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 78\n"
              "   6: WORDBOUNDARY -> 11\n"
              "  11: LITERAL \"ab\" -> 19\n"
              "  19: ALTERNATIVE -> 29\n"
              "  24: EMPTY -> 68\n"
              "  29: ALTERNATIVE -> 68\n"
              "  34: ALTERNATIVE -> 46\n"
              "  39: LITERAL \"c\" -> 58\n"
              "  46: ALTERNATIVE -> 58\n"
              "  51: LITERAL \"d\" -> 58\n"
              "  58: EMPTY -> 63\n"
              "  63: LOOPBACK -> 19\n"
              "  68: EMPTY -> 73\n"
              "  73: ENDBEFORENEWLINE -> 78\n"
              "  78: PROGEND\n");
    EXPECT_EQ(Pattern(R"((?<n>x)+?\k<n>)").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 64\n"
              "   6: GROUPOPENWIDE 1 -> 13\n"
              "  13: ALTERNATIVE -> 25\n"
              "  18: LITERAL \"x\" -> 25\n"
              "  25: GROUPCLOSEWIDE 1 -> 32\n"
              "  32: ALTERNATIVE -> 42\n"
              "  37: EMPTY -> 52\n"
              "  42: ALTERNATIVE -> 52\n"
              "  47: LOOPBACK -> 6\n"
              "  52: EMPTY -> 57\n"
              "  57: BACKREFWIDE \\1 -> 64\n"
              "  64: PROGEND\n");
    EXPECT_EQ(Pattern("(?m)^a{0}$").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 41\n"
              "   6: REMARK -> 11\n"
              "  11: MULTILINEBEGIN -> 16\n"
              "  16: BRACES {0,0} -> 36\n"
              "  29:   LITERAL \"a\"\n"
              "  36: MULTILINEEND -> 41\n"
              "  41: PROGEND\n");
    // NUL is a member here, which a classic set never holds; a small set lists it.
    EXPECT_EQ(Pattern(R"([ph\x])").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 14\n"
              "   6: SMALLSETIN [\\x00hp] -> 14\n"
              "  14: PROGEND\n");
    EXPECT_EQ(Pattern(R"([\x00])").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 14\n"
              "   6: SMALLSETIN [\\x00] -> 14\n"
              "  14: PROGEND\n");
}

// A program that can match the empty string is tried everywhere, the end included; one
// that cannot keeps its first characters, which assertions do not hide.
TEST(ExtendedSyntax, SearchHintsOfEmptyMatches) {
    EXPECT_EQ(Pattern("a*").Hints().Candidates.FirstCandidate(""), 0u);
    EXPECT_EQ(Pattern("a*").Hints().Candidates.FirstCandidate("xyz"), 0u);
    EXPECT_EQ(Pattern("(?m)$").Hints().Candidates.FirstCandidate("xyz"), 0u);
    const SearchHints word = Pattern(R"(\bfoo)").Hints();
    EXPECT_EQ(word.Candidates.FirstCandidate("a foo"), 2u);
    EXPECT_EQ(word.FirstChars[static_cast<unsigned char>('f') / 8], 1u << ('f' % 8));
}

// A look-behind reads the text before the search's start, as PCRE2 does, but never
// before the subject; a look-ahead at the start leaves the first characters to what
// follows it, and a search from inside the text finds the same matches.
TEST(ExtendedSyntax, LookAroundsAtTheSearchStart) {
    const Pattern behind(R"((?<=ab)c)");
    EXPECT_EQ(behind.Search("abc", 2)->GroupSpan(0)->Start, 2u);
    EXPECT_FALSE(behind.Search("bc", 1).has_value());
    EXPECT_FALSE(behind.MatchAt("c", 0).has_value());
    const Pattern notBehind(R"((?<!a)b)");
    EXPECT_FALSE(notBehind.Search("ab", 1).has_value());
    EXPECT_EQ(notBehind.MatchAt("b", 0)->GroupSpan(0)->End, 1u);

    const Pattern ahead(R"((?=\d)\w+)");
    EXPECT_EQ(ahead.Hints().Candidates.FirstCandidate("-- a1 2b"), 3u);
    EXPECT_EQ(ahead.Search("-- a1 2b")->GroupSpan(0)->Start, 4u);
    const Pattern notAhead(R"((?!a)[ab])");
    EXPECT_EQ(notAhead.Search("aab")->GroupSpan(0)->Start, 2u);

    // An atomic group's first characters are its body's, then what follows it.
    const Pattern possessive("a*+b");
    std::array<uint8_t, 32> ab{};
    ab['a' / 8] |= 1u << ('a' % 8);
    ab['b' / 8] |= 1u << ('b' % 8);
    EXPECT_EQ(possessive.Hints().FirstChars, ab);
    EXPECT_EQ(possessive.Search("xx aab")->GroupSpan(0)->Start, 3u);
}

TEST(ExtendedSyntax, ListsTheSubmatchNodes) {
    EXPECT_EQ(Pattern(R"((?<=ab|c)d(?>e)*+(?!g))", {.Utf8 = false}).Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 136\n"
              "   6: ASSERTBEHIND -> 50\n"
              "  11: ALTERNATIVE -> 31\n"
              "  16: STEPBACK 2 -> 23\n"
              "  23: LITERAL \"ab\" -> 50\n"
              "  31: ALTERNATIVE -> 50\n"
              "  36: STEPBACK 1 -> 43\n"
              "  43: LITERAL \"c\" -> 50\n"
              "  50: SUBMATCHEND -> 55\n"
              "  55: LITERAL \"d\" -> 62\n"
              "  62: ATOMIC -> 109\n"
              "  67: ALTERNATIVE -> 99\n"
              "  72: ATOMIC -> 89\n"
              "  77: ALTERNATIVE -> 89\n"
              "  82: LITERAL \"e\" -> 89\n"
              "  89: SUBMATCHEND -> 94\n"
              "  94: LOOPBACK -> 67\n"
              "  99: ALTERNATIVE -> 104\n"
              " 104: EMPTY -> 109\n"
              " 109: SUBMATCHEND -> 114\n"
              " 114: ASSERTNOTAHEAD -> 131\n"
              " 119: ALTERNATIVE -> 131\n"
              " 124: LITERAL \"g\" -> 131\n"
              " 131: SUBMATCHEND -> 136\n"
              " 136: PROGEND\n");
}

}  // namespace
}  // namespace regexpr
