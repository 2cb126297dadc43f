// regexpr/hints.cpp: the search hints derived from a finished program.
// Exports ComputeHints (the last step of Compile) and CollectFirstChars. Also records
// where the LOOPBACK nodes lie, for the matcher's empty-pass guard.
#include <algorithm>
#include <cstring>

#include "regexpr/program.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {

using namespace program;

namespace {

void AddChar(std::array<uint8_t, 32>& set, uint8_t c) {
    BitmapSet(set.data(), c);
}
void AddAll(std::array<uint8_t, 32>& set) {
    set.fill(0xFF);
}
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Programs up to this size are walked with the visited marks on the stack; most
// expressions compile to far less, and a compilation then allocates nothing here.
constexpr size_t InlineProgramSize = 1024;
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
    bool Empty() const { return Depth == 0; }
    const uint8_t* Pop() {
        if (!Spill.empty()) {
            const uint8_t* node = Spill.back();
            Spill.pop_back();
            return node;
        }
        return Inline[--Depth];
    }

  private:
    std::array<const uint8_t*, InlineWalkDepth> Inline{};
    size_t Depth = 0;
    std::vector<const uint8_t*> Spill;
};

// Eight flags (bytes of 0 or 1) for every value of one bitmap byte, bit 0 first.
constexpr auto ByteFlags = [] {
    std::array<std::array<bool, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) table[byte][bit] = ((byte >> bit) & 1) != 0;
    }
    return table;
}();

// One flag per character: the search tests a flag where the bitmap would need a shift.
void UnpackBitmap(const std::array<uint8_t, 32>& bitmap, std::array<bool, 256>& flags) {
    for (size_t i = 0; i < bitmap.size(); ++i) {
        std::memcpy(&flags[i * 8], ByteFlags[bitmap[i]].data(), 8);
    }
}

}  // namespace

bool Regex::ComputeHints(int topFlags) {
    FirstChars.fill(0);
    if (!CollectFirstChars(Program.get() + 1)) return false;
    UnpackBitmap(FirstChars, FirstCharTable);

    StartChar = 0;
    Anchored = false;
    MustLiteral = nullptr;
    MustLength = 0;
    LeadingRun = nullptr;
    const uint8_t* top = Program.get() + 1;
    const uint8_t* afterTop = Successor(top);
    if (afterTop != nullptr && OpOf(afterTop) == PROGEND) {
        const uint8_t* first = OperandOf(top);
        if (OpOf(first) == LITERAL) {
            StartChar = TextOf(first)[0];
        } else if (OpOf(first) == LINEBEGIN) {
            Anchored = true;
        }
        // A program that begins with an unbounded repeat of one character: after a
        // failed try at p, every start inside the run that begins at p would reach
        // only end positions already tried from p, with the same empty captures, so
        // the search may step over the run (see ExecFrom).
        const uint8_t op = OpOf(first);
        if (op == STARSIMPLE || op == PLUSSIMPLE ||
            (op == BRACES && BracesMax(first) == BracesOpenMax)) {
            const uint8_t* operand = RepeatOperand(first);
            if (OpOf(operand) != BACKREF && OpOf(operand) != BACKREFCI) LeadingRun = operand;
        }
        if (topFlags & STARSTART) {
            // The walk meets only the literal pieces outside every group, loop and
            // option; of equally long ones the last wins.
            size_t best = 0;
            for (const uint8_t* node = first; node != nullptr; node = Successor(node)) {
                if (OpOf(node) != LITERAL) continue;
                const size_t length = std::strlen(reinterpret_cast<const char*>(TextOf(node)));
                if (length >= best) {
                    best = length;
                    MustLiteral = TextOf(node);
                    MustLength = static_cast<int32_t>(length);
                }
            }
        }
    }

    // Nodes lie one after another, each operand inside its node, so a linear scan
    // meets every LOOPBACK.
    LoopOffsets.clear();
    for (int32_t at = 1; at < ProgramSize;) {
        const uint8_t* node = Program.get() + at;
        const uint8_t op = OpOf(node);
        at += NodeHeaderSize;
        switch (OpcodeTable.Entry[op].Kind) {
            case Operand::Text:
                at +=
                    static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(TextOf(node)))) +
                    1;
                break;
            case Operand::Braces:
                at += BracesOperandOffset - NodeHeaderSize;
                break;
            case Operand::Small:
                at += SmallSetSize;
                break;
            case Operand::Bitmap:
                at += BitmapSize;
                break;
            case Operand::Group:
                at += 1;
                break;
            default:
                break;
        }
        if (op == LOOPBACK) LoopOffsets.push_back(static_cast<uint32_t>(node - Program.get()));
    }
    LoopMarks.assign(LoopOffsets.size(), nullptr);
    return true;
}

// Adds the characters at which a match running from `start` can begin. The walk is
// kept on a heap work list and visits each node once: what a walk from a node adds
// depends on the node alone, so revisiting could only add the same characters again.
bool Regex::CollectFirstChars(const uint8_t* start) {
    const auto size = static_cast<size_t>(ProgramSize);
    std::array<uint8_t, InlineProgramSize> inlineMarks;
    std::vector<uint8_t> heapMarks;
    uint8_t* marks = inlineMarks.data();
    if (size > inlineMarks.size()) {
        heapMarks.assign(size, 0);
        marks = heapMarks.data();
    } else {
        std::memset(marks, 0, size);
    }
    WorkList pending;
    pending.Push(start);
    while (!pending.Empty()) {
        const uint8_t* node = pending.Pop();
        while (node != nullptr) {
            uint8_t& visited = marks[static_cast<size_t>(node - Program.get())];
            if (visited) break;
            visited = 1;
            const uint8_t op = OpOf(node);
            const uint8_t* next = Successor(node);
            const uint8_t* operand = OperandOf(node);
            switch (op) {
                case PROGEND:
                    node = nullptr;
                    break;
                case LINEBEGIN:
                case LINEEND:
                case EMPTY:
                case REMARK:
                case LOOPBACK:
                    node = next;
                    break;
                case LITERAL:
                    AddChar(FirstChars, operand[0]);
                    node = nullptr;
                    break;
                case LITERALCI:
                    AddChar(FirstChars, operand[0]);
                    AddChar(FirstChars, FlipTable[operand[0]]);
                    node = nullptr;
                    break;
                case ANYCHAR:
                case BACKREF:
                case BACKREFCI:
                    AddAll(FirstChars);
                    node = nullptr;
                    break;
                case DIGIT:
                case NONDIGIT:
                    for (int c = 0; c < 256; ++c) {
                        if (IsDigit(static_cast<uint8_t>(c)) == (op == DIGIT))
                            AddChar(FirstChars, static_cast<uint8_t>(c));
                    }
                    node = nullptr;
                    break;
                case SMALLSETIN:
                    for (int i = 0; i < SmallSetSize; ++i) AddChar(FirstChars, operand[i]);
                    node = nullptr;
                    break;
                case SMALLSETOUT:
                    for (int c = 0; c < 256; ++c) {
                        if (c != operand[0] && c != operand[1] && c != operand[2])
                            AddChar(FirstChars, static_cast<uint8_t>(c));
                    }
                    node = nullptr;
                    break;
                case BITSET:
                    for (int i = 0; i < BitmapSize; ++i) FirstChars[i] |= operand[i];
                    node = nullptr;
                    break;
                case ALTERNATIVE:
                    if (next != nullptr && OpOf(next) == ALTERNATIVE) {
                        // A chain: every alternative's walk, in order.
                        for (const uint8_t* alt = node; alt != nullptr;) {
                            pending.Push(OperandOf(alt));
                            const uint8_t* after = Successor(alt);
                            alt =
                                (after != nullptr && OpOf(after) == ALTERNATIVE) ? after : nullptr;
                        }
                        node = nullptr;
                    } else {
                        node = operand;
                    }
                    break;
                case STARSIMPLE:
                    pending.Push(RepeatOperand(node));
                    node = next;
                    break;
                case PLUSSIMPLE:
                    pending.Push(RepeatOperand(node));
                    node = nullptr;
                    break;
                case BRACES:
                    pending.Push(RepeatOperand(node));
                    node = BracesMin(node) > 0 ? nullptr : next;
                    break;
                default:
                    if (IsGroupOpen(op) || IsGroupClose(op)) {
                        node = next;
                        break;
                    }
                    RaiseError(1001);
                    return false;
            }
        }
    }
    return true;
}

}  // namespace regexpr
