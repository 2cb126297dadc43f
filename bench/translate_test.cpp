// bench/translate_test.cpp: tables of expressions and the text each peer dialect must
// receive; exports nothing. A wrong translation would make the benchmark's verification
// blame an engine for a difference of syntax, or hide a real difference.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "translate.hpp"

namespace bench {
namespace {

struct Case {
    std::string_view Expression;
    bool Caseless;
    Dialect Syntax;
    std::string_view Expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.Expression << "\" dialect " << static_cast<int>(c.Syntax)
        << (c.Caseless ? " caseless" : "");
}

constexpr Case Translations[] = {
    // Native is the expression itself.
    {"a\\w{2,}", false, Dialect::Native, "a\\w{2,}"},
    // Class escapes carry our members: \w has no digits, \s no vertical tab.
    {"\\w+", false, Dialect::Perl, "[A-Z_a-z]+"},
    {"\\W", false, Dialect::Re2, "[^A-Z_a-z]"},
    {"\\s", false, Dialect::Ecma, "[\\x09\\x0A\\x0C\\x0D\\x20]"},
    {"\\S", false, Dialect::Perl, "[^\\x09\\x0A\\x0C\\x0D\\x20]"},
    {"\\d\\D", false, Dialect::Perl, "\\d\\D"},
    // Anchors hold at the subject's ends only.
    {"^a$", false, Dialect::Perl, "\\Aa\\z"},
    {"^a$", false, Dialect::Re2, "\\Aa\\z"},
    {"^a$", false, Dialect::Ecma, "^a$"},
    // The dot matches a line feed unless s is off; ECMAScript has no dot-all flag.
    {"a.b", false, Dialect::Perl, "a.b"},
    {"a.b", false, Dialect::Ecma, "a[\\s\\S]b"},
    {"(?-s)a.b", false, Dialect::Ecma, "a[^\\n]b"},
    {"(?-s)a.b", false, Dialect::Perl, "(?-s)a.b"},
    {"(a(?s-i)b)c.", true, Dialect::Perl, "(a(?-i)b)c."},
    {"(a(?i)b|c)d", false, Dialect::Re2, "(a(?i)b|c)d"},
    {"(?r)x", false, Dialect::Perl, "x"},
    // Unknown letter escapes are the letters; punctuation escapes are literals.
    {"\\b\\A\\N", false, Dialect::Perl, "bAN"},
    {"\\.\\%\\}", false, Dialect::Ecma, "\\.%\\}"},
    {"\\t\\e", false, Dialect::Perl, "\\x09\\x1B"},
    {"\\x41\\x{2E}\\x{0041}", false, Dialect::Perl, "A\\.A"},
    // A { that begins no quantifier is a literal, also at the start of a branch.
    {"a{2}b{2,}c{2,3}", false, Dialect::Perl, "a{2}b{2,}c{2,3}"},
    {"a{x", false, Dialect::Perl, "a\\{x"},
    {"a{,3}", false, Dialect::Ecma, "a\\{,3\\}"},
    {"{2}", false, Dialect::Perl, "\\{2\\}"},
    {"\\d{2}x", false, Dialect::Perl, "\\d{2}x"},
    // Bracket expressions are expanded into their members.
    {"[]a]", false, Dialect::Perl, "[\\x5Da]"},
    {"[^]]", false, Dialect::Perl, "[^\\x5D]"},
    {"[a-c-e]", false, Dialect::Perl, "[\\x2Da-ce]"},
    {"[a-\\d]", false, Dialect::Perl, "[\\x2D0-9a]"},
    {"[a-\\D]", false, Dialect::Perl, "[\\x2DDa]"},
    {"[\\x41-\\x43]", false, Dialect::Ecma, "[A-C]"},
    {"[\\w\\s]", false, Dialect::Perl, "[\\x09\\x0A\\x0C\\x0D\\x20A-Z_a-z]"},
    {"[\\n^\\\\]", false, Dialect::Perl, "[\\x0A\\x5C\\x5E]"},
    {"[a-zA-Z0-9._%+-]", false, Dialect::Re2, "[%+\\x2D.0-9A-Z_a-z]"},
    // Under i every member brings its flipped case, Windows-1251 letters included.
    {"[a]", true, Dialect::Perl, "[Aa]"},
    {"[\\xE0]", true, Dialect::Perl, "[\\xC0\\xE0]"},
    {"\\xE0b", true, Dialect::Perl, "[\\xC0\\xE0]b"},
    {"\\xE0", false, Dialect::Perl, "\\xE0"},
    // The Cyrillic range rule under r (on by default) adds yo, which lies outside E0-FF.
    {"[\\xE0-\\xFF]", false, Dialect::Perl, "[\\xB8\\xE0-\\xFF]"},
    {"(?-r)[\\xE0-\\xFF]", false, Dialect::Perl, "[\\xE0-\\xFF]"},
    {"[\\xC0-\\xDF]", false, Dialect::Re2, "[\\xA8\\xC0-\\xDF]"},
    // Back-references stay one digit long; comments vanish.
    {"(a)\\1", false, Dialect::Perl, "(a)\\1"},
    {"(a)\\10", false, Dialect::Ecma, "(a)(?:\\1)0"},
    {"(?#note)a", false, Dialect::Perl, "a"},
    {"a|b|", false, Dialect::Perl, "a|b|"},
};

class TranslateTest : public testing::TestWithParam<Case> {};

TEST_P(TranslateTest, GivesThePeerText) {
    const Case& c = GetParam();
    const PeerPattern peer = Translate(c.Expression, c.Caseless, c.Syntax);
    EXPECT_EQ(peer.Text, c.Expected);
    EXPECT_EQ(peer.Caseless, c.Caseless);
}

INSTANTIATE_TEST_SUITE_P(Table, TranslateTest, testing::ValuesIn(Translations));

struct Refusal {
    std::string_view Expression;
    Dialect Syntax;
    bool Unsupported;  // true: the peer cannot say it; false: we would not compile it
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << '"' << r.Expression << "\" dialect " << static_cast<int>(r.Syntax);
}

constexpr Refusal Refusals[] = {
    {"(a)\\1", Dialect::Re2, true},  {"(?i)a", Dialect::Ecma, true},
    {"\\x00", Dialect::Perl, true},  {"[\\x{0}a]", Dialect::Perl, true},
    {"[ab", Dialect::Perl, false},   {"(a", Dialect::Perl, false},
    {"a)", Dialect::Perl, false},    {"*a", Dialect::Perl, false},
    {"a**", Dialect::Perl, false},   {"[z-a]", Dialect::Perl, false},
    {"\\xg1", Dialect::Perl, false}, {"\\x4", Dialect::Perl, false},
    {"(?x)", Dialect::Perl, false},  {"a\\", Dialect::Perl, false},
};

class RefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, IsRefused) {
    const Refusal& r = GetParam();
    if (r.Unsupported) {
        EXPECT_THROW(Translate(r.Expression, false, r.Syntax), Unsupported);
    } else {
        EXPECT_THROW(Translate(r.Expression, false, r.Syntax), std::invalid_argument);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, testing::ValuesIn(Refusals));

}  // namespace
}  // namespace bench
