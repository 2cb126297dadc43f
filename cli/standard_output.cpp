// cli/standard_output.cpp: implements DescriptorBuffer and WriteFailure.
#include "standard_output.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace regexpr::cli {

namespace {

// One system call's worth of bytes; int on Windows, whose write takes an unsigned int.
constexpr size_t MaxWriteSize = 1 << 30;

long WriteSome(int fd, const char* data, size_t size) {
    const size_t chunk = size < MaxWriteSize ? size : MaxWriteSize;
#ifdef _WIN32
    return _write(fd, data, static_cast<unsigned int>(chunk));
#else
    return static_cast<long>(::write(fd, data, chunk));
#endif
}

}  // namespace

WriteFailure::WriteFailure(int code)
    : std::runtime_error(std::string("write error: ") + std::strerror(code)), ErrorNumber(code) {}

DescriptorBuffer::DescriptorBuffer(int fd) : Fd(fd) {
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

void DescriptorBuffer::WriteOut(const char* data, size_t size) {
    // After a failure nothing more goes out, so the output never has a hole.
    if (FailedWith != 0) throw WriteFailure(FailedWith);
    while (size > 0) {
        const long written = WriteSome(Fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            FailedWith = written < 0 ? errno : ENOSPC;
            throw WriteFailure(FailedWith);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void DescriptorBuffer::Drain() {
    const size_t used = static_cast<size_t>(pptr() - pbase());
    // The buffer is emptied first, so a failed write does not leave it to be retried.
    setp(Buffer.data(), Buffer.data() + Buffer.size());
    WriteOut(Buffer.data(), used);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    const auto length = static_cast<size_t>(size);
    if (length <= static_cast<size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, length);
        pbump(static_cast<int>(length));
        return size;
    }
    // A large piece goes out from where it stands rather than through the buffer.
    Drain();
    if (length >= Buffer.size()) {
        WriteOut(data, length);
    } else {
        std::memcpy(pptr(), data, length);
        pbump(static_cast<int>(length));
    }
    return size;
}

int DescriptorBuffer::sync() {
    Drain();
    return 0;
}

}  // namespace regexpr::cli
