// tests/engine/captured_run_test.cpp: the starts a search passes after a failed try of
// a program that begins with a captured possessive run (CompiledPattern::
// CapturedLeadingRun). Which programs get the hint, and, for those that do, that a
// search with it and one without (the same program, the hint cleared) agree on
// everything a caller or a limit can see: the result, every slot, the error and the
// steps, under every step limit.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "regexpr/compiler.hpp"
#include "regexpr/matcher.hpp"
#include "regexpr/modifiers.hpp"

namespace regexpr::detail {
namespace {

std::unique_ptr<CompiledPattern> CompileFor(std::string_view expression, Dialect syntax) {
    // The options a Pattern of each dialect has by default.
    static const PatternOptions Extended{};
    static const PatternOptions Classic{.Syntax = Dialect::Classic};
    const bool classic = syntax == Dialect::Classic;
    const CompileSettings settings{syntax,
                                   ModifierBits(classic ? Classic : Extended),
                                   std::string(classic ? DefaultSpaceChars : ExtendedSpaceChars),
                                   std::string(classic ? DefaultWordChars : ExtendedWordChars),
                                   classic ? FlipCase : FlipAsciiCase,
                                   nullptr};
    CompileResult result = Compile(expression, settings);
    EXPECT_TRUE(result.Compiled != nullptr) << expression;
    return std::move(result.Compiled);
}

TEST(CapturedLeadingRun, OnlyARunVisitedOnceAtTheStartOfEveryTryGetsIt) {
    struct Row {
        const char* Expression;
        Dialect Syntax;
        bool Hinted;
    };
    const Row rows[] = {
        {"([a-z]+) \\1", Dialect::Extended, true},
        {"([a-z]+) \\1", Dialect::Classic, true},
        {"(?-u)((?i)[a-z]{2,})-\\1", Dialect::Extended, true},
        {"((a+)) \\2", Dialect::Extended, true},
        {"(a*)b(\\1|c)+", Dialect::Extended, true},
        // The run is not possessive: a shorter count may be what matches.
        {"([a-z]+)\\1", Dialect::Extended, false},
        {"([a-z]+)a", Dialect::Extended, false},
        // A loop leads back to the run: it runs again, from other starts.
        {"(?:([a-z]+) \\1)+", Dialect::Extended, false},
        // Something other than groups that open comes first.
        {"x([a-z]+) \\1", Dialect::Extended, false},
        {"(a+|b) \\1", Dialect::Extended, false},
        {"(?=a)(a+) \\1", Dialect::Extended, false},
        // No group: the plan's leading run passes these starts.
        {"[a-z]+ x", Dialect::Extended, false},
        // A bounded run, and one of UTF-8 characters.
        {"([a-z]{1,5}) \\1", Dialect::Extended, false},
        {"([a-zé]+) \\1", Dialect::Extended, false},
        {"(?i)([a-z]+) \\1", Dialect::Extended, false},  // the class holds U+212A
        // Bytes that UTF-8 mode never starts a try on; byte mode tries every one.
        {"((?-u:[\\x80-\\xff]+)) \\1", Dialect::Extended, false},
        {"(?-u)([\\x80-\\xff]+) \\1", Dialect::Extended, true},
    };
    for (const Row& row : rows) {
        const auto compiled = CompileFor(row.Expression, row.Syntax);
        ASSERT_NE(compiled, nullptr);
        EXPECT_EQ(compiled->Backtracking().CapturedLeadingRun != 0, row.Hinted) << row.Expression;
    }
}

// One search: everything a caller or a limit can see of it.
struct Outcome {
    SearchResult Result;
    ErrorCode Error;
    int64_t Steps;
    std::vector<const char*> Starts;
    std::vector<const char*> Ends;
};

Outcome SearchOnce(const CompiledPattern& pattern, MatchScratch& scratch, std::string_view subject,
                   size_t from, int64_t stepLimit) {
    SearchLimits limits;
    limits.Steps = stepLimit;
    const char* begin = subject.data();
    Matcher matcher(pattern, scratch, limits, begin, begin + subject.size());
    Outcome out{matcher.Run(begin + from), matcher.Error().Code, scratch.LastSteps(), {}, {}};
    const auto slots = static_cast<size_t>(pattern.Groups) + 1;
    out.Starts.assign(scratch.Start.begin(), scratch.Start.begin() + static_cast<ptrdiff_t>(slots));
    out.Ends.assign(scratch.End.begin(), scratch.End.begin() + static_cast<ptrdiff_t>(slots));
    return out;
}

// An expression with the hint, the characters its subjects are drawn from (each one
// that matters to it: in and out of the run, the byte after it), and its dialect.
struct Case {
    const char* Expression;
    const char* Alphabet;
    Dialect Syntax = Dialect::Extended;
};

const Case Cases[] = {
    {"([a-z]+) \\1", "ab .", Dialect::Extended},
    {"([a-z]+) \\1", "ab .", Dialect::Classic},
    {"(?-u)([\\x80-\\xff]+) \\1", "\x80\xC3 a", Dialect::Extended},
    // A run that may be empty, and one that needs two: starts near the run's end.
    {"([a-z]*)-\\1", "ab-.", Dialect::Extended},
    {"([a-z]{2,}) \\1", "ab .", Dialect::Extended},
    // A caseless reference takes the other case as well.
    {"(?-u)(?i)([a-z]+) \\1", "aAb ", Dialect::Extended},
    {"(?i)([a-z]+) \\1", "aAb ", Dialect::Classic},
    // Two groups begin at the start; a reference in a look-ahead.
    {"((a+)) \\2\\1", "ab ", Dialect::Extended},
    {"([ab]+) (?=\\1)b", "ab ", Dialect::Extended},
    // References read many times, in a loop and counted by a repeat: past what a try
    // notes, and a read of the capture that is not a single compare.
    {"([ab]+) (?:\\1 |b)+x", "ab x", Dialect::Extended},
    {"(a+) \\1*x", "ax ", Dialect::Extended},
    // The required literal lies after the run: the search looks for it again as the
    // starts pass its last place.
    {"([ab]+) ab\\1", "ab ", Dialect::Extended},
};

std::string Describe(const Case& c, std::string_view subject, size_t from, int64_t limit) {
    return std::string(c.Expression) + " on \"" + std::string(subject) + "\" from " +
           std::to_string(from) + " limit " + std::to_string(limit);
}

// The hinted program and the same program without the hint, each with a scratch that
// its searches reuse, as a caller's would be.
struct Pair {
    std::unique_ptr<CompiledPattern> Hinted;
    std::unique_ptr<CompiledPattern> Plain;
    MatchScratch HintedScratch;
    MatchScratch PlainScratch;
};

std::unique_ptr<Pair> PairFor(const Case& c) {
    auto pair = std::make_unique<Pair>();
    pair->Hinted = CompileFor(c.Expression, c.Syntax);
    pair->Plain = CompileFor(c.Expression, c.Syntax);
    EXPECT_NE(pair->Hinted->Backtracking().CapturedLeadingRun, 0u) << c.Expression;
    BacktrackTables plain = pair->Plain->MakeBacktrackTables();
    plain.CapturedLeadingRun = 0;
    pair->Plain->PublishBacktracking(std::move(plain));
    return pair;
}

// The two searches of `subject` agree.
void ExpectSame(Pair& pair, const Case& c, std::string_view subject, size_t from, int64_t limit) {
    const Outcome a = SearchOnce(*pair.Hinted, pair.HintedScratch, subject, from, limit);
    const Outcome b = SearchOnce(*pair.Plain, pair.PlainScratch, subject, from, limit);
    const std::string where = Describe(c, subject, from, limit);
    EXPECT_EQ(a.Result, b.Result) << where;
    EXPECT_EQ(a.Error, b.Error) << where;
    EXPECT_EQ(a.Steps, b.Steps) << where;
    EXPECT_EQ(a.Starts, b.Starts) << where;
    EXPECT_EQ(a.Ends, b.Ends) << where;
}

// Every subject of up to this many characters of a case's alphabet, from every start.
constexpr size_t ExhaustiveLength = 7;

TEST(CapturedLeadingRun, SearchesAgreeWithTryingEveryStartOnEverySmallSubject) {
    for (const Case& c : Cases) {
        const auto pair = PairFor(c);
        const std::string_view alphabet = c.Alphabet;
        std::string subject;
        // Counts through the subjects as numbers in base alphabet.size(), of each length.
        for (size_t length = 0; length <= ExhaustiveLength; ++length) {
            std::vector<size_t> digits(length, 0);
            for (;;) {
                subject.clear();
                for (const size_t d : digits) subject += alphabet[d];
                for (size_t from = 0; from <= length; ++from)
                    ExpectSame(*pair, c, subject, from, AutoMatchStepLimit);
                if (::testing::Test::HasFailure()) return;
                size_t i = 0;
                while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
                if (i == length) break;
            }
        }
    }
}

// Subjects long enough for many passed starts, under every step limit from one step to
// past the steps the search takes: the error comes at the same step, with the slots as
// the same try left them.
constexpr size_t LongLength = 60;
constexpr int SubjectsPerCase = 12;

TEST(CapturedLeadingRun, SearchesAgreeUnderEveryStepLimit) {
    std::mt19937_64 rng(26);
    for (const Case& c : Cases) {
        const auto pair = PairFor(c);
        const std::string_view alphabet = c.Alphabet;
        for (int n = 0; n < SubjectsPerCase; ++n) {
            std::string subject;
            while (subject.size() < LongLength)
                subject +=
                    alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            const int64_t steps =
                SearchOnce(*pair->Plain, pair->PlainScratch, subject, 0, NoMatchStepLimit).Steps;
            for (int64_t limit = 1; limit <= steps + 1; ++limit)
                ExpectSame(*pair, c, subject, 0, limit);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Runs longer than the sixteen bytes a try counts at a time, ending on each side of
// such a stretch, in the middle of the subject and at its end.
TEST(CapturedLeadingRun, SearchesAgreeOnRunsOfEveryLength) {
    constexpr size_t LongestRun = 50;
    const Case cases[] = {
        {"([a-z]+) \\1", "", Dialect::Extended},
        {"([a-z]+) \\1", "", Dialect::Classic},
        {"([a-z]*)-\\1", "", Dialect::Extended},
    };
    for (const Case& c : cases) {
        const auto pair = PairFor(c);
        const char separator =
            std::string_view(c.Expression).find('-') != std::string_view::npos ? '-' : ' ';
        for (size_t n = 1; n <= LongestRun; ++n) {
            for (const size_t m : {n - 1, n, n + 1}) {
                const std::string word = std::string(n - 1, 'a') + 'b';
                const std::string subject = word + separator + std::string(m, 'a') + "b." + word +
                                            separator + word.substr(1);
                for (size_t from = 0; from < n; ++from)
                    ExpectSame(*pair, c, subject, from, AutoMatchStepLimit);
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace regexpr::detail
