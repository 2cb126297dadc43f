// tests/pattern/substitution_test.cpp: Pattern::Substitute, its references and its errors.
#include <gtest/gtest.h>

#include <string>

#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

// Checks how replacement text is expanded and refused, using tables of rows. One table compares
// whole results, the next compares the error code and position of malformed or missing references,
// and a last check contrasts this with ReplaceAll, which copies its replacement unexpanded.
TEST(Substitute, ExpandsReferences) {
    struct Row {
        const char* Expression;
        const char* Text;
        const char* Replacement;
        const char* Result;
    };
    // In the last row a* could also match empty before b and at the end, yet only the run aaa is
    // replaced in this dialect.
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

// Position is the 0-based offset of the dollar sign that begins the bad reference, not of the
// character that spoils it: in "$1 ${a}" the valid $1 is passed over and 3 is reported.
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
        {"$1 ${a}", ErrorCode::InvalidReference, 3},
    };
    // Two groups make $3 the lowest missing reference. A well-formed number that is too large,
    // such as 99999, counts as a missing group and not as bad syntax.
    const Pattern pattern("(a)(b)");
    for (const Row& row : rows) {
        // Checked before any search: a text without a match raises as well.
        for (const char* text : {"ab", "zz"}) {
            try {
                (void)pattern.Substitute(text, row.Replacement);
                // Reached only if nothing was raised; the failure is recorded and the remaining
                // rows still run.
                ADD_FAILURE() << row.Replacement << " was accepted";
            } catch (const RegexError& error) {
                EXPECT_EQ(error.Code(), row.Code) << row.Replacement;
                EXPECT_EQ(error.ErrorPos, row.Position) << row.Replacement;
                EXPECT_NE(std::string(error.what()).find("(pos "), std::string::npos);
            }
        }
    }
}

// Neither $1 nor $$ is special here, so the matched a gives way to those four characters as
// written.
TEST(Substitute, ReplaceAllStaysLiteral) {
    EXPECT_EQ(Pattern("(a)").ReplaceAll("xax", "$1$$"), "x$1$$x");
}

}  // namespace
}  // namespace regexpr
