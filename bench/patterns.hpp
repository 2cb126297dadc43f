// bench/patterns.hpp: the expressions the project measures itself against.
// Exports Pattern, SearchPatterns (run on the corpus) and the deep-subject case; all
// written in this engine's own syntax, which translate.hpp turns into each peer's.
#pragma once

#include <array>
#include <cstddef>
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

}  // namespace bench
