// tool/write_behind.hpp: exports WriteBehind, which flushes a file to the disk on
// a thread of its own while the file is still being written (POSIX only), so
// that the flush that makes the finished file durable waits only for its tail.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace mirev::platform {

// Bytes written between two flushes. The final flush waits for what was
// written since the last one began, so the step bounds that wait; a small step
// costs a disk cache flush for little data each time. A file smaller than one
// step never starts the thread.
inline constexpr size_t WriteBehindStep = 8 * 1024 * 1024;

// Flushes the file open at a descriptor (fdatasync) whenever a step has been
// written, while the writer goes on. A disk that keeps written data in a
// volatile cache makes a flush cost in proportion to the data not yet
// flushed, and it is that cost which moves off the end of the run.
//
// The kernel reports a failed write-back to a file once: a flush of this
// thread that fails may have taken the error that a later fsync would have
// seen, so the error is kept and thrown to the writer (by Wrote or Finish) as
// an IoError. Where flushing does not apply to the file, or no thread can be
// started, nothing is flushed early and the final fsync does all the work.
class WriteBehind {
  public:
    // The descriptor stays the caller's and must stay open while this lives.
    explicit WriteBehind(int fd) : Fd(fd) {}
    // Stops the thread, after the flush under way (none more); silent.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Counts bytes just written and asks for a flush when a step is complete;
    // never waits for the disk. Throws a failed flush's error.
    void Wrote(size_t bytes);

    // Waits for the flushes asked for and stops the thread; throws a failed
    // flush's error. The caller's own fsync still has to follow.
    void Finish();

  private:
    void Run();
    // Ends the thread; it makes a flush asked for and not begun only when
    // flushAsked is true.
    void Stop(bool flushAsked);
    // Throws the error a flush left; the lock must be held.
    void ThrowFailure() const;

    int Fd;
    size_t Unflushed = 0;   // bytes written since the last flush was asked for
    bool Disabled = false;  // no more flushes: finished, no thread, or not supported

    std::mutex Lock;  // guards the five below
    std::condition_variable Wake;
    bool Requested = false;
    bool Stopping = false;
    bool Abandoned = false;  // stopping without the flush asked for
    bool Ended = false;      // the thread stopped flushing on its own: an error, or no support
    int Error = 0;           // errno of the failed flush

    std::thread Worker;  // started at the first full step
};

}  // namespace mirev::platform
