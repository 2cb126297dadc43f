// tests/engine/hints_test.cpp: the search hints the compiler derives from a program.
// Exports nothing. The matches these hints lead to are in the vectors; here the hints
// themselves are compared with what the rules give by hand.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "regexpr/compiler.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

// A set of first characters: the listed bytes, or every byte but them.
struct CharSet {
    std::string Listed;
    bool AllBut = false;
};

std::array<bool, 256> Expand(const CharSet& set) {
    std::array<bool, 256> members{};
    members.fill(set.AllBut);
    for (const char c : set.Listed) members[static_cast<unsigned char>(c)] = !set.AllBut;
    return members;
}

std::string Describe(const std::array<uint8_t, 32>& bitmap) {
    std::string out;
    for (int c = 0; c < 256; ++c) {
        if ((bitmap[c / 8] >> (c % 8)) & 1) {
            out += c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c))
                                         : "<" + std::to_string(c) + ">";
        }
    }
    return out;
}

const std::string Digits = "0123456789";
const std::string Space = " \t\n\r\f";

struct Row {
    const char* Expression;
    bool Caseless;
    unsigned char StartChar;
    bool Anchored;
    const char* MustLiteral;
    CharSet FirstChars;
};

const Row Rows[] = {
    // StartChar: only from a LITERAL that begins the only alternative.
    {"abc", false, 'a', false, "", {"a"}},
    {"ab*", false, 'a', false, "", {"a"}},
    {"abc", true, 0, false, "", {"aA"}},
    {"a|b", false, 0, false, "", {"ab"}},
    {"(a)b", false, 0, false, "", {"a"}},
    {"(?i)ab", false, 0, false, "", {"aA"}},
    {"\\x41", false, 'A', false, "", {"A"}},
    // Anchored: only a LINEBEGIN that begins the only alternative.
    {"^abc", false, 0, true, "", {"a"}},
    {"^", false, 0, true, "", {""}},
    {"^a|b", false, 0, false, "", {"ab"}},
    {"(^a)", false, 0, false, "", {"a"}},
    // MustLiteral: the longest top-level literal, the later of equals, only when
    // the alternative begins with *, + or braces.
    {"a*bc", false, 0, false, "bc", {"ab"}},
    {"a+bc", false, 0, false, "bc", {"a"}},
    {"a{2}bc", false, 0, false, "bc", {"a"}},
    {"x*ab(cd)ef", false, 0, false, "ef", {"xa"}},
    {"x*abc(defg)h", false, 0, false, "abc", {"xa"}},
    {"x*a(bcdef)*gh", false, 0, false, "gh", {"xa"}},
    {"(a*)bc", false, 0, false, "bc", {"ab"}},
    {"ab*cd", false, 'a', false, "", {"a"}},
    {"x*ab|cd", false, 0, false, "", {"xac"}},
    {"x*ab", true, 0, false, "", {"xXaA"}},
    {"x*(ab)", false, 0, false, "", {"xa"}},
    // FirstChars: what a match can begin with, never the empty match itself.
    {"$", false, 0, false, "", {""}},
    {"()", false, 0, false, "", {""}},
    {"a?b", false, 0, false, "", {"ab"}},
    {"a*", false, 0, false, "", {"a"}},
    {"x|a{0,2}b", false, 0, false, "", {"xab"}},
    {"a{1,2}b", false, 0, false, "b", {"a"}},
    {"(a|b)*c", false, 0, false, "c", {"abc"}},
    {"(ab)+c", false, 0, false, "c", {"a"}},
    {"\\d", false, 0, false, "", {Digits}},
    {"\\D", false, 0, false, "", {Digits, true}},
    {"\\s", false, 0, false, "", {Space}},
    {".", false, 0, false, "", {"", true}},
    {"[^ab]", false, 0, false, "", {"ab", true}},
    {"[a-e]", false, 0, false, "", {"abcde"}},
    {"\\1", false, 0, false, "", {"", true}},
    {"5|\\D", false, 0, false, "", {"012346789", true}},
    {"a|[^ab]", false, 0, false, "", {"b", true}},
    {"[a]", true, 0, false, "", {"aA"}},
    {"x(?#c)", false, 'x', false, "", {"x"}},
    {"(?#c)x", false, 0, false, "", {"x"}},
};

TEST(Hints, DerivedFromTheProgram) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Expression);
        Regex regex;
        regex.SetModifier(ModifierI, row.Caseless);
        regex.SetExpression(row.Expression);
        const SearchHints hints = regex.Hints();
        EXPECT_EQ(hints.StartChar, row.StartChar);
        EXPECT_EQ(hints.Anchored, row.Anchored);
        EXPECT_EQ(hints.MustLiteral, row.MustLiteral);
        std::array<uint8_t, 32> expected{};
        const std::array<bool, 256> members = Expand(row.FirstChars);
        for (int c = 0; c < 256; ++c) {
            if (members[c]) expected[c / 8] |= static_cast<uint8_t>(1u << (c % 8));
        }
        EXPECT_EQ(Describe(hints.FirstChars), Describe(expected));
    }
}

TEST(Hints, RecomputedByEveryCompilation) {
    Regex regex;
    regex.SetExpression("a*bc");
    regex.SetExpression("^x");
    const SearchHints hints = regex.Hints();
    EXPECT_TRUE(hints.Anchored);
    EXPECT_EQ(hints.StartChar, 0);
    EXPECT_EQ(hints.MustLiteral, "");
    regex.SetModifier(ModifierI, true);
    regex.SetExpression("ab");
    EXPECT_FALSE(regex.Hints().Anchored);
    EXPECT_EQ(regex.Hints().StartChar, 0);
    regex.SetModifier(ModifierI, false);
    EXPECT_EQ(regex.Hints().StartChar, 'a');
}

TEST(Hints, StartPairsOnlyForAnAlternationOfLiterals) {
    // The pairs are internal: no public hint shows them, so the compiled pattern is
    // read directly.
    struct PairRow {
        const char* Expression;
        bool Caseless;
        std::vector<std::string> Pairs;
        uint8_t Fold = 0;
    };
    // Pairs come sorted, each once; caseless ones have the case bit set.
    const PairRow rows[] = {
        {"software|license|file", false, {"fi", "li", "so"}},
        {"abc|abd|xy", false, {"ab", "xy"}},  // one pair per distinct beginning
        {"abc*|cd", false, {"ab", "cd"}},     // the literal before the repeat is ab
        {"ab*|cd", false, {}},                // the literal before the repeat is a
        {"ab|c", false, {}},                  // a branch of one character
        {"ab|c*d", false, {}},                // a branch that begins with a repeat
        {"ab|", false, {}},                   // an empty branch
        {"(ab|cd)", false, {"ab", "cd"}},     // a group that opens consumes nothing
        {"((ab|cd)e)f", false, {"ab", "cd"}},
        {"(ab|cd)?x", false, {}},  // the group may be passed over
        {"(ab|cd)*x", false, {}},
        {"(ab)|cd", false, {}},  // a branch that begins with a group
        {"(ab)", false, {}},     // one alternative in the group
        {"ab", false, {}},       // one alternative: its start literal serves
        {"xy|ab|xyz", false, {"ab", "xy"}},
        {"AB|Cd", true, {"ab", "cd"}, 0x20},
        {"12|x_", true, {"12", "x\x7F"}, 0x20},  // '_' | 0x20 is 0x7F: a superset, never less
        {"AB|(?i)cd", false, {}},                // the branch begins with the modifier's REMARK
        {"\xA8"
         "a|bc",
         true,
         {}},  // the flip of 0xA8 is 0xB8: more than the case bit
    };
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.Expression);
        detail::CompileSettings settings;
        if (row.Caseless) settings.Modifiers = detail::ModifierBitI;
        const auto compiled = detail::Compile(row.Expression, settings).Compiled;
        std::vector<std::string> pairs;
        for (const auto& pair : compiled->StartPairs) pairs.emplace_back(pair.begin(), pair.end());
        EXPECT_EQ(pairs, row.Pairs);
        EXPECT_EQ(compiled->StartPairsFold, row.Fold);
    }
}

}  // namespace
}  // namespace regexpr
