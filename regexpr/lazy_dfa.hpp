// regexpr/lazy_dfa.hpp: the lazy DFA. Its states are built from the automaton as the
// subject asks for them and kept in a cache with a memory bound. Forward, it finds where
// the leftmost match ends, by the backtracker's priorities; backward from there, where
// that match starts. Each search scratch keeps its own caches, so a Pattern stays
// immutable and needs no lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "regexpr/byte_search.hpp"
#include "regexpr/nfa.hpp"

namespace regexpr::detail {

// The states of one direction of one automaton. A state is the list of instructions
// its threads stand on before the next symbol, in priority order (forward) or as a set
// (backward), and what it knows of the position: the context bits of the side it has
// read, and whether the last transition found a match.
class DfaCache {
  public:
    // Makes the cache serve `automaton` in one direction; keeps the states it holds when
    // it already does.
    // `skips`: a forward search leaves states that hold only the start marker to skip
    // ahead to the next candidate.
    void Serve(const nfa::Automaton& automaton, uint64_t identity, bool backward, bool skips,
               int64_t budget);

    struct State {
        uint32_t First;  // of its instructions in Instructions
        uint32_t Count;
        uint8_t Context;  // nfa::ContextBit of the side read
        uint8_t Flags;    // StateFlag
        // A forward state whose transitions on every byte but the Stops StopBytes (and
        // those from 0x80 up, when StopsHigh) lead back to it Runs: a scan passes the
        // others at once with FindAnyOf.
        bool Runs = false;
        bool Examined = false;  // whether its row was looked at for that
        bool StopsHigh = false;
        uint8_t Stops = 0;
        std::array<uint8_t, FindAnyOfMax> StopBytes{};
    };
    enum StateFlag : uint8_t {
        Matched = 1,     // a match ends (forward) or starts (backward) before the symbol
        StartOnly = 2,   // forward: only the start of new threads is alive
        StartsHere = 4,  // backward: the start rule lets a match begin at the position
    };

    // Transition values: a state's row in Table (its index times Stride), with SpecialBit when that
    // state matched, is dead, holds only the start or passes runs of bytes at once, and the bits
    // that tell which; Unknown when not built yet.
    static constexpr uint32_t SpecialBit = uint32_t{1} << 30;
    static constexpr uint32_t MatchBit = uint32_t{1} << 29;
    static constexpr uint32_t DeadBit = uint32_t{1} << 28;
    static constexpr uint32_t StartBit = uint32_t{1} << 27;
    static constexpr uint32_t RunBit = uint32_t{1} << 26;
    static constexpr uint32_t IndexMask = RunBit - 1;
    static constexpr uint32_t Unknown = ~uint32_t{0};

    uint32_t Stride = 0;  // symbols: the byte classes, a final line feed, the edge
    uint32_t FinalNewline = 0;
    uint32_t Edge = 0;  // the end (forward) or the start (backward) of the subject
    std::vector<uint32_t> Table;
    std::vector<State> States;

    // The state with these instructions and bits, made when new; Unknown when the cache
    // is full (Clear, then ask again).
    uint32_t Intern(const uint32_t* instructions, uint32_t count, uint8_t context, uint8_t flags);
    // Forgets every state; false when the cache gives up (it clears too often), which
    // it then remembers for the pattern.
    bool Clear(size_t bytesSinceLast);
    bool Thrashed(uint64_t identity) const { return GaveUp && Identity == identity; }
    bool Dead(uint32_t index) const {
        return States[index].Count == 0 && !(States[index].Flags & StartOnly);
    }
    uint32_t Value(uint32_t index) const {
        const State& state = States[index];
        uint32_t bits = 0;
        if (state.Flags & Matched) bits |= MatchBit;
        if (Dead(index)) bits |= DeadBit;
        if ((state.Flags & StartOnly) && Skips) bits |= StartBit;
        if (state.Runs) bits |= RunBit;
        return index * Stride | bits | (bits != 0 ? SpecialBit : 0);
    }
    // Makes the state at `row`, whose every byte's transition is known, pass its runs at
    // once when all but FindAnyOfMax bytes lead back to it.
    void LookForRuns(uint32_t row, const std::array<uint8_t, 256>& byteClass);

    std::vector<uint32_t> Instructions;
    // Work space of the transitions.
    std::vector<uint32_t> Stack;
    std::vector<uint32_t> Built;
    std::vector<uint32_t> Seen;
    std::vector<uint32_t> Queued;
    std::vector<uint64_t> Paths;  // instructions and the loops passed
    std::unordered_set<uint64_t> SeenWithLoops;
    uint32_t Stamp = 1;
    std::array<uint32_t, 64> StartStates{};  // by anchoring and context
    std::vector<uint32_t> Kept;              // a state's instructions across a Clear

    // Whether skipping to the next candidate pays for this pattern: the searches so far
    // made SkipsMade skips over BytesSkipped bytes. Kept until the pattern changes.
    bool SkipsPay = true;
    // The states made to pass runs since the last Clear: each costs a walk over Table.
    uint32_t RunStates = 0;
    uint32_t ExaminedStates = 0;  // and those looked at for it
    uint64_t Fillings = 0;        // how often the cache was emptied
    // The bytes the searches passed since the states were last cleared.
    size_t Served = 0;
    uint64_t SkipsMade = 0;
    uint64_t BytesSkipped = 0;

  private:
    void Forget();

    uint64_t Identity = 0;
    bool Backward = false;
    bool Skips = false;
    bool GaveUp = false;
    int64_t Budget = 0;
    int64_t Used = 0;
    std::unordered_map<std::string, uint32_t> Index;
    std::string Key;
};

// A run's answer: a position, none, or that the DFA gave up.
enum class DfaAnswer : uint8_t { Found, None, GaveUp };

struct DfaRun {
    const nfa::Automaton& Automaton;
    DfaCache& Cache;
    const char* Begin;
    const char* End;
};

// Forward from `from`: where the leftmost match ends (`found`), for a search anchored at
// `from` or one that may start where the start rule allows. `skip` gives the next place
// at or after a position where a match may begin (null: none), or is null itself.
// `reached`, when given, is where the scan stopped.
using SkipFunction = const char* (*)(void* context, const char* at);
DfaAnswer FindMatchEnd(const DfaRun& run, const char* from, bool anchored, SkipFunction skip,
                       void* skipContext, const char*& found, const char** reached = nullptr);

// What every match of an automaton without conditions begins with, when the DFA's first
// two states show it: one or more bytes of Run, then one of Stops (none of them in Run).
// Every start inside one stretch of Run bytes then leads to one state after its first
// byte, so the stretch's first byte stands for them all, and a search need look only
// before the stops.
struct RunThenStop {
    bool Found = false;
    std::array<bool, 256> Run{};
    std::array<uint8_t, FindAnyOfMax> Stops{};
    uint8_t StopCount = 0;
};
RunThenStop FindRunThenStop(const DfaRun& run);

// Backward from `end`, the end of the leftmost match that starts at or after `from`:
// where that match starts.
DfaAnswer FindMatchStart(const DfaRun& run, const char* from, const char* end, const char*& found);

}  // namespace regexpr::detail
