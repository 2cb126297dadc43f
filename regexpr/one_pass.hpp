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
    // Matching when a match ends there; or None. The slots it sets are in SaveLists.
    static constexpr uint32_t None = ~uint32_t{0};
    static constexpr uint32_t Matching = uint32_t{1} << 31;
    // Saves: where the slots it sets begin in SaveLists, shifted past their count. Eight
    // bytes a move, so that a run reads one small word per byte.
    static constexpr uint32_t SaveCountBits = 8;
    static constexpr uint32_t SaveCountMask = (uint32_t{1} << SaveCountBits) - 1;
    struct Move {
        uint32_t To = None;
        uint32_t Saves = 0;
    };
    std::vector<Move> Moves;
    std::vector<uint32_t> SaveLists;  // slot numbers
};

// The one-pass table of `automaton`, or one not Built when some byte leaves two ways or
// a condition must be tested on the way.
OnePass BuildOnePass(const Automaton& automaton);

// The match that starts at `from`, by the backtracker's priorities: its end, or null;
// `slots` (two per group and two for the whole match) hold its captures, `work` as many
// as scratch. `reached`, when given, is where the run stopped.
inline const char* RunOnePass(const OnePass& table, const std::array<uint8_t, 256>& classes,
                              const char* from, const char* end, const char** slots,
                              const char** work, size_t width, const char** reached = nullptr) {
    std::fill(work, work + width, nullptr);
    work[0] = from;
    const char* found = nullptr;
    uint32_t row = 0;
    bool matches = table.Points[0].Matches;
    const char* p = from;
    for (;; ++p) {
        if (matches) {
            const OnePass::Point& here = table.Points[row / table.Classes];
            std::copy(work, work + width, slots);
            for (uint32_t i = 0; i < here.MatchSaveCount; ++i)
                slots[table.SaveLists[here.MatchSaves + i]] = p;
            slots[1] = p;
            found = p;
            if (here.MatchFirst) break;
        }
        if (p == end) break;
        const OnePass::Move& move = table.Moves[size_t{row} + classes[static_cast<uint8_t>(*p)]];
        if (move.To == OnePass::None) break;
        if (const uint32_t count = move.Saves & OnePass::SaveCountMask; count != 0) {
            const uint32_t* const saves =
                table.SaveLists.data() + (move.Saves >> OnePass::SaveCountBits);
            for (uint32_t i = 0; i < count; ++i) work[saves[i]] = p;
        }
        row = move.To & ~OnePass::Matching;
        matches = (move.To & OnePass::Matching) != 0;
    }
    if (reached != nullptr) *reached = p;
    return found;
}

}  // namespace regexpr::detail::nfa
