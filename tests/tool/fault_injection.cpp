// tests/tool/fault_injection.cpp: a library that the process tests preload into
// mirev-local to make one system call fail the way a failing disk, a full one
// or a refused rename would, with no hook in the tool itself. Exports the
// interposed read, write, fsync, fdatasync, rename and open; each passes through
// to the C library unless it is the call that MIREV_FAULT names:
//
//   MIREV_FAULT=CALL:N:ERRNO   the N-th call (from 1) of CALL fails with ERRNO
//
// CALL is read, write, fsync, fdatasync (the flushes made while the output is
// written, on a thread of their own), rename, or create: an open that creates a file
// only where none exists (O_EXCL), as a new temporary file is made. (A build
// with 64-bit offsets on a 32-bit system would call open64, and the tests that
// count on a failed create would fail rather than pass unnoticed.)
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

struct Fault {
    std::string_view Call;
    long At = 0;  // 0: no fault planned
    int Error = 0;
    long Seen = 0;
};

Fault Parse(const char* text) {
    Fault fault;
    if (text == nullptr) return fault;
    const std::string_view plan(text);
    const size_t first = plan.find(':');
    if (first == std::string_view::npos) return fault;
    fault.Call = plan.substr(0, first);
    char* end = nullptr;
    fault.At = std::strtol(text + first + 1, &end, 10);
    if (*end != ':') return Fault{};
    fault.Error = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return fault;
}

// True, with errno set, when this call of call is the one to fail.
bool Strikes(std::string_view call) {
    static Fault fault = Parse(std::getenv("MIREV_FAULT"));
    if (fault.At == 0 || call != fault.Call || ++fault.Seen != fault.At) return false;
    errno = fault.Error;
    return true;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    return Strikes("read") ? -1 : next(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return Strikes("write") ? -1 : next(fd, buffer, size);
}

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    return Strikes("fsync") ? -1 : next(fd);
}

int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    return Strikes("fdatasync") ? -1 : next(fd);
}

int rename(const char* from, const char* to) noexcept {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return Strikes("rename") ? -1 : next(from, to);
}

int open(const char* path, int flags, ...) {
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if ((flags & O_EXCL) != 0 && Strikes("create")) return -1;
    return next(path, flags, mode);
}

}  // extern "C"
