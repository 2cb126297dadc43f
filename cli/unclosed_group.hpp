// cli/unclosed_group.hpp: finds the '(' of a group that is never closed, so that a
// caret can point at it rather than at the end where the compiler noticed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace regexpr::cli {

// The offset of the innermost '(' in `expression` that no ')' closes, reading it
// as the compiler does: a backslash makes the next byte ordinary, a bracket
// expression ([...], with ']' right after '[' or '[^' a member and escapes inside)
// holds no group, and a comment (?#...) ends at its first ')'. None when every
// group is closed, or when a bracket expression or comment is left open.
std::optional<size_t> UnclosedGroupOpening(std::string_view expression);

}  // namespace regexpr::cli
