// regexpr/search_plan.hpp: how a search finds the places where a match may begin. The
// plan is chosen once per compiled pattern and never changes; a SearchCursor walks it
// over one subject and holds what that one search remembers between candidates.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/byte_search.hpp"
#include "regexpr/literal_set.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

// Where a search tries positions; each kind finds every position where a match can
// begin. The choice is made in this order (see ChooseSearchPlan).
enum class StartKind : uint8_t {
    Anchored,         // the search's start alone, even at the end of the subject
    Literal,          // where the LITERAL every match begins with occurs
    CaselessLiteral,  // where the LITERALCI (two or more characters) every match begins with
                      // occurs; never under a required literal
    Pairs,            // where the first two characters of a branch of an alternation of
                      // literals stand; never under a required literal
    LiteralSet,       // where the literal one of the branches of an alternation begins
                      // with occurs, for more than Pairs takes; never under a required
                      // literal
    OffsetBytes,      // where one of a few rare bytes stands at a fixed distance after a
                      // first character, with room for every match's fixed-width
                      // beginning before the end, while the required literal is still ahead
    FirstChars,       // where a first character stands, while the required literal is
                      // still ahead
};

// How the first-character set is scanned: memchr for one or two members, sixteen bytes
// at a time for one range of values, else a test of the set's bit for each byte. Each
// finds the same places.
enum class CharScan : uint8_t { Nothing, One, Two, Range, Table };

// The most offsets from the start of a match whose bytes the analysis records: enough to
// reach a date-time's separators (':' 16 bytes in) and a UUID's, and small enough that
// the sets, 32 bytes each, stay a kilobyte on a compilation's stack.
inline constexpr uint32_t OffsetSetsMax = 32;

// The bytes that can stand at each offset from the start of every match: a match takes
// at least Width bytes, the one at offset i from Sets[i]. Sets from Width on are unused,
// and left as they are: FindOffsetSets clears a set only when it first reaches it, so
// that the kilobyte is not zeroed for a beginning of a few bytes.
struct OffsetSets {
    std::array<program::CharSet, OffsetSetsMax> Sets;
    uint32_t Width = 0;
};

// What the analysis of a finished program knows of how every match begins: the plan is
// chosen from it (see ChooseSearchPlan).
struct StartFacts {
    program::CharSet FirstChars{};
    bool Anchored = false;                   // the only alternative begins with LINEBEGIN
    std::string_view Literal;                // the LITERAL the only alternative begins with
    std::string_view CaselessLiteral;        // the same for a LITERALCI of two or more characters
    std::vector<std::array<char, 2>> Pairs;  // see SearchPlan::Pairs
    uint8_t PairsFold = 0;
    // The literal each branch of the first alternation begins with, as Pairs; empty
    // when a branch begins otherwise.
    std::vector<LiteralKey> Keys;
    std::string_view MustLiteral;  // in every match at or after its start
    uint32_t LeadingRun = 0;       // see SearchPlan::LeadingRun
    bool MatchesEmpty = false;     // see SearchPlan::MatchesEmpty
    OffsetSets Offsets;            // of the fixed-width beginning of every match
};

// How a search of one compiled pattern finds its candidates. Each field says which
// kinds read it; the others leave it empty.
struct SearchPlan {
    StartKind Kind = StartKind::FirstChars;
    CharScan Scan = CharScan::Nothing;
    // The extended dialect's program can match the empty string, and so matches at
    // the start of any stretch of bytes a search is given, the end included.
    bool MatchesEmpty = false;

    // The characters a match can begin with: bit c % 8 of byte c / 8 marks c. Read by
    // FirstChars, and where a search of another kind tried nothing (EndsUnset).
    program::CharSet FirstChars{};
    std::array<char, 2> Chars{};  // the members, for One and Two
    uint8_t RangeLow = 0;         // the members, for Range
    uint8_t RangeHigh = 0;

    std::string Literal;  // for Literal and CaselessLiteral
    // The case flip, for CaselessLiteral alone: the compiled pattern's table, shared
    // with the copies of the plan that a pattern's hints hand out.
    std::shared_ptr<const CaseFlips> Flip;
    // For Pairs: the first two characters of every match, one pair per distinct
    // beginning, sorted, at most FindPairMax of them. PairsFold is CaseBit when a
    // LITERALCI is among the branches: every character of the pairs then has it set,
    // and so must a subject byte before the two are compared.
    std::vector<std::array<char, 2>> Pairs;
    uint8_t PairsFold = 0;
    // For LiteralSet: the branches' literals. Shared by the copies of the plan, built
    // by the first search that reads them, and never changed once built.
    std::shared_ptr<const LazyLiteralSet> Literals;

    // For OffsetBytes: every match takes at least OffsetWidth bytes. The scan looks for
    // Rare, the rarest of the small sets at fixed offsets, and with it for Second, the
    // next rarest, when that is small too; at each place it finds, a first character
    // must stand, and a member of ConfirmSet at ConfirmOffset (0: no such test), the next
    // rarest set when it is too large to scan for.
    OffsetProbe Rare;
    OffsetProbe Second;
    uint32_t OffsetWidth = 0;
    uint32_t ConfirmOffset = 0;
    program::CharSet ConfirmSet{};

    // A literal every match holds at or after its start; empty when none is known. A
    // subject that lacks it is not searched at all.
    std::string MustLiteral;
    // For FirstChars: the offset of the operand of the unbounded repeat of one character
    // the program begins with, 0 when none. After a failed try at p, every start inside
    // the run that begins at p would reach only end positions already tried from p, with
    // the same empty captures, so the search steps over the run.
    uint32_t LeadingRun = 0;

    // Whether a match may begin with c.
    bool FirstCharHas(char c) const {
        return program::BitmapHas(FirstChars.data(), static_cast<uint8_t>(c));
    }
    // The first character at or after p, before end, that may begin a match, or null.
    // Inline: the search calls it for every candidate.
    const char* ScanFirstChars(const char* p, const char* end) const;
};

inline const char* SearchPlan::ScanFirstChars(const char* p, const char* end) const {
    switch (Scan) {
        case CharScan::Nothing:
            return nullptr;
        case CharScan::One:
            return static_cast<const char*>(std::memchr(p, Chars[0], static_cast<size_t>(end - p)));
        case CharScan::Two: {
            // The second search stops at the first one's find: it cannot be nearer past it.
            const auto* first =
                static_cast<const char*>(std::memchr(p, Chars[0], static_cast<size_t>(end - p)));
            const char* before = first != nullptr ? first : end;
            const auto* second =
                static_cast<const char*>(std::memchr(p, Chars[1], static_cast<size_t>(before - p)));
            return second != nullptr ? second : first;
        }
        case CharScan::Range:
            return FindInRange(RangeLow, RangeHigh, p, end);
        case CharScan::Table:
            break;
    }
    while (p < end && !FirstCharHas(*p)) ++p;
    return p < end ? p : nullptr;
}

// The plan for `facts` into `plan`, which is as a SearchPlan is built: the compiled
// pattern's own, so that its tables are not built in one place and copied to another.
// `flip` is the case flip of the compilation. Ignores facts.Offsets: see
// ChooseOffsetBytes.
void ChooseSearchPlan(const StartFacts& facts, const std::shared_ptr<const CaseFlips>& flip,
                      SearchPlan& plan);

// Whether ChooseOffsetBytes may change `plan`: only a scan for first characters or for
// a one-byte literal, never for a program that can match the empty string, whose
// beginning has no width. The analysis finds the offset sets only then.
bool OffsetScanMayReplace(const SearchPlan& plan);

// Turns the plan that ChooseSearchPlan chose into an OffsetBytes one when the rarest
// small set at a fixed offset of `offsets` is plainly rarer than what the plan scans for.
void ChooseOffsetBytes(const OffsetSets& offsets, SearchPlan& plan);

// One search's walk over the candidates of a plan in [start, end).
class SearchCursor {
  public:
    SearchCursor(const SearchPlan& plan, const char* start, const char* end)
        : Plan(plan), Start(start), End(end) {}

    // Looks for the required literal: false when the subject lacks it from start on,
    // and no position need be tried.
    bool Open() {
        if (Plan.MustLiteral.empty()) return true;
        MustAt = FindLiteral(Plan.MustLiteral, Start, End);
        return MustAt != nullptr;
    }

    // The first place at or after p (start <= p < end) where a match may begin, or
    // null when none is left. After Open.
    const char* Next(const char* p) {
        switch (Plan.Kind) {
            case StartKind::Anchored:
                return p == Start ? p : nullptr;
            case StartKind::Literal:
                return FindLiteral(Plan.Literal, p, End);
            case StartKind::CaselessLiteral:
                return FindLiteralCaseless(Plan.Literal, *Plan.Flip, p, End);
            case StartKind::Pairs:
                return FindPair(Plan.Pairs, Plan.PairsFold, p, End);
            case StartKind::LiteralSet:
                return NextOfSet(p);
            case StartKind::OffsetBytes:
                return PassGate(NextAtOffsets(p));
            case StartKind::FirstChars:
                break;
        }
        return PassGate(ScanFirstChars(p));
    }

    // Where the required literal was last found (null when there is none): no match
    // that begins before it lies wholly before it.
    const char* RequiredAt() const { return MustAt; }

    // Whether a search that ended here without a match must unset the slots, as the
    // tries a search by first characters alone would have made: a search that tried a
    // position leaves the slots unset, one that tried none leaves them as they were.
    bool EndsUnset(bool tried) const;

  private:
    // A key folded with the case of a caseless one may stand where no first character
    // does, which a search must not try.
    const char* NextOfSet(const char* p) const {
        for (;; ++p) {
            p = Plan.Literals->Find(p, End);
            if (p == nullptr || Plan.FirstCharHas(*p)) return p;
        }
    }

    // A place found where the first character or the confirming set is missing is
    // passed; one too near the end for a match is no candidate.
    const char* NextAtOffsets(const char* p) const {
        if (End - p < static_cast<ptrdiff_t>(Plan.OffsetWidth)) return nullptr;
        const char* const last = End - Plan.OffsetWidth;
        for (;; ++p) {
            p = FindAtOffsets(Plan.Rare, Plan.Second, p, last);
            if (p == nullptr) return nullptr;
            if (Plan.FirstCharHas(*p) &&
                (Plan.ConfirmOffset == 0 ||
                 program::BitmapHas(Plan.ConfirmSet.data(),
                                    static_cast<uint8_t>(p[Plan.ConfirmOffset]))))
                return p;
        }
    }

    // Past the required literal's last occurrence no start can match: a try there
    // would fail. Where it next occurs is kept while the tries pass places before it.
    const char* PassGate(const char* p) {
        if (p == nullptr || MustAt == nullptr || p <= MustAt) return p;
        MustAt = FindLiteral(Plan.MustLiteral, p, End);
        GateClosed = MustAt == nullptr;
        return GateClosed ? nullptr : p;
    }

    const char* ScanFirstChars(const char* p) {
        switch (Plan.Scan) {
            case CharScan::One:
                return Remembered(0, p);
            case CharScan::Two: {
                const char* first = Remembered(0, p);
                const char* second = Remembered(1, p);
                if (first == nullptr) return second;
                return second != nullptr && second < first ? second : first;
            }
            default:
                return Plan.ScanFirstChars(p, End);
        }
    }

    // The next occurrence of Chars[i] at or after p, remembered until p passes it.
    const char* Remembered(size_t i, const char* p) {
        if (Hit[i] == End) return nullptr;
        if (Hit[i] == nullptr || Hit[i] < p) {
            const auto* found = static_cast<const char*>(
                std::memchr(p, Plan.Chars[i], static_cast<size_t>(End - p)));
            Hit[i] = found != nullptr ? found : End;
        }
        return Hit[i] == End ? nullptr : Hit[i];
    }

    const SearchPlan& Plan;
    const char* const Start;
    const char* const End;
    const char* MustAt = nullptr;
    bool GateClosed = false;
    std::array<const char*, 2> Hit{nullptr, nullptr};
};

}  // namespace regexpr::detail
