// tool/line_io.hpp: exports LineReader and LineWriter, the platform-free
// buffering and line rules of the template and the output. The platform layer
// supplies only the block reads and writes; the rules live here so that every
// platform shares them.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirev {

// Bytes moved per system call. A call costs far more than splitting the lines
// it brings, the more so in a virtual machine, so a large template should cost
// a few hundred of them: 1 MiB took about a tenth less CPU than 64 KiB on a
// 200 MB template, and the two buffers stay this size whatever the template's.
inline constexpr size_t IoBlockSize = 1024 * 1024;

inline constexpr char CarriageReturn = '\r';
inline constexpr char LineFeed = '\n';
// Ctrl-Z: the end of a text file; nothing after it is ever read.
inline constexpr char EndOfText = 26;

// Splits a byte stream into lines. A line ends at CR, and one LF directly
// after that CR belongs to the line end; a lone LF stays inside the line.
// Ctrl-Z ends the input and is never consumed. Lines have no length limit;
// only the current line and one block are held.
class LineReader {
  public:
    // Fills the buffer with at most buffer.size() bytes and returns how many;
    // 0 means the end of the data. Failures are thrown.
    using ReadBlock = std::function<size_t(std::span<char> buffer)>;

    explicit LineReader(ReadBlock read, size_t blockSize = IoBlockSize);

    // True when no byte is left or the next byte is Ctrl-Z.
    bool AtEnd();

    // The bytes up to the next CR, Ctrl-Z or end of data; consumes the line
    // end. The view is valid until the next call. It points into the read
    // buffer when the line lies within one block, so most lines are never
    // copied; a line that crosses a block is gathered in storage, which keeps
    // its capacity, so a reused string costs no allocation once it has grown
    // to the longest line.
    std::string_view ReadLine(std::string& storage);

    // Where in the bytes given the first byte stands that could change a line
    // holding it, or npos.
    using FindCandidate = std::function<size_t(std::string_view bytes)>;

    // Consumes and returns the whole lines ahead in the buffer that would be
    // written exactly as they stand: each ends in CR LF, none holds a candidate
    // (searched for once per stretch, not once per line), and they end before a
    // lone CR or Ctrl-Z. Empty when the next line is not such a line; ReadLine
    // then takes it. The view is valid until the next call.
    std::string_view ReadPlainLines(const FindCandidate& find);

    // Consumes and returns the whole lines ahead in the buffer that each end in CR LF
    // and hold no NUL, up to the first line that does not (one ended by a lone CR, one
    // holding a NUL, one cut by Ctrl-Z or by the block's end). Such a stretch splits
    // into its lines at its CR LF pairs alone. Empty when the next line is not such a
    // line; ReadLine then takes it. The view is valid until the next call.
    std::string_view ReadWholeLines();

  private:
    // True when at least one unread byte is buffered, reading a block if needed.
    bool Fill();

    ReadBlock Read;
    std::vector<char> Buffer;
    size_t Begin = 0;  // first unread byte in Buffer
    size_t End = 0;    // one past the last buffered byte
    size_t Stop = 0;   // the block's first Ctrl-Z, or End; never consumed, so >= Begin
    bool Exhausted = false;
    // The first candidate at or after the place the last search began, or Stop;
    // known for this block while it lies at or after Begin.
    size_t Candidate = 0;
    bool CandidateKnown = false;
    // The first NUL or lone CR at or after the place the last scan for one began, or
    // Stop; known for this block while it lies at or after Begin.
    size_t Irregular = 0;
    bool IrregularKnown = false;
};

// Collects lines, each followed by CR LF, and hands them on in blocks.
class LineWriter {
  public:
    // Writes all of data or throws.
    using WriteBlock = std::function<void(std::string_view data)>;

    explicit LineWriter(WriteBlock write, size_t blockSize = IoBlockSize);

    void WriteLine(std::string_view line);
    // Bytes that go out as they stand: lines that already end in CR LF (see
    // LineReader::ReadPlainLines), or pieces of them.
    void WritePlainLines(std::string_view lines);

    // Hands on whatever is buffered. After a failure the buffered bytes are
    // dropped, so a later flush cannot write them out of order.
    void Flush();

  private:
    void Append(std::string_view data);

    WriteBlock Write;
    std::vector<char> Buffer;
    size_t Used = 0;
};

}  // namespace mirev
