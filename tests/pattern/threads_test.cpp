// tests/pattern/threads_test.cpp: one Pattern shared by eight threads, and copies of it,
// on mixed searches, FindAll walks, replaces and substitutions; every result must
// equal what one thread computed alone. scripts/test runs it under ThreadSanitizer too.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace regexpr
