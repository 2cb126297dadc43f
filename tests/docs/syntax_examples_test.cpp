// tests/docs/syntax_examples_test.cpp: runs every example block of docs/syntax.md
// through the engine, so the documentation cannot drift from what it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_examples.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/regex.hpp"

namespace doc_test {
namespace {

using regexpr::Regex;
using regexpr::RegexError;

// Turns each documented example into one parameterised test case, registered at the bottom of the
// file with its line number as its name. The test body sends an extended example to Pattern and
// any other to a Regex that has first taken the example's flags. On either path an example that
// expects an error ends once the message is compared, while the rest have their matches walked and
// their replacement checked. The two walkers compare every match and group in order and then the
// number of matches, so both missing and surplus matches fail.
std::vector<DocExample> SyntaxExamples() {
    std::vector<DocExample> examples = ParseExamples(ReadDocument(REGEXPR_SYNTAX_DOC));
    if (examples.empty()) {
        // A missing or unreadable document must fail, not pass with no cases.
        DocExample missing;
        missing.Problem = std::string("no example blocks in ") + REGEXPR_SYNTAX_DOC;
        examples.push_back(missing);
    }
    return examples;
}

// The workbench's flags, as the document writes them.
bool ApplyFlag(Regex& regex, const std::string& flag) {
    if (flag == "-i") {
        regex.SetModifier(regexpr::ModifierI, true);
    } else if (flag == "--no-r") {
        regex.SetModifier(regexpr::ModifierR, false);
    } else if (flag == "--no-s") {
        regex.SetModifier(regexpr::ModifierS, false);
    } else {
        // An unknown flag is refused, and the caller asserts on that, so an example never runs
        // with a flag silently dropped.
        return false;
    }
    return true;
}

// Positions count from 1, so position 3 with length 2 takes the bytes at offsets 2 and 3. Position
// 0 would wrap to a huge offset and make substr throw, so callers must know that the group took
// part.
std::string Piece(const std::string& subject, int32_t position, int32_t length) {
    return subject.substr(static_cast<size_t>(position - 1), static_cast<size_t>(length));
}

void ExpectMatches(Regex& regex, const DocExample& example) {
    const std::string& subject = *example.Subject;
    size_t index = 0;
    // The index advances in the loop header, so it also counts surplus matches that leave the body
    // through continue.
    for (bool found = regex.Exec(subject); found; found = regex.ExecNext(), ++index) {
        const int32_t position = regex.MatchPosition(0);
        const std::string text = Piece(subject, position, regex.MatchLength(0));
        if (index >= example.Matches.size()) {
            ADD_FAILURE() << "unexpected match " << index + 1 << " at " << position << ": \""
                          << text << '"';
            continue;
        }
        const ExpectedMatch& expected = example.Matches[index];
        SCOPED_TRACE("match " + std::to_string(index + 1));
        EXPECT_EQ(position, expected.Position);
        EXPECT_EQ(text, expected.Text);
        for (int32_t n = 1; n < regexpr::NSUBEXP; ++n) {
            const auto listed = expected.Groups.find(n);
            const bool set = regex.MatchPosition(n) > 0;
            // A group the example leaves out is treated like one listed as unset: either way it
            // must not have taken part.
            if (listed == expected.Groups.end() || !listed->second) {
                // The streamed text is evaluated only when the expectation fails, that is when the
                // group is set, so Piece gets a valid position.
                EXPECT_FALSE(set) << "group " << n << " took part: \""
                                  << Piece(subject, regex.MatchPosition(n), regex.MatchLength(n))
                                  << '"';
                continue;
            }
            // A fatal assertion returns from the function here, which keeps Piece below from being
            // called for an unset group.
            ASSERT_TRUE(set) << "group " << n << " is unset";
            EXPECT_EQ(Piece(subject, regex.MatchPosition(n), regex.MatchLength(n)), *listed->second)
                << "group " << n;
        }
    }
    // With three matches listed and two found, the loop ends at index 2 and only this line reports
    // the shortfall.
    EXPECT_EQ(index, example.Matches.size()) << "number of matches";
}

// The extended dialect's walk: positions from 0, and every group the pattern has is
// checked, however many there are.
void ExpectPatternMatches(const regexpr::Pattern& pattern, const DocExample& example) {
    const std::string& subject = *example.Subject;
    size_t index = 0;
    for (const regexpr::Match& match : pattern.FindAll(subject)) {
        const auto position = static_cast<int>(match.Start());
        if (index >= example.Matches.size()) {
            ADD_FAILURE() << "unexpected match " << index + 1 << " at " << position << ": \""
                          << match.Text() << '"';
            // The range loop does not advance the index itself, so it must be stepped before
            // continue or the final count would miss surplus matches.
            ++index;
            continue;
        }
        const ExpectedMatch& expected = example.Matches[index];
        SCOPED_TRACE("match " + std::to_string(index + 1));
        EXPECT_EQ(position, expected.Position);
        EXPECT_EQ(match.Text(), expected.Text);
        for (int n = 1; n <= pattern.GroupCount(); ++n) {
            const auto listed = expected.Groups.find(n);
            const std::optional<std::string_view> group = match.Group(n);
            if (listed == expected.Groups.end() || !listed->second) {
                EXPECT_FALSE(group) << "group " << n << " took part: \"" << *group << '"';
                continue;
            }
            ASSERT_TRUE(group) << "group " << n << " is unset";
            EXPECT_EQ(*group, *listed->second) << "group " << n;
        }
        ++index;
    }
    EXPECT_EQ(index, example.Matches.size()) << "number of matches";
}

void ExpectExtendedExample(const DocExample& example) {
    if (example.Error) {
        try {
            const regexpr::Pattern pattern(example.Expression);
            ADD_FAILURE() << "compiled, expected: " << *example.Error;
        } catch (const RegexError& error) {
            EXPECT_EQ(std::string(error.what()), *example.Error);
        }
        return;
    }
    try {
        const regexpr::Pattern pattern(example.Expression);
        // An example that neither lists matches nor states that there are none skips the walk, so
        // one showing only a replacement is not held to zero matches.
        if (!example.Matches.empty() || example.NoMatch) ExpectPatternMatches(pattern, example);
        if (example.Replacement) {
            EXPECT_EQ(pattern.Substitute(*example.Subject, *example.Replacement),
                      *example.Replaced);
        }
    } catch (const RegexError& error) {
        ADD_FAILURE() << error.what();
    }
}

class SyntaxDocument : public testing::TestWithParam<DocExample> {};

TEST_P(SyntaxDocument, ExampleHolds) {
    const DocExample& example = GetParam();
    // A parse problem stops the case before any optional field is dereferenced.
    ASSERT_EQ(example.Problem, "");
    if (example.Extended) {
        ExpectExtendedExample(example);
        return;
    }
    Regex regex;
    for (const std::string& flag : example.Flags) ASSERT_TRUE(ApplyFlag(regex, flag)) << flag;

    if (example.Error) {
        try {
            regex.SetExpression(example.Expression);
            ADD_FAILURE() << "compiled, expected: " << *example.Error;
        } catch (const RegexError& error) {
            EXPECT_EQ(std::string(error.what()), *example.Error);
        }
        return;
    }
    try {
        regex.SetExpression(example.Expression);
        if (!example.Matches.empty() || example.NoMatch) ExpectMatches(regex, example);
        if (example.Replacement) {
            EXPECT_EQ(regex.ReplaceAll(*example.Subject, *example.Replacement), *example.Replaced);
        }
    } catch (const RegexError& error) {
        ADD_FAILURE() << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, SyntaxDocument, testing::ValuesIn(SyntaxExamples()),
                         [](const auto& info) {
                             return "line_" + std::to_string(info.param.Line);
                         });

}  // namespace

// GoogleTest finds this by argument-dependent lookup, which would not look inside the unnamed
// namespace, so it stands outside it.
void PrintTo(const DocExample& example, std::ostream* os) {
    *os << "docs/syntax.md:" << example.Line;
}

}  // namespace doc_test
