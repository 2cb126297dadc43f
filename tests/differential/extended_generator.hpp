// tests/differential/extended_generator.hpp: random expressions in the extended dialect,
// given as they are to our Pattern and to PCRE2 (the syntax is PCRE2's), with the options
// both are compiled with and subjects drawn from what the expression can match.
#pragma once

#include <string>

#include "tests/differential/extended_peer.hpp"
#include "tests/differential/pattern_generator.hpp"

namespace differential {

struct ExtendedCase {
    std::string Expression;
    DialectOptions Options;
    std::string Alphabet;  // characters the expression can match, for subjects
    // A construct both engines must refuse was put in on purpose.
    bool Broken = false;
    // A look-behind was put in: of fixed length unless the case is Broken.
    bool LookBehind = false;
};

ExtendedCase GenerateExtended(Rng& rng);

// A short subject from the case's alphabet, with line feeds, blanks, digits and a few
// bytes above ASCII (which PCRE2 without UTF does not fold, and neither do we).
std::string GenerateExtendedSubject(Rng& rng, const ExtendedCase& expression);

}  // namespace differential
