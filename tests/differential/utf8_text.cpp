// tests/differential/utf8_text.cpp: the word pools and the sentence maker behind
// GenerateUtf8Text. Each language has words in every case (Москва, москва, МОСКВА;
// σοφος with its final sigma and ΣΟΦΟΣ; Straße and STRASSE), words with letters of
// Latin-1 (naïve, café, élève) for ranges like [à-ÿ], and its own punctuation.
#include "tests/differential/utf8_text.hpp"

#include <array>
#include <random>
#include <string_view>

namespace differential {

namespace {

constexpr auto Russian = std::to_array<std::string_view>(
    {"Москва", "москва", "МОСКВА", "город", "столица", "жизнь", "прекрасная", "ёлка", "ещё",
     "объявление", "Жуковский", "и", "в", "на", "жизни"});
constexpr auto Greek =
    std::to_array<std::string_view>({"Αθήνα", "πόλη", "σοφος", "ΣΟΦΟΣ", "σοφός", "Ελλάδα",
                                     "θάλασσα", "ἀρχή", "καί", "Σωκράτης", "ωμέγα", "Ω"});
constexpr auto German =
    std::to_array<std::string_view>({"Straße", "STRASSE", "STRAẞE", "Grüße", "Müller", "Äpfel",
                                     "schön", "größer", "über", "Fußgänger", "und", "die"});
constexpr auto French =
    std::to_array<std::string_view>({"naïve", "naive", "café", "élève", "déjà", "garçon", "Noël",
                                     "œuvre", "cœur", "Ÿvette", "façade", "à", "où", "très"});
constexpr auto English =
    std::to_array<std::string_view>({"the", "quick", "error", "value", "Kelvin", "timeout",
                                     "user_id", "naïveté", "resume", "résumé", "data"});
constexpr auto Cjk = std::to_array<std::string_view>(
    {"中文", "東京", "日本語", "ひらがな", "カタカナ", "ラーメン", "한국어", "北京", "𠀀字"});
constexpr auto Emoji =
    std::to_array<std::string_view>({"😀", "🎉", "👍🏽", "❤️", "🚀", "✓", "★"});
// Numbers in ASCII, in Arabic-Indic digits, and with units above ASCII.
constexpr auto Numbers = std::to_array<std::string_view>(
    {"2024", "42", "١٢٣", "3,14", "273 K", "273 \u212A", "50 €", "½", "Ⅻ", "10µs"});
// Between words: mostly a blank, sometimes NBSP, EM SPACE, ideographic space.
constexpr auto Spaces =
    std::to_array<std::string_view>({" ", " ", " ", " ", " ", " ", "\u00A0", "\u2003", "\u3000"});
constexpr auto Punctuation = std::to_array<std::string_view>(
    {".", ",", "!", "?", ";", " —", "…", "»", "«", ":", "。", "、"});

// A sentence's length in words: long enough for \b\w+\b and dots to cross several.
constexpr uint32_t MaxWordsPerSentence = 12;
constexpr uint32_t MaxSentencesPerLine = 3;

class Maker {
  public:
    explicit Maker(uint64_t seed) : Engine(seed) {}

    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Engine() % bound); }

    template <class Pool>
    std::string_view Pick(const Pool& pool) {
        return pool[Below(static_cast<uint32_t>(pool.size()))];
    }

    // One language per sentence mostly, with words of others mixed in, as in text that
    // quotes names and brands.
    std::string Sentence() {
        const uint32_t language = Below(6);
        std::string out;
        for (uint32_t w = 1 + Below(MaxWordsPerSentence); w > 0; --w) {
            if (!out.empty()) out += Pick(Spaces);
            const uint32_t kind = Below(100);
            if (kind < 8) {
                out += Pick(Numbers);
            } else if (kind < 14) {
                out += Pick(Emoji);
            } else if (kind < 20) {
                out += "«" + std::string(Word(Below(6))) + "»";
            } else {
                out += Word(kind < 32 ? Below(6) : language);
            }
        }
        return out + std::string(Pick(Punctuation));
    }

    std::string_view Word(uint32_t language) {
        switch (language) {
            case 0:
                return Pick(Russian);
            case 1:
                return Pick(Greek);
            case 2:
                return Pick(German);
            case 3:
                return Pick(French);
            case 4:
                return Pick(Cjk);
            default:
                return Pick(English);
        }
    }

  private:
    // Fully specified by the standard, so a seed gives one text on every platform;
    // the values are reduced with % rather than a distribution, which is not.
    std::mt19937_64 Engine;
};

}  // namespace

std::string GenerateUtf8Text(size_t bytes, uint64_t seed) {
    Maker maker(seed);
    std::string text;
    while (text.size() < bytes) {
        for (uint32_t s = 1 + maker.Below(MaxSentencesPerLine); s > 0; --s) {
            text += maker.Sentence();
            text += ' ';
        }
        text.back() = '\n';
    }
    return text;
}

}  // namespace differential
