// tool/line_io.cpp: implements line_io.hpp.
#include "tool/line_io.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mirev {

namespace {

constexpr std::string_view LineEnd = "\r\n";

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
