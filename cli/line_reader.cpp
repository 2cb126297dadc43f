// cli/line_reader.cpp: implements LineReader and LineEndBytes.
// Private: the read size and the line-end byte values.
#include "line_reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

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
        NextStop = {UnknownStop, UnknownStop};
        if (Filled == 0) {
            ReadError = std::ferror(File) != 0;
            if (ReadError) ReadErrno = errno;
            return -1;
        }
    }
    return static_cast<unsigned char>(Buffer[Pos]);
}

size_t LineReader::FindLineEnd() {
    // The two bytes that end a line are each looked up with memchr, which scans many
    // bytes at a time, and the place found is kept until the line end passes it: a
    // scan for a byte the data lacks (CR in a Unix file) is then done once a buffer
    // instead of once a line.
    const std::array<char, 2> stops = Rules == LineRules::Text
                                          ? std::array<char, 2>{LineFeed, CarriageReturn}
                                          : std::array<char, 2>{CarriageReturn, EndOfText};
    for (size_t k = 0; k < stops.size(); ++k) {
        if (NextStop[k] != UnknownStop && NextStop[k] >= Pos) continue;
        const void* found = std::memchr(Buffer.data() + Pos, stops[k], Filled - Pos);
        NextStop[k] = found == nullptr
                          ? Filled
                          : static_cast<size_t>(static_cast<const char*>(found) - Buffer.data());
    }
    return std::min(NextStop[0], NextStop[1]);
}

bool LineReader::Next(std::string& text, LineEnd& end) {
    text.clear();
    end = LineEnd::None;
    const int first = Peek();
    if (first < 0 || (Rules == LineRules::Template && first == EndOfText)) return false;
    for (;;) {
        if (Peek() < 0) break;
        const size_t stop = FindLineEnd();
        text.append(Buffer.data() + Pos, stop - Pos);
        Pos = stop;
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
