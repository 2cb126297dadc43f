// regexpr/pike_vm.hpp: the Pike VM, the capture engine whose memory is bounded by the
// automaton, not the subject: every thread advances over the subject in step, in the
// order of its priority, and a thread that reaches an instruction another reached first
// at the same position is dropped, so the first to match is the backtracker's match.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "regexpr/nfa.hpp"

namespace regexpr::detail {

// The threads at one position: their instructions in priority order, the capture slots
// of each, and a mark per instruction of the last position that reached it.
class ThreadList {
  public:
    void Prepare(size_t instructions, size_t slots);
    void Clear() {
        Count = 0;
        ++Stamp;
        if (!SeenWithLoops.empty()) SeenWithLoops.clear();
    }
    // Whether `pc` is reached here for the first time. A thread's own instructions (byte
    // tests, Match) are one whatever loops the path passed; others are told apart by them.
    bool Visit(uint32_t pc, uint32_t loops, nfa::Op kind) {
        if (loops != 0 && kind != nfa::Op::Bytes && kind != nfa::Op::Match)
            return SeenWithLoops.insert(pc | uint64_t{loops} << 32).second;
        if (Seen[pc] == Stamp) return false;
        Seen[pc] = Stamp;
        return true;
    }
    void Add(uint32_t pc, const char* const* slots);
    size_t Size() const { return Count; }
    uint32_t Pc(size_t i) const { return Pcs[i]; }
    const char** Slots(size_t i) { return SlotStore.data() + i * Width; }

  private:
    std::vector<uint32_t> Pcs;
    std::vector<uint32_t> Seen;
    std::unordered_set<uint64_t> SeenWithLoops;
    std::vector<const char*> SlotStore;
    size_t Width = 0;
    size_t Count = 0;
    uint32_t Stamp = 1;
};

// What the Pike VM reuses between searches.
struct PikeScratch {
    ThreadList Current;
    ThreadList Next;
    std::vector<const char*> Slots;     // the thread being followed
    std::vector<const char*> Best;      // the match found so far
    std::vector<uint64_t> Stack;        // closure work: instructions and slots to restore
    std::vector<const char*> Restored;  // the values those slots get back
};

// One run over the subject [begin, end) from `from`. Anchored: a match starts at
// `from` alone; otherwise at any position from there where the automaton's start rule
// allows one. With `mustEnd`, only a match ending there counts (a full match, or the
// groups of a match whose end is known). On a match, `slots` (automaton.Slots of them)
// hold its captures, null where a group took no part.
bool RunPikeVm(const nfa::Automaton& automaton, PikeScratch& scratch, const char* begin,
               const char* end, const char* from, bool anchored, const char* mustEnd,
               const char** slots);

}  // namespace regexpr::detail
