// regexpr/set_builder.cpp: collects one character set and writes it in the smaller form.
// Exports BeginSet, MarkSetChar, AddSetChar, AddSetItem, AddSetString and FinishSet.
// A set of at most three members becomes a three-byte list (SMALLSETIN/SMALLSETOUT),
// a larger one a 32-byte bitmap (BITSET, complemented when negated). Members are
// collected alike in both passes, so both choose the same form and size.
#include <algorithm>
#include <cstring>

#include "regexpr/compiler.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

using namespace program;

namespace {
constexpr int32_t SmallSetMembersMax = 3;

// Members in each byte value of the map: std::popcount is a library call on the
// baseline x86 target.
constexpr auto BitsInByte = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>((b & 1) + table[b / 2]);
    return table;
}();
}  // namespace

Compiler::Node Compiler::BeginSet(uint8_t kind) {
    const bool negated = kind == SETOUT || kind == SETOUTCI;
    Node node = AppendNode(negated ? SMALLSETOUT : SMALLSETIN);
    Set = SetState{};
    Set.SetNode = node;
    Set.SetCaseless = kind == SETINCI || kind == SETOUTCI;
    return node;
}

void Compiler::MarkSetChar(uint8_t c) {
    if (BitmapHas(Set.SetBits.data(), c)) return;
    ++Set.SetCount;
    if (c < Set.SetLow) Set.SetLow = c;
    if (c > Set.SetHigh) Set.SetHigh = c;
    BitmapSet(Set.SetBits.data(), c);
}

// The value 0 is never a member: it cannot occur in a subject before its end.
void Compiler::AddSetChar(uint8_t c) {
    Set.RangeOpen = false;
    if (c == 0) return;
    MarkSetChar(c);
    if (Set.SetCaseless) MarkSetChar(Out->FlipTable[c]);
}

void Compiler::AddSetItem(uint8_t c) {
    Set.RangeStart = c;
    AddSetChar(c);
    Set.RangeOpen = true;
}

void Compiler::AddSetString(std::string_view s) {
    for (char c : s) AddSetChar(static_cast<uint8_t>(c));
}

// Every character from first to last, both included: AddSetChar for each of them,
// a byte of the map at a time unless each also brings its flipped case.
void Compiler::AddSetRange(uint8_t first, uint8_t last) {
    Set.RangeOpen = false;
    const int low = std::max<int>(first, 1);
    if (low > last) return;
    if (Set.SetCaseless) {
        for (int c = low; c <= last; ++c) AddSetChar(static_cast<uint8_t>(c));
        return;
    }
    for (int byte = low >> 3; byte <= last >> 3; ++byte) {
        const int from = std::max(low, byte * 8) - byte * 8;
        const int to = std::min<int>(last, byte * 8 + 7) - byte * 8;
        const auto mask = static_cast<uint8_t>((0xFFu >> (7 - to)) & (0xFFu << from));
        Set.SetCount += BitsInByte[mask & ~Set.SetBits[byte] & 0xFF];
        Set.SetBits[byte] = static_cast<uint8_t>(Set.SetBits[byte] | mask);
    }
    Set.SetLow = std::min(Set.SetLow, static_cast<uint8_t>(low));
    Set.SetHigh = std::max(Set.SetHigh, last);
}

void Compiler::FinishSet() {
    Set.RangeOpen = false;
    if (Set.SetCount <= SmallSetMembersMax) {
        if (!Reserve(SmallSetSize) || IsSizing()) return;
        uint8_t* out = EmitPos;
        int written = 0;
        for (int c = Set.SetLow; c <= Set.SetHigh; ++c) {
            if (BitmapHas(Set.SetBits.data(), static_cast<uint8_t>(c))) {
                out[written++] = static_cast<uint8_t>(c);
            }
        }
        while (written < SmallSetSize) out[written++] = Set.SetHigh;
        EmitPos += SmallSetSize;
        return;
    }
    if (!Reserve(BitmapSize) || IsSizing()) return;
    if (OpOf(Set.SetNode) == SMALLSETOUT) {
        for (uint8_t& byte : Set.SetBits) byte = static_cast<uint8_t>(~byte);
    }
    Set.SetNode[0] = BITSET;
    std::memcpy(EmitPos, Set.SetBits.data(), BitmapSize);
    EmitPos += BitmapSize;
}

}  // namespace regexpr::detail
