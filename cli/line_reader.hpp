// cli/line_reader.hpp: splits a byte stream into lines, by grep's rules or by those
// mirev-local applies to its template (read through the tool's own reader).
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapped_file.hpp"
#include "tool/line_io.hpp"

namespace regexpr::cli {

enum class LineRules {
    // LF and CR LF end a line, as grep, ripgrep and editors read a file; a lone CR
    // (a progress bar's return) stays inside the line, as every other byte does.
    Text,
    // mirev-local's template: CR or CR LF ends a line, a lone LF stays inside it,
    // and a Ctrl-Z (26) ends the input; nothing after it is read.
    Template,
    // -z: a NUL byte ends a line and nothing else does, as with grep -z.
    NulEnded,
};

// The bytes that ended a line; None for a last line that runs to the end of the
// input. Template lines are all CrLf, the end mirev-local writes after each.
enum class LineEnd { None, Lf, CrLf, Nul };

std::string_view LineEndBytes(LineEnd end);

// Reads lines one at a time. A regular file is mapped under Text and NulEnded
// rules, its lines are views into the mapping, and the pages behind the reading
// (see Release) are handed back, so a line of any length takes bounded memory.
// Other inputs (pipes, terminals, template lines) are read through a fixed buffer
// and take the memory of their longest line. The line end is taken off the text
// and reported apart. An input that ends with a line end has no extra empty line
// after it, and an empty input has no line at all.
class LineReader {
  public:
    LineReader(std::FILE* file, LineRules rules);
    // The template reader calls back into this object, which therefore stays put.
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Points `text` at the next line, valid until the next call, and tells how it
    // ended in `end`; false at the end of the input or on a read error (see Failed).
    bool Next(std::string_view& text, LineEnd& end);
    // Nothing of the current line before `needed` (a pointer into it) will be read
    // again, but for the byte before: a search may look at it, as for a word
    // boundary. A mapped input hands back the pages below; a read one keeps all.
    void Release(const char* needed);
    bool Failed() const { return ReadError; }
    // Whether the first block of a Text or NulEnded input holds a NUL byte; reads
    // that block if nothing was read yet.
    bool FirstBlockHasNul();
    // The errno value of the failed read.
    int ErrorNumber() const { return ReadErrno; }

  private:
    // Reads up to buffer.size() bytes; 0 at the end of the input or after an error.
    size_t ReadBlock(char* buffer, size_t size);
    bool NextText(std::string& text, LineEnd& end);
    bool NextMapped(std::string_view& text, LineEnd& end);
    // The offset of the next separator at or after `from` in the mapping, or its
    // size; the pages scanned past on a long line are handed back on the way.
    size_t FindMappedSeparator(size_t from);
    // Hands back the mapped pages below the page before `offset`, in steps.
    void ReleaseBelow(size_t offset);
    // The next byte without consuming it, or -1 at the end of the file.
    int Peek();

    std::FILE* File;
    char Separator;  // the byte that ends a line under Text or NulEnded rules
    std::vector<char> Buffer;
    size_t Pos = 0;
    size_t Filled = 0;
    bool FirstBlock = true;  // Buffer still holds the first block read
    bool ReadError = false;
    int ReadErrno = 0;
    std::optional<mirev::LineReader> Template;  // set under Template rules
    std::optional<MappedFile> Mapping;          // set for a mapped regular file
    size_t Released = 0;                        // mapped bytes below were handed back
    std::string Line;                           // the current line of a read input
};

}  // namespace regexpr::cli
