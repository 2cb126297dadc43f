// tool/platform_windows.cpp: the Win32 implementation of platform.hpp, with
// ANSI ("A") calls only, so every path and argument stays in the system's
// code page byte for byte. Private: the handle guard, the block read and
// write loops, and the steps of replacing a file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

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

// The attributes of an old output that its replacement is given. Read-only is
// not among them: a read-only output was never rewritten and is refused by the
// replace below just the same; a new file is marked for archiving by itself.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The replace: one rename of the folder entry, which MOVEFILE_WRITE_THROUGH
// lets return only once it is on the disk. ReplaceFileA would carry the old
// file's security and creation time over as well, but it works only where an
// old file exists, is a sequence of steps whose failure codes (1175 to 1177)
// describe half-done states, and is refused by a held file just the same.
constexpr DWORD ReplaceFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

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
    HANDLE Release() { return std::exchange(Native, INVALID_HANDLE_VALUE); }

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

// Opens path the way the tool always wrote its output: created, or truncated
// when it exists; readable by others while it is written, writable by nobody
// else.
HANDLE OpenInPlace(const std::string& path) {
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Creates a new file beside target under a name of its own (TemporaryPath),
// readable again for a copy, with the given attributes; stores the name in
// path. INVALID_HANDLE_VALUE when no such file can be made.
HANDLE CreateTemporary(const std::string& target, DWORD attributes, std::string& path) {
    for (unsigned attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        path = TemporaryPath(target, ::GetCurrentProcessId(), attempt);
        const HANDLE file = ::CreateFileA(
            path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
            attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (::GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// The replace errors that can leave the old file open for writing: another
// program holds it open sharing reading and writing but not deletion.
bool ReplaceRefused(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// Copies the finished file at from into the file at to, which is truncated
// first, as the tool always wrote it.
void CopyInPlace(const std::string& from, const std::string& to) {
    Handle source(::CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.IsOpen()) throw IoError(LastError(), "open " + from);
    Handle target(OpenInPlace(to));
    if (!target.IsOpen()) throw IoError(LastError(), "open " + to);
    std::vector<char> block(IoBlockSize);
    while (const size_t n = ReadSome(source.Get(), block)) {
        WriteAll(target.Get(), std::string_view(block.data(), n), "write " + to);
    }
    if (!::FlushFileBuffers(target.Get())) throw IoError(LastError(), "flush " + to);
    target.Close("close " + to);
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

std::string_view ReadableFile::ReadLine(std::string& storage) {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "read");
    return File->Reader.ReadLine(storage);
}

std::string_view ReadableFile::ReadPlainLines(const LineReader::FindCandidate& find) {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "read");
    return File->Reader.ReadPlainLines(find);
}

std::string_view ReadableFile::ReadWholeLines() {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "read");
    return File->Reader.ReadWholeLines();
}

void ReadableFile::Close() {
    File->File.Close("close");
}

struct ReplacementFile::Native {
    Native(HANDLE handle, std::string target, std::string temporary)
        : File(handle),
          Target(std::move(target)),
          Temporary(std::move(temporary)),
          Writer([this](std::string_view data) { WriteAll(File.Get(), data, "write"); }) {}
    ~Native() {
        if (Temporary.empty()) return;
        // A file still open cannot be deleted.
        if (File.IsOpen()) ::CloseHandle(File.Release());
        ::DeleteFileA(Temporary.c_str());
    }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    Handle File;
    std::string Target;
    std::string Temporary;  // the new file until it is in place; empty when written in place
    LineWriter Writer;
};

ReplacementFile::ReplacementFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // As creating the file would: a folder is no file to write.
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw IoError(ERROR_ACCESS_DENIED, "create " + path);
    }
    // A symbolic link or junction is written through in place: renaming over it
    // would replace the link itself.
    if (!exists || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        std::string temporary;
        const HANDLE handle =
            CreateTemporary(path, exists ? attributes & KeptAttributes : 0, temporary);
        if (handle != INVALID_HANDLE_VALUE) {
            File = std::make_unique<Native>(handle, path, std::move(temporary));
            return;
        }
    }
    const HANDLE handle = OpenInPlace(path);
    if (handle == INVALID_HANDLE_VALUE) throw IoError(LastError(), "create " + path);
    File = std::make_unique<Native>(handle, path, std::string());
}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::WriteLine(std::string_view line) {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "write");
    File->Writer.WriteLine(line);
}

void ReplacementFile::WritePlainLines(std::string_view lines) {
    if (!File->File.IsOpen()) throw IoError(FileNotOpen, "write");
    File->Writer.WritePlainLines(lines);
}

void ReplacementFile::Commit() {
    Native& file = *File;
    if (!file.File.IsOpen()) throw IoError(FileNotOpen, "close");
    file.Writer.Flush();
    if (file.Temporary.empty()) {
        file.File.Close("close");
        return;
    }
    if (!::FlushFileBuffers(file.File.Get())) {
        throw IoError(LastError(), "flush " + file.Temporary);
    }
    file.File.Close("close " + file.Temporary);
    if (::MoveFileExA(file.Temporary.c_str(), file.Target.c_str(), ReplaceFlags)) {
        file.Temporary.clear();
        return;
    }
    const DWORD error = ::GetLastError();
    if (!ReplaceRefused(error)) throw IoError(static_cast<int>(error), "replace " + file.Target);
    CopyInPlace(file.Temporary, file.Target);
    ::DeleteFileA(std::exchange(file.Temporary, std::string()).c_str());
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
