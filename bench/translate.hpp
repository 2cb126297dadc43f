// bench/translate.hpp: rewrites an expression of this engine's syntax for a peer engine.
// Exports Dialect, PeerPattern, Unsupported and Translate; the scanner state and the character-set
// expansion stay in translate.cpp.
//
// Where the syntaxes differ: our \w is [A-Za-z_] (no digits) and \s is [ \t\n\r\f];
// ^ and $ hold only at the very start and end of the subject; the dot matches a line feed
// unless modifier s is off; modifier i flips case with the engine's own FlipCase, which
// also knows the Windows-1251 letters; \b, \A and other unknown letter escapes are the
// letters themselves; a { that begins no quantifier is a literal.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

// A construct the peer cannot express (RE2 has no back-references, std::regex no inline
// modifiers); the pair is then reported as unsupported and not measured.
class Unsupported : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Dialect {
    Native,  // this engine: the expression as written
    Perl,    // PCRE2 and Boost.Regex (perl syntax), compiled with dot-all on
    Re2,     // RE2 in Latin-1 mode with dot_nl on; no back-references
    Ecma,    // std::regex ECMAScript: no \A, \z or inline modifiers
};

struct PeerPattern {
    std::string Text;
    bool Caseless = false;  // compile with the engine's case-insensitive flag
    // The UTF-8 rows, which no translation makes: the engine reads code points (PCRE2
    // with PCRE2_UTF, Pattern with Utf8 on), and the dot stops at a line feed as in
    // PCRE2's own default; every translated pattern keeps bytes and the dot-all dot.
    bool Utf8 = false;
    bool DotAll = true;
};

// Throws Unsupported for a construct the dialect cannot express, and
// std::invalid_argument for an expression this engine itself would reject.
PeerPattern Translate(std::string_view expression, bool caseless, Dialect dialect);

}  // namespace bench
