// tests/engine/word_alternation_test.cpp: alternations of many random words, searched
// through a Pattern whose plan finds the candidates with a literal set, against a
// naive leftmost, first-branch-wins search of the same words, in both dialects.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regexpr/compiler.hpp"
#include "regexpr/modifiers.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {
namespace {

using namespace std::string_view_literals;

// A branch: a word, alone, in a group, or followed by one or more digits.
enum class Shape : uint8_t { Plain, Group, Digits };

struct Branch {
    std::string Word;
    Shape Form = Shape::Plain;
};

// One configuration of the random test. WordsMax must be above 8, because the number of branches
// is drawn from 9 to WordsMax with a remainder by WordsMax - 8.
struct Series {
    const char* Name;
    Dialect Syntax;
    bool Caseless;
    std::string_view Alphabet;  // of the words, and with digits of the texts
    size_t WordsMax;
    size_t WordLengthMax;
};

// The classic dialect folds Windows-1251 letters as well; the extended one, here
// without UTF-8, folds ASCII letters alone.
bool SameCaseless(Dialect syntax, uint8_t a, uint8_t b) {
    // Both ranges lie 32 below their lower-case forms: 'A' (65) becomes 97, and in the classic
    // dialect 0xC0 becomes 0xE0. In the extended dialect 0xC0 and 0xE0 stay different even when
    // case is ignored.
    const auto fold = [syntax](uint8_t c) -> uint8_t {
        if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
        if (syntax == Dialect::Classic && c >= 0xC0 && c <= 0xDF)
            return static_cast<uint8_t>(c + 32);
        return c;
    };
    return fold(a) == fold(b);
}

// The length of the match of `branch` at `at`, or -1.
int64_t BranchMatch(const Series& series, const Branch& branch, std::string_view text, size_t at) {
    const std::string& word = branch.Word;
    // The subtraction is unsigned, so `at` must not exceed the text size; NaiveFindAll calls only
    // with `at` below it.
    if (text.size() - at < word.size()) return -1;
    for (size_t i = 0; i < word.size(); ++i) {
        // char may be signed, so the bytes are compared and folded as unsigned values; otherwise
        // the range test from 0xC0 up could not work.
        const auto a = static_cast<uint8_t>(word[i]);
        const auto b = static_cast<uint8_t>(text[at + i]);
        if (a != b && !(series.Caseless && SameCaseless(series.Syntax, a, b))) return -1;
    }
    size_t end = at + word.size();
    // Takes as many digits as there are and needs at least one. Word "ab" on "ab42x" at 0 moves
    // end from 2 to 4 and gives 4; on "abx" it gives -1.
    if (branch.Form == Shape::Digits) {
        const size_t digits = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == digits) return -1;
    }
    return static_cast<int64_t>(end - at);
}

// Collects matches that do not overlap, as start and end offsets with the end excluded. A match
// moves `at` by its length, so every word must have at least one character, or the loop would
// stand still.
std::vector<std::pair<size_t, size_t>> NaiveFindAll(const Series& series,
                                                    const std::vector<Branch>& branches,
                                                    std::string_view text) {
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t at = 0; at < text.size();) {
        int64_t length = -1;
        for (const Branch& branch : branches) {
            length = BranchMatch(series, branch, text, at);
            // The first branch in order wins, even over a longer one: with "a" before "ab", the
            // text "ab" gives a match of length 1.
            if (length >= 0) break;
        }
        if (length < 0) {
            ++at;
            continue;
        }
        found.emplace_back(at, at + static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    }
    return found;
}

// Words go in unescaped, which is right only while the alphabets hold no character with a meaning
// in the syntax. The order of the branches is kept, since it decides which one wins.
std::string Expression(const Series& series, const std::vector<Branch>& branches) {
    std::string out;
    for (const Branch& branch : branches) {
        if (!out.empty()) out += '|';
        switch (branch.Form) {
            case Shape::Plain:
                out += branch.Word;
                break;
            case Shape::Group:
                out += (series.Syntax == Dialect::Extended ? "(?:" : "(") + branch.Word + ")";
                break;
            case Shape::Digits:
                out += branch.Word + "[0-9]+";
                break;
        }
    }
    return out;
}

PatternOptions OptionsOf(const Series& series) {
    return {.Syntax = series.Syntax, .IgnoreCase = series.Caseless, .Utf8 = false};
}

// Compiles the expression by itself, because the test needs the kind of start search in the
// compiled plan. The settings are filled from the same options that the Pattern in the test
// receives.
StartKind PlanKind(const Series& series, const std::string& expression) {
    const PatternOptions options = OptionsOf(series);
    CompileSettings settings;
    settings.Syntax = series.Syntax;
    settings.Modifiers = ModifierBits(options);
    if (series.Syntax == Dialect::Extended) {
        settings.SpaceChars = ExtendedSpaceChars;
        settings.WordChars = ExtendedWordChars;
        settings.CaseFlip = FlipAsciiCase;
    }
    const CompileResult result = Compile(expression, settings);
    EXPECT_NE(result.Compiled, nullptr);
    // EXPECT_NE does not stop the test, so a null result still needs a value here. FirstChars is
    // the kind the caller rejects, so its check fails too.
    return result.Compiled != nullptr ? result.Compiled->Plan.Kind : StartKind::FirstChars;
}

TEST(WordAlternation, FindsWhatANaiveSearchFinds) {
    // The caseless rows mix both cases of some letters. The pair 0xC0 and 0xE0 is in both
    // dialects' caseless rows, where it must match across case in the classic one and must not in
    // the extended one.
    const Series series[] = {
        {"classic", Dialect::Classic, false, "abcdeABC\xC0\xE0\xFF", 300, 6},
        {"classicCaseless", Dialect::Classic, true, "abcdeABC\xC0\xE0\xC1\xE1", 300, 6},
        {"extended", Dialect::Extended, false, "abcdeABC\xC0\xE0", 300, 6},
        {"extendedCaseless", Dialect::Extended, true, "abcdeABC\xC0\xE0", 300, 6},
        {"manyWords", Dialect::Extended, false, "abcdefghij", 3000, 10},
        {"longWords", Dialect::Classic, true, "abAB", 40, 24},
    };
    constexpr int SetsPerSeries = 40;
    constexpr size_t TextMax = 2000;
    // A fixed seed with plain remainders gives the same sets on each run, so a reported set number
    // can be reproduced.
    std::mt19937 random(2025);
    for (const Series& s : series) {
        SCOPED_TRACE(s.Name);
        // The zero byte is added as a char, because inside the string literal it would end the
        // text being appended.
        const std::string textAlphabet = std::string(s.Alphabet) + "0123456789 \n" + '\0';
        for (int set = 0; set < SetsPerSeries; ++set) {
            std::vector<Branch> branches(9 + random() % (s.WordsMax - 8));
            int groups = 0;
            for (Branch& branch : branches) {
                // Lengths run from 1 to WordLengthMax; the 1 keeps words from being empty, which
                // NaiveFindAll relies on.
                branch.Word.resize(1 + random() % s.WordLengthMax);
                for (char& c : branch.Word) c = s.Alphabet[random() % s.Alphabet.size()];
                branch.Form = static_cast<Shape>(random() % 3);
                // The classic dialect's groups capture, and it has few.
                if (branch.Form == Shape::Group && s.Syntax == Dialect::Classic &&
                    ++groups > CaptureGroupsMax)
                    branch.Form = Shape::Plain;
            }
            // Texts of random bytes with the words planted among them.
            std::string text;
            // The length is 0 to 1999, so an empty text is possible. It is a lower bound: the last
            // planted word and its number may run past it.
            const size_t length = random() % TextMax;
            while (text.size() < length) {
                if (random() % 3 == 0) {
                    text += branches[random() % branches.size()].Word;
                    // Half of the planted words get a number from 0 to 99 behind them, so that
                    // Digits branches find matches too.
                    if (random() % 2 == 0) text += std::to_string(random() % 100);
                } else {
                    text += textAlphabet[random() % textAlphabet.size()];
                }
            }
            const std::string expression = Expression(s, branches);
            SCOPED_TRACE(testing::Message() << "set " << set << ": " << expression);
            // Without this check the comparison below could pass while the search took the
            // FirstChars way and left the literal set untested.
            EXPECT_NE(PlanKind(s, expression), StartKind::FirstChars);
            const Pattern pattern(expression, OptionsOf(s));
            std::vector<std::pair<size_t, size_t>> found;
            for (const Match& m : pattern.FindAll(text)) found.emplace_back(m.Start(), m.End());
            EXPECT_EQ(found, NaiveFindAll(s, branches, text));
        }
    }
}

}  // namespace
}  // namespace regexpr::detail
