// cli/line_reader.cpp: implements LineReader.
// Private: the read size and the line-end byte values.
#include "line_reader.hpp"

#include <algorithm>

namespace regexpr::cli {

namespace {

// Bytes fetched per read: large enough that reading costs little next to matching,
// small enough to stay in cache.
constexpr size_t ReadChunkSize = 64 * 1024;

constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;
constexpr int EndOfText = 26;  // Ctrl-Z

}  // namespace

LineReader::LineReader(std::FILE* file) : File(file), Buffer(ReadChunkSize) {}

int LineReader::Peek() {
    if (Pos == Filled) {
        if (ReadError) return -1;
        Filled = std::fread(Buffer.data(), 1, Buffer.size(), File);
        Pos = 0;
        if (Filled == 0) {
            ReadError = std::ferror(File) != 0;
            return -1;
        }
    }
    return static_cast<unsigned char>(Buffer[Pos]);
}

bool LineReader::Next(std::string& line) {
    line.clear();
    const int first = Peek();
    if (first < 0 || first == EndOfText) return false;
    for (;;) {
        if (Peek() < 0) break;
        const char* begin = Buffer.data() + Pos;
        const char* end = Buffer.data() + Filled;
        const char* stop =
            std::find_if(begin, end, [](char c) { return c == CarriageReturn || c == EndOfText; });
        line.append(begin, stop);
        Pos += static_cast<size_t>(stop - begin);
        if (stop != end) break;
    }
    if (Peek() == CarriageReturn) {
        ++Pos;
        if (Peek() == LineFeed) ++Pos;
    }
    return !ReadError;
}

}  // namespace regexpr::cli
