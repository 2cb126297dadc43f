// tests/cli/terminal_test.cpp: what a person sees in a terminal, read from a tmux
// screen: lines appear as they are found, not when the input ends, and matches
// are coloured. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "cli_process.hpp"

namespace cli_test {
namespace {

using namespace std::chrono_literals;

// A tmux server of this test's own, so that no other session is touched.
class TmuxScreen {
  public:
    explicit TmuxScreen(const ScratchDir& dir)
        : Dir(dir), Socket("regexpr-test-" + std::to_string(getpid())) {}
    ~TmuxScreen() { Tmux("kill-server"); }
    TmuxScreen(const TmuxScreen&) = delete;
    TmuxScreen& operator=(const TmuxScreen&) = delete;

    static bool Available() { return RunShell(".", "command -v tmux").ExitCode == 0; }

    // Starts `command` in a 120x40 window; the window stays after it ends.
    void Start(const std::string& command) {
        Tmux("new-session -d -x 120 -y 40 \"sh -c '" + command + "; sleep 60'\"");
    }
    // The screen's text, with its colours as escape sequences.
    std::string Screen() { return Tmux("capture-pane -p -e").Out; }

  private:
    Outcome Tmux(const std::string& arguments) {
        return RunShell(Dir.Path(), "tmux -L " + Socket + " " + arguments);
    }

    const ScratchDir& Dir;
    std::string Socket;
};

TEST(OnTmux, LinesShowAsTheyAreFoundAndMatchesAreColoured) {
    if (!TmuxScreen::Available()) GTEST_SKIP() << "tmux is not installed";
    const ScratchDir dir;
    TmuxScreen screen(dir);
    const std::string regexpr = REGEXPR_CLI_EXECUTABLE;
    screen.Start("(echo ERROR one; echo fine; sleep 4; echo ERROR two) | " + regexpr +
                 " match ERROR");
    std::this_thread::sleep_for(1500ms);
    const std::string early = screen.Screen();
    EXPECT_NE(early.find("one"), std::string::npos) << early;
    EXPECT_EQ(early.find("two"), std::string::npos) << early;
    EXPECT_EQ(early.find("fine"), std::string::npos) << early;
    // Bold red, as tmux redraws it, then the rest of the line in the normal colours.
    EXPECT_NE(early.find("31mERROR"), std::string::npos) << early;
    std::this_thread::sleep_for(4000ms);
    const std::string late = screen.Screen();
    EXPECT_NE(late.find("two"), std::string::npos) << late;
}

// File names, line numbers and separators in grep's colours, as a person sees them.
TEST(OnTmux, PrefixesInGrepColours) {
    if (!TmuxScreen::Available()) GTEST_SKIP() << "tmux is not installed";
    const ScratchDir dir;
    dir.Write("app.log", "start\nERROR one\n");
    TmuxScreen screen(dir);
    screen.Start(std::string(REGEXPR_CLI_EXECUTABLE) + " match -n -H ERROR app.log");
    std::this_thread::sleep_for(1500ms);
    const std::string shown = screen.Screen();
    // Magenta name, cyan ':', green number, then the match in red, as tmux redraws it.
    EXPECT_NE(shown.find("\x1b[35mapp.log\x1b[36m:\x1b[32m2\x1b[36m:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("31mERROR"), std::string::npos) << shown;
}

}  // namespace
}  // namespace cli_test
