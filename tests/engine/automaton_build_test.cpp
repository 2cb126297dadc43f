// tests/engine/automaton_build_test.cpp: the automaton built from a program: the UTF-8
// byte sequences of code point ranges, checked against the encoder on every code point,
// and which programs get a one-pass table for their groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/walk.hpp"
#include "regexpr/compiled.hpp"
#include "regexpr/compiler.hpp"
#include "regexpr/modifiers.hpp"
#include "regexpr/pattern.hpp"
#include "regexpr/utf8_sequences.hpp"

namespace regexpr::detail {
namespace {

bool SequenceTakes(const utf8::Sequence& sequence, const std::string& bytes) {
    if (static_cast<size_t>(sequence.Length) != bytes.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < sequence.Ranges[i].Low || b > sequence.Ranges[i].High) return false;
    }
    return true;
}

// Every code point of a range is taken by exactly one sequence, and every byte string a
// sequence takes is the form of a code point of the range: checked from the other side
// by decoding each corner of each sequence.
TEST(Utf8Sequences, CoverEachRangeExactly) {
    const std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0x00, 0x7F},       {0x80, 0x7FF},    {0x800, 0xFFFF},  {0x10000, 0x10FFFF},
        {0x41, 0x3A9},      {0x7F0, 0x810},   {0xD000, 0xE010}, {0xFFF0, 0x10010},
        {0x1F600, 0x1F64F}, {0xD800, 0xDFFF}, {0x0, 0x10FFFF},
    };
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(std::to_string(first) + "-" + std::to_string(last));
        std::vector<utf8::Sequence> sequences;
        utf8::AppendSequences(first, last, sequences);
        for (char32_t c = first; c <= last; ++c) {
            if (c >= utf8::SurrogateFirst && c <= utf8::SurrogateLast) continue;
            std::string bytes;
            utf8::Append(bytes, c);
            int taking = 0;
            for (const utf8::Sequence& sequence : sequences)
                taking += SequenceTakes(sequence, bytes);
            ASSERT_EQ(taking, 1) << "U+" << std::hex << static_cast<uint32_t>(c);
        }
        for (const utf8::Sequence& sequence : sequences) {
            for (const bool high : {false, true}) {
                std::string bytes;
                for (int i = 0; i < sequence.Length; ++i) {
                    const utf8::ByteRange range = sequence.Ranges[static_cast<size_t>(i)];
                    bytes += static_cast<char>(high ? range.High : range.Low);
                }
                char32_t c = 0;
                const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
                ASSERT_EQ(utf8::Decode(p, p + bytes.size(), c), sequence.Length);
                EXPECT_TRUE(c >= first && c <= last);
            }
        }
    }
}

std::unique_ptr<CompiledPattern> CompileExtended(std::string_view expression) {
    const PatternOptions options{};
    CompileSettings settings;
    settings.Syntax = Dialect::Extended;
    settings.Modifiers = ModifierBits(options);
    settings.SpaceChars = std::string(ExtendedSpaceChars);
    settings.WordChars = std::string(ExtendedWordChars);
    settings.CaseFlip = FlipAsciiCase;
    return Compile(expression, settings).Compiled;
}

TEST(OnePass, BuiltWhereEveryByteLeavesOneWay) {
    struct Case {
        const char* Expression;
        bool OnePass;
    };
    const Case cases[] = {
        {"(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2})", true},
        {"(\\w+)=(\\w+)", true},
        {"([a-f0-9]{8})-([a-f0-9]{4})", true},
        {"(a|b)*c", true},
        {"(a+)(b+)", true},
        {"(a|ab)c", false},   // a leaves two ways
        {"(a*)(a*)", false},  // so does each a
        {"(\\w+)\\s(\\w+)", true},
        {"(x)\\b", false},  // a condition on the way
        {"(.*)x", false},   // x is taken by both .* and x
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CompiledPattern> compiled = CompileExtended(c.Expression);
        ASSERT_NE(compiled, nullptr) << c.Expression;
        ASSERT_TRUE(compiled->Automata().Built) << c.Expression;
        EXPECT_EQ(compiled->Automata().Captures.Built, c.OnePass) << c.Expression;
    }
}

// The lead is tested byte by byte apart from the run: it must stop where a point has two
// ways on (bytes that lead to one point are one way), and before a byte after which a
// match may end, or a run would take a match that is not one, or miss one.
TEST(OnePass, LeadStopsWhereAPointHasTwoWaysOrAMatchEnds) {
    struct Case {
        const char* Expression;
        size_t Lead;
        const char* Walk;  // on "2024-03-05T12 ab=c abc acd x"
    };
    const Case cases[] = {
        {"(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2})", 12, "[0:0-13 1:0-4 2:5-7 3:8-10 4:11-13]"},
        {"(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2})(x)?", 12, "[0:0-13 1:0-4 2:5-7 3:8-10 4:11-13 5:-]"},
        {"(\\w)(\\w)=(\\w)", 3, "[0:14-18 1:14-15 2:15-16 3:17-18]"},
        {"(a)(b|c)(c|d)", 2, "[0:19-22 1:19-20 2:20-21 3:21-22] [0:23-26 1:23-24 2:24-25 3:25-26]"},
        {"(a)b?", 0, "[0:14-16 1:14-15] [0:19-21 1:19-20] [0:23-24 1:23-24]"},
        {"(x*)y", 0, ""},
    };
    const std::string_view subject = "2024-03-05T12 ab=c abc acd x";
    for (const Case& c : cases) {
        const std::unique_ptr<CompiledPattern> compiled = CompileExtended(c.Expression);
        ASSERT_NE(compiled, nullptr) << c.Expression;
        ASSERT_TRUE(compiled->Automata().Captures.Built) << c.Expression;
        EXPECT_EQ(compiled->Automata().Captures.LeadRows.size(), c.Lead) << c.Expression;
        // Subjects cut inside the lead, and the whole one, walk as the backtracker does.
        for (size_t length = 0; length <= subject.size(); ++length) {
            const std::string cut(subject.substr(0, length));
            PatternOptions backtracking;
            backtracking.Engine = MatchEngine::Backtracking;
            EXPECT_EQ(Walk(Pattern(c.Expression), cut),
                      Walk(Pattern(c.Expression, backtracking), cut))
                << c.Expression << " on \"" << cut << "\"";
        }
        EXPECT_EQ(Walk(Pattern(c.Expression), subject), c.Walk) << c.Expression;
    }
}

// A search of a program whose matches all take as many bytes finds the start that far
// before the end, without the backward DFA; one length wrong would misplace every match.
TEST(AutomatonBuild, FixedMatchLengths) {
    struct Case {
        const char* Expression;
        int64_t Length;  // -1: lengths differ
    };
    const Case cases[] = {
        {"abc", 3},         {"[0-9]{4}-[0-9]{2}", 7},
        {"(?i)timeout", 7}, {"ab|cd", 2},
        {"a(b|c)d", 3},     {"x{3}", 3},
        {"\\w", 1},         {"a\\b", 1},
        {"$", 0},           {"\xC3\xA9", 2},
        {"a|bc", -1},       {"a*", -1},
        {"(ab|cd)*", -1},   {".", -1},
        {"[^a]", -1},       {"(a?)*", -1},
        {"x++", -1},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CompiledPattern> compiled = CompileExtended(c.Expression);
        ASSERT_NE(compiled, nullptr) << c.Expression;
        EXPECT_EQ(compiled->Automata().MatchLength, c.Length) << c.Expression;
    }
}

// The listing pins how nodes become instructions: each node's entry first, in the
// order of the program, then the tests and splits its item needs.
TEST(AutomatonListing, ShowsTheConstruction) {
    struct Case {
        const char* Expression;
        const char* Listing;
    };
    const Case cases[] = {
        {"ab|c",
         "start 0\n0: split -> 1, 2\n1: jump -> 6\n2: jump -> 3\n3: jump -> 7\n4: match\n"
         "5: bytes [b] -> 4\n6: bytes [a] -> 5\n7: bytes [c] -> 4\n"},
        // A pass that takes nothing goes on to the loop's way out.
        {"(a?)*",
         "start 0\n0: jump -> 1\n1: split -> 2, 7\n2: save 2 -> 3\n3: jump -> 4\n4: jump -> 11\n"
         "5: save 3 -> 6\n6: loop 0 -> 1, empty -> 8\n7: jump -> 8\n8: jump -> 9\n9: match\n"
         "10: bytes [a] -> 5\n11: split -> 10, 5\n"},
        // The possessive repeat: the longest run, then no further x; the atomic group's
        // own body is never entered.
        {"x++",
         "start 0\n0: jump -> 1\n1: jump -> 8\n2: jump -> 11\n3: fail\n4: match\n"
         "5: assert not-followed-by [x] -> 4\n6: split -> 7, 5\n7: bytes [x] -> 6\n"
         "8: bytes [x] -> 6\n9: split -> 10, 3\n10: bytes [x] -> 9\n11: bytes [x] -> 9\n"},
        {"(a)\\1", "(no automaton)\n"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CompiledPattern> compiled = CompileExtended(c.Expression);
        ASSERT_NE(compiled, nullptr) << c.Expression;
        EXPECT_EQ(nfa::ListAutomaton(compiled->Automata()), c.Listing) << c.Expression;
    }
}

}  // namespace
}  // namespace regexpr::detail
