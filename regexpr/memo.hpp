// regexpr/memo.hpp: the failure memo of one search, a bit per (recorded node,
// subject position). Exports FailureMemo; the scratch of a search owns one, and the
// matcher clears it when it starts recording (see memo_rows.hpp for why a marked
// pair never needs a second visit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace regexpr::detail {

class FailureMemo {
  public:
    static constexpr size_t WordBits = 64;

    // Bytes that a table of `rows` nodes over `width` positions needs.
    static int64_t BytesFor(size_t rows, size_t width);

    // Clears a table of `rows` x `width` bits and starts recording.
    void Start(size_t rows, size_t width);
    void Stop() { Active = false; }
    bool IsActive() const { return Active; }

    // Marks (row, at) and tells whether it was marked before.
    bool TestAndMark(size_t row, size_t at) {
        uint64_t& word = Bits[row * WordsPerRow + at / WordBits];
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

    // Frees the table when it holds more than `bytes`.
    void ReleaseAbove(size_t bytes);

  private:
    std::vector<uint64_t> Bits;
    size_t WordsPerRow = 0;
    bool Active = false;
};

}  // namespace regexpr::detail
