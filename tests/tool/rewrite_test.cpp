// tests/tool/rewrite_test.cpp: the per-line step: what replaces a match, what
// is left alone, and the lines that must come out unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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

// One expression for each test the line filter makes, and lines with and without
// a candidate, before and after a NUL.
const std::string FilterExpressions[] = {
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
const std::string FilterLines[] = {
    "",    "%ROOT%", "no candidate", "ROOT",       "xxROOT", "b",      "cx",  "c",       "d",
    "aaa", "%ROO",   "\0a"s,         "q\0%ROOT%"s, "\0"s,    "bbb\0"s, "zzz", "OOT%OOT", "RO",
};

TEST(LineRewriter, LinesThatSkipTheEngineComeOutAsTheEngineWouldGiveThem) {
    // Each line must equal a fresh engine's result.
    for (const auto& expression : FilterExpressions) {
        LineRewriter rewriter(expression, "D");
        ASSERT_TRUE(rewriter.IsCompiled()) << expression;
        for (const auto& line : FilterLines) {
            regexpr::Regex fresh;
            fresh.SetExpression(expression);
            EXPECT_EQ(rewriter.RewriteLine(line), fresh.ReplaceAll(line, "D"))
                << expression << " on " << line;
        }
    }
}

TEST(LineRewriter, EveryLineBeforeTheFirstCandidateComesOutUnchanged) {
    // The template loop copies the lines before FirstCandidate without the engine.
    // Over every stretch of the test lines, in both orders, no line that ends
    // before it may change.
    std::vector<std::string> lines(std::begin(FilterLines), std::end(FilterLines));
    for (const auto& expression : FilterExpressions) {
        const LineRewriter rewriter(expression, "D");
        regexpr::Regex fresh;
        fresh.SetExpression(expression);
        for (int order = 0; order < 2; ++order) {
            for (size_t first = 0; first < lines.size(); ++first) {
                std::string bytes;
                for (size_t i = first; i < lines.size(); ++i) bytes += lines[i] + "\r\n";
                const size_t candidate = rewriter.FirstCandidate(bytes);
                size_t start = 0;
                for (size_t i = first; i < lines.size(); start += lines[i++].size() + 2) {
                    if (start + lines[i].size() + 2 > candidate) break;
                    EXPECT_EQ(fresh.ReplaceAll(lines[i], "D"), lines[i])
                        << expression << ": line " << i << " before " << candidate;
                }
            }
            std::reverse(lines.begin(), lines.end());
        }
    }
}

TEST(LineRewriter, StretchOfLinesComesOutAsItsLinesOneByOne) {
    // Matches next to a line end, overlapping candidates, and a lone LF inside a line.
    const std::string lines[] = {
        "",       "%ROOT%", "x%ROOT%y%ROOT%", "%ROOT%%ROOT%", "aaa", "aa",    "a.b",
        "a.ba.b", "axb",    "\n%ROOT%\n",     "ROOT%",        "%",   "%ROOT", "b\nb",
    };
    std::string stretch;
    for (const std::string& line : lines) stretch += line + "\r\n";
    for (const std::string expression : {"%ROOT%", "aa", R"(a\.b)", "b", "%"}) {
        LineRewriter rewriter(expression, "/opt/app");
        ASSERT_TRUE(rewriter.RewritesStretches()) << expression;
        std::string expected;
        for (const std::string& line : lines) {
            expected += std::string(rewriter.RewriteLine(line)) + "\r\n";
        }
        std::string written;
        rewriter.RewriteLines(stretch, [&written](std::string_view bytes) { written += bytes; });
        EXPECT_EQ(written, expected) << expression;
    }
}

TEST(LineRewriter, OnlyAFixedTextWithoutLineBreaksTakesStretches) {
    // A text with a CR or LF could meet a line end: "\nb" would match across the
    // CR LF of "a\r\nb" in a stretch, never in a line.
    const std::string fixed[] = {"%ROOT%", "a b", R"(a\.b)"};
    const std::string other[] = {"a\nb", "\nb", "a\r", "a|b", "^", "$", "a*", "(a)", "[ab]", "("};
    for (const auto& expression : fixed) {
        EXPECT_TRUE(LineRewriter(expression, "D").RewritesStretches()) << expression;
    }
    for (const auto& expression : other) {
        EXPECT_FALSE(LineRewriter(expression, "D").RewritesStretches()) << expression;
    }
}

}  // namespace
}  // namespace mirev
