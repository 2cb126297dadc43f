// regexpr/case_flip.hpp: what the compiler may know about the default case flip.
// FixedFlipTable is FlipCase as a table where it is one (everywhere but Windows,
// where the system decides at every call), so a compilation copies it instead of
// calling FlipCase 256 times.
#pragma once

#include <array>
#include <cstdint>

namespace regexpr::detail {

// FlipCase for every byte, or null when FlipCase is not a fixed table.
const std::array<uint8_t, 256>* FixedFlipTable();

}  // namespace regexpr::detail
