// tests/tool/literal_program_test.cpp: which compiled programs the tool may treat as
// one fixed text, and what that text is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "regexpr/regex.hpp"
#include "tool/literal_program.hpp"

namespace mirev {
namespace {

std::string ProgramOf(const std::string& expression, bool ignoreCase = false) {
    regexpr::Regex engine;
    engine.SetModifier(regexpr::ModifierI, ignoreCase);
    engine.SetExpression(expression);
    return std::string(engine.ProgramBytes());
}

TEST(LiteralOfProgram, OnlyAnExactRunOfCharactersIsAText) {
    struct Case {
        std::string Expression;
        std::optional<std::string> Text;
    };
    const Case cases[] = {
        {"%ROOT%", "%ROOT%"},
        {"a", "a"},
        {"a b", "a b"},
        // Escaped characters make runs of their own; the text joins them.
        {R"(a\.b)", "a.b"},
        {R"(\%ROOT\%)", "%ROOT%"},
        {"a{", "a{"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"ab*", std::nullopt},
        {"a+", std::nullopt},
        {"a|b", std::nullopt},
        {"(ab)", std::nullopt},
        {"^a", std::nullopt},
        {"a$", std::nullopt},
        {"a.b", std::nullopt},
        {"[a]", std::nullopt},
        {R"(\d)", std::nullopt},
        // In the classic dialect \b is the letter, not a word boundary.
        {R"(a\bc)", "abc"},
        {R"(a\w)", std::nullopt},
        {"a{2}", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiteralOfProgram(ProgramOf(c.Expression)), c.Text) << c.Expression;
    }
    // Under modifier i the runs compare without regard to case: no fixed text.
    EXPECT_EQ(LiteralOfProgram(ProgramOf("%ROOT%", /*ignoreCase=*/true)), std::nullopt);
}

TEST(LiteralOfProgram, DamagedProgramIsNoText) {
    // Every cut of a literal program, and bytes that are no program, are read within
    // their bounds and refused.
    const std::string program = ProgramOf(R"(ab\.c)");
    ASSERT_TRUE(LiteralOfProgram(program).has_value());
    for (size_t length = 0; length < program.size(); ++length) {
        EXPECT_EQ(LiteralOfProgram(program.substr(0, length)), std::nullopt) << length;
    }
    EXPECT_EQ(LiteralOfProgram(program + '\0'), std::nullopt);
    std::string wrongMagic = program;
    wrongMagic[0] = 'x';
    EXPECT_EQ(LiteralOfProgram(wrongMagic), std::nullopt);
    // A run whose link does not lead to the node after its text.
    std::string badLink = program;
    badLink[7] = static_cast<char>(badLink[7] + 1);
    EXPECT_EQ(LiteralOfProgram(badLink), std::nullopt);
}

}  // namespace
}  // namespace mirev
