// regexpr/unicode_properties.cpp: looking properties up by name, and the case orbits.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/unicode.hpp"

namespace regexpr::detail::unicode {
namespace {

// PCRE2's loose form of a name: case, spaces, hyphens and underscores do not count.
std::string Loose(std::string_view name) {
    std::string result;
    for (const char c : name) {
        if (c == ' ' || c == '-' || c == '_') continue;
        result += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return result;
}

// The sorted, merged union of some range lists.
std::vector<Range> Union(std::span<const std::span<const Range>> parts) {
    std::vector<Range> all;
    for (const auto part : parts) all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end(), [](Range a, Range b) { return a.First < b.First; });
    std::vector<Range> merged;
    for (const Range r : all) {
        if (!merged.empty() && r.First <= merged.back().Last + 1) {
            merged.back().Last = std::max(merged.back().Last, r.Last);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

// The entry of `name` (loose) among those of the kinds `accepted` says yes to.
template <typename Accepted>
const NamedProperty* Find(std::string_view name, Accepted accepted) {
    const auto names = NamedProperties();
    const auto [first, last] = std::equal_range(
        names.begin(), names.end(), NamedProperty{name, {}, {}},
        [](const NamedProperty& a, const NamedProperty& b) { return a.Name < b.Name; });
    const auto found =
        std::find_if(first, last, [&](const NamedProperty& p) { return accepted(p.Kind); });
    return found == last ? nullptr : &*found;
}

std::span<const Range> Category(std::string_view loose_name) {
    const NamedProperty* p =
        Find(loose_name, [](PropertyKind k) { return k == PropertyKind::GeneralCategory; });
    return p == nullptr ? std::span<const Range>{} : p->Ranges;
}

constexpr std::string_view OneLetterCategories = "clmnpsz";

// Every two-letter category beginning with `letter` (lower case, one of
// OneLetterCategories): L, N and the like. Each union is made once, on first use, and
// never changes after, so that compilations share it.
const std::vector<Range>& CategoriesOf(char letter) {
    static const std::array<std::vector<Range>, OneLetterCategories.size()> unions = [] {
        std::array<std::vector<Range>, OneLetterCategories.size()> made;
        for (size_t i = 0; i < OneLetterCategories.size(); ++i) {
            std::vector<std::span<const Range>> parts;
            for (const NamedProperty& p : NamedProperties()) {
                if (p.Kind == PropertyKind::GeneralCategory && p.Name[0] == OneLetterCategories[i])
                    parts.push_back(p.Ranges);
            }
            made[i] = Union(parts);
        }
        return made;
    }();
    return unions[OneLetterCategories.find(letter)];
}

// PCRE2's Xps and Xsp: Z, and the horizontal and vertical spaces of \h and \v that Z
// lacks (tab to CR, NEL, and U+180E, a space to PCRE2 although Unicode made it Cf).
constexpr std::array<Range, 3> OtherSpaces{{{'\t', '\r'}, {0x85, 0x85}, {0x180E, 0x180E}}};

// PCRE2's Xuc: what a universal character name can spell, surrogates aside.
constexpr std::array<Range, 5> UniversalCharacterNames{{{'$', '$'},
                                                        {'@', '@'},
                                                        {'`', '`'},
                                                        {0xA0, SurrogateFirst - 1},
                                                        {SurrogateLast + 1, CodePointMax}}};

// The properties that are not one entry of the generated names.
std::optional<std::vector<Range>> Composite(std::string_view name) {
    if (name == "any") return std::vector<Range>{{0, CodePointMax}};
    if (name.size() == 1 && OneLetterCategories.find(name[0]) != std::string_view::npos) {
        return CategoriesOf(name[0]);
    }
    if (name == "l&" || name == "lc") {
        static const std::vector<Range> cased = [] {
            const std::array parts{Category("ll"), Category("lt"), Category("lu")};
            return Union(parts);
        }();
        return cased;
    }
    if (name == "xan") {
        static const std::vector<Range> alphanumeric = [] {
            const std::array<std::span<const Range>, 2> parts{CategoriesOf('l'), CategoriesOf('n')};
            return Union(parts);
        }();
        return alphanumeric;
    }
    if (name == "xwd") {
        const auto word = UnicodeWordRanges();
        return std::vector<Range>(word.begin(), word.end());
    }
    if (name == "xps" || name == "xsp") {
        static const std::vector<Range> spaces = [] {
            const std::array<std::span<const Range>, 2> parts{CategoriesOf('z'), OtherSpaces};
            return Union(parts);
        }();
        return spaces;
    }
    if (name == "xuc") {
        return std::vector<Range>(UniversalCharacterNames.begin(), UniversalCharacterNames.end());
    }
    return std::nullopt;
}

// A script as PCRE2 reads Script_Extensions: a character has the script when it is its
// Script or in its extensions, so U+30FC (Script Common, extensions Hira Kana) is in
// \p{Common} too, as in PCRE2, where UAX #24 and ICU leave it out.
std::optional<std::vector<Range>> ExtendedScript(std::string_view loose) {
    const NamedProperty* extensions =
        Find(loose, [](PropertyKind k) { return k == PropertyKind::ScriptExtensions; });
    if (extensions == nullptr) return std::nullopt;
    const NamedProperty* script =
        Find(loose, [](PropertyKind k) { return k == PropertyKind::Script; });
    if (script == nullptr)
        return std::vector<Range>(extensions->Ranges.begin(), extensions->Ranges.end());
    const std::array parts{extensions->Ranges, script->Ranges};
    return Union(parts);
}

}  // namespace

std::optional<std::vector<Range>> PropertyRanges(std::string_view name) {
    const auto to_vector = [](const NamedProperty* p) -> std::optional<std::vector<Range>> {
        if (p == nullptr) return std::nullopt;
        return std::vector<Range>(p->Ranges.begin(), p->Ranges.end());
    };
    // "sc:Greek", "script=Greek", "scx:Grek", "Script Extensions = Greek".
    if (const auto colon = name.find_first_of(":="); colon != std::string_view::npos) {
        const std::string type = Loose(name.substr(0, colon));
        const std::string value = Loose(name.substr(colon + 1));
        PropertyKind kind{};
        if (type == "sc" || type == "script") {
            kind = PropertyKind::Script;
        } else if (type == "scx" || type == "scriptextensions") {
            return ExtendedScript(value);
        } else {
            return std::nullopt;
        }
        return to_vector(Find(value, [kind](PropertyKind k) { return k == kind; }));
    }
    const std::string loose = Loose(name);
    if (auto composite = Composite(loose)) return composite;
    // A bare script name means its extensions, as in PCRE2 10.40 and later.
    if (auto script = ExtendedScript(loose)) return script;
    return to_vector(Find(loose, [](PropertyKind k) { return k != PropertyKind::Script; }));
}

std::span<const char32_t> OtherCases(char32_t c) {
    const CaseOrbitTables orbits = CaseOrbits();
    const auto found = std::lower_bound(orbits.CodePoints.begin(), orbits.CodePoints.end(), c);
    if (found == orbits.CodePoints.end() || *found != c) return {};
    const auto i = static_cast<std::size_t>(found - orbits.CodePoints.begin());
    return orbits.Others.subspan(orbits.Starts[i], orbits.Starts[i + 1] - orbits.Starts[i]);
}

std::span<const char32_t> CodePointsWithOtherCases() {
    return CaseOrbits().CodePoints;
}

bool IsUnicodeWord(char32_t c) {
    // Most subjects are mostly ASCII: spare them the search.
    constexpr char32_t AsciiLast = 0x7F;
    if (c <= AsciiLast) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    }
    return Contains(UnicodeWordRanges(), c);
}

bool Contains(std::span<const Range> ranges, char32_t c) {
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), c,
                         [](char32_t value, const Range& r) { return value < r.First; });
    return after != ranges.begin() && c <= (after - 1)->Last;
}

}  // namespace regexpr::detail::unicode
