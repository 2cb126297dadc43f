// tests/cli/docs_session_test.cpp: every ```workbench-session block of the
// workbench's documents is run, command by command, in a fresh folder, and must
// print what the document shows. A block holds "$ COMMAND" lines, each followed
// by its output (standard output and error together).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_process.hpp"

namespace cli_test {
namespace {

constexpr std::string_view SessionFence = "```workbench-session";
constexpr std::string_view ClosingFence = "```";
constexpr std::string_view Prompt = "$ ";

struct Step {
    std::string Command;
    std::string Output;
};

struct Session {
    int Line = 0;  // of the opening fence, 1-based
    std::vector<Step> Steps;
};

std::vector<Session> ReadSessions(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Session> sessions;
    std::string line;
    bool inside = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!inside) {
            if (line == SessionFence) {
                sessions.push_back({number, {}});
                inside = true;
            }
            continue;
        }
        if (line == ClosingFence) {
            inside = false;
        } else if (line.substr(0, Prompt.size()) == Prompt) {
            sessions.back().Steps.push_back({line.substr(Prompt.size()), {}});
        } else if (!sessions.back().Steps.empty()) {
            sessions.back().Steps.back().Output += line + '\n';
        }
    }
    return sessions;
}

void RunSessions(const std::string& document) {
    const std::vector<Session> sessions = ReadSessions(document);
    ASSERT_FALSE(sessions.empty()) << document << " shows no session";
    for (const Session& session : sessions) {
        SCOPED_TRACE(document + ":" + std::to_string(session.Line));
        ASSERT_FALSE(session.Steps.empty()) << "a session without a command";
        const ScratchDir folder;
        for (const Step& step : session.Steps) {
            EXPECT_EQ(RunShell(folder.Path(), step.Command).Out, step.Output) << step.Command;
        }
    }
}

TEST(DocumentedSessions, WorkbenchGuide) {
    RunSessions(REGEXPR_WORKBENCH_DOC);
}

TEST(DocumentedSessions, Readme) {
    RunSessions(REGEXPR_README);
}

}  // namespace
}  // namespace cli_test
