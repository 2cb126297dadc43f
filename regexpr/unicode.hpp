// regexpr/unicode.hpp: the Unicode data the UTF-8 mode reads: the code points of each
// property \p{...} can name, simple case folding, and the word characters of \b under
// Unicode classes. The tables behind it are generated from the Unicode Character
// Database (scripts/gen-unicode-tables) and committed; nothing is read at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "regexpr/utf8.hpp"

namespace regexpr::detail::unicode {

inline constexpr char32_t CodePointMax = 0x10FFFF;
inline constexpr char32_t SurrogateFirst = 0xD800;
inline constexpr char32_t SurrogateLast = 0xDFFF;

// Code points First to Last, both included.
struct Range {
    char32_t First;
    char32_t Last;
    bool operator==(const Range&) const = default;
};

// The Unicode version the tables follow, as "15.0.0".
std::string_view Version();

// The code points of the property `name` as PCRE2 spells it after \p: a general
// category (L, Lu, L&, ...), a script (Greek, Grek: the characters whose Script or
// Script_Extensions name it, as PCRE2 reads them; by Script alone after "sc:" or
// "script:"; "scx:" says extensions), a binary
// property (Alphabetic, White_Space, ...), or one of PCRE2's own (Any, Xan, Xps, Xsp,
// Xwd, Xuc). Names match loosely, as in PCRE2: case, spaces, '-' and '_' are ignored.
// Sorted, disjoint and not adjacent; nothing when no property has the name.
std::optional<std::vector<Range>> PropertyRanges(std::string_view name);

// The members of c's simple case folding orbit other than c (k: K and U+212A), from the
// C and S entries of CaseFolding.txt; empty when c folds with nothing. At most three.
std::span<const char32_t> OtherCases(char32_t c);

// Every code point that has other cases, sorted: what a set closes over under modifier i.
std::span<const char32_t> CodePointsWithOtherCases();

// \w under Unicode classes (PCRE2 10.42's: L, N and '_'), which \b reads at run time.
bool IsUnicodeWord(char32_t c);

// Whether the character before or at a position is a Unicode word character; an
// invalid sequence, or none, is not.
inline bool UnicodeWordBefore(const char* at, const char* begin) {
    char32_t c = 0;
    return utf8::DecodeBefore(at, begin, c) != 0 && IsUnicodeWord(c);
}
inline bool UnicodeWordAt(const char* at, const char* end) {
    char32_t c = 0;
    return utf8::Decode(at, end, c) != 0 && IsUnicodeWord(c);
}

// Whether c lies in the sorted ranges.
bool Contains(std::span<const Range> ranges, char32_t c);

// The generated tables (unicode_tables.cpp) that the lookups above read and the tests walk.
enum class PropertyKind : std::uint8_t { GeneralCategory, Script, ScriptExtensions, Binary };
struct NamedProperty {
    std::string_view Name;  // loose: lower case, no ' ', '-' or '_'
    PropertyKind Kind;
    std::span<const Range> Ranges;
};
// Every name of a two-letter category, a script or a binary property, sorted by name; a
// script's names come once as Script and once as ScriptExtensions.
std::span<const NamedProperty> NamedProperties();
// L, N and '_'.
std::span<const Range> UnicodeWordRanges();
// The other cases of CodePoints[i] are Others[Starts[i]] up to Others[Starts[i + 1]].
struct CaseOrbitTables {
    std::span<const char32_t> CodePoints;
    std::span<const std::uint16_t> Starts;
    std::span<const char32_t> Others;
};
CaseOrbitTables CaseOrbits();

}  // namespace regexpr::detail::unicode
