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

}  // namespace

bool Regex::ComputeHints(int topFlags) {
    FirstChars.fill(0);
    if (!CollectFirstChars(Program.get() + 1)) return false;
    for (int c = 0; c < 256; ++c)
        FirstCharTable[c] = BitmapHas(FirstChars.data(), static_cast<uint8_t>(c));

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
    VisitedNodes.assign(static_cast<size_t>(ProgramSize), 0);
    WalkStack.clear();
    WalkStack.push_back(start);
    while (!WalkStack.empty()) {
        const uint8_t* node = WalkStack.back();
        WalkStack.pop_back();
        while (node != nullptr) {
            uint8_t& visited = VisitedNodes[static_cast<size_t>(node - Program.get())];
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
                            WalkStack.push_back(OperandOf(alt));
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
                    WalkStack.push_back(RepeatOperand(node));
                    node = next;
                    break;
                case PLUSSIMPLE:
                    WalkStack.push_back(RepeatOperand(node));
                    node = nullptr;
                    break;
                case BRACES:
                    WalkStack.push_back(RepeatOperand(node));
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
