// bench/patterns.hpp: the expressions the project measures itself against.
// Exports Pattern, SearchPatterns (run on the corpus) and the deep-subject case, all
// written in this engine's own syntax, which translate.hpp turns into each peer's;
// Utf8Pattern, Utf8Patterns (run on the mixed UTF-8 corpus), written in PCRE2's syntax;
// and UserPattern, UserPatterns: the log shapes of the table that runs Pattern with its
// groups read, on the log corpus (log_corpus.hpp), beside the SearchPatterns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bench {

struct Pattern {
    std::string_view Name;        // short and stable: it names benchmarks and report rows
    std::string_view Expression;  // this engine's syntax
    bool Caseless = false;        // modifier i
};

// Each entry exercises a different part of the search: a start character, caseless
// first characters, a union of first characters over alternatives, a star before a
// rare literal (the required-literal hint), sets with braces, back-references, a large
// first-character set, and a loop over a group. The rest are shapes users write every
// day, so that no slow one hides: a literal with a common first character, two literals
// on one line, a loop over words, caseless words, key=value, a quoted string, an IPv4
// address.
inline constexpr std::array SearchPatterns{
    Pattern{"literal", "license"},
    Pattern{"literal-mixed", "Software"},
    Pattern{"literal-ci", "copyright", true},
    Pattern{"alternation6", "software|license|warranty|permission|option|file"},
    Pattern{"suffix-ing", "[a-z]+ing"},
    Pattern{"date", "[0-9]{4}-[0-9]{2}-[0-9]{2}"},
    Pattern{"repeated-word", "([a-z]+) \\1"},
    Pattern{"star-rare-literal", "[a-z]*xyz"},
    Pattern{"email", "[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}"},
    Pattern{"word-run-digit", "([a-z]+ )+[0-9]"},
    Pattern{"literal-line-literal", "Copyright[^\\n]*Foundation"},
    Pattern{"word-loop-digit", "(\\w+\\s)+\\d"},
    Pattern{"alternation-ci", "license|copyright|warranty|software|general", true},
    Pattern{"key-value", "\\w+ *= *[^\\r\\n]+"},
    Pattern{"quoted", "\"[^\"\\n]*\""},
    Pattern{"ipv4", "[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}"},
};

// A loop over a group on a subject that the loop consumes whole: each pass nests the
// matcher deeper, so this measures the backtracking stack rather than the scan.
inline constexpr Pattern DeepPattern{"deep-subject", "(ab|cd)*x"};

// 1 MiB of "ab" then one "x": half a million passes through the loop in one match.
inline constexpr size_t DeepSubjectRepeats = 512 * 1024;

// A row of the UTF-8 table: an expression of the extended dialect, given as it stands to
// Pattern and to PCRE2 (interpreter and JIT), in UTF-8 mode (PCRE2_UTF) or not. The dot
// stops at a line feed, as in both engines' defaults.
struct Utf8Pattern {
    std::string_view Name;        // "<row>-bytes" and "<row>-utf8" pair a row in both modes
    std::string_view Expression;  // PCRE2's syntax; none matches the empty string
    bool Utf8 = true;
    bool Caseless = false;
};

// What UTF-8 mode is for: caseless Cyrillic, properties, dots and ranges that take whole
// characters; then ASCII rows in both modes, whose ratio is the cost of the mode itself
// on text that is mostly not ASCII.
inline constexpr std::array Utf8Patterns{
    Utf8Pattern{"cyrillic-word-ci", "москва", true, true},
    Utf8Pattern{"letters", "\\p{L}+"},
    Utf8Pattern{"cyrillic-run", "\\p{Cyrillic}+"},
    Utf8Pattern{"greek-ci", "σοφος", true, true},
    Utf8Pattern{"dot-between-words", "\\w+ .{3,8} \\w+"},
    Utf8Pattern{"dot-pairs", "(?:.{2}){5}!"},
    Utf8Pattern{"latin1-range", "[à-ÿ]+"},
    Utf8Pattern{"ucp-words", "(*UCP)\\b\\w+\\b"},
    Utf8Pattern{"han-kana", "[\\p{Han}\\p{Katakana}\\p{Hiragana}]+"},
    Utf8Pattern{"literal-bytes", "Kelvin", false},
    Utf8Pattern{"literal-utf8", "Kelvin", true},
    Utf8Pattern{"literal-ci-bytes", "timeout", false, true},
    Utf8Pattern{"literal-ci-utf8", "timeout", true, true},
    Utf8Pattern{"ascii-words-bytes", "\\b\\w+\\b", false},
    Utf8Pattern{"ascii-words-utf8", "\\b\\w+\\b", true},
    Utf8Pattern{"suffix-bytes", "[a-z]+ue\\b", false},
    Utf8Pattern{"suffix-utf8", "[a-z]+ue\\b", true},
};

// The mixed UTF-8 corpus, generated in memory (tests/differential/utf8_text.cpp): large
// enough that a search takes milliseconds, small enough to make in a fraction of a
// second before the run.
inline constexpr size_t Utf8CorpusBytes = 8 * 1024 * 1024;
inline constexpr uint64_t Utf8CorpusSeed = 24;

// A row of the groups table written for it: an expression of PCRE2's syntax that RE2
// reads alike, given as it stands to Pattern (extended dialect, UTF-8 mode, its
// default), to PCRE2 with PCRE2_UTF and to RE2; every group is captured and read.
struct UserPattern {
    std::string_view Name;
    std::string_view Expression;  // empty for a word row, which word_list.hpp builds
    bool Caseless = false;
    size_t Words = 0;  // non-zero: an alternation of this many words instead
};

// An alternation of this many words: the size where a prefilter for many literals
// (Aho-Corasick, Teddy) pays and a backtracker tries every word at every start.
inline constexpr size_t AlternationWords = 1000;

// The shapes log searches are made of: a timestamp taken apart (nine groups, the
// fraction optional, the offset a group inside the zone's, unset after a Z), a UUID,
// key=value pairs, a caseless word, an IPv4 address in four groups, and a long
// alternation of words exact and caseless.
inline constexpr std::array UserPatterns{
    UserPattern{
        "iso-datetime",
        "(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d{3})?(Z|([+-]\\d{2}:\\d{2}))"},
    UserPattern{"uuid",
                "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"},
    UserPattern{"key-value-groups", "(\\w+)=(\\w+)"},
    UserPattern{"word-ci", "timeout", true},
    UserPattern{"ipv4-groups", "(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})"},
    UserPattern{"words-1000", "", false, AlternationWords},
    UserPattern{"words-1000-ci", "", true, AlternationWords},
};

// The log corpus: as large as the text corpus, so that both tables search alike.
inline constexpr size_t LogCorpusBytes = 16 * 1024 * 1024;
inline constexpr uint64_t LogCorpusSeed = 25;

}  // namespace bench
