// regexpr/set_builder.hpp: collects the members of one character set, then writes it
// in the smaller of its two forms.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "regexpr/emitter.hpp"
#include "regexpr/program.hpp"

namespace regexpr::detail {

// Marks every character from first to last in `map` (bit c % 8 of byte c / 8 marks c),
// a 64-bit word at a time; returns how many of them were not marked before.
int32_t MarkRange(program::CharSet& map, int first, int last);

// The map of the characters of `text` (bit c % 8 of byte c / 8 marks c).
constexpr program::CharSet MapOfText(std::string_view text) {
    program::CharSet map{};
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        map[byte >> 3] = static_cast<uint8_t>(map[byte >> 3] | (1u << (byte & 7)));
    }
    return map;
}

// The same, taken from maps made once when `text` is the default members of a class
// escape in either dialect.
program::CharSet MapOfMembers(std::string_view text);

// One set at a time: Begin, the members, Finish. Members are collected alike in both
// passes, so both choose the same form and size.
class SetBuilder {
  public:
    // `nulIsMember`: the value 0 can be a member (the extended dialect); the classic
    // dialect never makes it one, since a subject ends at its first NUL there.
    SetBuilder(const std::array<uint8_t, 256>& flipTable, bool nulIsMember)
        : FlipTable(flipTable), NulIsMember(nulIsMember) {}

    // Emits the set's node for `kind` (SETIN, SETOUT, SETINCI or SETOUTCI).
    Node Begin(Emitter& emitter, uint8_t kind);
    // One member; the value 0 only when NulIsMember. Inline: brackets add their members
    // one at a time.
    void AddChar(uint8_t c) {
        OpenRange = false;
        if (c == 0 && !NulIsMember) return;
        Mark(c);
        if (Caseless) Mark(FlipTable[c]);
    }
    // A member that may start a range.
    void AddItem(uint8_t c);
    void AddString(std::string_view s);
    // Every character from first to last, both included.
    void AddRange(uint8_t first, uint8_t last);
    // Every member of `map` (bit c % 8 of byte c / 8 marks c): what AddRange over each
    // of its runs adds.
    void AddMap(const program::CharSet& map);
    void Finish(Emitter& emitter);
    // The whole set of `kind` at once, with the members of `map`: what Begin, AddMap and
    // Finish write, for a class escape outside brackets.
    Node EmitMap(Emitter& emitter, uint8_t kind, const program::CharSet& map);

    // The last item, while a '-' after it would make a range.
    bool RangeOpen() const { return OpenRange; }
    uint8_t RangeStart() const { return RangeFirst; }

  private:
    // The smallest member above `c`, which must have one.
    uint8_t MemberAfter(uint8_t c) const;
    void Mark(uint8_t c) {
        if (program::BitmapHas(Bits.data(), c)) return;
        ++Count;
        Low = std::min(Low, c);
        High = std::max(High, c);
        program::BitmapSet(Bits.data(), c);
    }

    const std::array<uint8_t, 256>& FlipTable;
    bool NulIsMember;
    Node SetNode = NoNode;
    bool Negated = false;
    bool Caseless = false;
    program::CharSet Bits{};
    int32_t Count = 0;
    uint8_t Low = 255;
    uint8_t High = 0;
    uint8_t RangeFirst = 0;
    bool OpenRange = false;
};

}  // namespace regexpr::detail
