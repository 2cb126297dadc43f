// regexpr/fixed_prefix.cpp: the walk of fixed_prefix.hpp over a program's nodes.
//
// The walk recurses only into the branches of an alternation and into an atomic body, so
// its depth is the expression's nesting, which the parser bounds; it visits each node at
// most once, as it never follows a loop back.
#include "regexpr/fixed_prefix.hpp"

#include <algorithm>

#include "regexpr/first_chars.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// How far a walk got: the offset it reached, and whether it reached its goal node there
// (false: it stopped at an item without a fixed width, or at OffsetSetsMax).
struct Reach {
    uint32_t Offset = 0;
    bool Whole = false;
};

// The node where a chain of alternatives joins again: the first one along its links
// that is no ALTERNATIVE.
const uint8_t* ChainEnd(const uint8_t* head) {
    const uint8_t* node = head;
    while (node != nullptr && OpOf(node) == ALTERNATIVE) node = Successor(node);
    return node;
}

// Whether the one-character item `node` always takes exactly one byte: every item of
// the byte mode, and a set of UTF-8 mode whose members are all ASCII. (A literal stands
// here only as a repeat's operand.)
bool TakesOneByte(const uint8_t* node) {
    switch (OpOf(node)) {
        case ANYCHAR:
        case DIGIT:
        case NONDIGIT:
        case SMALLSETIN:
        case SMALLSETOUT:
        case BITSET:
            return true;
        case UTFSET:
            return RangeCount(node) == 0;
        case LITERAL:
        case LITERALCI:
            return TextView(node).size() == 1;
        default:
            return false;
    }
}

// Whether `op` takes nothing and tests nothing the walk must know: what follows it is
// what follows the match so far.
bool TakesNothing(uint8_t op) {
    return IsGroupOpen(op) || IsGroupClose(op) || IsAssertion(op) || op == EMPTY || op == REMARK ||
           op == SUBMATCHEND;
}

class PrefixWalk {
  public:
    PrefixWalk(const std::array<uint8_t, 256>& flip, OffsetSets& offsets)
        : Flip(flip), Offsets(offsets) {}

    // Adds what the path from `node` to `goal` takes, from offset `at` on.
    Reach Walk(const uint8_t* node, const uint8_t* goal, uint32_t at) {
        while (node != goal) {
            if (node == nullptr) return {at, false};
            const uint8_t op = OpOf(node);
            const uint8_t* next = Successor(node);
            if (op == ALTERNATIVE) {
                const Reach chain = WalkChain(node, at);
                if (!chain.Whole) return chain;
                at = chain.Offset;
                next = ChainEnd(node);
            } else if (op == ATOMIC) {
                // The body's first match is one of its matches, and the body ends at the
                // node the ATOMIC links to.
                const Reach body = Walk(OperandOf(node), next, at);
                if (!body.Whole) return body;
                at = body.Offset;
            } else if (IsSubmatch(op)) {
                // A look-around takes nothing: the walk goes on at its body's end.
            } else if (op == LITERAL || op == LITERALCI) {
                if (!AddText(node, at)) return {at, false};
            } else if (op == BRACES || op == PLUSSIMPLE) {
                const uint8_t* item = RepeatOperand(node);
                if (!TakesOneByte(item)) return {at, false};
                // The item's bytes are found once for all its counts.
                CharSet taken{};
                AddNodeChars(item, Flip, taken);
                const int32_t min = RepeatMin(node);
                for (int32_t i = 0; i < min; ++i) {
                    if (!AddSet(taken, at)) return {at, false};
                }
                // Past the fewest counts the width varies.
                if (op == PLUSSIMPLE || BracesMax(node) != min) return {at, false};
            } else if (TakesOneByte(node)) {
                if (!AddItem(node, at)) return {at, false};
            } else if (!TakesNothing(op)) {
                // STARSIMPLE, LOOPBACK, back-references, UTFANY and sets of wider
                // characters, NOMATCH, PROGEND.
                return {at, false};
            }
            node = next;
        }
        return {at, true};
    }

  private:
    // Every branch from offset `at`: whole when all reach the join at one offset; else
    // the nearest offset any reached. A branch that never matches (X{0} keeps its groups
    // behind a NOMATCH) has no say.
    Reach WalkChain(const uint8_t* head, uint32_t at) {
        const uint8_t* end = ChainEnd(head);
        bool any = false;
        Reach joined;
        for (const uint8_t* alternative = head; alternative != nullptr;
             alternative = NextInChain(alternative)) {
            if (OpOf(OperandOf(alternative)) == NOMATCH) continue;
            const Reach branch = Walk(OperandOf(alternative), end, at);
            if (!any) {
                joined = branch;
                any = true;
                continue;
            }
            joined.Whole = joined.Whole && branch.Whole && branch.Offset == joined.Offset;
            joined.Offset = std::min(joined.Offset, branch.Offset);
        }
        return any ? joined : Reach{at, false};
    }

    // The bytes of a literal, each at its own offset.
    bool AddText(const uint8_t* node, uint32_t& at) {
        const bool caseless = OpOf(node) == LITERALCI;
        for (const uint8_t* c = TextOf(node); *c != 0; ++c, ++at) {
            if (at >= OffsetSetsMax) return false;
            CharSet& set = SetAt(at);
            BitmapSet(set.data(), *c);
            if (caseless) BitmapSet(set.data(), Flip[*c]);
        }
        return true;
    }

    bool AddSet(const CharSet& taken, uint32_t& at) {
        if (at >= OffsetSetsMax) return false;
        CharSet& set = SetAt(at);
        for (size_t i = 0; i < set.size(); ++i) set[i] |= taken[i];
        ++at;
        return true;
    }

    bool AddItem(const uint8_t* item, uint32_t& at) {
        if (at >= OffsetSetsMax) return false;
        AddNodeChars(item, Flip, SetAt(at));
        ++at;
        return true;
    }

    // The set at `at`, cleared the first time the walk reaches it.
    CharSet& SetAt(uint32_t at) {
        for (; Cleared <= at; ++Cleared) Offsets.Sets[Cleared].fill(0);
        return Offsets.Sets[at];
    }

    const std::array<uint8_t, 256>& Flip;
    OffsetSets& Offsets;
    uint32_t Cleared = 0;  // the sets below it are cleared
};

}  // namespace

void FindOffsetSets(const CompiledPattern& pattern, OffsetSets& offsets) {
    const uint8_t* program = pattern.Program();
    // The program's own first byte is no node: the walk never comes back to it.
    offsets.Width = PrefixWalk(pattern.FlipTable(), offsets).Walk(program + 1, program, 0).Offset;
}

}  // namespace regexpr::detail
