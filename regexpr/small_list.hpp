// regexpr/small_list.hpp: a list that keeps its first few items in itself and moves to
// the heap only when it outgrows them: most lists a compilation makes are short, and
// those then cost no allocation.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace regexpr::detail {

template <typename T, size_t N>
class SmallList {
  public:
    void push_back(const T& item) {
        if (Count < N) {
            Inline[Count++] = item;
            return;
        }
        if (Count == N) Heap.assign(Inline.begin(), Inline.end());
        Heap.push_back(item);
        ++Count;
    }
    void clear() {
        Heap.clear();
        Count = 0;
    }

    std::span<T> Items() { return Count <= N ? std::span(Inline.data(), Count) : std::span(Heap); }
    std::span<const T> Items() const {
        return Count <= N ? std::span(Inline.data(), Count) : std::span(Heap);
    }
    size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    const T& operator[](size_t i) const { return Items()[i]; }
    auto begin() const { return Items().begin(); }
    auto end() const { return Items().end(); }

  private:
    // Only the first Count items are ever written or read, so the room is not zeroed.
    std::array<T, N> Inline;
    std::vector<T> Heap;  // every item, once there are more than N
    size_t Count = 0;
};

}  // namespace regexpr::detail
