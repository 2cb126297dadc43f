// tests/cli/dump_test.cpp: `regexpr dump` prints the program listing and under it
// the search hints the compiler derived.
#include <gtest/gtest.h>

#include <sstream>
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
    std::vector<std::string> args = c.Args;
    args.insert(args.begin() + 1, "-G");  // the listings are the classic dialect's
    const Outcome result = RunCli(args);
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
    const Outcome result = RunCli({"dump", "-G", c.Expression});
    EXPECT_EQ(result.ExitCode, 0);
    const size_t hints = result.Out.find("FirstChars: ");
    ASSERT_NE(hints, std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.substr(hints), c.Hints);
}

INSTANTIATE_TEST_SUITE_P(Cli, DumpHints, testing::ValuesIn(HintCases));

// The edges of --dot as "FROM -> TO LABEL" ("-" for an unlabelled link), in order.
std::vector<std::string> DotEdges(const std::string& dot) {
    std::vector<std::string> edges;
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const size_t first = line.find_first_not_of(' ');
        const size_t to = line.find_first_of(" ;", arrow + 4);
        std::string edge = line.substr(first, to - first);
        const size_t label = line.find("label=\"");
        edge += ' ';
        edge += label == std::string::npos
                    ? std::string("-")
                    : line.substr(label + 7, line.find('"', label + 7) - label - 7);
        edges.push_back(edge);
    }
    return edges;
}

struct GraphCase {
    const char* Expression;
    std::vector<std::string> Edges;
};

// The nodes of a look-around or an atomic group: the body follows its node, which
// links to the SUBMATCHEND that ends the body; each look-behind alternative starts
// with a STEPBACK of its length, and a possessive repeat is an atomic group.
// In UTF-8 mode the step back is UTFSTEPBACK, which counts characters.
TEST(Dump, LookAroundBodiesAndTheirEnds) {
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases{
        {{"--no-utf8", "(?<=ab|c)d"},
         "   0: MAGIC 216\n"
         "   1: ALTERNATIVE -> 62\n"
         "   6: ASSERTBEHIND -> 50\n"
         "  11: ALTERNATIVE -> 31\n"
         "  16: STEPBACK 2 -> 23\n"
         "  23: LITERAL \"ab\" -> 50\n"
         "  31: ALTERNATIVE -> 50\n"
         "  36: STEPBACK 1 -> 43\n"
         "  43: LITERAL \"c\" -> 50\n"
         "  50: SUBMATCHEND -> 55\n"
         "  55: LITERAL \"d\" -> 62\n"
         "  62: PROGEND\n"},
        {{"(?<=ab|c)d"},
         "   0: MAGIC 216\n"
         "   1: ALTERNATIVE -> 62\n"
         "   6: ASSERTBEHIND -> 50\n"
         "  11: ALTERNATIVE -> 31\n"
         "  16: UTFSTEPBACK 2 -> 23\n"
         "  23: LITERAL \"ab\" -> 50\n"
         "  31: ALTERNATIVE -> 50\n"
         "  36: UTFSTEPBACK 1 -> 43\n"
         "  43: LITERAL \"c\" -> 50\n"
         "  50: SUBMATCHEND -> 55\n"
         "  55: LITERAL \"d\" -> 62\n"
         "  62: PROGEND\n"},
        {{"a*+b"},
         "   0: MAGIC 216\n"
         "   1: ALTERNATIVE -> 35\n"
         "   6: ATOMIC -> 23\n"
         "  11: STARSIMPLE -> 23\n"
         "  16:   LITERAL \"a\"\n"
         "  23: SUBMATCHEND -> 28\n"
         "  28: LITERAL \"b\" -> 35\n"
         "  35: PROGEND\n"},
    };
    for (const auto& [args, listing] : cases) {
        SCOPED_TRACE(Printable(args));
        std::vector<std::string> command{"dump"};
        command.insert(command.end(), args.begin(), args.end());
        const Outcome result = RunCli(command);
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Out.substr(0, result.Out.find("FirstChars: ")), listing);
    }
}

// Each program's edges, read from its listing by hand: a link is a plain edge,
// an alternative has "try" into its branch and "else" to the next alternative, a
// repeat has "operand" into what it repeats and "again" back, a LOOPBACK's link
// goes back as "loop", and a look-around or an atomic group has "body" into its
// body and "end" to its SUBMATCHEND, whose link is the plain edge on.
TEST(DumpGraph, EdgesFollowTheProgram) {
    const std::vector<GraphCase> cases{
        {"ab|c",
         {"n0 -> n1 start", "n1 -> n6 try", "n1 -> n14 else", "n6 -> n26 -", "n14 -> n19 try",
          "n14 -> n26 else", "n19 -> n26 -"}},
        {"a+b*",
         {"n0 -> n1 start", "n1 -> n6 try", "n1 -> n30 else", "n6 -> n11 operand",
          "n11 -> n6 again", "n6 -> n18 -", "n18 -> n23 operand", "n23 -> n18 again",
          "n18 -> n30 -"}},
        {"(a)*",
         {"n0 -> n1 start", "n1 -> n6 try", "n1 -> n48 else", "n6 -> n11 try", "n6 -> n38 else",
          "n11 -> n16 -", "n16 -> n21 try", "n16 -> n28 else", "n21 -> n28 -", "n28 -> n33 -",
          "n33 -> n6 loop", "n38 -> n43 try", "n38 -> n43 else", "n43 -> n48 -"}},
    };
    for (const GraphCase& test : cases) {
        SCOPED_TRACE(test.Expression);
        const Outcome result = RunCli({"dump", "-G", "--dot", test.Expression});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(DotEdges(result.Out), test.Edges);
    }
    const std::vector<GraphCase> extended{
        {"(?<=ab|c)d",
         {"n0 -> n1 start", "n1 -> n6 try", "n1 -> n62 else", "n6 -> n11 body", "n6 -> n50 end",
          "n11 -> n16 try", "n11 -> n31 else", "n16 -> n23 -", "n23 -> n50 -", "n31 -> n36 try",
          "n31 -> n50 else", "n36 -> n43 -", "n43 -> n50 -", "n50 -> n55 -", "n55 -> n62 -"}},
        {"a*+b",
         {"n0 -> n1 start", "n1 -> n6 try", "n1 -> n35 else", "n6 -> n11 body", "n6 -> n23 end",
          "n11 -> n16 operand", "n16 -> n11 again", "n11 -> n23 -", "n23 -> n28 -",
          "n28 -> n35 -"}},
    };
    for (const GraphCase& test : extended) {
        SCOPED_TRACE(test.Expression);
        const Outcome result = RunCli({"dump", "--dot", test.Expression});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(DotEdges(result.Out), test.Edges);
    }
}

// Graphviz takes the graph, quotes and backslashes of literals included.
TEST(DumpGraph, DotAcceptsIt) {
    const ScratchDir dir;
    if (RunShell(dir.Path(), "command -v dot").ExitCode != 0) {
        GTEST_SKIP() << "Graphviz (dot) is not installed";
    }
    for (const char* expression : {"(a|bc)*x{2,3}[0-9]+d?", "a\"\\\\ -> 5", "(?i)^[^\\x00-\\x1F]$",
                                   "(?<=a|bc)(?>x+)(?!y)"}) {
        SCOPED_TRACE(expression);
        dir.Write("expr", expression);
        const Outcome result = RunShell(
            dir.Path(), "regexpr dump --dot \"$(cat expr)\" | dot -Tsvg > out.svg && echo ok");
        EXPECT_EQ(result.Out, "ok\n");
    }
}

// The JSON nodes: the operand as listed (quotes and backslashes escaped), null for
// no link, the branch of an alternative and the operand of a repeat as children.
TEST(DumpJson, NodesAsListed) {
    const Outcome result = RunCli({"dump", "--json", "a\"|b+"});
    EXPECT_EQ(
        result.Out,
        R"({"nodes":[{"offset":0,"opcode":"MAGIC","operand":"216","next":null,"children":[]},)"
        R"({"offset":1,"opcode":"ALTERNATIVE","operand":"","next":14,"children":[6]},)"
        R"({"offset":6,"opcode":"LITERAL","operand":"\"a\\\"\"","next":31,"children":[]},)"
        R"({"offset":14,"opcode":"ALTERNATIVE","operand":"","next":31,"children":[19]},)"
        R"({"offset":19,"opcode":"PLUSSIMPLE","operand":"","next":31,"children":[24]},)"
        R"({"offset":24,"opcode":"LITERAL","operand":"\"b\"","next":null,"children":[]},)"
        R"({"offset":31,"opcode":"PROGEND","operand":"","next":null,"children":[]}]})"
        "\n");
    EXPECT_EQ(RunCli({"dump", "--json", "--dot", "a"}).ExitCode, 2);
}

// A look-around's body is its child and its SUBMATCHEND its next, as an alternative's
// branch and the next alternative are.
TEST(DumpJson, BodyAndItsEnd) {
    const Outcome result = RunCli({"dump", "--json", "(?!a)"});
    EXPECT_EQ(
        result.Out,
        R"({"nodes":[{"offset":0,"opcode":"MAGIC","operand":"216","next":null,"children":[]},)"
        R"({"offset":1,"opcode":"ALTERNATIVE","operand":"","next":28,"children":[6]},)"
        R"({"offset":6,"opcode":"ASSERTNOTAHEAD","operand":"","next":23,"children":[11]},)"
        R"({"offset":11,"opcode":"ALTERNATIVE","operand":"","next":23,"children":[16]},)"
        R"({"offset":16,"opcode":"LITERAL","operand":"\"a\"","next":23,"children":[]},)"
        R"({"offset":23,"opcode":"SUBMATCHEND","operand":"","next":28,"children":[]},)"
        R"({"offset":28,"opcode":"PROGEND","operand":"","next":null,"children":[]}]})"
        "\n");
}

}  // namespace
}  // namespace cli_test
