// tests/engine/literal_set_test.cpp: the multi-literal scan (literal_set.hpp) on its
// own: the leftmost occurrence of any key, checked on hand-picked edge cases and
// against a naive scan of random sets and texts.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/literal_set.hpp"

namespace regexpr::detail {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

using FlipTable = std::array<uint8_t, 256>;

// ASCII letters flip their case; with `cyrillic`, so do the Windows-1251 letters, the
// upper case 0xC0-0xDF with the lower 0xE0-0xFF, and 0xA8 with 0xB8.
FlipTable MakeFlip(bool cyrillic) {
    FlipTable flip{};
    std::iota(flip.begin(), flip.end(), uint8_t{0});
    const auto pair = [&flip](int a, int b) {
        flip[static_cast<size_t>(a)] = static_cast<uint8_t>(b);
        flip[static_cast<size_t>(b)] = static_cast<uint8_t>(a);
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    if (cyrillic) {
        for (int c = 0xC0; c <= 0xDF; ++c) pair(c, c + 32);
        pair(0xA8, 0xB8);
    }
    return flip;
}

std::optional<LiteralSet> BuildSet(const std::vector<std::string>& words, bool caseless,
                                   const FlipTable& flip) {
    std::vector<LiteralKey> keys;
    for (const std::string& word : words) keys.push_back({word, caseless});
    return LiteralSet::Build(keys, flip);
}

// Every position the set finds in `text`, one find after another.
std::vector<size_t> AllFinds(const LiteralSet& set, std::string_view text) {
    std::vector<size_t> found;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p < end; ++p) {
        p = set.Find(p, end);
        if (p == nullptr) break;
        found.push_back(static_cast<size_t>(p - text.data()));
    }
    return found;
}

struct FindRow {
    const char* Name;
    std::vector<std::string> Words;
    bool Caseless;
    bool Cyrillic;
    std::string Text;
    std::vector<size_t> Found;
};

std::string Repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(LiteralSet, FindsTheLeftmostOccurrence) {
    const std::string filler = Repeat("-", 40);  // past the sixteen-byte skips
    const FindRow rows[] = {
        // The shorter word ends first, but the longer one began earlier.
        {"overlap", {"abcdef", "cd"}, false, false, "xabcdefcd", {1, 3, 7}},
        {"overlapCut", {"abcdef", "cd"}, false, false, "abcdex", {2}},
        {"prefixOfAnother", {"foobar", "foo"}, false, false, "xfoobar fo foo", {1, 11}},
        {"suffixOfAnother", {"he", "she", "hers"}, false, false, "ushers", {1, 2}},
        {"sameStart", {"ab", "abab"}, false, false, "ababab", {0, 2, 4}},
        {"duplicates", {"ab", "ab", "ab"}, false, false, "xxab", {2}},
        {"emptySet", {}, false, false, "abc", {}},
        {"emptyKey", {"", "zz"}, false, false, "abc", {0, 1, 2}},
        {"singleBytes", {"a", "q", "zz"}, false, false, "xaqzzz", {1, 2, 3, 4}},
        {"atTheVeryEnd", {"end", "ends"}, false, false, "the end", {4}},
        {"cutByTheEnd", {"ends", "xyz"}, false, false, "the end", {}},
        {"highBytes", {"\xFF\xFE", "\x80"}, false, false, "a\xFF\xFF\xFE\x80", {2, 4}},
        {"nulBytes", {"a\0b"s, "\0\0"s}, false, false, "\0a\0b\0\0\0"s, {1, 4, 5}},
        {"caselessAscii", {"Cat", "dog"}, true, false, "CAT cat DoG dOg", {0, 4, 8, 12}},
        // 0xC0 and 0xE0 flip only under the Cyrillic table.
        {"caselessCyrillic", {"\xC0\xE1"}, true, true, "\xE0\xC1 \xC0\xE1 \xE0\xE1", {0, 3, 6}},
        {"caselessAsciiTable", {"\xC0\xE1"}, true, false, "\xE0\xC1 \xC0\xE1 \xE0\xE1", {3}},
        {"caselessYo", {"\xA8z"}, true, true, "\xB8Z \xA8z", {0, 3}},
        {"exactIsExact", {"Cat", "dog"}, false, false, "CAT cat Cat", {8}},
        // One, three and many first bytes: the root's skips and the plain walk.
        {"oneFirstByte", {"xa", "xbc", "xcd"}, false, false, filler + "xxbcxa", {41, 44}},
        {"threeFirstBytes",
         {"ab", "cd", "ef"},
         false,
         false,
         filler + "ef" + filler + "ab",
         {40, 82}},
        {"manyFirstBytes",
         {"ab", "cd", "ef", "gh", "ij"},
         false,
         false,
         filler + "ijgh" + filler + "cdab",
         {40, 42, 84, 86}},
        // Beyond its first LiteralKeyBytesMax bytes a word is not compared.
        {"longWord", {"0123456789abcdefTAIL"}, false, false, "0123456789abcdefXXXX", {0}},
    };
    for (const FindRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::optional<LiteralSet> set =
            BuildSet(row.Words, row.Caseless, MakeFlip(row.Cyrillic));
        ASSERT_TRUE(set.has_value());
        EXPECT_EQ(AllFinds(*set, row.Text), row.Found);
    }
}

TEST(LiteralSet, FindsNothingInAnEmptyStretch) {
    const auto set = BuildSet({"ab"}, false, MakeFlip(false));
    ASSERT_TRUE(set.has_value());
    const std::string_view text = "ab";
    EXPECT_EQ(set->Find(text.data() + 1, text.data() + 1), nullptr);
    EXPECT_EQ(set->Find(text.data(), text.data() + 1), nullptr);  // the end cuts it
}

// Where a naive scan finds one of the words' kept prefixes, comparing bytes through the
// same fold the set uses: equal, or one the other's flip.
std::vector<size_t> NaiveFinds(const std::vector<std::string>& words, bool caseless,
                               const FlipTable& flip, std::string_view text) {
    const auto same = [&](char a, char b) {
        const auto x = static_cast<uint8_t>(a);
        const auto y = static_cast<uint8_t>(b);
        return x == y || (caseless && (flip[x] == y || flip[y] == x));
    };
    std::vector<size_t> found;
    for (size_t at = 0; at < text.size(); ++at) {
        for (const std::string& word : words) {
            const std::string_view key = std::string_view(word).substr(0, LiteralKeyBytesMax);
            if (text.size() - at < key.size()) continue;
            if (std::equal(key.begin(), key.end(), text.begin() + static_cast<ptrdiff_t>(at),
                           same)) {
                found.push_back(at);
                break;
            }
        }
    }
    return found;
}

TEST(LiteralSet, AgreesWithANaiveScan) {
    constexpr int Sets = 300;
    constexpr size_t TextMax = 300;
    // Few letters, so that words overlap and share prefixes; cased pairs of both kinds.
    constexpr std::string_view Alphabet = "abcAB\xC0\xE0\xA8\xB8\0\xFF"sv;
    std::mt19937 random(25);
    const auto draw = [&](size_t length) {
        std::string s(length, ' ');
        for (char& c : s) c = Alphabet[random() % Alphabet.size()];
        return s;
    };
    for (int i = 0; i < Sets; ++i) {
        const bool caseless = i % 2 == 1;
        const FlipTable flip = MakeFlip(i % 4 == 3);
        std::vector<std::string> words(1 + random() % 40);
        for (std::string& word : words) word = draw(1 + random() % (i % 5 == 0 ? 20 : 4));
        const std::string text = draw(random() % TextMax);
        SCOPED_TRACE(testing::Message() << "set " << i);
        const auto set = BuildSet(words, caseless, flip);
        ASSERT_TRUE(set.has_value());
        EXPECT_EQ(AllFinds(*set, text), NaiveFinds(words, caseless, flip, text));
    }
}

TEST(LiteralSet, DeclinesASetBeyondItsBound) {
    // Distinct words of 16 bytes over 200 byte values: each takes about 16 states, and
    // every state a row of 200 transitions.
    std::mt19937 random(7);
    std::vector<std::string> words(2000, std::string(LiteralKeyBytesMax, ' '));
    for (std::string& word : words) {
        for (char& c : word) c = static_cast<char>(random() % 200 + 1);
    }
    EXPECT_FALSE(BuildSet(words, false, MakeFlip(false)).has_value());
    words.resize(50);
    EXPECT_TRUE(BuildSet(words, false, MakeFlip(false)).has_value());
}

std::shared_ptr<const LazyLiteralSet> MakeLazy(const std::vector<std::string>& words, bool caseless,
                                               const FlipTable& flip) {
    std::vector<LiteralKey> keys;
    for (const std::string& word : words) keys.push_back({word, caseless});
    return LazyLiteralSet::Make(keys, flip);
}

// The set a search builds at its first find is the one built at once, though the words
// it was made from are gone by then.
TEST(LazyLiteralSet, FindsWhatTheSetBuiltAtOnceFinds) {
    std::mt19937 random(26);
    constexpr std::string_view Alphabet = "abcAB\xC0\xE0"sv;
    const auto draw = [&](size_t length) {
        std::string s(length, ' ');
        for (char& c : s) c = Alphabet[random() % Alphabet.size()];
        return s;
    };
    for (int i = 0; i < 100; ++i) {
        const bool caseless = i % 2 == 1;
        const FlipTable flip = MakeFlip(i % 4 == 3);
        std::vector<std::string> words(2 + random() % 30);
        for (std::string& word : words) word = draw(1 + random() % (i % 5 == 0 ? 20 : 4));
        const std::string text = draw(random() % 200);
        SCOPED_TRACE(testing::Message() << "set " << i);
        const auto eager = BuildSet(words, caseless, flip);
        ASSERT_TRUE(eager.has_value());
        std::shared_ptr<const LazyLiteralSet> lazy = MakeLazy(words, caseless, flip);
        words.assign(words.size(), std::string(LiteralKeyBytesMax, '#'));
        ASSERT_NE(lazy, nullptr);
        EXPECT_EQ(AllFinds(lazy->Set(), text), AllFinds(*eager, text));
    }
}

// Make declines just where Build does: a set too large for the bound, and no other,
// even one whose words, counted byte by byte, would seem to exceed it.
TEST(LazyLiteralSet, DeclinesWhereTheSetBuiltAtOnceDeclines) {
    std::mt19937 random(7);
    std::vector<std::string> words(2000, std::string(LiteralKeyBytesMax, ' '));
    for (std::string& word : words) {
        for (char& c : word) c = static_cast<char>(random() % 200 + 1);
    }
    EXPECT_EQ(MakeLazy(words, false, MakeFlip(false)), nullptr);
    // The same words after one long shared beginning of 15 bytes: a handful of states.
    std::vector<std::string> shared;
    for (const std::string& word : words) shared.push_back(std::string(15, 'p') + word);
    ASSERT_TRUE(BuildSet(shared, false, MakeFlip(false)).has_value());
    const auto lazy = MakeLazy(shared, false, MakeFlip(false));
    ASSERT_NE(lazy, nullptr);
    const std::string text = "xx" + shared[5];
    EXPECT_EQ(lazy->Find(text.data(), text.data() + text.size()), text.data() + 2);
}

}  // namespace
}  // namespace regexpr::detail
