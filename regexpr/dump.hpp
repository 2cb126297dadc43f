// regexpr/dump.hpp: the program listing for a program whose dialect is known, which
// decides how a three-member set reads the byte 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "regexpr/pattern.hpp"

namespace regexpr::detail {

// The listing DumpProgram gives, read as `dialect` writes sets: the classic dialect
// never takes NUL into a set, so a 0 there only fills an empty one; the extended
// dialect takes NUL as a member and writes an empty set as a map.
// A UTFSET's listing also shows the set as the expression wrote it (`sources`, sorted
// by offset), since its ranges alone rarely tell a reader \p{Greek} from [à-ÿ].
struct SetSource {
    uint32_t Offset;   // of the UTFSET node
    std::string Text;  // the bracket expression, escape, property or dot
};
std::string ListProgram(std::string_view program, Dialect dialect,
                        std::span<const SetSource> sources = {});

}  // namespace regexpr::detail
