// regexpr/first_chars.cpp: the first-character walk of first_chars.hpp, with its
// heap-spilling work list and its node-by-node rules.
#include "regexpr/first_chars.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "regexpr/program.hpp"

namespace regexpr::detail::program {

namespace {

// Pending walks kept on the stack before the work list spills to the heap.
constexpr size_t InlineWalkDepth = 64;

// A LIFO work list of nodes that allocates only beyond InlineWalkDepth entries.
class WorkList {
  public:
    void Push(const uint8_t* node) {
        if (Depth < Inline.size()) {
            Inline[Depth++] = node;
        } else {
            Spill.push_back(node);
        }
    }
    bool Empty() const { return Depth == 0 && Spill.empty(); }
    const uint8_t* Pop() {
        if (!Spill.empty()) {
            const uint8_t* node = Spill.back();
            Spill.pop_back();
            return node;
        }
        return Inline[--Depth];
    }

  private:
    // Entries below Depth alone are read: a walk, one per simple repeat, does not
    // zero the array first.
    std::array<const uint8_t*, InlineWalkDepth> Inline;
    size_t Depth = 0;
    std::vector<const uint8_t*> Spill;
};

}  // namespace

NodeMarks::NodeMarks(size_t programSize) : Size(programSize) {
    Marks = Inline.data();
    if (programSize > InlineSize) {
        Heap.assign(programSize, 0);
        Marks = Heap.data();
    } else {
        std::memset(Marks, 0, programSize);
    }
}

void NodeMarks::NextWalk() {
    if (++Generation == 0) {
        std::memset(Marks, 0, Size);
        Generation = 1;
    }
}

bool NodeMarks::Visit(size_t offset) {
    if (Marks[offset] == Generation) return false;
    Marks[offset] = Generation;
    return true;
}

namespace {

// The first bytes of the UTF-8 characters from U+0080 on.
constexpr int LeadByteMin = 0xC2;
constexpr int LeadByteMax = 0xF4;

// The set of the bytes c with member(c): built once, so that a node's characters are
// added a word of the map at a time.
template <typename Member>
constexpr CharSet SetOf(Member member) {
    CharSet set{};
    for (int c = 0; c < 256; ++c) {
        if (member(c)) set[static_cast<size_t>(c >> 3)] |= static_cast<uint8_t>(1u << (c & 7));
    }
    return set;
}

constexpr CharSet DigitChars = SetOf([](int c) { return IsDigit(static_cast<uint8_t>(c)); });
constexpr CharSet NonDigitChars = SetOf([](int c) { return !IsDigit(static_cast<uint8_t>(c)); });
constexpr CharSet UtfAnyLeadChars =
    SetOf([](int c) { return c < 0x80 || (c >= LeadByteMin && c <= LeadByteMax); });

void AddSet(CharSet& set, const CharSet& members) {
    for (size_t i = 0; i < set.size(); ++i) set[i] |= members[i];
}

int LeadByte(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c < 0x800) return 0xC0 | static_cast<int>(c >> 6);
    if (c < 0x10000) return 0xE0 | static_cast<int>(c >> 12);
    return 0xF0 | static_cast<int>(c >> 18);
}

// Adds the bytes first to last (first <= last) a byte of the map at a time: a range of
// code points up to U+10FFFF has fifty lead bytes.
void AddByteRange(CharSet& set, int first, int last) {
    for (int byte = first / 8; byte <= last / 8; ++byte) {
        const int low = std::max(first, byte * 8) - byte * 8;
        const int high = std::min(last, byte * 8 + 7) - byte * 8;
        set[static_cast<size_t>(byte)] |=
            static_cast<uint8_t>((0xFFu >> (7 - (high - low))) << low);
    }
}

}  // namespace

void AddNodeChars(const uint8_t* node, const std::array<uint8_t, 256>& flip, CharSet& set) {
    const uint8_t* operand = OperandOf(node);
    switch (OpOf(node)) {
        case LITERAL:
            BitmapSet(set.data(), operand[0]);
            break;
        case LITERALCI:
            BitmapSet(set.data(), operand[0]);
            BitmapSet(set.data(), flip[operand[0]]);
            break;
        case DIGIT:
            AddSet(set, DigitChars);
            break;
        case NONDIGIT:
            AddSet(set, NonDigitChars);
            break;
        case SMALLSETIN:
            for (int i = 0; i < SmallSetSize; ++i) BitmapSet(set.data(), operand[i]);
            break;
        case SMALLSETOUT: {
            CharSet others;
            others.fill(0xFF);
            for (int i = 0; i < SmallSetSize; ++i) {
                others[operand[i] >> 3] &= static_cast<uint8_t>(~(1u << (operand[i] & 7)));
            }
            AddSet(set, others);
            break;
        }
        case BITSET:
            for (int i = 0; i < BitmapSize; ++i) set[i] |= operand[i];
            break;
        case UTFANY:
            AddSet(set, UtfAnyLeadChars);
            break;
        case UTFSET: {
            for (int i = 0; i < AsciiMapSize; ++i) set[i] |= operand[i];
            // Lead bytes grow with the code point, so a range's run from its first's to
            // its last's.
            const uint8_t* ranges = RangesOf(node);
            for (int32_t i = 0; i < RangeCount(node); ++i) {
                const uint8_t* range = ranges + i * RangeSize;
                AddByteRange(set, LeadByte(ReadCodePoint(range)),
                             LeadByte(ReadCodePoint(range + CodePointSize)));
            }
            break;
        }
        default:  // ANYCHAR, and back-references, which may hold any text
            set.fill(0xFF);
            break;
    }
}

namespace {

// One walk: the paths still to follow and what they add to the set. Each step takes
// in one node and names the node its path goes on to, or nothing where it ends.
class FirstCharWalk {
  public:
    FirstCharWalk(const std::array<uint8_t, 256>& flip, CharSet& set, WalkOptions options)
        : Flip(flip), Set(set), Options(options) {}

    WalkEnd Run(const uint8_t* program, const uint8_t* start, NodeMarks& marks) {
        marks.NextWalk();
        Pending.Push(start);
        size_t visited = 0;
        while (!Pending.Empty()) {
            for (const uint8_t* node = Pending.Pop(); node != nullptr; node = Step(node)) {
                if (!marks.Visit(static_cast<size_t>(node - program))) break;
                if (Options.NodeLimit != 0 && ++visited > Options.NodeLimit) {
                    return WalkEnd::Anything;
                }
            }
            if (End != WalkEnd::Complete) return End;
        }
        return WalkEnd::Complete;
    }

  private:
    // Takes in `node` and returns the node its path goes on to; nullptr where the
    // path ends or the walk stops (End then says why).
    const uint8_t* Step(const uint8_t* node) {
        const uint8_t op = OpOf(node);
        switch (op) {
            case PROGEND:
                if (Options.EndMeansAnything) End = WalkEnd::Anything;
                return nullptr;
            case EMPTY:
            case REMARK:
            case LOOPBACK:
                return Successor(node);
            case NOMATCH:
                return nullptr;
            case LITERAL:
            case LITERALCI:
            case ANYCHAR:
            case BACKREF:
            case BACKREFCI:
            case BACKREFWIDE:
            case BACKREFWIDECI:
            case DIGIT:
            case NONDIGIT:
            case SMALLSETIN:
            case SMALLSETOUT:
            case BITSET:
            case UTFANY:
            case UTFSET:
            case BACKREFFOLD:
                AddNodeChars(node, Flip, Set);
                return nullptr;
            case ALTERNATIVE:
                return EnterAlternative(node);
            case STARSIMPLE:
            case PLUSSIMPLE:
            case BRACES:
                return PassSimpleRepeat(node, op);
            case ATOMIC:
                AtomicEnds.push_back(Successor(node));
                return OperandOf(node);
            case ASSERTAHEAD:
            case ASSERTNOTAHEAD:
            case ASSERTBEHIND:
            case ASSERTNOTBEHIND: {
                // An assertion takes no character, and what its body reads says nothing
                // of what follows: the walk goes on past the body's end.
                const uint8_t* end = Successor(node);
                return end != nullptr ? Successor(end) : nullptr;
            }
            case SUBMATCHEND:
                // The end of an atomic group the walk went into: what follows the group.
                // Any other end is that of a body the walk started inside, and a
                // look-around's match ends there, whatever follows.
                if (std::find(AtomicEnds.begin(), AtomicEnds.end(), node) != AtomicEnds.end())
                    return Successor(node);
                End = WalkEnd::Anything;
                return nullptr;
            case STEPBACK:
            case UTFSTEPBACK:
                End = WalkEnd::Anything;  // a step back leaves the position
                return nullptr;
            default:
                // Groups and assertions take no character.
                if (IsGroupOpen(op) || IsGroupClose(op) || IsAssertion(op)) return Successor(node);
                End = WalkEnd::Corrupt;
                return nullptr;
        }
    }

    // A lone branch is walked straight on; a chain leaves every alternative's walk
    // pending.
    const uint8_t* EnterAlternative(const uint8_t* node) {
        const uint8_t* next = Successor(node);
        if (next == nullptr || OpOf(next) != ALTERNATIVE) return OperandOf(node);
        for (const uint8_t* alt = node; alt != nullptr; alt = NextInChain(alt)) {
            Pending.Push(OperandOf(alt));
        }
        return nullptr;
    }

    // The operand's characters may come first; the path goes on past the repeat only
    // when it may repeat zero times.
    const uint8_t* PassSimpleRepeat(const uint8_t* node, uint8_t op) {
        AddNodeChars(RepeatOperand(node), Flip, Set);
        const bool mayBeEmpty = op == STARSIMPLE || (op == BRACES && BracesMin(node) == 0);
        return mayBeEmpty ? Successor(node) : nullptr;
    }

    const std::array<uint8_t, 256>& Flip;
    CharSet& Set;
    WalkOptions Options;
    WorkList Pending;
    std::vector<const uint8_t*> AtomicEnds;  // of the atomic groups the walk went into
    WalkEnd End = WalkEnd::Complete;
};

}  // namespace

WalkEnd WalkFirstChars(const uint8_t* program, const uint8_t* start,
                       const std::array<uint8_t, 256>& flip, NodeMarks& marks, CharSet& set,
                       WalkOptions options) {
    return FirstCharWalk(flip, set, options).Run(program, start, marks);
}

}  // namespace regexpr::detail::program
