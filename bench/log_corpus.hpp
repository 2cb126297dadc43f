// bench/log_corpus.hpp: the log corpus, application log lines generated the same way on
// every machine. Exports MakeLogCorpus; the line writers stay in log_corpus.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// bytes of ASCII log lines (LF ends), cut to exactly that size. Each line has an ISO
// date-time (with or without milliseconds, Z or an offset), a level, a request UUID, a
// client IPv4 address and key=value fields, then a message: a line of text taken in
// order from the ASCII lines of text (the text corpus), so that its words and shapes
// occur as often as there. Every few lines a message line stands alone, as a
// continuation line does. The same text and seed give the same corpus.
std::string MakeLogCorpus(std::string_view text, size_t bytes, uint64_t seed);

}  // namespace bench
