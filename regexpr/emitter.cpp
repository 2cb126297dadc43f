// regexpr/emitter.cpp: the emitter's slow ways, off the inline path of every byte: a
// claim past the room (sizing, or a buffer to grow), growth, and the hand-over.
#include "regexpr/emitter.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace regexpr::detail {

using namespace program;

namespace {

// A growing emitter hands its buffer over as it stands while no more than this is
// spare, and a copy of the program's exact size otherwise: a few bytes of slack are
// cheaper than a copy, a doubled buffer is not.
constexpr size_t SpareBytesKept = 1024;

}  // namespace

void Emitter::TooBig() {
    throw CompileStop{ErrorCode::ProgramTooBig};
}

Emitter::Emitter(int64_t sizeMax, size_t capacity) : SizeMax(sizeMax), Growing(true) {
    const auto most = static_cast<size_t>(std::max<int64_t>(sizeMax, 1));
    const size_t start = std::max<size_t>(1, std::min(capacity, most));
    Owned = std::make_unique_for_overwrite<uint8_t[]>(start);
    Data = Owned.get();
    Capacity = static_cast<int32_t>(start);
}

uint8_t* Emitter::ClaimBeyond(int64_t bytes) {
    if (IsSizing()) {
        if (Used + bytes > SizeMax) TooBig();
        Used += static_cast<int32_t>(bytes);
        return nullptr;
    }
    // A writing pass never claims more than the sizing pass counted.
    assert(Grows() && "the writing pass outgrew the size counted for it");
    Grow(Used + bytes);
    uint8_t* out = Data + Used;
    Used += static_cast<int32_t>(bytes);
    return out;
}

void Emitter::Grow(int64_t needed) {
    if (needed > SizeMax) TooBig();
    const auto capacity = static_cast<size_t>(
        std::min(SizeMax, std::max(needed, 2 * static_cast<int64_t>(Capacity))));
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    std::memcpy(grown.get(), Data, static_cast<size_t>(Used));
    Owned = std::move(grown);
    Data = Owned.get();
    Capacity = static_cast<int32_t>(capacity);
}

std::unique_ptr<uint8_t[]> Emitter::TakeProgram() {
    const auto size = static_cast<size_t>(Used);
    if (Owned != nullptr && static_cast<size_t>(Capacity) - size > SpareBytesKept) {
        auto exact = std::make_unique_for_overwrite<uint8_t[]>(size);
        std::memcpy(exact.get(), Owned.get(), size);
        Owned = std::move(exact);
    }
    Data = nullptr;
    Capacity = 0;
    return std::move(Owned);
}

}  // namespace regexpr::detail
