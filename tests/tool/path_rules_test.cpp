// tests/tool/path_rules_test.cpp: the directory part of the executable's path in
// both forms, and the two file paths built from it.
#include <gtest/gtest.h>

#include <string>

#include "tool/path_rules.hpp"

namespace mirev {
namespace {

struct DirectoryCase {
    std::string Path;
    std::string Expected;
};

TEST(PosixDirectoryPart, TakesTheTextBeforeTheLastSlash) {
    const DirectoryCase cases[] = {
        {"/opt/app/mirev-local", "/opt/app"},
        {"/mirev-local", "/"},  // the root keeps its slash
        {"/opt/app/", "/opt/app"},
        {"relative/x", "relative"},
        {"x", ""},
        {"//x", "//"},  // a slash after a slash is kept, as after a drive
        {"/a//x", "/a//"},
    };
    for (const auto& c : cases) EXPECT_EQ(PosixDirectoryPart(c.Path), c.Expected) << c.Path;
}

TEST(WindowsDirectoryPart, BackslashAndColonEndTheDirectory) {
    const DirectoryCase cases[] = {
        {R"(C:\tools\x.exe)", R"(C:\tools)"},
        {R"(C:\x.exe)", R"(C:\)"},  // a drive root keeps its backslash
        {R"(\\host\share\x.exe)", R"(\\host\share)"},
        {R"(C:\Tools\App\x.exe)", R"(C:\Tools\App)"},
        {R"(C:x.exe)", "C:"},         // a colon is kept itself
        {R"(\x.exe)", R"(\)"},        // a backslash at position 1 is kept
        {R"(C:\\x.exe)", R"(C:\\)"},  // a backslash after a backslash is kept
        {R"(C:\a/b.exe)", R"(C:\)"},  // '/' is an ordinary character here
        {"x.exe", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowsDirectoryPart(c.Path), c.Expected) << c.Path;
}

// Lead bytes of Shift-JIS (code page 932), whose second bytes include 0x5C '\'.
bool IsShiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

TEST(WindowsDirectoryPart, DoubleByteTrailIsNoSeparator) {
    // "\x95\x5C" is one double-byte character whose second byte is '\'.
    const DirectoryCase withLeadBytes[] = {
        // The last real backslash follows the character: it is dropped, where a
        // single-byte reading sees "\\" and keeps it.
        {"C:\\\x95\x5C\\x.exe", "C:\\\x95\x5C"},
        // The trail byte is not the last separator; the drive root is.
        {"C:\\\x95\x5Cx.exe", "C:\\"},
        // A lead byte at the very end has no second byte.
        {"C:\\d\\\x95", "C:\\d"},
    };
    for (const auto& c : withLeadBytes) {
        EXPECT_EQ(WindowsDirectoryPart(c.Path, IsShiftJisLeadByte), c.Expected) << c.Path;
    }
    // The same bytes under a single-byte code page.
    EXPECT_EQ(WindowsDirectoryPart("C:\\\x95\x5C\\x.exe"), "C:\\\x95\x5C\\");
    EXPECT_EQ(WindowsDirectoryPart("C:\\\x95\x5Cx.exe"), "C:\\\x95");
}

TEST(FilePaths, OneSeparatorIsAlwaysInserted) {
    EXPECT_EQ(TemplatePath("/opt/app", '/'), "/opt/app/mirev_local_template.zvk");
    EXPECT_EQ(OutputPath("/opt/app", '/'), "/opt/app/config/mirev_local.zvk");
    EXPECT_EQ(TemplatePath("/", '/'), "//mirev_local_template.zvk");
    EXPECT_EQ(OutputPath("/", '/'), "//config/mirev_local.zvk");
    EXPECT_EQ(TemplatePath(R"(C:\)", '\\'), R"(C:\\mirev_local_template.zvk)");
    EXPECT_EQ(OutputPath(R"(C:\)", '\\'), R"(C:\\config\mirev_local.zvk)");
    EXPECT_EQ(OutputPath(R"(C:\Tools\App)", '\\'), R"(C:\Tools\App\config\mirev_local.zvk)");
}

}  // namespace
}  // namespace mirev
