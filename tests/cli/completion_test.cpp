// tests/cli/completion_test.cpp: the bash completion offers the subcommands, each
// subcommand's options, and every option the help of the built program lists.
#include <gtest/gtest.h>

#include <string>

#include "cli_process.hpp"

namespace cli_test {
namespace {

// What completion offers for the words of a command line, one per line.
Outcome Complete(const ScratchDir& dir, const std::string& words, int current) {
    return RunShell(dir.Path(), "bash -c '. " REGEXPR_COMPLETION "; COMP_WORDS=(" + words +
                                    "); COMP_CWORD=" + std::to_string(current) +
                                    "; _regexpr; printf \"%s\\n\" \"${COMPREPLY[@]}\"'");
}

TEST(BashCompletion, OffersCommandsAndOptions) {
    if (RunShell(".", "command -v bash").ExitCode != 0) GTEST_SKIP() << "bash is not installed";
    const ScratchDir dir;
    EXPECT_EQ(Complete(dir, "regexpr ma", 1).Out, "match\n");
    EXPECT_EQ(Complete(dir, "regexpr match --line-", 2).Out,
              "--line-number\n--line-buffered\n--line-regexp\n");
    EXPECT_EQ(Complete(dir, "regexpr replace --in", 2).Out, "--include\n--in-place\n");
}

// Every long option the help lists is offered, so the two cannot drift apart.
TEST(BashCompletion, KnowsEveryOptionOfTheHelp) {
    if (RunShell(".", "command -v bash").ExitCode != 0) GTEST_SKIP() << "bash is not installed";
    const ScratchDir dir;
    for (const std::string command : {"match", "replace", "dump"}) {
        const std::string help = RunCli({command, "--help"}).Out;
        const std::string offered = Complete(dir, "regexpr " + command + " --", 2).Out;
        for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
            size_t end = at + 2;
            while (end < help.size() &&
                   (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) {
                ++end;
            }
            const std::string option = help.substr(at, end - at);
            if (option == "--") continue;
            EXPECT_NE(offered.find(option + "\n"), std::string::npos) << command << " " << option;
        }
    }
}

}  // namespace
}  // namespace cli_test
