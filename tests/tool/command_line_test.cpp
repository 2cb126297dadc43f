// tests/tool/command_line_test.cpp: the Windows splitting of a raw command line
// and the POSIX rule of which arguments count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/command_line.hpp"

namespace mirev {
namespace {

using Arguments = std::vector<std::string>;

struct SplitCase {
    std::string CommandLine;
    std::string ProgramName;
    Arguments Expected;
};

TEST(SplitWindowsCommandLine, SeparatorsQuotesAndTheCount) {
    const SplitCase cases[] = {
        {"x.exe %ROOT%", "x.exe", {"%ROOT%"}},
        {"x.exe", "x.exe", {}},
        {"", "", {}},
        {"  x.exe   a  ", "x.exe", {"a"}},
        {"x.exe a b", "x.exe", {"a", "b"}},
        // Bytes 1 to 32 separate; bytes from 128 up do not.
        {"x.exe\ta\x01"
         "b\x1F"
         "c\r\nd",
         "x.exe",
         {"a", "b", "c", "d"}},
        {"x.exe \xA0z\x7F", "x.exe", {"\xA0z\x7F"}},
        // Quotes group, are dropped, and quoted and unquoted runs join.
        {R"("C:\Program Files\x.exe" a)", R"(C:\Program Files\x.exe)", {"a"}},
        {R"(x.exe "a b")", "x.exe", {"a b"}},
        {R"(x.exe a"b c"d)", "x.exe", {"ab cd"}},
        {R"(x.exe a""b)", "x.exe", {"ab"}},
        {R"("C:\a b\x.exe"arg)", R"(C:\a b\x.exearg)", {}},
        // An unclosed quoted run goes to the end of the line.
        {R"(x.exe "a b)", "x.exe", {"a b"}},
        {R"(x.exe " b)", "x.exe", {" b"}},
        // "" where an argument would start is skipped like a separator.
        {R"(x.exe "")", "x.exe", {}},
        {R"(x.exe """")", "x.exe", {}},
        {R"(x.exe "" a)", "x.exe", {"a"}},
        {R"(x.exe ""a)", "x.exe", {"a"}},
        {R"(x.exe """a""")", "x.exe", {"a"}},
        // An empty argument ends the count: here a lone quote at the end.
        {R"(x.exe a ")", "x.exe", {"a"}},
        // A NUL ends the command line.
        {std::string("x.exe a\0b", 9), "x.exe", {"a"}},
    };
    for (const auto& c : cases) {
        const SplitCommandLine split = SplitWindowsCommandLine(c.CommandLine);
        EXPECT_EQ(split.ProgramName, c.ProgramName) << c.CommandLine;
        EXPECT_EQ(split.Arguments, c.Expected) << c.CommandLine;
    }
}

TEST(SplitWindowsCommandLine, ArgumentEndsAfterTheLengthLimit) {
    const std::string limit(MaxWindowsArgumentLength, 'a');
    struct LimitCase {
        std::string CommandLine;
        Arguments Expected;
    };
    const LimitCase cases[] = {
        {"x " + limit, {limit}},
        {"x " + limit + "bcd e", {limit, "bcd", "e"}},
        // At the limit, a quote begins the next argument.
        {"x " + limit + "\"b c\"", {limit, "b c"}},
        // A quoted run that starts below the limit is kept whole.
        {"x " + limit.substr(1) + "\"b c\"", {limit.substr(1) + "b c"}},
        {"x \"" + limit + "bc\"", {limit + "bc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitWindowsCommandLine(c.CommandLine).Arguments, c.Expected)
            << c.CommandLine.size();
    }
}

TEST(CountedArguments, StopAtTheFirstEmptyArgument) {
    struct CountCase {
        std::vector<const char*> Argv;
        Arguments Expected;
    };
    const CountCase cases[] = {
        {{"prog"}, {}},
        {{"prog", "%ROOT%"}, {"%ROOT%"}},
        {{"prog", "a b"}, {"a b"}},
        {{"prog", "a", "b"}, {"a", "b"}},
        {{"prog", ""}, {}},
        {{"prog", "", "a"}, {}},
        {{"prog", "a", "", "b"}, {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountedArguments(static_cast<int>(c.Argv.size()), c.Argv.data()), c.Expected)
            << c.Argv.size();
    }
}

}  // namespace
}  // namespace mirev
