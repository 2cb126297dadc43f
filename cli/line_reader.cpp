// cli/line_reader.cpp: implements LineReader and LineEndBytes.
// Private: the read size and the line-end byte values.
#include "line_reader.hpp"

#include <algorithm>
#include <cerrno>

namespace regexpr::cli {

namespace {

// Bytes fetched per read: large enough that reading costs little next to matching,
// small enough to stay in cache.
constexpr size_t ReadChunkSize = 64 * 1024;

constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;
constexpr int EndOfText = 26;  // Ctrl-Z

}  // namespace

std::string_view LineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::Lf:
            return "\n";
        case LineEnd::CrLf:
            return "\r\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::None:
            break;
    }
    return {};
}

LineReader::LineReader(std::FILE* file, LineRules rules)
    : File(file), Rules(rules), Buffer(ReadChunkSize) {}

int LineReader::Peek() {
    if (Pos == Filled) {
        if (ReadError) return -1;
        Filled = std::fread(Buffer.data(), 1, Buffer.size(), File);
        Pos = 0;
        if (Filled == 0) {
            ReadError = std::ferror(File) != 0;
            if (ReadError) ReadErrno = errno;
            return -1;
        }
    }
    return static_cast<unsigned char>(Buffer[Pos]);
}

const char* LineReader::FindLineEnd(const char* begin, const char* end) const {
    if (Rules == LineRules::Text) {
        return std::find_if(begin, end,
                            [](char c) { return c == LineFeed || c == CarriageReturn; });
    }
    return std::find_if(begin, end, [](char c) { return c == CarriageReturn || c == EndOfText; });
}

bool LineReader::Next(std::string& text, LineEnd& end) {
    text.clear();
    end = LineEnd::None;
    const int first = Peek();
    if (first < 0 || (Rules == LineRules::Template && first == EndOfText)) return false;
    for (;;) {
        if (Peek() < 0) break;
        const char* begin = Buffer.data() + Pos;
        const char* stop = FindLineEnd(begin, Buffer.data() + Filled);
        text.append(begin, stop);
        Pos += static_cast<size_t>(stop - begin);
        if (Pos != Filled) break;
    }
    // A Ctrl-Z is left unread, so the next call sees it and ends the input.
    switch (Peek()) {
        case LineFeed:
            ++Pos;
            end = LineEnd::Lf;
            break;
        case CarriageReturn:
            ++Pos;
            end = LineEnd::Cr;
            if (Peek() == LineFeed) {
                ++Pos;
                end = LineEnd::CrLf;
            }
            break;
        default:
            break;
    }
    return !ReadError;
}

}  // namespace regexpr::cli
