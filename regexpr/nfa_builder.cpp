// regexpr/nfa_builder.cpp: the automaton of a finished program. Every node gets one
// entry instruction, made before any is filled in, so that links backwards (loops) and
// forwards need no recursion: a node's instructions lead to its successor's entry.
#include <algorithm>
#include <map>
#include <unordered_map>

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

class Builder {
  public:
    Builder(const CompiledPattern& pattern, Automaton& automaton)
        : Pattern(pattern), Out(automaton) {}

    bool Build() {
        // Loops whose passes may take nothing are told apart by a bit each (back-references,
        // the other cause of such passes, stop the build at their node).
        if (Pattern.LoopPassMayBeEmpty() && Pattern.LoopOffsets.size() > EmptyPassLoopsMax)
            return false;
        const uint8_t* program = Pattern.Program();
        if (!OnlyPossessiveSubmatches()) return false;
        for (int32_t at = 1; at < Pattern.Size;) {
            const uint8_t* node = program + at;
            Entries.emplace(static_cast<uint32_t>(at), Emit({}));
            if (Overflow) return false;  // a program this large is the backtracker's
            at += NodeSpan(node);
            if (IsSimpleRepeat(OpOf(node))) at += NodeSpan(RepeatOperand(node));
        }
        for (const auto& [offset, entry] : Entries) {
            if (!Fill(program + offset, entry)) return false;
        }
        Out.Start = Entries.at(1);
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
        int low = -1;
        int high = -1;
        bool oneRange = true;
        for (int c = 0; c < 256; ++c) {
            if (!BitmapHas(set.data(), static_cast<uint8_t>(c))) continue;
            if (low < 0) low = c;
            if (high >= 0 && high != c - 1) oneRange = false;
            high = c;
        }
        if (low < 0) return Emit({.Kind = Op::Fail});
        if (oneRange) return Range(static_cast<uint8_t>(low), static_cast<uint8_t>(high), next);
        return Emit({.Kind = Op::Bytes, .Set = SetIndex(set), .Next = next});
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
        const auto found = Entries.find(Pattern.OffsetOf(next));
        if (found == Entries.end()) return false;
        entry = found->second;
        return true;
    }
    bool EntryOfNode(const uint8_t* node, uint32_t& entry) const {
        const auto found = Entries.find(Pattern.OffsetOf(node));
        if (found == Entries.end()) return false;
        entry = found->second;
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
                    const uint8_t other = op == LITERALCI ? Pattern.FlipTable[c] : c;
                    first = Bytes(SetOf({c, other}), first);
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
        if (index >= Pattern.LoopExits.size()) return false;
        uint32_t exit = 0;
        if (Pattern.LoopExits[index] != 0) {
            if (!EntryOfNode(Pattern.At(Pattern.LoopExits[index]), exit)) return false;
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
        // The set the repeat's operand takes, from the test it compiles to.
        uint32_t test = 0;
        if (!Item(RepeatOperand(repeat), true, 0, test) || Overflow) return false;
        const Instruction taken = Out.Code[test];
        CharSet set{};
        if (taken.Kind == Op::Bytes && taken.Set != 0) {
            set = Out.Sets[taken.Set];
        } else if (taken.Kind == Op::Bytes) {
            for (int c = taken.Low; c <= taken.High; ++c)
                BitmapSet(set.data(), static_cast<uint8_t>(c));
        }
        FollowTests = true;
        const uint32_t condition = Emit({.Kind = Op::Assert,
                                         .Test = Condition::NotFollowedBy,
                                         .Set = SetIndex(set),
                                         .Next = after});
        return Repeat(repeat, condition, first);
    }

    // UTFANY or UTFSET: the ASCII members as one test, each wider range as the byte
    // sequences of its forms, those with the same leading ranges sharing them.
    uint32_t CodePoints(const uint8_t* node, uint32_t next) {
        std::vector<utf8::Sequence> sequences;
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
        std::vector<uint32_t> ways;
        if (std::any_of(ascii.begin(), ascii.end(), [](uint8_t b) { return b != 0; }))
            ways.push_back(Bytes(ascii, next));
        AppendTrie(sequences, 0, sequences.size(), 0, next, ways);
        return Alternatives(ways);
    }

    // The sequences [from, to), which agree on their first `depth` ranges, as
    // instructions that take their remaining bytes; each way's entry goes to `ways`.
    void AppendTrie(const std::vector<utf8::Sequence>& sequences, size_t from, size_t to, int depth,
                    uint32_t next, std::vector<uint32_t>& ways) {
        for (size_t i = from; i < to && !Overflow;) {
            const utf8::ByteRange range = sequences[i].Ranges[static_cast<size_t>(depth)];
            size_t j = i + 1;
            while (j < to && sequences[j].Ranges[static_cast<size_t>(depth)] == range &&
                   sequences[j].Length == sequences[i].Length)
                ++j;
            uint32_t after = next;
            if (depth + 1 < sequences[i].Length) {
                std::vector<uint32_t> inner;
                AppendTrie(sequences, i, j, depth + 1, next, inner);
                after = Alternatives(inner);
            }
            ways.push_back(Range(range.Low, range.High, after));
            i = j;
        }
    }

    uint32_t Alternatives(const std::vector<uint32_t>& ways) {
        if (ways.empty()) return Emit({.Kind = Op::Fail});
        uint32_t chain = ways.back();
        for (size_t i = ways.size() - 1; i-- > 0;) chain = Split(ways[i], chain);
        return chain;
    }

  public:
    bool TestsUnicodeWords = false;
    bool FollowTests = false;
    bool HasEmptyPassLoops = false;

  private:
    const CompiledPattern& Pattern;
    Automaton& Out;
    std::map<uint32_t, uint32_t> Entries;  // node offset -> entry instruction
    bool Overflow = false;
};

// Bytes that no instruction, condition or start rule tells apart share a class: a
// class starts at every byte where some test's answer changes.
void ChooseByteClasses(Automaton& automaton) {
    std::array<bool, 257> cut{};
    const auto cutSet = [&cut](const CharSet& set) {
        for (int c = 1; c < 256; ++c) {
            if (BitmapHas(set.data(), static_cast<uint8_t>(c)) !=
                BitmapHas(set.data(), static_cast<uint8_t>(c - 1)))
                cut[static_cast<size_t>(c)] = true;
        }
    };
    for (const Instruction& instruction : automaton.Code) {
        if (instruction.Kind != Op::Bytes) continue;
        if (instruction.Set != 0) {
            cutSet(automaton.Sets[instruction.Set]);
        } else {
            cut[instruction.Low] = true;
            cut[size_t{instruction.High} + 1] = true;
        }
    }
    cutSet(automaton.WordSet);
    cut['\n'] = true;
    cut['\n' + 1] = true;
    if (automaton.Starts == StartRule::FirstChars) cutSet(automaton.FirstChars);
    if (automaton.Starts == StartRule::NotContinuation) {
        cut[0x80] = true;
        cut[0xC0] = true;
    }
    uint8_t klass = 0;
    for (int c = 0; c < 256; ++c) {
        if (c > 0 && cut[static_cast<size_t>(c)]) ++klass;
        automaton.ByteClass[static_cast<size_t>(c)] = klass;
    }
    automaton.ByteClasses = uint32_t{klass} + 1;
}

// Compressed lists of predecessors: count, then place.
void ListPredecessors(Automaton& automaton) {
    const size_t size = automaton.Code.size();
    std::vector<std::pair<uint32_t, uint32_t>> empty;  // (to, from)
    std::vector<std::pair<uint32_t, uint32_t>> bytes;
    for (uint32_t pc = 0; pc < size; ++pc) {
        const Instruction& instruction = automaton.Code[pc];
        switch (instruction.Kind) {
            case Op::Bytes:
                bytes.emplace_back(instruction.Next, pc);
                break;
            case Op::Split:
                empty.emplace_back(instruction.Next, pc);
                empty.emplace_back(instruction.Alt, pc);
                break;
            case Op::Jump:
            case Op::Save:
            case Op::Assert:
                empty.emplace_back(instruction.Next, pc);
                break;
            case Op::Loop:  // what a match may take, whichever way the pass goes
                empty.emplace_back(instruction.Next, pc);
                empty.emplace_back(instruction.Alt, pc);
                break;
            case Op::Match:
                automaton.Matches.push_back(pc);
                break;
            case Op::Fail:
                break;
        }
    }
    const auto place = [size](std::vector<std::pair<uint32_t, uint32_t>>& edges,
                              std::vector<uint32_t>& from, std::vector<uint32_t>& list) {
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        from.assign(size + 1, 0);
        for (const auto& edge : edges) ++from[edge.first + 1];
        for (size_t i = 0; i < size; ++i) from[i + 1] += from[i];
        list.resize(edges.size());
        for (size_t i = 0; i < edges.size(); ++i) list[i] = edges[i].second;
    };
    place(empty, automaton.EmptyFrom, automaton.EmptyPredecessors);
    place(bytes, automaton.ByteFrom, automaton.BytePredecessors);
}

}  // namespace

void BuildAutomaton(CompiledPattern& pattern) {
    Automaton automaton;
    Builder builder(pattern, automaton);
    if (!builder.Build()) {
        pattern.Automaton = Automaton{};
        return;
    }
    automaton.Built = true;
    automaton.ForDfa = !builder.TestsUnicodeWords && !builder.FollowTests;
    automaton.Slots = static_cast<uint32_t>(2 * (pattern.Groups + 1));
    automaton.WordSet = pattern.WordSet;
    automaton.Anchored = pattern.Plan.Kind == StartKind::Anchored;
    if (pattern.Settings.Syntax == Dialect::Classic) {
        automaton.Starts = StartRule::FirstChars;
        automaton.FirstChars = pattern.Plan.FirstChars;
    } else {
        automaton.Starts = pattern.Utf8 ? StartRule::NotContinuation : StartRule::Anywhere;
    }
    ChooseByteClasses(automaton);
    ListPredecessors(automaton);
    // The one-pass table follows no loop's rule for passes that take nothing.
    if (pattern.Groups > 0 && !builder.HasEmptyPassLoops)
        automaton.Captures = BuildOnePass(automaton);
    pattern.Automaton = std::move(automaton);
}

}  // namespace regexpr::detail::nfa
