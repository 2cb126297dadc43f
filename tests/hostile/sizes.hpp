// tests/hostile/sizes.hpp: the sizes of the hostile inputs and Repeat, which builds
// them. The build passes REGEXPR_HOSTILE_SUBJECT_MIB (100 normally, less under the
// sanitizers, whose shadow memory and slower code would make a 100 MiB run take
// minutes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostile {

// Subjects large enough that anything quadratic, or any native recursion per
// character, shows at once.
inline constexpr size_t SubjectBytes = size_t{REGEXPR_HOSTILE_SUBJECT_MIB} << 20;

// Expressions of 10 MB: far beyond any real one, and still linear to compile.
inline constexpr size_t ExpressionBytes = size_t{10} << 20;

// A nesting depth no recursive-descent parser survives without a bound.
inline constexpr size_t NestingDepth = 1'000'000;

// Alternatives in one alternation.
inline constexpr size_t AlternativeCount = 1'000'000;

// `unit` repeated until the text reaches `bytes`, whole units only.
inline std::string Repeat(std::string_view unit, size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + unit.size() <= bytes) text += unit;
    return text;
}

}  // namespace hostile
