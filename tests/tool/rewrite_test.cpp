// tests/tool/rewrite_test.cpp: the per-line step: what replaces a match, what
// is left alone, and the lines that must come out unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regexpr/regex.hpp"
#include "tool/rewrite.hpp"

namespace mirev {
namespace {

using namespace std::string_literals;

struct RewriteCase {
    std::string Expression;
    std::string Replacement;
    std::string Line;
    std::string Expected;
};

TEST(LineRewriter, ReplacesEveryMatchLiterally) {
    const std::string dir = R"(C:\Tools\App)";
    const RewriteCase cases[] = {
        {"%ROOT%", dir, R"(root=%ROOT%;log=%ROOT%\log)",
         R"(root=C:\Tools\App;log=C:\Tools\App\log)"},
        {"%ROOT%", dir, "no placeholder here", "no placeholder here"},
        {"%ROOT%", dir, "", ""},
        {"b", "X", "abcabc", "aXcaXc"},
        // The replacement is taken as it stands: no groups, no escapes.
        {"(b)", R"($1\1&\0)", "abc", R"(a$1\1&\0c)"},
        // The anchors: ^ puts the text in front, $ alone changes nothing.
        {"^", "D", "abc", "Dabc"},
        {"^", "D", "", "D"},
        {"$", "D", "abc", "abc"},
        // Case matters by default (modifier i off).
        {"root", "X", "ROOT root", "ROOT X"},
        // The dot matches LF by default (modifier s on), and a LF stays inside a line.
        {"a.b", "X", "a\nb", "X"},
        // The engine sees the line up to a NUL; the rest is copied.
        {"%R%", "D", "x%R%\0%R%"s, "xD\0%R%"s},
    };
    for (const auto& c : cases) {
        LineRewriter rewriter(c.Expression, c.Replacement);
        EXPECT_TRUE(rewriter.IsCompiled()) << c.Expression;
        EXPECT_EQ(rewriter.RewriteLine(c.Line), c.Expected) << c.Expression << " on " << c.Line;
    }
}

TEST(LineRewriter, ExpressionThatDoesNotCompileLeavesEveryLine) {
    for (const std::string expression : {"(", "a(", "*", "a**", "[a"}) {
        LineRewriter rewriter(expression, "D");
        EXPECT_FALSE(rewriter.IsCompiled()) << expression;
        for (const std::string line : {"", "a", "((", "a**[a"}) {
            EXPECT_EQ(rewriter.RewriteLine(line), line) << expression;
        }
    }
}

TEST(LineRewriter, OneObjectServesLineAfterLine) {
    // Each line must come out as if it had a fresh engine object: nothing of
    // an earlier match, a failed search or an empty line carries over.
    LineRewriter rewriter("%ROOT%", "/opt/app");
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"%ROOT%/bin", "/opt/app/bin"}, {"", ""},
        {"nothing", "nothing"},         {"%ROOT%%ROOT%", "/opt/app/opt/app"},
        {"x%ROOT", "x%ROOT"},           {"%ROOT%", "/opt/app"},
    };
    for (const auto& [line, expected] : lines) EXPECT_EQ(rewriter.RewriteLine(line), expected);
}

TEST(LineRewriter, LinesThatSkipTheEngineComeOutAsTheEngineWouldGiveThem) {
    // One expression for each test the line filter makes, and lines with and without
    // a candidate, before and after a NUL; each line must equal a fresh engine's result.
    const std::string expressions[] = {
        "%ROOT%",    // a start character
        "x*ROOT",    // a required literal behind a star
        "a|b",       // two first characters
        "[a-c]x|d",  // a table of first characters
        "$",         // no first character: never tried
        "a*",        // empty matches, found only where an a stands
        "^",         // anchored: every line, the empty one included
        "^b*",       // anchored, with first characters
        ".",         // every character
        "(R|%)OOT",  // alternatives inside a group
    };
    const std::string lines[] = {
        "",    "%ROOT%", "no candidate", "ROOT",       "xxROOT", "b",      "cx",  "c",       "d",
        "aaa", "%ROO",   "\0a"s,         "q\0%ROOT%"s, "\0"s,    "bbb\0"s, "zzz", "OOT%OOT", "RO",
    };
    for (const auto& expression : expressions) {
        LineRewriter rewriter(expression, "D");
        ASSERT_TRUE(rewriter.IsCompiled()) << expression;
        for (const auto& line : lines) {
            regexpr::Regex fresh;
            fresh.SetExpression(expression);
            EXPECT_EQ(rewriter.RewriteLine(line), fresh.ReplaceAll(line, "D"))
                << expression << " on " << line;
        }
    }
}

}  // namespace
}  // namespace mirev
