// regexpr/parser.hpp: the recursive-descent parser of an expression. One parse routine
// serves both passes of a compilation: it runs once over a sizing emitter and once over
// a writing one, and only the emitter tells the passes apart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "regexpr/compiled.hpp"
#include "regexpr/emitter.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/set_builder.hpp"

namespace regexpr::detail {

// The characters that quantify the atom before them.
constexpr bool IsQuantifier(uint8_t c) {
    return c == '*' || c == '+' || c == '?' || c == '{';
}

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
    // Where the parse stands: an error is reported here.
    int32_t Position() const { return static_cast<int32_t>(Pos - Begin); }

  private:
    // Stops the compilation with `code` at the parse position.
    [[noreturn]] static void Fail(ErrorCode code) { throw CompileStop{code}; }
    void Note(NoteKind kind, const uint8_t* at, size_t length);
    void Note(NoteKind kind, const uint8_t* at, std::string_view text);

    // compiler.cpp: the structural levels.
    Node ParseReg(bool parenthesised, int& flags);
    Node ParseBranch(int& flags);
    Node ParsePiece(int& flags);
    void ApplyQuantifier(uint8_t op, Node atom, bool simple, int& flags);
    bool ParseBraces(Node atom, int atomFlags, int& flags);
    int32_t ParseBraceNumber(const uint8_t* first, const uint8_t* last);

    // atoms.cpp: atoms and escapes.
    Node ParseAtom(int& flags);
    Node ParseSpecialGroup();
    Node ParseEscapeAtom(int& flags);
    Node ParseLiteralRun(int& flags);
    uint8_t DecodeEscape();
    uint8_t ParseHexEscape();
    static uint8_t HexDigitValue(uint8_t c);
    Node EmitCharLiteral(uint8_t c);

    // brackets.cpp: bracket expressions.
    Node ParseBracketExpression();
    void ParseBracketRange();
    void ParseBracketEscape();
    void NoteBracketEscape(uint8_t letter);
    void NotePosixClass();

    bool Caseless() const { return (Modifiers & ModifierBitI) != 0; }

    const CompileSettings& Settings;
    Emitter& Emit;
    SetBuilder Set;
    std::vector<CompileNote>* Notes;
    const uint8_t* Begin;
    const uint8_t* Pos;
    int32_t NextGroup = 1;
    int32_t Modifiers;
    bool BracketHasDigits = false;  // the bracket expression being parsed holds \d
};

}  // namespace regexpr::detail
