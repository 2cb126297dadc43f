// bench/word_list.cpp: implements word_list.hpp.
#include "word_list.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string_view>

namespace bench {
namespace {

// Words that licences, man pages and the log corpus's messages hold.
constexpr std::array<std::string_view, 48> CommonWords{
    "license",    "software", "warranty", "copyright", "permission", "option",
    "file",       "request",  "timeout",  "error",     "warning",    "connection",
    "server",     "client",   "user",     "session",   "cache",      "retry",
    "failed",     "started",  "stopped",  "source",    "program",    "library",
    "distribute", "modify",   "version",  "general",   "public",     "terms",
    "conditions", "notice",   "author",   "provided",  "without",    "merchantability",
    "fitness",    "purpose",  "damages",  "contract",  "command",    "default",
    "value",      "output",   "input",    "directory", "system",     "manual",
};

// Syllables of the made-up words.
constexpr std::array<std::string_view, 24> Syllables{
    "ka", "lo", "mi",  "ren", "sto", "va", "qui", "zor", "pel", "dan", "tix", "bru",
    "ne", "fa", "gol", "hu",  "jek", "wy", "cor", "sim", "ter", "ob",  "ul",  "ex",
};

// The made-up words' generator: fixed so that every run draws the same words.
constexpr uint64_t WordSeed = 1000;

// A made-up word has between these many syllables.
constexpr size_t MinSyllables = 2;
constexpr size_t MaxSyllables = 4;

std::string MadeUpWord(std::mt19937_64& random) {
    const size_t syllables = MinSyllables + random() % (MaxSyllables - MinSyllables + 1);
    std::string word;
    for (size_t i = 0; i < syllables; ++i) word += Syllables[random() % Syllables.size()];
    return word;
}

}  // namespace

std::vector<std::string> DrawWords(size_t count) {
    std::mt19937_64 random(WordSeed);
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> words;
    size_t common = 0;
    while (words.size() < count) {
        // Every other word is a common one while they last.
        std::string word = words.size() % 2 == 0 && common < CommonWords.size()
                               ? std::string(CommonWords[common++])
                               : MadeUpWord(random);
        if (seen.insert(word).second) words.push_back(std::move(word));
    }
    return words;
}

std::string JoinAlternation(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out.append(out.empty() ? "" : "|").append(word);
    return out;
}

}  // namespace bench
