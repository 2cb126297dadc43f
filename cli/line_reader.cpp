// cli/line_reader.cpp: implements LineReader and LineEndBytes.
#include "line_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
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

// A mapped line is scanned for its end this much at a time, and the pages behind
// are handed back once they lag by as much: a multiple of every page size in use,
// large enough that madvise costs nothing next to the scan, small next to the
// 64 MB a huge line may take.
constexpr size_t MappedStep = 1024 * 1024;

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
    : File(file),
      Separator(rules == LineRules::NulEnded ? '\0' : static_cast<char>(LineFeed)),
      Mapping(rules == LineRules::Template ? std::nullopt : MappedFile::Map(file)) {
    if (rules == LineRules::Template) {
        Template.emplace(
            [this](std::span<char> block) { return ReadBlock(block.data(), block.size()); });
    } else if (!Mapping) {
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
    if (Mapping) {
        const std::string_view first = Mapping->Bytes().substr(0, ReadChunkSize);
        return first.find('\0') != std::string_view::npos;
    }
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

size_t LineReader::FindMappedSeparator(size_t from) {
    const std::string_view bytes = Mapping->Bytes();
    const size_t lineStart = from;
    while (from < bytes.size()) {
        // Steps end on multiples of MappedStep, so that whole pages lie behind each.
        const size_t to = std::min(bytes.size(), (from / MappedStep + 1) * MappedStep);
        const size_t found = bytes.substr(0, to).find(Separator, from);
        if (found != std::string_view::npos) return found;
        // The search reads this part again from the file when it gets there.
        if (from > lineStart) Mapping->Release(from, to);
        from = to;
    }
    return bytes.size();
}

bool LineReader::NextMapped(std::string_view& text, LineEnd& end) {
    const std::string_view bytes = Mapping->Bytes();
    ReleaseBelow(Pos);
    if (Pos >= bytes.size()) return false;
    const size_t stop = FindMappedSeparator(Pos);
    text = bytes.substr(Pos, stop - Pos);
    Pos = stop;
    if (Pos == bytes.size()) return true;
    ++Pos;
    if (Separator == '\0') {
        end = LineEnd::Nul;
    } else if (!text.empty() && text.back() == CarriageReturn) {
        text.remove_suffix(1);
        end = LineEnd::CrLf;
    } else {
        end = LineEnd::Lf;
    }
    return true;
}

void LineReader::ReleaseBelow(size_t offset) {
    if (!Mapping || offset < Released + 2 * MappedStep) return;
    const size_t keep = offset - MappedStep;
    Mapping->Release(Released, keep);
    Released = keep;
}

void LineReader::Release(const char* needed) {
    // A line kept apart (context held back by -B) is a copy: nothing to hand back.
    if (!Mapping) return;
    const std::string_view bytes = Mapping->Bytes();
    const auto inside = [&](const char* p) {
        return !std::less<const char*>()(p, bytes.data()) &&
               !std::less<const char*>()(bytes.data() + bytes.size(), p);
    };
    if (inside(needed)) ReleaseBelow(static_cast<size_t>(needed - bytes.data()));
}

bool LineReader::Next(std::string_view& text, LineEnd& end) {
    end = LineEnd::None;
    if (Mapping) return NextMapped(text, end);
    Line.clear();
    if (!Template) {
        const bool got = NextText(Line, end) && !ReadError;
        text = Line;
        return got;
    }
    if (Template->AtEnd()) return false;
    text = Template->ReadLine(Line);
    end = LineEnd::CrLf;
    return !ReadError;
}

}  // namespace regexpr::cli
