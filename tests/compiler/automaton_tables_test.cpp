// tests/compiler/automaton_tables_test.cpp: the tables the compiler derives for the
// automaton and for sets of code points, checked against their plain definitions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "regexpr/code_point_set.hpp"
#include "regexpr/compiler.hpp"
#include "regexpr/modifiers.hpp"

namespace regexpr::testing {
namespace {

using detail::CodePointSet;
using detail::nfa::Automaton;
using detail::nfa::Op;

// Expressions whose automata hold splits whose ways agree, byte sets at both ends of
// the byte range, UTF-8 tries and loops.
constexpr std::string_view Expressions[] = {
    "a|a",           "(a|)b",         "[\\x00-\\x7F]+x", "[^\\xFF]|\\xFF", "\\w+ *= *[^\\r\\n]+",
    "\"[^\"\\n]*\"", "(?i)copyright", "[a-z]{2,4}\\d?",  "(\\w+\\s)+\\d",  "(?:ab|cd)*x|y",
};

// Compiles with the character lists of the Extended dialect and its default modifiers. Only the
// compiled pattern is handed over and the rest of the result is dropped, so callers check the
// pointer for null before using it.
std::unique_ptr<detail::CompiledPattern> CompileExtended(std::string_view expression) {
    // Serves only to derive the modifier bits; the request below names its dialect again, and the
    // two must agree.
    const PatternOptions options{.Syntax = Dialect::Extended};
    detail::CompileResult result =
        detail::Compile(expression, {.Syntax = Dialect::Extended,
                                     .Modifiers = detail::ModifierBits(options),
                                     .SpaceChars = std::string(ExtendedSpaceChars),
                                     .WordChars = std::string(ExtendedWordChars),
                                     .CaseFlip = FlipAsciiCase});
    // The move is needed because a member of a local is not moved implicitly on return, and a
    // unique_ptr cannot be copied.
    return std::move(result.Compiled);
}

// The sources of every edge into `to`, as the instructions say, in order, each once.
std::vector<uint32_t> EdgesInto(const Automaton& a, uint32_t to, bool byByte) {
    std::vector<uint32_t> from;
    for (uint32_t pc = 0; pc < a.Code.size(); ++pc) {
        const detail::nfa::Instruction& i = a.Code[pc];
        const bool takes = i.Kind == Op::Bytes;
        // Next is read as an edge only for these kinds; an instruction of another kind is skipped
        // whatever its Next holds.
        const bool leads = i.Kind == Op::Bytes || i.Kind == Op::Jump || i.Kind == Op::Save ||
                           i.Kind == Op::Assert || i.Kind == Op::Split;
        if (!leads || takes != byByte) continue;
        // One condition covers both ways of a split, so a split whose Next and Alt are both `to`
        // is pushed once.
        if (i.Next == to || (i.Kind == Op::Split && i.Alt == to)) from.push_back(pc);
    }
    return from;
}

// The lists lie end to end in one array: those of `to` start at index From[to] and stop before
// From[to + 1]. Offsets 3 and 5 mean entries 3 and 4, and equal offsets mean no predecessor.
// Comparing whole vectors also checks order and repeats.
TEST(AutomatonTables, PredecessorListsHoldEachEdgeOnceInOrder) {
    for (const std::string_view expression : Expressions) {
        const auto compiled = CompileExtended(expression);
        ASSERT_NE(compiled, nullptr) << expression;
        const Automaton& a = compiled->Automata();
        ASSERT_TRUE(a.Built) << expression;
        // There is one offset more than there are instructions because the last list needs an end;
        // this is asserted before the loop reads From[to + 1].
        ASSERT_EQ(a.EmptyFrom.size(), a.Code.size() + 1);
        ASSERT_EQ(a.ByteFrom.size(), a.Code.size() + 1);
        for (uint32_t to = 0; to < a.Code.size(); ++to) {
            const std::vector<uint32_t> empty(a.EmptyPredecessors.begin() + a.EmptyFrom[to],
                                              a.EmptyPredecessors.begin() + a.EmptyFrom[to + 1]);
            const std::vector<uint32_t> bytes(a.BytePredecessors.begin() + a.ByteFrom[to],
                                              a.BytePredecessors.begin() + a.ByteFrom[to + 1]);
            EXPECT_EQ(empty, EdgesInto(a, to, false)) << expression << " at " << to;
            EXPECT_EQ(bytes, EdgesInto(a, to, true)) << expression << " at " << to;
        }
    }
}

TEST(AutomatonTables, NoByteClassMixesBytesAnInstructionTellsApart) {
    for (const std::string_view expression : Expressions) {
        const auto compiled = CompileExtended(expression);
        ASSERT_NE(compiled, nullptr) << expression;
        const Automaton& a = compiled->Automata();
        // Comparing neighbours is enough: a class number either stays or rises by one, so a class
        // is one unbroken run of bytes, and answers that agree from byte to byte agree over the
        // whole run.
        for (int c = 1; c < 256; ++c) {
            if (a.ByteClass[c] != a.ByteClass[c - 1]) {
                EXPECT_EQ(a.ByteClass[c], a.ByteClass[c - 1] + 1) << expression;
                continue;
            }
            for (const detail::nfa::Instruction& i : a.Code) {
                if (i.Kind != Op::Bytes) continue;
                EXPECT_EQ(i.Takes(static_cast<uint8_t>(c), a.Sets),
                          i.Takes(static_cast<uint8_t>(c - 1), a.Sets))
                    << expression << " byte " << c;
            }
        }
        // The numbers never fall, so byte 255 has the highest, and the count is one more than
        // that.
        EXPECT_EQ(a.ByteClasses, a.ByteClass[255] + 1u) << expression;
    }
}

TEST(CodePointSetBytes, AddBytesEqualsEachByteAdded) {
    // The explicit length 4 keeps the NUL bytes; without it the string that begins with 00 would
    // be empty.
    const std::string cases[] = {
        "",
        "zyxabc",
        "aabbcc",
        std::string(ExtendedWordChars),
        std::string(ExtendedSpaceChars),
        std::string("\x00\xFF\x7F\x80", 4),
        std::string("\xFE\xFF\x01\x00", 4),
    };
    for (const std::string& bytes : cases) {
        CodePointSet runs;
        runs.AddBytes(bytes);
        CodePointSet single;
        // Where char is signed, the byte FF is -1; the cast makes it 255 before it becomes a code
        // point.
        for (const char b : bytes) single.Add(static_cast<uint8_t>(b));
        const auto got = runs.Members();
        const auto want = single.Members();
        // Stops the test when the sizes differ, because the loop indexes both lists by the size of
        // the first.
        ASSERT_EQ(got.size(), want.size()) << bytes;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].First, want[i].First) << bytes;
            EXPECT_EQ(got[i].Last, want[i].Last) << bytes;
        }
    }
}

}  // namespace
}  // namespace regexpr::testing
