// regexpr/byte_search.hpp: the vector scans the search finds its candidates with.
// Exports FindLiteral (a literal's next occurrence: the literal every match begins
// with, or contains) and FindInRange (the next byte of a range of values: the first
// characters of a match, when they form one range). Works on bytes alone.
#pragma once

#include <string_view>

namespace regexpr {

// The first occurrence of literal that begins at or after from and ends by end, or
// null. An empty literal occurs at from.
const char* FindLiteral(std::string_view literal, const char* from, const char* end);

// The first byte at or after from, before end, whose value lies in [low, high], or null.
const char* FindInRange(unsigned char low, unsigned char high, const char* from, const char* end);

}  // namespace regexpr
