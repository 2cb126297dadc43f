// regexpr/memo.hpp: the failure memo of one search, a bit per (recorded node,
// subject position). The scratch of a search owns one, and the matcher clears it when
// it starts recording (see memo_rows.hpp for why a marked pair never needs a second
// visit).
//
// Positions count from where recording started. The bits of 64 positions lie
// together for all nodes, and the table grows to the furthest position marked, so
// that starting costs nothing and the memory a search clears is in proportion to
// the stretch of subject it has worked on, not to the subject after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace regexpr::detail {

// What a mark inside a submatch body stands for beyond a failure (submatch_marks.cpp):
// an outcome, and for a look-around that captures, the record of the slots its body set
// after the mark and the stack height that tells which of them.
struct MemoTag {
    int32_t Outcome = 0;
    int32_t Record = -1;
    size_t Height = 0;
};

class FailureMemo {
  public:
    static constexpr size_t WordBits = 64;

    // Bytes that a table of `rows` nodes over `width` positions needs.
    static int64_t BytesFor(size_t rows, size_t width);

    // Starts recording, with an empty table, for `rows` nodes over at most `width`
    // positions.
    void Start(size_t rows, size_t width);
    void Stop() { Active = false; }
    bool IsActive() const { return Active; }

    // Marks (row, at) and tells whether it was marked before.
    bool TestAndMark(size_t row, size_t at) {
        const size_t index = IndexOf(row, at);
        if (index >= Bits.size()) Grow(at);
        uint64_t& word = Bits[index];
        const uint64_t bit = uint64_t{1} << (at % WordBits);
        const bool marked = (word & bit) != 0;
        word |= bit;
        return marked;
    }

    // The first marked position of a row in [from, to), or `to`. The range must lie
    // within the 64-position word that holds `from`, so one call costs one load.
    size_t FirstMarkedInWord(size_t row, size_t from, size_t to) const;

    // Marks the positions [from, to) of a row.
    void MarkRange(size_t row, size_t from, size_t to);

    // A mark inside the body of a look-around or atomic group can stand for more than a
    // failure of the path that meets it: a tag on the marked positions [from, to) of a
    // row. TagOf is null where there is none.
    void SetTag(size_t row, size_t from, size_t to, const MemoTag& tag);
    const MemoTag* TagOf(size_t row, size_t at) const;

    // Frees the table when it holds more than `bytes`.
    void ReleaseAbove(size_t bytes);

  private:
    size_t IndexOf(size_t row, size_t at) const { return at / WordBits * Rows + row; }
    // Extends the table to hold position `at`.
    void Grow(size_t at);

    std::vector<uint64_t> Bits;
    struct TaggedRange {
        size_t To;
        MemoTag Tag;
    };
    // Keyed by (row, from); the ranges of a row never overlap.
    std::map<std::pair<size_t, size_t>, TaggedRange> Tags;
    size_t Rows = 0;
    size_t MaxWords = 0;
    bool Active = false;
};

}  // namespace regexpr::detail
