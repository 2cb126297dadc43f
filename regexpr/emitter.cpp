// regexpr/emitter.cpp: the emitter primitives the parser writes through. While sizing,
// each one only counts; the writing pass then fills exactly the bytes counted.
#include "regexpr/emitter.hpp"

#include <cassert>
#include <cstring>

#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

void Emitter::Reserve(int64_t bytes) {
    if (!IsSizing()) {
        assert(Used + bytes <= static_cast<int64_t>(Buffer.size()) &&
               "writing pass outran the sizing pass");
        Used += static_cast<int32_t>(bytes);
        return;
    }
    if (Used + bytes > ProgramSizeMax) throw CompileStop{ErrorCode::ProgramTooBig};
    Used += static_cast<int32_t>(bytes);
}

Node Emitter::AppendNode(uint8_t opcode) {
    const Node node = Used;
    Reserve(NodeHeaderSize);
    if (!IsSizing()) {
        At(node)[0] = opcode;
        SetLink(At(node), 0);
    }
    return node;
}

void Emitter::AppendByte(uint8_t value) {
    const int32_t at = Used;
    Reserve(1);
    if (!IsSizing()) Buffer[static_cast<size_t>(at)] = value;
}

void Emitter::AppendBytes(std::span<const uint8_t> bytes) {
    const int32_t at = Used;
    Reserve(static_cast<int64_t>(bytes.size()));
    if (!IsSizing()) std::memcpy(At(at), bytes.data(), bytes.size());
}

// Links inside the moved item are relative, so moving it keeps them valid.
void Emitter::InsertNode(uint8_t opcode, Node at, int32_t size) {
    const int32_t end = Used;
    Reserve(size);
    if (IsSizing()) return;
    std::memmove(At(at) + size, At(at), static_cast<size_t>(end - at));
    At(at)[0] = opcode;
    std::memset(At(at) + 1, 0, static_cast<size_t>(size - 1));
}

void Emitter::SetOpcode(Node node, uint8_t opcode) {
    if (!IsSizing()) At(node)[0] = opcode;
}

void Emitter::SetBracesBounds(Node node, int32_t min, int32_t max) {
    if (!IsSizing()) program::SetBracesBounds(At(node), min, max);
}

Node Emitter::NextNode(Node node) const {
    if (IsSizing() || node == NoNode) return NoNode;
    const int32_t link = LinkOf(At(node));
    return link == 0 ? NoNode : node + link;
}

void Emitter::LinkTail(Node node, Node target) {
    if (IsSizing()) return;
    Node last = node;
    for (Node next = NextNode(last); next != NoNode; next = NextNode(last)) last = next;
    SetLink(At(last), target - last);
}

void Emitter::LinkOperandTail(Node node, Node target) {
    if (IsSizing() || OpOf(At(node)) != ALTERNATIVE) return;
    LinkTail(node + NodeHeaderSize, target);
}

}  // namespace regexpr::detail
