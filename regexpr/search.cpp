// regexpr/search.cpp: finding the leftmost match from a position. Search rejects a
// subject that lacks the required literal, then tries positions by one of five
// strategies: a single anchored try, a search for the literal every match
// begins with, the same for a literal that ignores case, a search for the pairs of
// characters the branches of an alternation of literals begin with, or a scan for
// the first-character set.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "regexpr/byte_search.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// The next positions whose character is in the first-character set. One or two
// members are found with memchr, and a set that is one range of values sixteen bytes
// at a time, many times faster than a test per byte; the positions found are the same.
class CandidateScan {
  public:
    CandidateScan(const CompiledPattern& pattern, const char* end)
        : Table(pattern.FirstCharTable),
          Pair(pattern.FirstCharPair),
          Count(pattern.FirstCharCount),
          Range(pattern.FirstCharsRange),
          Low(pattern.FirstRangeLow),
          High(pattern.FirstRangeHigh),
          End(end),
          Hit{nullptr, nullptr} {}

    // The first candidate at or after p, or null.
    const char* Next(const char* p) {
        if (Count == 1) return Find(0, p);
        if (Count == 2) {
            const char* first = Find(0, p);
            const char* second = Find(1, p);
            if (first == nullptr) return second;
            return second != nullptr && second < first ? second : first;
        }
        if (Range) return FindInRange(Low, High, p, End);
        while (p < End && !Table[static_cast<uint8_t>(*p)]) ++p;
        return p < End ? p : nullptr;
    }

  private:
    // The next occurrence of Pair[i] at or after p, remembered until p passes it.
    const char* Find(size_t i, const char* p) {
        if (Hit[i] == End) return nullptr;
        if (Hit[i] == nullptr || Hit[i] < p) {
            const auto* found =
                static_cast<const char*>(std::memchr(p, Pair[i], static_cast<size_t>(End - p)));
            Hit[i] = found != nullptr ? found : End;
        }
        return Hit[i] == End ? nullptr : Hit[i];
    }

    const std::array<bool, 256>& Table;
    const std::array<char, 2>& Pair;
    int32_t Count;
    bool Range;
    uint8_t Low;
    uint8_t High;
    const char* End;
    std::array<const char*, 2> Hit;
};

}  // namespace

bool Matcher::Search(const char* start) {
    const char* const end = InputEnd;
    // Every match holds the required literal at or after its start. Where the next
    // occurrence lies is kept while the tries pass positions before it.
    const std::string_view must = Pattern.MustLiteral();
    const char* mustAt = nullptr;
    if (!must.empty()) {
        mustAt = FindLiteral(must, start, end);
        if (mustAt == nullptr) return false;
    }
    BeginSearchBudget(start);
    Scratch.LoopMarks.resize(Pattern.LoopPassMayBeEmpty() ? Pattern.LoopOffsets.size() : 0);

    if (Pattern.Anchored) return TryMatchAt(start);
    // Every match begins with the whole literal, not only its first character: one
    // search for it finds the candidates that a first-character scan would find and
    // the literal's first test would keep.
    if (Pattern.StartChar != 0) {
        const std::string_view literal = Pattern.StartLiteral();
        return TryWhereFound(start, [&](const char* p) { return FindLiteral(literal, p, end); });
    }
    if (Pattern.CaselessStartOffset != 0 && mustAt == nullptr) {
        const std::string_view literal = Pattern.CaselessStartLiteral();
        return TryWhereFound(start, [&](const char* p) {
            return FindLiteralCaseless(literal, Pattern.FlipTable, p, end);
        });
    }
    // An alternation of a few literals, exact or caseless: a position is tried only
    // where the first two characters of a branch stand, not at every first character
    // of one.
    const size_t pairs = Pattern.StartPairs.size();
    if (pairs != 0 && pairs <= FindPairMax && mustAt == nullptr) {
        return TryWhereFound(start, [&](const char* p) {
            return FindPair(Pattern.StartPairs, Pattern.StartPairsFold, p, end);
        });
    }
    // The end itself is never tried here: an empty match at the very end of the
    // subject is found only by an anchored program.
    CandidateScan candidates(Pattern, end);
    const uint8_t* leadingRun = Pattern.LeadingRun != 0 ? Pattern.At(Pattern.LeadingRun) : nullptr;
    for (const char* p = start; p < end; ++p) {
        p = candidates.Next(p);
        if (p == nullptr) return false;
        if (mustAt != nullptr && p > mustAt) {
            // No start beyond the literal's last occurrence can match; a try at p
            // would have failed and left the slots unset.
            mustAt = FindLiteral(must, p, end);
            if (mustAt == nullptr) {
                Scratch.ClearSlots();
                return false;
            }
        }
        if (TryMatchAt(p)) return true;
        if (leadingRun != nullptr) {
            // Starts inside the leading run that failed at p cannot succeed either.
            const char* at = p;
            const int32_t run = CountRepeat(leadingRun, RepeatMax, at);
            if (run < 0) return false;
            p += run;
        }
    }
    return false;
}

template <typename Find>
bool Matcher::TryWhereFound(const char* start, Find find) {
    bool tried = false;
    for (const char* p = start; p < InputEnd; ++p) {
        p = find(p);
        if (p == nullptr) break;
        if (TryMatchAt(p)) return true;
        tried = true;
    }
    // A search that tried a position leaves the slots unset; one that tried none
    // leaves them as they were. The positions with a first character alone would
    // have been tried.
    if (!tried && CandidateScan(Pattern, InputEnd).Next(start) != nullptr) Scratch.ClearSlots();
    return false;
}

}  // namespace regexpr::detail
