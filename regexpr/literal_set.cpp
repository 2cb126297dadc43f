// regexpr/literal_set.cpp: implements literal_set.hpp: the trie of the keys, its
// failure links folded into a dense table, and the scan over it.
#include "regexpr/literal_set.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define REGEXPR_LITERAL_SET_SSE2 1
#endif

namespace regexpr::detail {

namespace {

// The most first bytes the root's skip looks for at once; with more, the bytes a
// scan stops at are common enough that the table walk itself is as fast.
constexpr size_t SkipBytesMax = 3;

constexpr uint32_t NoChild = std::numeric_limits<uint32_t>::max();

// Each byte's representative among the bytes the case flip joins to it, so that a
// subject byte equal to a key byte or to its image maps to the key byte's one.
std::array<uint8_t, 256> FoldMap(const std::array<uint8_t, 256>& flip) {
    std::array<uint8_t, 256> root{};
    std::iota(root.begin(), root.end(), uint8_t{0});
    const auto find = [&root](uint8_t c) {
        while (root[c] != c) c = root[c] = root[root[c]];
        return c;
    };
    for (int c = 0; c < 256; ++c) {
        const uint8_t a = find(static_cast<uint8_t>(c));
        const uint8_t b = find(flip[static_cast<size_t>(c)]);
        root[std::max(a, b)] = std::min(a, b);
    }
    std::array<uint8_t, 256> fold{};
    for (int c = 0; c < 256; ++c) fold[static_cast<size_t>(c)] = find(static_cast<uint8_t>(c));
    return fold;
}

// The keys' kept prefixes, folded, sorted, without duplicates, and without any that
// extends another: the shorter occurs, at the same start, wherever the longer does.
// The views point into `buffer`, which holds the folded prefixes one after another.
std::vector<std::string_view> NormalKeys(std::span<const LiteralKey> keys,
                                         const std::array<uint8_t, 256>& fold,
                                         std::string& buffer) {
    size_t total = 0;
    for (const LiteralKey& key : keys) total += std::min(key.Bytes.size(), LiteralKeyBytesMax);
    buffer.clear();
    buffer.reserve(total);  // the views below stay valid: the buffer never grows past it
    std::vector<std::string_view> out;
    out.reserve(keys.size());
    for (const LiteralKey& key : keys) {
        const std::string_view bytes = key.Bytes.substr(0, LiteralKeyBytesMax);
        const size_t at = buffer.size();
        for (const char c : bytes) buffer += static_cast<char>(fold[static_cast<uint8_t>(c)]);
        out.push_back(std::string_view(buffer).substr(at, bytes.size()));
    }
    std::sort(out.begin(), out.end());
    size_t kept = 0;
    for (const std::string_view key : out) {
        if (kept > 0 && key.starts_with(out[kept - 1])) continue;
        out[kept++] = key;
    }
    out.resize(kept);
    return out;
}

}  // namespace

// The trie of the keys over byte classes, before its failure links.
struct LiteralTrie {
    uint32_t Stride = 1;
    std::vector<uint32_t> Child;  // by node * Stride + class, NoChild where none
    std::vector<uint8_t> Depth;
    std::vector<bool> Terminal;

    uint32_t AddNode(uint8_t depth) {
        Child.resize(Child.size() + Stride, NoChild);
        Depth.push_back(depth);
        Terminal.push_back(false);
        return static_cast<uint32_t>(Depth.size() - 1);
    }
};

namespace {

// Null when the table would exceed LiteralSetTransitionsMax.
std::optional<LiteralTrie> BuildTrie(std::span<const std::string_view> keys,
                                     const std::array<uint8_t, 256>& classOf, uint32_t stride) {
    // Sorted keys share prefixes with their neighbours alone: the nodes are counted
    // before the table is made, which then never moves.
    size_t nodes = 1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string_view key = keys[i];
        const std::string_view before = i == 0 ? std::string_view() : keys[i - 1];
        const auto shared = std::mismatch(key.begin(), key.end(), before.begin(), before.end());
        nodes += static_cast<size_t>(key.end() - shared.first);
    }
    if (nodes * stride > LiteralSetTransitionsMax) return std::nullopt;
    LiteralTrie trie;
    trie.Stride = stride;
    trie.Child.reserve(nodes * stride);
    trie.Depth.reserve(nodes);
    trie.Terminal.reserve(nodes);
    trie.AddNode(0);
    for (const std::string_view key : keys) {
        uint32_t node = 0;
        for (size_t i = 0; i < key.size(); ++i) {
            uint32_t& slot = trie.Child[node * stride + classOf[static_cast<uint8_t>(key[i])]];
            if (slot == NoChild) {
                slot = trie.AddNode(static_cast<uint8_t>(i + 1));  // reserved: slot stays put
                node = slot;
            } else {
                node = slot;
            }
        }
        trie.Terminal[node] = true;
    }
    return trie;
}

}  // namespace

std::optional<LiteralSet> LiteralSet::Build(std::span<const LiteralKey> keys,
                                            const std::array<uint8_t, 256>& flip) {
    std::array<uint8_t, 256> fold{};
    std::iota(fold.begin(), fold.end(), uint8_t{0});
    if (std::any_of(keys.begin(), keys.end(), [](const LiteralKey& k) { return k.Caseless; }))
        fold = FoldMap(flip);
    std::string buffer;
    const std::vector<std::string_view> normal = NormalKeys(keys, fold, buffer);

    LiteralSet set;
    if (!normal.empty() && normal.front().empty()) {
        set.HasEmptyKey = true;
        return set;
    }
    // One class per byte a key holds, and class 0 for every other byte: from any state
    // such a byte leads back to the root.
    std::array<uint8_t, 256> keyClass{};
    uint32_t stride = 1;
    for (const std::string_view key : normal) {
        for (const char c : key) {
            uint8_t& cls = keyClass[static_cast<uint8_t>(c)];
            if (cls == 0) cls = static_cast<uint8_t>(stride++);
        }
    }
    for (int c = 0; c < 256; ++c)
        set.Classes[static_cast<size_t>(c)] = keyClass[fold[static_cast<size_t>(c)]];
    set.Stride = stride;
    std::optional<LiteralTrie> trie = BuildTrie(normal, keyClass, stride);
    if (!trie) return std::nullopt;
    set.Link(*trie);
    return set;
}

void LiteralSet::Link(LiteralTrie& trie) {
    const uint32_t stride = Stride;
    const size_t count = trie.Depth.size();
    // Breadth first, so that a node's failure target is complete before the node.
    std::vector<uint32_t> order{0};
    std::vector<uint32_t> fail(count, 0);
    std::vector<uint8_t> output(count, 0);
    std::vector<uint32_t>& delta = trie.Child;
    for (size_t at = 0; at < order.size(); ++at) {
        const uint32_t node = order[at];
        output[node] = trie.Terminal[node] ? trie.Depth[node] : output[fail[node]];
        for (uint32_t cls = 0; cls < stride; ++cls) {
            uint32_t& slot = delta[node * stride + cls];
            const uint32_t viaFail = node == 0 ? 0 : delta[fail[node] * stride + cls];
            if (slot == NoChild) {
                slot = viaFail;
            } else {
                fail[slot] = viaFail;
                order.push_back(slot);
            }
        }
    }
    // The states that end an occurrence come last, so the scan tells them by one compare.
    std::stable_partition(order.begin(), order.end(),
                          [&output](uint32_t node) { return output[node] == 0; });
    std::vector<uint32_t> renamed(count);
    for (size_t i = 0; i < count; ++i) renamed[order[i]] = static_cast<uint32_t>(i);
    const auto firstMatch =
        std::find_if(order.begin(), order.end(), [&output](uint32_t n) { return output[n] != 0; });
    MatchFloor = static_cast<uint32_t>(firstMatch - order.begin()) * stride;
    Depth.resize(count);
    Output.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Depth[i] = trie.Depth[order[i]];
        Output[i] = output[order[i]];
    }
    // The table's rows move to their new places in the trie's own storage, cycle by
    // cycle: row i takes old row order[i], its entries renamed on the way.
    const auto renameRow = [&](const uint32_t* from, uint32_t* to) {
        for (uint32_t cls = 0; cls < stride; ++cls) to[cls] = renamed[from[cls]] * stride;
    };
    std::vector<uint32_t> held(stride);
    std::vector<bool> placed(count, false);
    for (size_t start = 0; start < count; ++start) {
        if (placed[start]) continue;
        std::copy_n(delta.data() + start * stride, stride, held.data());
        size_t i = start;
        for (;;) {
            placed[i] = true;
            const size_t from = order[i];
            uint32_t* to = delta.data() + i * stride;
            if (from == start) {
                renameRow(held.data(), to);
                break;
            }
            renameRow(delta.data() + from * stride, to);
            i = from;
        }
    }
    Next = std::move(delta);
    ChooseRootSkip();
}

namespace {

// Whether Build surely gives a set for `keys`: a table of one state per kept byte of
// every key, plus the root, by one class per distinct byte, plus class 0, would fit.
// Sharing prefixes and folding case only make it smaller.
bool SurelyFits(std::span<const LiteralKey> keys) {
    std::array<bool, 256> seen{};
    size_t classes = 1;
    size_t states = 1;
    for (const LiteralKey& key : keys) {
        const std::string_view kept = key.Bytes.substr(0, LiteralKeyBytesMax);
        states += kept.size();
        for (const char c : kept) {
            bool& was = seen[static_cast<uint8_t>(c)];
            if (!was) ++classes;
            was = true;
        }
    }
    return states * classes <= LiteralSetTransitionsMax;
}

}  // namespace

std::shared_ptr<const LazyLiteralSet> LazyLiteralSet::Make(std::span<const LiteralKey> keys,
                                                           const std::array<uint8_t, 256>& flip) {
    if (SurelyFits(keys)) return std::make_shared<const LazyLiteralSet>(keys, flip);
    std::optional<LiteralSet> set = LiteralSet::Build(keys, flip);
    if (!set) return nullptr;
    return std::make_shared<const LazyLiteralSet>(std::move(*set));
}

LazyLiteralSet::LazyLiteralSet(std::span<const LiteralKey> keys,
                               const std::array<uint8_t, 256>& flip)
    : Flip(flip) {
    size_t total = 0;
    for (const LiteralKey& key : keys) total += std::min(key.Bytes.size(), LiteralKeyBytesMax);
    Text.reserve(total);  // the views below stay valid: the text never grows past it
    Keys.reserve(keys.size());
    for (const LiteralKey& key : keys) {
        const std::string_view kept = key.Bytes.substr(0, LiteralKeyBytesMax);
        const size_t at = Text.size();
        Text.append(kept);
        Keys.push_back({std::string_view(Text).substr(at, kept.size()), key.Caseless});
    }
}

LazyLiteralSet::LazyLiteralSet(LiteralSet built) : Flip{} {
    Built.Publish(std::move(built));
}

const LiteralSet& LazyLiteralSet::BuildNow() const {
    std::optional<LiteralSet> set = LiteralSet::Build(Keys, Flip);
    // SurelyFits promised a set.
    return Built.Publish(std::move(*set));
}

void LiteralSet::ChooseRootSkip() {
    FirstByteCount = 0;
    for (int c = 0; c < 256; ++c) {
        if (Next[Classes[static_cast<size_t>(c)]] == 0) continue;
        if (FirstByteCount == SkipBytesMax) {
            RootSkip = Skip::None;
            return;
        }
        FirstBytes[FirstByteCount++] = static_cast<uint8_t>(c);
    }
    RootSkip = FirstByteCount == 1 ? Skip::One : Skip::Few;
}

const char* LiteralSet::Find(const char* from, const char* end) const {
    if (HasEmptyKey) return from;
    if (Depth.size() <= 1) return nullptr;  // the root alone: no keys
    return FindFrom(from, end);
}

const char* LiteralSet::FindFrom(const char* p, const char* end) const {
    const uint32_t* const next = Next.data();
    const uint8_t* const classes = Classes.data();
    const uint32_t floor = MatchFloor;
    uint32_t state = 0;
    if (RootSkip == Skip::None) {
        while (p < end) {
            state = next[state + classes[static_cast<uint8_t>(*p++)]];
            if (state >= floor) return Settle(state, p, end);
        }
        return nullptr;
    }
    while (p < end) {
        if (state == 0) {
            p = SkipToFirstByte(p, end);
            if (p == nullptr) return nullptr;
        }
        state = next[state + classes[static_cast<uint8_t>(*p++)]];
        if (state >= floor) return Settle(state, p, end);
    }
    return nullptr;
}

const char* LiteralSet::Settle(uint32_t state, const char* p, const char* end) const {
    // An occurrence still open at p began no earlier than the state's prefix: once that
    // starts at or after the best start so far, no later byte can find an earlier one.
    const char* best = p - Output[state / Stride];
    while (p < end && p - Depth[state / Stride] < best) {
        state = Next[state + Classes[static_cast<uint8_t>(*p++)]];
        const uint8_t out = Output[state / Stride];
        if (out != 0 && p - out < best) best = p - out;
    }
    return best;
}

const char* LiteralSet::SkipToFirstByte(const char* p, const char* end) const {
    if (RootSkip == Skip::One)
        return static_cast<const char*>(
            std::memchr(p, FirstBytes[0], static_cast<size_t>(end - p)));
#ifdef REGEXPR_LITERAL_SET_SSE2
    constexpr ptrdiff_t Width = 16;
    // Lanes beyond the first bytes repeat the first, which changes nothing.
    const auto lane = [this](size_t i) {
        return _mm_set1_epi8(static_cast<char>(FirstBytes[i < FirstByteCount ? i : 0]));
    };
    static_assert(SkipBytesMax == 3, "one compare per first byte below");
    const __m128i a = lane(0), b = lane(1), c = lane(2);
    for (; end - p >= Width; p += Width) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b)),
                         _mm_cmpeq_epi8(block, c));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0)
            return p + std::countr_zero(mask);
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        for (size_t i = 0; i < FirstByteCount; ++i) {
            if (FirstBytes[i] == c) return p;
        }
    }
    return nullptr;
}

}  // namespace regexpr::detail
