// regexpr/extended_repeats.cpp: the extended dialect's quantifiers. Greedy repeats of one
// character keep the classic nodes; lazy ones are loops whose way out comes first; braces
// over anything else are copies of the atom, parsed again from its text, followed by a
// loop or by nested options. A loop body may match the empty string here.
#include <algorithm>
#include <vector>

#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// The max of *, + and {n,}.
constexpr int32_t Unbounded = -1;

// The largest number braces take, as in PCRE2: each repetition beyond the first is a
// copy of the atom, so the bound also bounds what one quantifier can build.
constexpr int32_t QuantifierNumberMax = 65535;

}  // namespace

// The quantifier at Pos, when one stands there, over the atom just parsed at `atom`;
// `flags` holds the atom's flags and ends with the piece's.
void Parser::ApplyExtendedQuantifier(Node atom, const AtomSource& source, int& flags) {
    const int atomFlags = flags;
    const uint8_t* quantifier = Pos;
    int32_t min = 0;
    int32_t max = 0;
    if (!ReadQuantifier(min, max)) return;
    if (atomFlags & UNREPEATABLE) {
        Pos = quantifier;
        Fail(ErrorCode::QuantifierFollowsNothing);
    }
    Pos = AfterFreeSpace(Pos);  // under x, blanks may stand before the lazy mark
    bool lazy = false;
    bool possessive = false;
    if (*Pos == '?') {
        lazy = true;
        ++Pos;
    } else if (*Pos == '+') {
        possessive = true;
        ++Pos;
    }
    // An assertion matched once holds however often it is repeated, as in PCRE2.
    if ((atomFlags & LOOKAROUND) && max != 0) {
        max = 1;
        min = std::min(min, 1);
    }
    // A copy is parsed as the original was: one quoted character, when it was one.
    const bool outerQuoting = Quoting;
    Quoting = source.Quoted;
    ApplyExtendedRepeat(atom, source, atomFlags, min, max, lazy);
    Quoting = outerQuoting;
    if (possessive) MakePossessive(atom);
    flags = STARSTART | ((min > 0 && (atomFlags & NONEMPTY)) ? NONEMPTY : 0);
    SkipIgnored();
    const uint8_t* second = Pos;
    if (!Quoting && ReadQuantifier(min, max)) {
        Pos = second;
        Fail(ErrorCode::QuantifierFollowsNothing);
    }
}

// *, +, ? or braces at Pos: reads it and gives its bounds; false, Pos unmoved, when
// there is none (a { that starts no quantifier is a character).
bool Parser::ReadQuantifier(int32_t& min, int32_t& max) {
    switch (*Pos) {
        case '*':
            min = 0;
            max = Unbounded;
            break;
        case '+':
            min = 1;
            max = Unbounded;
            break;
        case '?':
            min = 0;
            max = 1;
            break;
        case '{':
            return ReadBraces(min, max);
        default:
            return false;
    }
    ++Pos;
    return true;
}

// {n}, {n,} or {n,m}, as PCRE2 reads them; anything else leaves Pos on the {.
bool Parser::ReadBraces(int32_t& min, int32_t& max) {
    const uint8_t* brace = Pos;
    const uint8_t* p = Pos + 1;
    auto digits = [&p] {
        const uint8_t* first = p;
        while (IsDigit(*p)) ++p;
        return p > first;
    };
    if (!digits()) return false;
    bool comma = false;
    if (*p == ',') {
        comma = true;
        ++p;
        digits();
    }
    if (*p != '}') return false;
    Pos = brace + 1;
    min = ReadQuantifierNumber();
    max = min;
    if (comma) {
        ++Pos;
        max = IsDigit(*Pos) ? ReadQuantifierNumber() : Unbounded;
    }
    // Reported at the }, as PCRE2 and the classic dialect do.
    if (max != Unbounded && min > max) Fail(ErrorCode::BracesMinAboveMax);
    ++Pos;  // the }
    return true;
}

int32_t Parser::ReadQuantifierNumber() {
    int32_t value = 0;
    for (; IsDigit(*Pos); ++Pos) {
        value = value * 10 + (*Pos - '0');
        if (value > QuantifierNumberMax) Fail(ErrorCode::QuantifierTooBig);
    }
    return value;
}

// The atom at `atom`, parsed from `source`, repeated min to max times.
void Parser::ApplyExtendedRepeat(Node atom, const AtomSource& source, int atomFlags, int32_t min,
                                 int32_t max, bool lazy) {
    if (!lazy && (atomFlags & SINGLECHAR)) {  // the classic nodes
        if (min == 0 && max == Unbounded) return Emit.InsertNode(STARSIMPLE, atom, NodeHeaderSize);
        if (min == 1 && max == Unbounded) return Emit.InsertNode(PLUSSIMPLE, atom, NodeHeaderSize);
        Emit.InsertNode(BRACES, atom, BracesOperandOffset);
        Emit.SetBracesBounds(atom, min, max == Unbounded ? BracesOpenMax : max);
        return;
    }
    if (max == 0) {
        // Matches the empty string. The atom stays, behind a node that never matches,
        // so that its groups keep their numbers.
        Emit.InsertNode(NOMATCH, atom, NodeHeaderSize);
        Emit.LinkTail(atom, atom + NodeHeaderSize);
        return ApplyLoop('?', atom, 0, false);
    }
    // The copies the minimum needs, each linked after the one before.
    Node last = atom;
    auto appendCopy = [&] {
        const Node copy = ReparseAtom(source);
        Emit.LinkTail(last, copy);
        last = copy;
        return copy;
    };
    for (int32_t i = 1; i < min; ++i) appendCopy();
    if (max == Unbounded) return ApplyLoop(min == 0 ? '*' : '+', last, atomFlags, lazy);
    // Then max - min options, nested so that each is tried only after the one before
    // it matched: X{1,3} is X(?:X(?:X)?)?. Each option wraps everything after it, so
    // they are applied from the innermost out.
    std::vector<Node> options;
    if (min == 0) options.push_back(atom);
    while (static_cast<int32_t>(options.size()) < max - min) options.push_back(appendCopy());
    for (auto option = options.rbegin(); option != options.rend(); ++option) {
        ApplyLoop('?', *option, atomFlags, lazy);
    }
}

// *, + or ? over the atom at `atom` and everything after it.
void Parser::ApplyLoop(uint8_t op, Node atom, int atomFlags, bool lazy) {
    if (op != '?' && !(atomFlags & NONEMPTY)) LoopBodyMayBeEmpty = true;
    if (lazy) return ApplyLazyLoop(op, atom);
    int flags = 0;
    ApplyQuantifier(op, atom, false, flags);
}

// The lazy loops: the same chains as the greedy ones, with the way out first.
//   X*?  ALTERNATIVE(EMPTY -> out) ALTERNATIVE(X LOOPBACK -> head) EMPTY(out)
//   X+?  X ALTERNATIVE(EMPTY -> out) ALTERNATIVE(LOOPBACK -> X) EMPTY(out)
//   X??  ALTERNATIVE(EMPTY -> out) ALTERNATIVE(X -> out) EMPTY(out)
void Parser::ApplyLazyLoop(uint8_t op, Node atom) {
    if (op == '+') {
        const Node again = Emit.AppendNode(ALTERNATIVE);
        const Node leave = Emit.AppendNode(EMPTY);
        const Node repeat = Emit.AppendNode(ALTERNATIVE);
        const Node loop = Emit.AppendNode(LOOPBACK);
        const Node out = Emit.AppendNode(EMPTY);
        Emit.LinkTail(atom, again);
        Emit.LinkTail(again, repeat);
        Emit.LinkTail(leave, out);
        Emit.LinkTail(loop, atom);
        Emit.LinkTail(repeat, out);
        return;
    }
    Emit.InsertNode(ALTERNATIVE, atom, NodeHeaderSize);
    Emit.InsertNode(EMPTY, atom, NodeHeaderSize);
    Emit.InsertNode(ALTERNATIVE, atom, NodeHeaderSize);
    const Node head = atom;
    const Node leave = atom + NodeHeaderSize;
    const Node body = atom + 2 * NodeHeaderSize;  // the ALTERNATIVE that holds X
    if (op == '*') Emit.LinkOperandTail(body, Emit.AppendNode(LOOPBACK));
    const Node out = Emit.AppendNode(EMPTY);
    Emit.LinkTail(head, body);
    Emit.LinkTail(leave, out);
    if (op == '*') {
        Emit.LinkOperandTail(body, head);  // the LOOPBACK leads back to the choice
    } else {
        Emit.LinkOperandTail(body, out);
    }
    Emit.LinkTail(body, out);
}

// X*+ and the other possessive forms are (?>X*): the repeat as the body of an atomic
// group.
void Parser::MakePossessive(Node piece) {
    Emit.InsertNode(ATOMIC, piece, NodeHeaderSize);
    const Node end = Emit.AppendNode(SUBMATCHEND);
    Emit.LinkTail(piece + NodeHeaderSize, end);
    Emit.LinkTail(piece, end);
}

}  // namespace regexpr::detail
