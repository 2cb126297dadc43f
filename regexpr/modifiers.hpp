// regexpr/modifiers.hpp: the one table of the three modifiers i, r and s: the index
// Regex numbers each by, its letter in a modifier group, its option in PatternOptions,
// and its bit in a modifier word, which the index gives.
#pragma once

#include <array>
#include <cstdint>

#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace regexpr::detail {

struct ModifierEntry {
    int32_t Index;
    char Letter;  // lower case; a modifier group takes either case
    bool PatternOptions::*Option;
};

inline constexpr std::array<ModifierEntry, 3> ModifierTable{{
    {ModifierI, 'i', &PatternOptions::IgnoreCase},
    {ModifierR, 'r', &PatternOptions::CyrillicRanges},
    {ModifierS, 's', &PatternOptions::DotMatchesNewline},
}};

// The bit of the modifier with `index` in a modifier word; 0 when no modifier has it.
constexpr int32_t ModifierBit(int32_t index) {
    for (const ModifierEntry& entry : ModifierTable) {
        if (entry.Index == index) return int32_t{1} << (index - 1);
    }
    return 0;
}

inline constexpr int32_t ModifierBitI = ModifierBit(ModifierI);  // ignore case
inline constexpr int32_t ModifierBitR = ModifierBit(ModifierR);  // Cyrillic ranges in brackets
inline constexpr int32_t ModifierBitS = ModifierBit(ModifierS);  // the dot matches line feed

// The bit of a modifier group's letter, in either case; 0 for any other character.
constexpr int32_t ModifierBitOfLetter(char c) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const ModifierEntry& entry : ModifierTable) {
        if (entry.Letter == lower) return ModifierBit(entry.Index);
    }
    return 0;
}

// The modifier word of a Pattern's options.
inline int32_t ModifierBits(const PatternOptions& options) {
    int32_t bits = 0;
    for (const ModifierEntry& entry : ModifierTable) {
        if (options.*entry.Option) bits |= ModifierBit(entry.Index);
    }
    return bits;
}

}  // namespace regexpr::detail
