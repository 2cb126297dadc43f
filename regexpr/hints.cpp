// regexpr/hints.cpp: what the compiler derives from a finished program for the search.
// Exports ComputeHints (the last step of Compile), CollectFirstChars, the follow sets of
// the simple repeats (ComputeFollows, FindFollow), and the offsets of the LOOPBACK
// nodes for the matcher's empty-pass guard.
#include <algorithm>
#include <cstring>

#include "regexpr/first_chars.hpp"
#include "regexpr/program.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {

using namespace program;

namespace {

// A follow walk gives up (allowing every character) after this many nodes, so that
// compiling a long chain of repeats stays linear.
constexpr size_t FollowWalkNodesMax = 64;
// Only this many simple repeats get a follow set; later ones fall back to the
// look-ahead character, which bounds the compilation's work and memory.
constexpr size_t FollowRepeatsMax = 1024;

// Eight flags (bytes of 0 or 1) for every value of one bitmap byte, bit 0 first.
constexpr auto ByteFlags = [] {
    std::array<std::array<bool, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) table[byte][bit] = ((byte >> bit) & 1) != 0;
    }
    return table;
}();

// One flag per character: the search tests a flag where the bitmap would need a shift.
void UnpackBitmap(const CharSet& bitmap, std::array<bool, 256>& flags) {
    for (size_t i = 0; i < bitmap.size(); ++i) {
        std::memcpy(&flags[i * 8], ByteFlags[bitmap[i]].data(), 8);
    }
}

}  // namespace

bool Regex::ComputeHints(int topFlags) {
    FirstChars.fill(0);
    if (!CollectFirstChars(Program.get() + 1)) return false;
    UnpackBitmap(FirstChars, FirstCharTable);
    FirstCharCount = 0;
    for (int c = 0; c < 256 && FirstCharCount < 3; ++c) {
        if (!FirstCharTable[static_cast<size_t>(c)]) continue;
        if (FirstCharCount < 2)
            FirstCharPair[static_cast<size_t>(FirstCharCount)] = static_cast<char>(c);
        ++FirstCharCount;
    }

    StartChar = 0;
    Anchored = false;
    MustLiteral = nullptr;
    MustLength = 0;
    LeadingRun = nullptr;
    const uint8_t* top = Program.get() + 1;
    const uint8_t* afterTop = Successor(top);
    if (afterTop != nullptr && OpOf(afterTop) == PROGEND) {
        const uint8_t* first = OperandOf(top);
        if (OpOf(first) == LITERAL) {
            StartChar = TextOf(first)[0];
        } else if (OpOf(first) == LINEBEGIN) {
            Anchored = true;
        }
        // A program that begins with an unbounded repeat of one character: after a
        // failed try at p, every start inside the run that begins at p would reach
        // only end positions already tried from p, with the same empty captures, so
        // the search may step over the run (see ExecFrom).
        const uint8_t op = OpOf(first);
        if (IsSimpleRepeat(op) && (op != BRACES || BracesMax(first) == BracesOpenMax)) {
            const uint8_t* operand = RepeatOperand(first);
            if (!IsBackReference(OpOf(operand))) LeadingRun = operand;
        }
        if (topFlags & STARSTART) {
            // The walk meets only the literal pieces outside every group, loop and
            // option; of equally long ones the last wins.
            size_t best = 0;
            for (const uint8_t* node = first; node != nullptr; node = Successor(node)) {
                if (OpOf(node) != LITERAL) continue;
                const size_t length = std::strlen(reinterpret_cast<const char*>(TextOf(node)));
                if (length >= best) {
                    best = length;
                    MustLiteral = TextOf(node);
                    MustLength = static_cast<int32_t>(length);
                }
            }
        }
    }

    // Nodes lie one after another, each operand inside its node, so a linear scan
    // meets every LOOPBACK.
    LoopOffsets.clear();
    for (int32_t at = 1; at < ProgramSize;) {
        const uint8_t* node = Program.get() + at;
        if (OpOf(node) == LOOPBACK) LoopOffsets.push_back(static_cast<uint32_t>(at));
        at += NodeSpan(node);
    }
    LoopMarks.assign(LoopOffsets.size(), nullptr);
    return ComputeFollows();
}

// Adds the characters at which a match running from `start` can begin.
bool Regex::CollectFirstChars(const uint8_t* start) {
    NodeMarks marks(static_cast<size_t>(ProgramSize));
    if (WalkFirstChars(Program.get(), start, FlipTable, marks, FirstChars, {}) ==
        WalkEnd::Corrupt) {
        RaiseError(1001);
        return false;
    }
    return true;
}

// The follow set of every simple repeat (up to FollowRepeatsMax). Trying a count only
// where a follow character stands gives the same matches as trying every count: the
// rest of the program fails at once anywhere else. Where the operand's characters and
// the follow set are disjoint, only the greatest count can succeed.
bool Regex::ComputeFollows() {
    Follows.clear();
    NodeMarks marks(static_cast<size_t>(ProgramSize));
    const WalkOptions options{.EndMeansAnything = true, .NodeLimit = FollowWalkNodesMax};
    for (int32_t at = 1; at < ProgramSize && Follows.size() < FollowRepeatsMax;) {
        const uint8_t* node = Program.get() + at;
        at += NodeSpan(node);
        if (!IsSimpleRepeat(OpOf(node))) continue;
        const uint8_t* next = Successor(node);
        if (next == nullptr) continue;
        CharSet follow{};
        const WalkEnd end = WalkFirstChars(Program.get(), next, FlipTable, marks, follow, options);
        if (end == WalkEnd::Corrupt) {
            RaiseError(1001);
            return false;
        }
        if (end == WalkEnd::Anything) continue;  // no filter: every count is tried
        RepeatFollow entry{static_cast<uint32_t>(node - Program.get()), false, follow};
        const uint8_t* operand = RepeatOperand(node);
        if (!IsBackReference(OpOf(operand))) {
            CharSet taken{};
            AddNodeChars(operand, FlipTable, taken);
            entry.Possessive = true;
            for (size_t i = 0; i < taken.size(); ++i) {
                if (taken[i] & follow[i]) entry.Possessive = false;
            }
        }
        Follows.push_back(entry);
    }
    return true;
}

// The index in Follows of a repeat node's follow set, or -1.
int32_t Regex::FindFollow(const uint8_t* repeat) const {
    const auto offset = static_cast<uint32_t>(repeat - Program.get());
    const auto found = std::lower_bound(
        Follows.begin(), Follows.end(), offset,
        [](const RepeatFollow& entry, uint32_t value) { return entry.Offset < value; });
    if (found == Follows.end() || found->Offset != offset) return -1;
    return static_cast<int32_t>(found - Follows.begin());
}

}  // namespace regexpr
