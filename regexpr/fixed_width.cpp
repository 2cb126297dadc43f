// regexpr/fixed_width.cpp: measures the width of a stretch of program by walking it.
//
// The walk recurses only into the alternatives of a nested group and into an atomic
// body, so its depth is the expression's nesting, which the parser bounds.
#include "regexpr/fixed_width.hpp"

#include <cstring>

#include "regexpr/program.hpp"
#include "regexpr/utf8.hpp"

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

// The UTF-8 characters of a text, or Variable when it is not UTF-8.
int64_t CodePointsIn(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    int64_t count = 0;
    for (char32_t c = 0; p < end; ++count) {
        const int length = utf8::Decode(p, end, c);
        if (length == 0) return Variable;
        p += length;
    }
    return count;
}

// Whether a byte item takes only ASCII bytes, so that it takes whole UTF-8 characters.
bool TakesAsciiOnly(const uint8_t* node) {
    switch (OpOf(node)) {
        case DIGIT:
            return true;
        case SMALLSETIN:
            return OperandOf(node)[0] < 0x80 && OperandOf(node)[1] < 0x80 &&
                   OperandOf(node)[2] < 0x80;
        case BITSET:
            for (int c = 0x80; c < 0x100; ++c) {
                if (BitmapHas(OperandOf(node), static_cast<uint8_t>(c))) return false;
            }
            return true;
        default:
            return false;
    }
}

// The width of a literal run, of a one-character item, or of a repeat's operand (a
// back-reference's varies).
int64_t ItemWidth(const uint8_t* node, bool codePoints) {
    const uint8_t op = OpOf(node);
    if (op == LITERAL || op == LITERALCI)
        return codePoints ? CodePointsIn(TextView(node))
                          : static_cast<int64_t>(TextView(node).size());
    if (!IsRepeatOperand(op) || IsBackReference(op)) return Variable;
    // Each mode's characters are the other's only where both are ASCII.
    if (codePoints) return IsCodePointItem(op) || TakesAsciiOnly(node) ? 1 : Variable;
    return IsCodePointItem(op) ? Variable : 1;
}

}  // namespace

int64_t FixedWidth(const uint8_t* node, const uint8_t* until, bool codePoints) {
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
                const int64_t branch = FixedWidth(OperandOf(alternative), end, codePoints);
                if (branch < 0 || (step >= 0 && branch != step)) return Variable;
                step = branch;
            }
            next = end;
        } else if (op == ATOMIC) {
            step = FixedWidth(OperandOf(node), next, codePoints);
        } else if (IsSubmatch(op)) {
            step = 0;  // a nested look-around: its end node follows
        } else if (op == BRACES) {
            const int64_t unit = ItemWidth(RepeatOperand(node), codePoints);
            if (BracesMin(node) != BracesMax(node) || unit < 0) return Variable;
            step = unit * BracesMin(node);
        } else if (IsRepeatOperand(op)) {
            step = ItemWidth(node, codePoints);
        } else if (IsBackReference(op)) {
            return Variable;  // one that folds by Unicode: no repeat counts it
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
