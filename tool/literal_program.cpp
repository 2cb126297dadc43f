// tool/literal_program.cpp: implements literal_program.hpp over the program layout
// that Regex::ProgramBytes documents and the program vectors fix byte for byte: a
// magic byte, then nodes of an opcode, a 4-byte little-endian link to the next node
// (0: none) and an operand.
#include "tool/literal_program.hpp"

#include <cstddef>
#include <cstdint>

namespace mirev {

namespace {

// The bytes of the layout this reader needs; a program with any other node is not
// a literal to it.
constexpr unsigned char ProgramMagic = 216;
constexpr unsigned char EndOpcode = 0;          // the match is complete
constexpr unsigned char AlternativeOpcode = 6;  // one alternative; its body follows
constexpr unsigned char LiteralOpcode = 8;      // a run of characters compared exactly
constexpr size_t NodeHeaderSize = 5;            // opcode, link

// The link of the node at `at`, or 0 when the node's header does not fit.
int64_t LinkAt(std::string_view program, size_t at) {
    if (at + NodeHeaderSize > program.size()) return 0;
    uint32_t link = 0;
    for (size_t i = 4; i >= 1; --i) link = link << 8 | static_cast<unsigned char>(program[at + i]);
    return static_cast<int32_t>(link);
}

unsigned char OpcodeAt(std::string_view program, size_t at) {
    return static_cast<unsigned char>(program[at]);
}

}  // namespace

std::optional<std::string> LiteralOfProgram(std::string_view program) {
    constexpr size_t first = 1;
    if (program.size() < first + NodeHeaderSize || OpcodeAt(program, 0) != ProgramMagic ||
        OpcodeAt(program, first) != AlternativeOpcode) {
        return std::nullopt;
    }
    // The one alternative leads to the end node, which closes the program.
    const int64_t alternativeLink = LinkAt(program, first);
    if (alternativeLink <= 0) return std::nullopt;
    const auto end = static_cast<size_t>(first + alternativeLink);
    if (end + NodeHeaderSize != program.size() || OpcodeAt(program, end) != EndOpcode ||
        LinkAt(program, end) != 0) {
        return std::nullopt;
    }
    // Its body: literal runs, each linked to the next, the last to the end node.
    std::string text;
    size_t at = first + NodeHeaderSize;
    while (at != end) {
        if (at > end || OpcodeAt(program, at) != LiteralOpcode) return std::nullopt;
        const size_t textStart = at + NodeHeaderSize;
        const size_t terminator = program.find('\0', textStart);
        const int64_t link = LinkAt(program, at);
        if (terminator == std::string_view::npos || terminator >= end || link <= 0 ||
            at + static_cast<size_t>(link) != terminator + 1) {
            return std::nullopt;
        }
        text.append(program.substr(textStart, terminator - textStart));
        at = terminator + 1;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace mirev
