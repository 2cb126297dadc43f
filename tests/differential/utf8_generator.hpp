// tests/differential/utf8_generator.hpp: random expressions of the extended dialect in
// UTF-8 mode, given as they are to our Pattern and to PCRE2 with UTF, and subjects that
// mix ASCII, characters of two, three and four bytes, and invalid sequences.
#pragma once

#include <string>

#include "tests/differential/extended_generator.hpp"

namespace differential {

// The extended grammar with UTF-8 atoms among its own: the dot, classes with members
// and ranges above ASCII, \x{hhhh}, literal UTF-8 (also quantified and in groups),
// \p{..} and \P{..} over a pool of property names, case partners beyond ASCII, and
// Unicode classes now and then. Every code point comes from a pool assigned in Unicode
// 14.0 whose properties did not change in 15.0, so that PCRE2 10.42 (Unicode 14) and
// ours (Unicode 15) cannot disagree over the data.
ExtendedCase GenerateUtf8(Rng& rng);

// A short subject of whole characters from the case and from the pool, with now and
// then an invalid sequence: a lone continuation byte, a truncated sequence, an overlong
// form, a surrogate, or a byte F5 to FF.
std::string GenerateUtf8Subject(Rng& rng, const ExtendedCase& expression);

}  // namespace differential
