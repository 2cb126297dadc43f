// regexpr/compiler.cpp: a compilation's two passes, and the structural levels of the
// recursive-descent parser (expression, branch, piece, quantifiers); atoms.cpp and
// brackets.cpp hold the lower levels.
//
// Recursion depth: only a group recurses (ParseAtom -> ParseReg). In the classic
// dialect at most GroupMax groups exist; the extended one bounds the nesting by
// GroupNestingMax. So the compiler's stack depth is bounded whatever the input;
// alternatives and pieces are parsed in loops.
#include "regexpr/compiler.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <string>

#include "regexpr/analysis.hpp"
#include "regexpr/case_flip.hpp"
#include "regexpr/parser.hpp"
#include "regexpr/program.hpp"
#include "regexpr/set_builder.hpp"

namespace regexpr::detail {

using namespace program;

namespace {

// Parentheses nested deeper than this stop an extended compilation (217): each level
// is a few native stack frames of the parser. PCRE2's default nesting limit.
constexpr int32_t GroupNestingMax = 250;

// An extended program may not outgrow this (101). Braces over groups are compiled as
// copies, and nested braces multiply them: this bounds what one expression can make
// the compiler build, in memory and in time, far above any expression written by hand.
constexpr int64_t ExtendedProgramSizeMax = int64_t{16} << 20;

// Both passes, and later the matcher, read the case flip through one table, so they
// cannot disagree even if the function is not pure.
// FlipAsciiCase, the extended dialect's default, for every byte: made once, as it
// ignores its context and depends on nothing else.
const CaseFlips& AsciiFlipTable() {
    static const CaseFlips table = [] {
        CaseFlips flips{};
        for (int c = 0; c < 256; ++c) {
            flips[static_cast<size_t>(c)] = FlipAsciiCase(nullptr, static_cast<uint8_t>(c));
        }
        return flips;
    }();
    return table;
}

// A table that outlives every pattern, shared without a count: copying the pointer
// then costs no atomic operation.
std::shared_ptr<const CaseFlips> Unowned(const CaseFlips& table) {
    return {std::shared_ptr<const CaseFlips>(), &table};
}

std::shared_ptr<const CaseFlips> MakeFlipTable(const CompileSettings& settings) {
    if (const auto* fixed = settings.CaseFlip == FlipCase ? FixedFlipTable() : nullptr) {
        return Unowned(*fixed);
    }
    if (settings.CaseFlip == FlipAsciiCase) return Unowned(AsciiFlipTable());
    auto table = std::make_shared_for_overwrite<CaseFlips>();
    for (int c = 0; c < 256; ++c) {
        const uint8_t flipped =
            settings.CaseFlip(settings.CaseFlipContext, static_cast<uint8_t>(c));
        // A non-NUL character never flips to NUL: the compatible object's subject
        // ends at a NUL, which no character of an expression may match.
        (*table)[static_cast<size_t>(c)] =
            (flipped == 0 && c != 0) ? static_cast<uint8_t>(c) : flipped;
    }
    return table;
}

// The identities a thread takes from the shared counter at once, so that a compilation
// seldom pays for an atomic operation: at a million compilations a second, a thread
// goes back to the counter a few hundred times a second.
constexpr uint64_t IdentityBlock = 4096;

// A compiled pattern's identity: never 0, which a cache holds while it serves none, and
// never the same twice in the process.
uint64_t NewIdentity() {
    static std::atomic<uint64_t> taken{0};
    thread_local uint64_t next = 0;
    thread_local uint64_t end = 0;
    if (next == end) {
        next = taken.fetch_add(IdentityBlock, std::memory_order_relaxed);
        end = next + IdentityBlock;
    }
    return ++next;
}

// Readies a freshly made pattern, whose members have their initializers and nothing
// more (zeroing the whole block first would only be undone), for a compilation.
void StartCompiledPattern(CompiledPattern& out, CompileSettings settings) {
    out.Identity = NewIdentity();
    out.Settings = std::move(settings);
    if (out.Settings.CaseFlip == nullptr) out.Settings.CaseFlip = FlipCase;
    out.Flip = MakeFlipTable(out.Settings);
    out.WordSet = MapOfMembers(out.Settings.WordChars);
}

std::unique_ptr<CompiledPattern> NewCompiledPattern(CompileSettings settings) {
    auto out = std::make_unique_for_overwrite<CompiledPattern>();
    StartCompiledPattern(*out, std::move(settings));
    return out;
}

// The expression up to its first NUL, NUL-terminated: the parser stops at the NUL.
std::string ParserText(std::string_view expression) {
    return std::string(expression.substr(0, std::min(expression.size(), expression.find('\0'))));
}

// One pass of the parser over `emitter`; the error that stopped it, if any.
EngineError RunPass(std::string_view text, CompiledPattern& out, Emitter& emitter,
                    std::vector<CompileNote>* notes, int& flags) {
    Parser parser(text, out, emitter, notes);
    try {
        flags = parser.ParseExpression();
    } catch (const CompileStop& stop) {
        return {stop.Code, parser.Position()};
    }
    out.Groups = parser.Groups();
    // Swaps cost less than moves, and the parser drops what `out` held along with itself.
    out.GroupNames.swap(parser.GroupNames());
    out.EmptyLoopPasses = parser.EmptyLoopPasses();
    out.Utf8 = parser.WalksUtf8();
    out.SetSources.swap(parser.SetSources());
    return {};
}

// The program bytes per expression byte the one-pass buffer starts with room for, and
// the room every buffer starts with: enough for most expressions (a bracket expression
// or a class escape of a few bytes is a 35-byte set node, a counted repeat a copy of its
// operand), so that few buffers grow; a buffer with room to spare is handed over as it
// stands (emitter.cpp), and these few hundred bytes cost no more to allocate than fewer.
constexpr size_t ProgramBytesPerExpressionByte = 8;
constexpr size_t ProgramBytesBase = 192;

// The program in one pass that sizes and writes at once. False when the pass stopped,
// for whatever reason: the two passes then say why (or resolve what one pass cannot,
// a name referred to before its group), as they alone decide errors.
bool CompileInOnePass(std::string_view text, CompiledPattern& out, int64_t sizeMax, int& flags) {
    Emitter emitter(sizeMax, ProgramBytesBase + ProgramBytesPerExpressionByte * text.size());
    if (RunPass(text, out, emitter, nullptr, flags)) return false;
    out.Size = emitter.Size();
    out.Opcodes = emitter.Opcodes();
    out.ProgramStore = emitter.TakeProgram();
    return true;
}

// The program in two passes: the first counts its bytes, the second writes them into a
// buffer of that size.
EngineError CompileInTwoPasses(std::string_view text, CompiledPattern& out, int64_t sizeMax,
                               int& flags) {
    Emitter sizing(sizeMax);
    if (EngineError error = RunPass(text, out, sizing, nullptr, flags)) return error;
    out.Size = sizing.Size();
    const auto size = static_cast<size_t>(out.Size);
    out.ProgramStore = std::make_unique_for_overwrite<uint8_t[]>(size);
    Emitter writing({out.ProgramStore.get(), size});
    if (EngineError error = RunPass(text, out, writing, nullptr, flags)) return error;
    assert(writing.Size() == out.Size && "sizing and writing passes disagree");
    out.Opcodes = writing.Opcodes();
    return {};
}

}  // namespace

CompileResult Compile(std::string_view expression, CompileSettings settings) {
    const std::string text = ParserText(expression);
    auto out = std::make_unique_for_overwrite<CompiledPattern>();
    if (EngineError error = CompileInto(text, std::move(settings), *out)) return {nullptr, error};
    return {std::move(out), {}};
}

EngineError CompileInto(std::string_view text, CompileSettings settings, CompiledPattern& out) {
    StartCompiledPattern(out, std::move(settings));
    const int64_t sizeMax =
        out.Settings.Syntax == Dialect::Extended ? ExtendedProgramSizeMax : ProgramSizeMax;
    int flags = 0;
    if (!CompileInOnePass(text, out, sizeMax, flags)) {
        if (EngineError error = CompileInTwoPasses(text, out, sizeMax, flags)) return error;
    }
    const auto end = static_cast<int32_t>(text.size());
    if (!AnalyzeProgram(out, flags)) return {ErrorCode::MemoryCorruption, end};
    return {};
}

std::vector<CompileNote> CollectNotes(std::string_view expression,
                                      const CompileSettings& settings) {
    const std::string text = ParserText(expression);
    std::unique_ptr<CompiledPattern> out = NewCompiledPattern(settings);
    std::vector<CompileNote> notes;
    int flags = 0;
    Emitter sizing;
    RunPass(text, *out, sizing, &notes, flags);
    return notes;
}

Parser::Parser(std::string_view text, const CompiledPattern& compiled, Emitter& emitter,
               std::vector<CompileNote>* notes)
    : Settings(compiled.Settings),
      IsExtended(compiled.Settings.Syntax == Dialect::Extended),
      Previous(compiled),
      Emit(emitter),
      Set(compiled.FlipTable(), compiled.Settings.Syntax == Dialect::Extended),
      Notes(notes),
      Begin(reinterpret_cast<const uint8_t*>(text.data())),
      Pos(Begin),
      Modifiers(compiled.Settings.Modifiers),
      WalkUtf8((Modifiers & ModifierBitU) != 0),
      LeadEnd(Begin) {}

void Parser::Note(NoteKind kind, const uint8_t* at, size_t length) {
    Note(kind, at, std::string_view(reinterpret_cast<const char*>(at), length));
}

void Parser::Note(NoteKind kind, const uint8_t* at, std::string_view text) {
    if (Notes != nullptr)
        Notes->push_back({kind, static_cast<int32_t>(at - Begin), std::string(text)});
}

int Parser::ParseExpression() {
    Emit.AppendByte(ProgramMagic);
    int flags = 0;
    ParseReg(GroupKind::Top, flags);
    if (Extended() && !References.empty()) CheckReferences();
    return flags;
}

Node Parser::ParseReg(GroupKind kind, int& flags) {
    flags = NONEMPTY;
    const int32_t outerModifiers = Modifiers;
    const bool parenthesised = kind != GroupKind::Top;
    if (parenthesised && ++Depth > GroupNestingMax && Extended()) Fail(ErrorCode::NestingTooDeep);
    Node first = NoNode;
    int group = 0;
    const bool submatch = IsSubmatchKind(kind);
    if (kind == GroupKind::Capture) {
        if (NextGroup > (Extended() ? WideGroupMax : GroupMax)) Fail(ErrorCode::TooManyGroups);
        group = NextGroup++;
        first = Extended() ? Emit.AppendNumberNode(GROUPOPENWIDE, group)
                           : Emit.AppendNode(static_cast<uint8_t>(GROUPOPEN + group));
    } else if (submatch) {
        // The body follows the node as its operand; the node links to the body's end.
        first = Emit.AppendNode(SubmatchOpcode(kind));
    }
    const bool lookBehind = kind == GroupKind::LookBehind || kind == GroupKind::NotLookBehind;
    int branchFlags = 0;
    Node branch = ParseBranch(branchFlags, lookBehind);
    const Node chain = branch;
    if (first == NoNode) {
        first = branch;
    } else if (!submatch) {
        Emit.LinkTail(first, branch);
    }
    // The newest ALTERNATIVE is always the open end of the chain, so linking from
    // it equals linking from the first node without walking the whole chain.
    Node lastBranch = branch;
    auto mergeFlags = [&flags](int f) {
        if (!(f & NONEMPTY)) flags &= ~NONEMPTY;
        flags |= f & STARSTART;
    };
    mergeFlags(branchFlags);
    while (*Pos == '|') {
        ++Pos;
        branch = ParseBranch(branchFlags, lookBehind);
        Emit.LinkTail(lastBranch, branch);
        lastBranch = branch;
        mergeFlags(branchFlags);
    }
    Node ender = NoNode;
    if (kind == GroupKind::Top) {
        ender = Emit.AppendNode(PROGEND);
    } else if (kind == GroupKind::NonCapture) {
        ender = Emit.AppendNode(EMPTY);
    } else if (submatch) {
        ender = Emit.AppendNode(SUBMATCHEND);
    } else {
        ender = Extended() ? Emit.AppendNumberNode(GROUPCLOSEWIDE, group)
                           : Emit.AppendNode(static_cast<uint8_t>(GROUPCLOSE + group));
    }
    Emit.LinkTail(lastBranch, ender);
    // The chain is the ALTERNATIVEs, then the ender, which holds no branch to link.
    for (Node node = chain; node != NoNode && node != ender; node = Emit.NextNode(node)) {
        Emit.LinkOperandTail(node, ender);
    }
    if (submatch) Emit.LinkTail(first, ender);
    if (parenthesised) {
        if (*Pos != ')') Fail(ErrorCode::UnclosedGroup);
        ++Pos;
    } else if (*Pos != 0) {
        Fail(ErrorCode::UnmatchedParenthesis);
    }
    // A modifier group holds to the end of the group that encloses it.
    Modifiers = outerModifiers;
    if (parenthesised) --Depth;
    return first;
}

// A look-behind's alternative starts with the STEPBACK that its width sets, once the
// writing pass can measure it.
Node Parser::ParseBranch(int& flags, bool lookBehind) {
    flags = 0;
    const Node alternative = Emit.AppendNode(ALTERNATIVE);
    Node previous = lookBehind ? Emit.AppendNumberNode(Utf8() ? UTFSTEPBACK : STEPBACK, 0) : NoNode;
    for (SkipIgnored(); !AtBranchEnd(); SkipIgnored()) {
        int pieceFlags = 0;
        const Node piece = Extended() ? ParseExtendedPiece(pieceFlags) : ParsePiece(pieceFlags);
        flags |= pieceFlags & NONEMPTY;
        if (previous == NoNode) {
            flags |= pieceFlags & STARSTART;
        } else {
            Emit.LinkTail(previous, piece);
        }
        previous = piece;
    }
    if (previous == NoNode) Emit.AppendNode(EMPTY);
    return alternative;
}

// The end of the text, or a | or ) that no \Q...\E quotes.
bool Parser::AtBranchEnd() const {
    return *Pos == 0 || (!Quoting && (*Pos == '|' || *Pos == ')'));
}

Node Parser::ParsePiece(int& flags) {
    int atomFlags = 0;
    const Node atom = ParseAtom(atomFlags);
    const uint8_t op = *Pos;
    if (!IsQuantifier(op)) {
        flags = atomFlags;
        return atom;
    }
    if (!(atomFlags & NONEMPTY) && op != '?') Fail(ErrorCode::EmptyRepeatOperand);
    if (op == '{') {
        if (!ParseBraces(atom, atomFlags, flags)) {
            flags = atomFlags;
            return atom;  // the { starts the next atom as literal text
        }
    } else {
        ApplyQuantifier(op, atom, (atomFlags & SINGLECHAR) != 0, flags);
    }
    ++Pos;
    if (IsQuantifier(*Pos)) {
        // Other dialects read a second quantifier as lazy or possessive.
        if (*Pos == '?') Note(NoteKind::LazyQuantifier, Pos, 1);
        if (*Pos == '+') Note(NoteKind::PossessiveQuantifier, Pos, 1);
        Fail(ErrorCode::NestedQuantifier);
    }
    return atom;
}

// *, + or ? over the atom at `atom`: a simple repeat node in front of a single
// character, a loop of ALTERNATIVE, LOOPBACK and EMPTY nodes around anything else.
void Parser::ApplyQuantifier(uint8_t op, Node atom, bool simple, int& flags) {
    if (op == '*') {
        flags = STARSTART;
        if (simple) {
            Emit.InsertNode(STARSIMPLE, atom, NodeHeaderSize);
            return;
        }
        Emit.InsertNode(ALTERNATIVE, atom, NodeHeaderSize);
        Emit.LinkOperandTail(atom, Emit.AppendNode(LOOPBACK));
        Emit.LinkOperandTail(atom, atom);  // the LOOPBACK leads back to the loop's choice
        Emit.LinkTail(atom, Emit.AppendNode(ALTERNATIVE));
        Emit.LinkTail(atom, Emit.AppendNode(EMPTY));
    } else if (op == '+') {
        flags = NONEMPTY | STARSTART;
        if (simple) {
            Emit.InsertNode(PLUSSIMPLE, atom, NodeHeaderSize);
            return;
        }
        const Node again = Emit.AppendNode(ALTERNATIVE);
        Emit.LinkTail(atom, again);
        Emit.LinkTail(Emit.AppendNode(LOOPBACK), atom);
        Emit.LinkTail(again, Emit.AppendNode(ALTERNATIVE));
        // The atom's chain ends in `again`'s: linked from there, the walk is shorter.
        Emit.LinkTail(again, Emit.AppendNode(EMPTY));
    } else {
        flags = 0;
        Emit.InsertNode(ALTERNATIVE, atom, NodeHeaderSize);
        Emit.LinkTail(atom, Emit.AppendNode(ALTERNATIVE));
        const Node empty = Emit.AppendNode(EMPTY);
        Emit.LinkTail(atom, empty);
        Emit.LinkOperandTail(atom, empty);
    }
}

// The brace quantifier: {min}, {min,} or {min,max}. Anything else leaves Pos on the {
// and returns false.
bool Parser::ParseBraces(Node atom, int atomFlags, int& flags) {
    const uint8_t* brace = Pos;
    const uint8_t* minFirst = ++Pos;
    while (IsDigit(*Pos)) ++Pos;
    if (Pos == minFirst || (*Pos != '}' && *Pos != ',')) {
        Pos = brace;
        return false;
    }
    const int32_t min = ParseBraceNumber(minFirst, Pos - 1);
    int32_t max = min;
    if (*Pos == ',') {
        const uint8_t* maxFirst = ++Pos;
        while (IsDigit(*Pos)) ++Pos;
        if (*Pos != '}') {
            Pos = brace;
            return false;
        }
        max = Pos == maxFirst ? BracesOpenMax : ParseBraceNumber(maxFirst, Pos - 1);
    }
    if (min > max) Fail(ErrorCode::BracesMinAboveMax);
    // A minimum of 0 can match the empty string: STARSTART only, so an enclosing
    // loop refuses it (106) rather than loop on an empty body.
    flags = min > 0 ? (NONEMPTY | STARSTART) : STARSTART;
    if (!(atomFlags & SINGLECHAR)) Fail(ErrorCode::BracesOperandNotSingle);
    Emit.InsertNode(BRACES, atom, BracesOperandOffset);
    Emit.SetBracesBounds(atom, min, max);
    return true;
}

// The value of the decimal digits first..last.
int32_t Parser::ParseBraceNumber(const uint8_t* first, const uint8_t* last) {
    if (last - first + 1 > BraceDigitsMax) Fail(ErrorCode::BracesArgumentTooBig);
    int32_t value = 0;
    for (const uint8_t* p = first; p <= last; ++p) value = value * 10 + (*p - '0');
    return value;
}

}  // namespace regexpr::detail
