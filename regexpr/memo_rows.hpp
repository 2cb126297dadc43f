// regexpr/memo_rows.hpp: which nodes of a program the failure memo records. Works on
// program bytes alone: the compiler chooses the rows once, the compiled pattern keeps
// them, the matcher reads them.
//
// In a program without back-references, whether the rest of the program matches from
// a node at a position depends on that pair alone: capture slots are only read by
// back-references, and the one other rule that looks back (a loop pass that consumed
// nothing is not looped again) never fires, because every loop body consumes a
// character on every pass (error 106 refuses the other bodies, and only a
// back-reference can match empty while its piece claims otherwise). So once the
// matcher has entered a pair, entering it again cannot succeed: either the first
// visit failed, or it is still running, which would need a cycle through the program
// that consumed nothing. Cutting such paths keeps the first-path result, every capture
// included. The matcher enters a pair in one step: a chain head in EnterChain, a
// simple repeat in EnterRepeat (through MemoRepeat); both consult the memo before
// they push a frame.
//
// The extended dialect keeps the argument. Its assertions (\b, \B, \Z, ^ and $ at line
// ends) read the subject around the position and nothing else; a lazy quantifier is a
// chain whose way out comes first, a chain head like any other; braces over a group
// are copies of the group, nested options and a loop, so more nodes of the same
// kinds; NOMATCH fails wherever it is. What it adds that breaks the argument is a loop
// body that can match the empty string: there the rule on passes that consumed
// nothing fires, and it reads where the last pass ended. Such a program is not
// memoizable, as one with a back-reference is not, and runs under the step limit.
//
// Look-arounds and atomic groups run their body as a match of its own, which ends at the
// body's SUBMATCHEND and then goes on without the body's choice points. Inside a body
// the argument holds in the body's own terms: how the body goes on from a pair depends
// on that pair alone (a look-behind's STEPBACK moves by a fixed width), so a pair from
// which every path failed to reach the body's end never needs a second visit, whatever
// the position the body began at. A pair on the path by which a body matched did not
// fail in those terms, and what it stands for depends on the body: after an atomic
// group commits, a later visit that comes to the pair would commit the same way and
// fail as this one did once the rest fails; after a look-around's body matched, a later
// visit that comes to the pair matches too, with the same groups after it. So the
// matcher logs the marks it makes inside a body with the path that made them, and
// settles each when that path ends: as a plain failure, as a failure of the visits of
// the atomic groups around it, or as a match of its look-around (submatch_marks.cpp).
// A later visit that meets a settled pair takes its outcome at once. Every pair is thus
// walked at most once per search, as elsewhere, and the body's first match, with its
// groups, is the one found without the memo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace regexpr::detail {

// The recorded nodes, each a row of the memo: the head of every chain of alternatives
// (every loop passes one, so every cycle of the program is cut) and every simple
// repeat (where paths fan out over many positions).
struct MemoRows {
    std::vector<uint32_t> Offsets;  // sorted program offsets of the recorded nodes
    bool Memoizable = false;        // false with a back-reference or an empty loop pass

    // The row of the recorded node at `offset`.
    size_t RowOf(uint32_t offset) const;
};

// Chooses the recorded nodes of a compiled program (byte 0 is the magic byte);
// `emptyLoopPasses` says that a loop body of the program can match the empty string.
MemoRows ChooseMemoRows(const uint8_t* program, int32_t size, bool emptyLoopPasses);

// The same choice made node by node, for a scan of the program that reads the nodes
// for more than the memo: Visit every node in the order they lie, then take Rows.
class MemoRowsScan {
  public:
    MemoRowsScan(const uint8_t* program, int32_t size, bool emptyLoopPasses);
    MemoRowsScan(const MemoRowsScan&) = delete;
    MemoRowsScan& operator=(const MemoRowsScan&) = delete;
    void Visit(int32_t at);
    MemoRows Rows() && { return std::move(Chosen); }

  private:
    // One mark per program byte: the later members of chains. On the stack for
    // programs of up to InlineBits bytes (most are far smaller), so that choosing the
    // rows allocates only for the rows themselves.
    static constexpr size_t WordBits = 64;
    static constexpr size_t InlineBits = 2048;
    void Mark(size_t at) { Words[at / WordBits] |= uint64_t{1} << (at % WordBits); }
    bool Marked(size_t at) const { return ((Words[at / WordBits] >> (at % WordBits)) & 1) != 0; }
    void Add(int32_t at);

    const uint8_t* Program;
    MemoRows Chosen;
    std::array<uint64_t, InlineBits / WordBits> Inline;
    std::vector<uint64_t> Heap;
    uint64_t* Words = Inline.data();
};

}  // namespace regexpr::detail
