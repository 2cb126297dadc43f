// tests/differential/utf8_differential_test.cpp: random expressions of the extended
// dialect in UTF-8 mode, given as they are to our Pattern and to PCRE2 with UTF and
// MATCH_INVALID_UTF (and UCP when the case asks for Unicode classes), over subjects that
// mix characters of every length with invalid sequences: both must refuse the same
// expressions, and every match of the walk must have the same span and groups.
// REGEXPR_DIFFERENTIAL_PATTERNS asks for more expressions than the quick default,
// REGEXPR_DIFFERENTIAL_SEED for another series.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "tests/differential/extended_peer.hpp"
#include "tests/differential/extended_series.hpp"
#include "tests/differential/series.hpp"
#include "tests/differential/utf8_generator.hpp"

namespace differential {
namespace {

// A few seconds even under the sanitizers; the environment variable asks for long runs.
constexpr uint64_t DefaultExpressions = 3000;
constexpr int SubjectsPerExpression = 8;
// Keeps this series apart from the byte-mode one with the same seed.
constexpr uint64_t SeriesOffset = 0x07F8'0000'0000ULL;

// PCRE2 10.42 matches each stretch of valid UTF-8 apart, which its end assertions and
// word boundaries show: \z and \Z hold before an invalid sequence, $ and \B not after
// one that ends the subject, ^ under modifier m not after a line feed before one. Ours reads an
// invalid sequence as characters no item takes, and the subject's end as its end
// (utf8_known_differences_test): an expression with one of those is not compared over a subject
// with invalid bytes.
bool EndOrBoundaryMeetsInvalidBytes(std::string_view expression, std::string_view subject) {
    constexpr std::string_view Assertions[] = {"$", "^", "\\z", "\\Z", "\\b", "\\B"};
    if (std::ranges::none_of(Assertions, [expression](std::string_view assertion) {
            return expression.find(assertion) != std::string_view::npos;
        })) {
        return false;
    }
    for (size_t at = 0; at < subject.size();) {
        const size_t step = Utf8Step(subject, at);
        if (step == 1 && static_cast<unsigned char>(subject[at]) >= 0x80) return true;
        at += step;
    }
    return false;
}

// A subject that is all UTF-8 goes to a peer without MATCH_INVALID_UTF, whose
// segments change nothing there but add faults of their own.

// PCRE2 10.42 misreads the characters above U+00FF in a bracket that holds a negated
// class item (\W, \D, \P{..}, [:^alnum:], ...) beside another class item: [\W[:word:]]
// does not take U+FF21, [^\D\p{Zl}] takes Σ, [^[:^graph:]\P{Lu}] takes 0
// (utf8_known_differences_test). Such expressions are not compared.
bool Pcre2MisreadsNegatedItems(std::string_view expression) {
    constexpr std::string_view ClassLetters = "wWsSdDhHvVpP";
    constexpr std::string_view NegatedLetters = "WSDHVP";
    int depth = 0;
    int items = 0;  // class items in the bracket being read
    bool negated = false;
    for (size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '\\' && i + 1 < expression.size() && expression[i + 1] == 'Q') {
            const size_t quoteEnd = expression.find("\\E", i + 2);  // quoted text is literal
            if (quoteEnd == std::string_view::npos) break;
            i = quoteEnd + 1;
        } else if (c == '\\' && i + 1 < expression.size()) {
            const char e = expression[++i];
            if (depth > 0 && ClassLetters.find(e) != std::string_view::npos) {
                ++items;
                negated = negated || NegatedLetters.find(e) != std::string_view::npos;
            }
        } else if (depth > 0 && expression.substr(i, 2) == "[:") {
            ++items;
            negated = negated || expression.substr(i, 3) == "[:^";
            const size_t close = expression.find(":]", i + 2);
            if (close != std::string_view::npos) i = close + 1;
        } else if (c == '[') {
            if (depth == 0) {
                items = 0;
                negated = false;
            }
            ++depth;
            if (i + 1 < expression.size() && expression[i + 1] == ']') ++i;
        } else if (c == ']' && depth > 0) {
            if (--depth == 0 && negated && items >= 2) return true;
        }
    }
    return false;
}

// PCRE2 10.42 matches each stretch of valid UTF-8 apart, so its empty matches next to
// an invalid sequence depend on where its search began: (?<!.) holds after the \xFF of
// "\xFF\xFF" but not of "a\xFF\xFF"; it finds one at the end of a stretch when its
// search began before (even at a stray continuation byte, where ours never starts a
// match); at the end of a subject that ends in an invalid sequence (?<!x) and \B find
// none, the empty expression does. Both walks leave out the empty matches on or just
// after an invalid sequence.
WalkResult WithoutEmptyMatchesByInvalidBytes(WalkResult walk, std::string_view subject) {
    if (!walk) return walk;
    std::vector<bool> byInvalid(subject.size() + 1, false);
    for (size_t at = 0; at < subject.size();) {
        const size_t step = Utf8Step(subject, at);
        const bool invalid = step == 1 && static_cast<unsigned char>(subject[at]) >= 0x80;
        if (invalid) byInvalid[at] = byInvalid[at + 1] = true;
        at += step;
    }
    std::erase_if(*walk, [&](const GroupSpans& match) {
        const auto [start, end] = match.front();
        return start == end && byInvalid[static_cast<size_t>(start)];
    });
    return walk;
}

// PCRE2 10.42 in UTF mode reads \b and \B inside a look-behind that reaches before its
// search's start as if the subject began there: (?<=\B.) misses every other match of
// "abcd" (without UTF it finds them all, as ours does). For such an expression only the
// first match of a walk is compared.
bool BoundaryInsideLookBehind(std::string_view expression) {
    constexpr std::string_view LookBehinds[] = {
        "(?<=", "(?<!", "(*plb:", "(*nlb:", "(*positive_lookbehind:", "(*negative_lookbehind:"};
    const auto holds = [expression](std::string_view text) {
        return expression.find(text) != std::string_view::npos;
    };
    return std::ranges::any_of(LookBehinds, holds) && (holds("\\b") || holds("\\B"));
}

// PCRE2 10.42 in UTF mode also misreads look-behinds inside look-behinds: it loses a
// group one set under ?+, and takes x{0} in one for a width ((?<!(?<=\+{0}\D)m) holds
// at the end of "s+m"); without UTF it agrees with ours. Expressions with two
// look-behinds are left to the byte-mode series.
bool TwoLookBehinds(std::string_view expression) {
    constexpr std::string_view LookBehinds[] = {
        "(?<=", "(?<!", "(*plb:", "(*nlb:", "(*positive_lookbehind:", "(*negative_lookbehind:"};
    size_t count = 0;
    for (const std::string_view opener : LookBehinds) {
        for (size_t at = expression.find(opener); at != std::string_view::npos;
             at = expression.find(opener, at + 1)) {
            ++count;
        }
    }
    return count >= 2;
}

bool IsAllUtf8(std::string_view subject) {
    for (size_t at = 0; at < subject.size();) {
        const size_t step = Utf8Step(subject, at);
        if (step == 1 && static_cast<unsigned char>(subject[at]) >= 0x80) return false;
        at += step;
    }
    return true;
}

bool HasByteAboveAscii(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

TEST(Utf8Differential, CompileOutcomesAndWalksAgree) {
    const uint64_t seed = EnvOr("REGEXPR_DIFFERENTIAL_SEED", 1);
    const uint64_t expressions = EnvOr("REGEXPR_DIFFERENTIAL_PATTERNS", DefaultExpressions);
    Tally tally;
    uint64_t matchedAboveAscii = 0;  // walks with a match over a character above ASCII
    uint64_t comparedUnicodeClasses = 0;
    for (uint64_t index = 0; index < expressions; ++index) {
        Rng rng = SeriesRng(seed + SeriesOffset, index);
        const ExtendedCase generated = GenerateUtf8(rng);
        const std::string where = "seed " + std::to_string(seed) + " expression " +
                                  std::to_string(index) + ": " + Printable(generated.Expression) +
                                  "  " + Settings(generated.Options);
        const Pcre2Dialect peer(generated.Expression, generated.Options);
        DialectOptions validOptions = generated.Options;
        validOptions.InvalidUtf = false;
        const Pcre2Dialect validPeer(generated.Expression, validOptions);
        std::optional<regexpr::Pattern> ours;
        const std::string ourError = CompileOurs(generated.Expression, generated.Options, ours);
        if (!CompileOutcomesAgree(generated, where, peer, ourError, tally)) {
            if (tally.Enough()) return;
            continue;
        }
        if (!ours) continue;
        for (int s = 0; s < SubjectsPerExpression; ++s) {
            const std::string subject = GenerateUtf8Subject(rng, generated);
            if (EndOrBoundaryMeetsInvalidBytes(generated.Expression, subject)) continue;
            if (Pcre2MisreadsNegatedItems(generated.Expression)) continue;
            if (TwoLookBehinds(generated.Expression)) continue;
            const bool valid = IsAllUtf8(subject);
            WalkResult peerWalk = WithoutEmptyMatchesByInvalidBytes(
                (valid ? validPeer : peer).WalkAll(subject), subject);
            WalkResult ourWalk =
                WithoutEmptyMatchesByInvalidBytes(WalkAll(*ours, subject), subject);
            if (BoundaryInsideLookBehind(generated.Expression)) {
                // The first match comes from a search that starts at the start.
                if (peerWalk && peerWalk->size() > 1) peerWalk->resize(1);
                if (ourWalk && ourWalk->size() > 1) ourWalk->resize(1);
            }
            if (!peerWalk || !ourWalk) continue;
            ++tally.Compared;
            if (generated.LookBehind) ++tally.ComparedBehind;
            if (generated.Options.UnicodeClasses) ++comparedUnicodeClasses;
            if (!ourWalk->empty()) ++tally.Matched;
            if (std::ranges::any_of(*peerWalk, [&](const GroupSpans& match) {
                    const auto [start, end] = match.front();
                    return HasByteAboveAscii(std::string_view(subject).substr(
                        static_cast<size_t>(start), static_cast<size_t>(end - start)));
                })) {
                ++matchedAboveAscii;
            }
            if (*ourWalk != *peerWalk) {
                ADD_FAILURE() << where << "\n  subject \"" << Printable(subject)
                              << "\"\n  ours:  " << DescribeWalk(ourWalk)
                              << "\n  pcre2: " << DescribeWalk(peerWalk);
                if (tally.Enough()) return;
            }
        }
    }
    // The generator must keep producing comparable cases, cases that match, matches
    // over characters above ASCII, and cases both refuse, or this test would pass
    // without testing what it is for.
    EXPECT_GT(tally.Compared, expressions * SubjectsPerExpression / 2);
    EXPECT_GT(tally.Matched, tally.Compared / 10);
    EXPECT_GT(matchedAboveAscii, tally.Compared / 20);
    EXPECT_GT(comparedUnicodeClasses, tally.Compared / 5);
    EXPECT_GT(tally.RefusedByBoth, expressions / 50);
    EXPECT_GT(tally.ComparedBehind, tally.Compared / 20);
    RecordProperty("compared", std::to_string(tally.Compared));
    RecordProperty("matched_above_ascii", std::to_string(matchedAboveAscii));
    RecordProperty("refused_by_both", std::to_string(tally.RefusedByBoth));
}

}  // namespace
}  // namespace differential
