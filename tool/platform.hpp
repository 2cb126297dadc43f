// tool/platform.hpp: exports the operating-system services mirev-local uses,
// behind one platform-free interface. Exactly one implementation is built:
// platform_posix.cpp, or platform_windows.cpp on Windows. Every failure is an
// IoError carrying the system's error code.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tool/line_io.hpp"

namespace mirev::platform {

class IoError : public std::runtime_error {
  public:
    IoError(int code, std::string_view operation)
        : std::runtime_error(std::string(operation) + " failed with system error " +
                             std::to_string(code)),
          SystemCode(code) {}
    // The system's error code (errno on POSIX, GetLastError() on Windows).
    int Code() const noexcept { return SystemCode; }

  private:
    int SystemCode;
};

// The counted command-line arguments: those after the program name, up to the
// first empty one.
std::vector<std::string> Arguments(int argc, const char* const* argv);

// The full path of the running executable as the system reports it, not the
// name it was started by.
std::string ExecutablePath();

// The directory part of a path, in this platform's form.
std::string DirectoryPart(std::string_view path);

// The separator placed between a directory and a name.
char PathSeparator();

// An existing file opened for reading lines (rules in line_io.hpp). A
// directory counts as a file that cannot be opened.
class ReadableFile {
  public:
    explicit ReadableFile(const std::string& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool AtEnd();
    // The next line, valid until the next call (see LineReader::ReadLine).
    std::string_view ReadLine(std::string& storage);
    // The plain lines ahead (see LineReader::ReadPlainLines).
    std::string_view ReadPlainLines(const LineReader::FindCandidate& find);
    // The whole lines ahead (see LineReader::ReadWholeLines).
    std::string_view ReadWholeLines();
    // Throws when the file is already closed or closing fails; the destructor
    // closes a file still open and stays silent.
    void Close();

  private:
    struct Native;
    std::unique_ptr<Native> File;
};

// The new content of a file, written line by line (each line followed by CR
// LF) and put in the file's place by Commit.
//
// The lines go to a temporary file beside the old one (TemporaryPath), which
// Commit flushes to the disk, closes and then renames over the old file in one
// step: a reader sees the old file or the new one, never a mix, and a run that
// fails anywhere before leaves the old file exactly as it was (or still absent)
// and no temporary file behind. The new file keeps the old one's permission
// bits, and its owner when the tool runs as root, on POSIX; its attributes on
// Windows. At a symbolic link the file it leads to is replaced, not the link
// (on Windows, where a link is rare, that file is rewritten in place).
//
// Where no new file can be made, or the old one cannot be renamed over, the
// file is rewritten where it stands instead, without that guarantee, because
// that is what the tool always did and a run that worked before must still
// work: when the folder takes no new file (no right to create one) the old file
// is truncated and written as the lines come; when the rename is refused while
// the old file itself can still be written (on Windows another program holds
// it open without sharing deletion; on POSIX it is a mount point, or a file of
// another user in a sticky folder) the finished temporary file is copied into
// it. The same holds for a device or a pipe, which has no content to keep.
class ReplacementFile {
  public:
    // The parent folder must exist; a folder at path is refused.
    explicit ReplacementFile(const std::string& path);
    // Without a Commit, removes the temporary file and leaves the old file as
    // it was; silent.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void WriteLine(std::string_view line);
    // Bytes that go out as they stand: lines that already end in CR LF (see
    // LineReader::ReadPlainLines), or pieces of them.
    void WritePlainLines(std::string_view lines);
    // Puts every line written in the file's place; throws when that fails or
    // when it was done already.
    void Commit();

  private:
    struct Native;
    std::unique_ptr<Native> File;
};

// Writes text to standard output at once; throws on failure.
void WriteStandardOutput(std::string_view text);

// True when standard output is a console (a terminal).
bool StandardOutputIsConsole();

}  // namespace mirev::platform
