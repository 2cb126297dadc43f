// regexpr/literal_set.hpp: the leftmost occurrence of any of many literals, for the
// search of an alternation whose branches begin with literal words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/published_once.hpp"

namespace regexpr::detail {

struct LiteralTrie;  // the keys before their failure links (literal_set.cpp)

// One literal of a set; a caseless one also matches where a subject byte is the
// image of its byte in the case flip.
struct LiteralKey {
    std::string_view Bytes;
    bool Caseless = false;
};

// The longest prefix of a literal the set keeps: a candidate whose first 16 bytes
// agree with a word's is nearly always that word, and each further byte would cost
// an automaton state per word for almost no fewer candidates.
inline constexpr size_t LiteralKeyBytesMax = 16;

// The most transitions (states times byte classes) a set holds, 4 bytes each: 8 MiB.
// Beyond it the table no longer fits the caches that make the scan fast, and building
// it would cost more than the searches it speeds up; Build then declines.
inline constexpr size_t LiteralSetTransitionsMax = size_t{1} << 21;

// An Aho-Corasick automaton over the keys' first LiteralKeyBytesMax bytes, as one
// dense table of states by byte classes. Immutable once built: any number of searches
// may share it.
class LiteralSet {
  public:
    // The set for `keys`, whose caseless ones fold with `flip`; none when it would
    // exceed LiteralSetTransitionsMax. When one key ignores case, every key is
    // matched caselessly: an exact key then finds a few candidates too many, never
    // too few.
    static std::optional<LiteralSet> Build(std::span<const LiteralKey> keys,
                                           const std::array<uint8_t, 256>& flip);

    // The first position p at or after from where a key (its kept prefix) occurs and
    // ends by end, or null. A set with an empty key finds from itself.
    const char* Find(const char* from, const char* end) const;

    size_t StateCount() const { return Depth.size(); }

  private:
    // How the scan jumps over the bytes that begin no key while the automaton is at
    // its root.
    enum class Skip : uint8_t { None, One, Few };

    // Fills in the table from the trie: each missing child becomes the failure
    // target's transition.
    void Link(LiteralTrie& trie);
    void ChooseRootSkip();

    const char* FindFrom(const char* p, const char* end) const;
    const char* SkipToFirstByte(const char* p, const char* end) const;
    // Given a match state reached with p just past it: the leftmost start among the
    // occurrences still open there.
    const char* Settle(uint32_t state, const char* p, const char* end) const;

    std::array<uint8_t, 256> Classes{};  // byte class of each subject byte
    uint32_t Stride = 1;                 // byte classes per state
    // Next state by state * Stride + class, each entry already multiplied by Stride.
    std::vector<uint32_t> Next;
    // States from MatchFloor (multiplied by Stride) on end an occurrence of a key.
    uint32_t MatchFloor = 0;
    std::vector<uint8_t> Depth;   // bytes of the key prefix each state stands for
    std::vector<uint8_t> Output;  // the longest key that ends at each state, 0 for none
    bool HasEmptyKey = false;
    Skip RootSkip = Skip::None;
    std::array<uint8_t, 3> FirstBytes{};  // for One and Few: every byte a key begins with
    uint8_t FirstByteCount = 0;
};

// The set of a search plan, built by the first search that reads it where it surely
// can be built, so that a compilation pays only for a copy of the keys: the automaton
// of a thousand words costs more than the rest of their compilation. Any number of
// threads may ask at once (published_once.hpp). Finds what the set built at once finds.
class LazyLiteralSet {
  public:
    // The set for `keys` (as LiteralSet::Build), or null where Build declines.
    static std::shared_ptr<const LazyLiteralSet> Make(std::span<const LiteralKey> keys,
                                                      const std::array<uint8_t, 256>& flip);
    LazyLiteralSet(std::span<const LiteralKey> keys, const std::array<uint8_t, 256>& flip);
    explicit LazyLiteralSet(LiteralSet built);
    LazyLiteralSet(const LazyLiteralSet&) = delete;
    LazyLiteralSet& operator=(const LazyLiteralSet&) = delete;

    const LiteralSet& Set() const {
        if (const LiteralSet* built = Built.Get()) return *built;
        return BuildNow();
    }
    const char* Find(const char* from, const char* end) const { return Set().Find(from, end); }

  private:
    const LiteralSet& BuildNow() const;

    std::string Text;               // the kept prefixes of the keys, one after another
    std::vector<LiteralKey> Keys;   // views into Text
    std::array<uint8_t, 256> Flip;  // the case flip the caseless keys fold with
    PublishedOnce<LiteralSet> Built;
};

}  // namespace regexpr::detail
