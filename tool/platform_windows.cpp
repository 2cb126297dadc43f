// tool/platform_windows.cpp: the Win32 implementation of platform.hpp, with
// ANSI ("A") calls only, so every path and argument stays in the system's
// code page byte for byte. Private: the handle guard and the block read and
// write loops.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <utility>

#include "tool/command_line.hpp"
#include "tool/line_io.hpp"
#include "tool/path_rules.hpp"
#include "tool/platform.hpp"

namespace mirev::platform {

namespace {

// The longest path GetModuleFileNameA can report: the system's own limit on
// a path. The buffer starts at MAX_PATH, the common case, and grows to this.
constexpr DWORD MaxModulePathLength = 32768;

// The code an operation reports when it meets a file that is not open.
constexpr int FileNotOpen = ERROR_INVALID_HANDLE;

// ReadFile and WriteFile count in DWORDs; larger requests are split.
constexpr size_t MaxTransfer = 1u << 30;

int LastError() {
    return static_cast<int>(::GetLastError());
}

// Owns one file handle and closes it, silently, unless it was closed already.
class Handle {
  public:
    explicit Handle(HANDLE handle) : Native(handle) {}
    ~Handle() {
        if (IsOpen()) ::CloseHandle(Native);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return Native; }
    bool IsOpen() const { return Native != INVALID_HANDLE_VALUE; }

    // Closes now and reports the failure; a closed handle counts as one.
    void Close(std::string_view operation) {
        if (!IsOpen()) throw IoError(FileNotOpen, operation);
        // The handle is gone whatever CloseHandle returns, so it is not retried.
        if (!::CloseHandle(std::exchange(Native, INVALID_HANDLE_VALUE))) {
            throw IoError(LastError(), operation);
        }
    }

  private:
    HANDLE Native;
};

size_t ReadSome(HANDLE file, std::span<char> buffer) {
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min(buffer.size(), MaxTransfer));
    if (!::ReadFile(file, buffer.data(), wanted, &count, nullptr)) {
        // A pipe whose writer has gone reports its end as this error.
        if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
        throw IoError(LastError(), "read");
    }
    return count;
}

void WriteAll(HANDLE file, std::string_view data, std::string_view operation) {
    while (!data.empty()) {
        DWORD written = 0;
        const auto wanted = static_cast<DWORD>(std::min(data.size(), MaxTransfer));
        if (!::WriteFile(file, data.data(), wanted, &written, nullptr)) {
            throw IoError(LastError(), operation);
        }
        if (written == 0) throw IoError(ERROR_WRITE_FAULT, operation);
        data.remove_prefix(written);
    }
}

bool IsLeadByte(unsigned char c) {
    return ::IsDBCSLeadByte(c) != FALSE;
}

}  // namespace

std::vector<std::string> Arguments(int /*argc*/, const char* const* /*argv*/) {
    // The C runtime's argv follows other quoting rules (backslashes escape
    // quotes there); the tool takes its own split of the raw line.
    return SplitWindowsCommandLine(::GetCommandLineA()).Arguments;
}

std::string ExecutablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD n = ::GetModuleFileNameA(nullptr, path.data(), size);
        if (n == 0) throw IoError(LastError(), "GetModuleFileNameA");
        // A result that fills the buffer has been cut short.
        if (n < size) {
            path.resize(n);
            return path;
        }
        if (size >= MaxModulePathLength) {
            throw IoError(ERROR_INSUFFICIENT_BUFFER, "GetModuleFileNameA");
        }
        path.resize(std::min<DWORD>(size * 2, MaxModulePathLength));
    }
}

std::string DirectoryPart(std::string_view path) {
    return WindowsDirectoryPart(path, IsLeadByte);
}

char PathSeparator() {
    return '\\';
}

struct ReadableFile::Native {
    explicit Native(HANDLE handle)
        : File(handle),
          Reader([this](std::span<char> buffer) { return ReadSome(File.Get(), buffer); }) {}
    Handle File;
    LineReader Reader;
};

ReadableFile::ReadableFile(const std::string& path) {
    // Others may read the template meanwhile but not write it; a template that
    // another process holds open for writing cannot be opened at all.
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw IoError(LastError(), "open " + path);
    File = std::make_unique<Native>(handle);
}

ReadableFile::~ReadableFile() = default;

bool ReadableFile::AtEnd() {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "read");
    return File->Reader.AtEnd();
}

void ReadableFile::ReadLine(std::string& line) {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "read");
    File->Reader.ReadLine(line);
}

void ReadableFile::Close() {
    File->File.Close("close");
}

struct WritableFile::Native {
    explicit Native(HANDLE handle)
        : File(handle),
          Writer([this](std::string_view data) { WriteAll(File.Get(), data, "write"); }) {}
    Handle File;
    LineWriter Writer;
};

WritableFile::WritableFile(const std::string& path) {
    // Readable by others while it is written, writable by nobody else.
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw IoError(LastError(), "create " + path);
    File = std::make_unique<Native>(handle);
}

WritableFile::~WritableFile() {
    if (!File->File.IsOpen()) return;
    try {
        File->Writer.Flush();
    } catch (const IoError&) {
        // Silent by contract: what reached the file stays, the rest is lost.
    }
}

void WritableFile::WriteLine(std::string_view line) {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "write");
    File->Writer.WriteLine(line);
}

void WritableFile::Close() {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "close");
    File->Writer.Flush();
    File->File.Close("close");
}

void WriteStandardOutput(std::string_view text) {
    // WriteFile on the handle itself: no C runtime text mode to turn the CR LF
    // into CR CR LF, and nothing held back in a runtime buffer.
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr) {
        throw IoError(FileNotOpen, "write standard output");
    }
    WriteAll(output, text, "write standard output");
}

bool StandardOutputIsConsole() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

}  // namespace mirev::platform
