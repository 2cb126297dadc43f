// tool/write_behind_posix.cpp: implements write_behind.hpp with fdatasync.
#include "tool/write_behind.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tool/platform.hpp"

namespace mirev::platform {

namespace {

// Errors by which fdatasync says it does not apply to the file (a special
// file); the final fsync then decides.
bool Unsupported(int error) {
    return error == EINVAL || error == EROFS;
}

// fdatasync, taken up again after a signal; the error, or 0.
int FlushData(int fd) {
    for (;;) {
        if (::fdatasync(fd) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

WriteBehind::~WriteBehind() {
    // The run failed: a flush asked for is of no use any more.
    Stop(/*flushAsked=*/false);
}

void WriteBehind::Wrote(size_t bytes) {
    Unflushed += bytes;
    if (Disabled || Unflushed < WriteBehindStep) return;
    Unflushed = 0;
    {
        const std::lock_guard guard(Lock);
        ThrowFailure();
        if (Ended) {
            Disabled = true;
            return;
        }
        Requested = true;
    }
    if (!Worker.joinable()) {
        try {
            Worker = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // No thread (a process limit): the final fsync does all the work.
            Disabled = true;
            return;
        }
    }
    Wake.notify_one();
}

void WriteBehind::Finish() {
    // A flush asked for is made: the caller's fsync would have to do the same.
    Stop(/*flushAsked=*/true);
    Disabled = true;
    const std::lock_guard guard(Lock);
    ThrowFailure();
}

void WriteBehind::Run() {
    std::unique_lock guard(Lock);
    for (;;) {
        Wake.wait(guard, [this] { return Requested || Stopping; });
        if (!Requested || Abandoned) return;
        Requested = false;
        guard.unlock();
        const int error = FlushData(Fd);
        guard.lock();
        if (error == 0) continue;
        if (!Unsupported(error)) Error = error;
        Ended = true;
        return;
    }
}

void WriteBehind::Stop(bool flushAsked) {
    if (!Worker.joinable()) return;
    {
        const std::lock_guard guard(Lock);
        Stopping = true;
        Abandoned = !flushAsked;
    }
    Wake.notify_one();
    Worker.join();
}

void WriteBehind::ThrowFailure() const {
    if (Error != 0) throw IoError(Error, "fdatasync");
}

}  // namespace mirev::platform
