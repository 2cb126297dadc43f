// tests/pattern/threads_test.cpp: one Pattern shared by eight threads, and copies of it,
// on mixed searches, FindAll walks, replaces and substitutions; every result must
// equal what one thread computed alone. scripts/test runs it under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "regexpr/pattern.hpp"

namespace regexpr {
namespace {

constexpr int Threads = 8;
constexpr int Rounds = 12;

// Subjects of several sizes, so that threads are at different points of a search.
std::vector<std::string> Subjects() {
    std::vector<std::string> subjects;
    uint32_t state = 12345;
    for (int i = 0; i < 24; ++i) {
        std::string subject;
        const int length = 10 + i * 37;
        for (int k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            subject += "ab=c1 2x\n"[(state >> 16) % 9];
        }
        subjects.push_back(subject);
    }
    return subjects;
}

// Everything one pass computes, as one comparable text.
std::string Work(const Pattern& pattern, const std::vector<std::string>& subjects) {
    std::string out;
    SearchCache cache;
    for (const std::string& subject : subjects) {
        for (const Match& match : pattern.FindAll(subject)) {
            out += std::to_string(match.Start()) + "-" + std::to_string(match.End());
            for (int n = 1; n <= match.GroupCount(); ++n)
                out += "|" + std::string(match.Group(n).value_or("-"));
            out += ' ';
        }
        if (const auto match = pattern.Search(subject, subject.size() / 2, cache)) {
            out += "@" + std::to_string(match->Start());
        }
        out += pattern.ReplaceAll(subject, "<>");
        out += pattern.Substitute(subject, "[$1]");
        out += '\n';
    }
    return out;
}

TEST(SharedPattern, EightThreadsGetTheSingleThreadedResults) {
    const std::vector<std::string> subjects = Subjects();
    const Pattern shared("(\\w+)=(\\d+)|(x)(a|b)*");
    const std::string expected = Work(shared, subjects);
    ASSERT_GT(expected.size(), subjects.size() * 10);

    std::vector<std::string> results(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Half of the threads use the shared object, half their own copies.
            const Pattern copy = shared;
            const Pattern& pattern = t % 2 == 0 ? shared : copy;
            for (int round = 0; round < Rounds; ++round) {
                std::string result = Work(pattern, subjects);
                if (result != expected) {
                    results[static_cast<size_t>(t)] = "round " + std::to_string(round) + " differs";
                    return;
                }
            }
            results[static_cast<size_t>(t)] = "ok";
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(results[static_cast<size_t>(t)], "ok") << "thread " << t;
}

// The first searches of a pattern whose plan builds its set of words on first use run
// on eight threads at once: each builds the set or takes the one another published, and
// all find what a pattern searched on one thread finds.
TEST(SharedPattern, FirstSearchesOnEightThreadsBuildOneWordSet) {
    // A group, which Work's substitution refers to, around the alternation.
    std::string words = "(";
    for (int i = 0; i < 200; ++i) {
        if (i > 0) words += '|';
        words += static_cast<char>('a' + i % 26) + std::to_string(i * 7) + "x";
    }
    words += ')';
    const std::vector<std::string> subjects = {"a0x b7x c14x", "xd21xe28x", "z1x b7", ""};
    const std::string expected = Work(Pattern(words), subjects);
    ASSERT_NE(expected.find("0-3"), std::string::npos);
    for (int round = 0; round < Rounds; ++round) {
        const Pattern shared(words);
        std::atomic<int> ready{0};
        std::vector<std::string> results(Threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                // Every thread waits for the others, so that their first searches meet.
                ready.fetch_add(1);
                while (ready.load() < Threads) std::this_thread::yield();
                results[static_cast<size_t>(t)] = Work(shared, subjects);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < Threads; ++t)
            EXPECT_EQ(results[static_cast<size_t>(t)], expected)
                << "round " << round << ", thread " << t;
    }
}

}  // namespace
}  // namespace regexpr
