// tests/windows/case_flip_test.cpp: FlipCase on Windows, where it asks the
// system (CharUpperA/CharLowerA) in the ANSI code page; exports nothing. The
// pairs below are those of code page 1251, the tool's home code page.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "regexpr/regex.hpp"
#include "tests/windows/code_page.hpp"

namespace mirev::test {
namespace {

// Upper case, lower case: every letter pair of code page 1251.
std::vector<std::pair<int, int>> Cp1251Pairs() {
    std::vector<std::pair<int, int>> pairs;
    for (int c = 'A'; c <= 'Z'; ++c) pairs.emplace_back(c, c + ('a' - 'A'));
    // А..Я and а..я: two runs of 32 in the same order.
    for (int c = 0xC0; c <= 0xDF; ++c) pairs.emplace_back(c, c + 0x20);
    const std::pair<int, int> others[] = {
        {0xA8, 0xB8},  // Ё ё
        {0x80, 0x90},  // Ђ ђ
        {0x81, 0x83},  // Ѓ ѓ
        {0x8A, 0x9A},  // Љ љ
        {0x8C, 0x9C},  // Њ њ
        {0x8D, 0x9D},  // Ќ ќ
        {0x8E, 0x9E},  // Ћ ћ
        {0x8F, 0x9F},  // Џ џ
        {0xA1, 0xA2},  // Ў ў
        {0xA3, 0xBC},  // Ј ј
        {0xA5, 0xB4},  // Ґ ґ
        {0xAA, 0xBA},  // Є є
        {0xAF, 0xBF},  // Ї ї
        {0xB2, 0xB3},  // І і
        {0xBD, 0xBE},  // Ѕ ѕ
    };
    pairs.insert(pairs.end(), std::begin(others), std::end(others));
    return pairs;
}

TEST_F(AnsiCodePage1251, FlipCasePairsTheLetters) {
    std::array<bool, 256> paired{};
    for (const auto& [upper, lower] : Cp1251Pairs()) {
        EXPECT_EQ(regexpr::FlipCase(nullptr, static_cast<unsigned char>(upper)), lower) << upper;
        EXPECT_EQ(regexpr::FlipCase(nullptr, static_cast<unsigned char>(lower)), upper) << lower;
        paired[upper] = paired[lower] = true;
    }
    // Digits, punctuation and the symbols among the high bytes (0x98 unused,
    // 0xB5 micro sign, 0xB9 numero sign) have no other case.
    for (int c = 0; c < 256; ++c) {
        if (!paired[c]) {
            EXPECT_EQ(regexpr::FlipCase(nullptr, static_cast<unsigned char>(c)), c) << c;
        }
    }
}

// The system's mapping reaches the matcher: caseless literals and sets of
// Cyrillic letters match the other case, Ё and ё included.
TEST_F(AnsiCodePage1251, CaselessMatchingUsesTheSystemPairs) {
    struct Row {
        std::string Expression;
        std::string Subject;
    };
    const Row rows[] = {
        {"(?i)\xEF\xF3\xF2\xFC", "\xCF\xD3\xD2\xDC"},  // (?i)путь against ПУТЬ
        {"(?i)\xA8\xEB\xEA\xE0", "\xB8\xCB\xCA\xC0"},  // (?i)Ёлка against ёЛКА
        {"(?i)[\xE0-\xFF]+", "\xC0\xDF"},              // (?i)[а-я]+ against АЯ
        {"(?i)\x81", "\x83"},                          // Ѓ against ѓ
    };
    for (const Row& row : rows) {
        regexpr::Regex re;
        re.SetExpression(row.Expression);
        EXPECT_TRUE(re.Exec(row.Subject)) << row.Expression;
        EXPECT_EQ(re.MatchLength(0), static_cast<int>(row.Subject.size())) << row.Expression;
    }
}

}  // namespace
}  // namespace mirev::test
