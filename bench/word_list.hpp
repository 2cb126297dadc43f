// bench/word_list.hpp: the words of the long alternations, drawn the same way on every
// machine. Exports DrawWords and JoinAlternation; the syllable generator stays private.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// count distinct lower-case words: first words that the log corpus and the text corpus
// hold (so that the alternation matches), then made-up words of two to four syllables,
// some of which occur in English text by chance. The two kinds are interleaved, so that
// a row cut short still holds both.
std::vector<std::string> DrawWords(size_t count);

// The words as one alternation, w1|w2|...; the words hold no metacharacter.
std::string JoinAlternation(const std::vector<std::string>& words);

}  // namespace bench
