// cli/line_reader.hpp: splits a byte stream into lines the way mirev-local reads
// its template. Exports LineReader; buffering stays private.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace regexpr::cli {

// A line is the bytes up to a CR or a Ctrl-Z (26) or the end of the input. A CR,
// or CR LF, is consumed as the line end; a lone LF stays inside the line. A Ctrl-Z
// is never consumed: nothing after it is read. The input ends when no byte is left
// or the next byte is Ctrl-Z, so an input that ends with CR LF has no extra empty
// line, and an empty input has no line at all.
class LineReader {
  public:
    explicit LineReader(std::FILE* file);

    // Reads the next line into `line`; false at the end of the input or on a read
    // error (see Failed).
    bool Next(std::string& line);
    bool Failed() const { return ReadError; }

  private:
    // The next byte without consuming it, or -1 at the end of the file.
    int Peek();

    std::FILE* File;
    std::vector<char> Buffer;
    size_t Pos = 0;
    size_t Filled = 0;
    bool ReadError = false;
};

}  // namespace regexpr::cli
