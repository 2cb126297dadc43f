// regexpr/hints.cpp: what the compiler derives from a finished program for the search.
// Exports ComputeHints (the last step of a compilation): the first characters, the
// pairs that begin an alternation of literals, the follow sets of the simple repeats,
// and the offsets of the LOOPBACK nodes for the matcher's empty-pass guard.
#include <algorithm>
#include <cstring>

#include "regexpr/compiler.hpp"
#include "regexpr/first_chars.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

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

// The distinct pairs of characters that begin the branches of the alternation whose
// chain starts at `chain`, folded when a branch ignores case (see StartPairs); none
// when a branch does not begin with a literal of two or more characters, or when the
// case flip of one of those characters changes more than CaseBit.
void ComputeStartPairs(const uint8_t* chain, CompiledPattern& out) {
    std::vector<std::array<char, 2>> pairs;
    bool folded = false;
    for (const uint8_t* alternative = chain; alternative != nullptr;
         alternative = NextInChain(alternative)) {
        const uint8_t* branch = OperandOf(alternative);
        if (OpOf(branch) != LITERAL && OpOf(branch) != LITERALCI) return;
        const uint8_t* text = TextOf(branch);
        if (text[0] == 0 || text[1] == 0) return;
        if (OpOf(branch) == LITERALCI) {
            for (const uint8_t c : {text[0], text[1]}) {
                if (((c ^ out.FlipTable[c]) & ~CaseBit) != 0) return;
            }
            folded = true;
        }
        pairs.push_back({static_cast<char>(text[0]), static_cast<char>(text[1])});
    }
    // An exact pair folded is still found where it stands, with a few more tries.
    if (folded) {
        for (auto& pair : pairs) {
            for (char& c : pair) c = static_cast<char>(static_cast<uint8_t>(c) | CaseBit);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    out.StartPairs = std::move(pairs);
    out.StartPairsFold = folded ? CaseBit : 0;
}

bool ComputeFollows(CompiledPattern& out);

}  // namespace

bool ComputeHints(CompiledPattern& out, int topFlags) {
    const uint8_t* program = out.Program();
    const auto size = static_cast<size_t>(out.Size);
    {
        NodeMarks marks(size);
        if (WalkFirstChars(program, program + 1, out.FlipTable, marks, out.FirstChars, {}) ==
            WalkEnd::Corrupt) {
            return false;
        }
    }
    UnpackBitmap(out.FirstChars, out.FirstCharTable);
    out.FirstCharCount = 0;
    for (int c = 0; c < 256 && out.FirstCharCount < 3; ++c) {
        if (!out.FirstCharTable[static_cast<size_t>(c)]) continue;
        if (out.FirstCharCount < 2)
            out.FirstCharPair[static_cast<size_t>(out.FirstCharCount)] = static_cast<char>(c);
        ++out.FirstCharCount;
    }
    // Sets such as the digits or the lower-case letters are one range of values, which
    // the search scans for sixteen bytes at a time.
    const auto member = [&out](int c) { return out.FirstCharTable[static_cast<size_t>(c)]; };
    int low = 0;
    while (low < 256 && !member(low)) ++low;
    int high = low;
    while (high + 1 < 256 && member(high + 1)) ++high;
    int after = high + 1;
    while (after < 256 && !member(after)) ++after;
    if (out.FirstCharCount > 2 && after == 256) {
        out.FirstCharsRange = true;
        out.FirstRangeLow = static_cast<uint8_t>(low);
        out.FirstRangeHigh = static_cast<uint8_t>(high);
    }

    const uint8_t* top = program + 1;
    // Every match begins as one of the alternatives of the first chain of two or more
    // that the program reaches through nothing but single alternatives and groups that
    // open, none of which consumes a character. (A quantifier would stand before such
    // a group, and one alternative that begins with a literal has its start literal.)
    for (const uint8_t* node = top; node != nullptr;) {
        if (OpOf(node) == ALTERNATIVE) {
            if (NextInChain(node) != nullptr) {
                ComputeStartPairs(node, out);
                break;
            }
            node = OperandOf(node);
        } else if (IsGroupOpen(OpOf(node))) {
            node = Successor(node);
        } else {
            break;
        }
    }
    const uint8_t* afterTop = Successor(top);
    if (afterTop != nullptr && OpOf(afterTop) == PROGEND) {
        const uint8_t* first = OperandOf(top);
        if (OpOf(first) == LITERAL) {
            out.StartChar = TextOf(first)[0];
            out.StartOffset = out.OffsetOf(TextOf(first));
            out.StartLength =
                static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(TextOf(first))));
        } else if (OpOf(first) == LITERALCI) {
            // One character is found as well by the first-character scan.
            const size_t length = std::strlen(reinterpret_cast<const char*>(TextOf(first)));
            if (length >= 2) {
                out.CaselessStartOffset = out.OffsetOf(TextOf(first));
                out.CaselessStartLength = static_cast<uint32_t>(length);
            }
        } else if (OpOf(first) == LINEBEGIN) {
            out.Anchored = true;
        }
        // A program that begins with an unbounded repeat of one character: after a
        // failed try at p, every start inside the run that begins at p would reach
        // only end positions already tried from p, with the same empty captures, so
        // the search may step over the run.
        const uint8_t op = OpOf(first);
        if (IsSimpleRepeat(op) && (op != BRACES || BracesMax(first) == BracesOpenMax)) {
            const uint8_t* operand = RepeatOperand(first);
            if (!IsBackReference(OpOf(operand))) out.LeadingRun = out.OffsetOf(operand);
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
                    out.MustOffset = out.OffsetOf(TextOf(node));
                    out.MustLength = static_cast<uint32_t>(length);
                }
            }
        }
    }

    // Nodes lie one after another, each operand inside its node, so a linear scan
    // meets every LOOPBACK.
    for (int32_t at = 1; at < out.Size;) {
        const uint8_t* node = program + at;
        if (OpOf(node) == LOOPBACK) out.LoopOffsets.push_back(static_cast<uint32_t>(at));
        at += NodeSpan(node);
    }
    return ComputeFollows(out);
}

namespace {

// The follow set of every simple repeat (up to FollowRepeatsMax). Trying a count only
// where a follow character stands gives the same matches as trying every count: the
// rest of the program fails at once anywhere else. Where the operand's characters and
// the follow set are disjoint, only the greatest count can succeed.
bool ComputeFollows(CompiledPattern& out) {
    const uint8_t* program = out.Program();
    NodeMarks marks(static_cast<size_t>(out.Size));
    const WalkOptions options{.EndMeansAnything = true, .NodeLimit = FollowWalkNodesMax};
    for (int32_t at = 1; at < out.Size && out.Follows.size() < FollowRepeatsMax;) {
        const uint8_t* node = program + at;
        at += NodeSpan(node);
        if (!IsSimpleRepeat(OpOf(node))) continue;
        const uint8_t* next = Successor(node);
        if (next == nullptr) continue;
        CharSet follow{};
        const WalkEnd end = WalkFirstChars(program, next, out.FlipTable, marks, follow, options);
        if (end == WalkEnd::Corrupt) {
            return false;
        }
        if (end == WalkEnd::Anything) continue;  // no filter: every count is tried
        RepeatFollow entry{out.OffsetOf(node), false, follow};
        const uint8_t* operand = RepeatOperand(node);
        if (!IsBackReference(OpOf(operand))) {
            CharSet taken{};
            AddNodeChars(operand, out.FlipTable, taken);
            entry.Possessive = true;
            for (size_t i = 0; i < taken.size(); ++i) {
                if (taken[i] & follow[i]) entry.Possessive = false;
            }
        }
        out.Follows.push_back(entry);
    }
    return true;
}

}  // namespace

}  // namespace regexpr::detail
