// tests/differential/utf8_text.hpp: deterministic mixed UTF-8 text, for the real-world
// UTF-8 rows and the UTF-8 benchmark corpus: sentences in Russian, Greek, German,
// French and English with emoji, CJK and kana, Unicode spaces and digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace differential {

// Lines of sentences until the text holds at least `bytes` bytes; valid UTF-8 of
// characters assigned in Unicode 14.0 whose properties did not change in 15.0 (PCRE2
// 10.42 reads Unicode 14); the same seed gives the same text everywhere.
std::string GenerateUtf8Text(size_t bytes, uint64_t seed);

}  // namespace differential
