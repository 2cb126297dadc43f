// tests/pattern/substitution_test.cpp: Pattern::Substitute, its references and its
// errors, and ReplaceAll with a function that makes each replacement.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

TEST(Substitute, ExpandsReferences) {
    struct Row {
        const char* Expression;
        const char* Text;
        const char* Replacement;
        const char* Result;
    };
    const Row rows[] = {
        {"(\\w+)=(\\d+)", "a=1 b=22", "$2=$1", "1=a 22=b"},
        {"(\\w+)=(\\d+)", "a=1", "[$0|$&]", "[a=1|a=1]"},
        {"(\\w+)=(\\d+)", "a=1", "${2}0${1}", "10a"},
        {"(\\w+)=(\\d+)", "a=1", "$$1 costs $$", "$1 costs $"},
        {"(\\w+)=(\\d+)", "a=1", "$10", "a0"},  // one digit after $; ${10} for more
        {"(x)|(y)", "xy", "<$1$2>", "<x><y>"},  // a group that took no part is empty
        {"(a)?b", "b", "[$1]", "[]"},
        {"b", "abc", "", "ac"},
        {"z", "abc", "$$", "abc"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "${10}${9}$1", "jia"},
        {"a*", "baaac", "<$0>", "b<aaa>c"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Pattern(row.Expression, {.Syntax = Dialect::Classic})
                      .Substitute(row.Text, row.Replacement),
                  row.Result)
            << row.Expression << " / " << row.Replacement;
    }
}

TEST(Substitute, RejectsBadReferencesWithTheirPosition) {
    struct Row {
        const char* Replacement;
        ErrorCode Code;
        int32_t Position;
    };
    const Row rows[] = {
        {"$3", ErrorCode::MissingGroupReference, 0},
        {"ab${3}", ErrorCode::MissingGroupReference, 2},
        {"${99999}", ErrorCode::MissingGroupReference, 0},
        {"x$", ErrorCode::InvalidReference, 1},
        {"$x", ErrorCode::InvalidReference, 0},
        {"${}", ErrorCode::InvalidReference, 0},
        {"${1", ErrorCode::InvalidReference, 0},
        // A name no group has is a missing group, as a number is; a name that is no
        // name is no reference.
        {"$1 ${a}", ErrorCode::MissingGroupReference, 3},
        {"${a-b}", ErrorCode::InvalidReference, 0},
        {"${1a}", ErrorCode::InvalidReference, 0},
        {"x${a", ErrorCode::InvalidReference, 1},
    };
    const Pattern pattern("(a)(b)");
    for (const Row& row : rows) {
        // Checked before any search: a text without a match raises as well.
        for (const char* text : {"ab", "zz"}) {
            try {
                (void)pattern.Substitute(text, row.Replacement);
                ADD_FAILURE() << row.Replacement << " was accepted";
            } catch (const RegexError& error) {
                EXPECT_EQ(error.Code(), row.Code) << row.Replacement;
                EXPECT_EQ(error.ErrorPos, row.Position) << row.Replacement;
                EXPECT_NE(std::string(error.what()).find("(pos "), std::string::npos);
            }
        }
    }
}

TEST(Substitute, ReplaceAllStaysLiteral) {
    EXPECT_EQ(Pattern("(a)").ReplaceAll("xax", "$1$$"), "x$1$$x");
}

// The function form never takes a text: a literal or a string still means ReplaceAll
// with a literal replacement.
static_assert(ReplacementFunction<std::string (*)(const Match&)>);
static_assert(ReplacementFunction<void (*)(const Match&, std::string&)>);
static_assert(!ReplacementFunction<const char (&)[3]>);
static_assert(!ReplacementFunction<std::string>);
static_assert(!ReplacementFunction<int (*)(const Match&)>);

TEST(ReplaceAllWith, TheFunctionsTextReplacesEachMatch) {
    const Pattern setting("(\\w+)=(\\d+)");
    EXPECT_EQ(setting.ReplaceAll("a=1, bc=22",
                                 [](const Match& m) {
                                     return std::string(*m.Group(2)) + ":" +
                                            std::string(*m.Group(1));
                                 }),
              "1:a, 22:bc");
    EXPECT_EQ(setting.ReplaceAll("a=1 b=2", [](const Match& m) { return m.Group(1).value(); }),
              "a b");
    EXPECT_EQ(setting.ReplaceAll("a=1 b=2", [](const Match&) { return "<>"; }), "<> <>");
    // The appending form writes into the result itself.
    EXPECT_EQ(setting.ReplaceAll(
                  "x a=1 y",
                  [](const Match& m, std::string& out) { out.append(m.Text()).append(m.Text()); }),
              "x a=1a=1 y");
}

// A function that gives a fixed text does what the literal form does, empty matches
// and the text between matches included.
TEST(ReplaceAllWith, AgreesWithTheLiteralForm) {
    const char* const expressions[] = {"x*", "a|", "b+", "(a)(b)?", "$", "z"};
    const char* const texts[] = {"", "abc", "aabbxxa", "bbb"};
    for (const char* expression : expressions) {
        const Pattern pattern(expression);
        for (const char* text : texts) {
            EXPECT_EQ(pattern.ReplaceAll(text, [](const Match&) { return std::string("[]"); }),
                      pattern.ReplaceAll(text, "[]"))
                << expression << " on " << text;
        }
    }
}

TEST(ReplaceAllWith, TheFunctionMaySearchAndKeepState) {
    const Pattern word("[a-z]+");
    const Pattern vowel("[aeiou]");
    int calls = 0;
    // Searching inside the callback, with another pattern and with this one, uses the
    // thread's scratch while the walk is between two searches.
    const std::string out = word.ReplaceAll("tree, sky; banana", [&](const Match& m) {
        ++calls;
        int vowels = 0;
        for (const Match& v : vowel.FindAll(m.Text())) vowels += v.Length() == 1 ? 1 : 0;
        const bool again = word.FullMatch(m.Text()).has_value();
        return std::to_string(vowels) + (again ? "" : "?");
    });
    EXPECT_EQ(out, "2, 0; 3");
    EXPECT_EQ(calls, 3);
}

TEST(ReplaceAllWith, AnExceptionFromTheFunctionPassesThrough) {
    const Pattern pattern("b");
    EXPECT_THROW((void)pattern.ReplaceAll(
                     "abc", [](const Match&) -> std::string { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(pattern.ReplaceAll("abc", [](const Match&) { return "B"; }), "aBc");
}

}  // namespace
}  // namespace regexpr
