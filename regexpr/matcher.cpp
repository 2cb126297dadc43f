// regexpr/matcher.cpp: the backtracking matcher, one try of the program at a position.
//
// Backtrack follows the recursive description of matching exactly, but keeps its
// choice points and the capture values to restore on the heap, as frames in the
// scratch's stack (backtrack_frame.hpp), instead of in native call frames: a loop over
// a group on a long subject then costs memory, not stack, and a search that outgrows
// the backtrack limit ends with error 1014. The loop visits one node per step; a step
// function per family of opcodes tests the subject at the cursor, moves it, pushes the
// frames that undo or resume its work, and names the next node. Undo pops frames until
// one resumes a path. Everything here is one translation unit, and the steps are
// inlined into the loop, which keeps the cursor in a register.
//
// The subject is [InputBegin, InputEnd) with no terminator after it. At the end,
// every character test fails; a character read there stands in as 0, which no
// literal holds (a NUL inside the subject is an ordinary character).
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"
#include "regexpr/unicode.hpp"
#include "regexpr/utf8.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// Where a simple repeat may end and try its successor: where its follow set allows,
// when the compiler made one; otherwise where the look-ahead character (the first
// character of a LITERAL successor) stands, or anywhere when there is none.
struct RepeatEnd {
    const uint8_t* Allowed;  // a 256-bit map, or null
    int Lookahead;
    bool Accepts(const char* at, const char* end) const {
        const uint8_t c = at < end ? static_cast<uint8_t>(*at) : 0;
        if (Allowed != nullptr) return BitmapHas(Allowed, c);
        return Lookahead < 0 || c == Lookahead;
    }
};

RepeatEnd EndsOf(const BacktrackTables& tables, const uint8_t* next, int32_t followIndex) {
    if (followIndex >= 0) {
        return RepeatEnd{tables.Follows[static_cast<size_t>(followIndex)].Allowed.data(), -1};
    }
    return RepeatEnd{nullptr, OpOf(next) == LITERAL ? TextOf(next)[0] : -1};
}

// The first alternative of a chain, from `alternative` on, that is worth a try at
// `at`: one whose branch begins with a LITERAL or LITERALCI that the character there
// cannot start would fail at once, before it changed anything, so skipping it
// changes no result.
const uint8_t* ViableAlternative(const uint8_t* alternative, const char* at, const char* end,
                                 const std::array<uint8_t, 256>& flipTable) {
    const uint8_t c = at < end ? static_cast<uint8_t>(*at) : 0;
    for (; alternative != nullptr; alternative = NextInChain(alternative)) {
        const uint8_t* branch = OperandOf(alternative);
        const uint8_t op = OpOf(branch);
        if (op == LITERAL) {
            if (TextOf(branch)[0] == c) return alternative;
        } else if (op == LITERALCI) {
            const uint8_t first = TextOf(branch)[0];
            if (first == c || flipTable[first] == c) return alternative;
        } else {
            return alternative;
        }
    }
    return nullptr;
}

// No memo hit in a repeat's count.
constexpr size_t NoHit = static_cast<size_t>(-1);

// The slot number a RestoreSlot frame holds: n for the start of group n,
// SlotEndBase + n for its end, 2 * SlotEndBase + n for where it was opened.
constexpr int32_t SlotEndBase = WideGroupMax + 1;
constexpr int32_t EndSlot(int n) {
    return SlotEndBase + n;
}
constexpr int32_t OpenedSlot(int n) {
    return 2 * SlotEndBase + n;
}

// The length of capture n as a back-reference sees it. A back-reference inside its
// own group, met on a later pass of a loop, finds an end before the start: that
// counts as the empty text.
ptrdiff_t CaptureLength(const char* start, const char* end) {
    return end > start ? end - start : 0;
}

// Whether the `length` bytes at `at` are the captured ones at `from`; a caseless
// reference takes the other case of a captured byte as well.
[[gnu::always_inline]] inline bool SameText(const char* at, const char* from, ptrdiff_t length,
                                            bool caseless, const std::array<uint8_t, 256>& flip) {
    for (ptrdiff_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint8_t>(at[i]);
        const auto t = static_cast<uint8_t>(from[i]);
        if (c != t && (!caseless || c != flip[t])) return false;
    }
    return true;
}

// Where the run of bytes from `low` to `high` that begins at `p` ends, before `end`.
// Sixteen bytes at a time where SSE2 is, as the search's scan for a range does: a byte
// lies in the range when its distance above `low`, as an unsigned byte, is at most the
// range's width.
const char* SkipRange(uint8_t low, uint8_t high, const char* p, const char* end) {
    const auto width = static_cast<uint8_t>(high - low);
#if defined(__SSE2__) || defined(_M_X64)
    constexpr ptrdiff_t VectorWidth = sizeof(__m128i);
    // _mm_set1_epi8 would store the byte and read back four (see byte_search.cpp).
    const __m128i lows = _mm_set1_epi32(static_cast<int>(low * 0x01010101U));
    const __m128i widths = _mm_set1_epi32(static_cast<int>(width * 0x01010101U));
    for (; end - p >= VectorWidth; p += VectorWidth) {
        const __m128i shifted =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lows);
        const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(shifted, widths), shifted);
        const auto outside = static_cast<unsigned>(~_mm_movemask_epi8(inside)) & 0xFFFFU;
        if (outside != 0) return p + std::countr_zero(outside);
    }
#endif
    while (p < end && static_cast<uint8_t>(static_cast<uint8_t>(*p) - low) <= width) ++p;
    return p;
}

// A one-character item: takes the character at `at` if there is one and it passes.
template <typename Test>
[[gnu::always_inline]] inline bool TakeIf(const char*& at, const char* end, Test passes) {
    return at != end && passes(static_cast<uint8_t>(*at++));
}

// LITERAL: the whole text at `at`, compared exactly.
[[gnu::always_inline]] inline bool TakeText(const uint8_t* text, const char*& at, const char* end) {
    if (at == end || static_cast<uint8_t>(*at) != text[0]) return false;
    const auto room = static_cast<size_t>(end - at);
    size_t i = 1;
    while (text[i] != 0 && i < room && static_cast<uint8_t>(at[i]) == text[i]) ++i;
    at += i;
    return text[i] == 0;
}

// LITERALCI: the pattern character is flipped, never the subject character.
[[gnu::always_inline]] inline bool TakeCaseless(const uint8_t* text, const char*& at,
                                                const char* end,
                                                const std::array<uint8_t, 256>& flipTable) {
    const auto room = static_cast<size_t>(end - at);
    size_t i = 0;
    for (; text[i] != 0 && i < room; ++i) {
        const auto c = static_cast<uint8_t>(at[i]);
        if (c != text[i] && c != flipTable[text[i]]) break;
    }
    at += i;
    return text[i] == 0;
}

// The length of the character from U+0080 on at p when UTFANY or UTFSET takes it, or 0:
// out of line, so that a repeat's runs of ASCII keep their registers.
[[gnu::noinline]] int32_t TakeWideCharacter(const uint8_t* node, const uint8_t* p,
                                            const uint8_t* end) {
    char32_t c = 0;
    const int length = utf8::Decode(p, end, c);
    if (length == 0 || (OpOf(node) == UTFSET && !UtfSetHas(node, c))) return 0;
    return length;
}

// UTFANY and UTFSET: the UTF-8 character at `at`, when the bytes there are one and it
// passes. An invalid sequence passes no test.
[[gnu::always_inline]] inline bool TakeCodePoint(const uint8_t* node, const char*& at,
                                                 const char* end) {
    if (at == end) return false;
    const auto b = static_cast<uint8_t>(*at);
    if (b < 0x80) {
        if (OpOf(node) == UTFSET && !BitmapHas(AsciiMapOf(node), b)) return false;
        ++at;
        return true;
    }
    const int32_t length = TakeWideCharacter(node, reinterpret_cast<const uint8_t*>(at),
                                             reinterpret_cast<const uint8_t*>(end));
    at += length;
    return length != 0;
}

// The start of the UTF-8 character that ends at `at`: a repeat steps back over the
// characters it took, every one of them valid.
const char* CharacterStart(const char* at) {
    do {
        --at;
    } while (utf8::IsContinuation(static_cast<uint8_t>(*at)));
    return at;
}

}  // namespace

Matcher::Matcher(const CompiledPattern& pattern, MatchScratch& scratch, const SearchLimits& limits,
                 const char* begin, const char* end)
    : Pattern(pattern), Scratch(scratch), Limits(limits), InputBegin(begin), InputEnd(end) {
    const auto slots = static_cast<size_t>(pattern.Groups) + 1;
    if (Scratch.Start.size() < slots) {
        Scratch.Start.resize(slots);
        Scratch.End.resize(slots);
        Scratch.Opened.resize(slots);
    }
}

SearchResult Matcher::Run(const char* from, Anchoring anchoring) {
    Anchor = anchoring;
    // A try that fails with an error ends the search as a match does; Failure tells
    // the two apart.
    const bool ended = Limits.Engine != MatchEngine::Backtracking && Pattern.Automata().Built
                           ? SearchWithAutomata(from)
                           : Search(from);
    Scratch.Steps = State.Steps;
    if (Failure) return SearchResult::Failed;
    return ended ? SearchResult::Matched : SearchResult::NoMatch;
}

bool Matcher::TryMatchAt(const char* position) {
    UnsetSlots();
    State.TryStart = position;
    LeadingReads.Count = 0;
    LeadingReads.Unknown = false;
    LeadingReads.RunEnd = nullptr;
    Scratch.Stack.Reset(Limits.BacktrackEntries);
    Scratch.LoopMarks.assign(Pattern.LoopPassMayBeEmpty() ? Pattern.Loops.size() : 0, nullptr);
    // A try that ended without an error closed every submatch it opened and settled
    // every mark it made in one (an error ends the search, whose start clears them).
    assert(Scratch.Submatches.empty() && Scratch.SubmatchMarks.empty());
    const char* end = Backtrack(Pattern.Program() + 1, position);
    if (end == nullptr) return static_cast<bool>(Failure);
    Scratch.Start[0] = position;
    Scratch.End[0] = end;
    return true;
}

// Whether a try from `start`, with the captures that began at the last try's start
// beginning here instead, fails every read the last try noted: its path then goes on
// past each as the last try's did.
bool Matcher::FailsEveryRead(const char* start) const {
    const LeadingRunReads& reads = LeadingReads;
    for (size_t i = 0; i < reads.Count; ++i) {
        const LeadingRunReads::Read& read = reads.Reads[i];
        const ptrdiff_t length = CaptureLength(start, read.End);
        if (length == 0) return false;  // the empty capture matches anywhere
        if (InputEnd - read.At >= length &&
            SameText(read.At, start, length, read.Caseless, Pattern.FlipTable())) {
            return false;
        }
    }
    return true;
}

// After a failed try at `failed` of a program with a CapturedLeadingRun: the last start
// from `failed` on that need not be tried, as its try would fail (`failed` itself when
// none). A later start inside the run that the try counted counts the same run to the
// same end, so its path differs from the failed one only in where the captures around
// the run begin, which nothing but a back-reference reads. Where each of those reads
// fails with the later start too, the path is the failed one, step for step; the steps
// are counted as that try would count them, and no start is passed where that try would
// reach a checkpoint of the step count, or where the required literal would be looked
// for again. Every start inside the run is one the search tries (the analysis sees to
// it); the run's end is passed as the search would pass it.
const char* Matcher::LastFailingStart(const char* failed, int64_t trySteps, const char* gate) {
    if (LeadingReads.Unknown || Scratch.Failures.IsActive()) return failed;
    const char* const runEnd = LeadingReads.RunEnd;
    if (runEnd == nullptr) return failed;
    // The steps of the try but those of counting the run, which a later start counts
    // shorter.
    const int64_t pathSteps = trySteps - (runEnd - failed) / RepeatCharsPerStep;
    // From later starts the run is too short for the repeat's min, and the try fails
    // otherwise; the subject's end is tried apart.
    ptrdiff_t passable =
        std::min((runEnd - failed) - RepeatMin(LeadingReads.Repeat), (InputEnd - 1) - failed);
    if (gate != nullptr) passable = std::min(passable, gate - failed);
    if (passable <= 0) return failed;
    const char* const last = failed + passable;
    const char* const inside = std::min(last + 1, runEnd);
    // Whether the steps of every start inside the run fit before the checkpoint: none
    // takes more than the failed try.
    const int64_t room = State.StepCheckpoint - State.Steps;
    const int64_t perStart = std::max<int64_t>(trySteps, 1);
    const bool roomy = room >= 0 && (inside - failed) <= room / perStart;
    const char* p = failed + 1;
    for (; p < inside; ++p) {
        const int64_t steps = pathSteps + (runEnd - p) / RepeatCharsPerStep;
        if ((!roomy && State.Steps + steps > State.StepCheckpoint) || !FailsEveryRead(p))
            return p - 1;
        State.Steps += steps;
    }
    if (p > last) return last;
    // The run's end, from which a repeat that may take nothing takes nothing.
    if (!Pattern.Plan.FirstCharHas(*p) || StartsInsideCharacter(p)) return p;
    const int64_t steps = pathSteps;
    if (State.Steps + steps > State.StepCheckpoint || !FailsEveryRead(p)) return p - 1;
    State.Steps += steps;
    return p;
}

// Where the match that the program makes from `node` at `at` ends, or null.
const char* Matcher::Backtrack(const uint8_t* node, const char* at) {
    for (;;) {
        if (!CountStep()) return nullptr;
        if (OpOf(node) == PROGEND) [[unlikely]] {
            if (at == InputEnd || Anchor != Anchoring::StartAndEnd) return at;
            node = nullptr;  // a full match must end at the end: try another path
        } else {
            node = Step(node, at);
        }
        if (node == nullptr) {
            if (Failure) return nullptr;
            node = Undo(at);
            if (node == nullptr) return nullptr;
        }
    }
}

// Visits one node other than PROGEND.
[[gnu::always_inline]] inline const uint8_t* Matcher::Step(const uint8_t* node, const char*& at) {
    const uint8_t op = OpOf(node);
    const char* const end = InputEnd;
    const uint8_t* operand = OperandOf(node);
    switch (op) {
        case LINEBEGIN:
            return Then(node, at == InputBegin);
        case LINEEND:
            return Then(node, at == end);
        case WORDBOUNDARY:
        case NOTWORDBOUNDARY:
        case ENDBEFORENEWLINE:
        case MULTILINEBEGIN:
        case MULTILINEEND:
        case UTFWORDBOUNDARY:
        case UTFNOTWORDBOUNDARY:
            return Then(node, TestAssertion(op, at));
        case NOMATCH:
            return nullptr;
        case ANYCHAR:
            return Then(node, TakeIf(at, end, [](uint8_t) { return true; }));
        case DIGIT:
            return Then(node, TakeIf(at, end, [](uint8_t c) { return IsDigit(c); }));
        case NONDIGIT:
            return Then(node, TakeIf(at, end, [](uint8_t c) { return !IsDigit(c); }));
        case SMALLSETIN:
            return Then(node, TakeIf(at, end, [operand](uint8_t c) {
                            return c == operand[0] || c == operand[1] || c == operand[2];
                        }));
        case SMALLSETOUT:
            return Then(node, TakeIf(at, end, [operand](uint8_t c) {
                            return c != operand[0] && c != operand[1] && c != operand[2];
                        }));
        case BITSET:
            return Then(node,
                        TakeIf(at, end, [operand](uint8_t c) { return BitmapHas(operand, c); }));
        case UTFANY:
        case UTFSET:
            return Then(node, TakeCodePoint(node, at, end));
        case LITERAL:
            return Then(node, TakeText(TextOf(node), at, end));
        case LITERALCI:
            return Then(node, TakeCaseless(TextOf(node), at, end, Pattern.FlipTable()));
        case BACKREF:
        case BACKREFCI:
        case BACKREFWIDE:
        case BACKREFWIDECI:
        case BACKREFFOLD:
            return Then(node, MatchBackReference(node, at));
        case EMPTY:
        case REMARK:
            return Then(node, true);
        case LOOPBACK:
            return PassLoop(node, at);
        case ALTERNATIVE:
            return EnterChain(node, at);
        case STARSIMPLE:
        case PLUSSIMPLE:
        case BRACES:
            return EnterRepeat(node, at);
        case ASSERTAHEAD:
        case ASSERTNOTAHEAD:
        case ASSERTBEHIND:
        case ASSERTNOTBEHIND:
        case ATOMIC:
            return EnterSubmatch(node, at);
        case SUBMATCHEND:
            return EndSubmatch(node, at);
        case STEPBACK:
        case UTFSTEPBACK:
            return StepBack(node, at);
        default:
            if (IsGroupOpen(op) || IsGroupClose(op)) return Then(node, SetSlot(node, at));
            return Fail(ErrorCode::MemoryCorruption);
    }
}

// After a node that does not choose its successor: the successor when the node passed.
[[gnu::always_inline]] inline const uint8_t* Matcher::Then(const uint8_t* node, bool passed) {
    if (!passed) return nullptr;
    const uint8_t* next = Successor(node);
    return next != nullptr ? next : Fail(ErrorCode::CorruptedPointers);
}

// The extended dialect's assertions, which read the subject around the cursor.
[[gnu::always_inline]] inline bool Matcher::TestAssertion(uint8_t op, const char* at) const {
    switch (op) {
        case WORDBOUNDARY:
        case NOTWORDBOUNDARY: {
            const CharSet& word = Pattern.WordSet;
            const bool before =
                at != InputBegin && BitmapHas(word.data(), static_cast<uint8_t>(at[-1]));
            const bool after = at != InputEnd && BitmapHas(word.data(), static_cast<uint8_t>(*at));
            return (before != after) == (op == WORDBOUNDARY);
        }
        case UTFWORDBOUNDARY:
        case UTFNOTWORDBOUNDARY: {
            const bool before = unicode::UnicodeWordBefore(at, InputBegin);
            const bool after = unicode::UnicodeWordAt(at, InputEnd);
            return (before != after) == (op == UTFWORDBOUNDARY);
        }
        case ENDBEFORENEWLINE:
            return at == InputEnd || (InputEnd - at == 1 && *at == '\n');
        case MULTILINEBEGIN:
            // As PCRE2: not after a line feed that ends the subject.
            return at == InputBegin || (at[-1] == '\n' && at != InputEnd);
        default:  // MULTILINEEND
            return at == InputEnd || *at == '\n';
    }
}

[[gnu::always_inline]] inline bool Matcher::MatchBackReference(const uint8_t* node,
                                                               const char*& at) {
    const bool caseless = IsCaselessBackReference(OpOf(node));
    const auto n = static_cast<size_t>(BackReferenceGroup(node));
    const char* from = Scratch.Start[n];
    const char* to = Scratch.End[n];
    if (from == nullptr || to == nullptr) return false;
    const bool noted = LeadingReads.Armed && from == State.TryStart;
    if (OpOf(node) == BACKREFFOLD) {
        if (noted) LeadingReads.Unknown = true;
        return MatchFoldedBackReference(from, to, at);
    }
    const ptrdiff_t length = CaptureLength(from, to);
    const bool matched =
        InputEnd - at >= length && SameText(at, from, length, caseless, Pattern.FlipTable());
    if (noted) [[unlikely]]
        NoteLeadingRead(at, to, caseless, matched);
    if (!matched) return false;
    at += length;
    return true;
}

void Matcher::NoteLeadingRead(const char* at, const char* end, bool caseless, bool matched) {
    LeadingRunReads& reads = LeadingReads;
    if (matched || reads.Count == LeadingRunReads::Max) {
        reads.Unknown = true;
        return;
    }
    reads.Reads[reads.Count++] = {at, end, caseless};
}

// BACKREFFOLD: the captured text character by character, each either itself or one of
// its other cases, whose UTF-8 may be of another length. Bytes of the capture that are
// not UTF-8 must stand as they are.
[[gnu::always_inline]] inline bool Matcher::MatchFoldedBackReference(const char* from,
                                                                     const char* to,
                                                                     const char*& at) const {
    const char* cursor = at;
    while (from < to) {
        char32_t want = 0;
        const int wanted = utf8::Decode(from, to, want);
        if (wanted == 0) {
            if (cursor == InputEnd || *cursor != *from) return false;
            ++cursor;
            ++from;
            continue;
        }
        char32_t got = 0;
        const int taken = utf8::Decode(cursor, InputEnd, got);
        if (taken == 0) return false;
        if (got != want) {
            const std::span<const char32_t> others = unicode::OtherCases(want);
            if (std::find(others.begin(), others.end(), got) == others.end()) return false;
        }
        from += wanted;
        cursor += taken;
    }
    at = cursor;
    return true;
}

// LOOPBACK: a pass of a loop body that ends where the previous pass of the same loop
// ended consumed nothing, and is not looped again. In the classic dialect the path
// fails, so the loop's way out is taken; in the extended one the pass counts and the
// path goes on out of the loop, as in PCRE2. Every search terminates. Only a
// back-reference can make a pass consume nothing in the classic dialect.
[[gnu::always_inline]] inline const uint8_t* Matcher::PassLoop(const uint8_t* node,
                                                               const char* at) {
    if (!Pattern.LoopPassMayBeEmpty()) return Then(node, true);
    const size_t index = Pattern.LoopIndex(node);
    const char*& mark = Scratch.LoopMarks[index];
    if (mark == at) {
        const uint32_t exit = Pattern.Loops[index].Exit;
        return exit != 0 ? Pattern.At(exit) : nullptr;
    }
    if (!PushFrame(Frame::LoopMark(static_cast<uint32_t>(index), mark))) return nullptr;
    mark = at;
    return Then(node, true);
}

// GROUPOPEN n and GROUPCLOSE n: the slot takes the cursor, its old value is kept.
// The extended dialect's wide nodes set both slots at the close, as PCRE2 does.
[[gnu::always_inline]] inline bool Matcher::SetSlot(const uint8_t* node, const char* at) {
    const uint8_t op = OpOf(node);
    const int n = GroupNumberOf(node);
    if (op == GROUPOPENWIDE) {
        const char*& opened = Scratch.Opened[static_cast<size_t>(n)];
        if (!PushFrame(Frame::Slot(OpenedSlot(n), opened))) return false;
        opened = at;
        return true;
    }
    if (op == GROUPCLOSEWIDE) {
        const char*& start = Scratch.Start[static_cast<size_t>(n)];
        const char*& end = Scratch.End[static_cast<size_t>(n)];
        if (!PushFrame(Frame::Slot(n, start)) || !PushFrame(Frame::Slot(EndSlot(n), end))) {
            return false;
        }
        start = Scratch.Opened[static_cast<size_t>(n)];
        end = at;
        return true;
    }
    const bool open = IsGroupOpen(op);
    const char*& slot =
        open ? Scratch.Start[static_cast<size_t>(n)] : Scratch.End[static_cast<size_t>(n)];
    if (!PushFrame(Frame::Slot(open ? n : EndSlot(n), slot))) return false;
    slot = at;
    return true;
}

// ALTERNATIVE, the head of a chain: enters the first alternative worth a try, and
// keeps the next one as a choice point.
[[gnu::always_inline]] inline const uint8_t* Matcher::EnterChain(const uint8_t* node,
                                                                 const char*& at) {
    const uint8_t* next = Successor(node);
    if (next == nullptr) return Fail(ErrorCode::CorruptedPointers);
    // A single alternative is entered without saving anything.
    if (OpOf(next) != ALTERNATIVE) return OperandOf(node);
    // A chain entered before at this position has failed, or is still running on a
    // path that would have consumed nothing since.
    FailureMemo& memo = Scratch.Failures;
    if (memo.IsActive()) {
        const size_t row = MemoRow(node);
        const auto column = static_cast<size_t>(at - State.MemoBase);
        if (memo.TestAndMark(row, column)) return HitAt(row, column, at);
        NoteMark(row, column, column + 1);
    }
    const uint8_t* chosen = ViableAlternative(node, at, InputEnd, Pattern.FlipTable());
    if (chosen == nullptr) return nullptr;
    const uint8_t* later =
        ViableAlternative(NextInChain(chosen), at, InputEnd, Pattern.FlipTable());
    if (later != nullptr && !PushFrame(Frame::Alternative(Pattern.OffsetOf(later), at))) {
        return nullptr;
    }
    return OperandOf(chosen);
}

// STARSIMPLE, PLUSSIMPLE and BRACES: counts the operand greedily, then goes on after
// the largest count the successor may follow.
[[gnu::always_inline]] inline const uint8_t* Matcher::EnterRepeat(const uint8_t* node,
                                                                  const char*& at) {
    const uint8_t* next = Successor(node);
    if (next == nullptr) return Fail(ErrorCode::CorruptedPointers);
    const int32_t min = RepeatMin(node);
    const int32_t max = OpOf(node) == BRACES ? BracesMax(node) : RepeatMax;
    const uint8_t* operand = RepeatOperand(node);
    const char* const start = at;
    // The counts move a copy of the cursor: the loop's own cursor, whose address
    // would otherwise pass to them, then stays in a register.
    const char* counted = at;
    int32_t count = 0;
    // Inside a submatch body, a range of ends the memo marks learns where its path goes.
    bool noteEnds = false;
    if (Scratch.Failures.IsActive()) {
        const size_t marks = Scratch.SubmatchMarks.size();
        size_t hit = NoHit;
        if (!MemoRepeat(node, operand, min, max, counted, count, hit)) return nullptr;
        if (hit != NoHit) return HitAt(MemoRow(node), hit, at);
        noteEnds = Scratch.SubmatchMarks.size() > marks && Scratch.SubmatchMarks.back().Repeat != 0;
    } else if (node == LeadingReads.Repeat) {
        return EnterLeadingRun(node, next, max, at);
    } else {
        count = CountRepeat(operand, max, counted);
        if (count < 0) return nullptr;
    }
    // A long count is work too: it weighs in the step count, so that the step limit
    // bounds time and the memo starts where counts repeat.
    State.Steps += (counted - start) / RepeatCharsPerStep;
    if (count < min) return nullptr;
    if (!noteEnds) return EndRepeat(node, next, start, count, counted, at);
    const size_t frames = Scratch.Stack.Size();
    const uint8_t* after = EndRepeat(node, next, start, count, counted, at);
    SubmatchMark& mark = Scratch.SubmatchMarks.back();
    mark.Framed = Scratch.Stack.Size() > frames;
    mark.Path = static_cast<size_t>(at - State.MemoBase);
    return after;
}

// EnterRepeat for the captured leading run, which its follow set makes possessive: its
// one count goes on where a follow character stands. Where the count ends is noted for
// the search (LastFailingStart).
[[gnu::always_inline]] inline const uint8_t* Matcher::EnterLeadingRun(const uint8_t* node,
                                                                      const uint8_t* next,
                                                                      int32_t max,
                                                                      const char*& at) {
    const char* const start = at;
    const char* counted = at;
    int32_t count = 0;
    if (const auto& range = Pattern.Backtracking().LeadingRunRange) {
        const auto [low, high] = *range;
        counted = SkipRange(low, high, counted, counted + std::min<ptrdiff_t>(InputEnd - at, max));
        count = static_cast<int32_t>(counted - start);
    } else {
        count = CountRepeat(RepeatOperand(node), max, counted);
        if (count < 0) return nullptr;
    }
    State.Steps += (counted - start) / RepeatCharsPerStep;
    // A count its max cut short does not tell where the run ends.
    LeadingReads.RunEnd = count < max ? counted : nullptr;
    if (count < RepeatMin(node) || !RepeatEnd{LeadingReads.Follow, -1}.Accepts(counted, InputEnd))
        return nullptr;
    at = counted;
    return next;
}

// Counts are tried from the largest down; a count is skipped when the repeat cannot
// end where it would leave the subject. Keeps the smaller counts as a choice point.
[[gnu::always_inline]] inline const uint8_t* Matcher::EndRepeat(const uint8_t* node,
                                                                const uint8_t* next,
                                                                const char* start, int32_t count,
                                                                const char* counted,
                                                                const char*& at) {
    const int32_t min = RepeatMin(node);
    const uint8_t* operand = RepeatOperand(node);
    if (IsCodePointItem(OpOf(operand)))
        return EndCodePointRepeat(node, next, start, count, counted, at);
    ptrdiff_t unit = 1;
    if (IsBackReference(OpOf(operand))) {
        const auto n = static_cast<size_t>(BackReferenceGroup(operand));
        unit = CaptureLength(Scratch.Start[n], Scratch.End[n]);
    }
    const BacktrackTables& tables = Pattern.Backtracking();
    const int32_t followIndex = tables.FindFollow(Pattern.OffsetOf(node));
    const RepeatEnd ends = EndsOf(tables, next, followIndex);
    // Fewer counts leave the subject on characters the operand took, none of which
    // can follow: only the greatest count can succeed.
    const bool possessive =
        followIndex >= 0 && tables.Follows[static_cast<size_t>(followIndex)].Possessive;
    // A repeat of an empty capture leaves the subject where it was at every count:
    // one try of the successor at the start stands for all.
    if (unit == 0) count = min;
    for (;;) {
        at = start + count * unit;
        if (ends.Accepts(at, InputEnd)) break;
        if (possessive || --count < min) return nullptr;
    }
    if (count > min && !possessive &&
        !PushFrame(
            Frame::Fewer(Pattern.OffsetOf(node), start, count, static_cast<int32_t>(unit)))) {
        return nullptr;
    }
    return next;
}

// EndRepeat for an operand of UTF-8 characters, whose counts end a character apart
// rather than a fixed number of bytes: `counted` is where the greatest count ends.
[[gnu::always_inline]] inline const uint8_t* Matcher::EndCodePointRepeat(
    const uint8_t* node, const uint8_t* next, const char* start, int32_t count, const char* counted,
    const char*& at) {
    const int32_t min = RepeatMin(node);
    const BacktrackTables& tables = Pattern.Backtracking();
    const int32_t followIndex = tables.FindFollow(Pattern.OffsetOf(node));
    const RepeatEnd ends = EndsOf(tables, next, followIndex);
    const bool possessive =
        followIndex >= 0 && tables.Follows[static_cast<size_t>(followIndex)].Possessive;
    at = counted;
    while (!ends.Accepts(at, InputEnd)) {
        if (possessive || --count < min) return nullptr;
        at = CharacterStart(at);
    }
    if (count > min && !possessive &&
        !PushFrame(
            Frame::Fewer(Pattern.OffsetOf(node), start, count, static_cast<int32_t>(at - start)))) {
        return nullptr;
    }
    return next;
}

// MemoHit through a copy of the cursor: the loop's own, whose address would otherwise
// pass to a call that is not inlined, then stays in a register.
[[gnu::always_inline]] inline const uint8_t* Matcher::HitAt(size_t row, size_t column,
                                                            const char*& at) {
    const char* cursor = at;
    const uint8_t* next = MemoHit(row, column, cursor);
    at = cursor;
    return next;
}

// A look-around or atomic group: its body runs above a frame that undoing reaches only
// when the body found no match.
[[gnu::always_inline]] inline const uint8_t* Matcher::EnterSubmatch(const uint8_t* node,
                                                                    const char* at) {
    const size_t frame = Scratch.Stack.Size();
    const uint32_t offset = Pattern.OffsetOf(node);
    if (!PushFrame(Frame::Submatch())) return nullptr;
    Scratch.Submatches.push_back({frame, offset, at, Scratch.SubmatchMarks.size()});
    return OperandOf(node);
}

// STEPBACK n: a look-behind alternative starts n characters back, never before the
// subject. UTFSTEPBACK steps over UTF-8 characters, and fails at an invalid sequence,
// which no item of the body could take.
[[gnu::always_inline]] inline const uint8_t* Matcher::StepBack(const uint8_t* node,
                                                               const char*& at) {
    const int n = StepBackLength(node);
    if (OpOf(node) == UTFSTEPBACK) {
        const char* back = at;
        for (int i = 0; i < n; ++i) {
            char32_t c = 0;
            const int length = utf8::DecodeBefore(back, InputBegin, c);
            if (length == 0) return nullptr;
            back -= length;
        }
        at = back;
        return Then(node, true);
    }
    if (at - InputBegin < n) return nullptr;
    at -= n;
    return Then(node, true);
}

[[gnu::always_inline]] inline const uint8_t* Matcher::Undo(const char*& at) {
    BacktrackStack& stack = Scratch.Stack;
    // The marks made inside submatch bodies above a choice point have failed once undoing
    // reaches it; values to restore resume no path and need no look.
    for (;;) {
        if (stack.Empty()) {
            if (MarksLogged) SettleSubmatchMarks();
            return nullptr;
        }
        if (!CountStep()) return nullptr;
        Frame& frame = stack.Back();
        switch (frame.Kind()) {
            case FrameKind::TryAlternative:
                if (MarksLogged) SettleSubmatchMarks();
                return RetryAlternative(frame, at);
            case FrameKind::TryFewer:
                if (MarksLogged) SettleSubmatchMarks();
                if (const uint8_t* next = RetryFewer(frame, at)) return next;
                break;
            case FrameKind::RestoreSlot:
            case FrameKind::RestoreLoopMark:
                Restore(frame);
                stack.Pop();
                break;
            case FrameKind::OpenSubmatch:
                if (MarksLogged) SettleSubmatchMarks();
                if (const uint8_t* next = LeaveFailedSubmatch(at)) return next;
                break;
        }
    }
}

// The next alternative of a chain, from where the chain was entered; the frame stays
// while a later one is worth a try there.
[[gnu::always_inline]] inline const uint8_t* Matcher::RetryAlternative(Frame& frame,
                                                                       const char*& at) {
    const uint8_t* alternative = Pattern.At(frame.Alternative());
    at = frame.At();
    const uint8_t* later =
        ViableAlternative(NextInChain(alternative), at, InputEnd, Pattern.FlipTable());
    if (later != nullptr) {
        frame.SetAlternative(Pattern.OffsetOf(later));
    } else {
        Scratch.Stack.Pop();
    }
    return OperandOf(alternative);
}

// The next smaller count of a simple repeat that its successor may follow, or null
// (the frame popped) when none is left.
[[gnu::always_inline]] inline const uint8_t* Matcher::RetryFewer(Frame& frame, const char*& at) {
    const uint8_t* repeat = Pattern.At(frame.Repeat());
    const int32_t min = RepeatMin(repeat);
    const uint8_t* next = Successor(repeat);
    const BacktrackTables& tables = Pattern.Backtracking();
    const RepeatEnd ends = EndsOf(tables, next, tables.FindFollow(frame.Repeat()));
    const bool codePoints = IsCodePointItem(OpOf(RepeatOperand(repeat)));
    int32_t count = frame.Count() - 1;
    const char* end = codePoints ? frame.Start() + frame.Span() : nullptr;
    for (; count >= min; --count) {
        end = codePoints ? CharacterStart(end)
                         : frame.Start() + static_cast<ptrdiff_t>(count) * frame.Unit();
        if (ends.Accepts(end, InputEnd)) break;
    }
    if (count > min) {
        frame.SetCount(count);
        if (codePoints) frame.SetSpan(static_cast<int32_t>(end - frame.Start()));
    } else {
        Scratch.Stack.Pop();
    }
    if (count < min) return nullptr;
    at = end;
    return next;
}

// The slot a RestoreSlot frame numbers.
[[gnu::always_inline]] inline const char*& Matcher::SlotAt(int32_t number) {
    const auto slot = static_cast<size_t>(number);
    if (slot < SlotEndBase) return Scratch.Start[slot];
    if (slot < 2 * SlotEndBase) return Scratch.End[slot - SlotEndBase];
    return Scratch.Opened[slot - 2 * SlotEndBase];
}

[[gnu::always_inline]] inline void Matcher::Restore(const Frame& frame) {
    if (frame.Kind() == FrameKind::RestoreLoopMark) {
        Scratch.LoopMarks[frame.Loop()] = frame.Saved();
        return;
    }
    SlotAt(frame.Slot()) = frame.Saved();
}

// The slots the body of the look-around at `index` among the running submatches set on
// the path by which it matched, as a record the memo's tags can name; -1 when none.
int32_t Matcher::RecordCaptures(size_t index) {
    const BacktrackStack& stack = Scratch.Stack;
    CaptureRecord record;
    for (size_t at = Scratch.Submatches[index].Frame + 1; at < stack.Size(); ++at) {
        const Frame& frame = stack.At(at);
        if (frame.Kind() != FrameKind::RestoreSlot) continue;
        const auto same = std::find_if(record.begin(), record.end(), [&frame](const SlotValue& v) {
            return v.Slot == frame.Slot();
        });
        if (same != record.end()) {
            same->Height = at;
        } else {
            record.push_back({frame.Slot(), at, nullptr});
        }
    }
    if (record.empty()) return -1;
    for (SlotValue& value : record) value.Value = SlotAt(value.Slot);
    Scratch.CaptureRecords.push_back(std::move(record));
    return static_cast<int32_t>(Scratch.CaptureRecords.size() - 1);
}

// Sets the slots a tag's record says the path after its mark set, keeping their old
// values to restore; false after error 1014. A group closed after the mark starts where
// it was opened, which may have been before the mark, on the path now running: its start
// is taken from there once the rest is set.
bool Matcher::ReplayCaptures(const MemoTag& tag) {
    if (tag.Record < 0) return true;
    const CaptureRecord& record = Scratch.CaptureRecords[static_cast<size_t>(tag.Record)];
    for (const bool starts : {false, true}) {
        for (const SlotValue& value : record) {
            if (value.Height < tag.Height || (value.Slot < SlotEndBase) != starts) continue;
            const char*& slot = SlotAt(value.Slot);
            if (!PushFrame(Frame::Slot(value.Slot, slot))) return false;
            slot = starts ? Scratch.Opened[static_cast<size_t>(value.Slot)] : value.Value;
        }
    }
    return true;
}

// SUBMATCHEND: the body of the innermost running submatch has matched. An atomic group
// goes on from here, a positive look-around from where it began, both without the
// body's choice points; a negative look-around fails, undoing what its body did.
const uint8_t* Matcher::EndSubmatch(const uint8_t* end, const char*& at) {
    const size_t index = Scratch.Submatches.size() - 1;
    if (OpOf(Pattern.At(Scratch.Submatches[index].Node)) != ATOMIC)
        return LookAroundMatched(index, at);
    const RunningSubmatch open = Scratch.Submatches.back();
    Scratch.Submatches.pop_back();
    CommitMarks(open.MarksBefore, open.Frame);
    Scratch.Stack.Cut(open.Frame);
    return Then(end, true);
}

// The body of the look-around at `index` among the running submatches has matched;
// those inside it end with it.
const uint8_t* Matcher::LookAroundMatched(size_t index, const char*& at) {
    const RunningSubmatch open = Scratch.Submatches[index];
    const uint8_t* node = Pattern.At(open.Node);
    SettleMarksOfMatch(open.MarksBefore, index);
    Scratch.Submatches.resize(index);
    if (IsNegativeLookAround(OpOf(node))) {
        UnwindTo(open.Frame);
        return nullptr;
    }
    Scratch.Stack.Cut(open.Frame);
    at = open.At;
    return Then(Successor(node), true);
}

// Undoing has reached the frame of the innermost running submatch: its body found no
// match. Only a negative look-around then goes on, after its end, from where it began.
const uint8_t* Matcher::LeaveFailedSubmatch(const char*& at) {
    const RunningSubmatch open = Scratch.Submatches.back();
    Scratch.Submatches.pop_back();
    Scratch.Stack.Pop();
    const uint8_t* node = Pattern.At(open.Node);
    if (!IsNegativeLookAround(OpOf(node))) return nullptr;
    at = open.At;
    return Then(Successor(node), true);
}

// Undoes every frame from index `frame` on, putting back what they saved.
void Matcher::UnwindTo(size_t frame) {
    BacktrackStack& stack = Scratch.Stack;
    while (stack.Size() > frame) {
        if (stack.Back().IsRestore()) Restore(stack.Back());
        stack.Pop();
    }
}

// False, with error 1014, when the stack already holds the backtrack limit.
[[gnu::always_inline]] inline bool Matcher::PushFrame(const Frame& frame) {
    if (Scratch.Stack.Push(frame)) [[likely]]
        return true;
    Fail(ErrorCode::BacktrackLimitExceeded);
    return false;
}

// The greedy count of a simple repeat while the failure memo records, moving `at`
// past it; false after an error. A count below min means that no count is worth a
// try.
//
// A repeat that its max cannot cut short in this subject is recorded per end position:
// the bit at p says that a visit of this repeat has already tried (or is trying) the
// successor at p and at every later position the same run reaches. So the count stops
// below the first marked end, and every end this visit takes is marked. Each position
// is then counted over at most once per repeat and search, instead of once per visit.
// A repeat with a smaller max is recorded per start position instead.
bool Matcher::MemoRepeat(const uint8_t* repeat, const uint8_t* operand, int32_t min, int32_t max,
                         const char*& at, int32_t& count, size_t& hit) {
    FailureMemo& memo = Scratch.Failures;
    const char* const base = State.MemoBase;
    const size_t row = MemoRow(repeat);
    const char* const start = at;
    if (max < InputEnd - InputBegin) {
        const auto column = static_cast<size_t>(start - base);
        if (memo.TestAndMark(row, column)) {
            count = min - 1;
            hit = column;
            return true;
        }
        NoteMark(row, column, column + 1);
        count = CountRepeat(operand, max, at);
        return count >= 0;
    }
    // Positions and counts differ for UTF-8 characters: the count is summed apart.

    const int32_t needed = CountRepeat(operand, min, at);
    if (needed < min) {
        count = needed < 0 ? needed : min - 1;
        return needed >= 0;
    }
    const auto from = static_cast<size_t>(at - base);
    const auto last = static_cast<size_t>(InputEnd - base);
    size_t end = from;
    int32_t counted = needed;
    // Where the run reaches an end another visit has taken. Inside a submatch body the
    // lowest of those ends may stand for the whole visit (submatch_marks.cpp): the
    // greatest count is tried first, and every end above it failed. Otherwise the count
    // stops one repetition short of it, or is worth no try when none is left.
    const auto reachesTaken = [&](size_t marked) {
        if (memo.TagOf(row, marked) != nullptr) {
            count = min - 1;
            hit = marked;
            return true;
        }
        if (end == from) {
            count = min - 1;
            return true;
        }
        end = IsCodePointItem(OpOf(operand))
                  ? static_cast<size_t>(CharacterStart(base + end) - base)
                  : end - 1;
        --counted;
        return false;
    };
    if (IsCodePointItem(OpOf(operand))) {
        // A UTF-8 character may straddle two words of the memo: one end at a time.
        for (;;) {
            if (memo.FirstMarkedInWord(row, end, end + 1) == end) {
                if (reachesTaken(end)) return true;
                break;
            }
            at = base + end;
            if (CountRepeat(operand, 1, at) == 0) break;  // the run ends on an end not tried yet
            end = static_cast<size_t>(at - base);
            ++counted;
        }
    } else {
        for (;;) {
            const size_t wordEnd = std::min(last + 1, (end | (FailureMemo::WordBits - 1)) + 1);
            const size_t marked = memo.FirstMarkedInWord(row, end, wordEnd);
            at = base + end;
            const int32_t run = CountRepeat(operand, static_cast<int32_t>(marked - end), at);
            if (run < 0) return false;
            counted += run;
            end += static_cast<size_t>(run);
            if (end < marked) break;  // the run ends on an end not tried yet
            if (marked < wordEnd) {   // the run reaches ends another visit has taken
                if (reachesTaken(marked)) return true;
                break;
            }
        }
    }
    memo.MarkRange(row, from, end + 1);
    NoteMark(row, from, end + 1, Pattern.OffsetOf(repeat), static_cast<size_t>(start - base));
    at = base + end;
    count = counted;
    return true;
}

int32_t Matcher::CountRepeat(const uint8_t* operand, int32_t max, const char*& at,
                             const char* stop) {
    const uint8_t op = OpOf(operand);
    if (IsBackReference(op)) return CountBackReference(operand, max, at);
    if (IsCodePointItem(op)) return CountCodePoints(operand, max, at, stop);
    const auto* s = reinterpret_cast<const uint8_t*>(at);
    const ptrdiff_t limit = std::min<ptrdiff_t>(std::min(stop, InputEnd) - at, max);
    ptrdiff_t count = 0;
    const uint8_t* set = OperandOf(operand);
    switch (op) {
        case ANYCHAR:
            count = limit;
            break;
        case LITERAL: {
            const uint8_t c = set[0];
            while (count < limit && s[count] == c) ++count;
            break;
        }
        case LITERALCI: {
            const uint8_t c = set[0];
            const uint8_t flipped = Pattern.FlipTable()[c];
            while (count < limit && (s[count] == c || s[count] == flipped)) ++count;
            break;
        }
        case DIGIT:
            while (count < limit && IsDigit(s[count])) ++count;
            break;
        case NONDIGIT:
            while (count < limit && !IsDigit(s[count])) ++count;
            break;
        case SMALLSETIN:
            while (count < limit &&
                   (s[count] == set[0] || s[count] == set[1] || s[count] == set[2]))
                ++count;
            break;
        case SMALLSETOUT:
            while (count < limit && s[count] != set[0] && s[count] != set[1] && s[count] != set[2])
                ++count;
            break;
        case BITSET:
            while (count < limit && BitmapHas(set, s[count])) ++count;
            break;
        default:
            Fail(ErrorCode::RepeatMisused);
            return -1;
    }
    at += count;
    return static_cast<int32_t>(count);
}

// UTF-8 characters that UTFANY or UTFSET takes, side by side at `at`, none passing `stop`.
int32_t Matcher::CountCodePoints(const uint8_t* operand, int32_t max, const char*& at,
                                 const char* stop) {
    const char* const end = std::min(stop, InputEnd);
    const auto* p = reinterpret_cast<const uint8_t*>(at);
    const auto* const last = reinterpret_cast<const uint8_t*>(end);
    // The ASCII members as two words held in registers: runs of ASCII, the common text,
    // then cost a shift and a test a byte.
    uint64_t low = ~uint64_t{0};
    uint64_t high = ~uint64_t{0};
    if (OpOf(operand) == UTFSET) {
        const uint8_t* map = AsciiMapOf(operand);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&low, map, sizeof low);  // bit c of the map is bit c of the word
            std::memcpy(&high, map + sizeof low, sizeof high);
        } else {
            low = 0;
            high = 0;
            for (int i = 0; i < 8; ++i) {
                low |= uint64_t{map[i]} << (8 * i);
                high |= uint64_t{map[8 + i]} << (8 * i);
            }
        }
    }
    int32_t count = 0;
    while (count < max && p < last) {
        const uint8_t* run = p;
        const uint8_t* runEnd = last - p > max - count ? p + (max - count) : last;
        for (; p < runEnd; ++p) {
            const uint8_t b = *p;
            if (b >= 0x80 || (((b & 64 ? high : low) >> (b & 63)) & 1) == 0) break;
        }
        count += static_cast<int32_t>(p - run);
        if (count >= max || p == last || *p < 0x80) break;
        const int32_t length = TakeWideCharacter(operand, p, last);
        if (length == 0) break;
        p += length;
        ++count;
    }
    at = reinterpret_cast<const char*>(p);
    return count;
}

// Copies of the text group n last captured, side by side at `at`.
int32_t Matcher::CountBackReference(const uint8_t* operand, int32_t max, const char*& at) {
    const bool caseless = IsCaselessBackReference(OpOf(operand));
    const auto n = static_cast<size_t>(BackReferenceGroup(operand));
    const char* from = Scratch.Start[n];
    const char* to = Scratch.End[n];
    if (from == nullptr || to == nullptr) return 0;
    if (LeadingReads.Armed && from == State.TryStart) LeadingReads.Unknown = true;
    const ptrdiff_t length = CaptureLength(from, to);
    // Every copy of the empty text matches without moving: the count is max at once.
    if (length == 0) return max;
    const auto* text = reinterpret_cast<const uint8_t*>(from);
    const auto* s = reinterpret_cast<const uint8_t*>(at);
    int32_t count = 0;
    while (count < max && InputEnd - reinterpret_cast<const char*>(s) >= length) {
        ptrdiff_t i = 0;
        for (; i < length; ++i) {
            if (s[i] != text[i] && (!caseless || s[i] != Pattern.FlipTable()[text[i]])) break;
        }
        if (i < length) break;
        s += length;
        ++count;
    }
    at = reinterpret_cast<const char*>(s);
    return count;
}

}  // namespace regexpr::detail
