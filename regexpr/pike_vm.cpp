// regexpr/pike_vm.cpp: the Pike VM's lockstep walk and the closure that adds a thread
// with everything it reaches without taking a byte.
#include "regexpr/pike_vm.hpp"

#include <algorithm>

#include "regexpr/unicode.hpp"

namespace regexpr::detail {

using nfa::Op;

// The arrays only grow, so a scratch can pass between automata of different sizes. Marks left by
// an earlier search need no wiping, because the closing Clear raises Stamp past them.
void ThreadList::Prepare(size_t instructions, size_t slots) {
    if (Seen.size() < instructions) {
        Seen.assign(instructions, 0);
        Stamp = 1;
    }
    if (Pcs.size() < instructions) Pcs.resize(instructions);
    Width = slots;
    if (SlotStore.size() < instructions * slots) SlotStore.resize(instructions * slots);
    Clear();
}

// Count stays within the arrays because Follow adds a pc only once Visit has accepted it, which
// for a Bytes or Match instruction happens once per Clear.
void ThreadList::Add(uint32_t pc, const char* const* slots) {
    Pcs[Count] = pc;
    std::copy_n(slots, Width, SlotStore.data() + Count * Width);
    ++Count;
}

namespace {

// A closure stack entry: an instruction to follow, or (high bit set) a slot whose
// value before a Save is to be put back, the value kept aside in Restored.
constexpr uint64_t RestoreBit = uint64_t{1} << 63;

class Walk {
  public:
    Walk(const nfa::Automaton& automaton, PikeScratch& scratch, const char* begin, const char* end)
        : Code(automaton), Scratch(scratch), Begin(begin), End(end) {}

    // Adds the thread at `pc` (slots in Scratch.Slots) and all it reaches at `at`. A
    // path also carries the loops it has passed back through at this position: passing
    // one again would be a pass that took nothing, which leaves the loop instead.
    void Follow(ThreadList& list, uint32_t pc, const char* at) {
        // The walk is depth first on an explicit stack, and one slot array is changed in place
        // along the path rather than copied at each Split.
        std::vector<uint64_t>& stack = Scratch.Stack;
        std::vector<const char*>& restored = Scratch.Restored;
        const char** slots = Scratch.Slots.data();
        stack.clear();
        restored.clear();
        stack.push_back(pc);
        while (!stack.empty()) {
            const uint64_t entry = stack.back();
            stack.pop_back();
            if (entry & RestoreBit) {
                slots[entry & ~RestoreBit] = restored.back();
                restored.pop_back();
                continue;
            }
            auto at_pc = static_cast<uint32_t>(entry);
            auto loops = static_cast<uint32_t>(entry >> 32);
            // A refused visit ends the path, since an earlier path of higher priority got there
            // first. In the switch, `continue` comes back to this test with the new at_pc, while
            // `break` reaches the break below it and ends the path.
            while (list.Visit(at_pc, loops, Code.Code[at_pc].Kind)) {
                const nfa::Instruction& instruction = Code.Code[at_pc];
                switch (instruction.Kind) {
                    case Op::Jump:
                        at_pc = instruction.Next;
                        continue;
                    case Op::Split:
                        // Next is followed at once and Alt waits, which gives Next's threads the
                        // higher priority. Alt sits in the low 32 bits and the loops above: Alt 7
                        // with loops 1 is 0x100000007. Loop bit 31 would land on RestoreBit, so
                        // the packing relies on loop numbers below 31.
                        stack.push_back(instruction.Alt | uint64_t{loops} << 32);
                        at_pc = instruction.Next;
                        continue;
                    case Op::Save:
                        // The restore entry lies above any Alt pushed before this Save and below
                        // those pushed after it. Paths branching off later therefore still see the
                        // new value, and earlier alternatives get the old one back.
                        stack.push_back(RestoreBit | instruction.Alt);
                        restored.push_back(slots[instruction.Alt]);
                        slots[instruction.Alt] = at;
                        at_pc = instruction.Next;
                        continue;
                    case Op::Loop: {
                        // For a Loop, Set is a bit number, not an index into Sets. With Set 3 the
                        // bit is 8: the first pass finds it clear and takes Next, and a second
                        // pass at the same position finds it set and takes Alt.
                        const uint32_t bit = uint32_t{1} << instruction.Set;
                        at_pc = (loops & bit) ? instruction.Alt : instruction.Next;
                        loops |= bit;
                        continue;
                    }
                    case Op::Assert:
                        if (!Holds(instruction, at)) break;
                        at_pc = instruction.Next;
                        continue;
                    case Op::Bytes:
                    case Op::Match:
                        list.Add(at_pc, slots);
                        break;
                    case Op::Fail:
                        break;
                }
                break;
            }
        }
    }

  private:
    bool Holds(const nfa::Instruction& instruction, const char* at) const {
        using nfa::Condition;
        const Condition condition = instruction.Test;
        if (condition == Condition::NotFollowedBy) {
            return at == End || !program::BitmapHas(Code.Sets[instruction.Set].data(),
                                                    static_cast<uint8_t>(*at));
        }
        if (condition == Condition::UnicodeWordBoundary ||
            condition == Condition::UnicodeNotWordBoundary) {
            const bool before = unicode::UnicodeWordBefore(at, Begin);
            const bool after = unicode::UnicodeWordAt(at, End);
            return (before != after) == (condition == Condition::UnicodeWordBoundary);
        }
        return nfa::Holds(condition, ContextAt(at));
    }

    // Neighbours are judged against the whole subject, not the search's start, so a search from
    // the middle still sees the byte before it.
    uint8_t ContextAt(const char* at) const {
        const uint8_t before =
            at == Begin ? uint8_t{nfa::AtBegin} : Code.ContextBefore(static_cast<uint8_t>(at[-1]));
        const uint8_t after = at == End
                                  ? uint8_t{nfa::AtEnd}
                                  : Code.ContextAfter(static_cast<uint8_t>(*at), at + 1 == End);
        return static_cast<uint8_t>(before | after);
    }

    const nfa::Automaton& Code;
    PikeScratch& Scratch;
    const char* const Begin;
    const char* const End;
};

// Whether the start rule lets a search that is not anchored begin a match at `at`.
bool MayStart(const nfa::Automaton& automaton, const char* at, const char* end) {
    // The end has no byte to read, so EndOfSubject stands in for it.
    return automaton.MayStartBefore(at == end ? nfa::Automaton::EndOfSubject
                                              : static_cast<uint8_t>(*at));
}

}  // namespace

bool RunPikeVm(const nfa::Automaton& automaton, PikeScratch& scratch, const char* begin,
               const char* end, const char* from, bool anchored, const char* mustEnd,
               const char** slots) {
    const size_t width = automaton.Slots;
    const size_t size = automaton.Code.size();
    scratch.Current.Prepare(size, width);
    scratch.Next.Prepare(size, width);
    scratch.Slots.assign(width, nullptr);
    scratch.Best.assign(width, nullptr);
    Walk walk(automaton, scratch, begin, end);
    ThreadList* current = &scratch.Current;
    ThreadList* next = &scratch.Next;
    bool matched = false;
    // An anchored search still never begins inside a UTF-8 character.
    const bool startsAtFrom =
        automaton.Starts != nfa::StartRule::NotContinuation || MayStart(automaton, from, end);
    // The loop also runs with `at` equal to `end`, where no byte is left but a Match can still be
    // found.
    for (const char* at = from;; ++at) {
        // The new start joins behind the threads already in the list, so an earlier start wins.
        // The list's marks are for this same position, so instructions those threads reached are
        // not added twice.
        if (!matched && (anchored ? at == from && startsAtFrom : MayStart(automaton, at, end))) {
            std::fill(scratch.Slots.begin(), scratch.Slots.end(), nullptr);
            scratch.Slots[0] = at;
            walk.Follow(*current, automaton.Start, at);
        }
        // An unanchored search without a match goes on with an empty list, as a later position may
        // still start one.
        if (current->Size() == 0 && (matched || anchored)) break;
        for (size_t i = 0; i < current->Size(); ++i) {
            const nfa::Instruction& instruction = automaton.Code[current->Pc(i)];
            if (instruction.Kind == Op::Match) {
                if (mustEnd != nullptr && at != mustEnd) continue;
                const char** found = current->Slots(i);
                // A later match may overwrite Best, because only threads ahead of this one were
                // stepped into `next`. For ab|a on "ab", the match ending at 1 is kept first, then
                // replaced by the one ending at 2.
                std::copy_n(found, width, scratch.Best.data());
                scratch.Best[1] = at;
                matched = true;
                break;  // the threads after it have lower priority
            }
            if (at != end && instruction.Takes(static_cast<uint8_t>(*at), automaton.Sets)) {
                // Follow edits Scratch.Slots, so the thread's captures are copied there first.
                std::copy_n(current->Slots(i), width, scratch.Slots.data());
                walk.Follow(*next, instruction.Next, at + 1);
            }
        }
        if (at == end || (mustEnd != nullptr && at == mustEnd)) break;
        // After the swap, `next` holds the finished position's threads and marks, which must be
        // cleared before it is filled again.
        std::swap(current, next);
        next->Clear();
    }
    // Without a match the caller's slots are left untouched.
    if (matched) std::copy_n(scratch.Best.data(), width, slots);
    return matched;
}

}  // namespace regexpr::detail
