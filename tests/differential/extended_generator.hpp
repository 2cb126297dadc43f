// tests/differential/extended_generator.hpp: random expressions in the extended dialect,
// given as they are to our Pattern and to PCRE2 (the syntax is PCRE2's), with the options
// both are compiled with and subjects drawn from what the expression can match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
    // UTF-8 cases: the characters above ASCII the expression can match, each one code
    // point in UTF-8, for subjects.
    std::vector<std::string> Characters;
};

// What a UTF-8 case adds to the grammar (utf8_generator.cpp has the one in use): the
// generator asks for these atoms now and then where it would draw one of its own, and
// turns Options.Utf8 on.
class ExtraAtoms {
  public:
    virtual ~ExtraAtoms() = default;
    // An atom that matches exactly one code point, for look-behinds too.
    virtual std::string OneCharacter(Rng& rng, ExtendedCase& out) = 0;
    // An atom of any length, which the generator may quantify.
    virtual std::string Atom(Rng& rng, ExtendedCase& out) = 0;
    // A member of a bracket class.
    virtual std::string BracketMember(Rng& rng, ExtendedCase& out) = 0;
    // A piece both engines must refuse.
    virtual std::string_view BrokenPiece(Rng& rng) = 0;
};

// A case of the extended dialect over bytes; with `extra`, one in UTF-8 mode that also
// draws extra's atoms.
ExtendedCase GenerateExtended(Rng& rng, ExtraAtoms* extra = nullptr);

// A short subject from the case's alphabet, with line feeds, blanks, digits and a few
// bytes above ASCII (which PCRE2 without UTF does not fold, and neither do we).
std::string GenerateExtendedSubject(Rng& rng, const ExtendedCase& expression);

}  // namespace differential
