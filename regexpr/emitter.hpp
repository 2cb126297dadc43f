// regexpr/emitter.hpp: writes the program buffer for the parser, or only counts its
// bytes in the sizing pass. Node references are offsets into the program, so a
// reference means the same in both passes and never dangles when a node is inserted.
#pragma once

#include <cstdint>
#include <span>

#include "regexpr/errors.hpp"

namespace regexpr::detail {

// Ends a compilation from anywhere inside the parse; caught at Compile's boundary,
// which adds the parse position. It never leaves the compiler.
struct CompileStop {
    ErrorCode Code;
};

// The offset of a node's opcode byte in the program.
using Node = int32_t;
inline constexpr Node NoNode = -1;

class Emitter {
  public:
    // The sizing pass: counts bytes, writes nothing, follows no link.
    Emitter() = default;
    // The writing pass, into a buffer of exactly the counted size.
    explicit Emitter(std::span<uint8_t> buffer) : Buffer(buffer) {}

    bool IsSizing() const { return Buffer.empty(); }
    // Bytes counted or written so far: the offset of the next byte.
    int32_t Size() const { return Used; }

    Node AppendNode(uint8_t opcode);
    void AppendByte(uint8_t value);
    void AppendBytes(std::span<const uint8_t> bytes);
    // Puts a node of `size` bytes in front of the item that runs from `at` to the end.
    void InsertNode(uint8_t opcode, Node at, int32_t size);
    void SetOpcode(Node node, uint8_t opcode);
    void SetBracesBounds(Node node, int32_t min, int32_t max);

    // The successor of a node, NoNode at the chain's end or while sizing.
    Node NextNode(Node node) const;
    // Links the last node of the chain that starts at `node` to `target`.
    void LinkTail(Node node, Node target);
    // The same for the chain inside an ALTERNATIVE's operand; other nodes have none.
    void LinkOperandTail(Node node, Node target);

  private:
    // Claims `bytes` more; raises 101 when the program would outgrow 32-bit links.
    void Reserve(int64_t bytes);
    uint8_t* At(Node node) const { return Buffer.data() + node; }

    std::span<uint8_t> Buffer;
    int32_t Used = 0;
};

}  // namespace regexpr::detail
