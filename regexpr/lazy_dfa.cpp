// regexpr/lazy_dfa.cpp: the lazy DFA's transitions, built on demand from the automaton,
// and its two scans. A transition learns the symbol on the far side of the position, so
// each zero-width condition is decided there, with both neighbours known; a match found
// at a position shows in the state after it.
#include "regexpr/lazy_dfa.hpp"

#include <algorithm>
#include <cstring>

namespace regexpr::detail {

using nfa::Op;

namespace {

// Stands, last in a forward state, for the threads a search not anchored starts at
// every position: the lowest priority, and gone once a match is found.
constexpr uint32_t StartMarker = ~uint32_t{0};

// The bookkeeping a state costs besides its transitions and instructions: its entry
// in the index, its key and its record.
constexpr int64_t StateOverhead = 96;

// A cache that fills again before it has served this many bytes per state it held
// is thrashing: the search gives the DFA up, as a backtracking or Pike VM run is then
// cheaper than building states.
constexpr size_t BytesPerStateBeforeClear = 10;

// After this many skips to the next candidate, a pattern whose skips averaged fewer
// bytes than SkipDistanceMin stops skipping for good: each costs a scan's start-up and
// a fresh start state, which only pays over a stretch several bytes long.
constexpr uint64_t SkipsJudged = 64;
constexpr uint64_t SkipDistanceMin = 16;

// The most states per filling of the cache that pass runs of bytes at once: making one
// rewrites every transition to it, a walk over the whole table.
constexpr uint32_t RunStatesMax = 8;
// The most states per filling whose every transition is built to see whether they pass
// runs: each costs a row of transitions, and the states they lead to, that the subject
// may never ask for.
constexpr uint32_t ExaminedStatesMax = 64;

}  // namespace

void DfaCache::Serve(const nfa::Automaton& automaton, uint64_t identity, bool backward, bool skips,
                     int64_t budget) {
    if (Identity == identity && Backward == backward && Skips == skips && Budget == budget) return;
    if (Identity != identity) {
        SkipsPay = true;
        SkipsMade = 0;
        BytesSkipped = 0;
    }
    Identity = identity;
    Backward = backward;
    Skips = skips;
    Budget = budget;
    FinalNewline = automaton.ByteClasses;
    Edge = automaton.ByteClasses + 1;
    Stride = automaton.ByteClasses + 2;
    Seen.assign(automaton.Code.size(), 0);
    Queued.assign(automaton.Code.size(), 0);
    Stamp = 1;
    Forget();
}

void DfaCache::Forget() {
    Served = 0;
    States.clear();
    Table.clear();
    Instructions.clear();
    Index.clear();
    Used = 0;
    RunStates = 0;
    ExaminedStates = 0;
    ++Fillings;
    StartStates.fill(Unknown);
}

void DfaCache::LookForRuns(uint32_t row, const std::array<uint8_t, 256>& byteClass) {
    State& state = States[row / Stride];
    state.Examined = true;
    if (RunStates >= RunStatesMax) return;
    // A byte from 0x80 up that leaves the state, as the lead bytes of UTF-8 characters
    // do, makes all of them stops: the scan tests them together for nothing.
    std::array<uint8_t, FindAnyOfMax> stops{};
    size_t count = 0;
    bool high = false;
    for (size_t byte = 0; byte < byteClass.size(); ++byte) {
        if ((Table[size_t{row} + byteClass[byte]] & IndexMask) == row) continue;
        if (byte >= 0x80) {
            high = true;
            continue;
        }
        if (count == stops.size()) return;
        stops[count++] = static_cast<uint8_t>(byte);
    }
    state.Runs = true;
    state.Stops = static_cast<uint8_t>(count);
    state.StopsHigh = high;
    state.StopBytes = stops;
    ++RunStates;
    const uint32_t value = Value(row / Stride);
    for (uint32_t& entry : Table) {
        if (entry != Unknown && (entry & IndexMask) == row) entry = value;
    }
}

bool DfaCache::Clear(size_t bytesSinceLast) {
    if (bytesSinceLast < BytesPerStateBeforeClear * States.size()) {
        GaveUp = true;
        return false;
    }
    Forget();
    return true;
}

uint32_t DfaCache::Intern(const uint32_t* instructions, uint32_t count, uint8_t context,
                          uint8_t flags) {
    Key.assign(1, static_cast<char>(context));
    Key += static_cast<char>(flags);
    Key.append(reinterpret_cast<const char*>(instructions), count * sizeof(uint32_t));
    if (const auto found = Index.find(Key); found != Index.end()) return found->second;
    const int64_t cost =
        int64_t{Stride} * 4 + int64_t{count} * 8 + static_cast<int64_t>(Key.size()) + StateOverhead;
    if (Used + cost > Budget || (States.size() + 1) * Stride > IndexMask) return Unknown;
    Used += cost;
    const auto index = static_cast<uint32_t>(States.size());
    States.push_back({static_cast<uint32_t>(Instructions.size()), count, context, flags});
    Instructions.insert(Instructions.end(), instructions, instructions + count);
    Table.resize(Table.size() + Stride, Unknown);
    Index.emplace(Key, index);
    return index;
}

namespace {

// What a symbol says of the position on its near side (after it, forward; before it,
// backward) and of the one on its far side.
struct Symbol {
    bool HasByte;
    uint8_t Byte;
    uint8_t After;   // the bits of a position the symbol follows... as the byte after it
    uint8_t Before;  // the bits of a position the symbol precedes... as the byte before it
};

class Builder {
  public:
    Builder(const nfa::Automaton& automaton, DfaCache& cache) : Code(automaton), Cache(cache) {}

    Symbol SymbolOf(uint32_t symbol) const {
        if (symbol == Cache.Edge) return {false, 0, nfa::AtEnd, nfa::AtBegin};
        const bool last = symbol == Cache.FinalNewline;
        const uint8_t byte = last ? '\n' : Code.Representative[symbol];
        return {true, byte, Code.ContextAfter(byte, last), Code.ContextBefore(byte)};
    }

    // Whether a match may begin before `next`, the symbol after the position.
    bool StartAllowed(const Symbol& next) const {
        return Code.MayStartBefore(next.HasByte ? next.Byte : nfa::Automaton::EndOfSubject);
    }

    // Forward: the threads of `from` take the symbol after their position.
    uint32_t Forward(uint32_t from, uint32_t symbol) {
        const DfaCache::State state = Cache.States[from];
        const Symbol next = SymbolOf(symbol);
        const uint8_t context =
            static_cast<uint8_t>((state.Context & nfa::BeforeBits) | next.After);
        Begin();
        bool matched = false;
        bool keepStart = false;
        for (uint32_t i = 0; i < state.Count && !matched; ++i) {
            const uint32_t pc = Cache.Instructions[state.First + i];
            if (pc == StartMarker) {
                if (StartAllowed(next)) matched = CloseForward(Code.Start, context, next);
                keepStart = !matched && next.HasByte;
                break;
            }
            matched = CloseForward(pc, context, next);
        }
        uint8_t flags = matched ? DfaCache::Matched : 0;
        if (keepStart) {
            if (Cache.Built.empty()) flags |= DfaCache::StartOnly;
            Cache.Built.push_back(StartMarker);
        }
        return Cache.Intern(Cache.Built.data(), static_cast<uint32_t>(Cache.Built.size()),
                            next.Before & nfa::BeforeBits, flags);
    }

    // Backward: the threads of `from` take the symbol before their position.
    uint32_t Backward(uint32_t from, uint32_t symbol) {
        const DfaCache::State state = Cache.States[from];
        const Symbol previous = SymbolOf(symbol);
        const Symbol leftward = symbol == Cache.Edge ? Symbol{false, 0, 0, nfa::AtBegin} : previous;
        const uint8_t context =
            static_cast<uint8_t>((state.Context & nfa::AfterBits) | leftward.Before);
        Begin();
        std::vector<uint32_t>& stack = Cache.Stack;
        stack.clear();
        for (uint32_t i = 0; i < state.Count; ++i)
            stack.push_back(Cache.Instructions[state.First + i]);
        bool reachesStart = false;
        while (!stack.empty()) {
            const uint32_t pc = stack.back();
            stack.pop_back();
            if (!Visit(pc)) continue;
            if (pc == Code.Start) reachesStart = true;
            for (uint32_t k = Code.EmptyFrom[pc]; k < Code.EmptyFrom[pc + 1]; ++k) {
                const uint32_t before = Code.EmptyPredecessors[k];
                const nfa::Instruction& instruction = Code.Code[before];
                if (instruction.Kind == Op::Assert && !nfa::Holds(instruction.Test, context))
                    continue;
                stack.push_back(before);
            }
            if (!leftward.HasByte) continue;
            for (uint32_t k = Code.ByteFrom[pc]; k < Code.ByteFrom[pc + 1]; ++k) {
                const uint32_t taker = Code.BytePredecessors[k];
                if (Code.Code[taker].Takes(leftward.Byte, Code.Sets) && Queue(taker))
                    Cache.Built.push_back(taker);
            }
        }
        std::sort(Cache.Built.begin(), Cache.Built.end());
        uint8_t flags =
            reachesStart && (state.Flags & DfaCache::StartsHere) ? DfaCache::Matched : 0;
        if (leftward.HasByte && StartAllowed(leftward)) flags |= DfaCache::StartsHere;
        return Cache.Intern(
            Cache.Built.data(), static_cast<uint32_t>(Cache.Built.size()),
            leftward.HasByte ? static_cast<uint8_t>(leftward.After & nfa::AfterBits) : 0, flags);
    }

  private:
    void Begin() {
        Cache.Built.clear();
        if (!Cache.SeenWithLoops.empty()) Cache.SeenWithLoops.clear();
        if (++Cache.Stamp == 0) {
            std::fill(Cache.Seen.begin(), Cache.Seen.end(), 0);
            std::fill(Cache.Queued.begin(), Cache.Queued.end(), 0);
            Cache.Stamp = 1;
        }
    }
    bool Visit(uint32_t pc) {
        if (Cache.Seen[pc] == Cache.Stamp) return false;
        Cache.Seen[pc] = Cache.Stamp;
        return true;
    }
    bool Queue(uint32_t pc) {
        if (Cache.Queued[pc] == Cache.Stamp) return false;
        Cache.Queued[pc] = Cache.Stamp;
        return true;
    }

    // Everything `pc` reaches without a byte, in priority order; the instructions after
    // the bytes they take go to Built. True when a Match is reached: what follows it has
    // lower priority and is dropped. A path carries the loops it has passed back through
    // here, as the Pike VM's do.
    bool CloseForward(uint32_t pc, uint8_t context, const Symbol& next) {
        std::vector<uint64_t>& stack = Cache.Paths;
        stack.clear();
        stack.push_back(pc);
        while (!stack.empty()) {
            auto at = static_cast<uint32_t>(stack.back());
            auto loops = static_cast<uint32_t>(stack.back() >> 32);
            stack.pop_back();
            while (Visit(at, loops)) {
                const nfa::Instruction& instruction = Code.Code[at];
                switch (instruction.Kind) {
                    case Op::Jump:
                    case Op::Save:
                        at = instruction.Next;
                        continue;
                    case Op::Split:
                        stack.push_back(instruction.Alt | uint64_t{loops} << 32);
                        at = instruction.Next;
                        continue;
                    case Op::Loop: {
                        const uint32_t bit = uint32_t{1} << instruction.Set;
                        at = (loops & bit) ? instruction.Alt : instruction.Next;
                        loops |= bit;
                        continue;
                    }
                    case Op::Assert:
                        if (!nfa::Holds(instruction.Test, context)) break;
                        at = instruction.Next;
                        continue;
                    case Op::Bytes:
                        if (next.HasByte && instruction.Takes(next.Byte, Code.Sets) &&
                            Queue(instruction.Next))
                            Cache.Built.push_back(instruction.Next);
                        break;
                    case Op::Match:
                        return true;
                    case Op::Fail:
                        break;
                }
                break;
            }
        }
        return false;
    }

    // As the Pike VM's threads: byte tests and Match are one whatever loops a path passed.
    bool Visit(uint32_t pc, uint32_t loops) {
        const Op kind = Code.Code[pc].Kind;
        if (loops != 0 && kind != Op::Bytes && kind != Op::Match)
            return Cache.SeenWithLoops.insert(pc | uint64_t{loops} << 32).second;
        return Visit(pc);
    }

    const nfa::Automaton& Code;
    DfaCache& Cache;
};

// The transition from the state whose row is `row` on `symbol`, built when unknown;
// Unknown when the cache gave up. A full cache is cleared, and the state rebuilt in it,
// so `row` may change.
uint32_t Transition(const nfa::Automaton& automaton, DfaCache& cache, bool backward, uint32_t& row,
                    uint32_t symbol, size_t& served) {
    for (;;) {
        const uint32_t known = cache.Table[size_t{row} + symbol];
        if (known != DfaCache::Unknown) return known;
        Builder builder(automaton, cache);
        const uint32_t index = row / cache.Stride;
        const uint32_t made =
            backward ? builder.Backward(index, symbol) : builder.Forward(index, symbol);
        if (made != DfaCache::Unknown) {
            const uint32_t value = cache.Value(made);
            cache.Table[size_t{row} + symbol] = value;
            return value;
        }
        const DfaCache::State kept = cache.States[index];
        cache.Kept.assign(cache.Instructions.begin() + kept.First,
                          cache.Instructions.begin() + kept.First + kept.Count);
        if (!cache.Clear(served)) return DfaCache::Unknown;
        served = 0;
        const uint32_t again =
            cache.Intern(cache.Kept.data(), kept.Count, kept.Context, kept.Flags);
        if (again == DfaCache::Unknown) return DfaCache::Unknown;
        row = again * cache.Stride;
    }
}

// Fills the row of the forward state at `row`, which was just seen to lead back to
// itself, and lets the state pass its runs at once when few bytes leave it. False when
// the cache gave up; a cache cleared on the way leaves the state, rebuilt, for later.
bool ExamineRuns(const DfaRun& run, uint32_t& row, size_t& served) {
    DfaCache& cache = run.Cache;
    const uint32_t index = row / cache.Stride;
    if (cache.States[index].Examined || cache.Dead(index) || cache.RunStates >= RunStatesMax ||
        cache.ExaminedStates >= ExaminedStatesMax)
        return true;
    ++cache.ExaminedStates;
    const uint64_t filling = cache.Fillings;
    for (uint32_t symbol = 0; symbol < cache.FinalNewline; ++symbol) {
        if (Transition(run.Automaton, cache, false, row, symbol, served) == DfaCache::Unknown)
            return false;
        if (cache.Fillings != filling) return true;
    }
    cache.LookForRuns(row, run.Automaton.ByteClass);
    return true;
}

uint8_t BeforeContext(const nfa::Automaton& automaton, const char* begin, const char* at) {
    return at == begin ? uint8_t{nfa::AtBegin}
                       : automaton.ContextBefore(static_cast<uint8_t>(at[-1]));
}

// The forward state at `at` before any byte: the start marker, or the start itself.
uint32_t ForwardStart(const DfaRun& run, bool anchored, const char* at) {
    const uint8_t context = BeforeContext(run.Automaton, run.Begin, at);
    uint32_t& known = run.Cache.StartStates[(anchored ? 32 : 0) + context];
    if (known != DfaCache::Unknown) return known;
    const uint32_t first = anchored ? run.Automaton.Start : StartMarker;
    known = run.Cache.Intern(&first, 1, context, anchored ? 0 : DfaCache::StartOnly);
    return known;
}

// The backward state at the end of a match: its Match instructions, and what the byte
// after the match says.
uint32_t BackwardStart(const DfaRun& run, const char* end) {
    const nfa::Automaton& automaton = run.Automaton;
    const bool atEnd = end == run.End;
    const auto next = atEnd ? nfa::Automaton::EndOfSubject : static_cast<uint8_t>(*end);
    const uint8_t context =
        atEnd ? uint8_t{nfa::AtEnd}
              : automaton.ContextAfter(static_cast<uint8_t>(next), end + 1 == run.End);
    const uint8_t flags = automaton.MayStartBefore(next) ? DfaCache::StartsHere : 0;
    // A slot bit for each of AtEnd (2), WordAfter (8), NewlineAfter (32),
    // FinalNewlineAfter (64) and the flag.
    const size_t slot = ((context >> 1) & 1) | ((context >> 2) & 2) | ((context >> 3) & 4) |
                        ((context >> 3) & 8) | (flags != 0 ? 16 : 0);
    uint32_t& known = run.Cache.StartStates[slot];
    if (known != DfaCache::Unknown) return known;
    known = run.Cache.Intern(automaton.Matches.data(),
                             static_cast<uint32_t>(automaton.Matches.size()), context, flags);
    return known;
}

}  // namespace

DfaAnswer FindMatchEnd(const DfaRun& run, const char* from, bool anchored, SkipFunction skip,
                       void* skipContext, const char*& found, const char** reached) {
    DfaCache& cache = run.Cache;
    const auto* classes = run.Automaton.ByteClass.data();
    const uint32_t first = ForwardStart(run, anchored, from);
    if (first == DfaCache::Unknown) return DfaAnswer::GaveUp;
    uint32_t state = first * cache.Stride;
    const char* matchEnd = nullptr;
    size_t served = cache.Served;
    const char* p = from;
    // Bytes before the last are one class each; the last may be a final line feed.
    const char* const plainEnd = run.End - (run.End != run.Begin && run.End[-1] == '\n' ? 1 : 0);
    const uint32_t* table = cache.Table.data();
    for (;;) {
        // The common case: ordinary states, known transitions, four bytes a round.
        const char* const start = p;
        while (plainEnd - p >= 4) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(p);
            const uint32_t a = table[size_t{state} + classes[bytes[0]]];
            if (a >= DfaCache::SpecialBit) break;
            const uint32_t b = table[size_t{a} + classes[bytes[1]]];
            if (b >= DfaCache::SpecialBit) {
                state = a;
                p += 1;
                break;
            }
            const uint32_t c = table[size_t{b} + classes[bytes[2]]];
            if (c >= DfaCache::SpecialBit) {
                state = b;
                p += 2;
                break;
            }
            const uint32_t d = table[size_t{c} + classes[bytes[3]]];
            if (d >= DfaCache::SpecialBit) {
                state = c;
                p += 3;
                break;
            }
            state = d;
            p += 4;
        }
        while (p < plainEnd) {
            const uint32_t value = table[size_t{state} + classes[static_cast<uint8_t>(*p)]];
            if (value >= DfaCache::SpecialBit) break;
            state = value;
            ++p;
        }
        served += static_cast<size_t>(p - start);
        uint32_t symbol = cache.Edge;
        if (p != run.End)
            symbol = p < plainEnd ? classes[static_cast<uint8_t>(*p)] : cache.FinalNewline;
        uint32_t value = table[size_t{state} + symbol];
        if (value == DfaCache::Unknown) {
            value = Transition(run.Automaton, cache, false, state, symbol, served);
            if (value == DfaCache::Unknown) return DfaAnswer::GaveUp;
            if ((value & DfaCache::IndexMask) == state && symbol < cache.FinalNewline) {
                // A state that leads back to itself may pass runs of bytes at once.
                if (!ExamineRuns(run, state, served)) return DfaAnswer::GaveUp;
                value = Transition(run.Automaton, cache, false, state, symbol, served);
                if (value == DfaCache::Unknown) return DfaAnswer::GaveUp;
            }
            table = cache.Table.data();
        }
        const uint32_t index = value & DfaCache::IndexMask;
        if (value & DfaCache::SpecialBit) {
            if (value & DfaCache::MatchBit) matchEnd = p;
            if ((value & DfaCache::DeadBit) || p == run.End) break;
            if ((value & DfaCache::StartBit) && skip != nullptr) {
                const char* candidate = skip(skipContext, p + 1);
                if (candidate == nullptr) break;
                // Candidates that stand close together are passed faster by the DFA.
                cache.BytesSkipped += static_cast<uint64_t>(candidate - p);
                if (++cache.SkipsMade >= SkipsJudged &&
                    cache.BytesSkipped < cache.SkipsMade * SkipDistanceMin) {
                    cache.SkipsPay = false;
                    skip = nullptr;
                }
                p = candidate;
                const uint32_t restart = ForwardStart(run, false, p);
                if (restart == DfaCache::Unknown) return DfaAnswer::GaveUp;
                state = restart * cache.Stride;
                table = cache.Table.data();
                continue;
            }
        }
        if (p == run.End) break;
        state = index;
        ++p;
        ++served;
        if (value == (index | DfaCache::SpecialBit | DfaCache::MatchBit)) {
            // A match that goes on, as (\w+) does: each byte that keeps it ends it anew.
            while (p < plainEnd) {
                const uint32_t next = table[size_t{state} + classes[static_cast<uint8_t>(*p)]];
                if (next !=
                    ((next & DfaCache::IndexMask) | DfaCache::SpecialBit | DfaCache::MatchBit))
                    break;
                matchEnd = p;
                state = next & DfaCache::IndexMask;
                ++p;
                ++served;
            }
        } else if ((value & DfaCache::RunBit) && p < plainEnd) {
            // Every byte before the stop leads back here, and each ends a match when
            // the state is a matching one.
            const DfaCache::State& here = cache.States[index / cache.Stride];
            const char* const stop =
                FindAnyOf({here.StopBytes.data(), here.Stops}, here.StopsHigh, p, plainEnd);
            if (stop != p && (value & DfaCache::MatchBit)) matchEnd = stop - 1;
            served += static_cast<size_t>(stop - p);
            p = stop;
        }
    }
    cache.Served = served;
    if (reached != nullptr) *reached = p;
    if (matchEnd == nullptr) return DfaAnswer::None;
    found = matchEnd;
    return DfaAnswer::Found;
}

namespace {

// The states each byte leads the state at `row` to, built when unknown; false when a
// transition could not be built, or one ends a match.
bool LearnRow(const DfaRun& run, uint32_t row, std::array<uint32_t, 256>& to) {
    DfaCache& cache = run.Cache;
    const uint64_t filling = cache.Fillings;
    size_t served = cache.Served;
    for (uint32_t symbol = 0; symbol < cache.Stride; ++symbol) {
        const uint32_t value = Transition(run.Automaton, cache, false, row, symbol, served);
        if (value == DfaCache::Unknown || cache.Fillings != filling) return false;
        if (value & DfaCache::MatchBit) return false;
    }
    const uint32_t* table = cache.Table.data() + row;
    for (size_t byte = 0; byte < to.size(); ++byte) {
        const uint32_t value = table[run.Automaton.ByteClass[byte]];
        to[byte] = (value & DfaCache::DeadBit) ? DfaCache::Unknown : value & DfaCache::IndexMask;
    }
    // A line feed that ends the subject must go where any other does.
    const uint32_t final = table[cache.FinalNewline];
    const uint32_t last =
        (final & DfaCache::DeadBit) ? DfaCache::Unknown : final & DfaCache::IndexMask;
    return last == to['\n'];
}

}  // namespace

RunThenStop FindRunThenStop(const DfaRun& run) {
    DfaCache& cache = run.Cache;
    const nfa::Automaton& automaton = run.Automaton;
    uint32_t& known = cache.StartStates[32];  // anchored, nothing known of the byte before
    if (known == DfaCache::Unknown) known = cache.Intern(&automaton.Start, 1, 0, 0);
    if (known == DfaCache::Unknown) return {};
    const uint32_t first = known * cache.Stride;
    std::array<uint32_t, 256> fromFirst{};
    if (!LearnRow(run, first, fromFirst)) return {};
    // Every byte that begins a match leads to one state, which its run's bytes keep.
    uint32_t second = DfaCache::Unknown;
    for (const uint32_t to : fromFirst) {
        if (to == DfaCache::Unknown) continue;
        if (second != DfaCache::Unknown && to != second) return {};
        second = to;
    }
    if (second == DfaCache::Unknown || second == first) return {};
    std::array<uint32_t, 256> fromSecond{};
    if (!LearnRow(run, second, fromSecond)) return {};
    RunThenStop found;
    for (size_t byte = 0; byte < fromFirst.size(); ++byte) {
        const bool runs = fromFirst[byte] == second;
        if (runs && !automaton.MayStartBefore(static_cast<int>(byte))) return {};
        if (runs != (fromSecond[byte] == second)) return {};
        found.Run[byte] = runs;
        if (runs || fromSecond[byte] == DfaCache::Unknown) continue;
        if (found.StopCount == found.Stops.size()) return {};
        found.Stops[found.StopCount++] = static_cast<uint8_t>(byte);
    }
    found.Found = found.StopCount != 0;
    return found;
}

DfaAnswer FindMatchStart(const DfaRun& run, const char* from, const char* end, const char*& found) {
    DfaCache& cache = run.Cache;
    const nfa::Automaton& automaton = run.Automaton;
    const auto* classes = automaton.ByteClass.data();
    const uint32_t first = BackwardStart(run, end);
    if (first == DfaCache::Unknown) return DfaAnswer::GaveUp;
    uint32_t state = first * cache.Stride;
    const char* matchStart = nullptr;
    size_t served = cache.Served;
    const char* const finalByte = run.End - 1;
    const uint32_t* table = cache.Table.data();
    // Positions whose byte before is an ordinary one: above `from`, and not just after
    // a line feed that ends the subject.
    const char* const plainLow = from;
    const char* const plainHigh =
        run.End != run.Begin && run.End[-1] == '\n' ? run.End - 1 : run.End;
    for (const char* p = end;; --p) {
        if (p <= plainHigh) {
            const char* const start = p;
            while (p > plainLow) {
                const uint32_t value = table[size_t{state} + classes[static_cast<uint8_t>(p[-1])]];
                if (value >= DfaCache::SpecialBit) break;
                state = value;
                --p;
            }
            served += static_cast<size_t>(start - p);
        }
        uint32_t symbol = cache.Edge;
        if (p != run.Begin) {
            symbol = p - 1 == finalByte && p[-1] == '\n' ? cache.FinalNewline
                                                         : classes[static_cast<uint8_t>(p[-1])];
        }
        uint32_t value = table[size_t{state} + symbol];
        if (value == DfaCache::Unknown) {
            value = Transition(automaton, cache, true, state, symbol, served);
            if (value == DfaCache::Unknown) return DfaAnswer::GaveUp;
            table = cache.Table.data();
        }
        ++served;
        const uint32_t index = value & DfaCache::IndexMask;
        if (value & DfaCache::SpecialBit) {
            if (value & DfaCache::MatchBit) matchStart = p;
            if (value & DfaCache::DeadBit) break;
        }
        if (p == from) break;
        state = index;
    }
    cache.Served = served;
    if (matchStart == nullptr) return DfaAnswer::None;
    found = matchStart;
    return DfaAnswer::Found;
}

}  // namespace regexpr::detail
