// regexpr/unicode_properties.cpp: looking properties up by name, and the case orbits.
// A placeholder until the generated tables land: ASCII cases and Any alone.
#include <algorithm>
#include <array>

#include "regexpr/unicode.hpp"

namespace regexpr::detail::unicode {

std::string_view Version() {
    return "0.0.0";
}

std::optional<std::vector<Range>> PropertyRanges(std::string_view name) {
    if (name == "Any") return std::vector<Range>{{0, CodePointMax}};
    return std::nullopt;
}

std::span<const char32_t> OtherCases(char32_t c) {
    static constexpr auto Flipped = [] {
        std::array<char32_t, 128> table{};
        for (char32_t c = 0; c < 128; ++c) {
            table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? (c ^ 0x20) : 0;
        }
        return table;
    }();
    if (c < 128 && Flipped[c] != 0) return {&Flipped[c], 1};
    return {};
}

std::span<const char32_t> CodePointsWithOtherCases() {
    static constexpr auto Letters = [] {
        std::array<char32_t, 52> table{};
        for (char32_t c = 0; c < 26; ++c) {
            table[c] = 'A' + c;
            table[26 + c] = 'a' + c;
        }
        return table;
    }();
    return Letters;
}

bool IsUnicodeWord(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool Contains(std::span<const Range> ranges, char32_t c) {
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), c,
                         [](char32_t value, const Range& r) { return value < r.First; });
    return after != ranges.begin() && c <= (after - 1)->Last;
}

}  // namespace regexpr::detail::unicode
