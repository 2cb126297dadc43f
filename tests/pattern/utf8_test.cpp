// tests/pattern/utf8_test.cpp: UTF-8 mode through Pattern: matches and groups of every
// item over UTF-8 text as PCRE2 gives them (the walks were taken from PCRE2 10.42 with
// UTF, MATCH_INVALID_UTF and UCP where a row asks, DOLLAR_ENDONLY and NO_AUTO_POSSESS,
// stepping one character on after an empty match), what the mode does that PCRE2 cannot
// say (switching it inline, bytes outside it), the errors with their codes and
// positions, the listing of its nodes, the search hints, and linear time over
// characters.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/walk.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

struct Utf8Row {
    const char* Group;
    const char* Expression;
    const char* Subject;
    PatternOptions Options;
    const char* Walk;
};

const Utf8Row Utf8Rows[] = {
    {"Dot", R"(na.ve)", "naïve naive", {}, "[0:0-6] [0:7-12]"},
    {"Dot", R"(.{3})", "aé中😀b", {}, "[0:0-6]"},
    {"Dot", R"(a.c)", "a\nc a😀c", {}, "[0:4-10]"},
    {"Dot", R"((?s)a.c)", "a\nc", {}, "[0:0-3]"},
    {"Dot", R"(\N+)", "é\nü", {}, "[0:0-2] [0:3-5]"},
    {"Classes", R"([à-ÿ]+)", "école, garçon ÿ", {}, "[0:0-2] [0:11-13] [0:16-18]"},
    {"Classes", R"([^a-z]+)", "abcéü中x", {}, "[0:3-10]"},
    {"Classes", R"([\x{4e00}-\x{9fff}]+)", "漢字かな", {}, "[0:0-6]"},
    {"Classes", R"([😀-😂])", "😁x😃", {}, "[0:0-4]"},
    {"Classes", R"([^é])", "éè", {}, "[0:2-4]"},
    {"Classes", R"([aé-ë]+)", "xaêëì", {}, "[0:1-6]"},
    // Brackets of ASCII members alone, read into a byte map: a negated one takes every
    // character past ASCII; a member that folds past ASCII, or a Unicode class, does not
    // stay in bytes.
    {"AsciiBrackets", R"([]a]+)", "a]b", {}, "[0:0-2]"},
    {"AsciiBrackets", R"([^]a]+)", "a]bé]", {}, "[0:2-5]"},
    {"AsciiBrackets", R"([\d\s-]+)", "x1 -é", {}, "[0:1-4]"},
    {"AsciiBrackets", R"([^\d\s]+)", "1é x", {}, "[0:1-3] [0:4-5]"},
    {"AsciiBrackets", R"([^\n"]+)", "\"é\n", {}, "[0:1-3]"},
    {"AsciiBrackets", R"([a-c]+)", "xAbC", {.IgnoreCase = true}, "[0:1-4]"},
    {"AsciiBrackets", R"([^s]+)", "S\u017Fx", {.IgnoreCase = true}, "[0:3-4]"},
    {"AsciiBrackets", R"([\w]+)", "éa", {.UnicodeClasses = true}, "[0:0-3]"},
    {"Literals", R"(é+)", "ééé e", {}, "[0:0-6]"},
    {"Literals", R"((?:жи)+)", "жижиж", {}, "[0:0-8]"},
    {"Literals", R"(\x{1F600}|\x{e9})", "😀é", {}, "[0:0-4] [0:4-6]"},
    {"Literals", R"(\o{351}\351)", "éé", {}, "[0:0-4]"},
    {"Literals", R"(\Qé+\E+)", "é+é++", {}, "[0:0-3] [0:3-7]"},
    {"Properties", R"(\p{L}+)", "ab1 éÄ中 😀", {}, "[0:0-2] [0:4-11]"},
    {"Properties", R"(\p{Lu}\p{Ll}+)", "Москва Paris", {}, "[0:0-12] [0:13-18]"},
    {"Properties", R"(\P{L}+)", "aé1 😀b", {}, "[0:3-9]"},
    {"Properties", R"(\p{Greek}+)", "abc αβγ δ", {}, "[0:4-10] [0:11-13]"},
    {"Properties", R"(\p{sc:Greek}\p{scx:Greek})", "αβ", {}, "[0:0-4]"},
    {"Properties", R"(\p{Cyrillic}+)", "Москва-Moscow", {}, "[0:0-12]"},
    {"Properties", R"(\pN+)", "x١٢٣y", {}, "[0:1-7]"},
    {"Properties", R"(\p{^Lu}+)", "AbcÉ", {}, "[0:1-3]"},
    {"Properties", R"([\p{Nd}\p{Zs}]+)", "a1 2\u3000x", {}, "[0:1-7]"},
    {"Properties", R"(\p{Han}+)", "漢字かな", {}, "[0:0-6]"},
    {"Properties", R"(\p{Alphabetic}+)", "Ⅻa1", {}, "[0:0-4]"},
    {"Properties", R"(\p{White_Space})", "a\u00A0b", {}, "[0:1-3]"},
    {"Properties", R"(\p{L&}+)", "aǅĸ", {}, "[0:0-5]"},
    {"Properties", R"(\p{Xan}+)", "a1١-", {}, "[0:0-4]"},
    {"Properties", R"(\p{ L_u }|\p{greek}|\p{scx=Grek})", "aαB", {}, "[0:1-3] [0:3-4]"},
    {"Caseless", R"(МОСКВА)", "Москва", {.IgnoreCase = true}, "[0:0-12]"},
    {"Caseless", R"(σ)", "ΣΣς", {.IgnoreCase = true}, "[0:0-2] [0:2-4] [0:4-6]"},
    {"Caseless", R"(k)", "kK\u212A", {.IgnoreCase = true}, "[0:0-1] [0:1-2] [0:2-5]"},
    {"Caseless", R"(ß)", "ẞß", {.IgnoreCase = true}, "[0:0-3] [0:3-5]"},
    {"Caseless", R"([a-zа-я]+)", "MixedСлово", {.IgnoreCase = true}, "[0:0-15]"},
    {"Caseless", R"([^k])", "K\u212Ax", {.IgnoreCase = true}, "[0:4-5]"},
    {"Caseless", R"(ÉCOLE)", "école", {.IgnoreCase = true}, "[0:0-6]"},
    {"Caseless", R"(\p{Lu})", "aA", {.IgnoreCase = true}, "[0:1-2]"},
    {"AsciiClasses", R"(\w+)", "naïve", {}, "[0:0-2] [0:4-6]"},
    {"AsciiClasses", R"(\d+)", "١٢٣ 123", {}, "[0:7-10]"},
    {"AsciiClasses", R"(\s)", "a\u00A0b c", {}, "[0:4-5]"},
    {"AsciiClasses", R"(\W)", "aé", {}, "[0:1-3]"},
    {"AsciiClasses", R"(\D+)", "1é2", {}, "[0:1-3]"},
    {"AsciiClasses", R"(\h\v)", "\u00A0\u2028", {}, "[0:0-5]"},
    {"AsciiClasses", R"(\bé)", "x é", {}, ""},
    {"AsciiClasses", R"([[:alpha:]]+)", "éab", {}, "[0:2-4]"},
    {"UnicodeClasses", R"(\w+)", "naïve café", {.UnicodeClasses = true}, "[0:0-6] [0:7-12]"},
    {"UnicodeClasses", R"(\d+)", "x١٢٣", {.UnicodeClasses = true}, "[0:1-7]"},
    {"UnicodeClasses", R"(\b\w+\b)", "Привет, мир", {.UnicodeClasses = true}, "[0:0-12] [0:14-20]"},
    {"UnicodeClasses", R"(\s)", "a\u3000b", {.UnicodeClasses = true}, "[0:1-4]"},
    {"UnicodeClasses", R"([[:alpha:]]+)", "éab1", {.UnicodeClasses = true}, "[0:0-4]"},
    {"UnicodeClasses", R"([[:upper:]]+)", "ÀÉa", {.UnicodeClasses = true}, "[0:0-4]"},
    {"UnicodeClasses", R"(\Bé)", "éé", {.UnicodeClasses = true}, "[0:2-4]"},
    {"UnicodeClasses", R"((*UCP)\w+)", "ça", {}, "[0:0-3]"},
    {"InvalidBytes",
     R"(.)",
     "a\xFF"
     "b",
     {},
     "[0:0-1] [0:2-3]"},
    {"InvalidBytes", R"([^x])", "\xC3(", {}, "[0:1-2]"},
    {"InvalidBytes",
     R"(a.c)",
     "a\xC3\xA9"
     "c a\xC3"
     "c",
     {},
     "[0:0-4]"},
    {"InvalidBytes",
     R"()",
     "a\xE2\x82"
     "b\xED\xA0\x80",
     {},
     "[0:0-0] [0:1-1] [0:3-3] [0:4-4] [0:7-7]"},
    {"InvalidBytes",
     R"(\p{Any}+)",
     "\xC0\x80"
     "ab\xF5",
     {},
     "[0:2-4]"},
    {"InvalidBytes", R"((?<=.)x)", "\xFFx \xE9x", {}, ""},
    {"InvalidBytes", R"(é)", "\xC3\xC3\xA9", {}, "[0:1-3]"},
    {"LookBehind", R"((?<=é)x)", "éx ex", {}, "[0:2-3]"},
    {"LookBehind", R"((?<=\p{Greek})\d)", "α1 a2", {}, "[0:2-3]"},
    {"LookBehind", R"((?<![à-ÿ])b)", "éb ab", {}, "[0:5-6]"},
    {"LookBehind", R"((?<=..)x)", "éëx", {}, "[0:4-5]"},
    {"LookBehind", R"((?<=ж|жи)x)", "жx жиx", {}, "[0:2-3] [0:8-9]"},
    {"BackReferences", R"((é)\1)", "éé éè", {}, "[0:0-4 1:0-2]"},
    {"BackReferences", R"((é)\1)", "éÉ", {.IgnoreCase = true}, "[0:0-4 1:0-2]"},
    {"BackReferences", R"((k)\1)", "k\u212A", {.IgnoreCase = true}, "[0:0-4 1:0-1]"},
    {"BackReferences", R"((σ+)\1)", "σΣς", {.IgnoreCase = true}, "[0:0-4 1:0-2]"},
    {"Empty", R"()", "aé😀", {}, "[0:0-0] [0:1-1] [0:3-3] [0:7-7]"},
    {"Empty", R"(x*)", "éxx", {}, "[0:0-0] [0:2-4] [0:4-4]"},
    // Former bugs: a count stopped where a character straddles the memo's 64-position words.
    {"FormerBugs",
     R"((.+)*(🎉).+)",
     "🎉;🎉😀🎉😀🎉\u2028😀🎉.😀🎉aΣΟΦΟΣX😀🎉",
     {.DotMatchesNewline = true},
     "[0:0-65 1:0-41 2:41-45]"},
};

// Each row also runs without the failure memo and with it from the first step.
TEST(Utf8Mode, MatchesAndGroupsAsPcre2) {
    for (const Utf8Row& row : Utf8Rows) {
        SCOPED_TRACE(std::string(row.Group) + ": " + row.Expression);
        EXPECT_EQ(Walk(Pattern(row.Expression, row.Options), row.Subject), row.Walk);
        PatternOptions memoOff = row.Options;
        memoOff.MemoBudget = 0;
        EXPECT_EQ(Walk(Pattern(row.Expression, memoOff), row.Subject), row.Walk) << "memo off";
        PatternOptions memoFirst = row.Options;
        memoFirst.MemoStart = 0;
        EXPECT_EQ(Walk(Pattern(row.Expression, memoFirst), row.Subject), row.Walk)
            << "memo from the first step";
    }
}

// What PCRE2 has no word for: the mode switched inline, and the byte walk of (?-u).
const Utf8Row ModeRows[] = {
    {"Inline", R"((?-u).)", "é", {}, "[0:0-1] [0:1-2]"},
    {"Inline", R"((?-u)\xC3)", "é", {}, "[0:0-1]"},
    {"Inline", "(?-u)\xC3", "\u00E9", {}, "[0:0-1]"},
    {"Inline", "\\\u00E9+", "\u00E9\u00E9", {}, "[0:0-4]"},
    {"Inline", R"((?-u:.)(?u:.))", "aéb", {}, "[0:0-3]"},
    {"Inline", R"((?u).)", "é", {.Utf8 = false}, "[0:0-2]"},
    {"Inline", R"((?-u)[\x80-\xFF]+)", "a\u00E9", {}, "[0:1-3]"},
    {"Inline", R"((?i-u)\xE0)", "\xC0", {.CaseFlip = FlipCase}, "[0:0-1]"},
    {"Inline", "", "\xC3\xA9", {.Utf8 = false}, "[0:0-0] [0:1-1] [0:2-2]"},
    {"Inline", R"((?-u))", "\xC3\xA9", {}, "[0:0-0] [0:1-1] [0:2-2]"},
    {"Inline",
     R"(a(?-u))",
     "a\xC3\xA9"
     "a",
     {},
     "[0:0-1] [0:3-4]"},
    {"Verbs", R"((*UTF).)", "é", {.Utf8 = false}, "[0:0-2]"},
    {"Verbs", R"((*UCP)\d)", "\u0661", {}, "[0:0-2]"},
    {"Classic", R"(.)", "é", {.Syntax = Dialect::Classic}, "[0:0-1] [0:1-2]"},
    {"Classic", "\xE0", "\xC0", {.Syntax = Dialect::Classic, .IgnoreCase = true}, "[0:0-1]"},
};

TEST(Utf8Mode, SwitchesInlineAndLeavesTheClassicDialectBytes) {
    for (const Utf8Row& row : ModeRows) {
        SCOPED_TRACE(std::string(row.Group) + ": " + row.Expression);
        EXPECT_EQ(Walk(Pattern(row.Expression, row.Options), row.Subject), row.Walk);
    }
}

struct Utf8ErrorRow {
    const char* Expression;
    PatternOptions Options;
    ErrorCode Code;
    int32_t Position;
};

const Utf8ErrorRow Utf8ErrorRows[] = {
    {"ab\xFF"
     "c",
     {},
     ErrorCode::InvalidUtf8,
     2},
    {"a\xC3", {}, ErrorCode::InvalidUtf8, 1},
    {"[\xE0-\xFF]", {}, ErrorCode::InvalidUtf8, 1},
    {"(?-u)\xC3(?u)\xC3", {}, ErrorCode::InvalidUtf8, 10},
    {"\xED\xA0\x80", {}, ErrorCode::InvalidUtf8, 0},
    {"x(?u)\xE0", {.Utf8 = false}, ErrorCode::InvalidUtf8, 5},
    {"(*UTF)\xE0", {.Utf8 = false}, ErrorCode::InvalidUtf8, 6},
    {R"(a\p{Foo})", {}, ErrorCode::UnknownProperty, 1},
    {R"([\P{Bidi_Class:AL}])", {}, ErrorCode::UnknownProperty, 1},
    {R"(\p{L)", {}, ErrorCode::MissingTerminator, 4},
    {R"(\x{D800})", {}, ErrorCode::CodePointTooBig, 7},
    {R"(\x{110000})", {}, ErrorCode::CodePointTooBig, 9},
    {R"((?<=\C))", {}, ErrorCode::LookBehindNotFixedLength, 0},
    {R"(x(?<=(?-u:\x{E9})))", {}, ErrorCode::LookBehindNotFixedLength, 1},
    {R"((?<=é+))", {}, ErrorCode::LookBehindNotFixedLength, 0},
    {R"((a)(?<=\1))", {.IgnoreCase = true}, ErrorCode::LookBehindNotFixedLength, 3},
    {R"([é-a])", {}, ErrorCode::InvalidRange, 5},
    // ASCII brackets fail where byte mode fails.
    {R"([z-a])", {}, ErrorCode::InvalidRange, 4},
    {R"(x[a-\d])", {}, ErrorCode::InvalidRange, 6},
    {R"([ab)", {}, ErrorCode::UnmatchedBracket, 3},
    {R"([a\)", {}, ErrorCode::TrailingBackslashInBrackets, 3},
    {R"([\q])", {}, ErrorCode::UnknownEscape, 1},
};

TEST(Utf8Mode, RefusesWithCodeAndPosition) {
    for (const Utf8ErrorRow& row : Utf8ErrorRows) {
        SCOPED_TRACE(row.Expression);
        try {
            const Pattern pattern(row.Expression, row.Options);
            ADD_FAILURE() << "compiled";
        } catch (const RegexError& error) {
            EXPECT_EQ(error.Code(), row.Code);
            EXPECT_EQ(error.ErrorPos, row.Position);
        }
    }
}

// An ASCII set is still a byte set; any other is a UTFSET of ranges, its cases closed in
// under modifier i, listed with the text that wrote it. A look-behind steps back over
// characters.
TEST(Utf8Mode, ListsItsNodes) {
    EXPECT_EQ(Pattern(R"((?i)[a-cé]x)").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 53\n"
              "   6: REMARK -> 11\n"
              "  11: UTFSET '[a-cé]' [A-Ca-c] U+00C9 U+00E9 -> 46\n"
              "  46: LITERALCI \"x\" -> 53\n"
              "  53: PROGEND\n");
    EXPECT_EQ(Pattern(R"((?<=é).\w(?s:.))").Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 117\n"
              "   6: ASSERTBEHIND -> 31\n"
              "  11: ALTERNATIVE -> 31\n"
              "  16: UTFSTEPBACK 1 -> 23\n"
              "  23: LITERAL \"\\xC3\\xA9\" -> 31\n"
              "  31: SUBMATCHEND -> 36\n"
              "  36: UTFSET '.' [\\x00-\\t\\x0B-\\x7F] U+0080-U+10FFFF -> 65\n"
              "  65: BITSET [0-9A-Z_a-z] -> 102\n"
              " 102: ALTERNATIVE -> 112\n"
              " 107: UTFANY -> 112\n"
              " 112: EMPTY -> 117\n"
              " 117: PROGEND\n");
    EXPECT_EQ(Pattern(R"((?i)(k)\1\b)", {.UnicodeClasses = true}).Dump(),
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 71\n"
              "   6: REMARK -> 11\n"
              "  11: GROUPOPENWIDE 1 -> 18\n"
              "  18: ALTERNATIVE -> 52\n"
              "  23: UTFSET 'k' [Kk] U+212A -> 52\n"
              "  52: GROUPCLOSEWIDE 1 -> 59\n"
              "  59: BACKREFFOLD \\1 -> 66\n"
              "  66: UTFWORDBOUNDARY -> 71\n"
              "  71: PROGEND\n");
    // A property lists its first ranges and how many it has.
    EXPECT_NE(
        Pattern(R"(\p{Greek})")
            .Dump()
            .find(
                "   6: UTFSET '\\p{Greek}' U+0342 U+0345 U+0370-U+0373 U+0375-U+0377 U+037A-U+037D "
                "U+037F U+0384 U+0386 (38 ranges) -> 257\n"),
        std::string::npos);
}

std::array<uint8_t, 32> ByteSet(std::initializer_list<int> members) {
    std::array<uint8_t, 32> set{};
    for (const int c : members)
        set[static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(1u << (c % 8));
    return set;
}

// First characters are the lead bytes of what an item takes; a literal's bytes are
// found by the byte search as before.
TEST(Utf8Mode, SearchHintsStayExact) {
    EXPECT_EQ(Pattern(R"(\p{Cyrillic})").Hints().FirstChars,
              ByteSet({0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xE1, 0xE2, 0xEA, 0xEF, 0xF0}));
    EXPECT_EQ(Pattern("(?i)м").Hints().FirstChars, ByteSet({0xD0}));
    EXPECT_EQ(Pattern("é|ж").Hints().FirstChars, ByteSet({0xC3, 0xD0}));
    EXPECT_EQ(Pattern(R"(\w+:\x{20AC}\d)").Hints().MustLiteral, "\u20AC");
    const Pattern literal("Москва");
    EXPECT_EQ(literal.Hints().StartChar, 0xD0);
    EXPECT_EQ(literal.Search("в Москве и Москва")->Start(), 19u);
}

// After an empty match a walk steps one character, or one byte that starts none, and
// no match begins on a byte that cannot start a character.
TEST(Utf8Mode, WalksStepOverCharacters) {
    const std::string text = "a\u00E9\xFF\x80\u20AC";
    std::vector<size_t> starts;
    for (const Match& match : Pattern("").FindAll(text)) starts.push_back(match.Start());
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 3, 5, 8}));
    EXPECT_EQ(Pattern("x*").ReplaceAll("\u00E9\u00E9", "-"), "-\u00E9-\u00E9-");
    EXPECT_EQ(Pattern("(?-u)x*").ReplaceAll("\u00E9", "-"), "-\xC3-\xA9-");
    EXPECT_EQ(Pattern("").Search(text, 2)->Start(), 3u) << "a search from inside a character";
}

// The failure memo works over character steps as over bytes: a runaway stays within a
// step budget a small multiple of the subject's length.
TEST(Utf8Mode, RunawaysStayLinear) {
    std::string subject;
    for (int i = 0; i < 20000; ++i) subject += "\u0436";
    const PatternOptions bounded{.MatchStepLimit = 40 * static_cast<int64_t>(subject.size())};
    for (const char* expression :
         {R"((?:\p{L}|\p{Ll})*\d)", R"((?:.|ж)*x)", R"((?:[а-я]|ж)+\d)", R"((?i)(?:Ж|ж)*\d)"}) {
        SCOPED_TRACE(expression);
        EXPECT_FALSE(Pattern(expression, bounded).Search(subject).has_value());
    }
}

}  // namespace
}  // namespace regexpr
