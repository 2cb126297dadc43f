// tests/tool/line_io_test.cpp: the template's line rules (CR, CR LF, lone LF,
// Ctrl-Z) across every way a block boundary can fall, and the output's CR LF
// lines and flushing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tool/line_io.hpp"

namespace mirev {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Serves data in blocks of at most blockSize bytes, however large the buffer.
LineReader::ReadBlock ServeInBlocks(std::string data, size_t blockSize) {
    return [data = std::move(data), blockSize, pos = size_t{0}](std::span<char> buffer) mutable {
        const size_t n = std::min({blockSize, buffer.size(), data.size() - pos});
        std::memcpy(buffer.data(), data.data() + pos, n);
        pos += n;
        return n;
    };
}

// The tool's loop: read lines until the end-of-file test holds.
Lines ReadAll(LineReader& reader) {
    Lines lines;
    std::string storage;
    while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine(storage));
    return lines;
}

struct ReadCase {
    std::string Name;
    std::string Data;
    Lines Expected;
};

TEST(LineReader, LineRulesHoldAcrossBlockBoundaries) {
    const std::string longText(100'000, 'x');
    const ReadCase cases[] = {
        {"empty", "", {}},
        {"no line end", "a", {"a"}},
        {"CR LF at the end adds no line", "a\r\n", {"a"}},
        {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"lone CR ends a line", "a\rb\r", {"a", "b"}},
        {"lone LF stays inside", "a\nb\n", {"a\nb\n"}},
        {"one LF only after CR", "a\r\n\nb", {"a", "\nb"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"Ctrl-Z ends the input",
         "a\r\nb\x1A"
         "c\r\nd",
         {"a", "b"}},
        {"Ctrl-Z first",
         "\x1A"
         "abc",
         {}},
        {"Ctrl-Z after a line end", "a\r\n\x1A\r\nb", {"a"}},
        {"Ctrl-Z after a lone CR", "a\r\x1A", {"a"}},
        {"NUL is an ordinary byte", "a\0b\r\n"s, {"a\0b"s}},
        {"long line", longText + "\r\n" + longText, {longText, longText}},
    };
    for (const size_t blockSize : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, IoBlockSize}) {
        for (const auto& c : cases) {
            LineReader reader(ServeInBlocks(c.Data, blockSize), blockSize);
            EXPECT_EQ(ReadAll(reader), c.Expected) << c.Name << ", blocks of " << blockSize;
        }
    }
}

TEST(LineReader, ReadFailureReachesTheCallerAfterTheCompleteLines) {
    int calls = 0;
    LineReader reader(
        [&calls](std::span<char> buffer) -> size_t {
            if (calls++ > 0) throw std::runtime_error("read failed");
            const std::string_view data = "one\r\ntw";
            std::memcpy(buffer.data(), data.data(), data.size());
            return data.size();
        },
        16);
    std::string storage;
    ASSERT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(storage), "one");
    ASSERT_FALSE(reader.AtEnd());
    EXPECT_THROW(reader.ReadLine(storage), std::runtime_error);
}

// Records every block handed on; fails the first FailCount of them.
struct RecordingSink {
    std::vector<std::string> Blocks;
    int FailCount = 0;
    LineWriter::WriteBlock Function() {
        return [this](std::string_view data) {
            if (FailCount > 0) {
                --FailCount;
                throw std::runtime_error("write failed");
            }
            Blocks.emplace_back(data);
        };
    }
    std::string All() const {
        std::string all;
        for (const auto& b : Blocks) all += b;
        return all;
    }
};

TEST(LineWriter, EveryLineEndsWithCrLf) {
    for (const size_t blockSize : {size_t{1}, size_t{4}, size_t{16}, IoBlockSize}) {
        RecordingSink sink;
        LineWriter writer(sink.Function(), blockSize);
        const std::string longLine(40, 'y');
        writer.WriteLine("a");
        writer.WriteLine("");
        writer.WriteLine(longLine);
        writer.WriteLine("b\nc");
        writer.Flush();
        EXPECT_EQ(sink.All(), "a\r\n\r\n" + longLine + "\r\nb\nc\r\n") << blockSize;
    }
}

TEST(LineWriter, HoldsLinesUntilTheBlockFills) {
    RecordingSink sink;
    LineWriter writer(sink.Function(), 8);
    writer.WriteLine("abc");  // 5 bytes
    EXPECT_TRUE(sink.Blocks.empty());
    writer.WriteLine("defg");  // does not fit beside it: the first line goes out
    EXPECT_EQ(sink.Blocks, std::vector<std::string>{"abc\r\n"});
    writer.Flush();
    EXPECT_EQ(sink.All(), "abc\r\ndefg\r\n");
    writer.Flush();  // nothing left to hand on
    EXPECT_EQ(sink.Blocks.size(), 2u);
}

TEST(LineWriter, FailedFlushDropsItsBytes) {
    RecordingSink sink;
    sink.FailCount = 1;
    LineWriter writer(sink.Function(), 64);
    writer.WriteLine("lost");
    EXPECT_THROW(writer.Flush(), std::runtime_error);
    writer.WriteLine("kept");
    writer.Flush();
    EXPECT_EQ(sink.All(), "kept\r\n");
}

}  // namespace
}  // namespace mirev
