// bench/log_corpus_test.cpp: the generated inputs of the groups table: the log corpus
// holds what its rows search for, and the word lists are the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "groups.hpp"
#include "log_corpus.hpp"
#include "word_list.hpp"

namespace bench {
namespace {

// Only the first and last lines can become messages: the second holds quotes and a backslash, the
// third bytes above 0x7E, the fourth is empty. Lines therefore alternate between two messages,
// starting with the first.
constexpr std::string_view Text =
    "The GNU General Public License is a free, copyleft license.\n"
    "It says \"free\" as in freedom, with a back\\slash.\n"
    "\xC3\xA9t\xC3\xA9 is not ASCII and is left out.\n"
    "\n"
    "THIS SOFTWARE IS PROVIDED WITHOUT WARRANTY.\n";

constexpr size_t SmallCorpus = 64 * 1024;

TEST(LogCorpus, IsExactlyTheSizeAskedAndTheSameForTheSameSeed) {
    // Size 0 never enters the generating loop, and size 1 cuts the first record after one byte.
    for (const size_t bytes : {size_t{0}, size_t{1}, size_t{1000}, SmallCorpus}) {
        const std::string corpus = MakeLogCorpus(Text, bytes, 25);
        EXPECT_EQ(corpus.size(), bytes);
        EXPECT_EQ(corpus, MakeLogCorpus(Text, bytes, 25));
    }
    EXPECT_NE(MakeLogCorpus(Text, SmallCorpus, 25), MakeLogCorpus(Text, SmallCorpus, 26));
}

// Every record carries the shapes of the log rows; every other line is a message line
// of the text, indented; nothing is outside ASCII, so the UTF-8 rows read valid text.
TEST(LogCorpus, RecordsHoldEveryShapeTheRowsSearchFor) {
    const std::string corpus = MakeLogCorpus(Text, SmallCorpus, 25);
    EXPECT_TRUE(std::ranges::all_of(corpus, [](char c) {
        return c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c < 0x7F);
    }));
    // Group 1 is the milliseconds, group 2 the zone and group 3 the timeout note; the loop below
    // reads them by these numbers.
    const std::regex record(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3})?(Z|[+-]\d{2}:\d{2}) [A-Z]+ )"
        R"(req=[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12} )"
        R"(client=\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3} user=\w+ action=\w+ status=\d+ )"
        R"(latency_ms=\d+( Timeout after retry)? msg="[^"\\]+"$)");
    // The corpus is cut at a byte count, so its last line may be partial and would fail the
    // pattern; everything from the last line feed on is dropped.
    std::istringstream lines(corpus.substr(0, corpus.rfind('\n')));
    std::set<std::string> zones;
    size_t records = 0, continuations = 0, withoutMilliseconds = 0, timeouts = 0;
    for (std::string line; std::getline(lines, line);) {
        // A record starts with the digits of its year, so four leading spaces can only mean a
        // continuation line.
        if (line.starts_with("    ")) {
            ++continuations;
            EXPECT_EQ(line.find_first_of("\"\\"), std::string::npos) << line;
            continue;
        }
        ++records;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, record)) << line;
        withoutMilliseconds += !m[1].matched;
        zones.insert(m[2]);
        timeouts += m[3].matched;
    }
    EXPECT_GT(continuations, 0u);
    // Every fourth line is a continuation and follows three records, so k continuations come with
    // at least 3k records.
    EXPECT_GT(records, 2 * continuations);
    EXPECT_GT(withoutMilliseconds, 0u);
    EXPECT_GT(timeouts, 0u);
    EXPECT_TRUE(zones.contains("Z"));
    EXPECT_GT(zones.size(), 1u);
    EXPECT_NE(corpus.find("msg=\"The GNU General Public License"), std::string::npos);
    // A line with a non-ASCII byte is dropped whole, so even its ASCII tail must be absent.
    EXPECT_EQ(corpus.find("ASCII and is left out"), std::string::npos);
}

TEST(LogCorpus, TextWithoutAnAsciiLineStillGivesRecords) {
    // Neither line qualifies, so one stock message is used; an empty message list would make the
    // generator take a remainder by zero.
    const std::string corpus = MakeLogCorpus("\xFF\xFE\n\n", 4096, 1);
    EXPECT_EQ(corpus.size(), 4096u);
    EXPECT_NE(corpus.find("req="), std::string::npos);
}

TEST(WordList, DistinctDeterministicAndMixingTextWordsWithMadeUpOnes) {
    for (const size_t count : {size_t{1}, size_t{2}, size_t{500}, size_t{1000}}) {
        const std::vector<std::string> words = DrawWords(count);
        ASSERT_EQ(words.size(), count);
        EXPECT_EQ(words, DrawWords(count));
        // A set drops duplicates, so its size equals count only when all words differ.
        EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), count);
        for (const std::string& w : words) {
            EXPECT_FALSE(w.empty());
            EXPECT_TRUE(std::ranges::all_of(w, [](char c) { return c >= 'a' && c <= 'z'; })) << w;
        }
    }
    const std::vector<std::string> words = DrawWords(1000);
    EXPECT_EQ(words[0], "license");
    EXPECT_NE(std::ranges::find(words, "timeout"), words.end());
    // A shorter list is the start of a longer one: the rows of one size share words.
    const std::vector<std::string> fewer = DrawWords(10);
    // This form of std::equal doesn't check the second range's end; it relies on words being the
    // longer list.
    EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), words.begin()));
}

TEST(WordList, JoinsWithBarsOnly) {
    EXPECT_EQ(JoinAlternation({}), "");
    EXPECT_EQ(JoinAlternation({"one"}), "one");
    EXPECT_EQ(JoinAlternation({"one", "two", "three"}), "one|two|three");
}

TEST(StepOverCharacter, StepsAByteOrAWholeUtf8Character) {
    const std::string_view text = "a\xC3\xA9z\xF0\x9F\x98\x80";
    struct Case {
        size_t At;
        bool Utf8;
        size_t Step;
    };
    // The character at 1 takes two bytes and the one at 4 takes four. Offset 8 is the end of the
    // text, where a step of 1 carries a walk past the end and so stops it.
    for (const Case c : {Case{0, true, 1}, Case{1, true, 2}, Case{1, false, 1}, Case{3, true, 1},
                         Case{4, true, 4}, Case{4, false, 1}, Case{8, true, 1}}) {
        EXPECT_EQ(StepOverCharacter(text, c.At, c.Utf8), c.Step) << c.At << " " << c.Utf8;
    }
}

}  // namespace
}  // namespace bench
