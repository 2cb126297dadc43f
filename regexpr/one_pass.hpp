// regexpr/one_pass.hpp: the one-pass matcher, for automata where every byte leaves a
// match at most one way to go on: a table from each point between bytes and each byte
// class to the next point and the capture slots set on the way. One pass over a match
// reads all its groups, with no thread list and no stack. Built with the automaton,
// immutable.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace regexpr::detail::nfa {

struct Automaton;

// The most points a one-pass table holds: past it, the table's rows (one per point and
// byte class) cost more memory than the matchers it saves are worth.
inline constexpr size_t OnePassPointsMax = 512;

struct OnePass {
    bool Built = false;
    uint32_t Classes = 0;
    // Per point: the slots a match ending here sets (an index into SaveLists, then a
    // count), whether it matches here, and whether that match outranks going on.
    struct Point {
        uint32_t MatchSaves = 0;
        uint32_t MatchSaveCount = 0;
        bool Matches = false;
        bool MatchFirst = false;
    };
    std::vector<Point> Points;
    // Per point and class: the next point's row in Moves (its index times Classes), with
    // Matching when a match ends there and ManySaves when it sets more than two slots; or
    // None. Every slot a move sets takes the position before its byte, so their order
    // does not matter: First and Second are two of them (Width, a slot of the work space
    // no match reads, where there are fewer), or with ManySaves the halves of an index
    // into SaveLists, where their count and then they stand. Eight bytes a move, and no
    // branch on the common ones.
    static constexpr uint32_t None = ~uint32_t{0};
    static constexpr uint32_t Matching = uint32_t{1} << 31;
    static constexpr uint32_t ManySaves = uint32_t{1} << 30;
    static constexpr uint32_t RowMask = ManySaves - 1;
    struct Move {
        uint32_t To = None;
        uint16_t First = 0;
        uint16_t Second = 0;
    };
    std::vector<Move> Moves;
    uint32_t Width = 0;               // the slots of a match; the work space holds one more
    std::vector<uint32_t> SaveLists;  // slot numbers

    // The lead: the bytes every match begins with where each point has one way on,
    // whatever the byte, and no match ends. Its bytes are tested apart, each by the row
    // of its own offset, so the tests need not wait for each other; the slots they set
    // stand at known offsets, and the run goes on from the row after them.
    std::vector<uint32_t> LeadRows;  // the row before each byte of the lead
    struct LeadSave {
        uint32_t Offset;
        uint32_t Slot;
    };
    std::vector<LeadSave> LeadSaves;
    uint32_t AfterLead = 0;  // the row after the lead
};

// The longest lead a table keeps: a longer one saves no more than the run's first
// bytes after it cost.
inline constexpr size_t OnePassLeadMax = 64;

// The one-pass table of `automaton`, or one not Built when some byte leaves two ways or
// a condition must be tested on the way.
OnePass BuildOnePass(const Automaton& automaton);

// The match that starts at `from`, by the backtracker's priorities: its end, or null;
// `starts` and `ends` (table.Width / 2 of each: the whole match, then each group) hold
// its captures, written only where a match ends, `work` (table.Width + 1) is scratch.
// `reached`, when given, is where the run stopped.
inline const char* RunOnePass(const OnePass& table, const std::array<uint8_t, 256>& classes,
                              const char* from, const char* end, const char** starts,
                              const char** ends, const char** work,
                              const char** reached = nullptr) {
    const size_t width = table.Width;
    std::fill(work, work + width, nullptr);
    work[0] = from;
    const char* found = nullptr;
    const OnePass::Move* const moves = table.Moves.data();
    const uint32_t* const lists = table.SaveLists.data();
    uint32_t row = 0;
    bool matches = table.Points[0].Matches;
    const char* p = from;
    if (const size_t lead = table.LeadRows.size();
        lead != 0 && static_cast<size_t>(end - from) >= lead) {
        for (size_t i = 0; i < lead; ++i) {
            if (moves[table.LeadRows[i] + classes[static_cast<uint8_t>(from[i])]].To ==
                OnePass::None) {
                if (reached != nullptr) *reached = from + i;
                return nullptr;
            }
        }
        for (const OnePass::LeadSave& save : table.LeadSaves) work[save.Slot] = from + save.Offset;
        row = table.AfterLead;
        matches = false;
        p = from + lead;
    }
    for (;; ++p) {
        if (matches) {
            const OnePass::Point& here = table.Points[row / table.Classes];
            for (size_t n = 0; n < width / 2; ++n) {
                starts[n] = work[2 * n];
                ends[n] = work[2 * n + 1];
            }
            for (uint32_t i = 0; i < here.MatchSaveCount; ++i) {
                const uint32_t slot = lists[here.MatchSaves + i];
                ((slot & 1) != 0 ? ends : starts)[slot / 2] = p;
            }
            ends[0] = p;
            found = p;
            if (here.MatchFirst) break;
        }
        if (p == end) break;
        const OnePass::Move move = moves[size_t{row} + classes[static_cast<uint8_t>(*p)]];
        if (move.To == OnePass::None) break;
        if (move.To & OnePass::ManySaves) [[unlikely]] {
            const uint32_t* const list = lists + (move.First | uint32_t{move.Second} << 16);
            for (uint32_t i = 1; i <= list[0]; ++i) work[list[i]] = p;
        } else {
            work[move.First] = p;
            work[move.Second] = p;
        }
        row = move.To & OnePass::RowMask;
        matches = (move.To & OnePass::Matching) != 0;
    }
    if (reached != nullptr) *reached = p;
    return found;
}

}  // namespace regexpr::detail::nfa
