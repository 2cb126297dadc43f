// regexpr/matcher.cpp: the backtracking matcher.
// Exports Matcher::MatchPrim (does the program match from a node at ScanPos?) and
// Matcher::RegRepeat (how often does a single-character item repeat at ScanPos?).
// Private: the backtracking stack's entry kinds.
//
// MatchPrim follows the recursive description exactly, but keeps its choice points
// and the capture values to restore on the heap, in the scratch's stack, instead of
// in native call frames: a loop over a group on a long subject then costs memory,
// not stack, and a search that outgrows the backtrack limit ends with error 1014.
//
// The subject is [InputBegin, InputEnd) with no terminator after it. At the end,
// every character test fails; a character read there stands in as 0, which no
// literal holds (a NUL inside the subject is an ordinary character).
#include <algorithm>

#include "regexpr/matcher.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// What a backtracking entry stands for.
enum BacktrackKind : uint8_t {
    TryAlternative,   // Node: the next ALTERNATIVE of a chain; Pos: ScanPos at the choice
    RestoreSlot,      // Aux: capture slot (n, or NSUBEXP + n for an end); Pos: its old value
    TryFewer,         // Node: a simple repeat; Pos: where it started; Count: the count
                      // taken last; Aux: the length of one repetition
    RestoreLoopMark,  // Aux: loop index; Pos: the loop's previous mark
};

BacktrackStack::Entry MakeEntry(BacktrackKind kind, const char* pos, uint32_t node = 0,
                                int32_t count = 0, int32_t aux = 0) {
    return {pos, node, count, aux, kind};
}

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

// The first alternative of a chain, from `alternative` on, that is worth a try at
// `scan`: one whose branch begins with a LITERAL or LITERALCI that the character
// there cannot start would fail at once, before it changed anything, so skipping it
// changes no result.
const uint8_t* ViableAlternative(const uint8_t* alternative, const char* scan, const char* end,
                                 const std::array<uint8_t, 256>& flipTable) {
    const uint8_t c = scan < end ? static_cast<uint8_t>(*scan) : 0;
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

// Characters a simple repeat counts per step it adds to the search's step count: a
// count costs about as much per 16 characters as a node visit.
constexpr int32_t RepeatCharsPerStep = 16;

// The length of capture n as a back-reference sees it. A back-reference inside its
// own group, met on a later pass of a loop, finds an end before the start: that
// counts as the empty text.
ptrdiff_t CaptureLength(const char* start, const char* end) {
    return end > start ? end - start : 0;
}

}  // namespace

bool Matcher::PushBacktrack(const BacktrackStack::Entry& entry) {
    if (Scratch.Stack.Push(entry)) [[likely]]
        return true;
    Raise(ErrorCode::BacktrackLimitExceeded);
    return false;
}

bool Matcher::MatchPrim(const uint8_t* node) {
    const char* scan = ScanPos;
    const char* const end = InputEnd;
    auto& stack = Scratch.Stack;
    auto& slotStart = Scratch.Start;
    auto& slotEnd = Scratch.End;
    const auto& flipTable = Pattern.FlipTable;
    const auto endOf = [this](const uint8_t* next, int32_t followIndex) {
        if (followIndex >= 0) {
            return RepeatEnd{Pattern.Follows[static_cast<size_t>(followIndex)].Allowed.data(), -1};
        }
        return RepeatEnd{nullptr, OpOf(next) == LITERAL ? TextOf(next)[0] : -1};
    };

    for (;;) {
        // Forward: follow the program until PROGEND or a test fails.
        bool failed = false;
        while (!failed) {
            if (node == nullptr) {
                Raise(ErrorCode::CorruptedPointers);
                return false;
            }
            if (++Scratch.Steps > Scratch.StepCheckpoint && !PassStepCheckpoint()) return false;
            const uint8_t op = OpOf(node);
            const uint8_t* next = Successor(node);
            const bool atEnd = scan == end;
            const uint8_t s = atEnd ? 0 : static_cast<uint8_t>(*scan);
            switch (op) {
                case PROGEND:
                    ScanPos = scan;
                    return true;
                case LINEBEGIN:
                    failed = scan != InputBegin;
                    break;
                case LINEEND:
                    failed = !atEnd;
                    break;
                case ANYCHAR:
                    failed = atEnd;
                    ++scan;
                    break;
                case DIGIT:
                    failed = atEnd || !IsDigit(s);
                    ++scan;
                    break;
                case NONDIGIT:
                    failed = atEnd || IsDigit(s);
                    ++scan;
                    break;
                case LITERAL: {
                    const uint8_t* text = TextOf(node);
                    if (atEnd || s != text[0]) {
                        failed = true;
                        break;
                    }
                    const auto room = static_cast<size_t>(end - scan);
                    size_t i = 1;
                    while (text[i] != 0 && i < room && static_cast<uint8_t>(scan[i]) == text[i])
                        ++i;
                    failed = text[i] != 0;
                    scan += i;
                    break;
                }
                case LITERALCI: {
                    // The pattern character is flipped, never the subject character.
                    const uint8_t* text = TextOf(node);
                    const auto room = static_cast<size_t>(end - scan);
                    size_t i = 0;
                    for (; text[i] != 0 && i < room; ++i) {
                        const auto c = static_cast<uint8_t>(scan[i]);
                        if (c != text[i] && c != flipTable[text[i]]) break;
                    }
                    failed = text[i] != 0;
                    scan += i;
                    break;
                }
                case SMALLSETIN: {
                    const uint8_t* set = OperandOf(node);
                    failed = atEnd || (s != set[0] && s != set[1] && s != set[2]);
                    ++scan;
                    break;
                }
                case SMALLSETOUT: {
                    const uint8_t* set = OperandOf(node);
                    failed = atEnd || s == set[0] || s == set[1] || s == set[2];
                    ++scan;
                    break;
                }
                case BITSET:
                    failed = atEnd || !BitmapHas(OperandOf(node), s);
                    ++scan;
                    break;
                case BACKREF:
                case BACKREFCI: {
                    const int n = OperandOf(node)[0];
                    const char* from = slotStart[n];
                    const char* to = slotEnd[n];
                    if (from == nullptr || to == nullptr) {
                        failed = true;
                        break;
                    }
                    const ptrdiff_t length = CaptureLength(from, to);
                    if (end - scan < length) {
                        failed = true;
                        break;
                    }
                    for (ptrdiff_t i = 0; i < length && !failed; ++i) {
                        const auto c = static_cast<uint8_t>(scan[i]);
                        const auto t = static_cast<uint8_t>(from[i]);
                        failed = c != t && (op == BACKREF || c != flipTable[t]);
                    }
                    scan += length;
                    break;
                }
                case EMPTY:
                case REMARK:
                    break;
                case LOOPBACK: {
                    // A pass of a loop body that ends where the previous pass of the same
                    // loop ended consumed nothing, and is not looped again: the path
                    // fails, so the loop's way out is taken. Every search terminates.
                    // Only a back-reference can make a pass consume nothing.
                    if (!Pattern.LoopPassMayBeEmpty()) break;
                    const size_t index = Pattern.LoopIndex(node);
                    const char*& mark = Scratch.LoopMarks[index];
                    if (mark == scan) {
                        failed = true;
                        break;
                    }
                    if (!PushBacktrack(
                            MakeEntry(RestoreLoopMark, mark, 0, 0, static_cast<int32_t>(index)))) {
                        return false;
                    }
                    mark = scan;
                    break;
                }
                case ALTERNATIVE:
                    if (next == nullptr) {
                        Raise(ErrorCode::CorruptedPointers);
                        return false;
                    }
                    // A single alternative is entered without saving anything.
                    if (OpOf(next) != ALTERNATIVE) {
                        node = OperandOf(node);
                        continue;
                    }
                    // A chain entered before at this position has failed, or is still
                    // running on a path that would have consumed nothing since.
                    if (Scratch.Failures.IsActive() &&
                        Scratch.Failures.TestAndMark(
                            MemoRow(node), static_cast<size_t>(scan - Scratch.MemoBase))) {
                        failed = true;
                        break;
                    }
                    {
                        const uint8_t* chosen = ViableAlternative(node, scan, end, flipTable);
                        if (chosen == nullptr) {
                            failed = true;
                            break;
                        }
                        const uint8_t* later =
                            ViableAlternative(NextInChain(chosen), scan, end, flipTable);
                        if (later != nullptr &&
                            !PushBacktrack(
                                MakeEntry(TryAlternative, scan, Pattern.OffsetOf(later)))) {
                            return false;
                        }
                        node = OperandOf(chosen);
                    }
                    continue;
                case STARSIMPLE:
                case PLUSSIMPLE:
                case BRACES: {
                    if (next == nullptr) {
                        Raise(ErrorCode::CorruptedPointers);
                        return false;
                    }
                    const int32_t min = RepeatMin(node);
                    const int32_t max = op == BRACES ? BracesMax(node) : RepeatMax;
                    const uint8_t* operand = RepeatOperand(node);
                    const char* start = scan;
                    ScanPos = scan;
                    int32_t count = 0;
                    if (Scratch.Failures.IsActive()) {
                        if (!MemoRepeat(node, operand, min, max, count)) return false;
                    } else {
                        count = RegRepeat(operand, max);
                        if (count < 0) return false;
                    }
                    // A long count is work too: it weighs in the step count, so that the
                    // step limit bounds time and the memo starts where counts repeat.
                    Scratch.Steps += (ScanPos - start) / RepeatCharsPerStep;
                    if (count < min) {
                        failed = true;
                        break;
                    }
                    ptrdiff_t unit = 1;
                    if (IsBackReference(OpOf(operand))) {
                        const int n = OperandOf(operand)[0];
                        unit = CaptureLength(slotStart[n], slotEnd[n]);
                    }
                    const int32_t followIndex = Pattern.FindFollow(node);
                    const RepeatEnd repeatEnd = endOf(next, followIndex);
                    // Fewer counts leave the subject on characters the operand took,
                    // none of which can follow: only the greatest count can succeed.
                    const bool possessive =
                        followIndex >= 0 &&
                        Pattern.Follows[static_cast<size_t>(followIndex)].Possessive;
                    // A repeat of an empty capture leaves the subject where it was at
                    // every count: one try of the successor at the start stands for all.
                    if (unit == 0) count = min;
                    // Counts are tried from the largest down; a count is skipped when
                    // the repeat cannot end where it would leave the subject.
                    for (;;) {
                        scan = start + count * unit;
                        if (repeatEnd.Accepts(scan, end)) break;
                        if (possessive || --count < min) {
                            count = min - 1;
                            break;
                        }
                    }
                    if (count < min) {
                        failed = true;
                        break;
                    }
                    if (count > min && !possessive &&
                        !PushBacktrack(MakeEntry(TryFewer, start, Pattern.OffsetOf(node), count,
                                                 static_cast<int32_t>(unit)))) {
                        return false;
                    }
                    break;
                }
                default:
                    if (IsGroupOpen(op) || IsGroupClose(op)) {
                        const bool open = IsGroupOpen(op);
                        const int n = open ? GroupOpenNumber(op) : GroupCloseNumber(op);
                        const char*& slot = open ? slotStart[n] : slotEnd[n];
                        if (!PushBacktrack(
                                MakeEntry(RestoreSlot, slot, 0, 0, open ? n : NSUBEXP + n))) {
                            return false;
                        }
                        slot = scan;
                        break;
                    }
                    Raise(ErrorCode::MemoryCorruption);
                    return false;
            }
            if (failed) break;
            if (next == nullptr) {
                Raise(ErrorCode::CorruptedPointers);
                return false;
            }
            node = next;
        }

        // Backward: undo until a choice point offers another path.
        node = nullptr;
        while (node == nullptr) {
            if (stack.Empty()) return false;
            if (++Scratch.Steps > Scratch.StepCheckpoint && !PassStepCheckpoint()) return false;
            BacktrackStack::Entry& entry = stack.Back();
            switch (entry.Kind) {
                case RestoreSlot:
                    if (entry.Aux < NSUBEXP) {
                        slotStart[static_cast<size_t>(entry.Aux)] = entry.Pos;
                    } else {
                        slotEnd[static_cast<size_t>(entry.Aux - NSUBEXP)] = entry.Pos;
                    }
                    stack.Pop();
                    break;
                case RestoreLoopMark:
                    Scratch.LoopMarks[static_cast<size_t>(entry.Aux)] = entry.Pos;
                    stack.Pop();
                    break;
                case TryAlternative: {
                    const uint8_t* alternative = Pattern.At(entry.Node);
                    scan = entry.Pos;
                    const uint8_t* later =
                        ViableAlternative(NextInChain(alternative), scan, end, flipTable);
                    if (later != nullptr) {
                        entry.Node = Pattern.OffsetOf(later);
                    } else {
                        stack.Pop();
                    }
                    node = OperandOf(alternative);
                    break;
                }
                case TryFewer: {
                    const uint8_t* repeat = Pattern.At(entry.Node);
                    const int32_t min = RepeatMin(repeat);
                    const uint8_t* next = Successor(repeat);
                    const RepeatEnd repeatEnd = endOf(next, Pattern.FindFollow(repeat));
                    int32_t count = entry.Count - 1;
                    const char* at = nullptr;
                    for (; count >= min; --count) {
                        at = entry.Pos + static_cast<ptrdiff_t>(count) * entry.Aux;
                        if (repeatEnd.Accepts(at, end)) break;
                    }
                    if (count < min) {
                        stack.Pop();
                        break;
                    }
                    if (count > min) {
                        entry.Count = count;
                    } else {
                        stack.Pop();
                    }
                    scan = at;
                    node = next;
                    break;
                }
                default:
                    Raise(ErrorCode::CorruptedPointers);
                    return false;
            }
        }
    }
}

// The greedy count of a simple repeat while the failure memo records, from ScanPos;
// false after an error. A count below min means that no count is worth a try.
//
// A repeat that its max cannot cut short in this subject is recorded per end position:
// the bit at p says that a visit of this repeat has already tried (or is trying) the
// successor at p and at every later position the same run reaches. So the count stops
// below the first marked end, and every end this visit takes is marked. Each position
// is then counted over at most once per repeat and search, instead of once per visit.
// A repeat with a smaller max is recorded per start position instead.
bool Matcher::MemoRepeat(const uint8_t* repeat, const uint8_t* operand, int32_t min, int32_t max,
                         int32_t& count) {
    FailureMemo& memo = Scratch.Failures;
    const char* const base = Scratch.MemoBase;
    const size_t row = MemoRow(repeat);
    const char* start = ScanPos;
    if (max < InputEnd - InputBegin) {
        if (memo.TestAndMark(row, static_cast<size_t>(start - base))) {
            count = min - 1;
            return true;
        }
        count = RegRepeat(operand, max);
        return count >= 0;
    }

    const int32_t needed = RegRepeat(operand, min);
    if (needed < min) {
        count = needed < 0 ? needed : min - 1;
        return needed >= 0;
    }
    const auto from = static_cast<size_t>(ScanPos - base);
    const auto last = static_cast<size_t>(InputEnd - base);
    size_t at = from;
    for (;;) {
        const size_t wordEnd = std::min(last + 1, (at | (FailureMemo::WordBits - 1)) + 1);
        const size_t marked = memo.FirstMarkedInWord(row, at, wordEnd);
        ScanPos = base + at;
        const int32_t run = RegRepeat(operand, static_cast<int32_t>(marked - at));
        if (run < 0) return false;
        at += static_cast<size_t>(run);
        if (at < marked) break;  // the run ends on an end not tried yet
        if (marked < wordEnd) {  // the run reaches ends another visit has taken
            if (at == from) {
                count = min - 1;
                return true;
            }
            --at;
            break;
        }
    }
    memo.MarkRange(row, from, at + 1);
    ScanPos = base + at;
    count = static_cast<int32_t>((base + at) - start);
    return true;
}

int32_t Matcher::RegRepeat(const uint8_t* operand, int32_t max) {
    const uint8_t op = OpOf(operand);
    const auto* s = reinterpret_cast<const uint8_t*>(ScanPos);
    if (IsBackReference(op)) {
        const int n = OperandOf(operand)[0];
        const char* from = Scratch.Start[n];
        const char* to = Scratch.End[n];
        if (from == nullptr || to == nullptr) return 0;
        const ptrdiff_t length = CaptureLength(from, to);
        // Every copy of the empty text matches without moving: the count is max at once.
        if (length == 0) return max;
        const auto* text = reinterpret_cast<const uint8_t*>(from);
        int32_t count = 0;
        while (count < max && InputEnd - reinterpret_cast<const char*>(s) >= length) {
            ptrdiff_t i = 0;
            for (; i < length; ++i) {
                if (s[i] != text[i] && (op == BACKREF || s[i] != Pattern.FlipTable[text[i]])) break;
            }
            if (i < length) break;
            s += length;
            ++count;
        }
        ScanPos = reinterpret_cast<const char*>(s);
        return count;
    }

    const ptrdiff_t limit = std::min<ptrdiff_t>(InputEnd - ScanPos, max);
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
            const uint8_t flipped = Pattern.FlipTable[c];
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
            Raise(ErrorCode::RepeatMisused);
            return -1;
    }
    ScanPos += count;
    return static_cast<int32_t>(count);
}

}  // namespace regexpr::detail
