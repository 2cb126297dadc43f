// cli/line_reader.hpp: splits a byte stream into lines, by the rules of a text
// editor or by those mirev-local applies to its template. Exports LineRules,
// LineEnd, LineEndBytes and LineReader; buffering stays private.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace regexpr::cli {

enum class LineRules {
    // LF, CR LF and CR each end a line, as a text editor on any system shows it.
    // Every other byte, Ctrl-Z and NUL included, is part of a line.
    Text,
    // mirev-local's template: CR or CR LF ends a line, a lone LF stays inside it,
    // and a Ctrl-Z (26) ends the input; nothing after it is read.
    Template,
};

// The bytes that ended a line; None for a last line that runs to the end of the
// input (or, under Template rules, to a Ctrl-Z).
enum class LineEnd { None, Lf, CrLf, Cr };

std::string_view LineEndBytes(LineEnd end);

// Reads lines one at a time through a fixed buffer, so a file of any size takes the
// memory of its longest line. The line end is taken off the text and reported
// apart. An input that ends with a line end has no extra empty line after it, and
// an empty input has no line at all.
class LineReader {
  public:
    LineReader(std::FILE* file, LineRules rules);

    // Reads the next line into `text` and how it ended into `end`; false at the end
    // of the input or on a read error (see Failed).
    bool Next(std::string& text, LineEnd& end);
    bool Failed() const { return ReadError; }
    // The errno value of the failed read.
    int ErrorNumber() const { return ReadErrno; }

  private:
    // The next byte without consuming it, or -1 at the end of the file.
    int Peek();
    // The offset of the first byte from Pos on that ends a line under the rules, or
    // Filled.
    size_t FindLineEnd();

    std::FILE* File;
    LineRules Rules;
    std::vector<char> Buffer;
    size_t Pos = 0;
    size_t Filled = 0;
    // Where each of the rules' two line-end bytes next stands in Buffer (Filled for
    // nowhere), as far as already looked up.
    static constexpr size_t UnknownStop = static_cast<size_t>(-1);
    std::array<size_t, 2> NextStop{UnknownStop, UnknownStop};
    bool ReadError = false;
    int ReadErrno = 0;
};

}  // namespace regexpr::cli
