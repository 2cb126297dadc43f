// tests/hostile/layout_check_test.cpp: the fuzz targets' program layout check refuses
// programs whose look-around and atomic-group nodes are wired wrongly, so a compiler
// fault there cannot pass the fuzzer unseen. Each case compiles an expression, breaks
// one byte of its program and expects the check to stop the process with its message
// (read as a regular expression by the death test: the messages hold no special
// characters).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fuzz/invariants.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/program.hpp"

namespace {

using namespace regexpr::detail::program;

// The offset of the first node the listing shows with `opcode`.
size_t OffsetOf(const std::string& listing, std::string_view opcode) {
    const std::string wanted = ": " + std::string(opcode);
    size_t at = listing.find(wanted);
    while (at != std::string::npos) {
        const size_t after = at + wanted.size();
        if (after == listing.size() || listing[after] == ' ' || listing[after] == '\n') break;
        at = listing.find(wanted, after);
    }
    if (at == std::string::npos) return 0;
    const size_t line = listing.rfind('\n', at);
    return std::stoul(listing.substr(line == std::string::npos ? 0 : line + 1));
}

struct Breakage {
    const char* Name;
    const char* Expression;
    const char* Node;  // the opcode of the node that is broken
    std::function<void(std::string& program, size_t node)> Break;
    const char* Message;
};

void SetOpcode(std::string& program, size_t node, uint8_t op) {
    program[node] = static_cast<char>(op);
}

void PrintTo(const Breakage& b, std::ostream* os) {
    *os << b.Name;
}

const Breakage Breakages[] = {
    {"StepBackOfAnotherLength", "(?-u)(?<=ab|c)d", "STEPBACK",
     [](std::string& p, size_t node) { p[node + NodeHeaderSize] = 3; },
     "a STEPBACK that steps back other than its alternative's length"},
    {"CodePointRangeUpsideDown", "[\u00E0-\u00E9]", "UTFSET",
     [](std::string& p, size_t node) {
         p[node + NodeHeaderSize + AsciiMapSize + RangeCountSize] = '\xFF';
     },
     "code-point ranges out of order, touching or out of range"},
    {"Utf8StepBackOfAnotherLength", "(?<=\u00E9b|c)d", "UTFSTEPBACK",
     [](std::string& p, size_t node) { p[node + NodeHeaderSize] = 3; },
     "a STEPBACK that steps back other than its alternative's length"},
    {"LookBehindLinkedPastItsEnd", "(?<=ab|c)d", "ASSERTBEHIND",
     [](std::string& p, size_t node) {
         auto* bytes = reinterpret_cast<uint8_t*>(p.data());
         const size_t end = node + static_cast<size_t>(LinkOf(bytes + node));
         SetLink(bytes + node, static_cast<int32_t>(end + NodeHeaderSize - node));
     },
     "a look-around or atomic group whose link is no SUBMATCHEND"},
    {"StepBackOutsideALookBehind", "(?<=ab|c)d", "ASSERTBEHIND",
     [](std::string& p, size_t node) { SetOpcode(p, node, ASSERTAHEAD); },
     "a STEPBACK that starts no look-behind alternative"},
    {"LookBehindWithoutStepBack", "(?=a)b", "ASSERTAHEAD",
     [](std::string& p, size_t node) { SetOpcode(p, node, ASSERTNOTBEHIND); },
     "a look-behind alternative that does not start with STEPBACK"},
    {"BodyEndWithoutItsNode", "(?>a|b)c", "ATOMIC",
     [](std::string& p, size_t node) { SetOpcode(p, node, ALTERNATIVE); },
     "a SUBMATCHEND that ends no body"},
    {"BodyThatRunsIntoTheNextOne", "(?=a)(?!b)", "ASSERTAHEAD",
     [](std::string& p, size_t node) {
         // The first body's alternative is made to end where the second body ends.
         auto* bytes = reinterpret_cast<uint8_t*>(p.data());
         const size_t alternative = node + NodeHeaderSize;
         const std::string listing = regexpr::DumpProgram(p);
         const size_t last = listing.rfind("SUBMATCHEND");
         const size_t secondEnd = std::stoul(listing.substr(listing.rfind('\n', last) + 1));
         SetLink(bytes + alternative, static_cast<int32_t>(secondEnd - alternative));
     },
     "a body whose path does not end at its own SUBMATCHEND"},
};

class LayoutCheck : public testing::TestWithParam<Breakage> {};

TEST_P(LayoutCheck, RefusesTheBrokenProgram) {
    const Breakage& b = GetParam();
    const regexpr::Pattern pattern(b.Expression);
    std::string program(pattern.ProgramBytes());
    // The program as compiled passes: only the broken byte can stop the check.
    regexpr::fuzz::CheckProgramLayout(program, regexpr::Dialect::Extended);
    const size_t node = OffsetOf(pattern.Dump(), b.Node);
    ASSERT_NE(node, 0u) << pattern.Dump();
    b.Break(program, node);
    EXPECT_DEATH(regexpr::fuzz::CheckProgramLayout(program, regexpr::Dialect::Extended), b.Message);
}

INSTANTIATE_TEST_SUITE_P(Hostile, LayoutCheck, testing::ValuesIn(Breakages),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
