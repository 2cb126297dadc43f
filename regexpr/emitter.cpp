// regexpr/emitter.cpp: the emitter primitives the compiler writes through.
// Exports AppendNode, AppendByte, InsertNode, NextNode, LinkTail and LinkOperandTail.
// In the sizing pass EmitPos designates SizingSink: every primitive only counts and
// every node reference it hands out is that marker, which is never followed.
#include <cassert>
#include <cstring>

#include "regexpr/compiler.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

// Counts bytes in the sizing pass; a program that would outgrow 32-bit links
// raises 101. In the emitting pass the count is already known to fit.
bool Compiler::Reserve(int64_t bytes) {
    if (!IsSizing()) {
        assert(EmitPos + bytes <= ProgramEnd && "emitting pass outran the sizing pass");
        return true;
    }
    if (Out->Size + bytes > ProgramSizeMax) {
        Fail(ErrorCode::ProgramTooBig);
        return false;
    }
    Out->Size += static_cast<int32_t>(bytes);
    return true;
}

Compiler::Node Compiler::AppendNode(uint8_t opcode) {
    if (!Reserve(NodeHeaderSize)) return nullptr;
    if (IsSizing()) return &SizingSink;
    Node node = EmitPos;
    node[0] = opcode;
    SetLink(node, 0);
    EmitPos += NodeHeaderSize;
    return node;
}

void Compiler::AppendByte(uint8_t value) {
    if (!Reserve(1) || IsSizing()) return;
    *EmitPos++ = value;
}

// Puts a node of the given size in front of the item that runs from `at` up to
// EmitPos. Links inside the item are relative, so moving it keeps them valid.
void Compiler::InsertNode(uint8_t opcode, Node at, int32_t size) {
    if (!Reserve(size) || IsSizing()) return;
    std::memmove(at + size, at, static_cast<size_t>(EmitPos - at));
    EmitPos += size;
    at[0] = opcode;
    std::memset(at + 1, 0, static_cast<size_t>(size - 1));
}

Compiler::Node Compiler::NextNode(Node node) const {
    if (node == nullptr || node == &SizingSink) return nullptr;
    return Successor(node);
}

void Compiler::LinkTail(Node node, Node target) {
    if (node == nullptr || node == &SizingSink) return;
    Node last = node;
    for (Node next = NextNode(last); next != nullptr; next = NextNode(last)) last = next;
    SetLink(last, static_cast<int32_t>(target - last));
}

void Compiler::LinkOperandTail(Node node, Node target) {
    if (node == nullptr || node == &SizingSink || OpOf(node) != ALTERNATIVE) return;
    LinkTail(OperandOf(node), target);
}

}  // namespace regexpr::detail
