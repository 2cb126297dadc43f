// regexpr/backtrack_stack.cpp: the chunk bookkeeping of BacktrackStack.
#include "regexpr/backtrack_stack.hpp"

#include <algorithm>

namespace regexpr::detail {

namespace {

// Each chunk after the first is twice the one before, up to 1.5 MiB, so that a deep
// search makes a few dozen allocations and wastes at most one chunk's tail.
constexpr size_t ChunkDoublings = 6;

}  // namespace

size_t BacktrackStack::RoomIn(size_t chunk) const {
    return static_cast<size_t>(FirstChunkEntries) << std::min(chunk, ChunkDoublings);
}

void BacktrackStack::AllocateFirst() {
    Chunks.push_back(std::make_unique_for_overwrite<Frame[]>(RoomIn(0)));
}

bool BacktrackStack::StepUp() {
    // A chunk that the limit cut short is the last one allowed.
    if (static_cast<int64_t>(Below + static_cast<size_t>(Limit - Begin)) >= MaxEntries) {
        return false;
    }
    Below += RoomIn(Current);
    ++Current;
    if (Current == Chunks.size())
        Chunks.push_back(std::make_unique_for_overwrite<Frame[]>(RoomIn(Current)));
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

BacktrackStack::Place BacktrackStack::Locate(size_t index) const {
    Place place{0, index};
    while (place.Offset >= RoomIn(place.Chunk)) place.Offset -= RoomIn(place.Chunk++);
    return place;
}

void BacktrackStack::Cut(size_t from) {
    // A read and a write cursor walk the chunks; the write one never passes the read one.
    using Cursor = Place;
    Cursor read = Locate(from);
    Cursor write = read;
    const auto advance = [this](Cursor& cursor) {
        if (++cursor.Offset == RoomIn(cursor.Chunk)) {
            ++cursor.Chunk;
            cursor.Offset = 0;
        }
    };
    size_t kept = from;
    for (size_t index = from, size = Size(); index < size; ++index, advance(read)) {
        Frame& frame = Chunks[read.Chunk][read.Offset];
        if (!frame.IsRestore()) continue;
        Chunks[write.Chunk][write.Offset] = frame;
        advance(write);
        ++kept;
    }
    Truncate(kept);
}

const Frame& BacktrackStack::At(size_t index) const {
    const Place place = Locate(index);
    return Chunks[place.Chunk][place.Offset];
}

void BacktrackStack::Truncate(size_t entries) {
    while (Below > entries || (Below == entries && Current != 0)) StepDown();
    Top = Begin + (entries - Below);
}

void BacktrackStack::ReleaseAbove(size_t entries) {
    if (Chunks.size() <= 1) return;  // the first chunk is always kept; every try resets
    size_t keep = 1;
    for (size_t room = RoomIn(0); keep < Chunks.size() && room + RoomIn(keep) <= entries; ++keep) {
        room += RoomIn(keep);
    }
    if (Chunks.size() > keep) Chunks.resize(keep);
    Reset(MaxEntries);
}

}  // namespace regexpr::detail
