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
    void ReadLine(std::string& line);
    // Throws when the file is already closed or closing fails; the destructor
    // closes a file still open and stays silent.
    void Close();

  private:
    struct Native;
    std::unique_ptr<Native> File;
};

// A file created, or truncated when it exists, for writing lines each followed
// by CR LF. The parent directory must exist.
class WritableFile {
  public:
    explicit WritableFile(const std::string& path);
    // Writes out what is buffered and closes, silently, if still open.
    ~WritableFile();
    WritableFile(const WritableFile&) = delete;
    WritableFile& operator=(const WritableFile&) = delete;

    void WriteLine(std::string_view line);
    // Writes out what is buffered, then closes; throws when the file is
    // already closed or either step fails.
    void Close();

  private:
    struct Native;
    std::unique_ptr<Native> File;
};

// Writes text to standard output at once; throws on failure.
void WriteStandardOutput(std::string_view text);

// True when standard output is a console (a terminal).
bool StandardOutputIsConsole();

}  // namespace mirev::platform
