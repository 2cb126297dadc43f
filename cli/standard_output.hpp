// cli/standard_output.hpp: standard output as a stream that never loses a failed
// write: the first failure is thrown as a WriteFailure and kept for a last check.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <streambuf>

namespace regexpr::cli {

inline constexpr int StandardOutputDescriptor = 1;

// A write to the output failed; Code is the errno value (EPIPE: the reader left).
class WriteFailure : public std::runtime_error {
  public:
    explicit WriteFailure(int code);
    int Code() const noexcept { return ErrorNumber; }

  private:
    int ErrorNumber;
};

// Buffers bytes for a file descriptor and writes them with write(2), retrying short
// writes and interruptions. A failure throws WriteFailure; a stream built on this
// buffer with exceptions(badbit) passes it on to the caller, and Failure() still
// tells after a stream that swallowed it.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd);
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // The errno value of the first failed write, or 0.
    int Failure() const { return FailedWith; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

  private:
    // Bytes gathered before a write: few system calls, a small fixed memory.
    static constexpr size_t BufferSize = 64 * 1024;

    void WriteOut(const char* data, size_t size);
    void Drain();

    int Fd;
    int FailedWith = 0;
    std::array<char, BufferSize> Buffer{};
};

}  // namespace regexpr::cli
