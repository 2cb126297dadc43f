// tests/docs/changelog_test.cpp: CHANGELOG.md and the project's version move
// together: its newest release section is the version CMake builds and packages.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "doc_examples.hpp"

namespace doc_test {
namespace {

TEST(Changelog, NewestReleaseIsTheProjectVersion) {
    const std::string changelog = ReadDocument(REGEXPR_CHANGELOG);
    ASSERT_FALSE(changelog.empty()) << REGEXPR_CHANGELOG;
    // "## [1.2.3] - 2026-12-16"; the [Unreleased] section above it has no number.
    const std::regex release(R"(\n## \[(\d+\.\d+\.\d+)\] - \d{4}-\d{2}-\d{2}\n)");
    std::smatch newest;
    ASSERT_TRUE(std::regex_search(changelog, newest, release)) << "no release section";
    EXPECT_EQ(newest[1].str(), REGEXPR_PROJECT_VERSION);
}

}  // namespace
}  // namespace doc_test
