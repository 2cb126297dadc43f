// tool/platform_posix.cpp: the POSIX implementation of platform.hpp (Linux:
// the executable's path comes from /proc/self/exe). Private: the descriptor
// guard and the block read and write loops.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "tool/command_line.hpp"
#include "tool/line_io.hpp"
#include "tool/path_rules.hpp"
#include "tool/platform.hpp"

namespace mirev::platform {

namespace {

constexpr int NoDescriptor = -1;

// The first guess at the length of the executable's path; readlink is retried
// with a doubled buffer while the result fills it.
constexpr size_t InitialPathCapacity = 256;

// Owns one descriptor and closes it, silently, unless it was released.
class Descriptor {
  public:
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor() {
        if (Fd != NoDescriptor) ::close(Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return Fd; }
    bool IsOpen() const { return Fd != NoDescriptor; }

    // Closes now and reports the failure; a closed descriptor counts as one.
    void Close(std::string_view operation) {
        if (Fd == NoDescriptor) throw IoError(EBADF, operation);
        // The descriptor is gone whatever close() returns, so it is not retried.
        if (::close(std::exchange(Fd, NoDescriptor)) != 0) throw IoError(errno, operation);
    }

  private:
    int Fd;
};

size_t ReadSome(int fd, std::span<char> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) throw IoError(errno, "read");
    }
}

void WriteAll(int fd, std::string_view data, std::string_view operation) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(errno, operation);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::vector<std::string> Arguments(int argc, const char* const* argv) {
    return CountedArguments(argc, argv);
}

std::string ExecutablePath() {
    std::string path(InitialPathCapacity, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) throw IoError(errno, "readlink /proc/self/exe");
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string DirectoryPart(std::string_view path) {
    return PosixDirectoryPart(path);
}

char PathSeparator() {
    return '/';
}

struct ReadableFile::Native {
    explicit Native(int fd)
        : Handle(fd),
          Reader([this](std::span<char> buffer) { return ReadSome(Handle.Get(), buffer); }) {}
    Descriptor Handle;
    LineReader Reader;
};

ReadableFile::ReadableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(errno, "open " + path);
    auto file = std::make_unique<Native>(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw IoError(errno, "stat " + path);
    // open() accepts a directory for reading; only read() would fail, too late
    // to leave the output alone.
    if (S_ISDIR(status.st_mode)) throw IoError(EISDIR, "open " + path);
    File = std::move(file);
}

ReadableFile::~ReadableFile() = default;

bool ReadableFile::AtEnd() {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "read");
    return File->Reader.AtEnd();
}

void ReadableFile::ReadLine(std::string& line) {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "read");
    File->Reader.ReadLine(line);
}

void ReadableFile::Close() {
    File->Handle.Close("close");
}

struct WritableFile::Native {
    explicit Native(int fd)
        : Handle(fd),
          Writer([this](std::string_view data) { WriteAll(Handle.Get(), data, "write"); }) {}
    Descriptor Handle;
    LineWriter Writer;
};

WritableFile::WritableFile(const std::string& path) {
    constexpr mode_t CreationMode = 0666;  // narrowed by the umask, as for any new file
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, CreationMode);
    if (fd < 0) throw IoError(errno, "create " + path);
    File = std::make_unique<Native>(fd);
}

WritableFile::~WritableFile() {
    if (!File->Handle.IsOpen()) return;
    try {
        File->Writer.Flush();
    } catch (const IoError&) {
        // Silent by contract: what reached the file stays, the rest is lost.
    }
}

void WritableFile::WriteLine(std::string_view line) {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "write");
    File->Writer.WriteLine(line);
}

void WritableFile::Close() {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "close");
    File->Writer.Flush();
    File->Handle.Close("close");
}

void WriteStandardOutput(std::string_view text) {
    // A reader that has gone away is a failed write, not a fatal signal.
    std::signal(SIGPIPE, SIG_IGN);
    WriteAll(STDOUT_FILENO, text, "write standard output");
}

bool StandardOutputIsConsole() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace mirev::platform
