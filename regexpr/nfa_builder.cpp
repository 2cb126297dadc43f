// regexpr/nfa_builder.cpp: the automaton of a finished program. Every node gets one
// entry instruction, made before any is filled in, so that links backwards (loops) and
// forwards need no recursion: a node's instructions lead to its successor's entry.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "regexpr/compiled.hpp"
#include "regexpr/nfa.hpp"
#include "regexpr/utf8_sequences.hpp"

namespace regexpr::detail::nfa {

using namespace program;

namespace {

// Whether condition nodes read the subject as the automaton can.
bool ConditionOf(uint8_t op, Condition& condition) {
    switch (op) {
        case LINEBEGIN:
            condition = Condition::TextBegin;
            return true;
        case LINEEND:
            condition = Condition::TextEnd;
            return true;
        case WORDBOUNDARY:
            condition = Condition::WordBoundary;
            return true;
        case NOTWORDBOUNDARY:
            condition = Condition::NotWordBoundary;
            return true;
        case ENDBEFORENEWLINE:
            condition = Condition::EndBeforeNewline;
            return true;
        case MULTILINEBEGIN:
            condition = Condition::LineBegin;
            return true;
        case MULTILINEEND:
            condition = Condition::LineEnd;
            return true;
        case UTFWORDBOUNDARY:
            condition = Condition::UnicodeWordBoundary;
            return true;
        case UTFNOTWORDBOUNDARY:
            condition = Condition::UnicodeNotWordBoundary;
            return true;
        default:
            return false;
    }
}

CharSet SetOf(std::initializer_list<uint8_t> members) {
    CharSet set{};
    for (const uint8_t c : members) BitmapSet(set.data(), c);
    return set;
}

// A byte set as four words, bit c % 64 of word c / 64 marking c, so that its members'
// bounds and the places where membership changes take a few word operations.
using SetWords = std::array<uint64_t, 4>;

SetWords WordsOf(const CharSet& set) {
    SetWords words{};
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(words.data(), set.data(), sizeof words);
    } else {
        for (size_t i = 0; i < set.size(); ++i) words[i / 8] |= uint64_t{set[i]} << (8 * (i % 8));
    }
    return words;
}

// The bits of word w that stand for bytes in [low, high].
constexpr uint64_t RangeBits(size_t w, int low, int high) {
    const int first = std::max(low, static_cast<int>(64 * w));
    const int last = std::min(high, static_cast<int>(64 * w + 63));
    if (first > last) return 0;
    const int count = last - first + 1;
    const uint64_t ones = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    return ones << (first - static_cast<int>(64 * w));
}

// Marks in `cuts` every byte c > 0 whose membership differs from that of c - 1.
void AddChanges(const SetWords& words, SetWords& cuts) {
    uint64_t carry = 0;  // the member bit of the byte before the word
    for (size_t w = 0; w < words.size(); ++w) {
        const uint64_t before = (words[w] << 1) | carry;
        uint64_t change = words[w] ^ before;
        if (w == 0) change &= ~uint64_t{1};
        cuts[w] |= change;
        carry = words[w] >> 63;
    }
}

void MarkByte(SetWords& words, size_t c) {
    words[c / 64] |= uint64_t{1} << (c % 64);
}

// Room for the instructions made for a program of `size` bytes, so that most builds
// never grow the vector: a node of a few bytes makes one to three instructions, while
// a UTF-8 set makes more but also spans more bytes.
constexpr size_t CodeReserveOf(int32_t size) {
    return 2 * static_cast<size_t>(size) + 16;
}

// No entry: the offset begins no node.
constexpr uint32_t NoEntry = std::numeric_limits<uint32_t>::max();

class Builder {
  public:
    Builder(const CompiledPattern& pattern, Automaton& automaton)
        : Pattern(pattern), Out(automaton) {}

    bool Build() {
        // Loops whose passes may take nothing are told apart by a bit each (back-references,
        // the other cause of such passes, stop the build at their node).
        if (Pattern.LoopPassMayBeEmpty() && Pattern.Loops.size() > EmptyPassLoopsMax) return false;
        const uint8_t* program = Pattern.Program();
        if (!OnlyPossessiveSubmatches()) return false;
        Entries.assign(static_cast<size_t>(Pattern.Size), NoEntry);
        Out.Code.reserve(std::min(InstructionsMax, CodeReserveOf(Pattern.Size)));
        for (int32_t at = 1; at < Pattern.Size;) {
            const uint8_t* node = program + at;
            Entries[static_cast<size_t>(at)] = Emit({});
            if (Overflow) return false;  // a program this large is the backtracker's
            Nodes.push_back(static_cast<uint32_t>(at));
            at += NodeSpan(node);
            if (IsSimpleRepeat(OpOf(node))) at += NodeSpan(RepeatOperand(node));
        }
        if (Nodes.empty() || Nodes.front() != 1) return false;
        for (const uint32_t offset : Nodes) {
            if (!Fill(program + offset, Entries[offset])) return false;
        }
        Out.Start = Entries[1];
        return !Overflow;
    }

  private:
    uint32_t Emit(const Instruction& instruction) {
        if (Out.Code.size() >= InstructionsMax) {
            Overflow = true;
            return 0;
        }
        Out.Code.push_back(instruction);
        return static_cast<uint32_t>(Out.Code.size() - 1);
    }
    uint32_t Jump(uint32_t to) { return Emit({.Kind = Op::Jump, .Next = to}); }
    uint32_t Range(uint8_t low, uint8_t high, uint32_t next) {
        return Emit({.Kind = Op::Bytes, .Low = low, .High = high, .Next = next});
    }
    uint32_t Split(uint32_t first, uint32_t later) {
        return Emit({.Kind = Op::Split, .Next = first, .Alt = later});
    }

    // A byte set as one instruction: a range when its members are one, else a set.
    uint32_t Bytes(const CharSet& set, uint32_t next) {
        const SetWords words = WordsOf(set);
        int low = -1;
        int high = -1;
        for (size_t w = 0; w < words.size(); ++w) {
            if (words[w] == 0) continue;
            const int base = static_cast<int>(64 * w);
            if (low < 0) low = base + std::countr_zero(words[w]);
            high = base + 63 - std::countl_zero(words[w]);
        }
        if (low < 0) return Emit({.Kind = Op::Fail});
        bool oneRange = true;
        for (size_t w = 0; w < words.size(); ++w) oneRange &= words[w] == RangeBits(w, low, high);
        if (oneRange) return Range(static_cast<uint8_t>(low), static_cast<uint8_t>(high), next);
        return Emit({.Kind = Op::Bytes, .Set = SetIndex(set), .Next = next});
    }
    // Bytes for the set {a, b}, without reading a whole set.
    uint32_t Pair(uint8_t a, uint8_t b, uint32_t next) {
        const uint8_t low = std::min(a, b);
        const uint8_t high = std::max(a, b);
        if (high - low <= 1) return Range(low, high, next);
        return Emit({.Kind = Op::Bytes, .Set = SetIndex(SetOf({a, b})), .Next = next});
    }
    uint16_t SetIndex(const CharSet& set) {
        const auto found = std::find(Out.Sets.begin() + 1, Out.Sets.end(), set);
        if (found != Out.Sets.end()) return static_cast<uint16_t>(found - Out.Sets.begin());
        if (Out.Sets.size() > UINT16_MAX) {
            Overflow = true;
            return 0;
        }
        Out.Sets.push_back(set);
        return static_cast<uint16_t>(Out.Sets.size() - 1);
    }

    // The entry of the node a link leads to.
    bool EntryOfSuccessor(const uint8_t* node, uint32_t& entry) const {
        const uint8_t* next = Successor(node);
        if (next == nullptr) return false;
        return EntryOfNode(next, entry);
    }
    bool EntryOfNode(const uint8_t* node, uint32_t& entry) const {
        const uint32_t offset = Pattern.OffsetOf(node);
        if (offset >= Entries.size() || Entries[offset] == NoEntry) return false;
        entry = Entries[offset];
        return true;
    }

    bool Fill(const uint8_t* node, uint32_t entry) {
        const uint8_t op = OpOf(node);
        Instruction& placeholder = Out.Code[entry];
        if (op == PROGEND) {
            placeholder.Kind = Op::Match;
            return true;
        }
        if (op == NOMATCH || op == SUBMATCHEND) {
            // A possessive repeat's end is passed over by its ATOMIC node.
            placeholder.Kind = Op::Fail;
            return true;
        }
        uint32_t next = 0;
        if (!EntryOfSuccessor(node, next)) return false;
        Condition condition{};
        if (ConditionOf(op, condition)) {
            if (condition == Condition::UnicodeWordBoundary ||
                condition == Condition::UnicodeNotWordBoundary)
                TestsUnicodeWords = true;
            Out.Code[entry] = {.Kind = Op::Assert, .Test = condition, .Next = next};
            return true;
        }
        if (IsGroupOpen(op) || IsGroupClose(op)) {
            const auto slot =
                static_cast<uint32_t>(2 * GroupNumberOf(node) + (IsGroupClose(op) ? 1 : 0));
            Out.Code[entry] = {.Kind = Op::Save, .Next = next, .Alt = slot};
            return true;
        }
        uint32_t first = 0;
        switch (op) {
            case EMPTY:
            case REMARK:
                first = next;
                break;
            case LOOPBACK:
                if (!Pattern.LoopPassMayBeEmpty()) {
                    first = next;
                    break;
                }
                return EmptyPassLoop(node, entry, next);
            case ALTERNATIVE: {
                uint32_t branch = 0;
                if (!EntryOfNode(OperandOf(node), branch)) return false;
                const uint8_t* later = NextInChain(node);
                if (later == nullptr) {
                    first = branch;
                    break;
                }
                uint32_t rest = 0;
                if (!EntryOfNode(later, rest)) return false;
                Out.Code[entry] = {.Kind = Op::Split, .Next = branch, .Alt = rest};
                return true;
            }
            case STARSIMPLE:
            case PLUSSIMPLE:
            case BRACES:
                if (!Repeat(node, next, first)) return false;
                break;
            case ATOMIC:
                if (!Possessive(node, first)) return false;
                break;
            default:
                if (!Item(node, false, next, first)) return false;
        }
        if (Overflow) return false;
        Out.Code[entry] = {.Kind = Op::Jump, .Next = first};
        return true;
    }

    // A single-character item, or a whole literal, leading to `next`; `counted` when it
    // is a simple repeat's operand, of which a literal is its first byte alone.
    bool Item(const uint8_t* node, bool counted, uint32_t next, uint32_t& first) {
        const uint8_t op = OpOf(node);
        const uint8_t* operand = OperandOf(node);
        switch (op) {
            case ANYCHAR:
                first = Range(0, 255, next);
                return true;
            case DIGIT:
                first = Range('0', '9', next);
                return true;
            case NONDIGIT: {
                CharSet set;
                set.fill(0xFF);
                for (int c = '0'; c <= '9'; ++c)
                    set[c >> 3] = static_cast<uint8_t>(set[c >> 3] & ~(1u << (c & 7)));
                first = Bytes(set, next);
                return true;
            }
            case SMALLSETIN:
                first = Bytes(SetOf({operand[0], operand[1], operand[2]}), next);
                return true;
            case SMALLSETOUT: {
                CharSet set;
                set.fill(0xFF);
                for (int i = 0; i < SmallSetSize; ++i) {
                    const uint8_t c = operand[i];
                    set[c >> 3] = static_cast<uint8_t>(set[c >> 3] & ~(1u << (c & 7)));
                }
                first = Bytes(set, next);
                return true;
            }
            case BITSET: {
                CharSet set;
                std::copy_n(operand, BitmapSize, set.begin());
                first = Bytes(set, next);
                return true;
            }
            case LITERAL:
            case LITERALCI: {
                std::string_view text = TextView(node);
                if (counted) text = text.substr(0, 1);
                first = next;
                for (size_t i = text.size(); i-- > 0;) {
                    const auto c = static_cast<uint8_t>(text[i]);
                    const uint8_t other = op == LITERALCI ? Pattern.FlipTable()[c] : c;
                    first = Pair(c, other, first);
                }
                return true;
            }
            case UTFANY:
            case UTFSET:
                first = CodePoints(node, next);
                return true;
            default:
                return false;  // back-references, look-arounds, atomic groups
        }
    }

    // A simple repeat, greedy: the most counts first.
    bool Repeat(const uint8_t* node, uint32_t next, uint32_t& first) {
        const uint8_t* operand = RepeatOperand(node);
        const int32_t min = RepeatMin(node);
        const int32_t max = OpOf(node) == BRACES ? BracesMax(node) : RepeatMax;
        const bool unbounded = OpOf(node) != BRACES || max == BracesOpenMax;
        const int64_t copies = int64_t{min} + (unbounded ? 1 : int64_t{max} - min);
        if (copies > static_cast<int64_t>(InstructionsMax)) return false;
        // Built back to front: the optional part, then the copies that must be there.
        uint32_t tail = next;
        if (unbounded) {
            const uint32_t loop = Split(0, next);
            uint32_t body = 0;
            if (!Item(operand, true, loop, body) || Overflow) return false;
            Out.Code[loop].Next = body;
            tail = loop;
            // A plus with no other copy enters its body first.
            if (min > 0) {
                uint32_t copy = 0;
                if (!Item(operand, true, loop, copy)) return false;
                tail = copy;
            }
        } else {
            for (int32_t i = min; i < max && !Overflow; ++i) {
                uint32_t body = 0;
                if (!Item(operand, true, tail, body)) return false;
                tail = Split(body, next);
            }
        }
        const int32_t mandatory = unbounded && min > 0 ? min - 1 : min;
        for (int32_t i = 0; i < mandatory && !Overflow; ++i) {
            uint32_t body = 0;
            if (!Item(operand, true, tail, body)) return false;
            tail = body;
        }
        first = tail;
        return !Overflow;
    }

    // A loop's end where a pass may take nothing: such a pass leaves the loop where the
    // matcher would (its exit), or fails where the loop has none.
    bool EmptyPassLoop(const uint8_t* node, uint32_t entry, uint32_t back) {
        const size_t index = Pattern.LoopIndex(node);
        if (index >= Pattern.Loops.size()) return false;
        uint32_t exit = 0;
        if (Pattern.Loops[index].Exit != 0) {
            if (!EntryOfNode(Pattern.At(Pattern.Loops[index].Exit), exit)) return false;
        } else {
            exit = Emit({.Kind = Op::Fail});
        }
        HasEmptyPassLoops = true;
        Out.Code[entry] = {
            .Kind = Op::Loop, .Set = static_cast<uint16_t>(index), .Next = back, .Alt = exit};
        return !Overflow;
    }

    // The unbounded repeat of a byte item that an atomic group holds alone, as in x*+ or
    // (?>x+): its longest run is the only one it ever keeps, so it is the repeat followed
    // by the condition that no further x stands.
    static const uint8_t* PossessiveRepeat(const uint8_t* atomic) {
        if (OpOf(atomic) != ATOMIC) return nullptr;
        const uint8_t* body = OperandOf(atomic);
        if (OpOf(body) == ALTERNATIVE && NextInChain(body) == nullptr) body = OperandOf(body);
        const uint8_t op = OpOf(body);
        if (op != STARSIMPLE && op != PLUSSIMPLE &&
            !(op == BRACES && BracesMax(body) == BracesOpenMax))
            return nullptr;
        if (Successor(body) == nullptr || Successor(body) != Successor(atomic)) return nullptr;
        if (IsCodePointItem(OpOf(RepeatOperand(body))) ||
            IsBackReference(OpOf(RepeatOperand(body))))
            return nullptr;
        return body;
    }

    bool OnlyPossessiveSubmatches() const {
        const uint8_t* program = Pattern.Program();
        for (int32_t at = 1; at < Pattern.Size;) {
            const uint8_t* node = program + at;
            if (IsSubmatch(OpOf(node)) && PossessiveRepeat(node) == nullptr) return false;
            at += NodeSpan(node);
            if (IsSimpleRepeat(OpOf(node))) at += NodeSpan(RepeatOperand(node));
        }
        return true;
    }

    bool Possessive(const uint8_t* atomic, uint32_t& first) {
        const uint8_t* repeat = PossessiveRepeat(atomic);
        uint32_t after = 0;
        if (repeat == nullptr || !EntryOfSuccessor(Successor(atomic), after)) return false;
        // The operand's byte test, turned into the condition that it does not pass.
        uint32_t condition = 0;
        if (!Item(RepeatOperand(repeat), true, after, condition) || Overflow) return false;
        const Instruction taken = Out.Code[condition];
        if (taken.Kind != Op::Bytes) return false;
        CharSet set{};
        if (taken.Set != 0) {
            set = Out.Sets[taken.Set];
        } else {
            for (int c = taken.Low; c <= taken.High; ++c)
                BitmapSet(set.data(), static_cast<uint8_t>(c));
        }
        FollowTests = true;
        Out.Code[condition] = {.Kind = Op::Assert,
                               .Test = Condition::NotFollowedBy,
                               .Set = SetIndex(set),
                               .Next = after};
        return Repeat(repeat, condition, first);
    }

    // UTFANY or UTFSET: the ASCII members as one test, each wider range as the byte
    // sequences of its forms, those with the same leading ranges sharing them.
    uint32_t CodePoints(const uint8_t* node, uint32_t next) {
        std::vector<utf8::Sequence>& sequences = Sequences;
        sequences.clear();
        CharSet ascii{};
        if (OpOf(node) == UTFANY) {
            for (int c = 0; c < 0x80; ++c) BitmapSet(ascii.data(), static_cast<uint8_t>(c));
            utf8::AppendSequences(0x80, utf8::CodePointMax, sequences);
        } else {
            std::copy_n(AsciiMapOf(node), AsciiMapSize, ascii.begin());
            const uint8_t* ranges = RangesOf(node);
            for (int32_t i = 0; i < RangeCount(node); ++i) {
                const uint8_t* range = ranges + i * RangeSize;
                utf8::AppendSequences(ReadCodePoint(range), ReadCodePoint(range + CodePointSize),
                                      sequences);
            }
        }
        const size_t ways = Ways.size();
        if (std::any_of(ascii.begin(), ascii.end(), [](uint8_t b) { return b != 0; }))
            Ways.push_back(Bytes(ascii, next));
        AppendTrie(0, sequences.size(), 0, next);
        return Alternatives(ways);
    }

    // The sequences [from, to), which agree on their first `depth` ranges, as
    // instructions that take their remaining bytes; each way's entry goes onto Ways.
    void AppendTrie(size_t from, size_t to, int depth, uint32_t next) {
        const std::vector<utf8::Sequence>& sequences = Sequences;
        for (size_t i = from; i < to && !Overflow;) {
            const utf8::ByteRange range = sequences[i].Ranges[static_cast<size_t>(depth)];
            size_t j = i + 1;
            while (j < to && sequences[j].Ranges[static_cast<size_t>(depth)] == range &&
                   sequences[j].Length == sequences[i].Length)
                ++j;
            uint32_t after = next;
            if (depth + 1 < sequences[i].Length) {
                const size_t inner = Ways.size();
                AppendTrie(i, j, depth + 1, next);
                after = Alternatives(inner);
            }
            Ways.push_back(Range(range.Low, range.High, after));
            i = j;
        }
    }

    // The ways on Ways from `first` on as a chain of splits, in their order; takes
    // them off Ways.
    uint32_t Alternatives(size_t first) {
        uint32_t chain = 0;
        if (Ways.size() == first) {
            chain = Emit({.Kind = Op::Fail});
        } else {
            chain = Ways.back();
            for (size_t i = Ways.size() - 1; i-- > first;) chain = Split(Ways[i], chain);
        }
        Ways.resize(first);
        return chain;
    }

  public:
    bool TestsUnicodeWords = false;
    bool FollowTests = false;
    bool HasEmptyPassLoops = false;

  private:
    const CompiledPattern& Pattern;
    Automaton& Out;
    std::vector<uint32_t> Entries;  // by program offset: the node's entry, or NoEntry
    std::vector<uint32_t> Nodes;    // the offsets of the nodes, in order
    // Scratch of CodePoints, kept between its calls: a character set's UTF-8 forms, and
    // a stack of the entries of the ways the trie's levels choose between.
    std::vector<utf8::Sequence> Sequences;
    std::vector<uint32_t> Ways;
    bool Overflow = false;
};

// Bytes that no instruction, condition or start rule tells apart share a class: a
// class starts at every byte where some test's answer changes.
void ChooseByteClasses(Automaton& automaton) {
    SetWords cuts{};
    // Every set in Sets is some Bytes instruction's, and each cuts the same places
    // however many read it.
    for (size_t i = 1; i < automaton.Sets.size(); ++i) AddChanges(WordsOf(automaton.Sets[i]), cuts);
    for (const Instruction& instruction : automaton.Code) {
        if (instruction.Kind != Op::Bytes || instruction.Set != 0) continue;
        MarkByte(cuts, instruction.Low);
        if (instruction.High != 0xFF) MarkByte(cuts, size_t{instruction.High} + 1);
    }
    AddChanges(WordsOf(automaton.WordSet), cuts);
    MarkByte(cuts, '\n');
    MarkByte(cuts, '\n' + 1);
    if (automaton.Starts == StartRule::FirstChars) AddChanges(WordsOf(automaton.FirstChars), cuts);
    if (automaton.Starts == StartRule::NotContinuation) {
        MarkByte(cuts, 0x80);
        MarkByte(cuts, 0xC0);
    }
    cuts[0] &= ~uint64_t{1};  // byte 0 begins class 0 whatever cuts there
    uint8_t klass = 0;
    size_t from = 0;
    for (size_t w = 0; w < cuts.size(); ++w) {
        for (uint64_t bits = cuts[w]; bits != 0; bits &= bits - 1) {
            const size_t at = 64 * w + static_cast<size_t>(std::countr_zero(bits));
            std::fill(automaton.ByteClass.begin() + static_cast<ptrdiff_t>(from),
                      automaton.ByteClass.begin() + static_cast<ptrdiff_t>(at), klass);
            ++klass;
            from = at;
        }
    }
    std::fill(automaton.ByteClass.begin() + static_cast<ptrdiff_t>(from), automaton.ByteClass.end(),
              klass);
    automaton.ByteClasses = uint32_t{klass} + 1;
    for (int c = 255; c >= 0; --c)
        automaton.Representative[automaton.ByteClass[static_cast<size_t>(c)]] =
            static_cast<uint8_t>(c);
}

// Compressed lists of predecessors, each sorted and without repeats: the edges are
// met in the order of the instructions they leave, so a counting sort by target keeps
// each list in that order, and only a split whose two ways agree would repeat one.
class PredecessorLists {
  public:
    // One more than From's final size: while the lists fill, From[to + 1] is where
    // the next predecessor of `to` goes, and ends as the start of the list after it.
    explicit PredecessorLists(size_t size) : From(size + 2, 0) {}

    void Count(uint32_t to) { ++From[to + 2]; }
    void Open() {
        for (size_t i = 2; i < From.size(); ++i) From[i] += From[i - 1];
        List.resize(From.back());
    }
    void Place(uint32_t to, uint32_t from) { List[From[to + 1]++] = from; }
    void Close() { From.pop_back(); }

    std::vector<uint32_t> From;
    std::vector<uint32_t> List;
};

// Calls onEmpty(to, from) for each edge that takes no byte and onByte(to, from) for
// each that takes one, in the order of `from`.
template <class OnEmpty, class OnByte>
void WalkEdges(const Automaton& automaton, OnEmpty&& onEmpty, OnByte&& onByte) {
    const auto size = static_cast<uint32_t>(automaton.Code.size());
    for (uint32_t pc = 0; pc < size; ++pc) {
        const Instruction& instruction = automaton.Code[pc];
        switch (instruction.Kind) {
            case Op::Bytes:
                onByte(instruction.Next, pc);
                break;
            case Op::Split:
                onEmpty(instruction.Next, pc);
                if (instruction.Alt != instruction.Next) onEmpty(instruction.Alt, pc);
                break;
            case Op::Jump:
            case Op::Save:
            case Op::Assert:
                onEmpty(instruction.Next, pc);
                break;
            case Op::Loop:  // what a match may take, whichever way the pass goes
                onEmpty(instruction.Next, pc);
                if (instruction.Alt != instruction.Next) onEmpty(instruction.Alt, pc);
                break;
            case Op::Match:
            case Op::Fail:
                break;
        }
    }
}

void ListPredecessors(Automaton& automaton) {
    const size_t size = automaton.Code.size();
    PredecessorLists empty(size);
    PredecessorLists bytes(size);
    WalkEdges(
        automaton, [&empty](uint32_t to, uint32_t) { empty.Count(to); },
        [&bytes](uint32_t to, uint32_t) { bytes.Count(to); });
    empty.Open();
    bytes.Open();
    WalkEdges(
        automaton, [&empty](uint32_t to, uint32_t from) { empty.Place(to, from); },
        [&bytes](uint32_t to, uint32_t from) { bytes.Place(to, from); });
    empty.Close();
    bytes.Close();
    for (uint32_t pc = 0; pc < size; ++pc) {
        if (automaton.Code[pc].Kind == Op::Match) automaton.Matches.push_back(pc);
    }
    automaton.EmptyFrom = std::move(empty.From);
    automaton.EmptyPredecessors = std::move(empty.List);
    automaton.ByteFrom = std::move(bytes.From);
    automaton.BytePredecessors = std::move(bytes.List);
}

// The bytes every match takes, when all take as many: a walk of the instructions
// from the start that gives each the length of what follows it, and finds none when two
// ways differ or a loop comes back.
int64_t FixedMatchLength(const Automaton& automaton) {
    constexpr int64_t Unknown = -1;
    constexpr int64_t Varies = -2;
    constexpr int64_t Busy = -3;   // on the walk's path: a loop
    constexpr int64_t Never = -4;  // no match lies beyond
    std::vector<int64_t> length(automaton.Code.size(), Unknown);
    // Each frame is an instruction whose successors are being measured.
    std::vector<uint32_t> stack{automaton.Start};
    while (!stack.empty()) {
        const uint32_t pc = stack.back();
        const Instruction& instruction = automaton.Code[pc];
        if (length[pc] != Unknown && length[pc] != Busy) {
            stack.pop_back();
            continue;
        }
        const auto pending = [&](uint32_t next) {
            if (length[next] == Unknown) {
                stack.push_back(next);
                return true;
            }
            return false;
        };
        if (instruction.Kind == Op::Match) {
            length[pc] = 0;
            continue;
        }
        if (instruction.Kind == Op::Fail) {
            length[pc] = Never;
            continue;
        }
        if (length[pc] == Unknown) {
            length[pc] = Busy;
            // Both ways are pushed, so that both are measured before this one.
            bool waits = pending(instruction.Next);
            if (instruction.Kind == Op::Split || instruction.Kind == Op::Loop)
                waits = pending(instruction.Alt) || waits;
            if (waits) continue;
        }
        const auto after = [&](uint32_t next) {
            const int64_t known = length[next];
            if (known == Busy) return Varies;  // a loop
            return known;
        };
        int64_t total = after(instruction.Next);
        if (instruction.Kind == Op::Split || instruction.Kind == Op::Loop) {
            const int64_t other = after(instruction.Alt);
            if (total == Never) {
                total = other;
            } else if (other != Never && other != total) {
                total = Varies;
            }
        }
        if (total >= 0 && instruction.Kind == Op::Bytes) ++total;
        length[pc] = total;
        stack.pop_back();
    }
    return length[automaton.Start] >= 0 ? length[automaton.Start] : -1;
}

// Whether every match ends at the end of the subject: between each Match and the rest
// of the automaton stands a test for the end, with only jumps and saves around it.
bool EndsAtTheEnd(const Automaton& automaton) {
    std::vector<uint32_t> stack = automaton.Matches;
    std::vector<bool> seen(automaton.Code.size(), false);
    while (!stack.empty()) {
        const uint32_t pc = stack.back();
        stack.pop_back();
        if (seen[pc]) continue;
        seen[pc] = true;
        const Instruction& instruction = automaton.Code[pc];
        if (instruction.Kind == Op::Assert && instruction.Test == Condition::TextEnd) continue;
        const bool passes = instruction.Kind == Op::Match || instruction.Kind == Op::Jump ||
                            instruction.Kind == Op::Save;
        if (!passes || pc == automaton.Start) return false;
        if (automaton.ByteFrom[pc] != automaton.ByteFrom[pc + 1]) return false;
        for (uint32_t k = automaton.EmptyFrom[pc]; k < automaton.EmptyFrom[pc + 1]; ++k)
            stack.push_back(automaton.EmptyPredecessors[k]);
    }
    return !automaton.Matches.empty();
}

}  // namespace

Automaton BuildAutomaton(const CompiledPattern& pattern) {
    Automaton automaton;
    Builder builder(pattern, automaton);
    if (!builder.Build()) return {};
    automaton.Built = true;
    automaton.ForDfa = !builder.TestsUnicodeWords && !builder.FollowTests;
    automaton.Slots = static_cast<uint32_t>(2 * (pattern.Groups + 1));
    // Context that no condition reads would only tell states apart that are one, and so
    // split the runs of a state that leads back to itself.
    const auto tests = [&](std::initializer_list<Condition> conditions) {
        return std::any_of(
            automaton.Code.begin(), automaton.Code.end(), [&](const Instruction& instruction) {
                return instruction.Kind == Op::Assert &&
                       std::find(conditions.begin(), conditions.end(), instruction.Test) !=
                           conditions.end();
            });
    };
    if (tests({Condition::WordBoundary, Condition::NotWordBoundary}))
        automaton.WordSet = pattern.WordSet;
    automaton.TestsLines = tests({Condition::LineBegin, Condition::LineEnd});
    automaton.Anchored = pattern.Plan.Kind == StartKind::Anchored;
    if (pattern.Settings.Syntax == Dialect::Classic) {
        automaton.Starts = StartRule::FirstChars;
        automaton.FirstChars = pattern.Plan.FirstChars;
    } else {
        automaton.Starts = pattern.Utf8 ? StartRule::NotContinuation : StartRule::Anywhere;
    }
    ChooseByteClasses(automaton);
    ListPredecessors(automaton);
    automaton.MatchLength = FixedMatchLength(automaton);
    automaton.Conditions =
        std::any_of(automaton.Code.begin(), automaton.Code.end(),
                    [](const Instruction& instruction) { return instruction.Kind == Op::Assert; });
    automaton.MatchIsLiteral =
        pattern.Plan.Kind == StartKind::Literal && pattern.Groups == 0 && !automaton.Conditions &&
        automaton.MatchLength == static_cast<int64_t>(pattern.Plan.Literal.size());
    automaton.EndAnchored = EndsAtTheEnd(automaton);
    // The one-pass table follows no loop's rule for passes that take nothing.
    if (pattern.Groups > 0 && !builder.HasEmptyPassLoops)
        automaton.Captures = BuildOnePass(automaton);
    return automaton;
}

}  // namespace regexpr::detail::nfa

namespace regexpr::detail {

const nfa::Automaton& CompiledPattern::BuildAutomata() const {
    return BuiltAutomaton.Publish(nfa::BuildAutomaton(*this));
}

}  // namespace regexpr::detail
