// tests/windows/directory_part_test.cpp: the Windows platform layer takes the
// executable's folder with the system's lead-byte test (IsDBCSLeadByte) in the
// ANSI code page; exports nothing. The same bytes give another folder under a
// double-byte code page than under a single-byte one.
#include <string>

#include "tests/windows/code_page.hpp"
#include "tool/platform.hpp"

namespace mirev::test {
namespace {

struct Row {
    std::string Path;
    std::string UnderShiftJis;  // code page 932
    std::string UnderCyrillic;  // code page 1251
};

// 0x95 0x5C is one Shift-JIS character (a kanji) whose second byte is '\';
// under 1251 they are two characters, the second a backslash.
const Row Rows[] = {
    // The kanji ends a folder name: its '\' is no separator and does not keep
    // the real backslash after it.
    {"C:\\\x95\\\\x.exe", "C:\\\x95\\", "C:\\\x95\\\\"},
    // The kanji ends the path: the last separator is the one after C:.
    {"C:\\a\x95\\", "C:\\", "C:\\a\x95"},
    // A trail byte elsewhere changes nothing.
    {"C:\\d\x95\\e\\x.exe", "C:\\d\x95\\e", "C:\\d\x95\\e"},
};

TEST_F(AnsiCodePage932, TrailBackslashIsNoSeparator) {
    for (const Row& row : Rows) {
        EXPECT_EQ(platform::DirectoryPart(row.Path), row.UnderShiftJis) << row.Path;
    }
}

TEST_F(AnsiCodePage1251, EveryBackslashSeparates) {
    for (const Row& row : Rows) {
        EXPECT_EQ(platform::DirectoryPart(row.Path), row.UnderCyrillic) << row.Path;
    }
}

}  // namespace
}  // namespace mirev::test
