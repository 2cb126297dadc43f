// tool/platform_posix.cpp: the POSIX implementation of platform.hpp (Linux:
// the executable's path comes from /proc/self/exe). Private: the descriptor
// guard, the block read and write loops, and the steps of replacing a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>
#include <vector>

#include "tool/command_line.hpp"
#include "tool/line_io.hpp"
#include "tool/path_rules.hpp"
#include "tool/platform.hpp"
#include "tool/write_behind.hpp"

namespace mirev::platform {

namespace {

constexpr int NoDescriptor = -1;

// The first guess at the length of a link's target; readlink is retried with a
// doubled buffer while the result fills it.
constexpr size_t InitialPathCapacity = 256;

// Symbolic links followed from the output path before a chain counts as a
// loop: the kernel's own limit (MAXSYMLINKS), so the tool gives up exactly
// where opening the path would have.
constexpr int MaxLinkHops = 40;

// Permission bits with set-id and sticky, as chmod takes them.
constexpr mode_t PermissionBits = 07777;

// Mode of a new file, narrowed by the umask as for any new file.
constexpr mode_t CreationMode = 0666;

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
    int Release() { return std::exchange(Fd, NoDescriptor); }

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

std::string ReadLink(const std::string& link) {
    std::string target(InitialPathCapacity, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n < 0) throw IoError(errno, "readlink " + link);
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The file that writing to path reaches: symbolic links at the last component
// followed, relative ones from the link's folder. A dangling link gives the
// missing file it names, which writing would have created. The folders above
// need no resolving: a rename works within a folder by whatever name it is
// reached.
std::string FollowLinks(std::string path) {
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        if (hops == MaxLinkHops) throw IoError(ELOOP, "open " + path);
        std::string target = ReadLink(path);
        const size_t slash = path.rfind('/');
        if (!target.starts_with('/') && slash != std::string::npos) {
            target.insert(0, path, 0, slash + 1);
        }
        path = std::move(target);
    }
}

// Opens path the way the tool always wrote its output: created, or truncated
// when it exists.
int OpenInPlace(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, CreationMode);
}

// Gives the file open at fd the permission bits of old, and its owner and
// group when this process is root (only root may give a file away).
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    // The owner first: chown clears the set-id bits that chmod then restores.
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    return ::fchmod(fd, old.st_mode & PermissionBits) == 0;
}

// Creates a new file beside target under a name of its own (TemporaryPath),
// with the permission bits of old, and its owner when this process may give
// one; stores the name in path. NoDescriptor when no such file can be made.
int CreateTemporary(const std::string& target, const std::optional<struct stat>& old,
                    std::string& path) {
    for (unsigned attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        path = TemporaryPath(target, static_cast<unsigned long>(::getpid()), attempt);
        Descriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode));
        if (!file.IsOpen()) {
            if (errno == EEXIST) continue;
            return NoDescriptor;
        }
        if (!old || KeepOwnerAndMode(file.Get(), *old)) return file.Release();
        ::unlink(path.c_str());
        return NoDescriptor;
    }
    return NoDescriptor;
}

// The rename errors that leave the old file reachable for writing: a mount
// point (a file bound into a container), or a sticky folder where the old
// file belongs to another user.
bool ReplaceRefused(int error) {
    return error == EBUSY || error == EPERM || error == EACCES;
}

// Copies the finished file at from into the file at to, which is truncated
// first, as the tool always wrote it.
void CopyInPlace(const std::string& from, const std::string& to) {
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.IsOpen()) throw IoError(errno, "open " + from);
    Descriptor target(OpenInPlace(to));
    if (!target.IsOpen()) throw IoError(errno, "open " + to);
    std::vector<char> block(IoBlockSize);
    while (const size_t n = ReadSome(source.Get(), block)) {
        WriteAll(target.Get(), std::string_view(block.data(), n), "write " + to);
    }
    if (::fsync(target.Get()) != 0) throw IoError(errno, "fsync " + to);
    target.Close("close " + to);
}

// Writes the folder that holds path to the disk, so that a rename in it
// survives a crash. The rename has happened whatever this gives: a failure
// leaves nothing the run could still mend, so it is not reported.
void SyncFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.IsOpen()) ::fsync(handle.Get());
}

}  // namespace

std::vector<std::string> Arguments(int argc, const char* const* argv) {
    return CountedArguments(argc, argv);
}

std::string ExecutablePath() {
    return ReadLink("/proc/self/exe");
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

std::string_view ReadableFile::ReadLine(std::string& storage) {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "read");
    return File->Reader.ReadLine(storage);
}

std::string_view ReadableFile::ReadPlainLines(const LineReader::FindCandidate& find) {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "read");
    return File->Reader.ReadPlainLines(find);
}

std::string_view ReadableFile::ReadWholeLines() {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "read");
    return File->Reader.ReadWholeLines();
}

void ReadableFile::Close() {
    File->Handle.Close("close");
}

struct ReplacementFile::Native {
    Native(int fd, std::string target, std::string temporary)
        : Handle(fd),
          Target(std::move(target)),
          Temporary(std::move(temporary)),
          Writer([this](std::string_view data) {
              WriteAll(Handle.Get(), data, "write");
              if (Behind) Behind->Wrote(data.size());
          }) {
        // A file written in place was never flushed before; only a new one is.
        if (!Temporary.empty()) Behind.emplace(Handle.Get());
    }
    ~Native() {
        Behind.reset();
        if (!Temporary.empty()) ::unlink(Temporary.c_str());
    }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    Descriptor Handle;
    std::string Target;     // the file replaced, symbolic links followed
    std::string Temporary;  // the new file until it is in place; empty when written in place
    std::optional<WriteBehind> Behind;  // flushes the new file while it grows
    LineWriter Writer;
};

ReplacementFile::ReplacementFile(const std::string& path) {
    std::string target = FollowLinks(path);
    struct stat status {};
    std::optional<struct stat> old;
    if (::stat(target.c_str(), &status) == 0) old = status;
    if (old && S_ISDIR(old->st_mode)) throw IoError(EISDIR, "create " + path);
    // Renaming needs only the folder's permission; a file this process may not
    // write stays protected as it always was.
    if (old && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw IoError(errno, "create " + path);
    }
    if (!old || S_ISREG(old->st_mode)) {
        std::string temporary;
        const int fd = CreateTemporary(target, old, temporary);
        if (fd != NoDescriptor) {
            File = std::make_unique<Native>(fd, std::move(target), std::move(temporary));
            return;
        }
    }
    const int fd = OpenInPlace(target);
    if (fd < 0) throw IoError(errno, "create " + path);
    File = std::make_unique<Native>(fd, std::move(target), std::string());
}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::WriteLine(std::string_view line) {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "write");
    File->Writer.WriteLine(line);
}

void ReplacementFile::WritePlainLines(std::string_view lines) {
    if (!File->Handle.IsOpen()) throw IoError(EBADF, "write");
    File->Writer.WritePlainLines(lines);
}

void ReplacementFile::Commit() {
    Native& file = *File;
    if (!file.Handle.IsOpen()) throw IoError(EBADF, "close");
    file.Writer.Flush();
    if (file.Temporary.empty()) {
        file.Handle.Close("close");
        return;
    }
    file.Behind->Finish();
    if (::fsync(file.Handle.Get()) != 0) throw IoError(errno, "fsync " + file.Temporary);
    file.Handle.Close("close " + file.Temporary);
    if (::rename(file.Temporary.c_str(), file.Target.c_str()) == 0) {
        file.Temporary.clear();
        SyncFolder(file.Target);
        return;
    }
    const int error = errno;
    if (!ReplaceRefused(error)) throw IoError(error, "rename " + file.Temporary);
    CopyInPlace(file.Temporary, file.Target);
    ::unlink(std::exchange(file.Temporary, std::string()).c_str());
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
