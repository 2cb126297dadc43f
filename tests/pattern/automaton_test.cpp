// tests/pattern/automaton_test.cpp: which programs the automata take, and the cases where
// the DFA must decide a condition from the bytes around a position (ends, a final line
// feed, line starts, word boundaries) or the classic dialect's start rule: every engine
// walks them as the backtracking matcher does, with the walks PCRE2 gives.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pattern/walk.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

TEST(Automata, TakeWhatHasNoBackReferenceLookAroundOrAtomicGroup) {
    struct Case {
        const char* Expression;
        Dialect Syntax;
        bool Taken;
    };
    const Case cases[] = {
        {"(ab|cd)*x", Dialect::Extended, true},
        {"(\\d{4})-(\\d{2})", Dialect::Extended, true},
        {"(*UCP)\\b\\w+\\b", Dialect::Extended, true},
        {"\\p{L}+", Dialect::Extended, true},
        {"a{2,300}", Dialect::Extended, true},
        {"(ab|cd)*x", Dialect::Classic, true},
        {"(a)\\1", Dialect::Extended, false},
        {"(a)\\1", Dialect::Classic, false},
        {"a(?=b)", Dialect::Extended, false},
        {"(?<!a)b", Dialect::Extended, false},
        {"(?>a|ab)c", Dialect::Extended, false},
        {"a++b", Dialect::Extended, true},  // the longest run, then no further a
        {"(?>[0-9]+)x", Dialect::Extended, true},
        {"a?+b", Dialect::Extended, false},
        {"(?>ab+)c", Dialect::Extended, false},
        {"(a*)*b", Dialect::Extended, true},       // a pass that takes nothing leaves the loop
        {"a{1,60000}", Dialect::Extended, false},  // too many copies to expand
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pattern(c.Expression, {.Syntax = c.Syntax}).Hints().Automata, c.Taken)
            << c.Expression;
    }
}

struct WalkCase {
    const char* Expression;
    PatternOptions Options;
    std::string_view Subject;
    const char* Expected;  // as Walk lists it
};

// Every engine and a cache too small to keep states give the same walk.
void ExpectSameWalks(const WalkCase& c) {
    for (const MatchEngine engine :
         {MatchEngine::Backtracking, MatchEngine::Auto, MatchEngine::Automata}) {
        for (const int64_t budget : {DefaultAutomatonBudget, int64_t{1}, int64_t{3000}}) {
            PatternOptions options = c.Options;
            options.Engine = engine;
            options.AutomatonBudget = budget;
            EXPECT_EQ(Walk(Pattern(c.Expression, options), c.Subject), c.Expected)
                << c.Expression << " on \"" << c.Subject << "\", engine "
                << static_cast<int>(engine) << ", budget " << budget;
        }
    }
}

TEST(Automata, DecideConditionsFromTheBytesAround) {
    const PatternOptions extended{};
    const PatternOptions multiline{.Multiline = true};
    const WalkCase cases[] = {
        // $ holds at the very end alone, \Z also before a line feed that ends the
        // subject: the DFA learns that a line feed is the last byte from its symbol.
        {"a$", extended, "a\n", ""},
        {"$", extended, "ab\n", "[0:3-3]"},
        {"a\\Z", extended, "xa\n", "[0:1-2]"},
        {"a\\Z", extended, "a\n\n", ""},
        {"\\Z", extended, "ab\n", "[0:2-2] [0:3-3]"},
        {"\\n\\Z", extended, "\n\n", "[0:0-1] [0:1-2]"},
        {"a\\z", extended, "a\n", ""},
        // Line starts and ends under m: not after a line feed that ends the subject.
        {"^b", multiline, "a\nb", "[0:2-3]"},
        {"^", multiline, "a\n", "[0:0-0]"},
        {"a$", multiline, "a\na", "[0:0-1] [0:2-3]"},
        {"^$", multiline, "\n\n", "[0:0-0] [0:1-1]"},
        // Word boundaries on both sides, at the ends too.
        {"\\bfoo\\b", extended, "foo foobar foo", "[0:0-3] [0:11-14]"},
        {"\\B\\w", extended, "ab c", "[0:1-2]"},
        {"\\b", extended, "a b", "[0:0-0] [0:1-1] [0:2-2] [0:3-3]"},
        // Leftmost-first: the earlier alternative wins even when a later one is longer.
        {"(a|ab)(c|bcd)(d*)", extended, "abcd", "[0:0-4 1:0-1 2:1-4 3:4-4]"},
        {"(a+?)(a*)", extended, "aaa", "[0:0-3 1:0-1 2:1-3]"},
        {"(a+?)b?", extended, "aab", "[0:0-1 1:0-1] [0:1-3 1:1-2]"},
        {"x*", extended, "ab", "[0:0-0] [0:1-1] [0:2-2]"},
        // Groups of the last pass of a loop, and a group that took no part.
        {"(?:(a)|(b))+", extended, "ab", "[0:0-2 1:0-1 2:1-2]"},
        {"(a)|(b)", extended, "b", "[0:0-1 1:- 2:0-1]"},
        // Every match ends at the end: found backward from there.
        {"\\d+$", extended, "a1 22", "[0:3-5]"},
        {"(?:\\b\\w+\\b\\s?)*$", extended, "ab cd!", "[0:6-6]"},
        {"(a|b)*\\z", extended, "xab", "[0:1-3 1:2-3] [0:3-3 1:-]"},
        // A possessive repeat keeps its longest run: nothing is given back to what follows.
        {"a*+a", extended, "aaa", ""},
        {"\\d++\\.", extended, "12.3", "[0:0-3]"},
        {"(x[^,]*+),", extended, "xab,xc", "[0:0-4 1:0-3]"},
        // A pass that takes nothing leaves its loop, and counts: the group keeps it.
        {"(a?)*b", extended, "b", "[0:0-1 1:0-0]"},
        {"(a|b?)+c", extended, "abc", "[0:0-3 1:2-2]"},
        {"(?:(x*)|y)*z", extended, "xxyz", "[0:0-4 1:3-3]"},
        // UTF-8: no match begins inside a character.
        {".", extended, "\xC3\xA9x", "[0:0-2] [0:2-3]"},
        {"\\x{E9}|\\xA9", extended, "\xC3\xA9", "[0:0-2]"},
    };
    for (const WalkCase& c : cases) ExpectSameWalks(c);
}

TEST(Automata, KeepTheClassicStartRule) {
    const PatternOptions classic{.Syntax = Dialect::Classic};
    const WalkCase cases[] = {
        // A match begins only where a first character stands, and never at the end.
        {"x*", classic, "abx", "[0:2-3]"},
        {"x*", classic, "", ""},
        {"a*b|c*", classic, "zzc", "[0:2-3]"},
        // An anchored program is tried at its start, the end included.
        {"^", classic, "", "[0:0-0]"},
        {"^x*", classic, "ab", "[0:0-0]"},
        // $ holds only at the very end, which itself is never tried.
        {"a$", classic, "a\n", ""},
        {"(\\w+\\s?)*$", classic, "ab cd!", ""},
        {"(\\w+\\s?)*$", classic, "ab cd", "[0:0-5 1:3-5]"},
        {"(ab|cd)*x", classic, "abcdx ax", "[0:0-5 1:2-4] [0:7-8 1:-]"},
    };
    for (const WalkCase& c : cases) ExpectSameWalks(c);
}

TEST(Automata, PassRunsOfBytesAtOnce) {
    const PatternOptions extended{};
    const PatternOptions bytes{.Utf8 = false};
    const WalkCase cases[] = {
        // A state that every byte but a few leads back to is passed to its next stop: the
        // closing quote, a line feed, the end of the subject.
        {"\"[^\"\n]*\"", extended, "x \"ab\" \"c\nd\" \"e", "[0:2-6] [0:11-14]"},
        {"\"[^\"\n]*\"", extended, "\"\"", "[0:0-2]"},
        // In a matching state each byte of the run ends the match anew.
        {"=[^\r\n]+", extended, "a=bc\nd=e\n", "[0:1-4] [0:6-8]"},
        {"=[^\r\n]+", extended, "=ab", "[0:0-3]"},
        // A state that every byte leads back to runs to the end of the subject, a final
        // line feed included.
        {"(?s)a.*", extended, "xab\ncd\n", "[0:1-7]"},
        {"a.*\\Z", extended, "ab\n", "[0:0-2]"},
        // Bytes from 0x80 up stop a run in UTF-8 mode, where they begin characters, and
        // pass through it over bytes.
        {"\"[^\"]*\"", extended, "\"\xC3\xA9\xE2\x82\xAC\" \"\"", "[0:0-7] [0:8-10]"},
        {"\"[^\"]*\"", bytes, "\"\xC3\xA9\xE2\x82\xAC\" \"\"", "[0:0-7] [0:8-10]"},
        // A run that has lower priority than what its stop begins.
        {"(a[^;]*);|a", extended, "a12;a3", "[0:0-4 1:0-3] [0:4-5 1:-]"},
    };
    for (const WalkCase& c : cases) ExpectSameWalks(c);
}

TEST(Automata, TryEachCandidateAnchored) {
    const PatternOptions extended{};
    const PatternOptions classic{.Syntax = Dialect::Classic};
    const std::string longRun = std::string(1000, 'a') + "ab";
    const WalkCase cases[] = {
        // The first candidate that matches holds the leftmost match; a failed try passes
        // the whole leading run.
        {"\\w+=\\w+", extended, "ab cd=ef gh=", "[0:3-8]"},
        {"(\\w+)=(\\w+)", extended, "x= ab=cd=e", "[0:3-8 1:3-5 2:6-8]"},
        {"\"([^\"]*)\"", extended, "\"ab\" x \"cd", "[0:0-4 1:1-3]"},
        {"foo\\d", extended, "foo foo1 fo", "[0:4-8]"},
        {"foo\\d", classic, "foo foo1", "[0:4-8]"},
        // A match that is the plan's literal is where the literal stands; not under a
        // condition, which the literal alone does not decide.
        {"ab", extended, "xabab a", "[0:1-3] [0:3-5]"},
        {"ab", classic, "aab", "[0:1-3]"},
        {"ab\\b", extended, "abc ab", "[0:4-6]"},
        {"\xC3\xA9", extended, "\xC3\xA9\xC3\xA9", "[0:0-2] [0:2-4]"},
        {"(ab|cd)x", classic, "ab cdx", "[0:3-6 1:3-5]"},
        // Tries that read far past the next candidates give way to the forward DFA,
        // which finds what they would have.
        {"a[^;]*;|ab", extended, longRun, "[0:1000-1002]"},
        {"(a)[^;]*;|(a)b", extended, longRun, "[0:1000-1002 1:- 2:1000-1001]"},
        {"a[^;]*;", extended, std::string_view(longRun).substr(0, 1000), ""},
    };
    for (const WalkCase& c : cases) ExpectSameWalks(c);
}

TEST(Automata, TryOnlyBeforeTheStopsOfALeadingRun) {
    const PatternOptions extended{};
    std::string pairs;
    for (int i = 0; i < 600; ++i) pairs += "a=";
    const std::string unclosed = pairs + ";b=!";
    const WalkCase cases[] = {
        // A search that starts inside a stretch starts its try there.
        {"\\w+=\\w", extended, "ab=cd=e", "[0:0-4] [0:4-7]"},
        {"\\w+=\\w+", extended, "ab=cd=ef", "[0:0-5]"},
        {"(\\w+)[=:](\\w)", extended, "a b:c d=e", "[0:2-5 1:2-3 2:4-5] [0:6-9 1:6-7 2:8-9]"},
        // A line feed that ends the subject stops the stretch as any other does.
        {"\\w+\\n", extended, "ab\n", "[0:0-3]"},
        {"[a-z]+\\n", extended, "x\nab\n", "[0:0-2] [0:2-5]"},
        // Bytes that are no part of the stretch come before it.
        {"\\w+=", extended, "\xC3\xA9=ab=", "[0:3-6]"},
        // Tries that read to the end each time give way to the forward DFA.
        {"\\w+=[^;!]*!", extended, unclosed, "[0:1201-1204]"},
        {"\\w+=[^;!]*!", extended, pairs, ""},
    };
    for (const WalkCase& c : cases) ExpectSameWalks(c);
}

}  // namespace
}  // namespace regexpr
