// regexpr/emitter.cpp: the emitter primitives that walk or move what was written.
// While sizing, each one does nothing: the sizing pass follows no link.
#include "regexpr/emitter.hpp"

#include <cstring>

namespace regexpr::detail {

using namespace program;

void Emitter::TooBig() {
    throw CompileStop{ErrorCode::ProgramTooBig};
}

// Links inside the moved item are relative, so moving it keeps them valid.
void Emitter::InsertNode(uint8_t opcode, Node at, int32_t size) {
    const int32_t end = Reserve(size);
    if (IsSizing()) return;
    std::memmove(At(at) + size, At(at), static_cast<size_t>(end - at));
    At(at)[0] = opcode;
    std::memset(At(at) + 1, 0, static_cast<size_t>(size - 1));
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
