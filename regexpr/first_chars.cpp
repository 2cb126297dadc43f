// regexpr/first_chars.cpp: implements first_chars.hpp.
// Private: the heap-spilling work list and the node-by-node rules of the walk.
#include "regexpr/first_chars.hpp"

#include <cstring>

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
    std::array<const uint8_t*, InlineWalkDepth> Inline{};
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
        case NONDIGIT:
            for (int c = 0; c < 256; ++c) {
                if (IsDigit(c) == (OpOf(node) == DIGIT))
                    BitmapSet(set.data(), static_cast<uint8_t>(c));
            }
            break;
        case SMALLSETIN:
            for (int i = 0; i < SmallSetSize; ++i) BitmapSet(set.data(), operand[i]);
            break;
        case SMALLSETOUT:
            for (int c = 0; c < 256; ++c) {
                if (c != operand[0] && c != operand[1] && c != operand[2]) {
                    BitmapSet(set.data(), static_cast<uint8_t>(c));
                }
            }
            break;
        case BITSET:
            for (int i = 0; i < BitmapSize; ++i) set[i] |= operand[i];
            break;
        default:  // ANYCHAR, and back-references, which may hold any text
            set.fill(0xFF);
            break;
    }
}

WalkEnd WalkFirstChars(const uint8_t* program, const uint8_t* start,
                       const std::array<uint8_t, 256>& flip, NodeMarks& marks, CharSet& set,
                       WalkOptions options) {
    marks.NextWalk();
    WorkList pending;
    pending.Push(start);
    size_t visited = 0;
    while (!pending.Empty()) {
        const uint8_t* node = pending.Pop();
        while (node != nullptr) {
            if (!marks.Visit(static_cast<size_t>(node - program))) break;
            if (options.NodeLimit != 0 && ++visited > options.NodeLimit) return WalkEnd::Anything;
            const uint8_t op = OpOf(node);
            const uint8_t* next = Successor(node);
            switch (op) {
                case PROGEND:
                    if (options.EndMeansAnything) return WalkEnd::Anything;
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
                case LITERALCI:
                case ANYCHAR:
                case BACKREF:
                case BACKREFCI:
                case DIGIT:
                case NONDIGIT:
                case SMALLSETIN:
                case SMALLSETOUT:
                case BITSET:
                    AddNodeChars(node, flip, set);
                    node = nullptr;
                    break;
                case ALTERNATIVE:
                    if (next != nullptr && OpOf(next) == ALTERNATIVE) {
                        // A chain: every alternative's walk.
                        for (const uint8_t* alt = node; alt != nullptr; alt = NextInChain(alt)) {
                            pending.Push(OperandOf(alt));
                        }
                        node = nullptr;
                    } else {
                        node = OperandOf(node);
                    }
                    break;
                case STARSIMPLE:
                    AddNodeChars(RepeatOperand(node), flip, set);
                    node = next;
                    break;
                case PLUSSIMPLE:
                    AddNodeChars(RepeatOperand(node), flip, set);
                    node = nullptr;
                    break;
                case BRACES:
                    AddNodeChars(RepeatOperand(node), flip, set);
                    node = BracesMin(node) > 0 ? nullptr : next;
                    break;
                default:
                    if (!IsGroupOpen(op) && !IsGroupClose(op)) return WalkEnd::Corrupt;
                    node = next;
                    break;
            }
        }
    }
    return WalkEnd::Complete;
}

}  // namespace regexpr::detail::program
