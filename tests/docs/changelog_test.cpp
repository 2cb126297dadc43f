// tests/docs/changelog_test.cpp: CHANGELOG.md and the project's version move
// together: its newest release section is the version CMake builds and packages.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "doc_examples.hpp"

namespace doc_test {
namespace {

// The version of the first release heading, "## [1.2.3] - 2026-12-16"; the
// [Unreleased] section above it, whose name starts with no digit, is passed over.
std::string NewestRelease(const std::string& changelog) {
    constexpr std::string_view Heading = "\n## [";
    for (size_t at = changelog.find(Heading); at != std::string::npos;
         at = changelog.find(Heading, at + 1)) {
        const size_t begin = at + Heading.size();
        const size_t end = changelog.find("] - ", begin);
        if (begin < changelog.size() &&
            std::isdigit(static_cast<unsigned char>(changelog[begin])) &&
            end != std::string::npos && changelog.find('\n', begin) > end) {
            return changelog.substr(begin, end - begin);
        }
    }
    return {};
}

TEST(Changelog, NewestReleaseIsTheProjectVersion) {
    const std::string changelog = ReadDocument(REGEXPR_CHANGELOG);
    ASSERT_FALSE(changelog.empty()) << REGEXPR_CHANGELOG;
    EXPECT_EQ(NewestRelease(changelog), REGEXPR_PROJECT_VERSION);
}

}  // namespace
}  // namespace doc_test
