// regexpr/fixed_width.hpp: the number of characters a stretch of program always takes,
// which a look-behind needs to know where to start.
#pragma once

#include <cstdint>

namespace regexpr::detail {

// A look-behind alternative takes at most this many characters: STEPBACK carries the
// width in two bytes, and PCRE2 has the same bound.
inline constexpr int64_t LookBehindWidthMax = 65535;

// The characters every path from `node` to `until` takes, or -1 when paths differ or
// one may take any number (a loop, a repeat with two bounds, a back-reference). Nested
// assertions take none; an atomic group takes its body's width. A width above
// LookBehindWidthMax may be reported as any value above it. With `codePoints` the
// characters are UTF-8 ones, and an item that may take part of one (a byte item that
// takes bytes from 0x80 on, a literal that is not UTF-8) makes the width -1.
int64_t FixedWidth(const uint8_t* node, const uint8_t* until, bool codePoints = false);

}  // namespace regexpr::detail
