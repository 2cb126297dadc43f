// tests/cli/dump_test.cpp: `regexpr dump` prints the program listing and under it
// the search hints the compiler derived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

// Two alternatives: the first node links to the second ALTERNATIVE, and every
// branch's last node to PROGEND; with two branches only FirstChars is a hint.
TEST(Dump, ListingAndHints) {
    const Outcome result = RunCli({"dump", "ab|c"});
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out,
              "   0: MAGIC 216\n"
              "   1: ALTERNATIVE -> 14\n"
              "   6: LITERAL \"ab\" -> 26\n"
              "  14: ALTERNATIVE -> 26\n"
              "  19: LITERAL \"c\" -> 26\n"
              "  26: PROGEND\n"
              "FirstChars: a c\n"
              "StartChar: none\n"
              "Anchored: no\n"
              "MustLiteral: none\n");
}

struct FlagListingCase {
    std::vector<std::string> Args;
    std::string Listing;
};

void PrintTo(const FlagListingCase& c, std::ostream* os) {
    *os << Printable(c.Args);
}

// The modifier flags reach the compiler: -i gives LITERALCI, --no-s turns the dot
// into the set of everything but LF, --no-r makes а-я an ordinary range.
const FlagListingCase FlagListingCases[] = {
    {{"dump", "-i", "a"},
     "   0: MAGIC 216\n"
     "   1: ALTERNATIVE -> 13\n"
     "   6: LITERALCI \"a\" -> 13\n"
     "  13: PROGEND\n"
     "FirstChars: A a\n"
     "StartChar: none\n"
     "Anchored: no\n"
     "MustLiteral: none\n"},
    {{"dump", "--no-s", "."},
     "   0: MAGIC 216\n"
     "   1: ALTERNATIVE -> 14\n"
     "   6: SMALLSETOUT [\\n] -> 14\n"
     "  14: PROGEND\n"
     "FirstChars: \\x00-\\x09 \\x0B-\\xFF\n"
     "StartChar: none\n"
     "Anchored: no\n"
     "MustLiteral: none\n"},
    {{"dump", "--no-r", "[\\xE0-\\xFF]"},
     "   0: MAGIC 216\n"
     "   1: ALTERNATIVE -> 43\n"
     "   6: BITSET [\\xE0-\\xFF] -> 43\n"
     "  43: PROGEND\n"
     "FirstChars: \\xE0-\\xFF\n"
     "StartChar: none\n"
     "Anchored: no\n"
     "MustLiteral: none\n"},
    {{"dump", "[\\xE0-\\xFF]"},
     "   0: MAGIC 216\n"
     "   1: ALTERNATIVE -> 43\n"
     "   6: BITSET [\\xB8\\xE0-\\xFF] -> 43\n"
     "  43: PROGEND\n"
     "FirstChars: \\xB8 \\xE0-\\xFF\n"
     "StartChar: none\n"
     "Anchored: no\n"
     "MustLiteral: none\n"},
};

class DumpFlags : public testing::TestWithParam<FlagListingCase> {};

TEST_P(DumpFlags, ReachTheCompiler) {
    const FlagListingCase& c = GetParam();
    const Outcome result = RunCli(c.Args);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, c.Listing);
}

INSTANTIATE_TEST_SUITE_P(Cli, DumpFlags, testing::ValuesIn(FlagListingCases));

struct HintCase {
    std::string Expression;
    std::string Hints;
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << Printable({c.Expression});
}

// The hint block alone. FirstChars shows blank, '-' and '\' as \xHH because blanks
// separate its ranges and '-' joins them.
const HintCase HintCases[] = {
    {"abc", "FirstChars: a\nStartChar: a\nAnchored: no\nMustLiteral: none\n"},
    {"^ab", "FirstChars: a\nStartChar: none\nAnchored: yes\nMustLiteral: none\n"},
    {"x*ab(c)d", "FirstChars: a x\nStartChar: none\nAnchored: no\nMustLiteral: \"ab\"\n"},
    {"x*ab(c)de", "FirstChars: a x\nStartChar: none\nAnchored: no\nMustLiteral: \"de\"\n"},
    {"\\d+|[a-cx]", "FirstChars: 0-9 a-c x\nStartChar: none\nAnchored: no\nMustLiteral: none\n"},
    {"[ \xE9\\\\-]",
     "FirstChars: \\x20 \\x2D \\x5C \\xE9\nStartChar: none\nAnchored: no\n"
     "MustLiteral: none\n"},
    {" a", "FirstChars: \\x20\nStartChar: \\x20\nAnchored: no\nMustLiteral: none\n"},
    {"\xE9"
     "b",
     "FirstChars: \\xE9\nStartChar: \\xE9\nAnchored: no\nMustLiteral: none\n"},
    {"x*\t\xE9",
     "FirstChars: \\x09 x\nStartChar: none\nAnchored: no\nMustLiteral: \"\\x09\\xE9\"\n"},
    {".", "FirstChars: \\x00-\\xFF\nStartChar: none\nAnchored: no\nMustLiteral: none\n"},
    {"$", "FirstChars: none\nStartChar: none\nAnchored: no\nMustLiteral: none\n"},
};

class DumpHints : public testing::TestWithParam<HintCase> {};

TEST_P(DumpHints, FollowTheListing) {
    const HintCase& c = GetParam();
    const Outcome result = RunCli({"dump", c.Expression});
    EXPECT_EQ(result.ExitCode, 0);
    const size_t hints = result.Out.find("FirstChars: ");
    ASSERT_NE(hints, std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.substr(hints), c.Hints);
}

INSTANTIATE_TEST_SUITE_P(Cli, DumpHints, testing::ValuesIn(HintCases));

}  // namespace
}  // namespace cli_test
