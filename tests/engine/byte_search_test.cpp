// tests/engine/byte_search_test.cpp: the byte scans against plain loops, at every
// alignment and near the end of the subject, where the vector filter hands over to the
// scalar search; the subjects sit in buffers of their exact size, so a read past the
// end shows under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/byte_search.hpp"
#include "regexpr/common.hpp"

namespace regexpr::detail {
namespace {

// The offset of the first occurrence at or after from, or npos.
size_t Find(std::string_view literal, std::string_view subject, size_t from) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(subject.size());
    std::copy(subject.begin(), subject.end(), buffer.get());
    const char* found = FindLiteral(literal, buffer.get() + from, buffer.get() + subject.size());
    return found == nullptr ? std::string_view::npos : static_cast<size_t>(found - buffer.get());
}

TEST(FindLiteral, AgreesWithAPlainSearch) {
    struct Case {
        std::string_view Literal;
        std::string_view Subject;
    };
    const std::string longSubject = std::string(100, 'a') + "ab" + std::string(40, 'b') + "abc";
    const Case cases[] = {
        {"", ""},
        {"", "abc"},
        {"a", ""},
        {"a", "bbba"},
        {"ab", "ab"},
        {"ab", "a"},
        {"ab", "ba"},
        // The ends agree but the middle does not, then a real occurrence.
        {"axb", "ayb ayb azb axb"},
        {"license", "licenselicence license"},
        {"%ROOT%", "path=%ROOT%\\data %ROOT"},
        // Only the last 31 bytes are left when the occurrence comes.
        {"abc", longSubject},
        {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbab", longSubject},
        {"\xE0\xFF", "\x01\xE0\xFF\x80"},
    };
    for (const Case& c : cases) {
        for (size_t from = 0; from <= c.Subject.size(); ++from) {
            EXPECT_EQ(Find(c.Literal, c.Subject, from), c.Subject.find(c.Literal, from))
                << '"' << c.Literal << "\" in \"" << c.Subject << "\" from " << from;
        }
    }
}

TEST(FindLiteral, AgreesWithAPlainSearchOnRandomText) {
    // A small alphabet makes partial occurrences common; lengths around the vector
    // width put occurrences and subject ends at every offset of a step.
    std::mt19937 random(14);
    std::uniform_int_distribution<int> letter('a', 'c');
    const auto text = [&](size_t size) {
        std::string s(size, 'a');
        for (char& c : s) c = static_cast<char>(letter(random));
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::string literal = text(1 + random() % 6);
        const std::string subject = text(random() % 80);
        const size_t from = subject.empty() ? 0 : random() % (subject.size() + 1);
        EXPECT_EQ(Find(literal, subject, from), subject.find(literal, from))
            << '"' << literal << "\" in \"" << subject << "\" from " << from;
    }
}

// The caseless search against a plain one, with the default case flip: subjects of
// a few letters in both cases, so that partial and mixed-case occurrences are common,
// at every length around the vector width.
TEST(FindLiteralCaseless, AgreesWithAPlainSearch) {
    std::array<uint8_t, 256> flip{};
    for (int c = 0; c < 256; ++c) flip[c] = FlipCase(nullptr, static_cast<unsigned char>(c));
    const auto same = [&flip](std::string_view literal, std::string_view subject, size_t at) {
        for (size_t i = 0; i < literal.size(); ++i) {
            const auto c = static_cast<uint8_t>(subject[at + i]);
            const auto t = static_cast<uint8_t>(literal[i]);
            if (c != t && c != flip[t]) return false;
        }
        return true;
    };
    std::mt19937 random(14);
    const std::string_view alphabet = "aAbB\xE0\xC0-";
    const auto text = [&](size_t size) {
        std::string s(size, 'a');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string literal = text(1 + random() % 5);
        const std::string subject = text(random() % 70);
        const auto buffer = std::make_unique_for_overwrite<char[]>(subject.size());
        std::copy(subject.begin(), subject.end(), buffer.get());
        const size_t from = random() % (subject.size() + 1);
        size_t expected = std::string_view::npos;
        for (size_t at = from; at + literal.size() <= subject.size(); ++at) {
            if (same(literal, subject, at)) {
                expected = at;
                break;
            }
        }
        const char* found =
            FindLiteralCaseless(literal, flip, buffer.get() + from, buffer.get() + subject.size());
        EXPECT_EQ(
            found == nullptr ? std::string_view::npos : static_cast<size_t>(found - buffer.get()),
            expected)
            << '"' << literal << "\" in \"" << subject << "\" from " << from;
    }
}

TEST(FindInRange, AgreesWithAPlainScan) {
    // Ranges at both ends of the byte values, where a wrong signed comparison shows,
    // and subjects of every length around two vector steps.
    struct Range {
        unsigned char Low;
        unsigned char High;
    };
    const Range ranges[] = {{'0', '9'}, {'a', 'z'}, {0, 2}, {0xFD, 0xFF}, {0x7F, 0x80}, {0, 0xFF}};
    std::mt19937 random(14);
    for (const Range& range : ranges) {
        for (size_t size = 0; size <= 40; ++size) {
            std::string subject(size, 'x');
            for (char& c : subject) c = static_cast<char>(random() % 256);
            const auto buffer = std::make_unique_for_overwrite<char[]>(size);
            std::copy(subject.begin(), subject.end(), buffer.get());
            for (size_t from = 0; from <= size; ++from) {
                size_t expected = from;
                while (expected < size &&
                       (static_cast<unsigned char>(subject[expected]) < range.Low ||
                        static_cast<unsigned char>(subject[expected]) > range.High)) {
                    ++expected;
                }
                const char* found =
                    FindInRange(range.Low, range.High, buffer.get() + from, buffer.get() + size);
                EXPECT_EQ(found == nullptr ? size : static_cast<size_t>(found - buffer.get()),
                          expected)
                    << int{range.Low} << "-" << int{range.High} << ", size " << size << " from "
                    << from;
            }
        }
    }
}

TEST(FindPair, AgreesWithAPlainScan) {
    // Sets of one to FindPairMax pairs over a small alphabet, so that half pairs and
    // overlapping pairs are common, at every length around two vector steps; folded,
    // the subject holds both cases and the pairs the folded ones.
    std::mt19937 random(7);
    for (const uint8_t fold : {uint8_t{0}, uint8_t{0x20}}) {
        const std::string alphabet = fold != 0 ? "abAB" : "abcd";
        const auto folded = [fold](char c) {
            return static_cast<char>(static_cast<uint8_t>(c) | fold);
        };
        for (size_t count = 1; count <= FindPairMax; ++count) {
            std::vector<std::array<char, 2>> pairs(count);
            for (auto& pair : pairs) {
                pair = {folded(alphabet[random() % alphabet.size()]),
                        folded(alphabet[random() % alphabet.size()])};
            }
            for (size_t size = 0; size <= 40; ++size) {
                std::string subject(size, 'x');
                for (char& c : subject) c = alphabet[random() % alphabet.size()];
                const auto buffer = std::make_unique_for_overwrite<char[]>(size);
                std::copy(subject.begin(), subject.end(), buffer.get());
                const auto starts = [&](size_t p) {
                    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
                        return folded(subject[p]) == pair[0] && folded(subject[p + 1]) == pair[1];
                    });
                };
                for (size_t from = 0; from <= size; ++from) {
                    size_t expected = from;
                    while (expected + 1 < size && !starts(expected)) ++expected;
                    if (expected + 1 >= size) expected = size;
                    const char* found =
                        FindPair(pairs, fold, buffer.get() + from, buffer.get() + size);
                    EXPECT_EQ(found == nullptr ? size : static_cast<size_t>(found - buffer.get()),
                              expected)
                        << count << " pairs, fold " << int{fold} << ", \"" << subject << "\" from "
                        << from;
                }
            }
        }
    }
}

TEST(CopyUntilNul, StopsAtTheFirstNulAndWritesNothingBeyond) {
    // Every subject length around two vector steps, with no NUL and with a NUL at each
    // place; the rest of the target must keep its filler, and bytes above 0x7F must not
    // pass for NUL in the unsigned minimum.
    constexpr size_t MaxSize = 140;
    for (size_t size = 0; size <= MaxSize; ++size) {
        for (size_t nul = 0; nul <= size; ++nul) {
            std::string subject(size, 'x');
            for (size_t i = 0; i < size; ++i) subject[i] = static_cast<char>(0x80 + i % 0x7F);
            if (nul < size) subject[nul] = '\0';
            const auto source = std::make_unique_for_overwrite<char[]>(size);
            std::copy(subject.begin(), subject.end(), source.get());
            std::string target(size, '#');
            const size_t copied = CopyUntilNul(std::string_view(source.get(), size), target.data());
            ASSERT_EQ(copied, nul) << "size " << size;
            EXPECT_EQ(target.substr(0, copied), subject.substr(0, copied)) << "size " << size;
            EXPECT_EQ(target.substr(copied), std::string(size - copied, '#')) << "size " << size;
        }
    }
    EXPECT_EQ(CopyUntilNul(std::string_view(), nullptr), 0U);
}

}  // namespace
}  // namespace regexpr::detail
