// tests/engine/offset_plan_test.cpp: the bytes that stand at each offset of the
// fixed-width beginning of every match, the offset plan chosen from them, and searches
// whose candidates that plan finds at the edges of a subject, against a search that
// tries every position.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/walk.hpp"
#include "regexpr/compiled.hpp"
#include "regexpr/compiler.hpp"
#include "regexpr/fixed_prefix.hpp"
#include "regexpr/modifiers.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"
#include "regexpr/search_plan.hpp"

namespace regexpr::detail {
namespace {

// The extended dialect in UTF-8 mode (its default), the same over bytes, and the classic
// dialect, which always reads bytes.
enum class Mode { Utf8, Bytes, Classic };

PatternOptions OptionsOf(Mode mode) {
    PatternOptions options;
    options.Syntax = mode == Mode::Classic ? Dialect::Classic : Dialect::Extended;
    if (mode == Mode::Bytes) options.Utf8 = false;
    return options;
}

// Compiled as Pattern compiles it.
std::unique_ptr<CompiledPattern> CompileIn(std::string_view expression, Mode mode) {
    const PatternOptions options = OptionsOf(mode);
    CompileSettings settings;
    settings.Syntax = options.Syntax;
    settings.Modifiers = ModifierBits(options);
    if (mode != Mode::Classic) {
        settings.SpaceChars = std::string(ExtendedSpaceChars);
        settings.WordChars = std::string(ExtendedWordChars);
        settings.CaseFlip = FlipAsciiCase;
    }
    return Compile(expression, settings).Compiled;
}

std::string ByteName(int c) {
    if (c > ' ' && c < 0x7F) return std::string(1, static_cast<char>(c));
    constexpr std::string_view Hex = "0123456789ABCDEF";
    return std::string("\\x") + Hex[static_cast<size_t>(c >> 4)] + Hex[static_cast<size_t>(c & 15)];
}

// A set as its members in order, a run of three or more as first-last: "0-9", "Kk".
std::string Members(const program::CharSet& set) {
    std::string out;
    for (int c = 0; c < 256;) {
        if (!program::BitmapHas(set.data(), static_cast<uint8_t>(c))) {
            ++c;
            continue;
        }
        int last = c;
        while (last < 255 && program::BitmapHas(set.data(), static_cast<uint8_t>(last + 1))) ++last;
        out += ByteName(c);
        if (last - c >= 2) {
            out += "-" + ByteName(last);
        } else if (last == c + 1) {
            out += ByteName(last);
        }
        c = last + 1;
    }
    return out;
}

struct PrefixRow {
    const char* Expression;
    Mode In;
    std::vector<std::string> Sets;  // the set at each offset; as many as the width
};

TEST(FixedPrefix, BytesAtEachOffsetUntilTheWidthVaries) {
    const std::vector<PrefixRow> rows = {
        {"[0-9]{2}-\\d", Mode::Utf8, {"0-9", "0-9", "-", "0-9"}},
        {"(\\d{2})-(x|y)z", Mode::Utf8, {"0-9", "0-9", "-", "xy", "z"}},  // groups, one width
        {"\\d\\d-", Mode::Classic, {"0-9", "0-9", "-"}},
        // Where the width stops being fixed: the fewest counts of {n,m} and +, none of *;
        // a loop's body, once; a back-reference.
        {"\\d{2,3}-", Mode::Utf8, {"0-9", "0-9"}},
        {"\\d+-", Mode::Utf8, {"0-9"}},
        {"\\d*-", Mode::Utf8, {}},
        {"(?:ab)+c", Mode::Bytes, {"a", "b"}},
        {"(\\d)\\1-", Mode::Utf8, {"0-9"}},
        // Branches of different widths: as far as the narrowest, each offset any branch's.
        {"(?:ab|cde)f", Mode::Bytes, {"ac", "bd"}},
        {"(?:a|)b", Mode::Bytes, {}},
        {"(?>ab|c)d", Mode::Bytes, {"ac"}},
        {"(?>ab)c", Mode::Bytes, {"a", "b", "c"}},
        {"(?:x){0}ab", Mode::Bytes, {"a", "b"}},  // a branch that never matches
        // Assertions and look-arounds take nothing; what their bodies read is not a match's.
        {"\\b\\d-\\b", Mode::Utf8, {"0-9", "-"}},
        {"(?=x)\\d-", Mode::Utf8, {"0-9", "-"}},
        {"(?<!x)\\d-", Mode::Utf8, {"0-9", "-"}},
        // Caseless: both of the flip's images. In UTF-8 mode k also matches the Kelvin sign,
        // three bytes, where x matches only itself and X.
        {"(?i)k-", Mode::Bytes, {"Kk", "-"}},
        {"(?i)k-", Mode::Utf8, {}},
        {"(?i)x-", Mode::Utf8, {"Xx", "-"}},
        {"\\d\\dk", Mode::Classic, {"0-9", "0-9", "k"}},
        // UTF-8 mode: a literal's bytes are fixed, a set of wider characters is not; over
        // bytes the same set is one byte of three, and the dot any byte but a line feed.
        {"é\\d", Mode::Utf8, {"\\xC3", "\\xA9", "0-9"}},
        {"[éa]\\d", Mode::Utf8, {}},
        {"[éa]\\d", Mode::Bytes, {"a\\xA9\\xC3", "0-9"}},
        {".\\d", Mode::Utf8, {}},
        {".\\d", Mode::Bytes, {"\\x00-\\x09\\x0B-\\xFF", "0-9"}},
        // No more offsets than the sets hold.
        {"\\d{40}", Mode::Utf8, std::vector<std::string>(OffsetSetsMax, "0-9")},
    };
    for (const PrefixRow& row : rows) {
        SCOPED_TRACE(row.Expression);
        const auto compiled = CompileIn(row.Expression, row.In);
        ASSERT_NE(compiled, nullptr);
        OffsetSets offsets;
        FindOffsetSets(*compiled, offsets);
        std::vector<std::string> sets;
        for (uint32_t i = 0; i < offsets.Width; ++i) sets.push_back(Members(offsets.Sets[i]));
        EXPECT_EQ(sets, row.Sets);
    }
}

struct ChoiceRow {
    const char* Expression;
    Mode In;
    StartKind Kind;
    uint32_t RareOffset = 0;
    const char* Rare = "";
    uint32_t SecondOffset = 0;
    const char* Second = "";
    uint32_t ConfirmOffset = 0;
};

std::string ProbeBytes(const OffsetProbe& probe) {
    return std::string(probe.Bytes.data(), probe.Count);
}

TEST(OffsetPlan, ChosenWhereARareSetStandsAtAFixedOffset) {
    const ChoiceRow rows[] = {
        {"[0-9]{4}-[0-9]{2}-[0-9]{2}", Mode::Utf8, StartKind::OffsetBytes, 4, "-", 7, "-"},
        {"(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d{3})?(Z|([+-]\\d{2}:\\d{2}))",
         Mode::Utf8, StartKind::OffsetBytes, 10, "T", 13, ":"},
        {"[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}", Mode::Utf8,
         StartKind::OffsetBytes, 8, "-", 13, "-"},
        // The next rarest set too large to scan for, but tested at each place found.
        {"\\d\\d:\\d\\d", Mode::Utf8, StartKind::OffsetBytes, 2, ":", 0, "", 1},
        {"\\d\\d:\\d\\d", Mode::Classic, StartKind::OffsetBytes, 2, ":", 0, "", 1},
        {"(?i)\\d\\dk", Mode::Bytes, StartKind::OffsetBytes, 2, "Kk", 0, "", 1},
        {"\\d\\d[:;,]", Mode::Utf8, StartKind::OffsetBytes, 2, ",:;", 0, "", 1},
        {"\\d\\d[:;,.]", Mode::Utf8, StartKind::FirstChars},  // four bytes: no probe
        // A one-byte literal is scanned for as a first character is.
        {"a\\d\\d:", Mode::Utf8, StartKind::OffsetBytes, 3, ":", 0, "", 1},
        {"(a)b", Mode::Utf8, StartKind::FirstChars},  // b is not plainly rarer than a
        {"\\d{2,3}:", Mode::Utf8, StartKind::FirstChars},
        // The literal kinds stay: each finds places rarer than any one byte.
        {"ab\\d\\d:", Mode::Utf8, StartKind::Literal},
        {"(?i)ab\\d:", Mode::Bytes, StartKind::CaselessLiteral},
        {"ab\\d:|cd\\d:", Mode::Utf8, StartKind::Pairs},
        {"^\\d\\d:", Mode::Utf8, StartKind::Anchored},
        {"(?:\\d\\d:)?", Mode::Utf8, StartKind::FirstChars},  // matches the empty string
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.Expression);
        const auto compiled = CompileIn(row.Expression, row.In);
        ASSERT_NE(compiled, nullptr);
        const SearchPlan& plan = compiled->Plan;
        EXPECT_EQ(plan.Kind, row.Kind);
        if (row.Kind != StartKind::OffsetBytes) continue;
        EXPECT_EQ(plan.Rare.Offset, row.RareOffset);
        EXPECT_EQ(ProbeBytes(plan.Rare), row.Rare);
        EXPECT_EQ(plan.Second.Offset, row.SecondOffset);
        EXPECT_EQ(ProbeBytes(plan.Second), row.Second);
        EXPECT_EQ(plan.ConfirmOffset, row.ConfirmOffset);
    }
}

// Every match from `from` on, found by `find` (a search, or a try at one position) from
// one place after another; none of these matches is empty.
template <typename Find>
std::string WalkFrom(std::string_view subject, size_t from, Find find) {
    std::string out;
    for (size_t at = from; at <= subject.size();) {
        const std::optional<Match> match = find(at);
        if (!match) {
            if (!find.Tries) break;
            ++at;
            continue;
        }
        out += (out.empty() ? "" : " ") + Listed(*match);
        at = match->GroupSpan(0)->End;
    }
    return out;
}

// The walk of the search, and the walk of tries at every position, where no search plan
// has a say.
std::string WalkBySearch(const Pattern& pattern, std::string_view subject, size_t from) {
    struct {
        bool Tries = false;
        const Pattern& Searched;
        std::string_view Subject;
        std::optional<Match> operator()(size_t at) const { return Searched.Search(Subject, at); }
    } find{false, pattern, subject};
    return WalkFrom(subject, from, find);
}

std::string WalkByTries(const Pattern& pattern, std::string_view subject, size_t from) {
    struct {
        bool Tries = true;
        const Pattern& Tried;
        std::string_view Subject;
        std::optional<Match> operator()(size_t at) const { return Tried.MatchAt(Subject, at); }
    } find{true, pattern, subject};
    return WalkFrom(subject, from, find);
}

struct SearchRow {
    const char* Expression;
    Mode In;
    std::string Subject;
    size_t From = 0;
};

// Forty digits: more than the 32 positions a vector step of the scan covers.
const std::string Digits40(40, '7');

TEST(OffsetPlan, SearchesFindWhatTriesAtEveryPositionFind) {
    const char* const date = "([0-9]{4})-([0-9]{2})-([0-9]{2})";
    const char* const clock = "(\\d\\d):\\d\\d";
    const std::vector<SearchRow> rows = {
        {clock, Mode::Utf8, "12:34 x"},            // at offset 0 of the subject
        {clock, Mode::Utf8, ":34 12:34"},          // a rare byte before room for a start
        {clock, Mode::Utf8, "12:34 56:78", 1},     // a start before the search's
        {clock, Mode::Utf8, "12:34 56:78", 6},     // a search that begins at a match
        {clock, Mode::Utf8, "x 12:3"},             // too near the end for the match
        {clock, Mode::Utf8, "x 12:34"},            // a match that ends the subject
        {clock, Mode::Utf8, "1:2:34:56"},          // candidates that overlap
        {clock, Mode::Utf8, "12:12:34"},           // a match that holds the next candidate
        {clock, Mode::Utf8, "ab:cd 1x:23 12:34"},  // the first character or the test fails
        {clock, Mode::Classic, "ab 12:34:56 7"},
        {clock, Mode::Utf8, Digits40 + ":12 " + Digits40 + "12:34" + Digits40},
        {clock, Mode::Utf8, Digits40 + "1:2 " + Digits40 + ":" + Digits40 + "12:3"},
        {date, Mode::Utf8, "1999-2024-03-05"},  // the first candidate's second byte fails
        {date, Mode::Utf8, "2024-03-05"},
        {date, Mode::Utf8, "2024-03-0"},
        {date, Mode::Utf8, "x-2024-03-05-2024-03-05"},
        {date, Mode::Utf8, Digits40 + "-" + Digits40 + "2024-03-05" + Digits40 + "1-22-33"},
        {date, Mode::Classic, "2024-03-05 1999-12-3"},
        {"(?i)\\d\\dk", Mode::Bytes, "12K 3k 45k"},
        {"\\d\\d[:;,]", Mode::Utf8, "1;2 12, 34;" + Digits40 + "5:"},
        {"\\d\\dé:", Mode::Utf8, "1é: 12é 34é:"},
        // Branches of two widths after the rare byte: later offsets are no match's.
        {"\\d\\d:(?:a|bc)d:", Mode::Utf8, "12:bcd: 34:ad:"},
    };
    for (const SearchRow& row : rows) {
        SCOPED_TRACE(row.Expression);
        SCOPED_TRACE(row.Subject);
        SCOPED_TRACE(row.From);
        ASSERT_EQ(CompileIn(row.Expression, row.In)->Plan.Kind, StartKind::OffsetBytes);
        PatternOptions options = OptionsOf(row.In);
        const std::string expected =
            WalkByTries(Pattern(row.Expression, options), row.Subject, row.From);
        for (const MatchEngine engine : {MatchEngine::Backtracking, MatchEngine::Auto}) {
            options.Engine = engine;
            const Pattern pattern(row.Expression, options);
            EXPECT_EQ(WalkBySearch(pattern, row.Subject, row.From), expected);
        }
    }
}

// A classic search that finds no match leaves the groups of the last one as they were
// when no first character stands from its start on, and unsets them otherwise, whether
// or not the offset scan found a candidate there.
TEST(OffsetPlan, AFailedClassicSearchUnsetsWhereAFirstCharacterStands) {
    struct Row {
        const char* Subject;
        int32_t From;  // 1-based, past the first match
    };
    const Row rows[] = {
        {"12:34 ab", 6},     // no digit after the match
        {"12:34 a9", 6},     // a digit with no room for a match
        {"12:34 9:x", 6},    // a digit with the rare byte, but no match
        {"12:34 :9", 6},     // the rare byte where no match can start
        {"12:34 xx:x9", 6},  // the rare byte, a digit after it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Subject);
        Regex regex;
        regex.SetExpression("(\\d)\\d:\\d");
        ASSERT_TRUE(regex.Exec(row.Subject));
        ASSERT_EQ(regex.MatchPosition(1), 1);
        EXPECT_FALSE(regex.ExecFrom(row.From));
        const std::string_view rest = std::string_view(row.Subject).substr(row.From - 1);
        const bool digitLeft = rest.find_first_of("0123456789") != std::string_view::npos;
        EXPECT_EQ(regex.MatchPosition(1), digitLeft ? -1 : 1);
        EXPECT_EQ(regex.MatchPosition(0), digitLeft ? -1 : 1);
    }
}

}  // namespace
}  // namespace regexpr::detail
