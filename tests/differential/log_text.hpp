// tests/differential/log_text.hpp: deterministic log text for the real-world
// expressions: access-log lines, application log lines, key=value and CSV records, JSON,
// versions, addresses, identifiers and paths, and lines of one value alone (host names,
// passwords, identifiers, numbers), valid and near misses mixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace differential {

// Lines of every kind until the text holds at least `bytes` bytes; the same seed gives
// the same text.
std::string GenerateLogText(size_t bytes, uint64_t seed);

}  // namespace differential
