// include/regexpr/common.hpp: what both public objects share: the case flip, the modifier
// defaults, the member strings of \s and \w, the search limits and the search hints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace regexpr {

// Capture slots: slot 0 is the whole match, slots 1 to CaptureGroupsMax the groups.
inline constexpr int NSUBEXP = 15;
inline constexpr int CaptureGroupsMax = NSUBEXP - 1;

// A bound in braces has at most this many decimal digits, which keeps every bound
// below the largest count a repeat can reach.
inline constexpr int BraceBoundDigitsMax = 8;

// Maps one character to its other case; the context is passed on every call.
using CaseFlipFunction = unsigned char (*)(void* context, unsigned char c);

// The default case flip: the upper-case form of c if it differs from c, else
// the lower-case form. Windows-1251 on every platform but Windows, where the
// system's ANSI code page decides.
unsigned char FlipCase(void* context, unsigned char c);

// The case flip of Pattern's extended dialect: the other case of an ASCII letter,
// every other byte unchanged.
unsigned char FlipAsciiCase(void* context, unsigned char c);

// Unit-wide defaults, read by the constructor of every new object.
inline constexpr bool DefaultModifierI = false;
inline constexpr bool DefaultModifierR = true;
inline constexpr bool DefaultModifierS = true;
inline constexpr std::string_view DefaultSpaceChars = " \t\n\r\f";
inline constexpr std::string_view DefaultWordChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

// The default bound on the matcher's backtracking stack, in entries (24 bytes
// each): deep enough for a loop over a group on subjects of tens of megabytes,
// small enough that a runaway search stops near 200 MiB.
inline constexpr int64_t DefaultBacktrackLimit = int64_t{1} << 23;

// Step limits with a meaning of their own. The default bounds every search that runs
// without the failure memo (see DefaultMemoBudget) by DefaultStepsPerProgramByte steps
// per program byte and subject position (from the start offset, plus one): an ordinary
// search takes a few steps per position and never comes near it, while a search that
// backtracks exponentially (possible only with back-references, or when the memo would
// outgrow its budget) ends with error 1016 in time proportional to its input.
inline constexpr int64_t AutoMatchStepLimit = 0;
inline constexpr int64_t NoMatchStepLimit = -1;
inline constexpr int64_t DefaultStepsPerProgramByte = 8;

// The failure memo keeps a search without back-references linear: it remembers the
// (choice point or repeat, position) pairs the search has entered and never enters one
// twice, which changes no result. Its default budget in bytes is a bit per recorded
// node and position: 32 MiB hold 20 recorded nodes over a 12 MB subject. A search whose
// memo would need more runs without it, under the step limit.
inline constexpr int64_t DefaultMemoBudget = int64_t{32} << 20;
// When recording starts: AutoMemoStart waits until a search has taken
// MemoStartStepsPerBit steps per bit of memo over the stretch it has passed (its
// recorded nodes, plus one, times the positions from where the search began to the
// one it is trying). An ordinary search takes fewer; one that takes more is doing
// the same work again and again, and recording costs it little: the table starts
// empty and grows only as far as the search reads.
inline constexpr int64_t AutoMemoStart = -1;
inline constexpr int64_t MemoStartStepsPerBit = 4;

// Which engines a search may run; every choice gives the same results, so the choice
// is for tests and measurements.
enum class MatchEngine : uint8_t {
    // The lazy DFA finds where the match lies wherever the expression allows it (no
    // back-reference, look-around or atomic group), and the capture engine that suits
    // the match's length reads its groups; the backtracking matcher does the rest.
    Auto,
    // The backtracking matcher alone.
    Backtracking,
    // As Auto, but the groups of a match found by the DFA are always read by the Pike
    // VM, which needs no stack, and never by the backtracking matcher.
    Automata,
};

// The lazy DFA keeps the states it has built in its search cache up to this many bytes:
// enough for the few hundred states most expressions ever reach, and for thousands over
// an alternation of many words. A search whose states outgrow it clears them and starts
// afresh; when they are cleared too often for the bytes passed, the cache gives the DFA
// up for that pattern and the Pike VM runs its searches.
inline constexpr int64_t DefaultAutomatonBudget = int64_t{2} << 20;

namespace detail {
struct SearchPlan;
}

// Where a search of a compiled pattern may begin: for a caller that passes over text no
// search would try, such as a line filter. It asks the pattern's own search plan, so it
// finds exactly the places the search itself would try first. Copies share one
// immutable plan; a finder made without one finds a candidate everywhere.
class CandidateFinder {
  public:
    CandidateFinder() = default;
    explicit CandidateFinder(std::shared_ptr<const detail::SearchPlan> plan);

    // An offset in bytes such that a search of any stretch of bytes that lies wholly
    // before it tries no position, so finds no match and raises no error; npos when a
    // search of no stretch of bytes, all of them included, tries any.
    size_t FirstCandidate(std::string_view bytes) const;

  private:
    std::shared_ptr<const detail::SearchPlan> Plan;
};

// Search hints the compiler derived from a program (read-only view).
struct SearchHints {
    std::array<uint8_t, 32> FirstChars{};  // bit c % 8 of byte c / 8 marks character c
    unsigned char StartChar = 0;           // 0 when no single first character is known
    bool Anchored = false;
    std::string MustLiteral;     // empty when none
    CandidateFinder Candidates;  // the search plan these hints come from
    // Whether the lazy DFA and the Pike VM can run the program: no back-reference,
    // look-around or atomic group (but for a possessive repeat of one byte item).
    // A search of such a program never ends with 1014 or 1016 under MatchEngine::Auto.
    bool Automata = false;
};

// A readable listing of a compiled program, one node per line; raises
// RegexError 1011 on a byte that is no opcode.
std::string DumpProgram(std::string_view program);

}  // namespace regexpr
