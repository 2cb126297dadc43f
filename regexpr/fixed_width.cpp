// regexpr/fixed_width.cpp: measures the width of a stretch of program by walking it.
//
// The walk recurses only into the alternatives of a nested group and into an atomic
// body, so its depth is the expression's nesting, which the parser bounds.
#include "regexpr/fixed_width.hpp"

#include <cstring>

#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

constexpr int64_t Variable = -1;

// Past this the exact figure no longer matters, and it keeps the sums from overflowing.
constexpr int64_t WidthCap = LookBehindWidthMax + 1;

// The node where a chain of alternatives joins again: the first one along its links
// that is no ALTERNATIVE.
const uint8_t* ChainEnd(const uint8_t* head) {
    const uint8_t* node = head;
    while (node != nullptr && OpOf(node) == ALTERNATIVE) node = Successor(node);
    return node;
}

// The width of a literal run, of a one-character item, or of a repeat's operand (a
// back-reference's varies).
int64_t ItemWidth(const uint8_t* node) {
    const uint8_t op = OpOf(node);
    if (op == LITERAL || op == LITERALCI)
        return static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(TextOf(node))));
    return IsRepeatOperand(op) && !IsBackReference(op) ? 1 : Variable;
}

}  // namespace

int64_t FixedWidth(const uint8_t* node, const uint8_t* until) {
    int64_t width = 0;
    while (node != until) {
        if (node == nullptr) return Variable;
        const uint8_t op = OpOf(node);
        int64_t step = 0;
        const uint8_t* next = Successor(node);
        if (op == ALTERNATIVE) {
            const uint8_t* end = ChainEnd(node);
            step = Variable;
            for (const uint8_t* alternative = node; alternative != nullptr;
                 alternative = NextInChain(alternative)) {
                // X{0} keeps its groups behind a NOMATCH: a branch that never matches.
                if (OpOf(OperandOf(alternative)) == NOMATCH) continue;
                const int64_t branch = FixedWidth(OperandOf(alternative), end);
                if (branch < 0 || (step >= 0 && branch != step)) return Variable;
                step = branch;
            }
            next = end;
        } else if (op == ATOMIC) {
            step = FixedWidth(OperandOf(node), next);
        } else if (IsSubmatch(op)) {
            step = 0;  // a nested look-around: its end node follows
        } else if (op == BRACES) {
            const int64_t unit = ItemWidth(RepeatOperand(node));
            if (BracesMin(node) != BracesMax(node) || unit < 0) return Variable;
            step = unit * BracesMin(node);
        } else if (IsRepeatOperand(op)) {
            step = ItemWidth(node);
        } else if (op == STARSIMPLE || op == PLUSSIMPLE || op == LOOPBACK || op == PROGEND) {
            return Variable;
        }
        if (step < 0) return Variable;
        width += step;
        if (width > WidthCap) return WidthCap;
        node = next;
    }
    return width;
}

}  // namespace regexpr::detail
