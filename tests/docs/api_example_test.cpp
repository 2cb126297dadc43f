// tests/docs/api_example_test.cpp: the first program shown in docs/api.md is
// examples/embed/main.cpp, which scripts/test.d/40-embed builds and runs, so the
// document shows code that compiles and does what it says.
#include <gtest/gtest.h>

#include <string>

#include "doc_examples.hpp"

namespace doc_test {
namespace {

// The text of the first ```cpp block, or an empty string.
std::string FirstCppBlock(const std::string& markdown) {
    constexpr std::string_view Fence = "```cpp\n";
    const size_t open = markdown.find(Fence);
    if (open == std::string::npos) return {};
    const size_t begin = open + Fence.size();
    const size_t close = markdown.find("\n```", begin - 1);
    if (close == std::string::npos) return {};
    return markdown.substr(begin, close + 1 - begin);
}

TEST(ApiDocument, FirstProgramIsTheEmbedExample) {
    const std::string program = ReadDocument(REGEXPR_EMBED_MAIN);
    ASSERT_FALSE(program.empty()) << REGEXPR_EMBED_MAIN;
    EXPECT_EQ(FirstCppBlock(ReadDocument(REGEXPR_API_DOC)), program);
}

}  // namespace
}  // namespace doc_test
