// tests/hostile/tool_faults_test.cpp: mirev-local as a real process under faults: a
// template that is missing or no file, an output on a full disk (which must leave the
// previous output as it was), and a gigabyte template with a 100 MiB line, whose peak
// memory must not grow with the template.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/hostile/child_process.hpp"

namespace hostile {
namespace {

const std::filesystem::path ToolBinary = MIREV_LOCAL_BINARY;

// Under the sanitizers the tool's memory holds shadow and quarantine, and a
// gigabyte takes minutes: the memory tests run in the normal build only.
constexpr bool Sanitized = REGEXPR_HOSTILE_SANITIZED != 0;

constexpr const char* Expression = "%ROOT%";
constexpr std::string_view CrLf = "\r\n";

constexpr size_t KiB = 1024;
constexpr size_t MiB = 1024 * KiB;

// What the template holds: short lines, then optionally one long line, then more
// short lines. Every line mentions %ROOT%, so every line is rewritten.
struct TemplatePlan {
    size_t ShortLinesBefore = 0;
    size_t LongLineBytes = 0;  // 0: no long line
    size_t ShortLinesAfter = 0;
};

std::string ShortLine(size_t index) {
    return "key" + std::to_string(index) + "=%ROOT%/etc/settings.conf;mode=fast";
}

std::string LongLine(size_t bytes) {
    return "long=%ROOT%" + std::string(bytes, 'x') + "%ROOT%";
}

template <typename Emit>
void ForEachLine(const TemplatePlan& plan, Emit emit) {
    for (size_t i = 0; i < plan.ShortLinesBefore; ++i) emit(ShortLine(i));
    if (plan.LongLineBytes != 0) emit(LongLine(plan.LongLineBytes));
    for (size_t i = 0; i < plan.ShortLinesAfter; ++i) emit(ShortLine(plan.ShortLinesBefore + i));
}

std::string Rewritten(std::string line, const std::string& directory) {
    for (size_t at = line.find(Expression); at != std::string::npos;
         at = line.find(Expression, at + directory.size())) {
        line.replace(at, std::string_view(Expression).size(), directory);
    }
    return line;
}

void WriteTemplate(const std::filesystem::path& path, const TemplatePlan& plan) {
    std::ofstream out(path, std::ios::binary);
    ForEachLine(plan, [&](const std::string& line) { out << line << CrLf; });
    ASSERT_TRUE(out.good());
}

// Whether the output file holds exactly the rewritten template, read in pieces.
bool OutputIsRewrittenTemplate(const std::filesystem::path& output, const TemplatePlan& plan,
                               const std::string& directory) {
    std::ifstream in(output, std::ios::binary);
    bool same = true;
    std::string actual;
    ForEachLine(plan, [&](const std::string& line) {
        if (!same) return;
        const std::string expected = Rewritten(line, directory) + std::string(CrLf);
        actual.resize(expected.size());
        in.read(actual.data(), static_cast<std::streamsize>(actual.size()));
        same = in.gcount() == static_cast<std::streamsize>(expected.size()) && actual == expected;
    });
    return same && in.peek() == std::ifstream::traits_type::eof();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void ExpectSilentSuccess(const ChildResult& result) {
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Console, "");
}

// --- the template is missing or no file ---------------------------------------

enum class Absence { Missing, DanglingLink, Directory };

class TemplateAbsent : public testing::TestWithParam<Absence> {};

TEST_P(TemplateAbsent, ToolEndsSilentlyAndLeavesAnExistingOutputAlone) {
    const ToolSandbox box(ToolBinary);
    switch (GetParam()) {
        case Absence::Missing:
            break;
        case Absence::DanglingLink:
            std::filesystem::create_symlink(box.Directory() / "gone.zvk", box.Template());
            break;
        case Absence::Directory:
            std::filesystem::create_directory(box.Template());
            break;
    }
    const std::string previous = "previous output\r\n";
    std::ofstream(box.Output(), std::ios::binary) << previous;
    ExpectSilentSuccess(box.Run(Expression));
    EXPECT_EQ(ReadFile(box.Output()), previous);
}

INSTANTIATE_TEST_SUITE_P(Tool, TemplateAbsent,
                         testing::Values(Absence::Missing, Absence::DanglingLink,
                                         Absence::Directory),
                         [](const testing::TestParamInfo<Absence>& info) {
                             switch (info.param) {
                                 case Absence::Missing:
                                     return "Missing";
                                 case Absence::DanglingLink:
                                     return "DanglingLink";
                                 case Absence::Directory:
                                     return "Directory";
                             }
                             return "Unknown";
                         });

// --- the output's disk is full ----------------------------------------------------

// About 1 MiB of template against a filesystem a quarter of that size.
constexpr size_t FullDiskLines = 20'000;
constexpr size_t SmallFilesystemBytes = 256 * KiB;

TEST(ToolUnderFaults, OutputOnAFullFilesystemLeavesThePreviousOutput) {
    ToolSandbox box(ToolBinary);
    if (!box.MountSmallFilesystemOnConfig(SmallFilesystemBytes)) {
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    WriteTemplate(box.Template(), {FullDiskLines, 0, 0});
    for (const bool hadOutput : {true, false}) {
        const std::string previous = "previous output\r\n";
        if (hadOutput) std::ofstream(box.Output(), std::ios::binary) << previous;
        ExpectSilentSuccess(box.Run(Expression));
        if (hadOutput) {
            EXPECT_EQ(ReadFile(box.Output()), previous);
            std::filesystem::remove(box.Output());
        }
        // No temporary file is left.
        EXPECT_TRUE(std::filesystem::is_empty(box.Config()));
    }
}

TEST(ToolUnderFaults, OutputOnDevFullEndsSilently) {
    const ToolSandbox box(ToolBinary);
    WriteTemplate(box.Template(), {FullDiskLines, 0, 0});
    std::filesystem::create_symlink("/dev/full", box.Output());
    ExpectSilentSuccess(box.Run(Expression));
}

// --- size and memory ----------------------------------------------------------------

// Peak memory of the tool apart from its lines: code, libraries, I/O blocks.
constexpr size_t FixedMemoryBytes = 32 * MiB;

// While a line is rewritten it is held as read, as the engine's NUL-terminated
// copy, and as the rewritten line, which grows by appending and so briefly holds
// its previous buffer too: four lines' worth at the peak (about 400 MiB measured
// for the 100 MiB line), against the gigabyte of the whole template.
constexpr size_t CopiesOfALine = 4;

constexpr size_t LongLineBytes = 100 * MiB;
constexpr size_t TemplateBytes = 1024 * MiB;

TEST(ToolUnderLoad, GigabyteTemplateWithAHundredMegabyteLineIsRewrittenInBoundedMemory) {
    if (Sanitized) GTEST_SKIP() << "memory is not comparable under the sanitizers";
    const ToolSandbox box(ToolBinary);
    const size_t shortLines = (TemplateBytes - LongLineBytes) / (ShortLine(0).size() + 2 + 3);
    const TemplatePlan plan{shortLines / 2, LongLineBytes, shortLines / 2};
    WriteTemplate(box.Template(), plan);
    ASSERT_GT(std::filesystem::file_size(box.Template()), TemplateBytes * 9 / 10);

    const ChildResult result = box.Run(Expression);
    ExpectSilentSuccess(result);
    EXPECT_TRUE(OutputIsRewrittenTemplate(box.Output(), plan, box.Directory().string()));
    const size_t peak = static_cast<size_t>(result.PeakMemoryKiB) * KiB;
    EXPECT_LT(peak, CopiesOfALine * (LongLineBytes + 2 * MiB) + FixedMemoryBytes)
        << "peak " << peak / MiB << " MiB";
}

// Lines a tenth of a kilobyte long: a template of 30 MiB against one of 300 MiB.
constexpr size_t FewShortLines = 500'000;
constexpr size_t ManyShortLines = 5'000'000;
// Allocator noise between two runs of the same lines.
constexpr size_t PeakMemoryTolerance = 4 * MiB;

TEST(ToolUnderLoad, PeakMemoryDoesNotGrowWithTheNumberOfLines) {
    if (Sanitized) GTEST_SKIP() << "memory is not comparable under the sanitizers";
    long peaks[2] = {};
    const size_t counts[2] = {FewShortLines, ManyShortLines};
    for (int run = 0; run < 2; ++run) {
        const ToolSandbox box(ToolBinary);
        const TemplatePlan plan{counts[run], 0, 0};
        WriteTemplate(box.Template(), plan);
        const ChildResult result = box.Run(Expression);
        ExpectSilentSuccess(result);
        EXPECT_TRUE(OutputIsRewrittenTemplate(box.Output(), plan, box.Directory().string()));
        peaks[run] = result.PeakMemoryKiB;
    }
    EXPECT_LT(static_cast<size_t>(std::max(0L, peaks[1] - peaks[0])) * KiB, PeakMemoryTolerance)
        << "peaks " << peaks[0] << " KiB and " << peaks[1] << " KiB";
    EXPECT_LT(static_cast<size_t>(peaks[1]) * KiB, FixedMemoryBytes);
}

}  // namespace
}  // namespace hostile
