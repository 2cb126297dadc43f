// regexpr/compiler.cpp: the structural levels of the two-pass recursive-descent compiler.
// Exports Compile, Compiler::Run, ParseReg, ParseBranch, ParsePiece and ParseBraceNumber; atoms are
// atoms.cpp's. One parse routine serves both passes: only the emitter tells them apart.
//
// Recursion depth: only a capture group recurses (ParseAtom -> ParseReg), and at most
// 14 groups exist, so the compiler's stack depth is bounded whatever the input;
// alternatives and pieces are parsed in loops.
#include <algorithm>
#include <cassert>

#include "regexpr/compiler.hpp"

#include "regexpr/analysis.hpp"
#include "regexpr/case_flip.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

bool IsQuantifier(uint8_t c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::unique_ptr<CompiledPattern> Compile(std::string_view expression,
                                         const CompileSettings& settings, ErrorSink& errors) {
    return Compiler(expression, settings, errors).Run();
}

Compiler::Compiler(std::string_view expression, const CompileSettings& settings, ErrorSink& errors)
    : Errors(errors),
      Text(expression.substr(0, std::min(expression.size(), expression.find('\0')))),
      Out(std::make_unique<CompiledPattern>()) {
    Out->Settings = settings;
    if (Out->Settings.CaseFlip == nullptr) Out->Settings.CaseFlip = FlipCase;
}

void Compiler::Fail(ErrorCode code) {
    Failed = true;
    const auto position =
        ExpressionBegin != nullptr && ParsePos != nullptr ? ParsePos - ExpressionBegin : 0;
    Errors.Raise(code, static_cast<int32_t>(position));
}

// Both passes, and later the matcher, read the case flip through one table, so they
// cannot disagree even if the function is not pure.
void Compiler::BuildFlipTable() {
    const CompileSettings& settings = Out->Settings;
    if (const auto* fixed = settings.CaseFlip == FlipCase ? FixedFlipTable() : nullptr) {
        Out->FlipTable = *fixed;
        return;
    }
    for (int c = 0; c < 256; ++c) {
        const uint8_t flipped =
            settings.CaseFlip(settings.CaseFlipContext, static_cast<uint8_t>(c));
        // A non-NUL character never flips to NUL: the compatible object's subject
        // ends at a NUL, which no character of an expression may match.
        Out->FlipTable[c] = (flipped == 0 && c != 0) ? static_cast<uint8_t>(c) : flipped;
    }
}

std::unique_ptr<CompiledPattern> Compiler::Run() {
    const auto* text = reinterpret_cast<const uint8_t*>(Text.c_str());
    ExpressionBegin = text;
    BuildFlipTable();

    int flags = 0;
    // Sizing pass: count every byte.
    ParsePos = text;
    NextGroup = 1;
    ParseModifiers = Out->Settings.Modifiers;
    EmitPos = &SizingSink;
    AppendByte(ProgramMagic);
    if (ParseReg(false, flags) == nullptr || Failed || Out->Size > ProgramSizeMax) return nullptr;

    // Emitting pass: write exactly what was counted.
    Out->Bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(Out->Size));
    ProgramEnd = Out->Bytes.get() + Out->Size;
    ParseModifiers = Out->Settings.Modifiers;
    ParsePos = text;
    NextGroup = 1;
    EmitPos = Out->Bytes.get();
    AppendByte(ProgramMagic);
    if (ParseReg(false, flags) == nullptr || Failed) return nullptr;
    assert(EmitPos == ProgramEnd && "sizing and emitting passes disagree");

    Out->Groups = NextGroup - 1;
    if (!AnalyzeProgram(*Out, flags)) {
        Fail(ErrorCode::MemoryCorruption);
        return nullptr;
    }
    return std::move(Out);
}

Compiler::Node Compiler::ParseReg(bool parenthesised, int& flags) {
    flags = NONEMPTY;
    const int32_t outerModifiers = ParseModifiers;
    Node first = nullptr;
    int group = 0;
    if (parenthesised) {
        if (NextGroup > GroupMax) {
            Fail(ErrorCode::TooManyGroups);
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
            Fail(ErrorCode::UnclosedGroup);
            return nullptr;
        }
        ++ParsePos;
    } else if (*ParsePos != 0) {
        Fail(ErrorCode::UnmatchedParenthesis);
        return nullptr;
    }
    // A modifier group holds to the end of the group that encloses it.
    ParseModifiers = outerModifiers;
    return first;
}

Compiler::Node Compiler::ParseBranch(int& flags) {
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

Compiler::Node Compiler::ParsePiece(int& flags) {
    int atomFlags = 0;
    Node atom = ParseAtom(atomFlags);
    if (atom == nullptr) return nullptr;
    const uint8_t op = *ParsePos;
    if (!IsQuantifier(op)) {
        flags = atomFlags;
        return atom;
    }
    if (!(atomFlags & NONEMPTY) && op != '?') {
        Fail(ErrorCode::EmptyRepeatOperand);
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
    if (Out->Size > ProgramSizeMax) return nullptr;
    ++ParsePos;
    if (IsQuantifier(*ParsePos)) {
        Fail(ErrorCode::NestedQuantifier);
        return nullptr;
    }
    return atom;
}

// The brace quantifier: {min}, {min,} or {min,max}. Anything else leaves ParsePos
// on the { and accepted false.
Compiler::Node Compiler::ParseBraces(Node atom, int atomFlags, int& flags, bool& accepted) {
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
        Fail(ErrorCode::BracesMinAboveMax);
        return nullptr;
    }
    // A minimum of 0 can match the empty string: STARSTART only, so an enclosing
    // loop refuses it (106) rather than loop on an empty body.
    flags = min > 0 ? (NONEMPTY | STARSTART) : STARSTART;
    if (!(atomFlags & SINGLECHAR)) {
        Fail(ErrorCode::BracesOperandNotSingle);
        return nullptr;
    }
    InsertNode(BRACES, atom, BracesOperandOffset);
    if (!IsSizing() && Out->Size <= ProgramSizeMax) SetBracesBounds(atom, min, max);
    accepted = true;
    return atom;
}

// The value of the decimal digits first..last; -1 after an error.
int32_t Compiler::ParseBraceNumber(const uint8_t* first, const uint8_t* last) {
    if (last - first + 1 > BraceDigitsMax) {
        Fail(ErrorCode::BracesArgumentTooBig);
        return -1;
    }
    int32_t value = 0;
    for (const uint8_t* p = first; p <= last; ++p) value = value * 10 + (*p - '0');
    return value;
}

}  // namespace regexpr::detail
