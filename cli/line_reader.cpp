// cli/line_reader.cpp: implements LineReader and LineEndBytes.
#include "line_reader.hpp"

#include <cerrno>
#include <cstring>
#include <span>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace regexpr::cli {

namespace {

// Bytes fetched per read: large enough that reading costs little next to matching,
// small enough to stay in cache.
constexpr size_t ReadChunkSize = 64 * 1024;

constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;

}  // namespace

std::string_view LineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::Lf:
            return "\n";
        case LineEnd::CrLf:
            return "\r\n";
        case LineEnd::Nul:
            return std::string_view("\0", 1);
        case LineEnd::None:
            break;
    }
    return {};
}

LineReader::LineReader(std::FILE* file, LineRules rules)
    : File(file), Separator(rules == LineRules::NulEnded ? '\0' : static_cast<char>(LineFeed)) {
    if (rules == LineRules::Template) {
        Template.emplace(
            [this](std::span<char> block) { return ReadBlock(block.data(), block.size()); });
    } else {
        Buffer.resize(ReadChunkSize);
    }
}

size_t LineReader::ReadBlock(char* buffer, size_t size) {
    // One read(2), which returns what a pipe or terminal has so far: fread would
    // wait for a full block, and `tail -f log | regexpr match` would show nothing.
    while (!ReadError) {
#ifdef _WIN32
        const long got = _read(_fileno(File), buffer, static_cast<unsigned int>(size));
#else
        const long got = static_cast<long>(::read(fileno(File), buffer, size));
#endif
        if (got >= 0) return static_cast<size_t>(got);
        if (errno == EINTR) continue;
        ReadError = true;
        ReadErrno = errno;
    }
    return 0;
}

bool LineReader::FirstBlockHasNul() {
    if (Template || Peek() < 0 || !FirstBlock) return false;
    return std::memchr(Buffer.data(), '\0', Filled) != nullptr;
}

int LineReader::Peek() {
    if (Pos == Filled) {
        if (Filled > 0) FirstBlock = false;
        Filled = ReadBlock(Buffer.data(), Buffer.size());
        Pos = 0;
        if (Filled == 0) return -1;
    }
    return static_cast<unsigned char>(Buffer[Pos]);
}

bool LineReader::NextText(std::string& text, LineEnd& end) {
    if (Peek() < 0) return false;
    for (;;) {
        if (Peek() < 0) break;
        const void* found = std::memchr(Buffer.data() + Pos, Separator, Filled - Pos);
        const size_t stop =
            found == nullptr ? Filled
                             : static_cast<size_t>(static_cast<const char*>(found) - Buffer.data());
        text.append(Buffer.data() + Pos, stop - Pos);
        Pos = stop;
        if (Pos != Filled) break;
    }
    if (Separator == '\0' && Peek() == 0) {
        ++Pos;
        end = LineEnd::Nul;
    } else if (Separator != '\0' && Peek() == LineFeed) {
        ++Pos;
        end = LineEnd::Lf;
        // The CR of a CR LF is part of the line end, not of the text.
        if (!text.empty() && text.back() == CarriageReturn) {
            text.pop_back();
            end = LineEnd::CrLf;
        }
    }
    return true;
}

bool LineReader::Next(std::string& text, LineEnd& end) {
    text.clear();
    end = LineEnd::None;
    if (!Template) return NextText(text, end) && !ReadError;
    if (Template->AtEnd()) return false;
    const std::string_view line = Template->ReadLine(text);
    if (line.data() != text.data()) text.assign(line);
    end = LineEnd::CrLf;
    return !ReadError;
}

}  // namespace regexpr::cli
