// regexpr/compiler.hpp: the two-pass compiler from an expression to a CompiledPattern.
// The Compiler object is the parse state of one compilation and lives only while it
// runs; what it produces is immutable.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "regexpr/compiled.hpp"
#include "regexpr/error_sink.hpp"

namespace regexpr::detail {

// Compiles `expression` (the engine sees it up to its first NUL byte). Errors go to
// `errors`; when its Raise returns, the result is null.
std::unique_ptr<CompiledPattern> Compile(std::string_view expression,
                                         const CompileSettings& settings, ErrorSink& errors);

class Compiler {
  public:
    Compiler(std::string_view expression, const CompileSettings& settings, ErrorSink& errors);
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    std::unique_ptr<CompiledPattern> Run();

  private:
    using Node = uint8_t*;  // position of a node's opcode byte in the program

    // Working state of the set builder: one set at a time, owned by ParseAtom.
    struct SetState {
        Node SetNode = nullptr;
        CharSet SetBits{};
        int32_t SetCount = 0;
        uint8_t SetLow = 255;
        uint8_t SetHigh = 0;
        bool SetCaseless = false;
        uint8_t RangeStart = 0;
        bool RangeOpen = false;
    };

    // Reports an error at the parse position; the caller then gives up.
    void Fail(ErrorCode code);
    void BuildFlipTable();

    // compiler.cpp: the structural levels of the parse.
    Node ParseReg(bool parenthesised, int& flags);
    Node ParseBranch(int& flags);
    Node ParsePiece(int& flags);
    Node ParseBraces(Node atom, int atomFlags, int& flags, bool& accepted);
    int32_t ParseBraceNumber(const uint8_t* first, const uint8_t* last);

    // atoms.cpp: atoms and escapes.
    Node ParseAtom(int& flags);
    Node ParseBracketExpression();
    bool DecodeEscape(uint8_t& value);
    bool HexDigitValue(uint8_t c, uint8_t& value);
    Node EmitCharLiteral(uint8_t c);

    // emitter.cpp: the two-pass emitter primitives.
    bool IsSizing() const { return EmitPos == &SizingSink; }
    Node AppendNode(uint8_t opcode);
    void AppendByte(uint8_t value);
    void InsertNode(uint8_t opcode, Node at, int32_t size);
    Node NextNode(Node node) const;
    void LinkTail(Node node, Node target);
    void LinkOperandTail(Node node, Node target);
    bool Reserve(int64_t bytes);

    // set_builder.cpp: collects one character set and writes it.
    Node BeginSet(uint8_t kind);
    void MarkSetChar(uint8_t c);
    void AddSetChar(uint8_t c);
    void AddSetItem(uint8_t c);
    void AddSetString(std::string_view s);
    void AddSetRange(uint8_t first, uint8_t last);
    void FinishSet();

    ErrorSink& Errors;
    bool Failed = false;
    std::string Text;  // the expression up to its first NUL, NUL-terminated
    const uint8_t* ExpressionBegin = nullptr;
    const uint8_t* ParsePos = nullptr;
    int32_t NextGroup = 0;
    int32_t ParseModifiers = 0;
    uint8_t SizingSink = 0;
    uint8_t* EmitPos = nullptr;
    uint8_t* ProgramEnd = nullptr;  // one past the buffer, for debug checks
    SetState Set;
    std::unique_ptr<CompiledPattern> Out;
};

}  // namespace regexpr::detail
