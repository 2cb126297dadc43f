// tests/unicode/lookup_test.cpp: property names as PCRE2 10.42 spells them, the shape of
// the generated tables, the case orbits' closure, and that the tables regenerate as
// committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "regexpr/unicode.hpp"

namespace regexpr::detail::unicode {
namespace {

// Checks name lookup, the tables behind it and the case orbits, partly against fixed code points
// and partly against each other. The lookup tests pass a name to PropertyRanges and probe the
// resulting ranges with Contains. The table tests go the other way: they start from
// NamedProperties and look each entry up again by its stored name. WellFormed is the shape check
// shared by stored and composed ranges. The last test runs the generator script and compares its
// output with the committed source byte for byte.
struct Resolves {
    std::string_view Name;
    char32_t Member;
    // Empty for a property that holds the whole code space, such as Any, where no code point could
    // serve as a counterexample.
    std::optional<char32_t> NonMember;
};

// Each group: a property under its loose spellings, with a code point that separates it
// from a neighbour a wrong table would mix it with.
constexpr Resolves ResolvingCases[] = {
    // General categories: two letters, one letter, L& and its other names.
    {"Lu", 'A', 'a'},
    {"lu", 'A', 0x01C5},  // U+01C5 is Lt
    {" L u ", 0x0391, 'a'},
    {"L_u", 'Z', '0'},
    {"Lt", 0x01C5, 'A'},
    {"L", 0x02B0, '1'},  // U+02B0 is Lm
    {"L&", 0x01C5, 0x02B0},
    {"Lc", 'a', 0x02B0},
    {"LC", 'A', 0x05D0},  // U+05D0 is Lo
    {"l_&", 'z', 0x02B0},
    {"N", 0x2160, 'a'},  // U+2160 is Nl
    {"Nd", 0x0660, 0x2160},
    {"C", 0x0378, 'a'},  // unassigned is C
    {"Cn", 0x0378, 0xD800},
    {"Cn", 0xFFFF, 0xFFFD},  // noncharacters are unassigned
    {"Cs", 0xDFFF, 0xE000},
    {"Co", 0xE000, 0xD800},
    {"Co", 0x10FFFD, 0x10FFFF},
    {"Lo", 0x4E00, 0x3400 - 1},  // a CJK block given as a First/Last pair
    {"Lo", 0x9FFF, 0xA000 + 0x4FF},
    {"Zs", ' ', '\t'},
    {"Z", 0x2028, '\n'},
    {"S", '$', '#'},
    {"P", '#', '$'},
    {"M", 0x0300, 'a'},
    // Scripts: by extensions bare, by Script after sc:/script:.
    {"Greek", 0x03B1, 'a'},
    {"grek", 0x0342, 'a'},  // U+0342: Script Inherited, extensions Greek
    {"scx:Greek", 0x0342, 0x0300},
    {"Script Extensions = grek", 0x1DBF, 'a'},
    {"sc:Greek", 0x1DBF, 0x0342},
    {"script=Greek", 0x03B1, 0x0342},
    {"sc = grek", 0x03B1, 0x0342},
    {"sc:Inherited", 0x0342, 'a'},
    {"Inherited", 0x0342, 0x0370},  // as PCRE2: Script counts beside the extensions
    {"Qaai", 0x0300, 0x0370},
    {"Zinh", 0x0342, 0x0370},
    {"Common", 0x30FC, 0x3042},  // U+30FC: Script Common, extensions Hira Kana
    {"Thaana", 0x0660, 'a'},     // U+0660: Script Arabic, extensions Arabic Thaana Yezidi
    {"sc:Thaana", 0x0780, 0x0660},
    {"Arabic", 0x0660, 'a'},
    {"Common", 'a' - 1, 0x0660},
    {"sc:Zyyy", '1', 0x0342},
    {"Unknown", 0x0378, 'a'},
    {"Zzzz", 0xD800, 0x0300},
    {"Old_Italic", 0x10300, 'a'},
    {"ital", 0x10300, 'a'},
    {"Nko", 0x07C0, 'a'},
    {"nkoo", 0x07C0, 'a'},
    {"Coptic", 0x2C80, 'a'},
    {"qaac", 0x2C80, 'a'},
    // Binary properties, by name and alias.
    {"Alphabetic", 'a', '1'},
    {"alpha", 0x0345, '1'},  // U+0345 is Mn but Alphabetic
    {"White_Space", 0x85, 'a'},
    {"WSpace", 0x3000, 0x200B},
    {"space", '\t', 'a'},
    {"ASCII", 0x7F, 0x80},
    {"ascii", 0, 0xA0},
    {"Bidi_M", '(', 'a'},
    {"bidimirrored", 0x2208, 'a'},
    {"Hex", 'f', 'g'},
    {"AHex", 'F', 0xFF21},
    {"Hex_Digit", 0xFF21, 'g'},
    {"ExtPict", 0x1F600, 'a'},
    {"Emoji", '#', 'a'},
    {"EPres", 0x1F600, '#'},
    {"RI", 0x1F1E6, 'a'},
    {"Regional-Indicator", 0x1F1FF, 0x1F200},
    {"NChar", 0xFDD0, 0xFDCF},
    {"Noncharacter_Code_Point", 0x10FFFF, 0x10FFFD},
    {"ID_Start", 'a', '1'},
    {"IDC", '1', '-'},
    {"XIDS", 'a', '1'},
    {"Math", '+', '-' - 1},
    {"Cased", 'a', '1'},
    {"CWCF", 'A', 'a'},
    {"Lower", 'a', 'A'},
    {"Upper", 'A', 'a'},
    {"Dash", '-', '_'},
    {"Pattern_White_Space", 0x200E, 0x00A0},
    {"Ideographic", 0x4E00, 'a'},
    {"UIdeo", 0x4E00, 0x3007},
    {"Variation_Selector", 0xFE0F, 'a'},
    {"Join_C", 0x200D, 0x200B},
    // PCRE2's own.
    {"Any", 0x10FFFF, std::nullopt},
    {"any", 0, std::nullopt},
    {"Xan", '1', '_'},
    {"X-a-n", 0x02B0, ' '},
    {"Xwd", '_', '-'},
    {"xwd", 0x0660, 0x0300},
    {"Xps", 0x85, 'a'},
    {"Xps", 0x180E, 0x200B},
    {"Xsp", 0x2028, 'a'},
    {"XSP", '\r', 0x1C},
    {"Xuc", '$', 'A'},
    {"Xuc", 0xA0, 0xD800},
    {"xuc", 0x10FFFF, 0x9F},
    {"Xuc", '`', '_'},
};

// Names PCRE2 10.42 refuses (error 147), which must not resolve either.
constexpr std::string_view UnknownNames[] = {
    "",
    "Letter",
    "Uppercase_Letter",
    "gc:Lu",
    "gc=Lu",
    "General_Category:Lu",
    "isGreek",
    "sc:Alpha",
    "sc:Any",
    "sc:L",
    "scx:Lu",
    "Lu:x",
    "Hrkt",
    "Katakana_Or_Hiragana",
    "InBasicLatin",
    "L&&",
    "Xx",
    "Greek Extended",
    "Alphabetical",
    ":Greek",
    "sc:",
};

TEST(Lookup, NamesResolveToTheirCodePoints) {
    for (const Resolves& c : ResolvingCases) {
        SCOPED_TRACE(testing::Message() << "\\p{" << c.Name << "}");
        const auto ranges = PropertyRanges(c.Name);
        // An assertion, because the checks below dereference ranges; the first name that fails to
        // resolve ends the test.
        ASSERT_TRUE(ranges.has_value());
        // The conversion to unsigned prints the code point as a number: C++20 streams have no
        // output operator for char32_t.
        EXPECT_TRUE(Contains(*ranges, c.Member)) << std::hex << "U+" << unsigned{c.Member};
        if (c.NonMember) {
            EXPECT_FALSE(Contains(*ranges, *c.NonMember))
                << std::hex << "U+" << unsigned{*c.NonMember};
        }
    }
}

// Expects no value at all, which differs from a resolved property with an empty set of ranges.
TEST(Lookup, UnknownNamesResolveToNothing) {
    for (const std::string_view name : UnknownNames) {
        EXPECT_FALSE(PropertyRanges(name).has_value()) << "\\p{" << name << "}";
    }
}

// Sorted, disjoint, not adjacent, within the code space: what Contains and the compiler's
// set builder rely on.
testing::AssertionResult WellFormed(std::span<const Range> ranges) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // A range of one code point has First equal to Last and passes.
        if (ranges[i].First > ranges[i].Last || ranges[i].Last > CodePointMax) {
            return testing::AssertionFailure() << "range " << i << " is malformed";
        }
        // After a range ending at 0x5A, one starting at 0x5B fails, since 0x5A + 1 >= 0x5B and the
        // two should have been merged; one starting at 0x5C passes. The addition cannot wrap,
        // because the previous Last was held to CodePointMax one step earlier.
        if (i > 0 && ranges[i - 1].Last + 1 >= ranges[i].First) {
            return testing::AssertionFailure()
                   << "ranges " << i - 1 << " and " << i << " overlap, touch or are out of order";
        }
    }
    // An empty span also ends here as a success, so a caller that needs ranges has to check for
    // emptiness itself.
    return testing::AssertionSuccess();
}

TEST(Tables, EveryNamedPropertyIsWellFormedAndResolves) {
    const auto names = NamedProperties();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NamedProperty& p = names[i];
        SCOPED_TRACE(p.Name);
        EXPECT_FALSE(p.Ranges.empty());
        EXPECT_TRUE(WellFormed(p.Ranges));
        if (i > 0) {
            // Equal neighbours are allowed, so one name may stand in the table under more than one
            // kind.
            EXPECT_LE(names[i - 1].Name, p.Name);
        }
        // Stored names must already be in folded form: Old_Italic would fail on its capitals and
        // its underscore, while olditalic passes.
        EXPECT_TRUE(std::none_of(p.Name.begin(), p.Name.end(), [](char c) {
            return c == ' ' || c == '-' || c == '_' || (c >= 'A' && c <= 'Z');
        }));
        // A bare script name resolves by extensions, so a Script entry needs the prefix to get its
        // own ranges back. U+0342 shows the difference: it is in Greek but not in sc:Greek.
        const std::string prefix = p.Kind == PropertyKind::Script ? "sc:" : "";
        const auto resolved = PropertyRanges(prefix + std::string(p.Name));
        ASSERT_TRUE(resolved.has_value());
        if (p.Kind == PropertyKind::ScriptExtensions) {
            // PCRE2 adds the characters whose Script it is: every extension is kept.
            EXPECT_TRUE(std::all_of(p.Ranges.begin(), p.Ranges.end(), [&](const Range& r) {
                return Contains(*resolved, r.First) && Contains(*resolved, r.Last);
            }));
        } else {
            // The form of std::equal with both end iterators also compares lengths, so a range
            // missing from the end of either side is a difference.
            EXPECT_TRUE(
                std::equal(resolved->begin(), resolved->end(), p.Ranges.begin(), p.Ranges.end()));
        }
    }
}

// The properties put together at lookup time.
constexpr std::string_view CompositeNames[] = {"Any", "L", "L&",  "C",   "M",   "N",  "P",
                                               "S",   "Z", "Xan", "Xps", "Xwd", "Xuc"};

// Joining categories can bring neighbouring ranges together, which must then be merged. In C, for
// example, Cs ends at 0xDFFF and Co starts at 0xE000, so two separate ranges there would fail
// WellFormed.
TEST(Tables, CompositesAreWellFormed) {
    for (const std::string_view name : CompositeNames) {
        const auto ranges = PropertyRanges(name);
        ASSERT_TRUE(ranges.has_value()) << name;
        EXPECT_TRUE(WellFormed(*ranges)) << name;
    }
}

// Shows that each code point has exactly one general category, by laying the ranges of the
// categories end to end from 0 to CodePointMax.
TEST(Tables, GeneralCategoriesPartitionTheCodeSpace) {
    std::vector<Range> all;
    for (const NamedProperty& p : NamedProperties()) {
        if (p.Kind == PropertyKind::GeneralCategory) {
            all.insert(all.end(), p.Ranges.begin(), p.Ranges.end());
        }
    }
    // Categories interleave (Lu has A to Z, Ll has a to z, then Lu goes on further up), so the
    // collected ranges follow code point order only after sorting.
    std::sort(all.begin(), all.end(), [](Range a, Range b) { return a.First < b.First; });
    // The lowest code point not yet covered. After a range 0 to 0x1F it is 0x20: a following range
    // that starts at 0x21 leaves a gap, and one that starts at 0x1F overlaps.
    char32_t next = 0;
    for (const Range r : all) {
        ASSERT_EQ(r.First, next) << "a gap or an overlap at U+" << std::hex << unsigned{next};
        next = r.Last + 1;
    }
    // The loop cannot see a gap after the last range, nor a table without general categories,
    // which would leave next at 0; this comparison catches both.
    EXPECT_EQ(next, CodePointMax + 1);
}

// An orbit is a code point together with its other cases. K, k and U+212A (the Kelvin sign) form
// one: starting from any of the three, the other two must come back.
TEST(CaseOrbits, AreClosedAndSymmetric) {
    const auto cased = CodePointsWithOtherCases();
    ASSERT_FALSE(cased.empty());
    EXPECT_TRUE(std::is_sorted(cased.begin(), cased.end()));
    for (const char32_t c : cased) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << unsigned{c});
        const auto others = OtherCases(c);
        // The interface promises at most three, which callers may size buffers by.
        ASSERT_FALSE(others.empty());
        ASSERT_LE(others.size(), 3U);
        std::vector<char32_t> orbit(others.begin(), others.end());
        // OtherCases leaves out the code point it is asked about, so c is added to complete the
        // orbit.
        orbit.push_back(c);
        // Sorted, as theirs is below, so that the order in which OtherCases lists its results does
        // not matter.
        std::sort(orbit.begin(), orbit.end());
        for (const char32_t d : others) {
            EXPECT_NE(d, c);
            // Takes begin and end from two separate calls, which is valid only while OtherCases
            // returns a view of the same lasting storage each time.
            std::vector<char32_t> theirs(OtherCases(d).begin(), OtherCases(d).end());
            theirs.push_back(d);
            std::sort(theirs.begin(), theirs.end());
            // Equality gives both properties at once: c is among the other cases of d, and d leads
            // to no code point outside the orbit of c.
            EXPECT_EQ(theirs, orbit);
        }
    }
}

// Compares the two answers over the whole code space, surrogates and unassigned code points
// included.
TEST(IsUnicodeWord, AgreesWithXwd) {
    const auto word = PropertyRanges("Xwd");
    ASSERT_TRUE(word.has_value());
    for (char32_t c = 0; c <= CodePointMax; ++c) {
        // An assertion rather than an expectation, so a broken table reports its first difference
        // instead of possibly a million.
        ASSERT_EQ(IsUnicodeWord(c), Contains(*word, c)) << std::hex << "U+" << unsigned{c};
    }
}

TEST(Tables, VersionIsTheDatabases) {
    const std::string_view version = Version();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    // Has two dots as well, so the count above would accept it.
    EXPECT_NE(version, "0.0.0");
}

// Reads in binary, so line endings are compared as they are stored. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Tables, RegenerateAsCommitted) {
    const std::filesystem::path database = "/usr/share/unicode/UnicodeData.txt";
    if (!std::filesystem::exists(database)) {
        GTEST_SKIP() << database << " is missing (Debian: apt-get install unicode-data)";
    }
    // An empty macro means the build found no such program; the test is then skipped, not failed.
    if (std::string_view(REGEXPR_PYTHON3).empty()) GTEST_SKIP() << "no python3 found";
    if (std::string_view(REGEXPR_CLANG_FORMAT).empty()) {
        GTEST_SKIP() << "no clang-format found, which the generator formats with";
    }
    const std::filesystem::path root = REGEXPR_SOURCE_DIR;
    // Written to the temporary directory, so the committed tables stay untouched whatever the
    // outcome.
    const auto output = std::filesystem::path(testing::TempDir()) / "unicode_tables.cpp";
    // Each path is quoted so that a space in it does not split the argument in the shell.
    const std::string command = std::string("\"") + REGEXPR_PYTHON3 + "\" \"" +
                                (root / "scripts" / "gen-unicode-tables").string() +
                                "\" --output \"" + output.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string committed = ReadFile(root / "regexpr" / "unicode_tables.cpp");
    // Guards against a missing file, which ReadFile reports as empty text.
    ASSERT_FALSE(committed.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not both files.
    EXPECT_TRUE(ReadFile(output) == committed)
        << "regexpr/unicode_tables.cpp differs from what scripts/gen-unicode-tables writes now";
    // Also reached after a mismatch, because the expectation above does not end the test.
    std::filesystem::remove(output);
}

}  // namespace
}  // namespace regexpr::detail::unicode
