// regexpr/backtrack_stack.hpp: the matcher's stack of frames (choice points and values
// to restore), part of a search's scratch.
//
// A loop over a group on a long subject pushes a few entries per pass, and a search
// may hold millions of them. The stack therefore lives in chunks that never move: it
// grows without copying what it holds, and touches no more memory than it uses. Push
// is a compare and a store; the chunk bookkeeping runs only at chunk boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "regexpr/backtrack_frame.hpp"

namespace regexpr::detail {

class BacktrackStack {
  public:
    // Empties the stack; from now on it holds at most `limit` entries. Every try of a
    // search starts with it, so all but the first call are a few stores.
    void Reset(int64_t limit) {
        if (Chunks.empty()) AllocateFirst();
        MaxEntries = limit > 0 ? limit : 0;
        Current = 0;
        Below = 0;
        Begin = Chunks.front().get();
        Top = Begin;
        Limit = Begin + (MaxEntries < FirstChunkEntries ? MaxEntries : FirstChunkEntries);
    }

    // False, pushing nothing, when the stack already holds its limit.
    bool Push(const Frame& frame) {
        if (Top == Limit && !StepUp()) return false;
        *Top++ = frame;
        return true;
    }

    bool Empty() const { return Top == Begin && Current == 0; }

    // The newest entry; the stack must not be empty.
    Frame& Back() { return Top[-1]; }

    void Pop() {
        if (--Top == Begin && Current != 0) StepDown();
    }

    // Entries held.
    size_t Size() const { return Below + static_cast<size_t>(Top - Begin); }
    // The entry at `index`, below Size(); it walks the chunks, so it serves rare looks.
    const Frame& At(size_t index) const;

    // Removes every entry from index `from` on, except the values to restore, which
    // keep their order. A submatch that found its match ends so: its choice points go,
    // what its path changed may still need putting back.
    void Cut(size_t from);

    // Frees the chunks beyond the first `entries` entries of room.
    void ReleaseAbove(size_t entries);

  private:
    // The first chunk holds what almost every search needs, 24 KiB.
    static constexpr int64_t FirstChunkEntries = 1024;

    void AllocateFirst();
    // Sets the top to `entries` held, at or below the current top.
    void Truncate(size_t entries);
    // Where entry `index` lies: its chunk and its place in it.
    struct Place {
        size_t Chunk;
        size_t Offset;
    };
    Place Locate(size_t index) const;
    // Move to the next chunk (allocating it if need be), or the previous one.
    bool StepUp();
    void StepDown();
    size_t RoomIn(size_t chunk) const;

    std::vector<std::unique_ptr<Frame[]>> Chunks;
    size_t Current = 0;  // index of the chunk Top points into
    size_t Below = 0;    // entries in the chunks before it
    int64_t MaxEntries = 0;
    Frame* Begin = nullptr;  // the current chunk
    Frame* Top = nullptr;    // one past the newest entry
    Frame* Limit = nullptr;  // the end of the chunk, or where the limit falls in it
};

}  // namespace regexpr::detail
