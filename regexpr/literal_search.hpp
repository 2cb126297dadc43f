// regexpr/literal_search.hpp: finding a literal's next occurrence in a subject.
// Exports FindLiteral, which the search uses for the literal every match begins
// with and for the literal every match contains. Works on bytes alone.
#pragma once

#include <string_view>

namespace regexpr {

// The first occurrence of literal that begins at or after from and ends by end, or
// null. An empty literal occurs at from.
const char* FindLiteral(std::string_view literal, const char* from, const char* end);

}  // namespace regexpr
