// regexpr/one_pass.cpp: building the one-pass table. A point is where a thread stands
// between bytes: the automaton's start, or the instruction after a byte test. From each
// point the instructions that take no byte are followed in priority order, as the DFA
// follows them; the table exists when no byte class is taken by two of the tests found,
// and no condition stands on the way.
#include "regexpr/one_pass.hpp"

#include <limits>
#include <unordered_map>
#include <utility>

#include "regexpr/nfa.hpp"

namespace regexpr::detail::nfa {

namespace {

class Builder {
  public:
    explicit Builder(const Automaton& automaton) : Code(automaton), Seen(automaton.Code.size(), 0) {
        Out.Classes = automaton.ByteClasses;
        Out.Width = automaton.Slots;
    }

    OnePass Build() {
        // The spare slot's number must fit a move's half word.
        if (Out.Width > std::numeric_limits<uint16_t>::max()) return {};
        if (PointOf(Code.Start) == OnePass::None) return {};
        for (uint32_t point = 0; point < Pcs.size(); ++point) {
            if (!Fill(point)) return {};
        }
        // Points become rows, marked where a match ends, only once every point is filled.
        for (OnePass::Move& move : Out.Moves) {
            if (move.To == OnePass::None) continue;
            const uint32_t to = move.To & OnePass::RowMask;
            move.To = to * Out.Classes | (move.To & OnePass::ManySaves) |
                      (Out.Points[to].Matches ? OnePass::Matching : 0);
        }
        FindLead();
        Out.Built = true;
        return std::move(Out);
    }

  private:
    uint32_t PointOf(uint32_t pc) {
        if (const auto found = Points.find(pc); found != Points.end()) return found->second;
        if (Pcs.size() >= OnePassPointsMax) return OnePass::None;
        const auto point = static_cast<uint32_t>(Pcs.size());
        Points.emplace(pc, point);
        Pcs.push_back(pc);
        Out.Points.emplace_back();
        Out.Moves.resize(Out.Moves.size() + Out.Classes);
        return point;
    }

    uint32_t Keep(const std::vector<uint32_t>& saves) {
        const auto at = static_cast<uint32_t>(Out.SaveLists.size());
        Out.SaveLists.insert(Out.SaveLists.end(), saves.begin(), saves.end());
        return at;
    }

    // Everything the point reaches without a byte, until a Match cuts what has lower
    // priority; false when two tests take one class or a condition stands on the way.
    bool Fill(uint32_t point) {
        ++Stamp;
        bool tested = false;
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> stack;
        stack.push_back({Pcs[point], {}});
        while (!stack.empty()) {
            auto [pc, saves] = std::move(stack.back());
            stack.pop_back();
            for (;;) {
                if (Seen[pc] == Stamp) break;
                Seen[pc] = Stamp;
                const Instruction& instruction = Code.Code[pc];
                if (instruction.Kind == Op::Jump) {
                    pc = instruction.Next;
                    continue;
                }
                if (instruction.Kind == Op::Save) {
                    saves.push_back(instruction.Alt);
                    pc = instruction.Next;
                    continue;
                }
                if (instruction.Kind == Op::Split) {
                    stack.push_back({instruction.Alt, saves});
                    pc = instruction.Next;
                    continue;
                }
                if (instruction.Kind == Op::Assert) return false;
                if (instruction.Kind == Op::Match) {
                    OnePass::Point& here = Out.Points[point];
                    here.Matches = true;
                    here.MatchFirst = !tested;
                    here.MatchSaves = Keep(saves);
                    here.MatchSaveCount = static_cast<uint32_t>(saves.size());
                    return true;  // what remains has lower priority
                }
                if (instruction.Kind == Op::Bytes && !Take(point, instruction, saves)) return false;
                tested = tested || instruction.Kind == Op::Bytes;
                break;
            }
        }
        return true;
    }

    bool Take(uint32_t point, const Instruction& test, const std::vector<uint32_t>& saves) {
        uint32_t to = OnePass::None;
        OnePass::Move made;
        for (uint32_t klass = 0; klass < Out.Classes; ++klass) {
            if (!test.Takes(Code.Representative[klass], Code.Sets)) continue;
            if (to == OnePass::None) {
                to = PointOf(test.Next);
                if (to == OnePass::None) return false;
                made = MoveTo(to, saves);
            }
            OnePass::Move& move = Out.Moves[size_t{point} * Out.Classes + klass];
            if (move.To != OnePass::None) return false;  // two ways on one byte
            move = made;
        }
        return true;
    }

    // The lead stops before a point with two ways on, or none, and before a byte after
    // which a match ends.
    void FindLead() {
        if (Out.Points[0].Matches) return;
        uint32_t row = 0;
        while (Out.LeadRows.size() < OnePassLeadMax) {
            const OnePass::Move* way = nullptr;
            for (uint32_t klass = 0; klass < Out.Classes; ++klass) {
                const OnePass::Move& move = Out.Moves[size_t{row} + klass];
                if (move.To == OnePass::None) continue;
                if (way != nullptr &&
                    (move.To != way->To || move.First != way->First || move.Second != way->Second))
                    return;
                way = &move;
            }
            if (way == nullptr || (way->To & OnePass::Matching)) return;
            const auto offset = static_cast<uint32_t>(Out.LeadRows.size());
            for (const uint32_t slot : SlotsOf(*way)) Out.LeadSaves.push_back({offset, slot});
            Out.LeadRows.push_back(row);
            row = way->To & OnePass::RowMask;
            Out.AfterLead = row;
        }
    }

    // The slots a move sets, the spare one left out.
    std::vector<uint32_t> SlotsOf(const OnePass::Move& move) const {
        if (move.To & OnePass::ManySaves) {
            const uint32_t at = move.First | uint32_t{move.Second} << 16;
            return {Out.SaveLists.begin() + at + 1,
                    Out.SaveLists.begin() + at + 1 + Out.SaveLists[at]};
        }
        std::vector<uint32_t> slots;
        for (const uint16_t slot : {move.First, move.Second})
            if (slot != Out.Width) slots.push_back(slot);
        return slots;
    }

    // The move to `point` that sets `saves`; the point becomes a row once all are known.
    OnePass::Move MoveTo(uint32_t point, const std::vector<uint32_t>& saves) {
        const auto spare = static_cast<uint16_t>(Out.Width);
        if (saves.size() <= 2) {
            return {point, saves.empty() ? spare : static_cast<uint16_t>(saves[0]),
                    saves.size() < 2 ? spare : static_cast<uint16_t>(saves[1])};
        }
        const auto at = static_cast<uint32_t>(Out.SaveLists.size());
        Out.SaveLists.push_back(static_cast<uint32_t>(saves.size()));
        Out.SaveLists.insert(Out.SaveLists.end(), saves.begin(), saves.end());
        return {point | OnePass::ManySaves, static_cast<uint16_t>(at & 0xFFFF),
                static_cast<uint16_t>(at >> 16)};
    }

    const Automaton& Code;
    OnePass Out;
    std::unordered_map<uint32_t, uint32_t> Points;  // pc -> point
    std::vector<uint32_t> Pcs;                      // point -> pc
    std::vector<uint32_t> Seen;
    uint32_t Stamp = 0;
};

}  // namespace

OnePass BuildOnePass(const Automaton& automaton) {
    return Builder(automaton).Build();
}

}  // namespace regexpr::detail::nfa
