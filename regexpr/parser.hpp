// regexpr/parser.hpp: the recursive-descent parser of an expression. One parse routine
// serves every pass of a compilation: over an emitter that sizes and writes at once,
// or over a sizing one and then a writing one; only the emitter tells them apart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/code_point_set.hpp"
#include "regexpr/compiled.hpp"
#include "regexpr/emitter.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/set_builder.hpp"

namespace regexpr::detail {

// The characters that quantify the atom before them.
constexpr bool IsQuantifier(uint8_t c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}

// A literal run of the extended dialect ends before any of these: the NUL that ends the
// text and the metacharacters (} and ] are ordinary outside brackets), and under
// modifier x white space and the # of a comment too. Tables: every character of every
// run is looked up.
constexpr std::array<bool, 256> RunEndTable(bool freeSpacing) {
    std::array<bool, 256> table{};
    table[0] = true;
    for (const char c : std::string_view("^$.[()|?+*\\{")) table[static_cast<uint8_t>(c)] = true;
    if (freeSpacing) {
        for (const char c : std::string_view(" \t\n\v\f\r#")) table[static_cast<uint8_t>(c)] = true;
    }
    return table;
}
inline constexpr std::array<bool, 256> RunEnds = RunEndTable(false);
inline constexpr std::array<bool, 256> FreeSpacedRunEnds = RunEndTable(true);

// The control characters the letter escapes of both dialects stand for (\a \e \f \n
// \r \t), by letter; 0 for any other character. A table: every escape is looked up.
inline constexpr std::array<uint8_t, 256> ControlEscapeTable = [] {
    constexpr std::string_view Letters = "aefnrt";
    constexpr std::string_view Codes = "\x07\x1B\x0C\x0A\x0D\x09";
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < Letters.size(); ++i)
        table[static_cast<uint8_t>(Letters[i])] = static_cast<uint8_t>(Codes[i]);
    return table;
}();

// The control character a letter escape stands for in both dialects, or -1.
constexpr int ControlEscape(uint8_t letter) {
    const uint8_t code = ControlEscapeTable[letter];
    return code == 0 ? -1 : code;
}

// The ranges of the POSIX class `name` without Unicode, pairs of first and last
// character; 215 when no class has the name.
std::string_view PosixClassRanges(std::string_view name);

class Parser {
  public:
    // `text` ends with a NUL the parse stops at. Notes, when asked for, are collected
    // into `notes`; they never change what is emitted.
    Parser(std::string_view text, const CompiledPattern& compiled, Emitter& emitter,
           std::vector<CompileNote>* notes);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The whole expression after the magic byte; returns the parse flags of its top.
    int ParseExpression();
    int32_t Groups() const { return NextGroup - 1; }
    // The names of the groups (extended dialect): index n names group n.
    std::vector<std::string>& GroupNames() { return Names; }
    // Whether a loop body can match the empty string (extended dialect).
    bool EmptyLoopPasses() const { return LoopBodyMayBeEmpty; }
    std::vector<SetSource>& SetSources() { return Sources; }
    // Whether the search steps over UTF-8 characters: UTF-8 mode as it stands after the
    // flags that open the expression.
    bool WalksUtf8() const { return WalkUtf8; }
    // Where the parse stands: an error is reported here.
    int32_t Position() const { return static_cast<int32_t>(Pos - Begin); }

  private:
    // Stops the compilation with `code` at the parse position.
    [[noreturn]] static void Fail(ErrorCode code) { throw CompileStop{code}; }
    void Note(NoteKind kind, const uint8_t* at, size_t length);
    void Note(NoteKind kind, const uint8_t* at, std::string_view text);

    // What a group's parentheses make of it. The last five are submatches: their body
    // runs as a match of its own, between the opening node and a SUBMATCHEND.
    enum class GroupKind : uint8_t {
        Top,
        Capture,
        NonCapture,
        LookAhead,
        NotLookAhead,
        LookBehind,
        NotLookBehind,
        Atomic,
    };
    static constexpr bool IsSubmatchKind(GroupKind kind) { return kind >= GroupKind::LookAhead; }
    static constexpr uint8_t SubmatchOpcode(GroupKind kind) {
        return static_cast<uint8_t>(
            program::ASSERTAHEAD +
            (static_cast<int>(kind) - static_cast<int>(GroupKind::LookAhead)));
    }

    // compiler.cpp: the structural levels.
    Node ParseReg(GroupKind kind, int& flags);
    bool AtBranchEnd() const;
    Node ParseBranch(int& flags, bool lookBehind);
    Node ParsePiece(int& flags);
    void ApplyQuantifier(uint8_t op, Node atom, bool simple, int& flags);
    bool ParseBraces(Node atom, int atomFlags, int& flags);
    int32_t ParseBraceNumber(const uint8_t* first, const uint8_t* last);

    // What a copy of an atom is parsed from: where its text starts, the number its first
    // group takes, and whether \Q...\E quoted it.
    struct AtomSource {
        const uint8_t* Text;
        int32_t GroupsBefore;
        bool Quoted;
    };

    // extended_repeats.cpp: the extended dialect's quantifiers.
    void ApplyExtendedQuantifier(Node atom, const AtomSource& source, int& flags);
    bool ReadQuantifier(int32_t& min, int32_t& max);
    bool ReadBraces(int32_t& min, int32_t& max);
    int32_t ReadQuantifierNumber();
    void ApplyExtendedRepeat(Node atom, const AtomSource& source, int atomFlags, int32_t min,
                             int32_t max, bool lazy);
    void ApplyLoop(uint8_t op, Node atom, int atomFlags, bool lazy);
    void ApplyLazyLoop(uint8_t op, Node atom);
    void MakePossessive(Node piece);

    // extended_atoms.cpp: the extended dialect's pieces, atoms, groups and escapes.
    Node ParseExtendedPiece(int& flags);
    // Inline, and defined where both its callers are: a piece without a quantifier is
    // little more than its atom.
    inline Node ParseExtendedAtom(int& flags);
    Node ReparseAtom(const AtomSource& source);
    Node ParseExtendedGroup(int& flags);
    Node ParseCaptureGroup(std::string_view name, int& flags);
    void NameGroup(std::string_view name);
    Node ParseFlagGroup(int& flags);
    Node ParseSubmatchGroup(GroupKind kind, const uint8_t* open, int& flags);
    void MeasureLookBehind(Node assertion, const uint8_t* open);
    std::string_view ReadGroupName(uint8_t terminator);
    Node ParseExtendedEscape(int& flags);
    Node ParseBackReferenceEscape(int& flags);
    Node EmitBackReference(int32_t group, std::string_view name, const uint8_t* at);
    Node EmitClassEscape(uint8_t letter);
    Node ParseExtendedLiteralRun(int& flags);
    uint8_t DecodeExtendedChar();
    char32_t DecodeExtendedCodePoint();
    int BackReferenceFlags() const;
    uint32_t ReadNumberInBraces(int base, uint32_t limit);
    // Skips what the extended dialect ignores between items. Only \Q, \E or modifier x
    // can start such text: that test is inline, as it runs around every piece.
    void SkipIgnored() {
        if (Extended() &&
            ((Pos[0] == '\\' && (Pos[1] == 'Q' || Pos[1] == 'E')) || (Modifiers & ModifierBitX)))
            SkipIgnoredText();
    }
    void SkipIgnoredText();
    const uint8_t* AfterFreeSpace(const uint8_t* p) const;
    void CheckReferences();
    bool Extended() const { return IsExtended; }

    // extended_brackets.cpp: the extended dialect's bracket expressions.
    Node ParseExtendedBrackets();
    bool AddBracketClassEscape(uint8_t letter);
    std::optional<program::CharSet> ClassEscapeMembers(uint8_t lower) const;
    struct PosixClassName {
        std::string_view Name;
        bool Negated;
        const uint8_t* After;  // past the closing :]
    };
    std::optional<PosixClassName> ReadPosixClassName() const;
    void AddPosixClass();
    void AddComplement(program::CharSet in);
    // One member at Pos: a character, or an escape. Inline, as most members are
    // characters.
    uint8_t ReadBracketChar(bool& isClass) {
        return *Pos != '\\' ? *Pos++ : ReadBracketEscape(isClass);
    }
    uint8_t ReadBracketEscape(bool& isClass);

    // utf8_atoms.cpp: the items of UTF-8 mode.
    bool Utf8() const { return (Modifiers & ModifierBitU) != 0; }
    bool UnicodeClasses() const {
        return (Modifiers & (ModifierBitU | ModifierBitUcp)) == (ModifierBitU | ModifierBitUcp);
    }
    bool NeedsCaseSet(char32_t c) const;
    int CodePointLengthAt(const uint8_t* p);
    char32_t ReadCodePoint();
    bool QuantifierFollows();
    Node EmitCodePoint(char32_t c, int& flags);
    Node EmitSet(CodePointSet& set);
    Node ParseUtf8LiteralRun(int& flags);
    bool AddClassEscape(CodePointSet& set, uint8_t letter);
    void AddProperty(CodePointSet& set);
    Node EmitUtf8ClassEscape(uint8_t letter);
    Node EmitAsciiClassEscape(uint8_t letter);
    Node ParseUtf8Brackets();
    Node ParseUtf8BracketsAsCodePoints(bool negated);
    bool ReadAsciiBrackets(program::CharSet& folded, program::CharSet& plain);
    int ReadAsciiBracketChar(program::CharSet& plain);
    bool AddAsciiClassMap(program::CharSet& plain, uint8_t letter) const;
    bool CloseAsciiUnderCase(program::CharSet& folded) const;
    Node EmitNegatedAsciiSet(const program::CharSet& members);
    void NoteSetSource(Node node);
    char32_t ReadUtf8BracketChar(bool& isClass, CodePointSet& plain);
    void AddUtf8PosixClass(CodePointSet& folded, CodePointSet& plain);

    // atoms.cpp: atoms and escapes.
    Node ParseAtom(int& flags);
    Node ParseSpecialGroup();
    Node ParseEscapeAtom(int& flags);
    Node ParseLiteralRun(int& flags);
    uint8_t DecodeEscape();
    uint8_t ParseHexEscape();
    static uint8_t HexDigitValue(uint8_t c);
    Node EmitCharLiteral(uint8_t c);
    // The `n` characters at Pos as one LITERAL (or LITERALCI) node.
    Node EmitLiteralRun(size_t n, int& flags) {
        return EmitLiteralRun(n, flags, Caseless() ? program::LITERALCI : program::LITERAL);
    }
    Node EmitLiteralRun(size_t n, int& flags, uint8_t op) {
        flags = program::NONEMPTY | (n == 1 ? program::SINGLECHAR : 0);
        const Node node = Emit.AppendTextNode(op, {Pos, n});
        Pos += n;
        return node;
    }

    // brackets.cpp: bracket expressions.
    Node ParseBracketExpression();
    void ParseBracketRange();
    void ParseBracketEscape();
    void NoteBracketEscape(uint8_t letter);
    void NotePosixClass();

    bool Caseless() const { return (Modifiers & ModifierBitI) != 0; }

    const CompileSettings& Settings;
    const bool IsExtended;            // the dialect, asked at every level of the parse
    const CompiledPattern& Previous;  // the sizing pass's names, when writing after it
    Emitter& Emit;
    SetBuilder Set;
    std::vector<CompileNote>* Notes;
    const uint8_t* Begin;
    const uint8_t* Pos;
    int32_t NextGroup = 1;
    int32_t Modifiers;
    bool BracketHasDigits = false;  // the bracket expression being parsed holds \d

    // The extended dialect's parse state.
    bool Quoting = false;  // inside \Q...\E: every character is itself
    bool LoopBodyMayBeEmpty = false;
    int32_t Depth = 0;  // groups open around the parse position
    std::vector<std::string> Names;
    bool WalkUtf8 = false;
    const uint8_t* AtomStart = nullptr;  // where the atom being parsed began
    std::vector<SetSource> Sources;      // how each UTFSET was written
    // The end of the flag groups and start verbs that open the expression.
    const uint8_t* LeadEnd = nullptr;
    // Back-references to check once every group is known: by number or by name.
    struct Reference {
        int32_t Group;
        std::string Name;
        int32_t Position;
    };
    std::vector<Reference> References;
};

}  // namespace regexpr::detail
