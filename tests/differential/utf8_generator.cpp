// tests/differential/utf8_generator.cpp: the UTF-8 atoms the extended grammar draws in
// UTF-8 mode (characters from a fixed pool, case partners, property escapes, classes
// with ranges above ASCII, words), and the UTF-8 subjects with invalid sequences.
#include "tests/differential/utf8_generator.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "regexpr/utf8.hpp"

namespace differential {

namespace {

// Every code point here was assigned by Unicode 14.0 and kept its category, script,
// script extensions, case folding and binary properties in 15.0: PCRE2 10.42 reads
// Unicode 14, ours 15, and the comparison must not turn on that.
constexpr auto Pool = std::to_array<char32_t>(
    {// Two bytes: Latin-1 letters and signs, Latin Extended, a combining mark, Greek,
     // Cyrillic, Hebrew, Arabic letters and digits, NBSP and NEL.
     0x00A0, 0x00B5, 0x00C0, 0x00C9, 0x00D7, 0x00DF, 0x00E0, 0x00E9, 0x00EF, 0x00F1, 0x00FF, 0x0178,
     0x017F, 0x01C4, 0x01C5, 0x01C6, 0x0301, 0x0085, 0x0391, 0x03A3, 0x03A9, 0x03B1, 0x03BC, 0x03C2,
     0x03C3, 0x03C9, 0x0401, 0x0416, 0x0430, 0x0436, 0x0438, 0x043C, 0x0451, 0x05D0, 0x0628, 0x0661,
     // Three bytes: sharp S capital, spaces, a dash, the euro, Ohm and Kelvin signs, a
     // Roman numeral, kana and the prolonged sound mark (Hiragana and Katakana by
     // extension), Han, fullwidth letters, the line separator.
     0x1E9E, 0x2003, 0x2010, 0x20AC, 0x2126, 0x212A, 0x2160, 0x2028, 0x3000, 0x3042, 0x30A2, 0x30FC,
     0x4E2D, 0x6587, 0xFF21, 0xFF41,
     // Four bytes: emoji, a mathematical letter, Deseret letters that fold, Han beyond
     // the BMP.
     0x1F600, 0x1F389, 0x1D400, 0x10400, 0x10428, 0x20000});

// Pattern_White_Space above ASCII: under (?x) PCRE2 skips them written as they are,
// so they are always written as escapes.
constexpr auto SpacingCharacters = std::to_array<char32_t>({0x0085, 0x2028, 0x2029});

// Case orbits under simple case folding: every member matches every other caseless.
constexpr auto CaseOrbits = std::to_array<std::u32string_view>(
    {U"kK\u212A", U"sS\u017F", U"\u03C3\u03C2\u03A3", U"\u00DF\u1E9E", U"\u00B5\u03BC\u039C",
     U"\u03C9\u03A9\u2126", U"\u0436\u0416", U"\u0451\u0401", U"\u01C4\u01C5\u01C6",
     U"\U00010400\U00010428", U"\u00E0\u00C0", U"\u00FF\u0178", U"\uFF21\uFF41"});

// Words as users write them, for literal runs, quantified groups and caseless scopes.
constexpr auto Words = std::to_array<std::u32string_view>(
    {U"\u0436\u0438", U"\u043C\u043E\u0441\u043A\u0432\u0430",
     U"\u041C\u041E\u0421\u041A\u0412\u0410", U"na\u00EFve", U"stra\u00DFe", U"STRASSE",
     U"\u03C3\u03BF\u03C6\u03BF\u03C2", U"\u03A3\u039F\u03A6\u039F\u03A3", U"caf\u00E9",
     U"\u4E2D\u6587", U"\U0001F600\U0001F389", U"\u212Aelvin"});

// Names \p{..} takes: general categories, scripts (by Script_Extensions, and by Script
// alone after sc:), binary properties, PCRE2's own, and loose spellings of them.
constexpr auto PropertyNames = std::to_array<std::string_view>(
    {"L",         "Lu",       "Ll",          "Lt",         "Lm",          "Lo",
     "L&",        "M",        "Mn",          "N",          "Nd",          "Nl",
     "No",        "P",        "Pd",          "Po",         "S",           "Sm",
     "Sc",        "So",       "Z",           "Zs",         "Zl",          "C",
     "Cc",        "Greek",    "Grek",        "Cyrillic",   "Latin",       "Han",
     "Arabic",    "Hebrew",   "Katakana",    "Hiragana",   "Common",      "Inherited",
     "sc:Greek",  "scx:Hira", "sc:Katakana", "Alphabetic", "White_Space", "Uppercase",
     "Lowercase", "Math",     "Any",         "Xan",        "Xps",         "Xsp",
     "Xwd",       "Xuc",      "white space", "lu"});

// The one-letter categories, which \pL may name without braces.
constexpr std::string_view OneLetterCategories = "LMNPSZC";

// What both engines must refuse in UTF-8 mode: bytes that are no UTF-8 in the
// expression (error 222 for ours), unknown property names (223), code points that do
// not exist, ranges out of order above ASCII.
constexpr auto BrokenUtf8 = std::to_array<std::string_view>(
    {"\xC3", "\xED\xA0\x80", "\xFF", "\xC0\x80", "a\x80", "[\xE4\xB8]", "\\p{Foo}", "\\P{Greekish}",
     "\\p{}", "\\x{d800}", "\\x{110000}", "[\\x{10ffff}-\\x{100}]"});

// Invalid sequences for subjects: a lone continuation byte, sequences cut short, the
// overlong C0 80 and E0 80 80, a surrogate, and bytes that start nothing.
constexpr auto InvalidSequences =
    std::to_array<std::string_view>({"\x80", "\xBF", "\xC3", "\xE4\xB8", "\xF0\x9F\x98", "\xC0\x80",
                                     "\xE0\x80\x80", "\xED\xA0\x80", "\xF5", "\xFF", "\xC1\xBF"});

// Subjects: short ones try every path of a small expression, longer ones run loops.
constexpr uint32_t ShortSubjectCharacters = 10;
constexpr uint32_t LongSubjectCharacters = 30;
// How often a subject's character is an invalid sequence: often enough that most
// walks over a longer subject meet one.
constexpr uint32_t InvalidPercent = 6;
constexpr std::string_view AsciiNoise = "abkKsS01_ -.\n\t";

std::string Encode(char32_t c) {
    std::string out;
    regexpr::detail::utf8::Append(out, c);
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) out += Encode(c);
    return out;
}

std::string HexEscape(char32_t c) {
    constexpr std::string_view Digits = "0123456789abcdef";
    std::string digits;
    for (char32_t v = c; v != 0 || digits.empty(); v >>= 4)
        digits.insert(digits.begin(), Digits[v & 15]);
    return "\\x{" + digits + "}";
}

template <class T, size_t N>
const T& Pick(Rng& rng, const std::array<T, N>& from) {
    return from[rng.Below(N)];
}

class Utf8Atoms : public ExtraAtoms {
  public:
    std::string OneCharacter(Rng& rng, ExtendedCase& out) override {
        const uint32_t kind = rng.Below(100);
        if (kind < 30) return Character(rng, out, Pick(rng, Pool));
        if (kind < 45) return CaseCharacter(rng, out);
        if (kind < 70) return Property(rng);
        if (kind < 80) return ".";
        std::string bracket = rng.Chance(30) ? "[^" : "[";
        for (uint32_t n = 1 + rng.Below(3); n > 0; --n) bracket += BracketMember(rng, out);
        return bracket + "]";
    }

    std::string Atom(Rng& rng, ExtendedCase& out) override {
        if (rng.Chance(65)) return OneCharacter(rng, out);
        const std::u32string_view word = Pick(rng, Words);
        std::string text;
        for (char32_t c : word)
            text += c < 0x80 ? std::string(1, static_cast<char>(c)) : Written(rng, c);
        out.Characters.push_back(Encode(word));
        // A word in another case, for the caseless scopes to find.
        if (word.size() > 1 && rng.Chance(30)) out.Characters.push_back(Encode(Pick(rng, Words)));
        const uint32_t scope = rng.Below(100);
        if (scope < 20) return "(?i:" + text + ")";
        if (scope < 30) return "(?-i:" + text + ")";
        return "(?:" + text + ")";
    }

    std::string BracketMember(Rng& rng, ExtendedCase& out) override {
        const uint32_t kind = rng.Below(100);
        if (kind < 35) return Character(rng, out, Pick(rng, Pool));
        if (kind < 45) return CaseCharacter(rng, out);
        if (kind < 70) return Property(rng);
        // A range, mostly within characters of one length, so that 2-, 3- and 4-byte
        // ranges all come up, now and then across lengths.
        char32_t low = Pick(rng, Pool);
        char32_t high = Pick(rng, Pool);
        if (rng.Chance(70)) {
            for (int tries = 0; tries < 8 && Encode(low).size() != Encode(high).size(); ++tries) {
                high = Pick(rng, Pool);
            }
        }
        if (low > high) std::swap(low, high);
        out.Characters.push_back(Encode(low));
        out.Characters.push_back(Encode(high));
        // A code point inside the range, which neither end is.
        if (high - low > 1) out.Characters.push_back(Encode(low + 1 + rng.Below(high - low - 1)));
        return Written(rng, low) + "-" + Written(rng, high);
    }

    std::string_view BrokenPiece(Rng& rng) override { return Pick(rng, BrokenUtf8); }

  private:
    // c as it stands in UTF-8, or as \x{hhhh}; the spacing characters always escaped.
    static std::string Written(Rng& rng, char32_t c) {
        const bool spacing = std::ranges::find(SpacingCharacters, c) != SpacingCharacters.end();
        return spacing || rng.Chance(25) ? HexEscape(c) : Encode(c);
    }

    static std::string Character(Rng& rng, ExtendedCase& out, char32_t c) {
        out.Characters.push_back(Encode(c));
        return Written(rng, c);
    }

    // A member of a case orbit; the subject gets the others too, for (?i) to find.
    static std::string CaseCharacter(Rng& rng, ExtendedCase& out) {
        const std::u32string_view orbit = Pick(rng, CaseOrbits);
        for (char32_t c : orbit) out.Characters.push_back(Encode(c));
        const char32_t c = orbit[rng.Below(static_cast<uint32_t>(orbit.size()))];
        return c < 0x80 ? std::string(1, static_cast<char>(c)) : Written(rng, c);
    }

    static std::string Property(Rng& rng) {
        const std::string_view p = rng.Chance(50) ? "\\p" : "\\P";
        if (rng.Chance(10)) {
            return std::string(p) + OneLetterCategories[rng.Below(OneLetterCategories.size())];
        }
        const std::string negation = rng.Chance(10) ? "^" : "";
        return std::string(p) + "{" + negation + std::string(Pick(rng, PropertyNames)) + "}";
    }
};

}  // namespace

ExtendedCase GenerateUtf8(Rng& rng) {
    Utf8Atoms atoms;
    return GenerateExtended(rng, &atoms);
}

std::string GenerateUtf8Subject(Rng& rng, const ExtendedCase& expression) {
    const uint32_t length =
        rng.Chance(85) ? rng.Below(ShortSubjectCharacters) : rng.Below(LongSubjectCharacters);
    const std::string& alphabet = expression.Alphabet;
    const std::span<const std::string> characters = expression.Characters;
    std::string subject;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t kind = rng.Below(100);
        if (kind < InvalidPercent) {
            subject += Pick(rng, InvalidSequences);
        } else if (kind < 40 && !characters.empty()) {
            subject += characters[rng.Below(static_cast<uint32_t>(characters.size()))];
        } else if (kind < 55) {
            subject += Encode(Pick(rng, Pool));
        } else if (kind < 85 && !alphabet.empty()) {
            // The alphabet's bytes above ASCII are lone bytes here, invalid as such.
            subject += alphabet[rng.Below(static_cast<uint32_t>(alphabet.size()))];
        } else {
            subject += AsciiNoise[rng.Below(AsciiNoise.size())];
        }
    }
    return subject;
}

}  // namespace differential
