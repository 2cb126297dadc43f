// tests/differential/pattern_generator.hpp: random expressions over the part of the
// syntax whose meaning our engine and PCRE2 share, each written twice: in our
// syntax and translated for PCRE2. Exports Rng, GeneratedPattern, GeneratePattern
// and GenerateSubject; the grammar's recursion stays in pattern_generator.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace differential {

// A small deterministic generator (SplitMix64), so that a seed names the same case
// with every compiler and standard library.
class Rng {
  public:
    explicit Rng(uint64_t seed) : State(seed) {}
    uint64_t Next();
    // A value in [0, bound).
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
    bool Chance(uint32_t percent) { return Below(100) < percent; }

  private:
    uint64_t State;
};

struct GeneratedPattern {
    std::string Ours;       // our syntax
    std::string Pcre;       // the same meaning in PCRE2 syntax
    bool Caseless = false;  // modifier i / PCRE2_CASELESS
    bool DotAll = true;     // modifier s (already folded into Pcre)
    bool Cyrillic = true;   // modifier r (no effect on ASCII; varied for coverage)
    std::string Alphabet;   // characters the pattern can match, for subjects
};

GeneratedPattern GeneratePattern(Rng& rng);

// A subject drawn mostly from the pattern's alphabet; ASCII only when caseless,
// since the two engines flip the case of other bytes differently.
std::string GenerateSubject(Rng& rng, const GeneratedPattern& pattern);

}  // namespace differential
