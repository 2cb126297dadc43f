// bench/corpus.cpp: implements the corpus helpers of corpus.hpp; nothing else is exported.
#include "corpus.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {

std::string CorpusPathFrom(std::string_view argument, std::string_view fallback) {
    if (!argument.empty()) return std::string(argument);
    // A variable that is set but empty counts as unset and falls through to fallback. The view is
    // copied into a string because getenv needs a terminated name.
    if (const char* env = std::getenv(std::string(CorpusEnvironmentVariable).c_str());
        env != nullptr && *env != '\0') {
        return env;
    }
    return std::string(fallback);
}

std::string LoadCorpus(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open the corpus " + path +
                                 " (build it with scripts/make-corpus)");
    }
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration. Stream buffer iterators take every byte, whitespace included.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) throw std::runtime_error("the corpus " + path + " is empty");
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        throw std::runtime_error("the corpus " + path + " holds a NUL byte at offset " +
                                 std::to_string(nul) + "; rebuild it with scripts/make-corpus");
    }
    return text;
}

std::string MakeDeepSubject(size_t repeats) {
    std::string subject;
    // Two bytes for each "ab" and one for the "x": 3 repeats give the 7 bytes "abababx", and 0
    // give just "x".
    subject.reserve(2 * repeats + 1);
    for (size_t i = 0; i < repeats; ++i) subject += "ab";
    subject += 'x';
    return subject;
}

}  // namespace bench
