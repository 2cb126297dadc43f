// tests/pattern/api_test.cpp: the calls around searching: Compile without exceptions,
// Escape, and the overloads that refuse a temporary text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

using namespace std::string_literals;

// Compile gives as values what the constructor throws.
TEST(Compile, GivesTheErrorTheConstructorThrows) {
    const std::string expressions[] = {"a{3,2}", "(ab", "[z-a]", "ab)", "x\0y"s, "a**"};
    for (const std::string& expression : expressions) {
        const CompileResult result = Pattern::Compile(expression);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.Compiled.has_value()) << expression;
        ASSERT_TRUE(result.Error.has_value()) << expression;
        try {
            const Pattern pattern(expression);
            ADD_FAILURE() << expression << " compiled";
        } catch (const RegexError& thrown) {
            EXPECT_EQ(result.Error->Code(), thrown.Code()) << expression;
            EXPECT_EQ(result.Error->ErrorPos, thrown.ErrorPos) << expression;
            EXPECT_STREQ(result.Error->what(), thrown.what()) << expression;
        }
    }
    EXPECT_EQ(Pattern::Compile("x\0y"s).Error->ErrorPos, 1);
}

TEST(Compile, GivesAPatternThatSearches) {
    const CompileResult result =
        Pattern::Compile("(\\d+)-(\\d+)", {.Syntax = Dialect::Classic, .IgnoreCase = true});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result.Error.has_value());
    EXPECT_EQ(result.Compiled->Expression(), "(\\d+)-(\\d+)");
    EXPECT_TRUE(result.Compiled->Options().IgnoreCase);
    const std::optional<Match> match = result.Compiled->Search("x 10-20");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group(2), "20");
}

// A validator shows the notes whether or not the expression compiles.
TEST(Compile, CarriesTheNotes) {
    const PatternOptions classic{.Syntax = Dialect::Classic};
    for (const char* expression : {"\\bword\\b", "\\w+(?:x)"}) {
        const CompileResult result = Pattern::Compile(expression, classic);
        const std::vector<CompileNote> expected = CompileNotes(expression, classic);
        ASSERT_FALSE(expected.empty()) << expression;
        ASSERT_EQ(result.Notes.size(), expected.size()) << expression;
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(result.Notes[k].Kind, expected[k].Kind) << expression;
            EXPECT_EQ(result.Notes[k].Position, expected[k].Position) << expression;
            EXPECT_EQ(result.Notes[k].Text, expected[k].Text) << expression;
        }
    }
    EXPECT_TRUE(Pattern::Compile("\\bword\\b", classic));
    EXPECT_FALSE(Pattern::Compile("\\w+(?:x)", classic));
}

constexpr Dialect Dialects[] = {Dialect::Extended, Dialect::Classic};

// Every byte but NUL, alone: its escape matches it and no other byte, in either
// dialect and under free spacing, which drops blanks and # comments.
TEST(Escape, EachByteMatchesItselfOnly) {
    // A byte from 0x80 on is no UTF-8 character: bytes are matched with UTF-8 mode off.
    const PatternOptions optionSets[] = {
        {.Syntax = Dialect::Extended, .Utf8 = false},
        {.Syntax = Dialect::Extended, .FreeSpacing = true, .Utf8 = false},
        {.Syntax = Dialect::Classic}};
    for (const PatternOptions& options : optionSets) {
        for (int c = 1; c < 256; ++c) {
            const std::string text(1, static_cast<char>(c));
            const Pattern pattern(Escape(text), options);
            for (int other = 0; other < 256; ++other) {
                const std::string subject(1, static_cast<char>(other));
                EXPECT_EQ(pattern.FullMatch(subject).has_value(), other == c)
                    << "byte " << c << " against " << other << " as " << Escape(text);
            }
        }
    }
}

TEST(Escape, RandomTextsMatchThemselvesExactly) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (const Dialect dialect : Dialects) {
        for (int trial = 0; trial < 500; ++trial) {
            std::string text(static_cast<size_t>(length(random)), ' ');
            for (char& c : text) c = static_cast<char>(byte(random));
            const Pattern pattern(Escape(text), {.Syntax = dialect, .Utf8 = false});
            EXPECT_TRUE(pattern.FullMatch(text)) << Escape(text);
            if (text.empty()) continue;
            // Found where it stands inside a longer text, and nowhere in a text that
            // differs from it in one byte.
            const std::string around = "\x01" + text + "\x02";
            const std::optional<Match> found = pattern.Search(around);
            ASSERT_TRUE(found) << Escape(text);
            EXPECT_EQ(found->Start(), 1u) << Escape(text);
            EXPECT_EQ(found->Length(), text.size()) << Escape(text);
            std::string changed = text;
            changed[changed.size() / 2] ^= 0x01;
            EXPECT_FALSE(pattern.FullMatch(changed)) << Escape(text);
        }
    }
}

// In UTF-8 mode an escaped UTF-8 text matches itself, its characters whole.
TEST(Escape, Utf8TextsMatchThemselvesInUtf8Mode) {
    const std::string texts[] = {"naïve café", "Москва (столица)", "a+b=c? 中文 \\ $x",
                                 "😀 [emoji] {1,2}", "ẞß κόσμε"};
    for (const std::string& text : texts) {
        const Pattern pattern(Escape(text));
        EXPECT_TRUE(pattern.FullMatch(text)) << Escape(text);
        const std::string around = "x" + text + "y";
        const std::optional<Match> found = pattern.Search(around);
        ASSERT_TRUE(found) << Escape(text);
        EXPECT_EQ(found->Start(), 1u);
        EXPECT_EQ(found->Length(), text.size());
    }
}

TEST(Escape, LeavesWordCharactersAndHighBytesAlone) {
    EXPECT_EQ(Escape("Ab_9\xE9"), "Ab_9\xE9");
    EXPECT_EQ(Escape("a.b*"), "a\\.b\\*");
    EXPECT_EQ(Escape(" \n#"), "\\x20\\x0a\\#");
    EXPECT_EQ(Escape("\0"s), "\\x00");
}

// The calls that return views into the text refuse a temporary string; a named one,
// a view and a literal are fine, and so are the calls that return their own string.
template <typename Text>
constexpr bool CanSearch = requires {
    std::declval<const Pattern&>().Search(std::declval<Text>());
};
template <typename Text>
constexpr bool CanSearchWithCache = requires {
    std::declval<const Pattern&>().Search(std::declval<Text>(), 0, std::declval<SearchCache&>());
};
template <typename Text>
constexpr bool CanMatchAt = requires {
    std::declval<const Pattern&>().MatchAt(std::declval<Text>(), 0);
};
template <typename Text>
constexpr bool CanFullMatch = requires {
    std::declval<const Pattern&>().FullMatch(std::declval<Text>());
};
template <typename Text>
constexpr bool CanFindAll = requires {
    std::declval<const Pattern&>().FindAll(std::declval<Text>());
};
template <typename Text>
constexpr bool CanReplaceAll = requires {
    std::declval<const Pattern&>().ReplaceAll(std::declval<Text>(), "x");
};

static_assert(!CanSearch<std::string> && !CanSearch<const std::string>);
static_assert(!CanSearchWithCache<std::string>);
static_assert(!CanMatchAt<std::string> && !CanFullMatch<std::string>);
static_assert(!CanFindAll<std::string>);
static_assert(CanSearch<std::string&> && CanSearch<const std::string&>);
static_assert(CanSearch<std::string_view> && CanSearch<const char*>);
static_assert(CanMatchAt<const std::string&> && CanFullMatch<std::string&>);
static_assert(CanFindAll<std::string_view> && CanFindAll<const char (&)[4]>);
static_assert(CanReplaceAll<std::string>);

}  // namespace
}  // namespace regexpr
