// tests/engine/surface_test.cpp: the engine object's settings and public operations.
// Covers the defaults, modifiers and when they recompile, the expression and subject
// setters, the capture accessors, ExecNext and ExecFrom at their edges, and ReplaceAll.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/raised.hpp"
#include "regexpr/regex.hpp"

namespace regexpr {
namespace {

using testing::ExpectRaised;
using testing::Raised;
using namespace std::string_literals;

// Offset of the first node's operand in a one-branch program: magic byte, then the
// top-level ALTERNATIVE's five bytes, then the first node of the branch.
constexpr size_t FirstNodeOffset = 6;
constexpr uint8_t LiteralOpcode = 8;
constexpr uint8_t LiteralCiOpcode = 20;
constexpr uint8_t AnyCharOpcode = 3;
constexpr uint8_t SmallSetOutOpcode = 26;

uint8_t FirstOpcode(const Regex& regex) {
    return static_cast<uint8_t>(regex.ProgramBytes().at(FirstNodeOffset));
}

TEST(Defaults, SettingsOfANewObject) {
    const Regex regex;
    EXPECT_FALSE(regex.GetModifier(ModifierI));
    EXPECT_TRUE(regex.GetModifier(ModifierR));
    EXPECT_TRUE(regex.GetModifier(ModifierS));
    EXPECT_EQ(regex.SpaceChars(), " \t\n\r\f"s);
    EXPECT_EQ(regex.WordChars(), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_"s);
    EXPECT_EQ(regex.BacktrackLimit(), 8388608);
    EXPECT_EQ(regex.MatchStepLimit(), 0);
    EXPECT_EQ(regex.LastError(), 0);
    EXPECT_EQ(regex.Expression(), "");
    EXPECT_EQ(regex.InputString(), "");
    EXPECT_TRUE(regex.ProgramBytes().empty());
}

TEST(Defaults, BehaviourOfANewObject) {
    struct Row {
        const char* Expression;
        std::string Subject;
        bool Matches;
    };
    const Row rows[] = {
        {".", "\n", true},              // s on: the dot takes a line feed
        {"a", "A", false},              // i off
        {"[\xE0-\xFF]", "\xB8", true},  // r on: the Cyrillic a-ya range holds yo
        {"\\s", "\f", true},            // form feed is a space character
        {"\\s", "\v", false},           // vertical tab is not
        {"\\w", "_", true},             //
        {"\\w", "5", false},            // no digits among the word characters
        {"\\w", "\xE0", false},         // nor Cyrillic letters
    };
    for (const Row& row : rows) {
        Regex regex;
        regex.SetExpression(row.Expression);
        EXPECT_EQ(regex.Exec(row.Subject), row.Matches) << row.Expression;
    }
}

TEST(SetModifier, EachIndexSetsAndClearsOnlyItsOwnModifier) {
    for (const int32_t index : {ModifierI, ModifierR, ModifierS}) {
        Regex regex;
        for (const bool on : {true, false, true}) {
            regex.SetModifier(index, on);
            EXPECT_EQ(regex.GetModifier(index), on) << index;
            for (const int32_t other : {ModifierI, ModifierR, ModifierS}) {
                if (other == index) continue;
                const bool defaultValue = other == ModifierI ? false : true;
                EXPECT_EQ(regex.GetModifier(other), defaultValue) << index << " " << other;
            }
        }
    }
}

TEST(SetModifier, UnknownIndexRaises1013AndChangesNothing) {
    for (const int32_t index : {0, 4, -1, 256}) {
        Regex regex;
        regex.SetExpression("a");
        const std::string before(regex.ProgramBytes());
        ExpectRaised([&] { regex.SetModifier(index, true); }, 1013, "Unknown error");
        ExpectRaised([&] { regex.SetModifier(index, false); }, 1013, "Unknown error");
        EXPECT_EQ(regex.LastError(), 1013);
        EXPECT_FALSE(regex.GetModifier(ModifierI));
        EXPECT_TRUE(regex.GetModifier(ModifierR));
        EXPECT_TRUE(regex.GetModifier(ModifierS));
        EXPECT_EQ(std::string(regex.ProgramBytes()), before);
        EXPECT_TRUE(regex.Exec("a"));
    }
}

TEST(SetModifier, SwitchingRecompilesAtOnce) {
    Regex regex;
    regex.SetExpression("a");
    EXPECT_EQ(FirstOpcode(regex), LiteralOpcode);
    EXPECT_FALSE(regex.Exec("A"));
    regex.SetModifier(ModifierI, true);
    EXPECT_EQ(FirstOpcode(regex), LiteralCiOpcode);
    EXPECT_TRUE(regex.Exec("A"));

    regex.SetExpression(".");
    EXPECT_EQ(FirstOpcode(regex), AnyCharOpcode);
    regex.SetModifier(ModifierS, false);
    EXPECT_EQ(FirstOpcode(regex), SmallSetOutOpcode);
    EXPECT_EQ(regex.ProgramBytes().substr(FirstNodeOffset + 5, 3), "\n\n\n");
    EXPECT_FALSE(regex.Exec("\n"));
    EXPECT_TRUE(regex.Exec("x"));
}

// SpaceChars only takes effect at the next compilation, so it shows whether one ran.
TEST(SetModifier, SameValueDoesNotRecompile) {
    Regex regex;
    regex.SetExpression("\\s");
    regex.SetSpaceChars("x");
    regex.SetModifier(ModifierS, true);
    regex.SetModifier(ModifierI, false);
    EXPECT_FALSE(regex.Exec("x"));
    EXPECT_TRUE(regex.Exec(" "));
    regex.SetModifier(ModifierS, false);
    EXPECT_TRUE(regex.Exec("x"));
    EXPECT_FALSE(regex.Exec(" "));
}

// A failing recompilation frees the old program in its sizing pass: searches then
// find no program at all, and switching back does not compile, since there is none.
TEST(SetModifier, FailedRecompilationLeavesNoProgram) {
    Regex regex;
    regex.SetExpression("[\xE0-\xDF]");  // a-YA: both Cyrillic alphabets under r
    EXPECT_TRUE(regex.Exec("\xB8"));
    ExpectRaised([&] { regex.SetModifier(ModifierR, false); }, 109,
                 "regex(comp): Invalid [] Range (pos 3)", 3);
    EXPECT_FALSE(regex.GetModifier(ModifierR));
    ExpectRaised([&] { regex.Exec("a"); }, 1003, "regex(exec): Not Assigned Expression Property");
    regex.SetModifier(ModifierR, true);
    ExpectRaised([&] { regex.Exec("a"); }, 1003, "regex(exec): Not Assigned Expression Property");
    regex.SetExpression("[\xE0-\xDF]");
    EXPECT_TRUE(regex.Exec("\xA8"));
}

// The case flip is called once per character value at every compilation, which makes
// the compilations countable.
unsigned char CountingFlip(void* context, unsigned char c) {
    ++*static_cast<int*>(context);
    return c;
}

TEST(SetExpression, SameTextWithTheSameSettingsDoesNotRecompile) {
    Regex regex;
    int calls = 0;
    regex.SetCaseFlipFunction(CountingFlip, &calls);
    regex.SetExpression("\\s");
    EXPECT_EQ(calls, 256);
    regex.SetExpression("\\s");
    EXPECT_EQ(calls, 256);
}

// Former fault: the same text kept the program compiled with the old members of \s,
// \w or the old case flip.
TEST(SetExpression, SameTextRecompilesAfterASettingChanged) {
    Regex regex;
    regex.SetExpression("\\s");
    regex.SetSpaceChars("x");
    regex.SetExpression("\\s");
    EXPECT_TRUE(regex.Exec("x"));
    EXPECT_FALSE(regex.Exec(" "));

    regex.SetExpression("\\w+");
    regex.SetWordChars("abc0123456789");
    regex.SetExpression("\\w+");
    ASSERT_TRUE(regex.Exec("abc123"));
    EXPECT_EQ(regex.MatchLength(0), 6);

    int calls = 0;
    regex.SetModifier(ModifierI, true);
    regex.SetExpression("a");
    regex.SetCaseFlipFunction(CountingFlip, &calls);
    regex.SetExpression("a");
    EXPECT_EQ(calls, 256);
    EXPECT_FALSE(regex.Exec("A")) << "the new flip maps every character to itself";
}

TEST(SetExpression, FailedTextCompilesAndFailsAgain) {
    Regex regex;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ExpectRaised([&] { regex.SetExpression("(a"); }, 103,
                     "regex(comp): ParseReg Unmatched () (pos 2)", 2);
        EXPECT_EQ(regex.Expression(), "(a");
    }
    regex.SetExpression("(a)");
    EXPECT_TRUE(regex.Exec("a"));
}

TEST(SetExpression, TextEndsAtItsFirstNul) {
    Regex regex;
    regex.SetExpression("a\0b"s);
    EXPECT_EQ(regex.Expression(), "a");
    EXPECT_TRUE(regex.Exec("ba"));
    EXPECT_EQ(regex.MatchPosition(0), 2);
    EXPECT_EQ(regex.MatchLength(0), 1);

    // A text that starts with NUL compiles as the empty expression; setting the empty
    // text afterwards then finds it compiled already and leaves it searchable.
    regex.SetExpression("\0a"s);
    EXPECT_EQ(regex.Expression(), "");
    EXPECT_FALSE(regex.ProgramBytes().empty());
    regex.SetExpression("");
    EXPECT_FALSE(regex.Exec("a"));  // no first character: nothing is tried, no error
}

TEST(SetExpression, SearchesRefusedWithoutACompiledProgram) {
    struct Row {
        const char* Situation;
        void (*Prepare)(Regex&);
        int32_t Code;
        const char* Message;
    };
    const Row rows[] = {
        {"never set", [](Regex&) {}, 1003, "regex(exec): Not Assigned Expression Property"},
        {"set empty, never compiled", [](Regex& r) { r.SetExpression(""); }, 1003,
         "regex(exec): Not Assigned Expression Property"},
        {"syntax error after a program",
         [](Regex& r) {
             r.SetExpression("a");
             (void)Raised([&] { r.SetExpression("a{3,2}"); });
         },
         1003, "regex(exec): Not Assigned Expression Property"},
        {"set empty over a program",
         [](Regex& r) {
             r.SetExpression("a");
             r.SetExpression("");
         },
         1012, "regex(exec): Exec After Compilation Error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Situation);
        Regex regex;
        row.Prepare(regex);
        ExpectRaised([&] { regex.Exec("a"); }, row.Code, row.Message);
        ExpectRaised([&] { (void)regex.ExecFrom(1); }, row.Code, row.Message);
        ExpectRaised([&] { (void)regex.ReplaceAll("a", "b"); }, row.Code, row.Message);
    }
}

TEST(SetInputString, EngineSeesTheSubjectUpToItsFirstNul) {
    Regex regex;
    regex.SetExpression("c");
    regex.SetInputString("ab\0cd"s);
    EXPECT_EQ(regex.InputString(), "ab");
    EXPECT_FALSE(regex.ExecFrom(1));
    EXPECT_FALSE(regex.Exec("\0c"s));
}

// The buffer is reused for a subject of the same length; what it held before must
// not show through.
TEST(SetInputString, ReplacesTheWholeSubject) {
    Regex regex;
    const std::string subjects[] = {"abc", "xyz", "a\0c"s, "xyz", "", "q"};
    const char* expected[] = {"abc", "xyz", "a", "xyz", "", "q"};
    for (size_t i = 0; i < std::size(subjects); ++i) {
        regex.SetInputString(subjects[i]);
        EXPECT_EQ(regex.InputString(), expected[i]) << i;
    }
    regex.SetExpression("c");
    regex.SetInputString("abc");
    regex.SetInputString("a\0c"s);
    EXPECT_FALSE(regex.ExecFrom(1));
}

TEST(SetInputString, ClearsTheLastMatch) {
    Regex regex;
    regex.SetExpression("(a)");
    ASSERT_TRUE(regex.Exec("a"));
    EXPECT_EQ(regex.MatchPosition(1), 1);
    regex.SetInputString("a");
    for (int32_t n = 0; n < NSUBEXP; ++n) {
        EXPECT_EQ(regex.MatchPosition(n), -1) << n;
        EXPECT_EQ(regex.MatchLength(n), -1) << n;
    }
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");
}

TEST(MatchPosition, MinusOneWhereThereIsNoCapture) {
    Regex regex;
    for (const int32_t n : {-1, 0, 1, 14, 15}) {
        EXPECT_EQ(regex.MatchPosition(n), -1) << "fresh object, n = " << n;
        EXPECT_EQ(regex.MatchLength(n), -1) << "fresh object, n = " << n;
    }
    regex.SetExpression("x(a)|x(b)");
    ASSERT_TRUE(regex.Exec("zxb"));
    struct Row {
        int32_t N;
        int32_t Position;
        int32_t Length;
    };
    const Row rows[] = {{-1, -1, -1}, {0, 2, 2},    {1, -1, -1},  {2, 3, 1},
                        {3, -1, -1},  {14, -1, -1}, {15, -1, -1}, {INT32_MIN, -1, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(regex.MatchPosition(row.N), row.Position) << row.N;
        EXPECT_EQ(regex.MatchLength(row.N), row.Length) << row.N;
    }
    EXPECT_FALSE(regex.Exec("xc"));
    EXPECT_EQ(regex.MatchPosition(0), -1);
    EXPECT_EQ(regex.MatchLength(0), -1);
}

TEST(ExecNext, RaisesWithoutAPreviousMatch) {
    Regex fresh;
    ExpectRaised([&] { fresh.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");
    EXPECT_EQ(fresh.LastError(), 1007);

    Regex regex;
    regex.SetExpression("a");
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");
    regex.SetInputString("aa");
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");
    ASSERT_FALSE(regex.Exec("b"));
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");
}

// A search that tries a position clears the captures; one that tries none leaves them.
TEST(ExecNext, FailureClearsTheMatchOnlyAfterATry) {
    Regex regex;
    regex.SetExpression("a");
    ASSERT_TRUE(regex.Exec("ab"));
    EXPECT_FALSE(regex.ExecNext());  // no a after position 1: nothing is tried
    EXPECT_EQ(regex.MatchPosition(0), 1);
    EXPECT_FALSE(regex.ExecNext());
    EXPECT_EQ(regex.MatchPosition(0), 1);

    regex.SetExpression("ab");
    ASSERT_TRUE(regex.Exec("abac"));
    EXPECT_FALSE(regex.ExecNext());  // position 3 is tried and fails
    EXPECT_EQ(regex.MatchPosition(0), -1);
    EXPECT_EQ(regex.MatchLength(0), -1);
    ExpectRaised([&] { regex.ExecNext(); }, 1007, "regex(exec): ExecNext Without Exec[Pos]");

    // Ignoring case, a search looks for the whole literal; a first character alone
    // still counts as a position tried.
    regex.SetModifier(ModifierI, true);
    ASSERT_TRUE(regex.Exec("AB b"));
    EXPECT_FALSE(regex.ExecNext());
    EXPECT_EQ(regex.MatchPosition(0), 1);
    ASSERT_TRUE(regex.Exec("aB xA"));
    EXPECT_FALSE(regex.ExecNext());
    EXPECT_EQ(regex.MatchPosition(0), -1);
}

TEST(ExecFrom, Offsets) {
    Regex regex;
    regex.SetExpression("b");
    regex.SetInputString("abab");
    for (const int32_t offset : {0, -1, INT32_MIN}) {
        ExpectRaised([&] { (void)regex.ExecFrom(offset); }, 1006,
                     "regex(exec): Offset Must Be Greater Than 0");
    }
    EXPECT_TRUE(regex.ExecFrom(3));
    EXPECT_EQ(regex.MatchPosition(0), 4);
    EXPECT_TRUE(regex.ExecFrom(1));
    EXPECT_EQ(regex.MatchPosition(0), 2);
    // len + 1 and beyond: false, no error, and the last match stays.
    for (const int32_t offset : {5, 6, INT32_MAX}) {
        EXPECT_FALSE(regex.ExecFrom(offset)) << offset;
        EXPECT_EQ(regex.MatchPosition(0), 2) << offset;
    }
}

TEST(ExecFrom, ChecksRunInOrder) {
    Regex regex;
    ExpectRaised([&] { (void)regex.ExecFrom(0); }, 1003,
                 "regex(exec): Not Assigned Expression Property");
    regex.SetExpression("a");
    ExpectRaised([&] { (void)regex.ExecFrom(0); }, 1005, "regex(exec): No Input String Specified");
    regex.SetInputString("");
    ExpectRaised([&] { (void)regex.ExecFrom(0); }, 1006,
                 "regex(exec): Offset Must Be Greater Than 0");
    EXPECT_FALSE(regex.ExecFrom(2));
}

TEST(ReplaceAll, Examples) {
    struct Row {
        const char* Expression;
        std::string Input;
        std::string Replacement;
        std::string Result;
    };
    const Row rows[] = {
        {"b", "abcabc", "X", "aXcaXc"},
        {"x", "abc", "X", "abc"},
        {"^", "abc", ">", ">abc"},
        {"^", "", ">", ">"},
        {"$", "abc", "X", "abc"},  // never matches: no first character
        {"$", "", "X", ""},
        {"b", "ab\0b"s, "X", "aX\0b"s},  // bytes after the NUL are copied
        {"a", "\0a"s, "X", "\0a"s},
        {"a*", "baaac", "-", "b-c"},
        {"(ab)*", "aab", "X", "XaX"},  // the character after an empty match is kept
        {"a", "aaa", "", ""},
        {"b", "abc", "$1\\0&", "a$1\\0&c"},  // the replacement is taken literally
        {"\\d+", "a12b345", "#", "a#b#"},
        {"a|", "ab", "X", "Xb"},
        {"^a", "aaa", "X", "Xaa"},
    };
    for (const Row& row : rows) {
        Regex regex;
        regex.SetExpression(row.Expression);
        EXPECT_EQ(regex.ReplaceAll(row.Input, row.Replacement), row.Result) << row.Expression;
    }
}

TEST(ReplaceAll, ObjectIsReusable) {
    Regex regex;
    regex.SetExpression("o");
    EXPECT_EQ(regex.ReplaceAll("foo", "0"), "f00");
    EXPECT_EQ(regex.ReplaceAll("boot", "0"), "b00t");
    EXPECT_EQ(regex.InputString(), "boot");
    EXPECT_TRUE(regex.Exec("o"));
}

}  // namespace
}  // namespace regexpr
