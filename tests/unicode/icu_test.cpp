// tests/unicode/icu_test.cpp: every property, case orbit and \w, code point by code point,
// against ICU, which follows the same Unicode version as the generated tables.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "regexpr/unicode.hpp"

namespace regexpr::detail::unicode {
namespace {

// How many disagreeing stretches one property reports before the rest are only counted.
constexpr std::size_t ReportedStretches = 8;

// Membership of every code point in some ranges, for a linear walk beside ICU.
std::vector<bool> Members(std::span<const Range> ranges) {
    // Indexed by code point with CodePointMax itself included, hence the + 1.
    std::vector<bool> members(CodePointMax + 1);
    for (const Range r : ranges) {
        // Both ends of a Range belong to it, so a single code point has First equal to Last.
        for (char32_t c = r.First; c <= r.Last; ++c) members[c] = true;
    }
    return members;
}

// Compares ranges with ICU's predicate on every code point; the message lists where they part.
testing::AssertionResult AgreesEverywhere(std::span<const Range> ranges,
                                          const std::function<bool(UChar32)>& icu) {
    const std::vector<bool> ours = Members(ranges);
    std::vector<Range> differences;
    for (char32_t c = 0; c <= CodePointMax; ++c) {
        if (ours[c] == icu(static_cast<UChar32>(c))) continue;
        // Neighbouring disagreements grow into one stretch: 41, 42 and 44 give 41..42 and 44..44.
        if (!differences.empty() && differences.back().Last + 1 == c) {
            differences.back().Last = c;
        } else {
            differences.push_back({c, c});
        }
    }
    if (differences.empty()) return testing::AssertionSuccess();
    std::ostringstream message;
    message << differences.size() << " stretches differ:" << std::hex << std::uppercase;
    for (std::size_t i = 0; i < std::min(differences.size(), ReportedStretches); ++i) {
        const Range d = differences[i];
        // The side is read at the first code point of the stretch; later ones in it may differ the
        // other way round.
        message << " U+" << unsigned{d.First} << "..U+" << unsigned{d.Last} << " ("
                << (ours[d.First] ? "ours only" : "ICU only") << ")";
    }
    return testing::AssertionFailure() << message.str();
}

// Adds c, which is above every code point added so far, to sorted, merged ranges.
void Append(std::vector<Range>& ranges, char32_t c) {
    // With 41..42 in the list, 43 extends it to 41..43, while 45 starts a new range 45..45.
    if (!ranges.empty() && ranges.back().Last + 1 == c) {
        ranges.back().Last = c;
    } else {
        ranges.push_back({c, c});
    }
}

// ICU's answers for every code point, gathered as ranges: each category, each script by
// Script and by Script_Extensions, each binary property that a generated name asks for.
class IcuTables {
  public:
    // One ascending walk fills the category and script tables together. Each list thus receives
    // its code points in rising order, as Append requires, and comes out sorted and merged.
    IcuTables() {
        // The longest list in Unicode 15.0 has some twenty scripts; overflowing this fails.
        constexpr int32_t ListCapacity = 64;
        std::array<UScriptCode, ListCapacity> list{};
        for (char32_t c = 0; c <= CodePointMax; ++c) {
            const auto u = static_cast<UChar32>(c);
            Append(categories_[u_charType(u)], c);
            // Reset for each code point and checked once after both calls: an ICU function given a
            // failed code returns without working, so a failure of the first call is still there
            // at the check.
            UErrorCode error = U_ZERO_ERROR;
            Append(scripts_[uscript_getScript(u, &error)], c);
            const int32_t count = uscript_getScriptExtensions(u, list.data(), ListCapacity, &error);
            if (U_FAILURE(error)) {
                std::ostringstream message;
                message << std::hex << "U+" << unsigned{c} << ": " << u_errorName(error);
                failure_ = message.str();
                // The tables stop short at this code point, so Failure() has to be checked before
                // Of is used.
                return;
            }
            // A code point is added under each script it is listed for, so lists of different
            // scripts may overlap here, whereas scripts_ files each code point under exactly one.
            for (int32_t i = 0; i < count; ++i) Append(extensions_[list[i]], c);
        }
    }

    const std::string& Failure() const { return failure_; }

    // ICU's ranges for the property a generated name stands for; nothing when ICU lacks
    // the name.
    std::optional<std::vector<Range>> Of(const NamedProperty& p) {
        const std::string name(p.Name);
        // Categories and scripts are read from the tables the constructor filled; binary
        // properties are gathered when first asked for.
        switch (p.Kind) {
            case PropertyKind::GeneralCategory: {
                const int32_t value = u_getPropertyValueEnum(UCHAR_GENERAL_CATEGORY, name.c_str());
                if (value == UCHAR_INVALID_CODE) return std::nullopt;
                // A category that no code point has yields an empty list, which is still an answer
                // and differs from the nullopt for an unknown name.
                return categories_[value];
            }
            case PropertyKind::Script:
            case PropertyKind::ScriptExtensions: {
                const int32_t value = u_getPropertyValueEnum(UCHAR_SCRIPT, name.c_str());
                if (value == UCHAR_INVALID_CODE) return std::nullopt;
                auto& tables = p.Kind == PropertyKind::Script ? scripts_ : extensions_;
                return tables[static_cast<UScriptCode>(value)];
            }
            case PropertyKind::Binary: {
                // ASCII is PCRE2's, no UCD property: ICU's Basic Latin block is that set.
                if (name == "ascii") {
                    return Gather(
                        [](UChar32 c) { return ublock_getCode(c) == UBLOCK_BASIC_LATIN; });
                }
                const UProperty property = u_getPropertyEnum(name.c_str());
                // An unknown name gives UCHAR_INVALID_CODE, which is negative and falls below the
                // binary range; properties with other value types, such as Script, fall outside it
                // too.
                if (property < UCHAR_BINARY_START || property >= UCHAR_BINARY_LIMIT) {
                    return std::nullopt;
                }
                auto& ranges = binaries_[property];
                // Empty stands for not gathered yet. A property without code points would be
                // walked again on each request, with the same empty result.
                if (ranges.empty()) {
                    ranges = Gather(
                        [property](UChar32 c) { return u_hasBinaryProperty(c, property) != 0; });
                }
                return ranges;
            }
        }
        return std::nullopt;
    }

    // Asks the predicate about each code point in rising order, which keeps Append's precondition.
    static std::vector<Range> Gather(const std::function<bool(UChar32)>& icu) {
        std::vector<Range> ranges;
        for (char32_t c = 0; c <= CodePointMax; ++c) {
            if (icu(static_cast<UChar32>(c))) Append(ranges, c);
        }
        return ranges;
    }

  private:
    std::map<int32_t, std::vector<Range>> categories_;
    std::map<UScriptCode, std::vector<Range>> scripts_;
    std::map<UScriptCode, std::vector<Range>> extensions_;
    std::map<UProperty, std::vector<Range>> binaries_;
    // Empty as long as the constructor's walk ran to its end.
    std::string failure_;
};

// Equal ranges, or where they part, code point by code point.
testing::AssertionResult SameRanges(std::span<const Range> ours, std::span<const Range> icu) {
    // The quick path, which also compares lengths. Lists that differ only in how they split the
    // same code points, such as 41..42 against 41..41 and 42..42, fail here but pass the walk
    // below, so the verdict is about the set and not its layout.
    if (std::equal(ours.begin(), ours.end(), icu.begin(), icu.end())) {
        return testing::AssertionSuccess();
    }
    const std::vector<bool> theirs = Members(icu);
    return AgreesEverywhere(ours,
                            [&theirs](UChar32 c) { return theirs[static_cast<std::size_t>(c)]; });
}

TEST(Icu, EveryNamedPropertyAgreesOnEveryCodePoint) {
    IcuTables icu;
    // Stops the test before partly filled tables could be compared and produce misleading
    // differences.
    ASSERT_EQ(icu.Failure(), "");
    for (const NamedProperty& p : NamedProperties()) {
        SCOPED_TRACE(testing::Message() << p.Name << " (kind " << static_cast<int>(p.Kind) << ")");
        const auto theirs = icu.Of(p);
        // Fatal because the next line dereferences the result; a mere difference in ranges lets
        // the loop go on to the other properties.
        ASSERT_TRUE(theirs.has_value()) << "ICU does not know the name";
        EXPECT_TRUE(SameRanges(p.Ranges, *theirs));
    }
}

// Pairs a name that PropertyRanges takes with the set it should yield, expressed as an ICU
// predicate.
struct Composite {
    std::string_view Name;
    std::function<bool(UChar32)> Icu;
};

// Turns a category or group name into a set of bits, one per category: "L" covers Lu, Ll, Lt, Lm
// and Lo. The name must be one ICU knows, since the invalid code -1 would become a mask with every
// bit set.
uint32_t Mask(const char* name) {
    return static_cast<uint32_t>(u_getPropertyValueEnum(UCHAR_GENERAL_CATEGORY_MASK, name));
}

// U_GET_GC_MASK yields the single bit of the category of c, so 'A', which is Lu, is in the mask of
// "L" and not in that of "N".
bool InMask(UChar32 c, uint32_t mask) {
    return (U_GET_GC_MASK(c) & mask) != 0;
}

TEST(Icu, CompositePropertiesAgreeOnEveryCodePoint) {
    const uint32_t letters = Mask("L");
    const uint32_t numbers = Mask("N");
    const uint32_t separators = Mask("Z");
    const auto category = [](const char* name) {
        // The mask is computed once, when the predicate is made, and not again for each code
        // point.
        return [mask = Mask(name)](UChar32 c) { return InMask(c, mask); };
    };
    // The underscore is punctuation (Pc), so the letter and number masks miss it.
    const auto word = [=](UChar32 c) { return InMask(c, letters | numbers) || c == '_'; };
    const auto space = [=](UChar32 c) {
        // Tab to carriage return and U+0085 are control characters and U+180E is a format
        // character, so the separator mask misses them.
        return InMask(c, separators) || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0x180E;
    };
    const Composite composites[] = {
        {"C", category("C")},
        {"L", category("L")},
        {"M", category("M")},
        {"N", category("N")},
        {"P", category("P")},
        {"S", category("S")},
        {"Z", category("Z")},
        {"L&", category("LC")},
        {"Lc", category("LC")},
        {"Any", [](UChar32) { return true; }},
        {"Xan", [=](UChar32 c) { return InMask(c, letters | numbers); }},
        {"Xwd", word},
        {"Xps", space},
        {"Xsp", space},
        {"Xuc",
         [](UChar32 c) {
             return c == '$' || c == '@' || c == '`' || (c >= 0xA0 && u_charType(c) != U_SURROGATE);
         }},
    };
    for (const Composite& composite : composites) {
        SCOPED_TRACE(composite.Name);
        const auto ranges = PropertyRanges(composite.Name);
        ASSERT_TRUE(ranges.has_value());
        EXPECT_TRUE(AgreesEverywhere(*ranges, composite.Icu));
    }
    // The word set is available both as ranges and as a per-character test; both are held to the
    // same predicate, so they cannot drift apart unnoticed.
    EXPECT_TRUE(AgreesEverywhere(UnicodeWordRanges(), word));
    for (char32_t c = 0; c <= CodePointMax; ++c) {
        // Fatal, so that a broken table reports its first code point instead of flooding the
        // output.
        ASSERT_EQ(IsUnicodeWord(c), word(static_cast<UChar32>(c)))
            << std::hex << "U+" << unsigned{c};
    }
}

TEST(Icu, CaseOrbitsAreThoseOfSimpleFolding) {
    // c and d share an orbit exactly when they fold alike; folding is idempotent, so an
    // orbit is the code points folding to f, with f.
    std::map<UChar32, std::vector<char32_t>> orbits;
    for (char32_t c = 0; c <= CodePointMax; ++c) {
        const UChar32 folded = u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT);
        // Records only code points that folding changes, so a character without case partners
        // creates no orbit. K (U+004B) and the Kelvin sign (U+212A) both fold to k (U+006B),
        // giving orbits[6B] = {4B, 212A}.
        if (folded != static_cast<UChar32>(c)) orbits[folded].push_back(c);
    }
    std::map<char32_t, std::vector<char32_t>> expected;
    for (auto& [folded, members] : orbits) {
        // The fold target maps to itself and was skipped above, so it joins here: {4B, 212A, 6B}.
        members.push_back(static_cast<char32_t>(folded));
        for (const char32_t c : members) {
            // Each member gets the orbit without itself: 4B gets 6B and 212A, and 6B gets 4B and
            // 212A.
            auto& others = expected[c];
            std::copy_if(members.begin(), members.end(), std::back_inserter(others),
                         [c](char32_t d) { return d != c; });
            std::sort(others.begin(), others.end());
        }
    }
    for (char32_t c = 0; c <= CodePointMax; ++c) {
        const auto span = OtherCases(c);
        std::vector<char32_t> ours(span.begin(), span.end());
        // Both sides are sorted, so the order in which OtherCases lists an orbit is not part of
        // the check.
        std::sort(ours.begin(), ours.end());
        // Uses find because operator[] would insert an empty entry for each caseless code point,
        // and the keys of expected serve below as the list of cased ones.
        const auto found = expected.find(c);
        const std::vector<char32_t> icu =
            found == expected.end() ? std::vector<char32_t>{} : found->second;
        ASSERT_EQ(ours, icu) << std::hex << "U+" << unsigned{c};
    }
    std::vector<char32_t> cased;
    // The map iterates in rising key order, so the comparison requires CodePointsWithOtherCases to
    // be ascending, complete and free of duplicates.
    for (const auto& [c, others] : expected) cased.push_back(c);
    const auto ours = CodePointsWithOtherCases();
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), cased.begin(), cased.end()));
}

TEST(Icu, EveryScriptAndCategoryResolvesByItsNames) {
    // Only values that some code point really has are collected, so names ICU defines but assigns
    // to no character are not demanded.
    std::set<UScriptCode> used;
    std::set<int8_t> categories;
    for (char32_t c = 0; c <= CodePointMax; ++c) {
        UErrorCode error = U_ZERO_ERROR;
        used.insert(uscript_getScript(static_cast<UChar32>(c), &error));
        categories.insert(u_charType(static_cast<UChar32>(c)));
    }
    for (const UScriptCode script : used) {
        // Both the short and the long name must resolve, such as Latn and Latin, each bare and
        // behind the sc: and scx= prefixes. Only the lookup is tested here, not the ranges it
        // returns.
        for (const auto choice : {U_SHORT_PROPERTY_NAME, U_LONG_PROPERTY_NAME}) {
            const std::string name = u_getPropertyValueName(UCHAR_SCRIPT, script, choice);
            EXPECT_TRUE(PropertyRanges(name).has_value()) << name;
            EXPECT_TRUE(PropertyRanges("sc:" + name).has_value()) << name;
            EXPECT_TRUE(PropertyRanges("scx=" + name).has_value()) << name;
        }
    }
    for (const int8_t category : categories) {
        // Categories are asked for by short name only, such as Lu or Nd.
        const std::string name =
            u_getPropertyValueName(UCHAR_GENERAL_CATEGORY, category, U_SHORT_PROPERTY_NAME);
        EXPECT_TRUE(PropertyRanges(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace regexpr::detail::unicode
