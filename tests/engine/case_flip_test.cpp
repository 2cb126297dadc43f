// tests/engine/case_flip_test.cpp: the default case flip and a replaced one. FlipCase is
// the fixed Windows-1251 table on every platform but Windows; a custom flip with a
// context must reach every caseless comparison.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

using namespace std::string_literals;

#ifndef _WIN32

// Upper case, lower case: the Windows-1251 letter pairs.
std::vector<std::pair<int, int>> Cp1251Pairs() {
    std::vector<std::pair<int, int>> pairs;
    for (int c = 'A'; c <= 'Z'; ++c) pairs.emplace_back(c, c + 32);
    for (int c = 0xC0; c <= 0xDF; ++c) pairs.emplace_back(c, c + 32);  // Russian A-YA
    const std::pair<int, int> others[] = {
        {0xA8, 0xB8},  // YO
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
        {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    pairs.insert(pairs.end(), std::begin(others), std::end(others));
    return pairs;
}

TEST(FlipCase, Windows1251Pairs) {
    std::array<bool, 256> paired{};
    for (const auto& [upper, lower] : Cp1251Pairs()) {
        EXPECT_EQ(FlipCase(nullptr, static_cast<unsigned char>(upper)), lower) << upper;
        EXPECT_EQ(FlipCase(nullptr, static_cast<unsigned char>(lower)), upper) << lower;
        paired[upper] = paired[lower] = true;
    }
    // Every other byte has no case: digits, punctuation, NUL, and the symbols among
    // the high bytes (0xB5 micro, 0xB9 numero, 0xAD soft hyphen, 0x98 unused, ...).
    for (int c = 0; c < 256; ++c) {
        if (!paired[c]) {
            EXPECT_EQ(FlipCase(nullptr, static_cast<unsigned char>(c)), c) << c;
        }
    }
}

// The table is fixed: no locale the process may switch to changes it.
TEST(FlipCase, IndependentOfTheLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"C", "C.UTF-8", "ru_RU.UTF-8", "ru_RU.CP1251", "de_DE.ISO-8859-1"}) {
        if (std::setlocale(LC_ALL, name) == nullptr) continue;
        EXPECT_EQ(FlipCase(nullptr, 0xFF), 0xDF) << name;  // ya / YA
        EXPECT_EQ(FlipCase(nullptr, 0xDF), 0xFF) << name;
        EXPECT_EQ(FlipCase(nullptr, 0xB8), 0xA8) << name;  // yo / YO
        EXPECT_EQ(FlipCase(nullptr, 0xB5), 0xB5) << name;  // micro sign
        EXPECT_EQ(FlipCase(nullptr, 'i'), 'I') << name;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

#endif

TEST(FlipCase, AsciiAndTheContextIsIgnored) {
    int context = 0;
    EXPECT_EQ(FlipCase(nullptr, 'a'), 'A');
    EXPECT_EQ(FlipCase(nullptr, 'A'), 'a');
    EXPECT_EQ(FlipCase(nullptr, '5'), '5');
    EXPECT_EQ(FlipCase(&context, 'z'), 'Z');
    EXPECT_EQ(FlipCase(&context, '['), '[');
    EXPECT_EQ(context, 0);
}

// A one-way flip: From becomes To and nothing else changes. Not being its own inverse,
// it shows which side of a comparison gets flipped.
struct OneWayFlip {
    unsigned char From;
    unsigned char To;
    void* SeenContext = nullptr;
};

unsigned char FlipOneWay(void* context, unsigned char c) {
    auto* flip = static_cast<OneWayFlip*>(context);
    flip->SeenContext = context;
    return c == flip->From ? flip->To : c;
}

struct CaselessRow {
    const char* Expression;
    std::string Subject;
    int32_t Position;  // -1: no match
    int32_t Length;
};

TEST(CustomCaseFlip, ReachesEveryCaselessComparison) {
    const CaselessRow rows[] = {
        {"a", "x", 1, 1},        // LITERALCI: the pattern's a flips to x
        {"a", "a", 1, 1},        //
        {"a", "A", -1, -1},      // the default flip is out of play
        {"x", "a", -1, -1},      // the subject character is never flipped
        {"a", "zx", 2, 1},       // first characters hold the flipped a
        {"ab", "xb", 1, 2},      // a run of several characters
        {"a+", "xaxb", 1, 3},    // counted by the simple repeat
        {"[a]", "x", 1, 1},      // caseless set
        {"[^a]", "xb", 2, 1},    // negated caseless set excludes both
        {"(.)\\1", "ax", 1, 2},  // BACKREFCI: the captured a flips to x
        {"(.)\\1", "xa", -1, -1}, {"(.)\\1+", "axxb", 1, 3},
    };
    for (const CaselessRow& row : rows) {
        OneWayFlip flip{'a', 'x'};
        Regex regex;
        regex.SetCaseFlipFunction(FlipOneWay, &flip);
        regex.SetModifier(ModifierI, true);
        regex.SetExpression(row.Expression);
        EXPECT_EQ(flip.SeenContext, &flip);
        const bool found = regex.Exec(row.Subject);
        EXPECT_EQ(found, row.Position != -1) << row.Expression << " on " << row.Subject;
        EXPECT_EQ(regex.MatchPosition(0), row.Position) << row.Expression << " on " << row.Subject;
        EXPECT_EQ(regex.MatchLength(0), row.Length) << row.Expression << " on " << row.Subject;
    }
}

TEST(CustomCaseFlip, TakesEffectAtTheNextCompilation) {
    OneWayFlip flip{'a', 'x'};
    Regex regex;
    regex.SetModifier(ModifierI, true);
    regex.SetExpression("a");
    regex.SetCaseFlipFunction(FlipOneWay, &flip);
    EXPECT_TRUE(regex.Exec("A"));
    EXPECT_FALSE(regex.Exec("x"));
    regex.SetExpression("a");  // the same text, compiled again for the new flip
    EXPECT_TRUE(regex.Exec("x"));
    EXPECT_FALSE(regex.Exec("A"));
    regex.SetModifier(ModifierI, false);
    regex.SetModifier(ModifierI, true);
    EXPECT_TRUE(regex.Exec("x"));
}

TEST(CustomCaseFlip, OnlyCaselessProgramsUseIt) {
    OneWayFlip flip{'a', 'x'};
    Regex regex;
    regex.SetCaseFlipFunction(FlipOneWay, &flip);
    regex.SetExpression("a");
    EXPECT_FALSE(regex.Exec("x"));
    regex.SetExpression("(a)\\1");
    EXPECT_FALSE(regex.Exec("ax"));
}

// A flip that turns a letter into NUL must not let a caseless comparison match the
// subject's terminator and read past it.
TEST(CustomCaseFlip, NeverMatchesTheTerminator) {
    OneWayFlip flip{'b', '\0'};
    Regex regex;
    regex.SetCaseFlipFunction(FlipOneWay, &flip);
    regex.SetModifier(ModifierI, true);
    for (const char* expression : {"ab", "ab+", "ab{1,2}", "a[b]"}) {
        regex.SetExpression(expression);
        EXPECT_FALSE(regex.Exec("a")) << expression;
    }
    for (const char* expression : {"(b)\\1", "(b)\\1+"}) {
        regex.SetExpression(expression);
        EXPECT_FALSE(regex.Exec("b")) << expression;
    }
    regex.SetExpression("ab");
    EXPECT_TRUE(regex.Exec("ab"));
}

}  // namespace
}  // namespace regexpr
