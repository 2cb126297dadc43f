// regexpr/set_builder.cpp: collects one character set and writes it in the smaller form.
// A set of at most three members becomes a three-byte list (SMALLSETIN/SMALLSETOUT),
// a larger one a 32-byte bitmap (BITSET, complemented when negated).
#include "regexpr/set_builder.hpp"

#include <algorithm>
#include <bit>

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

Node SetBuilder::Begin(Emitter& emitter, uint8_t kind) {
    Negated = kind == SETOUT || kind == SETOUTCI;
    Caseless = kind == SETINCI || kind == SETOUTCI;
    SetNode = emitter.AppendNode(Negated ? SMALLSETOUT : SMALLSETIN);
    Bits = {};
    Count = 0;
    Low = 255;
    High = 0;
    RangeFirst = 0;
    OpenRange = false;
    return SetNode;
}

void SetBuilder::Mark(uint8_t c) {
    if (BitmapHas(Bits.data(), c)) return;
    ++Count;
    Low = std::min(Low, c);
    High = std::max(High, c);
    BitmapSet(Bits.data(), c);
}

void SetBuilder::AddChar(uint8_t c) {
    OpenRange = false;
    if (c == 0 && !NulIsMember) return;
    Mark(c);
    if (Caseless) Mark(FlipTable[c]);
}

void SetBuilder::AddItem(uint8_t c) {
    RangeFirst = c;
    AddChar(c);
    OpenRange = true;
}

void SetBuilder::AddString(std::string_view s) {
    for (char c : s) AddChar(static_cast<uint8_t>(c));
}

// AddChar for each character, a byte of the map at a time unless each also brings
// its flipped case.
void SetBuilder::AddRange(uint8_t first, uint8_t last) {
    OpenRange = false;
    const int low = std::max<int>(first, NulIsMember ? 0 : 1);
    if (low > last) return;
    if (Caseless) {
        for (int c = low; c <= last; ++c) AddChar(static_cast<uint8_t>(c));
        return;
    }
    for (int byte = low >> 3; byte <= last >> 3; ++byte) {
        const int from = std::max(low, byte * 8) - byte * 8;
        const int to = std::min<int>(last, byte * 8 + 7) - byte * 8;
        const auto mask = static_cast<uint8_t>((0xFFu >> (7 - to)) & (0xFFu << from));
        Count += BitsInByte[mask & ~Bits[byte] & 0xFF];
        Bits[byte] = static_cast<uint8_t>(Bits[byte] | mask);
    }
    Low = std::min(Low, static_cast<uint8_t>(low));
    High = std::max(High, last);
}

void SetBuilder::AddMap(const program::CharSet& map) {
    OpenRange = false;
    for (size_t byte = 0; byte < map.size(); ++byte) {
        auto bits = static_cast<unsigned>(map[byte]);
        if (byte == 0 && !NulIsMember) bits &= ~1u;
        if (bits == 0) continue;
        const int base = static_cast<int>(byte * 8);
        if (Caseless) {
            for (; bits != 0; bits &= bits - 1)
                AddChar(static_cast<uint8_t>(base + std::countr_zero(bits)));
            continue;
        }
        Count += BitsInByte[bits & ~Bits[byte] & 0xFFu];
        Bits[byte] = static_cast<uint8_t>(Bits[byte] | bits);
        Low = std::min(Low, static_cast<uint8_t>(base + std::countr_zero(bits)));
        High = std::max(High, static_cast<uint8_t>(base + 31 - std::countl_zero(bits)));
    }
}

void SetBuilder::Finish(Emitter& emitter) {
    OpenRange = false;
    // An empty list would read as the member 0: where 0 can be a member, the empty set
    // is a map.
    if (Count <= SmallSetMembersMax && (Count > 0 || !NulIsMember)) {
        std::array<uint8_t, SmallSetSize> members{};
        int written = emitter.IsSizing() ? SmallSetSize : 0;  // the sizing pass only counts
        for (int c = Low; c <= High && written < SmallSetSize; ++c) {
            if (BitmapHas(Bits.data(), static_cast<uint8_t>(c))) {
                members[written++] = static_cast<uint8_t>(c);
            }
        }
        while (written < SmallSetSize) members[written++] = High;
        emitter.AppendBytes(members);
        return;
    }
    if (Negated && !emitter.IsSizing()) {
        for (uint8_t& byte : Bits) byte = static_cast<uint8_t>(~byte);
    }
    emitter.SetOpcode(SetNode, BITSET);
    emitter.AppendBytes(Bits);
}

}  // namespace regexpr::detail
