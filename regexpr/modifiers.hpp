// regexpr/modifiers.hpp: the modifiers and their bits in a modifier word: the one table of
// i, r and s (the index Regex numbers each by, its letter in a modifier group), the bits
// of the extended dialect's m and x, and the word a Pattern's options give.
#pragma once

#include <array>
#include <cstdint>

#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace regexpr::detail {

struct ModifierEntry {
    int32_t Index;
    char Letter;  // lower case; a modifier group takes either case
};

inline constexpr std::array<ModifierEntry, 3> ModifierTable{{
    {ModifierI, 'i'},
    {ModifierR, 'r'},
    {ModifierS, 's'},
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

// Modifiers of the extended dialect alone, which Regex has no index for.
inline constexpr int32_t ModifierBitM = int32_t{1} << 8;     // ^ and $ at line ends
inline constexpr int32_t ModifierBitX = int32_t{1} << 9;     // blanks and # comments ignored
inline constexpr int32_t ModifierBitXX = int32_t{1} << 10;   // blanks inside brackets too
inline constexpr int32_t ModifierBitU = int32_t{1} << 11;    // UTF-8 mode
inline constexpr int32_t ModifierBitUcp = int32_t{1} << 12;  // Unicode \d \s \w \b (with u)

// The bit of a modifier group's letter, in either case; 0 for any other character.
constexpr int32_t ModifierBitOfLetter(char c) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const ModifierEntry& entry : ModifierTable) {
        if (entry.Letter == lower) return ModifierBit(entry.Index);
    }
    return 0;
}

// The modifier word of a Pattern's options; an unset option takes the dialect's
// default.
inline int32_t ModifierBits(const PatternOptions& options) {
    const bool classic = options.Syntax == Dialect::Classic;
    int32_t bits = 0;
    if (options.IgnoreCase) bits |= ModifierBitI;
    if (options.CyrillicRanges.value_or(classic && DefaultModifierR)) bits |= ModifierBitR;
    if (options.DotMatchesNewline.value_or(classic && DefaultModifierS)) bits |= ModifierBitS;
    if (!classic && options.Multiline) bits |= ModifierBitM;
    if (!classic && options.FreeSpacing) bits |= ModifierBitX;
    if (!classic && options.Utf8.value_or(true)) bits |= ModifierBitU;
    if (!classic && options.UnicodeClasses) bits |= ModifierBitUcp;
    return bits;
}

}  // namespace regexpr::detail
