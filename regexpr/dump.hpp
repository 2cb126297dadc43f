// regexpr/dump.hpp: the program listing for a program whose dialect is known, which
// decides how a three-member set reads the byte 0.
#pragma once

#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

namespace regexpr::detail {

// The listing DumpProgram gives, read as `dialect` writes sets: the classic dialect
// never takes NUL into a set, so a 0 there only fills an empty one; the extended
// dialect takes NUL as a member and writes an empty set as a map.
std::string ListProgram(std::string_view program, Dialect dialect);

}  // namespace regexpr::detail
