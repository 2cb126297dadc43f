// regexpr/published_once.hpp: a value made by the first of any number of threads that
// asks for it, and then shared by all, without a lock: each thread that finds none makes
// one, the first to publish its own wins, and the others drop theirs.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace regexpr::detail {

template <typename T>
class PublishedOnce {
  public:
    PublishedOnce() = default;
    PublishedOnce(const PublishedOnce&) = delete;
    PublishedOnce& operator=(const PublishedOnce&) = delete;

    // The published value, or null while there is none. After the first publication
    // this is one load, so callers keep it inline.
    const T* Get() const { return Published.load(std::memory_order_acquire); }

    // Publishes `value` unless another thread published first; the value in use.
    const T& Publish(T value) const {
        auto fresh = std::make_unique<const T>(std::move(value));
        const T* expected = nullptr;
        if (Published.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
            Store = std::move(fresh);
            return *Store;
        }
        return *expected;
    }

  private:
    // Both change once, from empty, under a const owner that any thread may read.
    mutable std::atomic<const T*> Published{nullptr};
    mutable std::unique_ptr<const T> Store;  // what Published names
};

}  // namespace regexpr::detail
