// regexpr/backtrack_tables.cpp: the tables only the backtracking matcher reads, made
// from a finished program by the first search that backtracks: the follow set of every
// simple repeat, the captured leading run and the failure memo's rows.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>
#include <vector>

#include "regexpr/compiled.hpp"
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

// Whether no character the operand of `repeat` takes is in `follow`: only the greatest
// count can then succeed.
bool IsPossessive(const uint8_t* repeat, const CharSet& follow,
                  const std::array<uint8_t, 256>& flip) {
    const uint8_t* operand = RepeatOperand(repeat);
    if (IsBackReference(OpOf(operand))) return false;
    CharSet taken{};
    AddNodeChars(operand, flip, taken);
    // A word of each map at a time, with one branch at the end.
    const CharSetWords takenWords = WordsOf(taken);
    const CharSetWords followWords = WordsOf(follow);
    uint64_t shared = 0;
    for (size_t w = 0; w < takenWords.size(); ++w) shared |= takenWords[w] & followWords[w];
    return shared == 0;
}

// The follow set of every simple repeat (up to FollowRepeatsMax). Trying a count only
// where a follow character stands gives the same matches as trying every count: the
// rest of the program fails at once anywhere else. The repeats are read from the memo's
// rows, which hold every one of them in order with the chain heads. A walk that meets a
// byte no compilation emits gives its repeat no filter: the matcher stops at that byte.
std::vector<RepeatFollow> FindFollows(const CompiledPattern& pattern,
                                      std::span<const uint32_t> rows) {
    std::vector<RepeatFollow> follows;
    const uint8_t* program = pattern.Program();
    const auto repeats =
        static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [program](uint32_t at) {
            return IsSimpleRepeat(OpOf(program + at));
        }));
    if (repeats == 0) return follows;
    NodeMarks marks(static_cast<size_t>(pattern.Size));
    const WalkOptions options{.EndMeansAnything = true, .NodeLimit = FollowWalkNodesMax};
    follows.reserve(std::min(repeats, FollowRepeatsMax));
    for (size_t i = 0; i < rows.size() && follows.size() < FollowRepeatsMax; ++i) {
        const uint8_t* node = program + rows[i];
        if (!IsSimpleRepeat(OpOf(node))) continue;
        const uint8_t* next = Successor(node);
        if (next == nullptr) continue;
        CharSet follow{};
        const WalkEnd end =
            WalkFirstChars(program, next, pattern.FlipTable(), marks, follow, options);
        if (end != WalkEnd::Complete) continue;  // no filter: every count is tried
        follows.push_back(
            {pattern.OffsetOf(node), IsPossessive(node, follow, pattern.FlipTable()), follow});
    }
    return follows;
}

// The possessive simple repeat of single bytes a program begins with, after groups that
// open around it and nothing else (see BacktrackTables::CapturedLeadingRun), or 0. No
// loop may lead back to it or before it: the repeat and the groups are then visited once
// per try, at the try's start.
uint32_t CapturedLeadingRun(const CompiledPattern& pattern,
                            const std::vector<RepeatFollow>& follows, const uint8_t* first) {
    bool grouped = false;
    const uint8_t* node = first;
    while (node != nullptr) {
        const uint8_t op = OpOf(node);
        if (op == ALTERNATIVE && NextInChain(node) == nullptr) {
            node = OperandOf(node);
        } else if (IsGroupOpen(op)) {
            grouped = true;
            node = Successor(node);
        } else if (op == REMARK || op == EMPTY) {
            node = Successor(node);
        } else {
            break;
        }
    }
    if (!grouped || node == nullptr) return 0;
    const uint8_t op = OpOf(node);
    if (!IsSimpleRepeat(op) || (op == BRACES && BracesMax(node) != BracesOpenMax)) return 0;
    const uint8_t operandOp = OpOf(RepeatOperand(node));
    if (IsBackReference(operandOp) || IsCodePointItem(operandOp)) return 0;
    const auto follow = std::lower_bound(
        follows.begin(), follows.end(), pattern.OffsetOf(node),
        [](const RepeatFollow& entry, uint32_t value) { return entry.Offset < value; });
    if (follow == follows.end() || follow->Offset != pattern.OffsetOf(node) || !follow->Possessive)
        return 0;
    // Every start inside the run must be one the search tries: a first character, and
    // in UTF-8 mode none inside a character (0x80 to 0xBF, the third word of a map).
    CharSet taken{};
    AddNodeChars(RepeatOperand(node), pattern.FlipTable(), taken);
    const CharSetWords takenWords = WordsOf(taken);
    const CharSetWords firstWords = WordsOf(pattern.Plan.FirstChars);
    uint64_t outside = 0;
    for (size_t w = 0; w < takenWords.size(); ++w) outside |= takenWords[w] & ~firstWords[w];
    if (outside != 0 || (pattern.Utf8 && takenWords[2] != 0)) return 0;
    const uint32_t offset = pattern.OffsetOf(node);
    for (const LoopNode& loop : pattern.Loops) {
        const uint8_t* target = Successor(pattern.At(loop.Offset));
        if (target == nullptr || pattern.OffsetOf(target) <= offset) return 0;
    }
    return offset;
}

// The one range of bytes the operand of the repeat at `offset` takes, if it is one.
std::optional<std::array<uint8_t, 2>> RangeOfRun(const CompiledPattern& pattern, uint32_t offset) {
    CharSet taken{};
    AddNodeChars(RepeatOperand(pattern.At(offset)), pattern.FlipTable(), taken);
    // One range: as many members as bytes from the lowest to the highest.
    int low = -1;
    int high = -1;
    int members = 0;
    const CharSetWords words = WordsOf(taken);
    for (size_t w = 0; w < words.size(); ++w) {
        if (words[w] == 0) continue;
        const int base = static_cast<int>(w) * 64;
        if (low < 0) low = base + std::countr_zero(words[w]);
        high = base + 63 - std::countl_zero(words[w]);
        members += MembersInWord(words[w]);
    }
    if (low < 0 || members != high - low + 1) return std::nullopt;
    return std::array<uint8_t, 2>{static_cast<uint8_t>(low), static_cast<uint8_t>(high)};
}

}  // namespace

BacktrackTables CompiledPattern::MakeBacktrackTables() const {
    BacktrackTables tables;
    tables.Memo = ChooseMemoRows(Program(), Size, EmptyLoopPasses);
    tables.Follows = FindFollows(*this, tables.Memo.Offsets);
    if (const uint8_t* first = OnlyAlternativeStart())
        tables.CapturedLeadingRun = CapturedLeadingRun(*this, tables.Follows, first);
    if (tables.CapturedLeadingRun != 0)
        tables.LeadingRunRange = RangeOfRun(*this, tables.CapturedLeadingRun);
    return tables;
}

}  // namespace regexpr::detail
