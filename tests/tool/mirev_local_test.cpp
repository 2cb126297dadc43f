// tests/tool/mirev_local_test.cpp: runs the built mirev-local as a process from
// a fresh installation folder (the executable, its template, config/) and
// compares the output file byte for byte, the console and the exit code; some
// runs have one system call fail (fault_injection.cpp), to show that a failed
// run leaves the previous output as it was.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/tool/process.hpp"
#include "tool/line_io.hpp"
#include "tool/write_behind.hpp"

namespace mirev::test {
namespace {

namespace fs = std::filesystem;

// The executable under test, as the build placed it.
constexpr std::string_view BuiltTool = MIREV_LOCAL_EXECUTABLE;

// The library preloaded to make one system call fail.
constexpr std::string_view FaultInjection = MIREV_FAULT_INJECTION;

// Runs a program as another user (util-linux).
constexpr std::string_view SetPriv = "/usr/bin/setpriv";
// The unprivileged user and group of Debian and most systems: "nobody".
constexpr uid_t Nobody = 65534;

// Stands for the installation folder in expected output.
constexpr std::string_view DirectoryMark = "{DIR}";

using Arguments = std::vector<std::string>;
using namespace std::string_literals;

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names in a folder.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The environment that makes the count-th call of call in the tool fail with
// error (see fault_injection.cpp). The sanitizers' runtime would insist on
// being loaded first.
std::vector<std::string> Fault(std::string_view call, int count, int error) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {
        "LD_PRELOAD=" + std::string(FaultInjection),
        "MIREV_FAULT=" + std::string(call) + ":" + std::to_string(count) + ":" +
            std::to_string(error),
        "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
}

struct stat Status(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// Owns one descriptor of a test's own.
class Fd {
  public:
    explicit Fd(int fd) : Value(fd) {}
    ~Fd() {
        if (Value >= 0) ::close(Value);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return Value; }

  private:
    int Value;
};

struct Outcome {
    int ExitCode = -1;
    std::string StandardOutput;
    std::string StandardError;
};

// A fresh installation: <tmp>/app holding a copy of mirev-local; the console
// output of a run goes to files beside app/.
class InstalledTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mirev-local-test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << errno;
        Root = fs::canonical(pattern);
        App = Root / "app";
        fs::create_directory(App);
        Tool = App / "mirev-local";
        fs::copy_file(std::string(BuiltTool), Tool);
        Template = App / "mirev_local_template.zvk";
        Config = App / "config";
        Output = Config / "mirev_local.zvk";
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // Lays out the template and config/.
    void Install(std::string_view templateBytes) {
        WriteFile(Template, templateBytes);
        fs::create_directory(Config);
    }

    Outcome RunWithStandardOutput(const Arguments& arguments, int standardOutput,
                                  const std::vector<std::string>& environment = {}) {
        Fd err(::open((Root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        Outcome outcome;
        outcome.ExitCode =
            RunProcess(Tool.string(), arguments, standardOutput, err.Get(), environment);
        outcome.StandardError = ReadFile(Root / "stderr").value_or("?");
        return outcome;
    }

    Outcome Run(const Arguments& arguments, const std::vector<std::string>& environment = {}) {
        const fs::path console = Root / "stdout";
        Outcome outcome;
        {
            Fd out(::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            outcome = RunWithStandardOutput(arguments, out.Get(), environment);
        }
        outcome.StandardOutput = ReadFile(console).value_or("?");
        return outcome;
    }

    // text with every {DIR} replaced by the installation folder's path.
    std::string Expand(std::string_view text) const {
        std::string result;
        const std::string dir = App.string();
        for (size_t pos = 0;;) {
            const size_t mark = text.find(DirectoryMark, pos);
            result += text.substr(pos, mark - pos);
            if (mark == std::string_view::npos) return result;
            result += dir;
            pos = mark + DirectoryMark.size();
        }
    }

    std::string UsageLine() const { return "usage: " + Tool.string() + " input_reg_expr \r\n"; }

    void ExpectSilentSuccess(const Outcome& outcome) {
        EXPECT_EQ(outcome.ExitCode, 0);
        EXPECT_EQ(outcome.StandardOutput, "");
        EXPECT_EQ(outcome.StandardError, "");
    }

    fs::path Root, App, Tool, Template, Config, Output;
};

TEST_F(InstalledTool, RewritesEveryMatchWithTheExecutablesDirectory) {
    Install("root=%ROOT%;log=%ROOT%\\log\r\ndata=%ROOT%/data\r\nplain line\r\n");
    const Outcome outcome = Run({"%ROOT%"});
    ExpectSilentSuccess(outcome);
    EXPECT_EQ(ReadFile(Output),
              Expand("root={DIR};log={DIR}\\log\r\ndata={DIR}/data\r\nplain line\r\n"));
    EXPECT_EQ(ReadFile(Template),
              "root=%ROOT%;log=%ROOT%\\log\r\ndata=%ROOT%/data\r\nplain line\r\n");
}

TEST_F(InstalledTool, AnyOtherArgumentCountPrintsUsageAndTouchesNoFile) {
    const std::string templateBytes = "%ROOT%\r\n";
    const std::string previousOutput = "previous\r\n";
    Install(templateBytes);
    WriteFile(Output, previousOutput);
    const Arguments cases[] = {
        {},
        {"%ROOT%", "x"},  // even with a valid expression first
        {"a", "b", "c"},
        {""},  // an empty argument is not counted
        {"", "%ROOT%"},
    };
    for (const auto& arguments : cases) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, 0) << arguments.size();
        EXPECT_EQ(outcome.StandardOutput, UsageLine()) << arguments.size();
        EXPECT_EQ(outcome.StandardError, "");
        EXPECT_EQ(ReadFile(Output), previousOutput);
        EXPECT_EQ(ReadFile(Template), templateBytes);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Config), fs::directory_iterator()), 1);
}

TEST_F(InstalledTool, CountEndsAtTheFirstEmptyArgument) {
    Install("a%ROOT%b");
    ExpectSilentSuccess(Run({"%ROOT%", ""}));
    EXPECT_EQ(ReadFile(Output), Expand("a{DIR}b\r\n"));
}

TEST_F(InstalledTool, ArgumentWithBlanksIsOneExpression) {
    Install("xa by a b");
    ExpectSilentSuccess(Run({"a b"}));
    EXPECT_EQ(ReadFile(Output), Expand("x{DIR}y {DIR}\r\n"));
}

TEST_F(InstalledTool, LineRules) {
    struct Case {
        std::string Name;
        std::string Template;
        std::string Expected;
    };
    const std::string longTail(100'000, 't');
    const Case cases[] = {
        {"empty template", "", ""},
        {"last line without line end", "a\r\n%ROOT%", "a\r\n{DIR}\r\n"},
        {"CR LF at the end adds no line", "%ROOT%\r\n", "{DIR}\r\n"},
        {"LF-only file is one line", "a=%ROOT%\nb=%ROOT%\n", "a={DIR}\nb={DIR}\n\r\n"},
        {"lone CR ends a line", "a\r%ROOT%\rb", "a\r\n{DIR}\r\nb\r\n"},
        {"empty lines", "\r\n\r\n", "\r\n\r\n"},
        {"Ctrl-Z ends the input",
         "a\r\nb%ROOT%\x1A"
         "c\r\nd%ROOT%",
         "a\r\nb{DIR}\r\n"},
        {"long line", std::string(300, 'h') + "%ROOT%" + longTail + "\r\nx",
         std::string(300, 'h') + "{DIR}" + longTail + "\r\nx\r\n"},
        {"NUL in a line", "a%ROOT%\0%ROOT%\r\n%ROOT%"s, "a{DIR}\0%ROOT%\r\n{DIR}\r\n"s},
        {"NUL amid whole lines", "%ROOT%\r\nx\0%ROOT%\r\n%ROOT%\r\n"s,
         "{DIR}\r\nx\0%ROOT%\r\n{DIR}\r\n"s},
    };
    for (const auto& c : cases) {
        Install(c.Template);
        std::error_code ignored;
        fs::remove(Output, ignored);
        const Outcome outcome = Run({"%ROOT%"});
        EXPECT_EQ(outcome.ExitCode, 0) << c.Name;
        EXPECT_EQ(outcome.StandardOutput, "") << c.Name;
        EXPECT_EQ(ReadFile(Output), Expand(c.Expected)) << c.Name;
    }
}

TEST_F(InstalledTool, ExpressionThatDoesNotCompileCopiesTheTemplate) {
    Install("a\nb\rc(\r\n%ROOT%");
    ExpectSilentSuccess(Run({"%ROOT%("}));
    EXPECT_EQ(ReadFile(Output), "a\nb\r\nc(\r\n%ROOT%\r\n");
}

TEST_F(InstalledTool, ExistingOutputIsReplacedInOneStep) {
    Install("%ROOT%");
    const std::string previous(1000, 'o');
    WriteFile(Output, previous);
    // A reader that opened the old file before the run still reads it whole:
    // the new file took its name, nothing was written into it.
    Fd reader(::open(Output.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(reader.Get(), 0);
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_EQ(ReadFile(Output), Expand("{DIR}\r\n"));
    std::string seen(previous.size() + 1, '\0');
    EXPECT_EQ(::pread(reader.Get(), seen.data(), seen.size(), 0),
              static_cast<ssize_t>(previous.size()));
    EXPECT_EQ(seen.substr(0, previous.size()), previous);
    EXPECT_EQ(Entries(Config), std::set<std::string>{"mirev_local.zvk"});
}

// A template of at least size bytes in numbered lines that all hold %ROOT%.
std::string LongTemplate(size_t size = 4 * IoBlockSize) {
    std::string bytes;
    for (int i = 0; bytes.size() < size; ++i) {
        bytes += "key" + std::to_string(i) + "=%ROOT%/etc\r\n";
    }
    return bytes;
}

TEST_F(InstalledTool, FailedRunLeavesThePreviousOutputAndNoTemporaryFile) {
    struct Case {
        std::string Name;
        std::string Call;
        int Count;
        int Error;
    };
    const Case cases[] = {
        {"template read error halfway", "read", 2, EIO},
        {"write error halfway (a full disk)", "write", 2, ENOSPC},
        {"flush to the disk fails", "fsync", 1, EIO},
        {"the replace fails", "rename", 1, EIO},
    };
    Install(LongTemplate());
    for (const auto& c : cases) {
        for (const bool hadOutput : {true, false}) {
            const std::string previous = "previous\r\n";
            std::error_code ignored;
            fs::remove(Output, ignored);
            if (hadOutput) WriteFile(Output, previous);
            ExpectSilentSuccess(Run({"%ROOT%"}, Fault(c.Call, c.Count, c.Error)));
            if (hadOutput) {
                EXPECT_EQ(ReadFile(Output), previous) << c.Name;
            } else {
                EXPECT_FALSE(fs::exists(Output)) << c.Name;
            }
            EXPECT_EQ(Entries(Config).size(), hadOutput ? 1u : 0u) << c.Name;
        }
    }
}

// The new file is flushed to the disk in steps while it is written. A flush
// that fails fails the run as the final fsync would; one that the file does not
// support leaves the work to the final fsync.
TEST_F(InstalledTool, FlushWhileWritingFailsTheRunOnlyOnADiskError) {
    struct Case {
        std::string Name;
        int Error;
        bool Succeeds;
    };
    const Case cases[] = {
        {"the flush fails", EIO, false},
        {"the disk is full", ENOSPC, false},
        {"flushing is not supported", EINVAL, true},
    };
    // More than a step, so that one flush is made while writing; flushes asked
    // for while one is made come together, so the first is the one sure to come.
    constexpr std::string_view root = "%ROOT%";
    const std::string bytes = LongTemplate(platform::WriteBehindStep + IoBlockSize);
    Install(bytes);
    std::string expected;
    for (size_t pos = 0;;) {
        const size_t mark = bytes.find(root, pos);
        expected.append(bytes, pos, mark - pos);
        if (mark == std::string::npos) break;
        expected += App.string();
        pos = mark + root.size();
    }
    const std::string previous = "previous\r\n";
    for (const auto& c : cases) {
        WriteFile(Output, previous);
        ExpectSilentSuccess(Run({std::string(root)}, Fault("fdatasync", 1, c.Error)));
        const std::optional<std::string> written = ReadFile(Output);
        ASSERT_TRUE(written.has_value()) << c.Name;
        if (c.Succeeds) {
            // Not EXPECT_EQ: a failure would print megabytes.
            EXPECT_EQ(written->size(), expected.size()) << c.Name;
            EXPECT_TRUE(*written == expected) << c.Name;
        } else {
            EXPECT_EQ(*written, previous) << c.Name;
        }
        EXPECT_EQ(Entries(Config), std::set<std::string>{"mirev_local.zvk"}) << c.Name;
    }
}

// The two cases where the tool writes into the old file as it always did:
// the folder takes no new file, or the old file cannot be renamed over (here
// EBUSY: a file mounted into a container) while it can still be written.
TEST_F(InstalledTool, OutputThatCannotBeReplacedIsRewrittenInPlace) {
    struct Case {
        std::string Name;
        std::string Call;
        int Error;
    };
    const Case cases[] = {
        {"no new file in the folder", "create", EACCES},
        {"the replace refused", "rename", EBUSY},
    };
    Install("%ROOT%\r\n");
    for (const auto& c : cases) {
        WriteFile(Output, "previous\r\n");
        const ino_t inode = Status(Output).st_ino;
        ExpectSilentSuccess(Run({"%ROOT%"}, Fault(c.Call, 1, c.Error)));
        EXPECT_EQ(ReadFile(Output), Expand("{DIR}\r\n")) << c.Name;
        EXPECT_EQ(Status(Output).st_ino, inode) << c.Name;
        EXPECT_EQ(Entries(Config), std::set<std::string>{"mirev_local.zvk"}) << c.Name;
    }
}

// As an unprivileged user, where permissions count (root passes them all):
// a folder that takes no new file gets its writable output rewritten in
// place, and an output the user may not write is left alone, although the
// folder would let a new file take its name.
TEST_F(InstalledTool, UnprivilegedRunRespectsPermissions) {
    if (::geteuid() != 0 || !fs::exists(SetPriv)) {
        GTEST_SKIP() << "running the tool as another user needs root and setpriv";
    }
    struct Case {
        std::string Name;
        bool FolderWritable;
        fs::perms OutputMode;
        std::string Expected;
    };
    const Case cases[] = {
        {"no new file in the folder", false, fs::perms::owner_read | fs::perms::owner_write,
         "{DIR}\r\n"},
        {"output not writable", true, fs::perms::owner_read, "previous\r\n"},
    };
    fs::permissions(Root, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    Install("%ROOT%\r\n");
    const std::string user = std::to_string(Nobody);
    const Arguments asNobody = {"--reuid=" + user, "--regid=" + user, "--clear-groups", "--",
                                Tool.string(),     "%ROOT%"};
    for (const auto& c : cases) {
        WriteFile(Output, "previous\r\n");
        ASSERT_EQ(::chown(Output.c_str(), Nobody, Nobody), 0);
        fs::permissions(Output, c.OutputMode);
        ASSERT_EQ(::chown(Config.c_str(), c.FolderWritable ? Nobody : 0, 0), 0);
        Fd out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        EXPECT_EQ(RunProcess(std::string(SetPriv), asNobody, out.Get(), out.Get()), 0) << c.Name;
        EXPECT_EQ(ReadFile(Output), Expand(c.Expected)) << c.Name;
        EXPECT_EQ(Entries(Config), std::set<std::string>{"mirev_local.zvk"}) << c.Name;
    }
}

TEST_F(InstalledTool, OutputThatIsAFolderIsLeftAlone) {
    Install("%ROOT%\r\n");
    fs::create_directory(Output);
    WriteFile(Output / "inside", "kept");
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_TRUE(fs::is_directory(Output));
    EXPECT_EQ(ReadFile(Output / "inside"), "kept");
    EXPECT_EQ(Entries(Config), std::set<std::string>{"mirev_local.zvk"});
}

TEST_F(InstalledTool, ReplacementKeepsThePermissionsAndTheOwner) {
    Install("%ROOT%\r\n");
    WriteFile(Output, "previous\r\n");
    constexpr mode_t Mode = 0604;
    ASSERT_EQ(::chmod(Output.c_str(), Mode), 0);
    // Only root may give a file away, and only when the tool runs as root
    // does the new file keep the owner.
    const bool root = ::geteuid() == 0;
    constexpr uid_t OtherUser = 4321;
    constexpr gid_t OtherGroup = 8765;
    if (root) {
        ASSERT_EQ(::chown(Output.c_str(), OtherUser, OtherGroup), 0);
    }
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_EQ(ReadFile(Output), Expand("{DIR}\r\n"));
    const struct stat status = Status(Output);
    EXPECT_EQ(status.st_mode & 07777, Mode);
    if (root) {
        EXPECT_EQ(status.st_uid, OtherUser);
        EXPECT_EQ(status.st_gid, OtherGroup);
    }
}

// A symbolic link at the output path stays a link: the file it leads to is
// replaced, beside which the temporary file is made and removed.
TEST_F(InstalledTool, SymbolicLinkIsFollowedToTheFileItNames) {
    struct Case {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Links;  // link in config/, target
        bool TargetExists;
    };
    const Case cases[] = {
        {"relative link", {{"mirev_local.zvk", "../../shared/real.zvk"}}, true},
        {"dangling link", {{"mirev_local.zvk", "../../shared/real.zvk"}}, false},
        {"chain of links",
         {{"mirev_local.zvk", "step.zvk"}, {"step.zvk", (Root / "shared/real.zvk").string()}},
         true},
    };
    Install("%ROOT%\r\n");
    const fs::path shared = Root / "shared";
    for (const auto& c : cases) {
        fs::remove_all(Config);
        fs::remove_all(shared);
        fs::create_directory(Config);
        fs::create_directory(shared);
        std::set<std::string> links;
        for (const auto& [link, target] : c.Links) {
            fs::create_symlink(target, Config / link);
            links.insert(link);
        }
        if (c.TargetExists) WriteFile(shared / "real.zvk", "previous\r\n");
        ExpectSilentSuccess(Run({"%ROOT%"}));
        EXPECT_TRUE(fs::is_symlink(Output)) << c.Name;
        EXPECT_EQ(ReadFile(shared / "real.zvk"), Expand("{DIR}\r\n")) << c.Name;
        EXPECT_EQ(Entries(Config), links) << c.Name;
        EXPECT_EQ(Entries(shared), std::set<std::string>{"real.zvk"}) << c.Name;
    }
}

TEST_F(InstalledTool, MissingTemplateLeavesTheOutputAlone) {
    fs::create_directory(Config);
    WriteFile(Output, "previous\r\n");
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_EQ(ReadFile(Output), "previous\r\n");
}

TEST_F(InstalledTool, MissingConfigDirectoryIsSilent) {
    WriteFile(Template, "%ROOT%\r\n");
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_FALSE(fs::exists(Config));
}

TEST_F(InstalledTool, TemplateThatIsADirectoryCannotBeOpened) {
    fs::create_directory(Template);
    fs::create_directory(Config);
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_FALSE(fs::exists(Output));
}

TEST_F(InstalledTool, OutputThatCannotBeWrittenIsSilent) {
    Install("%ROOT%\r\nsecond\r\n");
    fs::create_symlink("/dev/full", Output);
    const std::set<std::string> devices = Entries("/dev");
    ExpectSilentSuccess(Run({"%ROOT%"}));
    EXPECT_TRUE(fs::is_symlink(Output));
    // A device is written where it stands: nothing was made beside it.
    EXPECT_EQ(Entries("/dev"), devices);
}

TEST_F(InstalledTool, LineBeyondTheBacktrackLimitIsWrittenUnchanged) {
    // Each pass of the loop over the group costs the backtracking matcher about 5
    // stack entries: 3,000,000 passes exceed the engine's default limit of 8,388,608.
    // The back-reference keeps the search with that matcher.
    constexpr size_t Passes = 3'000'000;
    std::string first;
    first.reserve(2 * Passes + 1);
    for (size_t i = 0; i < Passes; ++i) first += "ab";
    first += 'x';
    Install(first + "\r\nabx\r\n");
    ExpectSilentSuccess(Run({"(x*)(ab|cd)*x\\1"}));
    EXPECT_EQ(ReadFile(Output), Expand(first + "\r\n{DIR}\r\n"));
    // Without one, the automata finish the search that the stack could not hold.
    ExpectSilentSuccess(Run({"(ab|cd)*x"}));
    EXPECT_EQ(ReadFile(Output), Expand("{DIR}\r\n{DIR}\r\n"));
}

TEST_F(InstalledTool, UsageToAFailingNonConsoleStillExitsZero) {
    Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_GE(full.Get(), 0);
    const Outcome outcome = RunWithStandardOutput({}, full.Get());
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(outcome.StandardError, "");
}

TEST_F(InstalledTool, UsageToAFailingConsoleExitsOne) {
    // A terminal nobody reads, filled up and non-blocking: the usage line
    // cannot be written to it.
    Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.Get() < 0 || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0) {
        GTEST_SKIP() << "no pseudo-terminal available";
    }
    Fd terminal(::open(::ptsname(master.Get()), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(terminal.Get(), 0);
    // The kernel moves written bytes on to the reading side in the background,
    // freeing room after a write was refused; fill until a round that follows
    // a pause takes nothing.
    constexpr auto Settle = std::chrono::milliseconds(20);
    // A terminal buffer holds a few pages; far more rounds than it can need.
    constexpr int MaxRounds = 100;
    const std::string chunk(1024, 'f');
    bool full = false;
    for (int round = 0; round < MaxRounds && !full; ++round) {
        size_t taken = 0;
        for (;;) {
            const ssize_t n = ::write(terminal.Get(), chunk.data(), chunk.size());
            if (n < 0) {
                ASSERT_EQ(errno, EAGAIN);
                break;
            }
            taken += static_cast<size_t>(n);
        }
        full = round > 0 && taken == 0;
        std::this_thread::sleep_for(Settle);
    }
    ASSERT_TRUE(full) << "the terminal kept taking bytes";
    const Outcome outcome = RunWithStandardOutput({}, terminal.Get());
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.StandardError, "");
}

}  // namespace
}  // namespace mirev::test
