// regexpr/compiler.cpp: the structural levels of the two-pass recursive-descent compiler.
// Exports Compile, ParseReg, ParseBranch, ParsePiece and ParseBraceNumber; atoms are
// atoms.cpp's. One parse routine serves both passes: only the emitter tells them apart.
//
// Recursion depth: only a capture group recurses (ParseAtom -> ParseReg), and at most
// 14 groups exist, so the compiler's stack depth is bounded whatever the input;
// alternatives and pieces are parsed in loops.
#include <cassert>

#include "regexpr/case_flip.hpp"
#include "regexpr/program.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {

using namespace program;

namespace {

bool IsQuantifier(uint8_t c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Clears ExpressionBegin on every way out of Compile, exceptions included.
class CompileScope {
  public:
    explicit CompileScope(const uint8_t*& begin) : Begin(begin) {}
    ~CompileScope() { Begin = nullptr; }
    CompileScope(const CompileScope&) = delete;
    CompileScope& operator=(const CompileScope&) = delete;

  private:
    const uint8_t*& Begin;
};

}  // namespace

bool Regex::Compile(const uint8_t* text) {
    IsCompiled = false;
    ParsePos = nullptr;
    ExpressionBegin = text;
    CompileScope scope(ExpressionBegin);

    Program.reset();
    ProgramEnd = nullptr;
    ProgramSize = 0;
    // The hints point into the program just freed; no search reads them before
    // the hint step sets them again, but nothing else may either.
    MustLiteral = nullptr;
    MustLength = 0;
    LeadingRun = nullptr;
    StartChar = 0;
    Anchored = false;

    if (text == nullptr) {
        RaiseError(100);
        return false;
    }
    ProgramModifiers = Modifiers;
    ParseModifiers = Modifiers;
    // Both passes, and later the matcher, read the case flip through one table, so
    // they cannot disagree even if the function is not pure.
    if (const auto* fixed = CaseFlip == FlipCase ? FixedFlipTable() : nullptr) {
        FlipTable = *fixed;
    } else {
        for (int c = 0; c < 256; ++c) {
            const uint8_t flipped = CaseFlip(CaseFlipContext, static_cast<uint8_t>(c));
            // A non-NUL character never flips to NUL: comparisons rely on it to
            // stop at the subject's terminator.
            FlipTable[c] = (flipped == 0 && c != 0) ? static_cast<uint8_t>(c) : flipped;
        }
    }

    int flags = 0;
    // Sizing pass: count every byte.
    ParsePos = text;
    NextGroup = 1;
    EmitPos = &SizingSink;
    AppendByte(ProgramMagic);
    if (ParseReg(false, flags) == nullptr || ProgramSize > ProgramSizeMax) return false;

    // Emitting pass: write exactly what was counted.
    Program = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(ProgramSize));
    ProgramEnd = Program.get() + ProgramSize;
    ParseModifiers = Modifiers;
    ParsePos = text;
    NextGroup = 1;
    EmitPos = Program.get();
    AppendByte(ProgramMagic);
    if (ParseReg(false, flags) == nullptr) return false;
    assert(EmitPos == ProgramEnd && "sizing and emitting passes disagree");

    ProgramGroups = NextGroup - 1;
    if (!ComputeHints(flags)) return false;
    ExpressionBegin = nullptr;
    IsCompiled = true;
    return true;
}

Regex::Node Regex::ParseReg(bool parenthesised, int& flags) {
    flags = NONEMPTY;
    const int32_t outerModifiers = ParseModifiers;
    Node first = nullptr;
    int group = 0;
    if (parenthesised) {
        if (NextGroup > GroupMax) {
            RaiseError(102);
            return nullptr;
        }
        group = NextGroup++;
        first = AppendNode(static_cast<uint8_t>(GROUPOPEN + group));
        if (first == nullptr) return nullptr;
    }

    int branchFlags = 0;
    Node branch = ParseBranch(branchFlags);
    if (branch == nullptr) return nullptr;
    if (parenthesised) {
        LinkTail(first, branch);
    } else {
        first = branch;
    }
    // The newest ALTERNATIVE is always the open end of the chain, so linking from
    // it equals linking from the first node without walking the whole chain.
    Node lastBranch = branch;
    auto mergeFlags = [&flags](int f) {
        if (!(f & NONEMPTY)) flags &= ~NONEMPTY;
        flags |= f & STARSTART;
    };
    mergeFlags(branchFlags);

    while (*ParsePos == '|') {
        ++ParsePos;
        branch = ParseBranch(branchFlags);
        if (branch == nullptr) return nullptr;
        LinkTail(lastBranch, branch);
        lastBranch = branch;
        mergeFlags(branchFlags);
    }

    Node ender =
        AppendNode(parenthesised ? static_cast<uint8_t>(GROUPCLOSE + group) : uint8_t{PROGEND});
    if (ender == nullptr) return nullptr;
    LinkTail(lastBranch, ender);
    for (Node node = first; node != nullptr; node = NextNode(node)) LinkOperandTail(node, ender);

    if (parenthesised) {
        if (*ParsePos != ')') {
            RaiseError(103);
            return nullptr;
        }
        ++ParsePos;
    } else if (*ParsePos != 0) {
        RaiseError(104);
        return nullptr;
    }
    // A modifier group holds to the end of the group that encloses it.
    ParseModifiers = outerModifiers;
    return first;
}

Regex::Node Regex::ParseBranch(int& flags) {
    flags = 0;
    Node alternative = AppendNode(ALTERNATIVE);
    if (alternative == nullptr) return nullptr;
    Node previous = nullptr;
    for (uint8_t c = *ParsePos; c != 0 && c != '|' && c != ')'; c = *ParsePos) {
        int pieceFlags = 0;
        Node piece = ParsePiece(pieceFlags);
        if (piece == nullptr) return nullptr;
        flags |= pieceFlags & NONEMPTY;
        if (previous == nullptr) {
            flags |= pieceFlags & STARSTART;
        } else {
            LinkTail(previous, piece);
        }
        previous = piece;
    }
    if (previous == nullptr && AppendNode(EMPTY) == nullptr) return nullptr;
    return alternative;
}

Regex::Node Regex::ParsePiece(int& flags) {
    int atomFlags = 0;
    Node atom = ParseAtom(atomFlags);
    if (atom == nullptr) return nullptr;
    const uint8_t op = *ParsePos;
    if (!IsQuantifier(op)) {
        flags = atomFlags;
        return atom;
    }
    if (!(atomFlags & NONEMPTY) && op != '?') {
        RaiseError(106);
        return nullptr;
    }
    const bool simple = (atomFlags & SINGLECHAR) != 0;
    switch (op) {
        case '*':
            flags = STARSTART;
            if (simple) {
                InsertNode(STARSIMPLE, atom, NodeHeaderSize);
            } else {
                InsertNode(ALTERNATIVE, atom, NodeHeaderSize);
                LinkOperandTail(atom, AppendNode(LOOPBACK));
                LinkOperandTail(atom, atom);  // the LOOPBACK leads back to the loop's choice
                LinkTail(atom, AppendNode(ALTERNATIVE));
                LinkTail(atom, AppendNode(EMPTY));
            }
            break;
        case '+':
            flags = NONEMPTY | STARSTART;
            if (simple) {
                InsertNode(PLUSSIMPLE, atom, NodeHeaderSize);
            } else {
                Node again = AppendNode(ALTERNATIVE);
                LinkTail(atom, again);
                LinkTail(AppendNode(LOOPBACK), atom);
                LinkTail(again, AppendNode(ALTERNATIVE));
                LinkTail(atom, AppendNode(EMPTY));
            }
            break;
        case '?': {
            flags = 0;
            InsertNode(ALTERNATIVE, atom, NodeHeaderSize);
            LinkTail(atom, AppendNode(ALTERNATIVE));
            Node empty = AppendNode(EMPTY);
            LinkTail(atom, empty);
            LinkOperandTail(atom, empty);
            break;
        }
        default: {
            bool accepted = false;
            if (ParseBraces(atom, atomFlags, flags, accepted) == nullptr) return nullptr;
            if (!accepted) {
                flags = atomFlags;
                return atom;  // the { starts the next atom as literal text
            }
            break;
        }
    }
    if (ProgramSize > ProgramSizeMax) return nullptr;
    ++ParsePos;
    if (IsQuantifier(*ParsePos)) {
        RaiseError(107);
        return nullptr;
    }
    return atom;
}

// The brace quantifier: {min}, {min,} or {min,max}. Anything else leaves ParsePos
// on the { and accepted false.
Regex::Node Regex::ParseBraces(Node atom, int atomFlags, int& flags, bool& accepted) {
    accepted = false;
    const uint8_t* brace = ParsePos;
    ++ParsePos;
    const uint8_t* minFirst = ParsePos;
    while (IsDigit(*ParsePos)) ++ParsePos;
    if (ParsePos == minFirst || (*ParsePos != '}' && *ParsePos != ',')) {
        ParsePos = brace;
        return atom;
    }
    const int32_t min = ParseBraceNumber(minFirst, ParsePos - 1);
    if (min < 0) return nullptr;
    int32_t max = min;
    if (*ParsePos == ',') {
        ++ParsePos;
        const uint8_t* maxFirst = ParsePos;
        while (IsDigit(*ParsePos)) ++ParsePos;
        if (*ParsePos != '}') {
            ParsePos = brace;
            return atom;
        }
        if (ParsePos == maxFirst) {
            max = BracesOpenMax;
        } else {
            max = ParseBraceNumber(maxFirst, ParsePos - 1);
            if (max < 0) return nullptr;
        }
    }
    if (min > max) {
        RaiseError(124);
        return nullptr;
    }
    // A minimum of 0 can match the empty string: STARSTART only, so an enclosing
    // loop refuses it (106) rather than loop on an empty body.
    flags = min > 0 ? (NONEMPTY | STARSTART) : STARSTART;
    if (!(atomFlags & SINGLECHAR)) {
        RaiseError(126);
        return nullptr;
    }
    InsertNode(BRACES, atom, BracesOperandOffset);
    if (!IsSizing() && ProgramSize <= ProgramSizeMax) SetBracesBounds(atom, min, max);
    accepted = true;
    return atom;
}

// The value of the decimal digits first..last; -1 after an error.
int32_t Regex::ParseBraceNumber(const uint8_t* first, const uint8_t* last) {
    if (last - first + 1 > BraceDigitsMax) {
        RaiseError(122);
        return -1;
    }
    int32_t value = 0;
    for (const uint8_t* p = first; p <= last; ++p) value = value * 10 + (*p - '0');
    return value;
}

}  // namespace regexpr
