// regexpr/emitter.hpp: writes the program buffer for the parser, or only counts its
// bytes in the sizing pass. Node references are offsets into the program, so a
// reference means the same in both passes and never dangles when a node is inserted.
// The primitives are inline: every byte of every compilation passes through them.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "regexpr/errors.hpp"
#include "regexpr/program.hpp"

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
    // The sizing pass: counts bytes, writes nothing, follows no link; raises 101 past
    // `sizeMax` bytes.
    explicit Emitter(int64_t sizeMax = program::ProgramSizeMax) : SizeMax(sizeMax) {}
    // The writing pass, into a buffer of exactly the counted size.
    explicit Emitter(std::span<uint8_t> buffer)
        : Data(buffer.data()), Capacity(static_cast<int32_t>(buffer.size())) {}
    // Sizing and writing at once, into a buffer of its own that starts with room for
    // `capacity` bytes and grows; raises 101 past `sizeMax` bytes, as sizing would.
    Emitter(int64_t sizeMax, size_t capacity);

    bool IsSizing() const { return Data == nullptr; }
    // Whether this emitter sizes and writes in one pass.
    bool Grows() const { return Growing; }
    // The program a growing emitter wrote, Size() bytes, in a buffer of little more than
    // it needs.
    std::unique_ptr<uint8_t[]> TakeProgram();
    // Bytes counted or written so far: the offset of the next byte.
    int32_t Size() const { return Used; }
    // Every opcode a node was appended or inserted with, or rewritten to: the program
    // holds no other (a rewritten node's first opcode stays in the set).
    const program::OpcodeSet& Opcodes() const { return WrittenOpcodes; }

    Node AppendNode(uint8_t opcode) {
        const Node node = Used;
        program::AddOpcode(WrittenOpcodes, opcode);
        if (uint8_t* out = Claim(program::NodeHeaderSize)) {
            out[0] = opcode;
            program::SetLink(out, 0);
        }
        return node;
    }
    // A node with a two-byte number operand: a wide group node or back-reference.
    Node AppendNumberNode(uint8_t opcode, int32_t number) {
        const Node node = Used;
        program::AddOpcode(WrittenOpcodes, opcode);
        if (uint8_t* out = Claim(program::NodeHeaderSize + 2)) {
            out[0] = opcode;
            program::SetLink(out, 0);
            out[program::NodeHeaderSize] = static_cast<uint8_t>(number & 0xFF);
            out[program::NodeHeaderSize + 1] = static_cast<uint8_t>(number >> 8);
        }
        return node;
    }
    // A node whose operand is `text` and the 0 byte that ends it: a literal.
    Node AppendTextNode(uint8_t opcode, std::span<const uint8_t> text) {
        const Node node = Used;
        program::AddOpcode(WrittenOpcodes, opcode);
        const int64_t size = program::NodeHeaderSize + static_cast<int64_t>(text.size()) + 1;
        if (uint8_t* out = Claim(size)) {
            out[0] = opcode;
            program::SetLink(out, 0);
            out += program::NodeHeaderSize;
            for (const uint8_t byte : text) *out++ = byte;
            *out = 0;
        }
        return node;
    }
    void AppendByte(uint8_t value) {
        if (uint8_t* out = Claim(1)) *out = value;
    }
    void AppendBytes(std::span<const uint8_t> bytes) {
        uint8_t* out = Claim(static_cast<int64_t>(bytes.size()));
        if (out == nullptr) return;
        for (const uint8_t byte : bytes) *out++ = byte;
    }
    // Puts a node of `size` bytes in front of the item that runs from `at` to the end.
    // Links inside the moved item are relative, so moving it keeps them valid. Inline, so
    // that the operand is cleared by stores of a size known where the call stands.
    void InsertNode(uint8_t opcode, Node at, int32_t size) {
        const Node end = Used;
        program::AddOpcode(WrittenOpcodes, opcode);
        if (Claim(size) == nullptr) return;
        uint8_t* node = At(at);
        std::memmove(node + size, node, static_cast<size_t>(end - at));
        node[0] = opcode;
        std::memset(node + 1, 0, static_cast<size_t>(size - 1));
    }
    void SetOpcode(Node node, uint8_t opcode) {
        program::AddOpcode(WrittenOpcodes, opcode);
        if (!IsSizing()) At(node)[0] = opcode;
    }
    void SetBracesBounds(Node node, int32_t min, int32_t max) {
        if (!IsSizing()) program::SetBracesBounds(At(node), min, max);
    }
    // Rewrites the two-byte number of a node made by AppendNumberNode.
    void SetNumber(Node node, int32_t number) {
        if (IsSizing()) return;
        program::OperandOf(At(node))[0] = static_cast<uint8_t>(number & 0xFF);
        program::OperandOf(At(node))[1] = static_cast<uint8_t>(number >> 8);
    }
    // What the writing pass has written at `node`; null while sizing.
    const uint8_t* Written(Node node) const { return IsSizing() ? nullptr : At(node); }

    // The successor of a node, NoNode at the chain's end or while sizing.
    Node NextNode(Node node) const {
        if (IsSizing() || node == NoNode) return NoNode;
        const int32_t link = program::LinkOf(At(node));
        return link == 0 ? NoNode : node + link;
    }
    // Links the last node of the chain that starts at `node` to `target`. Inline: most
    // chains are a node or two, and every piece and branch is linked.
    void LinkTail(Node node, Node target) {
        if (IsSizing()) return;
        Node last = node;
        for (int32_t link = program::LinkOf(At(last)); link != 0; link = program::LinkOf(At(last)))
            last += link;
        program::SetLink(At(last), target - last);
    }
    // The same for the chain inside an ALTERNATIVE's operand; other nodes have none.
    void LinkOperandTail(Node node, Node target) {
        if (IsSizing() || program::OpOf(At(node)) != program::ALTERNATIVE) return;
        LinkTail(node + program::NodeHeaderSize, target);
    }

  private:
    // Claims `bytes` more and returns where they begin, or null while sizing. A sizing
    // emitter has no room at all, so that one comparison serves every case: only a
    // claim past the room (sizing, or a buffer to grow) takes the slow way.
    uint8_t* Claim(int64_t bytes) {
        if (bytes > Capacity - Used) [[unlikely]]
            return ClaimBeyond(bytes);
        uint8_t* out = Data + Used;
        Used += static_cast<int32_t>(bytes);
        return out;
    }
    // A claim past the room: counts it while sizing, grows the buffer of a growing
    // emitter; raises 101 when the program would outgrow SizeMax.
    uint8_t* ClaimBeyond(int64_t bytes);
    [[noreturn]] static void TooBig();
    // Makes room for `needed` bytes in the emitter's own buffer.
    void Grow(int64_t needed);
    uint8_t* At(Node node) const { return Data + node; }

    std::unique_ptr<uint8_t[]> Owned;  // what Data points into, for a growing emitter
    uint8_t* Data = nullptr;           // null while sizing
    int32_t Capacity = 0;              // the bytes Data has room for
    int32_t Used = 0;
    int64_t SizeMax = program::ProgramSizeMax;
    bool Growing = false;
    program::OpcodeSet WrittenOpcodes{};
};

}  // namespace regexpr::detail
