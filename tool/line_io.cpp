// tool/line_io.cpp: implements line_io.hpp.
#include "tool/line_io.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace mirev {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// Bytes tested at once for a NUL or a lone CR: a chunk the compiler can test with
// vector instructions, small enough that the exact place is found in it cheaply.
constexpr size_t IrregularChunk = 256;

// Whether bytes[i] is a NUL, or a CR that the byte after it (within bytes) is no LF
// of; a CR at the very end counts, since what follows it is not known yet.
bool IsIrregular(std::string_view bytes, size_t i) {
    const char c = bytes[i];
    return c == '\0' ||
           (c == CarriageReturn && (i + 1 == bytes.size() || bytes[i + 1] != LineFeed));
}

// The first NUL or lone CR in bytes, or bytes.size(). Whole chunks are tested
// without a branch per byte; a line of text ends in CR LF, so there is one CR per line.
size_t FindIrregular(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t chunk = 0;
    // The last byte is left to the exact search: its successor is not in bytes.
    for (; chunk + IrregularChunk < bytes.size(); chunk += IrregularChunk) {
        // Byte-wide flags keep the test in byte-wide vector lanes.
        uint8_t found = 0;
        for (size_t i = chunk; i < chunk + IrregularChunk; ++i) {
            const auto nul = static_cast<uint8_t>(p[i] == 0);
            const auto cr = static_cast<uint8_t>(p[i] == CarriageReturn);
            const auto noLf = static_cast<uint8_t>(p[i + 1] != LineFeed);
            found |= static_cast<uint8_t>(nul | (cr & noLf));
        }
        if (found != 0) break;
    }
    for (size_t i = chunk; i < bytes.size(); ++i) {
        if (IsIrregular(bytes, i)) return i;
    }
    return bytes.size();
}

// The end of the last CR LF pair in bytes, or 0 when there is none. The search
// runs backwards over the bytes of one line at most, the line the stretch stops at.
size_t EndOfLastLineEnd(std::string_view bytes) {
    for (size_t end = bytes.size(); end >= LineEnd.size(); --end) {
        if (bytes[end - 1] == LineFeed && bytes[end - 2] == CarriageReturn) return end;
    }
    return 0;
}

}  // namespace

LineReader::LineReader(ReadBlock read, size_t blockSize)
    : Read(std::move(read)), Buffer(std::max<size_t>(blockSize, 1)) {}

bool LineReader::Fill() {
    if (Begin < End) return true;
    if (Exhausted) return false;
    Begin = 0;
    End = Read(std::span<char>(Buffer));
    if (End == 0) Exhausted = true;
    // One search per block rather than one per line: Ctrl-Z is rare.
    const auto* stop = static_cast<const char*>(std::memchr(Buffer.data(), EndOfText, End));
    Stop = stop != nullptr ? static_cast<size_t>(stop - Buffer.data()) : End;
    CandidateKnown = false;
    IrregularKnown = false;
    return End > 0;
}

bool LineReader::AtEnd() {
    return !Fill() || Buffer[Begin] == EndOfText;
}

std::string_view LineReader::ReadLine(std::string& storage) {
    storage.clear();
    bool gathered = false;  // the line's start is in storage, not in Buffer
    while (Fill()) {
        const char* first = Buffer.data() + Begin;
        const size_t available = End - Begin;
        const auto* cr = static_cast<const char*>(std::memchr(first, CarriageReturn, available));
        const size_t text = cr != nullptr ? static_cast<size_t>(cr - first) : available;
        if (Begin + text > Stop) {
            const size_t length = Stop - Begin;
            Begin += length;
            if (!gathered) return {first, length};
            storage.append(first, length);
            return storage;
        }
        Begin += text;
        if (cr == nullptr) {
            // The line goes on in the next block, which overwrites this one.
            storage.append(first, text);
            gathered = true;
            continue;
        }
        ++Begin;
        // Looking for the LF after a CR that ends the block reads the next block
        // into the buffer, so the line must be saved first.
        if (!gathered && Begin < End) {
            if (Buffer[Begin] == LineFeed) ++Begin;
            return {first, text};
        }
        storage.append(first, text);
        if (Fill() && Buffer[Begin] == LineFeed) ++Begin;
        return storage;
    }
    return storage;
}

std::string_view LineReader::ReadPlainLines(const FindCandidate& find) {
    if (!Fill()) return {};
    const char* const first = Buffer.data() + Begin;
    if (!CandidateKnown || Candidate < Begin) {
        const size_t found = find({first, Stop - Begin});
        Candidate = Begin + std::min(found, Stop - Begin);
        CandidateKnown = true;
    }
    // A line is plain when its CR and LF both lie before the candidate: a CR as the
    // last byte buffered may yet be followed by an LF, and only ReadLine reads on.
    const char* const limit = Buffer.data() + Candidate;
    const char* end = first;
    while (end < limit) {
        const auto* cr = static_cast<const char*>(
            std::memchr(end, CarriageReturn, static_cast<size_t>(limit - end)));
        if (cr == nullptr || limit - cr < 2 || cr[1] != LineFeed) break;
        end = cr + 2;
    }
    Begin += static_cast<size_t>(end - first);
    return {first, static_cast<size_t>(end - first)};
}

std::string_view LineReader::ReadWholeLines() {
    if (!Fill()) return {};
    const char* const first = Buffer.data() + Begin;
    if (!IrregularKnown || Irregular < Begin) {
        Irregular = Begin + FindIrregular({first, Stop - Begin});
        IrregularKnown = true;
    }
    const size_t length = EndOfLastLineEnd({first, Irregular - Begin});
    Begin += length;
    return {first, length};
}

LineWriter::LineWriter(WriteBlock write, size_t blockSize)
    : Write(std::move(write)), Buffer(std::max<size_t>(blockSize, 1)) {}

void LineWriter::WriteLine(std::string_view line) {
    // The common case, a line that fits the buffer with its end, is one copy.
    if (line.size() + LineEnd.size() <= Buffer.size() - Used) {
        if (!line.empty()) std::memcpy(Buffer.data() + Used, line.data(), line.size());
        Used += line.size();
        Buffer[Used++] = LineEnd[0];
        Buffer[Used++] = LineEnd[1];
        return;
    }
    Append(line);
    Append(LineEnd);
}

void LineWriter::WritePlainLines(std::string_view lines) {
    if (lines.empty()) return;
    // A long stretch goes out from where it stands rather than through the buffer.
    if (lines.size() >= Buffer.size() / 2) {
        Flush();
        Write(lines);
        return;
    }
    Append(lines);
}

void LineWriter::Append(std::string_view data) {
    if (data.empty()) return;
    if (data.size() > Buffer.size() - Used) {
        Flush();
        // A line longer than the buffer goes out as it is rather than in pieces.
        if (data.size() >= Buffer.size()) {
            Write(data);
            return;
        }
    }
    std::memcpy(Buffer.data() + Used, data.data(), data.size());
    Used += data.size();
}

void LineWriter::Flush() {
    if (Used == 0) return;
    const std::string_view pending(Buffer.data(), Used);
    Used = 0;
    Write(pending);
}

}  // namespace mirev
