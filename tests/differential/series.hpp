// tests/differential/series.hpp: what the random-series tests share: the size of a
// series from the environment, the generator of each of its patterns, and a Regex set
// up with a generated pattern's modifiers.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "regexpr/regex.hpp"
#include "tests/differential/pattern_generator.hpp"

namespace differential {

// The environment variable's value as a number, or the fallback when it is unset.
inline uint64_t EnvOr(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? std::strtoull(value, nullptr, 10) : fallback;
}

// The generator of pattern `index` of series `seed`: each pattern has its own, so that
// a report names it alone.
inline Rng SeriesRng(uint64_t seed, uint64_t index) {
    return Rng(seed * 0x100000001B3ULL + index);
}

inline void ApplyModifiers(regexpr::Regex& regex, const GeneratedPattern& pattern) {
    regex.SetModifier(regexpr::ModifierI, pattern.Caseless);
    regex.SetModifier(regexpr::ModifierR, pattern.Cyrillic);
    regex.SetModifier(regexpr::ModifierS, pattern.DotAll);
}

}  // namespace differential
