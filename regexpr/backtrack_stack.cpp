// regexpr/backtrack_stack.cpp: the chunk bookkeeping of BacktrackStack.
#include "regexpr/backtrack_stack.hpp"

#include <algorithm>

namespace regexpr::detail {

namespace {

// The first chunk holds what almost every search needs, 24 KiB; each further chunk
// is twice the one before, up to 1.5 MiB, so that a deep search makes a few dozen
// allocations and wastes at most one chunk's tail.
constexpr size_t FirstChunkEntries = 1024;
constexpr size_t ChunkDoublings = 6;

}  // namespace

size_t BacktrackStack::RoomIn(size_t chunk) const {
    return FirstChunkEntries << std::min(chunk, ChunkDoublings);
}

void BacktrackStack::Reset(int64_t limit) {
    if (Chunks.empty()) Chunks.push_back(std::make_unique_for_overwrite<Entry[]>(RoomIn(0)));
    MaxEntries = std::max<int64_t>(limit, 0);
    Current = 0;
    Below = 0;
    Begin = Chunks[0].get();
    Top = Begin;
    Limit = Begin + std::min<int64_t>(static_cast<int64_t>(RoomIn(0)), MaxEntries);
}

bool BacktrackStack::StepUp() {
    // A chunk that the limit cut short is the last one allowed.
    if (static_cast<int64_t>(Below + static_cast<size_t>(Limit - Begin)) >= MaxEntries) {
        return false;
    }
    Below += RoomIn(Current);
    ++Current;
    if (Current == Chunks.size())
        Chunks.push_back(std::make_unique_for_overwrite<Entry[]>(RoomIn(Current)));
    Begin = Chunks[Current].get();
    Top = Begin;
    Limit = Begin + std::min(static_cast<int64_t>(RoomIn(Current)),
                             MaxEntries - static_cast<int64_t>(Below));
    return true;
}

void BacktrackStack::StepDown() {
    // Every chunk below the current one was left full.
    --Current;
    Below -= RoomIn(Current);
    Begin = Chunks[Current].get();
    Limit = Begin + RoomIn(Current);
    Top = Limit;
}

void BacktrackStack::ReleaseAbove(size_t entries) {
    size_t keep = 1;
    for (size_t room = RoomIn(0); keep < Chunks.size() && room + RoomIn(keep) <= entries; ++keep) {
        room += RoomIn(keep);
    }
    if (Chunks.size() > keep) Chunks.resize(keep);
    Reset(MaxEntries);
}

}  // namespace regexpr::detail
