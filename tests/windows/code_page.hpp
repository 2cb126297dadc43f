// tests/windows/code_page.hpp: exports AnsiCodePage<N>, a fixture for tests
// that hold only under the ANSI code page N. Under another code page they are
// skipped, unless REGEXPR_EXPECTED_ANSI_CODE_PAGE (set by wine-run) names N:
// then the run was meant to have it, and the test fails.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace mirev::test {

template <UINT CodePage>
class AnsiCodePage : public ::testing::Test {
  protected:
    void SetUp() override {
        const UINT active = GetACP();
        if (active == CodePage) return;
        const char* expected = std::getenv("REGEXPR_EXPECTED_ANSI_CODE_PAGE");
        if (expected != nullptr && std::to_string(CodePage) == expected) {
            FAIL() << "the run expects ANSI code page " << CodePage << " but has " << active;
        }
        GTEST_SKIP() << "ANSI code page " << active << ", not " << CodePage;
    }
};

// Cyrillic, the tool's home code page.
using AnsiCodePage1251 = AnsiCodePage<1251>;
// Japanese (Shift-JIS), a double-byte code page whose second bytes include '\'.
using AnsiCodePage932 = AnsiCodePage<932>;

}  // namespace mirev::test
