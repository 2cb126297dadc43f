// regexpr/byte_search.cpp: implements byte_search.hpp.
// Private: the vector filter on the literal's first and last characters.
//
// memchr on the first character alone stops at every occurrence of that character,
// which for a literal beginning with a common letter is every few dozen bytes. The
// filter compares 16 positions at once with both the first and the last character
// of the literal and checks the whole literal only where both agree, so it stops
// about as rarely as the literal's two ends occur together.
#include "regexpr/byte_search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "regexpr/byte_frequency.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define REGEXPR_BYTE_SEARCH_SSE2 1
#endif

namespace regexpr::detail {

namespace {

// The scalar search: memchr for the first character, then the whole literal.
const char* FindByFirstChar(std::string_view literal, const char* from, const char* end) {
    const char first = literal.front();
    const char* last = end - literal.size();  // the last position an occurrence can begin at
    for (const char* p = from; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
        if (p == nullptr) return nullptr;
        if (std::memcmp(p + 1, literal.data() + 1, literal.size() - 1) == 0) return p;
    }
    return nullptr;
}

#ifdef REGEXPR_BYTE_SEARCH_SSE2
// Positions compared by one step of the vector filter.
constexpr size_t VectorWidth = 16;

// c in every lane. _mm_set1_epi8 compiles, without SSSE3, to a byte stored on the
// stack and read back as four, a stall that on the short subjects of a line-by-line
// caller cost more than the search itself.
__m128i Broadcast(uint8_t c) {
    return _mm_set1_epi32(static_cast<int>(c * 0x01010101U));
}

bool SameRest(std::string_view literal, const char* at) {
    // The first and last characters are known to agree.
    return std::memcmp(at + 1, literal.data() + 1, literal.size() - 2) == 0;
}

// Bit i of the result is set where position p + i begins with the first character
// and position p + i + size - 1 holds the last.
unsigned EndsAgree(const char* p, size_t size, __m128i first, __m128i last) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size - 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last));
    return static_cast<unsigned>(_mm_movemask_epi8(both));
}

// Both forms of two of a literal's characters, in every lane, and where they stand.
struct CaselessPair {
    size_t First;
    size_t Second;
    __m128i One;
    __m128i OneFlipped;
    __m128i Other;
    __m128i OtherFlipped;
};

// Bit i of the result is set where position p + i holds either form of the pair's
// first character at its offset and either form of the second at its own.
unsigned PairAgreesCaseless(const char* p, const CaselessPair& pair) {
    const __m128i ones = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.First));
    const __m128i others = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.Second));
    const __m128i one =
        _mm_or_si128(_mm_cmpeq_epi8(ones, pair.One), _mm_cmpeq_epi8(ones, pair.OneFlipped));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(others, pair.Other), _mm_cmpeq_epi8(others, pair.OtherFlipped));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(one, other)));
}

// How often either form of a literal's character stands in a subject: the pair
// compares both.
uint32_t Commonness(uint8_t c, const std::array<uint8_t, 256>& flip) {
    return ByteFrequency(c) + (flip[c] != c ? ByteFrequency(flip[c]) : 0);
}

// The literal's two rarest characters: a filter on them stops least often.
CaselessPair RarePair(std::string_view literal, const std::array<uint8_t, 256>& flip) {
    size_t first = 0;
    size_t second = literal.size() - 1;
    const auto commonness = [&](size_t i) {
        return Commonness(static_cast<uint8_t>(literal[i]), flip);
    };
    for (size_t i = 0; i < literal.size(); ++i) {
        if (commonness(i) < commonness(first)) first = i;
    }
    second = first == 0 ? 1 : 0;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (i != first && commonness(i) < commonness(second)) second = i;
    }
    const auto one = static_cast<uint8_t>(literal[first]);
    const auto other = static_cast<uint8_t>(literal[second]);
    return {first,
            second,
            Broadcast(one),
            Broadcast(flip[one]),
            Broadcast(other),
            Broadcast(flip[other])};
}
#endif

bool ProbeHolds(const OffsetProbe& probe, const char* at) {
    const char c = at[probe.Offset];
    for (uint32_t i = 0; i < probe.Count; ++i) {
        if (c == probe.Bytes[i]) return true;
    }
    return false;
}

#ifdef REGEXPR_BYTE_SEARCH_SSE2
// A probe's bytes in every lane; a probe of fewer bytes repeats its first, which finds the
// same places.
struct ProbeLanes {
    uint32_t Offset;
    __m128i Bytes[OffsetProbeBytesMax];  // std::array would drop the vector type's alignment
};

ProbeLanes LanesOf(const OffsetProbe& probe) {
    ProbeLanes lanes{probe.Offset, {}};
    for (size_t i = 0; i < OffsetProbeBytesMax; ++i) {
        const char c = i < probe.Count ? probe.Bytes[i] : probe.Bytes[0];
        lanes.Bytes[i] = Broadcast(static_cast<uint8_t>(c));
    }
    return lanes;
}

// All ones in lane i where position p + i holds one of the probe's bytes at its offset;
// Single when the probe has one byte, which one compare finds.
template <bool Single>
__m128i ProbeMatches(const ProbeLanes& lanes, const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lanes.Offset));
    if constexpr (Single) return _mm_cmpeq_epi8(v, lanes.Bytes[0]);
    const __m128i either =
        _mm_or_si128(_mm_cmpeq_epi8(v, lanes.Bytes[0]), _mm_cmpeq_epi8(v, lanes.Bytes[1]));
    return _mm_or_si128(either, _mm_cmpeq_epi8(v, lanes.Bytes[2]));
}

// The vector part of FindAtOffsets: 32 positions a step, while all of them are at most
// `last`. Returns the first found, or where the scalar part goes on. Single: each probe
// has one byte.
template <bool Paired, bool Single>
const char* ScanProbes(const OffsetProbe& first, const OffsetProbe& second, const char* p,
                       const char* last, bool& found) {
    const ProbeLanes one = LanesOf(first);
    const ProbeLanes other = LanesOf(Paired ? second : first);
    for (; last - p >= static_cast<ptrdiff_t>(2 * VectorWidth - 1); p += 2 * VectorWidth) {
        __m128i low = ProbeMatches<Single>(one, p);
        __m128i high = ProbeMatches<Single>(one, p + VectorWidth);
        if constexpr (Paired) {
            low = _mm_and_si128(low, ProbeMatches<Single>(other, p));
            high = _mm_and_si128(high, ProbeMatches<Single>(other, p + VectorWidth));
        }
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                              static_cast<unsigned>(_mm_movemask_epi8(high)) << VectorWidth;
        if (mask != 0) {
            found = true;
            return p + std::countr_zero(mask);
        }
    }
    return p;
}
#endif

bool SameCaseless(std::string_view literal, const std::array<uint8_t, 256>& flip, const char* at) {
    for (size_t i = 0; i < literal.size(); ++i) {
        const auto c = static_cast<uint8_t>(at[i]);
        const auto t = static_cast<uint8_t>(literal[i]);
        if (c != t && c != flip[t]) return false;
    }
    return true;
}

}  // namespace

const char* FindLiteral(std::string_view literal, const char* from, const char* end) {
    const size_t size = literal.size();
    if (size == 0) return from <= end ? from : nullptr;
    if (end - from < static_cast<ptrdiff_t>(size)) return nullptr;
    if (size == 1) {
        return static_cast<const char*>(
            std::memchr(from, literal.front(), static_cast<size_t>(end - from)));
    }
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    const __m128i first = Broadcast(static_cast<uint8_t>(literal.front()));
    const __m128i last = Broadcast(static_cast<uint8_t>(literal.back()));
    const char* p = from;
    // Both loads of a step must lie inside the subject.
    for (; end - p >= static_cast<ptrdiff_t>(2 * VectorWidth + size - 1); p += 2 * VectorWidth) {
        // Two steps at a time: most pairs of steps find nothing, and one test serves both.
        const unsigned low = EndsAgree(p, size, first, last);
        const unsigned high = EndsAgree(p + VectorWidth, size, first, last);
        for (unsigned mask = low | high << VectorWidth; mask != 0; mask &= mask - 1) {
            const char* candidate = p + std::countr_zero(mask);
            if (SameRest(literal, candidate)) return candidate;
        }
    }
    return FindByFirstChar(literal, p, end);
#else
    return FindByFirstChar(literal, from, end);
#endif
}

const char* FindLiteralCaseless(std::string_view literal, const std::array<uint8_t, 256>& flip,
                                const char* from, const char* end) {
    const size_t size = literal.size();
    if (end - from < static_cast<ptrdiff_t>(size)) return nullptr;
    const char* p = from;
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    if (size >= 2) {
        const CaselessPair pair = RarePair(literal, flip);
        // Both loads of a step must lie inside the subject. Two steps at a time while
        // there is room, as FindLiteral takes them.
        for (; end - p >= static_cast<ptrdiff_t>(2 * VectorWidth + size - 1);
             p += 2 * VectorWidth) {
            const unsigned low = PairAgreesCaseless(p, pair);
            const unsigned high = PairAgreesCaseless(p + VectorWidth, pair);
            for (unsigned mask = low | high << VectorWidth; mask != 0; mask &= mask - 1) {
                const char* candidate = p + std::countr_zero(mask);
                if (SameCaseless(literal, flip, candidate)) return candidate;
            }
        }
        for (; end - p >= static_cast<ptrdiff_t>(VectorWidth + size - 1); p += VectorWidth) {
            for (unsigned mask = PairAgreesCaseless(p, pair); mask != 0; mask &= mask - 1) {
                const char* candidate = p + std::countr_zero(mask);
                if (SameCaseless(literal, flip, candidate)) return candidate;
            }
        }
    }
#endif
    for (const char* lastStart = end - size; p <= lastStart; ++p) {
        if (SameCaseless(literal, flip, p)) return p;
    }
    return nullptr;
}

const char* FindInRange(unsigned char low, unsigned char high, const char* from, const char* end) {
    const auto span = static_cast<unsigned char>(high - low);
    const char* p = from;
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    // c lies in the range when c - low, as an unsigned byte, is at most high - low.
    const __m128i base = Broadcast(low);
    const __m128i width = Broadcast(span);
    for (; end - p >= static_cast<ptrdiff_t>(VectorWidth); p += VectorWidth) {
        const __m128i shifted =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), base);
        const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(shifted, width), shifted);
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(inside)); mask != 0) {
            return p + std::countr_zero(mask);
        }
    }
#endif
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(static_cast<unsigned char>(*p) - low) <= span) return p;
    }
    return nullptr;
}

const char* FindAnyOf(std::span<const uint8_t> bytes, bool high, const char* from,
                      const char* end) {
    if (bytes.empty() && !high) return end;
    if (bytes.size() == 1 && !high) {
        const void* found = std::memchr(from, bytes[0], static_cast<size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    }
    // Bytes the set lacks are stood in for by one it has: they match nothing new. With
    // no bytes at all, `high` is set, and 0x80 stands in: it finds that anyway.
    std::array<uint8_t, FindAnyOfMax> set{};
    set.fill(bytes.empty() ? uint8_t{0x80} : bytes[0]);
    std::copy(bytes.begin(), bytes.end(), set.begin());
    const char* p = from;
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    const __m128i one = Broadcast(set[0]);
    const __m128i two = Broadcast(set[1]);
    const __m128i three = Broadcast(set[2]);
    // Where `high`, a byte's own top bit marks it, as the compares' all-ones bytes do.
    const __m128i top = high ? Broadcast(0xFF) : _mm_setzero_si128();
    for (; end - p >= static_cast<ptrdiff_t>(VectorWidth); p += VectorWidth) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, one), _mm_cmpeq_epi8(chunk, two)),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, three), _mm_and_si128(chunk, top)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(any)); mask != 0) {
            return p + std::countr_zero(mask);
        }
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        if (c == set[0] || c == set[1] || c == set[2] || (high && c >= 0x80)) return p;
    }
    return end;
}

const char* FindPair(std::span<const std::array<char, 2>> pairs, uint8_t fold, const char* from,
                     const char* end) {
    const auto folded = [fold](char c) {
        return static_cast<char>(static_cast<uint8_t>(c) | fold);
    };
    const char* p = from;
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    struct PairLanes {
        __m128i First;
        __m128i Second;
    };
    std::array<PairLanes, FindPairMax> lanes{};
    const size_t count = std::min(pairs.size(), lanes.size());
    for (size_t k = 0; k < count; ++k) {
        lanes[k] = {Broadcast(static_cast<uint8_t>(pairs[k][0])),
                    Broadcast(static_cast<uint8_t>(pairs[k][1]))};
    }
    const __m128i foldBits = Broadcast(fold);
    const auto load = [&foldBits](const char* at) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), foldBits);
    };
    // Both loads of a step must lie inside the subject.
    for (; end - p >= static_cast<ptrdiff_t>(VectorWidth + 1); p += VectorWidth) {
        const __m128i heads = load(p);
        const __m128i nexts = load(p + 1);
        __m128i any = _mm_setzero_si128();
        for (size_t k = 0; k < count; ++k) {
            any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(heads, lanes[k].First),
                                                  _mm_cmpeq_epi8(nexts, lanes[k].Second)));
        }
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(any)); mask != 0) {
            return p + std::countr_zero(mask);
        }
    }
#endif
    for (; end - p >= 2; ++p) {
        for (const std::array<char, 2>& pair : pairs) {
            if (folded(p[0]) == pair[0] && folded(p[1]) == pair[1]) return p;
        }
    }
    return nullptr;
}

const char* FindAtOffsets(const OffsetProbe& first, const OffsetProbe& second, const char* from,
                          const char* last) {
    if (from > last) return nullptr;
    const bool paired = second.Count != 0;
    if (!paired && first.Count == 1) {
        const auto* hit = static_cast<const char*>(
            std::memchr(from + first.Offset, first.Bytes[0], static_cast<size_t>(last - from) + 1));
        return hit != nullptr ? hit - first.Offset : nullptr;
    }
    const char* p = from;
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    bool found = false;
    const bool single = first.Count == 1 && (!paired || second.Count == 1);
    if (paired) {
        p = single ? ScanProbes<true, true>(first, second, p, last, found)
                   : ScanProbes<true, false>(first, second, p, last, found);
    } else {
        p = single ? ScanProbes<false, true>(first, second, p, last, found)
                   : ScanProbes<false, false>(first, second, p, last, found);
    }
    if (found) return p;
#endif
    for (; p <= last; ++p) {
        if (ProbeHolds(first, p) && (!paired || ProbeHolds(second, p))) return p;
    }
    return nullptr;
}

size_t CopyUntilNul(std::string_view from, char* to) {
    const char* const src = from.data();
    const size_t size = from.size();
    size_t i = 0;
#ifdef REGEXPR_BYTE_SEARCH_SSE2
    // Four vectors a step, tested for a zero byte all at once through their minimum:
    // one pass that reads and writes each byte once, where memchr then memcpy read the
    // whole subject twice.
    constexpr size_t Step = 4 * VectorWidth;
    const __m128i zero = _mm_setzero_si128();
    const auto load = [&](size_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + k * VectorWidth));
    };
    const auto store = [&](size_t k, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + k * VectorWidth), v);
    };
    for (; size - i >= Step; i += Step) {
        const __m128i a = load(0), b = load(1), c = load(2), d = load(3);
        const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) break;
        store(0, a);
        store(1, b);
        store(2, c);
        store(3, d);
    }
#endif
    // The rest: the step that holds the NUL, or less than a step, which for the short
    // subjects of a line-by-line caller is all there is.
    const size_t rest = size - i;
    const void* nul = rest == 0 ? nullptr : std::memchr(src + i, '\0', rest);
    const size_t tail =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - (src + i)) : rest;
    if (tail != 0) std::memcpy(to + i, src + i, tail);
    return i + tail;
}

}  // namespace regexpr::detail
