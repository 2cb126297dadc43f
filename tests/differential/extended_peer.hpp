// tests/differential/extended_peer.hpp: both engines on the extended dialect, with the
// same options and the same walk over all matches, reported as comparable records with
// as many groups as the expression has.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regexpr/pattern.hpp"

namespace differential {

// The options both engines are given; each maps to a PCRE2 option and a PatternOptions
// member.
struct DialectOptions {
    bool Caseless = false;     // PCRE2_CASELESS, IgnoreCase
    bool Multiline = false;    // PCRE2_MULTILINE, Multiline
    bool DotAll = false;       // PCRE2_DOTALL, DotMatchesNewline
    bool FreeSpacing = false;  // PCRE2_EXTENDED, FreeSpacing
    // PCRE2_DOLLAR_ENDONLY: our $ holds only at the very end, so the peer is asked for
    // that; the known-differences table turns it off to show PCRE2's own default.
    bool DollarEndOnly = true;
    // PCRE2's shortcuts: its start-up optimisations, auto-possessification and its
    // finding that an expression is anchored, each of which errs somewhere in 10.42
    // (see CompileFlags and Pcre2Dialect::WalkAll). Off for the comparison; the
    // known-differences table turns them on to show where they err.
    bool Pcre2Shortcuts = false;
    // UTF-8 mode: PCRE2_UTF with PCRE2_MATCH_INVALID_UTF (invalid bytes in the subject
    // match nothing and raise no error), Utf8 for ours. Off by default: the byte-mode
    // series compare with PCRE2 without UTF, so ours is told so, its own default being on.
    bool Utf8 = false;
    // With Utf8, whether PCRE2 takes PCRE2_MATCH_INVALID_UTF. Over a subject that is all
    // UTF-8 it changes nothing but PCRE2's own faults of that mode (\b inside a
    // look-behind before the search's start), so the series leaves it off there.
    bool InvalidUtf = true;
    // PCRE2_UCP, UnicodeClasses: \w \d \s \b and the POSIX classes by Unicode.
    bool UnicodeClasses = false;
};

// One match: [start, end) for the whole match and each group, {-1, -1} when unset.
using GroupSpans = std::vector<std::pair<int, int>>;

// Every match of a walk, or nothing when the engine gave up (a limit was reached),
// which makes the case incomparable.
using WalkResult = std::optional<std::vector<GroupSpans>>;

// "[0:1-3 2:2-2] [0:5-6]": each match's set groups as n:start-end; "no match";
// "(gave up)".
std::string DescribeWalk(const WalkResult& result);

// The options of our Pattern for `options`: the extended dialect, and the step limit
// that lets a runaway case give up instead of taking the test's time.
regexpr::PatternOptions ExtendedPatternOptions(const DialectOptions& options);

// Our walk: Pattern::FindAll, which searches one byte further after an empty match
// (one code point in UTF-8 mode).
WalkResult WalkAll(const regexpr::Pattern& pattern, std::string_view subject);

// PCRE2 (8-bit, UTF when the options say so) compiled with `options`, walked as ours
// is: after an empty match the next search starts one byte further, with no retry at
// the same place; in UTF mode one code point further, or one byte where the byte there
// starts no valid sequence.
class Pcre2Dialect {
  public:
    Pcre2Dialect(std::string_view expression, const DialectOptions& options);
    ~Pcre2Dialect();
    Pcre2Dialect(const Pcre2Dialect&) = delete;
    Pcre2Dialect& operator=(const Pcre2Dialect&) = delete;

    // PCRE2's message and offset when it refuses the expression, else empty.
    const std::string& Error() const { return CompileError; }
    WalkResult WalkAll(std::string_view subject) const;

  private:
    struct Handles;
    std::unique_ptr<Handles> Pcre;
    std::string CompileError;
    bool TryEveryStart;  // PCRE2 says anchored, which it may wrongly
    bool Utf8;
};

// How far a walk in UTF-8 mode steps from `at`: the length of the valid sequence
// there (RFC 3629: shortest form, no surrogates, at most U+10FFFF), or 1.
size_t Utf8Step(std::string_view text, size_t at);

// Our compile error for `expression`, or empty when it compiles into `out`.
std::string CompileOurs(std::string_view expression, const DialectOptions& options,
                        std::optional<regexpr::Pattern>& out);

// Bytes outside printable ASCII as \xHH, for failure messages.
std::string Printable(std::string_view text);

}  // namespace differential
