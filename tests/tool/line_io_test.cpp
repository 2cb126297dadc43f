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

// Every line rule, each at the start, the middle and the end of the data.
std::vector<ReadCase> ReadCases() {
    const std::string longText(100'000, 'x');
    return {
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
        {"plain lines around a lone CR", "ab\r\ncd\r\nb\re\r\nf\r\n", {"ab", "cd", "b", "e", "f"}},
        {"NUL amid whole lines", "a\r\nb\0c\r\nd\r\n\0\r\ne\r\n"s, {"a", "b\0c"s, "d", "\0"s, "e"}},
        {"lone LF before a line end", "a\nb\r\nc\n\r\n", {"a\nb", "c\n"}},
        {"NUL and lone CR far into the block",
         std::string(300, 'x') + "\r\n" + std::string(299, 'y') + "\0z\r\n"s +
             std::string(700, 'w') + "\rv\r\n",
         {std::string(300, 'x'), std::string(299, 'y') + "\0z"s, std::string(700, 'w'), "v"}},
        {"plain lines before Ctrl-Z",
         "a\r\nb\r\n\x1A"
         "c\r\n",
         {"a", "b"}},
    };
}

constexpr size_t BlockSizes[] = {1, 2, 3, 7, IoBlockSize};

TEST(LineReader, LineRulesHoldAcrossBlockBoundaries) {
    for (const size_t blockSize : BlockSizes) {
        for (const auto& c : ReadCases()) {
            LineReader reader(ServeInBlocks(c.Data, blockSize), blockSize);
            EXPECT_EQ(ReadAll(reader), c.Expected) << c.Name << ", blocks of " << blockSize;
        }
    }
}

// The rewriting loop's way through the data: the plain lines ahead of each
// candidate, then one line through ReadLine. Between them the two must give the
// lines ReadLine alone gives, and a plain stretch must hold no candidate, only
// lines ended by CR LF, nothing of a line it does not end.
TEST(LineReader, PlainLinesAreTheLinesReadLineGivesBeforeACandidate) {
    struct Finder {
        std::string Name;
        char Candidate;  // 0: none at all
        bool Everywhere;
    };
    const Finder finders[] = {
        {"no candidate", 0, false}, {"every b", 'b', false}, {"everywhere", 0, true}};
    for (const Finder& finder : finders) {
        const LineReader::FindCandidate find = [&finder](std::string_view bytes) {
            return finder.Everywhere       ? 0
                   : finder.Candidate == 0 ? std::string_view::npos
                                           : bytes.find(finder.Candidate);
        };
        for (const size_t blockSize : BlockSizes) {
            for (const auto& c : ReadCases()) {
                const std::string where =
                    c.Name + ", " + finder.Name + ", blocks of " + std::to_string(blockSize);
                LineReader reader(ServeInBlocks(c.Data, blockSize), blockSize);
                Lines lines;
                std::string storage;
                while (!reader.AtEnd()) {
                    const std::string plain(reader.ReadPlainLines(find));
                    if (plain.empty()) {
                        lines.emplace_back(reader.ReadLine(storage));
                        continue;
                    }
                    EXPECT_FALSE(finder.Everywhere) << where;
                    if (finder.Candidate != 0) {
                        EXPECT_EQ(plain.find(finder.Candidate), std::string::npos) << where;
                    }
                    ASSERT_TRUE(plain.ends_with("\r\n")) << where;
                    for (size_t start = 0; start < plain.size();) {
                        const size_t end = plain.find("\r\n", start);
                        lines.push_back(plain.substr(start, end - start));
                        start = end + 2;
                    }
                }
                EXPECT_EQ(lines, c.Expected) << where;
            }
        }
    }
}

// The literal rewriting's way through the data: whole stretches of lines, and the
// lines no stretch may hold through ReadLine.
TEST(LineReader, WholeLinesAreTheLinesReadLineGives) {
    for (const size_t blockSize : BlockSizes) {
        for (const auto& c : ReadCases()) {
            const std::string where = c.Name + ", blocks of " + std::to_string(blockSize);
            LineReader reader(ServeInBlocks(c.Data, blockSize), blockSize);
            Lines lines;
            std::string storage;
            while (!reader.AtEnd()) {
                const std::string stretch(reader.ReadWholeLines());
                if (stretch.empty()) {
                    lines.emplace_back(reader.ReadLine(storage));
                    continue;
                }
                EXPECT_EQ(stretch.find('\0'), std::string::npos) << where;
                ASSERT_TRUE(stretch.ends_with("\r\n")) << where;
                for (size_t start = 0; start < stretch.size();) {
                    const size_t end = stretch.find('\r', start);
                    ASSERT_EQ(stretch[end + 1], '\n') << where;
                    lines.push_back(stretch.substr(start, end - start));
                    start = end + 2;
                }
            }
            EXPECT_EQ(lines, c.Expected) << where;
        }
    }
}

TEST(LineReader, WholeLinesStopOnlyWhereALineBreaksTheRule) {
    LineReader reader(ServeInBlocks("a\r\nb\0c\r\nd\r\n\r\ne\rf\r\ng"s, IoBlockSize));
    std::string storage;
    EXPECT_EQ(reader.ReadWholeLines(), "a\r\n");
    EXPECT_EQ(reader.ReadWholeLines(), "");
    EXPECT_EQ(reader.ReadLine(storage), "b\0c"s);
    EXPECT_EQ(reader.ReadWholeLines(), "d\r\n\r\n");
    EXPECT_EQ(reader.ReadLine(storage), "e");
    EXPECT_EQ(reader.ReadWholeLines(), "f\r\n");
    EXPECT_EQ(reader.ReadWholeLines(), "");
    EXPECT_EQ(reader.ReadLine(storage), "g");
    EXPECT_TRUE(reader.AtEnd());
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

TEST(LineWriter, PlainLinesKeepTheirPlaceAmongTheOthers) {
    // A short stretch joins the buffer; a long one leaves it, after what the
    // buffer held.
    RecordingSink sink;
    LineWriter writer(sink.Function(), 16);
    const std::string longStretch = "0123456789\r\n";
    writer.WriteLine("a");
    writer.WritePlainLines("b\r\n");
    writer.WritePlainLines("");
    writer.WritePlainLines(longStretch);
    writer.WriteLine("c");
    writer.Flush();
    EXPECT_EQ(sink.All(), "a\r\nb\r\n" + longStretch + "c\r\n");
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
